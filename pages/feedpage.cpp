#include "feedpage.h"

#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/taptarget.h>
#include <ui/theme.h>

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

void BouncingLabel::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

void BouncingLabel::paintEvent(QPaintEvent* event)
{
    if (qFuzzyCompare(m_scale, 1.0)) {
        QLabel::paintEvent(event);
        return;
    }
    // Scaled about the centre; the label's frame (and so the layout) stays as it is.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawText(rect(), int(alignment()), text());
}

FeedPage::FeedPage(const QString& title, const QString& subtitle, const QString& icon)
    : CommunityPage(title, subtitle, icon)
    // Owned by the page from the start, so a page that is never shown frees them too.
    , m_cat(new BouncingLabel(this))
    , m_info(new QLabel(this))
    , m_bounce(new QVariantAnimation(this))
{
    m_bounce->setStartValue(1.15);
    m_bounce->setEndValue(1.0);
    m_bounce->setDuration(200);
    m_bounce->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_bounce, &QVariantAnimation::valueChanged, m_cat,
        [cat = m_cat](const QVariant& value) { cat->setScale(value.toReal()); });
}

void FeedPage::viewDidLoad()
{
    CommunityPage::viewDidLoad();
    styleLabel(m_cat, u"🐱"_s, Theme::ink(), systemFont(72), Qt::AlignCenter);
    // Room for the bounce: the drawn cat grows 15 % past its text.
    m_cat->setMinimumHeight(QFontMetrics(m_cat->font()).height() * 5 / 4);
    TapTarget::attach(m_cat, this, &FeedPage::tapCat);
    add(m_cat, 8);
    styleLabel(m_info, u"点猫猫投喂小鱼干，猫猫会开心地叫"_s, Theme::muted(), systemFont(14),
        Qt::AlignCenter);
    add(m_info, 8);
    paragraph(u"投喂消耗 1 小鱼干，猫猫心情 +1。多摸摸它吧。"_s);
}

void FeedPage::tapCat()
{
    ++m_fish;
    m_info->setText(u"喵～ 已经被摸 "_s + QString::number(m_fish) + u" 次了"_s);
    // Jump to the larger size at once, then ease back; a tap mid-bounce starts it over.
    m_bounce->stop();
    m_cat->setScale(1.15);
    m_bounce->start();
}

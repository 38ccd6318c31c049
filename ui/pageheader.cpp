/*
 * Builds the icon, title, subtitle and back button once, then places them by fixed arithmetic at
 * construction and on each resize.
 */
#include "pageheader.h"

#include "accessibility.h"
#include "elidedlabel.h"
#include "fonts.h"
#include "klbutton.h"
#include "labels.h"
#include "theme.h"

#include <QLabel>

PageHeader::PageHeader(const QString& title, const QString& subtitle, bool showBack,
    const QString& icon, QWidget* parent)
    : QWidget(parent)
    , m_backButton(new KlButton(QStringLiteral("← 返回"), this))
    , m_iconLabel(makeLabel(icon, Theme::ink(), systemFont(24), this, Qt::AlignCenter))
    , m_titleLabel(new ElidedLabel(title, this))
    , m_subtitleLabel(new ElidedLabel(subtitle, this))
{
    // Too long for the strip between the buttons: cut at the end with "…", never at both ends.
    styleLabel(m_titleLabel, title, Theme::ink(), systemFont(21, QFont::Bold), Qt::AlignCenter);
    styleLabel(m_subtitleLabel, subtitle, Theme::muted(), systemFont(12), Qt::AlignCenter);
    // Screen::backButton() finds the button by this object name and skips it while it is hidden,
    // so with showBack false this button does not answer Escape or Alt+Left.
    m_backButton->setObjectName(QStringLiteral("kl-back"));
    m_backButton->setTitleColor(Theme::ink());
    m_backButton->setFont(systemFont(13));
    m_backButton->setBackground(QColor::fromRgbF(1, 1, 1, 0.10f));
    // Half the button's height of 30, so both ends are full half circles.
    m_backButton->setCornerRadius(15);
    m_backButton->setBorder(1, Theme::strokeSoft());
    m_backButton->setDimsWhenDown(true);
    m_backButton->setVisible(showBack);
    m_iconLabel->setObjectName(QStringLiteral("kl-header-icon"));
    m_titleLabel->setObjectName(QStringLiteral("kl-header-title"));
    m_subtitleLabel->setObjectName(QStringLiteral("kl-header-subtitle"));
    Accessibility::markScreenTitle(m_titleLabel);
    layoutSubviews();
}

void PageHeader::layoutSubviews()
{
    const int w = width();
    const int h = height();
    // The margins of 90 on both sides come off the width: 390 leaves a strip of 210, from x = 90
    // to 300. Below 180 it stays 0, so the labels get no negative width.
    const int strip = qMax(0, w - 180);
    m_backButton->setGeometry(8, (h - 30) / 2, 78, 30);
    m_iconLabel->setGeometry(90, 2, strip, 26);
    m_titleLabel->setGeometry(90, 26, strip, 26);
    m_subtitleLabel->setGeometry(90, 52, strip, 18);
}

void PageHeader::resizeEvent(QResizeEvent*) { layoutSubviews(); }

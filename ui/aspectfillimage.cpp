#include "aspectfillimage.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

namespace {

// The picture decoded straight at the size that covers `target`, shared through the pixmap
// cache by every view of that size.
QPixmap coverPixmap(const QString& source, QSize target)
{
    const QString key
        = QStringLiteral("kl-cover:%1:%2x%3").arg(source).arg(target.width()).arg(target.height());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QImageReader reader(source);
    const QSize full = reader.size();
    if (!full.isValid())
        return {};
    reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
    pixmap = QPixmap::fromImage(reader.read());
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

AspectFillImage::AspectFillImage(const QString& source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AspectFillImage::paintEvent(QPaintEvent*)
{
    // Laid out over the whole window, wherever the view sits in it: a screen's picture then
    // meets the window's own at the sides of a centred column without a seam.
    QWidget* area = window();
    if (area->width() <= 0 || area->height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(area->size()) * dpr).toSize();
    if (m_scaled.isNull() || m_scaledFor != target) {
        m_scaled = coverPixmap(m_source, target);
        m_scaledFor = target;
    }
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    const QPoint origin = mapTo(area, QPoint());
    const QPointF offset((target.width() - m_scaled.width()) / 2.0 / dpr - origin.x(),
        (target.height() - m_scaled.height()) / 2.0 / dpr - origin.y());
    QPixmap shown = m_scaled;
    shown.setDevicePixelRatio(dpr);
    painter.drawPixmap(offset, shown);
}

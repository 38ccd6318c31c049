#include "aspectfillimage.h"

#include <QPainter>

AspectFillImage::AspectFillImage(const QPixmap& picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AspectFillImage::resizeEvent(QResizeEvent*) { m_scaled = QPixmap(); }

void AspectFillImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.isNull()
        || m_scaled.size() != m_picture.size().scaled(target, Qt::KeepAspectRatioByExpanding)) {
        m_scaled
            = m_picture.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    QPainter painter(this);
    const QPointF offset((target.width() - m_scaled.width()) / 2.0 / dpr,
        (target.height() - m_scaled.height()) / 2.0 / dpr);
    QPixmap shown = m_scaled;
    shown.setDevicePixelRatio(dpr);
    painter.drawPixmap(offset, shown);
}

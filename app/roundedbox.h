#pragma once

#include <QColor>
#include <QLabel>

// A label drawn over a rounded, filled and optionally bordered shape: the logo and avatar
// rings, the title badge and the rank bar of the shell screens. Its children are clipped
// by the bounds only (as the shape is convex that is enough for the rings' contents).
class RoundedBox : public QLabel {
    Q_OBJECT
public:
    explicit RoundedBox(QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setBorder(qreal width, const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
};

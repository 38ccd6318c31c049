#pragma once

#include <QColor>
#include <QWidget>

// The one rounded panel of the app: `fill` inside a rounded rectangle of `radius` points with
// a border inside the bounds (1 point of Theme::stroke unless set otherwise). Cards, the input
// bar, rings, badges and the rank bar are all drawn by it; children are clipped to the bounds.
class GlassCard : public QWidget {
    Q_OBJECT
public:
    GlassCard(qreal radius, const QColor& fill, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);
    // A width of 0 draws no border.
    void setBorder(qreal width, const QColor& color);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    qreal m_borderWidth;
    QColor m_borderColor;
};

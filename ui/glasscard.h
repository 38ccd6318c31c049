#pragma once

#include <QColor>
#include <QWidget>

// A translucent rounded card: `fill` inside a rounded rectangle of `radius` points with a
// 1-point Theme::stroke border.
class GlassCard : public QWidget {
    Q_OBJECT
public:
    GlassCard(qreal radius, const QColor& fill, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
};

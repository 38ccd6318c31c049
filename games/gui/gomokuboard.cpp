/*
 * Paints a snapshot of a Gomoku position and turns taps into point indices. Painting, hit testing
 * and the cursor radius all take their measures from geometry(), computed afresh from the widget's
 * size, so what is drawn and what a tap selects stay in step after a resize. Setters store a copy
 * and ask for a repaint. A press and its release pass through m_tap, and a resulting position goes
 * to tap(), which emits a signal but leaves the cells as they are; a new stone shows only once the
 * owner sets a new snapshot.
 */
#include "gomokuboard.h"

#include <ui/fonts.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kSize = GomokuAI::kSize;

QColor rgba(qreal r, qreal g, qreal b, qreal a) { return QColor::fromRgbF(r, g, b, a); }
QColor white(qreal level, qreal alpha = 1) { return QColor::fromRgbF(level, level, level, alpha); }

// Star points as (x, y).
constexpr int kStars[][2] = { { 3, 3 }, { 11, 3 }, { 7, 7 }, { 3, 11 }, { 11, 11 } };

// Paints back to front: offset shadow, body, thin rim, then a highlight at the upper left. A value
// other than 1 comes out white, so the caller has to skip empty points.
void drawStone(QPainter& p, QPointF centre, qreal r, Cell color)
{
    const QRectF square(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    const bool black = color == 1;
    p.setPen(Qt::NoPen);
    p.setBrush(white(0, 0.18));
    p.drawEllipse(square.translated(1.5, 2));
    p.setBrush(black ? rgba(0.14, 0.14, 0.16, 1) : white(0.98));
    p.drawEllipse(square);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(white(0.4, 0.35), 0.8));
    p.drawEllipse(square);
    p.setPen(Qt::NoPen);
    p.setBrush(white(1, black ? 0.18 : 0.9));
    p.drawEllipse(QRectF(square.x() + 0.35 * r, square.y() + 0.3 * r, 0.7 * r, 0.5 * r));
}

} // namespace

GomokuBoard::GomokuBoard(QWidget* parent)
    : BoardView(kSize, kSize, parent)
{
    // No fill of its own: the page's background shows around the rounded board.
    setAutoFillBackground(false);
}

void GomokuBoard::setCells(const GomokuAI::Board& cells)
{
    m_cells = cells;
    update();
}

void GomokuBoard::setLastIndex(int index)
{
    m_lastIndex = index;
    update();
}

void GomokuBoard::setWinLine(std::vector<int> line)
{
    m_winLine = std::move(line);
    update();
}

QPointF GomokuBoard::Geometry::centre(int index) const
{
    // Row-major: index 17 is column 2, row 1. The index isn't checked here, so callers test the
    // range first.
    return { ox + (index % kSize) * step, oy + (index / kSize) * step };
}

GomokuBoard::Geometry GomokuBoard::geometry(QSizeF size)
{
    // The 36 pixels leave at least 18 on each side for the coordinates and the edge stones. A 386
    // x 316 widget gives side 280, step 20, ox 53 and oy 18. At 36 pixels or less the side is zero
    // or negative, which indexAt() and paintEvent() turn away.
    const qreal side = std::min(size.width(), size.height()) - 36;
    return { side, side / 14, (size.width() - side) / 2, (size.height() - side) / 2 };
}

int GomokuBoard::indexAt(QSizeF size, QPointF pos)
{
    const Geometry g = geometry(size);
    if (g.step <= 0)
        return -1;
    // std::round takes halves away from zero, so a tap exactly half way picks the outer point.
    const double x = std::round((pos.x() - g.ox) / g.step);
    const double y = std::round((pos.y() - g.oy) / g.step);
    // Tested as doubles before the casts, because converting an out-of-range double to int is
    // undefined. The negated form also rejects NaN. With step 20, a tap 9 pixels left of the grid
    // rounds to -0.0 and still picks column 0, while 10 pixels gives -1 and is refused.
    if (!(x >= 0 && x < kSize && y >= 0 && y < kSize))
        return -1;
    return static_cast<int>(y) * kSize + static_cast<int>(x);
}

void GomokuBoard::tap(QPointF pos)
{
    const int index = indexAt(size(), pos);
    if (index >= 0)
        emit tapped(index);
}

QString GomokuBoard::occupant(int index) const
{
    const Cell cell = index >= 0 && index < GomokuAI::kCells ? m_cells[index] : 0;
    return cell == 1 ? QStringLiteral("黑子") : cell == 2 ? QStringLiteral("白子") : QString();
}

qreal GomokuBoard::cursorRadius() const { return 0.43 * geometry(size()).step; }

int GomokuBoard::startIndex() const
{
    return m_lastIndex >= 0 ? m_lastIndex : BoardView::startIndex();
}

void GomokuBoard::mousePressEvent(QMouseEvent* event)
{
    m_tap.press(event);
    event->accept();
}

void GomokuBoard::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPointF> at = m_tap.release(event, QRectF(rect()));
    event->accept();
    if (at)
        tap(*at);
}

void GomokuBoard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const Geometry g = geometry(size());
    if (g.side <= 0)
        return;

    // Wood, and a darker inner panel.
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.9, 0.8, 0.57, 1));
    p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 16, 16);
    p.setBrush(rgba(0.8, 0.68, 0.44, 0.35));
    p.drawRoundedRect(bounds.adjusted(8, 8, -8, -8), 12, 12);

    // Grid.
    p.setPen(QPen(rgba(0.38, 0.28, 0.15, 1), 1));
    // Fifteen lines have fourteen gaps, so each line ends exactly on the last crossing.
    const qreal far = 14 * g.step;
    for (int i = 0; i < kSize; ++i) {
        const qreal at = i * g.step;
        p.drawLine(QPointF(g.ox + at, g.oy), QPointF(g.ox + at, g.oy + far));
        p.drawLine(QPointF(g.ox, g.oy + at), QPointF(g.ox + far, g.oy + at));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.3, 0.22, 0.1, 1));
    // Stars are stored as (x, y) but indices put the row first: { 11, 3 } becomes 3 * 15 + 11 =
    // 56.
    for (const auto& star : kStars)
        p.drawEllipse(g.centre(star[1] * kSize + star[0]), 3.0, 3.0);

    // Coordinates: numbers along the top, letters down the left side.
    p.setFont(systemFont(8, QFont::Medium));
    p.setPen(rgba(0.42, 0.32, 0.18, 0.85));
    for (int i = 0; i < kSize; ++i) {
        const qreal at = i * g.step;
        p.drawText(QRectF(g.ox + at - 4, g.oy - 9, 40, 20), Qt::AlignLeft | Qt::AlignTop,
            QString::number(i + 1));
        p.drawText(QRectF(g.ox - 13, g.oy + at - 5, 40, 20), Qt::AlignLeft | Qt::AlignTop,
            QString(QChar(u'A' + i)));
    }

    // Same factor as cursorRadius(). At step 20 a stone is 17.2 wide, leaving 2.8 between
    // neighbours.
    const qreal r = 0.43 * g.step;
    for (int i = 0; i < GomokuAI::kCells; ++i) {
        if (m_cells[i] != 0)
            drawStone(p, g.centre(i), r, m_cells[i]);
    }

    // Drawn after the stones so that the ring lies on top, just inside the stone's edge. The range
    // test also covers -1, meaning no last stone.
    if (m_lastIndex >= 0 && m_lastIndex < GomokuAI::kCells) {
        const QPointF c = g.centre(m_lastIndex);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgba(0.9, 0.25, 0.2, 0.95), 1.8));
        p.drawEllipse(QRectF(c.x() - r + 1, c.y() - r + 1, 2 * r - 2, 2 * r - 2));
    }

    // Only the two ends are used, so this relies on the line being sorted: front and back are then
    // its extremes, and checking them bounds the rest.
    if (m_winLine.size() >= 2 && m_winLine.front() >= 0 && m_winLine.back() < GomokuAI::kCells) {
        p.setPen(QPen(rgba(0.95, 0.85, 0.2, 0.9), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(g.centre(m_winLine.front()), g.centre(m_winLine.back()));
    }

    paintCursor(p);
}

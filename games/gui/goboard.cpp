/*
 * Paints the board from the cells and last index its owner sets, and turns taps into point
 * indices. geometry() is worked out afresh from the widget's size for painting, hit testing and
 * the cursor alike, so these agree after a resize. The stone pictures are the one thing cached
 * between paints, and they depend on radius and pixel ratio. A press and its release pass through
 * m_tap, the resulting position through indexAt, and a point on the board goes out as tapped.
 */
#include "goboard.h"

#include <QLineF>
#include <QList>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSize = GoGame::kSize;

QColor rgba(qreal r, qreal g, qreal b, qreal a) { return QColor::fromRgbF(r, g, b, a); }

// Star points: every crossing of rows and columns 3, 9 and 15.
constexpr int kStarLines[] = { 3, 9, 15 };

// Room around a stone in its sprite, for the shadow (offset by 1, 1.5) and antialiasing.
constexpr qreal kSpritePad = 2;

} // namespace

GoBoard::GoBoard(QWidget* parent)
    : BoardView(kSize, kSize, parent)
{
    // No fill of its own: the page's background shows around the rounded board.
    setAutoFillBackground(false);
}

void GoBoard::setCells(const GoGame::Board& cells)
{
    // The owner can hand over its board after every change; an equal one costs no repaint.
    if (cells == m_cells)
        return;
    m_cells = cells;
    update();
}

void GoBoard::setLastIndex(int index)
{
    if (index == m_lastIndex)
        return;
    m_lastIndex = index;
    update();
}

QPointF GoBoard::Geometry::centre(int index) const
{
    return { x0 + (index % kSize) * step, y0 + (index / kSize) * step };
}

GoBoard::Geometry GoBoard::geometry(QSizeF size)
{
    // The 32 leaves 16 on each side for the outer half of the edge stones, and 19 lines have 18
    // gaps. A 392 x 320 view gives side 288, step 16, x0 52 and y0 16.
    const qreal side = std::min(size.width(), size.height()) - 32;
    return { side, side / 18, (size.width() - side) / 2, (size.height() - side) / 2 };
}

int GoBoard::indexAt(QSizeF size, QPointF pos)
{
    const Geometry g = geometry(size);
    // A view 32 or less in width or height has no positive step; the negated test also catches
    // NaN, and both stop here before the division.
    if (!(g.step > 0))
        return -1;
    // std::round takes halves away from zero: exactly half a step outside the first line
    // rounds to -1 and is off the board.
    const double column = std::round((pos.x() - g.x0) / g.step);
    const double row = std::round((pos.y() - g.y0) / g.step);
    // Tested as doubles, because casting a value too large for int is undefined. With step 16, x0
    // 52 and y0 16, a tap at (100, 70) gives column 3 and row 3.375, rounded to 3: index 60.
    if (!(column >= 0 && column < kSize && row >= 0 && row < kSize))
        return -1;
    return static_cast<int>(row) * kSize + static_cast<int>(column);
}

QString GoBoard::occupant(int index) const
{
    const int cell = index >= 0 && index < GoGame::kCells ? m_cells[index] : 0;
    return cell == 1 ? QStringLiteral("黑子") : cell == 2 ? QStringLiteral("白子") : QString();
}

// The factor is that of the stones in paintEvent; change the two together, or the ring no longer
// fits the stone.
qreal GoBoard::cursorRadius() const { return 0.46 * geometry(size()).step; }

int GoBoard::startIndex() const { return m_lastIndex >= 0 ? m_lastIndex : BoardView::startIndex(); }

void GoBoard::mousePressEvent(QMouseEvent* event)
{
    m_tap.press(event);
    event->accept();
}

void GoBoard::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPointF> at = m_tap.release(event, QRectF(rect()));
    event->accept();
    const int index = at ? indexAt(size(), *at) : -1;
    // A drag, or a tap beyond the outer lines, ends here as -1 and is not reported.
    if (index >= 0)
        emit tapped(index);
}

const QPixmap& GoBoard::stoneSprite(int color, qreal radius, qreal ratio) const
{
    // Both colours are redrawn together when either key changes. The members start at -1 and 0,
    // which match no real stone, so the first call draws them.
    if (radius != m_spriteRadius || ratio != m_spriteRatio) {
        m_spriteRadius = radius;
        m_spriteRatio = ratio;
        // In device pixels, rounded up so the shadow is not cut off: radius 7.36 at ratio 2 gives
        // (18.72 + 1.5) * 2 = 40.44, so 41.
        const int side = static_cast<int>(std::ceil((2 * (radius + kSpritePad) + 1.5) * ratio));
        for (int c = 0; c < 2; ++c) {
            QPixmap sprite(side, side);
            // Set before the painter opens, so that the drawing below is in the widget's units and
            // comes out sharp on dense screens.
            sprite.setDevicePixelRatio(ratio);
            sprite.fill(Qt::transparent);
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            const QPointF centre(radius + kSpritePad, radius + kSpritePad);
            // The shadow goes first, so the stone covers all but its lower right rim.
            p.setBrush(rgba(0, 0, 0, 0.15));
            p.drawEllipse(centre + QPointF(1, 1.5), radius, radius);
            p.setBrush(c == 0 ? rgba(0.12, 0.12, 0.14, 1) : rgba(0.98, 0.98, 0.98, 1));
            p.drawEllipse(centre, radius, radius);
            m_sprites[c] = sprite;
        }
    }
    return m_sprites[color == 1 ? 0 : 1];
}

void GoBoard::paintEvent(QPaintEvent*)
{
    const Geometry g = geometry(size());
    if (!(g.side > 0))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.91, 0.80, 0.56, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);

    p.setPen(QPen(rgba(0.35, 0.26, 0.14, 1), 0.8));
    const qreal far = 18 * g.step;
    QList<QLineF> lines;
    lines.reserve(2 * kSize);
    for (int k = 0; k < kSize; ++k) {
        const qreal at = k * g.step;
        lines.append(QLineF(g.x0 + at, g.y0, g.x0 + at, g.y0 + far));
        lines.append(QLineF(g.x0, g.y0 + at, g.x0 + far, g.y0 + at));
    }
    p.drawLines(lines);

    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.28, 0.20, 0.10, 1));
    for (const int row : kStarLines) {
        for (const int column : kStarLines)
            p.drawEllipse(g.centre(row * kSize + column), 2.5, 2.5);
    }

    const qreal r = 0.46 * g.step;
    const qreal ratio = p.device()->devicePixelRatioF();
    // drawPixmap places the top left corner; this offset puts the stone's centre, not the
    // sprite's, on the crossing.
    const QPointF corner(r + kSpritePad, r + kSpritePad);
    for (int i = 0; i < GoGame::kCells; ++i) {
        if (m_cells[i] != 0)
            p.drawPixmap(g.centre(i) - corner, stoneSprite(m_cells[i], r, ratio));
    }

    // An index off the board, such as -1 for none, draws no ring.
    if (m_lastIndex >= 0 && m_lastIndex < GoGame::kCells) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgba(0.90, 0.25, 0.20, 0.90), 1.4));
        p.drawEllipse(g.centre(m_lastIndex), r, r);
    }

    paintCursor(p);
}

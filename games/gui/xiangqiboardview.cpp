/*
 * Draws a Xiangqi position from the cells, selection, marks and turn its setters store, and turns
 * taps back into point indices. Each setter asks for a repaint only when its value changes, and
 * paintEvent() redraws the whole board from those fields. Drawing and hit testing share the
 * spacing from gridOf(), so they must go on using the same one. A half turn lives only in the
 * conversion between stored and shown indices; the cells and the emitted indices stay unturned.
 */
#include "xiangqiboardview.h"

#include <ui/fonts.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace Xiangqi;

namespace {

QColor rgba(qreal r, qreal g, qreal b, qreal a) { return QColor::fromRgbF(r, g, b, a); }

struct Grid {
    qreal cw;
    qreal ch;
};
Grid gridOf(QSizeF size)
{
    // Nine columns have 8 gaps between them and ten rows have 9. A 340 by 320 view gives cw = 300
    // / 8 = 37.5 and ch = 280 / 9, about 31.1. A side of 40 or less gives a gap of zero or below,
    // so check before dividing by it.
    return { (size.width() - 2 * XiangqiBoardView::kMargin) / 8,
        (size.height() - 2 * XiangqiBoardView::kMargin) / 9 };
}

} // namespace

XiangqiBoardView::XiangqiBoardView(QWidget* parent)
    : BoardView(kColumns, kRows, parent)
{
    // Clear background: the page shows round the rounded board.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void XiangqiBoardView::setCells(const Cells& cells)
{
    if (cells == m_cells)
        return;
    m_cells = cells;
    update();
}

void XiangqiBoardView::setSelected(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    update();
}

void XiangqiBoardView::setMarks(std::vector<int> marks)
{
    if (marks == m_marks)
        return;
    m_marks = std::move(marks);
    update();
}

void XiangqiBoardView::setFlipped(bool flipped)
{
    if (flipped == m_flipped)
        return;
    m_flipped = flipped;
    update();
}

QPointF XiangqiBoardView::shownAt(int index) const
{
    // The half turn maps index i to kCells - 1 - i, so 0 and 89 trade places. It is its own
    // inverse, which is why fromShown() and the tap handler use the same formula.
    return pointAt(size(), m_flipped ? kCells - 1 - index : index);
}

QPointF XiangqiBoardView::pointAt(QSizeF size, int index)
{
    const Grid g = gridOf(size);
    return { kMargin + columnOf(index) * g.cw, kMargin + rowOf(index) * g.ch };
}

int XiangqiBoardView::indexAt(QSizeF size, QPointF pos)
{
    const Grid g = gridOf(size);
    if (!(g.cw > 0 && g.ch > 0))
        return -1;
    // std::round takes halves away from zero.
    const double column = std::round((pos.x() - kMargin) / g.cw);
    const double row = std::round((pos.y() - kMargin) / g.ch);
    // The range is tested on the doubles, before the casts, so a far-off position can't overflow
    // an int. A tap less than half a gap outside the edge lines still counts: with cw = 37.5, x =
    // 5 gives -0.4 and rounds to column 0, while x = 0 gives -0.53 and is refused.
    if (!(column >= 0 && column < kColumns && row >= 0 && row < kRows))
        return -1;
    return indexOf(static_cast<int>(column), static_cast<int>(row));
}

QString XiangqiBoardView::pieceText(int code)
{
    static const QString red[] = { u"帥"_s, u"仕"_s, u"相"_s, u"馬"_s, u"車"_s, u"炮"_s, u"兵"_s };
    static const QString black[]
        = { u"將"_s, u"士"_s, u"象"_s, u"馬"_s, u"車"_s, u"砲"_s, u"卒"_s };
    if (code < 1 || code > 14)
        return {};
    return sideOf(code) == kRed ? red[code - 1] : black[code - 8];
}

QString XiangqiBoardView::occupant(int index) const
{
    // Spoken in the simplified characters, whatever face the disc shows.
    static const QString names[] = { u"帅"_s, u"仕"_s, u"相"_s, u"马"_s, u"车"_s, u"炮"_s, u"兵"_s,
        u"将"_s, u"士"_s, u"象"_s, u"马"_s, u"车"_s, u"炮"_s, u"卒"_s };
    const int code = index >= 0 && index < kCells ? m_cells[index] : 0;
    if (code < 1 || code > 14)
        return {};
    const QString piece = (sideOf(code) == kRed ? u"红方 "_s : u"黑方 "_s) + names[code - 1];
    return index == m_selected ? piece + u"，已选中"_s : piece;
}

qreal XiangqiBoardView::cursorRadius() const
{
    const Grid g = gridOf(size());
    return 0.42 * std::min(g.cw, g.ch) + 3; // outside the selection ring
}

void XiangqiBoardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_selected >= 0) {
        // The page answers this tap by clearing the selection. The cursor is saved first and put
        // back after, so it stays where it was whatever the tap's handlers do to it.
        const int cursor = cursorIndex();
        emit tapped(m_selected);
        setCursorIndex(cursor);
        event->accept();
        return;
    }
    BoardView::keyPressEvent(event);
}

void XiangqiBoardView::mousePressEvent(QMouseEvent* event)
{
    m_tap.press(event);
    event->accept();
}

void XiangqiBoardView::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<QPointF> at = m_tap.release(event, QRectF(rect()));
    event->accept();
    // indexAt() works in drawn positions, so a turned board needs the index mapped back: drawn
    // point 0 is stored point 89. A release that isn't a tap, or lands off the grid, gives -1 and
    // emits nothing.
    const int shown = at ? indexAt(size(), *at) : -1;
    if (shown >= 0)
        emit tapped(m_flipped ? kCells - 1 - shown : shown);
}

void XiangqiBoardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    const Grid g = gridOf(size());
    if (!(g.cw > 0 && g.ch > 0))
        return;
    const auto at
        = [&](qreal c, qreal r) { return QPointF(kMargin + c * g.cw, kMargin + r * g.ch); };

    // 1. Wood.
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.89, 0.78, 0.55, 1));
    p.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 14, 14);

    // 2. Grid: the inner files stop at the river; the palaces get their diagonals.
    const QColor ink = rgba(0.36, 0.26, 0.13, 1);
    p.setPen(QPen(ink, 1));
    for (int r = 0; r < kRows; ++r)
        p.drawLine(at(0, r), at(8, r));
    p.drawLine(at(0, 0), at(0, 9));
    p.drawLine(at(8, 0), at(8, 9));
    for (int c = 1; c < 8; ++c) {
        p.drawLine(at(c, 0), at(c, 4));
        p.drawLine(at(c, 5), at(c, 9));
    }
    p.drawLine(at(3, 0), at(5, 2));
    p.drawLine(at(5, 0), at(3, 2));
    p.drawLine(at(3, 7), at(5, 9));
    p.drawLine(at(5, 7), at(3, 9));

    // 3. River texts, placed by their top-left corners.
    p.setFont(systemFont(15, QFont::DemiBold));
    p.setPen(rgba(0.36, 0.26, 0.13, 0.9));
    // 4.5 gaps down is the middle of the river; with a height of 320 that is 20 + 140 = 160, and
    // the text box starts 10 higher.
    const qreal riverY = kMargin + 4.5 * g.ch - 10;
    p.drawText(QRectF(kMargin + g.cw, riverY, 200, 40), Qt::AlignLeft | Qt::AlignTop, u"楚 河"_s);
    p.drawText(
        QRectF(kMargin + 5 * g.cw, riverY, 200, 40), Qt::AlignLeft | Qt::AlignTop, u"汉 界"_s);

    // 4. Pieces: a disc with a rim and the character, red or black.
    const qreal radius = 0.42 * std::min(g.cw, g.ch);
    if (radius > 0) {
        p.setFont(systemFont(1.15 * radius, QFont::Bold));
        const QPen rim(rgba(0.45, 0.30, 0.15, 1), 1);
        const QColor face = rgba(0.98, 0.95, 0.86, 1);
        const QColor redInk = rgba(0.75, 0.18, 0.16, 1), blackInk = rgba(0.16, 0.16, 0.20, 1);
        for (int i = 0; i < kCells; ++i) {
            const int code = m_cells[i];
            if (code < 1 || code > 14)
                continue;
            const QPointF centre = shownAt(i);
            // Drawing the character changes the pen, so the rim is set again for each piece.
            p.setPen(rim);
            p.setBrush(face);
            p.drawEllipse(centre, radius, radius);
            p.setPen(sideOf(code) == kRed ? redInk : blackInk);
            p.drawText(
                QRectF(centre.x() - 2 * radius, centre.y() - 2 * radius, 4 * radius, 4 * radius),
                Qt::AlignCenter, pieceText(code));
        }
    }

    // 5. The selection ring and where the selected piece may go.
    if (m_selected >= 0 && m_selected < kCells) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(rgba(0.95, 0.60, 0.20, 0.95), 2.4));
        p.drawEllipse(shownAt(m_selected), radius + 2, radius + 2);
    }
    // Marks come after the pieces, so one on an occupied point shows on top of its disc.
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(0.20, 0.60, 0.35, 0.85));
    for (const int mark : m_marks) {
        if (mark >= 0 && mark < kCells)
            p.drawEllipse(shownAt(mark), radius * 0.28, radius * 0.28);
    }

    paintCursor(p);
}

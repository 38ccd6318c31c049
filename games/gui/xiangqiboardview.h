// The drawn Xiangqi board: nine files by ten ranks with the river and the palace diagonals,
// the pieces as characters on discs and a ring round the selected piece. It draws a snapshot
// its page sets and reports taps as point indices; it never decides legality.
#pragma once

#include "boardview.h"
#include <games/xiangqirules.h>
#include <ui/pointertap.h>

#include <QPointF>

#include <vector>

class XiangqiBoardView : public BoardView {
    Q_OBJECT
public:
    explicit XiangqiBoardView(QWidget* parent = nullptr);

    QString occupant(int index) const override;

    static constexpr qreal kMargin = 20;

    // Codes as in the rules (0 empty, 1-7 Red, 8-14 Black); all empty at creation.
    const Xiangqi::Cells& cells() const { return m_cells; }
    void setCells(const Xiangqi::Cells& cells);
    // The point to ring, -1 for none.
    int selected() const { return m_selected; }
    void setSelected(int index);
    // Points to mark as where the selected piece may go.
    const std::vector<int>& marks() const { return m_marks; }
    void setMarks(std::vector<int> marks);
    // Turned half round: Black at the bottom, for the player of Black. Points keep their
    // indices; only where they are drawn and where a tap lands change.
    bool flipped() const { return m_flipped; }
    void setFlipped(bool flipped);

    // Where point `index` is drawn in a view of `size`: columns (w - 40) / 8 apart, rows
    // (h - 40) / 9 apart, 20 in from the edges.
    static QPointF pointAt(QSizeF size, int index);
    QPointF pointAt(int index) const { return pointAt(size(), index); }
    // The point nearest to `pos` (halves away from zero), or -1 off the grid.
    static int indexAt(QSizeF size, QPointF pos);

    // "帥" ... "兵" for Red, "將" ... "卒" for Black; empty for 0.
    static QString pieceText(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape puts a selected piece down (as tapping it again does) and goes no further; with
    // nothing selected it goes on to the page, which goes back.
    void keyPressEvent(QKeyEvent* event) override;
    QPointF pointCentre(int index) const override { return shownAt(index); }
    qreal cursorRadius() const override;
    int fromShown(int shown) const override
    {
        return m_flipped ? Xiangqi::kCells - 1 - shown : shown;
    }

private:
    // Where point `index` is drawn, in this view's turn.
    QPointF shownAt(int index) const;

    Xiangqi::Cells m_cells {};
    int m_selected = -1;
    std::vector<int> m_marks;
    bool m_flipped = false;
    PointerTap m_tap;
};

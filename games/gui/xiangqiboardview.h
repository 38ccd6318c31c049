// The drawn Xiangqi board: nine files by ten ranks with the river and the palace diagonals,
// the pieces as characters on discs and a ring round the selected piece. It draws a snapshot
// its page sets and reports taps as point indices; it never decides legality.
#pragma once

#include <games/xiangqirules.h>
#include <ui/pointertap.h>

#include <QPointF>
#include <QWidget>

class XiangqiBoardView : public QWidget {
    Q_OBJECT
public:
    explicit XiangqiBoardView(QWidget* parent = nullptr);

    static constexpr qreal kMargin = 20;

    // Codes as in the rules (0 empty, 1-7 Red, 8-14 Black); all empty at creation.
    const Xiangqi::Cells& cells() const { return m_cells; }
    void setCells(const Xiangqi::Cells& cells);
    // The point to ring, -1 for none.
    int selected() const { return m_selected; }
    void setSelected(int index);

    // Where point `index` is drawn in a view of `size`: columns (w - 40) / 8 apart, rows
    // (h - 40) / 9 apart, 20 in from the edges.
    static QPointF pointAt(QSizeF size, int index);
    QPointF pointAt(int index) const { return pointAt(size(), index); }
    // The point nearest to `pos` (halves away from zero), or -1 off the grid.
    static int indexAt(QSizeF size, QPointF pos);

    // "帥" ... "兵" for Red, "將" ... "卒" for Black; empty for 0.
    static QString pieceText(int code);

signals:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Xiangqi::Cells m_cells {};
    int m_selected = -1;
    PointerTap m_tap;
};

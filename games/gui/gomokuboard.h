// The drawn 15 x 15 Gomoku board, shared by the offline game and the online room. It draws a
// snapshot its owner sets and reports taps as point indices; it never decides legality.
#pragma once

#include "boardview.h"
#include <games/gomokuai.h>
#include <ui/pointertap.h>

#include <QPointF>

#include <vector>

class GomokuBoard : public BoardView {
    Q_OBJECT
public:
    explicit GomokuBoard(QWidget* parent = nullptr);

    QString occupant(int index) const override;

    // The owner sets the snapshot; each setter schedules a repaint.
    // The board, encoded as in GomokuAI (0 empty, 1 black, 2 white; index = y * 15 + x).
    const GomokuAI::Board& cells() const { return m_cells; }
    void setCells(const GomokuAI::Board& cells);
    // Point of the last stone, -1 for none.
    int lastIndex() const { return m_lastIndex; }
    void setLastIndex(int index);
    // The winning line as GomokuAI::winLine returns it (ascending), empty for none.
    const std::vector<int>& winLine() const { return m_winLine; }
    void setWinLine(std::vector<int> line);

    // Geometry for a board of `size`: side = min(w, h) - 36, step = side / 14, and the grid
    // centred, so point (x, y) sits at (ox + x * step, oy + y * step).
    struct Geometry {
        qreal side;
        qreal step;
        qreal ox;
        qreal oy;
        QPointF centre(int index) const;
    };
    static Geometry geometry(QSizeF size);
    // The point nearest to `pos` (halves away from zero), or -1 beyond half a step outside.
    static int indexAt(QSizeF size, QPointF pos);
    QPointF centreOf(int index) const { return geometry(size()).centre(index); }

    // The single tap on the board; emits tapped() (a point 0-224) when it selects a point.
    void tap(QPointF pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QPointF pointCentre(int index) const override { return centreOf(index); }
    qreal cursorRadius() const override;
    int startIndex() const override;

private:
    GomokuAI::Board m_cells {};
    int m_lastIndex = -1;
    std::vector<int> m_winLine;
    PointerTap m_tap;
};

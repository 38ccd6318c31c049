// The drawn 19 x 19 Go board. It draws a snapshot its owner sets (stones and the last move)
// and reports taps as point indices; it never decides legality.
#pragma once

#include "boardview.h"
#include <games/gogame.h>
#include <ui/pointertap.h>

#include <QPixmap>
#include <QPointF>

class GoBoard : public BoardView {
    Q_OBJECT
public:
    explicit GoBoard(QWidget* parent = nullptr);

    QString occupant(int index) const override;

    // The board, encoded as in GoGame (0 empty, 1 black, 2 white; index = row * 19 + column).
    const GoGame::Board& cells() const { return m_cells; }
    void setCells(const GoGame::Board& cells);
    // Point of the last stone, -1 for none.
    int lastIndex() const { return m_lastIndex; }
    void setLastIndex(int index);

    // Geometry for a board of `size`: side = min(w, h) - 32, step = side / 18, and the grid
    // centred, so point (row, column) sits at (x0 + column * step, y0 + row * step).
    struct Geometry {
        qreal side;
        qreal step;
        qreal x0;
        qreal y0;
        QPointF centre(int index) const;
    };
    static Geometry geometry(QSizeF size);
    // The point nearest to `pos` (halves away from zero), or -1 beyond half a step outside.
    static int indexAt(QSizeF size, QPointF pos);
    QPointF centreOf(int index) const { return geometry(size()).centre(index); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // A tap (press and release at about the same place) emits tapped() with its point, 0-360.
    void mouseReleaseEvent(QMouseEvent* event) override;
    QPointF pointCentre(int index) const override { return centreOf(index); }
    qreal cursorRadius() const override;
    int startIndex() const override;

private:
    // A stone of `color` with its shadow, drawn once per size and pixel ratio and then
    // copied: 200 antialiased circle pairs per repaint were most of the painting time.
    const QPixmap& stoneSprite(int color, qreal radius, qreal ratio) const;

    GoGame::Board m_cells {};
    int m_lastIndex = -1;
    PointerTap m_tap;
    mutable QPixmap m_sprites[2];
    mutable qreal m_spriteRadius = -1;
    mutable qreal m_spriteRatio = 0;
};

// What the three drawn boards share for the keyboard and the screen reader: a cursor on the
// points that the arrows move (starting at the last move, or the centre), Return or Space to
// play there, drawn as the focus ring round the point while focus came by the keyboard, and
// one accessible element whose name says the cursor's point and what stands on it, or the move
// just made. Rows and columns count from 1 at the top left as the board is shown.
#pragma once

#include <QPointF>
#include <QWidget>

class BoardView : public QWidget {
    Q_OBJECT
public:
    BoardView(int columns, int rows, QWidget* parent = nullptr);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // The cursor as a point index in the owner's numbering; -1 until the board first has focus.
    int cursorIndex() const { return m_cursor; }
    void setCursorIndex(int index);
    // The cursor ring is drawn: the board has focus and the keys, not the pointer, moved last.
    bool cursorShown() const;

    // "第 8 行 第 8 列" for point `index` as shown.
    QString pointName(int index) const;
    // The point and what stands on it: "第 8 行 第 8 列，黑子".
    QString describe(int index) const;
    // Makes the move just made (`who` and the point: "电脑落子 第 7 行 第 9 列") the accessible
    // name, announced to the screen reader; the next cursor move says the cursor's point again.
    void announceMove(const QString& who, int index);
    // What stands on point `index`, in words ("黑子", "红方 炮"); empty for nothing.
    virtual QString occupant(int index) const = 0;

signals:
    // A point was chosen, by a tap or by Return or Space on the cursor.
    void tapped(int index);

protected:
    // The centre of point `index` in this view and the radius of the cursor ring round it.
    virtual QPointF pointCentre(int index) const = 0;
    virtual qreal cursorRadius() const = 0;
    // The point where the cursor starts: the last move, else the centre.
    virtual int startIndex() const;
    // The owner's index of the point shown at `shown` (row-major from the top left); the same
    // map back, as a board turned half round is.
    virtual int fromShown(int shown) const { return shown; }
    // Draws the cursor ring when it is shown (the boards call it last in paintEvent).
    void paintCursor(QPainter& painter) const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void speakCursor();

    int m_columns;
    int m_rows;
    int m_cursor = -1;
    bool m_byKeys = false; // the keyboard, not the pointer, moved last
};

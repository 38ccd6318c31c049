#pragma once

#include "roompage.h"

class GoBoard;
class QLabel;

// The online Go room: the Go board of the offline game, a pass as "停一手"; two passes in a row
// end the game with the area count.
class GoRoomPage : public RoomPage {
    Q_OBJECT
public:
    explicit GoRoomPage(QWidget* parent = nullptr);

    GoBoard* board() const { return m_board; }
    QLabel* captures() const { return m_captures; }
    void tapBoard(int index);
    void tapPass();

protected:
    QWidget* boardView() override;
    void drawRoom(const Api::Room& room) override;
    void addGameRows() override;
    QString helpText() const override;
    QString endText(const Api::Room& room) const override;

private:
    GoBoard* m_board;
    QLabel* m_captures = nullptr;
};

#pragma once

#include "roompage.h"

class GomokuBoard;

// The online Gomoku room: the Gomoku board of the offline game, its taps sent as x and y.
class GomokuRoomPage : public RoomPage {
    Q_OBJECT
public:
    explicit GomokuRoomPage(QWidget* parent = nullptr);

    GomokuBoard* board() const { return m_board; }
    void tapBoard(int index);

protected:
    QWidget* boardView() override;
    void drawRoom(const Api::Room& room) override;
    QString helpText() const override;

private:
    GomokuBoard* m_board;
};

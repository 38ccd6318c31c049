#pragma once

#include "roompage.h"

class XiangqiBoardView;

// The online Xiangqi room: the board of the offline game, seen from the player's own side (Red
// at the bottom for Red). A first tap picks one of the player's pieces and marks where the
// rules let it go; a tap on a mark sends the move.
class XiangqiRoomPage : public RoomPage {
    Q_OBJECT
public:
    explicit XiangqiRoomPage(QWidget* parent = nullptr);

    XiangqiBoardView* board() const { return m_board; }
    void tapBoard(int index);

protected:
    QWidget* boardView() override;
    void drawRoom(const Api::Room& room) override;
    QString sidesText(bool first) const override;
    QString helpText() const override;
    QString endText(const Api::Room& room) const override;
    QString moveWords(bool mine, int index) const override;

private:
    void select(int index);

    XiangqiBoardView* m_board;
};

/*
 * Puts a Gomoku board into the shared room page: taps on it go out as moves through sendMove, and
 * drawRoom repaints the stones from the room's state.
 */
#include "gomokuroompage.h"

#include <api/api.h>
#include <games/gui/gomokuboard.h>

#include <algorithm>

using namespace Qt::StringLiterals;

GomokuRoomPage::GomokuRoomPage(QWidget* parent)
    : RoomPage(Api::RoomGame::Gomoku, u"五子棋房间"_s, parent)
    , m_board(new GomokuBoard)
{
    connect(m_board, &GomokuBoard::tapped, this, &GomokuRoomPage::tapBoard);
}

QWidget* GomokuRoomPage::boardView() { return m_board; }

QString GomokuRoomPage::helpText() const
{
    return u"联机为轮询同步（1.5 秒一次）。创建后把房间号发给好友，对方输入房间号加入；黑棋先行。"_s;
}

void GomokuRoomPage::tapBoard(int index)
{
    // Ignores taps off the board or when mayMove refuses.
    if (index < 0 || index >= GomokuAI::kCells || !mayMove())
        return;
    // Cells run row by row, so index kSize + 2 is sent as x 2, y 1.
    sendMove([index](QObject* receiver, const QString& id, Api::RoomCompletion done) {
        Api::roomMove(
            receiver, id, index % GomokuAI::kSize, index / GomokuAI::kSize, std::move(done));
    });
}

// Only the stones: the room shows neither the last move nor the winning line.
void GomokuRoomPage::drawRoom(const Api::Room& room)
{
    const QList<qint64> cells = room.cells(GomokuAI::kCells);
    GomokuAI::Board board {};
    std::copy(cells.begin(), cells.end(), board.begin());
    m_board->setCells(board);
}

/*
 * Turns taps into moves for the server and draws the rooms that come back. The marks set by
 * select() are the targets tapBoard() accepts, so a move is sent only to a marked point. Sending
 * leaves the pieces where they are; drawRoom() moves them once an answer shows the new position.
 */
#include "xiangqiroompage.h"

#include <api/api.h>
#include <games/gui/xiangqiboardview.h>
#include <games/xiangqigame.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

Xiangqi::Cells cellsOf(const Api::Room& room)
{
    const QList<qint64> cells = room.cells(Xiangqi::kCells);
    Xiangqi::Cells board {};
    // Codes outside 0 to 14 become 0 before the cast: 15 and -1 both read as 0. One entry is
    // written per list element, so the list must not be longer than the board.
    std::transform(cells.begin(), cells.end(), board.begin(),
        [](qint64 code) { return static_cast<Cell>(code >= 0 && code <= 14 ? code : 0); });
    return board;
}

} // namespace

XiangqiRoomPage::XiangqiRoomPage(QWidget* parent)
    : RoomPage(Api::RoomGame::Xiangqi, u"象棋房间"_s, parent)
    , m_board(new XiangqiBoardView)
{
    connect(m_board, &XiangqiBoardView::tapped, this, &XiangqiRoomPage::tapBoard);
}

QWidget* XiangqiRoomPage::boardView() { return m_board; }

QString XiangqiRoomPage::sidesText(bool first) const
{
    return first ? u"你执红先行"_s : u"你执黑"_s;
}

QString XiangqiRoomPage::helpText() const
{
    return u"联机为轮询同步（1.5 秒一次）。创建后把房间号发给好友，对方输入房间号加入；红方先行。先点自己的棋子，再点绿点走子。"_s;
}

void XiangqiRoomPage::select(int index)
{
    m_board->setSelected(index);
    if (index < 0 || !room()) {
        m_board->setMarks({});
        return;
    }
    // The player's own side is set as the side to move, so the legal moves are worked out for
    // their pieces.
    const auto game
        = XiangqiGame::fromPosition(cellsOf(*room()), myColor() == 2 ? Side::Second : Side::First);
    m_board->setMarks(game.legalMoves(index));
}

void XiangqiRoomPage::tapBoard(int index)
{
    if (index < 0 || index >= Xiangqi::kCells || !mayMove())
        return;
    const auto mine = myColor() == 2 ? Side::Second : Side::First;
    const int from = m_board->selected();
    const auto& marks = m_board->marks();
    if (from >= 0 && std::find(marks.begin(), marks.end(), index) != marks.end()) {
        // Clears the selection and marks before sending, so a second tap on the same point does
        // not send the move again. `from` was copied above and outlives this reset.
        select(-1);
        sendMove([from, index](QObject* receiver, const QString& id, Api::RoomCompletion done) {
            Api::roomMoveFrom(receiver, id, from, index, std::move(done));
        });
        return;
    }
    // Another of one's own pieces picks that one; anything else lets go.
    select(Xiangqi::sideOf(m_board->cells()[index]) == mine && index != from ? index : -1);
}

void XiangqiRoomPage::drawRoom(const Api::Room& room)
{
    // enter() sets the colour before it draws, so the first drawing is already turned the right
    // way.
    m_board->setFlipped(myColor() == 2);
    const auto cells = cellsOf(room);
    // A poll that brings the same position during play keeps the selection, so a half-made move
    // survives polling. A changed position would leave marks computed for the old one.
    if (cells != m_board->cells() || room.state != Api::RoomState::Playing)
        select(-1);
    m_board->setCells(cells);
}

// A game the rules ended is told in the offline game's words: "红方胜（将死/困毙）".
QString XiangqiRoomPage::endText(const Api::Room& room) const
{
    if (room.end != Api::RoomEnd::Mate)
        return RoomPage::endText(room);
    // The position is rebuilt with the loser to move, the side that has no way out: winner 1 gives
    // Second.
    const auto loser = room.winner == 1 ? Side::Second : Side::First;
    const auto game = XiangqiGame::fromPosition(cellsOf(room), loser);
    const QString text = QString::fromStdString(game.endText());
    return text.isEmpty() ? RoomPage::endText(room) : text;
}

// As the offline board says it: "对手走子：黑方 马 到".
QString XiangqiRoomPage::moveWords(bool mine, int index) const
{
    // takeAnswer() redraws before it announces, so the moved piece already stands on `index`, its
    // destination.
    return (mine ? u"你走子："_s : u"对手走子："_s) + m_board->occupant(index) + u" 到"_s;
}

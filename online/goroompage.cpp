/*
 * Puts a Go board into the shared room page and adds what Go needs besides: a pass, a line of
 * captures and a result by counting. Taps and passes are checked with mayMove and go out through
 * sendMove, while the board and the captures are redrawn from the room's state.
 */
#include "goroompage.h"

#include <api/api.h>
#include <games/gogame.h>
#include <games/gui/goboard.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

GoRoomPage::GoRoomPage(QWidget* parent)
    : RoomPage(Api::RoomGame::Go, u"围棋房间"_s, parent)
    , m_board(new GoBoard)
{
    connect(m_board, &GoBoard::tapped, this, &GoRoomPage::tapBoard);
}

QWidget* GoRoomPage::boardView() { return m_board; }

QString GoRoomPage::helpText() const
{
    return u"联机为轮询同步（1.5 秒一次）。创建后把房间号发给好友，对方输入房间号加入；黑棋先行，双方接连停一手后数子定胜负。"_s;
}

void GoRoomPage::addGameRows()
{
    // drawRoom writes to this label, so these rows must be added before a room is drawn.
    m_captures = new QLabel;
    styleLabel(m_captures, QString(), Theme::muted(), systemFont(13), Qt::AlignCenter);
    add(m_captures, 4);
    softButton(u"停一手"_s, &GoRoomPage::tapPass)->setShortcut(Qt::Key_P);
}

void GoRoomPage::tapBoard(int index)
{
    if (index < 0 || index >= GoGame::kCells || !mayMove())
        return;
    sendMove([index](QObject* receiver, const QString& id, Api::RoomCompletion done) {
        // Cells run row by row: index kSize + 2 becomes x 2, y 1.
        Api::roomMove(receiver, id, index % GoGame::kSize, index / GoGame::kSize, std::move(done));
    });
}

void GoRoomPage::tapPass()
{
    // The button and its P shortcut both end here, so the turn is checked at this point.
    if (!mayMove())
        return;
    sendMove([](QObject* receiver, const QString& id, Api::RoomCompletion done) {
        Api::roomPass(receiver, id, std::move(done));
    });
}

void GoRoomPage::drawRoom(const Api::Room& room)
{
    const QList<qint64> cells = room.cells(GoGame::kCells);
    GoGame::Board board {};
    std::copy(cells.begin(), cells.end(), board.begin());
    m_board->setCells(board);
    m_board->setLastIndex(static_cast<int>(room.lastMove));
    // The note on the other side's pass shows only during play, so a finished game does not carry
    // it.
    m_captures->setText(u"黑提 %1 子 · 白提 %2 子"_s.arg(room.blackCaptures).arg(room.whiteCaptures)
        + (room.passes > 0 && room.state == Api::RoomState::Playing ? u" · 对方停了一手"_s
                                                                    : QString()));
}

// The count in the words of the offline game, and who that makes the winner.
QString GoRoomPage::endText(const Api::Room& room) const
{
    // Only a game ended by counting, with its count present, has scores to show; other endings
    // keep the base page's words.
    if (room.end != Api::RoomEnd::Count || !room.counted)
        return RoomPage::endText(room);
    const GoGame::Score score { static_cast<int>(room.blackScore),
        static_cast<int>(room.whiteScore) };
    const QString result = QString::fromStdString(GoGame::resultText(score));
    // Without a winner the score stands alone, as neither "你赢了" nor "你输了" would hold.
    if (room.winner == 0)
        return result;
    return result + (room.winner == myColor() ? u" · 你赢了！"_s : u" · 你输了"_s);
}

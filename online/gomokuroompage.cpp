#include "gomokuroompage.h"

#include <api/account.h>
#include <api/api.h>
#include <games/gui/gomokuboard.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/theme.h>

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Spaces and tabs only: a pasted line break stays part of the number and the server says no.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

GomokuRoomPage::GomokuRoomPage(QWidget* parent)
    : KlPage(u"联机对战"_s, u"五子棋房间"_s, u"🌐"_s, parent)
    , m_board(new GomokuBoard)
    , m_status(new QLabel)
{
}

void GomokuRoomPage::viewDidLoad()
{
    KlPage::viewDidLoad();
    connect(m_board, &GomokuBoard::tapped, this, &GomokuRoomPage::tapBoard);
    m_board->setFixedHeight(320);
    add(m_board, 8);
    styleLabel(m_status, QString(), Theme::ink(), systemFont(14, QFont::Bold), Qt::AlignCenter);
    add(m_status, 4);
    m_codeField = textField(u"输入房间号加入"_s);
    connect(m_codeField, &QLineEdit::returnPressed, this, &GomokuRoomPage::tapJoin);
    primaryButton(u"创建房间"_s, &GomokuRoomPage::tapCreate);
    softButton(u"加入房间"_s, &GomokuRoomPage::tapJoin);
    softButton(u"刷新房间状态"_s, &GomokuRoomPage::tapRefresh);
    paragraph(
        u"联机为轮询同步（1.5 秒一次）。创建后把房间号发给好友，对方输入房间号加入；黑棋先行。"_s);
    m_status->setText(u"创建房间，或输入房间号加入"_s);
}

void GomokuRoomPage::viewWillDisappear()
{
    KlPage::viewWillDisappear();
    m_poll.stop();
}

void GomokuRoomPage::tapCreate()
{
    Api::roomCreate(this, [this](const Api::RoomResult& answer) {
        if (!answer)
            m_status->setText(answer.error());
        else
            enter(*answer);
    });
}

void GomokuRoomPage::tapJoin()
{
    const QString id = trimSpacesAndTabs(m_codeField ? m_codeField->text() : QString());
    if (id.isEmpty()) {
        m_status->setText(u"先输入房间号"_s);
        return;
    }
    Api::roomJoin(this, id, [this](const Api::RoomResult& answer) {
        if (!answer)
            m_status->setText(answer.error());
        else
            enter(*answer);
    });
}

void GomokuRoomPage::enter(const std::optional<Api::Room>& room)
{
    if (!room) {
        m_status->setText(u"房间数据为空"_s);
        return;
    }
    m_room = room;
    m_myColor = m_room->host == currentAccountName() ? 1 : 2;
    updateBoard();
    m_status->setText(u"房间 "_s + m_room->id.left(8) + u" · "_s
        + (m_myColor == 1 ? u"你执黑先行"_s : u"你执白"_s));
    m_poll.start(m_pollMs, [this] { poll(); });
    poll();
}

void GomokuRoomPage::poll()
{
    if (!m_room || m_room->id.isEmpty())
        return;
    Api::roomState(this, m_room->id, [this](const Api::RoomResult& answer) { takeAnswer(answer); });
}

void GomokuRoomPage::takeAnswer(const Api::RoomResult& answer)
{
    if (!answer) {
        m_status->setText(answer.error());
    } else if (*answer) {
        const QString known = m_room ? m_room->id : QString();
        m_room = *answer;
        // An answer without its number must not end the polling of the room we are in.
        if (m_room->id.isEmpty())
            m_room->id = known;
        updateBoard();
    }
}

void GomokuRoomPage::tapBoard(int index)
{
    if (!m_room || m_room->state != Api::RoomState::Playing || index < 0
        || index >= GomokuAI::kCells)
        return;
    if (m_room->turn != m_myColor) {
        m_status->setText(u"还没轮到你"_s);
        return;
    }
    Api::roomMove(this, m_room->id, index % 15, index / 15,
        [this](const Api::RoomResult& answer) { takeAnswer(answer); });
}

void GomokuRoomPage::updateBoard()
{
    if (!m_room)
        return;
    const QList<qint64> cells = m_room->cells(GomokuAI::kCells);
    GomokuAI::Board board {};
    std::copy(cells.begin(), cells.end(), board.begin());
    m_board->setCells(board);
    switch (m_room->state) {
    case Api::RoomState::Open:
        m_status->setText(u"等待对手加入… 房间号 "_s + m_room->id.left(8));
        break;
    case Api::RoomState::Playing:
        m_status->setText(m_room->turn == m_myColor ? u"轮到你落子"_s : u"等待对手落子…"_s);
        break;
    case Api::RoomState::Done:
        if (m_room->winner == 0)
            m_status->setText(u"对局结束（和棋）"_s);
        else if (m_room->winner == m_myColor)
            m_status->setText(u"你赢了！"_s);
        else
            m_status->setText(u"你输了"_s);
        break;
    case Api::RoomState::Unknown: // a state this client does not know leaves the line
        break;
    }
}

#include "roompage.h"

#include <api/account.h>
#include <api/api.h>
#include <games/gui/boardview.h>
#include <ui/accessibility.h>
#include <ui/alert.h>
#include <ui/desktopnotifier.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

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

// Later states never go back: an answer in an earlier one describes an older moment.
int rank(Api::RoomState state)
{
    switch (state) {
    case Api::RoomState::Open:
        return 0;
    case Api::RoomState::Playing:
        return 1;
    case Api::RoomState::Done:
        return 2;
    case Api::RoomState::Unknown:
        break;
    }
    return 1;
}

bool older(const Api::Room& answer, const Api::Room& shown)
{
    if (answer.moves != shown.moves)
        return answer.moves < shown.moves;
    return rank(answer.state) < rank(shown.state);
}

} // namespace

RoomPage::RoomPage(Api::RoomGame game, const QString& subtitle, QWidget* parent)
    : KlPage(u"联机对战"_s, subtitle, u"🌐"_s, parent)
    , m_game(game)
    , m_subtitle(subtitle)
    , m_status(new QLabel)
{
}

void RoomPage::viewDidLoad()
{
    KlPage::viewDidLoad();
    m_comeBackText = paragraph(QString());
    m_comeBack = softButton(u"回到对局"_s, &RoomPage::tapComeBack);
    m_comeBackText->parentWidget()->setVisible(false);
    m_comeBack->setVisible(false);
    QWidget* board = boardView();
    board->setFixedHeight(320);
    add(board, 8);
    styleLabel(m_status, QString(), Theme::ink(), systemFont(14, QFont::Bold), Qt::AlignCenter);
    Accessibility::markStatusLine(m_status);
    add(m_status, 4);
    addGameRows();
    m_resign = softButton(u"认输"_s, &RoomPage::tapResign);
    m_resign->setVisible(false);
    m_codeField = textField(u"输入房间号加入"_s);
    connect(m_codeField, &QLineEdit::returnPressed, this, &RoomPage::tapJoin);
    primaryButton(u"创建房间"_s, &RoomPage::tapCreate);
    softButton(u"加入房间"_s, &RoomPage::tapJoin);
    softButton(u"刷新房间状态"_s, &RoomPage::tapRefresh);
    paragraph(helpText());
    m_status->setText(u"创建房间，或输入房间号加入"_s);
    offerUnfinished();
}

void RoomPage::viewWillDisappear()
{
    KlPage::viewWillDisappear();
    m_poll.stop();
}

// A game left unfinished (the app closed, the page left) is offered back at once.
void RoomPage::offerUnfinished()
{
    Api::roomsMine(this, [this](const Api::Result<QList<Api::Room>>& rooms) {
        if (!rooms || m_room)
            return;
        for (const Api::Room& room : *rooms) {
            if (room.game != m_game)
                continue;
            m_unfinished = room;
            m_comeBackText->setText(u"你有一局未完成 · 房间 "_s + room.id.left(8));
            m_comeBackText->parentWidget()->setVisible(true);
            m_comeBack->setVisible(true);
            return;
        }
    });
}

void RoomPage::tapComeBack()
{
    if (m_unfinished)
        enter(m_unfinished);
}

void RoomPage::tapCreate()
{
    const int ticket = ++m_entering;
    Api::roomCreate(this, m_game, [this, ticket](const Api::RoomResult& answer) {
        if (ticket != m_entering)
            return;
        if (!answer)
            m_status->setText(answer.error());
        else
            enter(*answer);
    });
}

void RoomPage::tapJoin()
{
    const QString id = trimSpacesAndTabs(m_codeField ? m_codeField->text() : QString());
    if (id.isEmpty()) {
        m_status->setText(u"先输入房间号"_s);
        return;
    }
    const int ticket = ++m_entering;
    Api::roomJoin(this, id, m_game, [this, ticket](const Api::RoomResult& answer) {
        if (ticket != m_entering)
            return;
        if (!answer)
            m_status->setText(answer.error());
        else
            enter(*answer);
    });
}

void RoomPage::tapResign()
{
    if (!m_room || m_room->state != Api::RoomState::Playing)
        return;
    auto* alert = new Alert(u"确定认输吗？"_s, QString());
    alert->addAction(u"取消"_s, Alert::Style::Cancel);
    alert->addAction(u"认输"_s, Alert::Style::Destructive, [page = QPointer(this)] {
        if (page && page->m_room)
            page->sendMove([](QObject* receiver, const QString& id, Api::RoomCompletion done) {
                Api::roomResign(receiver, id, std::move(done));
            });
    });
    alert->present(this);
}

void RoomPage::enter(const std::optional<Api::Room>& room)
{
    if (!room) {
        m_status->setText(u"房间数据为空"_s);
        return;
    }
    m_room = room;
    m_myColor = m_room->host == currentAccountName() ? 1 : 2;
    m_comeBackText->parentWidget()->setVisible(false);
    m_comeBack->setVisible(false);
    updateBoard();
    m_status->setText(u"房间 "_s + m_room->id.left(8) + u" · "_s + sidesText(m_myColor == 1));
    m_poll.start(m_pollMs, [this] { poll(); });
    poll();
}

void RoomPage::poll()
{
    if (!m_room || m_room->id.isEmpty())
        return;
    const QString id = m_room->id;
    Api::roomState(this, id, [this, id](const Api::RoomResult& answer) { takeAnswer(answer, id); });
}

bool RoomPage::mayMove()
{
    if (!m_room || m_room->state != Api::RoomState::Playing)
        return false;
    if (m_room->turn != m_myColor) {
        m_status->setText(u"还没轮到你"_s);
        return false;
    }
    return true;
}

void RoomPage::sendMove(
    const std::function<void(QObject*, const QString&, Api::RoomCompletion)>& send)
{
    const QString id = m_room->id;
    send(this, id, [this, id](const Api::RoomResult& answer) { takeAnswer(answer, id); });
}

void RoomPage::takeAnswer(const Api::RoomResult& answer, const QString& askedFor)
{
    // The page has moved on to another room since this was asked.
    if (!m_room || m_room->id != askedFor)
        return;
    if (!answer) {
        m_status->setText(answer.error());
        return;
    }
    if (!*answer)
        return;
    const Api::Room& room = **answer;
    if ((!room.id.isEmpty() && room.id != m_room->id) || older(room, *m_room))
        return;
    const Api::Room before = *m_room;
    m_room = room;
    // An answer without its number must not end the polling of the room we are in.
    if (m_room->id.isEmpty())
        m_room->id = askedFor;
    updateBoard();
    announceMove(before);
    notifyChange(before);
}

// The board says the newest move, as the offline boards do, so a screen reader hears the
// opponent's answer arrive. A pass leaves the last point as it was and says nothing here.
void RoomPage::announceMove(const Api::Room& before)
{
    const Api::Room& now = *m_room;
    if (now.moves <= before.moves || now.lastMove < 0)
        return;
    if (now.lastMove == before.lastMove && now.lastFrom == before.lastFrom)
        return;
    auto* board = qobject_cast<BoardView*>(boardView());
    if (!board)
        return;
    // While the game runs the mover is the side not to move; the move that ended it was the
    // winner's.
    const qint64 mover
        = now.state == Api::RoomState::Done && now.winner != 0 ? now.winner : 3 - now.turn;
    const int index = static_cast<int>(now.lastMove);
    board->announceMove(moveWords(mover == m_myColor, index), index);
}

QString RoomPage::moveWords(bool mine, int) const { return mine ? u"你落子"_s : u"对手落子"_s; }

// What the member would otherwise miss with another window in front: the turn coming back
// to them (the opponent moved, or joined the host's room) and the end of the game.
void RoomPage::notifyChange(const Api::Room& before)
{
    const Api::Room& now = *m_room;
    QString news;
    if (now.state == Api::RoomState::Done && before.state != Api::RoomState::Done)
        news = endText(now);
    else if (now.state == Api::RoomState::Playing && now.turn == m_myColor
        && (before.state != Api::RoomState::Playing || before.turn != m_myColor))
        news = u"轮到你落子"_s;
    if (!news.isEmpty())
        DesktopNotifier::instance().notify(
            this, DesktopNotifier::Source::Room, u"🌐 联机对战 · "_s + m_subtitle, news);
}

QString RoomPage::sidesText(bool first) const { return first ? u"你执黑先行"_s : u"你执白"_s; }

QString RoomPage::endText(const Api::Room& room) const
{
    const bool won = room.winner == m_myColor;
    switch (room.end) {
    case Api::RoomEnd::Timeout:
        return won ? u"对手超时，你赢了！"_s : u"你超时了，本局判负"_s;
    case Api::RoomEnd::Resign:
        return won ? u"对手认输，你赢了！"_s : u"你已认输"_s;
    default:
        break;
    }
    if (room.winner == 0)
        return u"对局结束（和棋）"_s;
    return won ? u"你赢了！"_s : u"你输了"_s;
}

void RoomPage::updateBoard()
{
    if (!m_room)
        return;
    drawRoom(*m_room);
    m_resign->setVisible(m_room->state == Api::RoomState::Playing);
    switch (m_room->state) {
    case Api::RoomState::Open:
        m_status->setText(u"等待对手加入… 房间号 "_s + m_room->id.left(8));
        break;
    case Api::RoomState::Playing:
        m_status->setText(m_room->turn == m_myColor ? u"轮到你落子"_s : u"等待对手落子…"_s);
        break;
    case Api::RoomState::Done:
        m_status->setText(endText(*m_room));
        break;
    case Api::RoomState::Unknown: // a state this client does not know leaves the line
        break;
    }
}

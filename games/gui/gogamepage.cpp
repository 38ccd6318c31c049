/*
 * Runs a game of 围棋 on a page, between two people or against the computer. m_game is the one true
 * state, and sync copies it to the board and the capture line. A person's tap comes in through
 * place, the computer's move through computerMove or the function a search hands back; both meet
 * in placeStone or pass, which change the game, set the status, schedule the computer if it is
 * next and then emit the signals. Whatever replaces or rewinds the game calls cancelComputerMove
 * first, so that a move chosen for the old position is not played in the new one.
 */
#include "gogamepage.h"

#include "goboard.h"
#include <games/goai.h>
#include <ui/accessibility.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

GoGamePage::GoGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent)
    : ComputerGamePage(u"围棋"_s, u"⚪"_s, vsComputer, playerFirst, difficulty, parent)
{
    setThinkDelays({ kReplyDelayMs, kOpeningDelayMs, kPassReplyDelayMs });
    m_budget.milliseconds = kSearchMs;
}

void GoGamePage::setSearchBudget(std::uint64_t playouts, int milliseconds)
{
    // computerSearch copies the budget, so a change counts from the next search and not for one
    // already running.
    m_budget.playouts = playouts;
    m_budget.milliseconds = milliseconds;
}

ComputerGamePage::Search GoGamePage::computerSearch()
{
    // Levels 1-3 play the quick player at once (computerMove); 4 searches, counting the board
    // as this page does (no komi).
    if (difficulty() < 4)
        return {};
    // Made at the first search and kept for later ones. The search function shares ownership, so
    // the searcher lives as long as either needs it. scheduleComputerMove stops the previous
    // search before asking for a new one.
    if (!m_searcher)
        m_searcher = std::make_shared<GoSearch::Searcher>();
    GoSearch::Limits limits = m_budget;
    // Drawn on the main thread, so the worker does not touch the page's random source, and a
    // source given to setRandom also decides the seeds.
    limits.seed = random().bits();
    limits.komi = 0;
    // The worker gets its own copy; m_game stays with the main thread, which may change it while
    // the search runs.
    GoGame position = m_game;
    position.setTurn(computerSide());
    return [this, searcher = m_searcher, position, limits](
               const std::atomic<bool>& stop) mutable -> Found {
        // The flag exists only once the worker calls, so it is filled in here; writing to the
        // captured limits is why the lambda is mutable.
        limits.stop = &stop;
        const Point move = searcher->search(position, limits).move;
        // The worker only builds this function; the base class runs it on the main thread, where
        // game and widgets may be touched. If the search found no point, or the game refuses it,
        // the computer passes, so its turn still ends.
        return [this, move] {
            if (!move.isPoint() || !placeStone(move.index(), computerSide()))
                pass();
        };
    };
}

// Leaves the status line as it is and does not start the computer's turn; the caller sees to both.
void GoGamePage::setGame(const GoGame& game)
{
    cancelComputerMove();
    m_game = game;
    sync();
}

void GoGamePage::viewDidLoad()
{
    KlPage::viewDidLoad();

    m_board = new GoBoard;
    // BoardView connected its own slot first, so the cursor is on the tapped point before place
    // runs.
    connect(m_board, &GoBoard::tapped, this, &GoGamePage::place);
    m_board->setFixedHeight(320);
    add(m_board, 10);

    m_status
        = makeLabel(QString(), Theme::ink(), systemFont(15, QFont::Bold), nullptr, Qt::AlignCenter);
    Accessibility::markStatusLine(m_status);
    add(m_status, 4);

    m_capLabel = makeLabel(QString(), Theme::faint(), systemFont(12), nullptr, Qt::AlignCenter);
    add(m_capLabel, 4);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto button = [&](const QString& title, void (GoGamePage::*action)()) {
        auto* b = new SoftButton;
        b->setText(title);
        b->setFixedHeight(44);
        row->addWidget(b, 1);
        connect(b, &QAbstractButton::clicked, this, action);
        return b;
    };
    m_passButton = button(u"停一手"_s, &GoGamePage::tapPass);
    m_undoButton = button(u"悔棋"_s, &GoGamePage::tapUndo);
    m_restartButton = button(u"重新开始"_s, &GoGamePage::tapReset);
    // Shortcuts come after setText, which on a Qt button replaces the shortcut with the one its
    // text defines, or with none.
    m_passButton->setShortcut(Qt::Key_P);
    m_undoButton->setShortcut(QKeySequence::Undo);
    buttons->setFixedHeight(44);
    add(buttons, 10);

    m_rules = paragraph(u"规则：19×19，提子按气计算，禁自杀与立即回提（简单劫争判定）；"
                        u"连续两次停一手进入数子。"_s);

    // Last, because it fills the widgets made above and may already schedule the computer's
    // opening move.
    reset();
}

void GoGamePage::viewDidLayoutSubviews()
{
    KlPage::viewDidLayoutSubviews();
    // Keeps 430 for the rest of the page and a square's worth of width, but not below 240. A page
    // 400 x 800 gives min(370, 376) = 370; at height 600 the 170 left over is raised to 240.
    if (m_board)
        m_board->setFixedHeight(std::max(std::min(height() - 430, width() - 24), 240));
}

void GoGamePage::tapReset() { reset(); }

void GoGamePage::reset()
{
    cancelComputerMove();
    m_game.reset();
    // Before any scheduling, so the screen shows the empty board while the computer thinks about
    // its opening.
    sync();
    if (!vsComputer()) {
        setStatus(u"黑方先行"_s, Theme::ink());
    } else if (playerFirst()) {
        setStatus(u"你执黑先行"_s, Theme::ink());
    } else {
        setStatus(u"电脑执黑先行"_s, Theme::ink());
        scheduleComputerMove(Think::Opening);
    }
}

void GoGamePage::sync()
{
    if (m_board) {
        m_board->setCells(m_game.cells());
        m_board->setLastIndex(m_game.lastMove().index());
    }
    if (m_capLabel) {
        m_capLabel->setText(u"黑提子 "_s + QString::number(m_game.blackCaps()) + u" · 白提子 "_s
            + QString::number(m_game.whiteCaps()) + u" · 第 "_s
            + QString::number(m_game.history().size()) + u" 手"_s);
    }
}

void GoGamePage::place(int index)
{
    // 1. Nothing after the count, off the board or on a stone.
    if (m_game.over() || index < 0 || index >= GoGame::kCells || m_game.at(index) != 0)
        return;
    // 2. Against the computer only on the person's own turn (never while it thinks).
    if (vsComputer() && m_game.turn() != personSide())
        return;
    // 3. A refused stone (suicide, immediate recapture) changes nothing and says nothing.
    placeStone(index, m_game.turn());
}

bool GoGamePage::placeStone(int index, Side side)
{
    // play decides legality. On a refusal nothing below runs, so the turn stays where it was and
    // computerMove can pass instead.
    if (!m_game.play(side, Point(index)))
        return false;
    sync();
    if (m_board) {
        const QString who = !vsComputer() ? (side == Side::First ? u"黑方落子"_s : u"白方落子"_s)
            : side == personSide()        ? u"你落子"_s
                                          : u"电脑落子"_s;
        m_board->announceMove(who, index);
    }
    // Read after the move, so this is the side to play next, while `side` is still the one that
    // just moved. Between two people the status names the next colour, the announcement the last.
    const Side turn = m_game.turn();
    if (!vsComputer()) {
        setStatus(turn == Side::First ? u"黑方落子"_s : u"白方落子"_s, Theme::ink());
    } else if (turn == personSide()) {
        setStatus(u"轮到你了"_s, Theme::ink());
    } else {
        setStatus(u"电脑思考中…"_s, Theme::ink());
        // Scheduled before the signals below, so their slots already find computerThinking() true.
        scheduleComputerMove(Think::Reply);
    }
    emit stonePlaced(index, wire(side));
    emit moved();
    return true;
}

void GoGamePage::tapPass()
{
    // While the computer thinks it is not the person's turn: a pass now would be made for the
    // computer (two quick taps would even end the game in its name).
    if (computerThinking())
        return;
    pass();
}

void GoGamePage::pass()
{
    if (m_game.over())
        return;
    // Kept because play hands the turn on, and both the status text and the signal need the side
    // that passed.
    const Side old = m_game.turn();
    m_game.play(Point::pass());
    // A pass that ends the game shows the result and schedules no reply.
    if (m_game.over()) {
        setStatus(QString::fromStdString(GoGame::resultText(m_game.score())), Theme::good());
    } else {
        setStatus(u"轮到"_s + (old == Side::Second ? u"黑方"_s : u"白方"_s) + u"（已停一手 "_s
            + QString::number(m_game.passes()) + u" 次）"_s);
        if (vsComputer() && m_game.turn() == computerSide())
            scheduleComputerMove(Think::AfterPass);
    }
    emit passed(wire(old));
    emit moved();
}

void GoGamePage::tapUndo()
{
    if (m_game.history().empty())
        return;
    // A computer reply still waiting belonged to the position being taken back.
    cancelComputerMove();
    m_game.undo();
    sync();
    setStatus(u"已悔棋"_s);
}

// The base class asks again when the delay is over and when the page reappears, so the answer must
// come from the game as it stands then.
bool GoGamePage::computerToMove() const
{
    return vsComputer() && !m_game.over() && m_game.turn() == computerSide();
}

void GoGamePage::computerMove()
{
    const Side side = computerSide();
    const Point point = GoAI::pick(m_game, side, random());
    // A refused stone leaves the turn with the computer, so the pass that follows is made in its
    // name.
    if (!point.isPoint() || !placeStone(point.index(), side))
        pass();
}

// Changes the words only; the colour stays as the last call with a colour set it.
void GoGamePage::setStatus(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}

void GoGamePage::setStatus(const QString& text, const QColor& color)
{
    // The label exists only after viewDidLoad, while setGame and the moves can be called earlier.
    if (!m_status)
        return;
    m_status->setText(text);
    setTextColor(m_status, color);
}

/*
 * Runs a Gomoku game on one page, with m_game as the single record of the position. Board taps
 * enter through humanPlace() and computer turns through computerMove(); both end in place(), which
 * plays the stone, refreshes the views from m_game, sets the status and then emits the signals.
 * Restart and undo drop a waiting computer move before they touch the game. The views are created
 * in viewDidLoad(), so public actions that use them load the view first.
 */
#include "gomokugamepage.h"

#include "gomokuboard.h"
#include <games/gomokuai.h>
#include <ui/accessibility.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

GomokuGamePage::GomokuGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent)
    : ComputerGamePage(u"五子棋"_s, u"⚫"_s, vsComputer, playerFirst, difficulty, parent)
{
    setThinkDelays({ kReplyDelayMs, kOpeningDelayMs, kReplyDelayMs });
}

QString GomokuGamePage::levelName(int difficulty)
{
    static const QString names[] = { u"简单"_s, u"中等"_s, u"困难"_s, u"超凡"_s };
    return names[std::clamp(difficulty, 1, 4) - 1];
}

void GomokuGamePage::viewDidLoad()
{
    KlPage::viewDidLoad();

    m_board = new GomokuBoard;
    connect(m_board, &GomokuBoard::tapped, this, &GomokuGamePage::humanPlace);
    // Only a starting height; viewDidLayoutSubviews() replaces it once the page has a size.
    m_board->setFixedHeight(300);
    add(m_board, 12);

    m_status
        = makeLabel(QString(), Theme::ink(), systemFont(15, QFont::Bold), nullptr, Qt::AlignCenter);
    Accessibility::markStatusLine(m_status);
    add(m_status, 6);

    m_moveLabel = makeLabel(QString(), Theme::faint(), systemFont(12), nullptr, Qt::AlignCenter);
    add(m_moveLabel, 4);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_undoButton = new SoftButton;
    m_undoButton->setText(u"悔棋"_s);
    m_restartButton = new SoftButton;
    m_restartButton->setText(u"重新开始"_s);
    for (SoftButton* button : { m_undoButton, m_restartButton }) {
        button->setFixedHeight(kButtonHeight);
        row->addWidget(button, 1);
    }
    buttons->setFixedHeight(kButtonHeight);
    m_undoButton->setShortcut(QKeySequence::Undo);
    connect(m_undoButton, &QAbstractButton::clicked, this, &GomokuGamePage::tapUndo);
    connect(m_restartButton, &QAbstractButton::clicked, this, &GomokuGamePage::tapRestart);
    add(buttons, 12);

    m_hint = makeLabel(u"点棋盘落子 · 五连获胜 · 当前 "_s + levelName(difficulty()) + u" AI"_s,
        Theme::faint(), systemFont(11), nullptr, Qt::AlignCenter);
    m_hint->setWordWrap(true);
    add(m_hint, 6);

    // Has to come last: it writes to the board and labels created above, and may already schedule
    // the computer's opening stone.
    reset();
}

void GomokuGamePage::viewDidLayoutSubviews()
{
    KlPage::viewDidLayoutSubviews();
    // Leaves 420 pixels for the rest of the page and never goes below 240. A 390 x 844 page gives
    // min(424, 366) = 366; at 390 x 600 the result would be 180, so 240 applies.
    if (m_board)
        m_board->setFixedHeight(std::max(std::min(height() - 420, width() - 24), 240));
}

void GomokuGamePage::reset()
{
    // computerMove() reads m_game when it runs, so a move left waiting from the old game could
    // otherwise land on the new board.
    cancelComputerMove();
    m_game.reset();
    showBoard();

    if (!vsComputer()) {
        setStatus(u"黑方先手，轮流落子"_s, Theme::ink());
    } else if (playerFirst()) {
        setStatus(u"你执黑先行"_s, Theme::ink());
    } else {
        setStatus(u"电脑执黑，思考中…"_s, Theme::ink());
        scheduleComputerMove(Think::Opening);
    }
}

void GomokuGamePage::tapRestart()
{
    loadViewIfNeeded();
    reset();
}

void GomokuGamePage::humanPlace(int index)
{
    loadViewIfNeeded();
    // 1. Nothing after the end, off the board or on a stone (the game refuses those).
    // 2. Against the computer only on the person's own turn (not while it thinks).
    if (!m_game.isLegal(Point(index)) || (vsComputer() && m_game.turn() != personSide()))
        return;
    // The signals fire inside place(), so directly connected slots run before the reply below is
    // scheduled.
    place(index);
    if (m_game.over() || !vsComputer())
        return;
    setStatus(u"电脑思考中…"_s, Theme::muted());
    scheduleComputerMove(Think::Reply);
}

void GomokuGamePage::place(int index)
{
    // Read before play(), which hands the turn to the other side; the texts and the signal need
    // the side that placed the stone.
    const Side side = m_game.turn();
    if (!m_game.play(Point(index)))
        return;
    showBoard();
    const QString who = !vsComputer() ? (side == Side::First ? u"黑方落子"_s : u"白方落子"_s)
        : side == personSide()        ? u"你落子"_s
                                      : u"电脑落子"_s;
    m_board->announceMove(who, index);

    // The winner is asked for before the draw, so a five completed on the last free point is
    // announced as a win.
    if (m_game.winner()) {
        if (!vsComputer())
            setStatus(
                (side == Side::First ? u"黑棋"_s : u"白棋"_s) + u"五连获胜！"_s, Theme::good());
        else if (side == personSide())
            setStatus(u"你赢了！"_s, Theme::good());
        else
            setStatus(u"电脑赢了"_s, Theme::error());
    } else if (m_game.drawn()) {
        setStatus(u"棋盘下满，和棋"_s, Theme::warn());
    } else if (!vsComputer()) {
        setStatus(m_game.turn() == Side::Second ? u"轮到白方"_s : u"轮到黑方"_s, Theme::ink());
    } else if (m_game.turn() == personSide()) {
        setStatus(u"轮到你了"_s, Theme::ink());
    }
    // After the person's own stone the tap handler says the computer is thinking.
    emit stonePlaced(index, wire(side));
    // Emitted last, when the game, board and status already agree, so a slot may query the page.
    emit moved();
}

void GomokuGamePage::tapUndo()
{
    loadViewIfNeeded();
    const std::size_t played = m_game.history().size();
    if (played == 0) {
        setStatus(u"还没有可以悔的棋"_s, Theme::warn());
        return;
    }
    // Against the computer, undo goes back to the person's latest turn: the computer's reply
    // and the person's move before it, or only the person's move when no reply came (a win,
    // or a reply still waiting). Taking a second stone then would let one side move twice.
    // The computer's opening stone alone is not the person's to take back.
    std::size_t keep = played - 1;
    if (vsComputer()) {
        // Playing black with 4 stones down, keep starts at 3, is odd and drops to 2, so reply and
        // move both go. With 3 stones, keep is 2 and only the person's stone goes. Playing white,
        // 3 stones give keep 2, then 1, which leaves the computer's opening.
        const std::size_t personParity = playerFirst() ? 0 : 1; // stones before the person's turn
        if (keep % 2 != personParity) {
            // Reached when the computer's opening is the only stone. Returning here also keeps the
            // unsigned keep from wrapping below zero.
            if (keep == 0) {
                setStatus(u"还没有可以悔的棋"_s, Theme::warn());
                return;
            }
            --keep;
        }
    }
    // Placed after the refusals, so an undo that takes nothing back leaves a waiting computer move
    // in place.
    cancelComputerMove();
    while (m_game.history().size() > keep)
        m_game.undo();
    showBoard();
    setStatus(vsComputer() ? u"已悔棋，轮到你了"_s : u"已悔棋"_s, Theme::ink());
}

bool GomokuGamePage::computerToMove() const
{
    // Derived from the game each time rather than from a flag, so undo and restart have nothing
    // extra to update.
    return vsComputer() && !m_game.over() && m_game.turn() == computerSide();
}

void GomokuGamePage::computerMove()
{
    const Point point = GomokuAI::pick(m_game.board(), computerSide(), difficulty(), random());
    // Goes to place() directly, since humanPlace() refuses stones on the computer's turn. If
    // pick() returns no point, the position stays unchanged.
    if (point.isPoint())
        place(point.index());
}

void GomokuGamePage::setStatus(const QString& text, const QColor& color)
{
    m_status->setText(text);
    setTextColor(m_status, color);
}

// Copies the whole position to the views, so it must follow every change to m_game. The status
// text is left to the caller, who knows what happened.
void GomokuGamePage::showBoard()
{
    m_board->setCells(m_game.board());
    m_board->setLastIndex(m_game.lastMove().index());
    m_board->setWinLine(m_game.winLine());
    m_moveLabel->setText(u"第 "_s + QString::number(m_game.history().size()) + u" 手"_s);
}

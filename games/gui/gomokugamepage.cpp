#include "gomokugamepage.h"

#include <ui/fonts.h>
#include <games/gomokuai.h>
#include "gomokuboard.h"
#include <ui/labels.h>
#include <ui/runafter.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

GomokuGamePage::GomokuGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent)
    : KlPage(u"五子棋"_s, vsComputer ? u"人机对战"_s : u"本地双人"_s, u"⚫"_s, parent)
    , m_vsComputer(vsComputer)
    , m_playerFirst(playerFirst)
    , m_difficulty(difficulty)
{
}

QString GomokuGamePage::levelName(int difficulty)
{
    static const QString names[] = { u"简单"_s, u"中等"_s, u"困难"_s, u"超凡"_s };
    return names[std::clamp(difficulty, 1, 4) - 1];
}

void GomokuGamePage::setThinkDelays(int replyMs, int openingMs)
{
    m_replyDelayMs = replyMs;
    m_openingDelayMs = openingMs;
}

void GomokuGamePage::viewDidLoad()
{
    KlPage::viewDidLoad();

    m_board = new GomokuBoard;
    QPointer<GomokuGamePage> page(this);
    m_board->setOnTap([page](int index) {
        if (page)
            page->humanPlace(index);
    });
    m_board->setFixedHeight(300);
    add(m_board, 12);

    m_status
        = makeLabel(QString(), Theme::ink(), systemFont(15, QFont::Bold), nullptr, Qt::AlignCenter);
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
    row->addWidget(m_undoButton, 1);
    row->addWidget(m_restartButton, 1);
    buttons->setFixedHeight(46);
    connect(m_undoButton, &QAbstractButton::clicked, this, &GomokuGamePage::tapUndo);
    connect(m_restartButton, &QAbstractButton::clicked, this, &GomokuGamePage::tapRestart);
    add(buttons, 12);

    m_hint = makeLabel(u"点棋盘落子 · 五连获胜 · 当前 "_s + levelName(m_difficulty) + u" AI"_s,
        Theme::faint(), systemFont(11), nullptr, Qt::AlignCenter);
    m_hint->setWordWrap(true);
    add(m_hint, 6);

    reset();
}

void GomokuGamePage::viewDidLayoutSubviews()
{
    KlPage::viewDidLayoutSubviews();
    if (m_board)
        m_board->setFixedHeight(std::max(std::min(height() - 420, width() - 24), 240));
}

void GomokuGamePage::reset()
{
    cancelComputerMove();
    m_board->setCells(GomokuAI::Board {});
    m_board->setLastIndex(-1);
    m_board->setWinLine({});
    m_history.clear();
    m_turn = 1;
    m_over = false;
    showMoveCount();

    if (!m_vsComputer) {
        setStatus(u"黑方先手，轮流落子"_s, Theme::ink());
    } else if (m_playerFirst) {
        setStatus(u"你执黑先行"_s, Theme::ink());
    } else {
        setStatus(u"电脑执黑，思考中…"_s, Theme::ink());
        scheduleComputerMove(m_openingDelayMs);
    }
}

void GomokuGamePage::tapRestart() { reset(); }

void GomokuGamePage::humanPlace(int index)
{
    // 1. Nothing after the end, off the board or on a stone.
    if (m_over || index < 0 || index >= GomokuAI::kCells || m_board->cells()[index] != 0)
        return;
    // 2. Against the computer only on the person's own turn (not while it thinks).
    if (m_vsComputer && m_turn != personColor())
        return;
    place(index, m_turn);
    if (m_over || !m_vsComputer)
        return;
    setStatus(u"电脑思考中…"_s, Theme::muted());
    scheduleComputerMove(m_replyDelayMs);
}

void GomokuGamePage::place(int index, int color)
{
    m_board->setCell(index, color);
    m_board->setLastIndex(index);
    m_history.push_back(index);
    showMoveCount();

    if (auto line = GomokuAI::winLine(m_board->cells(), index, color)) {
        m_over = true;
        m_board->setWinLine(std::move(*line));
        if (!m_vsComputer)
            setStatus((color == 1 ? u"黑棋"_s : u"白棋"_s) + u"五连获胜！"_s, Theme::good());
        else if (color == personColor())
            setStatus(u"你赢了！"_s, Theme::good());
        else
            setStatus(u"电脑赢了"_s, Theme::error());
    } else if (m_history.size() >= static_cast<std::size_t>(GomokuAI::kCells)) {
        m_over = true;
        setStatus(u"棋盘下满，和棋"_s, Theme::warn());
    } else {
        m_turn = 3 - color;
        if (!m_vsComputer)
            setStatus(m_turn == 2 ? u"轮到白方"_s : u"轮到黑方"_s, Theme::ink());
        else if (m_turn == personColor())
            setStatus(u"轮到你了"_s, Theme::ink());
        // After the person's own stone the tap handler says the computer is thinking.
    }
    emit stonePlaced(index, color);
}

void GomokuGamePage::tapUndo()
{
    if (m_history.empty()) {
        setStatus(u"还没有可以悔的棋"_s, Theme::warn());
        return;
    }
    // Against the computer, undo goes back to the person's latest turn: the computer's reply
    // and the person's move before it, or only the person's move when no reply came (a win,
    // or a reply still waiting). Taking a second stone then would let one side move twice.
    // The computer's opening stone alone is not the person's to take back.
    std::size_t keep = m_history.size() - 1;
    if (m_vsComputer) {
        const std::size_t personParity = m_playerFirst ? 0 : 1; // stones before the person's turn
        if (keep % 2 != personParity) {
            if (keep == 0) {
                setStatus(u"还没有可以悔的棋"_s, Theme::warn());
                return;
            }
            --keep;
        }
    }
    cancelComputerMove();
    while (m_history.size() > keep) {
        m_board->setCell(m_history.back(), 0);
        m_history.pop_back();
    }
    m_board->setLastIndex(m_history.empty() ? -1 : m_history.back());
    m_board->setWinLine({});
    showMoveCount();
    m_over = false;
    if (m_vsComputer) {
        m_turn = personColor();
        setStatus(u"已悔棋，轮到你了"_s, Theme::ink());
    } else {
        m_turn = m_history.size() % 2 == 0 ? 1 : 2;
        setStatus(u"已悔棋"_s, Theme::ink());
    }
}

void GomokuGamePage::scheduleComputerMove(int delayMs)
{
    const quint64 ticket = ++m_nextTicket;
    m_pendingMove = ticket;
    // The page is the task's context: a page closed during the delay drops the task.
    runAfter(this, delayMs, [this, ticket] {
        if (m_pendingMove != ticket)
            return;
        m_pendingMove = 0;
        computerMove();
    });
}

void GomokuGamePage::cancelComputerMove() { m_pendingMove = 0; }

void GomokuGamePage::computerMove()
{
    if (m_over)
        return;
    const int index = GomokuAI::pick(m_board->cells(), computerColor(), m_difficulty);
    if (index >= 0)
        place(index, computerColor());
}

void GomokuGamePage::setStatus(const QString& text, const QColor& color)
{
    m_status->setText(text);
    setTextColor(m_status, color);
}

void GomokuGamePage::showMoveCount()
{
    m_moveLabel->setText(u"第 "_s + QString::number(m_history.size()) + u" 手"_s);
}

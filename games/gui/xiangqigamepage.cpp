#include "xiangqigamepage.h"

#include "xiangqiboardview.h"
#include <games/xiangqiai.h>
#include <ui/accessibility.h>
#include <ui/fonts.h>
#include <ui/labels.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

using namespace Qt::StringLiterals;

XiangqiGamePage::XiangqiGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent)
    : ComputerGamePage(u"象棋"_s, u"🔴"_s, vsComputer, playerFirst, difficulty, parent)
{
    setThinkDelays({ kReplyDelayMs, kOpeningDelayMs, kReplyDelayMs });
    m_budget.milliseconds = kSearchMs;
}

void XiangqiGamePage::setSearchBudget(std::uint64_t nodes, int milliseconds)
{
    m_budget.nodes = nodes;
    m_budget.milliseconds = milliseconds;
}

void XiangqiGamePage::viewDidLoad()
{
    KlPage::viewDidLoad();

    m_board = new XiangqiBoardView;
    // The page is the connection's context: a closed page gets no taps.
    connect(m_board, &XiangqiBoardView::tapped, this, &XiangqiGamePage::tapCell);
    m_board->setFixedHeight(320);
    add(m_board, 10);

    m_status
        = makeLabel(QString(), Theme::ink(), systemFont(15, QFont::Bold), nullptr, Qt::AlignCenter);
    Accessibility::markStatusLine(m_status);
    add(m_status, 4);

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_undoButton = new SoftButton;
    m_undoButton->setText(u"悔棋"_s);
    m_restartButton = new SoftButton;
    m_restartButton->setText(u"重新开始"_s);
    row->addWidget(m_undoButton, 1);
    row->addWidget(m_restartButton, 1);
    buttons->setFixedHeight(44);
    m_undoButton->setShortcut(QKeySequence::Undo);
    connect(m_undoButton, &QAbstractButton::clicked, this, &XiangqiGamePage::tapUndo);
    connect(m_restartButton, &QAbstractButton::clicked, this, &XiangqiGamePage::tapReset);
    add(buttons, 10);

    paragraph(u"规则：马走日（蹩腿）、象走田（塞眼、不过河）、炮隔一子吃、车直行、士/将九宫、"
              u"兵过河可横走；被将军时必须应将，将死或困毙判负。"_s);

    reset();
}

void XiangqiGamePage::viewDidLayoutSubviews()
{
    KlPage::viewDidLayoutSubviews();
    // A screen too short for the rest leaves no room for the board rather than a negative size.
    if (m_board) {
        const qreal h = std::min<qreal>(height() - 430, (width() - 24) * 1.12);
        m_board->setFixedHeight(std::max(0, qRound(h)));
    }
}

void XiangqiGamePage::tapReset() { reset(); }

void XiangqiGamePage::reset()
{
    // A computer move still waiting belongs to the old game.
    cancelComputerMove();
    m_game.reset();
    m_selected = -1;
    sync();
    if (!vsComputer()) {
        setStatus(u"红方先行"_s, Theme::ink());
    } else if (playerFirst()) {
        setStatus(u"你执红先行"_s, Theme::ink());
    } else {
        setStatus(u"电脑执红先行"_s, Theme::ink());
        scheduleComputerMove(Think::Opening);
    }
}

void XiangqiGamePage::sync()
{
    if (!m_board)
        return;
    m_board->setCells(m_game.cells());
    m_board->setSelected(m_selected);
}

void XiangqiGamePage::tapCell(int index)
{
    // 1. Nothing after the end, off the board, or while the computer is to move.
    if (m_game.over() || index < 0 || index >= Xiangqi::kCells)
        return;
    if (vsComputer() && m_game.turn() != personSide())
        return;
    const bool own = Xiangqi::sideOf(m_game.at(index)) == m_game.turn();
    // 2. Nothing selected: only a piece of the side to move can be picked up.
    if (m_selected < 0) {
        if (own) {
            m_selected = index;
            sync();
        }
        return;
    }
    // 3. The same piece again puts it down, another own piece is picked up instead, a legal
    // destination moves, and anything else is refused with the selection kept.
    if (index == m_selected) {
        m_selected = -1;
        sync();
    } else if (own) {
        m_selected = index;
        sync();
    } else if (m_game.isLegal({ m_selected, index })) {
        const int from = m_selected;
        m_selected = -1;
        applyMove(from, index);
    } else {
        setStatus(u"这一步不合规则"_s, Theme::warn());
    }
}

void XiangqiGamePage::applyMove(int from, int to)
{
    const Side mover = m_game.turn();
    if (!m_game.play({ from, to }))
        return;
    sync();
    if (m_board) {
        const QString who = !vsComputer() ? QString()
            : mover == personSide()       ? u"你走子："_s
                                          : u"电脑走子："_s;
        m_board->announceMove(who + m_board->occupant(to) + u" 到"_s, to);
    }
    emit moveMade(from, to);
    emit moved();
    // The game ends by a general taken or by the side to move having no legal move.
    if (m_game.over()) {
        setStatus(QString::fromStdString(m_game.endText()), Theme::good());
        return;
    }
    if (!vsComputer()) {
        setStatus(m_game.turn() == Xiangqi::kRed ? u"轮到红方"_s : u"轮到黑方"_s, Theme::ink());
    } else if (m_game.turn() == personSide()) {
        setStatus(u"轮到你了"_s, Theme::ink());
    } else {
        setStatus(u"电脑思考中…"_s, Theme::ink());
        scheduleComputerMove(Think::Reply);
    }
}

void XiangqiGamePage::tapUndo()
{
    if (m_game.history().empty())
        return;
    // A reply still waiting would otherwise be played for the side that moves again now.
    cancelComputerMove();
    m_game.undo();
    m_selected = -1;
    sync();
    setStatus(u"已悔棋"_s);
}

bool XiangqiGamePage::computerToMove() const
{
    return vsComputer() && !m_game.over() && m_game.turn() == computerSide();
}

ComputerGamePage::Search XiangqiGamePage::computerSearch()
{
    // Levels 1-3 look one move ahead at once (computerMove); 4 searches.
    if (difficulty() < 4)
        return {};
    if (!m_searcher)
        m_searcher = std::make_shared<Xiangqi::Searcher>(19);
    Xiangqi::SearchLimits limits = m_budget;
    limits.seed = random().bits() | 1;
    return [this, searcher = m_searcher, game = m_game, limits](
               const std::atomic<bool>& stop) mutable -> Found {
        limits.stop = &stop;
        const auto move = searcher->search(game, limits).best;
        // Run on the main thread, while the page exists and the position is this one.
        return [this, move] {
            if (move)
                applyMove(move->from, move->to);
            else
                setStatus(u"无棋可走，结束"_s);
        };
    };
}

void XiangqiGamePage::computerMove()
{
    const auto move = XiangqiAI::pick(m_game, difficulty(), random());
    if (!move) {
        setStatus(u"无棋可走，结束"_s);
        return;
    }
    applyMove(move->from, move->to);
}

void XiangqiGamePage::setStatus(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}

void XiangqiGamePage::setStatus(const QString& text, const QColor& color)
{
    if (!m_status)
        return;
    m_status->setText(text);
    setTextColor(m_status, color);
}

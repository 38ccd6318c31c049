#include "computergamepage.h"

#include <QMetaObject>

using namespace Qt::StringLiterals;

ComputerGamePage::ComputerGamePage(const QString& title, const QString& icon, bool vsComputer,
    bool playerFirst, int difficulty, QWidget* parent)
    : KlPage(title, vsComputer ? u"人机对战"_s : u"本地双人"_s, icon, parent)
    , m_vsComputer(vsComputer)
    , m_playerFirst(playerFirst)
    , m_difficulty(difficulty)
    , m_random(std::make_unique<SystemRandom>())
{
}

// The worker is stopped and joined before the page's members go.
ComputerGamePage::~ComputerGamePage() { m_search.stop(); }

void ComputerGamePage::setRandom(std::unique_ptr<Random> random)
{
    if (random)
        m_random = std::move(random);
}

bool ComputerGamePage::computerThinking() const
{
    return m_delay.pending() || m_searching || m_found != nullptr;
}

void ComputerGamePage::scheduleComputerMove(Think kind)
{
    cancelComputerMove();
    const unsigned turn = m_turn;
    const int delay = kind == Think::Reply ? m_delays.replyMs
        : kind == Think::Opening           ? m_delays.openingMs
                                           : m_delays.afterPassMs;
    m_delay.schedule(delay, [this, turn] { delayOver(turn); });
    Search search = computerSearch();
    if (!search)
        return;
    // The search starts with the delay. Its result comes back through the page's event queue:
    // the page outlives the worker (its destructor joins it), and an event still queued for
    // the page goes with it.
    m_searching = true;
    m_search.start([this, turn, search = std::move(search)](const std::atomic<bool>& stop) {
        Found found = search(stop);
        if (stop.load())
            return;
        QMetaObject::invokeMethod(
            this,
            [this, turn, found = std::move(found)]() mutable {
                searchDone(turn, std::move(found));
            },
            Qt::QueuedConnection);
    });
}

void ComputerGamePage::cancelComputerMove()
{
    ++m_turn;
    m_delay.cancel();
    m_search.stop();
    m_searching = false;
    m_delayOver = false;
    m_found = nullptr;
}

void ComputerGamePage::delayOver(unsigned turn)
{
    if (turn != m_turn)
        return;
    if (!m_searching && !m_found) {
        // A level that chooses at once, and a game that may have ended meanwhile.
        if (computerToMove())
            computerMove();
        return;
    }
    m_delayOver = true;
    if (m_found)
        searchDone(turn, std::move(m_found));
}

void ComputerGamePage::searchDone(unsigned turn, Found found)
{
    if (turn != m_turn)
        return;
    m_searching = false;
    if (!m_delayOver) {
        m_found = std::move(found); // played when the delay is over
        return;
    }
    m_found = nullptr;
    m_delayOver = false;
    if (computerToMove() && found)
        found();
}

void ComputerGamePage::viewWillAppear()
{
    KlPage::viewWillAppear();
    // Back on screen with the computer to move: its move was called off when the page left.
    if (m_vsComputer && isViewLoaded() && !computerThinking() && computerToMove())
        scheduleComputerMove(Think::Reply);
}

void ComputerGamePage::viewWillDisappear()
{
    cancelComputerMove();
    KlPage::viewWillDisappear();
}

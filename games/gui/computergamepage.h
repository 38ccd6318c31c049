// What the three game pages share when one person plays the computer: the mode, side and level
// the chooser gave, the think delays, and the computer's move, which is scheduled when its turn
// begins and called off by undo, restart and leaving the page. A level that searches does so on
// a worker thread from the start of the delay, so the window never freezes and the move comes
// when both the delay and the search are over. Each game keeps its own rules for undo.
#pragma once

#include <games/random.h>
#include <games/searchthread.h>
#include <games/vocabulary.h>
#include <ui/klpage.h>
#include <ui/pendingtask.h>

#include <functional>
#include <memory>

class ComputerGamePage : public KlPage {
    Q_OBJECT
public:
    ComputerGamePage(const QString& title, const QString& icon, bool vsComputer, bool playerFirst,
        int difficulty, QWidget* parent = nullptr);
    ~ComputerGamePage() override;

    bool vsComputer() const { return m_vsComputer; }
    bool playerFirst() const { return m_playerFirst; }
    int difficulty() const { return m_difficulty; }
    // Against the computer the person plays the first side (black, or red) when moving first.
    Side personSide() const { return m_playerFirst ? Side::First : Side::Second; }
    Side computerSide() const { return other(personSide()); }

    // True from the moment the computer's move is scheduled until it is played or called off.
    bool computerThinking() const;

    // Think delays: after the person's move, for the computer's opening move, after a pass.
    struct ThinkDelays {
        int replyMs;
        int openingMs;
        int afterPassMs;
    };
    ThinkDelays thinkDelays() const { return m_delays; }
    // Shorter delays for tests that play whole games.
    void setThinkDelays(ThinkDelays delays) { m_delays = delays; }
    // The computer's source of chance (the system's by default); for reproducible games.
    void setRandom(std::unique_ptr<Random> random);

signals:
    // A move was made (a stone, a pass or a piece), by a person or by the computer.
    void moved();

protected:
    enum class Think { Reply, Opening, AfterPass };

    // What a search found, to be played on the main thread.
    using Found = std::function<void()>;
    // A search over a copy of the position, run on the worker thread; it returns soon after
    // the flag rises.
    using Search = std::function<Found(const std::atomic<bool>& stop)>;

    // Starts the computer's turn: its move comes after the delay of `kind`.
    void scheduleComputerMove(Think kind);
    // Calls off a computer move still waiting or being searched.
    void cancelComputerMove();
    Random& random() { return *m_random; }

    // The move of a level that chooses at once, when the delay is over (main thread).
    virtual void computerMove() = 0;
    // The search of a level that searches, for the position as it stands; empty for the levels
    // that choose at once.
    virtual Search computerSearch() { return {}; }
    // The game as the page holds it is the computer's to move and not over.
    virtual bool computerToMove() const = 0;

    void viewWillAppear() override;
    void viewWillDisappear() override;

private:
    void delayOver(unsigned turn);
    void searchDone(unsigned turn, Found found);

    bool m_vsComputer;
    bool m_playerFirst;
    int m_difficulty;
    ThinkDelays m_delays { 300, 350, 300 };
    std::unique_ptr<Random> m_random;
    PendingTask m_delay { this };
    SearchThread m_search;
    unsigned m_turn = 0; // which scheduled move the delay and the search belong to
    bool m_searching = false;
    bool m_delayOver = false;
    Found m_found;
};

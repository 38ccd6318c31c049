// The Go screen: one person against the computer, or two people taking turns on one device.
// The page drives a GoGame value (placement, captures, ko, passes and the count) and shows
// it on a GoBoard; the computer's moves come a little later, as if it were thinking.
#pragma once

#include <games/gogame.h>
#include <games/random.h>
#include <ui/klpage.h>
#include <ui/pendingtask.h>

#include <memory>

class GoBoard;
class QLabel;
class SoftButton;

class GoGamePage : public KlPage {
    Q_OBJECT
public:
    // `difficulty` is the chooser's level; the Go computer plays the same at every level.
    GoGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent = nullptr);
    ~GoGamePage() override;

    static constexpr int kReplyDelayMs = 350; // after a stone
    static constexpr int kPassReplyDelayMs = 300; // after a pass
    static constexpr int kOpeningDelayMs = 400; // the computer's first stone as black

    bool vsComputer() const { return m_vsComputer; }
    bool playerFirst() const { return m_playerFirst; }
    int difficulty() const { return m_difficulty; }
    // Against the computer: the person plays black (the first side) when moving first.
    Side personSide() const { return m_playerFirst ? Side::First : Side::Second; }
    Side computerSide() const { return other(personSide()); }

    // The views exist once the view is loaded (first show, resize or layoutIfNeeded()).
    GoBoard* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    QLabel* capLabel() const { return m_capLabel; }
    SoftButton* passButton() const { return m_passButton; }
    SoftButton* undoButton() const { return m_undoButton; }
    SoftButton* restartButton() const { return m_restartButton; }
    QLabel* rules() const { return m_rules; }

    const GoGame& game() const { return m_game; }
    // True while a computer move is scheduled and has not run yet.
    bool computerThinking() const { return m_computerMove.pending(); }

    // Shorter think delays for tests that play whole games; the defaults are the ones above.
    void setThinkDelays(int replyMs, int passReplyMs, int openingMs);
    // The computer's source of shuffles (the system's by default); for reproducible games.
    void setRandom(std::unique_ptr<Random> random);
    // Continues from `game` (for tests and tools); a waiting computer move is dropped.
    void setGame(const GoGame& game);

    // A tap on point `index` of the board.
    void place(int index);
    void tapPass();
    void tapUndo();
    void tapReset();

signals:
    // A stone was placed, by a person or by the computer; `side` is its wire value.
    void stonePlaced(int index, int side);
    // The side with the wire value `side` passed.
    void passed(int side);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void reset();
    void sync();
    bool placeStone(int index, Side side);
    void pass();
    void scheduleComputerMove(int delayMs);
    void computerMove();
    void setStatus(const QString& text);
    void setStatus(const QString& text, const QColor& color);

    bool m_vsComputer;
    bool m_playerFirst;
    int m_difficulty;
    GoBoard* m_board = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_capLabel = nullptr;
    SoftButton* m_passButton = nullptr;
    SoftButton* m_undoButton = nullptr;
    SoftButton* m_restartButton = nullptr;
    QLabel* m_rules = nullptr;
    GoGame m_game;
    std::unique_ptr<Random> m_random;
    PendingTask m_computerMove { this }; // undo and restart call it off
    int m_replyDelayMs = kReplyDelayMs;
    int m_passReplyDelayMs = kPassReplyDelayMs;
    int m_openingDelayMs = kOpeningDelayMs;
};

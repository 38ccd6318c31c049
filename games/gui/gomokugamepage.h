// The offline Gomoku screen: one person against the computer, or two people taking turns on
// one device. The page owns a GomokuGame (stones, turn, history, winner) and shows it;
// GomokuAI picks the computer's points, each delayed a little so that it feels like thinking.
#pragma once

#include <games/gomokugame.h>
#include <ui/klpage.h>
#include <ui/pendingtask.h>

#include <vector>

class GomokuBoard;
class QLabel;
class SoftButton;

class GomokuGamePage : public KlPage {
    Q_OBJECT
public:
    // `difficulty` 1-4 is passed unchanged to GomokuAI::pick (any value is accepted).
    GomokuGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent = nullptr);

    static constexpr int kReplyDelayMs = 300; // after the person's stone
    static constexpr int kOpeningDelayMs = 350; // the computer's first stone as black
    static constexpr int kButtonHeight = 46;

    // "简单", "中等", "困难" or "超凡" for levels 1-4 (lower values give the first, higher the
    // last).
    static QString levelName(int difficulty);

    bool vsComputer() const { return m_vsComputer; }
    bool playerFirst() const { return m_playerFirst; }
    int difficulty() const { return m_difficulty; }
    // Against the computer: the person plays black (the first side) when moving first.
    Side personSide() const { return m_playerFirst ? Side::First : Side::Second; }
    Side computerSide() const { return other(personSide()); }

    // The views exist once the view is loaded (first show, resize or layoutIfNeeded()).
    GomokuBoard* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    QLabel* moveLabel() const { return m_moveLabel; }
    SoftButton* undoButton() const { return m_undoButton; }
    SoftButton* restartButton() const { return m_restartButton; }
    QLabel* hint() const { return m_hint; }

    const GomokuGame& game() const { return m_game; }
    Side turn() const { return m_game.turn(); }
    bool over() const { return m_game.over(); }
    const std::vector<int>& history() const { return m_game.history(); }
    // True while a computer move is scheduled and has not run yet.
    bool computerThinking() const { return m_computerMove.pending(); }

    // Shorter think delays for tests that play whole games; the defaults are the ones above.
    void setThinkDelays(int replyMs, int openingMs);

    // A tap on a point of the board. These actions also work before the page is first shown.
    void humanPlace(int index);
    void tapUndo();
    void tapRestart();

signals:
    // A stone was placed, by the person or by the computer; `side` is its wire value.
    void stonePlaced(int index, int side);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void reset();
    void place(int index);
    void showBoard();
    void scheduleComputerMove(int delayMs);
    void computerMove();
    void setStatus(const QString& text, const QColor& color);

    bool m_vsComputer;
    bool m_playerFirst;
    int m_difficulty;
    GomokuBoard* m_board = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_moveLabel = nullptr;
    SoftButton* m_undoButton = nullptr;
    SoftButton* m_restartButton = nullptr;
    QLabel* m_hint = nullptr;
    GomokuGame m_game;
    PendingTask m_computerMove { this }; // undo and restart call it off
    int m_replyDelayMs = kReplyDelayMs;
    int m_openingDelayMs = kOpeningDelayMs;
};

// The offline Gomoku screen: one person against the computer, or two people taking turns on
// one device. The page owns a GomokuGame (stones, turn, history, winner) and shows it;
// GomokuAI picks the computer's points, each delayed a little so that it feels like thinking.
#pragma once

#include "computergamepage.h"
#include <games/gomokugame.h>

#include <vector>

class GomokuBoard;
class QLabel;
class SoftButton;

class GomokuGamePage : public ComputerGamePage {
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
    void computerMove() override;
    bool computerToMove() const override;

private:
    void reset();
    void place(int index);
    void showBoard();
    void setStatus(const QString& text, const QColor& color);

    GomokuBoard* m_board = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_moveLabel = nullptr;
    SoftButton* m_undoButton = nullptr;
    SoftButton* m_restartButton = nullptr;
    QLabel* m_hint = nullptr;
    GomokuGame m_game;
};

// The Go screen: one person against the computer, or two people taking turns on one device.
// The page drives a GoGame value (placement, captures, ko, passes and the count) and shows
// it on a GoBoard; the computer's moves come a little later, as if it were thinking.
#pragma once

#include "computergamepage.h"
#include <games/gogame.h>
#include <games/gosearch.h>

#include <memory>

class GoBoard;
class QLabel;
class SoftButton;

class GoGamePage : public ComputerGamePage {
    Q_OBJECT
public:
    // `difficulty` is the chooser's level; the Go computer plays the same at every level.
    GoGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent = nullptr);

    static constexpr int kReplyDelayMs = 350; // after a stone
    static constexpr int kPassReplyDelayMs = 300; // after a pass
    static constexpr int kOpeningDelayMs = 400; // the computer's first stone as black
    // How long level 4 searches for a move.
    static constexpr int kSearchMs = 2000;

    // The views exist once the view is loaded (first show, resize or layoutIfNeeded()).
    GoBoard* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    QLabel* capLabel() const { return m_capLabel; }
    SoftButton* passButton() const { return m_passButton; }
    SoftButton* undoButton() const { return m_undoButton; }
    SoftButton* restartButton() const { return m_restartButton; }
    QLabel* rules() const { return m_rules; }

    const GoGame& game() const { return m_game; }
    // Level 4's budget per move: playouts (0 for none) and milliseconds (0 for none).
    void setSearchBudget(std::uint64_t playouts, int milliseconds);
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
    void computerMove() override;
    Search computerSearch() override;
    bool computerToMove() const override;

private:
    void reset();
    void sync();
    bool placeStone(int index, Side side);
    void pass();
    void setStatus(const QString& text);
    void setStatus(const QString& text, const QColor& color);

    GoBoard* m_board = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_capLabel = nullptr;
    SoftButton* m_passButton = nullptr;
    SoftButton* m_undoButton = nullptr;
    SoftButton* m_restartButton = nullptr;
    QLabel* m_rules = nullptr;
    GoGame m_game;
    GoSearch::Limits m_budget;
    std::shared_ptr<GoSearch::Searcher> m_searcher; // made at the first search; shared with it
};

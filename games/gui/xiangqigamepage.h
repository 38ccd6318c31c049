// The Xiangqi screen: one person against the computer, or two people on one device. The page
// owns the game value and the selection; a tap selects a piece of the side to move and a
// second tap moves it when the rules allow. The computer's moves come after a short delay.
#pragma once

#include "computergamepage.h"
#include <games/xiangqigame.h>
#include <games/xiangqisearch.h>

#include <memory>

class QColor;
class QLabel;
class SoftButton;
class XiangqiBoardView;

class XiangqiGamePage : public ComputerGamePage {
    Q_OBJECT
public:
    // `difficulty` 1-4: levels 3 and up choose among the best three moves, lower ones at random.
    XiangqiGamePage(bool vsComputer, bool playerFirst, int difficulty, QWidget* parent = nullptr);

    static constexpr int kReplyDelayMs = 350; // after the person's move
    static constexpr int kOpeningDelayMs = 400; // the computer's first move as Red
    // How long level 4 searches for a move.
    static constexpr int kSearchMs = 1000;

    // The views exist once the view is loaded (first show, resize or layoutIfNeeded()).
    XiangqiBoardView* board() const { return m_board; }
    QLabel* status() const { return m_status; }
    SoftButton* undoButton() const { return m_undoButton; }
    SoftButton* restartButton() const { return m_restartButton; }

    const XiangqiGame& game() const { return m_game; }
    // The selected piece's point, -1 for none.
    int selected() const { return m_selected; }
    // Level 4's budget per move: a node count (0 for none) and milliseconds (0 for none).
    void setSearchBudget(std::uint64_t nodes, int milliseconds);

    // The board's tap on a point.
    void tapCell(int index);
    void tapUndo();
    void tapReset();

signals:
    // A move was made, by a person or by the computer.
    void moveMade(int from, int to);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void computerMove() override;
    Search computerSearch() override;
    bool computerToMove() const override;

private:
    void reset();
    void sync();
    void applyMove(int from, int to);
    void setStatus(const QString& text);
    void setStatus(const QString& text, const QColor& color);

    XiangqiBoardView* m_board = nullptr;
    QLabel* m_status = nullptr;
    SoftButton* m_undoButton = nullptr;
    SoftButton* m_restartButton = nullptr;
    XiangqiGame m_game;
    int m_selected = -1;
    Xiangqi::SearchLimits m_budget;
    std::shared_ptr<Xiangqi::Searcher> m_searcher; // made at the first search; shared with it
};

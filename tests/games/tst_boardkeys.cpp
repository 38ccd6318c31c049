// The boards by keyboard alone: the cursor, playing at it, taking back and passing by keys,
// and what the board says to a screen reader.
#include "widgettestmain.h"
#include <games/gui/goboard.h>
#include <games/gui/gogamepage.h>
#include <games/gui/gomokuboard.h>
#include <games/gui/gomokugamepage.h>
#include <games/gui/xiangqiboardview.h>
#include <games/gui/xiangqigamepage.h>
#include <games/random.h>
#include <games/xiangqisearch.h>
#include <ui/softbutton.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Moves the cursor of `board` onto `index` (row-major, as shown) with the arrows.
void walkTo(BoardView* board, int index)
{
    for (int guard = 0; board->cursorIndex() != index && guard < 40; ++guard) {
        const int at = board->cursorIndex();
        const int dx = index % board->columns() - at % board->columns();
        const int dy = index / board->columns() - at / board->columns();
        QTest::keyClick(board,
            dx < 0       ? Qt::Key_Left
                : dx > 0 ? Qt::Key_Right
                : dy < 0 ? Qt::Key_Up
                         : Qt::Key_Down);
    }
}

// Runs the event loop until `done` holds. The computer answers from a zero-delay timer, so this
// takes a few turns of the loop where QTRY_VERIFY would sleep 50 ms steps: a game is hundreds.
template <class Done> bool settle(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The area count of a Go board, done the plain way: stones, and every empty region that
// touches stones of one colour only.
std::pair<int, int> areaOf(const GoGame::Board& cells)
{
    constexpr int n = 19;
    int black = 0;
    int white = 0;
    std::vector<bool> seen(cells.size(), false);
    for (int start = 0; start < int(cells.size()); ++start) {
        if (cells[start] == 1)
            ++black;
        if (cells[start] == 2)
            ++white;
        if (cells[start] != 0 || seen[start])
            continue;
        std::vector<int> region { start };
        seen[start] = true;
        bool touchesBlack = false;
        bool touchesWhite = false;
        for (std::size_t i = 0; i < region.size(); ++i) {
            const int p = region[i];
            const int x = p % n;
            const int y = p / n;
            constexpr int steps[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
            for (const auto& [dx, dy] : steps) {
                if (x + dx < 0 || x + dx >= n || y + dy < 0 || y + dy >= n)
                    continue;
                const int q = p + dy * n + dx;
                touchesBlack |= cells[q] == 1;
                touchesWhite |= cells[q] == 2;
                if (cells[q] == 0 && !seen[q]) {
                    seen[q] = true;
                    region.push_back(q);
                }
            }
        }
        if (touchesBlack != touchesWhite)
            (touchesBlack ? black : white) += int(region.size());
    }
    return { black, white };
}

template <class Page> void showPage(Page& page)
{
    page.resize(390, 844);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
}

} // namespace

class TestBoardKeys : public QObject {
    Q_OBJECT
private slots:
    void gomokuCursorStartsAtTheCentreAndSpeaks()
    {
        GomokuGamePage page(false, true, 1);
        showPage(page);
        GomokuBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        QCOMPARE(board->cursorIndex(), 7 * 15 + 7);
        QVERIFY(board->cursorShown());
        QCOMPARE(board->accessibleName(), u"第 8 行 第 8 列，空"_s);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(page.history(), std::vector<int> { 7 * 15 + 7 });
        QCOMPARE(board->accessibleName(), u"黑方落子 第 8 行 第 8 列"_s);
        QTest::keyClick(board, Qt::Key_Up);
        QTest::keyClick(board, Qt::Key_Right);
        QCOMPARE(board->accessibleName(), u"第 7 行 第 9 列，空"_s);
        QTest::keyClick(board, Qt::Key_Left);
        QTest::keyClick(board, Qt::Key_Down);
        QCOMPARE(board->accessibleName(), u"第 8 行 第 8 列，黑子"_s);
        // Ctrl+Z presses "悔棋".
        QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(page.history().empty());
    }

    void aWholeGomokuGameByKeys()
    {
        GomokuGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        showPage(page);
        GomokuBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        // The person lays a row along line 8 (or the first free point after it).
        for (int turn = 0; turn < 120 && !page.over(); ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            if (page.over())
                break;
            int target = -1;
            for (int i = 0; i < 225 && target < 0; ++i) {
                const int p = (7 * 15 + i) % 225;
                if (board->cells()[p] == 0)
                    target = p;
            }
            walkTo(board, target);
            const std::size_t before = page.history().size();
            QTest::keyClick(board, Qt::Key_Space);
            QCOMPARE(page.history().size(), before + 1);
        }
        QVERIFY(page.over());
    }

    void goPassKey()
    {
        GoGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        showPage(page);
        GoBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        QCOMPARE(board->cursorIndex(), 9 * 19 + 9);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(int(board->cells()[9 * 19 + 9]), 1);
        // Then "停一手" by P: each is a pass, and the computer answers it.
        QSignalSpy moves(&page, &ComputerGamePage::moved);
        for (int turn = 0; turn < 3; ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            const qsizetype before = moves.size();
            const size_t placed = page.game().history().size();
            QTest::keyClick(board, Qt::Key_P);
            QVERIFY(settle([&] { return moves.size() >= before + 2; }));
            // The person's pass laid nothing; the computer answered with one stone (which may
            // capture, so the stones on the board are not counted).
            QCOMPARE(page.game().history().size(), placed + 1);
            QCOMPARE(page.game().history().back().turn, Side::Second);
            QCOMPARE(page.game().passes(), 0);
        }
        QVERIFY(!page.game().over());
    }

    // The person lays ten stones down the centre file, then passes at every turn: the
    // computer fills the board until it has no point left and passes too, which ends the game
    // in the count.
    void aWholeGoGameByKeys()
    {
        GoGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        page.setRandom(std::make_unique<SeededRandom>(26));
        showPage(page);
        GoBoard* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        QSignalSpy passes(&page, &GoGamePage::passed);
        int stones = 0;
        for (int turn = 0; turn < 500 && !page.game().over(); ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            if (page.game().over())
                break;
            if (stones < 10) {
                int target = -1;
                for (int row = 0; row < 19 && target < 0; ++row) {
                    GoGame trial = page.game();
                    if (trial.at(row * 19 + 9) == 0 && trial.play(Side::First, Point(row * 19 + 9)))
                        target = row * 19 + 9;
                }
                QVERIFY(target >= 0);
                walkTo(board, target);
                const std::size_t before = page.game().history().size();
                QTest::keyClick(board, Qt::Key_Return);
                QCOMPARE(page.game().history().size(), before + 1);
                QCOMPARE(int(page.game().at(target)), 1);
                ++stones;
            } else {
                // Tab from the board to "停一手", Space, and Shift+Tab back (P does the same a
                // moment later, as a click).
                const qsizetype before = passes.size();
                QTest::keyClick(board, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), page.passButton());
                QTest::keyClick(page.passButton(), Qt::Key_Space);
                QTest::keyClick(page.passButton(), Qt::Key_Tab, Qt::ShiftModifier);
                QCOMPARE(QApplication::focusWidget(), board);
                QCOMPARE(passes.size(), before + 1);
                QCOMPARE(passes.last().at(0).toInt(), 1);
            }
        }
        QVERIFY(page.game().over());
        // Two passes in a row ended it, the computer's last.
        QVERIFY(passes.size() >= 2);
        QCOMPARE(passes.last().at(0).toInt(), 2);
        QCOMPARE(passes.at(passes.size() - 2).at(0).toInt(), 1);
        const auto [black, white] = areaOf(page.game().cells());
        QVERIFY(white > black);
        QCOMPARE(page.status()->text(), u"白棋胜 %1:%2"_s.arg(white).arg(black));
        // The board takes no more stones.
        const GoGame::Board before = page.game().cells();
        QTest::keyClick(board, Qt::Key_Return);
        QVERIFY(page.game().cells() == before);
    }

    // The person plays Red with moves a short search picks from the rules value, each entered
    // as cursor walks and Return, Space; the computer answers at random (seeded). The search
    // mates a random player well within the bound.
    void aWholeXiangqiGameByKeys_data()
    {
        QTest::addColumn<int>("seed");
        QTest::newRow("seed 1") << 1;
        QTest::newRow("seed 26") << 26;
        QTest::newRow("seed 2027") << 2027;
    }
    void aWholeXiangqiGameByKeys()
    {
        QFETCH(int, seed);
        XiangqiGamePage page(true, true, 1);
        page.setThinkDelays({ 0, 0, 0 });
        page.setRandom(std::make_unique<SeededRandom>(seed));
        showPage(page);
        XiangqiBoardView* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        Xiangqi::Searcher searcher(16);
        Xiangqi::SearchLimits limits;
        limits.depth = 4;
        limits.nodes = 20000;
        for (int turn = 0; turn < 150 && !page.game().over(); ++turn) {
            QVERIFY(settle([&] { return !page.computerThinking(); }));
            if (page.game().over())
                break;
            const std::optional<Xiangqi::Move> move = searcher.search(page.game(), limits).best;
            QVERIFY(move);
            walkTo(board, move->from);
            QTest::keyClick(board, Qt::Key_Return);
            QCOMPARE(page.selected(), move->from);
            walkTo(board, move->to);
            const std::size_t before = page.game().history().size();
            QTest::keyClick(board, Qt::Key_Space);
            QCOMPARE(page.game().history().size(), before + 1);
            QCOMPARE(page.game().history().back().from, move->from);
            QCOMPARE(page.game().history().back().to, move->to);
        }
        QVERIFY(page.game().over());
        QCOMPARE(page.game().winner(), std::optional<Side>(Side::First));
        QCOMPARE(page.status()->text(), u"红方胜（将死/困毙）"_s);
        // Nothing more is taken from the board.
        const Xiangqi::Cells before = page.game().cells();
        QTest::keyClick(board, Qt::Key_Return);
        QTest::keyClick(board, Qt::Key_Return);
        QVERIFY(page.game().cells() == before);
    }

    void xiangqiSelectsMovesAndEscapeClears()
    {
        XiangqiGamePage page(false, true, 1);
        showPage(page);
        XiangqiBoardView* board = page.board();
        board->setFocus(Qt::TabFocusReason);
        // Red's left cannon stands at row 8, column 2 (index 7 * 9 + 1).
        const int cannon = 7 * 9 + 1;
        walkTo(board, cannon);
        QCOMPARE(board->accessibleName(), u"第 8 行 第 2 列，红方 炮"_s);
        QTest::keyClick(board, Qt::Key_Return);
        QCOMPARE(board->selected(), cannon);
        // Escape lets go of the piece and stays on the page.
        QTest::keyClick(board, Qt::Key_Escape);
        QCOMPARE(board->selected(), -1);
        QTest::keyClick(board, Qt::Key_Return);
        walkTo(board, 7 * 9 + 4); // the centre file
        QTest::keyClick(board, Qt::Key_Space);
        QCOMPARE(int(board->cells()[7 * 9 + 4]), 6);
        QCOMPARE(int(board->cells()[cannon]), 0);
        QCOMPARE(board->accessibleName(), u"红方 炮 到 第 8 行 第 5 列"_s);
        QTest::keyClick(board, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(int(board->cells()[cannon]), 6);
    }
};

KL_WIDGET_TEST_MAIN(TestBoardKeys)
#include "tst_boardkeys.moc"

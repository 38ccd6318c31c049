// game-page: one game page alone in the phone-sized window, for trying it out and for
// screenshots.
//   game-page gomoku|go|xiangqi [--two-players] [--second] [--level N] [--moves N] [--seed N]
//             [--select POINT] [--screenshot FILE]
// --moves plays that many of the person's moves before showing (both sides' in a two-player
// game; Gomoku and Xiangqi with level 2's choice, Go with the computer player's), the computer
// answering each; --seed makes them and the computer's replies reproducible; --select picks up
// the Xiangqi piece on POINT (like h2) at the end; --screenshot saves the window and quits.
#include "gogamepage.h"
#include "gomokugamepage.h"
#include "xiangqigamepage.h"
#include <games/goai.h>
#include <games/xiangqiai.h>
#include <games/xiangqifen.h>
#include <ui/fonts.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pendingtask.h>

#include <QApplication>
#include <QCommandLineParser>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The page of one game, and how the person (or both people) play on it.
struct Program {
    ComputerGamePage* page = nullptr;
    std::function<bool()> over;
    // Makes the move of the side to move through the page's own taps; false when there is none.
    std::function<bool()> personMove;
    std::function<void()> atTheEnd = [] {};
};

Program gomoku(bool vsComputer, bool playerFirst, int level, Random& person)
{
    auto* page = new GomokuGamePage(vsComputer, playerFirst, level);
    return { page, [page] { return page->over(); },
        [page, &person] {
            const Point p = GomokuAI::pick(page->game().board(), page->turn(), 2, person);
            if (p.isPoint())
                page->humanPlace(p.index());
            return p.isPoint();
        } };
}

Program go(bool vsComputer, bool playerFirst, int level, Random& person)
{
    auto* page = new GoGamePage(vsComputer, playerFirst, level);
    return { page, [page] { return page->game().over(); },
        [page, &person] {
            const Point p = GoAI::pick(page->game(), page->game().turn(), person);
            if (p.isPoint())
                page->place(p.index());
            else
                page->tapPass();
            return true;
        } };
}

Program xiangqi(bool vsComputer, bool playerFirst, int level, Random& person, int select)
{
    auto* page = new XiangqiGamePage(vsComputer, playerFirst, level);
    return { page, [page] { return page->game().over(); },
        [page, &person] {
            const auto move = XiangqiAI::pick(page->game(), 2, person);
            if (move) {
                page->tapCell(move->from);
                page->tapCell(move->to);
            }
            return move.has_value();
        },
        [page, select] {
            if (select >= 0)
                page->tapCell(select);
        } };
}

int fail(const char* message)
{
    qCritical("game-page: %s", message);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installAppFonts();

    QCommandLineParser parser;
    parser.setApplicationDescription(u"One game page in the phone-sized window."_s);
    parser.addHelpOption();
    parser.addPositionalArgument(u"game"_s, u"gomoku, go or xiangqi."_s);
    const QCommandLineOption twoPlayers(u"two-players"_s, u"Two players on one device."_s);
    const QCommandLineOption second(u"second"_s, u"The computer moves first."_s);
    const QCommandLineOption level(
        u"level"_s, u"Computer level 1-4 (default 2)."_s, u"N"_s, u"2"_s);
    const QCommandLineOption moves(
        u"moves"_s, u"The person's moves to play before showing."_s, u"N"_s, u"0"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of every random choice."_s, u"N"_s);
    const QCommandLineOption select(
        u"select"_s, u"Xiangqi: select the piece on POINT (like h2)."_s, u"POINT"_s);
    const QCommandLineOption shot(
        u"screenshot"_s, u"Save the window to FILE and quit."_s, u"FILE"_s);
    parser.addOptions({ twoPlayers, second, level, moves, seed, select, shot });
    parser.process(app);

    const QStringList games = parser.positionalArguments();
    const QString game = games.value(0);
    if (games.size() != 1 || !QStringList { u"gomoku"_s, u"go"_s, u"xiangqi"_s }.contains(game))
        return fail("name one game: gomoku, go or xiangqi");
    bool ok = false;
    const int difficulty = parser.value(level).toInt(&ok);
    if (!ok || difficulty < 1 || difficulty > 4)
        return fail("--level needs a number from 1 to 4");
    const int count = parser.value(moves).toInt(&ok);
    if (!ok || count < 0 || count > 1000)
        return fail("--moves needs a number from 0 to 1000");
    std::unique_ptr<Random> person = std::make_unique<SystemRandom>();
    std::unique_ptr<Random> computer = std::make_unique<SystemRandom>();
    if (parser.isSet(seed)) {
        const qulonglong value = parser.value(seed).toULongLong(&ok);
        if (!ok)
            return fail("--seed needs a non-negative integer");
        person = std::make_unique<SeededRandom>(value);
        computer = std::make_unique<SeededRandom>(value + 1);
    }
    int selectAt = -1;
    if (parser.isSet(select)) {
        const auto point = Xiangqi::parseMove((parser.value(select) + u"a0"_s).toStdString());
        if (!point || game != u"xiangqi"_s)
            return fail("--select needs a Xiangqi point like h2");
        selectAt = point->from;
    }

    const bool vsComputer = !parser.isSet(twoPlayers), first = !parser.isSet(second);
    Program program = game == u"gomoku"_s ? gomoku(vsComputer, first, difficulty, *person)
        : game == u"go"_s                 ? go(vsComputer, first, difficulty, *person)
                          : xiangqi(vsComputer, first, difficulty, *person, selectAt);
    ComputerGamePage* page = program.page;
    page->setRandom(std::move(computer));
    const ComputerGamePage::ThinkDelays delays = page->thinkDelays();
    // Moves before the picture are played without think delays, so it is ready at once.
    if (count > 0 || parser.isSet(shot))
        page->setThinkDelays({ 0, 0, 0 });

    MainWindow window;
    window.navigationStack()->push(page, false);
    window.show();
    page->layoutIfNeeded();

    // After every move (and once at the start) the person moves, unless the computer is to
    // move, until the count is reached or the game is over.
    const QString file = parser.value(shot);
    int played = 0;
    PendingTask next(&window);
    const std::function<void()> step = [&] {
        if (page->computerThinking())
            return; // its move will come with a signal
        if (played < count && !program.over() && program.personMove()) {
            ++played;
            return;
        }
        QObject::disconnect(page, &ComputerGamePage::moved, &window, nullptr);
        page->setThinkDelays(delays);
        program.atTheEnd();
        if (!file.isEmpty())
            QCoreApplication::exit(window.grab().save(file) ? 0 : 1);
    };
    if (count > 0 || !file.isEmpty()) {
        QObject::connect(page, &ComputerGamePage::moved, &window, [&] { next.schedule(0, step); });
        next.schedule(0, step);
    }
    return app.exec();
}

// xiangqi-page: the Xiangqi page alone in the phone-sized window, for trying it out and for
// screenshots while the game chooser is not there yet.
//   xiangqi-page [--two-players] [--second] [--level N] [--moves N] [--screenshot FILE]
// --moves plays that many of the person's moves (level 2's random choice) before showing, the
// computer answering each; --screenshot saves the window to FILE and quits.
#include "xiangqiboardview.h"
#include "xiangqigamepage.h"
#include <games/xiangqiai.h>
#include <games/xiangqifen.h>
#include <ui/fonts.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    installAppFonts();

    QCommandLineParser parser;
    parser.setApplicationDescription(u"The Xiangqi page in the phone-sized window."_s);
    parser.addHelpOption();
    const QCommandLineOption twoPlayers(u"two-players"_s, u"Two players on one device."_s);
    const QCommandLineOption second(u"second"_s, u"The computer plays Red and opens."_s);
    const QCommandLineOption level(
        u"level"_s, u"Computer level 1-4 (default 2)."_s, u"N"_s, u"2"_s);
    const QCommandLineOption moves(u"moves"_s, u"Moves to play before showing."_s, u"N"_s, u"0"_s);
    const QCommandLineOption select(
        u"select"_s, u"Select the piece on POINT (like h2)."_s, u"POINT"_s);
    const QCommandLineOption shot(
        u"screenshot"_s, u"Save the window to FILE and quit."_s, u"FILE"_s);
    parser.addOptions({ twoPlayers, second, level, moves, select, shot });
    parser.process(app);

    bool ok = false;
    const int difficulty = parser.value(level).toInt(&ok);
    if (!ok || difficulty < 1 || difficulty > 4) {
        qCritical("xiangqi-page: --level needs a number from 1 to 4");
        return 2;
    }
    const int count = parser.value(moves).toInt(&ok);
    if (!ok || count < 0 || count > 500) {
        qCritical("xiangqi-page: --moves needs a number from 0 to 500");
        return 2;
    }
    int selectAt = -1;
    if (parser.isSet(select)) {
        const auto point = Xiangqi::parseMove((parser.value(select) + u"a0"_s).toStdString());
        if (!point) {
            qCritical("xiangqi-page: --select needs a point like h2");
            return 2;
        }
        selectAt = point->from;
    }

    MainWindow window;
    auto* page = new XiangqiGamePage(!parser.isSet(twoPlayers), !parser.isSet(second), difficulty);
    window.navigationStack()->push(page, false);
    window.show();
    page->layoutIfNeeded();

    // Everything the player timer uses lives as long as the event loop.
    const QString file = parser.value(shot);
    SeededRandom rng(1);
    int played = 0;
    if (count > 0 || !file.isEmpty()) {
        // Moves are played without think delays, so the picture is ready at once.
        page->setThinkDelays(0, 0);
        auto* play = new QTimer(&window);
        QObject::connect(play, &QTimer::timeout, &window, [&, page, play] {
            if (page->computerThinking())
                return;
            if (played >= count || page->game().over()) {
                play->stop();
                page->setThinkDelays(
                    XiangqiGamePage::kReplyDelayMs, XiangqiGamePage::kOpeningDelayMs);
                if (selectAt >= 0)
                    page->tapCell(selectAt);
                if (!file.isEmpty()) {
                    const bool saved = window.grab().save(file);
                    QCoreApplication::exit(saved ? 0 : 1);
                }
                return;
            }
            if (const auto move = XiangqiAI::pick(page->game(), 2, rng)) {
                page->tapCell(move->from);
                page->tapCell(move->to);
            }
            ++played;
        });
        play->start(1);
    }
    return app.exec();
}

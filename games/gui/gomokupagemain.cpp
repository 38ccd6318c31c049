// gomoku-page: the Gomoku page alone in the phone-sized window, for trying it out and for
// screenshots while the game chooser is not there yet.
//   gomoku-page [--two-players] [--second] [--level N] [--moves N] [--screenshot FILE]
// --moves plays that many of the person's stones (the computer's evaluation) before showing;
// --screenshot saves the window to FILE and quits.
#include "gomokuboard.h"
#include "gomokugamepage.h"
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
    parser.setApplicationDescription(u"The Gomoku page in the phone-sized window."_s);
    parser.addHelpOption();
    const QCommandLineOption twoPlayers(u"two-players"_s, u"Two players on one device."_s);
    const QCommandLineOption second(u"second"_s, u"The computer plays black and opens."_s);
    const QCommandLineOption level(
        u"level"_s, u"Computer level 1-4 (default 2)."_s, u"N"_s, u"2"_s);
    const QCommandLineOption moves(u"moves"_s, u"Stones to play before showing."_s, u"N"_s, u"0"_s);
    const QCommandLineOption shot(
        u"screenshot"_s, u"Save the window to FILE and quit."_s, u"FILE"_s);
    parser.addOptions({ twoPlayers, second, level, moves, shot });
    parser.process(app);

    bool ok = false;
    const int difficulty = parser.value(level).toInt(&ok);
    if (!ok || difficulty < 1 || difficulty > 4) {
        qCritical("gomoku-page: --level needs a number from 1 to 4");
        return 2;
    }
    const int stones = parser.value(moves).toInt(&ok);
    if (!ok || stones < 0 || stones > 112) {
        qCritical("gomoku-page: --moves needs a number from 0 to 112");
        return 2;
    }

    MainWindow window;
    auto* page = new GomokuGamePage(!parser.isSet(twoPlayers), !parser.isSet(second), difficulty);
    window.navigationStack()->push(page, false);
    window.show();
    page->layoutIfNeeded();

    const QString file = parser.value(shot);
    int played = 0; // outlives the block below: the timer counts with it until app.exec() ends
    if (stones > 0 || !file.isEmpty()) {
        // Moves are played without think delays, so the picture is ready at once.
        page->setThinkDelays(0, 0);
        auto* play = new QTimer(&window);
        QObject::connect(play, &QTimer::timeout, &window, [&, page, play] {
            if (page->computerThinking())
                return;
            if (played >= stones || page->over()) {
                play->stop();
                page->setThinkDelays(
                    GomokuGamePage::kReplyDelayMs, GomokuGamePage::kOpeningDelayMs);
                if (!file.isEmpty()) {
                    const bool saved = window.grab().save(file);
                    QCoreApplication::exit(saved ? 0 : 1);
                }
                return;
            }
            const Point p = GomokuAI::pick(page->game().board(), page->turn(), 2);
            if (p.isPoint())
                page->humanPlace(p.index());
            ++played;
        });
        play->start(1);
    }
    return app.exec();
}

// go-page: the Go page alone in the phone-sized window, for trying it out and for screenshots.
//   go-page [--two-players] [--second] [--moves N] [--seed N] [--screenshot FILE]
// --moves plays that many stones (the computer player for both sides) before showing; --seed
// makes them and the computer's replies reproducible; --screenshot saves the window to FILE
// and quits.
#include "goboard.h"
#include "gogamepage.h"
#include <games/goai.h>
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
    parser.setApplicationDescription(u"The Go page in the phone-sized window."_s);
    parser.addHelpOption();
    const QCommandLineOption twoPlayers(u"two-players"_s, u"Two players on one device."_s);
    const QCommandLineOption second(u"second"_s, u"The computer plays black and opens."_s);
    const QCommandLineOption moves(u"moves"_s, u"Stones to play before showing."_s, u"N"_s, u"0"_s);
    const QCommandLineOption seed(u"seed"_s, u"Seed of the computer's shuffles."_s, u"N"_s);
    const QCommandLineOption shot(
        u"screenshot"_s, u"Save the window to FILE and quit."_s, u"FILE"_s);
    parser.addOptions({ twoPlayers, second, moves, seed, shot });
    parser.process(app);

    bool ok = false;
    const int stones = parser.value(moves).toInt(&ok);
    if (!ok || stones < 0 || stones > 1000) {
        qCritical("go-page: --moves needs a number from 0 to 1000");
        return 2;
    }
    std::unique_ptr<Random> player;
    std::unique_ptr<Random> replies;
    if (parser.isSet(seed)) {
        const qulonglong value = parser.value(seed).toULongLong(&ok);
        if (!ok) {
            qCritical("go-page: --seed needs a non-negative integer");
            return 2;
        }
        player = std::make_unique<SeededRandom>(value);
        replies = std::make_unique<SeededRandom>(value + 1);
    } else {
        player = std::make_unique<SystemRandom>();
    }

    MainWindow window;
    auto* page = new GoGamePage(!parser.isSet(twoPlayers), !parser.isSet(second), 2);
    page->setRandom(std::move(replies));
    window.navigationStack()->push(page, false);
    window.show();
    page->layoutIfNeeded();

    const QString file = parser.value(shot);
    if (stones > 0 || !file.isEmpty()) {
        // Moves are played without think delays, so the picture is ready at once.
        page->setThinkDelays(0, 0, 0);
        auto* play = new QTimer(&window);
        int played = 0;
        QObject::connect(play, &QTimer::timeout, &window, [&, page, play] {
            if (page->computerThinking())
                return;
            if (played >= stones || page->game().over()) {
                play->stop();
                page->setThinkDelays(GoGamePage::kReplyDelayMs, GoGamePage::kPassReplyDelayMs,
                    GoGamePage::kOpeningDelayMs);
                if (!file.isEmpty()) {
                    const bool saved = window.grab().save(file);
                    QCoreApplication::exit(saved ? 0 : 1);
                }
                return;
            }
            const Point p = GoAI::pick(page->game(), page->game().turn(), *player);
            if (p.isPoint())
                page->place(p.index());
            else
                page->tapPass();
            ++played;
        });
        play->start(1);
    }
    return app.exec();
}

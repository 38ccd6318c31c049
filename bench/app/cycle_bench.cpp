// Opens and closes every screen of the client over and over, as a member does, and reports
// what the client holds after each ten rounds: the resident set (VmRSS), the heap's live
// bytes (glibc mallinfo2), and the live widgets, top-level widgets and QObjects.
//   bench_cycle [CYCLES] [WARMUP] [REFERENCE]          (defaults: 100, 5, 10)
// One round opens, through real clicks on the real window and navigation stack, each of the
// thirty menu destinations, the six game pages of the chooser (three games against the
// computer and for two players), the three online rooms (a room created on screen, joined
// and resigned by a second member over HTTP) and the chat room, lets each finish its first
// load, and goes back with the screen's own back button. The member is signed in against the
// backend stand-in on loopback. The reference, measured first in the same run: as many
// pushes and pops of a bare screen per round.
#include <app/appdelegate.h>
#include <app/chesstrainingpage.h>
#include <app/homeviewcontroller.h>
#include <app/menuitem.h>

#include <api/api.h>
#include <api/authstore.h>
#include <games/gui/computergamepage.h>
#include <games/gui/goboard.h>
#include <games/gui/gogamepage.h>
#include <games/gui/gomokuboard.h>
#include <games/gui/gomokugamepage.h>
#include <online/chatroompage.h>
#include <online/roompage.h>
#include <ui/fonts.h>
#include <ui/klbutton.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/screen.h>
#include <ui/translations.h>

#include "remotemember.h"
#include "standin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

// QtCore's table of tool hooks (what object inspectors use): slots 3 and 4 are called as every
// QObject is made and destroyed.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace {

constexpr int kWait = 30000;
constexpr int kHookQtVersion = 2;
constexpr int kHookAddObject = 3;
constexpr int kHookRemoveObject = 4;

std::atomic<qint64> liveObjects { 0 };
bool countingObjects = false;

void objectAdded(QObject*) { ++liveObjects; }
void objectRemoved(QObject*) { --liveObjects; }

// Counts QObjects from here on, when this QtCore's hook table is the one known.
void countObjects()
{
    if (qtHookData[kHookQtVersion] != QT_VERSION)
        return;
    qtHookData[kHookAddObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[kHookRemoveObject] = reinterpret_cast<quintptr>(&objectRemoved);
    countingObjects = true;
}

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

void waitFor(const std::function<bool()>& done, const QString& what)
{
    if (!QTest::qWaitFor(done, kWait))
        fail(u"timed out: "_s + what);
}

struct Sample {
    double rssMiB = 0;
    double heapMiB = 0;
    qsizetype widgets = 0;
    qsizetype topLevels = 0;
    qint64 objects = 0;
};

double rssMiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// What the client holds once every screen closed so far is really gone.
Sample sample()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    Sample s;
    s.rssMiB = rssMiB();
    s.heapMiB = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
    s.widgets = QApplication::allWidgets().size();
    s.topLevels = QApplication::topLevelWidgets().size();
    s.objects = liveObjects.load();
    return s;
}

void printHeader(const char* title)
{
    std::printf("\n%s\n%8s %10s %12s %9s %10s %9s\n", title, "cycle", "RSS MiB", "heap MiB",
        "widgets", "top-level", "QObjects");
}

void printRow(int cycle, const Sample& s)
{
    std::printf("%8d %10.1f %12.2f %9lld %10lld %9s\n", cycle, s.rssMiB, s.heapMiB,
        static_cast<long long>(s.widgets), static_cast<long long>(s.topLevels),
        countingObjects ? QByteArray::number(s.objects).constData() : "-");
    std::fflush(stdout);
}

// Growth per ten rounds between the first and the last sample.
void printVerdict(const char* what, const Sample& first, const Sample& last, int cycles)
{
    if (cycles <= 0)
        return;
    const double per10 = 10.0 / cycles;
    std::printf("%s: per 10 cycles RSS %+.2f MiB, heap %+.3f MiB, widgets %+.1f, QObjects %s "
                "(over %d cycles: RSS %+.1f MiB, heap %+.2f MiB, widgets %+lld)\n",
        what, (last.rssMiB - first.rssMiB) * per10, (last.heapMiB - first.heapMiB) * per10,
        double(last.widgets - first.widgets) * per10,
        countingObjects
            ? QByteArray::number(double(last.objects - first.objects) * per10, 'f', 1).constData()
            : "-",
        cycles, last.rssMiB - first.rssMiB, last.heapMiB - first.heapMiB,
        static_cast<long long>(last.widgets - first.widgets));
    std::fflush(stdout);
}

// The client's window, driven as a member drives it.
class Member {
public:
    Member(NavigationStack* stack, RemoteMember& other)
        : m_stack(stack)
        , m_other(other)
    {
        m_clock.start();
    }

    // Pushes and pops a bare screen as many times as one round opens screens.
    void bareCycle(int screens)
    {
        for (int i = 0; i < screens; ++i) {
            Screen* root = m_stack->top();
            auto* bare = new Screen;
            m_stack->push(bare, true);
            settled(bare, u"bare screen"_s);
            QPointer<Screen> gone(bare);
            m_stack->pop(true);
            settled(root, u"back from a bare screen"_s);
            waitFor([&] { return gone.isNull(); }, u"the bare screen is destroyed"_s);
        }
    }

    // One round; returns the screens it opened.
    int cycle()
    {
        int opened = 0;
        auto* home = qobject_cast<HomeViewController*>(m_stack->top());
        if (!home)
            fail(u"the home screen is not on top"_s);
        const QList<MenuItem>& menu = homeMenu();
        for (int i = 0; i < menu.size(); ++i) {
            Screen* page = openMenuEntry(home, i);
            ++opened;
            if (auto* chooser = qobject_cast<ChessTrainingPage*>(page))
                opened += walkChooser(chooser);
            goBack(page, home);
        }
        return opened;
    }

private:
    // The slide has ended and nothing the screens asked for is still on its way.
    void settled(Screen* top, const QString& what)
    {
        waitFor([&] { return m_stack->top() == top && top->pos() == QPoint(0, 0); }, what);
        waitFor([] { return Api::requestsInFlightForTesting() == 0; }, what + u" loads"_s);
    }

    Screen* openMenuEntry(HomeViewController* home, int index)
    {
        KlButton* button = home->gridButtons().at(index);
        home->scroll()->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
        const QString key = homeMenu().at(index).key;
        waitFor([&] { return m_stack->top() != home; }, key);
        Screen* page = m_stack->top();
        settled(page, key);
        if (auto* chat = qobject_cast<ChatRoomPage*>(page))
            waitFor([&] { return !chat->messages().isEmpty(); }, u"the chat's first load"_s);
        return page;
    }

    // Back with the screen's own "← 返回", until the screen under it shows again and the one
    // that was left is destroyed.
    void goBack(Screen* page, Screen* under)
    {
        if (qEnvironmentVariableIsSet("KL_CYCLE_TRACE"))
            std::fprintf(stderr, "%6lld ms %s\n", static_cast<long long>(m_clock.restart()),
                page->metaObject()->className());
        QAbstractButton* back = page->backButton();
        if (!back) {
            if (auto* chat = qobject_cast<ChatRoomPage*>(page))
                back = chat->backButton();
        }
        if (!back)
            fail(QString::fromLatin1(page->metaObject()->className()) + u" has no back button"_s);
        QPointer<Screen> gone(page);
        QTest::mouseClick(back, Qt::LeftButton);
        settled(under, u"back from "_s + QString::fromLatin1(gone->metaObject()->className()));
        waitFor([&] { return gone.isNull(); }, u"the closed screen is destroyed"_s);
    }

    // The six game pages and the three rooms, each from the game's card; returns how many.
    int walkChooser(ChessTrainingPage* chooser)
    {
        int opened = 0;
        for (int game = 0; game < 3; ++game) {
            for (const bool vsComputer : { true, false }) {
                tapCard(chooser, game);
                tapChoice(chooser, vsComputer ? u"人机对战"_s : u"本地双人"_s);
                if (vsComputer)
                    tapChoice(chooser, u"中等"_s);
                tapChoice(chooser, u"先手（执黑/红）"_s);
                playOneMove(openedFrom(chooser));
                goBack(m_stack->top(), chooser);
                backToGames(chooser);
                ++opened;
            }
            tapCard(chooser, game);
            tapChoice(chooser, u"联机对战"_s);
            playRoom(openedFrom(chooser));
            goBack(m_stack->top(), chooser);
            backToGames(chooser);
            ++opened;
        }
        return opened;
    }

    Screen* openedFrom(ChessTrainingPage* chooser)
    {
        waitFor([&] { return m_stack->top() != chooser; }, u"a page from the chooser"_s);
        Screen* page = m_stack->top();
        settled(page, QString::fromLatin1(page->metaObject()->className()));
        return page;
    }

    // Against the computer: a stone in the middle, and the computer's answer.
    void playOneMove(Screen* page)
    {
        auto* game = qobject_cast<ComputerGamePage*>(page);
        if (!game || !game->vsComputer())
            return;
        QWidget* board = nullptr;
        QPointF at;
        if (auto* gomoku = qobject_cast<GomokuGamePage*>(page)) {
            board = gomoku->board();
            at = gomoku->board()->centreOf(7 * 15 + 7);
        } else if (auto* go = qobject_cast<GoGamePage*>(page)) {
            board = go->board();
            at = go->board()->centreOf(9 * 19 + 9);
        }
        if (!board)
            return;
        int moves = 0;
        const auto counter = QObject::connect(game, &ComputerGamePage::moved, [&] { ++moves; });
        QTest::mouseClick(board, Qt::LeftButton, {}, at.toPoint());
        waitFor([&] { return moves >= 2 && !game->computerThinking(); }, u"the computer's move"_s);
        QObject::disconnect(counter);
    }

    // The room made on screen, joined by the other member and resigned by them.
    void playRoom(Screen* page)
    {
        auto* room = qobject_cast<RoomPage*>(page);
        if (!room)
            fail(u"the chooser's online mode opened no room"_s);
        room->setPollInterval(kRoomPollMs);
        clickButton(room, u"创建房间"_s);
        waitFor([&] { return room->room().has_value(); }, u"the room is created"_s);
        const QString id = room->room()->id;
        const QJsonObject joined = m_other.call("POST", u"/api/rooms/join"_s,
            { { u"id"_s, id }, { u"game"_s, Api::wire(room->game()) } });
        if (!joined.value(u"ok"_s).toBool())
            fail(u"the second member could not join"_s);
        waitFor([&] { return room->room()->state == Api::RoomState::Playing; },
            u"the room sees its guest"_s);
        m_other.call("POST", u"/api/rooms/resign"_s, { { u"id"_s, id } });
        waitFor([&] { return room->room()->state == Api::RoomState::Done; },
            u"the room sees the resignation"_s);
        waitFor([] { return Api::requestsInFlightForTesting() == 0; }, u"the room's polls"_s);
    }

    void tapCard(ChessTrainingPage* chooser, int game)
    {
        for (QWidget* view : chooser->body()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (ChessTrainingPage::identifier(view) == QString::number(game)) {
                QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
                QCoreApplication::processEvents(); // the tapped card goes on the next turn
                return;
            }
        }
        fail(u"no card for game "_s + QString::number(game));
    }

    void tapChoice(ChessTrainingPage* chooser, const QString& title)
    {
        clickButton(chooser->body(), title);
        QCoreApplication::processEvents();
    }

    void backToGames(ChessTrainingPage* chooser)
    {
        while (chooser->step() > 0)
            tapChoice(chooser, u"← 上一步"_s);
    }

    static void clickButton(QWidget* within, const QString& title)
    {
        for (auto* button : within->findChildren<QAbstractButton*>()) {
            if (button->text() == title && button->isVisible()) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        fail(u"no button "_s + title);
    }

    // The rooms poll faster than the client's 1.5 s so a round does not wait on the clock;
    // what a poll makes and frees is the same.
    static constexpr int kRoomPollMs = 200;

    NavigationStack* m_stack;
    RemoteMember& m_other;
    QElapsedTimer m_clock;
};

int run(int cycles, int warmup, int referenceCycles)
{
    StandIn server;
    for (const auto& [name, nick] :
        { std::pair { u"mimi"_s, u"咪咪"_s }, { u"ahua"_s, u"阿花"_s } }) {
        if (const QString error = server.addMember(name, u"pass-"_s + name, nick); !error.isEmpty())
            fail(error);
    }
    if (const QString error = server.start(); !error.isEmpty())
        fail(error);
    Api::setBaseForTesting(server.base());
    bool signedIn = false;
    Api::login(Api::detached(), u"mimi"_s, u"pass-mimi"_s,
        [&](const Api::Result<void>& result) { signedIn = result.ok(); });
    waitFor([&] { return signedIn; }, u"mimi signs in"_s);
    RemoteMember ahua(server.base());
    if (!ahua.login(u"ahua"_s, u"pass-ahua"_s))
        fail(u"ahua could not sign in"_s);
    // A chat with something in it, as the client's first load finds it.
    for (int i = 0; i < 20; ++i) {
        const QJsonObject sent = ahua.call("POST", u"/api/chat"_s,
            { { u"acc"_s, u"ahua"_s }, { u"text"_s, u"第 %1 句，晚上好 😺"_s.arg(i) } });
        if (!sent.value(u"ok"_s).toBool())
            fail(u"the chat line was refused"_s);
    }

    AppDelegate delegate;
    delegate.didFinishLaunching();
    MainWindow* window = delegate.window();
    if (!QTest::qWaitForWindowExposed(window))
        fail(u"the window never showed"_s);
    NavigationStack* stack = window->navigationStack();
    Member member(stack, ahua);
    waitFor([] { return Api::requestsInFlightForTesting() == 0; }, u"the home screen loads"_s);

    // A dry round tells how many screens one round opens.
    const int screens = member.cycle();
    std::printf("one cycle opens %d screens; warm-up %d cycles (the first counted), then %d\n",
        screens, warmup, cycles);

    if (referenceCycles > 0) {
        printHeader("reference: a bare screen pushed and popped as often");
        for (int i = 1; i < warmup; ++i)
            member.bareCycle(screens);
        const Sample first = sample();
        printRow(0, first);
        Sample last = first;
        for (int i = 1; i <= referenceCycles; ++i) {
            member.bareCycle(screens);
            if (i % 10 == 0 || i == referenceCycles) {
                last = sample();
                printRow(i, last);
            }
        }
        printVerdict("reference", first, last, referenceCycles);
    }

    printHeader("every screen opened and closed");
    for (int i = 1; i < warmup; ++i)
        member.cycle();
    const Sample first = sample();
    printRow(0, first);
    Sample last = first;
    for (int i = 1; i <= cycles; ++i) {
        member.cycle();
        if (i % 10 == 0 || i == cycles) {
            last = sample();
            printRow(i, last);
        }
    }
    printVerdict("client", first, last, cycles);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    countObjects();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("KL_SERVER_BIN"))
        qputenv("KL_SERVER_BIN", KL_SERVER_PATH);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-bench"_s);
    QCoreApplication::setApplicationName(u"xingwan"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
    installQtChineseTexts();

    const QStringList args = app.arguments();
    const auto number = [&](int at, int fallback) {
        bool ok = false;
        const int value = args.size() > at ? args[at].toInt(&ok) : fallback;
        return ok || args.size() <= at ? value : fallback;
    };
    try {
        return run(number(1, 100), std::max(1, number(2, 5)), number(3, 10));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_cycle: %s\n", error.what());
        return 1;
    }
}

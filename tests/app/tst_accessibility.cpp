// Every screen as a screen reader sees it: walking the accessible tree from the window, no
// control a user can reach (focusable) or press is left without a name or with a role that
// says nothing; the window is named after the screen it shows; status lines read as such.
#include "apptestsupport.h"
#include "testserver.h"

#include <app/appdelegate.h>
#include <app/chesstrainingpage.h>
#include <app/homeviewcontroller.h>
#include <app/loginviewcontroller.h>
#include <app/menuitem.h>

#include <api/api.h>

#include <games/gui/computergamepage.h>
#include <online/chatroompage.h>
#include <online/roompage.h>

#include <ui/accessibility.h>
#include <ui/klbutton.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>

#include <QAccessible>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QString describe(QAccessibleInterface* iface)
{
    QObject* object = iface->object();
    return u"%1 \"%2\" (%3, role %4)"_s
        .arg(QString::fromLatin1(object ? object->metaObject()->className() : "part"))
        .arg(iface->text(QAccessible::Name))
        .arg(object ? object->objectName() : QString())
        .arg(int(iface->role()));
}

bool pressable(QAccessibleInterface* iface)
{
    QAccessibleActionInterface* actions = iface->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// The shown elements a user can reach or press that a screen reader could not name or place.
void collectFaults(QAccessibleInterface* iface, QStringList& faults, int depth = 0)
{
    if (!iface || !iface->isValid() || iface->state().invisible || depth > 60)
        return;
    if (iface->state().focusable || pressable(iface)) {
        const QAccessible::Role role = iface->role();
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            faults.append(u"no name: "_s + describe(iface));
        if (role == QAccessible::NoRole || role == QAccessible::Client)
            faults.append(u"no role: "_s + describe(iface));
    }
    for (int i = 0; i < iface->childCount(); ++i)
        collectFaults(iface->child(i), faults, depth + 1);
}

QStringList faultsOf(QWidget* window)
{
    QStringList faults;
    collectFaults(QAccessible::queryAccessibleInterface(window), faults);
    return faults;
}

// The pressable, named element `name` under `from`, or nullptr.
QAccessibleInterface* findPressable(QAccessibleInterface* from, const QString& name)
{
    if (!from || from->state().invisible)
        return nullptr;
    if (pressable(from) && from->text(QAccessible::Name) == name)
        return from;
    for (int i = 0; i < from->childCount(); ++i) {
        if (QAccessibleInterface* found = findPressable(from->child(i), name))
            return found;
    }
    return nullptr;
}

// Presses `name` through its accessible action, as a screen reader does.
bool press(QWidget* window, const QString& name)
{
    QAccessibleInterface* target
        = findPressable(QAccessible::queryAccessibleInterface(window), name);
    if (!target)
        return false;
    target->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents(); // a tapped view goes on the next turn
    return true;
}

QString windowName(QWidget* window)
{
    return QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name);
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }
    void loginScreen();
    void everyMenuDestination();
    void chooserGamesAndRooms();

private:
    TestServer m_backend; // the screens' requests never leave this machine
};

void AccessibilityTest::initTestCase()
{
    initScreenWalkTest();
    QVERIFY(m_backend.listen());
    m_backend.setReply(R"({"ok":false,"msg":"演示后端"})");
    Api::setBaseForTesting(m_backend.base());
}

void AccessibilityTest::loginScreen()
{
    AppDelegate delegate;
    QVERIFY(delegate.didFinishLaunching());
    MainWindow* window = delegate.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* login = qobject_cast<LoginViewController*>(window->navigationStack()->top());
    QVERIFY(login);
    QTRY_COMPARE(windowName(window), u"星湾"_s);
    const QStringList faults = faultsOf(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(
        QAccessible::queryAccessibleInterface(login->hintLabel())->role(), QAccessible::StatusBar);
    // The button found by its title and pressed with empty fields says what is missing.
    QVERIFY(press(window, u"登录"_s));
    QTRY_COMPARE(QAccessible::queryAccessibleInterface(login->hintLabel())->text(QAccessible::Name),
        u"账号和密码都要填"_s);
}

void AccessibilityTest::everyMenuDestination()
{
    AppDelegate delegate;
    HomeViewController* home = launchSignedIn(delegate);
    QVERIFY(home);
    MainWindow* window = delegate.window();
    NavigationStack* stack = window->navigationStack();
    QTRY_COMPARE(windowName(window), u"首页"_s);
    QStringList faults = faultsOf(window);

    const QList<MenuItem>& menu = homeMenu();
    QCOMPARE(menu.size(), 30);
    for (int i = 0; i < menu.size(); ++i) {
        const QString key = menu[i].key;
        KlButton* button = home->gridButtons().at(i);
        home->scroll()->ensureWidgetVisible(button);
        // The entry is read by its text and opened through its press action.
        QVERIFY2(press(window, button->text()), qPrintable(key));
        QTRY_VERIFY2(stack->top() != home, qPrintable(key));
        Screen* page = stack->top();
        QTRY_COMPARE(page->pos(), QPoint(0, 0)); // the slide has ended
        const QString title = Accessibility::screenTitle(page);
        QVERIFY2(!title.isEmpty(), qPrintable(key));
        if (auto* header = page->findChild<PageHeader*>())
            QCOMPARE(title, header->titleLabel()->text());
        QTRY_COMPARE(windowName(window), title);
        for (const QString& fault : faultsOf(window))
            faults.append(key + u": "_s + fault);
        if (auto* chat = qobject_cast<ChatRoomPage*>(page)) {
            QCOMPARE(QAccessible::queryAccessibleInterface(chat->countLabel())->role(),
                QAccessible::StatusBar);
        }
        QVERIFY2(press(window, page->backButton()->text()), qPrintable(key));
        QTRY_COMPARE(stack->top(), home);
        QTRY_COMPARE(windowName(window), u"首页"_s);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void AccessibilityTest::chooserGamesAndRooms()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    NavigationStack* stack = window.navigationStack();
    auto* chooser = new ChessTrainingPage;
    stack->setScreens({ chooser }, false);
    QTRY_COMPARE(windowName(&window), u"棋类训练"_s);
    QStringList faults = faultsOf(&window);

    // Every step of every game, the game pages and the rooms, all reached by pressing.
    const QStringList games { u"五子棋"_s, u"围棋"_s, u"象棋"_s };
    for (const QString& game : games) {
        // Each press lands as a click would, on a later turn of the event loop.
        const auto step = [&](const QString& name, int expected, const QString& stage) {
            QVERIFY2(press(&window, name), qPrintable(game + u" "_s + name));
            QTRY_COMPARE(chooser->step(), expected);
            for (const QString& fault : faultsOf(&window))
                faults.append(game + u" "_s + stage + u": "_s + fault);
        };
        step(game, 1, u"mode"_s);
        step(u"人机对战"_s, 2, u"level"_s);
        step(u"简单"_s, 3, u"side"_s);
        QVERIFY(press(&window, u"先手（执黑/红）"_s));
        QTRY_VERIFY2(qobject_cast<ComputerGamePage*>(stack->top()), qPrintable(game));
        auto* play = qobject_cast<ComputerGamePage*>(stack->top());
        QTRY_COMPARE(play->pos(), QPoint(0, 0));
        QTRY_COMPARE(windowName(&window), play->header()->titleLabel()->text());
        for (const QString& fault : faultsOf(&window))
            faults.append(game + u" game: "_s + fault);
        bool hasStatus = false;
        for (QLabel* label : play->findChildren<QLabel*>())
            hasStatus = hasStatus || Accessibility::isStatusLine(label);
        QVERIFY2(hasStatus, qPrintable(game));
        QVERIFY(press(&window, play->backButton()->text()));
        QTRY_COMPARE(stack->top(), chooser);
        QTRY_COMPARE(windowName(&window), u"棋类训练"_s);

        // Back to the mode step, then the game's room.
        step(u"← 上一步"_s, 2, u"level"_s);
        step(u"← 上一步"_s, 1, u"mode"_s);
        QVERIFY(press(&window, u"联机对战"_s));
        QTRY_VERIFY2(qobject_cast<RoomPage*>(stack->top()), qPrintable(game));
        auto* room = qobject_cast<RoomPage*>(stack->top());
        QTRY_COMPARE(room->pos(), QPoint(0, 0));
        for (const QString& fault : faultsOf(&window))
            faults.append(game + u" room: "_s + fault);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(room->status())->role(), QAccessible::StatusBar);
        QVERIFY(press(&window, room->backButton()->text()));
        QTRY_COMPARE(stack->top(), chooser);
        step(u"← 上一步"_s, 0, u"games"_s);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

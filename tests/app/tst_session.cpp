#include "apptestsupport.h"
#include "remotemember.h"
#include "standin.h"
#include "testserver.h"

#include <app/appdelegate.h>
#include <app/homeviewcontroller.h>
#include <app/loginviewcontroller.h>
#include <app/menuitem.h>

#include <api/api.h>
#include <ui/accentbutton.h>
#include <ui/alert.h>
#include <ui/infopage.h>
#include <ui/klbutton.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

// Launch and a whole visit: sign in against the real backend stand-in, look around, sign out.
class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initAppTest(); }
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }

    void launchScreen_data();
    void launchScreen();
    void signInLookAroundSignOut();
};

void SessionTest::launchScreen_data()
{
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<bool>("home");
    QTest::newRow("no token") << std::optional<QString>() << false;
    QTest::newRow("empty token") << std::optional<QString>(QString()) << false;
    QTest::newRow("stored token") << std::optional<QString>(u"tok"_s) << true;
}

void SessionTest::launchScreen()
{
    QFETCH(std::optional<QString>, token);
    QFETCH(bool, home);
    // The home screen's refresh must not reach anything real.
    TestServer backend;
    QVERIFY(backend.listen());
    backend.setReply(R"({"ok":false})");
    Api::setBaseForTesting(backend.base());
    if (token)
        AuthStore::setToken(*token);
    AuthStore::reloadForTesting(); // as in a new process

    AppDelegate delegate;
    QVERIFY(delegate.didFinishLaunching());
    MainWindow* window = delegate.window();
    QVERIFY(window->isVisible());
    QVERIFY(window->windowTitle().contains(u"星湾"_s));
    const QList<Screen*> screens = window->navigationStack()->screens();
    QCOMPARE(screens.size(), 1);
    QCOMPARE(bool(qobject_cast<HomeViewController*>(screens.first())), home);
    QCOMPARE(bool(qobject_cast<LoginViewController*>(screens.first())), !home);
}

void SessionTest::signInLookAroundSignOut()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    StandIn server;
    const QString password = u"猫 pass 1!"_s;
    QCOMPARE(server.addMember(u"mimi"_s, password, u"咪咪"_s), QString());
    QCOMPARE(server.start(), QString());
    Api::setBaseForTesting(server.base());

    auto delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunching();
    MainWindow* window = delegate->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    NavigationStack* stack = window->navigationStack();
    QPointer<LoginViewController> login = qobject_cast<LoginViewController*>(stack->top());
    QVERIFY(login);

    // Typed as a member would: a stray space before the name, return to move on and to send.
    login->accountField()->setFocus();
    QTest::keyClicks(login->accountField(), u" mimi"_s);
    QTest::keyClick(login->accountField(), Qt::Key_Return);
    login->passwordField()->setText(password); // the test keyboard cannot type every glyph
    QTest::keyClick(login->passwordField(), Qt::Key_Return);

    // Password hashing makes the first answer take a moment, more so under sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeViewController*>(stack->top()), 60000);
    QCOMPARE(stack->screens().size(), 1);
    auto* home = qobject_cast<HomeViewController*>(stack->top());
    QTRY_COMPARE_WITH_TIMEOUT(home->nick()->text(), u"咪咪"_s, 20000);
    QCOMPARE(home->welcome()->text(), u"欢迎回来，咪咪"_s);
    QCOMPARE(home->idValue()->text(), u"mimi"_s);
    QCOMPARE(home->shortId()->text(), u"@mimi"_s);
    const std::optional<Account> account = AuthStore::account();
    QVERIFY(account);
    QCOMPARE(home->statValues().at(0)->text(), QString::number(account->coin.value_or(0)));
    QCOMPARE(home->statValues().at(1)->text(), QString::number(account->fish.value_or(0)));
    QTRY_VERIFY(!login); // released after the switch
    QTRY_COMPARE(home->pos(), QPoint(0, 0)); // the slide has ended
    QVERIFY(saveScreenshot(window, u"app-home-signed-in"_s));

    // Every information page opens from its menu entry and returns with its back button.
    const QStringList infoKeys { u"account.recharge"_s, u"account.recharge-lv"_s,
        u"admin.customize"_s, u"admin.trollstore"_s, u"social.story"_s, u"account.terms"_s,
        u"social.tutorial"_s, u"social.contact"_s };
    const QList<MenuItem>& menu = homeMenu();
    for (int i = 0; i < menu.size(); ++i) {
        if (!infoKeys.contains(menu[i].key))
            continue;
        KlButton* button = home->gridButtons().at(i);
        home->scroll()->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
        auto* page = qobject_cast<InfoPage*>(stack->top());
        QVERIFY2(page, qPrintable(menu[i].key));
        QCOMPARE(page->header()->titleLabel()->text(), menu[i].title);
        QVERIFY(page->lines().size() > 1); // a real text, not the fallback line
        QTRY_VERIFY(!home->isVisible());
        if (menu[i].key == u"social.tutorial"_s)
            QVERIFY(saveScreenshot(window, u"app-info-tutorial"_s));
        QTest::mouseClick(page->header()->backButton(), Qt::LeftButton);
        QCOMPARE(stack->top(), home);
        QCOMPARE(stack->screens().size(), 1);
    }

    // The session survives a restart of the app.
    delegate.reset();
    AuthStore::reloadForTesting();
    QVERIFY(AuthStore::loggedIn());
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunching();
    window = delegate->window();
    stack = window->navigationStack();
    home = qobject_cast<HomeViewController*>(stack->top());
    QVERIFY(home);
    QTRY_COMPARE_WITH_TIMEOUT(home->nick()->text(), u"咪咪"_s, 20000);

    // Sign out.
    RemoteMember copy(server.base()); // the same token, kept elsewhere
    copy.setToken(AuthStore::token().value_or(QString()));
    copy.call("GET", u"/api/me"_s);
    QCOMPARE(copy.lastStatus(), 200);
    QTest::mouseClick(home->logoutButton(), Qt::LeftButton);
    auto* alert = window->findChild<Alert*>();
    QVERIFY(alert);
    QTest::mouseClick(alert->button(u"退出"_s), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<LoginViewController*>(stack->top()));
    QCOMPARE(stack->screens().size(), 1);
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    // The backend has ended the session: the token opens nothing any more.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
    copy.call("GET", u"/api/me"_s);
    QCOMPARE(copy.lastStatus(), 401);
}

QTEST_MAIN(SessionTest)
#include "tst_session.moc"

/*
 * Drives the login screen in a shown window against a loopback test server, checking both what the
 * member sees and what reaches the backend. Before a test runs, init starts a server that refuses
 * the login, points Api at it and puts a new login screen on the navigation stack. A test then
 * changes the reply or holds it back, fills the fields and taps the button. Answers arrive through
 * the event loop, so checks on them wait with the QTRY macros, while the connecting state is
 * checked straight after the tap. cardWidth builds a screen of its own and looks at the layout
 * alone.
 */
#include "apptestsupport.h"

#include "testserver.h"
#include <algorithm>

#include <app/homeviewcontroller.h>
#include <app/loginviewcontroller.h>

#include <api/api.h>
#include <ui/accentbutton.h>
#include <ui/glasscard.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/theme.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The hint's colour is part of its meaning: the tests expect faint when idle, warn for missing
// input, muted while connecting and error after a refusal. It is read from the label's palette, so
// the screen has to colour the hint through WindowText for these checks to hold.
QColor hintColor(const LoginViewController* login)
{
    return login->hintLabel()->palette().color(QPalette::WindowText);
}

// A loopback port with nobody listening.
QString closedBase()
{
    // Port 0 lets the system pick a free port. The number is read before close, because a closed
    // QTcpServer reports port 0. Once closed, a connection to that port is refused, which gives
    // the "connection refused" row its failure without leaving the machine.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:%1"_s.arg(port);
}

} // namespace

class LoginTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initAppTest(); }
    void init();
    void cleanup();

    void idleState();
    void missingInput_data();
    void missingInput();
    void sentAccountAndPassword_data();
    void sentAccountAndPassword();
    void connectingState();
    void failureTexts_data();
    void failureTexts();
    void failureWithoutText();
    void successLeavesOnlyHome();
    void returnKey();
    void completionAfterScreenGone();
    void cardWidth_data();
    void cardWidth();

private:
    void fill(const QString& account, const QString& password);
    void tapLogin();

    // Owns the navigation stack and, through it, the screens; cleanup destroys it before the
    // server those screens talk to.
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<TestServer> m_backend;
    // Not an owner: the stack deletes the screen when it is replaced. The QPointer then turns
    // null, which is how two tests see that the screen is gone; after such a replacement it must
    // not be dereferenced.
    QPointer<LoginViewController> m_login;
};

void LoginTest::init()
{
    signOutForTest();
    m_backend = std::make_unique<TestServer>();
    QVERIFY(m_backend->listen());
    // The default answer is a refusal, so a test that sets no reply of its own stays on the login
    // screen after a tap and can go on using m_login.
    m_backend->setReply(R"({"ok":false,"msg":"账号或密码错误"})");
    Api::setBaseForTesting(m_backend->base());

    m_window = std::make_unique<MainWindow>();
    m_login = new LoginViewController;
    m_window->navigationStack()->setScreens({ m_login }, false);
    m_window->show();
    // A failed check in init makes Qt Test skip the test function, so the tests may take the
    // window, the server and m_login as present.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void LoginTest::cleanup()
{
    m_window.reset();
    m_backend.reset();
    signOutForTest();
}

// Sets the text directly, without key events, so tabs, full-width spaces and quotes arrive exactly
// as the data row gives them. returnKey types with key events instead, because there the keys are
// what is tested.
void LoginTest::fill(const QString& account, const QString& password)
{
    m_login->accountField()->setText(account);
    m_login->passwordField()->setText(password);
}

void LoginTest::tapLogin() { QTest::mouseClick(m_login->loginButton(), Qt::LeftButton); }

void LoginTest::idleState()
{
    QVERIFY(m_login->loginButton()->isEnabled());
    QCOMPARE(m_login->loginButton()->text(), u"登录"_s);
    QCOMPARE(m_login->hintLabel()->text(), u"账号数据存在云端，可在任意设备登录"_s);
    // Runs before any tap, so this text and colour are the starting state that returnKey compares
    // with after its first Return.
    QCOMPARE(hintColor(m_login), Theme::faint());
    QCOMPARE(m_login->accountField()->placeholderText(), u"请输入账号"_s);
    QCOMPARE(m_login->passwordField()->placeholderText(), u"请输入密码"_s);
    QCOMPARE(m_login->passwordField()->echoMode(), QLineEdit::Password);
    QVERIFY(saveScreenshot(m_window.get(), u"app-login"_s));
}

void LoginTest::missingInput_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::newRow("both empty") << QString() << QString();
    QTest::newRow("account empty") << QString() << u"pw"_s;
    QTest::newRow("password empty") << u"mimi"_s << QString();
    // White space alone counts as an empty account, whether it is spaces, tabs or the full-width
    // space U+3000. There is no such row for the password: three spaces are a valid password, as
    // sentAccountAndPassword checks.
    QTest::newRow("account of spaces") << u"   "_s << u"pw"_s;
    QTest::newRow("account of tabs and spaces") << u"\t \t"_s << u"pw"_s;
    QTest::newRow("account of full-width spaces") << u"\u3000\u3000"_s << u"pw"_s;
}

void LoginTest::missingInput()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    fill(account, password);
    tapLogin();
    // Compared without waiting, since the refusal is made on the spot and needs no answer from the
    // server.
    QCOMPARE(m_login->hintLabel()->text(), u"账号和密码都要填"_s);
    QCOMPARE(hintColor(m_login), Theme::warn());
    QVERIFY(m_login->loginButton()->isEnabled());
    QCOMPARE(m_login->loginButton()->text(), u"登录"_s);
    // The fields keep what was typed.
    QCOMPARE(m_login->accountField()->text(), account);
    QCOMPARE(m_login->passwordField()->text(), password);

    // No request went out: the next valid attempt is the first one the server sees.
    fill(u"mimi"_s, u"pw"_s);
    tapLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);
    QCOMPARE(m_backend->requests().first().json().value(u"acc"_s).toString(), u"mimi"_s);
}

void LoginTest::sentAccountAndPassword_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("sentAccount");
    QTest::newRow("plain") << u"mimi"_s << u"pw"_s << u"mimi"_s;
    QTest::newRow("account trimmed") << u"  mimi  "_s << u"pw"_s << u"mimi"_s;
    // Trimming takes the outer white space and leaves the inner: tab, U+3000, "mi mi", U+3000, tab
    // is sent as "mi mi".
    QTest::newRow("tabs and full-width spaces trimmed")
        << u"\t\u3000mi mi\u3000\t"_s << u"pw"_s << u"mi mi"_s;
    QTest::newRow("password of spaces sent unchanged") << u"mimi"_s << u"   "_s << u"mimi"_s;
    QTest::newRow("password keeps its spaces") << u"mimi"_s << u" p w "_s << u"mimi"_s;
    // Quotes and a backslash would break a body put together by hand; here they have to survive
    // the JSON encoding and come back unchanged from the parsed request.
    QTest::newRow("chinese and quotes") << u"咪咪\"'"_s << u"密码\"\\"_s << u"咪咪\"'"_s;
}

void LoginTest::sentAccountAndPassword()
{
    QFETCH(QString, account);
    QFETCH(QString, password);
    QFETCH(QString, sentAccount);
    fill(account, password);
    tapLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);
    const RecordedRequest request = m_backend->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/api/login"));
    const QJsonObject body = request.json();
    // The body carries each value twice, under a short and a long key: acc and account, pwd and
    // password. Both copies must agree, so trimming has to happen before either account key is
    // filled.
    QCOMPARE(body.value(u"acc"_s).toString(), sentAccount);
    QCOMPARE(body.value(u"account"_s).toString(), sentAccount);
    QCOMPARE(body.value(u"pwd"_s).toString(), password);
    QCOMPARE(body.value(u"password"_s).toString(), password);
}

void LoginTest::connectingState()
{
    // Holding is switched on before the tap, so the answer cannot arrive while the connecting
    // state is being checked.
    m_backend->setHolding(true);
    fill(u"mimi"_s, u"pw"_s);
    tapLogin();
    QCOMPARE(m_login->loginButton()->text(), u"正在登录…"_s);
    QVERIFY(!m_login->loginButton()->isEnabled());
    QCOMPARE(m_login->hintLabel()->text(), u"正在连接星湾服务器…"_s);
    QCOMPARE(hintColor(m_login), Theme::muted());
    // Waits until the first request has reached the server, so the taps that follow fall in the
    // middle of a pending login.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);

    // Neither the button nor the return key sends a second request while connecting.
    tapLogin();
    QTest::keyClick(m_login->passwordField(), Qt::Key_Return);
    QVERIFY(!m_login->loginButton()->isEnabled());

    m_backend->release();
    QTRY_COMPARE_WITH_TIMEOUT(m_login->hintLabel()->text(), u"账号或密码错误"_s, 10000);
    QCOMPARE(hintColor(m_login), Theme::error());
    QVERIFY(m_login->loginButton()->isEnabled());
    QCOMPARE(m_login->loginButton()->text(), u"登录"_s);
    // Counted after the answer has come back: the extra tap and the Return key pressed while
    // waiting must not have added to the one request.
    QCOMPARE(m_backend->requests().size(), 1);
    QCOMPARE(m_login->accountField()->text(), u"mimi"_s);
    QCOMPARE(m_login->passwordField()->text(), u"pw"_s);

    // After the failure the button works again.
    tapLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 2, 10000);
}

void LoginTest::failureTexts_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("prefixOnly");
    // In these rows msg or error from the reply is shown word for word, whether the status is 200
    // or 401. A reply that is JSON but has neither gets a general text, and one that is not JSON
    // gets the format text.
    QTest::newRow("backend's message") << QByteArray(R"({"ok":false,"msg":"账号或密码错误"})")
                                       << 200 << u"账号或密码错误"_s << false;
    QTest::newRow("backend's error, status 401")
        << QByteArray(R"({"ok":false,"error":"登录太频繁"})") << 401 << u"登录太频繁"_s << false;
    QTest::newRow("ok false alone")
        << QByteArray(R"({"ok":false})") << 200 << u"请求失败"_s << false;
    QTest::newRow("html error page")
        << QByteArray("<html>bad gateway</html>") << 502 << u"服务器返回格式不对"_s << false;
    QTest::newRow("empty body") << QByteArray() << 200 << u"服务器返回格式不对"_s << false;
    // An ok of true is not enough: a missing token and an empty one both end as a failed login,
    // and the test checks that no session was stored.
    QTest::newRow("no token") << QByteArray(R"({"ok":true,"account":{"acc":"mimi"}})") << 200
                              << u"登录失败：服务器没有返回 token"_s << false;
    QTest::newRow("empty token") << QByteArray(R"({"ok":true,"token":"","account":{}})") << 200
                                 << u"登录失败：服务器没有返回 token"_s << false;
    QTest::newRow("markup in the message is shown as text")
        << QByteArray(R"({"ok":false,"msg":"<b>坏</b>"})") << 200 << u"<b>坏</b>"_s << false;
    // Status -1 is this table's own mark for "no server at all"; the reply column is then unused.
    // The hint is a prefix here because Qt supplies the rest of the text.
    QTest::newRow("connection refused") << QByteArray() << -1 << u"网络错误："_s << true;
}

void LoginTest::failureTexts()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, hint);
    QFETCH(bool, prefixOnly);
    if (status < 0)
        Api::setBaseForTesting(closedBase());
    else
        m_backend->setReply(reply, status);

    fill(u"mimi"_s, u"pw"_s);
    tapLogin();
    // The tap disables the button at once, as connectingState checks, so its being enabled again
    // marks the end of the attempt. Waiting for the hint would not do for all rows, as one of them
    // knows only the beginning of its text.
    QTRY_VERIFY_WITH_TIMEOUT(m_login->loginButton()->isEnabled(), 20000);
    if (prefixOnly) {
        const QString shown = m_login->hintLabel()->text();
        QVERIFY2(shown.startsWith(hint), qPrintable(shown));
        // Qt's own part of the text is in Chinese too, not "Connection refused".
        const QString qtPart = shown.mid(hint.size());
        // The empty case is tested first because all_of is true for an empty range. Digits and
        // punctuation pass as non-letters; the "C" of an English message is a letter outside the
        // Han script and fails.
        QVERIFY2(!qtPart.isEmpty()
                && std::all_of(qtPart.begin(), qtPart.end(),
                    [](QChar c) { return c.script() == QChar::Script_Han || !c.isLetter(); }),
            qPrintable(shown));
    } else
        QCOMPARE(m_login->hintLabel()->text(), hint);
    // Plain text format is what keeps the "<b>坏</b>" row from being drawn as bold type.
    QCOMPARE(m_login->hintLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(hintColor(m_login), Theme::error());
    QCOMPARE(m_login->loginButton()->text(), u"登录"_s);
    QVERIFY(!AuthStore::loggedIn());
    QCOMPARE(m_window->navigationStack()->top(), m_login.data());
}

void LoginTest::failureWithoutText()
{
    // No server answer ends without a text, so the login call itself is replaced here.
    LoginViewController::LoginCompletion pending;
    // The replacement sends nothing and just stores the completion in pending, so the test decides
    // when the login ends. The lambda refers to a local variable, so the tap must happen inside
    // this function.
    m_login->setLoginCallForTesting(
        [&pending](QObject*, const QString&, const QString&,
            LoginViewController::LoginCompletion done) { pending = std::move(done); });
    fill(u"mimi"_s, u"pw"_s);
    tapLogin();
    QVERIFY(pending);
    pending(Api::Result<void>::failure(QString())); // a refusal with an empty text
    // No wait is needed: calling pending runs the screen's completion directly, without the event
    // loop.
    QCOMPARE(m_login->hintLabel()->text(), u"登录失败"_s);
    QCOMPARE(hintColor(m_login), Theme::error());
    QVERIFY(m_login->loginButton()->isEnabled());
}

void LoginTest::successLeavesOnlyHome()
{
    // The token sits inside "data" here, while completionAfterScreenGone sends it at the top
    // level; the login has to accept both shapes.
    m_backend->setReply(
        R"({"ok":true,"data":{"token":"tok-1","account":{"acc":"mimi","nick":"咪咪","coin":7}}})");
    fill(u" mimi "_s, u"pw"_s);
    tapLogin();
    NavigationStack* stack = m_window->navigationStack();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomeViewController*>(stack->top()), 10000);
    // One screen on the stack means that home replaced the login screen and was not pushed on top
    // of it.
    QCOMPARE(stack->screens().size(), 1);
    QTRY_VERIFY(!m_login); // the login screen is gone: there is no way back
    QCOMPARE(AuthStore::token().value_or(QString()), u"tok-1"_s);
    auto* home = qobject_cast<HomeViewController*>(stack->top());
    QCOMPARE(home->nick()->text(), u"咪咪"_s);
}

void LoginTest::returnKey()
{
    m_login->accountField()->setFocus();
    QTest::keyClicks(m_login->accountField(), u"mimi"_s);
    QTest::keyClick(m_login->accountField(), Qt::Key_Return);
    // Return in the account field moves on to the password and sends nothing, so the hint and the
    // button stay idle. The window's own focusWidget is asked, which gives an answer even when the
    // window is not the active one.
    QCOMPARE(m_window->focusWidget(), m_login->passwordField());
    QCOMPARE(m_login->hintLabel()->text(), u"账号数据存在云端，可在任意设备登录"_s);
    QVERIFY(m_login->loginButton()->isEnabled());

    QTest::keyClicks(m_login->passwordField(), u"p w"_s);
    QTest::keyClick(m_login->passwordField(), Qt::Key_Return);
    QCOMPARE(m_login->hintLabel()->text(), u"正在连接星湾服务器…"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);
    QCOMPARE(m_backend->requests().first().json().value(u"pwd"_s).toString(), u"p w"_s);
    // Sending ends the editing.
    QVERIFY(!m_login->passwordField()->hasFocus());
}

void LoginTest::completionAfterScreenGone()
{
    m_backend->setHolding(true);
    m_backend->setReply(R"({"ok":true,"token":"tok-late","account":{"acc":"mimi"}})");
    fill(u"mimi"_s, u"pw"_s);
    tapLogin();
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);
    // The member leaves the login screen before the answer arrives.
    auto* other = new LoginViewController;
    m_window->navigationStack()->setScreens({ other }, false);
    QTRY_VERIFY(!m_login);
    m_backend->release();
    // The token is stored though the screen that asked for it is gone, so keeping the session must
    // not depend on the screen being alive. Moving on to home does depend on it, hence the
    // unchanged stack below.
    QTRY_COMPARE_WITH_TIMEOUT(AuthStore::token().value_or(QString()), u"tok-late"_s, 10000);
    // Nothing happened to the stack.
    QCOMPARE(m_window->navigationStack()->screens(), QList<Screen*> { other });
}

void LoginTest::cardWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRect>("card");
    // Card top: T + 30 + 76 (ring) + 16 + 36 (title) + 2 + 20 (subtitle) + 26.
    QTest::newRow("300 wide") << 300 << 0 << QRect(20, 206, 260, 296);
    // The inset moves the card down, 47 + 206 = 253, and leaves its height alone. The width is the
    // screen's less 20 on either side, 390 - 40 = 350.
    QTest::newRow("390 wide, 47 inset") << 390 << 47 << QRect(20, 253, 350, 296);
    // The card stops growing at 460 and is centred: (1000 - 460) / 2 = 270.
    QTest::newRow("1000 wide, centred") << 1000 << 0 << QRect(270, 206, 460, 296);
}

void LoginTest::cardWidth()
{
    QFETCH(int, width);
    QFETCH(int, top);
    QFETCH(QRect, card);
    LoginViewController login;
    login.setSafeAreaInsets(QMargins(0, top, 0, 0));
    login.resize(width, 800);
    // This screen is never shown, so the layout is asked for by hand before the geometry is read.
    login.layoutIfNeeded();
    QCOMPARE(login.card()->geometry(), card);
    // Fields and button are placed relative to the card, 20 in from each side: a 260 card gives
    // 220. The hint lies below the card in the screen's own coordinates, so for the 300 wide row
    // its top is 206 + 296 + 16 = 518.
    const int f = card.width() - 40;
    QCOMPARE(login.accountField()->geometry(), QRect(20, 42, f, 48));
    QCOMPARE(login.passwordField()->geometry(), QRect(20, 126, f, 48));
    QCOMPARE(login.loginButton()->geometry(), QRect(20, 192, f, 52));
    QCOMPARE(login.hintLabel()->geometry(), QRect(24, card.y() + 296 + 16, width - 48, 18));
}

QTEST_MAIN(LoginTest)
#include "tst_login.moc"

// The profile, settings and administrators' log pages, against the real backend stand-in.
#include "pagetestsupport.h"
#include "remotemember.h"
#include "routedpage.h"
#include "standin.h"

#include <app/appdelegate.h>
#include <app/loginviewcontroller.h>
#include <app/pages.h>
#include <pages/adminlogpage.h>
#include <pages/profilepage.h>
#include <pages/settingspage.h>
#include <ui/desktopnotifier.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Both members are created with this password and signIn sends the same one, so the non-ASCII
// letter and the blanks must survive the trip from the login call to the backend.
const QString kPassword = u"猫 pass 1!"_s;

// Signs in through the real login call; true once the token and profile are stored.
bool signIn(const QString& base, const QString& name)
{
    Api::setBaseForTesting(base);
    QObject receiver;
    // Three states matter here: empty while no answer has come, false for a refused login, true
    // for an accepted one. The wait below ends on either answer, so a refusal returns at once
    // instead of running into the 60 seconds.
    std::optional<bool> done;
    Api::login(&receiver, name, kPassword, [&](Api::Result<void> result) { done = result.ok(); });
    // Password hashing makes the answer take a moment, more so under sanitizers.
    if (!QTest::qWaitFor([&done] { return done.has_value(); }, 60000))
        return false;
    return *done && AuthStore::loggedIn();
}

} // namespace

// One backend serves the whole class, so what a test writes there is still present for the later
// ones. The sign-in is not shared: init and cleanup run around each test function, and around each
// row of a data-driven one, so a test that needs a member has to call signIn itself.
class AccountPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }

    void profileRows_data();
    void profileRows();
    void profileWithoutLogin();
    void profileSignedIn();
    void adminLog_data();
    void adminLog();
    void logEntryText();
    void settingsClearReturnsToLogin();
    void settingsClearOutsideAStack();
    void notificationSwitchIsKept();

private:
    // Stays null when KL_SERVER_BIN is unset. Tests that talk to the backend must check it first
    // and skip; the others run without it.
    std::unique_ptr<StandIn> m_server;
};

void AccountPagesTest::initTestCase()
{
    initPageTest();
    if (!qEnvironmentVariableIsEmpty("KL_SERVER_BIN")) {
        m_server = std::make_unique<StandIn>();
        // The members are added before the server starts. These two additions are also the log
        // entries adminLog expects, so adding a member here changes its row count.
        QCOMPARE(m_server->addMember(u"boss"_s, kPassword, {}, true), QString());
        QCOMPARE(m_server->addMember(u"mimi"_s, kPassword), QString());
        QCOMPARE(m_server->start(), QString());
    }
}

// The values stand in the order of the key list in profileRows: account, nickname, title, role,
// coins, dried fish.
void AccountPagesTest::profileRows_data()
{
    QTest::addColumn<QByteArray>("account"); // empty: none at all
    QTest::addColumn<QStringList>("values");
    QTest::newRow("none") << QByteArray()
                          << QStringList { u"-"_s, u"-"_s, u"未佩戴"_s, u"player"_s, u"0"_s,
                                 u"0"_s };
    // Without "acc" the first row falls back to "account". The next data row has both keys, and
    // there "acc" wins.
    QTest::newRow("acc absent, account u7")
        << QByteArray(R"({"account":"u7"})")
        << QStringList { u"u7"_s, u"-"_s, u"未佩戴"_s, u"player"_s, u"0"_s, u"0"_s };
    // The coin value does not fit in 32 bits, and the negative fish count must be shown as it is.
    QTest::newRow("everything") << QByteArray(
        R"({"acc":"mimi","account":"other","nick":"咪咪","title":"喵王",)"
        R"("role":"admin","coin":1234567890123,"fish":-3})")
                                << QStringList { u"mimi"_s, u"咪咪"_s, u"喵王"_s, u"admin"_s,
                                       u"1234567890123"_s, u"-3"_s };
    // A key that is present but empty differs from a missing one: account, nickname and role stay
    // empty instead of becoming "-" or "player". The title is the exception and still reads 未佩戴.
    QTest::newRow("empty nick, title and role")
        << QByteArray(R"({"acc":"","nick":"","title":"","role":""})")
        << QStringList { u""_s, u""_s, u"未佩戴"_s, u""_s, u"0"_s, u"0"_s };
}

void AccountPagesTest::profileRows()
{
    QFETCH(QByteArray, account);
    QFETCH(QStringList, values);
    std::optional<Account> record;
    // The empty byte array stands for having no account record at all, which leaves the optional
    // unset; it is never parsed.
    if (!account.isEmpty()) {
        record = Account::fromJsonBytes(account);
        QVERIFY(record);
    }
    const auto rows = ProfilePage::accountRows(record);
    const QStringList keys { u"账号"_s, u"昵称"_s, u"头衔"_s, u"身份"_s, u"猫币"_s, u"小鱼干"_s };
    // A failed QCOMPARE returns from the test, so the loop cannot index past the end of either
    // list.
    QCOMPARE(rows.size(), keys.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].first, keys[i]);
        QCOMPARE(rows[i].second, values[i]);
    }
}

void AccountPagesTest::profileWithoutLogin()
{
    // No token: the refresh answers at once, so the rows stand above the button.
    std::unique_ptr<KlPage> page = routed(u"account.profile"_s);
    QVERIFY(qobject_cast<ProfilePage*>(page.get()));
    const QStringList setUp { u"账号=-"_s, u"昵称=-"_s, u"头衔=未佩戴"_s, u"身份=player"_s,
        u"猫币=0"_s, u"小鱼干=0"_s, u"[刷新资料]"_s };
    QCOMPARE(rowTexts(*page), setUp);

    // Each tap adds its own confirmation line at the end, while the six account rows are not added
    // a second time.
    QTest::mouseClick(buttonRow(*page, u"刷新资料"_s), Qt::LeftButton);
    QTest::mouseClick(buttonRow(*page, u"刷新资料"_s), Qt::LeftButton);
    QCOMPARE(rowTexts(*page), setUp + QStringList({ u"已刷新 ✓"_s, u"已刷新 ✓"_s }));
}

void AccountPagesTest::profileSignedIn()
{
    if (!m_server)
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    QVERIFY(signIn(m_server->base(), u"mimi"_s));
    std::unique_ptr<KlPage> page = routed(u"account.profile"_s);
    // With a token the answer comes later: the rows go below the button.
    QCOMPARE(rowTexts(*page), (QStringList { u"[刷新资料]"_s }));
    // Seven rows are the button plus the six account rows. The button keeps index 0, so the
    // account rows start at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 7, 20000);
    const QStringList texts = rowTexts(*page);
    QCOMPARE(texts.at(1), u"账号=mimi"_s);
    QCOMPARE(texts.at(2), u"昵称=mimi"_s);
    QCOMPARE(texts.at(3), u"头衔=未佩戴"_s);
    QCOMPARE(texts.at(4), u"身份=player"_s);
    page->show();
    QVERIFY(saveScreenshot(page.get(), u"pages-profile"_s));
}

void AccountPagesTest::adminLog_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // the start of the first paragraph
    // The stand-in logs each member it adds, so an administrator sees those entries.
    QTest::newRow("admin") << u"boss"_s << u"新增成员：boss（管理员）"_s;
    QTest::newRow("member") << u"mimi"_s << u"读取失败：只有管理员可以查看操作日志"_s;
}

void AccountPagesTest::adminLog()
{
    if (!m_server)
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QVERIFY(signIn(m_server->base(), name));
    std::unique_ptr<KlPage> page = routed(u"admin.log"_s);
    QVERIFY(qobject_cast<AdminLogPage*>(page.get()));
    // A refusal also arrives as a row, so this wait ends for the administrator and the member
    // alike.
    QTRY_VERIFY_WITH_TIMEOUT(!page->rows().isEmpty(), 20000);
    const QString first = rowTexts(*page).first();
    if (name == u"boss"_s) {
        // The count holds only while nothing else is logged. A test placed earlier that makes the
        // backend write a log entry would break it.
        QCOMPARE(page->rows().size(), 2); // boss and mimi were added
        // time, two blanks, the account; then the entry's text
        const QStringList lines = first.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(u"  console"_s), qPrintable(first));
        // All rows are joined before searching, so the check does not depend on which of the two
        // entries is listed first.
        QVERIFY2(rowTexts(*page).join(u'\n').contains(u"console\n"_s + expected),
            qPrintable(rowTexts(*page).join(u'\n')));
        QVERIFY(rowTexts(*page).join(u'\n').contains(u"console\n新增成员：mimi"_s));
    } else {
        QCOMPARE(first, expected);
        QCOMPARE(page->rows().size(), 1);
    }
    page->show();
    QVERIFY(saveScreenshot(page.get(), u"pages-adminlog-"_s + name));
}

void AccountPagesTest::logEntryText()
{
    // Runs the JSON through the same LogEntry parser each time, so these cases cover both the
    // parsing and the layout of the text.
    const auto entry = [](const char* json) {
        return Api::LogEntry::fromJson(QJsonDocument::fromJson(json).object());
    };
    // An empty text is replaced by the action; in the next case the text is present and the action
    // is not shown.
    QCOMPARE(AdminLogPage::entryText(
                 entry(R"({"time":"2026-11-13 08:00","acc":"admin","text":"","action":"ban"})")),
        u"2026-11-13 08:00  admin\nban"_s);
    QCOMPARE(
        AdminLogPage::entryText(entry(R"({"time":"t","acc":"a","text":"封禁 u7","action":"ban"})")),
        u"t  a\n封禁 u7"_s);
    // The numeric account becomes "7". The missing time leaves only the two blanks in front of it,
    // and with neither text nor action nothing follows the line break.
    QCOMPARE(AdminLogPage::entryText(entry(R"({"acc":7})")), u"  7\n"_s);
}

void AccountPagesTest::settingsClearReturnsToLogin()
{
    if (!m_server)
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    // Signing in has to come before the launch, because didFinishLaunching shows the login screen
    // when nobody is signed in.
    QVERIFY(signIn(m_server->base(), u"mimi"_s));
    auto delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunching();
    NavigationStack* stack = delegate->window()->navigationStack();
    QVERIFY(!qobject_cast<LoginViewController*>(stack->top()));

    std::unique_ptr<Screen> built = Pages::build(u"account.setting"_s, u"个人设置"_s);
    // The QPointer becomes null when the page is destroyed, which lets the test watch the old
    // stack go without touching a deleted page.
    QPointer<SettingsPage> settings = qobject_cast<SettingsPage*>(built.get());
    QVERIFY(settings);
    stack->push(built.release(), false);
    // The switch reads 开 only while the stored notification setting is on.
    // notificationSwitchIsKept turns it back on at its end for this reason too.
    QCOMPARE(rowTexts(*settings),
        (QStringList { u"[刷新我的资料]"_s, u"[清空本地缓存（重新登录）]"_s, u"[桌面通知：开]"_s,
            u"版本=1.0.0（原生）"_s, u"构建日期=2026.11.13"_s,
            u"这是星湾的 iOS 原生版：每一个界面都由原生界面工具绘制，不加载任何网页。"_s }));
    QTest::mouseClick(buttonRow(*settings, u"刷新我的资料"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*settings).last(), u"资料已刷新 ✓"_s, 20000);
    QVERIFY(saveScreenshot(delegate->window(), u"pages-settings"_s));

    RemoteMember copy(m_server->base()); // the same token, kept elsewhere
    // The token must be copied before the tap, since the tap empties the store. The copy then
    // shows whether the backend still accepts it.
    copy.setToken(AuthStore::token().value_or(QString()));
    QTest::mouseClick(buttonRow(*settings, u"清空本地缓存（重新登录）"_s), Qt::LeftButton);
    QCOMPARE(stack->screens().size(), 1);
    QVERIFY(qobject_cast<LoginViewController*>(stack->top()));
    // Polled, because the page need not be destroyed yet when the click on its own button returns.
    QTRY_VERIFY(!settings); // the old stack is gone
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    // The session has ended on the backend as well.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 20000);
    // Asked only after no request is in flight; otherwise this call could overtake the sign-out
    // and still be accepted.
    copy.call("GET", u"/api/me"_s);
    QCOMPARE(copy.lastStatus(), 401);

    // The next start shows the login screen too.
    delegate.reset();
    // Reads the store again, so the checks cover what was kept for the next start and not just the
    // values in memory.
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunching();
    QVERIFY(qobject_cast<LoginViewController*>(delegate->window()->navigationStack()->top()));
}

void AccountPagesTest::settingsClearOutsideAStack()
{
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi"})"));
    int made = 0;
    // The factory for the login screen counts its calls. This page stands alone without a
    // navigation stack, so the tap must clear the data yet never ask for a screen.
    SettingsPage page(u"个人设置"_s, u"账号 · 数据"_s, u"⚙️"_s, [&made]() -> Screen* {
        ++made;
        return nullptr;
    });
    page.resize(390, 844);
    page.show();
    QTest::mouseClick(buttonRow(page, u"清空本地缓存（重新登录）"_s), Qt::LeftButton);
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
    QCOMPARE(made, 0); // no stack, no login screen
    AuthStore::reloadForTesting();
    QVERIFY(!AuthStore::loggedIn());
    QVERIFY(!AuthStore::account());
}

// "桌面通知" starts on, follows each tap and is found as left by the next page.
void AccountPagesTest::notificationSwitchIsKept()
{
    // Removes any choice left by an earlier run, so that the first page shows the default.
    QSettings().remove(u"notifications/desktop"_s);
    auto makePage = [] {
        return std::make_unique<SettingsPage>(
            u"个人设置"_s, u"账号 · 数据"_s, u"⚙️"_s, []() -> Screen* { return nullptr; });
    };
    auto page = makePage();
    page->resize(390, 844);
    page->show();
    QAbstractButton* toggle = buttonRow(*page, u"桌面通知：开"_s);
    QVERIFY(toggle);
    QVERIFY(toggle->isChecked());
    QVERIFY(DesktopNotifier::enabled());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->text(), u"桌面通知：关"_s);
    QVERIFY(!toggle->isChecked());
    QVERIFY(!DesktopNotifier::enabled());

    // The new page is built before the assignment deletes the old one. toggle points into the old
    // page, so it must be looked up again before use.
    page = makePage();
    page->show();
    toggle = buttonRow(*page, u"桌面通知：关"_s);
    QVERIFY(toggle);
    QVERIFY(!toggle->isChecked());
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(toggle->text(), u"桌面通知：开"_s);
    QVERIFY(DesktopNotifier::enabled());
    // Checks the stored key itself: under another name, a choice already saved would no longer be
    // found.
    QCOMPARE(QSettings().value(u"notifications/desktop"_s), QVariant(true));
}

QTEST_MAIN(AccountPagesTest)
#include "tst_accountpages.moc"

/*
 * Drives the home screen inside a real navigation stack, with a local test server standing in for
 * the backend, and checks what it shows, where it places things and where its buttons lead. Each
 * case first prepares the stored sign-in and the server's reply, and only then calls showHome(),
 * because a signed-in home screen sends its refresh as it loads. Expected positions are worked out
 * from the stack's width and the font's metrics, and the expected menu comes from one table in
 * this file. init() and cleanup() give every data row its own server and a signed-out start.
 */
#include "apptestsupport.h"
#include "testserver.h"

#include <app/homeviewcontroller.h>
#include <app/loginviewcontroller.h>
#include <app/menuitem.h>
#include <app/pages.h>

#include <api/api.h>
#include <ui/alert.h>
#include <ui/fonts.h>
#include <ui/klbutton.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>

#include <QAbstractButton>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Caches the account given as JSON text ("" caches nothing), exactly as stored bytes.
void cacheAccount(const QByteArray& json)
{
    // Empty input writes no key at all, so the "nothing cached" row tests a missing value rather
    // than an empty one.
    if (!json.isEmpty())
        QSettings().setValue(u"kl.account"_s, json);
    // The bytes went straight into the settings, past AuthStore, so it has to read them again
    // before a screen asks for the account.
    AuthStore::reloadForTesting();
}

// The home menu as the member sees it, in button order: icon, label, the key it opens.
struct Entry {
    const char16_t* icon;
    const char16_t* title;
    const char16_t* key;
};
// The position in this table is the button's position in the grid, three to a row: entry 10 sits
// in row 3, column 1. The rows of menuTapPushesRoutedPage_data() and the entry 27 tapped in
// logoutConfirm() are such positions, so reordering the menu means changing those numbers too.
const Entry kMenu[] = {
    { u"🎮", u"棋类训练", u"play.chess" },
    { u"🏆", u"连胜排行", u"social.rank" },
    { u"📅", u"赛季进阶赛", u"play.season-race" },
    { u"💬", u"聊天室", u"social.chat" },
    { u"👥", u"好友系统", u"social.friends" },
    { u"✉️", u"私聊", u"social.dm" },
    { u"🏠", u"用户小主页", u"account.profile" },
    { u"📝", u"留言板", u"social.board" },
    { u"🟢", u"在线列表", u"social.online-list" },
    { u"🌟", u"赛季页", u"play.season" },
    { u"📀", u"充值猫币", u"account.recharge" },
    { u"📈", u"累充等级", u"account.recharge-lv" },
    { u"🔮", u"今日运势", u"social.fortune" },
    { u"🛍", u"商城", u"account.shop" },
    { u"🧰", u"实用工具", u"tools.tools" },
    { u"💳", u"星湾会员", u"account.member" },
    { u"🧬", u"越狱定制", u"admin.customize" },
    { u"🧩", u"巨魔商店", u"admin.trollstore" },
    { u"📱", u"手机下载", u"tools.download" },
    { u"🔑", u"兑换中心", u"account.redeem" },
    { u"🐟", u"兑换小鱼干", u"account.fish" },
    { u"🍖", u"投喂小猫", u"account.feed" },
    { u"📋", u"记录页", u"admin.log" },
    { u"📖", u"网站故事", u"social.story" },
    { u"🌐", u"网络加速", u"tools.network" },
    { u"🛡", u"病毒检测", u"tools.security" },
    { u"⚙️", u"个人设置", u"account.setting" },
    { u"📜", u"协议中心", u"account.terms" },
    { u"📚", u"新手教程", u"social.tutorial" },
    { u"📞", u"联系我们", u"social.contact" },
};

// Gives nullptr when there is no alert or it is hidden, so a caller can use it both to find a
// button and to wait until the alert has gone, whether closing hides the alert or deletes it.
QAbstractButton* alertButton(QWidget* window, const QString& text)
{
    auto* alert = window->findChild<Alert*>();
    return alert && alert->isVisible() ? alert->button(text) : nullptr;
}

} // namespace

// Qt Test runs a function with a _data partner once per row, and init() and cleanup() surround
// every row, so nothing signed in or recorded by one row reaches the next.
class HomeTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initAppTest(); }
    void init();
    void cleanup();

    void profile_data();
    void profile();
    void refreshOnLoad();
    void nameAndBadgeWidths_data();
    void nameAndBadgeWidths();
    void grid_data();
    void grid();
    void menuEntries();
    void menuTapPushesRoutedPage_data();
    void menuTapPushesRoutedPage();
    void logoutCancel();
    void logoutConfirm();
    void headerStaysOnTop();

private:
    HomeViewController* showHome(
        int width = MainWindow::kDefaultWidth, int height = MainWindow::kDefaultHeight);

    // Owned here so that cleanup() can destroy the screens at a chosen moment, before the server
    // they talk to.
    std::unique_ptr<NavigationStack> m_stack;
    std::unique_ptr<TestServer> m_backend;
};

void HomeTest::init()
{
    signOutForTest();
    m_backend = std::make_unique<TestServer>();
    QVERIFY(m_backend->listen());
    // The address belongs to the server just started, so it is set anew each time, before any
    // screen can send a request.
    Api::setBaseForTesting(m_backend->base());
}

void HomeTest::cleanup()
{
    // The screens go first: while they live they may still have a request under way to the server
    // that the next line destroys.
    m_stack.reset();
    m_backend.reset();
    signOutForTest();
}

HomeViewController* HomeTest::showHome(int width, int height)
{
    // A stack of the given size: the window keeps it at phone width at most, but the home
    // screen lays itself out for any width it is given.
    m_stack = std::make_unique<NavigationStack>();
    m_stack->resize(width, height);
    auto* home = new HomeViewController;
    m_stack->setScreens({ home }, false);
    m_stack->show();
    // QVERIFY returns without a value and so cannot stand in a function that returns a pointer.
    // The nullptr makes the caller's own QVERIFY(home) fail instead.
    if (!QTest::qWaitForWindowExposed(m_stack.get()))
        return nullptr;
    // Lays out now, so that callers can read geometry at once instead of waiting for the event
    // loop.
    home->layoutIfNeeded();
    return home;
}

void HomeTest::profile_data()
{
    // The name is the nick, or the account name when the nick is empty or absent, or a fixed text
    // when there is neither. The short id is the account name with "@" before it, and stays empty
    // without an account. The third statistic is "0" in every row.
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("shortId");
    QTest::addColumn<QStringList>("stats");
    QTest::addColumn<QString>("id");

    const QStringList zeros { u"0"_s, u"0"_s, u"0"_s };
    QTest::newRow("nothing cached")
        << QByteArray() << u"本地用户"_s << u"玩家"_s << QString() << zeros << u"--------"_s;
    // The coin is a string instead of a number, and that discards the whole account: even the
    // valid "mimi" is not shown.
    QTest::newRow("unreadable cache")
        << QByteArray(R"({"acc":"mimi","coin":"12"})") << u"本地用户"_s << u"玩家"_s << QString()
        << zeros << u"--------"_s;
    QTest::newRow("not json") << QByteArray("garbage{") << u"本地用户"_s << u"玩家"_s << QString()
                              << zeros << u"--------"_s;
    QTest::newRow("empty nick, acc") << QByteArray(R"({"acc":"mimi","nick":""})") << u"mimi"_s
                                     << u"玩家"_s << u"@mimi"_s << zeros << u"mimi"_s;
    QTest::newRow("account key only") << QByteArray(R"({"account":"tom"})") << u"tom"_s << u"玩家"_s
                                      << u"@tom"_s << zeros << u"tom"_s;
    // "account" counts only when "acc" is absent. An "acc" that is present but empty gives the
    // same screen as no account at all.
    QTest::newRow("empty acc does not fall through")
        << QByteArray(R"({"acc":"","account":"tom"})") << u"本地用户"_s << u"玩家"_s << QString()
        << zeros << u"--------"_s;
    QTest::newRow("nick, title, coin without fish")
        << QByteArray(R"({"acc":"orange","nick":"小橘","title":"猫王","coin":12})") << u"小橘"_s
        << u"猫王"_s << u"@orange"_s << QStringList { u"12"_s, u"0"_s, u"0"_s } << u"orange"_s;
    QTest::newRow("empty title") << QByteArray(R"({"acc":"a","title":"","fish":3})") << u"a"_s
                                 << u"玩家"_s << u"@a"_s << QStringList { u"0"_s, u"3"_s, u"0"_s }
                                 << u"a"_s;
    // These are the two ends of the signed 64-bit range. Passing through a double would turn
    // 9223372036854775807 into 9223372036854775808, so the coin value shows any such detour.
    QTest::newRow("64-bit balances exact")
        << QByteArray(R"({"acc":"rich","coin":9223372036854775807,"fish":-9223372036854775808})")
        << u"rich"_s << u"玩家"_s << u"@rich"_s
        << QStringList { u"9223372036854775807"_s, u"-9223372036854775808"_s, u"0"_s } << u"rich"_s;
    QTest::newRow("markup stays text") << QByteArray(R"({"acc":"x","nick":"<b>猫</b>"})")
                                       << u"<b>猫</b>"_s << u"玩家"_s << u"@x"_s << zeros << u"x"_s;
}

void HomeTest::profile()
{
    QFETCH(QByteArray, cached);
    QFETCH(QString, name);
    QFETCH(QString, badge);
    QFETCH(QString, shortId);
    QFETCH(QStringList, stats);
    QFETCH(QString, id);

    cacheAccount(cached);
    HomeViewController* home = showHome();
    QVERIFY(home);
    QCOMPARE(home->welcome()->text(), u"欢迎回来，"_s + name);
    QCOMPARE(home->nick()->text(), name);
    // The text comparison alone would not notice rendered markup, since QLabel::text() returns the
    // source string either way. The format is what keeps "<b>" visible as typed.
    QCOMPARE(home->nick()->textFormat(), Qt::PlainText);
    QCOMPARE(home->badge()->text(), badge);
    QCOMPARE(home->shortId()->text(), shortId);
    QStringList shown;
    for (QLabel* value : home->statValues())
        shown << value->text();
    QCOMPARE(shown, stats);
    QCOMPARE(home->idValue()->text(), id);
    // Without a token nothing is asked of the backend.
    QCOMPARE(m_backend->requests().size(), 0);
    // The row is recognised by its tag, so renaming it in profile_data() drops the screenshot
    // without any failure.
    if (QByteArray(QTest::currentDataTag()) == "nick, title, coin without fish")
        QVERIFY(saveScreenshot(m_stack.get(), u"app-home"_s));
}

void HomeTest::refreshOnLoad()
{
    AuthStore::setToken(u"tok-home"_s);
    AuthStore::setAccount(
        Account::fromJson(QJsonDocument::fromJson(R"({"acc":"mimi","coin":1})").object()));
    // Set before the screen exists, because the refresh goes out when it loads.
    m_backend->setReply(R"({"ok":true,"account":{"acc":"mimi","nick":"咪咪","coin":99,"fish":5}})");
    HomeViewController* home = showHome();
    QVERIFY(home);
    // Filled from the cache first, then once more from the refresh.
    QTRY_COMPARE_WITH_TIMEOUT(home->statValues().at(0)->text(), u"99"_s, 10000);
    // Only the coin is waited for. The nick and the fish come in the same reply and must already
    // be on screen once the coin is.
    QCOMPARE(home->nick()->text(), u"咪咪"_s);
    QCOMPARE(home->statValues().at(1)->text(), u"5"_s);
    QCOMPARE(m_backend->requests().size(), 1);
    QCOMPARE(m_backend->requests().first().target, QByteArray("/api/me"));
}

void HomeTest::nameAndBadgeWidths_data()
{
    // The name may take K - 200 pixels, where K is the width less 32: 158 at width 390 and 768 at
    // width 1000. That is why the same long name is cut in one row and whole in another.
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("nameCut");
    QTest::addColumn<bool>("badgeAtMinimum");
    QTest::newRow("short name, one-glyph title") << 390 << u"A"_s << u"王"_s << false << true;
    QTest::newRow("long name cut to K - 200")
        << 390 << u"一个名字非常非常非常长的小猫咪"_s << u"玩家"_s << true << true;
    QTest::newRow("long title") << 390 << u"咪咪"_s << u"星湾最最最厉害的猫王"_s << false << false;
    QTest::newRow("wide screen keeps the long name")
        << 1000 << u"一个名字非常非常非常长的小猫咪"_s << u"玩家"_s << false << true;
}

void HomeTest::nameAndBadgeWidths()
{
    QFETCH(int, width);
    QFETCH(QString, nick);
    QFETCH(QString, title);
    QFETCH(bool, nameCut);
    QFETCH(bool, badgeAtMinimum);

    QJsonObject account { { u"acc"_s, u"x"_s }, { u"nick"_s, nick }, { u"title"_s, title } };
    AuthStore::setAccount(Account::fromJson(account));
    HomeViewController* home = showHome(width);
    QVERIFY(home);
    const int k = width - 32;
    const int textWidth = QFontMetrics(systemFont(23, QFont::Bold)).horizontalAdvance(nick);
    const int n = nameCut ? k - 200 : textWidth;
    // Checks the row's claim against the font in use. With a font of other widths the row fails
    // here, rather than quietly testing the other case.
    QCOMPARE(nameCut, textWidth > k - 200);
    // The label is 2 pixels wider than the name's measure. The badge below is placed from n
    // itself, so 8 pixels remain between the label's edge and the badge; for a cut name at width
    // 390, n is 158 and the badge starts at 264.
    QCOMPARE(home->nick()->geometry(), QRect(96, 20, n + 2, 30));

    const int badgeText = QFontMetrics(systemFont(11, QFont::Bold)).horizontalAdvance(title);
    const int badgeWidth = badgeAtMinimum ? 44 : badgeText + 18;
    // The badge is its text plus 18 pixels but at least 44, so the minimum applies to titles up to
    // 26 pixels wide.
    QCOMPARE(badgeAtMinimum, badgeText + 18 <= 44);
    // The badge follows the name's width.
    QCOMPARE(home->badgeCard()->geometry(), QRect(96 + n + 10, 25, badgeWidth, 22));
}

void HomeTest::grid_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bottomInset");
    QTest::newRow("phone") << 390 << 844 << 0;
    QTest::newRow("phone with insets") << 390 << 844 << 34;
    QTest::newRow("narrow") << 320 << 640 << 0;
    QTest::newRow("taller than the content") << 600 << 2000 << 0;
}

void HomeTest::grid()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bottomInset);
    HomeViewController* home = showHome(width, height);
    QVERIFY(home);
    home->setSafeAreaInsets(QMargins(0, 20, 0, bottomInset));
    // The new insets move everything below them, so the layout has to run again before any
    // geometry is read.
    home->layoutIfNeeded();

    QCOMPARE(home->sectionBadge()->text(), u"30 项"_s);
    const int k = width - 32;
    const int y = 20 + 90 + 300; // bottom of the profile card
    // Ten rows of 60 pixels, each a 50-pixel button and a 10-pixel gap, give the height of 600.
    QCOMPARE(home->grid()->geometry(), QRect(16, y + 58, k, 600));

    const QList<KlButton*> buttons = home->gridButtons();
    QCOMPARE(buttons.size(), 30);
    // Two gaps of 10 come off before the division, which rounds down: at width 390, k is 358 and m
    // is 112, leaving 2 pixels unused at the right edge.
    const int m = (k - 20) / 3;
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(),
            QString::fromUtf16(kMenu[i].icon) + u" "_s + QString::fromUtf16(kMenu[i].title));
        QCOMPARE(buttons[i]->geometry(), QRect((m + 10) * (i % 3), (i / 3) * 60, m, 50));
    }
    // The last entry is the third button of row 9.
    QCOMPARE(buttons[29]->geometry().topLeft(), QPoint(2 * (m + 10), 9 * 60));
    QCOMPARE(buttons[29]->text(), u"📞 联系我们"_s);

    // The content needs 1114 pixels without a bottom inset and 1148 with one of 34. A taller
    // screen stretches it, so the 2000-pixel row expects 2000.
    const int contentHeight = qMax(height, y + 58 + 600 + 26 + bottomInset + 20);
    QCOMPARE(home->content()->size(), QSize(width, contentHeight));
}

// The thirty entries, keys included: a key is invisible on its button, so a swap would
// otherwise only show as the wrong page.
void HomeTest::menuEntries()
{
    const QList<MenuItem>& menu = homeMenu();
    // Guards the loop, which indexes kMenu by the menu's size. The cast is there because QCOMPARE
    // wants the same type on both sides.
    QCOMPARE(menu.size(), qsizetype(std::size(kMenu)));
    for (qsizetype i = 0; i < menu.size(); ++i) {
        QCOMPARE(menu[i].icon, QString::fromUtf16(kMenu[i].icon));
        QCOMPARE(menu[i].title, QString::fromUtf16(kMenu[i].title));
        QCOMPARE(menu[i].key, QString::fromUtf16(kMenu[i].key));
    }
}

void HomeTest::menuTapPushesRoutedPage_data()
{
    QTest::addColumn<int>("index");
    // "棋类训练" opens the game chooser, not a routed page: app_chooser and app_menuwalk.
    QTest::newRow("星湾会员") << 15;
    QTest::newRow("充值猫币") << 10;
    QTest::newRow("联系我们") << 29;
    QTest::newRow("聊天室") << 3;
}

void HomeTest::menuTapPushesRoutedPage()
{
    QFETCH(int, index);
    HomeViewController* home = showHome();
    QVERIFY(home);
    const Entry& entry = kMenu[index];
    KlButton* button = home->gridButtons().at(index);
    // The lower rows start out of view, so the button is scrolled in before it is clicked.
    home->scroll()->ensureWidgetVisible(button);
    QTest::mouseClick(button, Qt::LeftButton);

    NavigationStack* stack = m_stack.get();
    // Checked without waiting: the page joins the stack during the click itself, and only the
    // slide takes time.
    QCOMPARE(stack->screens().size(), 2);
    QCOMPARE(stack->screens().first(), home);
    Screen* pushed = stack->top();
    // A second page built from the table's key and title serves as the model for the pushed one.
    // It never enters a stack, so the test owns it.
    const std::unique_ptr<Screen> expected
        = Pages::build(QString::fromUtf16(entry.key), QString::fromUtf16(entry.title));
    QCOMPARE(pushed->metaObject()->className(), expected->metaObject()->className());
    auto* pushedPage = qobject_cast<KlPage*>(pushed);
    auto* expectedPage = qobject_cast<KlPage*>(expected.get());
    // Either both are a KlPage or neither is. Without this check a pushed page of the wrong kind
    // would simply skip the header comparisons.
    QCOMPARE(bool(pushedPage), bool(expectedPage));
    if (pushedPage) {
        QCOMPARE(pushedPage->header()->titleLabel()->text(),
            expectedPage->header()->titleLabel()->text());
        QCOMPARE(pushedPage->header()->subtitleLabel()->text(),
            expectedPage->header()->subtitleLabel()->text());
        QCOMPARE(
            pushedPage->header()->iconLabel()->text(), expectedPage->header()->iconLabel()->text());
    }
    QTRY_VERIFY(!home->isVisible()); // the slide has ended
    if (index == 10)
        QVERIFY(saveScreenshot(m_stack.get(), u"app-info-recharge"_s));
}

void HomeTest::logoutCancel()
{
    AuthStore::setToken(u"tok-keep"_s);
    AuthStore::setAccount(Account::fromJson(QJsonObject { { u"acc"_s, u"mimi"_s } }));
    m_backend->setReply(R"({"ok":false,"msg":"稍后再试"})");
    HomeViewController* home = showHome();
    QVERIFY(home);
    // Waiting here fixes the count at one before the click, so the final check cannot mistake a
    // late refresh for a request caused by the alert.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000); // the load-time refresh

    QTest::mouseClick(home->logoutButton(), Qt::LeftButton);
    auto* alert = m_stack->findChild<Alert*>();
    QVERIFY(alert && alert->isVisible());
    QCOMPARE(alert->title(), u"退出登录"_s);
    QCOMPARE(alert->message(), u"退出后要重新登录才能用云端功能。"_s);
    QVERIFY(alertButton(m_stack.get(), u"退出"_s));
    QTest::mouseClick(alertButton(m_stack.get(), u"取消"_s), Qt::LeftButton);

    QTRY_VERIFY(!alertButton(m_stack.get(), u"取消"_s));
    QCOMPARE(m_stack->screens(), QList<Screen*> { home });
    // Drops what AuthStore holds in memory, so the checks below read what is really stored.
    AuthStore::reloadForTesting();
    QCOMPARE(AuthStore::token().value_or(QString()), u"tok-keep"_s);
    QVERIFY(AuthStore::account().has_value());
    // Signing out is local only; the backend was asked nothing more.
    QCOMPARE(m_backend->requests().size(), 1);
}

void HomeTest::logoutConfirm()
{
    AuthStore::setToken(u"tok-gone"_s);
    AuthStore::setAccount(Account::fromJson(QJsonObject { { u"acc"_s, u"mimi"_s } }));
    m_backend->setReply(R"({"ok":false,"msg":"稍后再试"})");
    HomeViewController* home = showHome();
    QVERIFY(home);
    // The refresh must have arrived first, since the logout request is looked up below as the
    // second one recorded.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 1, 10000);
    // A page on top does not keep the home screen alive after signing out.
    QTest::mouseClick(home->gridButtons().at(27), Qt::LeftButton);
    QCOMPARE(m_stack->screens().size(), 2);
    // Popped without animation, so the home screen is on top again for the next click.
    m_stack->pop(false);
    // A QPointer turns null when its object is destroyed, which lets the test see the home screen
    // go without touching a dangling pointer.
    QPointer<HomeViewController> guard(home);

    QTest::mouseClick(home->logoutButton(), Qt::LeftButton);
    QTest::mouseClick(alertButton(m_stack.get(), u"退出"_s), Qt::LeftButton);

    NavigationStack* stack = m_stack.get();
    QTRY_VERIFY(qobject_cast<LoginViewController*>(stack->top()));
    QCOMPARE(stack->screens().size(), 1);
    QTRY_VERIFY(!guard);
    QVERIFY(!AuthStore::loggedIn());
    AuthStore::reloadForTesting(); // as after a restart: both stores are empty
    QVERIFY(!AuthStore::token().has_value());
    QVERIFY(!AuthStore::account().has_value());
    QVERIFY(!QSettings().contains(u"kl.account"_s));
    // The backend is told to end the session, with the token the member had.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend->requests().size(), 2, 10000);
    const RecordedRequest& logout = m_backend->requests().at(1);
    QCOMPARE(logout.method, QByteArray("POST"));
    QCOMPARE(logout.target, QByteArray("/api/logout"));
    // The store is already empty at this point, so the request must have taken the token before it
    // was cleared.
    QCOMPARE(logout.header("Authorization"), QByteArray("Bearer tok-gone"));
    QCOMPARE(logout.body, QByteArray("{}"));
}

void HomeTest::headerStaysOnTop()
{
    HomeViewController* home = showHome();
    QVERIFY(home);
    QScrollBar* bar = home->scroll()->verticalScrollBar();
    // If everything fitted, there would be nothing to scroll and the position check below would
    // prove nothing.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // The button is 60 wide and ends 16 pixels short of the right edge, as 314 + 60 = 374. Its top
    // stays at 8 although the content is scrolled to the end.
    QCOMPARE(home->logoutButton()->geometry(), QRect(390 - 76, 8, 60, 30));
    // What a tap at the button's centre hits is the button itself, not the content below.
    const QPoint centre = home->logoutButton()->geometry().center();
    // childAt() returns the topmost visible child at the point, so content lying over the button
    // would be returned in its place.
    QWidget* hit = home->childAt(centre);
    QCOMPARE(hit, home->logoutButton());
    QTest::mouseClick(hit, Qt::LeftButton);
    QVERIFY(alertButton(m_stack.get(), u"取消"_s));
}

QTEST_MAIN(HomeTest)
#include "tst_home.moc"

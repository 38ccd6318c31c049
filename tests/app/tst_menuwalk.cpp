// The home screen's thirty entries, walked through real clicks: each opens a screen of its
// own (never the fallback, for the keys wired so far) and comes back with its back button.
#include "apptestsupport.h"
#include "testserver.h"

#include <app/appdelegate.h>
#include <app/homeviewcontroller.h>
#include <app/infotexts.h>
#include <app/menuitem.h>
#include <app/pages.h>

#include <api/api.h>

#include <online/chatroompage.h>

#include <ui/infopage.h>
#include <ui/klbutton.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The keys whose page is part of the app; the rest may still show the fallback page.
const QStringList& wiredKeys()
{
    // Holds 29 keys against the menu's 30 entries, so the walk still opens and closes an entry
    // missing here but neither checks it for the fallback nor takes its screenshot. A key belongs
    // here once its page exists; from then on, falling back is a failure.
    static const QStringList keys {
        // information pages
        u"account.recharge"_s,
        u"account.recharge-lv"_s,
        u"admin.customize"_s,
        u"admin.trollstore"_s,
        u"social.story"_s,
        u"account.terms"_s,
        u"social.tutorial"_s,
        u"social.contact"_s,
        // account, tools and toys
        u"account.profile"_s,
        u"account.setting"_s,
        u"admin.log"_s,
        u"tools.tools"_s,
        u"tools.network"_s,
        u"tools.security"_s,
        u"tools.download"_s,
        u"account.feed"_s,
        u"social.fortune"_s,
        // the chat room
        u"social.chat"_s,
        // social
        u"social.rank"_s,
        u"social.board"_s,
        u"social.online-list"_s,
        u"social.friends"_s,
        u"social.dm"_s,
        // economy
        u"account.shop"_s,
        u"account.redeem"_s,
        u"account.fish"_s,
        u"play.season-race"_s,
        u"play.season"_s,
        u"account.member"_s,
    };
    return keys;
}

// The fallback is an InfoPage like the real information pages, so the type alone cannot tell them
// apart; the lines are compared as well. A screen of another type makes the cast null and counts
// as not the fallback.
bool isFallback(Screen* screen)
{
    auto* info = qobject_cast<InfoPage*>(screen);
    return info && info->lines() == InfoTexts::fallback();
}

} // namespace

// Checks the menu in two ways: routes builds pages straight from their keys, without a window or a
// login, and everyEntryOpensAndReturns clicks through the signed-in app. Signing out before and
// after each test keeps a session from passing to the next.
class MenuWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initScreenWalkTest(); }
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }
    void routes_data();
    void routes();
    void everyEntryOpensAndReturns();
};

// Covers the wired keys except the eight information pages and the chat room, 20 rows in all. The
// chat room's type is checked in the walk instead.
void MenuWalkTest::routes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("header"); // title, subtitle, icon
    // The row is named after its key, so a failure names the menu entry. The UTF-8 bytes are a
    // temporary that lives to the end of the statement, long enough for the newRow call.
    const auto row = [](const char16_t* key, const char* page, QStringList header) {
        QTest::newRow(QString::fromUtf16(key).toUtf8().constData())
            << QString::fromUtf16(key) << QString::fromLatin1(page) << header;
    };
    row(u"account.profile", "ProfilePage", { u"用户小主页"_s, u"我的资料"_s, u"🏠"_s });
    row(u"account.setting", "SettingsPage", { u"个人设置"_s, u"账号 · 数据"_s, u"⚙️"_s });
    row(u"admin.log", "AdminLogPage", { u"记录页"_s, u"管理操作记录"_s, u"📋"_s });
    row(u"tools.tools", "ToolsPage", { u"实用工具"_s, u"设备 · 网络 · 安全"_s, u"🧰"_s });
    row(u"tools.network", "NetworkPage", { u"网络加速"_s, u"延迟测试"_s, u"🌐"_s });
    row(u"tools.security", "SecurityPage", { u"病毒检测"_s, u"本地 · 网络 · 完整性"_s, u"🛡"_s });
    row(u"tools.download", "DownloadPage", { u"手机下载"_s, u"下载地址"_s, u"📱"_s });
    row(u"account.feed", "FeedPage", { u"投喂小猫"_s, u"点一下摸猫猫"_s, u"🍖"_s });
    row(u"social.fortune", "FortunePage", { u"今日运势"_s, u"每天一签"_s, u"🔮"_s });
    row(u"social.rank", "RankPage", { u"连胜排行"_s, u"猫币 · 连胜 · 等级"_s, u"🏆"_s });
    row(u"social.board", "BoardPage", { u"留言板"_s, u"给猫猫们留言"_s, u"📝"_s });
    row(u"social.online-list", "OnlinePage", { u"在线列表"_s, u"当前在线玩家"_s, u"🟢"_s });
    row(u"social.friends", "FriendsPage", { u"好友系统"_s, u"添加和管理好友"_s, u"👥"_s });
    row(u"social.dm", "DMPage", { u"私聊"_s, u"和好友说悄悄话"_s, u"✉️"_s });
    row(u"account.shop", "ShopPage", { u"商城"_s, u"猫币兑换好物"_s, u"🛍"_s });
    row(u"account.redeem", "RedeemPage", { u"兑换中心"_s, u"输入卡密兑换"_s, u"🔑"_s });
    row(u"account.fish", "PointsPage", { u"兑换小鱼干"_s, u"签到 · 兑换"_s, u"🐟"_s });
    // Both season keys lead to the same class with the same icon, so only the title and subtitle
    // show that the right variant was built.
    row(u"play.season-race", "SeasonPage", { u"赛季进阶赛"_s, u"报名 · 冲段"_s, u"📅"_s });
    row(u"play.season", "SeasonPage", { u"赛季页"_s, u"赛季信息"_s, u"📅"_s });
    row(u"account.member", "MemberPage", { u"星湾会员"_s, u"会员权益"_s, u"💳"_s });
}

void MenuWalkTest::routes()
{
    QFETCH(QString, key);
    QFETCH(QString, page);
    QFETCH(QStringList, header);
    // The page shows its own header texts, whatever the menu calls it.
    std::unique_ptr<Screen> screen = Pages::build(key, u"menu title"_s);
    // The name comes from the meta-object, so a page class that lacks Q_OBJECT would report its
    // base class here and fail.
    QCOMPARE(QString::fromLatin1(screen->metaObject()->className()), page);
    auto* klPage = qobject_cast<KlPage*>(screen.get());
    QVERIFY(klPage);
    QCOMPARE(klPage->header()->titleLabel()->text(), header[0]);
    QCOMPARE(klPage->header()->subtitleLabel()->text(), header[1]);
    QCOMPARE(klPage->header()->iconLabel()->text(), header[2]);
    // Every call makes a new page.
    std::unique_ptr<Screen> again = Pages::build(key, u"menu title"_s);
    // The first page is still alive at this point, so two different addresses really mean two
    // objects.
    QVERIFY(again.get() != screen.get());
}

void MenuWalkTest::everyEntryOpensAndReturns()
{
    // A local object, so the app is torn down when the function returns, also after a failed
    // check, and before cleanup signs out.
    SignedInHome app;
    QVERIFY(app.start());
    HomeViewController* home = app.home;
    MainWindow* window = app.delegate.window();
    NavigationStack* stack = window->navigationStack();

    const QList<MenuItem>& menu = homeMenu();
    // Both counts are checked before the loop, which uses one index for the menu and the buttons:
    // button i must belong to menu entry i.
    QCOMPARE(menu.size(), 30);
    QCOMPARE(home->gridButtons().size(), 30);
    for (int i = 0; i < menu.size(); ++i) {
        const QString key = menu[i].key;
        KlButton* button = home->gridButtons().at(i);
        // The grid scrolls, so a button further down is brought into view before it is clicked.
        home->scroll()->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY2(stack->top() != home, qPrintable(key));
        Screen* page = stack->top();
        // Home stays underneath: opening pushes one page, and the way back relies on that.
        QCOMPARE(stack->screens().size(), 2);
        if (wiredKeys().contains(key))
            QVERIFY2(!isFallback(page), qPrintable(key));
        if (key == u"social.chat"_s)
            QVERIFY(qobject_cast<ChatRoomPage*>(page));
        // Waiting here keeps the screenshot from catching a page halfway in, and the back button
        // is clicked on a page at rest.
        QTRY_COMPARE(page->pos(), QPoint(0, 0)); // the slide has ended
        if (wiredKeys().contains(key))
            QVERIFY(saveScreenshot(window, u"app-walk-"_s + key));

        // Back through the page's own back button (every page drawn on the page builder has
        // one; screens with a header of their own are popped as their button does).
        if (auto* header = page->findChild<PageHeader*>())
            QTest::mouseClick(header->backButton(), Qt::LeftButton);
        else if (auto* chat = qobject_cast<ChatRoomPage*>(page))
            QTest::mouseClick(chat->backButton(), Qt::LeftButton);
        else
            stack->pop(true);
        // page may be deleted once it has left the stack, so nothing after this touches it. With
        // home alone on the stack, the next entry starts from the same state as the first.
        QTRY_COMPARE(stack->top(), home);
        QCOMPARE(stack->screens().size(), 1);
    }
}

QTEST_MAIN(MenuWalkTest)
#include "tst_menuwalk.moc"

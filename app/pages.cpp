/*
 * Turns a menu key into a new screen by scanning one static table of routes. A row carries either
 * a function that yields text lines, shown in a generic information page, or a function that
 * constructs a dedicated page from the row's header texts. Small factory templates adapt the page
 * classes to that one function signature, so adding a page normally means adding one row. A key
 * that matches no usable row ends in the fallback information page.
 */
#include "pages.h"

#include "infotexts.h"
#include "loginviewcontroller.h"

#include <pages/adminlogpage.h>
#include <pages/boardpage.h>
#include <pages/dmpage.h>
#include <pages/downloadpage.h>
#include <pages/feedpage.h>
#include <pages/fortunepage.h>
#include <pages/friendspage.h>
#include <pages/memberpage.h>
#include <pages/networkpage.h>
#include <pages/onlinepage.h>
#include <pages/pointspage.h>
#include <pages/profilepage.h>
#include <pages/rankpage.h>
#include <pages/redeempage.h>
#include <pages/seasonpage.h>
#include <pages/securitypage.h>
#include <pages/settingspage.h>
#include <pages/shoppage.h>
#include <pages/toolspage.h>

#include <online/chatroompage.h>

#include <ui/infopage.h>

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// The row factories below fill this aggregate by position, so a reordered or inserted field must
// be matched in both of them. They set at most one of the two function pointers.
struct Route {
    QString key;
    // Header texts of a page of its own; information pages show the caller's title instead.
    QString title;
    QString subtitle;
    QString icon;
    // An information page showing these lines.
    QStringList (*lines)() = nullptr;
    // A page of its own. Null while that page is not part of the app yet: the key then
    // gives the fallback page like any unknown key.
    Screen* (*page)(const Route& route) = nullptr;
};

// Omitting the last argument gives a row with both pointers null, which build() answers with the
// fallback page.
Route pageRoute(const char16_t* key, const char16_t* title, const char16_t* subtitle,
    const char16_t* icon, Screen* (*page)(const Route&) = nullptr)
{
    return { QString::fromUtf16(key), QString::fromUtf16(title), QString::fromUtf16(subtitle),
        QString::fromUtf16(icon), nullptr, page };
}

// Leaves the title empty because build() passes the caller's title to the information page.
Route infoRoute(
    const char16_t* key, const char16_t* subtitle, const char16_t* icon, QStringList (*lines)())
{
    return { QString::fromUtf16(key), {}, QString::fromUtf16(subtitle), QString::fromUtf16(icon),
        lines, nullptr };
}

// A community page with the route's header texts.
template <class Page> Screen* page(const Route& route)
{
    // Created without a parent; build() wraps the raw pointer in a unique_ptr at once.
    return new Page(route.title, route.subtitle, route.icon);
}

// The season page, for the race entry or the plain one.
template <bool race> Screen* seasonPage(const Route& route)
{
    // The flag is a template argument because a plain function pointer cannot carry a captured
    // value: seasonPage<true> and seasonPage<false> are two distinct functions.
    return new SeasonPage(route.title, route.subtitle, route.icon, race);
}

// The lambda is handed over uncalled, so no login screen exists until the settings page asks for
// one.
Screen* settingsPage(const Route& route)
{
    // After a sign-out the whole stack becomes a new login screen.
    return new SettingsPage(route.title, route.subtitle, route.icon,
        []() -> Screen* { return new LoginViewController; });
}

const QList<Route>& routes()
{
    // Rows are found by key, so their order is free. play.chess has no row, so build() gives the
    // fallback for it.
    static const QList<Route> table {
        // The chat room draws its own header.
        pageRoute(u"social.chat", u"", u"", u"",
            [](const Route&) -> Screen* { return new ChatRoomPage; }),
        pageRoute(u"social.rank", u"连胜排行", u"猫币 · 连胜 · 等级", u"🏆", &page<RankPage>),
        pageRoute(u"play.season-race", u"赛季进阶赛", u"报名 · 冲段", u"📅", &seasonPage<true>),
        pageRoute(u"play.season", u"赛季页", u"赛季信息", u"📅", &seasonPage<false>),
        pageRoute(u"social.friends", u"好友系统", u"添加和管理好友", u"👥", &page<FriendsPage>),
        pageRoute(u"social.dm", u"私聊", u"和好友说悄悄话", u"✉️", &page<DMPage>),
        pageRoute(u"account.profile", u"用户小主页", u"我的资料", u"🏠", &page<ProfilePage>),
        pageRoute(u"social.board", u"留言板", u"给猫猫们留言", u"📝", &page<BoardPage>),
        pageRoute(u"social.online-list", u"在线列表", u"当前在线玩家", u"🟢", &page<OnlinePage>),
        pageRoute(u"account.shop", u"商城", u"猫币兑换好物", u"🛍", &page<ShopPage>),
        pageRoute(u"account.redeem", u"兑换中心", u"输入卡密兑换", u"🔑", &page<RedeemPage>),
        pageRoute(u"account.fish", u"兑换小鱼干", u"签到 · 兑换", u"🐟", &page<PointsPage>),
        pageRoute(u"account.feed", u"投喂小猫", u"点一下摸猫猫", u"🍖", &page<FeedPage>),
        pageRoute(u"tools.tools", u"实用工具", u"设备 · 网络 · 安全", u"🧰", &page<ToolsPage>),
        pageRoute(u"tools.network", u"网络加速", u"延迟测试", u"🌐", &page<NetworkPage>),
        pageRoute(
            u"tools.security", u"病毒检测", u"本地 · 网络 · 完整性", u"🛡", &page<SecurityPage>),
        pageRoute(u"tools.download", u"手机下载", u"下载地址", u"📱", &page<DownloadPage>),
        pageRoute(u"account.setting", u"个人设置", u"账号 · 数据", u"⚙️", &settingsPage),
        pageRoute(u"admin.log", u"记录页", u"管理操作记录", u"📋", &page<AdminLogPage>),
        infoRoute(u"account.recharge", u"充值猫币", u"💰", &InfoTexts::recharge),
        infoRoute(u"account.recharge-lv", u"累充等级", u"📈", &InfoTexts::rechargeLevels),
        pageRoute(u"account.member", u"星湾会员", u"会员权益", u"💳", &page<MemberPage>),
        infoRoute(u"admin.customize", u"越狱定制", u"🧬", &InfoTexts::customize),
        infoRoute(u"admin.trollstore", u"巨魔商店", u"🧩", &InfoTexts::trollStore),
        pageRoute(u"social.fortune", u"今日运势", u"每天一签", u"🔮", &page<FortunePage>),
        infoRoute(u"social.story", u"网站故事", u"📖", &InfoTexts::story),
        infoRoute(u"account.terms", u"协议中心", u"📜", &InfoTexts::terms),
        infoRoute(u"social.tutorial", u"新手教程", u"📚", &InfoTexts::tutorial),
        infoRoute(u"social.contact", u"联系我们", u"📞", &InfoTexts::contact),
    };
    return table;
}

} // namespace

namespace Pages {

std::unique_ptr<Screen> build(const QString& key, const QString& title)
{
    // For example, "social.dm" passes the rows before it and stops at its own, whose page pointer
    // then constructs a DMPage.
    for (const Route& route : routes()) {
        if (route.key != key)
            continue;
        // The text function runs on each build. InfoPage takes the icon before the subtitle, the
        // reverse of the dedicated pages.
        if (route.lines)
            return std::make_unique<InfoPage>(title, route.icon, route.subtitle, route.lines());
        if (route.page)
            return std::unique_ptr<Screen>(route.page(route));
        // A matching row without either pointer ends the search, so a later duplicate key would
        // never be reached.
        break;
    }
    return std::make_unique<InfoPage>(title, u"🐾"_s, u"原生版"_s, InfoTexts::fallback());
}

} // namespace Pages

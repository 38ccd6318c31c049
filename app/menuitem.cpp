/*
 * Holds the fixed table behind the home screen's grid as one shared list, handed out by reference
 * so callers can index it repeatedly without copying. The key of a row is what page lookup
 * compares; the icon and title are display text.
 */
#include "menuitem.h"

using namespace Qt::StringLiterals;

// The list is built on the first call, which C++ makes thread-safe, and lives until the program
// exits, so references to it or its items can be kept.
const QList<MenuItem>& homeMenu()
{
    // The button at index i shows item i; the order is part of the home screen's look.
    static const QList<MenuItem> items {
        { u"🎮"_s, u"棋类训练"_s, u"play.chess"_s },
        { u"🏆"_s, u"连胜排行"_s, u"social.rank"_s },
        { u"📅"_s, u"赛季进阶赛"_s, u"play.season-race"_s },
        { u"💬"_s, u"聊天室"_s, u"social.chat"_s },
        { u"👥"_s, u"好友系统"_s, u"social.friends"_s },
        { u"✉️"_s, u"私聊"_s, u"social.dm"_s },
        { u"🏠"_s, u"用户小主页"_s, u"account.profile"_s },
        { u"📝"_s, u"留言板"_s, u"social.board"_s },
        { u"🟢"_s, u"在线列表"_s, u"social.online-list"_s },
        { u"🌟"_s, u"赛季页"_s, u"play.season"_s },
        { u"📀"_s, u"充值猫币"_s, u"account.recharge"_s },
        { u"📈"_s, u"累充等级"_s, u"account.recharge-lv"_s },
        { u"🔮"_s, u"今日运势"_s, u"social.fortune"_s },
        { u"🛍"_s, u"商城"_s, u"account.shop"_s },
        { u"🧰"_s, u"实用工具"_s, u"tools.tools"_s },
        { u"💳"_s, u"星湾会员"_s, u"account.member"_s },
        { u"🧬"_s, u"越狱定制"_s, u"admin.customize"_s },
        { u"🧩"_s, u"巨魔商店"_s, u"admin.trollstore"_s },
        { u"📱"_s, u"手机下载"_s, u"tools.download"_s },
        { u"🔑"_s, u"兑换中心"_s, u"account.redeem"_s },
        { u"🐟"_s, u"兑换小鱼干"_s, u"account.fish"_s },
        { u"🍖"_s, u"投喂小猫"_s, u"account.feed"_s },
        { u"📋"_s, u"记录页"_s, u"admin.log"_s },
        { u"📖"_s, u"网站故事"_s, u"social.story"_s },
        { u"🌐"_s, u"网络加速"_s, u"tools.network"_s },
        { u"🛡"_s, u"病毒检测"_s, u"tools.security"_s },
        { u"⚙️"_s, u"个人设置"_s, u"account.setting"_s },
        { u"📜"_s, u"协议中心"_s, u"account.terms"_s },
        { u"📚"_s, u"新手教程"_s, u"social.tutorial"_s },
        { u"📞"_s, u"联系我们"_s, u"social.contact"_s },
    };
    // Index 0 is play.chess and index 29 is social.contact; inserting a row shifts the index of
    // every later one.
    return items;
}

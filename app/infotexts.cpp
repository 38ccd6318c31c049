/*
 * Builds the wording of the information pages as lists of entries, put together anew on each call
 * with no shared state. The order of the entries is the order on the page, and the kind of an
 * entry follows from its text alone, so a heading must keep its opening bracket as the first
 * character. Lines that belong together are joined by multiline() into one entry. Three values
 * come from build macros, and a build without one of them stops at the checks below.
 */
#include "infotexts.h"

using namespace Qt::StringLiterals;

#ifndef KL_TROLLSTORE_URL
#error "KL_TROLLSTORE_URL must be set by the build"
#endif
#ifndef KL_ADMIN_NAME
#error "KL_ADMIN_NAME must be set by the build"
#endif
#ifndef KL_CONTACT_EMAIL
#error "KL_CONTACT_EMAIL must be set by the build"
#endif

namespace {

// One entry shown as several lines.
QString multiline(const QStringList& lines) { return lines.join(u'\n'); }

} // namespace

namespace InfoTexts {

// The macros have to expand to narrow string literals; they are decoded as UTF-8, so names outside
// ASCII work.
QString trollStoreDownloadUrl() { return QString::fromUtf8(KL_TROLLSTORE_URL); }
QString adminName() { return QString::fromUtf8(KL_ADMIN_NAME); }
QString contactEmail() { return QString::fromUtf8(KL_CONTACT_EMAIL); }

// The rate and the price list are separate texts and nothing computes one from the other: at 100
// coins per yuan, 6 yuan gives 600. A change of the rate means editing each row.
QStringList recharge()
{
    return {
        u"【充值比例】"_s,
        u"1 元 = 100 猫币，充值后即时到账。"_s,
        QString(),
        u"【可选档位】"_s,
        multiline({
            u"6 元 / 600 猫币"_s,
            u"30 元 / 3000 猫币"_s,
            u"68 元 / 6800 猫币"_s,
            u"128 元 / 12800 猫币"_s,
            u"328 元 / 32800 猫币"_s,
            u"648 元 / 64800 猫币"_s,
        }),
        QString(),
        u"【说明】"_s,
        u"网页端和 Windows 端支持扫码充值；iOS 原生版先展示档位，支付通道接入后会直接跳转。充值问题联系管理员。"_s,
    };
}

// Thresholds and rewards are wording only. Each level is an entry of its own, unlike the joined
// price list in recharge().
QStringList rechargeLevels()
{
    return {
        u"【累充等级】"_s,
        u"累计充值金额决定等级，等级越高福利越多。"_s,
        QString(),
        u"Lv1 累充 10 元 · 每日签到 +10 猫币"_s,
        u"Lv2 累充 50 元 · 专属头衔「小富喵」"_s,
        u"Lv3 累充 200 元 · 商城 95 折"_s,
        u"Lv4 累充 500 元 · 专属头像框"_s,
        u"Lv5 累充 1000 元 · 会员月卡赠送"_s,
        QString(),
        u"等级在「个人设置」里可以查看当前进度。"_s,
    };
}

QStringList customize()
{
    return {
        u"【越狱定制是什么】"_s,
        u"给越狱设备（Dopamine / TrollStore）定制星湾 IPA：换图标、换内部背景、改标题和作者。"_s,
        QString(),
        u"【iOS 原生版怎么用】"_s,
        u"原生版本身已经是独立 App，不需要再定制 IPA。这个页面在 Windows 原生版里完成定制流程；手机上可以查看说明，或者去网页端上传图片下单。"_s,
        QString(),
        u"【注意】"_s,
        u"定制产物只用于个人设备，请勿分发。"_s,
    };
}

// The address is an entry by itself, with no words around it.
QStringList trollStore()
{
    return {
        u"【巨魔商店是什么】"_s,
        u"TrollStore 是永久安装未签名 IPA 的工具，不需要 Apple ID 签名。"_s,
        QString(),
        u"【适用条件】"_s,
        u"iOS 14.0 – 17.0（部分版本有内核漏洞支持），具体看设备型号和系统版本。"_s,
        // A fixed text: the page does not look up the device's real version.
        u"你的设备是 iOS 18.6.2，巨魔商店不支持，需要用 Sideloadly / AltStore 签名安装。"_s,
        QString(),
        u"【下载】"_s,
        trollStoreDownloadUrl(),
    };
}

QStringList story()
{
    return {
        u"【网站故事】"_s,
        u"星湾最初是一个给猫猫们交流的小站：聊天室、棋盘、岛屿和小游戏。后来搬到 Windows 原生客户端，所有页面离线可用，数据走星湾自己的后端。"_s,
        QString(),
        u"【现在】"_s,
        u"同一个账号可以在 Windows、网页和 iOS 原生版之间登录，猫币、头衔、聊天记录都存在云端。"_s,
    };
}

// The clause numbers are typed into the texts, so adding or removing a clause means renumbering
// those after it.
QStringList terms()
{
    return {
        u"【用户协议】"_s,
        u"1. 本应用仅供个人学习交流使用，禁止用于任何违法用途。"_s,
        u"2. 不得利用本应用传播违法、侵权或恶意内容。"_s,
        u"3. 账号仅限本人使用，禁止出售、出借或共享。"_s,
        u"4. 恶意攻击、刷屏、作弊等行为会被封禁账号。"_s,
        u"5. 因使用本应用产生的任何后果由使用者自行承担。"_s,
        QString(),
        u"【隐私说明】"_s,
        u"登录信息（账号、密码哈希）保存在星湾后端；设备指纹仅用于安全风控；不会出售或分享给第三方。"_s,
    };
}

// The second step spells out the order of choices in ChessTrainingPage (game, mode, level, side)
// and has to follow when that changes.
QStringList tutorial()
{
    return {
        u"【新手三步】"_s,
        u"1. 登录：用你的星湾账号登录，没有账号先在网页端注册。"_s,
        u"2. 棋盘：首页 → 棋类训练 → 选棋种 → 人机/双人/联机 → 难度 → 先手 → 开始。"_s,
        u"3. 资源：猫币用于商城，小鱼干用于兑换和喂猫；每日签到、赛季、任务都能拿。"_s,
        QString(),
        u"【常用入口】"_s,
        multiline({
            u"· 聊天室：全站聊天，支持自动刷新"_s,
            u"· 排行榜：猫币/连胜/等级"_s,
            u"· 喵喵岛屿：盖房子、放猫、攒资源"_s,
            u"· 商城：买头衔和道具"_s,
            u"· 赛季：报名比赛、领奖励"_s,
        }),
        QString(),
        u"【遇到问题】"_s,
        u"先在「个人设置 → 刷新资料」重试；仍然不行就联系管理员。"_s,
    };
}

// The name and the mail address are put in at run time from the build settings; the remaining
// entries are fixed.
QStringList contact()
{
    return {
        u"【联系我们】"_s,
        u"管理员："_s + adminName() + u"（admin）"_s,
        u"邮箱："_s + contactEmail(),
        u"QQ 群：见网页端「联系我们」页"_s,
        QString(),
        u"【反馈建议】"_s,
        u"App 内问题请附：设备型号、iOS 版本、复现步骤、截图。"_s,
    };
}

// One plain entry, so a page built from it is never blank.
QStringList fallback() { return { u"这个页面正在继续接入中。"_s }; }

}

/*
 * Checks which page Pages::build returns for a key and a title. infoPages() runs once per row of
 * infoPages_data() and compares the built page's header, text lines and row count with that row.
 * fallback() sends keys that must not open an information page and expects the same placeholder
 * content for each. freshScreenPerCall() builds the same key twice and expects separate objects.
 * Apart from a few values read from InfoTexts, the expected texts are spelled out here, so a
 * change of wording has to be made here as well.
 */
#include "apptestsupport.h"

#include <app/infotexts.h>
#include <app/pages.h>

#include <ui/infopage.h>
#include <ui/pageheader.h>

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test finds the private slots through the meta-object and pairs them by name: a slot ending in
// _data fills the table for the slot without that ending. Renaming one of a pair alone leaves the
// test without its rows.
class RouterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test and its data.
    void initTestCase() { initAppTest(); }
    void infoPages_data();
    void infoPages();
    void fallback_data();
    void fallback();
    void freshScreenPerCall();
};

void RouterTest::infoPages_data()
{
    // Each row below must stream its values in this column order and with exactly these types,
    // since Qt Test checks the type of each value as it is added.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QStringList>("lines");

    // One list entry is one line of the page, even when it holds line breaks: the six price steps
    // are a single entry, so this row expects 8 lines and 8 rows. Empty entries are the spacers
    // and count too.
    QTest::newRow("R1 recharge")
        << u"account.recharge"_s << u"充值猫币"_s << u"充值猫币"_s << u"💰"_s
        << QStringList {
               u"【充值比例】"_s,
               u"1 元 = 100 猫币，充值后即时到账。"_s,
               u""_s,
               u"【可选档位】"_s,
               u"6 元 / 600 猫币\n30 元 / 3000 猫币\n68 元 / 6800 猫币\n"
               u"128 元 / 12800 猫币\n328 元 / 32800 猫币\n648 元 / 64800 猫币"_s,
               u""_s,
               u"【说明】"_s,
               u"网页端和 Windows 端支持扫码充值；iOS 原生版先展示档位，支付通道接入后会直接跳转。充值问题联系管理员。"_s,
           };
    // Here each level is an entry of its own, unlike the price steps above, which makes 10 lines.
    QTest::newRow("R2 recharge levels")
        << u"account.recharge-lv"_s << u"累充等级"_s << u"累充等级"_s << u"📈"_s
        << QStringList {
               u"【累充等级】"_s,
               u"累计充值金额决定等级，等级越高福利越多。"_s,
               u""_s,
               u"Lv1 累充 10 元 · 每日签到 +10 猫币"_s,
               u"Lv2 累充 50 元 · 专属头衔「小富喵」"_s,
               u"Lv3 累充 200 元 · 商城 95 折"_s,
               u"Lv4 累充 500 元 · 专属头像框"_s,
               u"Lv5 累充 1000 元 · 会员月卡赠送"_s,
               u""_s,
               u"等级在「个人设置」里可以查看当前进度。"_s,
           };
    QTest::newRow("R3 customize")
        << u"admin.customize"_s << u"越狱定制"_s << u"越狱定制"_s << u"🧬"_s
        << QStringList {
               u"【越狱定制是什么】"_s,
               u"给越狱设备（Dopamine / TrollStore）定制星湾 IPA：换图标、换内部背景、改标题和作者。"_s,
               u""_s,
               u"【iOS 原生版怎么用】"_s,
               u"原生版本身已经是独立 App，不需要再定制 IPA。这个页面在 Windows 原生版里完成定制流程；手机上可以查看说明，或者去网页端上传图片下单。"_s,
               u""_s,
               u"【注意】"_s,
               u"定制产物只用于个人设备，请勿分发。"_s,
           };
    // The last line is read from InfoTexts, so this row checks where the link stands in the text
    // and not its value.
    QTest::newRow("R4 trollstore")
        << u"admin.trollstore"_s << u"巨魔商店"_s << u"巨魔商店"_s << u"🧩"_s
        << QStringList {
               u"【巨魔商店是什么】"_s,
               u"TrollStore 是永久安装未签名 IPA 的工具，不需要 Apple ID 签名。"_s,
               u""_s,
               u"【适用条件】"_s,
               u"iOS 14.0 – 17.0（部分版本有内核漏洞支持），具体看设备型号和系统版本。"_s,
               u"你的设备是 iOS 18.6.2，巨魔商店不支持，需要用 Sideloadly / AltStore 签名安装。"_s,
               u""_s,
               u"【下载】"_s,
               InfoTexts::trollStoreDownloadUrl(),
           };
    QTest::newRow("R5 story")
        << u"social.story"_s << u"网站故事"_s << u"网站故事"_s << u"📖"_s
        << QStringList {
               u"【网站故事】"_s,
               u"星湾最初是一个给猫猫们交流的小站：聊天室、棋盘、岛屿和小游戏。后来搬到 Windows 原生客户端，所有页面离线可用，数据走星湾自己的后端。"_s,
               u""_s,
               u"【现在】"_s,
               u"同一个账号可以在 Windows、网页和 iOS 原生版之间登录，猫币、头衔、聊天记录都存在云端。"_s,
           };
    QTest::newRow("R6 terms")
        << u"account.terms"_s << u"协议中心"_s << u"协议中心"_s << u"📜"_s
        << QStringList {
               u"【用户协议】"_s,
               u"1. 本应用仅供个人学习交流使用，禁止用于任何违法用途。"_s,
               u"2. 不得利用本应用传播违法、侵权或恶意内容。"_s,
               u"3. 账号仅限本人使用，禁止出售、出借或共享。"_s,
               u"4. 恶意攻击、刷屏、作弊等行为会被封禁账号。"_s,
               u"5. 因使用本应用产生的任何后果由使用者自行承担。"_s,
               u""_s,
               u"【隐私说明】"_s,
               u"登录信息（账号、密码哈希）保存在星湾后端；设备指纹仅用于安全风控；不会出售或分享给第三方。"_s,
           };
    // Adjacent literals without a comma join into one entry, so the five shortcuts form one line
    // and the page has 10. A comma between them would change the expected count.
    QTest::newRow("R7 tutorial")
        << u"social.tutorial"_s << u"新手教程"_s << u"新手教程"_s << u"📚"_s
        << QStringList {
               u"【新手三步】"_s,
               u"1. 登录：用你的星湾账号登录，没有账号先在网页端注册。"_s,
               u"2. 棋盘：首页 → 棋类训练 → 选棋种 → 人机/双人/联机 → 难度 → 先手 → 开始。"_s,
               u"3. 资源：猫币用于商城，小鱼干用于兑换和喂猫；每日签到、赛季、任务都能拿。"_s,
               u""_s,
               u"【常用入口】"_s,
               u"· 聊天室：全站聊天，支持自动刷新\n· 排行榜：猫币/连胜/等级\n· "
               u"喵喵岛屿：盖房子、放猫、攒资源\n"
               u"· 商城：买头衔和道具\n· 赛季：报名比赛、领奖励"_s,
               u""_s,
               u"【遇到问题】"_s,
               u"先在「个人设置 → 刷新资料」重试；仍然不行就联系管理员。"_s,
           };
    // Two lines are put together at run time from InfoTexts; the labels around those values are
    // still compared literally.
    QTest::newRow("R8 contact") << u"social.contact"_s << u"联系我们"_s << u"联系我们"_s << u"📞"_s
                                << QStringList {
                                       u"【联系我们】"_s,
                                       u"管理员："_s + InfoTexts::adminName() + u"（admin）"_s,
                                       u"邮箱："_s + InfoTexts::contactEmail(),
                                       u"QQ 群：见网页端「联系我们」页"_s,
                                       u""_s,
                                       u"【反馈建议】"_s,
                                       u"App 内问题请附：设备型号、iOS 版本、复现步骤、截图。"_s,
                                   };
    // The title comes from the caller, not from the table.
    QTest::newRow("caller's title")
        << u"account.terms"_s << u"别的标题"_s << u"协议中心"_s << u"📜"_s << InfoTexts::terms();
}

void RouterTest::infoPages()
{
    // The names must match the column names in infoPages_data(), because values are looked up by
    // that string.
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, icon);
    QFETCH(QStringList, lines);

    // The caller owns the returned screen; `page` below is only a view of it and must not outlive
    // it.
    const std::unique_ptr<Screen> screen = Pages::build(key, title);
    auto* page = qobject_cast<InfoPage*>(screen.get());
    // QVERIFY returns from the test on failure, so a screen of another type, which makes the cast
    // null, never reaches the calls below.
    QVERIFY(page);
    QCOMPARE(page->header()->titleLabel()->text(), title);
    QCOMPARE(page->header()->subtitleLabel()->text(), subtitle);
    QCOMPARE(page->header()->iconLabel()->text(), icon);
    QCOMPARE(page->lines(), lines);
    // Shown one row per line (headings, paragraphs and blank spacers alike).
    page->resize(390, 844);
    // The page is never shown, so the layout is asked for directly and not left to a show event.
    page->layoutIfNeeded();
    QCOMPARE(page->rows().size(), lines.size());
}

void RouterTest::fallback_data()
{
    // The near misses show that a key must match exactly: no case folding and no trimming,
    // although "account.terms" itself opens a page in the table above.
    QTest::addColumn<QString>("key");
    QTest::newRow("unknown") << u"social.nothing"_s;
    QTest::newRow("case differs") << u"Social.chat"_s;
    QTest::newRow("upper-case info key") << u"ACCOUNT.TERMS"_s;
    QTest::newRow("trailing space") << u"account.terms "_s;
    QTest::newRow("empty") << QString();
    // A well-formed key that Pages::build has no page for: it gets the same placeholder as an
    // unknown one.
    QTest::newRow("handled by the home screen") << u"play.chess"_s;
    QTest::newRow("hostile text") << u"../../etc/passwd\n<b>x</b>'; DROP TABLE"_s;
}

void RouterTest::fallback()
{
    // Only the key varies. The title is fixed, which shows that the placeholder takes it from the
    // caller while subtitle, icon and text stay constant.
    QFETCH(QString, key);
    const std::unique_ptr<Screen> screen = Pages::build(key, u"某个入口"_s);
    auto* page = qobject_cast<InfoPage*>(screen.get());
    QVERIFY(page);
    QCOMPARE(page->header()->titleLabel()->text(), u"某个入口"_s);
    QCOMPARE(page->header()->subtitleLabel()->text(), u"原生版"_s);
    QCOMPARE(page->header()->iconLabel()->text(), u"🐾"_s);
    QCOMPARE(page->lines(), QStringList { u"这个页面正在继续接入中。"_s });
}

void RouterTest::freshScreenPerCall()
{
    // One key with a page and one without, so both outcomes are covered.
    for (const QString& key : { u"account.recharge"_s, u"no.such.key"_s }) {
        const std::unique_ptr<Screen> first = Pages::build(key, u"标题"_s);
        // Both screens are alive when compared. Had the first been destroyed already, the second
        // could have been given the same address.
        const std::unique_ptr<Screen> second = Pages::build(key, u"标题"_s);
        QVERIFY(first && second);
        QVERIFY(first.get() != second.get());
    }
}

// Supplies main() with the Qt application object that widgets need. The include after it brings in
// the moc output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RouterTest)
#include "tst_router.moc"

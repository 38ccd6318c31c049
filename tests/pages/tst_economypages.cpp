// The economy pages (shop, redeem codes, 小鱼干, season, membership) against the real backend
// stand-in with its demo data, and against a loopback server for the order of answers and
// for pages closed while their requests are in flight.
#include "pagetestsupport.h"
#include "routedpage.h"
#include "standin.h"
#include "testserver.h"

#include <app/homeviewcontroller.h>
#include <app/pages.h>
#include <pages/memberpage.h>
#include <pages/pointspage.h>
#include <pages/redeempage.h>
#include <pages/seasonpage.h>
#include <pages/shoppage.h>
#include <ui/alert.h>
#include <ui/theme.h>

#include <QHash>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Used both to create the members and to sign them in, so the two must stay the same. The
// non-ASCII letter, the spaces and the punctuation have to survive the trip to the backend.
const QString kPassword = u"猫 pass 1!"_s;

// Signs in through the real login call once per member; later calls put the same session
// back without hashing the password again.
bool signIn(const QString& base, const QString& name)
{
    struct Session {
        QString token;
        std::optional<Account> account;
    };
    // Static, so sessions last for the whole run. The account kept is the one from the first
    // login: signing in again puts back that old balance until something renews it.
    static QHash<QString, Session> sessions;
    Api::setBaseForTesting(base);
    // The address is part of the key, since a token from one server means nothing to another.
    const QString key = base + u' ' + name;
    if (const auto it = sessions.constFind(key); it != sessions.cend()) {
        AuthStore::setToken(it->token);
        AuthStore::setAccount(it->account);
        return true;
    }
    // Ties the login's answer to this call. If the wait below times out, the receiver is destroyed
    // on return and a late answer is dropped instead of writing to `done`, which is gone by then.
    QObject receiver;
    std::optional<bool> done;
    Api::login(&receiver, name, kPassword, [&](Api::Result<void> result) { done = result.ok(); });
    // Password hashing makes the answer take a moment, more so under sanitizers.
    if (!QTest::qWaitFor([&done] { return done.has_value(); }, 60000) || !*done)
        return false;
    // Reached only after a successful login, so a failed one is tried afresh next time.
    sessions.insert(key, { AuthStore::token().value_or(QString()), AuthStore::account() });
    return AuthStore::loggedIn();
}

// The alert on screen over `widget`'s window, or nullptr.
Alert* shownAlert(QWidget* widget)
{
    // Searches the whole window and not just the page. An alert that is closed but not yet
    // destroyed is hidden, and so is passed over.
    for (Alert* alert : widget->window()->findChildren<Alert*>()) {
        if (alert->isVisible())
            return alert;
    }
    return nullptr;
}

// Counts requests in the whole process, including those of pages already closed. Right after a
// click, before events are processed, it tells whether the click sent something.
bool settled() { return Api::requestsInFlightForTesting() == 0; }

// -1 stands for no account or no known balance, which keeps both apart from a real balance of 0.
qint64 cachedCoin() { return AuthStore::account() ? AuthStore::account()->coin.value_or(-1) : -1; }

QColor textColor(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }

const QStringList kSeasonBlock { u"赛季名称=第 1 赛季 · 星湾杯"_s, u"状态=进行中"_s,
    u"报名人数=2"_s, u"我的段位=暂无"_s };
const QStringList kMineBlock { u"我的报名=未报名"_s, u"我的积分=0"_s };

} // namespace

class EconomyPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before every data row, not just once per test function, so each row starts signed out
    // and has to sign in itself if it needs to.
    void init() { signOutForTest(); }
    void cleanup();

    void firstRows_data();
    void firstRows();
    void shopEmptyAndUnreachable_data();
    void shopEmptyAndUnreachable();
    void purchaseThroughAlerts();
    void pointsActions();
    void exchangeRefusedLocally_data();
    void exchangeRefusedLocally();
    void seasonActions();
    void redeemRefused_data();
    void redeemRefused();
    void redeemGains_data();
    void redeemGains();
    void redeemThenMembership();
    void memberRows_data();
    void memberRows();
    void memberSignedOut();
    void seasonBlocksInArrivalOrder_data();
    void seasonBlocksInArrivalOrder();
    void closedBeforeAnswer_data();
    void closedBeforeAnswer();
    void failureWithoutReason_data();
    void failureWithoutReason();

private:
    std::unique_ptr<StandIn> m_server; // demo data and the members of these tests
    std::unique_ptr<StandIn> m_bare; // nothing at all: no shop items, no season
    QString m_deadBase; // where a stand-in was and is no more
};

void EconomyPagesTest::initTestCase()
{
    initPageTest();
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    // The helpers return an error text, empty on success. Comparing it with an empty string puts
    // the reason into the test log if the setup fails.
    m_server = std::make_unique<StandIn>();
    QCOMPARE(m_server->seedDemo(), QString());
    for (const QString& name : { u"reader"_s, u"buyer"_s, u"saver"_s, u"racer"_s, u"redeemer"_s })
        QCOMPARE(m_server->addMember(name, kPassword), QString());
    // The two numbers are the coins and the membership days the code gives: 50 and 0 here, 0 and 7
    // for the next, and both for the last.
    QCOMPARE(m_server->addCode(u"ECON-COIN-50"_s, 50, 0), QString());
    QCOMPARE(m_server->addCode(u"ECON-DAYS-7"_s, 0, 7), QString());
    QCOMPARE(m_server->addCode(u"ECON-BOTH-1"_s, 50, 7), QString());
    QCOMPARE(m_server->start(), QString());

    m_bare = std::make_unique<StandIn>();
    QCOMPARE(m_bare->start(), QString());

    // Started only to obtain a real address. The object goes at the end of this function, and
    // connections to that address are then refused.
    StandIn gone;
    QCOMPARE(gone.start(), QString());
    m_deadBase = gone.base();
}

void EconomyPagesTest::cleanup()
{
    // No answer of one test may land in the next.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    // Comes after the wait, because a late answer may still write to the cached account and would
    // undo the signing out.
    signOutForTest();
}

// In the expected texts a button stands in square brackets, a key-value row is joined by "=", and
// a shop item reads name, description and price between bars.
void EconomyPagesTest::firstRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("rows");
    // A text field shows as an empty row; the redeem status line starts empty.
    QTest::newRow("shop") << u"account.shop"_s << false
                          << QStringList {
                                 u"见习猫师|头衔：刚入门的小猫，佩戴后显示在名字旁。|50 猫币"_s,
                                 u"五子棋大师|头衔：在联机对战里证明过自己。|300 猫币"_s,
                                 u"月下散步者|头衔：夜里总在星湾出没。|120 猫币"_s,
                                 u"小鱼罐头|给猫猫加餐，心情 +5。|20 猫币"_s,
                                 u"毛线球|猫猫最爱的玩具，可以叠加购买。|10 猫币"_s
                             };
    QTest::newRow("redeem") << u"account.redeem"_s << true
                            << QStringList { QString(), u"[立即兑换]"_s, QString() };
    // The first three rows are there from the start. The last two come from the backend, so they
    // are missing in the signed-out case below.
    QTest::newRow("points") << u"account.fish"_s << true
                            << QStringList { u"[每日签到]"_s, QString(), u"[兑换成猫币]"_s,
                                   u"当前小鱼干=0"_s, u"今日已签到=否"_s };
    // Signed out the backend refuses, and the page shows nothing for it.
    QTest::newRow("points signed out")
        << u"account.fish"_s << false
        << QStringList { u"[每日签到]"_s, QString(), u"[兑换成猫币]"_s };
    // The two season blocks may come in either order; they are checked apart below.
    QTest::newRow("season race") << u"play.season-race"_s << true
                                 << QStringList { u"[报名参赛]"_s, u"[领取奖励]"_s };
    QTest::newRow("season") << u"play.season"_s << true
                            << QStringList { u"[报名参赛]"_s, u"[领取奖励]"_s };
    // With a token the fresh record arrives after the text and the button.
    QTest::newRow("member")
        << u"account.member"_s << true
        << QStringList {
               u"会员权益：专属头衔、每日额外猫币、签到翻倍、专属客服、会员徽章。\n\n"
               u"开通方式：网页端「星湾会员」页扫码开通，开通后 iOS 端登录同一账号即可生效。"_s,
               u"[刷新会员状态]"_s, u"当前会员=未开通"_s, u"会员等级=player"_s
           };
}

void EconomyPagesTest::firstRows()
{
    QFETCH(QString, key);
    QFETCH(bool, signedIn);
    QFETCH(QStringList, rows);
    // Needed here as well as in signIn(), because the signed-out rows do not go through that
    // function.
    Api::setBaseForTesting(m_server->base());
    if (signedIn)
        QVERIFY(signIn(m_server->base(), u"reader"_s));
    std::unique_ptr<KlPage> page = routed(key);
    QVERIFY(page);
    // Waits for the requests and not for a number of rows: in the signed-out case the refusal adds
    // no row that could be waited for.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    QStringList texts = rowTexts(*page);
    if (key.startsWith(u"play.season"_s)) {
        // Both keys open the same page class with the same rows; only race() tells them apart.
        QCOMPARE(qobject_cast<SeasonPage*>(page.get())->race(), key == u"play.season-race"_s);
        // Rows 0 and 1 are the buttons and the rest are the two blocks. Either order of whole
        // blocks is accepted, but rows mixed between them fail.
        const QStringList blocks = texts.mid(2);
        QVERIFY2(blocks == kSeasonBlock + kMineBlock || blocks == kMineBlock + kSeasonBlock,
            qPrintable(blocks.join(u'\n')));
        // Leaves the two buttons, which is all the data table lists for the season pages.
        texts = texts.mid(0, 2);
    }
    QCOMPARE(texts, rows);
    // Spaces in the tag become hyphens, so "points signed out" is saved as
    // "pages-economy-points-signed-out".
    QVERIFY(saveScreenshot(page.get(),
        u"pages-economy-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
}

void EconomyPagesTest::shopEmptyAndUnreachable_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("row");
    QTest::newRow("no items") << true << u"商城暂时没有上架商品。"_s;
    // Qt's own text for a refused connection, loaded in Chinese as in the app.
    QTest::newRow("stand-in stopped") << false << u"网络错误：连接被拒绝"_s;
}

void EconomyPagesTest::shopEmptyAndUnreachable()
{
    QFETCH(bool, reachable);
    QFETCH(QString, row);
    // Nobody is signed in: the shop list is read without a token in both cases.
    Api::setBaseForTesting(reachable ? m_bare->base() : m_deadBase);
    std::unique_ptr<KlPage> page = routed(u"account.shop"_s);
    // Either outcome ends in exactly one row, so the first row to appear is also the last.
    QTRY_VERIFY_WITH_TIMEOUT(!page->rows().isEmpty(), 20000);
    QCOMPARE(rowTexts(*page), QStringList { row });
}

void EconomyPagesTest::purchaseThroughAlerts()
{
    QVERIFY(signIn(m_server->base(), u"buyer"_s));
    QCOMPARE(cachedCoin(), 100); // every member starts with 100 猫币
    std::unique_ptr<KlPage> page = routed(u"account.shop"_s);
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 5, 20000);
    // Looks the row up again on every call instead of holding on to a button across the purchases.
    const auto buyButton
        = [&page](int row) { return page->rows().at(row)->findChild<QAbstractButton*>(); };
    // Row 4 is the 毛线球 at 10 猫币, the cheapest item. The id read from the button has to belong to
    // the same item as the row.
    QCOMPARE(ShopPage::itemId(buyButton(4)), u"yarn"_s);

    // The confirmation comes first; "取消" sends nothing.
    QTest::mouseClick(buyButton(4), Qt::LeftButton);
    // No waiting here: the confirmation is made within the click itself, before a request is sent.
    Alert* confirm = shownAlert(page.get());
    QVERIFY(confirm);
    QCOMPARE(confirm->title(), u"确认购买"_s);
    QCOMPARE(confirm->message(), u"确定用猫币购买这件商品吗？"_s);
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-shop-confirm"_s));
    QTest::mouseClick(confirm->button(u"取消"_s), Qt::LeftButton);
    QVERIFY(!shownAlert(page.get()));
    QVERIFY(settled());

    // "购买": the result alert, then the balance reaches the cached account.
    QTest::mouseClick(buyButton(4), Qt::LeftButton);
    // The confirmation closes within this click. That matters for the wait that follows, which
    // would otherwise find the old alert and take it for the result.
    QTest::mouseClick(shownAlert(page.get())->button(u"购买"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownAlert(page.get()), 20000);
    Alert* result = shownAlert(page.get());
    QCOMPARE(result->title(), u"购买成功"_s);
    QCOMPARE(result->message(), u"商品已到账。"_s);
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-shop-bought"_s));
    QTest::mouseClick(result->button(u"好"_s), Qt::LeftButton);
    // 100 less 10 leaves 90. The new balance arrives with an account renewal after the purchase,
    // so it may come later than the alert.
    QTRY_COMPARE_WITH_TIMEOUT(cachedCoin(), 90, 20000);
    QCOMPARE(page->rows().size(), 5); // the list is not fetched again

    // Too dear: the backend's refusal in the result alert.
    QTest::mouseClick(buyButton(1), Qt::LeftButton);
    QTest::mouseClick(shownAlert(page.get())->button(u"购买"_s), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(shownAlert(page.get()), 20000);
    QCOMPARE(shownAlert(page.get())->title(), u"购买失败"_s);
    QCOMPARE(shownAlert(page.get())->message(), u"猫币不足"_s);
    QTest::mouseClick(shownAlert(page.get())->button(u"好"_s), Qt::LeftButton);
    // A refused purchase renews the account too, so the balance is compared only once that answer
    // is in.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    QCOMPARE(cachedCoin(), 90);
    page.reset();

    // A home screen built afterwards shows the new balance from the cached account at once,
    // before its own refresh has answered.
    HomeViewController home;
    home.resize(390, 844);
    home.show();
    home.loadViewIfNeeded();
    QCOMPARE(home.statValues().at(0)->text(), u"90"_s);
}

void EconomyPagesTest::pointsActions()
{
    QVERIFY(signIn(m_server->base(), u"saver"_s));
    std::unique_ptr<KlPage> page = routed(u"account.fish"_s);
    auto* points = qobject_cast<PointsPage*>(page.get());
    QVERIFY(points);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    // The hint only steers on-screen keyboards. Text set from code or pasted can still hold other
    // characters, which is why the amount is checked again on tapping.
    QCOMPARE(points->field()->inputMethodHints(), Qt::ImhDigitsOnly);
    // Starts from the rows shown at opening. Every action below must append exactly one row to
    // them and leave the earlier ones alone.
    QStringList expected = rowTexts(*page);
    const auto tap = [&page](const QString& title) {
        QTest::mouseClick(buttonRow(*page, title), Qt::LeftButton);
    };

    // Success, then the backend's refusal, then no backend at all.
    tap(u"每日签到"_s);
    expected << u"签到成功 ✓"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    tap(u"每日签到"_s);
    expected << u"今天已经签到过了，明天再来吧"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    // The daily sign-in gave 20 小鱼干. The page does not show the new amount, so it is read from the
    // renewed account.
    QTRY_COMPARE_WITH_TIMEOUT(AuthStore::account()->fish, std::optional<qint64>(20), 20000);

    // 20 小鱼干 make 2 猫币; "+20" is the same amount.
    points->field()->setText(u"+20"_s);
    tap(u"兑换成猫币"_s);
    expected << u"兑换成功 ✓"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    // Ten 小鱼干 make one 猫币, so 20 turn the balance of 100 into 102.
    QTRY_COMPARE_WITH_TIMEOUT(cachedCoin(), 102, 20000);
    // Needs no wait of its own, as both amounts come with the same account record.
    QCOMPARE(AuthStore::account()->fish, std::optional<qint64>(0));
    // A valid amount, so it passes the page's own check; the backend refuses it because nothing is
    // left.
    points->field()->setText(u"10"_s);
    tap(u"兑换成猫币"_s);
    expected << u"小鱼干不足"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    // The rows read at opening stay as they were.
    QCOMPARE(expected.at(3), u"当前小鱼干=0"_s);
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-points-actions"_s));

    // The account renewals of the earlier actions must finish against the living server before the
    // address changes.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    Api::setBaseForTesting(m_deadBase);
    tap(u"每日签到"_s);
    expected << u"网络错误：连接被拒绝"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    // The field still holds the 10 from the refused exchange, so the request is sent and fails on
    // the connection rather than on the amount.
    tap(u"兑换成猫币"_s);
    expected << u"网络错误：连接被拒绝"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
}

void EconomyPagesTest::exchangeRefusedLocally_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // Blanks are not trimmed here, unlike around a redeem code: " 10 " is refused although "10"
    // would be sent.
    QTest::newRow("blanks around") << u" 10 "_s;
    QTest::newRow("zero") << u"0"_s;
    QTest::newRow("negative") << u"-3"_s;
    QTest::newRow("letters") << u"12a"_s;
    // Full-width digits are digits to Unicode, but they are not accepted as an amount.
    QTest::newRow("full-width") << u"９０"_s;
    // One more than 9223372036854775807, the largest qint64, so it must be refused and not wrap
    // around to a negative amount.
    QTest::newRow("2^63") << u"9223372036854775808"_s;
}

void EconomyPagesTest::exchangeRefusedLocally()
{
    QFETCH(QString, text);
    QVERIFY(signIn(m_server->base(), u"reader"_s));
    std::unique_ptr<KlPage> page = routed(u"account.fish"_s);
    auto* points = qobject_cast<PointsPage*>(page.get());
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    // Counted after the opening requests have finished, so the one row added later can only come
    // from the tap.
    const int before = int(page->rows().size());
    points->field()->setText(text);
    QTest::mouseClick(buttonRow(*page, u"兑换成猫币"_s), Qt::LeftButton);
    QVERIFY(settled()); // nothing was sent
    QCOMPARE(page->rows().size(), before + 1);
    QCOMPARE(rowTexts(*page).last(), u"请输入要兑换的小鱼干数量。"_s);
    // The rejected text stays in the field for the user to correct.
    QCOMPARE(points->field()->text(), text);
}

void EconomyPagesTest::seasonActions()
{
    QVERIFY(signIn(m_server->base(), u"racer"_s));
    std::unique_ptr<KlPage> page = routed(u"play.season"_s);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    QStringList expected = rowTexts(*page);
    // Two buttons, four rows about the season and two about the member's own standing.
    QCOMPARE(expected.size(), 8);
    const auto tap = [&page](const QString& title) {
        QTest::mouseClick(buttonRow(*page, title), Qt::LeftButton);
    };
    tap(u"报名参赛"_s);
    expected << u"报名成功 ✓"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    tap(u"报名参赛"_s);
    expected << u"你已经报名了"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    tap(u"领取奖励"_s);
    // The demo season is still running, so the backend refuses the claim whether or not the member
    // has signed up.
    expected << u"赛季结束后才能领取奖励"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
    QVERIFY(expected.contains(u"报名人数=2"_s)); // the season rows are not read again
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-season-actions"_s));

    Api::setBaseForTesting(m_deadBase);
    tap(u"领取奖励"_s);
    expected << u"网络错误：连接被拒绝"_s;
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), expected, 20000);
}

// `sent` tells who refuses. The page turns away blank input itself, with a warning colour and no
// request; everything else goes to the backend, whose refusal is shown in the error colour.
void EconomyPagesTest::redeemRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("sent");
    QTest::newRow("empty") << QString() << u"先输入卡密"_s << false;
    QTest::newRow("blanks and a tab") << u"  \t "_s << u"先输入卡密"_s << false;
    QTest::newRow("line breaks and an ideographic space")
        << u"\n　\r\n"_s << u"先输入卡密"_s << false;
    // One character over the limit of 64. The page does not check the length, so the message is
    // the backend's.
    QTest::newRow("over-long") << QString(65, u'A') << u"兑换码不能超过 64 个字"_s << true;
    QTest::newRow("unknown") << u"NOPE-NOPE-1"_s << u"兑换码无效"_s << true;
}

void EconomyPagesTest::redeemRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, status);
    QFETCH(bool, sent);
    QVERIFY(signIn(m_server->base(), u"reader"_s));
    const qint64 coin = cachedCoin();
    std::unique_ptr<KlPage> page = routed(u"account.redeem"_s);
    auto* redeem = qobject_cast<RedeemPage*>(page.get());
    redeem->field()->setText(code);
    QTest::mouseClick(buttonRow(*page, u"立即兑换"_s), Qt::LeftButton);
    // Checked straight after the click, before events are processed: a request that was sent must
    // still be in flight, and blank input must have sent none.
    QCOMPARE(settled(), !sent);
    if (sent)
        QCOMPARE(redeem->result()->text(), u"正在兑换…"_s);
    // For blank input the text is already there and this returns at once. Otherwise it waits for
    // the progress text to be replaced.
    QTRY_COMPARE_WITH_TIMEOUT(redeem->result()->text(), status, 20000);
    QCOMPARE(textColor(redeem->result()), sent ? Theme::error() : Theme::warn());
    QCOMPARE(redeem->field()->text(), code); // nothing typed is lost
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    QCOMPARE(cachedCoin(), coin);
}

void EconomyPagesTest::redeemGains_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("coin") << QByteArray(R"({"coin":50,"days":0})") << u"兑换成功：+50 猫币"_s;
    QTest::newRow("days") << QByteArray(R"({"coin":0,"days":7})") << u"兑换成功：+7 天会员"_s;
    QTest::newRow("both") << QByteArray(R"({"coin":50,"days":7})")
                          << u"兑换成功：+50 猫币，+7 天会员"_s;
    QTest::newRow("numbers as texts")
        << QByteArray(R"({"coin":"5","days":"1"})") << u"兑换成功：+5 猫币，+1 天会员"_s;
    // A part of zero or less is left out of the text. With both left out only the bare success
    // message remains, and missing keys give the same.
    QTest::newRow("neither") << QByteArray(R"({"coin":0,"days":0})") << u"兑换成功"_s;
    QTest::newRow("negative") << QByteArray(R"({"coin":-5,"days":-1})") << u"兑换成功"_s;
    QTest::newRow("keys missing") << QByteArray("{}") << u"兑换成功"_s;
}

void EconomyPagesTest::redeemGains()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, text);
    QCOMPARE(RedeemPage::successText(
                 Api::Redemption::fromJson(QJsonDocument::fromJson(answer).object())),
        text);
}

void EconomyPagesTest::redeemThenMembership()
{
    QVERIFY(signIn(m_server->base(), u"redeemer"_s));
    std::unique_ptr<KlPage> page = routed(u"account.redeem"_s);
    auto* redeem = qobject_cast<RedeemPage*>(page.get());
    // Each expected status below differs from the one before it, so a wait cannot be satisfied by
    // text left over from the previous code.
    const auto redeemCode = [&](const QString& code) {
        redeem->field()->setText(code);
        QTest::mouseClick(buttonRow(*page, u"立即兑换"_s), Qt::LeftButton);
    };
    // Trimmed, and matched without regard to case.
    redeemCode(u" econ-coin-50\n"_s);
    QTRY_COMPARE_WITH_TIMEOUT(redeem->result()->text(), u"兑换成功：+50 猫币"_s, 20000);
    QCOMPARE(textColor(redeem->result()), Theme::good());
    // The 100 猫币 every member starts with plus 50 from the code.
    QTRY_COMPARE_WITH_TIMEOUT(cachedCoin(), 150, 20000);
    redeemCode(u"ECON-DAYS-7"_s);
    QTRY_COMPARE_WITH_TIMEOUT(redeem->result()->text(), u"兑换成功：+7 天会员"_s, 20000);
    // The role is not part of the redeem answer's text; it changes when the account is renewed
    // after the redemption.
    QTRY_COMPARE_WITH_TIMEOUT(AuthStore::account()->role, std::optional(u"member"_s), 20000);
    redeemCode(u"ECON-BOTH-1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(redeem->result()->text(), u"兑换成功：+50 猫币，+7 天会员"_s, 20000);
    // 150 plus another 50. The days of this code lengthen a membership that is already active.
    QTRY_COMPARE_WITH_TIMEOUT(cachedCoin(), 200, 20000);
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-redeem"_s));
    // The same member uses the same code again, and the backend refuses it.
    redeemCode(u"ECON-BOTH-1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(redeem->result()->text(), u"你已经用过这个兑换码了"_s, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    page.reset();

    // The membership the codes gave shows on the member page, from a fresh record.
    page = routed(u"account.member"_s);
    // The text and the button are there at once; the two status rows follow with the answer, which
    // makes four.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 4, 20000);
    QCOMPARE(rowTexts(*page).mid(2), (QStringList { u"当前会员=已开通"_s, u"会员等级=member"_s }));
    QTest::mouseClick(buttonRow(*page, u"刷新会员状态"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page).last(), u"已刷新 ✓"_s, 20000);
    QCOMPARE(page->rows().size(), 5); // the status rows are not rebuilt
    QVERIFY(saveScreenshot(page.get(), u"pages-economy-member"_s));
}

// Only the exact roles "member" and "admin" count as an active membership. The level row repeats
// the role as received, whatever its case, and a missing role reads "player".
void EconomyPagesTest::memberRows_data()
{
    QTest::addColumn<QByteArray>("account"); // empty: none came back
    QTest::addColumn<QStringList>("values");
    QTest::newRow("none") << QByteArray() << QStringList { u"未开通"_s, u"player"_s };
    QTest::newRow("no role") << QByteArray(R"({"acc":"u"})")
                             << QStringList { u"未开通"_s, u"player"_s };
    QTest::newRow("member") << QByteArray(R"({"role":"member"})")
                            << QStringList { u"已开通"_s, u"member"_s };
    QTest::newRow("admin") << QByteArray(R"({"role":"admin"})")
                           << QStringList { u"已开通"_s, u"admin"_s };
    QTest::newRow("vip") << QByteArray(R"({"role":"vip"})")
                         << QStringList { u"未开通"_s, u"vip"_s };
    QTest::newRow("Member, another case")
        << QByteArray(R"({"role":"Member"})") << QStringList { u"未开通"_s, u"Member"_s };
}

void EconomyPagesTest::memberRows()
{
    QFETCH(QByteArray, account);
    QFETCH(QStringList, values);
    // Empty bytes stand for a request that brought no account back, which must look the same as an
    // account without a role.
    const std::optional<Account> fresh
        = account.isEmpty() ? std::nullopt : Account::fromJsonBytes(account);
    const auto rows = MemberPage::statusRows(fresh);
    // Comes before the indexing, since a failed comparison leaves the function and so protects the
    // two lines below from a short list.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], std::pair(u"当前会员"_s, values[0]));
    QCOMPARE(rows[1], std::pair(u"会员等级"_s, values[1]));
}

void EconomyPagesTest::memberSignedOut()
{
    // A cached member record is not used: without a token the rows come at once, above.
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi","role":"member"})"));
    std::unique_ptr<KlPage> page = routed(u"account.member"_s);
    const QStringList texts = rowTexts(*page);
    QCOMPARE(texts.size(), 4);
    // The reverse of the signed-in order: no request is made, so the status rows are in place
    // before the text and the button are added. The cached role "member" must not show through.
    QCOMPARE(texts.mid(0, 2), (QStringList { u"当前会员=未开通"_s, u"会员等级=player"_s }));
    QCOMPARE(texts.at(3), u"[刷新会员状态]"_s);
    QTest::mouseClick(buttonRow(*page, u"刷新会员状态"_s), Qt::LeftButton);
    // Without a token there is nothing to ask for, so the message appears within the click and no
    // wait is needed.
    QCOMPARE(rowTexts(*page).last(), u"已刷新 ✓"_s);
    QVERIFY(settled());
}

void EconomyPagesTest::seasonBlocksInArrivalOrder_data()
{
    QTest::addColumn<bool>("seasonFirst");
    QTest::newRow("season first") << true;
    QTest::newRow("own standing first") << false;
}

void EconomyPagesTest::seasonBlocksInArrivalOrder()
{
    QFETCH(bool, seasonFirst);
    TestServer server;
    QVERIFY(server.listen());
    // The answer meant to come second is held until the first has been handled.
    server.setHandler([seasonFirst, &server](const RecordedRequest& request) {
        const bool season = request.target == "/api/season";
        CannedReply reply;
        // The odd values are meant to be mended on the page: the empty name becomes "第 1 赛季", the
        // text "12" is read as a number, and the missing rank shows as "暂无".
        reply.body = season ? R"({"ok":true,"data":{"name":"","status":"报名中","signups":"12"}})"
                            : R"({"ok":true,"data":{"signed":true,"points":7}})";
        // Holds the answer that is to come second. With seasonFirst true the season request gives
        // true != true, so it is answered at once, while the other gives false != true and is
        // held.
        server.setHolding(season != seasonFirst);
        return reply;
    });
    Api::setBaseForTesting(server.base());
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"小明"})"));
    std::unique_ptr<KlPage> page = routed(u"play.season-race"_s);
    // Both requests must have arrived, and one of them been answered, before the held one is
    // released. Releasing earlier would leave the order to chance.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 1, 20000);
    server.release();
    // Two buttons, four season rows and two rows of the member's own.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 8, 20000);
    const QStringList season { u"赛季名称=第 1 赛季"_s, u"状态=报名中"_s, u"报名人数=12"_s,
        u"我的段位=暂无"_s };
    const QStringList mine { u"我的报名=已报名"_s, u"我的积分=7"_s };
    QCOMPARE(rowTexts(*page).mid(2), seasonFirst ? season + mine : mine + season);
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests().at(0).target.startsWith("/api/season"));
}

// Each row closes a page either during its opening requests or just after an action was tapped.
// `renews` says whether the account must be fetched again even though the page is gone.
void EconomyPagesTest::closedBeforeAnswer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("tap"); // empty: only the requests of opening
    QTest::addColumn<bool>("actionFails");
    QTest::addColumn<bool>("renews"); // the cached profile is renewed afterwards

    QTest::newRow("shop opening") << u"account.shop"_s << QString() << QString() << false << false;
    QTest::newRow("season opening") << u"play.season"_s << QString() << QString() << false << false;
    QTest::newRow("points opening")
        << u"account.fish"_s << QString() << QString() << false << false;
    // The member page's own refresh renews the cache whatever became of the page.
    QTest::newRow("member opening")
        << u"account.member"_s << QString() << QString() << false << true;
    QTest::newRow("season sign-up")
        << u"play.season"_s << QString() << u"报名参赛"_s << false << false;
    QTest::newRow("sign-in") << u"account.fish"_s << QString() << u"每日签到"_s << false << true;
    // A refused sign-in renews the account just as a successful one does. A refused redemption,
    // further down, does not.
    QTest::newRow("failed sign-in")
        << u"account.fish"_s << QString() << u"每日签到"_s << true << true;
    // The amount has to be valid, or the page would refuse it locally and no request would be in
    // flight when it closes.
    QTest::newRow("exchange") << u"account.fish"_s << u"10"_s << u"兑换成猫币"_s << false << true;
    QTest::newRow("redemption") << u"account.redeem"_s << u"KTL-AAAA-BBBB"_s << u"立即兑换"_s
                                << false << true;
    QTest::newRow("failed redemption")
        << u"account.redeem"_s << u"KTL-AAAA-BBBB"_s << u"立即兑换"_s << true << false;
    QTest::newRow("purchase") << u"account.shop"_s << QString() << u"购买"_s << false << true;
    QTest::newRow("failed purchase") << u"account.shop"_s << QString() << u"购买"_s << true << true;
}

void EconomyPagesTest::closedBeforeAnswer()
{
    QFETCH(QString, key);
    QFETCH(QString, fieldText);
    QFETCH(QString, tap);
    QFETCH(bool, actionFails);
    QFETCH(bool, renews);
    TestServer server;
    QVERIFY(server.listen());
    // The shop's list comes at once (its buy buttons are needed); every other answer waits.
    server.setHandler([actionFails](const RecordedRequest& request) {
        CannedReply reply;
        if (request.target == "/api/shop") {
            reply.body = R"({"items":[{"id":"yarn","name":"毛线球","price":10}]})";
        } else if (request.target == "/api/me") {
            // 777 differs from the 1 cached below, so the balance at the end shows whether this
            // answer reached the cache.
            reply.body = R"({"ok":true,"account":{"acc":"mimi","coin":777,"fish":3}})";
        } else {
            // Long enough for the page to be closed first.
            reply.delayMs = 300;
            reply.body = request.method == "POST" && actionFails
                ? R"({"ok":false,"msg":"不行"})"
                : R"({"ok":true,"data":{"coin":5,"days":0,"fish":1,"signed":true}})";
        }
        return reply;
    });
    Api::setBaseForTesting(server.base());
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi","coin":1})"));

    std::unique_ptr<KlPage> page = routed(key);
    if (!tap.isEmpty()) {
        // The opening requests are finished and forgotten before the tap, so that a renewal made
        // while opening is not counted as the action's.
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
        server.clearRequests();
        if (auto* field = page->findChild<QLineEdit*>())
            field->setText(fieldText);
        // Buying takes two clicks, as the request is sent only when the confirmation is accepted.
        if (tap == u"购买"_s) {
            QTest::mouseClick(page->rows().at(0)->findChild<QAbstractButton*>(), Qt::LeftButton);
            QTest::mouseClick(shownAlert(page.get())->button(u"购买"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(buttonRow(*page, tap), Qt::LeftButton);
        }
        // Makes sure the page really closes in the middle of a request and the test does not pass
        // for want of one.
        QVERIFY(!settled());
    }
    // No events are processed between routed() or the click and this line, so even an answer
    // without delay is still unhandled.
    page.reset(); // before any answer has arrived

    // Covers the action's own request and the renewal that may follow it.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    bool renewed = false;
    for (const RecordedRequest& request : server.requests())
        renewed = renewed || request.target == "/api/me";
    QCOMPARE(renewed, renews);
    // Checks the effect as well as the request: a renewal must also have replaced the cached
    // balance, and without one the old balance stays.
    QCOMPARE(cachedCoin(), renews ? 777 : 1);
}

// The backend refuses without saying why, so each page must fall back to its own text. The shop
// uses a general one, since its alert already has "购买失败" as the title.
void EconomyPagesTest::failureWithoutReason_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<QString>("tap");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sign-in") << u"account.fish"_s << QString() << u"每日签到"_s << u"签到失败"_s;
    QTest::newRow("exchange") << u"account.fish"_s << u"10"_s << u"兑换成猫币"_s << u"兑换失败"_s;
    QTest::newRow("sign-up") << u"play.season"_s << QString() << u"报名参赛"_s << u"报名失败"_s;
    QTest::newRow("claim") << u"play.season"_s << QString() << u"领取奖励"_s << u"领取失败"_s;
    QTest::newRow("purchase") << u"account.shop"_s << QString() << u"购买"_s << u"未知错误"_s;
}

void EconomyPagesTest::failureWithoutReason()
{
    QFETCH(QString, key);
    QFETCH(QString, fieldText);
    QFETCH(QString, tap);
    QFETCH(QString, shown);
    TestServer server;
    QVERIFY(server.listen());
    // Every action is refused with an empty reason.
    server.setHandler([](const RecordedRequest& request) {
        CannedReply reply;
        if (request.target == "/api/shop")
            reply.body = R"({"items":[{"id":"yarn","name":"毛线球"}]})";
        else if (request.method == "POST")
            reply.body = R"({"ok":false,"msg":""})";
        else
            reply.body = R"({"ok":true,"data":{}})";
        return reply;
    });
    Api::setBaseForTesting(server.base());
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi"})"));
    std::unique_ptr<KlPage> page = routed(key);
    // Rows from the opening requests must all be in place before `before` is read, or a late one
    // would look like part of the action's result.
    QTRY_VERIFY_WITH_TIMEOUT(settled(), 20000);
    if (auto* field = page->findChild<QLineEdit*>())
        field->setText(fieldText);
    if (tap == u"购买"_s) {
        // An item without "price" costs 0 猫币 as shown.
        QCOMPARE(rowTexts(*page), QStringList { u"毛线球||0 猫币"_s });
        QTest::mouseClick(page->rows().at(0)->findChild<QAbstractButton*>(), Qt::LeftButton);
        QTest::mouseClick(shownAlert(page.get())->button(u"购买"_s), Qt::LeftButton);
        // The confirmation closed within the click, so the next alert to show is the result.
        QTRY_VERIFY_WITH_TIMEOUT(shownAlert(page.get()), 20000);
        QCOMPARE(shownAlert(page.get())->title(), u"购买失败"_s);
        QCOMPARE(shownAlert(page.get())->message(), shown);
        // The shop reports in an alert and adds no row, so the comparison of rows below does not
        // apply to it.
        return;
    }
    const QStringList before = rowTexts(*page);
    QTest::mouseClick(buttonRow(*page, tap), Qt::LeftButton);
    // Compares the whole list, so the fallback text must be the only row added.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page), before + QStringList { shown }, 20000);
}

// Creates the application object and runs the class. The .moc file included below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(EconomyPagesTest)
#include "tst_economypages.moc"

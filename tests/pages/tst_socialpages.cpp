// The leaderboard, message board, online list, friends and direct messages, against the real
// backend stand-in with its demo data, and against a loopback server for the orders and
// delays the stand-in cannot be made to show; the segmented switch of the leaderboard.
#include "pagetestsupport.h"
#include "routedpage.h"
#include "standin.h"
#include "testserver.h"

#include <app/pages.h>
#include <pages/boardpage.h>
#include <pages/dmpage.h>
#include <pages/friendspage.h>
#include <pages/onlinepage.h>
#include <pages/rankpage.h>
#include <ui/segmentedcontrol.h>
#include <ui/theme.h>

#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Shared by mimi, tester and poster. signIn() logs in with it, so its non-ASCII character, blanks
// and punctuation have to match what the set-up calls stored.
const QString kPassword = u"猫 pass 1!"_s;
constexpr int kWait = 20000; // upper bound for an answer, generous for the sanitizer build

// What signIn() keeps of a login. use() puts both parts back into AuthStore together, so a test
// can act as a member without logging in again.
struct Session {
    QString token;
    std::optional<Account> account;
};

// Picks an input by its place among the line edits below the page's stack. On the direct message
// page 0 is the partner and 1 the message. An index past the last field gives null, so callers
// must ask for a field the page has already built.
QLineEdit* field(KlPage& page, int index)
{
    const QList<QLineEdit*> fields = page.stack()->findChildren<QLineEdit*>();
    return index < fields.size() ? fields[index] : nullptr;
}

// Rows from `from` on, as text.
QStringList rowsFrom(const KlPage& page, int from) { return rowTexts(page).mid(from); }

// Types `text` as key presses, one per character (a surrogate pair is one key), so that any
// script goes in as typed; QTest::keyClicks knows ASCII only.
void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the 16-bit range takes two units. In "a🐱" the cat starts at 1, has
        // length 2 and leaves i at 2, so the loop's own step ends it at 3. A high surrogate at the
        // very end is sent alone, without reading past the text.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        // The key code says nothing here; the event's text carries the character, and that is what
        // a QLineEdit inserts.
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, key, Qt::NoModifier);
        i += length - 1;
    }
}

// A body that is no JSON object gives an empty object, so a later value() lookup yields an empty
// string and the comparison fails with a readable message.
QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

} // namespace

class SocialPagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Qt Test calls this before each data row as well as before each plain test, and cleanup()
    // after it even when a check has failed, so one row's session is not carried into the next.
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }

    void switchClicks();
    void switchKeys_data();
    void switchKeys();
    void switchSetSilently();

    void firstRows_data();
    void firstRows();
    void rankSwitchReloads();
    void rankOutOfOrderAnswers();
    void listError_data();
    void listError();
    void emptyText_data();
    void emptyText();
    void actions_data();
    void actions();
    void blankInputSendsNothing_data();
    void blankInputSendsNothing();
    void textTypedDuringAPostIsKept();
    void dmPartnerStaysUntilNextLoad();
    void closedBeforeTheAnswer_data();
    void closedBeforeTheAnswer();

private:
    bool signIn(const QString& name);
    bool use(const QString& name);
    void useCanned(const CannedReply& reply);

    std::unique_ptr<StandIn> m_demo; // seeded with the demo data
    // Keyed by login name; filled in initTestCase() and read by use().
    std::map<QString, Session> m_sessions;
    // Replaced by each useCanned() call but not cleared between tests, so a non-null pointer does
    // not mean that the current row uses it.
    std::unique_ptr<TestServer> m_canned;
};

void SocialPagesTest::initTestCase()
{
    initPageTest();
    if (!StandIn::available())
        return;
    m_demo = std::make_unique<StandIn>();
    // The set-up calls return an error text, so an empty string means success and a failure shows
    // its reason in the test log. Data, passwords and members are all in place before start().
    QCOMPARE(m_demo->seedDemo(), QString());
    // mimi comes with the demo data, so she is given the known password here instead of being
    // added.
    QCOMPARE(m_demo->resetPassword(u"mimi"_s, kPassword), QString());
    // tester asks and sends; poster posts (the board takes five posts a minute per member).
    QCOMPARE(m_demo->addMember(u"tester"_s, kPassword, u"测试猫"_s), QString());
    QCOMPARE(m_demo->addMember(u"poster"_s, kPassword), QString());
    QCOMPARE(m_demo->start(), QString());
    for (const QString& name : { u"mimi"_s, u"tester"_s, u"poster"_s })
        QVERIFY2(signIn(name), qPrintable(name));
    // Each signIn() leaves its member in AuthStore; without this the last one would still be
    // signed in after set-up.
    signOutForTest();
}

// Signs in through the real login call once and keeps the session for use().
bool SocialPagesTest::signIn(const QString& name)
{
    Api::setBaseForTesting(m_demo->base());
    QObject receiver;
    // Three states: empty while no answer has come, false for a refused login, true for a good
    // one. The wait below ends on either answer, so a refusal is reported at once and not after
    // the full minute.
    std::optional<bool> done;
    Api::login(&receiver, name, kPassword, [&](Api::Result<void> result) { done = result.ok(); });
    // Password hashing makes the answer take a moment, more so under sanitizers.
    if (!QTest::qWaitFor([&done] { return done.has_value(); }, 60000) || !*done)
        return false;
    // Read after the completion has run, because the login itself puts the token and account into
    // AuthStore. A missing token is stored as an empty string, and the loggedIn() result then
    // tells the caller whether the session is usable.
    m_sessions[name] = { AuthStore::token().value_or(QString()), AuthStore::account() };
    return AuthStore::loggedIn();
}

bool SocialPagesTest::use(const QString& name)
{
    const auto it = m_sessions.find(name);
    if (!m_demo || it == m_sessions.end())
        return false;
    // Needed each time, since an earlier useCanned() or listError() may have pointed Api
    // elsewhere.
    Api::setBaseForTesting(m_demo->base());
    AuthStore::setToken(it->second.token);
    AuthStore::setAccount(it->second.account);
    return true;
}

void SocialPagesTest::useCanned(const CannedReply& reply)
{
    // A new server per call, so the recorded requests start at none and tests can compare exact
    // counts and positions.
    m_canned = std::make_unique<TestServer>();
    QVERIFY(m_canned->listen());
    m_canned->setReply(reply);
    Api::setBaseForTesting(m_canned->base());
    AuthStore::setToken(u"tok"_s);
    // The account name matters to the tests: it comes back as acc=tester in the message queries
    // and as "acc" in the sent bodies.
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"tester"})"));
}

// --- the segmented switch ---------------------------------------------------------------

void SocialPagesTest::switchClicks()
{
    SegmentedControl control({ u"猫币"_s, u"连胜"_s, u"等级"_s });
    control.resize(300, SegmentedControl::kHeight);
    control.setSelectedSegmentIndex(0);
    control.show();
    QSignalSpy changed(&control, &SegmentedControl::valueChanged);

    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    QCOMPARE(control.selectedSegmentIndex(), 2);
    QCOMPARE(changed.size(), 1);
    // takeFirst() also empties the spy, so the next check counts from zero.
    QCOMPARE(changed.takeFirst().at(0).toInt(), 2);

    // The selected segment again: no change, no signal.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center());
    QCOMPARE(changed.size(), 0);

    // Pressed on one segment, lifted on another: the one under the finger wins.
    QTest::mousePress(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    // The release decides, not the press: pressed on 0 and lifted on 1 gives 1, with a single
    // signal.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    QCOMPARE(control.selectedSegmentIndex(), 1);
    QCOMPARE(changed.size(), 1);
    changed.clear();

    // Lifted outside the control: nothing.
    QTest::mousePress(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    // x = 150 is still inside the 300 wide control, so it is the height alone that takes this
    // point outside. The selection stays at 1.
    QTest::mouseRelease(&control, Qt::LeftButton, {}, QPoint(150, 80));
    QCOMPARE(control.selectedSegmentIndex(), 1);
    QCOMPARE(changed.size(), 0);

    // The segments share the width without gaps.
    QCOMPARE(control.segmentRect(0).left(), 0);
    // QRect::right() is the last pixel inside, hence the + 1. With segments 100 wide, the first
    // ends at 99 and the second begins at 100; the last one has to end at 299.
    QCOMPARE(control.segmentRect(0).right() + 1, control.segmentRect(1).left());
    QCOMPARE(control.segmentRect(2).right() + 1, 300);
    // An index past the last segment gives an empty rectangle.
    QVERIFY(control.segmentRect(3).isEmpty());
}

void SocialPagesTest::switchKeys_data()
{
    // The indices refer to the three segments made in switchKeys(), so 0 and 2 are the ends. Rows
    // with equal "from" and "to" also stand for the keys that must not send a signal.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("right") << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("down") << 1 << int(Qt::Key_Down) << 2;
    QTest::newRow("right at the end stays") << 2 << int(Qt::Key_Right) << 2;
    QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
    QTest::newRow("left at the start stays") << 0 << int(Qt::Key_Left) << 0;
    QTest::newRow("home") << 2 << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << 2;
    // The step from -1 lands on the first segment, by the same plus one as elsewhere.
    QTest::newRow("right with none selected") << -1 << int(Qt::Key_Right) << 0;
    QTest::newRow("other keys do nothing") << 1 << int(Qt::Key_A) << 1;
}

void SocialPagesTest::switchKeys()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    SegmentedControl control({ u"猫币"_s, u"连胜"_s, u"等级"_s });
    control.resize(300, SegmentedControl::kHeight);
    control.setSelectedSegmentIndex(from);
    QSignalSpy changed(&control, &SegmentedControl::valueChanged);
    QTest::keyClick(&control, Qt::Key(key));
    QCOMPARE(control.selectedSegmentIndex(), to);
    // One signal per change and not per segment passed: End from 0 to 2 gives one, while Right at
    // 2 gives none.
    QCOMPARE(changed.size(), from == to ? 0 : 1);
    if (from != to)
        QCOMPARE(changed.at(0).at(0).toInt(), to);
}

void SocialPagesTest::switchSetSilently()
{
    // Two segments make 2 the first index out of range, while 1 is still valid.
    SegmentedControl control({ u"猫币"_s, u"连胜"_s });
    QCOMPARE(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    QSignalSpy changed(&control, &SegmentedControl::valueChanged);
    control.setSelectedSegmentIndex(1);
    QCOMPARE(control.selectedSegmentIndex(), 1);
    control.setSelectedSegmentIndex(2); // out of range: ignored
    control.setSelectedSegmentIndex(-2);
    QCOMPARE(control.selectedSegmentIndex(), 1);
    control.setSelectedSegmentIndex(SegmentedControl::kNoSegment);
    QCOMPARE(control.selectedSegmentIndex(), SegmentedControl::kNoSegment);
    // Covers the four calls above together: selecting from code stays silent whether the index is
    // taken, ignored or clears the selection.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(control.titleForSegment(1), u"连胜"_s);
    // A title asked for past the end is an empty string.
    QCOMPARE(control.titleForSegment(5), QString());
}

// --- rows from the stand-in's demo data -------------------------------------------------

void SocialPagesTest::firstRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("partner"); // DMPage: typed and loaded after set-up
    // Written as rowTexts() gives them: "[...]" is a button, "label=value" a row with a value, and
    // an empty string a row without text, such as an input field.
    QTest::addColumn<QStringList>("rows"); // the first rows once the answer is in
    // The switch row shows no text of its own.
    QTest::newRow("rank by coin") << u"social.rank"_s << u"mimi"_s << QString()
                                  << QStringList {
                                         QString(),
                                         u"1. 阿黄=1280"_s,
                                         u"2. 米米=820"_s,
                                         u"3. 小明=350"_s,
                                     };
    QTest::newRow("board, newest first")
        << u"social.board"_s << u"mimi"_s << QString()
        << QStringList { QString(), u"[发布留言]"_s,
               u"米米：本赛季报名开始啦，赢一局联机对战加 3 分。"_s,
               u"阿黄：欢迎来到星湾！新来的朋友可以先去签到领小鱼干。"_s };
    QTest::newRow("online, asking counts as being here")
        << u"social.online-list"_s << u"mimi"_s << QString() << QStringList { u"米米=在线"_s };
    QTest::newRow("friends") << u"social.friends"_s << u"mimi"_s << QString()
                             << QStringList { QString(), u"[发送好友申请]"_s, u"小明=好友"_s };
    QTest::newRow("direct messages, oldest first")
        << u"social.dm"_s << u"mimi"_s << u"xiaoming"_s
        << QStringList { QString(), QString(), u"[发送]"_s, u"[加载聊天记录]"_s,
               u"mimi：明天一起打赛季吗？"_s, u"xiaoming：好呀，晚上八点！"_s };
}

void SocialPagesTest::firstRows()
{
    if (!m_demo)
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    QFETCH(QString, key);
    QFETCH(QString, member);
    QFETCH(QString, partner);
    QFETCH(QStringList, rows);
    QVERIFY(use(member));
    std::unique_ptr<KlPage> page = routed(key);
    QVERIFY(page);
    // The direct message page asks for nothing until a partner is typed and loaded; the other
    // pages fetch their list without a click.
    if (!partner.isEmpty()) {
        typeText(field(*page, 0), partner);
        QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    }
    // At least this many rows, and only the head is compared below, so further rows in the answer
    // do no harm.
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() >= rows.size(), kWait);
    QCOMPARE(rowTexts(*page).mid(0, rows.size()), rows);
    // The part after the first dot names the picture: "social.online-list" becomes
    // "pages-online-list".
    QVERIFY(saveScreenshot(page.get(), u"pages-"_s + key.section(u'.', 1)));
}

// Real clicks on the switch: the rows below it go at once, then come back for the new key.
void SocialPagesTest::rankSwitchReloads()
{
    if (!m_demo)
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    QVERIFY(use(u"mimi"_s));
    std::unique_ptr<KlPage> page = routed(u"social.rank"_s);
    // Checks that the route gives the real page type. The pointer is borrowed; `page` remains the
    // owner.
    auto* rank = qobject_cast<RankPage*>(page.get());
    QVERIFY(rank);
    SegmentedControl* control = rank->switchRow();
    QCOMPARE(control->selectedSegmentIndex(), 0);
    QCOMPARE(control->selectedSegmentTintColor(), Theme::accent());
    // The switch itself is row 0, so more than one row means that the answer has arrived.
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() > 1, kWait);
    QCOMPARE(rowTexts(*page).at(1), u"1. 阿黄=1280"_s);

    // Win streaks and levels of the demo members (level from experience 910 / 460 / 240).
    const struct {
        // Index on the switch: 0 sorts by coins, 1 by win streak, 2 by level. Ending on 0 shows
        // that the first list is fetched again after being left, and gives the Right key further
        // down a known start.
        int segment;
        QStringList rows;
    } steps[] = {
        { 1, { u"1. 阿黄=9"_s, u"2. 米米=6"_s, u"3. 小明=3"_s } },
        { 2, { u"1. 阿黄=10"_s, u"2. 米米=5"_s, u"3. 小明=3"_s } },
        { 0, { u"1. 阿黄=1280"_s, u"2. 米米=820"_s } },
    };
    for (const auto& step : steps) {
        // mouseClick() returns once the page has handled the click, and no event loop runs before
        // the next check. The new answer therefore cannot be in yet, and the switch must be the
        // sole row.
        QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(step.segment).center());
        // Cleared before the request; the switch stays first and selected.
        QCOMPARE(page->rows(), QList<QWidget*> { control });
        QCOMPARE(control->selectedSegmentIndex(), step.segment);
        QVERIFY(control->isVisible());
        // Strictly more, because the switch counts too: three expected ranks need at least four
        // rows.
        QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() > step.rows.size(), kWait);
        QCOMPARE(rowsFrom(*page, 1).mid(0, step.rows.size()), step.rows);
    }

    // The keyboard switches too.
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Right);
    QCOMPARE(control->selectedSegmentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() > 1, kWait);
    QCOMPARE(rowTexts(*page).at(1), u"1. 阿黄=9"_s);
    QVERIFY(saveScreenshot(page.get(), u"pages-rank-win"_s));
}

// The first answer comes last: it must not replace the rows of the segment now selected.
void SocialPagesTest::rankOutOfOrderAnswers()
{
    useCanned({});
    // Reverses the order of the answers. The coin request goes out first but is held for 700 ms,
    // while the others are answered at once, so the coin answer arrives after the one for the
    // segment chosen later.
    m_canned->setHandler([](const RecordedRequest& request) -> CannedReply {
        if (request.target.endsWith("by=coin"))
            return { .body = R"({"ok":true,"list":[{"acc":"slow","coin":1}]})", .delayMs = 700 };
        // An empty nick falls back to the account, giving "1. u7=12". The second element has no
        // "win", so its value shows as "-".
        return { .body = R"({"ok":true,"list":[{"nick":"","acc":"u7","win":12},{"acc":"u8"}]})" };
    });
    RankPage page;
    page.resize(390, 844);
    page.show();
    // The coin request has to be at the server before the switch is clicked, or the order of the
    // two would not be fixed.
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 1, kWait);
    QTest::mouseClick(
        page.switchRow(), Qt::LeftButton, {}, page.switchRow()->segmentRect(1).center());
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsFrom(page, 1), (QStringList { u"1. u7=12"_s, u"2. u8=-"_s }), kWait);
    // The rows are already right at this point. Waiting until nothing is in flight lets the late
    // coin answer come in, and the same comparison after it shows that it changed nothing.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, kWait);
    QCoreApplication::processEvents();
    QCOMPARE(rowsFrom(page, 1), (QStringList { u"1. u7=12"_s, u"2. u8=-"_s }));

    // One request for opening and one for the click; a repeated fetch would show up here.
    QCOMPARE(m_canned->requests().size(), 2);
    QCOMPARE(m_canned->requests()[0].target, QByteArray("/api/rank?by=coin"));
    QCOMPARE(m_canned->requests()[1].target, QByteArray("/api/rank?by=win"));
    QTest::mouseClick(
        page.switchRow(), Qt::LeftButton, {}, page.switchRow()->segmentRect(2).center());
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 3, kWait);
    QCOMPARE(m_canned->requests()[2].target, QByteArray("/api/rank?by=level"));
    // No "level" in these elements: every value shows "-".
    QTRY_COMPARE_WITH_TIMEOUT(
        rowsFrom(page, 1), (QStringList { u"1. u7=-"_s, u"2. u8=-"_s }), kWait);
}

// --- the list pattern's error and empty branches ----------------------------------------

void SocialPagesTest::listError_data()
{
    QTest::addColumn<QString>("key");
    // The field or fields and buttons that stand without any answer: 4 for direct messages (two
    // fields, two buttons), 2 for board and friends, and 1 for the rank switch.
    QTest::addColumn<int>("setUpRows"); // rows before the answer
    QTest::newRow("rank") << u"social.rank"_s << 1;
    QTest::newRow("board") << u"social.board"_s << 2;
    QTest::newRow("online") << u"social.online-list"_s << 0;
    QTest::newRow("friends") << u"social.friends"_s << 2;
    QTest::newRow("direct messages") << u"social.dm"_s << 4;
}

void SocialPagesTest::listError()
{
    if (!StandIn::available())
        QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
    QFETCH(QString, key);
    QFETCH(int, setUpRows);
    QString base;
    {
        StandIn stopped;
        QCOMPARE(stopped.start(), QString());
        base = stopped.base();
    } // stopped here: its port now refuses connections
    Api::setBaseForTesting(base);
    // Set by hand, since nothing listens at this address to log in to.
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"acc":"mimi"})"));
    std::unique_ptr<KlPage> page = routed(key);
    if (key == "social.dm"_L1) {
        typeText(field(*page, 0), u"xiaoming"_s);
        QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    }
    // The failure adds exactly one row below the set-up rows, for direct messages 4 + 1 = 5.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), setUpRows + 1, kWait);
    QCOMPARE(rowTexts(*page).last(), u"网络错误：连接被拒绝"_s);
}

void SocialPagesTest::emptyText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("rows"); // after set-up and the answer
    QTest::newRow("rank") << u"social.rank"_s << QByteArray(R"({"ok":true,"by":"coin","list":[]})")
                          << QStringList { QString(), u"暂时还没有排行数据。"_s };
    // A missing "list" counts as an empty one, not as an error.
    QTest::newRow("board, no list key")
        << u"social.board"_s << QByteArray(R"({"ok":true})")
        << QStringList { QString(), u"[发布留言]"_s, u"还没有留言，来写第一条吧。"_s };
    // None of the three elements is an object, so all are passed over and the page shows its empty
    // text. The missing "ok" does not turn the answer into a failure either.
    QTest::newRow("online, elements that are no objects")
        << u"social.online-list"_s << QByteArray(R"({"list":[1,"a",null]})")
        << QStringList { u"现在没有玩家在线。"_s };
    QTest::newRow("friends") << u"social.friends"_s
                             << QByteArray(R"({"ok":true,"list":[],"requests":[]})")
                             << QStringList { QString(), u"[发送好友申请]"_s,
                                    u"还没有好友，先加一个吧。"_s };
    // This page has no empty text: its four set-up rows are all that remains.
    QTest::newRow("direct messages: nothing at all")
        << u"social.dm"_s << QByteArray(R"({"ok":true,"messages":[]})")
        << QStringList { QString(), QString(), u"[发送]"_s, u"[加载聊天记录]"_s };
}

void SocialPagesTest::emptyText()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, rows);
    useCanned({ .body = answer });
    std::unique_ptr<KlPage> page = routed(key);
    if (key == "social.dm"_L1) {
        typeText(field(*page, 0), u"xiaoming"_s);
        QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    }
    // An empty message list adds no row to wait for, so the test follows the request instead.
    // Seeing it at the server first rules out a count of zero in flight from before it was sent;
    // processEvents() then delivers what is still queued.
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, kWait);
    QCoreApplication::processEvents();
    QCOMPARE(rowTexts(*page), rows);
}

// --- the action pattern -----------------------------------------------------------------

void SocialPagesTest::actions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("member"); // empty: a loopback server answering `canned`
    QTest::addColumn<QByteArray>("canned");
    QTest::addColumn<QStringList>("typed"); // one text per field, in field order
    QTest::addColumn<QString>("shown");
    // Differs from `typed` just where a post succeeds on the board; requests, messages and
    // failures leave the input for another try.
    QTest::addColumn<QStringList>("kept"); // the fields afterwards

    // A refusal with an empty message, so the page has to show its own wording.
    const QByteArray noText = R"({"ok":false,"msg":""})";
    // The character is a single 16-bit unit, so the string's length equals its number of
    // characters: 200 is the last length accepted and 201 the first refused.
    const QString long201 = QString(201, u'喵');
    const QString long200 = QString(200, u'喵');

    QTest::newRow("board: posted, field emptied")
        << u"social.board"_s << u"poster"_s << QByteArray() << QStringList { u"  晚上好 🐱 "_s }
        << u"已发布 ✓"_s << QStringList { QString() };
    QTest::newRow("board: 200 characters are fine")
        << u"social.board"_s << u"poster"_s << QByteArray() << QStringList { long200 }
        << u"已发布 ✓"_s << QStringList { QString() };
    QTest::newRow("board: too long, field kept")
        << u"social.board"_s << u"poster"_s << QByteArray() << QStringList { long201 }
        << u"内容不能超过 200 个字"_s << QStringList { long201 };
    QTest::newRow("board: failure without a text")
        << u"social.board"_s << QString() << noText << QStringList { u"喵"_s } << u"发布失败"_s
        << QStringList { u"喵"_s };

    // The blanks around the name do not stop the account from being found, and the field still has
    // them afterwards.
    QTest::newRow("friends: request sent, field kept")
        << u"social.friends"_s << u"tester"_s << QByteArray() << QStringList { u" ahuang "_s }
        << u"好友申请已发送 ✓"_s << QStringList { u" ahuang "_s };
    QTest::newRow("friends: no such account")
        << u"social.friends"_s << u"tester"_s << QByteArray() << QStringList { u"nobody"_s }
        << u"没有这个账号"_s << QStringList { u"nobody"_s };
    // 33 letters, one over the limit of 32.
    QTest::newRow("friends: account too long")
        << u"social.friends"_s << u"tester"_s << QByteArray() << QStringList { QString(33, u'a') }
        << u"对方账号不能超过 32 个字"_s << QStringList { QString(33, u'a') };
    QTest::newRow("friends: oneself")
        << u"social.friends"_s << u"tester"_s << QByteArray() << QStringList { u"tester"_s }
        << u"不能添加自己为好友"_s << QStringList { u"tester"_s };
    QTest::newRow("friends: failure without a text")
        << u"social.friends"_s << QString() << noText << QStringList { u"ahuang"_s }
        << u"发送失败"_s << QStringList { u"ahuang"_s };

    QTest::newRow("dm: sent, both fields kept")
        << u"social.dm"_s << u"tester"_s << QByteArray()
        << QStringList { u"yueliang"_s, u"今天的月亮 🌙"_s } << u"已发送 ✓"_s
        << QStringList { u"yueliang"_s, u"今天的月亮 🌙"_s };
    QTest::newRow("dm: too long") << u"social.dm"_s << u"tester"_s << QByteArray()
                                  << QStringList { u"yueliang"_s, long201 }
                                  << u"内容不能超过 200 个字"_s
                                  << QStringList { u"yueliang"_s, long201 };
    QTest::newRow("dm: no such account")
        << u"social.dm"_s << u"tester"_s << QByteArray() << QStringList { u"nobody"_s, u"在吗"_s }
        << u"没有这个账号"_s << QStringList { u"nobody"_s, u"在吗"_s };
    QTest::newRow("dm: failure without a text")
        << u"social.dm"_s << QString() << noText << QStringList { u"yueliang"_s, u"在吗"_s }
        << u"发送失败"_s << QStringList { u"yueliang"_s, u"在吗"_s };
}

void SocialPagesTest::actions()
{
    QFETCH(QString, key);
    QFETCH(QString, member);
    QFETCH(QByteArray, canned);
    QFETCH(QStringList, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, kept);
    if (member.isEmpty()) {
        // Every request, the set-up list included, gets the same answer.
        useCanned({ .body = canned });
    } else {
        if (!m_demo)
            QSKIP("the backend stand-in is not built (KL_SERVER_BIN)");
        QVERIFY(use(member));
    }
    std::unique_ptr<KlPage> page = routed(key);
    // The direct message page waits for a click, so it starts with no request and four rows. Board
    // and friends fetch at once and start with a field and a button. The wait below needs a
    // further row from them, which a refused list provides as well, as its error text.
    const int setUpRequests = key == "social.dm"_L1 ? 0 : 1;
    const int setUpRows = key == "social.dm"_L1 ? 4 : 2;
    // The set-up list first, so that its rows stand above the action's paragraph.
    QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() > setUpRows || setUpRequests == 0, kWait);
    const QStringList before = rowTexts(*page);

    for (int i = 0; i < typed.size(); ++i) {
        QLineEdit* edit = field(*page, i);
        edit->setFocus();
        // Keys for short texts; a long one is pasted, as a member would.
        if (typed[i].size() < 50)
            typeText(edit, typed[i]);
        else
            edit->setText(typed[i]);
        // The text must have gone in whole. A field that cut its input at 200 would never reach
        // the message for 201.
        QCOMPARE(edit->text(), typed[i]);
    }
    const QString button = key == "social.board"_L1 ? u"发布留言"_s
        : key == "social.friends"_L1                ? u"发送好友申请"_s
                                                    : u"发送"_s;
    QTest::mouseClick(buttonRow(*page, button), Qt::LeftButton);
    // Counted from the snapshot, so it holds however many rows the list had.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), before.size() + 1, kWait);
    // The list shown before stays as it was; the result goes below it.
    QCOMPARE(rowTexts(*page), before + QStringList { shown });
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(field(*page, i)->text(), kept[i]);
    // The member is checked too because m_canned may be left from an earlier row. The action adds
    // one request: 1 + 1 = 2 for the board, 0 + 1 = 1 for a direct message.
    if (m_canned && member.isEmpty())
        QCOMPARE(m_canned->requests().size(), setUpRequests + 1);
    if (QTest::currentDataTag() == QByteArrayLiteral("dm: sent, both fields kept"))
        QVERIFY(saveScreenshot(page.get(), u"pages-dm-sent"_s));
}

// Only white space (or nothing) in a field: no request and no message. A valid action
// afterwards proves the page is live and that it was the only request sent.
void SocialPagesTest::blankInputSendsNothing_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("blank"); // per field
    QTest::addColumn<QStringList>("valid");
    QTest::newRow("board: nothing")
        << u"social.board"_s << QStringList { QString() } << QStringList { u"喵"_s };
    QTest::newRow("board: spaces")
        << u"social.board"_s << QStringList { u"    "_s } << QStringList { u"喵"_s };
    // White space here goes beyond the ASCII blank: U+3000, tab and line break count as nothing
    // typed too.
    QTest::newRow("board: ideographic space, tab, line break")
        << u"social.board"_s << QStringList { u"\u3000\t\n "_s } << QStringList { u"喵"_s };
    QTest::newRow("friends: spaces")
        << u"social.friends"_s << QStringList { u"  "_s } << QStringList { u"u7"_s };
    // One blank field is enough to hold a message back, even with the other filled in; the next
    // row swaps the two.
    QTest::newRow("dm: blank message") << u"social.dm"_s << QStringList { u"u7"_s, u" \u3000 "_s }
                                       << QStringList { u"u7"_s, u"在吗"_s };
    QTest::newRow("dm: blank partner") << u"social.dm"_s << QStringList { u" "_s, u"在吗"_s }
                                       << QStringList { u"u7"_s, u"在吗"_s };
}

void SocialPagesTest::blankInputSendsNothing()
{
    QFETCH(QString, key);
    QFETCH(QStringList, blank);
    QFETCH(QStringList, valid);
    // Serves as an empty list for the set-up request and as success for the action.
    useCanned({ .body = R"({"ok":true,"list":[]})" });
    std::unique_ptr<KlPage> page = routed(key);
    const int setUpRequests = key == "social.dm"_L1 ? 0 : 1;
    // The set-up list has to be finished before the snapshot, or its row could appear later and be
    // taken for an effect of the blank click.
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), setUpRequests, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, kWait);
    QCoreApplication::processEvents();
    const QStringList before = rowTexts(*page);
    const QString button = key == "social.board"_L1 ? u"发布留言"_s
        : key == "social.friends"_L1                ? u"发送好友申请"_s
                                                    : u"发送"_s;

    for (int i = 0; i < blank.size(); ++i)
        field(*page, i)->setText(blank[i]);
    QTest::mouseClick(buttonRow(*page, button), Qt::LeftButton);
    // No wait is needed: a request counts as in flight as soon as the click has been handled.
    QCOMPARE(Api::requestsInFlightForTesting(), 0);
    QCOMPARE(rowTexts(*page), before);
    for (int i = 0; i < blank.size(); ++i)
        QCOMPARE(field(*page, i)->text(), blank[i]);

    for (int i = 0; i < valid.size(); ++i)
        field(*page, i)->setText(valid[i]);
    QTest::mouseClick(buttonRow(*page, button), Qt::LeftButton);
    // Had the blank click sent something, the board would be at 3 here and not at 1 + 1 = 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), setUpRequests + 1, kWait);
    QCOMPARE(m_canned->requests().last().method, QByteArray("POST"));
    // A friend request carries the account under "target". Board and direct message carry "text",
    // which is the last field in both, hence valid.last().
    QCOMPARE(bodyOf(m_canned->requests().last())
                 .value(key == "social.friends"_L1 ? "target"_L1 : "text"_L1)
                 .toString(),
        key == "social.friends"_L1 ? valid[0] : valid.last());
}

// The field empties after a successful post, but not of text typed while it was on its way.
void SocialPagesTest::textTypedDuringAPostIsKept()
{
    // The delay leaves the post open while more text is typed.
    useCanned({ .body = R"({"ok":true,"list":[]})", .delayMs = 300 });
    BoardPage page(u"留言板"_s, u"给猫猫们留言"_s, u"📝"_s);
    page.resize(390, 844);
    page.show();
    // Field, button and the text for an empty board: the first list is in, so the row awaited next
    // can only come from the post.
    QTRY_COMPARE_WITH_TIMEOUT(page.rows().size(), 3, kWait);

    typeText(page.field(), u"第一条"_s);
    QTest::mouseClick(buttonRow(page, u"发布留言"_s), Qt::LeftButton);
    // Follows the click directly, with no event loop between, so the answer has not been handled
    // yet.
    typeText(page.field(), u"，第二条"_s);
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(page).last(), u"已发布 ✓"_s, kWait);
    // The whole field stays, including the part already posted, while the body holds just what was
    // there at the click.
    QCOMPARE(page.field()->text(), u"第一条，第二条"_s);
    QCOMPARE(bodyOf(m_canned->requests().last()).value("text"_L1).toString(), u"第一条"_s);

    // Untouched meanwhile: emptied.
    page.field()->setText(u"第三条"_s);
    QTest::mouseClick(buttonRow(page, u"发布留言"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page.field()->text(), QString(), kWait);
}

void SocialPagesTest::dmPartnerStaysUntilNextLoad()
{
    useCanned({ .body = R"({"ok":true,"messages":[{"from":"","acc":"u7","text":"嗨"}]})" });
    // Looks up the newest request at the time of the call, so wait for the expected count first;
    // otherwise it reads the body of the one before.
    auto sent = [this] { return bodyOf(m_canned->requests().last()); };
    std::unique_ptr<KlPage> page = routed(u"social.dm"_s);
    auto* dm = qobject_cast<DMPage*>(page.get());
    QVERIFY(dm);

    // Nothing typed: loading does nothing.
    QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    QCOMPARE(Api::requestsInFlightForTesting(), 0);

    typeText(dm->accField(), u" u7 "_s);
    QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 1, kWait);
    // The blanks typed around "u7" are gone from the query, and acc is the signed-in account.
    QCOMPARE(m_canned->requests()[0].target, QByteArray("/api/messages?with=u7&acc=tester"));
    // An empty "from" falls back to "acc" for the name before the colon.
    QTRY_COMPARE_WITH_TIMEOUT(rowTexts(*page).last(), u"u7：嗨"_s, kWait);
    QCOMPARE(dm->target(), u"u7"_s);

    // Changes the field without loading. The message must still go to u7, whose conversation is on
    // screen, and not to the name now typed.
    dm->accField()->setText(u"u8"_s);
    typeText(dm->textFieldBox(), u"晚上好"_s);
    QTest::mouseClick(buttonRow(*page, u"发送"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 2, kWait);
    QCOMPARE(sent().value("to"_L1).toString(), u"u7"_s);
    QCOMPARE(sent().value("with"_L1).toString(), u"u7"_s);
    QCOMPARE(sent().value("text"_L1).toString(), u"晚上好"_s);
    QCOMPARE(sent().value("acc"_L1).toString(), u"tester"_s);

    // The next load takes the field's partner, and sending follows it.
    QTest::mouseClick(buttonRow(*page, u"加载聊天记录"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 3, kWait);
    QCOMPARE(m_canned->requests()[2].target, QByteArray("/api/messages?with=u8&acc=tester"));
    // Nothing needs typing again: sending leaves the message in its field, so this click has a
    // text to send.
    QTest::mouseClick(buttonRow(*page, u"发送"_s), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_canned->requests().size(), 4, kWait);
    QCOMPARE(sent().value("to"_L1).toString(), u"u8"_s);
}

// --- pages closed while their answer is on the way --------------------------------------

void SocialPagesTest::closedBeforeTheAnswer_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("typed"); // then the button below is clicked
    // Empty for requests the page makes by itself; "switch" is no button text but tells the test
    // to click the level segment.
    QTest::addColumn<QString>("button");
    QTest::newRow("rank") << u"social.rank"_s << QStringList {} << QString();
    QTest::newRow("rank, after a switch") << u"social.rank"_s << QStringList {} << u"switch"_s;
    QTest::newRow("board list") << u"social.board"_s << QStringList {} << QString();
    QTest::newRow("board post") << u"social.board"_s << QStringList { u"喵"_s } << u"发布留言"_s;
    QTest::newRow("online") << u"social.online-list"_s << QStringList {} << QString();
    QTest::newRow("friends request")
        << u"social.friends"_s << QStringList { u"u7"_s } << u"发送好友申请"_s;
    QTest::newRow("dm history") << u"social.dm"_s << QStringList { u"u7"_s } << u"加载聊天记录"_s;
    QTest::newRow("dm send") << u"social.dm"_s << QStringList { u"u7"_s, u"喵"_s } << u"发送"_s;
}

// Under the sanitizer build a completion reaching the deleted page would be a use after free.
void SocialPagesTest::closedBeforeTheAnswer()
{
    QFETCH(QString, key);
    QFETCH(QStringList, typed);
    QFETCH(QString, button);
    // The answer holds an entry, so a completion that still ran would have rows to build. The 200
    // ms leave time to close the page first.
    useCanned({ .body = R"({"ok":true,"list":[{"acc":"u7","text":"喵"}],"messages":[]})",
        .delayMs = 200 });
    std::unique_ptr<KlPage> page = routed(key);
    for (int i = 0; i < typed.size(); ++i)
        field(*page, i)->setText(typed[i]);
    if (button == "switch"_L1) {
        auto* rank = qobject_cast<RankPage*>(page.get());
        QTest::mouseClick(
            rank->switchRow(), Qt::LeftButton, {}, rank->switchRow()->segmentRect(2).center());
    } else if (!button.isEmpty()) {
        QTest::mouseClick(buttonRow(*page, button), Qt::LeftButton);
    }
    // Without a request on its way, closing the page would prove nothing.
    QVERIFY(Api::requestsInFlightForTesting() > 0);
    // QPointer turns null when its object is destroyed, so the check after reset() shows that the
    // page is gone before the answer arrives.
    QPointer<KlPage> watch = page.get();
    page.reset();
    QVERIFY(!watch);
    // The count has to return to zero without the page, and the answer's arrival is also the
    // moment at which a stray completion would run.
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, kWait);
    QCoreApplication::processEvents();
}

// Widgets need an application object and its event loop, which this macro sets up.
QTEST_MAIN(SocialPagesTest)
#include "tst_socialpages.moc"

// The tool pages: latency around the 300 ms line, the integrity answer, the diagnosis, the
// device facts and the download links. A loopback server answers after a chosen delay.
#include "pagetestsupport.h"
#include "testserver.h"

#include <pages/downloadpage.h>
#include <pages/networkpage.h>
#include <pages/securitypage.h>
#include <pages/toolspage.h>
#include <pages/toolstexts.h>

#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The body carries no timing, so the latency a page shows for it has to come from measuring the
// request itself.
const QByteArray kHealthy = R"({"ok":true,"data":{"status":"ok"}})";

// Builds and shows a page at a fixed 390×844, so layout and screenshots start from the same
// geometry in each test. The caller owns the page through the unique_ptr, which destroys it when
// the test function returns, also after a failed check.
template <class Page> std::unique_ptr<Page> openPage(const QString& title)
{
    auto page = std::make_unique<Page>(title, u"subtitle"_s, u"🧰"_s);
    page->resize(390, 844);
    page->show();
    return page;
}

// The milliseconds in "星湾后端延迟：N ms…", -1 when the text has none.
qint64 firstMs(const QString& text)
{
    // Anchored at the start and capturing only the first number: "星湾后端延迟：80 ms / 95 ms" would give
    // 80. The interim "正在测速…" does not match and gives -1, which is what lets quickLatency poll
    // until a result is there.
    static const QRegularExpression ms(u"^星湾后端延迟：(\\d+) ms"_s);
    const auto match = ms.match(text);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

} // namespace

// Collects the addresses the page hands to the system instead of opening a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in the order of opening. The downloads test compares the whole list, so a link opened
    // twice fails just as a missing one does.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open" through the meta-object, so it has to stay a
    // slot taking one QUrl. A rename must be carried into both setUrlHandler calls, where the
    // compiler would not notice the mismatch.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs initTestCase once, then init and cleanup around each test function and each row of
// its table; a slot ending in _data fills the table for the slot of the same name. The tests share
// one server, the API base and the sign-in state, so init resets these and a test changes only
// what it needs. Apart from texts, the tests click a real page row and read back the text the page
// shows.
class ToolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { signOutForTest(); }

    void texts_data();
    void texts();
    void quickLatency_data();
    void quickLatency();
    void threeProbes();
    void integrity_data();
    void integrity();
    void diagnosis();
    void deviceFacts();
    void downloads();

private:
    std::unique_ptr<TestServer> m_server;
};

void ToolsTest::initTestCase()
{
    initPageTest();
    m_server = std::make_unique<TestServer>();
    // The server has to be listening before init asks for its base address. A failure here makes
    // Qt Test skip the test functions instead of letting them run into timeouts.
    QVERIFY(m_server->listen());
}

void ToolsTest::init()
{
    // Done here as well as in cleanup, so the first test does not depend on a sign-in stored
    // before the run.
    signOutForTest();
    // Set again for each row because the "missing" row of integrity points the base at a dead
    // port.
    Api::setBaseForTesting(m_server->base());
    m_server->setReply({ 200, kHealthy });
    // threeProbes expects exactly three recorded requests, so those of earlier tests must not be
    // counted.
    m_server->clearRequests();
}

void ToolsTest::texts_data()
{
    // The text under test is produced while the table is being built; texts() then only compares
    // two finished strings.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("120 ms") << ToolsTexts::latencyText(120)
                            << u"星湾后端延迟：120 ms\n连接正常 ✓"_s;
    // 299 and 300 sit on either side of the limit: 299 is still good, 300 itself already counts as
    // poor.
    QTest::newRow("299 ms") << ToolsTexts::latencyText(299)
                            << u"星湾后端延迟：299 ms\n连接正常 ✓"_s;
    QTest::newRow("300 ms") << ToolsTexts::latencyText(300)
                            << u"星湾后端延迟：300 ms\n网络较差，建议切换网络"_s;
    // The probe texts are joined in the order given and no verdict is drawn from them; the closing
    // line is fixed.
    QTest::newRow("probes") << ToolsTexts::probesText({ u"80 ms"_s, u"95 ms"_s, u"130 ms"_s })
                            << u"星湾后端延迟：80 ms / 95 ms / 130 ms\n延迟低于 300ms 属于正常。"_s;
    QTest::newRow("device") << ToolsTexts::deviceLines(
        { u"x86_64"_s, u"debian"_s, u"12"_s, u"cat-pc"_s, u"6F1C2A4E-93B7-4D58-A0E2-5B8C7D914F36"_s,
            390, 844 })
                                   .join(u'\n')
                            << u"设备：x86_64\n系统：debian 12\n名称：cat-pc\n"
                               u"标识：6F1C2A4E-93B7-4D58-A0E2-5B8C7D914F36\n屏幕：390×844"_s;
    // An empty identifier is shown as "-", so the text keeps its five lines and deviceFacts can
    // address each by index.
    QTest::newRow("device without identifier")
        << ToolsTexts::deviceLines(
               { u"arm64"_s, u"ios"_s, u"18.6.2"_s, u"咪咪的手机"_s, {}, 1179, 2556 })
               .join(u'\n')
        << u"设备：arm64\n系统：ios 18.6.2\n名称：咪咪的手机\n标识：-\n屏幕：1179×2556"_s;
    // On failure the reason takes the place of the elapsed time: the 12 ms passed in appear
    // nowhere. A missing account becomes "-".
    QTest::newRow("logged-out failure")
        << ToolsTexts::diagnosisText(
               u"https://x.example"_s, false, u"网络连接失败"_s, 12, false, std::nullopt)
        << u"后端：https://x.example\n健康检查：✗ 失败\n原因：网络连接失败\n"
           u"登录状态：未登录（没有 token）\n账号：-"_s;
    // On success it is the other way round: the 42 ms are shown and the message "连接成功" is dropped,
    // so there is no reason line.
    QTest::newRow("signed-in success") << ToolsTexts::diagnosisText(
        u"https://x.example"_s, true, u"连接成功"_s, 42, true, u"mimi"_s)
                                       << u"后端：https://x.example\n健康检查：✓ 可用（42 ms）\n"
                                          u"登录状态：已登录（token 有值）\n账号：mimi"_s;
}

void ToolsTest::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void ToolsTest::quickLatency_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::newRow("fast") << 0;
    // 450 ms lies well past the 300 ms limit, so this row must end in the poor verdict however
    // quick the machine is.
    QTest::newRow("slow") << 450;
}

void ToolsTest::quickLatency()
{
    QFETCH(int, delayMs);
    m_server->setReply({ 200, kHealthy, "application/json", delayMs });
    auto page = openPage<ToolsPage>(u"实用工具"_s);
    QTest::mouseClick(buttonRow(*page, u"网络加速测试"_s), Qt::LeftButton);
    // Read straight after the click, without a wait: the interim text has to be set by the click
    // handler itself, before the answer arrives.
    QCOMPARE(page->output()->text(), u"正在测速…"_s);
    QTRY_VERIFY_WITH_TIMEOUT(firstMs(page->output()->text()) >= 0, 20000);
    const qint64 ms = firstMs(page->output()->text());
    // The server holds its answer for delayMs, so a smaller number would mean the page did not
    // time the whole round trip.
    QVERIFY(ms >= delayMs);
    // The verdict follows the measured time, strictly under 300 being good.
    QCOMPARE(page->output()->text(), ToolsTexts::latencyText(ms));
    // Only the slow row can insist on a verdict. On a busy machine the "fast" request may itself
    // take 300 ms or more, and the comparison above already allows for that.
    if (delayMs >= 300)
        QVERIFY(page->output()->text().endsWith(u"网络较差，建议切换网络"_s));
}

void ToolsTest::threeProbes()
{
    // The first probe to arrive at the server is held back past the threshold.
    int seen = 0;
    // seen++ compares the old value, so request 1 gets 350 ms and requests 2 and 3 get 0. The
    // lambda holds seen by reference, so the counter must live as long as requests can come in.
    m_server->setHandler([&seen](const RecordedRequest&) {
        return CannedReply { 200, kHealthy, "application/json", seen++ == 0 ? 350 : 0 };
    });
    auto page = openPage<NetworkPage>(u"网络加速"_s);
    QTest::mouseClick(buttonRow(*page, u"开始测速"_s), Qt::LeftButton);
    QCOMPARE(rowTexts(*page).last(), u"测速中…"_s);
    // The result arrives as a new row, so a row count of three is the sign that the probes are
    // finished.
    QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), 3, 20000);
    // All three were out at once: the slow one answered last.
    QCOMPARE(m_server->requests().size(), 3);
    static const QRegularExpression shape(
        u"^星湾后端延迟：(\\d+) ms / (\\d+) ms / (\\d+) ms\n延迟低于 300ms 属于正常。$"_s);
    const auto match = shape.match(rowTexts(*page).last());
    QVERIFY2(match.hasMatch(), qPrintable(rowTexts(*page).last()));
    // The numbers stand in order of arrival. The probe delayed by 350 ms was the first at the
    // server yet has to be third here; probes sent one after another would put it first.
    QVERIFY(match.captured(3).toLongLong() >= 350);
    page->show();
    QVERIFY(saveScreenshot(page.get(), u"pages-network"_s));
}

void ToolsTest::integrity_data()
{
    QTest::addColumn<bool>("answered");
    // toolBox and scan are the two renderings of this one answer, on the tools page and on the
    // security page.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("toolBox");
    QTest::addColumn<QString>("scan");
    QTest::newRow("true")
        << true << QByteArray(R"({"ok":true,"message":"数据库完整性检查通过"})")
        << u"本地检查：App 沙盒完整 ✓\n网络检查：后端一致 ✓\n数据库完整性检查通过"_s
        << u"✓ App 沙盒完整\n✓ 本地存储可读写\n✓ 后端完整性通过\n备注：数据库完整性检查通过"_s;
    // Without a message both pages leave out the last line altogether instead of showing an empty
    // note.
    QTest::newRow("true, no message") << true << QByteArray(R"({"ok":true})")
                                      << u"本地检查：App 沙盒完整 ✓\n网络检查：后端一致 ✓"_s
                                      << u"✓ App 沙盒完整\n✓ 本地存储可读写\n✓ 后端完整性通过"_s;
    // The text comes under "msg" here and under "message" in the first row; the pages have to show
    // either.
    QTest::newRow("false")
        << true << QByteArray(R"({"ok":false,"msg":"数据库完整性检查未通过"})")
        << u"本地检查：App 沙盒完整 ✓\n网络检查：异常\n数据库完整性检查未通过"_s
        << u"✓ App 沙盒完整\n✓ 本地存储可读写\n✗ 后端完整性异常\n备注：数据库完整性检查未通过"_s;
    // No answer at all: the backend is not there.
    QTest::newRow("missing") << false << QByteArray() << QString() << QString();
}

void ToolsTest::integrity()
{
    QFETCH(bool, answered);
    QFETCH(QByteArray, body);
    QFETCH(QString, toolBox);
    QFETCH(QString, scan);
    // The status follows from the body: {"ok":false,…} contains "false" and is sent with 500, the
    // "ok":true bodies with 200.
    if (answered)
        m_server->setReply({ body.contains("false") ? 500 : 200, body });
    else
        Api::setBaseForTesting(u"http://127.0.0.1:1"_s); // nothing listens on port 1
    auto tools = openPage<ToolsPage>(u"实用工具"_s);
    QTest::mouseClick(buttonRow(*tools, u"安全检测"_s), Qt::LeftButton);
    QCOMPARE(tools->output()->text(), u"正在检测…"_s);
    // The tools page is finished before the security page opens, so each page makes its own call
    // and neither result can stand in for the other.
    QTRY_VERIFY_WITH_TIMEOUT(tools->output()->text() != u"正在检测…"_s, 20000);

    auto security = openPage<SecurityPage>(u"病毒检测"_s);
    QCOMPARE(rowTexts(*security),
        (QStringList { u"[开始检测]"_s, u"检测项：App 沙盒、本地存储、网络完整性、后端签名。"_s }));
    QTest::mouseClick(buttonRow(*security, u"开始检测"_s), Qt::LeftButton);
    // Two rows are there before the check, the button and the description; the third is the scan
    // result.
    QTRY_COMPARE_WITH_TIMEOUT(security->rows().size(), 3, 20000);

    if (answered) {
        QCOMPARE(tools->output()->text(), toolBox);
        QCOMPARE(rowTexts(*security).last(), scan);
    } else {
        const QStringList lines = tools->output()->text().split(u'\n');
        QCOMPARE(lines.size(), 3); // the error text is the third line
        QCOMPARE(lines[1], u"网络检查：异常"_s);
        // The wording of a refused connection comes from the network layer, so the test asks only
        // that some text is there.
        QVERIFY(!lines[2].isEmpty());
        const QStringList scanLines = rowTexts(*security).last().split(u'\n');
        // value() gives an empty string for an index past the end, so a scan text that is too
        // short fails the comparison instead of stopping the program.
        QCOMPARE(scanLines.value(2), u"✗ 后端完整性异常"_s);
        // Both pages must report the same error: the note repeats the third line of the tools page
        // word for word.
        QCOMPARE(scanLines.value(3), u"备注："_s + lines[2]);
        security->show();
        QVERIFY(saveScreenshot(security.get(), u"pages-security"_s));
    }
}

void ToolsTest::diagnosis()
{
    // The server does answer here, with an error. The page has to show the server's own "维护中" as
    // the reason and not a general HTTP text.
    m_server->setReply({ 500, R"({"ok":false,"msg":"维护中"})" });
    auto page = openPage<ToolsPage>(u"实用工具"_s);
    QTest::mouseClick(buttonRow(*page, u"服务器诊断（看真实原因）"_s), Qt::LeftButton);
    QCOMPARE(page->output()->text(), u"正在诊断…"_s);
    QTRY_VERIFY_WITH_TIMEOUT(page->output()->text() != u"正在诊断…"_s, 20000);
    QCOMPARE(page->output()->text(),
        u"后端："_s + Api::base()
            + u"\n健康检查：✗ 失败\n原因：维护中\n登录状态：未登录（没有 token）\n账号：-"_s);

    // The same page is used again after signing in, so the second diagnosis must read token and
    // account afresh at the click.
    AuthStore::setToken(u"tok"_s);
    AuthStore::setAccount(Account::fromJsonBytes(R"({"account":"u7"})"));
    m_server->setReply({ 200, kHealthy });
    QTest::mouseClick(buttonRow(*page, u"服务器诊断（看真实原因）"_s), Qt::LeftButton);
    // This wait relies on the click replacing the old result at once, as was checked after the
    // first click. Otherwise the earlier failure text would end the wait too soon.
    QTRY_VERIFY_WITH_TIMEOUT(page->output()->text() != u"正在诊断…"_s, 20000);
    // The elapsed time differs from run to run, so a pattern is used; the anchors at both ends
    // still rule out extra lines.
    static const QRegularExpression good(u"^后端：.+\n健康检查：✓ 可用（\\d+ ms）\n"
                                         u"登录状态：已登录（token 有值）\n账号：u7$"_s);
    QVERIFY2(good.match(page->output()->text()).hasMatch(), qPrintable(page->output()->text()));
}

void ToolsTest::deviceFacts()
{
    // Exactly the five facts, read from this machine, never made up.
    auto page = openPage<ToolsPage>(u"实用工具"_s);
    QTest::mouseClick(buttonRow(*page, u"设备信息"_s), Qt::LeftButton);
    // No wait is needed: the facts are local and stand in the output as soon as the click returns.
    const QStringList lines = page->output()->text().split(u'\n');
    // Checked first because the lines are then addressed by index, and QCOMPARE leaves the
    // function on a mismatch.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], u"设备："_s + QSysInfo::currentCpuArchitecture());
    QCOMPARE(lines[1], u"系统："_s + QSysInfo::productType() + u" "_s + QSysInfo::productVersion());
    QCOMPARE(lines[2], u"名称："_s + QSysInfo::machineHostName());
    // The identifier the login sends, without its "ios-" prefix.
    const QString fingerprint = Api::deviceId();
    // "ios-" is four characters long, so mid(4) turns "ios-6F1C" into "6F1C". The placeholder
    // "ios-unknown" would leave "unknown", which the page shows as "-" instead.
    QCOMPARE(
        lines[3], u"标识："_s + (fingerprint == u"ios-unknown"_s ? u"-"_s : fingerprint.mid(4)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(lines[4],
        u"屏幕："_s + QString::number(screen.width()) + u"×"_s + QString::number(screen.height()));
    // The output row grows to show every line.
    QTRY_VERIFY(page->output()->height() >= 5 * QFontMetrics(page->output()->font()).lineSpacing());
    QVERIFY(saveScreenshot(page.get(), u"pages-tools"_s));
}

void ToolsTest::downloads()
{
    UrlCatcher catcher;
    // Both schemes are caught, so the test holds whichever of the two an address uses and no
    // browser starts.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    auto page = openPage<DownloadPage>(u"手机下载"_s);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QList<QWidget*> rows = page->rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rowTexts(*page).at(0), u"iOS 原生版 IPA|GitHub Pages 直链，Sideloadly 签名安装|›"_s);
    QCOMPARE(rowTexts(*page).at(1), u"Windows 原生版|星湾 2026.11.12 安装包|›"_s);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    // The clicks went to row 0 and then row 1, so the order of the list also proves that each row
    // opens its own address.
    QCOMPARE(catcher.opened,
        (QList<QUrl> { QUrl(DownloadPage::ipaAddress()), QUrl(DownloadPage::windowsAddress()) }));
    QVERIFY(DownloadPage::ipaAddress().endsWith(u".ipa"_s));
    QVERIFY(saveScreenshot(page.get(), u"pages-download"_s));
    // The handlers are process-wide and point at the local catcher, so they have to be taken off
    // before it goes out of scope.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QDesktopServices::unsetUrlHandler(u"http"_s);
}

// QTEST_MAIN supplies main() and the application object the widgets need. Since the Q_OBJECT
// classes are defined in this .cpp, the moc output has to be included after them or the link
// fails.
QTEST_MAIN(ToolsTest)
#include "tst_tools.moc"

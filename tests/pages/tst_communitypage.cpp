// The list and action patterns every community page shows its answers with, and pages
// closed while their requests are in flight.
#include <pages/communitypage.h>

#include <api/api.h>
#include <api/authstore.h>
#include <ui/fonts.h>
#include <ui/klpage.h>

#include "screenshots.h"
#include "testserver.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The texts of the page's rows that are paragraphs, in order.
QStringList paragraphTexts(const KlPage& page)
{
    QStringList texts;
    // Takes the first label found inside each row and skips rows without one. A key-value row
    // therefore counts too, with its key.
    for (QWidget* row : page.rows()) {
        if (auto* label = row->findChild<QLabel*>())
            texts.append(label->text());
    }
    return texts;
}

// Bytes that hold no JSON array, the empty ones included, give an empty list rather than a
// failure.
QList<Api::BoardPost> posts(const QByteArray& json)
{
    QList<Api::BoardPost> list;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array())
        list.append(Api::BoardPost::fromJson(value.toObject()));
    return list;
}

} // namespace

// Most slots come in pairs: QTest calls the one ending in _data first and then runs the other once
// for each row it added. Q_OBJECT in a .cpp file is why the .moc file is included at the end.
class CommunityPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void listPattern_data();
    void listPattern();
    void actionPattern_data();
    void actionPattern();
    void trimming_data();
    void trimming();
    void pageClosedMidRequest_data();
    void pageClosedMidRequest();
    void answersArriveOnAnOpenPage();

private:
    std::unique_ptr<TestServer> m_server;
};

void CommunityPageTest::initTestCase()
{
    // Set before the tests run, so that standard paths lead to test locations and not to the
    // user's own files.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(u"xingwan-tests"_s);
    AuthStore::setCredentialStoreEnabledForTesting(false);
    installAppFonts();
}

void CommunityPageTest::listPattern_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("error"); // null: none
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QStringList>("rows");

    const QString empty = u"还没有留言，来写第一条吧。"_s;
    // With an error set, the list column is ignored and the empty text must not appear beside the
    // error.
    QTest::newRow("error text shown exactly")
        << QByteArray() << u"网络错误：Connection refused"_s << empty
        << QStringList { u"网络错误：Connection refused"_s };
    QTest::newRow("empty list") << QByteArray("[]") << QString() << empty << QStringList { empty };
    // A null empty text means no row at all, not a blank one.
    QTest::newRow("empty list, no empty text")
        << QByteArray("[]") << QString() << QString() << QStringList {};
    QTest::newRow("rows in order")
        << QByteArray(R"([{"text":"一"},{"text":"二 🐱"},{"text":"<b>三</b>"}])") << QString()
        << empty << QStringList { u"一"_s, u"二 🐱"_s, u"<b>三</b>"_s };
}

void CommunityPageTest::listPattern()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, error);
    QFETCH(QString, emptyText);
    QFETCH(QStringList, rows);
    CommunityPage page(u"留言板"_s, u"说点什么"_s, u"📝"_s);
    page.loadViewIfNeeded();
    // Null is what tells "no error" apart, so an empty but non-null error text would still build a
    // failure.
    const auto items = error.isNull() ? Api::Result<QList<Api::BoardPost>>(posts(list))
                                      : Api::Result<QList<Api::BoardPost>>::failure(error);
    // The result is handed over directly, so the rows exist when the call returns and no server or
    // waiting is needed.
    page.showList<Api::BoardPost>(
        items, emptyText, [&page](const Api::BoardPost& post) { page.paragraph(post.text); });
    QCOMPARE(paragraphTexts(page), rows);
    // Compared as a QByteArray, so that the characters count and not the address of the tag.
    if (QTest::currentDataTag() == QByteArrayLiteral("rows in order")) {
        page.resize(390, 844);
        page.layoutIfNeeded();
        QVERIFY(saveScreenshot(&page, u"pages-list"_s));
    }
}

void CommunityPageTest::actionPattern_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::newRow("success") << true << QString() << u"已发布 ✓"_s;
    QTest::newRow("failure with the backend's text") << false << u"内容太长"_s << u"内容太长"_s;
    // An empty reason falls back to the failure text given to actionCompletion(); a non-empty one,
    // as in the row above, replaces it.
    QTest::newRow("failure with an empty text") << false << QString() << u"发布失败"_s;
}

void CommunityPageTest::actionPattern()
{
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    CommunityPage page(u"留言板"_s, QString(), u"📝"_s);
    page.loadViewIfNeeded();
    int after = 0;
    // actionCompletion() only returns the handler. The second pair of parentheses calls it at
    // once, as an arriving answer would.
    page.actionCompletion(u"已发布 ✓"_s, u"发布失败"_s, [&after] { ++after; })(
        ok ? Api::Result<void>::success() : Api::Result<void>::failure(error));
    QCOMPARE(paragraphTexts(page), QStringList { shown });
    // The follow-up step runs once after a success and not at all after a failure.
    QCOMPARE(after, ok ? 1 : 0);
}

void CommunityPageTest::trimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces and line breaks") << u" \t 你好 \n\r"_s << u"你好"_s;
    QTest::newRow("inner space kept") << u"  a b  "_s << u"a b"_s;
    // QString treats null and empty as equal, so this row accepts either from trimmed().
    QTest::newRow("only white space") << u" \n\u3000 "_s << QString();
    QTest::newRow("ideographic space") << u"\u3000喵\u3000"_s << u"喵"_s;
}

void CommunityPageTest::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(CommunityPage::trimmed(text), trimmed);
}

void CommunityPageTest::pageClosedMidRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("list") << u"list"_s;
    QTest::newRow("action") << u"action"_s;
    QTest::newRow("flag") << u"flag"_s;
    QTest::newRow("object") << u"object"_s;
}

// The page goes away while its answer is on the way; the completion (which appends rows to
// the page) must be dropped. Under the sanitizer build a call would be a use after free.
void CommunityPageTest::pageClosedMidRequest()
{
    QFETCH(QString, kind);
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    Api::setBaseForTesting(m_server->base());
    // The same body answers all four kinds of request. The delay keeps the answer away until well
    // after the page has been deleted below.
    m_server->setReply({ .body = R"({"ok":true,"list":[{"nick":"咪"}]})", .delayMs = 50 });

    // The QPointer turns null when the page dies, while the handlers below capture the raw
    // pointer. Nothing in them guards against a dead page, so the test rests on their not being
    // called.
    QPointer<CommunityPage> page = new CommunityPage(u"留言板"_s, QString(), u"📝"_s);
    page->loadViewIfNeeded();
    if (kind == "list"_L1)
        Api::board(page,
            page->listCompletion<Api::BoardPost>(
                u"空"_s, [p = page.data()](const Api::BoardPost& post) {
                    p->paragraph(post.displayName());
                }));
    else if (kind == "action"_L1)
        Api::postBoard(page, u"喵"_s, page->actionCompletion(u"已发布 ✓"_s, u"发布失败"_s));
    else if (kind == "flag"_L1)
        Api::pointsSignin(page, [p = page.data()](auto) { p->paragraph(u"x"_s); });
    else
        Api::points(page, [p = page.data()](auto) { p->paragraph(u"x"_s); });
    // No events are processed between sending and deleting, so the answer cannot have been handled
    // yet.
    delete page.data();
    QVERIFY(!page);
    // The request still has to reach the server and finish. Otherwise the test would pass without
    // an answer that could have been dropped.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(Api::requestsInFlightForTesting(), 0, 10000);
    // One more round of events gives calls that are still queued the chance to run within this
    // test.
    QCoreApplication::processEvents();
}

void CommunityPageTest::answersArriveOnAnOpenPage()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->listen());
    Api::setBaseForTesting(m_server->base());
    // The second friend has no "nick", so the name shown falls back to "acc", which is "u7".
    m_server->setReply({ .body = R"({"list":[{"nick":"小咪","acc":"mimi"},{"acc":"u7"}]})" });
    CommunityPage page(u"好友"_s, QString(), u"👥"_s);
    page.loadViewIfNeeded();
    Api::friends(&page,
        page.listCompletion<Api::Friend>(u"还没有好友，先加一个吧。"_s,
            [&page](const Api::Friend& member) { page.kv(member.displayName(), u"好友"_s); }));
    QTRY_COMPARE_WITH_TIMEOUT(page.rows().size(), 2, 10000);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments. The texts are the keys of the two key-value rows.
    QCOMPARE(paragraphTexts(page), (QStringList { u"小咪"_s, u"u7"_s }));
}

// Pages are widgets, so a QApplication must exist before the tests run. The exit code is nonzero
// when a test fails.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CommunityPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_communitypage.moc"

// Feed-the-cat and the daily fortune: no backend, only the page and the cached account.
#include "pagetestsupport.h"

#include <pages/feedpage.h>
#include <pages/fortune.h>
#include <pages/fortunepage.h>

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

// seeds checks the pure functions behind the fortune, fortunePage checks that the page feeds them
// the cached account name and the day of the year, and the two feed tests drive the cat with mouse
// clicks. The cached account outlives a single test, so it is cleared before and after each row.
class ToysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { initPageTest(); }
    void init() { signOutForTest(); }
    void cleanup() { signOutForTest(); }

    void seeds_data();
    void seeds();
    void fortunePage_data();
    void fortunePage();
    void feedCountsAndBounces();
    void feedStartsOverOnANewPage();
};

void ToysTest::seeds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("day");
    // The expected seeds follow seed = seed * 31 + scalar, starting from the day. For "abc" on day
    // 1: 1 * 31 + 97 = 128, 128 * 31 + 98 = 4066, 4066 * 31 + 99 = 126145. An empty name leaves
    // the day itself, as in the first three rows.
    QTest::addColumn<uint>("seed");
    // The expected fortunes fit the seed modulo 5: 35 and 126145 leave 0 and give 大吉, 264 leaves 4
    // and gives 小凶. Reordering the list of fortunes would therefore change what people get.
    QTest::addColumn<QString>("fortune");
    QTest::addColumn<QString>("game");
    QTest::addColumn<QString>("colour");
    QTest::newRow("nobody, day 1") << u""_s << 1 << 1u << u"中吉"_s << u"聊天室"_s << u"蓝色"_s;
    QTest::newRow("nobody, day 35") << u""_s << 35 << 35u << u"大吉"_s << u"聊天室"_s << u"青色"_s;
    QTest::newRow("nobody, day 366")
        << u""_s << 366 << 366u << u"中吉"_s << u"喵喵岛屿"_s << u"白色"_s;
    QTest::newRow("abc, day 1") << u"abc"_s << 1 << 126145u << u"大吉"_s << u"聊天室"_s
                                << u"白色"_s;
    // Same name, other day: the day is the starting value and is multiplied once per character, so
    // 1 becoming 100 moves the seed from 126145 to 3075454.
    QTest::newRow("abc, day 100") << u"abc"_s << 100 << 3075454u << u"小凶"_s << u"聊天室"_s
                                  << u"白色"_s;
    // One scalar U+1F63A, not the two UTF-16 units of its surrogate pair.
    QTest::newRow("emoji") << u"😺"_s << 1 << 128601u << u"中吉"_s << u"五子棋"_s << u"青色"_s;
    // e and U+0301 stay two scalars; the precomposed é is one other scalar.
    QTest::newRow("combining mark")
        << u"e\u0301"_s << 1 << 4861u << u"中吉"_s << u"赛季"_s << u"白色"_s;
    // 1 * 31 + 233 = 264. The name is not normalised, so two spellings that look alike on screen
    // draw different fortunes.
    QTest::newRow("precomposed") << u"é"_s << 1 << 264u << u"小凶"_s << u"喵喵岛屿"_s << u"蓝色"_s;
    QTest::newRow("CJK, last day of a leap year")
        << u"星湾"_s << 366 << 1190445u << u"大吉"_s << u"商城"_s << u"青色"_s;
    // Long enough to wrap many times; the top bit is always cleared.
    QTest::newRow("wraps") << u"猫猫😺🐱x"_s.repeated(5) << 1 << 1938145952u << u"小吉"_s << u"商城"_s
                           << u"蓝色"_s;
}

void ToysTest::seeds()
{
    QFETCH(QString, name);
    QFETCH(int, day);
    QFETCH(uint, seed);
    QFETCH(QString, fortune);
    QFETCH(QString, game);
    QFETCH(QString, colour);
    // The seed is compared before the texts, so a failure shows whether the hash or the choice
    // from the lists is wrong.
    QCOMPARE(fortuneSeed(name, day), seed);
    const Fortune f = fortuneFor(seed);
    QCOMPARE(f.fortune, fortune);
    QCOMPARE(f.game, game);
    QCOMPARE(f.colour, colour);
}

void ToysTest::fortunePage_data()
{
    QTest::addColumn<QByteArray>("account"); // empty: none cached
    // The date is handed to the page instead of being read from the clock, so leap years can be
    // tested on any day.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("nobody, first day of a leap year")
        << QByteArray() << QDate(2024, 1, 1) << QStringList { u"中吉"_s, u"聊天室"_s, u"蓝色"_s };
    QTest::newRow("nobody, last day of a leap year")
        << QByteArray() << QDate(2024, 12, 31)
        << QStringList { u"中吉"_s, u"喵喵岛屿"_s, u"白色"_s };
    // 31 + 28 + 31 + 10 = 100, so this row must give the same values as "abc, day 100" in the seed
    // table.
    QTest::newRow("account abc, day 100 of a common year")
        << QByteArray(R"({"account":"abc"})") << QDate(2026, 4, 10)
        << QStringList { u"小凶"_s, u"聊天室"_s, u"白色"_s };
    // When "acc" and "account" differ, "acc" is the name that counts: the values are those of 星湾
    // on day 366.
    QTest::newRow("CJK name, last day of a leap year")
        << QByteArray(R"({"acc":"星湾","account":"other"})") << QDate(2028, 12, 31)
        << QStringList { u"大吉"_s, u"商城"_s, u"青色"_s };
}

void ToysTest::fortunePage()
{
    QFETCH(QByteArray, account);
    QFETCH(QDate, today);
    QFETCH(QStringList, values);
    // With no account cached the page has to fall back to the empty name, for which the seed is
    // just the day.
    if (!account.isEmpty())
        AuthStore::setAccount(Account::fromJsonBytes(account));
    FortunePage page(u"今日运势"_s, u"每天一签"_s, u"🔮"_s, today);
    page.resize(390, 844);
    // The page is not shown at this point, so its layout is asked for directly before the rows are
    // read.
    page.layoutIfNeeded();
    QCOMPARE(rowTexts(page),
        (QStringList { u"今日运势="_s + values[0], u"幸运玩法="_s + values[1],
            u"幸运颜色="_s + values[2],
            u"运势每天 0 点刷新，和账号绑定。\n仅供参考，别太当真，开心最重要。"_s }));
    // One screenshot is enough; without this test each row would save under the same name.
    if (qstrcmp(QTest::currentDataTag(), "CJK name, last day of a leap year") == 0) {
        page.show();
        QVERIFY(saveScreenshot(&page, u"pages-fortune"_s));
    }
}

void ToysTest::feedCountsAndBounces()
{
    FeedPage page(u"投喂小猫"_s, u"点一下摸猫猫"_s, u"🍖"_s);
    page.resize(390, 844);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(rowTexts(page),
        (QStringList { u"🐱"_s, u"点猫猫投喂小鱼干，猫猫会开心地叫"_s,
            u"投喂消耗 1 小鱼干，猫猫心情 +1。多摸摸它吧。"_s }));
    // 1.0 is the resting scale, to which each bounce must return exactly, without a rounding
    // remainder.
    QCOMPARE(page.cat()->scale(), 1.0);

    // One tap: the count, and the cat jumps to 1.15 and eases back over the animation.
    QTest::mouseClick(page.cat(), Qt::LeftButton);
    QCOMPARE(page.fish(), qint64(1));
    QCOMPARE(page.info()->text(), u"喵～ 已经被摸 1 次了"_s);
    QCOMPARE(page.bounce()->state(), QAbstractAnimation::Running);
    QVERIFY(page.cat()->scale() > 1.0);
    QVERIFY(saveScreenshot(&page, u"pages-feed"_s));
    // The spy has to be attached while the bounce is still running. Once finished() has been
    // emitted, the wait below would use up its 5000 ms and fail.
    QSignalSpy finished(page.bounce(), &QAbstractAnimation::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(page.cat()->scale(), 1.0);

    // Many quick taps, each restarting the bounce; the counter keeps every one.
    for (int i = 2; i <= 250; ++i)
        QTest::mouseClick(page.cat(), Qt::LeftButton);
    // One tap before the loop and 249 in it, from 2 to 250. A tap during a running bounce must
    // count like any other.
    QCOMPARE(page.fish(), qint64(250));
    QCOMPARE(page.info()->text(), u"喵～ 已经被摸 250 次了"_s);
    // Restarting must not queue up bounces: after the last tap a single animation runs out and the
    // scale is back at rest.
    QTRY_COMPARE(page.bounce()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(page.cat()->scale(), 1.0);

    // A drag across the cat is not a tap.
    QTest::mousePress(page.cat(), Qt::LeftButton, {}, QPoint(5, 5));
    // The release is still addressed to the cat, but 200 pixels below the press, so the position
    // has to decide whether it was a tap.
    QTest::mouseRelease(page.cat(), Qt::LeftButton, {}, QPoint(5, 5) + QPoint(0, 200));
    QCOMPARE(page.fish(), qint64(250));
}

void ToysTest::feedStartsOverOnANewPage()
{
    auto first = std::make_unique<FeedPage>(u"投喂小猫"_s, u"点一下摸猫猫"_s, u"🍖"_s);
    first->resize(390, 844);
    first->show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(first->cat(), Qt::LeftButton);
    QCOMPARE(first->info()->text(), u"喵～ 已经被摸 3 次了"_s);
    // The page is destroyed while its animation may still be running, so nothing of the bounce may
    // reach the cat afterwards.
    first.reset(); // closed mid-bounce

    FeedPage second(u"投喂小猫"_s, u"点一下摸猫猫"_s, u"🍖"_s);
    second.resize(390, 844);
    second.layoutIfNeeded();
    // The count belongs to the page object: three taps on the first page leave no trace in the
    // second.
    QCOMPARE(second.fish(), qint64(0));
    QCOMPARE(second.info()->text(), u"点猫猫投喂小鱼干，猫猫会开心地叫"_s);
}

QTEST_MAIN(ToysTest)
#include "tst_toys.moc"

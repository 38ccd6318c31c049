// KlPage: header and scroll frames, row spacing, the inner layout of each row kind, and the
// line kinds of InfoPage.
#include "uitestsupport.h"
#include <ui/accentbutton.h>
#include <ui/elidedlabel.h>
#include <ui/fonts.h>
#include <ui/glasscard.h>
#include <ui/infopage.h>
#include <ui/klpage.h>
#include <ui/pageheader.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The page has no parent, so the caller owns it; the tests hold it in a unique_ptr.
KlPage* newPage()
{
    return new KlPage(QStringLiteral("标题"), QStringLiteral("副标题"), QStringLiteral("🐱"));
}

// Expected widths such as 390 - 32 in the tests rest on the default size given here. A failed wait
// returns from this helper only, not from the test.
void showPage(KlPage* page, QSize size = { 390, 844 })
{
    page->resize(size);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
}

// Appends one row of the named kind.
void build(KlPage* page, const QString& kind)
{
    // Kinds are matched by exact name except for "add", whose gap is read from the rest of the
    // word: "add20" gives 20 and "add0" gives 0. An unknown word fails the test instead of
    // silently adding no row.
    if (kind == QLatin1String("section"))
        page->section(QStringLiteral("小节"));
    else if (kind == QLatin1String("paragraph"))
        page->paragraph(QStringLiteral("一段说明文字"));
    else if (kind == QLatin1String("kv"))
        page->kv(QStringLiteral("猫币"), QStringLiteral("12"));
    else if (kind == QLatin1String("primary"))
        page->primaryButton(QStringLiteral("确定"), [] {});
    else if (kind == QLatin1String("soft"))
        page->softButton(QStringLiteral("刷新"), [] {});
    else if (kind == QLatin1String("link"))
        page->linkRow(QStringLiteral("链接"), QStringLiteral("说明"), [] {});
    else if (kind == QLatin1String("field"))
        page->textField(QStringLiteral("请输入"));
    else if (kind.startsWith(QLatin1String("add")))
        page->add(new QWidget, kind.mid(3).toInt()); // "add20": a plain 20-gap row
    else
        QFAIL(qPrintable(QStringLiteral("unknown row kind ") + kind));
}

// Both rectangles must use the same coordinates, for example a child's geometry against its card's
// rect(). The centres are taken in floating point because QRect rounds: for a height of 48 from 0
// it gives 23, while QRectF gives 24. A difference of one is accepted.
bool sameCentreY(const QWidget* a, const QRect& b)
{
    return qAbs(QRectF(a->geometry()).center().y() - QRectF(b).center().y()) <= 1;
}

// Returns the first label below the row, or nullptr if there is none; callers use it on rows that
// are known to hold text.
QLabel* labelIn(QWidget* row) { return row->findChild<QLabel*>(); }
}

// Tests append rows through the page's own builder calls, show it, and then measure real geometry.
// Builder calls for text return the label inside the row, so the row itself is reached through
// parentWidget(). Changes made while the page is shown are waited for, because layout runs later.
class TestPageBuilder : public QObject {
    Q_OBJECT
private slots:
    // Label heights, wrapping and cutting depend on the font, so the fonts are installed before
    // anything is measured.
    void initTestCase() { installAppFonts(); }

    void headerAndScrollFrames_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("safeArea");
        QTest::newRow("phone, no insets") << QSize(390, 844) << QMargins();
        QTest::newRow("notch T=47 B=34") << QSize(390, 844) << QMargins(0, 47, 0, 34);
        QTest::newRow("wide, T=20") << QSize(1000, 600) << QMargins(0, 20, 0, 0);
    }
    void headerAndScrollFrames()
    {
        QFETCH(QSize, size);
        QFETCH(QMargins, safeArea);
        const int t = safeArea.top();
        // The header starts 4 below the top inset and is 92 high whatever the page's width.
        const QRect header(0, t + 4, size.width(), 92);
        // The scroll area begins 6 below the header and runs to the lower edge of the page; the
        // bottom inset is not taken off. With a top inset of 47 and a height of 844 it starts at
        // 149 and is 695 high.
        const QRect scroll(0, t + 4 + 92 + 6, size.width(), size.height() - (t + 102));

        // Laid out without being shown: viewDidLoad still runs first.
        std::unique_ptr<KlPage> hidden(newPage());
        hidden->setSafeAreaInsets(safeArea);
        hidden->resize(size);
        hidden->layoutIfNeeded();
        QCOMPARE(hidden->header()->geometry(), header);
        QCOMPARE(hidden->scroll()->geometry(), scroll);

        // Shown, then the insets change: the next layout pass follows them.
        std::unique_ptr<KlPage> shown(newPage());
        showPage(shown.get(), size);
        shown->setSafeAreaInsets(safeArea);
        QTRY_COMPARE(shown->header()->geometry(), header);
        QCOMPARE(shown->scroll()->geometry(), scroll);
        QCOMPARE(shown->header()->backButton()->isVisible(), true);
    }

    void rowsFillTheWidthInsideTheInsets()
    {
        std::unique_ptr<KlPage> page(newPage());
        // Thirty rows make the content taller than the viewport, which the check of the bottom
        // margin needs.
        for (int i = 0; i < 30; ++i)
            page->paragraph(QStringLiteral("第 %1 段").arg(i));
        showPage(page.get());
        const QList<QWidget*> rows = page->rows();
        QCOMPARE(frameIn(rows.first(), page->stack()).topLeft(), QPoint(16, 8));
        for (QWidget* row : rows) {
            QCOMPARE(row->x(), 16);
            // 32 is the margin of 16 on both sides, measured against the viewport and not the
            // page.
            QCOMPARE(row->width(), page->scroll()->viewport()->width() - 32);
        }
        // Content taller than the screen ends 30 points above the end of the scroll range.
        QVERIFY(page->stack()->height() > page->scroll()->viewport()->height());
        // y plus height is the edge just past the row, so the difference is the exact empty space
        // below it.
        QCOMPARE(page->stack()->height() - (rows.last()->y() + rows.last()->height()), 30);
        QCOMPARE(page->scroll()->horizontalScrollBar()->maximum(), 0);
    }

    // A list of n rows has n - 1 gaps, read from top to bottom. A gap belongs to the row being
    // added, so in "paragraph add20 paragraph" the 20 stands above the added row and the next one
    // is back to 10.
    void gaps_data()
    {
        QTest::addColumn<QString>("kindList");
        QTest::addColumn<QList<int>>("gaps");
        QTest::newRow("paragraph -> kv 8") << u"paragraph kv"_s << QList<int> { 8 };
        QTest::newRow("primary -> soft 10") << u"paragraph primary soft"_s << QList<int> { 12, 10 };
        QTest::newRow("field -> primary 12")
            << u"paragraph field primary"_s << QList<int> { 8, 12 };
        QTest::newRow("section -> paragraph 10") << u"section paragraph"_s << QList<int> { 10 };
        QTest::newRow("kv -> link 8, link -> field 8") << u"kv link field"_s << QList<int> { 8, 8 };
        QTest::newRow("soft -> section 10") << u"soft section"_s << QList<int> { 10 };
        QTest::newRow("add(v,10) keeps the normal spacing")
            << u"paragraph add10 paragraph"_s << QList<int> { 10, 10 };
        QTest::newRow("add(v,20) then default")
            << u"paragraph add20 paragraph"_s << QList<int> { 20, 10 };
        QTest::newRow("add(v,0) joins rows") << u"kv add0"_s << QList<int> { 0 };
        // On an empty stack the gap is kept after the first row itself.
        QTest::newRow("first add(v,2) then paragraph") << u"add2 paragraph"_s << QList<int> { 2 };
        // Compare this with "paragraph primary soft" above: there soft follows primary at 10, but
        // when primary opens the page its own 12 is kept below it.
        QTest::newRow("first primary then soft") << u"primary soft"_s << QList<int> { 12 };
        QTest::newRow("first add(v,10) then paragraph")
            << u"add10 paragraph"_s << QList<int> { 10 };
    }
    void gaps()
    {
        QFETCH(QString, kindList);
        const QStringList kinds = kindList.split(QLatin1Char(' '));
        QFETCH(QList<int>, gaps);
        std::unique_ptr<KlPage> page(newPage());
        for (const QString& kind : kinds)
            build(page.get(), kind);
        showPage(page.get());
        const QList<QWidget*> rows = page->rows();
        // Checked before measuring, so a missing row is reported as such and not as a wrong gap
        // list.
        QCOMPARE(rows.size(), kinds.size());
        QList<int> measured;
        // Starts at the second row, since each step measures the space between a row and the one
        // before it.
        for (int i = 1; i < rows.size(); ++i)
            measured.append(gapBetween(rows.at(i - 1), rows.at(i), page->stack()));
        QCOMPARE(measured, gaps);
    }

    void rowsAppendedWhileShown()
    {
        // Pages append status paragraphs long after they were first shown.
        std::unique_ptr<KlPage> page(newPage());
        page->paragraph(QStringLiteral("第一段"));
        showPage(page.get());
        QLabel* value = page->kv(QStringLiteral("状态"), QStringLiteral("完成"));
        QLabel* text = page->paragraph(QStringLiteral("结果"));
        // kv returns the label of the value; its parent is the card that forms the row.
        QWidget* kvCard = value->parentWidget();
        // A widget added to a visible parent is not shown by itself in Qt, so this confirms that
        // the page shows late rows too.
        QTRY_VERIFY(kvCard->isVisible() && text->isVisible());
        QTRY_COMPARE(gapBetween(page->rows().at(0), kvCard, page->stack()), 8);
        QTRY_COMPARE(gapBetween(kvCard, text->parentWidget(), page->stack()), 10);
        QCOMPARE(kvCard->width(), 390 - 32);
    }

    // A row hidden later gives up its gap, and comes back with it; a row deleted leaves the
    // page's list at once (no dangling pointer) and closes up.
    void hiddenAndDeletedRowsCloseTheirGap()
    {
        std::unique_ptr<KlPage> page(newPage());
        QWidget* first = page->paragraph(u"一"_s)->parentWidget();
        QWidget* middle = page->kv(u"键"_s, u"值"_s)->parentWidget();
        QWidget* last = page->paragraph(u"三"_s)->parentWidget();
        showPage(page.get());
        // Waits until the layout has settled, because the position stored next is the reference
        // for the rest of the test.
        QTRY_COMPARE(gapBetween(middle, last, page->stack()), 10);
        // Despite its name this is the y of the last row while all three rows are visible.
        const int stackedHeight = last->y();

        middle->hide();
        // Of the two gaps around the middle row, 8 above and 10 below, just the 8 remains.
        QTRY_COMPARE(gapBetween(first, last, page->stack()), 8);
        // The last row must move up by more than the middle row's height, which proves that a gap
        // went along with it.
        QVERIFY(last->y() < stackedHeight - middle->height());
        middle->show();
        QTRY_COMPARE(last->y(), stackedHeight);

        // Deletes the row directly. The list is compared on the next line without running events,
        // so the page has to forget the row during the deletion.
        delete middle;
        QCOMPARE(page->rows(), (QList<QWidget*> { first, last }));
        QTRY_COMPARE(gapBetween(first, last, page->stack()), 8);
        delete first;
        QCOMPARE(page->rows(), QList<QWidget*> { last });
        QTRY_COMPARE(last->y(), 8); // the stack's top inset, no gap above the only row
        page->paragraph(u"四"_s); // appending after deletions still works
        QCOMPARE(page->rows().size(), 2);
    }

    // A finger dragging up scrolls the page (not only the mouse wheel), and the button it
    // started on is not tapped; a plain tap on a button still is.
    void dragScrollsThePage()
    {
        std::unique_ptr<KlPage> page(newPage());
        int taps = 0;
        for (int i = 0; i < 30; ++i)
            page->softButton(u"按钮 "_s + QString::number(i), [&taps] { ++taps; });
        showPage(page.get());
        QScrollBar* bar = page->scroll()->verticalScrollBar();
        // The drag below covers 240, so the page needs more room than that to scroll.
        QTRY_VERIFY(bar->maximum() > 300);
        QCOMPARE(bar->value(), 0);

        QWidget* viewport = page->scroll()->viewport();
        const QPoint from(195, 400);
        // Picks the deepest widget under the point, the one a real press would reach, and
        // translates the point into its coordinates.
        QWidget* under = viewport->childAt(from);
        QVERIFY(under);
        QWidget* target = under;
        const QPoint start = target->mapFrom(viewport, from);
        QTest::mousePress(target, Qt::LeftButton, {}, start);
        // Thirty steps of 8 add up to 240, each measured from the starting point and going
        // upwards.
        for (int dy = 8; dy <= 240; dy += 8) {
            QTest::qWait(16); // a finger moves over time; the scroller measures speed
            QTest::mouseMove(target, start - QPoint(0, dy));
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, start - QPoint(0, 240));
        // The exact distance depends on the scroller's start threshold and momentum, so the test
        // asks only for a clear movement.
        QTRY_VERIFY(bar->value() > 100);
        // The press landed on a button, but once it became a drag it must not count as a tap.
        QCOMPARE(taps, 0);

        // Once the page rests, a tap on a button works as before.
        QTRY_COMPARE(QScroller::scroller(viewport)->state(), QScroller::Inactive);
        auto* button = qobject_cast<QAbstractButton*>(viewport->childAt(QPoint(195, 300)));
        QWidget* at = viewport->childAt(QPoint(195, 300));
        // The widget under the point may be a part of a button, so this climbs the parents until
        // it meets the button, or ends at null if the point lies in a gap.
        while (at && !qobject_cast<QAbstractButton*>(at))
            at = at->parentWidget();
        button = qobject_cast<QAbstractButton*>(at);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTRY_COMPARE(taps, 1);
    }

    // These heights are fixed by the kind of row: 48 for the primary button, 44 for the soft one
    // and 46 for the field. The font is checked in pixels, which does not depend on the screen's
    // resolution.
    void rowHeightsAndKinds()
    {
        std::unique_ptr<KlPage> page(newPage());
        AccentButton* primary = page->primaryButton(QStringLiteral("确定"), [] {});
        SoftButton* soft = page->softButton(QStringLiteral("刷新"), [] {});
        QLineEdit* field = page->textField(QStringLiteral("请输入"));
        showPage(page.get());
        QCOMPARE(primary->height(), 48);
        QCOMPARE(primary->text(), QStringLiteral("确定"));
        QCOMPARE(soft->height(), 44);
        QCOMPARE(field->height(), 46);
        QCOMPARE(field->placeholderText(), QStringLiteral("请输入"));
        QCOMPARE(field->font().pixelSize(), 14);
        QVERIFY(!field->isReadOnly());
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
    }

    void sectionAndParagraphInsets()
    {
        std::unique_ptr<KlPage> page(newPage());
        QLabel* heading = page->section(QStringLiteral("小节"));
        QLabel* text = page->paragraph(QString(80, QChar(0x732B))); // 80 × 猫: wraps
        showPage(page.get());
        QWidget* wrapper = heading->parentWidget();
        // The 8 above the heading belongs to the row itself and comes on top of the gap between
        // rows; the next check shows that nothing is added below.
        QCOMPARE(heading->pos(), QPoint(2, 8));
        QCOMPARE(wrapper->height(), heading->y() + heading->height());
        // The returned label stays usable after the page is built, so callers can change a heading
        // in place.
        heading->setText(QStringLiteral("新的小节"));
        QCOMPARE(heading->text(), QStringLiteral("新的小节"));

        auto* card = qobject_cast<GlassCard*>(text->parentWidget());
        QVERIFY(card);
        QCOMPARE(card->radius(), 24.0);
        // The text fills the card except for 14 on each side, which makes it 330 wide here: 390 -
        // 32 - 28.
        QCOMPARE(text->geometry(), card->rect().adjusted(14, 14, -14, -14));
        // Three line heights are the lower limit; a label that did not wrap would be about one
        // line high.
        QVERIFY2(text->height() >= 3 * QFontMetrics(text->font()).lineSpacing(),
            "the paragraph did not wrap");
    }

    // valueCut tells whether the value should end up shortened. The last row has a long text on
    // both sides, so key and value have to share the width.
    void kvKeepsTwelveBetweenKeyAndValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valueCut");
        QTest::newRow("short") << QStringLiteral("猫币") << QStringLiteral("12") << false;
        QTest::newRow("long value")
            << QStringLiteral("设备")
            << QStringLiteral("非常非常非常非常非常非常非常非常非常非常非常非常长的值") << true;
        QTest::newRow("long key and value")
            << QStringLiteral("一个很长很长很长很长很长很长的键名")
            << QStringLiteral("https://example.com/a/very/long/address/without/spaces") << true;
    }
    void kvKeepsTwelveBetweenKeyAndValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, valueCut);
        std::unique_ptr<KlPage> page(newPage());
        // kv must return an ElidedLabel, as the test later asks whether the text was cut.
        auto* valueLabel = qobject_cast<ElidedLabel*>(page->kv(key, value));
        QVERIFY(valueLabel);
        showPage(page.get());
        auto* card = qobject_cast<GlassCard*>(valueLabel->parentWidget());
        QVERIFY(card);
        QCOMPARE(card->radius(), 14.0);
        QCOMPARE(card->width(), 390 - 32); // a long value never widens the row
        QLabel* keyLabel = nullptr;
        // The card holds two labels and the value is known, so the other one is the key.
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (label != valueLabel)
                keyLabel = label;
        }
        QVERIFY(keyLabel);
        QCOMPARE(keyLabel->x(), 14);
        QCOMPARE(keyLabel->y(), 12);
        // Together with the 12 above it, this makes the key's height decide the height of the
        // card.
        QCOMPARE(card->height() - (keyLabel->y() + keyLabel->height()), 12);
        // 12 is the least distance: a short value may leave more, a long one may not take it away.
        QVERIFY(valueLabel->x() >= keyLabel->x() + keyLabel->width() + 12);
        QCOMPARE(valueLabel->x() + valueLabel->width(), card->width() - 14);
        // The mask drops the vertical flags, so only the horizontal alignment is compared.
        QCOMPARE(valueLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QVERIFY(sameCentreY(valueLabel, card->rect()));
        valueLabel->grab(); // paints, which decides the cut
        QCOMPARE(valueLabel->isElided(), valueCut);
        if (!valueCut) // a short key is shown whole
            QCOMPARE(keyLabel->width(), keyLabel->sizeHint().width());
    }

    // subtitleLines is the expected height of the subtitle in lines. The long text would need more
    // than two but has to stop at 2.
    void linkRowKeepsTextClearOfTheChevron_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("subtitleLines");
        QTest::newRow("short") << QStringLiteral("网站故事") << QStringLiteral("关于星湾") << 1;
        QTest::newRow("long subtitle wraps then is cut")
            << QStringLiteral("网站故事")
            << QStringLiteral(
                   "这是一段很长很长的副标题，会先换到第二行，再长的部分就在第二行的末尾被截断，"
                   "绝对不会出现第三行，也不会跑到右边的箭头下面去。")
            << 2;
        QTest::newRow("long title")
            << QStringLiteral("一个非常非常非常非常非常非常非常长的链接标题")
            << QStringLiteral("短") << 1;
    }
    void linkRowKeepsTextClearOfTheChevron()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(int, subtitleLines);
        std::unique_ptr<KlPage> page(newPage());
        // A row above is needed because the link's gap can only be measured against a row before
        // it.
        page->paragraph(QStringLiteral("上一行"));
        GlassCard* card = page->linkRow(title, subtitle, [] {});
        showPage(page.get());
        QCOMPARE(card->radius(), 16.0);
        QCOMPARE(gapBetween(page->rows().first(), card, page->stack()), 8);
        // The labels are found by object name, so renaming them in linkRow breaks this test.
        auto* titleLabel = card->findChild<ElidedLabel*>(QStringLiteral("kl-link-title"));
        auto* subtitleLabel = card->findChild<ElidedLabel*>(QStringLiteral("kl-link-subtitle"));
        auto* chevron = card->findChild<QLabel*>(QStringLiteral("kl-link-chevron"));
        QVERIFY(titleLabel && subtitleLabel && chevron);
        QCOMPARE(chevron->text(), QStringLiteral("›"));
        QCOMPARE(titleLabel->pos(), QPoint(14, 12));
        QCOMPARE(subtitleLabel->x(), 14);
        QCOMPARE(subtitleLabel->y(), titleLabel->y() + titleLabel->height() + 3);
        QCOMPARE(card->height() - (subtitleLabel->y() + subtitleLabel->height()), 12);
        QCOMPARE(chevron->x() + chevron->width(), card->width() - 12);
        QVERIFY(sameCentreY(chevron, card->rect()));
        // The title may end earlier than 8 before the chevron, while the subtitle below is
        // stretched to exactly that point.
        QVERIFY(titleLabel->x() + titleLabel->width() <= chevron->x() - 8);
        QCOMPARE(subtitleLabel->x() + subtitleLabel->width(), chevron->x() - 8);
        const int lineHeight = QFontMetrics(subtitleLabel->font()).lineSpacing();
        // An exact multiple of the line height means that no half line shows at the bottom.
        QCOMPARE(subtitleLabel->height(), subtitleLines * lineHeight);
        subtitleLabel->grab();
        // The two short subtitles have at most 4 characters and the long one has more than 40, so
        // the length tells which should be cut. Painting comes first, since the cut is decided
        // there.
        QCOMPARE(subtitleLabel->isElided(), subtitle.size() > 40);
    }

    void textFieldLook()
    {
        std::unique_ptr<KlPage> page(newPage());
        QLineEdit* field = page->textField(QStringLiteral("请输入"));
        showPage(page.get());
        // The placeholder is drawn in Theme::faint.
        const QImage empty = field->grab().toImage();
        int faintish = 0;
        for (int y = 0; y < empty.height(); ++y) {
            for (int x = 0; x < empty.width(); ++x) {
                const QColor c = empty.pixelColor(x, y);
                // Accepts a pixel whose red is within 24 of the theme colour and whose green and
                // blue stay within 8 of its red, that is, a nearly neutral grey of about that
                // brightness. The margin lets in some of the softened edges of the letters.
                if (qAbs(c.red() - Theme::faint().red()) < 24 && qAbs(c.green() - c.red()) < 8
                    && qAbs(c.blue() - c.red()) < 8)
                    ++faintish;
            }
        }
        // The field is still empty, so the matching pixels are looked for in the placeholder; more
        // than 20 keeps a few stray ones from passing the test.
        QVERIFY2(faintish > 20, "no placeholder pixels in Theme::faint");
        // Typed text starts 14 points in.
        field->setText(QStringLiteral("猫"));
        // setText leaves the cursor behind the text; moved to the front, it marks where the text
        // begins.
        field->setCursorPosition(0);
        const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor rectangle has a width of its own, so its centre is compared, and 13 to 15 is
        // accepted.
        QVERIFY2(
            qAbs(cursor.center().x() - 14) <= 1, qPrintable(QString::number(cursor.center().x())));
    }

    void infoPageLineKinds()
    {
        // One line of each kind, so every entry must give exactly one row, the empty one included.
        InfoPage page(QStringLiteral("教程"), QStringLiteral("📚"), QStringLiteral("副标题"),
            { QStringLiteral("【新手三步】"), QStringLiteral("先看【注意】再开始"), QString(),
                QStringLiteral("【a】b【c】"), QStringLiteral("最后一段") });
        QCOMPARE(page.header()->titleLabel()->text(), QStringLiteral("教程"));
        QCOMPARE(page.header()->subtitleLabel()->text(), QStringLiteral("副标题"));
        QCOMPARE(page.header()->iconLabel()->text(), QStringLiteral("📚"));
        page.resize(390, 844);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QList<QWidget*> rows = page.rows();
        QCOMPARE(rows.size(), 5);

        // 1. heading with the brackets removed
        QVERIFY(!qobject_cast<GlassCard*>(rows[0]));
        QCOMPARE(labelIn(rows[0])->text(), QStringLiteral("新手三步"));
        QCOMPARE(labelIn(rows[0])->font().pixelSize(), 15);
        // 2. "【" not first: a paragraph, brackets kept
        QVERIFY(qobject_cast<GlassCard*>(rows[1]));
        QCOMPARE(labelIn(rows[1])->text(), QStringLiteral("先看【注意】再开始"));
        // 3. empty line: a blank 2-point row, 2 below the previous row
        QCOMPARE(rows[2]->height(), 2);
        // The blank row has no child widgets, so it adds space without any text.
        QVERIFY(rows[2]->findChildren<QWidget*>().isEmpty());
        QCOMPARE(gapBetween(rows[1], rows[2], page.stack()), 2);
        // The small gap of 2 applies above the blank row; the row after it has the usual 10 again.
        QCOMPARE(gapBetween(rows[2], rows[3], page.stack()), 10);
        // 4. every bracket goes, wherever it is
        QCOMPARE(labelIn(rows[3])->text(), QStringLiteral("abc"));
        QVERIFY(qobject_cast<GlassCard*>(rows[4]));
    }

    // With no lines the page has no rows at all, not even a blank one. It is laid out without
    // being shown, and with no inset the header sits at 4.
    void emptyInfoPageHasOnlyItsHeader()
    {
        InfoPage page(QStringLiteral("空"), QStringLiteral("📄"), QString(), {});
        page.resize(390, 844);
        page.layoutIfNeeded();
        QVERIFY(page.rows().isEmpty());
        QCOMPARE(page.header()->geometry(), QRect(0, 4, 390, 92));
    }
};

QTEST_MAIN(TestPageBuilder)
#include "tst_pagebuilder.moc"

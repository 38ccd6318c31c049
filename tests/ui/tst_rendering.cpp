// Chinese and colour emoji render for real offscreen, and the built pages look as designed
// (screenshots are saved for a person to look at).
#include "uitestsupport.h"
#include <ui/alert.h>
#include <ui/fonts.h>
#include <ui/infopage.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {
// Result of one shape() call. allReal can only go from true to false, so it also stays true for
// text that yields no glyphs at all.
struct GlyphUse {
    // Family of the first glyph run only. When a text is split over several fonts, the later
    // families are not recorded, though their glyphs still count below.
    QString family;
    bool allReal = true; // no glyph 0 (the "missing" box)
    int glyphs = 0;
};

// The fonts Qt really picks for `text` in `font`, fallbacks included.
GlyphUse shape(const QString& text, const QFont& font)
{
    // glyphRuns() reads laid-out lines, so a line has to be created between beginLayout() and
    // endLayout(). Without it the list would be empty and glyphs would stay 0.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    GlyphUse use;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (use.family.isEmpty())
            use.family = run.rawFont().familyName();
        for (quint32 index : run.glyphIndexes()) {
            ++use.glyphs;
            // Index 0 is the font's "missing" glyph. One such index anywhere makes the whole text
            // fail, whichever run it sits in.
            use.allReal = use.allReal && index != 0;
        }
    }
    return use;
}

// Counts pixels whose strongest and weakest channels differ by more than 80. Black, white and grey
// have a spread of 0, so plain text adds nothing: (250, 200, 40) gives 210 and counts, (90, 90,
// 100) gives 10 and does not.
int colourfulPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int spread = qMax(c.red(), qMax(c.green(), c.blue()))
                - qMin(c.red(), qMin(c.green(), c.blue()));
            if (spread > 80)
                ++count;
        }
    }
    return count;
}

// Sample page for the "every row kind" and "alert over a page" screenshots. Its texts describe the
// layout they should get, so a person can compare each picture with its own words.
class RowsPage : public KlPage {
public:
    RowsPage()
        : KlPage(QStringLiteral("每种行"), QStringLiteral("页面构件一览"), QStringLiteral("🐱"))
    {
    }
    // The buttons and link rows take a member function to call. This one is empty, so a tap leaves
    // the page as it is.
    void tapNothing() { }

protected:
    void viewDidLoad() override
    {
        KlPage::viewDidLoad();
        section(QStringLiteral("基础信息"));
        paragraph(QStringLiteral("星湾是猫猫们的秘密基地。这里的段落会自动换行，长一点也没关系，"
                                 "卡片会跟着变高。🐱✉️🏆"));
        kv(QStringLiteral("猫币"), QStringLiteral("1280"));
        // The value says of itself that it is too long and gets cut off.
        kv(QStringLiteral("设备"),
            QStringLiteral("一个非常非常非常非常非常非常非常非常长的值会被截断"));
        textField(QStringLiteral("写点什么…"));
        primaryButton(QStringLiteral("发布留言"), &RowsPage::tapNothing);
        softButton(QStringLiteral("刷新"), &RowsPage::tapNothing);
        // The subtitle says that it wraps to a second line, is cut at the end of that line and
        // stays clear of the arrow.
        linkRow(QStringLiteral("📖 网站故事"),
            QStringLiteral("关于星湾的一些小故事，副标题很长的时候会换到第二行，"
                           "再长就会在第二行末尾截断，不会挤到箭头下面去。"),
            &RowsPage::tapNothing);
        linkRow(
            QStringLiteral("🏆 连胜排行"), QStringLiteral("看看谁最厉害"), &RowsPage::tapNothing);
    }
};
}

class TestRendering : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the other test functions, so the fonts are installed before a
    // family name is compared.
    void initTestCase() { installAppFonts(); }

    void glyphsAreReal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::newRow("猫") << QStringLiteral("猫") << QStringLiteral("Noto Sans CJK SC");
        QTest::newRow("星湾") << QStringLiteral("星湾") << QStringLiteral("Noto Sans CJK SC");
        QTest::newRow("full-width punctuation")
            << QStringLiteral("，：！") << QStringLiteral("Noto Sans CJK SC");
        QTest::newRow("🐱") << QStringLiteral("🐱") << QStringLiteral("Noto Color Emoji");
        // The empty family turns off the family comparison in glyphsAreReal(). This row still
        // needs at least one glyph and no missing one.
        QTest::newRow("✉️") << QStringLiteral("✉️") << QString();
        QTest::newRow("🏆") << QStringLiteral("🏆") << QStringLiteral("Noto Color Emoji");
        // Colour emoji fonts also carry digit glyphs, so a wrong fallback order would show up here
        // as the emoji family.
        QTest::newRow("digits stay CJK")
            << QStringLiteral("2026") << QStringLiteral("Noto Sans CJK SC");
    }
    void glyphsAreReal()
    {
        QFETCH(QString, text);
        QFETCH(QString, family);
        // Each text is shaped with the application's default font and with two sizes and weights
        // of systemFont(), which makes 21 checks for the seven rows.
        for (const QFont& font :
            { QApplication::font(), systemFont(15), systemFont(21, QFont::Bold) }) {
            const GlyphUse use = shape(text, font);
            // Has to be tested besides allReal, which is true for an empty result as well.
            QVERIFY2(use.glyphs > 0, qPrintable(text));
            QVERIFY2(use.allReal, qPrintable(text + QStringLiteral(" has a missing glyph")));
            if (!family.isEmpty())
                QCOMPARE(use.family, family);
        }
    }

    void emojiIsDrawnInColour_data()
    {
        QTest::addColumn<QString>("emoji");
        QTest::newRow("🐱") << QStringLiteral("🐱");
        QTest::newRow("✉️") << QStringLiteral("✉️");
        QTest::newRow("🏆") << QStringLiteral("🏆");
    }
    void emojiIsDrawnInColour()
    {
        QFETCH(QString, emoji);
        QLabel label(emoji);
        label.setFont(systemFont(48));
        // White has no channel spread, so every pixel counted below comes from the emoji itself.
        label.setStyleSheet(QStringLiteral("background: white;"));
        label.resize(80, 80);
        const QImage image = label.grab().toImage();
        QVERIFY2(colourfulPixels(image) > 100, "the emoji came out grey");
    }

    void systemFontSizeIsInLayoutPoints()
    {
        // One point of the layout is one device-independent pixel.
        const QFont font = systemFont(15, QFont::Bold);
        // QFont reports a pixel size of -1 when it was set in typographic points, so this also
        // proves that the size was given in pixels.
        QCOMPARE(font.pixelSize(), 15);
        QCOMPARE(font.weight(), QFont::Bold);
        // The first family asked for, not the one Qt resolved. glyphsAreReal() covers the resolved
        // font.
        QCOMPARE(font.families().first(), QStringLiteral("Noto Sans CJK SC"));
        QVERIFY(QFontMetrics(systemFont(30)).horizontalAdvance(QStringLiteral("猫"))
            > QFontMetrics(systemFont(15)).horizontalAdvance(QStringLiteral("猫")));
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("info page") << QStringLiteral("ui-infopage.png");
        QTest::newRow("every row kind") << QStringLiteral("ui-rows.png");
        QTest::newRow("alert over a page") << QStringLiteral("ui-alert.png");
    }
    // Builds a window for each row, pushes the page, waits until it is on screen, adds the alert
    // if wanted, then checks and saves the picture. The file name also selects the case.
    void screenshots()
    {
        QFETCH(QString, name);
        MainWindow window;
        Screen* page = nullptr;
        if (name == QStringLiteral("ui-infopage.png")) {
            page = new InfoPage(QStringLiteral("新手教程"), QStringLiteral("📚"),
                QStringLiteral("三分钟上手星湾"),
                { QStringLiteral("【新手三步】"), QStringLiteral("第一步：登录你的星湾账号。"),
                    QStringLiteral("第二步：在首页的功能菜单里找到想玩的东西，比如【棋类训练】。"),
                    QString(), QStringLiteral("【联系】"),
                    QStringLiteral("有问题可以在留言板找我们 🐱✉️🏆") });
        } else {
            // Serves both remaining rows. The alert row puts its alert on top of this page further
            // down.
            page = new RowsPage;
        }
        window.navigationStack()->push(page, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (name == QStringLiteral("ui-alert.png")) {
            auto* alert = new Alert(
                QStringLiteral("退出登录"), QStringLiteral("退出后要重新登录才能用云端功能。"));
            alert->addAction(QStringLiteral("取消"), Alert::Style::Cancel);
            alert->addAction(QStringLiteral("退出"), Alert::Style::Destructive);
            // grab() below paints the window and its child widgets, so the alert gets into the
            // picture only as part of that window.
            alert->present(page);
        }
        const QImage image = window.grab().toImage();
        // The image is in device pixels, the expected size in layout points. At a ratio of 2, 780
        // x 1688 pixels give 390 x 844.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(390, 844));
        // Dark veil over the picture: the bottom of the screen is dark.
        const QColor bottom = image.pixelColor(5, image.height() - 5);
        QVERIFY2(bottom.lightness() < 60, "the veil is missing");
        QVERIFY(colourfulPixels(image) > 100);
        // Saving comes last, so a row that fails a check above writes no new picture.
        const QString path = QDir(screenshotDir()).filePath(name);
        QVERIFY(image.save(path));
    }
};

QTEST_MAIN(TestRendering)
#include "tst_rendering.moc"

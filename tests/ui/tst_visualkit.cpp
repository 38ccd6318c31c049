// The visual kit: header frames, the veil's gradient, the accent button's gradient after a
// resize, the background container, view tags and the external-link gate.
#include <ui/accentbutton.h>
#include <ui/backgroundview.h>
#include <ui/glasscard.h>
#include <ui/gradientveil.h>
#include <ui/klbutton.h>
#include <ui/openurl.h>
#include <ui/pageheader.h>
#include <ui/theme.h>
#include <ui/viewtag.h>

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QtTest>

namespace {
// Compares red, green and blue one by one and ignores alpha. With the default tolerance, 100
// matches 112 but not 113, and one channel too far off is enough to fail.
bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Paints a widget into an image that starts fully transparent. DrawWindowBackground is left out of
// the flags on purpose: it would fill the area behind the widget, and the alpha checks on corners,
// veil and card would no longer measure the widget's own painting.
QImage render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
}

// Records the addresses handed to QDesktopServices. The handler is called by its name through the
// meta-object system, so open() must stay a slot that takes a QUrl, and the class needs Q_OBJECT.
class UrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestVisualKit : public QObject {
    Q_OBJECT
private slots:
    void headerFrames_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("showBack");
        QTest::newRow("phone with back") << 390 << true;
        QTest::newRow("phone without back") << 390 << false;
        QTest::newRow("narrow") << 300 << true;
        QTest::newRow("wide") << 1000 << true;
    }
    void headerFrames()
    {
        QFETCH(int, width);
        QFETCH(bool, showBack);
        PageHeader header(
            QStringLiteral("标题"), QStringLiteral("副标题"), showBack, QStringLiteral("🐱"));
        header.resize(width, 92);
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // The frame is checked even when the button is hidden. Its top is (92 - 30) / 2 = 31, and
        // its right edge at 86 ends before the title strip starts at 90.
        QCOMPARE(header.backButton()->geometry(), QRect(8, 31, 78, 30));
        QCOMPARE(header.backButton()->text(), QStringLiteral("← 返回"));
        QCOMPARE(header.backButton()->isVisibleTo(&header), showBack);
        // The same centred strip with or without the back button.
        QCOMPARE(header.iconLabel()->geometry(), QRect(90, 2, width - 180, 26));
        QCOMPARE(header.titleLabel()->geometry(), QRect(90, 26, width - 180, 26));
        QCOMPARE(header.subtitleLabel()->geometry(), QRect(90, 52, width - 180, 18));
        QCOMPARE(header.titleLabel()->alignment(), Qt::AlignCenter);
        header.resize(width, 60); // the back button stays centred vertically
        // (60 - 30) / 2 = 15. The macro keeps the event loop running until the frame matches or
        // time runs out, so a layout that follows a little later still passes.
        QTRY_COMPARE(header.backButton()->geometry(), QRect(8, 15, 78, 30));
    }

    void veilDarkensDownwards_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("alpha");
        QTest::newRow("top") << 0.0 << 0.62;
        QTest::newRow("55 %") << 0.55 << 0.82;
        QTest::newRow("bottom") << 1.0 << 0.92;
        // 0.275 is halfway from 0 to 0.55, so a linear blend gives (0.62 + 0.82) / 2 = 0.72.
        QTest::newRow("between top and 55 %") << 0.275 << 0.72;
    }
    void veilDarkensDownwards()
    {
        QFETCH(double, at);
        QFETCH(double, alpha);
        GradientVeil veil;
        // With 1001 rows the last index is 1000, so 0.275 falls at row 275. Being one row off
        // changes alpha by less than 0.001, far within the tolerance of 0.02.
        veil.resize(100, 1001);
        const QImage image = render(&veil);
        const int y = qMin(image.height() - 1, int(at * (image.height() - 1)));
        const QColor pixel = image.pixelColor(50, y);
        QVERIFY2(qAbs(pixel.alphaF() - alpha) < 0.02, qPrintable(QString::number(pixel.alphaF())));
        QVERIFY(pixel.lightness() < 20);
        // The veil covers a whole page, so clicks have to pass through it to what lies below.
        QVERIFY(veil.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void accentGradientFollowsTheSize()
    {
        AccentButton button;
        button.setText(QStringLiteral("登录"));
        button.resize(200, 48);
        button.resize(200, 96); // grown after creation
        const QImage image = render(&button);
        // Top left light, bottom right dark, over the whole new height.
        QVERIFY(near(image.pixelColor(12, 12), Theme::accentLight(), 20));
        QVERIFY(near(image.pixelColor(200 - 12, 96 - 12), Theme::accent(), 20));
        // Rounded corners stay clear.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(199, 95).alpha(), 0);
        // The white title lies above the gradient.
        int white = 0;
        // An 80 x 36 area around the centre of the button. Each comparison adds 0 or 1, so white
        // is the number of nearly white pixels.
        for (int x = 60; x < 140; ++x) {
            for (int y = 30; y < 66; ++y)
                white += image.pixelColor(x, y).lightness() > 240;
        }
        QVERIFY(white > 20);
        QCOMPARE(button.font().pixelSize(), 16);
        QCOMPARE(button.font().weight(), QFont::Bold);
    }

    void glassCardIsRoundedAndTranslucent()
    {
        GlassCard card(24, Theme::card());
        card.resize(200, 100);
        const QImage image = render(&card);
        QCOMPARE(image.pixelColor(1, 1).alpha(), 0); // outside the corner
        const QColor inside = image.pixelColor(100, 50);
        QVERIFY(qAbs(inside.alphaF() - 0.085) < 0.02);
        // The 1-point Theme::stroke border lies over the fill along the edge.
        const QColor border = image.pixelColor(100, 0);
        // Alpha of a 0.16 stroke painted over a 0.085 fill: 0.16 + 0.085 * 0.84 = 0.2314. The fill
        // alone (0.085) or the stroke alone (0.16) would miss this by more than the 0.03 allowed.
        const double expected = 0.16 + 0.085 * (1 - 0.16);
        QVERIFY2(
            qAbs(border.alphaF() - expected) < 0.03, qPrintable(QString::number(border.alphaF())));
    }

    void backgroundSitsBehindEverything()
    {
        QWidget view;
        view.resize(390, 844);
        // Created before the background goes in, so the order checks below prove that the
        // container was moved beneath an existing child. Qt paints children from first to last.
        auto* child = new QLabel(QStringLiteral("猫"), &view);
        QWidget* container = Theme::installBackground(&view);
        QCOMPARE(viewWithTag(&view, kBackgroundTag), container);
        QCOMPARE(view.children().first(), container); // behind every existing child
        QCOMPARE(view.children().last(), child);
        QVERIFY(container->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(container->geometry(), view.rect());
        auto* background = qobject_cast<BackgroundView*>(container);
        QVERIFY(background && background->hasPicture()); // the packaged night bay

        // After a resize and a layout pass, container, picture and veil cover the view.
        view.resize(844, 390);
        // The view is never shown, and Qt holds back resize events for hidden widgets, so the
        // layout pass is called directly.
        Theme::layoutBackground(&view);
        QCOMPARE(container->geometry(), view.rect());
        // Geometry is relative to the parent. The container starts at the view's origin, so its
        // parts can be compared with the view's own rectangle.
        for (QWidget* part : container->findChildren<QWidget*>())
            QCOMPARE(part->geometry(), view.rect());

        // Installing twice gives two containers.
        Theme::installBackground(&view);
        int containers = 0;
        // viewWithTag() returns a single widget and could not show a second container, so the
        // direct children are counted instead. Callers that install twice get two stacked layers.
        for (QWidget* w : view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            containers += viewTag(w) == kBackgroundTag;
        QCOMPARE(containers, 2);
    }

    void backgroundWithoutPictureIsTheVeilAlone()
    {
        BackgroundView container { QString() };
        container.resize(100, 200);
        container.show();
        QVERIFY(!container.hasPicture());
        const QList<QWidget*> parts = container.findChildren<QWidget*>();
        // QCOMPARE leaves the function on failure, so parts.first() is not reached with an empty
        // list.
        QCOMPARE(parts.size(), 1);
        QVERIFY(qobject_cast<GradientVeil*>(parts.first()));
        QTRY_COMPARE(parts.first()->geometry(), container.rect());
    }

    void viewTags()
    {
        QWidget root;
        auto* a = new QWidget(&root);
        auto* b = new QWidget(a);
        setViewTag(b, kChooserTag);
        // The tagged widget is a grandchild of root, so the search has to go deeper than direct
        // children.
        QCOMPARE(viewWithTag(&root, kChooserTag), b);
        QCOMPARE(viewWithTag(&root, 12345), nullptr);
        // An untagged widget reports 0, so 0 cannot serve as a tag of its own.
        QCOMPARE(viewTag(a), 0);
        setViewTag(&root, 7);
        // The search includes the widget it starts from.
        QCOMPARE(viewWithTag(&root, 7), &root);
    }

    void onlyWebAddressesLeaveTheApp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://example.com/download") << true;
        QTest::newRow("http") << QStringLiteral("http://example.com/") << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("custom scheme")
            << QStringLiteral("itms-services://?action=download") << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        // A relative address has no scheme at all, so it is refused like the schemes other than
        // http and https.
        QTest::newRow("relative") << QStringLiteral("/download") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void onlyWebAddressesLeaveTheApp()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        UrlSink sink;
        // Stand-ins for the system browser, so the test opens nothing.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &sink, "open");
        // The refused schemes get a handler too. If one slipped through, the sink would record it
        // and the count below would fail.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("itms-services"), &sink, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("javascript"), &sink, "open");
        QCOMPARE(openExternalUrl(QUrl(address)), opened);
        // Checked apart from the return value: a false result alone would not prove that nothing
        // was opened.
        QCOMPARE(sink.opened.size(), opened ? 1 : 0);
        // URL handlers apply to the whole process while sink lives only for this call, so they are
        // removed before the next row registers its own.
        for (const char* scheme : { "https", "http", "file", "itms-services", "javascript" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
};

QTEST_MAIN(TestVisualKit)
#include "tst_visualkit.moc"

// The main window: resizable down to a small phone, screens in a phone-width column centred
// over the background when the window is wider, size and position kept between starts.
#include <ui/infopage.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/screen.h>

#include "screenshots.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// What one window leaves behind for the next sits in the settings store, which init() empties. The
// window system may apply a resize late, so the first check after one polls with QTRY_COMPARE; the
// checks that follow rely on that settled layout and compare directly.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Settings go to Qt's test-mode folder, never to a member's own file.
        QStandardPaths::setTestModeEnabled(true);
        // QSettings() without arguments finds its store through these two names, so they are set
        // before init() opens the first one.
        QCoreApplication::setOrganizationName(QStringLiteral("xingwan-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_window"));
    }
    // QtTest runs this before each test function and each data row, so a size saved by one window
    // does not shape the next.
    void init() { QSettings().clear(); }
    void cleanupTestCase() { QSettings().clear(); }

    void columnFollowsTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("column");
        QTest::newRow("phone size: the screens fill it")
            << QSize(390, 844) << QRect(0, 0, 390, 844);
        QTest::newRow("narrower phone") << QSize(320, 568) << QRect(0, 0, 320, 568);
        // The spare width is split evenly: (1000 - 390) / 2 = 305 on the left, while the height
        // follows the window.
        QTest::newRow("wider: centred column") << QSize(1000, 700) << QRect(305, 0, 390, 700);
        // One spare pixel halves to 0 in integer arithmetic, so the column stays at the left edge
        // and the pixel is left over on the right.
        QTest::newRow("odd extra width") << QSize(391, 600) << QRect(0, 0, 390, 600);
        // The window's minimum of 320 by 480 stops the resize, and the column, below its 390
        // limit, fills the whole window.
        QTest::newRow("below the minimum") << QSize(200, 300) << QRect(0, 0, 320, 480);
    }
    void columnFollowsTheWindow()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, column);
        MainWindow main;
        auto* screen
            = new KlPage(QStringLiteral("星湾"), QStringLiteral("窗口"), QStringLiteral("🐱"));
        main.navigationStack()->setScreens({ screen }, false);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(window);
        QTRY_COMPARE(main.navigationStack()->geometry(), column);
        QCOMPARE(screen->geometry(), QRect(QPoint(0, 0), column.size()));
        // The background covers the whole window, around the column too.
        QWidget* background = main.findChild<QWidget*>(QStringLiteral("kl-background"));
        QVERIFY(background);
        QCOMPARE(background->geometry(), main.rect());
        if (window.width() == 1000)
            QVERIFY(saveScreenshot(&main, QStringLiteral("ui-window-wide")));
    }

    // The same wide window with the phone column and with the screens following the width up
    // to 720 points, saved side by side for the choice between the two.
    void wideWindowBothWays_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone column")
            << int(MainWindow::kDefaultWidth) << QStringLiteral("ui-window-wide-column");
        QTest::newRow("follows the width") << 720 << QStringLiteral("ui-window-wide-follow");
    }
    void wideWindowBothWays()
    {
        QFETCH(int, maximum);
        QFETCH(QString, name);
        MainWindow main;
        main.setMaximumColumnWidth(maximum);
        main.navigationStack()->setScreens(
            { new InfoPage(QStringLiteral("新手教程"), QStringLiteral("📚"),
                QStringLiteral("三分钟上手星湾"),
                { QStringLiteral("【新手三步】"), QStringLiteral("第一步：登录你的星湾账号。"),
                    QStringLiteral("第二步：在首页的功能菜单里找到想玩的东西，比如【棋类训练】。"),
                    QStringLiteral("有问题可以在留言板找我们 🐱✉️🏆") }) },
            false);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.resize(1000, 700);
        QTRY_COMPARE(main.navigationStack()->width(), maximum);
        QCOMPARE(main.navigationStack()->x(), (1000 - maximum) / 2);
        QVERIFY(saveScreenshot(&main, name));

        // No seam where the screen's background meets the window's: the pixels either side
        // of the column's edges, below the screen's content, are the same picture.
        const QImage shot = main.grab().toImage();
        const int left = main.navigationStack()->x();
        const int right = left + main.navigationStack()->width();
        for (int y : { 100, 200, 350, 600 }) {
            // `right` is the first pixel past the column and `right - 1` the last one in it. Each
            // pair skips the pixel just inside the edge: with the column at 140 and 720 wide, 139
            // is compared with 141 and 860 with 858.
            for (const auto& [outsideX, insideX] :
                { std::pair { left - 1, left + 1 }, std::pair { right, right - 2 } }) {
                const QColor outside = shot.pixelColor(outsideX, y);
                const QColor inside = shot.pixelColor(insideX, y);
                const int difference = qAbs(outside.red() - inside.red())
                    + qAbs(outside.green() - inside.green()) + qAbs(outside.blue() - inside.blue());
                // The limit is on the sum over the three channels, so a drift of 3 in each still
                // passes.
                QVERIFY2(difference <= 9,
                    qPrintable(QStringLiteral("x %1, y %2: %3 outside, %4 inside")
                                   .arg(insideX)
                                   .arg(y)
                                   .arg(outside.name(), inside.name())));
            }
        }
    }

    void sizeAndPositionKeptBetweenStarts()
    {
        QRect placed;
        {
            // The inner block closes and destroys this window before the second is constructed, as
            // two starts of the app would.
            MainWindow first;
            QCOMPARE(first.size(), QSize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight));
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.resize(640, 520);
            first.move(30, 40);
            QTRY_COMPARE(first.size(), QSize(640, 520));
            // Read back from the window instead of reusing the numbers above, since a window
            // system may not honour the move exactly.
            placed = first.geometry();
            first.close();
        }
        MainWindow second;
        // Checked before show(): the constructor itself has to restore the size.
        QCOMPARE(second.size(), QSize(640, 520));
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QTRY_COMPARE(second.geometry(), placed);
        // The restored window lays out its column as well: (640 - 390) / 2 = 125.
        QCOMPARE(second.navigationStack()->geometry(), QRect(125, 0, 390, 520));
    }

    void unreadableGeometryFallsBackToThePhoneSize()
    {
        // Stored before the window is made, because the size is checked straight after
        // construction.
        QSettings().setValue(QStringLiteral("window/geometry"), QByteArray("not a geometry"));
        MainWindow main;
        QCOMPARE(main.size(), QSize(MainWindow::kDefaultWidth, MainWindow::kDefaultHeight));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"

// The Go board view: geometry, tap-to-point mapping with real clicks (a drag is no tap), and
// what it draws.
#include "gopagesupport.h"

#include <QImage>
#include <QSignalSpy>

class TestGoBoard : public QObject {
    Q_OBJECT

private:
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static bool near(QColor a, QColor b, int tolerance = 6)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
    }

private slots:
    void geometryOfAWideBoard()
    {
        // 350 wide and 300 high: a square grid centred across the width.
        const auto g = GoBoard::geometry(QSizeF(350, 300));
        QCOMPARE(g.side, 268.0);
        QVERIFY(qAbs(g.step - 268.0 / 18) < 1e-9);
        QCOMPARE(g.x0, 41.0);
        QCOMPARE(g.y0, 16.0);
        QCOMPARE(g.centre(0), QPointF(41, 16));
        QCOMPARE(g.centre(360), QPointF(41 + 268, 16 + 268));
    }

    void tapMapping_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("point"); // the tap is near this point's centre
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("expected");
        // 350 x 300: step is 14.89, so 7 points away is still the point and 8 the next one.
        const QSizeF wide(350, 300);
        const int mid = pt(9, 9);
        QTest::newRow("centre") << wide << mid << QPointF(0, 0) << mid;
        QTest::newRow("7 right stays") << wide << mid << QPointF(7, 0) << mid;
        QTest::newRow("8 right is the next") << wide << mid << QPointF(8, 0) << mid + 1;
        QTest::newRow("8 left is the previous") << wide << mid << QPointF(-8, 0) << mid - 1;
        QTest::newRow("8 down is the next row") << wide << mid << QPointF(0, 8) << mid + 19;
        QTest::newRow("8 up is the row above") << wide << mid << QPointF(0, -8) << mid - 19;
        QTest::newRow("end of a row never wraps") << wide << pt(4, 18) << QPointF(8, 0) << -1;
        // 392 x 392: step is exactly 20, so exact halves can be tested; they go away from zero.
        const QSizeF square(392, 392);
        QTest::newRow("half right goes to the next") << square << mid << QPointF(10, 0) << mid + 1;
        QTest::newRow("half left stays") << square << mid << QPointF(-10, 0) << mid;
        QTest::newRow("half below goes down") << square << mid << QPointF(0, 10) << mid + 19;
        QTest::newRow("half above stays") << square << mid << QPointF(0, -10) << mid;
        // The margin: within half a step outside the outer lines is still the edge point.
        QTest::newRow("corner margin inside") << square << 0 << QPointF(-9.99, -9.99) << 0;
        QTest::newRow("half before the first line is off") << square << 0 << QPointF(-10, 0) << -1;
        QTest::newRow("half above the first line is off") << square << 5 << QPointF(0, -10) << -1;
        QTest::newRow("half beyond the last line is off") << square << 360 << QPointF(10, 0) << -1;
        QTest::newRow("last corner margin inside") << square << 360 << QPointF(9.9, 9.9) << 360;
        QTest::newRow("far outside") << square << 0 << QPointF(-500, 3) << -1;
    }

    void tapMapping()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, point);
        QFETCH(QPointF, offset);
        QFETCH(int, expected);
        const QPointF at = GoBoard::geometry(size).centre(point) + offset;
        QCOMPARE(GoBoard::indexAt(size, at), expected);
    }

    void degenerateSizesSelectNothing()
    {
        QCOMPARE(GoBoard::indexAt(QSizeF(20, 20), QPointF(10, 10)), -1);
        QCOMPARE(GoBoard::indexAt(QSizeF(0, 0), QPointF(0, 0)), -1);
    }

    void realClicks_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("expected"); // -1: no signal
        // 392 x 392: point (row, column) is at (16 + 20 column, 16 + 20 row).
        QTest::newRow("on a point") << QPoint(196, 196) << pt(9, 9);
        QTest::newRow("9 right and 9 down") << QPoint(205, 205) << pt(9, 9);
        QTest::newRow("11 right") << QPoint(207, 196) << pt(9, 10);
        QTest::newRow("top-left corner") << QPoint(16, 16) << 0;
        QTest::newRow("margin within half a step") << QPoint(7, 20) << 0;
        QTest::newRow("margin beyond half a step") << QPoint(5, 196) << -1;
        QTest::newRow("bottom-right corner") << QPoint(376, 376) << 360;
    }

    void realClicks()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, expected);
        GoBoard board;
        board.resize(392, 392);
        QSignalSpy taps(&board, &GoBoard::tapped);
        QTest::mouseClick(&board, Qt::LeftButton, {}, pos);
        if (expected < 0) {
            QCOMPARE(taps.count(), 0);
        } else {
            QCOMPARE(taps.count(), 1);
            QCOMPARE(taps.at(0).at(0).toInt(), expected);
        }
    }

    void aDragIsNoTap()
    {
        GoBoard board;
        board.resize(392, 392);
        QSignalSpy taps(&board, &GoBoard::tapped);
        QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseRelease(&board, Qt::LeftButton, {}, QPoint(100, 160));
        QCOMPARE(taps.count(), 0);
        // Only the left button taps.
        QTest::mouseClick(&board, Qt::RightButton, {}, QPoint(100, 100));
        QCOMPARE(taps.count(), 0);
        // A small wobble is still a tap, at the point under the release.
        QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(196, 196));
        QTest::mouseRelease(&board, Qt::LeftButton, {}, QPoint(198, 197));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(taps.at(0).at(0).toInt(), pt(9, 9));
    }

    void drawsWoodGridStarsStonesAndTheLastMove()
    {
        GoBoard board;
        board.resize(392, 392); // step 20, stone radius 9.2
        GoGame::Board cells {};
        cells[pt(2, 2)] = 1;
        cells[pt(2, 6)] = 2;
        board.setCells(cells);
        board.setLastIndex(pt(2, 6));
        const QImage image = render(board);
        const auto at = [&](qreal x, qreal y) { return image.pixelColor(int(x), int(y)); };
        const QColor wood = QColor::fromRgbF(0.91, 0.80, 0.56);
        QVERIFY(near(at(6, 200), wood)); // between the edge and the first line
        QCOMPARE(at(0, 0).alpha(), 0); // outside the rounded corner
        // Star point (3, 3) at (76, 76) darkens the wood beside its lines; a plain crossing
        // (5, 5) at (116, 116) does not.
        QVERIFY2(at(77, 77).red() < wood.red() - 60, qPrintable(at(77, 77).name()));
        QVERIFY(near(at(117, 117), wood));
        // The black stone at (56, 56) and the white one at (136, 56).
        QVERIFY(near(at(56 - 3, 56 - 3), QColor::fromRgbF(0.12, 0.12, 0.14)));
        QVERIFY(near(at(136 - 3, 56 - 3), QColor::fromRgbF(0.98, 0.98, 0.98)));
        // The last-move ring runs along the white stone's edge.
        QVERIFY(at(136, 56 - 9.2).red() > 180 && at(136, 56 - 9.2).green() < 150);
        QVERIFY(!(at(56, 56 - 9.2).red() > 180 && at(56, 56 - 9.2).green() < 150));
    }
};

KL_WIDGET_TEST_MAIN(TestGoBoard)
#include "tst_goboard.moc"

// The board view: geometry, tap-to-point mapping with real clicks, and what it draws;
// and the small PieceDot stone.
#include "pagetestsupport.h"
#include <games/gui/piecedot.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

class TestGomokuBoard : public QObject {
    Q_OBJECT

private:
    static QImage render(QWidget& widget)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

private slots:
    void geometryOfAWideBoard()
    {
        // 350 wide and 300 high: the grid is square and centred across the width.
        const auto g = GomokuBoard::geometry(QSizeF(350, 300));
        QCOMPARE(g.side, 264.0);
        QVERIFY(qAbs(g.step - 18.857) < 0.001);
        QCOMPARE(g.ox, 43.0);
        QCOMPARE(g.oy, 18.0);
        QCOMPARE(g.centre(0), QPointF(43, 18));
        QCOMPARE(g.centre(224), QPointF(43 + 264, 18 + 264));
    }

    void tapMapping_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<int>("point"); // the tap is near this point's centre
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<int>("expected");
        // 350 x 300: step is 18.86, so 9 points away is still the point and 10 the next one.
        const QSizeF wide(350, 300);
        QTest::newRow("centre") << wide << 112 << QPointF(0, 0) << 112;
        QTest::newRow("9 right stays") << wide << 112 << QPointF(9, 0) << 112;
        QTest::newRow("10 right is the next") << wide << 112 << QPointF(10, 0) << 113;
        QTest::newRow("9 left stays") << wide << 112 << QPointF(-9, 0) << 112;
        QTest::newRow("10 left is the previous") << wide << 112 << QPointF(-10, 0) << 111;
        QTest::newRow("10 down is the next row") << wide << 112 << QPointF(0, 10) << 127;
        QTest::newRow("10 up is the row above") << wide << 112 << QPointF(0, -10) << 97;
        QTest::newRow("corner, within half a step outside") << wide << 0 << QPointF(-9, -9) << 0;
        QTest::newRow("corner, beyond half a step") << wide << 0 << QPointF(-10, 0) << -1;
        QTest::newRow("end of a row never wraps") << wide << 7 * 15 + 14 << QPointF(10, 0) << -1;
        // 316 x 316: step is exactly 20, so exact halves can be tested; they go away from zero.
        const QSizeF square(316, 316);
        QTest::newRow("half right goes to the next") << square << 112 << QPointF(10, 0) << 113;
        QTest::newRow("half left stays") << square << 112 << QPointF(-10, 0) << 112;
        QTest::newRow("half below goes down") << square << 112 << QPointF(0, 10) << 127;
        QTest::newRow("half beyond the last line is off") << square << 224 << QPointF(10, 0) << -1;
        QTest::newRow("half before the first line is off") << square << 0 << QPointF(-10, 0) << -1;
        QTest::newRow("just inside the first line's half")
            << square << 0 << QPointF(-9.99, -9.99) << 0;
    }

    void tapMapping()
    {
        QFETCH(QSizeF, size);
        QFETCH(int, point);
        QFETCH(QPointF, offset);
        QFETCH(int, expected);
        const QPointF at = GomokuBoard::geometry(size).centre(point) + offset;
        QCOMPARE(GomokuBoard::indexAt(size, at), expected);
    }

    void realClicksSelectTheNearestPoint_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<int>("expected"); // -1: no call
        // Point (7, 7) of a 350 x 300 board is at (175, 150).
        QTest::newRow("on the point") << QPoint(175, 150) << 112;
        QTest::newRow("9 right") << QPoint(184, 150) << 112;
        QTest::newRow("10 right") << QPoint(185, 150) << 113;
        QTest::newRow("9 below") << QPoint(175, 159) << 112;
        QTest::newRow("10 below") << QPoint(175, 160) << 127;
        QTest::newRow("top-left corner point") << QPoint(43, 18) << 0;
        QTest::newRow("left margin") << QPoint(10, 150) << -1;
        QTest::newRow("right margin") << QPoint(340, 150) << -1;
        QTest::newRow("above the grid") << QPoint(175, 3) << -1;
    }

    void realClicksSelectTheNearestPoint()
    {
        QFETCH(QPoint, pos);
        QFETCH(int, expected);
        GomokuBoard board;
        board.resize(350, 300);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QList<int> taps;
        QObject::connect(&board, &GomokuBoard::tapped, [&taps](int index) { taps.append(index); });
        QTest::mouseClick(&board, Qt::LeftButton, {}, pos);
        QCOMPARE(taps, expected < 0 ? QList<int> {} : QList<int> { expected });
        // Other buttons are not taps.
        QTest::mouseClick(&board, Qt::RightButton, {}, pos);
        QCOMPARE(taps.size(), expected < 0 ? 0 : 1);
    }

    // A press and a release far apart are a drag (scrolling the page, or a change of mind):
    // no point is tapped. A small wobble still counts as a tap.
    void dragIsNotATap_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("expected"); // -1: no tap
        QTest::newRow("same point") << QPoint(175, 150) << 112;
        QTest::newRow("wobble of 6") << QPoint(181, 150) << 112;
        QTest::newRow("drag across three points") << QPoint(175 + 3 * 22, 150) << -1;
        QTest::newRow("drag off the board") << QPoint(175, 400) << -1;
    }
    void dragIsNotATap()
    {
        QFETCH(QPoint, release);
        QFETCH(int, expected);
        GomokuBoard board;
        board.resize(350, 300);
        board.show();
        QVERIFY(QTest::qWaitForWindowExposed(&board));
        QSignalSpy taps(&board, &GomokuBoard::tapped);
        QTest::mousePress(&board, Qt::LeftButton, {}, QPoint(175, 150));
        QTest::mouseMove(&board, release);
        QTest::mouseRelease(&board, Qt::LeftButton, {}, release);
        QCOMPARE(taps.size(), expected < 0 ? 0 : 1);
        if (expected >= 0)
            QCOMPARE(taps.first().first().toInt(), expected);
    }

    // What a snapshot looks like: stones, the last-move ring and the yellow win line.
    void drawsTheSnapshot()
    {
        GomokuBoard board;
        board.resize(358, 366);
        GomokuAI::Board cells {};
        for (int x = 3; x <= 7; ++x)
            cells[7 * 15 + x] = 1;
        cells[9 * 15 + 4] = 2;
        board.setCells(cells);
        board.setLastIndex(9 * 15 + 4);
        QImage image = render(board);

        const auto g = GomokuBoard::geometry(board.size());
        const qreal r = 0.43 * g.step;
        auto colourAt = [&](QPointF p) { return image.pixelColor(p.toPoint()); };
        // Black body, white body (their centres are below the gloss).
        QVERIFY(colourAt(g.centre(7 * 15 + 3)).lightness() < 60);
        QVERIFY(colourAt(g.centre(9 * 15 + 4)).lightness() > 235);
        // An empty point shows the dark grid crossing; a cell's middle the wood.
        const QColor wood = colourAt(g.centre(0) + QPointF(g.step / 2, g.step / 2));
        QVERIFY2(
            wood.red() > 200 && wood.green() > 160 && wood.blue() < 150, qPrintable(wood.name()));
        const QColor crossing = colourAt(g.centre(0));
        QVERIFY2(crossing.lightness() < wood.lightness() - 40, qPrintable(crossing.name()));
        // The last move's ring in red just inside the white stone's edge.
        const QColor ring = colourAt(g.centre(9 * 15 + 4) + QPointF(r - 1, 0));
        QVERIFY2(ring.red() > 180 && ring.green() < 150, qPrintable(ring.name()));
        // Outside the rounded corner nothing is drawn.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        // No line yet between the five; with the line, the middle stone turns yellow.
        const QPointF middle = g.centre(7 * 15 + 5);
        QVERIFY(colourAt(middle).lightness() < 60);
        board.setWinLine({ 108, 109, 110, 111, 112 });
        image = render(board);
        const QColor line = colourAt(middle);
        QVERIFY2(
            line.red() > 180 && line.green() > 160 && line.blue() < 100, qPrintable(line.name()));
        image.save(screenshotDir() + QStringLiteral("/gomoku-board-snapshot.png"));

        // A line of one point is no line.
        board.setWinLine({ 110 });
        QVERIFY(render(board).pixelColor(middle.toPoint()).lightness() < 60);
    }

    void pieceDot_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("black") << int(PieceDot::Kind::black) << QColor::fromRgbF(0.1, 0.1, 0.12);
        QTest::newRow("white") << int(PieceDot::Kind::white) << QColor::fromRgbF(0.97, 0.97, 0.97);
        QTest::newRow("red") << int(PieceDot::Kind::red) << QColor::fromRgbF(0.86, 0.24, 0.24);
    }

    void pieceDot()
    {
        QFETCH(int, kind);
        QFETCH(QColor, fill);
        PieceDot dot(static_cast<PieceDot::Kind>(kind));
        dot.resize(46, 46);
        QCOMPARE(dot.diameter(), 42.0);
        const QImage image = render(dot);
        // A 42-point stone centred in 46: two clear points on each side.
        QCOMPARE(image.pixelColor(0, 23).alpha(), 0);
        QCOMPARE(image.pixelColor(45, 23).alpha(), 0);
        QVERIFY(image.pixelColor(4, 23).alpha() > 200);
        // Below the gloss the body shows its colour.
        const QColor body = image.pixelColor(23, 36);
        QVERIFY2(qAbs(body.red() - fill.red()) <= 3 && qAbs(body.green() - fill.green()) <= 3
                && qAbs(body.blue() - fill.blue()) <= 3,
            qPrintable(body.name()));
        // The gloss near the top left is lighter than the body.
        QVERIFY(image.pixelColor(14, 10).lightness() > body.lightness() || fill.lightness() > 240);
    }
};

KL_WIDGET_TEST_MAIN(TestGomokuBoard)
#include "tst_gomokuboard.moc"

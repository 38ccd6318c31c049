// The Xiangqi board view: where points are drawn, which point a tap lands on (and that a drag
// is no tap), the piece characters, and what the painting puts where.
#include "xiangqipagesupport.h"
#include "xiangqitext.h"

#include <QImage>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

class TestXiangqiBoard : public QObject {
    Q_OBJECT

private slots:
    void indexAt_data()
    {
        // A 360 x 400 view: columns 40 apart, rows 40 apart, point (0, 0) at (20, 20).
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("index");
        QTest::newRow("top-left point") << QPointF(20, 20) << 0;
        QTest::newRow("bottom-right point") << QPointF(340, 380) << 89;
        QTest::newRow("Red general e0") << QPointF(180, 380) << sq("e0");
        QTest::newRow("near a point") << QPointF(195, 225) << sq("e4");
        QTest::newRow("half way rounds away from zero") << QPointF(40, 40) << 10;
        QTest::newRow("just under half way") << QPointF(39.9, 39.9) << 0;
        QTest::newRow("in the margin within half a step") << QPointF(1, 1) << 0;
        QTest::newRow("half a step left of the board") << QPointF(0, 20) << -1;
        QTest::newRow("beyond the last column") << QPointF(360.1, 20) << -1;
        QTest::newRow("below the last row") << QPointF(20, 400.1) << -1;
        QTest::newRow("far away") << QPointF(-5000, 1e9) << -1;
    }
    void indexAt()
    {
        QFETCH(QPointF, pos);
        QFETCH(int, index);
        QCOMPARE(XiangqiBoardView::indexAt(QSizeF(360, 400), pos), index);
    }

    void tinyViewHasNoPoints()
    {
        QCOMPARE(XiangqiBoardView::indexAt(QSizeF(40, 40), QPointF(20, 20)), -1);
        QCOMPARE(XiangqiBoardView::indexAt(QSizeF(0, 0), QPointF(0, 0)), -1);
    }

    void clicksReportThePoint()
    {
        XiangqiBoardView board;
        board.resize(358, 410);
        board.show();
        QSignalSpy taps(&board, &XiangqiBoardView::tapped);
        for (const int index : { 0, 8, 40, 81, 89 })
            clickPoint(&board, index);
        QCOMPARE(taps.size(), 5);
        QCOMPARE(taps[2].at(0).toInt(), 40);
        QCOMPARE(taps[4].at(0).toInt(), 89);
    }

    void dragsAndOtherButtonsAreNoTaps()
    {
        XiangqiBoardView board;
        board.resize(358, 410);
        board.show();
        QSignalSpy taps(&board, &XiangqiBoardView::tapped);
        const QPoint from = board.pointAt(sq("b0")).toPoint();
        const QPoint to = board.pointAt(sq("c2")).toPoint();
        QTest::mousePress(&board, Qt::LeftButton, {}, from);
        QTest::mouseMove(&board, to);
        QTest::mouseRelease(&board, Qt::LeftButton, {}, to);
        QTest::mouseClick(&board, Qt::RightButton, {}, from);
        QCOMPARE(taps.size(), 0);
        // A finger that wobbles a little still taps the point, where it lifts.
        QTest::mousePress(&board, Qt::LeftButton, {}, from);
        QTest::mouseRelease(&board, Qt::LeftButton, {}, from + QPoint(6, -5));
        QCOMPARE(taps.size(), 1);
        QCOMPARE(taps[0].at(0).toInt(), sq("b0"));
    }

    void pieceCharacters()
    {
        const QString red = u"帥仕相馬車炮兵"_s, black = u"將士象馬車砲卒"_s;
        for (int type = 1; type <= 7; ++type) {
            QCOMPARE(XiangqiBoardView::pieceText(type), red.mid(type - 1, 1));
            QCOMPARE(XiangqiBoardView::pieceText(type + 7), black.mid(type - 1, 1));
        }
        QVERIFY(XiangqiBoardView::pieceText(0).isEmpty());
        QVERIFY(XiangqiBoardView::pieceText(15).isEmpty());
        QVERIFY(XiangqiBoardView::pieceText(-3).isEmpty());
    }

    void paintsGridRiverPiecesAndRing()
    {
        XiangqiBoardView board;
        board.resize(360, 400);
        board.setCells(Xiangqi::initialCells());
        board.setSelected(sq("h2"));
        QImage image(board.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        board.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

        const auto near = [](QColor got, QColor want) {
            return std::abs(got.red() - want.red()) < 20
                && std::abs(got.green() - want.green()) < 20
                && std::abs(got.blue() - want.blue()) < 20;
        };
        // Thin antialiased lines blend into their neighbours: look for ink round the point.
        const auto inked = [&image](int x, int y) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if (image.pixelColor(x + dx, y + dy).red() < 170)
                        return true;
                }
            }
            return false;
        };
        const QColor wood = QColor::fromRgbF(0.89, 0.78, 0.55);
        const QColor face = QColor::fromRgbF(0.98, 0.95, 0.86);
        const QColor ring = QColor::fromRgbF(0.95, 0.60, 0.20);
        // The outer files cross the river (y = 200), the inner ones stop at it.
        QVERIFY(inked(20, 200));
        QVERIFY(!inked(140, 200));
        QVERIFY(near(image.pixelColor(140, 200), wood));
        QVERIFY(inked(140, 160));
        // A palace diagonal, half way between e9 and f8.
        QVERIFY(inked(200, 40));
        // A piece's disc below its character, and the empty point e4 without one.
        const QPointF b0 = board.pointAt(sq("b0"));
        QVERIFY(near(image.pixelColor((b0 + QPointF(0, 14)).toPoint()), face));
        QVERIFY(near(image.pixelColor(board.pointAt(sq("e4")).toPoint() + QPoint(8, 8)), wood));
        // The ring sits just outside the selected disc (radius 0.42 * 40 + 2).
        const QPointF h2 = board.pointAt(sq("h2"));
        QVERIFY(near(image.pixelColor((h2 + QPointF(18.8, 0)).toPoint()), ring));
        QVERIFY(!near(image.pixelColor((b0 + QPointF(18.8, 0)).toPoint()), ring));
        // The corners stay clear round the rounded board.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
};

KL_WIDGET_TEST_MAIN(TestXiangqiBoard)
#include "tst_xiangqiboard.moc"

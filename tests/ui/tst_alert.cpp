// In-window alerts: shown over the window without blocking, any action dismisses the alert
// and runs its own handler only.
#include <ui/alert.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {
// Searches the whole tree below root and returns the first button whose text matches exactly, or
// nullptr when there is none, so callers check the result before clicking it.
QAbstractButton* buttonWithText(QWidget* root, const QString& text)
{
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
}

// Each test puts a heap-allocated alert into a window that lives on the stack. Dismissing is
// checked in two steps: the effect visible right after the input, then the deletion, which needs
// the event loop to run.
class TestAlert : public QObject {
    Q_OBJECT
private slots:
    void actionRunsItsOwnHandler_data()
    {
        QTest::addColumn<QString>("tap");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cancel without handler does nothing else")
            << QStringLiteral("取消") << QStringList {};
        QTest::newRow("destructive")
            << QStringLiteral("退出") << QStringList { QStringLiteral("退出") };
        QTest::newRow("default") << QStringLiteral("好") << QStringList { QStringLiteral("好") };
    }
    void actionRunsItsOwnHandler()
    {
        QFETCH(QString, tap);
        QFETCH(QStringList, expected);
        QWidget window;
        window.resize(390, 844);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This child is never shown or resized, so an alert that matches window.rect() must have
        // gone by the window and not by the widget it was presented on. Being declared after the
        // window, it is destroyed first and leaves its parent cleanly.
        QWidget screen(&window);
        QStringList ran;

        auto* alert = new Alert(
            QStringLiteral("退出登录"), QStringLiteral("退出后要重新登录才能用云端功能。"));
        alert->addAction(QStringLiteral("取消"), Alert::Style::Cancel);
        alert->addAction(QStringLiteral("退出"), Alert::Style::Destructive,
            [&ran] { ran << QStringLiteral("退出"); });
        alert->addAction(
            QStringLiteral("好"), Alert::Style::Default, [&ran] { ran << QStringLiteral("好"); });
        alert->present(&screen);

        // Found from the window like any child, covering it.
        QPointer<Alert> found = window.findChild<Alert*>();
        QCOMPARE(found.data(), alert);
        QVERIFY(alert->isVisible());
        QCOMPARE(alert->geometry(), window.rect());
        QCOMPARE(alert->title(), QStringLiteral("退出登录"));
        QCOMPARE(alert->message(), QStringLiteral("退出后要重新登录才能用云端功能。"));

        QAbstractButton* button = buttonWithText(&window, tap);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // There is no waiting between the click and this check, so the handler has to run inside
        // the click itself.
        QCOMPARE(ran, expected);
        // The null test comes first because the alert may already be deleted; either state counts
        // as dismissed.
        QVERIFY(found.isNull() || !found->isVisible()); // dismissed at once
        QTRY_VERIFY(found.isNull());
        QVERIFY(window.isVisible());
    }

    // Emits clicked straight from both buttons, which bypasses hiding and disabling. The alert
    // itself must therefore ignore the second action. No events are processed between the two
    // emits, so a deletion that was put off cannot take b away before it is used.
    void onlyTheFirstActionCounts()
    {
        QWidget window;
        window.resize(390, 844);
        window.show();
        int first = 0;
        int second = 0;
        auto* alert
            = new Alert(QStringLiteral("确认购买"), QStringLiteral("确定用猫币购买这件商品吗？"));
        QAbstractButton* a
            = alert->addAction(QStringLiteral("取消"), Alert::Style::Cancel, [&first] { ++first; });
        QAbstractButton* b = alert->addAction(
            QStringLiteral("购买"), Alert::Style::Default, [&second] { ++second; });
        alert->present(&window);
        QSignalSpy dismissed(alert, &Alert::dismissed);
        emit a->clicked();
        emit b->clicked(); // the alert is already gone from view
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        QCOMPARE(dismissed.size(), 1);
    }

    // An empty expected text means that the key runs no handler and the alert stays open.
    void keysTakeCancelAndDefault_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("withDefault");
        QTest::addColumn<QString>("expected");
        QTest::newRow("escape is cancel") << int(Qt::Key_Escape) << true << QStringLiteral("取消");
        QTest::newRow("return is default") << int(Qt::Key_Return) << true << QStringLiteral("好");
        QTest::newRow("keypad enter is default")
            << int(Qt::Key_Enter) << true << QStringLiteral("好");
        // Only cancel and destructive: Return never destroys.
        QTest::newRow("return without default") << int(Qt::Key_Return) << false << QString();
        QTest::newRow("escape without default")
            << int(Qt::Key_Escape) << false << QStringLiteral("取消");
    }
    void keysTakeCancelAndDefault()
    {
        QFETCH(int, key);
        QFETCH(bool, withDefault);
        QFETCH(QString, expected);
        QWidget window;
        window.resize(390, 844);
        window.show();
        // Waits for activation, not just exposure, because QApplication::focusWidget() is null
        // while no window of the application is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QStringList ran;
        QPointer<Alert> alert = new Alert(QStringLiteral("退出登录"), QString());
        alert->addAction(QStringLiteral("取消"), Alert::Style::Cancel,
            [&ran] { ran << QStringLiteral("取消"); });
        alert->addAction(QStringLiteral("退出"), Alert::Style::Destructive,
            [&ran] { ran << QStringLiteral("退出"); });
        if (withDefault) {
            alert->addAction(QStringLiteral("好"), Alert::Style::Default,
                [&ran] { ran << QStringLiteral("好"); });
        }
        alert->present(&window);
        // The alert itself holds the focus, not one of its buttons, so the key is resolved by
        // action style.
        QCOMPARE(QApplication::focusWidget(), alert.data());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // An empty text has to become an empty list; a list holding one empty string would not
        // equal it.
        QCOMPARE(ran, expected.isEmpty() ? QStringList {} : QStringList { expected });
        QCOMPARE(alert && alert->isVisible(), expected.isEmpty());
    }

    void followsTheWindowSize()
    {
        QWidget window;
        window.resize(390, 844);
        window.show();
        auto* alert = new Alert(QStringLiteral("联机对战"),
            QStringLiteral("目前联机只开放五子棋，其它棋种下一版接入。"));
        alert->addAction(QStringLiteral("好"), Alert::Style::Default);
        alert->present(&window);
        // The alert is already presented at 390 x 844 here, so it has to follow a later change of
        // the window.
        window.resize(600, 500);
        QTRY_COMPARE(alert->geometry(), window.rect());
        QAbstractButton* ok = alert->button(QStringLiteral("好"));
        QVERIFY(ok);
        // Maps a point just inside the button's top left corner to window coordinates and expects
        // it within 600 x 500.
        QVERIFY(QRect(QPoint(0, 0), window.size()).contains(ok->mapTo(&window, QPoint(1, 1))));
    }
};

QTEST_MAIN(TestAlert)
#include "tst_alert.moc"

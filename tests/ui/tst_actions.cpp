// Actions reach the page that owns them, with the right argument, and never a destroyed
// page: buttons, link rows, TapTarget and delayed tasks.
#include "uitestsupport.h"
#include <ui/accentbutton.h>
#include <ui/glasscard.h>
#include <ui/klpage.h>
#include <ui/pendingtask.h>
#include <ui/repeatingtask.h>
#include <ui/softbutton.h>
#include <ui/taptarget.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets a test write the expected calls, in order, as one text: "plain button" becomes the list
// "plain", "button".
static QStringList words(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {
// Kept apart from the page, so that a test can still read what was called after the page is gone.
struct Calls {
    QStringList names;
    QList<QWidget*> views;
    QList<QAbstractButton*> buttons;
};

// Has one method for each kind of action a page can register: without an argument, with the button
// that was clicked, and with the view that was tapped. Each one only notes its call in the shared
// log.
class ActionPage : public KlPage {
public:
    explicit ActionPage(Calls* calls)
        : KlPage(QStringLiteral("动作"), QString(), QStringLiteral("🐱"))
        , m_calls(calls)
    {
    }
    void tapPlain() { m_calls->names.append(QStringLiteral("plain")); }
    void tapWithButton(QAbstractButton* button)
    {
        m_calls->names.append(QStringLiteral("button"));
        m_calls->buttons.append(button);
    }
    void tapWithView(QWidget* view)
    {
        m_calls->names.append(QStringLiteral("view"));
        m_calls->views.append(view);
    }

private:
    // Not owned: the log has to outlive the page, which is why the tests declare it first.
    Calls* m_calls;
};

// QTest clicks the middle of a widget unless told otherwise, so the page needs a real size and
// layout before any click. A failed QVERIFY in here marks the test as failed but returns only from
// this helper.
void show(QWidget* w)
{
    w->resize(390, 844);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}
}

class TestActions : public QObject {
    Q_OBJECT
private slots:
    void buttonsCallTheirPage()
    {
        Calls calls;
        ActionPage page(&calls);
        AccentButton* primary = page.primaryButton(QStringLiteral("主"), &ActionPage::tapPlain);
        SoftButton* soft = page.softButton(QStringLiteral("次"), &ActionPage::tapWithButton);
        int lambdaCalls = 0;
        SoftButton* callable
            = page.softButton(QStringLiteral("闭包"), [&lambdaCalls] { ++lambdaCalls; });
        show(&page);
        QTest::mouseClick(primary, Qt::LeftButton);
        QTest::mouseClick(soft, Qt::LeftButton);
        QTest::mouseClick(callable, Qt::LeftButton);
        QCOMPARE(calls.names, words(u"plain button"_s));
        // Only the method that takes a button records one, so the list holds the soft button alone
        // although three buttons were clicked.
        QCOMPARE(calls.buttons, (QList<QAbstractButton*> { soft }));
        QCOMPARE(lambdaCalls, 1);
        // A press that leaves the button before release is no tap.
        QTest::mousePress(primary, Qt::LeftButton);
        // The position is relative to the button, so this is outside its top left corner. The
        // count stays at the two calls from before; the lambda's call is counted separately.
        QTest::mouseRelease(primary, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(calls.names.size(), 2);
    }

    void linkRowFiresAnywhereOnTheCard()
    {
        Calls calls;
        ActionPage page(&calls);
        GlassCard* plain
            = page.linkRow(QStringLiteral("链接"), QStringLiteral("说明"), &ActionPage::tapPlain);
        GlassCard* withView = page.linkRow(
            QStringLiteral("卡片"), QStringLiteral("说明"), &ActionPage::tapWithView);
        show(&page);
        // Aims 4 px from the top right corner instead of the middle, to show that the edge of the
        // card reacts too.
        QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(plain->width() - 4, 4));
        // On a label inside the card: the tap still belongs to the card.
        QLabel* title = withView->findChild<QLabel*>(QStringLiteral("kl-link-title"));
        QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(calls.names, words(u"plain view"_s));
        // The label took the click, yet the page must be handed the card that was registered.
        QCOMPARE(calls.views, (QList<QWidget*> { withView }));
        // A press that slides off the card before release is no tap.
        QTest::mousePress(plain, Qt::LeftButton, {}, QPoint(10, 10));
        // Lets go 30 px below the card's lower edge, after a press that began inside it.
        QTest::mouseRelease(plain, Qt::LeftButton, {}, QPoint(10, plain->height() + 30));
        QCOMPARE(calls.names.size(), 2);
    }

    void tapTargetNeverCallsADestroyedPage()
    {
        Calls calls;
        auto* page = new ActionPage(&calls);
        QWidget view; // outlives the page
        show(&view);
        // The QPointer turns null if the target is deleted, so the last check can tell a target
        // that is alive but does nothing from one that is gone.
        QPointer<TapTarget> target = TapTarget::attach(&view, page, &ActionPage::tapWithView);
        QCOMPARE(target->parent(), &view); // the view keeps it alive
        QTest::mouseClick(&view, Qt::LeftButton);
        QCOMPARE(calls.views, (QList<QWidget*> { &view }));

        delete page;
        QTest::mouseClick(&view, Qt::LeftButton);
        // Calls the target directly as well, so the check does not rest on the mouse click alone.
        // The one recorded name is from the click made while the page lived.
        target->fire(&view);
        QCOMPARE(calls.names.size(), 1);
        QVERIFY(target);
    }

    void tapTargetDiesWithItsView()
    {
        Calls calls;
        ActionPage page(&calls);
        auto* view = new QWidget;
        QPointer<TapTarget> target = TapTarget::attach(view, &page, &ActionPage::tapPlain);
        // The target must go with the view even though the page, the receiver of its action, is
        // still there.
        delete view;
        QVERIFY(!target);
    }

    void buttonConnectionDiesWithThePage()
    {
        Calls calls;
        auto* page = new ActionPage(&calls);
        AccentButton* button = page->primaryButton(QStringLiteral("主"), &ActionPage::tapPlain);
        // Without this the button would be deleted together with the page, and there would be
        // nothing left to click. The unique_ptr below takes over the ownership that the page gave
        // up.
        button->setParent(nullptr); // the button outlives its page
        std::unique_ptr<AccentButton> owned(button);
        delete page;
        show(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(calls.names.isEmpty());
    }

    // Supplies the rows: the test of the same name runs once for each, with ownerSurvives set to
    // true and then to false.
    void delayedTaskRunsOnlyWhileItsOwnerLives_data()
    {
        QTest::addColumn<bool>("ownerSurvives");
        QTest::newRow("owner alive") << true;
        QTest::newRow("owner destroyed first") << false;
    }
    void delayedTaskRunsOnlyWhileItsOwnerLives()
    {
        QFETCH(bool, ownerSurvives);
        // Held by pointer so that the test can destroy the owner while the task object itself
        // lives on.
        auto owner = std::make_unique<QObject>();
        QObject alive;
        bool ran = false;
        bool sentinel = false;
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1;
        PendingTask task(owner.get());
        task.schedule(30, [&] {
            ran = true;
            ranAfter = clock.elapsed();
        });
        // A later task on a surviving owner marks when the first one must have run.
        PendingTask later(&alive);
        // Due at 60 ms against the first task's 30 ms, so once it has run, a first task that has
        // not run is not merely late.
        later.schedule(60, [&] { sentinel = true; });
        if (!ownerSurvives)
            owner.reset();
        QVERIFY(!ran); // never synchronously
        QTRY_VERIFY(sentinel);
        QCOMPARE(ran, ownerSurvives);
        // Holds in both rows: a task is no longer pending once it has run, nor once its owner has
        // been destroyed.
        QVERIFY(!task.pending());
        if (ownerSurvives)
            QVERIFY(ranAfter >= 30);
    }

    void delayedTaskIsReplacedOrCalledOff()
    {
        QObject owner;
        QStringList ran;
        PendingTask task(&owner);
        // Even with a delay of 0 the task waits for the event loop, which does not run between
        // these two lines, so the second call always finds the first one still waiting.
        task.schedule(0, [&] { ran << u"first"_s; });
        task.schedule(0, [&] { ran << u"second"_s; }); // in place of the first
        QVERIFY(task.pending());
        QTRY_VERIFY(!task.pending());
        QCOMPARE(ran, QStringList { u"second"_s });

        task.schedule(0, [&] { ran << u"cancelled"_s; });
        task.cancel();
        PendingTask sentinel(&owner);
        // Runs 20 ms later than the cancelled task would have; its entry directly after "second"
        // shows that the cancelled one added nothing.
        sentinel.schedule(20, [&] { ran << u"sentinel"_s; });
        QTRY_VERIFY(!sentinel.pending());
        QCOMPARE(ran, (QStringList { u"second"_s, u"sentinel"_s }));
    }

    void repeatingTaskTicksUntilStopped()
    {
        QObject owner;
        int ticks = 0;
        RepeatingTask task(&owner);
        QVERIFY(!task.running());
        // The count goes up before the comparison, so the third tick is the one that stops the
        // task and ticks ends at exactly 3.
        task.start(5, [&] {
            if (++ticks == 3)
                task.stop(); // from inside its own tick
        });
        QVERIFY(task.running());
        QCOMPARE(task.intervalMs(), 5);
        QCOMPARE(ticks, 0); // the first tick comes one interval later
        QTRY_VERIFY(!task.running());
        QCOMPARE(ticks, 3);

        // Stopped for good: nothing more, even after several intervals.
        PendingTask sentinel(&owner);
        bool waited = false;
        // Waits about six intervals of 5 ms, time enough for a task that was still running to push
        // the count past 3.
        sentinel.schedule(30, [&] { waited = true; });
        QTRY_VERIFY(waited);
        QCOMPARE(ticks, 3);
    }

    void repeatingTaskDiesWithItsOwner()
    {
        auto owner = std::make_unique<QObject>();
        int ticks = 0;
        RepeatingTask task(owner.get());
        task.start(1, [&] { ++ticks; });
        // The event loop has not run since start(), so no tick can have happened yet and the final
        // count must be 0.
        owner.reset();
        QVERIFY(!task.running());
        // Starting again after the owner's death must be harmless. The 20 ms wait below would
        // leave room for many ticks of 1 ms.
        task.start(1, [&] { ++ticks; }); // nothing left to run it
        QObject alive;
        PendingTask sentinel(&alive);
        bool waited = false;
        sentinel.schedule(20, [&] { waited = true; });
        QTRY_VERIFY(waited);
        QCOMPARE(ticks, 0);
    }
};

// Creates the application object and runs the private slots in the order they are declared; the
// one ending in _data only feeds its test.
QTEST_MAIN(TestActions)
#include "tst_actions.moc"

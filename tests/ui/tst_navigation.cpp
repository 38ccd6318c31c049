// Screen life cycle and NavigationStack: hooks in order, and push / pop / setScreens
// destroying exactly what they remove.
#include <ui/klbutton.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Turns a line such as "a.load a.layout" into the two entries the log would hold, so an expected
// order can be written as one string.
static QStringList words(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

namespace {
// Records its hooks as "<name>.<hook>" in a log that outlives it.
class LoggingScreen : public Screen {
public:
    // The log is borrowed and must outlive the screen, because the last entry is written during
    // destruction.
    LoggingScreen(QString name, QStringList* log)
        : m_name(std::move(name))
        , m_log(log)
    {
        // destroyed is emitted by a base class destructor, when m_name no longer exists, so the
        // lambda carries its own copy of the name and the log pointer. The copy is taken from
        // m_name because the parameter has already been moved from.
        connect(this, &QObject::destroyed, this,
            [log, name = m_name] { log->append(name + QStringLiteral(".destroyed")); });
    }
    // Counts each layout pass, while the log gets only the first one; tests that care about later
    // passes read this.
    int layouts = 0;

protected:
    void viewDidLoad() override { m_log->append(m_name + QStringLiteral(".load")); }
    void viewDidLayoutSubviews() override
    {
        // Only the first pass is logged: how many passes a resize makes is Qt's business.
        if (layouts++ == 0)
            m_log->append(m_name + QStringLiteral(".layout"));
    }
    void viewWillAppear() override { m_log->append(m_name + QStringLiteral(".appear")); }
    void viewWillDisappear() override { m_log->append(m_name + QStringLiteral(".disappear")); }

private:
    QString m_name;
    QStringList* m_log;
};
}

// The screens of a test write into the shared m_log, and the order of its entries is what gets
// compared. Long tests clear the log midway so that the next comparison covers one operation
// alone.
class TestNavigation : public QObject {
    Q_OBJECT
private:
    QStringList m_log;
    // The new screen has no parent: the caller either holds it in a unique_ptr or hands it to a
    // stack.
    LoggingScreen* screen(const QString& name) { return new LoggingScreen(name, &m_log); }

private slots:
    // Screens may be destroyed after a test's last check and still append to the log, so it is
    // emptied before the next test.
    void init() { m_log.clear(); }

    void loadRunsOnceBeforeLayoutEvenUnshown()
    {
        std::unique_ptr<LoggingScreen> s(screen(QStringLiteral("a")));
        s->resize(390, 844); // hidden: no resize event yet
        QVERIFY(!s->isViewLoaded());
        // The first call loads and lays out, the second lays out again, and the load call after
        // them does nothing. That gives two passes but a single load, with no appear entry since
        // the screen is never shown.
        s->layoutIfNeeded();
        s->layoutIfNeeded();
        s->loadViewIfNeeded();
        QCOMPARE(m_log, words(u"a.load a.layout"_s));
        QCOMPARE(s->layouts, 2);
    }

    void showingRunsLoadThenLayout()
    {
        std::unique_ptr<LoggingScreen> s(screen(QStringLiteral("a")));
        s->resize(300, 500);
        s->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.get()));
        // Compares just the first two entries, so whatever showing logs afterwards does not matter
        // here.
        QCOMPARE(m_log.mid(0, 2), words(u"a.load a.layout"_s));
        const int before = s->layouts;
        s->resize(320, 500);
        QTRY_VERIFY(s->layouts > before);
        s->setNeedsLayout();
        s->setNeedsLayout(); // coalesced with the first
        // Read after both requests and before any event is processed. Exactly one more pass must
        // follow: a pass run at once would already be in this number, and two separate passes
        // would overshoot it.
        const int queued = s->layouts;
        QTRY_COMPARE(s->layouts, queued + 1);
        QCOMPARE(m_log.count(QStringLiteral("a.load")), 1);
    }

    void pushAndPop()
    {
        NavigationStack stack;
        stack.resize(390, 844);
        stack.show();
        QSignalSpy tops(&stack, &NavigationStack::topChanged);
        QPointer<LoggingScreen> a = screen(QStringLiteral("a"));
        QPointer<LoggingScreen> b = screen(QStringLiteral("b"));
        stack.push(a, false);
        stack.push(b, false);
        // The covered screen disappears before the new one is even loaded, and the new one is laid
        // out before it appears.
        QCOMPARE(m_log, words(u"a.load a.layout a.appear a.disappear b.load b.layout b.appear"_s));
        QCOMPARE(stack.screens(), (QList<Screen*> { a, b }));
        QCOMPARE(stack.top(), b.data());
        QCOMPARE(a->navigationStack(), &stack);
        QVERIFY(b->isVisible());
        QVERIFY(!a->isVisible());
        QCOMPARE(b->geometry(), stack.rect());
        QCOMPARE(tops.size(), 2);

        // Leaves only the entries of the pop for the comparison below.
        m_log.clear();
        stack.pop(false);
        // Gone from view and input at once, destroyed soon after.
        QVERIFY(b);
        QVERIFY(!b->isVisible());
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->navigationStack(), nullptr);
        QCOMPARE(stack.screens(), (QList<Screen*> { a }));
        QVERIFY(a->isVisible());
        QVERIFY(a->isEnabled());
        // Deletion is deferred, so the loop has to run before the pointer turns null; that is why
        // b.destroyed comes after a.appear in the log.
        QTRY_VERIFY(!b);
        QCOMPARE(m_log, words(u"b.disappear a.appear b.destroyed"_s));
        QCOMPARE(tops.size(), 3);
        // The signal's first argument is the new top, here the uncovered screen.
        QCOMPARE(tops.last().first().value<Screen*>(), a.data());

        // The root stays.
        stack.pop(false);
        QCOMPARE(stack.screens(), (QList<Screen*> { a }));
        QVERIFY(a);
    }

    void setScreensReplacesTheWholeStack()
    {
        NavigationStack stack;
        stack.resize(390, 844);
        stack.show();
        QPointer<LoggingScreen> a = screen(QStringLiteral("a"));
        QPointer<LoggingScreen> b = screen(QStringLiteral("b"));
        QPointer<LoggingScreen> c = screen(QStringLiteral("c"));
        stack.push(a, false);
        stack.push(b, false);
        m_log.clear();
        stack.setScreens({ c }, true);
        QCOMPARE(stack.screens(), (QList<Screen*> { c }));
        QVERIFY(!b->isVisible());
        QVERIFY(!a->isVisible());
        QVERIFY(c->isVisible());
        // Both must be gone before the log is read, as their destroyed entries are looked up
        // below.
        QTRY_VERIFY(!a && !b);
        // Stops after four entries because the order in which the two old screens are destroyed is
        // left open.
        QCOMPARE(m_log.mid(0, 4), words(u"b.disappear c.load c.layout c.appear"_s));
        QVERIFY(m_log.contains(QStringLiteral("a.destroyed")));
        QVERIFY(m_log.contains(QStringLiteral("b.destroyed")));
        QVERIFY(!m_log.contains(QStringLiteral("a.disappear"))); // it was already covered
        // The slide ends with the new top filling the stack.
        QTRY_COMPARE(c->geometry(), stack.rect());

        // Keeping a screen across a replacement keeps it alive.
        QPointer<LoggingScreen> d = screen(QStringLiteral("d"));
        // c is in both the old and the new list, so it must be kept and not destroyed and
        // re-added. The second call then drops d alone; waiting for d to go first gives a wrong
        // deletion of c the time to show.
        stack.setScreens({ c, d }, false);
        stack.setScreens({ c }, false);
        QTRY_VERIFY(!d);
        QVERIFY(c);
        QCOMPARE(stack.top(), c.data());
    }

    void animatedPushEndsInPlace()
    {
        NavigationStack stack;
        stack.resize(390, 844);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QPointer<LoggingScreen> a = screen(QStringLiteral("a"));
        QPointer<LoggingScreen> b = screen(QStringLiteral("b"));
        stack.push(a, false);
        stack.push(b, true);
        QVERIFY(!a->isEnabled()); // covered: no input while it slides away
        QTRY_COMPARE(b->pos(), QPoint(0, 0));
        // The old top stays visible during the slide and is hidden some time after, hence the
        // wait.
        QTRY_VERIFY(!a->isVisible());
        stack.resize(300, 600);
        // There is no wait here: the top screen has to take the new size together with the stack.
        QCOMPARE(b->geometry(), QRect(0, 0, 300, 600));
    }

    void deletedScreenLeavesTheStack()
    {
        NavigationStack stack;
        QPointer<LoggingScreen> a = screen(QStringLiteral("a"));
        auto* b = screen(QStringLiteral("b"));
        stack.push(a, false);
        stack.push(b, false);
        // Deletes the screen behind the stack's back. The stack must drop the pointer at once,
        // because the next line reads its list without running the event loop.
        delete b;
        QCOMPARE(stack.screens(), (QList<Screen*> { a }));
        QCOMPARE(stack.top(), a.data());
    }

    void backButtonPopsItsPage()
    {
        MainWindow window;
        QCOMPARE(window.size(), QSize(390, 844));
        QVERIFY(window.windowTitle().contains(QStringLiteral("星湾")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        NavigationStack* stack = window.navigationStack();
        QPointer<LoggingScreen> root = screen(QStringLiteral("root"));
        QPointer<KlPage> page = new KlPage(QStringLiteral("页"), QString(), QStringLiteral("🐱"));
        stack->push(root, false);
        stack->push(page, false);
        QTest::mouseClick(page->header()->backButton(), Qt::LeftButton);
        // The stack changes during the click, while the page itself is destroyed later.
        QCOMPARE(stack->top(), root.data());
        QTRY_VERIFY(!page);

        // Outside a stack, back does nothing.
        KlPage alone(QStringLiteral("页"), QString(), QStringLiteral("🐱"));
        alone.tapBack();
        QVERIFY(!alone.navigationStack());
    }

    void safeAreaReachesEveryScreen()
    {
        NavigationStack stack;
        auto* a = screen(QStringLiteral("a"));
        stack.push(a, false);
        // Set between the two pushes, so the insets must reach a screen already on the stack as
        // well as one pushed afterwards. The margins read left, top, right, bottom.
        stack.setSafeAreaInsets(QMargins(0, 47, 0, 34));
        QCOMPARE(a->safeAreaInsets(), QMargins(0, 47, 0, 34));
        auto* b = screen(QStringLiteral("b"));
        stack.push(b, false);
        QCOMPARE(b->safeAreaInsets(), QMargins(0, 47, 0, 34));
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"

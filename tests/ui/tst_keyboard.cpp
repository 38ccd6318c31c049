// The keyboard on screens: Escape and Alt+Left go back as "← 返回" does, from wherever the
// focus is on a pushed screen and never from the root.
#include <ui/alert.h>
#include <ui/focusring.h>
#include <ui/glasscard.h>
#include <ui/klbutton.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/pageheader.h>
#include <ui/segmentedcontrol.h>
#include <ui/softbutton.h>
#include <ui/theme.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Sends a key where a real key goes: to the focused widget, which passes what it leaves on
// to its parents.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus widget is null unless a window is active, so tests wait for activation before the
    // first key. A failed check leaves this helper only; the calling test carries on with the
    // failure recorded.
    QWidget* target = QApplication::focusWidget();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// A page with one of each kind of control the back keys must pass through.
class FormPage : public KlPage {
public:
    FormPage()
        : KlPage(u"表单"_s, u"说明"_s, u"📝"_s)
    {
    }
    // These pointers stay null until viewDidLoad runs. Pushing the page loads it, so tests use
    // them only after the push.
    QLineEdit* field = nullptr;
    SoftButton* button = nullptr;
    SegmentedControl* segments = nullptr;
    GlassCard* link = nullptr;
    int linkTaps = 0;

protected:
    // The rows are added in the order that the Tab test expects: field, button, segments, link.
    void viewDidLoad() override
    {
        KlPage::viewDidLoad();
        field = textField(u"输入昵称"_s);
        button = softButton(u"保存"_s, [] {});
        segments = new SegmentedControl({ u"甲"_s, u"乙"_s, u"丙"_s });
        // Starting on the middle of three segments lets a stray arrow key show up as a changed
        // index in either direction.
        segments->setSelectedSegmentIndex(1);
        add(segments);
        link = linkRow(u"链接"_s, u"说明"_s, [this] { ++linkTaps; });
    }
};

} // namespace

// Each test builds its own MainWindow, waits until it is active, pushes pages on the window's
// stack and sends keys through pressKey. Pages that are expected to go away are held in a
// QPointer, since a removed page is destroyed later and not during the key press.
class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    // The focus column names the control that gets the focus before the key; "screen" leaves the
    // focus where the push put it. Keys and modifiers travel as int and are cast back in the test.
    void backKeysGoBackFromAPushedScreen_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("goesBack");
        const int none = Qt::NoModifier;
        const int alt = Qt::AltModifier;
        QTest::newRow("escape, nothing focused")
            << u"screen"_s << int(Qt::Key_Escape) << none << true;
        QTest::newRow("alt+left, nothing focused")
            << u"screen"_s << int(Qt::Key_Left) << alt << true;
        QTest::newRow("escape in a text field")
            << u"field"_s << int(Qt::Key_Escape) << none << true;
        QTest::newRow("alt+left on a button") << u"button"_s << int(Qt::Key_Left) << alt << true;
        QTest::newRow("alt+left on segments") << u"segments"_s << int(Qt::Key_Left) << alt << true;
        QTest::newRow("left alone stays") << u"screen"_s << int(Qt::Key_Left) << none << false;
        QTest::newRow("ctrl+escape stays")
            << u"screen"_s << int(Qt::Key_Escape) << int(Qt::ControlModifier) << false;
    }
    void backKeysGoBackFromAPushedScreen()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, goesBack);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        NavigationStack* stack = window.navigationStack();
        auto* root = new Screen;
        stack->push(root, false);
        QPointer<FormPage> page = new FormPage;
        stack->push(page, false);
        // Counting clicks of the back button shows that the key takes the same path as a tap on
        // it, not merely that the page was popped.
        QSignalSpy backs(page->header()->backButton(), &QAbstractButton::clicked);
        if (focus == u"field"_s)
            page->field->setFocus(Qt::MouseFocusReason);
        else if (focus == u"button"_s)
            page->button->setFocus(Qt::TabFocusReason);
        else if (focus == u"segments"_s)
            page->segments->setFocus(Qt::TabFocusReason);

        pressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Exactly one click is expected: two would mean that the key was handled both by the
        // focused control and by a parent.
        QCOMPARE(backs.size(), goesBack ? 1 : 0);
        QCOMPARE(stack->top(), goesBack ? root : static_cast<Screen*>(page.data()));
        if (goesBack) {
            QTRY_VERIFY(!page);
            // The uncovered screen takes the keys: a second Escape finds the root and stays.
            pressKey(Qt::Key_Escape);
            QCOMPARE(stack->screens(), QList<Screen*> { root });
        } else {
            // Keys that do not go back must also leave the segments as they were, still on index
            // 1.
            QCOMPARE(page->segments->selectedSegmentIndex(), 1);
        }
    }

    // A FormPage at the bottom of the stack has a back button too, yet the keys must not even
    // click it: the count stays 0 and the stack keeps its one screen.
    void theRootStaysEvenWithABackButton()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        NavigationStack* stack = window.navigationStack();
        QPointer<FormPage> root = new FormPage;
        stack->push(root, false);
        QSignalSpy backs(root->header()->backButton(), &QAbstractButton::clicked);
        pressKey(Qt::Key_Escape);
        pressKey(Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(backs.size(), 0);
        QCOMPARE(stack->screens(), QList<Screen*> { root.data() });
    }

    void tabFollowsReadingOrderAndGoesRound()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        NavigationStack* stack = window.navigationStack();
        stack->push(new Screen, false);
        auto* page = new FormPage;
        stack->push(page, false);
        // This is the top to bottom order on the page. It is checked twice, first as the list the
        // page reports and then by pressing Tab through it.
        const QList<QWidget*> expected { page->header()->backButton(), page->field, page->button,
            page->segments, page->link };
        QCOMPARE(page->tabOrder(), expected);
        for (QWidget* want : expected) {
            pressKey(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), want);
        }
        // Five presses have reached the link, so the sixth wraps round to the back button.
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected.first());
        // Shift+Tab wraps the other way, from the first control to the last, and the next one
        // steps back to index 3, the segments.
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected.last());
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected[3]);
    }

    // keyClick sends both press and release, so a control may act on either one. The link counts
    // through its own handler: Return and Space make 2. The button counts through its signal:
    // Return, keypad Enter and Space make 3.
    void returnAndSpaceActivateTheFocusedControl()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = new FormPage;
        window.navigationStack()->push(page, false);
        page->link->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Space);
        QCOMPARE(page->linkTaps, 2);
        QSignalSpy clicks(page->button, &QAbstractButton::clicked);
        page->button->setFocus(Qt::TabFocusReason);
        pressKey(Qt::Key_Return);
        pressKey(Qt::Key_Enter, Qt::KeypadModifier);
        pressKey(Qt::Key_Space);
        QCOMPARE(clicks.size(), 3);
    }

    void theRingShowsOnlyAfterKeyboardFocus()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = new FormPage;
        window.navigationStack()->push(page, false);
        // Settles the layout before the first picture, so that a later difference comes from the
        // ring and not from a changed size.
        page->layoutIfNeeded();
        const QImage before = page->button->grab().toImage();
        page->button->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusRing::shown(page->button));
        const QImage ringed = page->button->grab().toImage();
        QVERIFY(ringed != before);
        // The ring's colour sits on the left edge, half way down.
        const QColor edge = ringed.pixelColor(1, ringed.height() / 2);
        // Only the blue channel is compared: a difference of 39 passes and 40 fails, which leaves
        // room for blending at the edge.
        QVERIFY2(qAbs(edge.blue() - Theme::accentLight().blue()) < 40, qPrintable(edge.name()));

        // A click moves the focus without a ring, and takes the ring off the button.
        QTest::mouseClick(page->field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), page->field);
        QVERIFY(!FocusRing::shown(page->field));
        QVERIFY(!FocusRing::shown(page->button));
        // The picture must equal the first one pixel for pixel, so the ring may leave no trace.
        QCOMPARE(page->button->grab().toImage(), before);
        // Tab goes on from the clicked field to the next control, the button, and the ring comes
        // back although the last focus change was made by mouse.
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->button);
        QVERIFY(FocusRing::shown(page->button));
    }

    // Going back returns the focus to the control that opened the screen, its ring as it was:
    // shown when the keys brought the focus there, not after a click.
    void comingBackReturnsTheFocus_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<bool>("animated");
        QTest::newRow("tab to a button, no slide") << true << false;
        QTest::newRow("tab to a button, slide") << true << true;
        QTest::newRow("click in a field, no slide") << false << false;
    }
    void comingBackReturnsTheFocus()
    {
        QFETCH(bool, byKeys);
        QFETCH(bool, animated);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        NavigationStack* stack = window.navigationStack();
        auto* root = new FormPage;
        stack->push(root, false);
        root->layoutIfNeeded();
        // The cast gives both branches a common type, as a SoftButton pointer and a QLineEdit
        // pointer do not convert to each other.
        QWidget* opener = byKeys ? static_cast<QWidget*>(root->button) : root->field;
        // The control that follows the opener in Tab order: segments after the button, or the
        // button after the field.
        QWidget* after = byKeys ? static_cast<QWidget*>(root->segments) : root->button;
        if (byKeys)
            root->button->setFocus(Qt::TabFocusReason);
        else
            QTest::mouseClick(root->field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), opener);
        QPointer<FormPage> page = new FormPage;
        stack->push(page, animated);
        // Waits for the end of the slide; without a slide the page is in place already.
        QTRY_COMPARE(page->pos(), QPoint());
        // The covered opener must have lost the focus, otherwise the keys below would still reach
        // the old screen.
        QVERIFY(QApplication::focusWidget() != opener);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), page->header()->backButton());
        pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!page);
        // The returning screen may slide in as well, so the focus is checked once it is back at
        // the origin.
        QTRY_COMPARE(root->pos(), QPoint());
        QCOMPARE(QApplication::focusWidget(), opener);
        // The ring has to match how the focus first got there: shown after Tab, absent after the
        // click.
        QCOMPARE(FocusRing::shown(opener), byKeys);
        // Tab goes on from there.
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // The alert starts with the focus on itself, so the first Tab enters its buttons and the third
    // wraps back to cancel without visiting the page's controls. Once a button has the focus,
    // Return belongs to that button and no longer to the default action.
    void anAlertKeepsTabAmongItsButtons()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* page = new FormPage;
        window.navigationStack()->push(page, false);
        auto* alert = new Alert(u"标题"_s, u"内容"_s);
        QAbstractButton* cancel = alert->addAction(u"取消"_s, Alert::Style::Cancel);
        QAbstractButton* ok = alert->addAction(u"好"_s, Alert::Style::Default);
        alert->present(page);
        QCOMPARE(QApplication::focusWidget(), alert);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        pressKey(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cancel);
        // Return presses the focused button, here the cancel one.
        QSignalSpy cancels(cancel, &QAbstractButton::clicked);
        pressKey(Qt::Key_Return);
        QCOMPARE(cancels.size(), 1);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"

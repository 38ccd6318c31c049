// What a screen reader is told while the app runs, with Qt's AT-SPI bridge switched on: a
// status line's new text, the moved selection of a segmented control, and the window's name
// when another screen comes to the top.
#include <ui/accessibility.h>
#include <ui/klpage.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>
#include <ui/segmentedcontrol.h>

#include <widgettestmain.h>

#include <QAccessible>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

struct Heard {
    QObject* object;
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QAccessible::State changed;
};

QList<Heard>& heard()
{
    static QList<Heard> events;
    return events;
}

void listen(QAccessibleEvent* event)
{
    QAccessibleInterface* iface = event->accessibleInterface();
    Heard entry { event->object(), event->type(), iface ? iface->role() : QAccessible::NoRole,
        iface ? iface->text(QAccessible::Name) : QString(), {} };
    if (event->type() == QAccessible::StateChanged)
        entry.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    heard().append(entry);
}

// The names heard in name-changed events about `object`.
QStringList namesHeard(QObject* object)
{
    QStringList names;
    for (const Heard& entry : heard()) {
        if (entry.object == object && entry.type == QAccessible::NameChanged)
            names.append(entry.name);
    }
    return names;
}

} // namespace

class AnnounceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { heard().clear(); }
    void statusLineAnnouncesEachNewText();
    void segmentSelectionIsAnnounced();
    void windowIsRenamedForEachScreen();
};

void AnnounceTest::initTestCase()
{
    // The bridge turns on once it has reached the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
    QAccessible::installUpdateHandler(listen);
}

void AnnounceTest::statusLineAnnouncesEachNewText()
{
    KlPage page(u"五子棋"_s, u"人机对战"_s, u"⚫"_s);
    QLabel* status = page.section(QString());
    Accessibility::markStatusLine(status);
    page.show();
    heard().clear();
    status->setText(u"轮到你落子"_s);
    status->setText(u"电脑思考中…"_s);
    status->setText(u"电脑思考中…"_s); // the same line is not read twice
    QCOMPARE(namesHeard(status), QStringList({ u"轮到你落子"_s, u"电脑思考中…"_s }));
    for (const Heard& entry : heard()) {
        if (entry.object == status)
            QCOMPARE(entry.role, QAccessible::StatusBar);
    }
}

void AnnounceTest::segmentSelectionIsAnnounced()
{
    SegmentedControl control({ u"猫币"_s, u"连胜"_s, u"等级"_s });
    control.resize(300, SegmentedControl::kHeight);
    control.setSelectedSegmentIndex(0);
    control.show();
    heard().clear();
    control.tapSegment(2);
    // The tab that lost the selection and the one that took it.
    QStringList tabs;
    for (const Heard& entry : heard()) {
        if (entry.type == QAccessible::StateChanged && entry.role == QAccessible::PageTab) {
            QVERIFY(entry.changed.selected);
            QVERIFY(entry.changed.checked);
            tabs.append(entry.name);
        }
    }
    QCOMPARE(tabs, QStringList({ u"猫币"_s, u"等级"_s }));
}

void AnnounceTest::windowIsRenamedForEachScreen()
{
    MainWindow window;
    window.show();
    NavigationStack* stack = window.navigationStack();
    stack->setScreens({ new KlPage(u"实用工具"_s, u"设备 · 网络 · 安全"_s, u"🧰"_s) }, false);
    QTRY_COMPARE(namesHeard(&window).value(0), u"实用工具"_s);
    stack->push(new KlPage(u"网络加速"_s, u"延迟测试"_s, u"🌐"_s), false);
    QTRY_COMPARE(namesHeard(&window).size(), 2);
    QCOMPARE(namesHeard(&window).last(), u"网络加速"_s);
    stack->pop(false);
    QTRY_COMPARE(namesHeard(&window).size(), 3);
    QCOMPARE(namesHeard(&window).last(), u"实用工具"_s);
}

KL_WIDGET_TEST_MAIN(AnnounceTest)
#include "tst_announce.moc"

// What a screen reader learns from the app's own widgets: tappable cards read as named push
// buttons that can be pressed, the segmented control as a tab list with the selected tab
// marked, text fields by their placeholder, status lines as status bars.
#include <ui/accessibility.h>
#include <ui/glasscard.h>
#include <ui/klpage.h>
#include <ui/segmentedcontrol.h>
#include <ui/taptarget.h>
#include <ui/textfieldstyle.h>

#include <widgettestmain.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

void press(QAccessibleInterface* iface)
{
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tappableCardIsANamedButton();
    void tappableCardTakesItsOwnName();
    void linkRowReadsTitleThenSubtitle();
    void segmentedControlIsATabList();
    void textFieldIsNamedByItsPlaceholder();
    void statusLineIsAStatusBar();
};

void AccessibleTest::tappableCardIsANamedButton()
{
    QWidget page;
    auto* card = new GlassCard(16, Qt::black, &page);
    new QLabel(u"象棋"_s, card);
    new QLabel(u"楚河汉界 · 将帅对决"_s, card);
    auto* hidden = new QLabel(u"不显示"_s, card);
    hidden->hide();
    int taps = 0;
    auto* target = new TapTarget(&page, [&taps](QObject*, QWidget*) { ++taps; });
    target->attachTo(card);

    QAccessibleInterface* iface = accessible(card);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), u"象棋"_s);
    QCOMPARE(iface->text(QAccessible::Description), u"楚河汉界 · 将帅对决"_s);
    press(iface);
    QCOMPARE(taps, 1);
    // A disabled card is not pressed, as it is not tapped.
    card->setEnabled(false);
    press(iface);
    QCOMPARE(taps, 1);
}

void AccessibleTest::tappableCardTakesItsOwnName()
{
    QWidget page;
    auto* emoji = new QLabel(u"🐱"_s, &page);
    auto* target = new TapTarget(&page, [](QObject*, QWidget*) {});
    target->attachTo(emoji);
    QAccessibleInterface* iface = accessible(emoji);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), u"🐱"_s);
    emoji->setAccessibleName(u"摸猫猫"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"摸猫猫"_s);
    QCOMPARE(iface->text(QAccessible::Description), QString());
}

void AccessibleTest::linkRowReadsTitleThenSubtitle()
{
    KlPage page(u"实用工具"_s, u"设备 · 网络 · 安全"_s, u"🧰"_s);
    int opened = 0;
    GlassCard* row = page.linkRow(u"网络加速"_s, u"延迟测试"_s, [&opened] { ++opened; });
    QAccessibleInterface* iface = accessible(row);
    QCOMPARE(iface->role(), QAccessible::Button);
    QCOMPARE(iface->text(QAccessible::Name), u"网络加速"_s);
    QCOMPARE(iface->text(QAccessible::Description), u"延迟测试"_s);
    press(iface);
    QCOMPARE(opened, 1);
}

void AccessibleTest::segmentedControlIsATabList()
{
    SegmentedControl control({ u"猫币"_s, u"连胜"_s, u"等级"_s });
    control.resize(300, SegmentedControl::kHeight);
    control.setSelectedSegmentIndex(0);
    QSignalSpy changed(&control, &SegmentedControl::valueChanged);

    QAccessibleInterface* list = accessible(&control);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QVERIFY(!list->text(QAccessible::Name).isEmpty());
    QVERIFY(list->state().focusable);
    QCOMPARE(list->childCount(), 3);
    const QStringList names { u"猫币"_s, u"连胜"_s, u"等级"_s };
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* tab = list->child(i);
        QVERIFY(tab && tab->isValid());
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), names[i]);
        QCOMPARE(tab->parent(), list);
        QCOMPARE(list->indexOfChild(tab), i);
        QCOMPARE(bool(tab->state().selected), i == 0);
        QCOMPARE(bool(tab->state().checked), i == 0);
    }
    QCOMPARE(list->child(3), nullptr);

    // Pressing a tab selects it as a tap does; the marks move with the selection.
    press(list->child(2));
    QCOMPARE(control.selectedSegmentIndex(), 2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!list->child(0)->state().selected);
    // A selection made by the page moves the marks too.
    control.setSelectedSegmentIndex(1);
    QVERIFY(list->child(1)->state().checked);
    QVERIFY(!list->child(2)->state().checked);
    // The tab under a point is found from screen coordinates.
    const QPoint middle = control.mapToGlobal(control.segmentRect(1).center());
    QCOMPARE(list->childAt(middle.x(), middle.y()), list->child(1));
}

void AccessibleTest::textFieldIsNamedByItsPlaceholder()
{
    QLineEdit field;
    styleTextField(&field, u"请输入账号"_s, 15);
    QAccessibleInterface* iface = accessible(&field);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QCOMPARE(iface->text(QAccessible::Name), u"请输入账号"_s);
    // What was typed is the value, not the name.
    field.setText(u"mimi"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"请输入账号"_s);
}

void AccessibleTest::statusLineIsAStatusBar()
{
    QLabel status;
    Accessibility::markStatusLine(&status);
    status.setText(u"轮到你落子"_s);
    QAccessibleInterface* iface = accessible(&status);
    QCOMPARE(iface->role(), QAccessible::StatusBar);
    QCOMPARE(iface->text(QAccessible::Name), u"轮到你落子"_s);
    status.setText(u"<b>黑方胜</b>"_s);
    QCOMPARE(iface->text(QAccessible::Name), u"黑方胜"_s);
    // Other labels stay plain text.
    QLabel plain(u"说明"_s);
    QCOMPARE(accessible(&plain)->role(), QAccessible::StaticText);
}

KL_WIDGET_TEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"

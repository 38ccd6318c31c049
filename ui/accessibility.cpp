/*
 * Gives Qt's accessibility layer interfaces for the app's own widgets. install() registers
 * factory(), which asks ownRole() for a role, worked out from marks kept as dynamic properties and
 * from the widget's type, and builds the matching class; a null result leaves the widget to Qt. Qt
 * caches one interface per object, so code that changes a widget's role must go through
 * refreshInterface() to drop the old one. Segments are not QObjects, so the interface of their
 * control makes, registers and deletes theirs. Screen titles go from marked labels to the window's
 * name whenever the top screen changes.
 */
#include "accessibility.h"

#include "mainwindow.h"
#include "navigationstack.h"
#include "screen.h"
#include "segmentedcontrol.h"
#include "taptarget.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QTimer>

#include <algorithm>

namespace {

const char* const kStatusLine = "kl-status-line";
const char* const kScreenTitle = "kl-screen-title";

// Returns the text as the user sees it. Bold tags in an AutoText label are dropped, but in a
// PlainText label they are shown as typed and so are kept.
QString plainText(const QLabel* label)
{
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText
        || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// Whether `text` says something: a chevron or a lone emoji inside a card is decoration.
bool hasWords(const QString& text)
{
    // The test runs per UTF-16 unit: most emoji are surrogate pairs, which are not letters, while
    // Chinese characters count as letters.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The texts of `view` (a label's own) and of the shown labels inside it, in the order they
// were made.
QStringList labelTexts(const QWidget* view)
{
    QStringList texts;
    // The view's own text skips the hasWords() test, so a tappable label holding just an emoji
    // still gets a name.
    if (auto* own = qobject_cast<const QLabel*>(view))
        texts.append(plainText(own).trimmed());
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        const QString text = plainText(label).trimmed();
        // isHidden() is the label's own flag, so the labels of a view that is not on screen yet
        // still count.
        if (!label->isHidden() && hasWords(text))
            texts.append(text);
    }
    texts.removeAll(QString());
    return texts;
}

// A view a TapTarget listens on: a push button whose press fires the target.
class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(QWidget* view)
        : QAccessibleWidget(view, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            return labelTexts(widget()).value(0);
        }
        if (t == QAccessible::Description) {
            if (!widget()->accessibleDescription().isEmpty())
                return widget()->accessibleDescription();
            // With an explicit name the labels are left out, because the line below drops the
            // first one on the assumption that it already serves as the name.
            if (!widget()->accessibleName().isEmpty())
                return {};
            // Labels A, B and C give the name A and the description B and C on separate lines.
            return labelTexts(widget()).mid(1).join(QLatin1Char('\n'));
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        // Press comes first, so a client that simply takes the first action fires the target.
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!widget()->isEnabled())
            return;
        // Looked up at each press, among direct children as in ownRole(), so a target deleted
        // since this interface was made turns the press into a no-op.
        if (auto* target = widget()->findChild<TapTarget*>(QString(), Qt::FindDirectChildrenOnly))
            target->fire(widget());
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A status line: a status bar whose name is its text.
class StatusLineAccessible : public QAccessibleWidget {
public:
    explicit StatusLineAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StatusBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        auto* label = static_cast<QLabel*>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty())
            return plainText(label);
        return QAccessibleWidget::text(t);
    }
};

// A screen's scrolling content. It takes focus (the arrows scroll it), so it is a pane named
// after the screen it scrolls.
class ScrollPaneAccessible : public QAccessibleWidget {
public:
    explicit ScrollPaneAccessible(QWidget* area)
        : QAccessibleWidget(area, QAccessible::Pane)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // The nearest Screen ancestor gives the name. An area outside any screen, where the
            // loop runs out of parents, takes the window's name.
            for (const QWidget* up = widget()->parentWidget(); up; up = up->parentWidget()) {
                if (qobject_cast<const Screen*>(up))
                    return Accessibility::screenTitle(up);
            }
            return widget()->window()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
};

// One segment of a SegmentedControl: a page tab of the control's tab list.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(SegmentedControl* control, int index)
        : m_control(control)
        , m_index(index)
    {
    }

    // A client may hold on to a segment after its control is gone or has fewer segments. The
    // QPointer turns null in the first case and the index check covers the second.
    bool isValid() const override { return m_control && m_index < m_control->numberOfSegments(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_control ? m_control->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_control.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_control ? m_control->titleForSegment(m_index)
                                                   : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!m_control)
            return {};
        const QRect local = m_control->segmentRect(m_index);
        return QRect(m_control->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_control) {
            s.invalid = true;
            return s;
        }
        const bool selected = m_control->selectedSegmentIndex() == m_index;
        s.selectable = true;
        s.checkable = true;
        s.selected = selected;
        s.checked = selected;
        s.disabled = !m_control->isEnabled();
        s.invisible = !m_control->isVisible();
        // The control holds the keyboard focus for all its segments; the selected one reports it,
        // in step with focusChild() of the control's interface.
        s.focused = selected && m_control->hasFocus();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the class has two bases, and a void pointer made from plain `this`
        // would not point at the action interface part.
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && m_control && m_control->isEnabled())
            m_control->tapSegment(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    QPointer<SegmentedControl> m_control;
    int m_index;
};

// A SegmentedControl: a page tab list with one tab per segment.
class SegmentedControlAccessible : public QAccessibleWidget {
public:
    explicit SegmentedControlAccessible(SegmentedControl* control)
        : QAccessibleWidget(control, QAccessible::PageTabList)
    {
    }
    ~SegmentedControlAccessible() override
    {
        // Qt drops an interface along with its QObject, but segments have none, so their
        // registered interfaces have to be deleted here.
        for (QAccessible::Id id : std::as_const(m_segments))
            QAccessible::deleteAccessibleInterface(id);
    }

    SegmentedControl* control() const { return static_cast<SegmentedControl*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && control()->accessibleName().isEmpty()) {
            QStringList titles;
            for (int i = 0; i < control()->numberOfSegments(); ++i)
                titles.append(control()->titleForSegment(i));
            return titles.join(QStringLiteral("、"));
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return control()->numberOfSegments(); }
    // Makes a segment's interface on first request and returns the same one afterwards, which the
    // pointer comparison in indexOfChild() relies on. Entries past a reduced segment count stay
    // cached, but the range check hides them.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto found = m_segments.constFind(index);
        if (found == m_segments.constEnd()) {
            found = m_segments.insert(index,
                QAccessible::registerAccessibleInterface(new SegmentAccessible(control(), index)));
        }
        return QAccessible::accessibleInterface(*found);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_segments.constBegin(); it != m_segments.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = control()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i) {
            if (control()->segmentRect(i).contains(local))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // With nothing selected the index falls outside the range and child() returns null.
        return control()->hasFocus() ? child(control()->selectedSegmentIndex()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_segments;
};

// The role of the app's own interface for `widget`; NoRole where Qt's stands.
constexpr const char* kRoleProperty = "kl-accessible-role";

// The order decides between overlapping cases. An explicit mark beats the type, and a tap target
// beats a status line, so a tappable status label reads as a button. A new role here needs a look
// at factory() too, which turns the role into a class.
QAccessible::Role ownRole(QWidget* widget)
{
    if (const QVariant marked = widget->property(kRoleProperty); marked.isValid())
        return static_cast<QAccessible::Role>(marked.toInt());
    if (qobject_cast<SegmentedControl*>(widget))
        return QAccessible::PageTabList;
    if (widget->findChild<TapTarget*>(QString(), Qt::FindDirectChildrenOnly))
        return QAccessible::Button;
    if (auto* label = qobject_cast<QLabel*>(widget); label && Accessibility::isStatusLine(label))
        return QAccessible::StatusBar;
    if (qobject_cast<QScrollArea*>(widget))
        return QAccessible::Pane;
    if (qobject_cast<MainWindow*>(widget))
        return QAccessible::Window;
    return QAccessible::NoRole;
}

// Ignores the class name and judges the object itself. Null lets Qt go on to its own interfaces;
// an interface that is returned belongs to Qt's cache.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QAccessible::Role role = ownRole(widget);
    switch (role) {
    case QAccessible::PageTabList:
        return new SegmentedControlAccessible(static_cast<SegmentedControl*>(widget));
    case QAccessible::Button:
        return new TappableAccessible(widget);
    case QAccessible::StatusBar:
        return new StatusLineAccessible(static_cast<QLabel*>(widget));
    case QAccessible::Pane:
        return new ScrollPaneAccessible(widget);
    case QAccessible::Window:
        return new QAccessibleWidget(widget, QAccessible::Window); // a frame, not a filler
    case QAccessible::NoRole:
        return nullptr;
    default:
        return new QAccessibleWidget(widget, role);
    }
}

} // namespace

namespace Accessibility {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
}

// Since factory() casts by role, PageTabList may be marked only on a SegmentedControl and
// StatusBar only on a QLabel. The property is set before the refresh because ownRole() reads it
// there.
void markRole(QWidget* widget, QAccessible::Role role)
{
    install();
    widget->setProperty(kRoleProperty, int(role));
    refreshInterface(widget);
}

void markStatusLine(QLabel* label)
{
    install();
    if (isStatusLine(label))
        return;
    label->setProperty(kStatusLine, true);
    refreshInterface(label);
}

void refreshInterface(QWidget* widget)
{
    install();
    // Qt makes a label's interface as soon as its text is set; one made before the widget
    // became tappable or a status line is dropped, so the next query makes the right one.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return;
    const QAccessible::Role role = ownRole(widget);
    // A label first seen as static text and then marked as a status line has StatusBar against
    // StaticText, so its interface is dropped. When the roles agree it is kept, and references
    // held by clients stay valid.
    if (role != QAccessible::NoRole && role != iface->role())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

bool isStatusLine(const QLabel* label) { return label->property(kStatusLine).toBool(); }

void markScreenTitle(QLabel* label) { label->setProperty(kScreenTitle, true); }

QString screenTitle(const QWidget* screen)
{
    if (!screen)
        return {};
    // Marked labels that are still empty are passed over, so a later marked one or the accessible
    // name can serve instead.
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->property(kScreenTitle).toBool() && !label->text().isEmpty())
            return plainText(label);
    }
    return screen->accessibleName();
}

// Acts on topChanged alone, so connect before the first screen is set, or that screen names the
// window only after the next change. With `window` as context, its destruction cancels both the
// connection and a pending timer; the guard covers the stack dying first. The timer reads top()
// when it runs, so several changes in one turn end with the last screen's title.
void followScreenTitles(QWidget* window, NavigationStack* stack)
{
    install();
    QPointer<NavigationStack> guard(stack);
    // The new top may fill in its title while it loads, so the name is taken on the next turn.
    QObject::connect(stack, &NavigationStack::topChanged, window, [window, guard] {
        QTimer::singleShot(0, window, [window, guard] {
            if (guard && guard->top())
                window->setAccessibleName(screenTitle(guard->top()));
        });
    });
}

// Call it after the control has stored its new index: the event lists which flags changed, not
// their values, and readers fetch those from state(). A move from 0 to 2 therefore sends the same
// flags for tabs 0 and 2. An index of -1, for no selection, finds no child and is skipped.
void segmentSelected(QWidget* control, int previous, int index)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(control);
    if (!list)
        return;
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    for (int segment : { previous, index }) {
        if (QAccessibleInterface* tab = list->child(segment)) {
            QAccessibleStateChangeEvent event(tab, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

} // namespace Accessibility

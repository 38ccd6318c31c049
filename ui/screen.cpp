/*
 * Loads a screen's view lazily, runs its layout passes and handles its keyboard navigation. Resize
 * events lay out at once, while setNeedsLayout() and changed insets go through the pending task
 * m_layoutPass, which any direct pass cancels. The back keys act by clicking the screen's own back
 * button. Tab order is computed afresh from the laid-out positions at each Tab press, so controls
 * added, moved or hidden later need no registration.
 */
#include "screen.h"

#include "navigationstack.h"
#include "theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>

#include <algorithm>

Screen::Screen(QWidget* parent)
    : QWidget(parent)
{
}

Screen::~Screen() = default;

void Screen::loadViewIfNeeded()
{
    // m_loading guards against a resize caused by viewDidLoad itself re-entering.
    if (m_loaded || m_loading)
        return;
    m_loading = true;
    viewDidLoad();
    m_loading = false;
    // Set only after viewDidLoad() returns: a resize inside it reaches runLayoutPass(), which
    // stops at !m_loaded, so viewDidLayoutSubviews() does not see a half-built view.
    m_loaded = true;
}

void Screen::layoutIfNeeded()
{
    loadViewIfNeeded();
    runLayoutPass();
}

void Screen::setNeedsLayout()
{
    // A waiting pass is left alone, since it will read the state current when it runs.
    if (!m_layoutPass.pending())
        m_layoutPass.schedule(0, [this] { layoutIfNeeded(); });
}

void Screen::setSafeAreaInsets(const QMargins& insets)
{
    if (insets == m_safeArea)
        return;
    m_safeArea = insets;
    setNeedsLayout();
}

NavigationStack* Screen::navigationStack() const { return m_stack; }

void Screen::runLayoutPass()
{
    m_layoutPass.cancel(); // this pass answers every request made so far
    if (!m_loaded)
        return;
    Theme::layoutBackground(this);
    viewDidLayoutSubviews();
}

bool Screen::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize: {
        const bool handled = QWidget::event(event);
        layoutIfNeeded();
        return handled;
    }
    case QEvent::Show:
        // A screen shown without a resize (its size unchanged) still gets its first pass.
        if (!m_loaded)
            layoutIfNeeded();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

QAbstractButton* Screen::backButton() const
{
    // The search covers all descendants, so a button inside a PageHeader is found.
    // isVisibleTo(this) ignores whether the screen itself is shown, which lets this work before
    // show().
    const auto buttons = findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        const bool isBack = button->objectName() == QLatin1String("kl-back")
            || button->text() == QStringLiteral("← 返回");
        if (isBack && button->isVisibleTo(this) && button->isEnabled())
            return button;
    }
    return nullptr;
}

bool Screen::goBackByKey(QKeyEvent* event)
{
    // Arrow keys on the keypad carry KeypadModifier; without masking it, Alt+Left from there would
    // fail the exact comparison below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool back = (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_Left && modifiers == Qt::AltModifier);
    NavigationStack* stack = navigationStack();
    // The root screen has nowhere to go back to, whatever it shows.
    if (!back || !stack || stack->top() != this || stack->screens().size() < 2)
        return false;
    QAbstractButton* button = backButton();
    if (!button)
        return false;
    // The click may pop this screen. The stack destroys popped screens with deleteLater(), so this
    // object still exists when the call returns.
    button->click();
    event->accept();
    return true;
}

void Screen::keyPressEvent(QKeyEvent* event)
{
    if (!goBackByKey(event))
        QWidget::keyPressEvent(event);
}

namespace {

// Where `view` sits in `screen` as laid out, undoing any scrolling on the way up.
QRect layoutRect(const QWidget* view, const QWidget* screen)
{
    QPoint at;
    for (const QWidget* w = view; w && w != screen; w = w->parentWidget()) {
        const QWidget* viewport = w->parentWidget();
        auto* area
            = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        // A scroll area moves its content widget to a negative position, so that one offset is
        // left out. With the area at y = 92, its page scrolled by 200 and a control at 300 in the
        // page, the result is 392 whatever the scroll position, not 192.
        if (!(area && area->widget() == w))
            at += w->pos();
    }
    return QRect(at, view->size());
}

bool reachable(const QWidget* view, const QWidget* screen)
{
    // Scroll areas are only the frames of what they scroll; their controls take the focus.
    return (view->focusPolicy() & Qt::TabFocus) && view->isEnabled() && view->isVisibleTo(screen)
        && !view->focusProxy() && !qobject_cast<const QAbstractScrollArea*>(view);
}

} // namespace

QList<QWidget*> Screen::tabOrder() const
{
    struct Placed {
        QWidget* view;
        QRect rect;
    };
    QList<Placed> placed;
    const auto all = findChildren<QWidget*>();
    for (QWidget* view : all) {
        if (reachable(view, this))
            placed.append({ view, layoutRect(view, this) });
    }
    // Sorting by top first makes each line a contiguous run, which the loop below cuts off and
    // sorts by left edge. Stable sorts keep findChildren() order for equal positions.
    std::stable_sort(placed.begin(), placed.end(),
        [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
    QList<QWidget*> order;
    for (qsizetype first = 0; first < placed.size();) {
        // One line: every control whose top is above the middle of the line's first control.
        const int middle = placed[first].rect.center().y();
        // Starting past the first control means each round takes at least one, so the loop ends
        // even for controls of zero height.
        qsizetype end = first + 1;
        while (end < placed.size() && placed[end].rect.top() <= middle)
            ++end;
        std::stable_sort(placed.begin() + first, placed.begin() + end,
            [](const Placed& a, const Placed& b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = first; i < end; ++i)
            order.append(placed[i].view);
        first = end;
    }
    return order;
}

bool Screen::focusNextPrevChild(bool next)
{
    const QList<QWidget*> order = tabOrder();
    if (order.isEmpty())
        return false;
    QWidget* current = QApplication::focusWidget();
    const qsizetype at = order.indexOf(current);
    qsizetype to;
    // With no focus, or focus on something outside the order, Tab enters at the first control and
    // Shift+Tab at the last. Otherwise the size is added before the modulo so that stepping back
    // from 0 stays positive: with 5 controls, (0 - 1 + 5) % 5 = 4.
    if (at < 0)
        to = next ? 0 : order.size() - 1;
    else
        to = (at + (next ? 1 : -1) + order.size()) % order.size();
    QWidget* target = order[to];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scroll areas may be nested, so each one between the control and the screen is asked to
    // reveal it, with a vertical margin of 16.
    for (QWidget* w = target->parentWidget(); w && w != this; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            area->ensureWidgetVisible(target, 0, 16);
    }
    return true;
}

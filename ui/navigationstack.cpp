#include "navigationstack.h"

#include "screen.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QVariant>

namespace {
int slideMs = NavigationStack::kSlideMs; // setSlideMs()
// What had focus on a screen when a push covered it.
constexpr char kReturnFocus[] = "kl.returnFocus";
}

NavigationStack::NavigationStack(QWidget* parent)
    : QWidget(parent)
{
}

NavigationStack::~NavigationStack() = default;

void NavigationStack::adopt(Screen* screen)
{
    Q_ASSERT(screen);
    screen->setParent(this);
    screen->m_stack = this;
    if (!m_safeArea.isNull())
        screen->setSafeAreaInsets(m_safeArea);
    screen->setGeometry(rect());
    screen->loadViewIfNeeded();
    screen->layoutIfNeeded();
}

void NavigationStack::discard(Screen* screen)
{
    if (!screen)
        return;
    // Out of sight and out of reach at once; the object itself goes on the next turn so a
    // screen may pop itself from inside one of its own handlers.
    screen->hide();
    screen->setEnabled(false);
    screen->m_stack = nullptr;
    screen->deleteLater();
}

void NavigationStack::push(Screen* screen, bool animated)
{
    if (!screen || m_screens.contains(screen))
        return;
    Screen* previous = top();
    if (previous) {
        // Coming back puts the focus where it was, on the entry that opened this screen say.
        QWidget* focus = window()->focusWidget();
        previous->setProperty(kReturnFocus,
            QVariant::fromValue(
                QPointer<QWidget>(focus && previous->isAncestorOf(focus) ? focus : nullptr)));
        previous->viewWillDisappear();
    }
    adopt(screen);
    m_screens.append(screen);
    showTop(previous, +1, animated);
}

void NavigationStack::pop(bool animated)
{
    if (m_screens.size() <= 1)
        return;
    Screen* leaving = m_screens.takeLast();
    if (leaving)
        leaving->viewWillDisappear();
    discard(leaving);
    showTop(nullptr, -1, animated);
}

void NavigationStack::setScreens(const QList<Screen*>& screens, bool animated)
{
    Screen* previous = top();
    const bool topChanges = screens.isEmpty() || screens.last() != previous;
    if (previous && topChanges)
        previous->viewWillDisappear();
    const QList<QPointer<Screen>> old = m_screens;
    m_screens.clear();
    for (Screen* screen : screens) {
        if (!screen || m_screens.contains(screen))
            continue;
        adopt(screen);
        screen->hide();
        m_screens.append(screen);
    }
    for (const QPointer<Screen>& screen : old) {
        if (screen && !m_screens.contains(screen))
            discard(screen);
    }
    // A replaced top is already gone from view, so the new one slides in over nothing.
    showTop(nullptr, +1, animated && topChanges);
}

QList<Screen*> NavigationStack::screens() const
{
    QList<Screen*> out;
    for (const QPointer<Screen>& screen : m_screens) {
        if (screen)
            out.append(screen);
    }
    return out;
}

Screen* NavigationStack::top() const
{
    for (auto it = m_screens.crbegin(); it != m_screens.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void NavigationStack::setSafeAreaInsets(const QMargins& insets)
{
    m_safeArea = insets;
    for (Screen* screen : screens())
        screen->setSafeAreaInsets(insets);
}

void NavigationStack::settle()
{
    if (m_animation)
        m_animation->stop();
    Screen* current = top();
    for (Screen* screen : screens()) {
        if (screen == current)
            screen->setGeometry(rect());
        else
            screen->hide();
    }
}

void NavigationStack::showTop(Screen* previous, int direction, bool animated)
{
    settle();
    Screen* current = top();
    if (previous && previous != current)
        previous->setEnabled(false); // covered: no input even while it shows under the slide
    if (current) {
        current->setEnabled(true);
        current->viewWillAppear();
        current->show();
        current->raise();
        // Keys go to the visible screen (Escape and Tab among them) even when none of its
        // controls has focus yet.
        // An uncovered screen gets its focus back where it was, with its ring as it was
        // (keyboard focus keeps it).
        QWidget* back = current->property(kReturnFocus).value<QPointer<QWidget>>();
        current->setProperty(kReturnFocus, QVariant());
        QWidget* focus = window()->focusWidget();
        if (back && back->isVisibleTo(current) && back->isEnabled())
            back->setFocus(Qt::ActiveWindowFocusReason);
        else if (!focus || (focus != current && !current->isAncestorOf(focus)))
            current->setFocus(Qt::OtherFocusReason);
        if (animated && isVisible() && width() > 0) {
            if (previous && previous != current)
                previous->show();
            auto* animation = new QPropertyAnimation(current, "pos", current);
            animation->setDuration(slideMs);
            animation->setStartValue(QPoint(direction * width(), 0));
            animation->setEndValue(QPoint(0, 0));
            animation->setEasingCurve(QEasingCurve::OutCubic);
            connect(animation, &QPropertyAnimation::finished, this, &NavigationStack::settle);
            m_animation = animation;
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    emit topChanged(current);
}

void NavigationStack::setSlideMs(int ms) { slideMs = qMax(1, ms); }

void NavigationStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    settle();
}

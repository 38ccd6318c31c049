#include "taptarget.h"

#include "accessibility.h"
#include "focusring.h"
#include "glasscard.h"

#include <QKeyEvent>
#include <QMouseEvent>

TapTarget::TapTarget(QObject* page, std::function<void(QObject*, QWidget*)> action)
    : m_page(page)
    , m_action(std::move(action))
{
    Accessibility::install(); // the view reads as a button
}

void TapTarget::attachTo(QWidget* view)
{
    if (QWidget* old = this->view())
        old->removeEventFilter(this);
    setParent(view);
    m_tap.cancel();
    if (!view)
        return;
    view->installEventFilter(this);
    // A tappable view is a control: Tab reaches it and Return or Space taps it.
    if (view->focusPolicy() == Qt::NoFocus)
        view->setFocusPolicy(Qt::TabFocus);
    auto* card = qobject_cast<GlassCard*>(view);
    FocusRing::track(view, card ? card->radius() : 0);
    Accessibility::refreshInterface(view);
}

QWidget* TapTarget::view() const { return qobject_cast<QWidget*>(parent()); }

void TapTarget::fire(QWidget* view)
{
    // The page is held weakly: a tap that outlives it does nothing.
    if (m_page && m_action)
        m_action(m_page, view);
}

bool TapTarget::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* view = this->view();
    if (watched != view || !view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // Taken here so the release comes back to this view. The press may have come up from a
        // label inside the card, so the point is taken from the screen.
        if (view->isEnabled())
            m_tap.press(view->mapFromGlobal(mouse->globalPosition()), mouse->button());
        else
            m_tap.cancel();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_tap.pressed())
            break;
        if (m_tap.release(view->mapFromGlobal(mouse->globalPosition()), mouse->button(),
                QRectF(view->rect())))
            fire(view);
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool activates = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Space;
        if (!activates || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        if (!key->isAutoRepeat() && view->isEnabled())
            fire(view);
        return true;
    }
    case QEvent::Hide:
    case QEvent::EnabledChange:
        m_tap.cancel();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

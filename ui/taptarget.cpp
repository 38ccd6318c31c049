#include "taptarget.h"

#include "accessibility.h"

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
    if (view) {
        view->installEventFilter(this);
        Accessibility::refreshInterface(view);
    }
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
    case QEvent::Hide:
    case QEvent::EnabledChange:
        m_tap.cancel();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

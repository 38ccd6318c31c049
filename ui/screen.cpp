#include "screen.h"

#include "navigationstack.h"
#include "theme.h"

#include <QEvent>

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
    m_loaded = true;
}

void Screen::layoutIfNeeded()
{
    loadViewIfNeeded();
    runLayoutPass();
}

void Screen::setNeedsLayout()
{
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

#include "screen.h"

#include "navigationstack.h"
#include "theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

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

QAbstractButton* Screen::backButton() const
{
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
    button->click();
    event->accept();
    return true;
}

void Screen::keyPressEvent(QKeyEvent* event)
{
    if (!goBackByKey(event))
        QWidget::keyPressEvent(event);
}

/*
 * Shows a message card with buttons inside an existing window, as an overlay that dims and covers
 * it. The alert is built hidden; addAction() adds buttons and lays them out again, and present()
 * attaches the overlay to a window and follows its size through an event filter. Clicks and keys
 * both end in trigger(), which acts once, takes the overlay down, schedules its deletion and calls
 * the chosen handler. An alert must therefore be made with new and not be used after a choice.
 */
#include "alert.h"

#include "elidedlabel.h"
#include "fonts.h"
#include "klbutton.h"
#include "labels.h"
#include "roundedrect.h"
#include "theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int kCardWidth = 270;
constexpr int kButtonHeight = 44;

class AlertCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        painter.fillPath(roundedRectPath(bounds, 14), QColor::fromRgbF(0.11f, 0.12f, 0.15f, 0.97f));
        strokeRoundedRectInside(painter, bounds, 14, 1, Theme::stroke());
    }
};
}

// Both labels take m_card as parent, so it has to be declared before them in the class: members
// are initialised in declaration order.
Alert::Alert(const QString& title, const QString& message)
    : m_card(new AlertCard(this))
    , m_title(
          makeLabel(title, Theme::ink(), systemFont(17, QFont::DemiBold), m_card, Qt::AlignCenter))
    , m_message(makeLabel(message, Theme::muted(), systemFont(13), m_card, Qt::AlignCenter))
{
    setObjectName(QStringLiteral("kl-alert"));
    setFocusPolicy(Qt::StrongFocus);
    m_title->setWordWrap(true);
    m_message->setWordWrap(true);
    m_title->setVisible(!title.isEmpty());
    m_message->setVisible(!message.isEmpty());

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 20, 16, 12);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(m_message);
    // Title, message and this spacer are the three fixed items that arrange() keeps by count. An
    // empty title or message is hidden, not removed, so the count holds.
    column->addSpacing(10);
    hide();
}

Alert::~Alert() = default;

QAbstractButton* Alert::addAction(const QString& text, Style style, std::function<void()> handler)
{
    auto* button = new KlButton(text, m_card);
    button->setDimsWhenDown(true);
    button->setFixedHeight(kButtonHeight);
    button->setCornerRadius(10);
    button->setBackground(QColor::fromRgbF(1, 1, 1, 0.06f));
    switch (style) {
    case Style::Cancel:
        button->setTitleColor(Theme::ink());
        button->setFont(systemFont(16, QFont::DemiBold));
        break;
    case Style::Default:
        button->setTitleColor(Theme::accentLight());
        button->setFont(systemFont(16));
        break;
    case Style::Destructive:
        button->setTitleColor(Theme::error());
        button->setFont(systemFont(16));
        break;
    }
    // The position in m_actions, not on screen. The list only grows, so the index captured below
    // stays right however arrange() orders the buttons.
    const int index = int(m_actions.size());
    m_actions.append({ button, style, std::move(handler) });
    connect(button, &QAbstractButton::clicked, this, [this, index] { trigger(index); });
    arrange();
    return button;
}

void Alert::arrange()
{
    auto* column = static_cast<QVBoxLayout*>(m_card->layout());
    // Rebuild only the button part (everything after the message and its spacing).
    while (column->count() > 3) {
        // Deleting layout items leaves the buttons alone: they are children of the card and are
        // placed again below.
        QLayoutItem* item = column->takeAt(3);
        if (QLayout* inner = item->layout()) {
            while (inner->count() > 0)
                delete inner->takeAt(0);
        }
        delete item;
    }
    // Two actions sit side by side with the cancel one on the left; otherwise they stack.
    QList<QAbstractButton*> order;
    for (const Action& action : m_actions) {
        if (action.style == Style::Cancel && m_actions.size() == 2)
            order.prepend(action.button);
        else
            order.append(action.button);
    }
    QBoxLayout* buttons = m_actions.size() == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                                : static_cast<QBoxLayout*>(new QVBoxLayout);
    buttons->setSpacing(8);
    // The partition is stable, so the other actions keep their order: Cancel, A, B becomes A, B,
    // Cancel.
    if (m_actions.size() > 2) {
        // A stacked cancel action goes last.
        std::stable_partition(order.begin(), order.end(), [this](QAbstractButton* b) {
            for (const Action& action : m_actions) {
                if (action.button == b)
                    return action.style != Style::Cancel;
            }
            return true;
        });
    }
    for (QAbstractButton* button : order)
        buttons->addWidget(button);
    column->addLayout(buttons);
    placeCard();
}

void Alert::present(QWidget* over)
{
    QWidget* window = over ? over->window() : nullptr;
    if (!window)
        return;
    // setParent() hides a widget, so show() has to come after it. raise() puts the overlay above
    // the window's other children, and the focus brings Escape and Return to keyPressEvent().
    // Without a window the function has already returned and the alert stays hidden.
    setParent(window);
    window->installEventFilter(this);
    setGeometry(window->rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

QString Alert::title() const { return m_title->text(); }

QString Alert::message() const { return m_message->text(); }

QAbstractButton* Alert::button(const QString& text) const
{
    for (const Action& action : m_actions) {
        if (action.button->text() == text)
            return action.button;
    }
    return nullptr;
}

// m_done makes a second click or key press a no-op. deleteLater() waits for the event loop,
// because the button whose clicked signal led here is still running its code. The handler is a
// local copy called last, so it finds the alert already hidden and can present another.
void Alert::trigger(int index)
{
    if (m_done || index < 0 || index >= m_actions.size())
        return;
    m_done = true;
    std::function<void()> handler = m_actions.at(index).handler;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    emit dismissed();
    deleteLater();
    if (handler)
        handler();
}

void Alert::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.45f));
}

void Alert::resizeEvent(QResizeEvent*) { placeCard(); }

void Alert::placeCard()
{
    // Keeps 20 pixels free on each side but never goes below 120: a window 390 wide gives 270, one
    // of 300 gives 260, one of 140 gives 120. The height is asked for at that width because the
    // labels wrap.
    const int width = qMin(kCardWidth, qMax(120, this->width() - 40));
    QLayout* column = m_card->layout();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                   : column->totalSizeHint().height();
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void Alert::keyPressEvent(QKeyEvent* event)
{
    // Escape is the cancel button, Return (or Enter) the default one; a destructive action is
    // never taken by a key alone.
    const bool escape = event->key() == Qt::Key_Escape;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (escape || enter) {
        const Style wanted = escape ? Style::Cancel : Style::Default;
        // The first action of the wanted style wins. With only destructive and cancel actions,
        // Return finds none and falls through to QWidget.
        for (int i = 0; i < m_actions.size(); ++i) {
            if (m_actions.at(i).style == wanted) {
                trigger(i);
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

bool Alert::eventFilter(QObject* watched, QEvent* event)
{
    // The window's rect() already holds the new size when this event arrives, and the event still
    // goes on to the window itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Keeps Tab inside the alert. It returns true even without buttons, so the focus does not move on
// to the views underneath.
bool Alert::focusNextPrevChild(bool next)
{
    QList<QAbstractButton*> buttons;
    for (const Action& action : m_actions)
        buttons.append(action.button);
    if (buttons.isEmpty())
        return true;
    // As they are shown: a row left to right, a stack top to bottom.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    const qsizetype at
        = buttons.indexOf(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
    // Adding the size before the modulo keeps the step back from the first button positive: with
    // two buttons, (0 - 1 + 2) % 2 = 1. When no button has the focus, Tab starts at the first and
    // Backtab at the last.
    const qsizetype to = at < 0 ? (next ? 0 : buttons.size() - 1)
                                : (at + (next ? 1 : -1) + buttons.size()) % buttons.size();
    buttons[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

/*
 * Decides when a control shows its keyboard focus ring and draws it. track() stores the radius as
 * a dynamic property and installs one shared event filter; the filter records in a second property
 * whether focus came by keyboard, and shows or hides a child RingView to match. This state lives
 * on the control, so nothing here has to be cleaned up when a control is destroyed. RingView reads
 * the radius from its parent at each paint, so a new radius needs just a repaint.
 */
#include "focusring.h"

#include "roundedrect.h"
#include "theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

const char* const kRadius = "klFocusRingRadius";
const char* const kByKeyboard = "klFocusByKeyboard";

const QString& ringName()
{
    static const QString name = QStringLiteral("kl-focus-ring");
    return name;
}

// The drawn ring: covers its control, lets the pointer through and never takes focus.
class RingView : public QWidget {
public:
    explicit RingView(QWidget* control)
        : QWidget(control)
    {
        setObjectName(ringName());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(control->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, rect(), parentWidget()->property(kRadius).toReal());
    }
};

// Found by its name: RingView has no meta-object of its own for findChild to tell it by.
RingView* ringOf(const QWidget* control)
{
    // The cast relies on the name alone, so no other direct child of a tracked control may bear
    // it.
    return static_cast<RingView*>(
        control->findChild<QWidget*>(ringName(), Qt::FindDirectChildrenOnly));
}

void showRing(QWidget* control, bool on)
{
    RingView* ring = ringOf(control);
    if (!on) {
        if (ring)
            ring->hide();
        return;
    }
    if (!ring)
        ring = new RingView(control);
    ring->setGeometry(control->rect());
    ring->raise(); // over children added since
    ring->show();
}

// One filter for every tracked control.
class Tracker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Coming back to the window (or from a popup) keeps the ring as it was.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                control->setProperty(kByKeyboard, FocusRing::byKeyboard(reason));
            // After a return to the window the property still holds the earlier answer: a control
            // reached by Tab gets its ring back, a clicked one stays without.
            showRing(control, control->property(kByKeyboard).toBool());
            break;
        }
        case QEvent::FocusOut:
            showRing(control, false);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click on a control that already has focus brings no FocusIn, so the ring goes
            // here. Clearing the property also keeps it away when the window is next activated.
            control->setProperty(kByKeyboard, false);
            showRing(control, false);
            break;
        case QEvent::Resize:
            if (RingView* ring = ringOf(control))
                ring->setGeometry(control->rect());
            break;
        default:
            break;
        }
        // The base filter returns false, so the control still receives the event.
        return QObject::eventFilter(watched, event);
    }
};

Tracker* tracker()
{
    static QPointer<Tracker> shared;
    // qApp owns the tracker; the QPointer turns null when it is deleted, and the next call makes a
    // new one.
    if (!shared)
        shared = new Tracker(qApp);
    return shared;
}

} // namespace

namespace FocusRing {

void track(QWidget* control, qreal radius)
{
    if (!control)
        return;
    // The radius property doubles as the mark of a tracked control, so a repeated call installs no
    // second filter and just repaints a ring that exists.
    const bool first = !control->property(kRadius).isValid();
    control->setProperty(kRadius, radius);
    if (first)
        control->installEventFilter(tracker());
    else if (RingView* ring = ringOf(control))
        ring->update();
}

bool shown(const QWidget* control)
{
    const RingView* ring = control ? ringOf(control) : nullptr;
    return ring && ring->isVisibleTo(control) && control->hasFocus();
}

bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

void paint(QPainter& painter, const QRectF& bounds, qreal radius)
{
    strokeRoundedRectInside(painter, bounds, radius, kWidth, Theme::accentLight());
}

}

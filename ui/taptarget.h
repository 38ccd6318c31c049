#pragma once

#include <ui/pointertap.h>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>

// Turns a single tap on a view (as PointerTap tells it from a drag), or Return or Space while
// the view has the keyboard focus (Tab reaches it), into a call of one of a
// page's actions, given the tapped view. The page is held weakly: once it is destroyed, taps do
// nothing. attachTo() makes the view own the target, so the target lives as long as the view.
//
//   TapTarget::attach(card, this, &ChessTrainingPage::tapGame);   // void tapGame(QWidget*)
//   TapTarget::attach(card, this, &SomePage::tapOpen);            // void tapOpen()
class TapTarget : public QObject {
    Q_OBJECT
public:
    // `action` is called with the page and the tapped view, only while the page exists.
    TapTarget(QObject* page, std::function<void(QObject* page, QWidget* view)> action);

    template <class Page, class... Arg>
    TapTarget(void (Page::*action)(Arg...), Page* page)
        : TapTarget(page, [action](QObject* p, QWidget* view) {
            static_assert(sizeof...(Arg) == 0 || std::is_same_v<void(Arg...), void(QWidget*)>,
                "a tap action takes nothing or the tapped QWidget*");
            if constexpr (sizeof...(Arg) == 0) {
                Q_UNUSED(view)
                (static_cast<Page*>(p)->*action)();
            } else {
                (static_cast<Page*>(p)->*action)(view);
            }
        })
    {
    }

    template <class Page, class... Arg>
    static TapTarget* attach(QWidget* view, Page* page, void (Page::*action)(Arg...))
    {
        auto* target = new TapTarget(action, page);
        target->attachTo(view);
        return target;
    }

    // Starts listening for taps on `view` and becomes its child (the view keeps it alive).
    void attachTo(QWidget* view);
    QWidget* view() const;
    QObject* page() const { return m_page; }

    // Invokes the action with `view` if the page still exists.
    void fire(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_page;
    std::function<void(QObject*, QWidget*)> m_action;
    PointerTap m_tap;
};

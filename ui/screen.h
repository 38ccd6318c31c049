#pragma once

#include "pendingtask.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

class NavigationStack;
class QAbstractButton;

// Base of every screen: a widget with the life-cycle hooks of a phone view controller.
//
// Order of the hooks:
//  1. viewDidLoad() runs exactly once, before the first layout pass. It runs on the first
//     resize, show, push onto a NavigationStack or explicit loadViewIfNeeded()/layoutIfNeeded(),
//     whichever comes first (never from the constructor, so subclasses are complete).
//  2. viewDidLayoutSubviews() runs after every resize and after setNeedsLayout() /
//     setSafeAreaInsets(); before it, the base keeps every background container (view tag
//     90901, see Theme::installBackground) equal to the screen's bounds.
//  3. viewWillAppear() runs when the screen becomes the visible top of its stack.
//  4. viewWillDisappear() runs when the screen is popped, replaced or covered by a push.
class Screen : public QWidget {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr);
    ~Screen() override;

    bool isViewLoaded() const { return m_loaded; }
    // Runs viewDidLoad() if it has not run yet.
    void loadViewIfNeeded();
    // Synchronous layout pass (loads the view first): what tests call instead of show().
    void layoutIfNeeded();
    // Asks for a layout pass on the next turn of the event loop; several requests coalesce.
    void setNeedsLayout();

    // Insets of the area not covered by system bars; all zero on a desktop.
    QMargins safeAreaInsets() const { return m_safeArea; }
    void setSafeAreaInsets(const QMargins& insets);

    // The stack this screen sits in, nullptr when it is in none.
    NavigationStack* navigationStack() const;

    // The visible, enabled "← 返回" of this screen, or nullptr. Escape and Alt+Left press it
    // on a pushed screen, so the keyboard goes back exactly as the button does.
    QAbstractButton* backButton() const;
    // Presses backButton() when `event` is Escape or Alt+Left and this screen is a pushed top;
    // true when it did. For containers that would take the key first (a scroll area's Left).
    bool goBackByKey(QKeyEvent* event);

    // The controls Tab reaches on this screen, in reading order: top to bottom, and left to
    // right within a line (controls whose tops lie above the middle of the line's first one).
    // Positions are those of the laid-out page, whatever is scrolled, so a fixed header comes
    // before the page under it.
    QList<QWidget*> tabOrder() const;

protected:
    virtual void viewDidLoad() { }
    virtual void viewDidLayoutSubviews() { }
    virtual void viewWillAppear() { }
    virtual void viewWillDisappear() { }

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab follow tabOrder(), round from the last control to the first, and
    // bring the control they reach into view.
    bool focusNextPrevChild(bool next) override;

private:
    friend class NavigationStack;
    void runLayoutPass();

    QPointer<NavigationStack> m_stack;
    QMargins m_safeArea;
    bool m_loaded = false;
    bool m_loading = false;
    PendingTask m_layoutPass { this }; // several requests coalesce into one pass
};

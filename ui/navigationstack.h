#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class Screen;

// A stack of screens without a bar: only the top one is visible and fills the stack.
// The stack takes ownership of every screen given to it. A screen that is popped or
// replaced gets viewWillDisappear(), is hidden and cut off from input at once, and is
// destroyed with deleteLater().
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);
    ~NavigationStack() override;

    static constexpr int kSlideMs = 220;
    // For every stack from now on. Tests that walk through many screens shorten the slide
    // (at least 1 ms, so it still ends on a later turn of the event loop).
    static void setSlideMs(int ms);

    void push(Screen* screen, bool animated = true);
    // Removes the top screen; the root (last remaining) screen is never popped.
    void pop(bool animated = true);
    // Replaces the whole stack; screens of the old stack not in `screens` are destroyed.
    void setScreens(const QList<Screen*>& screens, bool animated = true);

    QList<Screen*> screens() const;
    Screen* top() const;

    // Applied to every screen now in the stack and every screen pushed later.
    void setSafeAreaInsets(const QMargins& insets);
    QMargins safeAreaInsets() const { return m_safeArea; }

signals:
    void topChanged(Screen* top);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void adopt(Screen* screen);
    void discard(Screen* screen);
    // Ends any slide: the top fills the stack and nothing else shows.
    void settle();
    void showTop(Screen* previous, int direction, bool animated);

    QList<QPointer<Screen>> m_screens;
    QPointer<QPropertyAnimation> m_animation;
    QMargins m_safeArea;
};

#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;

// An in-window alert: a dimmed overlay over the whole window with a card holding a title,
// a message and one button per action. Non-blocking: present() returns at once. Any action
// dismisses the alert (it hides at once and is deleted later) and then runs its handler.
// Escape takes the cancel action, Return or Enter the first default one (or the focused button).
// A handler may outlive the screen that made the alert: capture a QPointer to it.
//
//   auto* alert = new Alert(u"退出登录"_s, u"退出后要重新登录才能用云端功能。"_s);
//   alert->addAction(u"取消"_s, Alert::Style::Cancel);
//   alert->addAction(u"退出"_s, Alert::Style::Destructive, [screen = QPointer(this)] { ... });
//   alert->present(this);
class Alert : public QWidget {
    Q_OBJECT
public:
    enum class Style { Cancel, Default, Destructive };

    Alert(const QString& title, const QString& message);
    ~Alert() override;

    // Adds a button; call before present(). Returns the button (findable by its text too).
    QAbstractButton* addAction(
        const QString& text, Style style, std::function<void()> handler = {});
    // Shows the alert over the top-level window of `over`, which takes ownership.
    void present(QWidget* over);

    QString title() const;
    QString message() const;
    QAbstractButton* button(const QString& text) const;

signals:
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab go round the alert's buttons only: the screen under it waits.
    bool focusNextPrevChild(bool next) override;

private:
    struct Action {
        QAbstractButton* button;
        Style style;
        std::function<void()> handler;
    };
    void trigger(int index);
    void arrange();
    // Centres the card, as tall as its contents need at its width.
    void placeCard();

    QWidget* m_card;
    QLabel* m_title;
    QLabel* m_message;
    QList<Action> m_actions;
    bool m_done = false;
};

#pragma once

#include <QWidget>

class NavigationStack;

// The one window holding the navigation stack. At phone size the screens fill it; a larger
// window keeps them in a phone-width column centred over the full-window background, so no
// screen is stretched past the width it was laid out for. Its size and position are kept in
// the settings when it closes and restored when the next one is made. Its title contains "星湾".
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    NavigationStack* navigationStack() const { return m_stack; }

    // The widest the column of screens grows in a wider window; the phone width unless set.
    void setMaximumColumnWidth(int width);

    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 844;
    // The smallest phones the screens are laid out for.
    static constexpr int kMinimumWidth = 320;
    static constexpr int kMinimumHeight = 480;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutColumn();

    int m_maximumColumnWidth = kDefaultWidth;
    QWidget* m_background;
    NavigationStack* m_stack;
};

#pragma once

#include <QWidget>

class NavigationStack;

// The one phone-sized window (390 x 844 points by default) holding the navigation stack.
// Its title contains "星湾".
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    NavigationStack* navigationStack() const { return m_stack; }

    static constexpr int kDefaultWidth = 390;
    static constexpr int kDefaultHeight = 844;

private:
    NavigationStack* m_stack;
};

#pragma once

#include <memory>

class MainWindow;

// Starts the app: the one window with its navigation stack, opening on the home screen
// when a member is signed in and on the login screen otherwise.
class AppDelegate {
public:
    AppDelegate();
    ~AppDelegate();

    // Creates and shows the window; always true.
    bool didFinishLaunching();

    MainWindow* window() const { return m_window.get(); }

private:
    std::unique_ptr<MainWindow> m_window;
};

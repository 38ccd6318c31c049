/*
 * Picks the first screen from the stored sign-in state and installs it before the window is shown.
 */
#include "appdelegate.h"

#include "homeviewcontroller.h"
#include "loginviewcontroller.h"

#include <api/authstore.h>
#include <ui/mainwindow.h>
#include <ui/navigationstack.h>

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

bool AppDelegate::didFinishLaunching()
{
    m_window = std::make_unique<MainWindow>();
    // The cast gives both branches of the conditional one pointer type.
    Screen* first = AuthStore::loggedIn() ? static_cast<Screen*>(new HomeViewController)
                                          : new LoginViewController;
    m_window->navigationStack()->setScreens({ first }, false);
    m_window->show();
    return true;
}

#pragma once

#include <api/authstore.h>

#include <QSettings>

// Signed out as after "退出": no token, no cached account, no other settings.
inline void signOutForTest()
{
    AuthStore::clear();
    QSettings().clear();
    AuthStore::reloadForTesting();
}

#pragma once

#include <QList>
#include <QString>

// One entry of the home screen's menu: what the button shows and which page it opens.
struct MenuItem {
    QString icon; // one emoji
    QString title;
    QString key; // router key, see Pages::build
};

// The thirty entries of the home menu, in display order.
const QList<MenuItem>& homeMenu();

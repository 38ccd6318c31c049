#pragma once

#include <app/pages.h>
#include <ui/klpage.h>

#include <memory>

// The page the router builds for a menu key, shown at a phone's size; null when the key
// gives something other than a KlPage.
inline std::unique_ptr<KlPage> routed(const QString& key)
{
    std::unique_ptr<Screen> screen = Pages::build(key, QStringLiteral("menu title"));
    auto* page = qobject_cast<KlPage*>(screen.get());
    if (!page)
        return {};
    screen.release();
    page->resize(390, 844);
    page->show();
    return std::unique_ptr<KlPage>(page);
}

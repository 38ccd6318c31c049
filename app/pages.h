#pragma once

#include <QString>

#include <memory>

class Screen;

// The page router of the home menu.
namespace Pages {

// A new screen for the menu `key` (exact, case-sensitive), ready to be pushed; the caller
// owns it. Information pages and the fallback show `title` as their header title, every
// other page its own. A key without a page gives the fallback page; this never fails.
std::unique_ptr<Screen> build(const QString& key, const QString& title);

} // namespace Pages

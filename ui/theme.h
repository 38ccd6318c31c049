#pragma once

#include <QColor>

class QWidget;

// The app's palette. Each colour is made once, on first use (thread-safe), and never changes.
namespace Theme {
const QColor& card(); // fill of cards and soft buttons
const QColor& innerCard(); // fill of cards nested in cards
const QColor& stroke(); // 1-point border of cards and soft buttons
const QColor& strokeSoft(); // fainter border (text fields, back button)
const QColor& ink(); // primary text
const QColor& muted(); // secondary text
const QColor& faint(); // tertiary text, placeholders, chevrons
const QColor& accent(); // accent blue (gradient end)
const QColor& accentLight(); // light accent blue (gradient start)
const QColor& badgeBg(); // background of small badges
const QColor& good(); // success text
const QColor& warn(); // warning text
const QColor& error(); // error text

// Puts the shared background (picture "bg_home" under a dark GradientVeil) behind every
// child of `view`, in a container tagged 90901 that ignores input. Returns the container.
// It does not look for an existing one: calling it twice adds two containers.
QWidget* installBackground(QWidget* view);
// Gives every background container directly inside `view` the view's bounds (Screen does
// this before each layout pass; other widgets using a background call it themselves).
void layoutBackground(QWidget* view);
}

#pragma once

#include <QAccessible>

#include <QString>

class NavigationStack;
class QLabel;
class QWidget;

// What a screen reader (Orca, through Qt's AT-SPI bridge) learns about the app's own widgets.
// Qt names its stock widgets itself; the app adds:
//  - a view with a TapTarget reads as a push button named after its text (the view's
//    accessible name, else its labels: the first is the name, the rest the description), and
//    its press action fires the target;
//  - a SegmentedControl reads as a page tab list with one page tab per segment, the selected
//    one selected and checked, each pressable;
//  - a status line reads as a status bar, and each new text is announced (name changed);
//  - the window is named after the title of the screen it shows.
namespace Accessibility {

// Installs the app's accessible interfaces. Safe to call any number of times; the widgets
// that need them call it when they are made.
void install();

// Marks `label` as a status line: it reads as a status bar and its changes are announced.
void markStatusLine(QLabel* label);
bool isStatusLine(const QLabel* label);

// Gives a custom-painted `widget` (a board) `role`; its name is its accessible name.
void markRole(QWidget* widget, QAccessible::Role role);

// Makes Qt ask again for the interface of `widget`, which has just become tappable or a status
// line.
void refreshInterface(QWidget* widget);

// Marks `label` as the title of the screen it sits in.
void markScreenTitle(QLabel* label);
// The title of `screen` for a screen reader: its marked title label, else its accessible name.
QString screenTitle(const QWidget* screen);
// Keeps the accessible name of `window` equal to the title of the top screen of `stack`.
void followScreenTitles(QWidget* window, NavigationStack* stack);

// Tells screen readers that the selection of `control` moved from segment `previous` to `index`.
void segmentSelected(QWidget* control, int previous, int index);

} // namespace Accessibility

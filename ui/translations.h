#pragma once

// Every text of the app is Simplified Chinese, so Qt's own texts (network errors, standard
// buttons) are loaded in Chinese too, whatever the system's language. False when the
// translation files are not installed; Qt's English texts then remain.
bool installQtChineseTexts();

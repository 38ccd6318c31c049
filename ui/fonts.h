#pragma once

#include <QFont>

// Sizes are in points as the layout uses them, and one point is one Qt device-independent
// pixel: systemFont(15) has a pixel size of 15, the same unit as every widget geometry, so
// QFontMetrics(systemFont(15)).horizontalAdvance(text) is directly comparable to frames.
// Fractional sizes are rounded to the nearest pixel.

// Sets the application font to Noto Sans CJK SC with Noto Color Emoji as fallback (the CJK
// font must come first: the emoji font would otherwise give spaces and digits). Call once
// after creating the QApplication.
void installAppFonts();

// The family list every text of the app uses: {"Noto Sans CJK SC", "Noto Color Emoji"}.
QStringList appFontFamilies();

// "system font at size and weight" (QFont::Normal = regular, QFont::DemiBold = semibold).
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);
// The monospaced system font (Noto Sans Mono here) at size and weight.
QFont monospacedSystemFont(qreal size, QFont::Weight weight = QFont::Normal);

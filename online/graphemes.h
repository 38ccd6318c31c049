#pragma once

#include <QString>

// Counting and cutting text in user-perceived characters (extended grapheme clusters): an
// emoji with a skin tone, a family joined by zero-width joiners, a flag or a letter with
// combining marks is one character, as a member sees it.
qsizetype graphemeCount(const QString& text);
// Code points in the widest character (0 for the empty text): a letter with seven combining
// marks is 8, a family of four is 7.
qsizetype widestGrapheme(const QString& text);
// The first `count` characters; a cluster is never split.
QString leftGraphemes(const QString& text, qsizetype count);

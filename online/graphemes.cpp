/*
 * Steps through text with a QTextBoundaryFinder, whose boundaries are UTF-16 offsets, so each step
 * spans one cluster however many code units it takes. The functions share no state.
 */
#include "graphemes.h"

#include <QTextBoundaryFinder>

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The end of the text counts as a boundary and the call after it gives -1: "ab" yields 1, 2,
    // -1, hence 2.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

qsizetype widestGrapheme(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype widest = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        qsizetype codePoints = 0;
        // A surrogate pair is one code point, so its low half adds nothing.
        for (qsizetype i = start; i < end; ++i)
            codePoints += QChar::isLowSurrogate(text[i].unicode()) ? 0 : 1;
        widest = qMax(widest, codePoints);
        start = end;
    }
    return widest;
}

QString leftGraphemes(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // Fewer than `count` clusters: the whole text is the answer.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

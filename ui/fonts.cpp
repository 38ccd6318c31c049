#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>

QStringList appFontFamilies()
{
    // CJK first: the emoji font also has spaces and digits, which must not come from it.
    return { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji") };
}

void installAppFonts()
{
    QFont font = QApplication::font();
    font.setFamilies(appFontFamilies());
    QApplication::setFont(font);
}

QFont systemFont(qreal size, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(appFontFamilies());
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

QFont monospacedSystemFont(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Chinese and emoji inside monospaced text still need their fonts.
    QStringList families { font.family() };
    families += appFontFamilies();
    font.setFamilies(families);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

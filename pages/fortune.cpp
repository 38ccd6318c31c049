/*
 * Turns a name and a day number into a repeatable fortune: one function folds both into a seed,
 * the other picks one entry from each of three tables with it.
 */
#include "fortune.h"

#include <QList>

#include <array>

using namespace Qt::StringLiterals;

std::uint32_t fortuneSeed(const QString& name, int day)
{
    std::uint32_t seed = std::uint32_t(day) & 0x7fffffffu;
    for (const uint c : name.toUcs4())
        seed = (seed * 31u + std::uint32_t(c)) & 0x7fffffffu; // unsigned: wraps, never overflows
    return seed;
}

Fortune fortuneFor(std::uint32_t seed)
{
    static const std::array<QString, 5> fortunes { u"大吉"_s, u"中吉"_s, u"小吉"_s, u"平"_s,
        u"小凶"_s };
    static const std::array<QString, 5> games { u"聊天室"_s, u"五子棋"_s, u"喵喵岛屿"_s, u"商城"_s,
        u"赛季"_s };
    static const std::array<QString, 5> colours { u"蓝色"_s, u"紫色"_s, u"青色"_s, u"白色"_s,
        u"金色"_s };
    // Day 1 and the name "A" give seed 1 × 31 + 65 = 96, so the indexes are 96 % 5 = 1, 13 % 5 = 3
    // and 7 % 5 = 2: 中吉, 商城, 青色.
    return { fortunes[seed % 5], games[(seed / 7) % 5], colours[(seed / 13) % 5] };
}

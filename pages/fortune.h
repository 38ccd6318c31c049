#pragma once

#include <QString>

#include <cstdint>

// The daily fortune: fixed tables indexed by a seed made from the account name and the day.
struct Fortune {
    QString fortune;
    QString game;
    QString colour;
};

// day, then seed × 31 + c for each Unicode scalar c of `name` (not UTF-16 units), kept to the
// low 31 bits so it is never negative.
std::uint32_t fortuneSeed(const QString& name, int day);
Fortune fortuneFor(std::uint32_t seed);

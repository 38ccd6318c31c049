// The game vocabulary as the test tables write it: sides by their wire values, and readable
// failure messages for sides and points.
#pragma once

#include <games/vocabulary.h>

#include <ostream>

// The side of a wire value (1 black, 2 white; 1 red, 2 black).
constexpr Side wireSide(int wire) { return wire == 2 ? Side::Second : Side::First; }

inline void PrintTo(Point point, std::ostream* os)
{
    if (point.isPass())
        *os << "pass";
    else if (point.isNone())
        *os << "none";
    else
        *os << "point " << point.index();
}
inline void PrintTo(Side side, std::ostream* os) { *os << "side " << wire(side); }

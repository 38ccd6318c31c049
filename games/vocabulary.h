// The words every game is written in: the two sides, what a point of a board holds, and a
// point that may also be a pass or nothing. Boards stay flat lists in row-major order, row 0 at
// the top, holding the sides' wire values 1 and 2 (Gomoku, Go) or Xiangqi's piece codes.
#pragma once

#include <cstdint>
#include <optional>

// What one point of a board holds: 0 empty, else a stone (1, 2) or a Xiangqi piece (1-14).
using Cell = std::int8_t;

// The side that moves first (black in Gomoku and Go, red in Xiangqi) and the other one. The
// values are the ones on the wire and on the boards.
enum class Side : std::int8_t { First = 1, Second = 2 };

constexpr Side other(Side side) { return side == Side::First ? Side::Second : Side::First; }
constexpr int wire(Side side) { return static_cast<int>(side); }
// 1 or 2 as a side, nothing for any other value.
constexpr std::optional<Side> sideFromWire(int value)
{
    if (value == 1)
        return Side::First;
    if (value == 2)
        return Side::Second;
    return std::nullopt;
}
// The stone of `side` on a Gomoku or Go board.
constexpr Cell stoneOf(Side side) { return static_cast<Cell>(side); }

// A point of a board by its index, a pass, or no point at all (nothing played yet, a full
// board). A negative index makes no point.
class Point {
public:
    constexpr Point() = default;
    constexpr explicit Point(int index)
        : m_value(index < 0 ? kNone : index)
    {
    }
    static constexpr Point none() { return Point(); }
    static constexpr Point pass()
    {
        Point p;
        p.m_value = kPass;
        return p;
    }

    constexpr bool isNone() const { return m_value == kNone; }
    constexpr bool isPass() const { return m_value == kPass; }
    constexpr bool isPoint() const { return m_value >= 0; }
    // The board index, or -1 for a pass or no point (what the board views draw as "none").
    constexpr int index() const { return isPoint() ? m_value : -1; }

    constexpr bool operator==(const Point&) const = default;

private:
    static constexpr int kPass = -1;
    static constexpr int kNone = -2;
    int m_value = kNone;
};

// The texts of the Go Text Protocol: command lines split into words, colours and vertices
// ("D4", columns A-T without I, rows from the bottom) and the board as showboard draws it.
#pragma once

#include <games/gogame.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Gtp {

// The command part of a line: control characters other than tab go, tabs become spaces and a
// '#' starts a comment.
std::string clean(std::string_view line);
std::vector<std::string_view> split(std::string_view text);
bool allDigits(std::string_view text);
// "b", "black", "w" or "white" in any case; black is the first side.
std::optional<Side> parseColor(std::string_view text);
// The vertex of a point, or "pass".
std::string vertex(Point point);
// The point of a vertex or "pass"; nothing when the text is neither.
std::optional<Point> parseVertex(std::string_view text);
// The board with coordinates and the capture counts.
std::string boardText(const GoGame& game);

} // namespace Gtp

// Xiangqi positions and moves as the usual engine texts: FEN with r n b a k c p (upper case
// Red, Black's back row first) and moves like "h2e2" (files a-i from Red's left, ranks 0-9
// counted from Red's back row).
#pragma once

#include <games/xiangqirules.h>

#include <optional>
#include <string>
#include <string_view>

namespace Xiangqi {

inline constexpr std::string_view kStartFen
    = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The largest move counter a FEN may give: a game played on from it stays far from overflow.
inline constexpr int kMaxMoveCounter = 99999;

struct Position {
    Cells cells {};
    Side turn = kRed;
    int halfmoves = 0; // moves since the last capture
    int fullmove = 1; // rises after each Black move
};

// Parses a FEN: the board and the side to move are required, the other four fields optional.
// Refuses, with a short reason in `error`, a malformed text, a side without exactly one
// general in its palace, and a position whose side not to move stands in check.
std::optional<Position> parseFen(std::string_view fen, std::string* error);
std::string toFen(const Position& position);

// "h2e2" for a move from `from` to `to`.
std::string moveName(int from, int to);
inline std::string moveName(Move move) { return moveName(move.from, move.to); }
// The points of a four-letter move, or nothing for any other text.
std::optional<Move> parseMove(std::string_view text);

} // namespace Xiangqi

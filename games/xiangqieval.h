// What the Xiangqi searcher thinks a position is worth, in centipawns from Red's side: the
// pieces with a value for each point they may stand on (built so that it can be kept up to
// date move by move), and the safety of each general.
#pragma once

#include <games/xiangqirules.h>

#include <array>

namespace Xiangqi {

// Value of the piece `code` on `index`, positive for Red and negative for Black; 0 for an
// empty point. The general counts nothing: losing it ends the game.
int pieceSquare(int code, int index);

// Pieces by side (1 Red, 2 Black) and type (1-7), kept with the board.
using PieceCounts = std::array<std::array<int, 8>, 3>;

// The safety terms from piece counts alone (advisors and elephants left against the enemy's
// attackers), Red's side positive.
int safety(const PieceCounts& counts);

} // namespace Xiangqi

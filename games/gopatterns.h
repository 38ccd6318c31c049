// Good shape around a point, as 3 x 3 patterns: the playouts prefer such answers near the last
// move, and the tree gives them a head start. Patterns are read from the side to move: a hane
// at the head of stones, a cut between two enemy stones, and the edge moves that go with them.
#pragma once

#include <games/goboardfast.h>

namespace GoFast {

// Does the empty `point`, seen from the side to move, match one of the shape patterns?
bool goodShape(const Board& board, int point);

} // namespace GoFast

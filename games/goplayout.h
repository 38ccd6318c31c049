// How the Go search plays a game out after its tree: quickly, yet not blindly. The side to
// move first answers the last move locally (takes a group left in atari, saves its own), and
// otherwise plays a random point that is legal, not its own eye and, mostly, no self-atari.
#pragma once

#include <games/goboardfast.h>

#include <cstdint>

namespace GoFast {

// A small, fast generator; the searches seed it so that a seed gives one game.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : m_state(seed | 1)
    {
    }
    std::uint64_t next()
    {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545f4914f6cdd1dULL;
    }
    // In [0, bound).
    int below(int bound)
    {
        return static_cast<int>((next() >> 32) * static_cast<std::uint64_t>(bound) >> 32);
    }

private:
    std::uint64_t m_state;
};

// The playout policy's move for the side to move (kPass when it has none).
int playoutMove(const Board& board, Rng& rng);

// A move that answers the last move locally (a capture or a rescue), or -1.
int localAnswer(const Board& board, Rng& rng);
// A point next to the last move in good shape (see gopatterns.h), or -1.
int shapeAnswer(const Board& board, Rng& rng);

// Plays on until two passes in a row (or a length limit) and returns Black's margin by
// GoGame's count. `firstColour` records, per point, the colour that played it first in this
// game-out (0 for nobody); points already set are left as they are.
int playOut(Board& board, Rng& rng, std::uint8_t* firstColour);

} // namespace GoFast

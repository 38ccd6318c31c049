// The Xiangqi searcher's transposition table: what earlier searches learnt about a position,
// by its key, so that transpositions are searched once and the best move is tried first.
#pragma once

#include <games/xiangqirules.h>

#include <cstdint>
#include <vector>

namespace Xiangqi {

enum class Bound : std::uint8_t { Exact, Lower, Upper };

class TranspositionTable {
public:
    struct Entry {
        std::uint64_t key;
        std::int16_t value;
        std::uint8_t from;
        std::uint8_t to;
        std::int8_t depth;
        Bound bound;
        Move move() const { return { from, to }; }
        // Mates are kept relative to the node and read back relative to the root.
        int score(int ply) const;
    };

    explicit TranspositionTable(int bits);
    void clear();
    // The entry for `key`, or nothing.
    const Entry* probe(std::uint64_t key) const;
    void store(std::uint64_t key, Move move, int score, int depth, Bound bound, int ply);

private:
    std::vector<Entry> m_entries;
    std::uint64_t m_mask;
};

} // namespace Xiangqi

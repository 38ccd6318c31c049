/*
 * A fixed array with one entry per slot, chosen by the low bits of the key. A different position
 * in the same slot is overwritten whatever its depth, so probe compares the full key.
 */
#include "xiangqitable.h"

#include <algorithm>

namespace Xiangqi {
namespace {

    constexpr int kMateBound = 30000 - 500;

} // namespace

int TranspositionTable::Entry::score(int ply) const
{
    if (value >= kMateBound)
        return value - ply;
    if (value <= -kMateBound)
        return value + ply;
    return value;
}

TranspositionTable::TranspositionTable(int bits)
    : m_entries(std::size_t(1) << bits)
    , m_mask((std::uint64_t(1) << bits) - 1)
{
    clear();
}

void TranspositionTable::clear() { std::fill(m_entries.begin(), m_entries.end(), Entry {}); }

const TranspositionTable::Entry* TranspositionTable::probe(std::uint64_t key) const
{
    const Entry& e = m_entries[key & m_mask];
    // The depth test keeps a cleared entry from matching key 0.
    return e.key == key && e.depth > 0 ? &e : nullptr;
}

void TranspositionTable::store(
    std::uint64_t key, Move move, int score, int depth, Bound bound, int ply)
{
    Entry& e = m_entries[key & m_mask];
    // A deeper result for the same position is not replaced by a shallower one.
    if (e.key == key && e.depth > depth && bound != Bound::Exact)
        return;
    // Makes mate distances count from this node: 29990 at ply 4 is kept as 29994 and read at ply 6
    // as 29988.
    if (score >= kMateBound)
        score += ply;
    else if (score <= -kMateBound)
        score -= ply;
    e = { key, static_cast<std::int16_t>(score), static_cast<std::uint8_t>(move.from),
        static_cast<std::uint8_t>(move.to), static_cast<std::int8_t>(std::min(depth, 127)), bound };
}

} // namespace Xiangqi

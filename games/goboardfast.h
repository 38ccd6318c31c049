// The Go position as the Monte-Carlo search plays it, thousands of games a second: stones on a
// board with a border, each group as a ring of stones with a count of pseudo-liberties (and
// their sum and sum of squares, which tell a group in atari and its last liberty), and the
// simple ko point. Its rules are GoGame's: captures first, no suicide, no immediate retake.
#pragma once

#include <games/gogame.h>

#include <array>
#include <cstdint>

namespace GoFast {

inline constexpr int kSize = GoGame::kSize;
inline constexpr int kStride = kSize + 2;
inline constexpr int kPoints = kStride * kStride;
inline constexpr int kPass = 0; // a point of the border stands for the pass

enum : std::uint8_t { Empty = 0, Black = 1, White = 2, Edge = 3 };

// Board index <-> padded point.
constexpr int pointOf(int index) { return (index / kSize + 1) * kStride + index % kSize + 1; }
constexpr int indexOf(int point) { return (point / kStride - 1) * kSize + point % kStride - 1; }
constexpr int neighbour(int point, int k)
{
    constexpr int d[4] = { 1, -1, kStride, -kStride };
    return point + d[k];
}

class Board {
public:
    Board();
    // The position of `game`, with its side to move and its ko point.
    explicit Board(const GoGame& game);

    std::uint8_t at(int point) const { return m_color[point]; }
    int toMove() const { return m_toMove; }
    int ko() const { return m_ko; }
    int passes() const { return m_passes; }
    int lastMove() const { return m_last; }
    int empties() const { return m_emptyCount; }
    int emptyAt(int k) const { return m_empty[k]; }

    // Liberties of the group at `point` (pseudo-liberties, counted with repeats).
    int pseudoLiberties(int point) const { return m_libs[m_group[point]]; }
    bool inAtari(int point) const;
    // The last liberty of a group in atari.
    int lastLiberty(int point) const;
    int groupSize(int point) const { return m_size[m_group[point]]; }
    // The next stone of the group's ring (all of a group's stones in turn).
    int nextStone(int point) const { return m_next[point]; }

    // May the side to move play `point` (pass is always allowed)?
    bool isLegal(int point) const;
    // Would the stone be a true eye of the side to move's own (so a playout never fills it)?
    bool isOwnEye(int point) const;
    // Would the stone at `point` be left in atari (with nothing captured)?
    bool isSelfAtari(int point) const;
    // Plays a legal move (or kPass) for the side to move.
    void play(int point);

    // Area count as GoGame counts: stones plus empty regions that touch one colour only.
    // Black's total minus White's.
    int areaMargin() const;

private:
    void place(int point, int color);
    void addLiberty(int group, int point);
    void removeLiberty(int group, int point);
    void merge(int into, int from);
    int removeGroup(int group);
    void setEmpty(int point);
    void clearEmpty(int point);

    std::array<std::uint8_t, kPoints> m_color {};
    std::array<std::int16_t, kPoints> m_group {}; // each stone's group (its first stone)
    std::array<std::int16_t, kPoints> m_next {}; // the ring of a group's stones
    std::array<std::int16_t, kPoints> m_libs {}; // by group
    std::array<std::int32_t, kPoints> m_libSum {};
    std::array<std::int32_t, kPoints> m_libSumSq {};
    std::array<std::int16_t, kPoints> m_size {};
    std::array<std::int16_t, kPoints> m_emptyIndex {};
    std::array<std::int16_t, kSize * kSize> m_empty {};
    int m_emptyCount = 0;
    int m_toMove = Black;
    int m_ko = -1;
    int m_passes = 0;
    int m_last = -1;
};

} // namespace GoFast

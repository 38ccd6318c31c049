/*
 * Scores a position in two independent parts that a caller adds up itself. At compile time the
 * base values and the per-point tables are folded into one signed table, so valuing a piece is a
 * single array read. Red entries are added and Black ones negated, which lets a running total be
 * updated by subtracting what leaves a point and adding what arrives. The second part needs piece
 * counts alone and weighs each side's missing defenders against the enemy's attacking pieces.
 */
#include "xiangqieval.h"

namespace Xiangqi {
namespace {

    // Base values by type: general, advisor, elephant, horse, chariot, cannon, soldier.
    constexpr int kBase[8] = { 0, 0, 200, 200, 400, 900, 450, 100 };

    // Per point, as Red sees the board: row 0 is Black's back row, row 9 Red's own. Black
    // reads the same tables upside down.
    using Table = std::array<int, kCells>;
    // Nothing here is above zero: the general's best point is the middle of the back row at 0, and
    // stepping forward costs up to 30. Points outside the palace are fillers.
    constexpr Table kGeneral = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, -30, -25, -30, 0, 0, 0, //
        0, 0, 0, -20, -15, -20, 0, 0, 0, //
        0, 0, 0, -5, 0, -5, 0, 0, 0, //
    };
    constexpr Table kAdvisor = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, -5, 0, -5, 0, 0, 0, //
        0, 0, 0, 0, 10, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
    };
    // Only points an elephant can reach matter; the centre of row 7, where it guards both flanks,
    // earns 10.
    constexpr Table kElephant = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, -5, 0, 0, 0, -5, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        -5, 0, 0, 0, 10, 0, 0, 0, -5, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
    };
    constexpr Table kHorse = {
        -10, 0, 10, 10, 0, 10, 10, 0, -10, //
        0, 20, 30, 40, 20, 40, 30, 20, 0, //
        5, 25, 30, 35, 40, 35, 30, 25, 5, //
        5, 20, 25, 30, 30, 30, 25, 20, 5, //
        0, 15, 20, 25, 25, 25, 20, 15, 0, //
        0, 10, 15, 20, 15, 20, 15, 10, 0, //
        -5, 5, 10, 10, 5, 10, 10, 5, -5, //
        -5, 0, 5, 5, 0, 5, 5, 0, -5, //
        -10, -5, 0, -5, -15, -5, 0, -5, -10, //
        -15, -10, -5, -10, -20, -10, -5, -10, -15, //
    };
    constexpr Table kChariot = {
        5, 10, 10, 15, 15, 15, 10, 10, 5, //
        10, 15, 15, 20, 20, 20, 15, 15, 10, //
        5, 10, 10, 15, 15, 15, 10, 10, 5, //
        5, 10, 10, 15, 15, 15, 10, 10, 5, //
        5, 15, 15, 15, 15, 15, 15, 15, 5, //
        0, 10, 10, 10, 10, 10, 10, 10, 0, //
        0, 5, 5, 5, 5, 5, 5, 5, 0, //
        -5, 5, 0, 5, 0, 5, 0, 5, -5, //
        -5, 5, 0, 5, 0, 5, 0, 5, -5, //
        -10, 0, -5, 5, 0, 5, -5, 0, -10, //
    };
    constexpr Table kCannon = {
        10, 10, 0, -5, -10, -5, 0, 10, 10, //
        5, 5, 0, -5, -5, -5, 0, 5, 5, //
        5, 5, 0, 0, 5, 0, 0, 5, 5, //
        0, 0, 0, 0, 5, 0, 0, 0, 0, //
        0, 0, 0, 0, 5, 0, 0, 0, 0, //
        0, 0, 0, 0, 5, 0, 0, 0, 0, //
        0, 0, 0, 0, 10, 0, 0, 0, 0, //
        0, 5, 5, 5, 15, 5, 5, 5, 0, //
        0, 0, 0, 0, 5, 0, 0, 0, 0, //
        0, 0, 5, 5, 5, 5, 5, 0, 0, //
    };
    // The jump between row 5 and row 4 is the river: a soldier in the middle file goes from 10 to
    // 80 on crossing. Row 0 drops back to 10-40, since a soldier there can only move sideways.
    constexpr Table kSoldier = {
        10, 10, 20, 30, 40, 30, 20, 10, 10, //
        60, 70, 90, 110, 120, 110, 90, 70, 60, //
        60, 70, 90, 110, 120, 110, 90, 70, 60, //
        50, 60, 80, 90, 100, 90, 80, 60, 50, //
        40, 50, 60, 70, 80, 70, 60, 50, 40, //
        0, 0, 0, 0, 10, 0, 0, 0, 0, //
        0, 0, -5, 0, 10, 0, -5, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, 0, //
    };
    // Indexed by piece type, in the same order as kBase. Type 0 has no table, so it must not be
    // dereferenced; build() starts at code 1 for that reason.
    constexpr const Table* kTables[8]
        = { nullptr, &kGeneral, &kAdvisor, &kElephant, &kHorse, &kChariot, &kCannon, &kSoldier };

    constexpr std::array<std::array<int, kCells>, 15> build()
    {
        // Zero-filled, so the row for code 0, the empty point, stays 0 without being written.
        std::array<std::array<int, kCells>, 15> out {};
        for (int code = 1; code <= 14; ++code) {
            const int type = typeOf(code);
            for (int i = 0; i < kCells; ++i) {
                if (code <= 7) {
                    out[code][i] = kBase[type] + (*kTables[type])[i];
                } else {
                    // Black reads the row counted from its own side. A Black soldier on column 4,
                    // row 3 looks up row 9 - 3 = 6, finds 10 and scores -(100 + 10) = -110,
                    // cancelling the Red soldier facing it on row 6.
                    const int mirrored = indexOf(columnOf(i), kRows - 1 - rowOf(i));
                    out[code][i] = -(kBase[type] + (*kTables[type])[mirrored]);
                }
            }
        }
        return out;
    }

    constexpr auto kPieceSquare = build();

    // How much the pieces of `side` threaten a general: chariots most.
    int attackers(const PieceCounts& c, int side)
    {
        return 2 * c[side][Chariot] + c[side][Horse] + c[side][Cannon];
    }

} // namespace

// There is no range check: `code` must be 0-14 and `index` a point on the board.
int pieceSquare(int code, int index) { return kPieceSquare[code][index]; }

int safety(const PieceCounts& c)
{
    // Each missing defender costs in proportion to what the enemy can still bring.
    const auto exposed = [&](int side, int enemy) {
        const int attack = attackers(c, enemy);
        // With both chariots, horses and cannons the enemy's attack is 8, so one missing advisor
        // costs 1 * 8 * 8 = 64 and one missing elephant 1 * 5 * 8 = 40. With no attackers left,
        // missing defenders cost nothing.
        return (2 - c[side][Advisor]) * 8 * attack + (2 - c[side][Elephant]) * 5 * attack;
    };
    // Black's exposure counts for Red, hence the order of the subtraction; equal counts on both
    // sides give 0.
    return exposed(2, 1) - exposed(1, 2);
}

} // namespace Xiangqi

/*
 * Generates moves and detects check on a plain board value. buildTables turns the step lists into
 * destination lists per point, and pseudoTargets and isAttacked walk those lists against the
 * current cells. pseudoTargets does not ask whether the mover's own general ends up attacked;
 * leavesInCheck answers that by playing the move, calling isChecked and undoing it. The only
 * shared data is the constant table, so results depend on the arguments alone.
 */
#include "xiangqirules.h"

#include <cstring>

namespace Xiangqi {
namespace {

    struct Step {
        int dc;
        int dr;
    };

    // (Δcolumn, Δrow) in generation order.
    constexpr Step kLines[4] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
    constexpr Step kHorse[8] = { { 1, 2 }, { -1, 2 }, { 1, -2 }, { -1, -2 }, { 2, 1 }, { 2, -1 },
        { -2, 1 }, { -2, -1 } };
    // Entry k belongs to kHorse[k], so the two lists must keep the same order. The leg is the
    // neighbour along the longer part of the jump: { 2, -1 } needs { 1, 0 } empty.
    constexpr Step kHorseLeg[8]
        = { { 0, 1 }, { 0, 1 }, { 0, -1 }, { 0, -1 }, { 1, 0 }, { 1, 0 }, { -1, 0 }, { -1, 0 } };
    constexpr Step kElephant[4] = { { 2, 2 }, { 2, -2 }, { -2, 2 }, { -2, -2 } };
    constexpr Step kAdvisor[4] = { { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };
    constexpr Step kGeneral[4] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };

    constexpr bool onBoard(int c, int r) { return c >= 0 && c < kColumns && r >= 0 && r < kRows; }
    // Here side is the number used by the loop in buildTables, 1 for Red, not the Side enum.
    constexpr bool inPalace(int side, int c, int r)
    {
        return c >= 3 && c <= 5 && (side == 1 ? r >= 7 && r <= 9 : r >= 0 && r <= 2);
    }
    // The river lies between rows 4 and 5. This both confines elephants and decides when a soldier
    // may step sideways.
    constexpr bool ownHalf(int side, int r) { return side == 1 ? r >= 5 : r <= 4; }

    // A destination with the point that must be empty on the way (-1 for none).
    struct Hop {
        std::int8_t to;
        std::int8_t block;
    };
    struct Hops {
        std::int8_t size = 0;
        // Eight slots fit the largest list, a horse's. add does not check the bound, but a ninth
        // entry would stop kTables from compiling.
        Hop hop[8] {};
        constexpr void add(int to, int block)
        {
            hop[size++] = { static_cast<std::int8_t>(to), static_cast<std::int8_t>(block) };
        }
    };
    struct Ray {
        std::int8_t size = 0;
        // Points run from the nearest outwards, which the scans for a first and second piece rely
        // on. The longest ray is a full column, 9 points.
        std::int8_t at[9] {};
    };

    // Every move shape precomputed per point (and per side where the side matters), so that
    // generation is table walks in the fixed orders.
    struct Tables {
        Ray rays[kCells][4];
        Hops horse[kCells];
        // Kept apart from horse because the leg lies next to the horse, not the general: for a
        // general on column 4, row 9 and a horse on column 5, row 7 it is column 5, row 8, while
        // the general's point has its own leg at column 4, row 8.
        Hops horseChecks[kCells]; // enemy horse point and its leg, for a general on the point
        Hops elephant[2][kCells];
        Hops advisor[2][kCells];
        Hops general[2][kCells];
        Hops soldier[2][kCells];
    };

    constexpr Tables buildTables()
    {
        Tables t {};
        for (int i = 0; i < kCells; ++i) {
            const int c = columnOf(i), r = rowOf(i);
            for (int d = 0; d < 4; ++d) {
                for (int x = c + kLines[d].dc, y = r + kLines[d].dr; onBoard(x, y);
                     x += kLines[d].dc, y += kLines[d].dr)
                    t.rays[i][d].at[t.rays[i][d].size++] = static_cast<std::int8_t>(indexOf(x, y));
            }
            for (int k = 0; k < 8; ++k) {
                const int x = c + kHorse[k].dc, y = r + kHorse[k].dr;
                if (onBoard(x, y)) {
                    t.horse[i].add(
                        indexOf(x, y), indexOf(c + kHorseLeg[k].dc, r + kHorseLeg[k].dr));
                    // A horse on (x, y) reaches i by the opposite move, whose leg is the
                    // opposite offset from the horse.
                    t.horseChecks[i].add(
                        indexOf(x, y), indexOf(x - kHorseLeg[k].dc, y - kHorseLeg[k].dr));
                }
            }
            for (int s = 1; s <= 2; ++s) {
                // Half the step is the midpoint that must be empty: from column 2, row 9, { 2, -2
                // } reaches column 4, row 7 and is blocked by a piece on column 3, row 8.
                for (const Step& e : kElephant) {
                    const int x = c + e.dc, y = r + e.dr;
                    if (onBoard(x, y) && ownHalf(s, y))
                        t.elephant[s - 1][i].add(
                            indexOf(x, y), indexOf(c + e.dc / 2, r + e.dr / 2));
                }
                for (const Step& a : kAdvisor) {
                    if (inPalace(s, c + a.dc, r + a.dr))
                        t.advisor[s - 1][i].add(indexOf(c + a.dc, r + a.dr), -1);
                }
                for (const Step& g : kGeneral) {
                    if (inPalace(s, c + g.dc, r + g.dr))
                        t.general[s - 1][i].add(indexOf(c + g.dc, r + g.dr), -1);
                }
                const int ahead = s == 1 ? r - 1 : r + 1;
                if (ahead >= 0 && ahead < kRows)
                    t.soldier[s - 1][i].add(indexOf(c, ahead), -1);
                // Sideways steps start once the river is crossed, for Red from row 4 upwards.
                // Without the column tests, i - 1 and i + 1 would wrap into a neighbouring row.
                if (!ownHalf(s, r)) {
                    if (c > 0)
                        t.soldier[s - 1][i].add(i - 1, -1);
                    if (c < kColumns - 1)
                        t.soldier[s - 1][i].add(i + 1, -1);
                }
            }
        }
        return t;
    }

    constexpr Tables kTables = buildTables();

    // May a piece of `side` end on a point holding `code`?
    inline bool takes(Side side, int code) { return code == 0 || (side == kRed) == (code >= 8); }

    int hops(const Cells& cells, const Hops& h, Side side, std::int8_t* out)
    {
        int n = 0;
        for (int k = 0; k < h.size; ++k) {
            const Hop hop = h.hop[k];
            // The sign is tested first, so that -1 never indexes the board.
            if ((hop.block < 0 || cells[hop.block] == 0) && takes(side, cells[hop.to]))
                out[n++] = hop.to;
        }
        return n;
    }

} // namespace

Cells initialCells()
{
    Cells cells {};
    constexpr Type back[kColumns]
        = { Chariot, Horse, Elephant, Advisor, General, Advisor, Elephant, Horse, Chariot };
    for (int c = 0; c < kColumns; ++c) {
        cells[indexOf(c, 0)] = codeOf(kBlack, back[c]);
        cells[indexOf(c, 9)] = codeOf(kRed, back[c]);
    }
    for (const int c : { 1, 7 }) {
        cells[indexOf(c, 2)] = codeOf(kBlack, Cannon);
        cells[indexOf(c, 7)] = codeOf(kRed, Cannon);
    }
    for (int c = 0; c < kColumns; c += 2) {
        cells[indexOf(c, 3)] = codeOf(kBlack, Soldier);
        cells[indexOf(c, 6)] = codeOf(kRed, Soldier);
    }
    return cells;
}

int pseudoTargets(const Cells& cells, int from, std::int8_t* out)
{
    const int code = cells[from];
    if (code == 0)
        return 0;
    const Side side = *sideOf(code);
    // Must match the s - 1 under which buildTables filled the tables.
    const int s = wire(side) - 1;
    switch (typeOf(code)) {
    case Chariot:
    case Cannon: {
        const bool cannon = typeOf(code) == Cannon;
        int n = 0;
        for (const Ray& ray : kTables.rays[from]) {
            // k stops on the first piece or past the end of the ray. With pieces at k = 2 and an
            // enemy at k = 4, a cannon gets points 0, 1 and 4, a chariot 0 and 1, plus 2 if that
            // piece is an enemy.
            int k = 0;
            for (; k < ray.size && cells[ray.at[k]] == 0; ++k)
                out[n++] = ray.at[k];
            if (k == ray.size)
                continue;
            if (!cannon) {
                if (takes(side, cells[ray.at[k]]))
                    out[n++] = ray.at[k];
                continue;
            }
            // Past the screen, the next piece ends the line and is taken when it is an enemy.
            for (++k; k < ray.size && cells[ray.at[k]] == 0; ++k) { }
            if (k < ray.size && takes(side, cells[ray.at[k]]))
                out[n++] = ray.at[k];
        }
        return n;
    }
    case Horse:
        return hops(cells, kTables.horse[from], side, out);
    case Elephant:
        return hops(cells, kTables.elephant[s][from], side, out);
    case Advisor:
        return hops(cells, kTables.advisor[s][from], side, out);
    case General:
        return hops(cells, kTables.general[s][from], side, out);
    default:
        return hops(cells, kTables.soldier[s][from], side, out);
    }
}

// Looks outwards from the general instead of generating the enemy's moves. `side` is the defender.
bool isAttacked(const Cells& cells, int g, Side side)
{
    const Side enemy = other(side);
    const int chariot = codeOf(enemy, Chariot), general = codeOf(enemy, General);
    const int cannon = codeOf(enemy, Cannon);
    // 1. Lines: a chariot or the general first, or a cannon behind exactly one screen.
    for (const Ray& ray : kTables.rays[g]) {
        int k = 0;
        while (k < ray.size && cells[ray.at[k]] == 0)
            ++k;
        if (k == ray.size)
            continue;
        const int first = cells[ray.at[k]];
        // Counting the enemy general like a chariot makes a move that opens the file between the
        // generals show up as check.
        if (first == chariot || first == general)
            return true;
        // Any first piece can be the screen, even another cannon, which gives no check itself from
        // there.
        for (++k; k < ray.size && cells[ray.at[k]] == 0; ++k) { }
        if (k < ray.size && cells[ray.at[k]] == cannon)
            return true;
    }
    // 2. Soldiers: in front of the general as the enemy sees it, or beside it.
    const int soldier = codeOf(enemy, Soldier);
    const int c = columnOf(g), r = rowOf(g);
    const int front = side == kRed ? r - 1 : r + 1;
    if (front >= 0 && front < kRows && cells[indexOf(c, front)] == soldier)
        return true;
    // No river test is needed for a general in its palace: an enemy soldier beside it has already
    // crossed.
    if ((c > 0 && cells[g - 1] == soldier) || (c < kColumns - 1 && cells[g + 1] == soldier))
        return true;
    // 3. Horses whose leg towards the general is free.
    const int horse = codeOf(enemy, Horse);
    const Hops& h = kTables.horseChecks[g];
    for (int k = 0; k < h.size; ++k) {
        if (cells[h.hop[k].to] == horse && cells[h.hop[k].block] == 0)
            return true;
    }
    // 4. Advisors and elephants never give check.
    return false;
}

bool isChecked(const Cells& cells, Side side)
{
    // The search counts bytes, so it depends on Cell being one byte wide.
    const auto* at
        = static_cast<const Cell*>(std::memchr(cells.data(), codeOf(side, General), cells.size()));
    return at != nullptr && isAttacked(cells, static_cast<int>(at - cells.data()), side);
}

// `from` must hold a piece, since its side is read without a test. The general is looked up after
// the move, so its own moves are judged at the new point, and a captured attacker no longer
// counts.
bool leavesInCheck(Cells& cells, int from, int to)
{
    const Cell moved = cells[from];
    const Cell captured = cells[to];
    cells[to] = moved;
    cells[from] = 0;
    const bool checked = isChecked(cells, *sideOf(moved));
    cells[from] = moved;
    cells[to] = captured;
    return checked;
}

} // namespace Xiangqi

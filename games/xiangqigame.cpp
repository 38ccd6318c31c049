/*
 * Keeps one game's board, turn, ending and history in step. Legal moves come from the rules'
 * pseudo-legal targets, with those that leave the mover in check filtered out. Playing a move
 * checks it, saves the old board, changes the position and then decides whether the game has
 * ended. Undo restores the saved board and derives the turn from it, so no move has to be reversed
 * piece by piece.
 */
#include "xiangqigame.h"

using namespace Xiangqi;

XiangqiGame::XiangqiGame()
    : m_cells(initialCells())
{
}

XiangqiGame XiangqiGame::fromPosition(const Cells& cells, Side turn)
{
    XiangqiGame game;
    game.m_cells = cells;
    game.m_turn = turn;
    if (!game.hasLegalMove(game.m_turn))
        game.m_ending = Ending::NoMoves;
    return game;
}

std::optional<Side> XiangqiGame::winner() const
{
    switch (m_ending) {
    case Ending::GeneralTaken:
        // Red's codes equal the bare type numbers, so a captured code equal to General is Red's
        // general and Black has won.
        return m_captured == General ? kBlack : kRed;
    case Ending::NoMoves:
        // play() has already passed the turn, so m_turn is the side that is stuck.
        return other(m_turn);
    default:
        return std::nullopt;
    }
}

std::string XiangqiGame::endText() const
{
    switch (m_ending) {
    case Ending::GeneralTaken:
        return m_captured == General ? "黑方胜（擒帅）" : "红方胜（擒将）";
    case Ending::NoMoves:
        return std::string(m_turn == kRed ? "黑方" : "红方") + "胜（将死/困毙）";
    default:
        return {};
    }
}

std::vector<int> XiangqiGame::legalMoves(int from) const
{
    std::vector<int> out;
    if (from < 0 || from >= kCells)
        return out;
    std::int8_t targets[kMaxTargets];
    const int n = pseudoTargets(m_cells, from, targets);
    // One copy serves every test, so each leavesInCheck call has to leave it as it found it.
    Cells scratch = m_cells;
    for (int k = 0; k < n; ++k) {
        if (!leavesInCheck(scratch, from, targets[k]))
            out.push_back(targets[k]);
    }
    return out;
}

// Origins are not kept, so a point that two pieces can reach appears twice. Unlike moves(), this
// still answers after the game has ended.
std::vector<int> XiangqiGame::legalMovesFor(Side side) const
{
    std::vector<int> out;
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(m_cells[from]) == side) {
            const auto moves = legalMoves(from);
            out.insert(out.end(), moves.begin(), moves.end());
        }
    }
    return out;
}

std::vector<Move> XiangqiGame::moves() const
{
    std::vector<Move> out;
    if (over())
        return out;
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(m_cells[from]) == m_turn) {
            for (const int to : legalMoves(from))
                out.push_back({ from, to });
        }
    }
    return out;
}

// Applies the same filter as legalMoves but stops at the first hit and builds no list.
bool XiangqiGame::hasLegalMove(Side side) const
{
    Cells scratch = m_cells;
    std::int8_t targets[kMaxTargets];
    for (int from = 0; from < kCells; ++from) {
        if (sideOf(m_cells[from]) != side)
            continue;
        const int n = pseudoTargets(m_cells, from, targets);
        for (int k = 0; k < n; ++k) {
            if (!leavesInCheck(scratch, from, targets[k]))
                return true;
        }
    }
    return false;
}

// Does not look at whose turn it is or whether the game is over; play() tests both.
bool XiangqiGame::isLegal(Move move) const
{
    if (move.to < 0 || move.to >= kCells)
        return false;
    for (const int t : legalMoves(move.from)) {
        if (t == move.to)
            return true;
    }
    return false;
}

bool XiangqiGame::play(Move move)
{
    const auto [from, to] = move;
    // The order matters: `from` is range-checked before it indexes the board.
    if (over() || from < 0 || from >= kCells || sideOf(m_cells[from]) != m_turn || !isLegal(move))
        return false;
    // 1. Move, keeping the board before it.
    m_history.push_back({ from, to, m_cells });
    const int captured = m_cells[to];
    m_cells[to] = m_cells[from];
    m_cells[from] = 0;
    // 2. Taking a general ends the game at once (legal play never allows it; a position
    // taken up as it is might).
    if (captured != 0 && typeOf(captured) == General) {
        m_ending = Ending::GeneralTaken;
        m_captured = captured;
        // Returns before the turn passes, so m_turn stays with the capturing side.
        return true;
    }
    // 3. The other side moves, 4. unless it cannot: checkmate and stalemate both lose.
    m_turn = other(m_turn);
    if (!hasLegalMove(m_turn))
        m_ending = Ending::NoMoves;
    return true;
}

bool XiangqiGame::undo()
{
    if (m_history.empty())
        return false;
    const Entry& last = m_history.back();
    m_cells = last.before;
    // The mover moves again (also after a general was taken, when the turn had not passed).
    m_turn = *sideOf(m_cells[last.from]);
    m_history.pop_back();
    // A move was played from this position, so it cannot have been an ended one.
    m_ending = Ending::None;
    m_captured = 0;
    return true;
}

#include "gomokugame.h"

GomokuGame GomokuGame::resume(const GomokuAI::Board& board, Side toMove)
{
    GomokuGame game;
    game.m_board = board;
    game.m_turn = toMove;
    for (int index = 0; index < GomokuAI::kCells; ++index) {
        const Cell cell = board[index];
        if (cell == 0)
            continue;
        ++game.m_stones;
        const std::optional<Side> side = sideFromWire(cell);
        if (!game.m_over && side) {
            if (auto line = GomokuAI::winLine(board, index, *side)) {
                game.m_over = true;
                game.m_winner = side;
                game.m_winLine = std::move(*line);
            }
        }
    }
    if (!game.m_over && game.m_stones >= GomokuAI::kCells)
        game.m_over = true;
    return game;
}

bool GomokuGame::isLegal(Point point) const
{
    return !m_over && point.isPoint() && point.index() < GomokuAI::kCells
        && m_board[point.index()] == 0;
}

bool GomokuGame::play(Point point)
{
    if (!isLegal(point))
        return false;
    const int index = point.index();
    const Side side = m_turn;
    m_board[index] = stoneOf(side);
    ++m_stones;
    m_history.push_back(index);
    settle(index, side);
    return true;
}

void GomokuGame::settle(int index, Side side)
{
    // 1. Five or more through the new stone wins (overlines count).
    if (auto line = GomokuAI::winLine(m_board, index, side)) {
        m_over = true;
        m_winner = side;
        m_winLine = std::move(*line);
        return;
    }
    // 2. A full board without five is a draw.
    if (m_stones >= GomokuAI::kCells) {
        m_over = true;
        return;
    }
    // 3. Otherwise the other side moves.
    m_turn = other(side);
}

bool GomokuGame::undo()
{
    if (m_history.empty())
        return false;
    const int index = m_history.back();
    m_history.pop_back();
    // The stone's owner moves again (a stone of no side, from a resumed board, gives black).
    m_turn = sideFromWire(m_board[index]).value_or(Side::First);
    m_board[index] = 0;
    --m_stones;
    m_over = false;
    m_winner.reset();
    m_winLine.clear();
    return true;
}

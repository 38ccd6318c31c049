#include "gomokugame.h"

GomokuGame GomokuGame::resume(const GomokuAI::Board& board, int toMove)
{
    GomokuGame game;
    game.m_board = board;
    game.m_turn = toMove == 2 ? 2 : 1;
    for (int index = 0; index < GomokuAI::kCells; ++index) {
        const auto color = static_cast<int>(board[index]);
        if (color == 0)
            continue;
        ++game.m_stones;
        if (!game.m_over && (color == 1 || color == 2)) {
            if (auto line = GomokuAI::winLine(board, index, color)) {
                game.m_over = true;
                game.m_winner = color;
                game.m_winLine = std::move(*line);
            }
        }
    }
    if (!game.m_over && game.m_stones >= GomokuAI::kCells)
        game.m_over = true;
    return game;
}

bool GomokuGame::canPlace(int index) const
{
    return !m_over && index >= 0 && index < GomokuAI::kCells && m_board[index] == 0;
}

bool GomokuGame::place(int index)
{
    if (!canPlace(index))
        return false;
    const int color = m_turn;
    m_board[index] = color;
    ++m_stones;
    m_history.push_back(index);
    settle(index, color);
    return true;
}

void GomokuGame::settle(int index, int color)
{
    // 1. Five or more through the new stone wins (overlines count).
    if (auto line = GomokuAI::winLine(m_board, index, color)) {
        m_over = true;
        m_winner = color;
        m_winLine = std::move(*line);
        return;
    }
    // 2. A full board without five is a draw.
    if (m_stones >= GomokuAI::kCells) {
        m_over = true;
        return;
    }
    // 3. Otherwise the other side moves.
    m_turn = 3 - color;
}

bool GomokuGame::undo()
{
    if (m_history.empty())
        return false;
    const int index = m_history.back();
    m_history.pop_back();
    const int color = static_cast<int>(m_board[index]);
    m_board[index] = 0;
    --m_stones;
    m_turn = color;
    m_over = false;
    m_winner = 0;
    m_winLine.clear();
    return true;
}

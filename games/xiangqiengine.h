// A UCI-style text protocol around the Xiangqi rules and computer player (the dialect the
// usual Xiangqi engines speak: FEN positions, moves like "h2e2", "go perft N"), one line in,
// any number of lines out, so the move generator can be checked against other programs.
#pragma once

#include <games/random.h>
#include <games/xiangqifen.h>
#include <games/xiangqigame.h>

#include <string>
#include <string_view>
#include <vector>

class XiangqiEngine {
public:
    explicit XiangqiEngine(Random& rng);

    static constexpr int kMaxPerftDepth = 5; // perft(5) is 133 million nodes; 6 takes minutes
    static constexpr int kDefaultLevel = 4;

    // Handles one input line and returns the answer lines (possibly none).
    std::vector<std::string> handle(std::string_view line);

    // True once "quit" has been received; the front end then stops reading.
    bool finished() const { return m_finished; }
    int level() const { return m_level; }
    const XiangqiGame& game() const { return m_game; }
    // The current position as FEN, with its move counters.
    std::string fen() const;

private:
    using Words = std::vector<std::string_view>;
    using Lines = std::vector<std::string>;
    // One row of the protocol: a command's name and what answers it (given the whole line).
    struct Command {
        std::string_view name;
        Lines (XiangqiEngine::*run)(const Words& words);
    };
    static const std::vector<Command>& table();

    Lines uci(const Words& words);
    Lines isReady(const Words& words);
    Lines newGame(const Words& words);
    Lines position(const Words& words);
    Lines go(const Words& words);
    Lines stop(const Words& words);
    Lines setOption(const Words& words);
    Lines display(const Words& words);
    Lines quit(const Words& words);

    Random& m_rng;
    XiangqiGame m_game;
    int m_halfmoves = 0;
    int m_fullmove = 1;
    int m_level = kDefaultLevel;
    bool m_finished = false;
};

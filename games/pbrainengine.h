// The Gomocup (piskvork) "pbrain" text protocol around GomokuAI::pick, one line at a time,
// so that the computer player can be checked and matched against other engines.
#pragma once

#include "gomokuai.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PbrainEngine {
public:
    static constexpr int kDefaultLevel = 2;
    explicit PbrainEngine(Random& rng, int level = kDefaultLevel);

    // Handles one input line and returns the answer line, if the command has one.
    std::optional<std::string> handle(std::string_view line);

    // True once END has been received; the front end then stops reading.
    bool finished() const { return m_finished; }
    int level() const { return m_level; }
    // The engine's own stones are the first side's, the opponent's the second's.
    const GomokuAI::Board& board() const { return m_board; }

private:
    using Answer = std::optional<std::string>;
    // One row of the protocol: a command's name, what answers it, and whether it needs a game
    // begun with START.
    struct Command {
        std::string_view name;
        Answer (PbrainEngine::*run)(std::string_view args);
        bool needsGame;
    };
    static const std::vector<Command>& table();

    Answer start(std::string_view args);
    Answer restart(std::string_view args);
    Answer about(std::string_view args);
    Answer info(std::string_view args);
    Answer end(std::string_view args);
    Answer turn(std::string_view args);
    Answer begin(std::string_view args);
    Answer board(std::string_view args);
    Answer takeback(std::string_view args);
    Answer boardLine(std::string_view line);
    std::string move();

    Random& m_rng;
    GomokuAI::Board m_board {};
    int m_level;
    bool m_started = false;
    bool m_readingBoard = false;
    bool m_finished = false;
};

// The Gomocup (piskvork) "pbrain" text protocol around GomokuAI::pick, one line at a time,
// so that the computer player can be checked and matched against other engines.
#pragma once

#include "gomokuai.h"

#include <optional>
#include <string>
#include <string_view>

class PbrainEngine {
public:
    explicit PbrainEngine(Random& rng);

    // Handles one input line and returns the answer line, if the command has one.
    std::optional<std::string> handle(std::string_view line);

    // True once END has been received; the front end then stops reading.
    bool finished() const { return m_finished; }
    int level() const { return m_level; }
    // The engine's own stones are the first side's, the opponent's the second's.
    const GomokuAI::Board& board() const { return m_board; }

private:
    std::optional<std::string> start(std::string_view args);
    std::optional<std::string> turn(std::string_view args);
    std::optional<std::string> takeback(std::string_view args);
    std::optional<std::string> boardLine(std::string_view line);
    std::optional<std::string> info(std::string_view args);
    std::string move();

    Random& m_rng;
    GomokuAI::Board m_board {};
    int m_level = 2;
    bool m_started = false;
    bool m_readingBoard = false;
    bool m_finished = false;
};

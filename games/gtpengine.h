// The Go Text Protocol (version 2) around GoGame and the Go computer players, one command line
// at a time, so that the rules and the computer players can be driven by GTP controllers and
// matched against other engines. Only the 19 x 19 board is played. Level 4 searches (with the
// time the controller's clock allows, or a playout budget without one); levels 1-3 play the
// page's quick player.
#pragma once

#include <games/gogame.h>
#include <games/gosearch.h>
#include <games/gtpclock.h>
#include <games/random.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GtpEngine {
public:
    static constexpr int kDefaultLevel = 4;
    // What level 4 searches per move when no clock is set.
    static constexpr std::uint64_t kDefaultPlayouts = 10000;

    explicit GtpEngine(Random& rng, int level = kDefaultLevel);

    // Answers one input line: "=[id] result" or "?[id] message", ending with a blank line.
    // Empty for a line that holds no command (blank or a comment).
    std::string handle(std::string_view line);

    // True once quit has been answered; the front end then stops reading.
    bool finished() const { return m_finished; }
    const GoGame& game() const { return m_game; }
    double komi() const { return m_komi; }
    // Playouts per move without a clock (tests keep it small).
    void setPlayouts(std::uint64_t playouts) { m_playouts = playouts; }

    // Names of the commands, in the order list_commands gives them.
    static std::vector<std::string_view> commands();

private:
    using Args = std::vector<std::string_view>;
    struct Reply {
        bool ok;
        std::string text;
    };
    // One row of the protocol: a command's name and what answers it.
    struct Command {
        std::string_view name;
        Reply (GtpEngine::*run)(const Args& args);
    };
    struct Move {
        Side side;
        Point point; // a stone or a pass
    };
    static const std::vector<Command>& table();

    Reply protocolVersion(const Args& args);
    Reply name(const Args& args);
    Reply version(const Args& args);
    Reply knownCommand(const Args& args);
    Reply listCommands(const Args& args);
    Reply boardsize(const Args& args);
    Reply clearBoard(const Args& args);
    Reply setKomi(const Args& args);
    Reply play(const Args& args);
    Reply genmove(const Args& args);
    Reply undo(const Args& args);
    Reply showboard(const Args& args);
    Reply finalScore(const Args& args);
    Reply isLegal(const Args& args);
    Reply captures(const Args& args);
    Reply listStones(const Args& args);
    Reply timeSettings(const Args& args);
    Reply timeLeft(const Args& args);
    Reply searchStats(const Args& args);
    Reply quit(const Args& args);
    void apply(const Move& move);
    Point think(Side side);

    Random& m_rng;
    int m_level;
    GoGame m_game;
    // Every move since the last clear, passes included, so undo can replay all but the last.
    std::vector<Move> m_moves;
    double m_komi = 0;
    GtpClock m_clock;
    std::uint64_t m_playouts = kDefaultPlayouts;
    GoSearch::Searcher m_searcher;
    GoSearch::Result m_lastSearch;
    bool m_finished = false;
};

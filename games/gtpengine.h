// The Go Text Protocol (version 2) around GoGame and the Go computer player, one command line
// at a time, so that the rules and the computer player can be driven by GTP controllers and
// matched against other engines. Only the 19 x 19 board is played.
#pragma once

#include <games/gogame.h>
#include <games/random.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GtpEngine {
public:
    explicit GtpEngine(Random& rng);

    // Answers one input line: "=[id] result" or "?[id] message", ending with a blank line.
    // Empty for a line that holds no command (blank or a comment).
    std::string handle(std::string_view line);

    // True once quit has been answered; the front end then stops reading.
    bool finished() const { return m_finished; }
    const GoGame& game() const { return m_game; }
    double komi() const { return m_komi; }

    // Names of the commands, in the order list_commands gives them.
    static std::vector<std::string_view> commands();
    // "D4"-style vertex of a point (columns A-T without I, rows from the bottom), or "pass".
    static std::string vertex(Point point);
    // The point of a vertex or "pass"; nothing when the text is neither.
    static std::optional<Point> parseVertex(std::string_view text);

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
    Reply quit(const Args& args);
    void apply(const Move& move);

    Random& m_rng;
    GoGame m_game;
    // Every move since the last clear, passes included, so undo can replay all but the last.
    std::vector<Move> m_moves;
    double m_komi = 0;
    bool m_finished = false;
};

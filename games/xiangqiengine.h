// A UCI-style text protocol around the Xiangqi rules and computer player (the dialect the
// usual Xiangqi engines speak: FEN positions, moves like "h2e2", "go perft N"). Lines come in
// one at a time; answers go to the output as whole lines. "go" runs on a worker thread, so
// "stop" and "isready" are answered while it works.
#pragma once

#include <games/random.h>
#include <games/searchthread.h>
#include <games/xiangqifen.h>
#include <games/xiangqigame.h>
#include <games/xiangqisearch.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class XiangqiEngine {
public:
    // Receives each answer line; called from the reading thread or the worker, one at a time.
    using Output = std::function<void(const std::string& line)>;

    XiangqiEngine(Random& rng, Output output, int level = kDefaultLevel);
    // A search still running is stopped (and gives its answer).
    ~XiangqiEngine();

    static constexpr int kDefaultLevel = 4;
    static constexpr int kMaxPerftDepth = 5; // perft(5) is 133 million nodes; 6 takes minutes
    // How many leaves "go perft" counts at most unless told otherwise ("go perft N nodes M").
    static constexpr std::uint64_t kPerftNodeBudget = 1'000'000'000;
    // What a plain "go" searches at level 4: a node budget, so that a seed gives one answer.
    static constexpr std::uint64_t kDefaultNodes = 1'000'000;

    // Handles one input line; its answers (possibly none, possibly later) go to the output.
    void handle(std::string_view line);
    // Answers a line the front end dropped for being longer than `limit`.
    void refuseLongLine(std::size_t limit);
    // Waits until a running "go" has given its answer; one with no end is stopped first.
    void finish();

    // True once "quit" has been received; the front end then stops reading.
    bool finished() const { return m_finished; }
    int level() const { return m_level; }
    const XiangqiGame& game() const { return m_game; }
    // The current position as FEN, with its move counters.
    std::string fen() const;

private:
    using Words = std::vector<std::string_view>;
    // One row of the protocol: a command's name and what answers it (given the whole line).
    struct Command {
        std::string_view name;
        void (XiangqiEngine::*run)(const Words& words);
        bool waitsForSearch; // a running search ends (or is stopped) before it runs
    };
    static const std::vector<Command>& table();

    void uci(const Words& words);
    void isReady(const Words& words);
    void newGame(const Words& words);
    void position(const Words& words);
    void go(const Words& words);
    void perft(const Words& words);
    void search(const Xiangqi::SearchLimits& limits);
    void stop(const Words& words);
    void setOption(const Words& words);
    void display(const Words& words);
    void quit(const Words& words);
    void say(const std::string& line);

    Random& m_rng;
    Output m_output;
    std::mutex m_outputLock;
    XiangqiGame m_game;
    int m_halfmoves = 0;
    int m_fullmove = 1;
    int m_level;
    bool m_finished = false;
    std::unique_ptr<Xiangqi::Searcher> m_searcher; // made at the first level-4 search
    SearchThread m_worker;
    bool m_endless = false; // the running search waits for "stop"
};

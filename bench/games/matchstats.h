// Results of a match from one player's side, and the table row the match benchmarks print.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

struct MatchStats {
    int wins = 0, draws = 0, losses = 0;
    double thinkSeconds = 0; // our side's, all moves
    int moves = 0;
    double nodesPerSecond = 0; // summed over the moves that reported it
    int nodeReports = 0;
    std::vector<double> points;

    void add(double score)
    {
        points.push_back(score);
        (score == 1 ? wins : score == 0 ? losses : draws) += 1;
    }
    int games() const { return static_cast<int>(points.size()); }
    double score() const { return games() ? (wins + 0.5 * draws) / games() : 0; }
    // A 95 % interval of the score (Wilson's, so that a clean sweep of a few games still
    // says how little it proves).
    std::pair<double, double> interval() const
    {
        const double n = games(), p = score(), z = 1.96;
        if (n == 0)
            return { 0, 1 };
        const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
        const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
        return { std::max(0.0, centre - half), std::min(1.0, centre + half) };
    }
    void printRow(const std::string& opponent, const std::string& limit, const char* rate) const
    {
        const auto [low, high] = interval();
        std::printf("| %s | %s | %d | %d | %d | %d | %.1f %% | %.0f–%.0f %% | %.2f s | %.0f %s |\n",
            opponent.c_str(), limit.c_str(), games(), wins, draws, losses, 100 * score(), 100 * low,
            100 * high, moves ? thinkSeconds / moves : 0.0,
            nodeReports ? nodesPerSecond / nodeReports : 0.0, rate);
    }
    static void printHeader(const char* rate)
    {
        std::printf("| Opponent | Limit | Games | W | D | L | Score | 95 %% | Time/move (ours) | "
                    "%s (ours) |\n|---|---|---|---|---|---|---|---|---|---|\n",
            rate);
    }
};

// The value after `name` on the command line, else `fallback`.
inline const char* commandOption(int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return fallback;
}

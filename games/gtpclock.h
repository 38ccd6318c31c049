// The clock a GTP controller sets (time_settings) and reports (time_left), and the share of it
// the computer thinks for on its next move.
#pragma once

#include <games/vocabulary.h>

class GtpClock {
public:
    // Main time and byo-yomi in seconds; a period of `byoYomiStones` moves (0: none). A
    // byo-yomi time with no stones means no limit, as the protocol has it.
    void settings(double mainTime, double byoYomiTime, int byoYomiStones);
    // Seconds left for `side`, and moves left in its byo-yomi period (0 in main time).
    void left(Side side, double seconds, int stones);
    // Milliseconds to think on `side`'s next move with `emptyPoints` still open; 0 when there
    // is no clock.
    int budget(Side side, int emptyPoints) const;

private:
    bool m_set = false;
    double m_byoYomiTime = 0;
    int m_byoYomiStones = 0;
    double m_seconds[3] = { 0, 0, 0 };
    int m_stones[3] = { 0, 0, 0 };
};

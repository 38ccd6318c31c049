// Plain records read from and written to the database.
#pragma once

#include <games/vocabulary.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xw {

// Economy rules, one place.
namespace rules {
    inline constexpr std::string_view kSeasonEnded = "已结束";
    inline constexpr std::int64_t kStartCoin = 100; // a new member's 猫币
    inline constexpr std::int64_t kFishPerCoin = 10; // exchange: 10 小鱼干 buy 1 猫币
    inline constexpr std::int64_t kSigninFish = 20; // daily sign-in; doubled for members
    inline constexpr std::int64_t kSigninExp = 10;
    inline constexpr std::int64_t kBalanceCap = 1'000'000'000'000'000; // no balance grows past it
    inline constexpr std::int64_t kAmountCap = 1'000'000'000; // largest amount of one request
    inline constexpr std::int64_t kWinExp = 20;
    inline constexpr std::int64_t kPlayExp = 5;
    inline constexpr std::int64_t kWinSeasonPoints = 3;
    inline constexpr std::int64_t kSessionSeconds = 30 * 86400;
    inline constexpr std::int64_t kOnlineSeconds = 5 * 60;
    inline constexpr int kMaxOpenRooms = 3;
}

struct Member {
    std::string acc;
    std::string nick;
    std::string title;
    bool admin = false;
    std::int64_t coin = 0;
    std::int64_t fish = 0;
    std::int64_t exp = 0;
    std::int64_t wins = 0;
    std::int64_t streak = 0;
    std::int64_t memberUntil = 0;
    std::int64_t signinDay = -1;

    // "admin", "member" while a membership runs, else "player".
    std::string role(std::int64_t now) const;
    std::int64_t level() const { return 1 + exp / 100; }
};

// A chat line or a board post, with its author's names.
struct Post {
    std::int64_t id = 0;
    std::string acc;
    std::string nick;
    std::string title;
    std::string text;
    std::int64_t at = 0;
};

struct DirectMessage {
    std::int64_t id = 0;
    std::string from;
    std::string to;
    std::string text;
    std::int64_t at = 0;
};

struct FriendLink {
    std::string requester;
    std::string target;
    bool accepted = false;
};

struct ShopItem {
    std::string id;
    std::string name;
    std::string description;
    std::int64_t price = 0;
    std::string kind; // "title" (worn, bought once) or "item" (stacks)
};

struct Code {
    std::string code;
    std::int64_t coin = 0;
    std::int64_t days = 0;
    std::int64_t uses = 0;
    std::int64_t used = 0;
};

struct Season {
    std::int64_t id = 0;
    std::string name;
    std::string status; // "进行中", "报名中" or "已结束", as the administrators wrote it
    std::int64_t rewardCoin = 0;
    std::int64_t signups = 0;
    bool ended = false; // the status says "已结束": read once, where the row is read
};

struct SeasonEntry {
    std::int64_t points = 0;
    bool claimed = false;
};

// The games a room can hold, by their names on the wire.
enum class RoomGame { Gomoku, Go, Xiangqi };
// "open" waiting for its second player, "playing", "done".
enum class RoomState { Open, Playing, Done };

struct Room {
    std::string id;
    std::string host; // moves first: black, or red in Xiangqi
    std::string guest; // empty while open
    RoomGame game = RoomGame::Gomoku;
    RoomState state = RoomState::Open;
    int turn = 1; // the side to move, 1 or 2
    int winner = 0; // 0: none (a draw once done)
    // How it ended: "five", "full", "count", "mate", "resign", "timeout"; empty while it goes on.
    std::string reason;
    std::vector<Cell> board; // the game's board as on the wire
    int moves = 0; // moves made, passes included: a later answer never has fewer
    int lastMove = -1; // the point last played (the destination in Xiangqi), -1 for none
    int lastFrom = -1; // Xiangqi: where the last move came from
    std::string history; // every move, for the rules to replay: "112,p,40" or "64-67,.."
    int passes = 0; // Go: passes in a row
    int blackCaptures = 0; // Go: stones taken by each side
    int whiteCaptures = 0;
    int blackScore = 0; // Go: the area count once counted
    int whiteScore = 0;
    std::int64_t movedAt = 0; // the last move, or the join: a move is due within the timeout

    bool operator==(const Room&) const = default;
};

struct LogEntry {
    std::int64_t id = 0;
    std::string acc;
    std::string action;
    std::string text;
    std::int64_t at = 0;
};

struct Throttle {
    std::int64_t failures = 0;
    std::int64_t windowStart = 0;
    std::int64_t lockedUntil = 0;
};

} // namespace xw

// What a room's game allows. Every move is judged by the same rules value the game's page plays
// through (GomokuGame, GoGame, XiangqiGame); a room only keeps what the next judgement needs.
#pragma once

#include "model.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace xw::roomrules {

std::string_view wire(RoomGame game);
std::optional<RoomGame> gameFromWire(std::string_view text);
std::string_view wire(RoomState state);
std::optional<RoomState> stateFromWire(std::string_view text);
// "五子棋", "围棋", "象棋".
std::string_view name(RoomGame game);

// The empty board (Xiangqi's starting position) of the room's game, the first side to move.
void setUp(Room& room);

struct Refusal {
    int status; // 400 for a move of the wrong shape, 409 for one the rules refuse
    std::string text;
};

// Plays the move the body describes ("x"/"y", or "pass": true in Go, "from"/"to" in Xiangqi)
// for the side to move. On success the room holds the position after it, and how the game
// ended when it did; otherwise the refusal and nothing changed.
std::optional<Refusal> play(Room& room, const nlohmann::json& body);

// Ends the game against `loser` (resigned, or out of time).
void concede(Room& room, Side loser, std::string reason);

} // namespace xw::roomrules

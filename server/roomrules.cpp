/*
 * Applies one JSON move to a Room under the rules of its game. play() hands the body to the
 * function for room.game, which checks the fields, rebuilds a game object, tries the move and
 * copies the result back. Gomoku and xiangqi are rebuilt from the board and the side to move, Go
 * from its whole history. A refusal is returned before the Room is changed, and nullopt means the
 * move was made. The Room is changed in memory only; storing it is the caller's work.
 */
#include "roomrules.h"

#include "input.h"

#include <games/gogame.h>
#include <games/gomokugame.h>
#include <games/xiangqigame.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace xw::roomrules {

namespace {

    // 400 is for a body that does not fit the game's format, 409 for a well-formed move that the
    // position does not allow.
    Refusal shape(std::string text) { return { 400, std::move(text) }; }
    Refusal rule(std::string text) { return { 409, std::move(text) }; }

    // An explicit null counts as absent, so a client may send every key and leave the unused ones
    // null.
    bool has(const nlohmann::json& body, const char* key)
    {
        const auto it = body.find(key);
        return it != body.end() && !it->is_null();
    }

    Side sideToMove(const Room& room) { return room.turn == 2 ? Side::Second : Side::First; }

    // x and y as a point of a square board, or the refusal.
    std::optional<int> point(const nlohmann::json& body, int size, std::string& error)
    {
        // y is read only when x was good, so error keeps the first refusal. The index runs row by
        // row: on a board 19 wide, x 3 and y 2 give 2 * 19 + 3 = 41.
        const auto x = input::integerField(body, "x", "横坐标", 0, size - 1, error);
        const auto y
            = x ? input::integerField(body, "y", "纵坐标", 0, size - 1, error) : std::nullopt;
        if (!x || !y)
            return std::nullopt;
        return static_cast<int>(*y * size + *x);
    }

    // Moves are joined by commas without a leading one, "41" then "41,p", which is the form
    // replayGo() takes apart. A pass counts as a move too.
    void record(Room& room, const std::string& move)
    {
        room.history += (room.history.empty() ? "" : ",") + move;
        room.moves += 1;
    }

    void finish(Room& room, std::optional<Side> winner, std::string reason)
    {
        room.state = RoomState::Done;
        room.winner = winner ? wire(*winner) : 0;
        room.reason = std::move(reason);
    }

    // The range is checked by point(), so a stone the game refuses is reported as an occupied
    // point. When the game is over without a winner, the reason is "full" and the winner 0.
    std::optional<Refusal> playGomoku(Room& room, const nlohmann::json& body)
    {
        if (has(body, "from") || has(body, "to"))
            return shape("这是五子棋房间，请用 x、y 落子");
        if (has(body, "pass"))
            return shape("五子棋不能停一手");
        std::string error;
        const auto index = point(body, GomokuAI::kSize, error);
        if (!index)
            return shape(error);
        GomokuAI::Board board {};
        std::copy_n(room.board.begin(), std::min(room.board.size(), board.size()), board.begin());
        auto game = GomokuGame::resume(board, sideToMove(room));
        if (!game.play(Point(*index)))
            return rule("这里已经有棋子了");
        room.board.assign(game.board().begin(), game.board().end());
        room.turn = wire(game.turn());
        room.lastMove = *index;
        record(room, std::to_string(*index));
        if (game.over())
            finish(room, game.winner(), game.winner() ? "five" : "full");
        return std::nullopt;
    }

    // The game so far, from its moves: a Go position is more than its board (the ko, the
    // passes, the captures).
    GoGame replayGo(const Room& room)
    {
        GoGame game;
        // Takes one token off the front each time; "p" is a pass, anything else a point index. An
        // empty history gives a fresh game.
        std::string_view rest = room.history;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const auto token = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const auto move = token == "p" ? Point::pass() : Point(std::stoi(std::string(token)));
            if (!game.play(move))
                throw std::runtime_error("room " + room.id + " holds a move its rules refuse");
        }
        return game;
    }

    // Why GoGame refused a stone on an empty point: it would have no liberty, or it retakes a ko.
    std::string goRefusal(const GoGame& game, int index)
    {
        // Works on a copy, so the game stays as it is. Captures are taken off before the new
        // stone's liberties are counted, because a stone without liberties may gain one by
        // capturing. If it has one, only the ko is left as the cause.
        auto cells = game.cells();
        const auto mover = game.turn();
        cells[index] = stoneOf(mover);
        // The side neighbours are tested for the board's edge: on a board 19 wide, index 19 starts
        // the second row, and 18 is the end of the first, not its neighbour. -1 marks a neighbour
        // off the board.
        for (const int next :
            { index - GoGame::kSize, index + GoGame::kSize, index % GoGame::kSize ? index - 1 : -1,
                index % GoGame::kSize != GoGame::kSize - 1 ? index + 1 : -1 }) {
            if (next < 0 || next >= GoGame::kCells || cells[next] != stoneOf(other(mover)))
                continue;
            const auto group = GoGame::groupInfo(cells, next);
            if (group.liberties == 0) {
                for (const int stone : group.stones)
                    cells[stone] = 0;
            }
        }
        if (GoGame::groupInfo(cells, index).liberties == 0)
            return "不能下在没有气的地方";
        return "打劫：不能立即提回，请先在别处下一手";
    }

    std::optional<Refusal> playGo(Room& room, const nlohmann::json& body)
    {
        if (has(body, "from") || has(body, "to"))
            return shape("这是围棋房间，请用 x、y 落子，或停一手");
        Point move;
        if (has(body, "pass")) {
            if (!body["pass"].is_boolean() || !body["pass"].get<bool>())
                return shape("停一手格式不对，应为 true");
            move = Point::pass();
        } else {
            std::string error;
            const auto index = point(body, GoGame::kSize, error);
            if (!index)
                return shape(error);
            move = Point(*index);
        }
        // room.board is only an output for Go; the history decides the position.
        auto game = replayGo(room);
        if (!game.play(move)) {
            if (move.isPass())
                return rule("现在不能停一手");
            if (game.at(move.index()) != 0)
                return rule("这里已经有棋子了");
            return rule(goRefusal(game, move.index()));
        }
        room.board.assign(game.cells().begin(), game.cells().end());
        room.turn = wire(game.turn());
        room.passes = game.passes();
        room.blackCaptures = game.blackCaps();
        room.whiteCaptures = game.whiteCaps();
        // A pass leaves lastMove on the last stone played.
        if (move.isPoint())
            room.lastMove = move.index();
        record(room, move.isPass() ? "p" : std::to_string(move.index()));
        if (game.over()) {
            // The score is taken only once the game is over. Equal scores give no winner, stored
            // as 0.
            const auto score = game.score();
            room.blackScore = score.black;
            room.whiteScore = score.white;
            const auto winner = score.black > score.white ? std::optional(Side::First)
                : score.white > score.black               ? std::optional(Side::Second)
                                                          : std::nullopt;
            finish(room, winner, "count");
        }
        return std::nullopt;
    }

    std::optional<Refusal> playXiangqi(Room& room, const nlohmann::json& body)
    {
        if (has(body, "x") || has(body, "y"))
            return shape("这是象棋房间，请用 from、to 走子");
        if (has(body, "pass"))
            return shape("象棋不能停一手");
        std::string error;
        const auto from = input::integerField(body, "from", "起点", 0, Xiangqi::kCells - 1, error);
        const auto to = from
            ? input::integerField(body, "to", "终点", 0, Xiangqi::kCells - 1, error)
            : std::nullopt;
        if (!from || !to)
            return shape(error);
        Xiangqi::Cells cells {};
        std::copy_n(room.board.begin(), std::min(room.board.size(), cells.size()), cells.begin());
        auto game = XiangqiGame::fromPosition(cells, sideToMove(room));
        const Xiangqi::Move move { static_cast<int>(*from), static_cast<int>(*to) };
        const auto owner = Xiangqi::sideOf(cells[move.from]);
        if (!owner)
            return rule("这里没有棋子");
        if (*owner != game.turn())
            return rule("只能走自己的棋子");
        // The pseudo targets tell two refusals apart. If the target is among them, the piece can
        // move that way but would leave its own general under attack; if not, the piece cannot go
        // there at all.
        if (!game.play(move)) {
            std::int8_t targets[Xiangqi::kMaxTargets];
            const int count = Xiangqi::pseudoTargets(cells, move.from, targets);
            if (std::find(targets, targets + count, move.to) != targets + count)
                return rule("不能走这步：走后己方的将（帅）会被将军");
            return rule("这步棋不合规则");
        }
        room.board.assign(game.cells().begin(), game.cells().end());
        room.turn = wire(game.turn());
        room.lastFrom = move.from;
        room.lastMove = move.to;
        record(room, std::to_string(move.from) + "-" + std::to_string(move.to));
        if (game.over())
            finish(room, game.winner(),
                game.ending() == XiangqiGame::Ending::NoMoves ? "mate" : "general");
        return std::nullopt;
    }

} // namespace

// The words are stored in the rooms table, so changing one makes existing rows unreadable as that
// game.
std::string_view wire(RoomGame game)
{
    switch (game) {
    case RoomGame::Go:
        return "go";
    case RoomGame::Xiangqi:
        return "xiangqi";
    case RoomGame::Gomoku:
        break;
    }
    return "gomoku";
}

// Compares with wire() itself, so the words stand in one place. A new game has to be added to this
// list too, or its word is not recognised.
std::optional<RoomGame> gameFromWire(std::string_view text)
{
    for (const auto game : { RoomGame::Gomoku, RoomGame::Go, RoomGame::Xiangqi }) {
        if (wire(game) == text)
            return game;
    }
    return std::nullopt;
}

// The room queries also spell these words out in their SQL, so a change here must be made there as
// well.
std::string_view wire(RoomState state)
{
    switch (state) {
    case RoomState::Playing:
        return "playing";
    case RoomState::Done:
        return "done";
    case RoomState::Open:
        break;
    }
    return "open";
}

std::optional<RoomState> stateFromWire(std::string_view text)
{
    for (const auto state : { RoomState::Open, RoomState::Playing, RoomState::Done }) {
        if (wire(state) == text)
            return state;
    }
    return std::nullopt;
}

std::string_view name(RoomGame game)
{
    switch (game) {
    case RoomGame::Go:
        return "围棋";
    case RoomGame::Xiangqi:
        return "象棋";
    case RoomGame::Gomoku:
        break;
    }
    return "五子棋";
}

// Sets only the turn, to the first side, and the board. It is meant for a new Room: history,
// captures and result are not reset.
void setUp(Room& room)
{
    room.turn = 1;
    switch (room.game) {
    case RoomGame::Gomoku:
        room.board.assign(GomokuAI::kCells, 0);
        break;
    case RoomGame::Go:
        room.board.assign(GoGame::kCells, 0);
        break;
    case RoomGame::Xiangqi: {
        const auto cells = Xiangqi::initialCells();
        room.board.assign(cells.begin(), cells.end());
        break;
    }
    }
}

// Neither room.state nor the sender is looked at, so the caller must have made sure that the game
// is running and that it is this member's turn.
std::optional<Refusal> play(Room& room, const nlohmann::json& body)
{
    switch (room.game) {
    case RoomGame::Go:
        return playGo(room, body);
    case RoomGame::Xiangqi:
        return playXiangqi(room, body);
    case RoomGame::Gomoku:
        break;
    }
    return playGomoku(room, body);
}

// The other side wins whatever the position. Board, history and scores stay as they were.
void concede(Room& room, Side loser, std::string reason)
{
    finish(room, other(loser), std::move(reason));
}

} // namespace xw::roomrules

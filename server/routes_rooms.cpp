/*
 * Runs online games between two members, from opening a room to recording the result. Create and
 * join first sweep away stale rooms and settle stalled games; move and resign go through myRoom,
 * which admits only a player in a running game. There is no timer: an overdue game is settled when
 * a request comes across it, by the sweep, a poll, a move or a resignation. A game that ends is
 * saved and its result recorded in the same transaction, which keeps it from counting twice.
 */
#include "crypto.h"
#include "input.h"
#include "roomrules.h"
#include "routes.h"
#include "views.h"

namespace xw {

// Each sighting is stored with the time it was made, not the time the batch is written.
void Service::seeRooms(Connection& c, const Sightings::Batch& batch)
{
    Repository repo(c, 0);
    for (const auto& [id, at] : batch)
        repo.seeRoom(id, at);
}

namespace {

    const input::TextRule kRoomRule { "房间号", 16, input::Shape::Name };
    constexpr int kRoomIdDigits = 8; // the client shows the first 8 characters: the whole id
    // A room nobody has asked for in half an hour is given up; a finished one stays an hour
    // after its players last looked, so both see the result (ids are only 8 digits, the table
    // must not fill).
    constexpr std::int64_t kOpenRoomSeconds = 30 * 60;
    constexpr std::int64_t kDoneRoomSeconds = 60 * 60;
    // Rooms one member may hold unfinished: waiting ones, and waiting and in play together.
    constexpr int kMaxUnfinished = 2 * rules::kMaxOpenRooms;
    // Limits how much settling a single create or join takes on; stalled games beyond it wait for
    // a later sweep.
    constexpr int kSettledPerSweep = 50;

    std::optional<Side> sideOf(const Room& room, const std::string& acc)
    {
        if (acc == room.host)
            return Side::First;
        // An open room has an empty guest, which must not match an empty account.
        if (!room.guest.empty() && acc == room.guest)
            return Side::Second;
        return std::nullopt;
    }

    bool outOfTime(const Call& call, const Room& room)
    {
        // Only a running game can time out. With a timeout of 60 seconds, a move made at 100
        // leaves the opponent until 159; at 160 the game is lost.
        return room.state == RoomState::Playing
            && call.now - room.movedAt >= call.service.moveTimeout;
    }

    // Wins, losses and season points once a game is over.
    void recordResult(Call& call, const Room& room)
    {
        // Adds to running totals, so it must be called exactly once per game, when the game
        // becomes Done. winner is 0 for a draw, 1 for the host and otherwise the guest; a draw
        // earns no season points.
        auto& repo = *call.repo;
        if (room.winner == 0) {
            repo.recordGame(room.host, 0);
            repo.recordGame(room.guest, 0);
            return;
        }
        const auto& winner = room.winner == 1 ? room.host : room.guest;
        const auto& loser = room.winner == 1 ? room.guest : room.host;
        repo.recordGame(winner, 1);
        repo.recordGame(loser, -1);
        if (const auto season = repo.currentSeason(); season && !season->ended)
            repo.addSeasonPoints(season->id, winner, rules::kWinSeasonPoints);
    }

    // The side to move lost on time.
    void settleTimeout(Call& call, Room& room)
    {
        // The loser is read from turn, so this needs the room as it was stored, before any new
        // move is played on it.
        roomrules::concede(room, room.turn == 2 ? Side::Second : Side::First, "timeout");
        call.repo->saveRoom(room);
        recordResult(call, room);
    }

    // Runs with every create and join, inside its transaction: each step reads one index range
    // (rooms_seen, rooms_moved), and a transaction run again runs it again.
    void sweep(Call& call)
    {
        // Settling makes these games Done, so they no longer count towards their players' limits.
        // If the create or join is refused, the sweep is undone with it and the next one repeats
        // it.
        for (auto& room :
            call.repo->stalledGames(call.now - call.service.moveTimeout, kSettledPerSweep))
            settleTimeout(call, room);
        call.repo->pruneRooms(call.now - kOpenRoomSeconds, call.now - kDoneRoomSeconds);
    }

    Reply roomReply(const Room& room)
    {
        return Reply::ready(std::make_shared<const std::string>(views::roomAnswer(room)));
    }

    // nullopt comes with refusal filled in, both for a malformed id and for an unknown room;
    // callers return refusal as it is.
    std::optional<Room> findRoomById(Call& call, std::string_view raw, Reply& refusal)
    {
        std::string error;
        const auto id = input::text(raw, kRoomRule, error);
        if (!id) {
            refusal = Reply::refuse(status::kBadRequest, error);
            return std::nullopt;
        }
        auto room = call.repo->room(*id);
        if (!room)
            refusal = Reply::refuse(status::kNotFound, "房间不存在");
        return room;
    }

    std::optional<Room> findRoomInBody(Call& call, Reply& refusal)
    {
        const auto it = call.body.find("id");
        if (it != call.body.end() && !it->is_null() && !it->is_string()) {
            refusal = Reply::refuse(status::kBadRequest, "房间号格式不对，应为文本");
            return std::nullopt;
        }
        // A missing or null id goes on as empty text, through the same rule as an id from the
        // query.
        return findRoomById(call,
            it == call.body.end() || it->is_null() ? std::string() : it->get<std::string>(),
            refusal);
    }

    // The body's "game"; a body without one asks for Gomoku, the first game rooms had.
    std::optional<RoomGame> gameInBody(const Call& call, Reply& refusal)
    {
        const auto it = call.body.find("game");
        if (it == call.body.end() || it->is_null())
            return RoomGame::Gomoku;
        // A value that is not text ends up as no game too, and gets the same refusal as an unknown
        // name.
        const auto game
            = it->is_string() ? roomrules::gameFromWire(it->get<std::string>()) : std::nullopt;
        if (!game)
            refusal = Reply::refuse(status::kBadRequest, "棋类只能是 gomoku、go 或 xiangqi");
        return game;
    }

    Reply create(Call& call)
    {
        Reply refusal;
        const auto game = gameInBody(call, refusal);
        if (!game)
            return refusal;
        const auto& me = call.acc;
        // Swept before counting, so rooms given up and games run out do not hold the member back.
        sweep(call);
        if (call.repo->openRoomsOf(me) >= rules::kMaxOpenRooms)
            return Reply::refuse(status::kConflict,
                "你已有 " + std::to_string(rules::kMaxOpenRooms) + " 个房间在等待对手，先用它们吧");
        // Both limits are needed. If kMaxOpenRooms were 3, a member with 2 rooms waiting would
        // pass the first check, but with 4 more in play would reach 6 and be refused here.
        if (call.repo->openRoomsOf(me) + call.repo->gamesInPlayOf(me) >= kMaxUnfinished)
            return Reply::refuse(status::kConflict,
                "你已有 " + std::to_string(kMaxUnfinished) + " 局对局未下完，先下完它们吧");
        Room room;
        room.host = me;
        room.game = *game;
        // Needs room.game, which decides the board it lays out.
        roomrules::setUp(room);
        room.movedAt = call.now;
        // A failed insert is taken as an id already in use, and another is drawn. Twenty tries
        // bound the loop should the table be crowded.
        for (int attempt = 0; attempt < 20; ++attempt) {
            room.id = crypto::randomDigits(kRoomIdDigits);
            if (call.repo->insertRoom(room))
                return roomReply(room);
        }
        return Reply::refuse(status::kInternal, "暂时无法创建房间，请稍后再试");
    }

    Reply join(Call& call)
    {
        Reply refusal;
        const auto game = gameInBody(call, refusal);
        if (!game)
            return refusal;
        sweep(call);
        auto room = findRoomInBody(call, refusal);
        if (!room)
            return refusal;
        if (room->game != *game)
            return Reply::refuse(status::kConflict,
                "这是" + std::string(roomrules::name(room->game)) + "房间，请从"
                    + std::string(roomrules::name(room->game)) + "的联机对战加入");
        const auto& me = call.acc;
        // Comes before the state checks, so a player can return to a game in play or finished, and
        // a host joining their own room does not become the guest.
        if (sideOf(*room, me))
            return roomReply(*room); // back in a room one already sits in
        if (room->state == RoomState::Playing)
            return Reply::refuse(status::kConflict, "房间已满");
        if (room->state == RoomState::Done)
            return Reply::refuse(status::kConflict, "这局已经结束了");
        // Only the total is checked, since the joined room goes straight into play and never
        // waits.
        if (call.repo->openRoomsOf(me) + call.repo->gamesInPlayOf(me) >= kMaxUnfinished)
            return Reply::refuse(status::kConflict,
                "你已有 " + std::to_string(kMaxUnfinished) + " 局对局未下完，先下完它们吧");
        room->guest = me;
        room->state = RoomState::Playing;
        room->movedAt = call.now; // the first move is due from now
        call.repo->saveRoom(*room);
        return roomReply(*room);
    }

    Reply state(Call& call)
    {
        Reply refusal;
        auto room = findRoomById(call, call.query("id"), refusal);
        if (!room)
            return refusal;
        // A poll runs as a read and cannot save the loss, so it asks to be run again in a write
        // transaction. That pass reads the room afresh: if someone else has settled it by then, it
        // is no longer Playing and the normal answer follows.
        if (outOfTime(call, *room)) {
            if (!call.writing)
                return Reply::inWriter(); // settled once, by the writer
            settleTimeout(call, *room);
            return roomReply(*room);
        }
        // Only the two players keep a room alive; others may look at it without delaying its
        // removal.
        if (sideOf(*room, call.acc))
            call.service.roomSightings.seen(room->id, call.now);
        auto& kept = call.service.roomAnswers;
        {
            std::lock_guard lock(kept.mutex);
            // The kept answer is used only if the room it was built from equals the one just read.
            // So nothing has to clear it after a move: the next poll sees the difference and
            // replaces it.
            if (auto it = kept.byId.find(room->id);
                it != kept.byId.end() && it->second.first == *room)
                return Reply::ready(it->second.second);
        }
        auto answer = std::make_shared<const std::string>(views::roomAnswer(*room));
        std::lock_guard lock(kept.mutex);
        // Emptied as a whole once full; the rooms still being polled fill it again.
        if (kept.byId.size() >= RoomAnswers::kMaxKept)
            kept.byId.clear();
        kept.byId.insert_or_assign(room->id, std::make_pair(*room, answer));
        return Reply::ready(answer);
    }

    // The room of the body, when the caller plays in it; else the refusal.
    std::optional<std::pair<Room, Side>> myRoom(Call& call, Reply& refusal)
    {
        auto room = findRoomInBody(call, refusal);
        if (!room)
            return std::nullopt;
        // The seat is checked before the state, so an outsider gets the same refusal whatever the
        // game is doing. What passes all the checks is a running game and the caller's side in it.
        const auto side = sideOf(*room, call.acc);
        if (!side) {
            refusal = Reply::refuse(status::kForbidden, "你不在这个房间里");
            return std::nullopt;
        }
        if (room->state == RoomState::Open) {
            refusal = Reply::refuse(status::kConflict, "对手还没加入");
            return std::nullopt;
        }
        if (room->state == RoomState::Done) {
            refusal = Reply::refuse(status::kConflict, "这局已经结束了");
            return std::nullopt;
        }
        return std::make_pair(std::move(*room), *side);
    }

    Reply move(Call& call)
    {
        Reply refusal;
        auto mine = myRoom(call, refusal);
        if (!mine)
            return refusal;
        // References into mine, so play and settleTimeout change the very room that is saved and
        // answered.
        auto& [room, side] = *mine;
        // Answered as a success, not a refusal: a refusal would undo the settlement just written.
        if (outOfTime(call, room)) {
            settleTimeout(call, room);
            return roomReply(room); // too late: the answer shows how it ended
        }
        if (room.turn != wire(side))
            return Reply::refuse(status::kConflict, "还没轮到你");
        if (const auto refused = roomrules::play(room, call.body))
            return Reply::refuse(refused->status, refused->text);
        // Restarts the clock for the opponent, and only once the rules have accepted the move.
        room.movedAt = call.now;
        call.repo->saveRoom(room);
        if (room.state == RoomState::Done)
            recordResult(call, room);
        return roomReply(room);
    }

    Reply resign(Call& call)
    {
        Reply refusal;
        auto mine = myRoom(call, refusal);
        if (!mine)
            return refusal;
        auto& [room, side] = *mine;
        // Time comes first: if the opponent's time has already run out, they lose, even though the
        // caller is the one resigning. Otherwise a player may resign whether or not it is their
        // turn.
        if (outOfTime(call, room)) {
            settleTimeout(call, room);
            return roomReply(room);
        }
        roomrules::concede(room, side, "resign");
        call.repo->saveRoom(room);
        recordResult(call, room);
        return roomReply(room);
    }

    Reply mine(Call& call)
    {
        auto list = nlohmann::json::array();
        for (const auto& room : call.repo->unfinishedRoomsOf(call.acc)) {
            // This read route cannot settle an overdue game, so it leaves it out of the list
            // rather than show it as still playable.
            if (!outOfTime(call, room))
                list.push_back(views::room(room));
        }
        return Reply::ok({ { "rooms", std::move(list) } });
    }

} // namespace

void addRoomRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "POST", "/api/rooms", Access::Member, Tx::Write, create });
    routes.push_back({ "POST", "/api/rooms/join", Access::Member, Tx::Write, join });
    routes.push_back({ "GET", "/api/rooms/state", Access::Member, Tx::Read, state });
    routes.push_back({ "GET", "/api/rooms/mine", Access::Member, Tx::Read, mine });
    routes.push_back({ "POST", "/api/rooms/move", Access::Member, Tx::Write, move });
    routes.push_back({ "POST", "/api/rooms/resign", Access::Member, Tx::Write, resign });
}

} // namespace xw

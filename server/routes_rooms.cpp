#include "crypto.h"
#include "input.h"
#include "routes.h"
#include "views.h"

#include <games/gomokugame.h>

namespace xw {

namespace {

    const input::TextRule kRoomRule { "房间号", 16, input::Shape::Name };
    constexpr int kRoomIdDigits = 8; // the client shows the first 8 characters: the whole id
    // A room nobody joined in half an hour is given up; a finished one stays an hour so both
    // players see the result, then goes (ids are only 8 digits, the table must not fill).
    constexpr std::int64_t kOpenRoomSeconds = 30 * 60;
    constexpr std::int64_t kDoneRoomSeconds = 60 * 60;

    // A sweep reads the whole table, so it runs at most once a minute, not on every join.
    constexpr std::int64_t kPruneEverySeconds = 60;

    void pruneRooms(Call& call)
    {
        auto& due = call.service.roomsPruneDue;
        auto at = due.load();
        if (call.now < at || !due.compare_exchange_strong(at, call.now + kPruneEverySeconds))
            return;
        call.repo->pruneRooms(call.now - kOpenRoomSeconds, call.now - kDoneRoomSeconds);
    }

    Reply roomReply(const Room& room)
    {
        return Reply::ready(std::make_shared<const std::string>(views::roomAnswer(room)));
    }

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

    std::optional<Room> findRoomInBody(Call& call, const nlohmann::json& body, Reply& refusal)
    {
        const auto it = body.find("id");
        if (it != body.end() && !it->is_null() && !it->is_string()) {
            refusal = Reply::refuse(status::kBadRequest, "房间号格式不对，应为文本");
            return std::nullopt;
        }
        return findRoomById(call,
            it == body.end() || it->is_null() ? std::string() : it->get<std::string>(), refusal);
    }

    Reply create(Call& call)
    {
        const auto& me = call.acc;
        pruneRooms(call);
        if (call.repo->openRoomsOf(me) >= rules::kMaxOpenRooms)
            return Reply::refuse(status::kConflict,
                "你已有 " + std::to_string(rules::kMaxOpenRooms) + " 个房间在等待对手，先用它们吧");
        Room room;
        room.host = me;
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
        pruneRooms(call);
        auto room = findRoomInBody(call, call.body, refusal);
        if (!room)
            return refusal;
        const auto& me = call.acc;
        if (room->host == me || room->guest == me)
            return roomReply(*room); // back in a room one already sits in
        if (room->state == "playing")
            return Reply::refuse(status::kConflict, "房间已满");
        if (room->state == "done")
            return Reply::refuse(status::kConflict, "这局已经结束了");
        room->guest = me;
        room->state = "playing";
        room->turn = 1;
        call.repo->saveRoom(*room);
        return roomReply(*room);
    }

    Reply state(Call& call)
    {
        Reply refusal;
        const auto room = findRoomById(call, call.query("id"), refusal);
        if (!room)
            return refusal;
        auto& kept = call.service.roomAnswers;
        {
            std::lock_guard lock(kept.mutex);
            if (auto it = kept.byId.find(room->id);
                it != kept.byId.end() && it->second.first == *room)
                return Reply::ready(it->second.second);
        }
        auto answer = std::make_shared<const std::string>(views::roomAnswer(*room));
        std::lock_guard lock(kept.mutex);
        if (kept.byId.size() >= RoomAnswers::kMaxKept)
            kept.byId.clear();
        kept.byId.insert_or_assign(room->id, std::make_pair(*room, answer));
        return Reply::ready(answer);
    }

    void finishGame(Call& call, const Room& room)
    {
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
        if (const auto season = repo.currentSeason(); season && season->status != "已结束")
            repo.addSeasonPoints(season->id, winner, rules::kWinSeasonPoints);
    }

    Reply move(Call& call)
    {
        Reply refusal;
        auto room = findRoomInBody(call, call.body, refusal);
        if (!room)
            return refusal;
        std::string error;
        const auto x = input::integerField(call.body, "x", "横坐标", 0, GomokuAI::kSize - 1, error);
        const auto y = x
            ? input::integerField(call.body, "y", "纵坐标", 0, GomokuAI::kSize - 1, error)
            : std::nullopt;
        if (!x || !y)
            return Reply::refuse(status::kBadRequest, error);
        const auto& me = call.acc;
        const int color = me == room->host ? 1 : (me == room->guest ? 2 : 0);
        if (color == 0)
            return Reply::refuse(status::kForbidden, "你不在这个房间里");
        if (room->state == "open")
            return Reply::refuse(status::kConflict, "对手还没加入");
        if (room->state == "done")
            return Reply::refuse(status::kConflict, "这局已经结束了");
        if (room->turn != color)
            return Reply::refuse(status::kConflict, "还没轮到你");
        const int index = static_cast<int>(*y * GomokuAI::kSize + *x);
        // The room keeps the board and the turn; the rules value judges the stone.
        GomokuGame game = GomokuGame::resume(room->board, *sideFromWire(room->turn));
        if (!game.play(Point(index)))
            return Reply::refuse(status::kConflict, "这里已经有棋子了");
        room->board = game.board();
        room->moves += 1;
        room->lastMove = index;
        room->turn = wire(game.turn());
        if (game.over()) {
            room->state = "done";
            room->winner = game.winner() ? wire(*game.winner()) : 0;
        }
        call.repo->saveRoom(*room);
        if (room->state == "done")
            finishGame(call, *room);
        return roomReply(*room);
    }

} // namespace

void addRoomRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "POST", "/api/rooms", Access::Member, Tx::Write, create });
    routes.push_back({ "POST", "/api/rooms/join", Access::Member, Tx::Write, join });
    routes.push_back({ "GET", "/api/rooms/state", Access::Member, Tx::Read, state });
    routes.push_back({ "POST", "/api/rooms/move", Access::Member, Tx::Write, move });
}

} // namespace xw

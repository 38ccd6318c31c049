/*
 * Translates a room between the backend's JSON and the client's types. Room::fromJson reads the
 * single fields, maps the state, game and reason words to enums through the FromWire functions,
 * and copies the board up to a fixed limit. The stored board may be shorter than the game needs,
 * so cells() cuts or pads it to the size a caller asks for.
 */
#include "room.h"

#include "wire.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Api {

RoomState roomStateFromWire(const QString& state)
{
    if (state == "open"_L1)
        return RoomState::Open;
    if (state == "playing"_L1)
        return RoomState::Playing;
    if (state == "done"_L1)
        return RoomState::Done;
    return RoomState::Unknown;
}

RoomGame roomGameFromWire(const QString& game)
{
    // A missing "game" key arrives as empty text, so it counts as Gomoku rather than Unknown.
    if (game.isEmpty() || game == "gomoku"_L1)
        return RoomGame::Gomoku;
    if (game == "go"_L1)
        return RoomGame::Go;
    if (game == "xiangqi"_L1)
        return RoomGame::Xiangqi;
    return RoomGame::Unknown;
}

QString wire(RoomGame game)
{
    switch (game) {
    case RoomGame::Go:
        return u"go"_s;
    case RoomGame::Xiangqi:
        return u"xiangqi"_s;
    case RoomGame::Gomoku:
    // Unknown is written as "gomoku" too, so the mapping does not round-trip: "chess" reads as
    // Unknown and goes back out as "gomoku".
    case RoomGame::Unknown:
        break;
    }
    return u"gomoku"_s;
}

RoomEnd roomEndFromWire(const QString& reason)
{
    static const std::pair<QLatin1StringView, RoomEnd> known[] = {
        { "five"_L1, RoomEnd::Five },
        { "full"_L1, RoomEnd::Full },
        { "count"_L1, RoomEnd::Count },
        { "mate"_L1, RoomEnd::Mate },
        { "resign"_L1, RoomEnd::Resign },
        { "timeout"_L1, RoomEnd::Timeout },
    };
    // Matching is exact, and a room still in play has no matching reason, so it falls through to
    // None.
    for (const auto& [text, end] : known) {
        if (reason == text)
            return end;
    }
    return RoomEnd::None;
}

Room Room::fromJson(const QJsonObject& room)
{
    Room result;
    result.id = string(room, u"id"_s);
    result.host = string(room, u"host"_s);
    result.game = roomGameFromWire(string(room, u"game"_s));
    result.state = roomStateFromWire(string(room, u"state"_s));
    result.turn = integer(room, u"turn"_s);
    result.winner = integer(room, u"winner"_s);
    result.end = roomEndFromWire(string(room, u"reason"_s));
    result.moves = integer(room, u"moves"_s);
    // A missing point is no point, not point 0.
    const auto point
        = [&](const QString& key) { return room.value(key).isDouble() ? integer(room, key) : -1; };
    result.lastMove = point(u"lastMove"_s);
    result.lastFrom = point(u"lastFrom"_s);
    result.passes = integer(room, u"passes"_s);
    // A missing object becomes an empty one, which leaves both counts at 0.
    const QJsonObject captures = room.value("captures"_L1).toObject();
    result.blackCaptures = integer(captures, u"black"_s);
    result.whiteCaptures = integer(captures, u"white"_s);
    // Tells a counted 0 to 0 apart from a room without a score.
    result.counted = room.value("score"_L1).isObject();
    const QJsonObject score = room.value("score"_L1).toObject();
    result.blackScore = integer(score, u"black"_s);
    result.whiteScore = integer(score, u"white"_s);
    const QJsonValue board = room.value("board"_L1);
    if (!board.isArray())
        return result;
    const QJsonArray cells = board.toArray();
    // Limits the copy whatever the answer's length: 400 entries give 361.
    const qsizetype usable = std::min(cells.size(), kMaxCells);
    result.board.reserve(usable);
    for (qsizetype i = 0; i < usable; ++i) {
        const QJsonValue cell = cells.at(i);
        // Numbers go through the same coercion as every integer the client reads.
        result.board.append(
            cell.isDouble() ? integer(QJsonObject { { "v"_L1, cell } }, u"v"_s) : 0);
    }
    return result;
}

QList<qint64> Room::cells(qsizetype count) const
{
    // first() must not be asked for more than the list holds, hence the min. With 3 stored points
    // and a count of 5, the 3 are kept and resize() adds two zeros; count must not be negative.
    QList<qint64> result = board.first(std::min(board.size(), count));
    result.resize(count, 0);
    return result;
}

} // namespace Api

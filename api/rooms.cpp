// The room calls: create, join, follow, move, resign, and the rooms a member comes back to.
#include "api.h"
#include "wire.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    const QString get = u"GET"_s;
    const QString post = u"POST"_s;

    // Adapts a room callback to the general one. There are three outcomes: the error text
    // unchanged, a room, or success without a room. The wrapper itself is never empty, so
    // request() cannot notice a missing callback and the check has to be made inside.
    Completion toRoom(RoomCompletion completion)
    {
        return [completion = std::move(completion)](Result<QJsonObject> result) {
            if (!completion)
                return;
            if (!result) {
                completion(RoomResult::failure(result.error()));
                return;
            }
            // An answer without a "room" object is still a success, so callers must test the
            // optional before using the room.
            const QJsonValue room = result->value("room"_L1);
            completion(
                room.isObject() ? std::optional(Room::fromJson(room.toObject())) : std::nullopt);
        };
    }

    void send(QObject* receiver, const QString& path, std::optional<QJsonObject> body,
        RoomCompletion completion)
    {
        // If the base address is unusable, request() runs the completion before it returns;
        // otherwise it runs later from the event loop, and only while the receiver still exists.
        request(receiver, post, path, std::move(body), toRoom(std::move(completion)));
    }

} // namespace

void roomState(QObject* receiver, const QString& id, RoomCompletion completion)
{
    // request() joins the path as it stands, so an id containing "&" or "#" would change the query
    // if it were not encoded here.
    request(receiver, get, "/api/rooms/state?id="_L1 + percentEncode(id), std::nullopt,
        toRoom(std::move(completion)));
}

void roomMove(QObject* receiver, const QString& id, qint64 x, qint64 y, RoomCompletion completion)
{
    // Three calls share this path and differ only in their keys: "x" and "y" here, "pass" for a
    // pass, "from" and "to" for moving a piece. Coordinates are sent without a range check.
    send(receiver, u"/api/rooms/move"_s,
        QJsonObject { { "id"_L1, id }, { "x"_L1, QJsonValue(x) }, { "y"_L1, QJsonValue(y) } },
        std::move(completion));
}

void roomPass(QObject* receiver, const QString& id, RoomCompletion completion)
{
    send(receiver, u"/api/rooms/move"_s, QJsonObject { { "id"_L1, id }, { "pass"_L1, true } },
        std::move(completion));
}

void roomMoveFrom(
    QObject* receiver, const QString& id, qint64 from, qint64 to, RoomCompletion completion)
{
    // Each end is a single number, not an x and y pair.
    send(receiver, u"/api/rooms/move"_s,
        QJsonObject {
            { "id"_L1, id }, { "from"_L1, QJsonValue(from) }, { "to"_L1, QJsonValue(to) } },
        std::move(completion));
}

void roomResign(QObject* receiver, const QString& id, RoomCompletion completion)
{
    send(receiver, u"/api/rooms/resign"_s, QJsonObject { { "id"_L1, id } }, std::move(completion));
}

void roomCreate(QObject* receiver, RoomCompletion completion)
{
    // With no body at all, the POST goes out with an empty payload, not with "{}".
    send(receiver, u"/api/rooms"_s, std::nullopt, std::move(completion));
}

void roomCreate(QObject* receiver, RoomGame game, RoomCompletion completion)
{
    // Gomoku is sent without a "game" key, by way of the shorter overload. Unknown does not take
    // this branch and sends "gomoku" explicitly, because that is what wire() gives for it.
    if (game == RoomGame::Gomoku)
        return roomCreate(receiver, std::move(completion));
    send(receiver, u"/api/rooms"_s, QJsonObject { { "game"_L1, wire(game) } },
        std::move(completion));
}

void roomJoin(QObject* receiver, const QString& id, RoomCompletion completion)
{
    send(receiver, u"/api/rooms/join"_s, QJsonObject { { "id"_L1, id } }, std::move(completion));
}

void roomJoin(QObject* receiver, const QString& id, RoomGame game, RoomCompletion completion)
{
    // As with creating, Gomoku sends the id alone.
    if (game == RoomGame::Gomoku)
        return roomJoin(receiver, id, std::move(completion));
    send(receiver, u"/api/rooms/join"_s, QJsonObject { { "id"_L1, id }, { "game"_L1, wire(game) } },
        std::move(completion));
}

void roomsMine(QObject* receiver, std::function<void(Result<QList<Room>>)> completion)
{
    // This answer holds a list under "rooms", so toRoom does not fit and the empty-callback check
    // is repeated here.
    request(receiver, get, u"/api/rooms/mine"_s, std::nullopt,
        [completion = std::move(completion)](Result<QJsonObject> result) {
            if (!completion)
                return;
            if (!result)
                return completion(Result<QList<Room>>::failure(result.error()));
            // When the loop finds nothing, the empty list is still delivered as a success; a
            // failure has already returned above.
            QList<Room> rooms;
            for (const QJsonObject& room : array(*result, u"rooms"_s))
                rooms.append(Room::fromJson(room));
            completion(rooms);
        });
}

} // namespace Api

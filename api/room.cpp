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

Room Room::fromJson(const QJsonObject& room)
{
    Room result;
    result.id = string(room, u"id"_s);
    result.host = string(room, u"host"_s);
    result.state = roomStateFromWire(string(room, u"state"_s));
    result.turn = integer(room, u"turn"_s);
    result.winner = integer(room, u"winner"_s);
    const QJsonValue board = room.value("board"_L1);
    if (!board.isArray())
        return result;
    const QJsonArray cells = board.toArray();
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
    QList<qint64> result = board.first(std::min(board.size(), count));
    result.resize(count, 0);
    return result;
}

} // namespace Api

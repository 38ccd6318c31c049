/*
 * Fills a default snapshot key by key, so whatever cannot be read keeps its empty or zero value.
 */
#include "roomsnapshot.h"

#include <api/api.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

RoomSnapshot RoomSnapshot::fromJson(const QJsonObject& room)
{
    RoomSnapshot snapshot;
    snapshot.id = Api::string(room, u"id"_s);
    snapshot.host = Api::string(room, u"host"_s);
    snapshot.state = Api::string(room, u"state"_s);
    snapshot.turn = Api::integer(room, u"turn"_s);
    snapshot.winner = Api::integer(room, u"winner"_s);
    const QJsonValue board = room.value("board"_L1);
    // The texts and numbers read so far are still returned, with an all-zero board.
    if (!board.isArray())
        return snapshot;
    const QJsonArray cells = board.toArray();
    // Bounded by both sizes, so a long list cannot write past the fixed array.
    const qsizetype usable = std::min<qsizetype>(cells.size(), GomokuAI::kCells);
    for (qsizetype i = 0; i < usable; ++i) {
        const QJsonValue cell = cells.at(i);
        // Numbers go through the same coercion as every integer the client reads.
        snapshot.board[static_cast<std::size_t>(i)]
            = cell.isDouble() ? Api::integer(QJsonObject { { "v"_L1, cell } }, u"v"_s) : 0;
    }
    return snapshot;
}

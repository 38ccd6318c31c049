#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Api {

enum class RoomState {
    Open, // waiting for the second player
    Playing,
    Done,
    Unknown, // a state this client does not know
};

// The room as the backend last described it, read leniently: a missing or unusable key
// reads as empty text or 0.
struct Room {
    // The largest board of any game; entries past it are ignored.
    static constexpr qsizetype kMaxCells = 19 * 19;

    QString id;
    QString host; // plays black
    RoomState state = RoomState::Unknown;
    qint64 turn = 0;
    qint64 winner = 0; // 0 for none (a draw once done)
    // As sent, row-major; an entry that is not a number is an empty point (0).
    QList<qint64> board;

    static Room fromJson(const QJsonObject& room);
    // The first `count` points; a shorter board leaves the rest empty.
    QList<qint64> cells(qsizetype count) const;
};

RoomState roomStateFromWire(const QString& state);

} // namespace Api

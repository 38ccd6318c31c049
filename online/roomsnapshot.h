#pragma once

#include <games/gomokuai.h>

#include <QJsonObject>
#include <QString>

// The online room as the backend last described it, read leniently: a missing or unusable
// key reads as empty text or 0, and the board as far as it is usable (entries that are not
// numbers are empty points, entries past the 225th are ignored, a short list leaves the
// rest empty).
struct RoomSnapshot {
    QString id;
    QString host; // plays black
    QString state; // "open", "playing", "done", or something this client does not know
    qint64 turn = 0;
    qint64 winner = 0;
    GomokuAI::Board board {};

    static RoomSnapshot fromJson(const QJsonObject& room);
};

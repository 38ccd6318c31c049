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

// The games a room holds; "gomoku" when a room does not say.
enum class RoomGame { Gomoku, Go, Xiangqi, Unknown };

// How a finished game ended.
enum class RoomEnd {
    None, // still going, or a reason this client does not know
    Five, // five in a row
    Full, // a full Gomoku board: a draw
    Count, // Go: two passes and the area count
    Mate, // Xiangqi: the side to move had no move left
    Resign,
    Timeout, // the side to move let the time run out
};

// The room as the backend last described it, read leniently: a missing or unusable key
// reads as empty text or 0.
struct Room {
    // The largest board of any game; entries past it are ignored.
    static constexpr qsizetype kMaxCells = 19 * 19;

    QString id;
    QString host; // plays black
    RoomGame game = RoomGame::Gomoku;
    RoomState state = RoomState::Unknown;
    qint64 turn = 0;
    qint64 winner = 0; // 0 for none (a draw once done)
    RoomEnd end = RoomEnd::None;
    // Moves made, passes included: an answer with fewer describes an older moment.
    qint64 moves = 0;
    qint64 lastMove = -1; // the point last played (Xiangqi: its destination), -1 for none
    qint64 lastFrom = -1; // Xiangqi: where the last move came from
    // Go: passes in a row, stones each side has taken, and the area count once counted.
    qint64 passes = 0;
    qint64 blackCaptures = 0;
    qint64 whiteCaptures = 0;
    bool counted = false;
    qint64 blackScore = 0;
    qint64 whiteScore = 0;
    // As sent, row-major; an entry that is not a number is an empty point (0).
    QList<qint64> board;

    static Room fromJson(const QJsonObject& room);
    // The first `count` points; a shorter board leaves the rest empty.
    QList<qint64> cells(qsizetype count) const;
};

RoomState roomStateFromWire(const QString& state);
RoomGame roomGameFromWire(const QString& game);
QString wire(RoomGame game);
RoomEnd roomEndFromWire(const QString& reason);

} // namespace Api

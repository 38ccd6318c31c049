/*
 * Stores game rooms, and beside them the admin log and the key-value pairs of meta. A Room goes to
 * the database as plain columns, with its board as text and its game and state as the words of
 * roomrules, and readRoom() turns a row back into a Room. Three times drive the queries: moved_at
 * tells whether a game is still in play, seen_at when a room may be pruned, and created_at the
 * order of a member's list.
 */
#include "repository.h"

#include "roomrules.h"

namespace xw {

namespace {

    // One character a point: the stones and piece codes 0-14 as 0-9, a-e.
    constexpr std::string_view kCellChars = "0123456789abcde";

    // Writes the board in point order, so a point's index is also its place in the text. A code
    // outside 0-14 becomes '0', an empty point; a negative one would turn into a huge unsigned
    // value and fail the same test.
    std::string boardText(const std::vector<Cell>& board)
    {
        std::string out(board.size(), '0');
        for (std::size_t i = 0; i < board.size(); ++i) {
            const auto code = static_cast<std::size_t>(board[i]);
            out[i] = code < kCellChars.size() ? kCellChars[code] : '0';
        }
        return out;
    }

    // The inverse of boardText(): 'e' gives 14 again. The board gets the length of the text, so an
    // empty text gives an empty board, and an unknown character gives 0.
    std::vector<Cell> parseBoard(const std::string& text)
    {
        std::vector<Cell> board(text.size(), 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto at = kCellChars.find(text[i]);
            board[i] = static_cast<Cell>(at == std::string_view::npos ? 0 : at);
        }
        return board;
    }

    constexpr const char* kRoomColumns
        = "id, host, guest, game, state, turn, winner, reason, board, moves, last_move, last_from, "
          "history, passes, black_captures, white_captures, black_score, white_score, moved_at";

    // Reads by position and so depends on the order in kRoomColumns. An unknown game word falls
    // back to Gomoku, and an unknown state word to Done, which keeps such a room from being taken
    // for a running game.
    Room readRoom(Statement& s)
    {
        Room r;
        r.id = s.text(0);
        r.host = s.text(1);
        r.guest = s.text(2);
        r.game = roomrules::gameFromWire(s.text(3)).value_or(RoomGame::Gomoku);
        r.state = roomrules::stateFromWire(s.text(4)).value_or(RoomState::Done);
        r.turn = static_cast<int>(s.integer(5));
        r.winner = static_cast<int>(s.integer(6));
        r.reason = s.text(7);
        r.board = parseBoard(s.text(8));
        r.moves = static_cast<int>(s.integer(9));
        r.lastMove = static_cast<int>(s.integer(10));
        r.lastFrom = static_cast<int>(s.integer(11));
        r.history = s.text(12);
        r.passes = static_cast<int>(s.integer(13));
        r.blackCaptures = static_cast<int>(s.integer(14));
        r.whiteCaptures = static_cast<int>(s.integer(15));
        r.blackScore = static_cast<int>(s.integer(16));
        r.whiteScore = static_cast<int>(s.integer(17));
        r.movedAt = s.integer(18);
        return r;
    }

    std::vector<Room> readRooms(Statement& s)
    {
        std::vector<Room> out;
        while (s.step())
            out.push_back(readRoom(s));
        return out;
    }

} // namespace

// Returns false when a row in the way, such as one with the same id, made ON CONFLICT skip the
// insert; the caller can then try another id. Columns not named here, such as history and the
// captures, start from the table's defaults.
bool Repository::insertRoom(const Room& room)
{
    m_c.prepare("INSERT INTO rooms(id, host, guest, game, state, turn, winner, board, moves, "
                "last_move, created_at, updated_at, moved_at, seen_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING")
        .with(room.id, room.host, room.guest, std::string(roomrules::wire(room.game)),
            std::string(roomrules::wire(room.state)), room.turn, room.winner, boardText(room.board),
            room.moves, room.lastMove, m_now, m_now, room.movedAt, m_now)
        .run();
    return m_c.changes() == 1;
}

std::optional<Room> Repository::room(const std::string& id)
{
    auto s = m_c.prepare(std::string("SELECT ") + kRoomColumns + " FROM rooms WHERE id = ?");
    s.with(id);
    if (!s.step())
        return std::nullopt;
    return readRoom(s);
}

// Host and game are not written, since they are fixed when the room is inserted. The rest is
// replaced as a whole, so the Room passed in must come from the current row or newer moves are
// lost.
void Repository::saveRoom(const Room& room)
{
    // Saved by a member's move, join or resignation: the room has been asked for just now.
    m_c.prepare("UPDATE rooms SET guest = ?, state = ?, turn = ?, winner = ?, reason = ?, "
                "board = ?, moves = ?, last_move = ?, last_from = ?, history = ?, passes = ?, "
                "black_captures = ?, white_captures = ?, black_score = ?, white_score = ?, "
                "moved_at = ?, updated_at = ?, seen_at = ? WHERE id = ?")
        .with(room.guest, std::string(roomrules::wire(room.state)), room.turn, room.winner,
            room.reason, boardText(room.board), room.moves, room.lastMove, room.lastFrom,
            room.history, room.passes, room.blackCaptures, room.whiteCaptures, room.blackScore,
            room.whiteScore, room.movedAt, m_now, m_now, room.id)
        .run();
}

// The time only moves forward: with 120 stored, a call with 100 changes nothing.
void Repository::seeRoom(const std::string& id, std::int64_t at)
{
    m_c.prepare("UPDATE rooms SET seen_at = ?1 WHERE id = ?2 AND seen_at < ?1").with(at, id).run();
}

// Rooms in state 'playing' are left alone however old they are; they must reach 'done' before they
// can go. Returns the number deleted.
int Repository::pruneRooms(std::int64_t openBefore, std::int64_t doneBefore)
{
    m_c.prepare("DELETE FROM rooms WHERE (state = 'open' AND seen_at < ?) "
                "OR (state = 'done' AND seen_at < ?)")
        .with(openBefore, doneBefore)
        .run();
    return m_c.changes();
}

// Longest-waiting games come first, so a limited batch takes the oldest. The test is the exact
// complement of isPlaying() for the same cut-off: a game moved at 500 with cut-off 500 is still in
// play, not stalled.
std::vector<Room> Repository::stalledGames(std::int64_t movedBefore, int limit)
{
    auto s = m_c.prepare(std::string("SELECT ") + kRoomColumns
        + " FROM rooms WHERE state = 'playing' AND moved_at < ? ORDER BY moved_at LIMIT ?");
    s.with(movedBefore, limit);
    return readRooms(s);
}

int Repository::openRoomsOf(const std::string& acc)
{
    auto s = m_c.prepare("SELECT COUNT(*) FROM rooms WHERE host = ? AND state = 'open'");
    s.with(acc);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// Host and guest are counted apart and added, so a room with the same account on both sides would
// count twice. Time plays no part here, unlike in isPlaying().
int Repository::gamesInPlayOf(const std::string& acc)
{
    auto s = m_c.prepare("SELECT (SELECT COUNT(*) FROM rooms WHERE host = ?1 AND state = "
                         "'playing') + (SELECT COUNT(*) FROM rooms WHERE guest = ?1 AND state = "
                         "'playing')");
    s.with(acc);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// A host sees both open and running rooms, a guest only running ones. Newest come first, and id
// settles equal creation times so that the cut at 20 is stable.
std::vector<Room> Repository::unfinishedRoomsOf(const std::string& acc)
{
    auto s = m_c.prepare(std::string("SELECT ") + kRoomColumns
        + " FROM rooms WHERE (host = ?1 AND state IN ('open', 'playing')) OR (guest = ?1 AND "
          "state = 'playing') ORDER BY created_at DESC, id LIMIT 20");
    s.with(acc);
    return readRooms(s);
}

bool Repository::isPlaying(const std::string& acc, std::int64_t movedSince)
{
    // Two index look-ups (rooms_host, rooms_guest), not a scan of every room. A game nobody has
    // moved in for the timeout is over, whether or not it has been settled yet.
    auto s = m_c.prepare("SELECT 1 WHERE EXISTS (SELECT 1 FROM rooms WHERE host = ?1 AND state "
                         "= 'playing' AND moved_at >= ?2) OR EXISTS (SELECT 1 FROM rooms WHERE "
                         "guest = ?1 AND state = 'playing' AND moved_at >= ?2)");
    s.with(acc, movedSince);
    // The query yields one row or none, so whether there is a row is the answer.
    return s.step();
}

void Repository::log(const std::string& acc, const std::string& action, const std::string& text)
{
    m_c.prepare("INSERT INTO admin_log(acc, action, text, at) VALUES (?, ?, ?, ?)")
        .with(acc, action, text, m_now)
        .run();
}

std::vector<LogEntry> Repository::logs(int limit)
{
    auto s
        = m_c.prepare("SELECT id, acc, action, text, at FROM admin_log ORDER BY id DESC LIMIT ?");
    s.with(limit);
    std::vector<LogEntry> out;
    while (s.step())
        out.push_back({ s.integer(0), s.text(1), s.text(2), s.text(3), s.integer(4) });
    return out;
}

// Values in meta are text, hence the CAST. A missing key counts as version 0.
std::int64_t Repository::chatVersion()
{
    auto s = m_c.prepare("SELECT CAST(value AS BIGINT) FROM meta WHERE key = 'chat_version'");
    return s.step() ? s.integer(0) : 0;
}

std::optional<std::string> Repository::meta(const std::string& key)
{
    auto s = m_c.prepare("SELECT value FROM meta WHERE key = ?");
    s.with(key);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

void Repository::setMeta(const std::string& key, const std::string& value)
{
    m_c.prepare("INSERT INTO meta(key, value) VALUES (?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = ?2")
        .with(key, value)
        .run();
}

// Returns the first row only: "ok" for a sound SQLite file, otherwise the first problem found.
std::string Repository::quickCheck()
{
    // PostgreSQL checks its pages as it reads them; a query that answers is all there is to ask.
    auto s = m_c.prepare(m_c.pick("PRAGMA quick_check", "SELECT 'ok'"));
    return s.step() ? s.text(0) : std::string("no answer");
}

} // namespace xw

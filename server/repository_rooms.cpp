#include "repository.h"

namespace xw {

namespace {

    std::string boardText(const GomokuAI::Board& board)
    {
        std::string out(board.size(), '0');
        for (std::size_t i = 0; i < board.size(); ++i)
            out[i] = static_cast<char>('0' + board[i]);
        return out;
    }

    GomokuAI::Board parseBoard(const std::string& text)
    {
        GomokuAI::Board board {};
        for (std::size_t i = 0; i < board.size() && i < text.size(); ++i)
            board[i] = (text[i] == '1' || text[i] == '2') ? text[i] - '0' : 0;
        return board;
    }

} // namespace

bool Repository::insertRoom(const Room& room)
{
    m_c.prepare("INSERT INTO rooms(id, host, guest, state, turn, winner, board, moves, "
                "last_move, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT DO NOTHING")
        .with(room.id, room.host, room.guest, room.state, room.turn, room.winner,
            boardText(room.board), room.moves, room.lastMove, m_now, m_now)
        .run();
    return m_c.changes() == 1;
}

std::optional<Room> Repository::room(const std::string& id)
{
    auto s = m_c.prepare("SELECT id, host, guest, state, turn, winner, board, moves, last_move "
                         "FROM rooms WHERE id = ?");
    s.with(id);
    if (!s.step())
        return std::nullopt;
    Room r;
    r.id = s.text(0);
    r.host = s.text(1);
    r.guest = s.text(2);
    r.state = s.text(3);
    r.turn = static_cast<int>(s.integer(4));
    r.winner = static_cast<int>(s.integer(5));
    r.board = parseBoard(s.text(6));
    r.moves = static_cast<int>(s.integer(7));
    r.lastMove = static_cast<int>(s.integer(8));
    return r;
}

void Repository::saveRoom(const Room& room)
{
    m_c.prepare("UPDATE rooms SET guest = ?, state = ?, turn = ?, winner = ?, board = ?, "
                "moves = ?, last_move = ?, updated_at = ? WHERE id = ?")
        .with(room.guest, room.state, room.turn, room.winner, boardText(room.board), room.moves,
            room.lastMove, m_now, room.id)
        .run();
}

int Repository::pruneRooms(std::int64_t openBefore, std::int64_t doneBefore)
{
    m_c.prepare("DELETE FROM rooms WHERE (state = 'open' AND created_at < ?) "
                "OR (state = 'done' AND updated_at < ?)")
        .with(openBefore, doneBefore)
        .run();
    return m_c.changes();
}

int Repository::openRoomsOf(const std::string& acc)
{
    auto s = m_c.prepare("SELECT COUNT(*) FROM rooms WHERE host = ? AND state = 'open'");
    s.with(acc);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

bool Repository::isPlaying(const std::string& acc)
{
    // Two index look-ups (rooms_host, rooms_guest), not a scan of every room.
    auto s = m_c.prepare(
        "SELECT 1 WHERE EXISTS (SELECT 1 FROM rooms WHERE host = ?1 AND state = 'playing') "
        "OR EXISTS (SELECT 1 FROM rooms WHERE guest = ?1 AND state = 'playing')");
    s.with(acc);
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

std::string Repository::quickCheck()
{
    // PostgreSQL checks its pages as it reads them; a query that answers is all there is to ask.
    auto s = m_c.prepare(m_c.pick("PRAGMA quick_check", "SELECT 'ok'"));
    return s.step() ? s.text(0) : std::string("no answer");
}

} // namespace xw

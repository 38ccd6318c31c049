#include "schema.h"

namespace xw {

namespace schema {
    extern const std::string_view kFirstSqlite;
    extern const std::string_view kFirstPostgres;
}

std::string_view Migration::text(Engine engine) const
{
    return engine == Engine::Sqlite ? sqlite : postgres;
}

const std::vector<Migration>& migrations()
{
    // A step written once serves both engines; where their words differ, each has its own.
    const auto both = [](std::string_view text) { return Migration { text, text }; };
    static const std::vector<Migration> steps = {
        // 1: the first schema.
        { schema::kFirstSqlite, schema::kFirstPostgres },
        // 2: a version of the chat, so its answer can be kept until it changes (PostgreSQL had
        // it from the start).
        { R"sql(
INSERT INTO meta(key, value) VALUES ('chat_version', '0')
  ON CONFLICT(key) DO NOTHING;
CREATE TRIGGER chat_added AFTER INSERT ON chat BEGIN
  UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'chat_version';
END;
CREATE TRIGGER chat_removed AFTER DELETE ON chat BEGIN
  UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'chat_version';
END;
CREATE TRIGGER chat_edited AFTER UPDATE ON chat BEGIN
  UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'chat_version';
END;
CREATE TRIGGER chat_names AFTER UPDATE OF nick, title ON members BEGIN
  UPDATE meta SET value = CAST(value AS INTEGER) + 1 WHERE key = 'chat_version';
END;
)sql",
            "" },
        // 3: indexes that hold what the polls read, so each lookup reads one tree instead of an
        // index and then the table: every request of a member starts by finding its session,
        // and every new chat answer names the senders of its lines.
        both(R"sql(
CREATE INDEX sessions_token_account ON sessions(token_hash, expires_at, acc);
CREATE INDEX members_names ON members(acc, nick, title);
)sql"),
        // 4: login failures counted per account and client address, so nobody can lock a member
        // out by guessing from elsewhere; and the games a member plays as guest, found by index.
        both(R"sql(
DROP TABLE login_failures;
CREATE TABLE login_failures(
  acc TEXT NOT NULL,
  address TEXT NOT NULL,
  failures BIGINT NOT NULL,
  window_start BIGINT NOT NULL,
  locked_until BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (acc, address)
);
CREATE INDEX login_failures_window ON login_failures(window_start);
CREATE INDEX rooms_guest ON rooms(guest, state);
)sql"),
        // 5: rooms for every game. A room keeps its moves (Go replays them for the ko and the
        // count), how it ended, and when a move and a member's request were last seen: a game
        // nobody moves in ends on time, a room nobody asks for goes.
        both(R"sql(
ALTER TABLE rooms ADD COLUMN game TEXT NOT NULL DEFAULT 'gomoku';
ALTER TABLE rooms ADD COLUMN reason TEXT NOT NULL DEFAULT '';
ALTER TABLE rooms ADD COLUMN history TEXT NOT NULL DEFAULT '';
ALTER TABLE rooms ADD COLUMN last_from INTEGER NOT NULL DEFAULT -1;
ALTER TABLE rooms ADD COLUMN passes INTEGER NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN black_captures INTEGER NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN white_captures INTEGER NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN black_score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN white_score INTEGER NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN moved_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE rooms ADD COLUMN seen_at BIGINT NOT NULL DEFAULT 0;
UPDATE rooms SET moved_at = updated_at, seen_at = updated_at;
CREATE INDEX rooms_seen ON rooms(state, seen_at);
CREATE INDEX rooms_moved ON rooms(state, moved_at);
)sql"),
    };
    return steps;
}

} // namespace xw

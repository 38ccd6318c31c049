#include "schema.h"

namespace xw {

const std::vector<std::string_view>& sqliteMigrations()
{
    static const std::vector<std::string_view> steps = {
        // 1: the first schema. Every change of a balance is also written to the ledger, so the
        // sum of a member's ledger rows always equals the member's balance.
        R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE members(
  acc TEXT PRIMARY KEY,
  nick TEXT NOT NULL,
  pw_hash TEXT NOT NULL,
  is_admin INTEGER NOT NULL DEFAULT 0,
  coin INTEGER NOT NULL DEFAULT 0 CHECK (coin >= 0),
  fish INTEGER NOT NULL DEFAULT 0 CHECK (fish >= 0),
  title TEXT NOT NULL DEFAULT '',
  exp INTEGER NOT NULL DEFAULT 0,
  wins INTEGER NOT NULL DEFAULT 0,
  streak INTEGER NOT NULL DEFAULT 0,
  member_until INTEGER NOT NULL DEFAULT 0,
  signin_day INTEGER NOT NULL DEFAULT -1,
  created_at INTEGER NOT NULL
);
CREATE TABLE sessions(
  token_hash TEXT PRIMARY KEY,
  acc TEXT NOT NULL REFERENCES members(acc) ON DELETE CASCADE,
  device TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_acc ON sessions(acc);
CREATE TABLE login_failures(
  acc TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  window_start INTEGER NOT NULL,
  locked_until INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE ledger(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acc TEXT NOT NULL REFERENCES members(acc),
  coin_delta INTEGER NOT NULL,
  fish_delta INTEGER NOT NULL,
  reason TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX ledger_acc ON ledger(acc);
CREATE TABLE chat(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acc TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE TABLE board(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acc TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE TABLE direct_messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sender TEXT NOT NULL REFERENCES members(acc),
  recipient TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX direct_messages_pair ON direct_messages(sender, recipient, id);
CREATE TABLE friends(
  requester TEXT NOT NULL REFERENCES members(acc),
  target TEXT NOT NULL REFERENCES members(acc),
  accepted INTEGER NOT NULL DEFAULT 0,
  at INTEGER NOT NULL,
  PRIMARY KEY (requester, target)
);
CREATE TABLE shop_items(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  price INTEGER NOT NULL CHECK (price > 0),
  kind TEXT NOT NULL CHECK (kind IN ('title', 'item')),
  sort INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE inventory(
  acc TEXT NOT NULL REFERENCES members(acc),
  item_id TEXT NOT NULL REFERENCES shop_items(id),
  count INTEGER NOT NULL CHECK (count > 0),
  PRIMARY KEY (acc, item_id)
);
CREATE TABLE codes(
  code TEXT PRIMARY KEY,
  coin INTEGER NOT NULL CHECK (coin >= 0),
  days INTEGER NOT NULL CHECK (days >= 0),
  uses INTEGER NOT NULL CHECK (uses > 0),
  used INTEGER NOT NULL DEFAULT 0 CHECK (used <= uses),
  created_at INTEGER NOT NULL
);
CREATE TABLE redemptions(
  code TEXT NOT NULL REFERENCES codes(code),
  acc TEXT NOT NULL REFERENCES members(acc),
  at INTEGER NOT NULL,
  PRIMARY KEY (code, acc)
);
CREATE TABLE seasons(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  status TEXT NOT NULL,
  reward_coin INTEGER NOT NULL CHECK (reward_coin >= 0),
  created_at INTEGER NOT NULL
);
CREATE TABLE season_entries(
  season_id INTEGER NOT NULL REFERENCES seasons(id),
  acc TEXT NOT NULL REFERENCES members(acc),
  points INTEGER NOT NULL DEFAULT 0,
  claimed INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (season_id, acc)
);
CREATE TABLE rooms(
  id TEXT PRIMARY KEY,
  host TEXT NOT NULL REFERENCES members(acc),
  guest TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL CHECK (state IN ('open', 'playing', 'done')),
  turn INTEGER NOT NULL DEFAULT 1,
  winner INTEGER NOT NULL DEFAULT 0,
  board TEXT NOT NULL,
  moves INTEGER NOT NULL DEFAULT 0,
  last_move INTEGER NOT NULL DEFAULT -1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX rooms_host ON rooms(host, state);
CREATE TABLE admin_log(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  acc TEXT NOT NULL,
  action TEXT NOT NULL,
  text TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql",
        // 2: a version of the chat, so its answer can be kept until it changes.
        R"sql(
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
        // 3: indexes that hold what the polls read, so each lookup reads one tree instead of an
        // index and then the table: every request of a member starts by finding its session,
        // and every new chat answer names the senders of its lines.
        R"sql(
CREATE INDEX sessions_token_account ON sessions(token_hash, expires_at, acc);
CREATE INDEX members_names ON members(acc, nick, title);
)sql",
    };
    return steps;
}

const std::vector<std::string_view>& schemaMigrations(Engine engine)
{
    return engine == Engine::Sqlite ? sqliteMigrations() : postgresMigrations();
}

} // namespace xw

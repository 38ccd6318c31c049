// The first step of the schema in each engine's words. Released: never edit these texts.
#include "schema.h"

namespace xw::schema {

// The first schema. Every change of a balance is also written to the ledger, so the sum of a
// member's ledger rows always equals the member's balance.
extern const std::string_view kFirstSqlite = R"sql(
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
)sql";

// The same tables in PostgreSQL's words, with the chat version (a later step on SQLite) and
// the state that every instance must share: who is online and the per-member rate limits.
extern const std::string_view kFirstPostgres = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE members(
  acc TEXT PRIMARY KEY,
  nick TEXT NOT NULL,
  pw_hash TEXT NOT NULL,
  is_admin BIGINT NOT NULL DEFAULT 0,
  coin BIGINT NOT NULL DEFAULT 0 CHECK (coin >= 0),
  fish BIGINT NOT NULL DEFAULT 0 CHECK (fish >= 0),
  title TEXT NOT NULL DEFAULT '',
  exp BIGINT NOT NULL DEFAULT 0,
  wins BIGINT NOT NULL DEFAULT 0,
  streak BIGINT NOT NULL DEFAULT 0,
  member_until BIGINT NOT NULL DEFAULT 0,
  signin_day BIGINT NOT NULL DEFAULT -1,
  created_at BIGINT NOT NULL
);
CREATE TABLE sessions(
  token_hash TEXT PRIMARY KEY,
  acc TEXT NOT NULL REFERENCES members(acc) ON DELETE CASCADE,
  device TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX sessions_acc ON sessions(acc);
CREATE TABLE login_failures(
  acc TEXT PRIMARY KEY,
  failures BIGINT NOT NULL,
  window_start BIGINT NOT NULL,
  locked_until BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE ledger(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  acc TEXT NOT NULL REFERENCES members(acc),
  coin_delta BIGINT NOT NULL,
  fish_delta BIGINT NOT NULL,
  reason TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX ledger_acc ON ledger(acc);
CREATE TABLE chat(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  acc TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE TABLE board(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  acc TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE TABLE direct_messages(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  sender TEXT NOT NULL REFERENCES members(acc),
  recipient TEXT NOT NULL REFERENCES members(acc),
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX direct_messages_pair ON direct_messages(sender, recipient, id);
CREATE TABLE friends(
  requester TEXT NOT NULL REFERENCES members(acc),
  target TEXT NOT NULL REFERENCES members(acc),
  accepted BIGINT NOT NULL DEFAULT 0,
  at BIGINT NOT NULL,
  PRIMARY KEY (requester, target)
);
CREATE TABLE shop_items(
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  price BIGINT NOT NULL CHECK (price > 0),
  kind TEXT NOT NULL CHECK (kind IN ('title', 'item')),
  sort BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE inventory(
  acc TEXT NOT NULL REFERENCES members(acc),
  item_id TEXT NOT NULL REFERENCES shop_items(id),
  count BIGINT NOT NULL CHECK (count > 0),
  PRIMARY KEY (acc, item_id)
);
CREATE TABLE codes(
  code TEXT PRIMARY KEY,
  coin BIGINT NOT NULL CHECK (coin >= 0),
  days BIGINT NOT NULL CHECK (days >= 0),
  uses BIGINT NOT NULL CHECK (uses > 0),
  used BIGINT NOT NULL DEFAULT 0 CHECK (used <= uses),
  created_at BIGINT NOT NULL
);
CREATE TABLE redemptions(
  code TEXT NOT NULL REFERENCES codes(code),
  acc TEXT NOT NULL REFERENCES members(acc),
  at BIGINT NOT NULL,
  PRIMARY KEY (code, acc)
);
CREATE TABLE seasons(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  name TEXT NOT NULL,
  status TEXT NOT NULL,
  reward_coin BIGINT NOT NULL CHECK (reward_coin >= 0),
  created_at BIGINT NOT NULL
);
CREATE TABLE season_entries(
  season_id BIGINT NOT NULL REFERENCES seasons(id),
  acc TEXT NOT NULL REFERENCES members(acc),
  points BIGINT NOT NULL DEFAULT 0,
  claimed BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (season_id, acc)
);
CREATE TABLE rooms(
  id TEXT PRIMARY KEY,
  host TEXT NOT NULL REFERENCES members(acc),
  guest TEXT NOT NULL DEFAULT '',
  state TEXT NOT NULL CHECK (state IN ('open', 'playing', 'done')),
  turn BIGINT NOT NULL DEFAULT 1,
  winner BIGINT NOT NULL DEFAULT 0,
  board TEXT NOT NULL,
  moves BIGINT NOT NULL DEFAULT 0,
  last_move BIGINT NOT NULL DEFAULT -1,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX rooms_host ON rooms(host, state);
CREATE TABLE admin_log(
  id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  acc TEXT NOT NULL,
  action TEXT NOT NULL,
  text TEXT NOT NULL,
  at BIGINT NOT NULL
);

INSERT INTO meta(key, value) VALUES ('chat_version', '0');
CREATE FUNCTION chat_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE meta SET value = (CAST(value AS BIGINT) + 1)::text WHERE key = 'chat_version';
  RETURN NULL;
END $$;
CREATE TRIGGER chat_changed AFTER INSERT OR UPDATE OR DELETE ON chat
  FOR EACH STATEMENT EXECUTE FUNCTION chat_changed();
CREATE TRIGGER chat_names AFTER UPDATE OF nick, title ON members
  FOR EACH STATEMENT EXECUTE FUNCTION chat_changed();

CREATE TABLE presence(acc TEXT PRIMARY KEY, seen_at BIGINT NOT NULL);
CREATE INDEX presence_seen ON presence(seen_at);
CREATE TABLE rate_events(
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX rate_events_key ON rate_events(kind, key, at);
)sql";

} // namespace xw::schema

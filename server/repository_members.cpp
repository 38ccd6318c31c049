/*
 * Keeps accounts, balances, login sessions and failed-login counters in the database behind m_c.
 * Member rows pass through one shared column list and one reader, while the password hash is read
 * on its own and never enters a Member. Times are stamped and compared with m_now, not with a
 * clock read in each method. Coin and fish change through adjust(), which pairs the new balance
 * with a ledger row.
 */
#include "repository.h"

namespace xw {

namespace {

    // readMember() reads by position, so a column added or moved here has to be added or moved
    // there as well.
    constexpr std::string_view kMemberColumns
        = "acc, nick, title, is_admin, coin, fish, exp, wins, streak, member_until, signin_day";

    // `first` is the index of the acc column, for queries that select other columns ahead of it.
    // The statement must already stand on a row.
    Member readMember(const Statement& s, int first = 0)
    {
        Member m;
        m.acc = s.text(first);
        m.nick = s.text(first + 1);
        m.title = s.text(first + 2);
        m.admin = s.integer(first + 3) != 0;
        m.coin = s.integer(first + 4);
        m.fish = s.integer(first + 5);
        m.exp = s.integer(first + 6);
        m.wins = s.integer(first + 7);
        m.streak = s.integer(first + 8);
        m.memberUntil = s.integer(first + 9);
        m.signinDay = s.integer(first + 10);
        return m;
    }

} // namespace

// Admin outranks membership. The end time itself no longer counts: memberUntil 1000 gives "member"
// at 999 and "player" at 1000.
std::string Member::role(std::int64_t now) const
{
    if (admin)
        return "admin";
    return memberUntil > now ? "member" : "player";
}

std::optional<Member> Repository::member(const std::string& acc)
{
    static const std::string sql
        = "SELECT " + std::string(kMemberColumns) + " FROM members WHERE acc = ?";
    auto s = m_c.prepare(sql);
    s.with(acc);
    if (!s.step())
        return std::nullopt;
    return readMember(s);
}

std::optional<std::string> Repository::passwordHash(const std::string& acc)
{
    auto s = m_c.prepare("SELECT pw_hash FROM members WHERE acc = ?");
    s.with(acc);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

// The row has to exist before adjust() is called, because that is an UPDATE and would match
// nothing. Going through adjust() also puts the starting coins in the ledger.
void Repository::insertMember(
    const std::string& acc, const std::string& nick, const std::string& hash, bool admin)
{
    m_c.prepare(
           "INSERT INTO members(acc, nick, pw_hash, is_admin, created_at) VALUES (?, ?, ?, ?, ?)")
        .with(acc, nick, hash, admin, m_now)
        .run();
    adjust(acc, rules::kStartCoin, 0, "welcome");
}

void Repository::setPassword(const std::string& acc, const std::string& hash)
{
    m_c.prepare("UPDATE members SET pw_hash = ? WHERE acc = ?").with(hash, acc).run();
    // A new password ends every session that the old one opened.
    m_c.prepare("DELETE FROM sessions WHERE acc = ?").with(acc).run();
}

// Any `by` other than "coin" or "win" ranks by exp. The acc at the end of each ORDER BY keeps ties
// in a fixed order.
std::vector<Member> Repository::ranked(const std::string& by, int limit)
{
    // `by` picks one of three fixed statements; it never becomes part of the SQL text.
    static const std::string base = "SELECT " + std::string(kMemberColumns) + " FROM members ";
    static const std::string byCoin = base + "ORDER BY coin DESC, acc LIMIT ?";
    static const std::string byWin = base + "ORDER BY streak DESC, wins DESC, acc LIMIT ?";
    static const std::string byLevel = base + "ORDER BY exp DESC, acc LIMIT ?";
    auto s = m_c.prepare(by == "coin" ? byCoin : by == "win" ? byWin : byLevel);
    s.with(limit);
    std::vector<Member> out;
    while (s.step())
        out.push_back(readMember(s));
    return out;
}

void Repository::setTitle(const std::string& acc, const std::string& title)
{
    m_c.prepare("UPDATE members SET title = ? WHERE acc = ?").with(title, acc).run();
}

void Repository::setSigninDay(const std::string& acc, std::int64_t day)
{
    m_c.prepare("UPDATE members SET signin_day = ? WHERE acc = ?").with(day, acc).run();
}

// The database does the sum, so a Member read earlier cannot overwrite newer exp.
void Repository::addExp(const std::string& acc, std::int64_t exp)
{
    m_c.prepare("UPDATE members SET exp = exp + ? WHERE acc = ?").with(exp, acc).run();
}

// Only the sign of outcome matters. From a streak of 4, a positive outcome gives 5, zero leaves 4
// and a negative one gives 0. Only the first adds to wins and earns kWinExp; the other two earn
// kPlayExp.
void Repository::recordGame(const std::string& acc, int outcome)
{
    if (outcome > 0)
        m_c.prepare("UPDATE members SET wins = wins + 1, streak = streak + 1, exp = exp + ? "
                    "WHERE acc = ?")
            .with(rules::kWinExp, acc)
            .run();
    else
        m_c.prepare("UPDATE members SET streak = CASE WHEN ? < 0 THEN 0 ELSE streak END, "
                    "exp = exp + ? WHERE acc = ?")
            .with(outcome, rules::kPlayExp, acc)
            .run();
}

// The days are added to the later of now and the current end, so remaining time is kept and a
// lapsed membership loses none of the new days. With 3 days left, 30 more end 33 days from now; if
// it ended last week, 30 days from now.
void Repository::extendMembership(const std::string& acc, std::int64_t days)
{
    m_c.prepare("UPDATE members SET member_until = CASE WHEN member_until > ?1 THEN member_until "
                "ELSE ?1 END + ?2 WHERE acc = ?3")
        .with(m_now, days * 86400, acc)
        .run();
}

// Returns false and writes nothing if the account is unknown or either balance would leave the
// range 0 to kBalanceCap. Both deltas stand or fall together: with 30 coins and 5 fish, -50 coins
// and +1 fish changes neither, since 30 - 50 is -20.
bool Repository::adjust(const std::string& acc, std::int64_t coinDelta, std::int64_t fishDelta,
    const std::string& reason)
{
    // The bounds are checked inside the UPDATE, so two requests can never both spend the same
    // coin even if they raced (the writer lock serialises them anyway).
    m_c.prepare("UPDATE members SET coin = coin + ?1, fish = fish + ?2 WHERE acc = ?3 "
                "AND coin + ?1 BETWEEN 0 AND ?4 AND fish + ?2 BETWEEN 0 AND ?4")
        .with(coinDelta, fishDelta, acc, rules::kBalanceCap)
        .run();
    // Read before the ledger INSERT, which would replace the count. A refused change therefore
    // leaves no ledger row.
    if (m_c.changes() != 1)
        return false;
    m_c.prepare(
           "INSERT INTO ledger(acc, coin_delta, fish_delta, reason, at) VALUES (?, ?, ?, ?, ?)")
        .with(acc, coinDelta, fishDelta, reason, m_now)
        .run();
    return true;
}

// The new session goes in before the trim, so it is counted among the 20. Sessions with the same
// created_at are ordered by rowid or seq, so the later insert still ranks as newer.
void Repository::insertSession(
    const std::string& digest, const std::string& acc, const std::string& device)
{
    m_c.prepare("DELETE FROM sessions WHERE expires_at <= ?").with(m_now).run();
    m_c.prepare("INSERT INTO sessions(token_hash, acc, device, created_at, expires_at) "
                "VALUES (?, ?, ?, ?, ?)")
        .with(digest, acc, device, m_now, m_now + rules::kSessionSeconds)
        .run();
    // A member keeps at most the 20 newest sessions (devices); older ones end.
    m_c.prepare(m_c.pick("DELETE FROM sessions WHERE acc = ?1 AND token_hash NOT IN (SELECT "
                         "token_hash FROM sessions WHERE acc = ?1 ORDER BY created_at DESC, "
                         "rowid DESC LIMIT 20)",
                    "DELETE FROM sessions WHERE acc = ?1 AND token_hash NOT IN (SELECT "
                    "token_hash FROM sessions WHERE acc = ?1 ORDER BY created_at DESC, "
                    "seq DESC LIMIT 20)"))
        .with(acc)
        .run();
}

std::optional<std::string> Repository::sessionAccount(const std::string& digest)
{
    // Every request of a member asks this first, so it reads one index and nothing else.
    // SQLite would pick the key's own index and then read the table; it is told which to use.
    auto s = m_c.prepare(m_c.pick("SELECT acc FROM sessions INDEXED BY sessions_token_account "
                                  "WHERE token_hash = ? AND expires_at > ?",
        "SELECT acc FROM sessions WHERE token_hash = ? AND expires_at > ?"));
    // The expiry test is strict, the counterpart of the `<=` in insertSession(): a session is over
    // at expires_at itself, even while its row remains.
    s.with(digest, m_now);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

void Repository::endSession(const std::string& digest)
{
    m_c.prepare("DELETE FROM sessions WHERE token_hash = ?").with(digest).run();
}

// Deletes expired rows too but returns only the live ones, so they are counted before the DELETE:
// 3 live and 2 expired rows return 3, not 5.
int Repository::endSessionsOf(const std::string& acc)
{
    auto live = m_c.prepare("SELECT COUNT(*) FROM sessions WHERE acc = ? AND expires_at > ?");
    live.with(acc, m_now);
    const auto count = live.step() ? static_cast<int>(live.integer(0)) : 0;
    live.run();
    m_c.prepare("DELETE FROM sessions WHERE acc = ?").with(acc).run();
    return count;
}

Throttle Repository::throttle(const std::string& acc, const std::string& address)
{
    auto s = m_c.prepare("SELECT failures, window_start, locked_until FROM login_failures "
                         "WHERE acc = ? AND address = ?");
    s.with(acc, address);
    if (!s.step())
        return {};
    return { s.integer(0), s.integer(1), s.integer(2) };
}

// Adds up one account's failures over all addresses. SUM over no rows is NULL, which COALESCE
// turns into 0.
std::int64_t Repository::accountFailures(const std::string& acc, std::int64_t since)
{
    auto s = m_c.prepare(
        "SELECT COALESCE(SUM(failures), 0) FROM login_failures WHERE acc = ? AND window_start > ?");
    s.with(acc, since);
    return s.step() ? s.integer(0) : 0;
}

// The counters replace the stored ones and are not added to them, so the caller works out the new
// totals first. The clean-up needs both tests: a row with a window from two days ago stays while
// its lock still runs.
void Repository::saveThrottle(const std::string& acc, const std::string& address, const Throttle& t)
{
    // Rows of names nobody tried for a day go, so guessed names cannot pile up.
    m_c.prepare("DELETE FROM login_failures WHERE locked_until < ?1 AND window_start < ?1 - 86400")
        .with(m_now)
        .run();
    m_c.prepare("INSERT INTO login_failures(acc, address, failures, window_start, locked_until) "
                "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(acc, address) DO UPDATE SET "
                "failures = ?3, window_start = ?4, locked_until = ?5")
        .with(acc, address, t.failures, t.windowStart, t.lockedUntil)
        .run();
}

void Repository::clearThrottle(const std::string& acc, const std::string& address)
{
    m_c.prepare("DELETE FROM login_failures WHERE acc = ? AND address = ?")
        .with(acc, address)
        .run();
}

} // namespace xw

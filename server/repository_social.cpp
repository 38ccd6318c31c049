/*
 * Stores the public chat, the message board, direct messages and friendships. Posts are kept with
 * the account alone; nick and title are joined in on reading, so a renamed member shows the new
 * name on old posts too. Inserts hand back the new row's id through one helper, and the list
 * queries share two row readers. A friendship is a single directed row, from requester to target,
 * that starts as a request and is later marked accepted.
 */
#include "repository.h"

#include <algorithm>

namespace xw {

namespace {

    // The queries must select id, acc, nick, title, text and time in this order.
    std::vector<Post> readPosts(Statement& s)
    {
        std::vector<Post> out;
        while (s.step())
            out.push_back(
                { s.integer(0), s.text(1), s.text(2), s.text(3), s.text(4), s.integer(5) });
        return out;
    }

    // Fills only acc, nick and title. The other fields keep their initial values, so these Members
    // must not be used for balances or roles.
    std::vector<Member> readNames(Statement& s)
    {
        std::vector<Member> out;
        while (s.step()) {
            Member m;
            m.acc = s.text(0);
            m.nick = s.text(1);
            m.title = s.text(2);
            out.push_back(std::move(m));
        }
        return out;
    }

    // For an INSERT with RETURNING id. The id is copied out before run() is called on the same
    // statement; 0 means that no row came back.
    std::int64_t insertReturningId(Statement& s)
    {
        const auto id = s.step() ? s.integer(0) : 0;
        s.run();
        return id;
    }

    // Only the latest messages are kept; older ones are dropped as new ones arrive.
    constexpr int kChatKept = 500;

} // namespace

// The cut is made by id, not by counting: after id 1200 everything up to 700 goes, leaving 701 to
// 1200. Gaps in the ids leave fewer than 500, and up to id 500 the bound is 0 or less, so nothing
// is dropped.
std::int64_t Repository::insertChat(const std::string& acc, const std::string& text)
{
    const auto id = insertReturningId(
        m_c.prepare("INSERT INTO chat(acc, text, at) VALUES (?, ?, ?) RETURNING id")
            .with(acc, text, m_now));
    m_c.prepare("DELETE FROM chat WHERE id <= ?").with(id - kChatKept).run();
    return id;
}

std::vector<Post> Repository::latestChat(int limit)
{
    // Built again whenever the chat changes; the names come from their own index.
    auto s = m_c.prepare(m_c.pick("SELECT c.id, c.acc, m.nick, m.title, c.text, c.at FROM chat c "
                                  "JOIN members m INDEXED BY members_names ON m.acc = c.acc "
                                  "ORDER BY c.id DESC LIMIT ?",
        "SELECT c.id, c.acc, m.nick, m.title, c.text, c.at FROM chat c "
        "JOIN members m ON m.acc = c.acc ORDER BY c.id DESC LIMIT ?"));
    s.with(limit);
    auto posts = readPosts(s);
    std::reverse(posts.begin(), posts.end()); // oldest first: the newest ends up at the bottom
    return posts;
}

std::int64_t Repository::insertBoard(const std::string& acc, const std::string& text)
{
    return insertReturningId(
        m_c.prepare("INSERT INTO board(acc, text, at) VALUES (?, ?, ?) RETURNING id")
            .with(acc, text, m_now));
}

// Newest first, unlike latestChat(), which turns its list round.
std::vector<Post> Repository::latestBoard(int limit)
{
    auto s = m_c.prepare("SELECT b.id, b.acc, m.nick, m.title, b.text, b.at FROM board b "
                         "JOIN members m ON m.acc = b.acc ORDER BY b.id DESC LIMIT ?");
    s.with(limit);
    return readPosts(s);
}

std::int64_t Repository::insertDirect(
    const std::string& from, const std::string& to, const std::string& text)
{
    return insertReturningId(m_c.prepare("INSERT INTO direct_messages(sender, recipient, text, at) "
                                         "VALUES (?, ?, ?, ?) RETURNING id")
                                 .with(from, to, text, m_now));
}

// Takes the newest `limit` messages of both directions and then reverses them, so a limit cuts off
// the oldest and the result still reads in time order.
std::vector<DirectMessage> Repository::conversation(
    const std::string& a, const std::string& b, int limit)
{
    auto s
        = m_c.prepare("SELECT id, sender, recipient, text, at FROM direct_messages "
                      "WHERE (sender = ?1 AND recipient = ?2) OR (sender = ?2 AND recipient = ?1) "
                      "ORDER BY id DESC LIMIT ?3");
    s.with(a, b, limit);
    std::vector<DirectMessage> out;
    while (s.step())
        out.push_back({ s.integer(0), s.text(1), s.text(2), s.text(3), s.integer(4) });
    std::reverse(out.begin(), out.end());
    return out;
}

// Looks in one direction only. To learn whether two members are linked at all, ask again with the
// names swapped.
std::optional<FriendLink> Repository::friendLink(
    const std::string& requester, const std::string& target)
{
    auto s = m_c.prepare("SELECT accepted FROM friends WHERE requester = ? AND target = ?");
    s.with(requester, target);
    if (!s.step())
        return std::nullopt;
    return FriendLink { requester, target, s.integer(0) != 0 };
}

void Repository::insertFriendRequest(const std::string& requester, const std::string& target)
{
    m_c.prepare("INSERT INTO friends(requester, target, accepted, at) VALUES (?, ?, 0, ?)")
        .with(requester, target, m_now)
        .run();
}

// The time of the request is overwritten with the time of acceptance. If there is no such request,
// nothing changes and nothing is reported.
void Repository::acceptFriend(const std::string& requester, const std::string& target)
{
    m_c.prepare("UPDATE friends SET accepted = 1, at = ? WHERE requester = ? AND target = ?")
        .with(m_now, requester, target)
        .run();
}

// The member may stand on either side of the row, so the CASE picks the other one: for a row from
// ann to bob, ann's list gets bob and bob's list gets ann.
std::vector<Member> Repository::friendsOf(const std::string& acc)
{
    auto s = m_c.prepare(
        "SELECT m.acc, m.nick, m.title FROM friends f JOIN members m "
        "ON m.acc = CASE WHEN f.requester = ?1 THEN f.target ELSE f.requester END "
        "WHERE f.accepted = 1 AND (f.requester = ?1 OR f.target = ?1) ORDER BY m.acc");
    s.with(acc);
    return readNames(s);
}

// Only requests that others sent to acc, oldest first; those acc sent itself are not included.
std::vector<Member> Repository::requestsTo(const std::string& acc)
{
    auto s = m_c.prepare("SELECT m.acc, m.nick, m.title FROM friends f JOIN members m "
                         "ON m.acc = f.requester WHERE f.target = ? AND f.accepted = 0 "
                         "ORDER BY f.at");
    s.with(acc);
    return readNames(s);
}

} // namespace xw

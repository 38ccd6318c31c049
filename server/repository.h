// All SQL of the service, behind one class working inside the caller's transaction.
#pragma once

#include "model.h"
#include "sqlite.h"

#include <optional>
#include <string>
#include <vector>

namespace xw {

class Repository {
public:
    Repository(Connection& connection, std::int64_t now)
        : m_c(connection)
        , m_now(now)
    {
    }
    std::int64_t now() const { return m_now; }

    // Members (repository_members.cpp)
    std::optional<Member> member(const std::string& acc);
    std::optional<std::string> passwordHash(const std::string& acc);
    void insertMember(
        const std::string& acc, const std::string& nick, const std::string& hash, bool admin);
    void setPassword(const std::string& acc, const std::string& hash);
    std::vector<Member> ranked(const std::string& by, int limit);
    void setTitle(const std::string& acc, const std::string& title);
    void setSigninDay(const std::string& acc, std::int64_t day);
    void addExp(const std::string& acc, std::int64_t exp);
    void recordGame(const std::string& acc, int outcome); // 1 win, 0 draw, -1 loss
    void extendMembership(const std::string& acc, std::int64_t days);
    // Moves a balance by the deltas and writes the ledger row; false (and nothing written) when
    // a balance would fall below zero or past the cap.
    bool adjust(const std::string& acc, std::int64_t coinDelta, std::int64_t fishDelta,
        const std::string& reason);

    // Sessions and login throttling (repository_members.cpp)
    void insertSession(
        const std::string& digest, const std::string& acc, const std::string& device);
    // The member a live session belongs to.
    std::optional<std::string> sessionAccount(const std::string& digest);
    void endSession(const std::string& digest);
    // Ends every session of the member; returns how many were live.
    int endSessionsOf(const std::string& acc);
    // Failed sign-ins on `acc` from one client address.
    Throttle throttle(const std::string& acc, const std::string& address);
    void saveThrottle(const std::string& acc, const std::string& address, const Throttle& t);
    void clearThrottle(const std::string& acc, const std::string& address);
    // Failed sign-ins on `acc` from every address, in windows begun after `since`.
    std::int64_t accountFailures(const std::string& acc, std::int64_t since);

    // Chat, board, direct messages, friends (repository_social.cpp)
    std::int64_t insertChat(const std::string& acc, const std::string& text);
    std::vector<Post> latestChat(int limit);
    std::int64_t insertBoard(const std::string& acc, const std::string& text);
    std::vector<Post> latestBoard(int limit);
    std::int64_t insertDirect(
        const std::string& from, const std::string& to, const std::string& text);
    std::vector<DirectMessage> conversation(const std::string& a, const std::string& b, int limit);
    std::optional<FriendLink> friendLink(const std::string& requester, const std::string& target);
    void insertFriendRequest(const std::string& requester, const std::string& target);
    void acceptFriend(const std::string& requester, const std::string& target);
    // Members linked to `acc`: accepted friends, or pending requests sent to `acc`.
    std::vector<Member> friendsOf(const std::string& acc);
    std::vector<Member> requestsTo(const std::string& acc);

    // Shop, codes, seasons (repository_economy.cpp)
    std::vector<ShopItem> shopItems();
    std::optional<ShopItem> shopItem(const std::string& id);
    void upsertShopItem(const ShopItem& item, int sort);
    std::int64_t inventoryCount(const std::string& acc, const std::string& itemId);
    void addInventory(const std::string& acc, const std::string& itemId);
    std::optional<Code> code(const std::string& code);
    bool insertCode(const Code& code);
    bool useCode(const std::string& code, const std::string& acc);
    bool redeemed(const std::string& code, const std::string& acc);
    std::optional<Season> currentSeason();
    std::int64_t insertSeason(
        const std::string& name, const std::string& status, std::int64_t reward);
    std::optional<SeasonEntry> seasonEntry(std::int64_t season, const std::string& acc);
    void insertSeasonEntry(std::int64_t season, const std::string& acc);
    void setSeasonClaimed(std::int64_t season, const std::string& acc);
    void addSeasonPoints(std::int64_t season, const std::string& acc, std::int64_t points);

    // Rooms (repository_rooms.cpp)
    bool insertRoom(const Room& room); // false when the id is taken
    std::optional<Room> room(const std::string& id);
    void saveRoom(const Room& room);
    // A member asked for the room at `at` (kept if later than what is there).
    void seeRoom(const std::string& id, std::int64_t at);
    // Deletes rooms waiting, or games finished, that nobody has asked for since the times given.
    int pruneRooms(std::int64_t openBefore, std::int64_t doneBefore);
    // Games in play without a move since `movedBefore`, the longest waiting first.
    std::vector<Room> stalledGames(std::int64_t movedBefore, int limit);
    int openRoomsOf(const std::string& acc);
    int gamesInPlayOf(const std::string& acc);
    // The member's rooms waiting for an opponent and games in play, newest first.
    std::vector<Room> unfinishedRoomsOf(const std::string& acc);
    bool isPlaying(const std::string& acc, std::int64_t movedSince);

    // Administration and settings (repository_rooms.cpp)
    void log(const std::string& acc, const std::string& action, const std::string& text);
    std::vector<LogEntry> logs(int limit);
    std::optional<std::string> meta(const std::string& key);
    // Counts every change to the chat and to the names its senders show (kept by triggers).
    std::int64_t chatVersion();
    void setMeta(const std::string& key, const std::string& value);
    std::string quickCheck();

private:
    Connection& m_c;
    std::int64_t m_now;
};

} // namespace xw

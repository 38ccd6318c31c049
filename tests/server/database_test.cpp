// The batches the server's workers run: writes that share one commit are answered only once it
// is on disk, and never as a success when it did not happen; reads in a batch share a snapshot.
// And a file of an older schema is brought up to date without losing anything.
#include "testserver.h"

#include <server/repository.h>
#include <server/schema.h>
#include <server/sqlite.h>
#include <server/sqlitedatabase.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using xw::Connection;
using Database = xw::SqliteDatabase;

struct Notes {
    std::vector<std::string> events;
    void add(std::string e) { events.push_back(std::move(e)); }
};

std::int64_t count(Database& db, const std::string& table)
{
    std::int64_t n = -1;
    db.read([&](Connection& c) {
        auto s = c.prepare("SELECT COUNT(*) FROM " + table);
        n = s.step() ? s.integer(0) : -1;
        return true;
    });
    return n;
}

// One write of a batch: inserts a line, then answers through whenDurable.
void insertLine(Database& db, Notes& notes, const std::string& name, bool keep = true)
{
    try {
        db.write([&](Connection& c) {
            c.prepare("INSERT INTO meta(key, value) VALUES (?, 'x')").with(name).run();
            return keep;
        });
    } catch (const std::exception&) {
        notes.add(name + " threw");
    }
    db.whenDurable(
        [&notes, &db, name] { notes.add(name + " durable " + std::to_string(count(db, "meta"))); },
        [&notes, name] { notes.add(name + " failed"); });
}

class Batches : public ::testing::Test {
protected:
    xwtest::TempDir dir;
    Database db { dir.file("b.db"), 4 };
    std::int64_t before = count(db, "meta");
};

TEST_F(Batches, WritesShareOneCommitAndAreAnsweredAfterIt)
{
    Notes notes;
    db.writeTogether([&] {
        insertLine(db, notes, "a");
        insertLine(db, notes, "refused", false); // rolled back alone
        insertLine(db, notes, "b");
        // Nothing is answered before the commit.
        EXPECT_TRUE(notes.events.empty());
    });
    // Every answer sees both kept lines on disk, and only them.
    const auto after = std::to_string(before + 2);
    EXPECT_EQ(notes.events,
        (std::vector<std::string> {
            "a durable " + after, "refused durable " + after, "b durable " + after }));
}

TEST_F(Batches, AWriteThatThrowsLosesOnlyItself)
{
    Notes notes;
    db.writeTogether([&] {
        insertLine(db, notes, "a");
        insertLine(db, notes, "a"); // the same key again: a constraint error
        insertLine(db, notes, "b");
    });
    EXPECT_EQ(count(db, "meta"), before + 2);
    ASSERT_EQ(notes.events.size(), 4u);
    EXPECT_EQ(notes.events[0], "a threw");
}

TEST_F(Batches, WhenTheTransactionEndsEarlyNoWriteOfTheBatchIsReportedDone)
{
    Notes notes;
    db.writeTogether([&] {
        insertLine(db, notes, "a");
        // What SQLite does after a full disk or an I/O error: the transaction is gone.
        EXPECT_THROW(db.write([](Connection& c) {
            c.exec("ROLLBACK");
            return true;
        }),
            xw::DbError);
        insertLine(db, notes, "b");
    });
    EXPECT_EQ(count(db, "meta"), before);
    EXPECT_EQ(notes.events, (std::vector<std::string> { "b threw", "a failed", "b failed" }));
}

TEST_F(Batches, OutsideABatchAWriteIsDurableWhenItReturns)
{
    Notes notes;
    insertLine(db, notes, "alone");
    EXPECT_EQ(
        notes.events, (std::vector<std::string> { "alone durable " + std::to_string(before + 1) }));
}

TEST_F(Batches, OutsideABatchAWriteWhoseTransactionEndsFailsAndKeepsNothing)
{
    EXPECT_THROW(db.write([](Connection& c) {
        c.exec("INSERT INTO meta(key, value) VALUES ('gone', 'x')");
        c.exec("ROLLBACK");
        return true;
    }),
        xw::DbError);
    EXPECT_EQ(count(db, "meta"), before);
    Notes notes;
    insertLine(db, notes, "next"); // the next write is not held up by it
    EXPECT_EQ(
        notes.events, (std::vector<std::string> { "next durable " + std::to_string(before + 1) }));
}

TEST_F(Batches, ReadsOfABatchShareOneSnapshot)
{
    std::int64_t first = -1, second = -1;
    db.readTogether([&] {
        first = count(db, "meta");
        // Committed by another thread in the middle of the batch.
        std::thread([&] {
            db.write([](Connection& c) {
                c.exec("INSERT INTO meta(key, value) VALUES ('late', 'x')");
                return true;
            });
        }).join();
        second = count(db, "meta");
        EXPECT_THROW(db.write([](Connection&) { return true; }), std::logic_error);
    });
    EXPECT_EQ(first, before);
    EXPECT_EQ(second, before);
    EXPECT_EQ(count(db, "meta"), before + 1); // the next batch sees it
}

} // namespace

// A file written before the polls' indexes existed is brought up to date when it is opened:
// whoever was signed in stays signed in, and the chat still names its senders.
TEST(Upgrade, AFileOfTheSecondSchemaKeepsItsSessionsAndChat)
{
    xwtest::TempDir dir;
    const auto path = dir.file("old.db");
    {
        xw::SqliteConnection old(path);
        old.exec("PRAGMA journal_mode=WAL");
        for (std::size_t step = 0; step < 2; ++step)
            old.exec(std::string(xw::migrations()[step].sqlite));
        old.exec("PRAGMA user_version=2");
        old.exec(
            "INSERT INTO members(acc, nick, pw_hash, created_at) VALUES ('mimi', '咪咪', 'x', 1);"
            "INSERT INTO sessions(token_hash, acc, created_at, expires_at) "
            "VALUES ('live', 'mimi', 1, 5000), ('ended', 'mimi', 1, 50);"
            "INSERT INTO chat(acc, text, at) VALUES ('mimi', '喵 🐱', 2);");
    }
    Database db { path, 2 };
    EXPECT_EQ(db.schemaVersion(), static_cast<int>(xw::migrations().size()));
    db.read([&](Connection& c) {
        xw::Repository repo(c, 100);
        EXPECT_EQ(repo.sessionAccount("live"), std::optional<std::string>("mimi"));
        EXPECT_EQ(repo.sessionAccount("ended"), std::nullopt);
        EXPECT_EQ(repo.sessionAccount("unknown"), std::nullopt);
        const auto chat = repo.latestChat(80);
        EXPECT_EQ(chat.size(), 1u);
        if (!chat.empty()) {
            EXPECT_EQ(chat[0].nick, "咪咪");
            EXPECT_EQ(chat[0].text, "喵 🐱");
        }
        return true;
    });
}

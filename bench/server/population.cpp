/*
 * Fills a database for a load run: the demo data goes in first, then a single write adds the
 * members with a session each, and a room for every even-numbered member. The returned lists
 * mirror the rows written.
 */
#include "population.h"

#include <server/commands.h>
#include <server/crypto.h>
#include <server/database.h>
#include <server/repository.h>
#include <server/roomrules.h>
#include <server/timetext.h>

#include <stdexcept>

namespace xwbench {

Population populate(const std::string& target, int count, xw::RoomGame game)
{
    if (xw::seedDemoCommand({ "--db", target }) != 0)
        throw std::runtime_error("seed-demo failed on " + target);
    xw::crypto::init();
    // Hashed once and shared by all members, so the cost does not grow with `count`.
    const auto hash = xw::crypto::hashPassword("load-password");
    Population p;
    auto database = xw::openDatabase(target, 1);
    database->write([&](xw::Connection& c) {
        xw::Repository repo(c, xw::systemSeconds());
        for (int i = 0; i < count; ++i) {
            const auto acc = "load" + std::to_string(i);
            repo.insertMember(acc, "压测" + std::to_string(i), hash, false);
            // Member 13 gets pair 6, does not host, and posts; member 12 hosts that pair's room,
            // 10000006.
            LoadMember m { xw::crypto::newToken(), i / 2, i % 2 == 0, i % 10 == 3 };
            repo.insertSession(xw::crypto::tokenDigest(m.token), acc, "load");
            p.members.push_back(m);
            if (m.host) {
                xw::Room room;
                room.id = std::to_string(10000000 + m.pair);
                room.host = acc;
                room.game = game;
                xw::roomrules::setUp(room);
                repo.insertRoom(room);
                p.rooms.push_back(room.id);
            }
        }
        return true;
    });
    return p;
}

} // namespace xwbench

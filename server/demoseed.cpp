/*
 * Fills a database once with demo items, members, a season, messages and a redeem code. Passwords
 * and the code are generated first, then everything is written in one transaction that ends with a
 * marker. A later run finds the marker and changes nothing.
 */
#include "args.h"
#include "commands.h"
#include "crypto.h"
#include "database.h"
#include "repository.h"
#include "timetext.h"

#include <iostream>

namespace xw {

namespace {

    // `coin` and `exp` are the totals a member should end up with, not amounts to add; the seeding
    // below works out the differences.
    struct DemoMember {
        const char* acc;
        const char* nick;
        std::int64_t coin;
        int wins;
        std::int64_t exp;
    };

    // Never a member named "demo": the run command adds that one with its own password.
    const DemoMember kMembers[] = {
        { "mimi", "米米", 820, 6, 460 },
        { "xiaoming", "小明", 350, 3, 240 },
        { "ahuang", "阿黄", 1280, 9, 910 },
        { "yueliang", "月亮猫", 90, 1, 60 },
    };

    // The position here becomes the sort number, from 0 for the first item to 4 for the last.
    const ShopItem kItems[] = {
        { "title-apprentice", "见习猫师", "头衔：刚入门的小猫，佩戴后显示在名字旁。", 50, "title" },
        { "title-master", "五子棋大师", "头衔：在联机对战里证明过自己。", 300, "title" },
        { "title-moon", "月下散步者", "头衔：夜里总在星湾出没。", 120, "title" },
        { "fish-can", "小鱼罐头", "给猫猫加餐，心情 +5。", 20, "item" },
        { "yarn", "毛线球", "猫猫最爱的玩具，可以叠加购买。", 10, "item" },
    };

    // Inserted in this order. The names here and in kBoard all come from kMembers, which is
    // written first.
    const std::pair<const char*, const char*> kChat[] = {
        { "mimi", "大家晚上好呀 😺" },
        { "xiaoming", "有人来一局五子棋吗？" },
        { "ahuang", "我在联机房间等你 🐾" },
        { "yueliang", "今天的月亮好圆 🌙" },
        { "mimi", "签到别忘了，小鱼干可以换猫币～" },
    };

    const std::pair<const char*, const char*> kBoard[] = {
        { "ahuang", "欢迎来到星湾！新来的朋友可以先去签到领小鱼干。" },
        { "mimi", "本赛季报名开始啦，赢一局联机对战加 3 分。" },
    };

} // namespace

int seedDemoCommand(const std::vector<std::string>& argv)
{
    Args args(argv, { "--db" }, {});
    if (!args.ok() || !args.value("--db") || !args.positionals().empty()) {
        std::cerr << "xingwan-server: " << (args.ok() ? "seed-demo needs --db PATH" : args.error())
                  << "\nusage: xingwan-server seed-demo --db PATH\n";
        return 2;
    }
    if (!crypto::init()) {
        std::cerr << "xingwan-server: libsodium could not be initialised\n";
        return 1;
    }
    // The demo members get random passwords nobody knows; `add-member NAME --reset` sets one.
    std::vector<std::string> hashes;
    // One hash per member, matched by index below. The slow hashing stays outside the transaction,
    // which may be run more than once.
    for (std::size_t i = 0; i < std::size(kMembers); ++i)
        hashes.push_back(crypto::hashPassword(crypto::newToken()));
    // Made outside the lambda, so a retry inserts the same code that is printed at the end. Eight
    // characters out of 31 give about 850 thousand million possible codes.
    const std::string code = "KTL-" + crypto::randomCodeChars(4) + "-" + crypto::randomCodeChars(4);
    bool seeded = false;
    try {
        auto database = openDatabase(*args.value("--db"), 1);
        database->write([&](Connection& c) {
            Repository repo(c, systemSeconds());
            // The marker is set in the same transaction as the data, so it can't exist for a
            // half-written seed. `seeded` therefore means an earlier run did the work, not this
            // one.
            if (repo.meta("demo_seeded")) {
                seeded = true;
                return false;
            }
            // Declared inside the lambda so that a retry numbers the items from 0 again.
            int sort = 0;
            for (const auto& item : kItems)
                repo.upsertShopItem(item, sort++);
            const auto season = repo.insertSeason("第 1 赛季 · 星湾杯", "进行中", 100);
            for (std::size_t i = 0; i < std::size(kMembers); ++i) {
                const auto& m = kMembers[i];
                repo.insertMember(m.acc, m.nick, hashes[i], false);
                // Books the difference from the starting balance, so that a member who starts with
                // kStartCoin ends at m.coin; it is negative when the target is lower.
                repo.adjust(m.acc, m.coin - rules::kStartCoin, 0, "seed");
                for (int w = 0; w < m.wins; ++w)
                    repo.recordGame(m.acc, 1);
                // The total in the table includes kWinExp for each win, so only the rest is added:
                // for "mimi" 460 less six times kWinExp.
                repo.addExp(m.acc, m.exp - m.wins * rules::kWinExp);
                // Indexes 0 and 2, "mimi" and "ahuang", join the season; their points follow from
                // 6 and 9 wins.
                if (i % 2 == 0) {
                    repo.insertSeasonEntry(season, m.acc);
                    repo.addSeasonPoints(season, m.acc, m.wins * rules::kWinSeasonPoints);
                }
            }
            for (const auto& [acc, text] : kChat)
                repo.insertChat(acc, text);
            for (const auto& [acc, text] : kBoard)
                repo.insertBoard(acc, text);
            repo.insertDirect("mimi", "xiaoming", "明天一起打赛季吗？");
            repo.insertDirect("xiaoming", "mimi", "好呀，晚上八点！");
            // The request comes first, as the acceptance answers it; both calls name the two
            // members in the same order.
            repo.insertFriendRequest("mimi", "xiaoming");
            repo.acceptFriend("mimi", "xiaoming");
            // 50 coins, 7 days and 100 uses are repeated in the closing message, so change them
            // together.
            repo.insertCode({ code, 50, 7, 100, 0 });
            repo.log("console", "seed-demo", "写入演示数据：商城、赛季、4 位成员与消息");
            repo.setMeta("demo_seeded", "1");
            return true;
        });
    } catch (const std::exception& e) {
        std::cerr << "xingwan-server: " << e.what() << std::endl;
        return 1;
    }
    if (seeded) {
        std::cout << "demo data already present; nothing changed" << std::endl;
        return 0;
    }
    std::cout << "demo data written (shop, season, 4 members, chat and board)\n"
              << "demo redeem code: " << code << " (50 猫币 and 7 days of membership, 100 uses)"
              << std::endl;
    return 0;
}

} // namespace xw

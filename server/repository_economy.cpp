/*
 * Reads and writes shop items, inventories, gift codes and seasons through the caller's
 * connection. Each method prepares its SQL, binds values in parameter order and either steps
 * through rows or runs a write. Where a write may match nothing, the connection's change count
 * tells whether it took effect, so it is read before any other statement. Methods that store a
 * time use the one moment given to the repository.
 */
#include "repository.h"

namespace xw {

std::vector<ShopItem> Repository::shopItems()
{
    auto s = m_c.prepare(
        "SELECT id, name, description, price, kind FROM shop_items ORDER BY sort, id");
    std::vector<ShopItem> out;
    // Columns are read by position, so the SELECT list and the order of ShopItem's fields must
    // change together.
    while (s.step())
        out.push_back({ s.text(0), s.text(1), s.text(2), s.integer(3), s.text(4) });
    return out;
}

std::optional<ShopItem> Repository::shopItem(const std::string& id)
{
    auto s = m_c.prepare("SELECT id, name, description, price, kind FROM shop_items WHERE id = ?");
    s.with(id);
    if (!s.step())
        return std::nullopt;
    return ShopItem { s.text(0), s.text(1), s.text(2), s.integer(3), s.text(4) };
}

void Repository::upsertShopItem(const ShopItem& item, int sort)
{
    // Numbered parameters let the update half reuse the values of the insert half, so six values
    // are bound once.
    m_c.prepare("INSERT INTO shop_items(id, name, description, price, kind, sort) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(id) DO UPDATE SET name = ?2, "
                "description = ?3, price = ?4, kind = ?5, sort = ?6")
        .with(item.id, item.name, item.description, item.price, item.kind, sort)
        .run();
}

std::int64_t Repository::inventoryCount(const std::string& acc, const std::string& itemId)
{
    auto s = m_c.prepare("SELECT count FROM inventory WHERE acc = ? AND item_id = ?");
    s.with(acc, itemId);
    // A member who never had the item has no row, which counts as 0.
    return s.step() ? s.integer(0) : 0;
}

void Repository::addInventory(const std::string& acc, const std::string& itemId)
{
    // The old count is named with its table because PostgreSQL finds a bare `count` ambiguous
    // between the stored row and the proposed one.
    m_c.prepare("INSERT INTO inventory(acc, item_id, count) VALUES (?, ?, 1) "
                "ON CONFLICT(acc, item_id) DO UPDATE SET count = inventory.count + 1")
        .with(acc, itemId)
        .run();
}

std::optional<Code> Repository::code(const std::string& code)
{
    auto s = m_c.prepare("SELECT code, coin, days, uses, used FROM codes WHERE code = ?");
    s.with(code);
    if (!s.step())
        return std::nullopt;
    return Code { s.text(0), s.integer(1), s.integer(2), s.integer(3), s.integer(4) };
}

bool Repository::insertCode(const Code& code)
{
    m_c.prepare("INSERT INTO codes(code, coin, days, uses, used, created_at) "
                "VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT DO NOTHING")
        .with(code.code, code.coin, code.days, code.uses, m_now)
        .run();
    // An existing code makes the insert do nothing, so the count is 0 and the caller gets false;
    // the stored code keeps its values.
    return m_c.changes() == 1;
}

bool Repository::useCode(const std::string& code, const std::string& acc)
{
    // Check and increment are one statement, so two requests cannot both take the last use. With
    // uses = 3 and used = 2 the first call makes it 3; the next matches no row and returns false,
    // as does an unknown code.
    m_c.prepare("UPDATE codes SET used = used + 1 WHERE code = ? AND used < uses").with(code).run();
    if (m_c.changes() != 1)
        return false;
    // The use is already counted here, so if this insert throws, the caller must roll back to undo
    // it. Whether the member redeemed the code before is a separate question, answered by
    // redeemed().
    m_c.prepare("INSERT INTO redemptions(code, acc, at) VALUES (?, ?, ?)")
        .with(code, acc, m_now)
        .run();
    return true;
}

bool Repository::redeemed(const std::string& code, const std::string& acc)
{
    auto s = m_c.prepare("SELECT 1 FROM redemptions WHERE code = ? AND acc = ?");
    s.with(code, acc);
    return s.step();
}

std::optional<Season> Repository::currentSeason()
{
    // The season with the highest id is the current one, even when it has ended; its entries are
    // counted in the same query.
    auto s = m_c.prepare("SELECT s.id, s.name, s.status, s.reward_coin, "
                         "(SELECT COUNT(*) FROM season_entries e WHERE e.season_id = s.id) "
                         "FROM seasons s ORDER BY s.id DESC LIMIT 1");
    if (!s.step())
        return std::nullopt;
    Season season { s.integer(0), s.text(1), s.text(2), s.integer(3), s.integer(4) };
    season.ended = season.status == rules::kSeasonEnded;
    return season;
}

std::int64_t Repository::insertSeason(
    const std::string& name, const std::string& status, std::int64_t reward)
{
    auto s = m_c.prepare("INSERT INTO seasons(name, status, reward_coin, created_at) "
                         "VALUES (?, ?, ?, ?) RETURNING id");
    // The insert returns its new id as a row, so it is stepped like a query.
    s.with(name, status, reward, m_now);
    return s.step() ? s.integer(0) : 0;
}

std::optional<SeasonEntry> Repository::seasonEntry(std::int64_t season, const std::string& acc)
{
    auto s
        = m_c.prepare("SELECT points, claimed FROM season_entries WHERE season_id = ? AND acc = ?");
    s.with(season, acc);
    // No value means the member has not entered the season, unlike an entry with 0 points.
    if (!s.step())
        return std::nullopt;
    return SeasonEntry { s.integer(0), s.integer(1) != 0 };
}

void Repository::insertSeasonEntry(std::int64_t season, const std::string& acc)
{
    // Points and the claimed mark are left to the table's defaults.
    m_c.prepare("INSERT INTO season_entries(season_id, acc) VALUES (?, ?)").with(season, acc).run();
}

void Repository::setSeasonClaimed(std::int64_t season, const std::string& acc)
{
    // Setting the mark twice changes nothing and is not reported, so a caller must look at
    // seasonEntry() before paying a reward.
    m_c.prepare("UPDATE season_entries SET claimed = 1 WHERE season_id = ? AND acc = ?")
        .with(season, acc)
        .run();
}

void Repository::addSeasonPoints(std::int64_t season, const std::string& acc, std::int64_t points)
{
    // Adding inside the statement avoids a separate read. A member without an entry matches no
    // row, so the points are dropped silently.
    m_c.prepare("UPDATE season_entries SET points = points + ? WHERE season_id = ? AND acc = ?")
        .with(points, season, acc)
        .run();
}

} // namespace xw

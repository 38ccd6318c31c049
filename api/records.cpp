/*
 * Copies JSON objects from the backend into plain structs and keeps no state between calls.
 * Records that name a member fill their Named base through namedFrom, and flags go through isTrue.
 * The structs are filled by position, so each initializer list has to follow the member order in
 * the header.
 */
#include "records.h"

#include "wire.h"

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    Named namedFrom(const QJsonObject& object)
    {
        return { string(object, u"acc"_s), string(object, u"nick"_s) };
    }

    bool isTrue(const QJsonObject& object, QLatin1StringView key)
    {
        // Compares type as well as value: 1, "true" and a missing key all give false.
        return object.value(key) == QJsonValue(true);
    }

} // namespace

QString Named::displayName() const { return nick.isEmpty() ? acc : nick; }

ChatMessage ChatMessage::fromJson(const QJsonObject& message)
{
    // The base comes first, then the members; four neighbouring texts mean a swapped pair would
    // still compile.
    return { namedFrom(message), string(message, u"id"_s), string(message, u"time"_s),
        string(message, u"title"_s), string(message, u"text"_s) };
}

BoardPost BoardPost::fromJson(const QJsonObject& post)
{
    return { namedFrom(post), string(post, u"text"_s) };
}

OnlineMember OnlineMember::fromJson(const QJsonObject& member)
{
    return { namedFrom(member), string(member, u"status"_s) };
}

Friend Friend::fromJson(const QJsonObject& member) { return { namedFrom(member) }; }

QString RankEntry::value(const QString& by) const
{
    if (by == "coin"_L1)
        return coin;
    if (by == "win"_L1)
        return win;
    // Any key other than "coin" and "win" ends here, not just "level".
    return level;
}

RankEntry RankEntry::fromJson(const QJsonObject& entry)
{
    return { namedFrom(entry), string(entry, u"coin"_s), string(entry, u"win"_s),
        string(entry, u"level"_s) };
}

QString DirectMessage::sender() const { return from.isEmpty() ? acc : from; }

DirectMessage DirectMessage::fromJson(const QJsonObject& message)
{
    // Both names are kept as sent; sender() picks one only when asked.
    return { string(message, u"from"_s), string(message, u"acc"_s), string(message, u"text"_s) };
}

ShopItem ShopItem::fromJson(const QJsonObject& item)
{
    return { string(item, u"id"_s), string(item, u"name"_s), string(item, u"desc"_s),
        integer(item, u"price"_s) };
}

Season Season::fromJson(const QJsonObject& season)
{
    return { string(season, u"name"_s), string(season, u"status"_s), integer(season, u"signups"_s),
        string(season, u"rank"_s) };
}

SeasonStanding SeasonStanding::fromJson(const QJsonObject& mine)
{
    return { isTrue(mine, "signed"_L1), integer(mine, u"points"_s) };
}

PointsBalance PointsBalance::fromJson(const QJsonObject& points)
{
    // The number comes first here, while SeasonStanding starts with its flag.
    return { integer(points, u"fish"_s), isTrue(points, "signed"_L1) };
}

Redemption Redemption::fromJson(const QJsonObject& answer)
{
    return { integer(answer, u"coin"_s), integer(answer, u"days"_s) };
}

LogEntry LogEntry::fromJson(const QJsonObject& entry)
{
    return { string(entry, u"time"_s), string(entry, u"acc"_s), string(entry, u"text"_s),
        string(entry, u"action"_s) };
}

} // namespace Api

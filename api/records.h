#pragma once

#include <QJsonObject>
#include <QString>

// What the backend's answers hold, read leniently (api/wire.h) at the edge of the wire: a
// missing or unusable key reads as the empty text, 0 or false, so a page never reads JSON.
namespace Api {

// A member as lists name them.
struct Named {
    QString acc;
    QString nick;
    // "nick" when not empty, else "acc".
    QString displayName() const;
};

struct ChatMessage : Named {
    QString id; // compared as text; empty for a line without one
    QString time; // as delivered
    QString title;
    QString text;
    static ChatMessage fromJson(const QJsonObject& message);
};

struct BoardPost : Named {
    QString text;
    static BoardPost fromJson(const QJsonObject& post);
};

struct OnlineMember : Named {
    QString status; // empty when the backend says nothing
    static OnlineMember fromJson(const QJsonObject& member);
};

struct Friend : Named {
    static Friend fromJson(const QJsonObject& member);
};

struct RankEntry : Named {
    // The three values as sent; `by` is the leaderboard's key ("coin", "win" or "level").
    QString coin;
    QString win;
    QString level;
    QString value(const QString& by) const;
    static RankEntry fromJson(const QJsonObject& entry);
};

struct DirectMessage {
    QString from;
    QString acc;
    QString text;
    // "from" when not empty, else "acc".
    QString sender() const;
    static DirectMessage fromJson(const QJsonObject& message);
};

struct ShopItem {
    QString id;
    QString name;
    QString desc;
    qint64 price = 0;
    static ShopItem fromJson(const QJsonObject& item);
};

struct Season {
    QString name;
    QString status;
    qint64 signups = 0;
    QString rank;
    static Season fromJson(const QJsonObject& season);
};

// The member's own standing in the season.
struct SeasonStanding {
    bool signedUp = false; // "signed" is exactly true
    qint64 points = 0;
    static SeasonStanding fromJson(const QJsonObject& mine);
};

struct PointsBalance {
    qint64 fish = 0;
    bool signedToday = false; // "signed" is exactly true
    static PointsBalance fromJson(const QJsonObject& points);
};

// What a redeemed code gave.
struct Redemption {
    qint64 coin = 0;
    qint64 days = 0;
    static Redemption fromJson(const QJsonObject& answer);
};

struct LogEntry {
    QString time;
    QString acc;
    QString text;
    QString action;
    static LogEntry fromJson(const QJsonObject& entry);
};

} // namespace Api

// One function per backend endpoint, so pages never build paths or bodies themselves.
#include "api.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    const QString get = u"GET"_s;
    const QString post = u"POST"_s;

    // The first key wins whenever it yields at least one object.
    Completion toList(
        QLatin1StringView first, std::optional<QLatin1StringView> second, ListCompletion completion)
    {
        return [first, second, completion = std::move(completion)](
                   std::optional<QJsonObject> result, std::optional<QString> error) {
            if (!completion)
                return;
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            QList<QJsonObject> items = array(result, first);
            if (items.isEmpty() && second)
                items = array(result, *second);
            completion(items, std::nullopt);
        };
    }

    Completion toFlag(FlagCompletion completion)
    {
        return [completion = std::move(completion)](
                   std::optional<QJsonObject>, std::optional<QString> error) {
            if (completion)
                completion(!error, error);
        };
    }

    QJsonObject withMe(QJsonObject body)
    {
        body.insert("acc"_L1, currentAccountName());
        return body;
    }

} // namespace

void chat(QObject* receiver, qint64 limit, ListCompletion completion)
{
    request(receiver, get, "/api/chat?limit="_L1 + QString::number(limit), std::nullopt,
        toList("messages"_L1, "list"_L1, std::move(completion)));
}

void sendChat(QObject* receiver, const QString& text, FlagCompletion completion)
{
    request(receiver, post, u"/api/chat"_s, withMe({ { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void rank(QObject* receiver, const QString& by, ListCompletion completion)
{
    // `by` is one of the leaderboard's own keys and goes out as it is.
    request(receiver, get, "/api/rank?by="_L1 + by, std::nullopt,
        toList("list"_L1, "rank"_L1, std::move(completion)));
}

void shop(QObject* receiver, ListCompletion completion)
{
    request(receiver, get, u"/api/shop"_s, std::nullopt,
        toList("items"_L1, std::nullopt, std::move(completion)));
}

void buy(QObject* receiver, const QString& itemId, FlagCompletion completion)
{
    request(receiver, post, u"/api/shop/buy"_s, withMe({ { "id"_L1, itemId } }),
        toFlag(std::move(completion)));
}

void board(QObject* receiver, ListCompletion completion)
{
    request(receiver, get, u"/api/board"_s, std::nullopt,
        toList("list"_L1, "messages"_L1, std::move(completion)));
}

void postBoard(QObject* receiver, const QString& text, FlagCompletion completion)
{
    request(receiver, post, u"/api/board"_s, withMe({ { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void online(QObject* receiver, ListCompletion completion)
{
    request(receiver, get, u"/api/online"_s, std::nullopt,
        toList("list"_L1, "online"_L1, std::move(completion)));
}

void friends(QObject* receiver, ListCompletion completion)
{
    request(receiver, get, u"/api/friends"_s, std::nullopt,
        toList("list"_L1, "friends"_L1, std::move(completion)));
}

void friendRequest(QObject* receiver, const QString& acc, FlagCompletion completion)
{
    request(receiver, post, u"/api/friends/request"_s, withMe({ { "target"_L1, acc } }),
        toFlag(std::move(completion)));
}

void messages(QObject* receiver, const QString& with, ListCompletion completion)
{
    request(receiver, get,
        "/api/messages?with="_L1 + percentEncode(with) + "&acc="_L1
            + percentEncode(currentAccountName()),
        std::nullopt, toList("messages"_L1, std::nullopt, std::move(completion)));
}

void sendMessage(
    QObject* receiver, const QString& to, const QString& text, FlagCompletion completion)
{
    request(receiver, post, u"/api/messages"_s,
        withMe({ { "to"_L1, to }, { "with"_L1, to }, { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void season(QObject* receiver, Completion completion)
{
    request(receiver, get, u"/api/season"_s, std::nullopt, std::move(completion));
}

void seasonMe(QObject* receiver, Completion completion)
{
    request(receiver, get, "/api/season/me?acc="_L1 + percentEncode(currentAccountName()),
        std::nullopt, std::move(completion));
}

void seasonSignup(QObject* receiver, FlagCompletion completion)
{
    request(receiver, post, u"/api/season/signup"_s, withMe({}), toFlag(std::move(completion)));
}

void seasonClaim(QObject* receiver, FlagCompletion completion)
{
    request(receiver, post, u"/api/season/claim"_s, withMe({}), toFlag(std::move(completion)));
}

void points(QObject* receiver, Completion completion)
{
    request(receiver, get, "/api/points?acc="_L1 + percentEncode(currentAccountName()),
        std::nullopt, std::move(completion));
}

void pointsSignin(QObject* receiver, FlagCompletion completion)
{
    request(receiver, post, u"/api/points/signin"_s, withMe({}), toFlag(std::move(completion)));
}

void pointsExchange(QObject* receiver, qint64 amount, FlagCompletion completion)
{
    request(receiver, post, u"/api/points/exchange"_s,
        withMe({ { "amount"_L1, QJsonValue(amount) } }), toFlag(std::move(completion)));
}

void redeem(QObject* receiver, const QString& code, Completion completion)
{
    request(
        receiver, post, u"/api/redeem"_s, withMe({ { "code"_L1, code } }), std::move(completion));
}

void health(QObject* receiver, std::function<void(bool, QString, qint64)> completion)
{
    QElapsedTimer clock;
    clock.start();
    request(receiver, get, u"/api/health"_s, std::nullopt,
        [clock, completion = std::move(completion)](
            std::optional<QJsonObject> result, std::optional<QString> error) {
            const qint64 elapsed = clock.elapsed();
            if (completion)
                completion(!error && result, error.value_or(u"连接成功"_s), elapsed);
        });
}

void ping(QObject* receiver, std::function<void(qint64)> completion)
{
    QElapsedTimer clock;
    clock.start();
    request(receiver, get, u"/api/health"_s, std::nullopt,
        [clock, completion = std::move(completion)](
            std::optional<QJsonObject>, std::optional<QString>) {
            if (completion)
                completion(clock.elapsed());
        });
}

void integrity(QObject* receiver, std::function<void(bool, QString)> completion)
{
    request(receiver, get, u"/api/integrity"_s, std::nullopt,
        [completion = std::move(completion)](
            std::optional<QJsonObject> result, std::optional<QString> error) {
            if (!completion)
                return;
            if (error) {
                completion(false, *error);
                return;
            }
            // "ok" counts only when it reads as a boolean (true/false or 1/0).
            const QJsonValue ok = result ? result->value("ok"_L1) : QJsonValue();
            bool passed = true;
            if (ok.isBool())
                passed = ok.toBool();
            else if (ok.isDouble() && (ok.toDouble() == 0.0 || ok.toDouble() == 1.0))
                passed = ok.toDouble() == 1.0;
            completion(passed, string(result, u"message"_s));
        });
}

} // namespace Api

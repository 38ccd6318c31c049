// One function per backend endpoint, so pages never build paths or bodies themselves.
#include "api.h"
#include "wire.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    const QString get = u"GET"_s;
    const QString post = u"POST"_s;

    // Carries the error text from the request layer's result over to the type the caller's
    // completion expects. Call it only once `result` is known to have failed, as the three
    // adapters below do.
    template <class T> Result<T> failed(const Result<QJsonObject>& result)
    {
        return Result<T>::failure(result.error());
    }

    // The first key wins whenever it yields at least one object.
    template <class T>
    Completion toList(
        QLatin1StringView first, std::optional<QLatin1StringView> second, Done<QList<T>> completion)
    {
        return [first, second, completion = std::move(completion)](Result<QJsonObject> result) {
            if (!completion)
                return;
            if (!result) {
                completion(failed<QList<T>>(result));
                return;
            }
            // array() skips elements that aren't objects, so a first key holding [] or ["a"]
            // counts as empty and the second key is tried. When neither key yields an object, the
            // completion still gets a success with an empty list.
            QList<QJsonObject> items = array(*result, first);
            if (items.isEmpty() && second)
                items = array(*result, *second);
            QList<T> records;
            records.reserve(items.size());
            // Each object gives one record in the order received; nothing is filtered or sorted
            // here, so pages see the backend's order.
            for (const QJsonObject& item : std::as_const(items))
                records.append(T::fromJson(item));
            completion(std::move(records));
        };
    }

    // For endpoints whose whole result object is one record. T is deduced from the completion, so
    // callers don't name it.
    template <class T> Completion toRecord(Done<T> completion)
    {
        return [completion = std::move(completion)](Result<QJsonObject> result) {
            if (completion)
                completion(result ? Result<T>(T::fromJson(*result)) : failed<T>(result));
        };
    }

    // For actions where only the outcome matters: the result object is dropped, and a caller that
    // needs fresh data has to ask for it separately.
    Completion toFlag(Done<void> completion)
    {
        return [completion = std::move(completion)](Result<QJsonObject> result) {
            if (completion)
                completion(result ? Result<void>::success() : failed<void>(result));
        };
    }

    // Adds the signed-in member's name to a request body, so { "text": "hi" } goes out with "acc"
    // beside it. insert() replaces an existing key, so another member's name must never be passed
    // in under "acc". With no cached profile the name is sent as an empty text.
    QJsonObject withMe(QJsonObject body)
    {
        body.insert("acc"_L1, currentAccountName());
        return body;
    }

} // namespace

void chat(QObject* receiver, qint64 limit, Done<QList<ChatMessage>> completion)
{
    request(receiver, get, "/api/chat?limit="_L1 + QString::number(limit), std::nullopt,
        toList<ChatMessage>("messages"_L1, "list"_L1, std::move(completion)));
}

void sendChat(QObject* receiver, const QString& text, Done<void> completion)
{
    request(receiver, post, u"/api/chat"_s, withMe({ { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void rank(QObject* receiver, const QString& by, Done<QList<RankEntry>> completion)
{
    // `by` is one of the leaderboard's own keys and goes out as it is.
    request(receiver, get, "/api/rank?by="_L1 + by, std::nullopt,
        toList<RankEntry>("list"_L1, "rank"_L1, std::move(completion)));
}

void shop(QObject* receiver, Done<QList<ShopItem>> completion)
{
    // The only key read is "items"; a successful answer without it shows as an empty shop, not as
    // an error.
    request(receiver, get, u"/api/shop"_s, std::nullopt,
        toList<ShopItem>("items"_L1, std::nullopt, std::move(completion)));
}

void buy(QObject* receiver, const QString& itemId, Done<void> completion)
{
    // The cached profile isn't touched here, so a caller that shows the balance has to renew it
    // after a successful purchase.
    request(receiver, post, u"/api/shop/buy"_s, withMe({ { "id"_L1, itemId } }),
        toFlag(std::move(completion)));
}

void board(QObject* receiver, Done<QList<BoardPost>> completion)
{
    // The keys are tried in the opposite order to chat(), "list" before "messages", which matters
    // if an answer holds both.
    request(receiver, get, u"/api/board"_s, std::nullopt,
        toList<BoardPost>("list"_L1, "messages"_L1, std::move(completion)));
}

void postBoard(QObject* receiver, const QString& text, Done<void> completion)
{
    request(receiver, post, u"/api/board"_s, withMe({ { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void online(QObject* receiver, Done<QList<OnlineMember>> completion)
{
    request(receiver, get, u"/api/online"_s, std::nullopt,
        toList<OnlineMember>("list"_L1, "online"_L1, std::move(completion)));
}

void friends(QObject* receiver, Done<QList<Friend>> completion)
{
    request(receiver, get, u"/api/friends"_s, std::nullopt,
        toList<Friend>("list"_L1, "friends"_L1, std::move(completion)));
}

void friendRequest(QObject* receiver, const QString& acc, Done<void> completion)
{
    // The other member goes under "target" because withMe() fills "acc" with the sender.
    request(receiver, post, u"/api/friends/request"_s, withMe({ { "target"_L1, acc } }),
        toFlag(std::move(completion)));
}

void messages(QObject* receiver, const QString& with, Done<QList<DirectMessage>> completion)
{
    // request() takes the query as already encoded, so both names are encoded here: "a&b" becomes
    // "a%26b" and can't start a new parameter.
    request(receiver, get,
        "/api/messages?with="_L1 + percentEncode(with) + "&acc="_L1
            + percentEncode(currentAccountName()),
        std::nullopt, toList<DirectMessage>("messages"_L1, std::nullopt, std::move(completion)));
}

void sendMessage(QObject* receiver, const QString& to, const QString& text, Done<void> completion)
{
    // The recipient is sent twice, under "to" and "with"; both must hold the same name.
    request(receiver, post, u"/api/messages"_s,
        withMe({ { "to"_L1, to }, { "with"_L1, to }, { "text"_L1, text } }),
        toFlag(std::move(completion)));
}

void season(QObject* receiver, Done<Season> completion)
{
    request(receiver, get, u"/api/season"_s, std::nullopt, toRecord(std::move(completion)));
}

void seasonMe(QObject* receiver, Done<SeasonStanding> completion)
{
    // A GET is sent without a body, so the member's name travels in the query instead of through
    // withMe().
    request(receiver, get, "/api/season/me?acc="_L1 + percentEncode(currentAccountName()),
        std::nullopt, toRecord(std::move(completion)));
}

void seasonSignup(QObject* receiver, Done<void> completion)
{
    // The member's name is the whole request: the body holds "acc" and nothing else.
    request(receiver, post, u"/api/season/signup"_s, withMe({}), toFlag(std::move(completion)));
}

void seasonClaim(QObject* receiver, Done<void> completion)
{
    request(receiver, post, u"/api/season/claim"_s, withMe({}), toFlag(std::move(completion)));
}

void points(QObject* receiver, Done<PointsBalance> completion)
{
    request(receiver, get, "/api/points?acc="_L1 + percentEncode(currentAccountName()),
        std::nullopt, toRecord(std::move(completion)));
}

void pointsSignin(QObject* receiver, Done<void> completion)
{
    request(receiver, post, u"/api/points/signin"_s, withMe({}), toFlag(std::move(completion)));
}

void pointsExchange(QObject* receiver, qint64 amount, Done<void> completion)
{
    // The explicit QJsonValue keeps the amount a 64-bit integer, so values above 2^53 aren't
    // rounded as a double would be.
    request(receiver, post, u"/api/points/exchange"_s,
        withMe({ { "amount"_L1, QJsonValue(amount) } }), toFlag(std::move(completion)));
}

void redeem(QObject* receiver, const QString& code, Done<Redemption> completion)
{
    // Unlike the other posts, this one delivers a record, since the caller needs to know what the
    // code brought.
    request(receiver, post, u"/api/redeem"_s, withMe({ { "code"_L1, code } }),
        toRecord(std::move(completion)));
}

void adminLog(QObject* receiver, Done<QList<LogEntry>> completion)
{
    // The limit of 40 is only asked of the backend; a longer answer would be delivered in full.
    request(receiver, get, u"/api/admin/logs?limit=40"_s, std::nullopt,
        toList<LogEntry>("list"_L1, std::nullopt, std::move(completion)));
}

void health(QObject* receiver, std::function<void(bool, QString, qint64)> completion)
{
    // Started before the request and copied into the callback; the copy keeps the same starting
    // point, so the time covers the entire exchange.
    QElapsedTimer clock;
    clock.start();
    request(receiver, get, u"/api/health"_s, std::nullopt,
        [clock, completion = std::move(completion)](Result<QJsonObject> result) {
            // Read before the completion runs, so the page's own work isn't counted. A failed
            // request reports its time too.
            const qint64 elapsed = clock.elapsed();
            if (completion)
                completion(result.ok(), result ? u"连接成功"_s : result.error(), elapsed);
        });
}

// Times the same endpoint as health() but ignores the outcome: a request that fails after two
// seconds reports about 2000, just like a slow success. Callers that must tell the two apart need
// health().
void ping(QObject* receiver, std::function<void(qint64)> completion)
{
    QElapsedTimer clock;
    clock.start();
    request(receiver, get, u"/api/health"_s, std::nullopt,
        [clock, completion = std::move(completion)](Result<QJsonObject>) {
            if (completion)
                completion(clock.elapsed());
        });
}

void integrity(QObject* receiver, std::function<void(bool, QString)> completion)
{
    request(receiver, get, u"/api/integrity"_s, std::nullopt,
        [completion = std::move(completion)](Result<QJsonObject> result) {
            if (!completion)
                return;
            // A failed request counts as not passed and shows the request's error, since there is
            // no result object to look into.
            if (!result) {
                completion(false, result.error());
                return;
            }
            // "ok" counts only when it reads as a boolean (true/false or 1/0).
            const QJsonValue ok = result->value("ok"_L1);
            // The starting value decides whenever "ok" is missing or unreadable: a successful
            // answer without it passes, as does one where it is 2, while false or 0 fails.
            bool passed = true;
            if (ok.isBool())
                passed = ok.toBool();
            else if (ok.isDouble() && (ok.toDouble() == 0.0 || ok.toDouble() == 1.0))
                passed = ok.toDouble() == 1.0;
            // string() gives an empty text when "message" is missing, so the completion may get a
            // verdict without words.
            completion(passed, string(*result, u"message"_s));
        });
}

} // namespace Api

#pragma once

#include "account.h"
#include "records.h"
#include "result.h"
#include "room.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The single path to the backend. Every call sends one request, never retried, and calls
// its completion at most once on the main thread (the only synchronous completions are
// the invalid-address case and a profile refresh without a token).
//
// Every call names a receiver, usually the page that asked. Like the context object of a Qt
// connection, a receiver destroyed before the answer arrives drops the completion: the
// request still runs to its end, but nothing of the page is touched. Work that must outlive
// its page (renewing the cached profile after a purchase) names `Api::detached()`.
namespace Api {

// A call's completion: the value it delivers or the text to show (Result<void>: success).
template <class T> using Done = std::function<void(Result<T>)>;
// The request layer's: the result object (the envelope's "data" when it is an object).
using Completion = Done<QJsonObject>;
// The result's "room" object when it is one, else none (also on success).
using RoomResult = Result<std::optional<Room>>;
using RoomCompletion = Done<std::optional<Room>>;

// The backend's origin, e.g. "https://example.org" (no path, no trailing slash).
QString base();

// How long a request may stay idle before it fails.
inline constexpr std::chrono::milliseconds defaultTimeout { 15000 };
std::chrono::milliseconds timeout();

// The receiver of completions that run whatever page asked: the application itself.
QObject* detached();

// The request layer. `path` starts with "/" and may hold an already encoded query.
void request(QObject* receiver, const QString& method, const QString& path,
    std::optional<QJsonObject> body, Completion completion);

// "ios-" + a stable upper-case UUID of this machine, or "ios-unknown".
QString deviceId();
// The same from a given machine id (empty: none known).
QString deviceIdFromMachineId(const QByteArray& machineId);

// Session.
void login(QObject* receiver, const QString& acc, const QString& pwd, Done<void> completion);
void refreshProfile(QObject* receiver, std::function<void(std::optional<Account>)> completion);
// Ends the session on the backend (POST /api/logout with the token stored now).
void logout(QObject* receiver, Done<void> completion);
// Signs the member out: locally at once, whatever the backend answers, and on the backend
// without waiting (a failed or late answer changes nothing here).
void signOut();

// Endpoints.
void chat(QObject* receiver, qint64 limit, Done<QList<ChatMessage>> completion);
void sendChat(QObject* receiver, const QString& text, Done<void> completion);
void rank(QObject* receiver, const QString& by, Done<QList<RankEntry>> completion);
void shop(QObject* receiver, Done<QList<ShopItem>> completion);
void buy(QObject* receiver, const QString& itemId, Done<void> completion);
void board(QObject* receiver, Done<QList<BoardPost>> completion);
void postBoard(QObject* receiver, const QString& text, Done<void> completion);
void online(QObject* receiver, Done<QList<OnlineMember>> completion);
void friends(QObject* receiver, Done<QList<Friend>> completion);
void friendRequest(QObject* receiver, const QString& acc, Done<void> completion);
void messages(QObject* receiver, const QString& with, Done<QList<DirectMessage>> completion);
void sendMessage(QObject* receiver, const QString& to, const QString& text, Done<void> completion);
void season(QObject* receiver, Done<Season> completion);
void seasonMe(QObject* receiver, Done<SeasonStanding> completion);
void seasonSignup(QObject* receiver, Done<void> completion);
void seasonClaim(QObject* receiver, Done<void> completion);
void points(QObject* receiver, Done<PointsBalance> completion);
void pointsSignin(QObject* receiver, Done<void> completion);
void pointsExchange(QObject* receiver, qint64 amount, Done<void> completion);
void redeem(QObject* receiver, const QString& code, Done<Redemption> completion);
// Rooms (rooms.cpp). Gomoku rooms are asked for as they always were (no "game" sent).
void roomState(QObject* receiver, const QString& id, RoomCompletion completion);
void roomMove(QObject* receiver, const QString& id, qint64 x, qint64 y, RoomCompletion completion);
void roomPass(QObject* receiver, const QString& id, RoomCompletion completion);
void roomMoveFrom(
    QObject* receiver, const QString& id, qint64 from, qint64 to, RoomCompletion completion);
void roomResign(QObject* receiver, const QString& id, RoomCompletion completion);
void roomCreate(QObject* receiver, RoomCompletion completion);
void roomCreate(QObject* receiver, RoomGame game, RoomCompletion completion);
void roomJoin(QObject* receiver, const QString& id, RoomCompletion completion);
void roomJoin(QObject* receiver, const QString& id, RoomGame game, RoomCompletion completion);
// The member's rooms waiting for an opponent and games in play, newest first.
void roomsMine(QObject* receiver, std::function<void(Result<QList<Room>>)> completion);
// The administrators' operation log, the latest 40 entries (the backend decides who may read).
void adminLog(QObject* receiver, Done<QList<LogEntry>> completion);
// (ok, "连接成功" or the error text, milliseconds until the answer).
void health(QObject* receiver, std::function<void(bool, QString, qint64)> completion);
// Milliseconds until the answer or the failure.
void ping(QObject* receiver, std::function<void(qint64)> completion);
// (ok, the result's "message" or the error text).
void integrity(QObject* receiver, std::function<void(bool, QString)> completion);

// Test seams, never used by the application.
void setBaseForTesting(const QString& base);
void setTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);
// Requests whose answer has not been handled yet.
int requestsInFlightForTesting();

} // namespace Api

#pragma once

#include "account.h"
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

using Completion = std::function<void(std::optional<QJsonObject>, std::optional<QString>)>;
using ListCompletion
    = std::function<void(std::optional<QList<QJsonObject>>, std::optional<QString>)>;
using FlagCompletion = std::function<void(bool, std::optional<QString>)>;
// The result's "room" object when it is one, else none (also on success).
using RoomResult = Result<std::optional<Room>>;
using RoomCompletion = std::function<void(RoomResult)>;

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

// Lenient readers; `object` may be absent.
QString string(const std::optional<QJsonObject>& object, const QString& key);
qint64 integer(const std::optional<QJsonObject>& object, const QString& key); // `int` in the API
QList<QJsonObject> array(const std::optional<QJsonObject>& object, const QString& key);

// Query values keep only A-Z a-z 0-9 - . _ ~; everything else becomes %XX of its UTF-8 bytes.
QString percentEncode(const QString& value);

// "ios-" + a stable upper-case UUID of this machine, or "ios-unknown".
QString deviceId();
// The same from a given machine id (empty: none known).
QString deviceIdFromMachineId(const QByteArray& machineId);

// Session.
void login(QObject* receiver, const QString& acc, const QString& pwd, FlagCompletion completion);
void refreshProfile(QObject* receiver, std::function<void(std::optional<Account>)> completion);

// Endpoints.
void chat(QObject* receiver, qint64 limit, ListCompletion completion);
void sendChat(QObject* receiver, const QString& text, FlagCompletion completion);
void rank(QObject* receiver, const QString& by, ListCompletion completion);
void shop(QObject* receiver, ListCompletion completion);
void buy(QObject* receiver, const QString& itemId, FlagCompletion completion);
void board(QObject* receiver, ListCompletion completion);
void postBoard(QObject* receiver, const QString& text, FlagCompletion completion);
void online(QObject* receiver, ListCompletion completion);
void friends(QObject* receiver, ListCompletion completion);
void friendRequest(QObject* receiver, const QString& acc, FlagCompletion completion);
void messages(QObject* receiver, const QString& with, ListCompletion completion);
void sendMessage(
    QObject* receiver, const QString& to, const QString& text, FlagCompletion completion);
void season(QObject* receiver, Completion completion);
void seasonMe(QObject* receiver, Completion completion);
void seasonSignup(QObject* receiver, FlagCompletion completion);
void seasonClaim(QObject* receiver, FlagCompletion completion);
void points(QObject* receiver, Completion completion);
void pointsSignin(QObject* receiver, FlagCompletion completion);
void pointsExchange(QObject* receiver, qint64 amount, FlagCompletion completion);
void redeem(QObject* receiver, const QString& code, Completion completion);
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

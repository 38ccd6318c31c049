#pragma once

#include "account.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// The single path to the backend. Every call sends one request, never retried, and calls
// its completion exactly once on the main thread (the only synchronous completions are
// the invalid-address case and a profile refresh without a token).
namespace Api {

using Completion = std::function<void(std::optional<QJsonObject>, std::optional<QString>)>;
using ListCompletion
    = std::function<void(std::optional<QList<QJsonObject>>, std::optional<QString>)>;
using FlagCompletion = std::function<void(bool, std::optional<QString>)>;
// The result's "room" object when it is one, else absent (also on success).
using RoomCompletion = Completion;

// The backend's origin, e.g. "https://example.org" (no path, no trailing slash).
QString base();

// How long a request may stay idle before it fails.
inline constexpr std::chrono::milliseconds defaultTimeout { 15000 };
std::chrono::milliseconds timeout();

// The request layer. `path` starts with "/" and may hold an already encoded query.
void request(const QString& method, const QString& path, std::optional<QJsonObject> body,
    Completion completion);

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
void login(const QString& acc, const QString& pwd, FlagCompletion completion);
void refreshProfile(std::function<void(std::optional<Account>)> completion);

// Endpoints.
void chat(qint64 limit, ListCompletion completion);
void sendChat(const QString& text, FlagCompletion completion);
void rank(const QString& by, ListCompletion completion);
void shop(ListCompletion completion);
void buy(const QString& itemId, FlagCompletion completion);
void board(ListCompletion completion);
void postBoard(const QString& text, FlagCompletion completion);
void online(ListCompletion completion);
void friends(ListCompletion completion);
void friendRequest(const QString& acc, FlagCompletion completion);
void messages(const QString& with, ListCompletion completion);
void sendMessage(const QString& to, const QString& text, FlagCompletion completion);
void season(Completion completion);
void seasonMe(Completion completion);
void seasonSignup(FlagCompletion completion);
void seasonClaim(FlagCompletion completion);
void points(Completion completion);
void pointsSignin(FlagCompletion completion);
void pointsExchange(qint64 amount, FlagCompletion completion);
void redeem(const QString& code, Completion completion);
void roomState(const QString& id, RoomCompletion completion);
void roomMove(const QString& id, qint64 x, qint64 y, RoomCompletion completion);
void roomCreate(RoomCompletion completion);
void roomJoin(const QString& id, RoomCompletion completion);
// (ok, "连接成功" or the error text, milliseconds until the answer).
void health(std::function<void(bool, QString, qint64)> completion);
// Milliseconds until the answer or the failure.
void ping(std::function<void(qint64)> completion);
// (ok, the result's "message" or the error text).
void integrity(std::function<void(bool, QString)> completion);

// Test seams, never used by the application.
void setBaseForTesting(const QString& base);
void setTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);

} // namespace Api

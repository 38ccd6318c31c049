// Signing in and renewing the cached profile.
#include "api.h"
#include "authstore.h"

#include <QPointer>
#include <QSysInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Api {

namespace {

    // Names this application's fingerprints, so the machine id itself is never sent and
    // other programs deriving ids from it get different values.
    const QUuid fingerprintNamespace(u"6f1c2a4e-93b7-4d58-a0e2-5b8c7d914f36"_s);

} // namespace

QString deviceIdFromMachineId(const QByteArray& machineId)
{
    if (machineId.isEmpty())
        return u"ios-unknown"_s;
    const QUuid id = QUuid::createUuidV5(fingerprintNamespace, machineId);
    return "ios-"_L1 + id.toString(QUuid::WithoutBraces).toUpper();
}

QString deviceId() { return deviceIdFromMachineId(QSysInfo::machineUniqueId()); }

void login(QObject* receiver, const QString& acc, const QString& pwd, Done<void> completion)
{
    if (!completion)
        completion = [](Result<void>) {};
    const QJsonObject body {
        { "acc"_L1, acc },
        { "pwd"_L1, pwd },
        { "account"_L1, acc },
        { "password"_L1, pwd },
        { "deviceFingerprint"_L1, deviceId() },
    };
    // The sign-in is stored whether or not the screen that asked is still there; only the
    // answer to that screen depends on it.
    if (!receiver)
        receiver = detached();
    request(detached(), u"POST"_s, u"/api/login"_s, body,
        [receiver = QPointer<QObject>(receiver), completion = std::move(completion)](
            Result<QJsonObject> result) {
            if (!result) {
                if (receiver)
                    completion(Result<void>::failure(result.error()));
                return;
            }
            const QJsonValue token = result->value("token"_L1);
            const QJsonValue account = result->value("account"_L1);
            if (!token.isString() || token.toString().isEmpty() || !account.isObject()) {
                if (receiver)
                    completion(Result<void>::failure(u"登录失败：服务器没有返回 token"_s));
                return;
            }
            AuthStore::setToken(token.toString(), [receiver, completion](bool stored) {
                // A sign-in that would be gone at the next start is not reported as done.
                if (!stored)
                    AuthStore::clear();
                if (!receiver)
                    return;
                completion(stored ? Result<void>::success()
                                  : Result<void>::failure(
                                      u"登录状态无法保存：系统钥匙串和本地文件都不可用"_s));
            });
            // An unreadable record leaves the previous cache as it was; the sign-in holds.
            if (const auto record = Account::fromJson(account.toObject()))
                AuthStore::setAccount(record);
        });
}

void refreshProfile(QObject* receiver, std::function<void(std::optional<Account>)> completion)
{
    if (!completion) // called after purchases only to renew the cache
        completion = [](std::optional<Account>) {};
    // An empty stored token still counts as stored: the request then goes out without
    // an Authorization header.
    const std::optional<QString> sentWith = AuthStore::token();
    if (!sentWith) {
        completion(std::nullopt);
        return;
    }
    // The cache is renewed even when the page that asked has gone meanwhile.
    if (!receiver)
        receiver = detached();
    request(detached(), u"GET"_s, u"/api/me"_s, std::nullopt,
        [receiver = QPointer<QObject>(receiver), sentWith, completion = std::move(completion)](
            Result<QJsonObject> result) {
            // An answer for a member who has signed out (or been replaced) since is stale.
            if (AuthStore::token() != sentWith) {
                if (receiver)
                    completion(std::nullopt);
                return;
            }
            const QJsonValue account = result ? result->value("account"_L1) : QJsonValue();
            std::optional<Account> record;
            if (account.isObject())
                record = Account::fromJson(account.toObject());
            if (record)
                AuthStore::setAccount(record);
            if (receiver)
                completion(record);
        });
}

void logout(QObject* receiver, Done<void> completion)
{
    // The body is an empty object: the token alone names the session.
    request(receiver, u"POST"_s, u"/api/logout"_s, QJsonObject {},
        [completion = std::move(completion)](Result<QJsonObject> result) {
            if (completion)
                completion(
                    result ? Result<void>::success() : Result<void>::failure(result.error()));
        });
}

void signOut()
{
    // The request takes the token while it is built, so the local sign-out can follow at once.
    if (AuthStore::loggedIn())
        logout(detached(), {});
    AuthStore::clear();
}

} // namespace Api

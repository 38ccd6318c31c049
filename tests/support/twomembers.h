#pragma once

#include "remotemember.h"
#include "standin.h"

#include <api/api.h>

#include <QTest>

#include <memory>
#include <utility>

// The stand-in with two members: mimi, this client's member, signed in through the client's
// own requests, and ahua, the other phone, signed in over plain HTTP.
struct TwoMembers {
    StandIn server;
    std::unique_ptr<RemoteMember> ahua;

    // An empty text once both are signed in, else what went wrong.
    QString start()
    {
        using namespace Qt::StringLiterals;
        const std::pair<QString, QString> members[]
            = { { u"mimi"_s, u"咪咪"_s }, { u"ahua"_s, u"阿花"_s } };
        for (const auto& [name, nick] : members) {
            if (auto error = server.addMember(name, u"pass-"_s + name, nick); !error.isEmpty())
                return error;
        }
        if (auto error = server.start(); !error.isEmpty())
            return error;
        Api::setBaseForTesting(server.base());
        bool signedIn = false;
        Api::login(Api::detached(), u"mimi"_s, u"pass-mimi"_s,
            [&](Api::Result<void> result) { signedIn = result.ok(); });
        if (!QTest::qWaitFor([&] { return signedIn; }, 60000))
            return u"mimi could not sign in"_s;
        ahua = std::make_unique<RemoteMember>(server.base());
        return ahua->login(u"ahua"_s, u"pass-ahua"_s) ? QString() : u"ahua could not sign in"_s;
    }
};

// The route table and the one path every request takes: parse the body, open the transaction,
// authorize the bearer token, run the handler, commit only what it accepted.
#pragma once

#include "httpserver.h"
#include "reply.h"
#include "repository.h"
#include "service.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace xw {

enum class Access {
    Public, // anyone; a valid token still names the member
    Member, // "请先登录" without a valid token
};

enum class Tx {
    Read,
    Write,
    Own, // the handler opens its own transactions (login: the slow hash runs outside any)
};

// How a request reached its route: who sent it, and whether it has already waited its turn.
struct Arrival {
    std::string client; // the client's address (see clientAddress)
    bool delayed = false;
    bool writing = false; // a read route run again by the writer (Reply::inWriter)
};

struct Call {
    Call(const HttpRequest& request, const nlohmann::json& body, std::string acc, Repository* repo,
        Service& service, std::int64_t now)
        : request(request)
        , body(body)
        , acc(std::move(acc))
        , repo(repo)
        , service(service)
        , now(now)
    {
    }

    const HttpRequest& request;
    const nlohmann::json& body; // always an object
    std::string acc; // whom the token names; "" without a valid token
    Repository* repo; // null for Tx::Own
    Service& service;
    std::int64_t now;
    std::string token; // the bearer token as sent
    std::string client;
    bool delayed = false;
    bool writing = false; // in a write transaction, also on a read route

    std::string query(const char* key) const;
    bool signedIn() const { return !acc.empty(); }
    // The signed-in member's row, read on first use: most requests (the polls above all) need
    // no more than the name. Read in the request's transaction, so it matches the session.
    const Member& me();

private:
    std::optional<Member> m_member;
};

using Handler = std::function<Reply(Call&)>;

struct Route {
    std::string method; // "GET" or "POST"
    std::string path;
    Access access;
    Tx tx;
    Handler handler;
};

class Router {
public:
    Router(Service& service, std::vector<Route> routes);
    // The route a request asks for, or null (answer with refusal(404)).
    const Route* find(const HttpRequest& req) const;
    // Runs the route; never throws. A reply with `later` set asks to be run again then.
    Reply handle(const Route& route, const HttpRequest& req, const Arrival& arrival);
    // Whom the request's token names, from one indexed read; nothing for no live session.
    std::optional<std::string> sessionOf(const HttpRequest& req);
    // The JSON envelope for a request refused before any route runs; the limits name what was
    // passed.
    static HttpResponse refusal(int status, const HttpLimits& limits = {});
    static HttpResponse send(const Reply& reply);

private:
    Reply run(const Route& route, const HttpRequest& req, const nlohmann::json& body,
        const Arrival& arrival);

    Service& m_service;
    std::vector<Route> m_routes;
    std::unordered_map<std::string, const Route*> m_byTarget; // "POST /api/login"
};

// The refusal for a request whose "acc" names someone other than the signed-in member.
std::optional<Reply> checkClaimedAccount(const Call& call);
// The token of "Authorization: Bearer …", or "".
std::string bearerToken(const HttpRequest& req);
// What a member's route answers without a live session.
Reply signInFirst();

} // namespace xw

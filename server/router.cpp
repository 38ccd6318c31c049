/*
 * Takes a request from its raw form to a reply. handle finds nothing to do without a token on a
 * member route, parses the body, and turns exceptions into a refusal; run then works out who is
 * asking and calls the route's handler. Unless the route opens its own transactions, the session
 * lookup, the account check and the handler share one transaction, and the callback's result says
 * whether its writes are kept. sessionOf and refusal serve requests outside that path.
 */
#include "router.h"

#include "crypto.h"

#include <iostream>

namespace xw {

namespace {

    constexpr int kMaxDepth = 8;

    // An empty body becomes an empty object, and any other top-level value than an object is
    // refused, so a handler can call find on the body without checking its type. nullopt comes
    // with the reason in error.
    std::optional<nlohmann::json> parseBody(const std::string& raw, std::string& error)
    {
        if (raw.empty())
            return nlohmann::json::object();
        bool tooDeep = false;
        // Deeply nested input is cut off while parsing instead of being built and walked.
        auto guard = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            // The outermost object is at depth 0 and its fields at 1: a number inside eight nested
            // containers is at depth 8 and passes, inside nine it sets the flag. The flag is
            // needed because the parser merely drops a nested value the guard rejects, and the
            // rest would look like a valid document.
            if (depth > kMaxDepth)
                tooDeep = true;
            return depth <= kMaxDepth;
        };
        // With exceptions turned off, malformed text gives a discarded value instead of a throw.
        auto parsed = nlohmann::json::parse(raw, guard, false);
        if (parsed.is_discarded() || tooDeep) {
            error = tooDeep ? "请求内容嵌套太深" : "请求内容不是有效的 JSON";
            return std::nullopt;
        }
        if (!parsed.is_object()) {
            error = "请求内容必须是 JSON 对象";
            return std::nullopt;
        }
        return parsed;
    }

} // namespace

// The scheme matches in either case and its single space is part of the seven characters compared,
// so "bEaReR   abc " gives "abc". The cap of 512 covers the whole header, not just the token.
std::string bearerToken(const HttpRequest& req)
{
    const auto header = req.header("authorization");
    if (header.size() < 7 || header.size() > 512)
        return {};
    std::string scheme = header.substr(0, 7);
    for (auto& ch : scheme)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (scheme != "bearer ")
        return {};
    const auto first = header.find_first_not_of(' ', 7);
    const auto last = header.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : header.substr(first, last - first + 1);
}

Reply signInFirst() { return Reply::refuse(status::kUnauthorized, "请先登录"); }

HttpResponse Router::send(const Reply& reply)
{
    HttpResponse response;
    response.status = reply.status;
    if (reply.serialized)
        response.sharedBody = reply.serialized; // kept answers go out uncopied
    else
        response.body = reply.text();
    return response;
}

std::string Call::query(const char* key) const { return request.param(key); }

// The row is read once and kept for the life of the call, so the reference stays good, but later
// writes through repo do not show in it: handlers add their own changes to the numbers they answer
// with.
const Member& Call::me()
{
    if (!m_member) {
        if (!signedIn() || !repo)
            throw std::logic_error("me() without a signed-in member");
        m_member = repo->member(acc);
        if (!m_member) // the session names a member that is not there
            throw std::runtime_error("a session names a missing member");
    }
    return *m_member;
}

std::optional<Reply> checkClaimedAccount(const Call& call)
{
    // The member is whoever the token names; a claimed "acc" may only repeat that name.
    const auto it = call.body.find("acc");
    // Absent, null and empty all count as no claim. On a public route without a session acc is
    // empty, so there a non-empty claim is refused.
    if (it != call.body.end() && !it->is_null()) {
        if (!it->is_string())
            return Reply::refuse(status::kBadRequest, "账号格式不对，应为文本");
        const auto& claimed = it->get_ref<const std::string&>();
        if (!claimed.empty() && claimed != call.acc)
            return Reply::refuse(status::kForbidden, "账号与当前登录身份不一致，请重新登录");
    }
    const auto claimed = call.query("acc");
    if (!claimed.empty() && claimed != call.acc)
        return Reply::refuse(status::kForbidden, "账号与当前登录身份不一致，请重新登录");
    return std::nullopt;
}

Router::Router(Service& service, std::vector<Route> routes)
    : m_service(service)
    , m_routes(std::move(routes))
{
    // The map points into m_routes, so it is filled after the vector has its final contents, and
    // the vector must not grow or be reordered later. Of two routes with the same method and path,
    // the first one wins.
    for (const auto& route : m_routes)
        m_byTarget.emplace(route.method + ' ' + route.path, &route);
}

const Route* Router::find(const HttpRequest& req) const
{
    const auto it = m_byTarget.find(req.method + ' ' + req.path);
    return it == m_byTarget.end() ? nullptr : it->second;
}

HttpResponse Router::refusal(int status, const HttpLimits& limits)
{
    // Rounds down: 1536 bytes read as 1 KiB.
    const auto kib = [](std::size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; };
    std::string msg;
    switch (status) {
    case 404:
    case 405:
        msg = "没有这个接口";
        break;
    case 413:
        msg = "请求内容太大（最多 " + kib(limits.bodyBytes) + "）";
        break;
    case 415:
        msg = "不接受压缩的请求内容";
        break;
    case 431:
        msg = "请求头太大（最多 " + kib(limits.headerBytes) + "）";
        break;
    case status::kInternal:
        msg = "服务器内部错误，请稍后再试";
        break;
    case status::kBusy:
        msg = "服务器繁忙，请稍后再试";
        break;
    default:
        msg = "请求格式不对（HTTP " + std::to_string(status) + "）";
    }
    return send(Reply::refuse(status, msg));
}

// Three outcomes to keep apart: nullopt without a token or a live session, the account when there
// is one, and an empty string when the lookup itself failed.
std::optional<std::string> Router::sessionOf(const HttpRequest& req)
{
    const auto token = bearerToken(req);
    if (token.empty())
        return std::nullopt;
    std::optional<std::string> acc;
    try {
        m_service.db.read([&](Connection& connection) {
            acc = Repository(connection, m_service.clock())
                      .sessionAccount(crypto::tokenDigest(token));
            return true;
        });
    } catch (const std::exception& e) {
        std::cerr << "xingwan-server: session check failed: " << e.what() << std::endl;
        // Let the request's own transaction decide (and answer the failure).
        return std::string();
    }
    return acc;
}

Reply Router::handle(const Route& route, const HttpRequest& req, const Arrival& arrival)
{
    try {
        // Without a token there is nothing to read: refused before the body is even parsed.
        if (route.access == Access::Member && bearerToken(req).empty())
            return signInFirst();
        std::string error;
        // A body sent with anything but POST is ignored, and the handler sees an empty object.
        if (auto body = parseBody(route.method == "POST" ? req.body : std::string(), error))
            return run(route, req, *body, arrival);
        return Reply::refuse(status::kBadRequest, error);
    } catch (const std::exception& e) {
        // The message comes from SQLite or the allocator, never from a token or a password.
        std::cerr << "xingwan-server: " << route.method << ' ' << route.path
                  << " failed: " << e.what() << std::endl;
        return Reply::refuse(status::kInternal, "服务器内部错误，请稍后再试");
    }
}

Reply Router::run(
    const Route& route, const HttpRequest& req, const nlohmann::json& body, const Arrival& arrival)
{
    const auto now = m_service.clock();
    const auto token = bearerToken(req);
    // Here acc stays empty and repo null: neither the session nor a claimed account is checked
    // before the handler, and calling me() would throw.
    if (route.tx == Tx::Own) {
        Call call { req, body, {}, nullptr, m_service, now };
        call.token = token;
        call.client = arrival.client;
        call.delayed = arrival.delayed;
        return route.handler(call);
    }
    Reply reply;
    auto work = [&](Connection& connection) {
        Repository repo(connection, now);
        std::string acc;
        if (!token.empty())
            acc = repo.sessionAccount(crypto::tokenDigest(token)).value_or(std::string());
        if (!acc.empty())
            m_service.presence.seen(acc, now); // asking counts as being here
        if (route.access == Access::Member && acc.empty()) {
            reply = signInFirst();
            return false;
        }
        Call call { req, body, std::move(acc), &repo, m_service, now };
        call.token = token;
        call.client = arrival.client;
        call.writing = route.tx == Tx::Write || arrival.writing;
        if (auto refusal = checkClaimedAccount(call)) {
            reply = *refusal;
            return false;
        }
        // Refused replies return false, so writes made before the refusal are not kept. Handlers
        // such as the season's claim count on this and may write first and refuse later.
        reply = route.handler(call);
        return reply.success();
    };
    if (route.tx == Tx::Write || arrival.writing)
        m_service.db.write(work);
    else
        m_service.db.read(work);
    return reply;
}

} // namespace xw

/*
 * Answers questions about the server itself, namely whether it is up, whether the database is
 * sound and what the operation log holds, and gathers the routes of every group into one table.
 * The integrity result is kept in the service and shared between requests under a mutex.
 */
#include "input.h"
#include "routes.h"
#include "views.h"

namespace xw {

namespace {

    constexpr std::int64_t kIntegrityReuse = 60; // seconds a finished check is reused

    Reply health(Call& call)
    {
        return Reply::ok(
            { { "status", "ok" }, { "time", call.now }, { "service", "xingwan-server" } });
    }

    Reply integrity(Call& call)
    {
        auto& cache = call.service.integrity;
        std::lock_guard lock(cache.mutex); // one check at a time; the rest wait for its answer
        // A negative checkedAt forces a check. After one at 1000, a request at 1059 gets the kept
        // answer and one at 1060 checks again. A failed result is kept just as long as a good one.
        if (cache.checkedAt < 0 || call.now - cache.checkedAt >= kIntegrityReuse) {
            cache.detail = call.repo->quickCheck();
            cache.ok = cache.detail == "ok";
            cache.checkedAt = call.now;
        }
        if (!cache.ok)
            return Reply::refuse(status::kInternal, "数据库完整性检查未通过");
        return Reply::ok(
            { { "message", "数据库完整性检查通过" }, { "checkedAt", cache.checkedAt } });
    }

    Reply adminLogs(Call& call)
    {
        // The route admits any member, so the admin right has to be tested here.
        if (!call.me().admin)
            return Reply::refuse(status::kForbidden, "只有管理员可以查看操作日志");
        std::string error;
        const auto limit = input::integerQuery(call.query("limit"), "limit", 1, 200, 40, error);
        if (!limit)
            return Reply::refuse(status::kBadRequest, error);
        auto list = nlohmann::json::array();
        for (const auto& entry : call.repo->logs(static_cast<int>(*limit)))
            list.push_back(views::logEntry(entry));
        return Reply::ok({ { "list", std::move(list) } });
    }

} // namespace

void addSystemRoutes(std::vector<Route>& routes)
{
    routes.push_back({ "GET", "/api/health", Access::Public, Tx::Read, health });
    routes.push_back({ "GET", "/api/integrity", Access::Public, Tx::Read, integrity });
    routes.push_back({ "GET", "/api/admin/logs", Access::Member, Tx::Read, adminLogs });
}

// A new group of routes must be added here to be part of the table.
std::vector<Route> allRoutes()
{
    std::vector<Route> routes;
    addAccountRoutes(routes);
    addChatRoutes(routes);
    addSocialRoutes(routes);
    addShopRoutes(routes);
    addPointsRoutes(routes);
    addRoomRoutes(routes);
    addSystemRoutes(routes);
    return routes;
}

} // namespace xw

#include "reply.h"

namespace xw {

Reply Reply::ok(nlohmann::json fields)
{
    Reply r;
    r.body = nlohmann::json::object();
    r.body["ok"] = true;
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items())
            r.body[key] = std::move(value);
    }
    return r;
}

Reply Reply::refuse(int status, std::string msg)
{
    Reply r;
    r.status = status;
    r.body = { { "ok", false }, { "msg", std::move(msg) } };
    return r;
}

} // namespace xw

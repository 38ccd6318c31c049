/*
 * Builds the kinds of reply a handler can return, each from a default Reply with only the fields
 * that mark its kind changed, and turns one into the text to send.
 */
#include "reply.h"

namespace xw {

Reply Reply::ok(nlohmann::json fields)
{
    Reply r;
    r.body = nlohmann::json::object();
    r.body["ok"] = true;
    // Anything but an object is ignored. A field named "ok" would replace the value set above.
    if (fields.is_object()) {
        for (auto& [key, value] : fields.items())
            r.body[key] = std::move(value);
    }
    return r;
}

std::string Reply::text() const
{
    if (serialized)
        return *serialized;
    // Replacement characters keep one bad byte from turning a whole answer into an exception.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply Reply::ready(std::shared_ptr<const std::string> serialized)
{
    Reply r;
    r.serialized = std::move(serialized);
    return r;
}

Reply Reply::after(std::chrono::milliseconds wait)
{
    Reply r;
    r.later = wait;
    return r;
}

Reply Reply::inWriter()
{
    Reply r;
    r.needsWriter = true;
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

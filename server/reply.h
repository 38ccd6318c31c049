// The answer envelope: {"ok": true, ...} on success, {"ok": false, "msg": "..."} on refusal.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace xw {

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    // When set, the whole answer as sent, `body` unused: an answer kept from an earlier request.
    std::shared_ptr<const std::string> serialized;
    // When set, no answer yet: the request is to be run again after this long,
    std::chrono::milliseconds later { 0 };
    // or by the writer: a read found something to settle (a game whose time ran out).
    bool needsWriter = false;

    // `fields` (an object) are placed at the top level next to "ok": true.
    static Reply ok(nlohmann::json fields = nlohmann::json::object());
    static Reply refuse(int status, std::string msg);
    static Reply ready(std::shared_ptr<const std::string> serialized);
    static Reply after(std::chrono::milliseconds wait);
    static Reply inWriter();
    bool success() const { return status < 400; }
    // The answer as sent.
    std::string text() const;
};

namespace status {
    inline constexpr int kBadRequest = 400;
    inline constexpr int kUnauthorized = 401;
    inline constexpr int kForbidden = 403;
    inline constexpr int kNotFound = 404;
    inline constexpr int kConflict = 409;
    inline constexpr int kTooMany = 429;
    inline constexpr int kInternal = 500;
    inline constexpr int kBusy = 503;
}

} // namespace xw

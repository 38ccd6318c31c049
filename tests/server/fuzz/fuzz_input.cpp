// libFuzzer target over the checks of outside input: arbitrary bytes as a JSON body, as a
// text field under both rules and as a query number. Nothing may crash, leak or accept
// malformed UTF-8.
#include <server/input.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace xw::input;
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    std::string error;
    for (const auto shape : { Shape::Name, Shape::Line }) {
        const TextRule rule { "内容", 200, shape };
        if (const auto text = xw::input::text(raw, rule, error)) {
            // Whatever passes is valid UTF-8, non-empty and within the limit.
            const auto length = utf8Length(*text);
            const auto seen = characters(*text);
            if (!length || *length == 0 || seen.count > 200 || seen.widest > kCodePointsPerChar)
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    }
    (void)integerQuery(raw, "limit", 1, 200, 80, error);
    const auto body = nlohmann::json::parse(raw, nullptr, false);
    if (body.is_object()) {
        (void)textField(body, "text", { "内容", 200 }, error);
        (void)integerField(body, "amount", "兑换数量", 1, 1'000'000'000, error);
    }
    return 0;
}

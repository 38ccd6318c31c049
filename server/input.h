// Checks of outside input. Each parser returns the value, or nothing and a clear Chinese
// refusal in `error`; callers answer with that refusal and write nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace xw::input {

enum class Shape {
    Name, // an account name or code: no white space or control characters at all
    Line, // one line of text: no control characters (no line breaks either)
};

struct TextRule {
    std::string_view label; // what the field is called in messages, e.g. "内容"
    std::size_t maxChars; // in characters as a reader counts them (grapheme clusters)
    Shape shape = Shape::Line;
};

// Characters (code points) of valid UTF-8, or nothing for malformed bytes.
std::optional<std::size_t> utf8Length(std::string_view text);
// A character as a reader counts it may be several code points (a flag is two, a family
// seven), but never more than this: no character may hide kilobytes of stacked marks.
inline constexpr std::size_t kCodePointsPerChar = 8;

struct Characters {
    std::size_t count = 0; // characters as a reader counts them
    std::size_t widest = 0; // code points in the longest of them
};
// Characters as a reader counts them (extended grapheme clusters): a flag, an emoji with its
// skin tone, a family emoji or a letter with combining accents is one, as the client counts.
Characters characters(std::string_view validUtf8);
inline std::size_t characterCount(std::string_view validUtf8)
{
    return characters(validUtf8).count;
}
// Removes white space (ASCII and the ideographic space U+3000) at both ends.
std::string trimmed(std::string_view text);

// A non-empty text after trimming, within the rule.
std::optional<std::string> text(std::string_view raw, const TextRule& rule, std::string& error);
// body[key] as text; a missing key or a non-text value is refused.
std::optional<std::string> textField(
    const nlohmann::json& body, std::string_view key, const TextRule& rule, std::string& error);
// body[key] as a JSON integer within [min, max]; texts, fractions and booleans are refused.
std::optional<std::int64_t> integerField(const nlohmann::json& body, std::string_view key,
    std::string_view label, std::int64_t min, std::int64_t max, std::string& error);
// A decimal query value within [min, max]; `fallback` when the value is absent (empty).
std::optional<std::int64_t> integerQuery(std::string_view raw, std::string_view label,
    std::int64_t min, std::int64_t max, std::int64_t fallback, std::string& error);

} // namespace xw::input

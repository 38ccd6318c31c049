/*
 * Checks values that come from outside and returns either the accepted value or nothing, with a
 * message for the user in `error`. Text is first proven to be UTF-8, then trimmed, scanned by code
 * point and measured in displayed characters; the later steps rely on that first proof. JSON
 * fields are checked for presence and type before their value is judged, and integers must lie in
 * a range that includes both ends. The ICU iterator used for measuring is kept per thread, so
 * concurrent calls do not share it.
 */
#include "input.h"

#include <nlohmann/json.hpp>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <charconv>

namespace xw::input {

namespace {

    // Decodes one code point at `i`, advancing it; nothing for malformed, overlong or surrogate
    // sequences.
    std::optional<char32_t> decode(std::string_view s, std::size_t& i)
    {
        // Read as unsigned, because a plain char may be negative and would then pass the ASCII
        // test below.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char lead = byte(i);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            return lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            // A continuation byte or 0xF8 and above cannot start a sequence. On every failure `i`
            // stays where it was.
            return std::nullopt;
        }
        // The last byte needed is at i + extra, so a sequence cut off by the end of the text is
        // refused before it is read.
        if (i + extra >= s.size())
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: E3 80 80 goes from 0x3 to 0xC0 to 0x3000.
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest value that needs this many continuation bytes. C0 80 decodes to 0, below
        // 0x80, so it is refused as overlong.
        static constexpr char32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        i += extra + 1;
        return cp;
    }

    // Also the line and paragraph separators (they break a line in most views) and the
    // bidirectional controls, which can make a text show something other than what it says.
    bool isControl(char32_t cp)
    {
        return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029
            || cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E)
            || (cp >= 0x2066 && cp <= 0x2069);
    }

    // Characters that show nothing: a text made only of these looks empty.
    bool isInvisible(char32_t cp)
    {
        // A match is not refused by itself: text() accepts it beside a visible character, so a
        // joiner inside an emoji passes.
        return cp == 0x00A0 || cp == 0x00AD || cp == 0x034F || cp == 0x115F || cp == 0x1160
            || cp == 0x1680 || cp == 0x180E || (cp >= 0x2000 && cp <= 0x200D) || cp == 0x202F
            || cp == 0x205F || (cp >= 0x2060 && cp <= 0x2064) || cp == 0x2800 || cp == 0x3164
            || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0xFEFF || cp == 0xFFA0
            || (cp >= 0xE0100 && cp <= 0xE01EF);
    }

    bool isSpace(char32_t cp) { return cp == ' ' || (cp >= 0x09 && cp <= 0x0D) || cp == 0x3000; }

    std::string label(std::string_view l) { return std::string(l); }

} // namespace

// Counts what a reader sees as one character and finds the most code points in any of them: "e"
// followed by U+0301 is one character, two code points wide. The text must already be valid UTF-8.
Characters characters(std::string_view valid)
{
    struct Breaks {
        Breaks()
        {
            UErrorCode e = U_ZERO_ERROR;
            it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &e);
            if (U_FAILURE(e))
                it = nullptr;
        }
        ~Breaks()
        {
            if (it)
                ubrk_close(it);
        }
        UBreakIterator* it = nullptr;
    };
    // Opened once per thread and reused, since one iterator cannot serve two texts at the same
    // time; closed when the thread ends.
    thread_local Breaks breaks;
    // Without ICU every code point counts as a character of its own.
    const auto codePoints = [&] {
        return Characters { utf8Length(valid).value_or(valid.size()), 1 };
    };
    if (!breaks.it)
        return codePoints();
    UErrorCode e = U_ZERO_ERROR;
    // The UText reads the caller's bytes in place, so `valid` has to outlive its use here.
    UText* text
        = utext_openUTF8(nullptr, valid.data(), static_cast<std::int64_t>(valid.size()), &e);
    if (U_FAILURE(e))
        return codePoints();
    Characters result;
    ubrk_setUText(breaks.it, text, &e);
    if (U_SUCCESS(e)) {
        // Boundaries are byte offsets into the UTF-8 text.
        std::int32_t start = ubrk_first(breaks.it);
        for (std::int32_t end = ubrk_next(breaks.it); end != UBRK_DONE;
             start = end, end = ubrk_next(breaks.it)) {
            ++result.count;
            const auto width = utf8Length(valid.substr(
                static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
            result.widest = std::max(result.widest, width.value_or(0));
        }
    } else {
        result = codePoints();
    }
    // The iterator must not keep pointing into a text about to be freed.
    static const UChar nothing[1] = { 0 };
    // A fresh code, because ICU calls do nothing when handed one that already holds a failure, and
    // the iterator must be detached in that case too.
    UErrorCode ignored = U_ZERO_ERROR;
    ubrk_setText(breaks.it, nothing, 0, &ignored);
    utext_close(text);
    return result;
}

std::optional<std::size_t> utf8Length(std::string_view text)
{
    std::size_t count = 0;
    // decode() moves `i`, so the loop step only counts. Empty text gives 0, which differs from the
    // nothing returned for a malformed sequence.
    for (std::size_t i = 0; i < text.size(); ++count) {
        if (!decode(text, i))
            return std::nullopt;
    }
    return count;
}

std::string trimmed(std::string_view text)
{
    // Only ASCII white space and U+3000 (E3 80 80) are removed; anything else stays.
    auto startsWithSpace = [](std::string_view s) -> std::size_t {
        if (!s.empty() && (s[0] == ' ' || (s[0] >= 0x09 && s[0] <= 0x0D)))
            return 1;
        if (s.substr(0, 3) == "\xE3\x80\x80")
            return 3;
        return 0;
    };
    auto endsWithSpace = [](std::string_view s) -> std::size_t {
        if (!s.empty() && (s.back() == ' ' || (s.back() >= 0x09 && s.back() <= 0x0D)))
            return 1;
        // In valid UTF-8 E3 is always a lead byte, so these three bytes cannot be the tail of
        // another character.
        if (s.size() >= 3 && s.substr(s.size() - 3) == "\xE3\x80\x80")
            return 3;
        return 0;
    };
    // Each lambda returns how many bytes to drop, and 0 ends its loop. Text made only of spaces
    // ends up empty.
    while (auto n = startsWithSpace(text))
        text.remove_prefix(n);
    while (auto n = endsWithSpace(text))
        text.remove_suffix(n);
    return std::string(text);
}

std::optional<std::string> text(std::string_view raw, const TextRule& rule, std::string& error)
{
    if (!utf8Length(raw)) {
        error = label(rule.label) + "含有无效字符";
        return std::nullopt;
    }
    // Trimming comes before the control check, so a line break at either end is dropped while one
    // in the middle is refused.
    std::string value = trimmed(raw);
    if (value.empty()) {
        error = label(rule.label) + "不能为空";
        return std::nullopt;
    }
    bool visible = false;
    for (std::size_t i = 0; i < value.size();) {
        // The dereference relies on the UTF-8 check above and on trimming having removed whole
        // characters only.
        const char32_t cp = *decode(value, i);
        visible = visible || !(isSpace(cp) || isInvisible(cp));
        // A name may hold no space at all; other text may keep inner spaces and U+3000, but a tab
        // is refused as a control character.
        if (isControl(cp) || (rule.shape == Shape::Name && isSpace(cp))) {
            error = label(rule.label)
                + (rule.shape == Shape::Name ? "不能含有空格或控制字符" : "不能含有换行或控制字符");
            return std::nullopt;
        }
    }
    if (!visible) {
        error = label(rule.label) + "不能为空";
        return std::nullopt;
    }
    const auto seen = characters(value);
    // The character count alone would not bound the length, as one character can carry any number
    // of combining marks.
    if (seen.widest > kCodePointsPerChar) {
        error = label(rule.label) + "含有叠加过多的字符（每个字最多 "
            + std::to_string(kCodePointsPerChar) + " 个码位）";
        return std::nullopt;
    }
    if (seen.count > rule.maxChars) {
        error = label(rule.label) + "不能超过 " + std::to_string(rule.maxChars) + " 个字";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> textField(
    const nlohmann::json& body, std::string_view key, const TextRule& rule, std::string& error)
{
    // find() returns end() when the body is not an object, so that case is reported like a missing
    // field.
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        error = label(rule.label) + "不能为空";
        return std::nullopt;
    }
    if (!it->is_string()) {
        error = label(rule.label) + "格式不对，应为文本";
        return std::nullopt;
    }
    return text(it->get_ref<const std::string&>(), rule, error);
}

std::optional<std::int64_t> integerField(const nlohmann::json& body, std::string_view key,
    std::string_view name, std::int64_t min, std::int64_t max, std::string& error)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) {
        error = "缺少" + label(name);
        return std::nullopt;
    }
    const auto range = [&] {
        error
            = label(name) + "超出范围（" + std::to_string(min) + "～" + std::to_string(max) + "）";
        return std::nullopt;
    };
    // This branch must come first: is_number_integer() is also true for unsigned numbers. A
    // negative `max` is tested before its cast, which would turn it into a huge limit.
    if (it->is_number_unsigned()) {
        // Compare as unsigned first: values above INT64_MAX must not wrap into range.
        const auto value = it->get<std::uint64_t>();
        if (max < 0 || value > static_cast<std::uint64_t>(max))
            return range();
        const auto v = static_cast<std::int64_t>(value);
        if (v < min)
            return range();
        return v;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<std::int64_t>();
        if (v < min || v > max)
            return range();
        return v;
    }
    // Numbers with a fraction or exponent, such as 1.0, are stored as floating point and end here,
    // as do strings.
    error = label(name) + "格式不对，应为整数";
    return std::nullopt;
}

std::optional<std::int64_t> integerQuery(std::string_view raw, std::string_view name,
    std::int64_t min, std::int64_t max, std::int64_t fallback, std::string& error)
{
    // The fallback is returned as given, without a range check.
    if (raw.empty())
        return fallback;
    std::int64_t value = 0;
    // from_chars accepts no leading space or plus sign and stops at the first character that does
    // not fit, so `end` must reach the end of `raw`: "12x" parses as 12 but is refused as a format
    // error.
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    // A number too large for 64 bits gets the range message, not the format one.
    if (ec == std::errc::result_out_of_range
        || (ec == std::errc() && end == raw.data() + raw.size() && (value < min || value > max))) {
        error
            = label(name) + "超出范围（" + std::to_string(min) + "～" + std::to_string(max) + "）";
        return std::nullopt;
    }
    if (ec != std::errc() || end != raw.data() + raw.size()) {
        error = label(name) + "格式不对，应为整数";
        return std::nullopt;
    }
    return value;
}

} // namespace xw::input

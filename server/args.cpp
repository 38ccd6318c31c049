/*
 * Sorts the arguments in one pass into values, flags and positionals, stopping at the first error.
 * Callers check ok() before using the results, and again after integer(), which can set the error
 * later.
 */
#include "args.h"

#include <charconv>

namespace xw {

Args::Args(const std::vector<std::string>& argv, const std::set<std::string>& valued,
    const std::set<std::string>& flags)
{
    for (std::size_t i = 0; i < argv.size() && m_error.empty(); ++i) {
        const auto& arg = argv[i];
        // A lone "--" and anything with a single dash, such as "-x", count as positionals.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            m_positionals.push_back(arg);
        } else if (valued.count(arg)) {
            // The next argument is taken whatever it looks like, so "--nick --admin" makes
            // "--admin" the nick.
            if (i + 1 >= argv.size())
                m_error = arg + " needs a value";
            else if (!m_values.emplace(arg, argv[++i]).second)
                m_error = arg + " given twice";
        } else if (flags.count(arg)) {
            m_flags.insert(arg);
        } else {
            m_error = "unknown option " + arg;
        }
    }
}

std::optional<std::string> Args::value(const std::string& name) const
{
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> Args::integer(
    const std::string& name, std::int64_t min, std::int64_t max, std::int64_t fallback)
{
    const auto text = value(name);
    if (!text)
        return fallback;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // from_chars stops at the first character that doesn't fit: "12x" parses as 12 but ends early,
    // and is refused.
    if (ec != std::errc() || end != text->data() + text->size() || v < min || v > max) {
        m_error = name + " must be a whole number from " + std::to_string(min) + " to "
            + std::to_string(max) + " (got '" + *text + "')";
        return std::nullopt;
    }
    return v;
}

} // namespace xw

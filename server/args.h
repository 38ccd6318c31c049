// Command-line arguments of the subcommands: options with values, flags and positionals.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace xw {

class Args {
public:
    // `valued` options take the next argument as their value; `flags` take none. Anything else
    // starting with "--" is an error, as is an option given twice.
    Args(const std::vector<std::string>& argv, const std::set<std::string>& valued,
        const std::set<std::string>& flags);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::vector<std::string>& positionals() const { return m_positionals; }
    bool flag(const std::string& name) const { return m_flags.count(name) > 0; }
    std::optional<std::string> value(const std::string& name) const;
    // The option as a decimal integer within [min, max]; `fallback` when absent. Sets error().
    std::optional<std::int64_t> integer(
        const std::string& name, std::int64_t min, std::int64_t max, std::int64_t fallback);

private:
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
    std::vector<std::string> m_positionals;
    std::string m_error;
};

} // namespace xw

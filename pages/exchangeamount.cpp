#include "exchangeamount.h"

#include <limits>

std::optional<qint64> parseExchangeAmount(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt; // empty, or a sign alone
    // Accumulated as a negative number, so that the lowest 64-bit value fits as well.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // ASCII only: full-width digits and other scripts' digits are not an amount.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (lowest + digit) / 10)
            return std::nullopt; // beyond the 64-bit range
        value = value * 10 - digit;
    }
    if (negative || value == 0)
        return std::nullopt; // zero and negative amounts are refused
    if (value == lowest)
        return std::nullopt; // 2^63 does not fit as a positive value
    return -value;
}

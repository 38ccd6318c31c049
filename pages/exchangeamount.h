#pragma once

#include <QString>

#include <optional>

// The amount of 小鱼干 typed into the exchange field, read as it is (never trimmed): an
// optional "+" or "-", then one or more ASCII digits and nothing else, within the signed
// 64-bit range. Only a value above 0 is an amount; everything else gives nothing.
std::optional<qint64> parseExchangeAmount(const QString& text);

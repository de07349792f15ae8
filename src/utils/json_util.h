#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QVariant>

#include <string>

namespace selvane {

using Json = nlohmann::ordered_json;

namespace json {

// A real in the one written form of the system: the shortest digits that read back to the same value,
// ".0" on a whole value, and no exponent below 1e21 (money never shows one).
std::string formatReal(double value);
QString formatRealText(double value);

// Compact JSON (no white space outside strings), with every real written by formatReal.
std::string dumpCompact(const Json &value);
QString dumpCompactText(const Json &value);

// Parses text; throws selvane::Error with the parser's message when it is not JSON.
Json parse(const QByteArray &utf8);

// Appends the compact JSON of a stored column value: NULL, integer, real or text keep their kind.
void appendColumnValue(const QVariant &value, std::string &out);

// The text form of a JSON scalar as written where text is needed: a string as it is, an integer as its
// digits, a real by formatReal, true/false as "true"/"false". Null gives an empty QString (isNull()).
QString scalarText(const Json &value);

QString toQString(const Json &string);

} // namespace json
} // namespace selvane

#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QVariant>

#include <string>
#include <string_view>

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

// The deepest nesting of arrays and objects that a reader accepts. Parsing, copying, comparing and
// writing a value all recurse once per level, so a deeper text from the network could overflow the stack;
// no answer the store server gives comes near this.
inline constexpr int kMaxDepth = 64;

// True when no array or object in the text lies more than maxDepth levels deep. One pass over the bytes
// with a counter (no recursion, nothing built), so it is safe on any input; text that is not JSON at all
// is left to the parser to reject.
bool withinDepth(std::string_view text, int maxDepth = kMaxDepth);
// The reason given for a text that withinDepth refuses.
QString tooDeepMessage();

// Parses text; throws selvane::Error with the parser's message when it is not JSON, or when it is nested
// deeper than kMaxDepth (checked before anything is parsed).
Json parse(const QByteArray &utf8);

// Appends the compact JSON of a stored column value: NULL, integer, real or text keep their kind.
void appendColumnValue(const QVariant &value, std::string &out);
// Appends an integer, and a UTF-8 text as a JSON string, as appendColumnValue() writes them.
void appendInteger(qint64 value, std::string &out);
void appendText(std::string_view utf8, std::string &out);

// The text form of a JSON scalar as written where text is needed: a string as it is, an integer as its
// digits, a real by formatReal, true/false as "true"/"false". Null gives an empty QString (isNull()).
QString scalarText(const Json &value);

QString toQString(const Json &string);

} // namespace json
} // namespace selvane

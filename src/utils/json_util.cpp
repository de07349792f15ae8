/*
 * Writes compact JSON by appending to one string, and parses JSON text behind a depth check.
 * dumpInto walks a value recursively and uses the same string, integer and real helpers as
 * appendColumnValue, so a column written directly and the same value dumped from a tree come out
 * alike. parse runs withinDepth before the library sees the text, then turns the library's
 * exceptions into Error.
 */
#include "utils/json_util.h"

#include "utils/error.h"

#include <charconv>
#include <cmath>

namespace selvane::json {

std::string formatReal(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return "null";
    // Fixed notation of the smallest doubles needs over 320 characters, nearly all of them zeros
    // after the point; to_chars would fail in a much smaller buffer.
    char buf[400];
    const bool fixed = std::fabs(value) < 1e21;
    const auto res = fixed ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, res.ptr);
    // Keeps a real distinguishable from an integer: 18000 becomes 18000.0, which a JSON reader
    // takes as floating-point again.
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

QString formatRealText(double value) { return QString::fromStdString(formatReal(value)); }

namespace {
template <typename Integer> void appendInteger(Integer value, std::string &out)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// A string as JSON. Plain ASCII text without quotes, backslashes or control characters is written as it
// stands; anything else goes through the library's own escaping (which also replaces invalid UTF-8).
void appendString(std::string_view text, std::string &out)
{
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Nothing has been appended yet at this point, so the library can write the whole string,
        // quotes included.
        if (b < 0x20 || b >= 0x80 || c == '"' || c == '\\') {
            out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
        }
    }
    out += '"';
    out += text;
    out += '"';
}

// Calls itself once per nesting level, so stack use grows with depth; for a tree that came from
// parse, withinDepth has bounded it.
void dumpInto(const Json &v, std::string &out)
{
    switch (v.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            appendString(it.key(), out);
            out += ':';
            dumpInto(it.value(), out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const auto &e : v) {
            if (!first)
                out += ',';
            first = false;
            dumpInto(e, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::string: appendString(v.get_ref<const std::string &>(), out); break;
    case Json::value_t::number_integer: appendInteger(v.get<std::int64_t>(), out); break;
    case Json::value_t::number_unsigned: appendInteger(v.get<std::uint64_t>(), out); break;
    case Json::value_t::number_float: out += formatReal(v.get<double>()); break;
    case Json::value_t::null: out += "null"; break;
    case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    default: out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}
} // namespace

std::string dumpCompact(const Json &value)
{
    std::string out;
    out.reserve(256);
    dumpInto(value, out);
    return out;
}

QString dumpCompactText(const Json &value) { return QString::fromStdString(dumpCompact(value)); }

// Counts open brackets without validating: their kinds need not match, and those inside strings
// are skipped. With a limit of 2, [[1],[2]] passes, since the depth falls back to 1 between the
// inner arrays, and [[[ fails at its third bracket.
bool withinDepth(std::string_view text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // In "\\" the second backslash clears the flag, so the next quote closes the string
            // instead of counting as escaped.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            // A closing bracket too many makes the text invalid; the parser stops there.
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return true;
}

QString tooDeepMessage()
{
    return QStringLiteral("The JSON text is nested deeper than %1 levels").arg(kMaxDepth);
}

Json parse(const QByteArray &utf8)
{
    if (!withinDepth(std::string_view(utf8.constData(), size_t(utf8.size()))))
        throw Error(tooDeepMessage());
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

// The explicit template argument selects the template above; a plain call would pick this function
// itself and recurse without end.
void appendInteger(qint64 value, std::string &out) { appendInteger<qint64>(value, out); }

void appendText(std::string_view utf8, std::string &out) { appendString(utf8, out); }

void appendColumnValue(const QVariant &value, std::string &out)
{
    // Tested before the type, because a null of an integer type would otherwise be written as 0.
    if (value.isNull()) {
        out += "null";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: appendInteger(value.toLongLong(), out); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: appendInteger(value.toULongLong(), out); break;
    case QMetaType::Double:
    case QMetaType::Float: out += formatReal(value.toDouble()); break;
    case QMetaType::Bool: out += value.toBool() ? "true" : "false"; break;
    default: appendString(value.toString().toStdString(), out);
    }
}

// Strings come back without quotes or escapes, null gives the same empty text as an empty string,
// and arrays and objects give their compact JSON.
QString scalarText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::string: return toQString(value);
    case Json::value_t::number_float: return formatRealText(value.get<double>());
    case Json::value_t::number_integer: return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned: return QString::number(value.get<quint64>());
    case Json::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default: return QString::fromStdString(dumpCompact(value));
    }
}

// The value must hold a string: otherwise get_ref throws the library's own type_error, not Error.
QString toQString(const Json &string)
{
    return QString::fromStdString(string.get_ref<const std::string &>());
}

} // namespace selvane::json

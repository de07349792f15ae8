#include "utils/json_util.h"

#include "utils/error.h"

#include <charconv>
#include <cmath>

namespace selvane::json {

std::string formatReal(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return "null";
    char buf[400];
    const bool fixed = std::fabs(value) < 1e21;
    const auto res = fixed ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, res.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

QString formatRealText(double value) { return QString::fromStdString(formatReal(value)); }

namespace {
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
            out += Json(it.key()).dump();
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
    case Json::value_t::number_float:
        out += formatReal(v.get<double>());
        break;
    default:
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}
} // namespace

std::string dumpCompact(const Json &value)
{
    std::string out;
    dumpInto(value, out);
    return out;
}

QString dumpCompactText(const Json &value) { return QString::fromStdString(dumpCompact(value)); }

Json parse(const QByteArray &utf8)
{
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

Json fromVariant(const QVariant &value)
{
    if (value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool();
    default:
        return value.toString().toStdString();
    }
}

QString scalarText(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return {};
    case Json::value_t::string:
        return toQString(value);
    case Json::value_t::number_float:
        return formatRealText(value.get<double>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString::fromStdString(dumpCompact(value));
    }
}

QString toQString(const Json &string) { return QString::fromStdString(string.get_ref<const std::string &>()); }

} // namespace selvane::json

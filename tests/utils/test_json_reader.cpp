// The quick JSON reader against the library's parser: what it reads must be exactly what the library
// reads (the same values of the same kinds), and what it declines is left to the library.

#include "utils/json_reader.h"

#include <QTest>

#include <optional>
#include <string>

using namespace selvane;

namespace {

// A value written with the kind of every number, so that 1 (unsigned), 1 (signed) and 1.0 differ, and
// -0.0 differs from 0.0.
std::string typed(const Json &v)
{
    switch (v.type()) {
    case Json::value_t::object: {
        std::string out = "{";
        // Members are written in the object's own order, so a difference in order shows as well.
        // Dumping the key as JSON escapes its quotes, which keeps a key apart from the text around
        // it.
        for (auto it = v.begin(); it != v.end(); ++it)
            out += Json(it.key()).dump() + ':' + typed(it.value()) + ',';
        return out + '}';
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json &e : v)
            out += typed(e) + ',';
        return out + ']';
    }
    case Json::value_t::number_integer: return "i" + std::to_string(v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return "u" + std::to_string(v.get<std::uint64_t>());
    case Json::value_t::number_float: {
        // Gives the shortest text that reads back as the same double, so two different values
        // can't look alike; 64 bytes are ample for it. 1.0 comes out as "1", and only the prefix
        // tells f1 from u1.
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        return "f" + std::string(buf, res.ptr);
    }
    default: return v.dump();
    }
}

// The quick reader's value, or none when it declines.
std::optional<Json> quick(const std::string &text)
{
    Json result;
    // The handler builds the value inside result, which must therefore outlive it. With false it
    // reports an error by its return value instead of throwing.
    nlohmann::detail::json_sax_dom_parser<Json> handler(result, false);
    // On a refusal result may hold a half-built value, which is dropped here.
    if (!json::readPlain(text, handler))
        return std::nullopt;
    return result;
}

// The library's value, or none when it refuses the text.
std::optional<Json> library(const std::string &text)
{
    // Catches the base class, because a number out of range such as 1e400 throws another kind of
    // exception than a syntax error.
    try {
        return Json::parse(text);
    } catch (const Json::exception &) {
        return std::nullopt;
    }
}

// Fails unless the reader declines the text or reads what the library reads.
void expectSameAsLibrary(const std::string &text)
{
    // Declining is allowed for whatever text, so this check alone can't notice a reader that
    // declines too much; the callers look at that themselves.
    const std::optional<Json> ours = quick(text);
    if (!ours)
        return;
    const std::optional<Json> theirs = library(text);
    // QFAIL leaves only this function. A caller that loops has to ask QTest whether the test has
    // failed.
    if (!theirs)
        QFAIL(("read a text the library refuses: " + text).c_str());
    QCOMPARE(QString::fromStdString(typed(*ours)), QString::fromStdString(typed(*theirs)));
}

} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsOrDeclines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read"); // whether the quick reader takes it
        const auto row = [](const char *name, const QByteArray &text, bool read) {
            QTest::newRow(name) << text << read;
        };
        row("record",
            R"( {"transaction":{"transaction_ID":70,"transaction_CODE":"SV1","total":"25000",)"
            R"("x":null,"t":true,"f":false},"items":[{"p":25000.0,"q":-2,"r":1E3,"s":-0.0,"e":2.5e-3}],)"
            "\n\t\"payments\":[] } ",
            true);
        // Without a point or exponent, -0 is the signed integer 0 (i0), not the real -0.0 of the
        // record above.
        row("scalar at the top", "\t-0\r\n", true);
        row("duplicate key: first place, last value", R"({"a":1,"b":2,"a":3})", true);
        row("short escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]", true);
        // Sequences of two, three and four bytes, then the edges: U+D7FF, the last before the
        // surrogates, and U+10FFFF, the last of all.
        row("UTF-8 of every length",
            "[\"\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x8E\x89 \xED\x9F\xBF \xF4\x8F\xBF\xBF\"]", true);
        // The ends of the 64-bit ranges, -2^63 and 2^64 - 1. One step further, in the rows below,
        // the library turns to a double and the quick reader declines.
        row("largest integers", "[-9223372036854775808,18446744073709551615]", true);
        row("nesting at the limit", QByteArray(64, '[') + QByteArray(64, ']'), true);
        // Valid JSON that the quick reader leaves to the library, as are the two integers out of
        // range, the 65 levels and the byte-order mark below.
        row("unicode escape", "[\"\\u2615\"]", false);
        row("unknown escape", "[\"\\x\"]", false);
        row("signed integer too small", "-9223372036854775809", false);
        row("unsigned integer too large", "18446744073709551616", false);
        row("real out of range", "1e400", false);
        row("nesting past the limit", QByteArray(65, '[') + QByteArray(65, ']'), false);
        row("overlong UTF-8", "[\"\xC0\xAF\"]", false);
        row("UTF-8 surrogate", "[\"\xED\xA0\x80\"]", false);
        row("UTF-8 past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false);
        row("cut UTF-8", "[\"\xE2\x98\"]", false);
        row("control character in a string", "[\"a\x01\"]", false);
        // The length is given because a plain literal would end at the NUL.
        row("NUL byte", QByteArray("[1,\0]", 5), false);
        row("leading zero", "[01]", false);
        row("point without digits", "[1.]", false);
        row("exponent without digits", "[1e+]", false);
        row("plus sign", "[+1]", false);
        row("trailing comma", "[1,]", false);
        row("missing colon", R"({"a" 1})", false);
        row("unquoted key", "{a:1}", false);
        row("two values", "1 2", false);
        row("cut literal", "[tru]", false);
        row("comment", "[1]//", false);
        row("byte-order mark", "\xEF\xBB\xBF[]", false);
        row("empty", "", false);
        row("unterminated string", "[\"abc", false);
    }
    void readsOrDeclines()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const std::string s = text.toStdString();
        // Exact in both directions: taking a text marked false fails just as declining one marked
        // true does.
        QCOMPARE(quick(s).has_value(), read);
        if (read)
            QVERIFY(library(s).has_value());
        expectSameAsLibrary(s);
    }

    // Every one-byte change of a record: whatever the reader makes of it, the library makes the same.
    void everyOneByteChange()
    {
        // Small, but with integers, a real, an escape, literals, two-byte characters and empty
        // containers, so that a changed byte can hit each of them.
        const std::string wrapped =
            "[{\"a\":[1,-2,3.5e1,\"x\\ny\",true,null],\"b\":{\"c\":\"été\",\"d\":-0,\"e\":[],\"f\":{}}}]";
        // Structural characters, parts of numbers and escapes, blanks, control bytes and stray
        // UTF-8 bytes. Most changes break the text; some give another valid one, such as 1 turned
        // into 0.
        const char replacements[] = {'"', '\\', ',',  ':',    '[',  ']',    '{',    '}',
                                     '0', '1',  '-',  '+',    '.',  'e',    'E',    'u',
                                     'x', ' ',  '\n', '\x01', '\0', '\xC3', '\xA9', '\xFF'};
        int read = 0;
        for (size_t i = 0; i < wrapped.size(); ++i) {
            for (const char c : replacements) {
                std::string text = wrapped;
                text[i] = c;
                expectSameAsLibrary(text);
                // Stops at the first difference, since the failed check returned only from the
                // helper.
                if (QTest::currentTestFailed())
                    return;
                read += quick(text).has_value() ? 1 : 0;
            }
        }
        // A reader that declined every text would pass all the comparisons above without reading
        // anything.
        QVERIFY(read > 0);
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "test_json_reader.moc"

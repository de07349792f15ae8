#pragma once

// A quick reader for the plain JSON text a server writes, feeding a handler of nlohmann's SAX interface
// (null, boolean, number_integer, number_unsigned, number_float, string, start_object, key, end_object,
// start_array, end_array). It reads a byte at a time with no token buffer, which the library's lexer keeps
// for its error messages, and so costs a fraction of the library's parser.
//
// It reads only what the library reads to the same values, and declines everything else: a string escape
// other than the short ones (\" \\ \/ \b \f \n \r \t), a byte that is not well-formed UTF-8, a control
// character in a string, an integer outside its 64-bit type, a real that does not read back finite and in
// range, nesting deeper than kMaxDepth, and any text that is not JSON. A declined text is then read by the
// library's parser, which gives the values or the reasons; the handler may have taken events by then, so
// that parse starts from a handler of its own.

#include "utils/json_util.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace selvane::json {

template <class Handler> class PlainReader
{
public:
    PlainReader(std::string_view text, Handler &handler, int maxDepth)
        : m_p(text.data()), m_end(text.data() + text.size()), m_handler(handler), m_maxDepth(maxDepth)
    {}

    // True when the whole text was one value, now given to the handler.
    bool read()
    {
        if (!value(0))
            return false;
        skipSpace();
        return m_p == m_end;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // `depth` counts the arrays and objects around the value.
    bool value(int depth)
    {
        skipSpace();
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': {
            typename Handler::string_t text;
            return string(text) && m_handler.string(text);
        }
        case 't': return literal("true") && m_handler.boolean(true);
        case 'f': return literal("false") && m_handler.boolean(false);
        case 'n': return literal("null") && m_handler.null();
        default: return number();
        }
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    bool object(int depth)
    {
        if (depth > m_maxDepth)
            return false;
        ++m_p;
        if (!m_handler.start_object(std::size_t(-1)))
            return false;
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return m_handler.end_object();
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                return false;
            typename Handler::string_t name;
            if (!string(name) || !m_handler.key(name))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            if (!value(depth))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == '}') {
                ++m_p;
                return m_handler.end_object();
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    bool array(int depth)
    {
        if (depth > m_maxDepth)
            return false;
        ++m_p;
        if (!m_handler.start_array(std::size_t(-1)))
            return false;
        skipSpace();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return m_handler.end_array();
        }
        for (;;) {
            if (!value(depth))
                return false;
            skipSpace();
            if (m_p == m_end)
                return false;
            if (*m_p == ']') {
                ++m_p;
                return m_handler.end_array();
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    // The length of the well-formed UTF-8 sequence at m_p (its first byte 0x80 or above), or 0.
    size_t utf8Length() const
    {
        const auto byte = [this](size_t i) {
            return m_p + i < m_end ? static_cast<unsigned char>(m_p[i]) : 0u;
        };
        const auto within = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
        const unsigned b0 = byte(0);
        if (within(b0, 0xC2, 0xDF))
            return within(byte(1), 0x80, 0xBF) ? 2 : 0;
        if (within(b0, 0xE0, 0xEF)) {
            const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
            return within(byte(1), low, high) && within(byte(2), 0x80, 0xBF) ? 3 : 0;
        }
        if (within(b0, 0xF0, 0xF4)) {
            const unsigned low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
            return within(byte(1), low, high) && within(byte(2), 0x80, 0xBF) && within(byte(3), 0x80, 0xBF)
                       ? 4
                       : 0;
        }
        return 0;
    }

    bool string(typename Handler::string_t &out)
    {
        ++m_p; // the opening quote
        const char *run = m_p;
        for (;;) {
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                out.append(run, m_p);
                if (++m_p == m_end)
                    return false;
                switch (*m_p) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return false; // \u and anything else: the library reads it
                }
                run = ++m_p;
            } else if (c >= 0x80) {
                const size_t length = utf8Length();
                if (length == 0)
                    return false;
                m_p += length;
            } else {
                ++m_p;
            }
        }
    }

    void skipDigits()
    {
        while (m_p != m_end && isDigit(*m_p))
            ++m_p;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, as the library's lexer reads it: without a fraction
    // or exponent a signed integer when it has a minus, else an unsigned one; with them a real.
    bool number()
    {
        const char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            skipDigits();
        bool real = false;
        if (m_p != m_end && *m_p == '.') {
            real = true;
            if (++m_p == m_end || !isDigit(*m_p))
                return false;
            skipDigits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            real = true;
            if (++m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            skipDigits();
        }
        if (real) {
            double number = 0;
            const auto [end, error] = std::from_chars(start, m_p, number);
            if (error != std::errc() || end != m_p || !std::isfinite(number))
                return false;
            return m_handler.number_float(number, typename Handler::string_t(start, m_p));
        }
        if (negative) {
            std::int64_t number = 0;
            const auto [end, error] = std::from_chars(start, m_p, number);
            return error == std::errc() && end == m_p && m_handler.number_integer(number);
        }
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(start, m_p, number);
        return error == std::errc() && end == m_p && m_handler.number_unsigned(number);
    }

    const char *m_p;
    const char *const m_end;
    Handler &m_handler;
    const int m_maxDepth;
};

// Reads text into the handler; false when the reader declines it (see above).
template <class Handler> bool readPlain(std::string_view text, Handler &handler, int maxDepth = kMaxDepth)
{
    return PlainReader<Handler>(text, handler, maxDepth).read();
}

} // namespace selvane::json

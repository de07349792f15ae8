#pragma once

// Checks that print what they compared when they fail.
// QCOMPARE compares floating-point values fuzzily; amounts must agree to the last bit, so they are compared
// with QCOMPARE_EXACT, which prints both values in full when they differ. QVERIFY_CONTAINS and
// QVERIFY_EXCLUDES print the text (a string, a list of lines or printer bytes) and the part looked for.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

#include <type_traits>

namespace selvane::test::detail {

template <typename T> QByteArray shown(const T &v)
{
    if constexpr (std::is_floating_point_v<T>) {
        return QByteArray::number(double(v), 'g', 17);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return v.join(u'\n').toUtf8();
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        // Printer bytes: what reads as text stays text, the rest shows as \xNN.
        QByteArray out;
        for (const char c : v) {
            if (c == '\n')
                out += "\\n";
            else if (c >= 0x20 && c < 0x7f)
                out += c;
            else
                out += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        }
        return out;
    } else if constexpr (std::is_convertible_v<T, QString>) {
        return QString(v).toUtf8();
    } else if constexpr (std::is_convertible_v<T, const char *>) {
        return QByteArray(v);
    } else {
        char *text = QTest::toString(v);
        QByteArray out(text ? text : "(not printable)");
        delete[] text;
        return out;
    }
}

template <typename A, typename B> QByteArray failure(const char *title, const char *firstName, const A &first,
                                                     const char *secondName, const B &second)
{
    QByteArray message(title);
    message += "\n   ";
    message += firstName;
    message += ": ";
    message += shown(first);
    message += "\n   ";
    message += secondName;
    message += ": ";
    message += shown(second);
    return message;
}

// A compared value kept for the whole check: a string expression (a + b) refers to the temporaries it was
// built from, which are gone by the time the check reads it, so it is turned into its string first.
template <typename T> T held(const T &value) { return value; }
// A literal stays the array it is.
template <typename C, std::size_t N> const C (&held(const C (&literal)[N]))[N] { return literal; }
template <typename A, typename B> QString held(const QStringBuilder<A, B> &value) { return value; }

} // namespace selvane::test::detail

#define QCOMPARE_EXACT(actual, expected)                                                                     \
    do {                                                                                                     \
        const auto &actual_ = ::selvane::test::detail::held(actual);                                         \
        const auto &expected_ = ::selvane::test::detail::held(expected);                                     \
        QVERIFY2(actual_ == expected_, ::selvane::test::detail::failure(                                     \
                                           "Compared values are not the same", "Actual   (" #actual ")",     \
                                           actual_, "Expected (" #expected ")", expected_)                   \
                                           .constData());                                                    \
    } while (false)

#define SELVANE_VERIFY_PART(text, part, wanted, title)                                                       \
    do {                                                                                                     \
        const auto &text_ = ::selvane::test::detail::held(text);                                             \
        const auto &part_ = ::selvane::test::detail::held(part);                                             \
        QVERIFY2(                                                                                            \
            bool(text_.contains(part_)) == (wanted),                                                         \
            ::selvane::test::detail::failure(title, "Part (" #part ")", part_, "Text (" #text ")", text_)    \
                .constData());                                                                               \
    } while (false)

#define QVERIFY_CONTAINS(text, part) SELVANE_VERIFY_PART(text, part, true, "The text does not hold the part")
#define QVERIFY_EXCLUDES(text, part) SELVANE_VERIFY_PART(text, part, false, "The text holds the part")

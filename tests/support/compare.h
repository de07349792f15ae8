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

// Both checks take the values as arguments: temporaries and the string builders made of them live until
// the check returns. The message is only built for a failure.
template <typename A, typename E> bool exactlyEqual(const A &actual, const E &expected,
                                                    const char *actualText, const char *expectedText,
                                                    const char *file, int line)
{
    if (actual == expected)
        return true;
    QTest::qFail(
        failure("Compared values are not the same", actualText, actual, expectedText, expected).constData(),
        file, line);
    return false;
}

template <typename T, typename P> bool holdsPart(const T &text, const P &part, bool wanted,
                                                 const char *textText, const char *partText, const char *file,
                                                 int line)
{
    if (bool(text.contains(part)) == wanted)
        return true;
    QTest::qFail(failure(wanted ? "The text does not hold the part" : "The text holds the part", partText,
                         part, textText, text)
                     .constData(),
                 file, line);
    return false;
}

} // namespace selvane::test::detail

#define QCOMPARE_EXACT(actual, expected)                                                                     \
    do {                                                                                                     \
        if (!::selvane::test::detail::exactlyEqual((actual), (expected), "Actual   (" #actual ")",           \
                                                   "Expected (" #expected ")", __FILE__, __LINE__))          \
            return;                                                                                          \
    } while (false)

#define SELVANE_VERIFY_PART(text, part, wanted)                                                              \
    do {                                                                                                     \
        if (!::selvane::test::detail::holdsPart((text), (part), wanted, "Text (" #text ")",                  \
                                                "Part (" #part ")", __FILE__, __LINE__))                     \
            return;                                                                                          \
    } while (false)

#define QVERIFY_CONTAINS(text, part) SELVANE_VERIFY_PART(text, part, true)
#define QVERIFY_EXCLUDES(text, part) SELVANE_VERIFY_PART(text, part, false)

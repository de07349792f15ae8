/*
 * Turns text and layout into ESC/POS bytes for one job. The encoder remembers the alignment and
 * size last sent and emits a command only when one changes, so its output must reach the printer
 * complete and in order. The first line or feed brings the initialisation along unless start() was
 * called before. Cuts and drawer pulses are static and leave that state alone.
 */
#include "printing/escpos_encoder.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace selvane {

namespace {

// The characters of PC850's upper half, byte 0x80 first.
constexpr char32_t kPc850Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // 0xF8
};

// PC858: PC850 with the euro sign at 0xD5.
constexpr auto kPc858Upper = [] {
    std::array<char32_t, 128> page{};
    for (int i = 0; i < 128; ++i)
        page[i] = kPc850Upper[i];
    page[0xD5 - 0x80] = 0x20AC;
    return page;
}();

const QHash<char32_t, char> &lookup(const CodePage &page)
{
    // Reverse tables, built on first use and keyed by the address of the page's array. Adding
    // another page may move the entries, so a returned reference should not be kept beyond the
    // current encoding.
    static QHash<const char32_t *, QHash<char32_t, char>> tables;
    auto it = tables.find(page.upperHalf);
    if (it == tables.end()) {
        QHash<char32_t, char> map;
        for (int i = 0; i < 128; ++i)
            map.insert(page.upperHalf[i], char(0x80 + i));
        it = tables.insert(page.upperHalf, map);
    }
    return *it;
}

} // namespace

const CodePage &CodePage::pc850()
{
    static const CodePage page{"PC850", 2, kPc850Upper};
    return page;
}

const CodePage &CodePage::pc858()
{
    static const CodePage page{"PC858", 19, kPc858Upper.data()};
    return page;
}

const CodePage &CodePage::named(const QString &name)
{
    // The match is exact; an empty or unknown name gives PC850.
    return name == QLatin1String(pc858().name) ? pc858() : pc850();
}

QByteArray EscPosEncoder::encodeText(const QString &text, const CodePage &codePage)
{
    const QHash<char32_t, char> &upper = lookup(codePage);
    QByteArray out;
    out.reserve(text.size());
    // Whole code points: an emoji is one surrogate pair, and one stand-in.
    for (const char32_t c : text.toUcs4()) {
        // Control characters are replaced too, so a newline or ESC inside the text can neither
        // break the line nor start a printer command.
        if (c < 0x20 || c == 0x7F)
            out += kStandIn;
        else if (c < 0x80)
            out += char(c);
        else
            out += upper.value(c, kStandIn);
    }
    return out;
}

QByteArray EscPosEncoder::start()
{
    // The remembered state must match what ESC @ sets in the printer, or line() would leave out a
    // command that is needed.
    m_started = true;
    m_alignment = 0;
    m_size = 0;
    QByteArray out;
    out += "\x1b\x40"; // ESC @: initialise (left, normal size)
    out += "\x1b\x74"; // ESC t: code page
    out += m_codePage->number;
    return out;
}

QByteArray EscPosEncoder::prefix() { return m_started ? QByteArray() : start(); }

QByteArray EscPosEncoder::line(const QString &text, int size, int alignment)
{
    // GS ! takes the height in the low bits and the width in the high ones: 0x01 doubles the
    // height, 0x11 both. A size outside 0 to 2 prints as normal.
    static constexpr char sizes[] = {0x00, 0x01, 0x11};
    const char sizeByte = size >= 0 && size <= 2 ? sizes[size] : 0x00;
    const char alignByte = alignment >= 0 && alignment <= 2 ? char(alignment) : 0;
    // Must precede the comparisons, since start() resets the values they use. A first line with
    // size 1 and alignment 1 gets both commands; a second one like it is only text and newline.
    QByteArray out = prefix();
    if (alignByte != m_alignment) {
        out += "\x1b\x61"; // ESC a: alignment
        out += alignByte;
        m_alignment = alignByte;
    }
    if (sizeByte != m_size) {
        out += "\x1d\x21"; // GS !: character size
        out += sizeByte;
        m_size = sizeByte;
    }
    out += encodeText(text, *m_codePage);
    out += '\n';
    return out;
}

QByteArray EscPosEncoder::lineFeed() { return prefix() + '\n'; }

QByteArray EscPosEncoder::cut() { return QByteArray("\x1d\x56\x01", 3); }

QByteArray EscPosEncoder::drawerPulse(DrawerPin pin, int pulseMs)
{
    // ESC p counts in units of 2 ms, rounded up here: 25 ms gives 13, 0 gives 1, and 600 ms is
    // capped at 255 units (510 ms).
    const int on = std::clamp((pulseMs + 1) / 2, 1, 255);
    // The off time is at least 250 units (500 ms) and never shorter than the on time.
    const int off = std::max(on, 250);
    QByteArray out("\x1b\x70", 2); // ESC p
    out += char(pin == DrawerPin::Pin5 ? 1 : 0);
    out += char(on);
    out += char(off);
    return out;
}

} // namespace selvane

#pragma once

#include <QByteArray>
#include <QString>

namespace selvane {

// A single-byte code page of the printer: its number in the ESC t table and the characters of its upper
// half (bytes 0x80 to 0xFF); the lower half is ASCII.
struct CodePage {
    const char *name;
    char number;
    const char32_t *upperHalf; // 128 characters, byte 0x80 first

    // PC850 (Multilingual Latin 1), ESC t 2: what the till has always printed in.
    static const CodePage &pc850();
    // PC858, ESC t 19: PC850 with the euro sign at 0xD5 in place of the dotless i.
    static const CodePage &pc858();
    // By name ("PC850", "PC858"); PC850 for any other name.
    static const CodePage &named(const QString &name);
};

// The bytes that an ESC/POS thermal printer receives for one print job.
//
// A job starts with one initialisation (ESC @) and one code-page selection (ESC t n); after that each line
// carries only what changes: an alignment command (ESC a) when its alignment differs from the line before,
// a character-size command (GS !) when its size does. An encoder is one job: the first line or feed it
// encodes begins with the initialisation, unless start() was taken first.
//
// Text goes out single-byte in the code page: its accented Latin letters print as themselves. Every
// character that the page lacks (an emoji, a Chinese character) becomes one "?", so a line keeps its width
// on paper; control characters (C0 and DEL) become "?" too, as names and notes must never act as printer
// commands.
class EscPosEncoder
{
public:
    static constexpr char kStandIn = '?';

    explicit EscPosEncoder(const CodePage &codePage = CodePage::pc850()) : m_codePage(&codePage) {}

    const CodePage &codePage() const { return *m_codePage; }

    // ESC @ and ESC t n: the printer at left alignment and normal size in the code page.
    QByteArray start();

    // Alignment (0 left, 1 centre, 2 right) and character size (0 normal, 1 double height, 2 double height
    // and width) where they change, the text and a line feed. Codes outside those ranges print as 0 (left,
    // normal size).
    QByteArray line(const QString &text, int size, int alignment);

    // One empty line.
    QByteArray lineFeed();

    // The text in a code page, one byte per character.
    static QByteArray encodeText(const QString &text, const CodePage &codePage = CodePage::pc850());

    // GS V 1: a partial cut, which leaves the receipt hanging by a tab instead of dropping it.
    static QByteArray cut();

    // ESC p m t1 t2: a pulse on the cash drawer's pin 2 (m = 0) or pin 5 (m = 1), on for t1 × 2 ms and off
    // for t2 × 2 ms. The pulse length is rounded to 2 ms steps within 2 to 510 ms; the pause after it is
    // at least 500 ms.
    enum class DrawerPin { Pin2, Pin5 };
    static QByteArray drawerPulse(DrawerPin pin, int pulseMs);

private:
    QByteArray prefix();

    const CodePage *m_codePage;
    bool m_started = false;
    char m_alignment = 0;
    char m_size = 0;
};

} // namespace selvane

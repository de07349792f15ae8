#pragma once

#include <QByteArray>
#include <QString>

namespace selvane {

// The bytes that an ESC/POS thermal printer receives for one line.
//
// Text goes out single-byte in code page PC850 (Multilingual Latin 1), which the line selects with
// ESC t 2 after initialising the printer: its accented Latin letters print as themselves. Every character
// that PC850 lacks (an emoji, a Chinese character) becomes one "?", so a line keeps its width on paper;
// control characters (C0 and DEL) become "?" too, as names and notes must never act as printer commands.
class EscPosEncoder
{
public:
    static constexpr char kStandIn = '?';
    static constexpr char kCodePage = 2; // PC850 in the ESC t table

    // The text in PC850, one byte per character.
    static QByteArray encodeText(const QString &text);

    // Initialise (ESC @), code page (ESC t), alignment (ESC a: 0 left, 1 centre, 2 right), character
    // size (GS !: size 0 normal, 1 double height, 2 double height and width), the text and a line feed.
    // Codes outside those ranges print as 0 (left, normal size).
    static QByteArray line(const QString &text, int size, int alignment);

    // One empty line.
    static QByteArray lineFeed() { return QByteArray(1, '\n'); }
};

} // namespace selvane

/*
 * Turns the bytes of a name into a form that a terminal shows without acting on it, in one pass
 * that copies plain bytes and spells out control characters.
 */
#include "TerminalText.h"

namespace terminal {

namespace {

// In UTF-8, U+0080 to U+009F are C2 80 to C2 9F; a C2 at the very end has no second byte.
bool isC1Lead(QByteArrayView bytes, qsizetype i)
{
    return uchar(bytes[i]) == 0xC2 && i + 1 < bytes.size() && uchar(bytes[i + 1]) >= 0x80
        && uchar(bytes[i + 1]) <= 0x9F;
}

void appendHex(QByteArray &out, uchar c)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 0xF];
}

} // namespace

QByteArray escaped(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        switch (c) {
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\\': out += "\\\\"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            appendHex(out, c);
        } else if (isC1Lead(bytes, i)) {
            appendHex(out, c);
            // Takes the second byte too: U+009B becomes \xc2\x9b.
            appendHex(out, uchar(bytes[++i]));
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace terminal

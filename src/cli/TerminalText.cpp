/*
 * Turns control characters in names into visible escapes, for a single name or for a whole
 * listing. The listing path first tests each raw path and passes a record through untouched when
 * nothing in it needs escaping; otherwise it rebuilds the record from escaped text. The test and
 * the escaper must agree on which bytes count, or a name would slip through raw.
 */
#include "TerminalText.h"

namespace terminal {

namespace {

bool isC1Lead(QByteArrayView bytes, qsizetype i)
{
    // The length test comes before the second byte is read, so a trailing 0xC2 is no match. C2 9B
    // matches; C2 A0, a no-break space, does not.
    return uchar(bytes[i]) == 0xC2 && i + 1 < bytes.size() && uchar(bytes[i + 1]) >= 0x80
        && uchar(bytes[i + 1]) <= 0x9F;
}

bool needsEscape(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || isC1Lead(bytes, i))
            return true;
    }
    return false;
}

void appendHex(QByteArray &out, uchar c)
{
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    // High nibble first: 0x1B gives digits 1 and b, so "\x1b".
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
            // Advancing i consumes the second byte, which the next round would otherwise append
            // raw.
            appendHex(out, uchar(bytes[++i]));
        } else {
            out += char(c);
        }
    }
    return out;
}

QList<ScannedItem> escapedItems(const ListingView &items)
{
    QList<ScannedItem> out;
    out.reserve(items.size());
    for (const ScannedItem &item : items) {
        const QByteArray raw = item.rawPath();
        if (!needsEscape(raw)) {
            out.append(item);
            continue;
        }
        // The escapes hold no "/" and no ".", so the name, the relative path
        // and the extension are cut where they were.
        const QByteArray path = escaped(raw);
        // Measured on the raw path, because escaping lengthens the text.
        const qsizetype relativeSize = item.relativePathBytes().size();
        const QByteArray base = escaped(QByteArrayView(raw).first(raw.size() - relativeSize));
        ScannedItem copy = ScannedItem::fromScan(path, base, item.isDirectory(), item.isHidden(), item.size(),
                                                 item.hasModificationDate()
                                                     ? std::optional<FileTime>(item.modificationTime())
                                                     : std::nullopt);
        out.append(std::move(copy));
    }
    return out;
}

} // namespace terminal

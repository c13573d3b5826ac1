// The plain text: one display name per line, a line feed between lines and
// none after the last; what the text preview shows and Copy puts on the
// clipboard.

#include "RowWriting.h"

namespace formats {

namespace {

void writeLines(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode,
                const NameFilter &names, detail::ByteWriter &writer)
{
    const qsizetype n = items.size();
    QByteArray scratch;
    ScannedItem::PathBuilder paths;
    for (qsizetype i = 0; i < n && !writer.failed(); ++i) {
        detail::prefetchName(items, i, n);
        const ScannedItem &item = items.at(i);
        const QByteArrayView line = detail::shownField(detail::displayBytes(item, pathMode, extensionMode, paths),
                                                       item.isValidUtf8(), scratch, names);
        char *out = writer.room(line.size() + 1);
        if (i > 0)
            *out++ = '\n';
        std::memcpy(out, line.data(), size_t(line.size()));
        writer.advance(out + line.size());
    }
}

qsizetype expectedSize(const ListingView &items, PathMode pathMode)
{
    return items.size() * (pathMode == PathMode::nameOnly ? 24 : 96);
}

} // namespace

bool writePlainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode, const ByteSink &sink,
                    const NameFilter &names)
{
    detail::ByteWriter writer(&sink, 0);
    writeLines(items, pathMode, extensionMode, names, writer);
    return writer.finish();
}

QByteArray plainTextBytes(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    detail::ByteWriter writer(nullptr, expectedSize(items, pathMode));
    writeLines(items, pathMode, extensionMode, {}, writer);
    return writer.take();
}

QString plainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    return detail::decoded(expectedSize(items, pathMode), [&](detail::ByteWriter &writer) {
        writeLines(items, pathMode, extensionMode, {}, writer);
    });
}

QString plainTextLine(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode)
{
    ScannedItem::PathBuilder paths;
    return text::fromUtf8(detail::displayBytes(item, pathMode, extensionMode, paths));
}

} // namespace formats

// The plain text: one display name per line, a line feed between lines and
// none after the last; what the text preview shows and Copy puts on the
// clipboard.

#include "RowWriting.h"

namespace formats {

namespace {

// How the lines are written: the window's two path modes or paths below the
// scanned folder, and what `lines` adds.
struct Form
{
    PathMode pathMode = PathMode::nameOnly;
    ExtensionMode extensionMode = ExtensionMode::withExtension;
    // Outranks pathMode: displayBytes asks for the relative path first, so pathMode decides
    // nothing while this is true.
    bool relative = false;
    TextLines lines;
};

// The separator goes before every row but the first, so an empty listing writes nothing and
// nothing trails the last row. The loop stops once the sink has refused a piece; callers learn of
// that through the writer's finish().
void writeLines(const ListingView &items, const Form &form, const NameFilter &names, detail::ByteWriter &writer)
{
    const qsizetype n = items.size();
    QByteArray scratch;
    QByteArray painted;
    detail::RowPaths paths(n);
    // Paths of valid UTF-8 shown as they are go down as their folder's part
    // and their name, with no copy between.
    const bool direct = (form.relative || form.pathMode == PathMode::fullPath) && !names && !form.lines.paint;
    for (qsizetype i = 0; i < n && !writer.failed(); ++i) {
        detail::prefetchName(items, i, n);
        const ScannedItem &item = items.at(i);
        // `direct` holds for the whole listing, but validity differs by row: invalid bytes need
        // the decoding in shownField below.
        if (direct && item.isValidUtf8()) {
            if (i + detail::kPrefetchAhead < n)
                paths.prefetch(items.at(i + detail::kPrefetchAhead));
            QByteArrayView part;
            // False once the kept folder parts have used up their budget; the row then takes the
            // general path below, which gives the same line.
            if (paths.folderPart(item, part)) {
                const qsizetype relativeStart = form.relative ? item.table()->relativeStart() : 0;
                QByteArrayView name = item.nameBytes();
                // The dot counts from the start of the name: with "notes.txt" it is 5, which
                // leaves "notes". A negative value means there is nothing to cut.
                if (form.extensionMode == ExtensionMode::withoutExtension && item.extensionDot() >= 0)
                    name = name.first(item.extensionDot());
                // With a start of 3, the part "/a/b/" becomes "b/". A start beyond the part would
                // cut into the name, which displayBytes handles instead.
                if (relativeStart <= part.size()) {
                    part = part.sliced(relativeStart);
                    // A row takes a single room() call, so the buffer is handed over only between
                    // rows and no UTF-8 sequence is split across pieces, as DecodeInto requires.
                    // The extra byte is for the separator; advance() counts only what was really
                    // written.
                    char *out = writer.room(part.size() + name.size() + 1);
                    if (i > 0)
                        *out++ = form.lines.separator;
                    if (!part.isEmpty())
                        std::memcpy(out, part.data(), size_t(part.size()));
                    out += part.size();
                    if (!name.isEmpty())
                        std::memcpy(out, name.data(), size_t(name.size()));
                    writer.advance(out + name.size());
                    continue;
                }
            }
        }
        // The result may be a view into `scratch`, into `paths` or into the record, so it has to
        // be written before the next row reuses them.
        QByteArrayView line = detail::shownField(
            detail::displayBytes(item, form.pathMode, form.extensionMode, paths, form.relative), item.isValidUtf8(),
            scratch, names);
        // Painting comes after the name filter, so the painter sees the filtered line and its own
        // additions are not filtered.
        if (form.lines.paint) {
            painted = form.lines.paint(item, line);
            line = painted;
        }
        char *out = writer.room(line.size() + 1);
        if (i > 0)
            *out++ = form.lines.separator;
        std::memcpy(out, line.data(), size_t(line.size()));
        writer.advance(out + line.size());
    }
}

Form windowForm(PathMode pathMode, ExtensionMode extensionMode)
{
    Form form;
    form.pathMode = pathMode;
    form.extensionMode = extensionMode;
    return form;
}

// Only a first guess at the size: 1000 names give 24,000 bytes. Buffers still grow when the rows
// turn out longer.
qsizetype expectedSize(const ListingView &items, PathMode pathMode)
{
    return items.size() * (pathMode == PathMode::nameOnly ? 24 : 96);
}

} // namespace

bool detail::writeText(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names,
                       const TextLines &lines)
{
    const ListingOptions &options = listing.options();
    Form form = windowForm(options.pathMode, options.extensionMode);
    form.relative = options.relativePaths;
    form.lines = lines;
    detail::ByteWriter writer(&sink, 0);
    writeLines(listing.view(), form, names, writer);
    return writer.finish();
}

bool writePlainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode, const ByteSink &sink,
                    const NameFilter &names)
{
    detail::ByteWriter writer(&sink, 0);
    writeLines(items, windowForm(pathMode, extensionMode), names, writer);
    return writer.finish();
}

// Without a sink the writer must end with take(); finish() would try to hand the bytes to the null
// sink.
QByteArray plainTextBytes(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    detail::ByteWriter writer(nullptr, expectedSize(items, pathMode));
    writeLines(items, windowForm(pathMode, extensionMode), {}, writer);
    return writer.take();
}

QString plainText(const ListingView &items, PathMode pathMode, ExtensionMode extensionMode)
{
    return detail::decoded(expectedSize(items, pathMode), [&](detail::ByteWriter &writer) {
        writeLines(items, windowForm(pathMode, extensionMode), {}, writer);
    });
}

// A lone row gains nothing from RowPaths, so a plain PathBuilder serves. It has to outlive the
// view that displayBytes returns, which may point into it.
QString plainTextLine(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode)
{
    ScannedItem::PathBuilder paths;
    return text::fromUtf8(detail::displayBytes(item, pathMode, extensionMode, paths));
}

} // namespace formats

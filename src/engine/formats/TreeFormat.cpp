// The tree: the scanned folder's path, then one line per entry drawn as
// `tree` draws it, each folder's entries below it; then the counts.

#include "FormatWriting.h"

#include <algorithm>
#include <vector>

namespace formats::detail {

void appendLineText(QByteArray &out, QByteArrayView bytes, const NameFilter &names)
{
    // Bytes are copied unchanged only when no filter is set and they are valid UTF-8; otherwise
    // filtered() makes the text.
    const bool asIs = !names && QUtf8StringView(bytes).isValidUtf8();
    const QByteArray converted = asIs ? QByteArray() : filtered(bytes, names);
    const QByteArrayView text = asIs ? bytes : QByteArrayView(converted);
    // The cast matters where char is signed: bytes of multi-byte characters would be negative
    // there and pass for control characters.
    const auto control = [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; };
    if (std::none_of(text.begin(), text.end(), control)) {
        out += text;
        return;
    }
    for (const char ch : text) {
        if (!appendControlPicture(out, static_cast<unsigned char>(ch)))
            out += ch;
    }
}

// Writes no line feed after the last line, so each caller closes the text its own way: writeTree
// with a blank line and the counts, writeMarkdown with its fence.
void writeTreeLines(const ListingSnapshot &listing, const NameFilter &names, Out &out, const TextLines::Paint &paint)
{
    const ListingOptions &options = listing.options();
    const ListingTree &tree = listing.tree();
    const ScanTotals *totals = options.folderTotals ? &listing.totals() : nullptr;
    QByteArray line;
    QByteArray name;
    appendLineText(line, listing.scan().folder(), names);
    out << line;
    // For each level, whether the entry last drawn there was the last of its folder; this decides
    // if a vertical bar continues below it.
    std::vector<bool> lastAtLevel;
    for (std::size_t i = 0; i < tree.nodes.size() && !out.failed(); ++i) {
        const ScannedItem &item = *tree.nodes[i];
        const std::size_t depth = tree.depth[i];
        // Depths count from 1, as the index depth - 1 needs. The vector never shrinks; slots
        // deeper than the current entry are simply not read.
        if (lastAtLevel.size() < depth)
            lastAtLevel.resize(depth);
        lastAtLevel[depth - 1] = tree.last[i];
        line.clear();
        line += '\n';
        // At depth 3, with the level 1 ancestor last and the level 2 one not, this gives four
        // spaces, then a bar and three spaces, before the entry's own branch.
        for (std::size_t level = 0; level + 1 < depth; ++level)
            line += lastAtLevel[level] ? "    " : "\xE2\x94\x82   "; // "│   "
        line += tree.last[i] ? "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80 " : "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80 "; // "└── ", "├── "
        // The painter gets the name already filtered and with control characters replaced; what it
        // returns is added as it is.
        if (paint) {
            name.clear();
            appendLineText(name, shownName(item, options.extensionMode), names);
            line += paint(item, name);
        } else {
            appendLineText(line, shownName(item, options.extensionMode), names);
        }
        if (totals && item.isDirectory()) {
            if (const FolderTotals *folder = totals->of(item))
                line += "  " + totalsText(*folder, options.language).toUtf8();
        }
        out << line;
    }
}

bool writeTree(const ListingSnapshot &listing, const ByteSink &sink, const NameFilter &names,
               const TextLines::Paint &paint)
{
    Out out(sink);
    writeTreeLines(listing, names, out, paint);
    // The first line feed ends the last entry's line, the second leaves a blank line before the
    // counts.
    out << "\n\n";
    const ListingTree &tree = listing.tree();
    out.text(countsText(tree.folders, tree.files, listing.options().language)) << '\n';
    return out.finish();
}

} // namespace formats::detail

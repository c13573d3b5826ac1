/*
 * Turns an LS_COLORS value into SGR codes and wraps an item's text in the one that fits it.
 * Parsing starts from defaults and lets the entries replace them in order; painting then picks a
 * code by the item's kind, its attributes on disk and, for plain files, its name's ending. An
 * empty code means "no colour" all the way through, so text without one comes back unchanged.
 */
#include "Colors.h"

#include <sys/stat.h>

namespace terminal {

namespace {

// Only SGR parameters: a colour is digits and ";", so that no value of the
// environment can put another escape sequence on the terminal.
bool isSgr(QByteArrayView code)
{
    if (code.isEmpty())
        return false;
    for (char c : code) {
        if (!((c >= '0' && c <= '9') || c == ';'))
            return false;
    }
    return true;
}

} // namespace

Colors Colors::parse(QByteArrayView lsColors)
{
    Colors colors;
    // GNU ls's own choices for what quarvo-list paints, which LS_COLORS
    // overrides one by one.
    colors.m_folder = "01;34";
    colors.m_link = "01;36";
    colors.m_executable = "01;32";
    colors.m_fifo = "33";
    colors.m_socket = "01;35";
    colors.m_block = colors.m_character = "01;33";
    for (const QByteArray &entry : lsColors.toByteArray().split(':')) {
        const qsizetype eq = entry.indexOf('=');
        // Skips an entry without "=" or with nothing before it. An empty LS_COLORS splits into one
        // empty entry, which ends here and leaves the defaults standing.
        if (eq <= 0)
            continue;
        const QByteArray key = entry.first(eq);
        const QByteArray value = entry.sliced(eq + 1);
        if (key == "ln" && value == "target") {
            colors.m_linkAsTarget = true;
            continue;
        }
        // "0", "00", an empty value or anything but plain SGR: no colour.
        const QByteArray code = isSgr(value) && value != "0" && value != "00" ? value : QByteArray();
        // "*.TAR=01;31" is kept as ".tar" with "01;31"; codeFor() lowers the item's name too, so
        // the match ignores case.
        if (key.startsWith('*')) {
            colors.m_suffixes.append({key.sliced(1).toLower(), code});
            continue;
        }
        QByteArray *slot = key == "di" ? &colors.m_folder
            : key == "ln"               ? &colors.m_link
            : key == "or"               ? &colors.m_orphan
            : key == "ex"               ? &colors.m_executable
            : key == "pi"               ? &colors.m_fifo
            : key == "so"               ? &colors.m_socket
            : key == "bd"               ? &colors.m_block
            : key == "cd"               ? &colors.m_character
            : key == "fi"               ? &colors.m_file
                                        : nullptr;
        // Keys without a slot are ignored. An empty code is stored as well, which is how "di=0"
        // switches a default off.
        if (slot)
            *slot = code;
    }
    return colors;
}

QByteArray Colors::codeFor(const ScannedItem &item) const
{
    switch (item.kind()) {
    case ScannedItem::Kind::folder: return m_folder;
    case ScannedItem::Kind::symlink: {
        struct stat target{};
        const bool resolves = ::stat(item.rawPath().constData(), &target) == 0;
        // Without an "or" colour a dangling link is painted as any other link.
        if (!resolves && !m_orphan.isEmpty())
            return m_orphan;
        if (m_linkAsTarget && resolves)
            return S_ISDIR(target.st_mode) ? m_folder : (target.st_mode & 0111) ? m_executable : m_file;
        return m_link;
    }
    case ScannedItem::Kind::other: {
        struct stat st{};
        if (::lstat(item.rawPath().constData(), &st) != 0)
            return {};
        return S_ISFIFO(st.st_mode) ? m_fifo
            : S_ISSOCK(st.st_mode)  ? m_socket
            : S_ISBLK(st.st_mode)   ? m_block
            : S_ISCHR(st.st_mode)   ? m_character
                                    : QByteArray();
    }
    case ScannedItem::Kind::file: break;
    }
    // Executables come before suffixes. With "ex" switched off, the lstat() for each file is saved
    // too.
    if (!m_executable.isEmpty()) {
        struct stat st{};
        if (::lstat(item.rawPath().constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111))
            return m_executable;
    }
    const QByteArray name = item.nameBytes().toByteArray().toLower();
    // The first suffix that matches wins, in the order of LS_COLORS.
    for (const auto &[suffix, code] : m_suffixes) {
        if (name.endsWith(suffix))
            return code;
    }
    return m_file;
}

QByteArray Colors::painted(const ScannedItem &item, QByteArrayView text) const
{
    const QByteArray code = codeFor(item);
    if (code.isEmpty())
        return text.toByteArray();
    QByteArray out;
    // The escapes around the code and text take 7 bytes: 2 before the code, "m", and 4 for the
    // reset.
    out.reserve(code.size() + text.size() + 8);
    out.append("\x1b[").append(code).append('m').append(text).append("\x1b[0m");
    return out;
}

} // namespace terminal

#pragma once

// quarvo-list's colours on a terminal: folders, links, executables and
// special files as LS_COLORS paints them (GNU ls's defaults when it is not
// set), as ls, tree and fd do.

#include "ScannedItem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace terminal {

class Colors
{
public:
    // From an LS_COLORS value; empty: the defaults.
    static Colors parse(QByteArrayView lsColors);

    // `text` (the item's line, already safe for a terminal) between the
    // item's colour and a reset, or as it is when it has none. Links,
    // executables and special files are told apart by their attributes,
    // read on each call.
    QByteArray painted(const ScannedItem &item, QByteArrayView text) const;

private:
    QByteArray codeFor(const ScannedItem &item) const;

    QByteArray m_folder, m_link, m_orphan, m_executable, m_fifo, m_socket, m_block, m_character, m_file;
    bool m_linkAsTarget = false;                       // ln=target
    QList<std::pair<QByteArray, QByteArray>> m_suffixes; // "*.tar=01;31": ".tar", lower case
};

} // namespace terminal

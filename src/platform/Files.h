#pragma once

// Places and whole-file writes.

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace files {

struct WriteResult
{
    bool ok = false;
    QString errorString; // the system's description when !ok
    // Set when the write was refused because the path goes through a link
    // that another user may have planted: that link's path.
    QString refusedLink;
};

// Writes `bytes` to `path` through a temporary file that then replaces the
// target, so an existing file is replaced whole and a failed write leaves it
// intact. The target must be a regular file or not exist: a folder, device,
// FIFO or socket of that name is a write error, never replaced. Links are
// followed (the file they name gets the contents), except a link in a
// sticky folder that anyone may write to, unless it belongs to the caller or
// to that folder's owner: such a write is refused and touches nothing.
WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes);

// The same, for contents produced piece by piece: `produce` gets a writer to
// call for each piece (it returns false once a write failed) and returns
// whether it finished; a listing of tens of megabytes then never has to be
// held whole in memory.
WriteResult writeFileAtomically(const QString &path,
                                const std::function<bool(const std::function<bool(QByteArrayView)> &)> &produce);

// The user's Downloads folder, created when missing; nothing when the
// platform knows none or it cannot be created.
std::optional<QString> downloadsFolder();

} // namespace files

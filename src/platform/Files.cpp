#include "Files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace files {

WriteResult writeFileAtomically(const QString &path, QByteArrayView bytes)
{
    return writeFileAtomically(path, [bytes](const std::function<bool(QByteArrayView)> &write) {
        return write(bytes);
    });
}

WriteResult writeFileAtomically(const QString &path,
                                const std::function<bool(const std::function<bool(QByteArrayView)> &)> &produce)
{
    // A replace-by-rename would turn a folder, device or FIFO of that name
    // into a regular file, so only a regular file (or nothing) is a valid
    // target. A symbolic link is followed: QSaveFile writes through to the
    // link's target, so the link itself survives and the file it names gets
    // the new contents (a dangling link gets its target created); the test
    // below therefore follows links too.
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {false, qt_error_string(EISDIR)};
        if (!S_ISREG(st.st_mode))
            return {false, u"Not a regular file"_s};
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    const bool written = produce([&file](QByteArrayView piece) {
        return file.write(piece.data(), piece.size()) == piece.size();
    });
    if (!written) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {false, error};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
}

std::optional<QString> downloadsFolder()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (location.isEmpty() || !QDir().mkpath(location))
        return std::nullopt;
    return location;
}

} // namespace files

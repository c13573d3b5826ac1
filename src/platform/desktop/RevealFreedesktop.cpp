/*
 * Asks the file manager over the session bus to select a file, without waiting for the answer. The
 * fallback to openFolder() can therefore come at two moments: at once when there is no bus
 * connection, or after the function has returned, when the reply is an error.
 */
#include "DesktopServices.h"

#include "FolderPath.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace desktop {

namespace {

void openContainingFolder(const QString &path)
{
    openFolder(QFileInfo(path).absolutePath());
}

} // namespace

// The freedesktop file manager interface selects the file; desktops without
// it (or without a session bus) get the containing folder instead.
void revealInFileManager(const QString &path)
{
    if (path.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
        u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    // The interface takes URIs, not paths, so the path is made absolute and percent-encoded: a
    // space travels as %20.
    const QString uri = FolderPath::fromText(QFileInfo(path).absoluteFilePath()).toUrl().toString(QUrl::FullyEncoded);
    call.setArguments({QStringList{uri}, QString()});
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The path is captured by value because the reply arrives after the caller's string may be
    // gone. The watcher has no parent, so it deletes itself after success and error alike.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [path](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             openContainingFolder(path);
                         w->deleteLater();
                     });
}

} // namespace desktop

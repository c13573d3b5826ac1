#pragma once

// The process-wide folder notification: the menu command posts the chosen
// folder, and the root view of every open window receives it. Delivered
// synchronously on the posting thread.

#include <QObject>
#include "FolderPath.h"

#include <QUrl>
#include <QVariant>

#include <optional>

class AppState;

class FolderNotification : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *name = "DidSelectFolderNotification";

    static FolderNotification &center();

    // Posts the notification with `object` (a QUrl for a folder location;
    // receivers ignore anything else).
    void post(const QVariant &object);

    // The folder a notification carries: its object when that is a QUrl of
    // a local file; nothing for any other object.
    static std::optional<FolderPath> folderLocation(const QVariant &object);

    // Makes `state` receive the notification for as long as it exists: a
    // folder location goes to selectFolder(), anything else is ignored.
    static QMetaObject::Connection subscribe(AppState &state);

Q_SIGNALS:
    void didSelectFolder(const QVariant &object);
};

#pragma once

// The process-wide folder notification: the menu command posts the chosen
// folder, and the root view of every open window receives it. Delivered
// synchronously on the posting thread.

#include <QObject>
#include <QVariant>

class FolderNotification : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *name = "DidSelectFolderNotification";

    static FolderNotification &center();

    // Posts the notification with `object` (a QUrl for a folder location;
    // receivers ignore anything else).
    void post(const QVariant &object);

Q_SIGNALS:
    void didSelectFolder(const QVariant &object);
};

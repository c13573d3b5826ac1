/*
 * Passes a posted folder on to every subscribed AppState through one shared signal, dropping
 * objects that carry no folder location.
 */
#include "FolderNotification.h"

#include "AppState.h"

#include <QUrl>

FolderNotification &FolderNotification::center()
{
    static FolderNotification instance;
    return instance;
}

void FolderNotification::post(const QVariant &object)
{
    Q_EMIT didSelectFolder(object);
}

std::optional<FolderPath> FolderNotification::folderLocation(const QVariant &object)
{
    // An exact type test, since toUrl() would also convert a string.
    if (object.metaType() != QMetaType::fromType<QUrl>())
        return std::nullopt;
    return FolderPath::fromUrl(object.toUrl());
}

QMetaObject::Connection FolderNotification::subscribe(AppState &state)
{
    // With state as the context object, Qt drops the connection when it is destroyed, which keeps
    // the captured reference valid.
    return connect(&center(), &FolderNotification::didSelectFolder, &state,
                   [&state](const QVariant &object) {
                       if (const std::optional<FolderPath> folder = folderLocation(object))
                           state.selectFolder(*folder);
                   });
}

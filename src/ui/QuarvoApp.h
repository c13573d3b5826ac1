#pragma once

// The application shell: opens the main window titled "Quarvo" (a
// ContentView with its own state) and gives it the File menu with
// "Open Folder..." and Quit. The menu command does not know any window's
// state: it posts the chosen folder as the folder notification, which every
// open window receives.

#include <QObject>
#include <QSize>
#include <QPointer>
#include "FolderPath.h"

#include <QUrl>

#include <optional>

class ContentView;
class QIcon;
class QAction;
class QMainWindow;

class QuarvoApp : public QObject
{
    Q_OBJECT

public:
    explicit QuarvoApp(QObject *parent = nullptr);
    ~QuarvoApp() override;

    // Opens a main window and shows it; the window deletes itself on close.
    QMainWindow *openWindow();

    // The menu command: asks the folder dialog with its fixed English texts
    // and posts the chosen folder to every window.
    void openGlobalFolderDialog();

    static ContentView *contentOf(QMainWindow *window);

    // The reverse-DNS id shared by the launcher entry, the icon, the
    // software-centre metadata and the desktop file name.
    static QString applicationId();
    // The installed theme icon, or the bundled one where there is no theme.
    static QIcon applicationIcon();
    // The folder named on the command line, from the argument's own bytes:
    // launchers pass a path or a file:// URI; a relative path starts at
    // `workingDirectory`.
    static std::optional<FolderPath> folderArgument(const QByteArray &argument,
                                                    const QByteArray &workingDirectory);
    // The raw bytes of the argument a command-line parser gave as `decoded`:
    // the parser only sees texts, in which bytes that are not UTF-8 are lost.
    static QByteArray rawArgument(const QString &decoded, const QList<QByteArray> &arguments);
    // The size a new window opens at on its screen.
    static QSize initialSize(QWidget *window);

private:
    static void fitOnceShown(QMainWindow *window, QSize given);

    QList<QPointer<QMainWindow>> m_windows;
};

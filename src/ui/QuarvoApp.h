#pragma once

// The application shell: opens the main window titled "Quarvo" (a
// ContentView with its own state) and gives it the File menu with
// "Open Folder..." and Quit. The menu command does not know any window's
// state: it posts the chosen folder as the folder notification, which every
// open window receives.

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

class ContentView;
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

private:
    QList<QPointer<QMainWindow>> m_windows;
};

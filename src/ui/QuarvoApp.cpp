#include "QuarvoApp.h"

#include "ContentView.h"
#include "FolderDialog.h"
#include "FolderNotification.h"
#include "ListingPrinter.h"
#include "Style.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Runs `then` once, after the window is first exposed (at once when it is).
class FirstExposure : public QObject
{
public:
    FirstExposure(QWindow *window, std::function<void()> then) : QObject(window), m_then(std::move(then))
    {
        if (window->isExposed())
            finish();
        else
            window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            finish();
        }
        return false;
    }

private:
    void finish()
    {
        // After the expose is handled, when the frame's size is known.
        QMetaObject::invokeMethod(this, [this] {
            m_then();
            deleteLater();
        }, Qt::QueuedConnection);
    }

    std::function<void()> m_then;
};

} // namespace

QuarvoApp::QuarvoApp(QObject *parent)
    : QObject(parent)
{
    // Qt's own texts (the buttons and labels of its file dialogs) in the
    // desktop's language, as in every Qt program; the window's own texts
    // follow its EN / RU switch.
    auto *qtTexts = new QTranslator(this);
    if (qtTexts->load(QLocale::system(), u"qt"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

QuarvoApp::~QuarvoApp()
{
    for (const QPointer<QMainWindow> &w : std::as_const(m_windows))
        delete w.data();
}

QMainWindow *QuarvoApp::openWindow()
{
    auto *window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(u"mainWindow"_s);
    window->setWindowTitle(u"Quarvo"_s);
    window->setWindowIcon(applicationIcon());
    window->setUnifiedTitleAndToolBarOnMac(true);
    window->setCentralWidget(new ContentView(window));

    // The same in both interface languages: the menu bar belongs to the
    // platform, not to the window's content.
    QMenu *file = window->menuBar()->addMenu(u"&File"_s);
    file->setObjectName(u"fileMenu"_s);
    QAction *open = file->addAction(u"Open Folder..."_s);
    open->setObjectName(u"openFolderAction"_s);
    open->setShortcut(QKeySequence::Open);
    open->setShortcutContext(Qt::WindowShortcut);
    connect(open, &QAction::triggered, this, &QuarvoApp::openGlobalFolderDialog);
    // The window's own listing, in its language (the window keeps it).
    if (ContentView *content = contentOf(window))
        file->addAction(content->printing()->printAction());
    file->addSeparator();
    QAction *quit = file->addAction(u"Quit"_s);
    quit->setObjectName(u"quitAction"_s);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);

    m_windows.removeAll(nullptr);
    m_windows.append(window);
    contentOf(window)->fitToScreen();
    const QSize given = initialSize(window);
    window->resize(given);
    window->show();
    fitOnceShown(window, given);
    return window;
}

void QuarvoApp::fitOnceShown(QMainWindow *window, QSize given)
{
    // The size was chosen for a guessed frame. Once the window is on screen
    // its frame is known, none at all without a window manager: a window
    // the guess made smaller than it wanted takes the room there is, and
    // one the guess made too large comes back within the screen, unless
    // the user has changed its size meanwhile.
    QWindow *handle = window->windowHandle();
    if (!handle)
        return;
    auto *exposure = new FirstExposure(handle, [window = QPointer<QMainWindow>(window), given] {
        if (!window || window->size() != given
            || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        if (ContentView *content = contentOf(window))
            content->fitToScreen();
        const QSize wanted = initialSize(window);
        if (wanted != given)
            window->resize(wanted);
    });
    Q_UNUSED(exposure);
}

void QuarvoApp::openGlobalFolderDialog()
{
    QWidget *parent = QApplication::activeWindow();
    const std::optional<QUrl> url = folderDialog()(parent, u"Choose"_s, u"Choose folder to scan"_s);
    if (!url)
        return;
    FolderNotification::center().post(QVariant::fromValue(*url));
}

QSize QuarvoApp::initialSize(QWidget *window)
{
    // Room for about fifteen lines of the listing even with the exclusions
    // editor open; never more than the screen offers, and never less than
    // the smallest window unless the screen is smaller still.
    QSize smallest = window->minimumSizeHint().expandedTo(ContentView::designedMinimum);
    const int line = QFontMetrics(style::monospace(12)).lineSpacing();
    QSize wanted(1000, smallest.height() + 13 * line);
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QSize available = screen->availableGeometry().size() - ContentView::frameAllowance(window);
        wanted = wanted.boundedTo(available);
        smallest = smallest.boundedTo(available);
    }
    return wanted.expandedTo(smallest);
}

ContentView *QuarvoApp::contentOf(QMainWindow *window)
{
    return window ? qobject_cast<ContentView *>(window->centralWidget()) : nullptr;
}

QString QuarvoApp::applicationId()
{
    return QStringLiteral(QUARVO_APP_ID);
}

QIcon QuarvoApp::applicationIcon()
{
    return QIcon::fromTheme(applicationId(), QIcon(u":/icons/"_s + applicationId() + u".svg"_s));
}

std::optional<FolderPath> QuarvoApp::folderArgument(const QByteArray &argument, const QByteArray &workingDirectory)
{
    if (argument.isEmpty())
        return std::nullopt;
    if (argument.startsWith("file:") || argument.startsWith("FILE:")) {
        // A URI should be ASCII; bytes beyond it are taken as meant, escaped,
        // rather than decoded as UTF-8 by the URL parser.
        QByteArray escaped;
        for (const char c : argument) {
            if (uchar(c) < 0x80)
                escaped += c;
            else
                escaped += '%' + QByteArray::number(uchar(c), 16).toUpper();
        }
        const std::optional<FolderPath> folder = FolderPath::fromUrl(QUrl::fromEncoded(escaped));
        if (folder && folder->isAbsolute())
            return folder;
    }
    if (argument.startsWith('/'))
        return FolderPath::fromBytes(argument);
    return FolderPath::fromBytes(workingDirectory + (workingDirectory.endsWith('/') ? "" : "/") + argument);
}

QByteArray QuarvoApp::rawArgument(const QString &decoded, const QList<QByteArray> &arguments)
{
    // Two arguments decoding alike can only differ in bytes that decode to
    // U+FFFD, which no option value this program accepts holds; so the last
    // match is the folder itself.
    for (qsizetype i = arguments.size() - 1; i > 0; --i) {
        if (QString::fromLocal8Bit(arguments[i]) == decoded)
            return arguments[i];
    }
    return QFile::encodeName(decoded);
}

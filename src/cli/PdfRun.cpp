#include "PdfRun.h"

#include "PdfFile.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// What Qt says about itself while it starts: on a server it may find no
// runtime folder, which is nothing a user of quarvo-list needs to read.
// Failures that matter come as critical messages and still go out.
void quietStart(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qt_message_output(type, context, message);
}

QPageSize pageSizeNamed(const QString &name)
{
    static const std::pair<const char16_t *, QPageSize::PageSizeId> sizes[] = {
        {u"A4", QPageSize::A4}, {u"Letter", QPageSize::Letter}, {u"Legal", QPageSize::Legal},
        {u"A3", QPageSize::A3}, {u"A5", QPageSize::A5},
    };
    for (const auto &[raw, id] : sizes) {
        if (name == QStringView(raw))
            return QPageSize(id);
    }
    return print::defaultPageSize();
}

} // namespace

files::WriteResult writePdf(const ListingSnapshot &listing, const ListRequest &request)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own options were never quarvo-list's: the application sees only
    // the program's name.
    static char name[] = "quarvo-list";
    static char *argv[] = {name, nullptr};
    static int argc = 1;
    const QtMessageHandler before = qInstallMessageHandler(quietStart);
    QGuiApplication application(argc, argv);
    qInstallMessageHandler(before);

    const print::PageContent content(listing, request.listing.markdownTree ? PreviewMode::tree : PreviewMode::table);
    const QPageLayout layout = print::pageLayout(
        pageSizeNamed(request.pageSize), request.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return print::writePdf(content, layout, *request.output).written;
}

} // namespace cli

// Taking the listing out of the window: the clipboard, the Downloads
// folder, Save As and the file manager.

#include "AppState_p.h"

#include "FileScanner.h"
#include "Formats.h"
#include "Messages.h"
#include "Totals.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

// The name carries a time stamp, so two calls can give two names; code that needs the name twice
// asks once and keeps it.
QString AppState::exportFileName(ExportFormat format) const
{
    return listingfiles::exportName(d->currentFolder, fileExtension(format));
}

QString AppState::exportFileName(ListingFormat format) const
{
    return listingfiles::exportName(d->currentFolder, formats::fileExtension(format));
}

void AppState::copyToClipboard()
{
    if (!canExport())
        return;
    // Called for its effect alone: above ListingDerivation::onTheSpot records a worker may still
    // be deriving, and what is shown until then is the previous listing.
    settledListing();
    services().setClipboardText(plainTextOutput());
    d->feedback->showCopy(messages::copied(d->language, totalCount()));
}

void AppState::writeListing(ExportFormat format, const QString &path, const QString &successMessage)
{
    writeBytes(d->fileContents(format, settledListing()), path, successMessage);
}

void AppState::writeBytes(const QByteArray &contents, const QString &path, const QString &successMessage)
{
    // A failed write ends in the error message alone; the success message, composed beforehand by
    // the caller, is then dropped.
    const files::WriteResult written = services().writeFile(path, contents);
    if (!written.ok) {
        setErrorMessage(messages::saveFailed(d->language, written));
        return;
    }
    d->feedback->showExport(successMessage, FolderPath::fromText(path).toUrl());
}

void AppState::exportToDownloads(ExportFormat format)
{
    if (!canExport())
        return;
    const std::optional<QString> downloads = services().downloadsFolder();
    if (!downloads) {
        setErrorMessage(messages::noDownloadsFolder(d->language));
        return;
    }
    // Kept in a variable so that the file written and the name in the message agree even when the
    // second changes in between.
    const QString name = exportFileName(format);
    const QString target = QDir(*downloads).filePath(name);
    writeListing(format, target, messages::savedToDownloads(d->language, name));
}

void AppState::saveAs(ExportFormat format)
{
    if (!canExport())
        return;
    // dialogKind() knows only ListingFormat, so the format is mapped first: csv stays csv,
    // anything else gets the txt dialog.
    const auto kind = listingfiles::dialogKind(format == ExportFormat::csv ? ListingFormat::csv : ListingFormat::txt,
                                               d->language);
    // The proposed name is fixed now, but the contents are a function run once a path is chosen,
    // so a cancelled dialog costs no formatting.
    askAndSave(exportFileName(format), kind.filter, kind.suffix,
               [format](AppState &self) { return self.d->fileContents(format, self.settledListing()); });
}

void AppState::saveAs(ListingFormat format)
{
    if (!canExport())
        return;
    // These two go through the ExportFormat overload, and so through fileContents() with the
    // current path and extension modes, not through formats::generate().
    if (format == ListingFormat::txt || format == ListingFormat::csv)
        return saveAs(format == ListingFormat::csv ? ExportFormat::csv : ExportFormat::txt);
    const auto kind = listingfiles::dialogKind(format, d->language);
    askAndSave(exportFileName(format), kind.filter, kind.suffix,
               [format](AppState &self) { return self.listingBytes(format); });
}

void AppState::askAndSave(const QString &name, const QString &filter, const QString &suffix,
                          std::function<QByteArray(AppState &)> contents)
{
    // The answer may come after the window's state is gone; the QPointer is null by then, where a
    // captured this would dangle.
    QPointer<AppState> self(this);
    services().askSavePath(name, filter, suffix, [self, contents = std::move(contents)](std::optional<QString> path) {
        if (!self || !path || path->isEmpty())
            return;
        // The state at the moment of the answer decides contents and language;
        // a scan started since then is waited for, so the file holds its listing.
        auto write = [self, contents, path = *path] {
            // Tested again because a write parked in afterScan runs later than the test above.
            if (self)
                self->writeBytes(contents(*self), path,
                                 messages::savedAs(self->d->language, QFileInfo(path).fileName()));
        };
        if (self->isScanning())
            self->d->afterScan.append(std::move(write));
        else
            write();
    });
}

QByteArray AppState::listingBytes(ListingFormat format) const
{
    // Must precede shown(): settling may replace the listing that the reference below reads.
    settledListing();
    const ListingView &listed = d->derivation->shown();
    formats::Options options = formats::Options::of(d->listingOptions(), d->scanDepth, d->language);
    // True only when the option is on and the scan made decisions; the option alone is not enough.
    options.gitignore = d->gitignoreApplies();
    options.totals = format == ListingFormat::tree || format == ListingFormat::markdown;
    // JSON and HTML are given counts while options.totals stays false; txt and csv skip
    // folderTotals() altogether.
    const bool counted = options.totals || format == ListingFormat::json || format == ListingFormat::html;
    static const ScanTotals none;
    const std::shared_ptr<const ScanTotals> counts = counted ? folderTotals() : nullptr;
    // A reference into counts, which must therefore live until generate() returns; without counts
    // it refers to the static empty totals.
    const ScanTotals &totals = counts ? *counts : none;
    const QByteArray folder = d->currentFolder ? d->currentFolder->bytes() : QByteArray();
    return formats::generate(format, {folder, listed, d->listing().records(), totals}, options);
}

void AppState::revealInFinder(const QUrl &url)
{
    // The services take path texts; the files revealed are ones this program
    // named, so their paths are texts to begin with.
    if (const std::optional<FolderPath> file = FolderPath::fromUrl(url))
        services().revealFile(file->displayText());
}

// Taking the listing out of the window: the clipboard, the Downloads
// folder, Save As and the file manager.

#include "AppState_p.h"

#include "Formats.h"
#include "Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

QString AppState::exportFileName(ExportFormat format) const
{
    if (d->comparing && comparison::writes(format))
        return listingfiles::changesName(d->currentFolder, format);
    return listingfiles::exportName(d->currentFolder, format);
}

void AppState::copyToClipboard()
{
    if (!canExport())
        return;
    settleListing();
    settleComparison();
    services().setClipboardText(plainTextOutput());
    const qsizetype count = d->comparing && d->comparing->marks ? qsizetype(comparisonCounts().total()) : totalCount();
    d->feedback->showCopy(messages::copied(d->options.language, count));
}

QByteArray AppState::listingBytes(ExportFormat format)
{
    settleListing();
    if (d->comparing) {
        // The differences as quarvo-list --compare writes them; the forms it
        // does not write hold the folder as it is now.
        settleComparison();
        if (d->comparing && d->comparing->marks) {
            if (comparison::writes(format))
                return comparison::bytes(format, d->comparing->marks->result(), d->options.language);
            return formats::bytes(format, settledSnapshot());
        }
    }
    return formats::bytes(format, snapshot());
}

const ListingSnapshot &AppState::settledSnapshot()
{
    settleListing();
    if (d->comparing && d->comparing->marks) {
        // What is on disk now, not the comparison's rows.
        ListingPipeline plain = d->comparing->plain;
        ListingOptions options = d->options;
        options.only.reset();
        d->comparing->current = plain.snapshot(options);
        return d->comparing->current;
    }
    return snapshot();
}

void AppState::writeBytes(const QByteArray &contents, const QString &path, const QString &successMessage)
{
    reportWrite(path, services().writeFile(path, contents), successMessage);
}

void AppState::reportWrite(const QString &path, const files::WriteResult &result, const QString &successMessage)
{
    if (!result.ok) {
        setErrorMessage(messages::saveFailed(d->options.language, result));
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
        setErrorMessage(messages::noDownloadsFolder(d->options.language));
        return;
    }
    const QString name = exportFileName(format);
    const QString target = QDir(*downloads).filePath(name);
    writeBytes(listingBytes(format), target, messages::savedToDownloads(d->options.language, name));
}

void AppState::saveAs(ExportFormat format)
{
    if (!canExport())
        return;
    const listingfiles::DialogKind kind = listingfiles::dialogKind(format, d->options.language);
    QPointer<AppState> self(this);
    services().askSavePath(exportFileName(format), kind.filter, kind.suffix, [self, format](std::optional<QString> path) {
        if (!self || !path || path->isEmpty())
            return;
        // The state at the moment of the answer decides contents and language;
        // a scan started since then is waited for, so the file holds its listing.
        auto write = [self, format, path = *path] {
            if (self)
                self->writeBytes(self->listingBytes(format), path,
                                 messages::savedAs(self->d->options.language, QFileInfo(path).fileName()));
        };
        if (self->isScanning())
            self->d->afterScan.append(std::move(write));
        else
            write();
    });
}

void AppState::saveAsPdf(PdfWriter write)
{
    if (!canExport() || !write)
        return;
    const listingfiles::DialogKind kind = listingfiles::pdfDialogKind(d->options.language);
    QPointer<AppState> self(this);
    services().askSavePath(listingfiles::pdfName(d->currentFolder), kind.filter, kind.suffix,
                           [self, write = std::move(write)](std::optional<QString> path) {
        if (!self || !path || path->isEmpty())
            return;
        auto hand = [self, write, path = *path] {
            if (self)
                write(path, self->settledSnapshot());
        };
        if (self->isScanning())
            self->d->afterScan.append(std::move(hand));
        else
            hand();
    });
}

void AppState::reportSaved(const QString &path, const files::WriteResult &result)
{
    reportWrite(path, result, messages::savedAs(d->options.language, QFileInfo(path).fileName()));
}

void AppState::revealInFinder(const QUrl &url)
{
    // The services take path texts; the files revealed are ones this program
    // named, so their paths are texts to begin with.
    if (const std::optional<FolderPath> file = FolderPath::fromUrl(url))
        services().revealFile(file->displayText());
}

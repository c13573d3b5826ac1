#pragma once

// Reads PDF files back with poppler's tools, as someone handed the file
// would: the text as laid out on each page, the page count and size, the
// fonts it holds.

#include "../scanner/Process.h"

#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace pdftools {

using namespace Qt::StringLiterals;

inline QString tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qWarning("%s is needed (build.sh installs poppler-utils)", qPrintable(name));
    return path;
}

// The text of each page, as `pdftotext -layout` places it.
inline QStringList pages(const QString &pdf)
{
    const Run run = runProcess(tool(u"pdftotext"_s), {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    if (run.exitCode != 0)
        return {};
    QStringList pages = QString::fromUtf8(run.out).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// pdfinfo's fields: "Pages", "Page size", "Title", ...
inline QHash<QString, QString> info(const QString &pdf)
{
    const Run run = runProcess(tool(u"pdfinfo"_s), {pdf});
    QHash<QString, QString> fields;
    for (const QString &line : QString::fromUtf8(run.out).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0)
            fields.insert(line.first(colon), line.sliced(colon + 1).trimmed());
    }
    return fields;
}

// The size of each page, as pdfinfo names it: "612 x 792 pts (letter)".
inline QStringList pageSizes(const QString &pdf)
{
    const Run run = runProcess(tool(u"pdfinfo"_s), {u"-f"_s, u"1"_s, u"-l"_s, QString::number(INT_MAX), pdf});
    static const QRegularExpression size(u"^Page\\s+\\d+ size:\\s+(.*)$"_s, QRegularExpression::MultilineOption);
    QStringList sizes;
    for (auto match = size.globalMatch(QString::fromUtf8(run.out)); match.hasNext();)
        sizes << match.next().captured(1).trimmed();
    return sizes;
}

// The names of the fonts the file holds.
inline QStringList fonts(const QString &pdf)
{
    const Run run = runProcess(tool(u"pdffonts"_s), {pdf});
    QStringList names;
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            names << lines[i].section(u' ', 0, 0, QString::SectionSkipEmpty);
    }
    return names;
}

// Whether a line of the page holds `words` in order, blanks between them.
inline bool hasLine(const QString &page, const QStringList &words)
{
    QStringList escaped;
    for (const QString &word : words)
        escaped << QRegularExpression::escape(word);
    const QRegularExpression line(u"^\\s*"_s + escaped.join(u"\\s+"_s) + u"\\s*$"_s,
                                  QRegularExpression::MultilineOption);
    return line.match(page).hasMatch();
}

} // namespace pdftools

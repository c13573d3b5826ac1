// The listing on paper, read back as whoever gets the PDF reads it: every
// listed name once and in the listing's order, the headings and "Page N of
// M" on every page, the paper asked for, and names that break printing
// shown rather than lost.

#include "PdfTools.h"

#include "../scanner/Fixture.h"

#include "FileScanner.h"
#include "ListingPipeline.h"
#include "PdfFile.h"
#include "Scan.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace fixture;

namespace {

Run list(const QStringList &args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"TZ"_s, u"UTC"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s); // quarvo-list chooses the offscreen platform itself
    return runProcess(QStringLiteral(QUARVO_LIST_PATH), args, {}, environment);
}

// The names as a page shows them: control characters as their pictures.
QString pictured(QString name)
{
    for (QChar &c : name) {
        if (c.unicode() < 0x20)
            c = QChar(char16_t(0x2400 + c.unicode()));
    }
    return name;
}

// Text extraction marks right-to-left runs with embedding controls.
QString withoutBidiMarks(QString text)
{
    static const QRegularExpression marks(u"[\u202A-\u202E\u2066-\u2069]"_s);
    return text.remove(marks);
}

QString wholeText(const QStringList &pages)
{
    return withoutBidiMarks(pages.join(u'\n'));
}

} // namespace

class TestPdfPages : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_longName;

    QString pdfPath(const QString &name) const { return m_dir.filePath(name); }

    // quarvo-list's PDF of the fixture with `args`, read back page by page.
    QStringList pdfPages(const QStringList &args, const QString &name)
    {
        const QString pdf = pdfPath(name);
        const Run run = list(args + QStringList{u"--format=pdf"_s, u"--output"_s, pdf, m_root});
        if (run.exitCode != 0 || !run.err.isEmpty()) {
            qWarning("quarvo-list: %d %s", run.exitCode, run.err.constData());
            return {};
        }
        return pdftools::pages(pdf);
    }

    // The listing's names in order, as the JSON form gives them.
    QStringList listedNames(const QStringList &args)
    {
        const Run run = list(args + QStringList{u"--format=json"_s, m_root});
        QStringList names;
        for (const QJsonValue &item : QJsonDocument::fromJson(run.out).object().value(u"items"_s).toArray())
            names << pictured(item.toObject().value(u"name"_s).toString());
        return names;
    }

    // The tree format's names in its order, the scanned folder's first.
    QStringList treeNames(const QStringList &args)
    {
        const Run run = list(args + QStringList{u"--format=tree"_s, m_root});
        QStringList lines = QString::fromUtf8(run.out).split(u'\n');
        QStringList names{QFileInfo(m_root).fileName()};
        static const QRegularExpression drawing(u"^[\u2502\u251C\u2514\u2500 ]+"_s);
        for (qsizetype i = 1; i < lines.size() && !lines[i].isEmpty(); ++i)
            names << QString(lines[i]).remove(drawing);
        return names;
    }

    // Every name of `names` is in `pageText` exactly once, in that order;
    // names that text extraction cannot give back whole are left out.
    // Compared in compatibility form: extraction gives Arabic letters in
    // their joined forms.
    void verifyOnceInOrder(const QString &pageText, const QStringList &names)
    {
        const QString text = pageText.normalized(QString::NormalizationForm_KC);
        qsizetype at = 0;
        int checked = 0;
        for (const QString &name : names) {
            if (name == m_longName || name.contains(QChar(0xD83D))) // wrapped; an emoji's glyph carries no text
                continue;
            const QString shown = name.normalized(QString::NormalizationForm_KC);
            const qsizetype found = text.indexOf(shown, at);
            QVERIFY2(found >= 0, qPrintable(u"missing or out of order: "_s + shown));
            QVERIFY2(text.indexOf(shown, found + 1) < 0, qPrintable(u"more than once: "_s + shown));
            at = found + shown.size();
            ++checked;
        }
        QVERIFY(checked > 100);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"})
            QVERIFY2(!pdftools::tool(QString::fromLatin1(tool)).isEmpty(), tool);
        m_root = m_dir.filePath(u"Project"_s);
        const QByteArray root = QFile::encodeName(m_root);
        QVERIFY(makeFolder(root));
        // Enough rows for several pages of A4 and of Letter.
        for (int i = 0; i < 140; ++i)
            QVERIFY(writeFile(join(root, QByteArray("file-") + QByteArray::number(i).rightJustified(3, '0') + ".txt"),
                              QByteArray(i * 13, 'x')));
        QVERIFY(makeFolder(join(root, "subfolder-z")));
        for (int i = 0; i < 20; ++i)
            QVERIFY(writeFile(join(root, "subfolder-z/inner-" + QByteArray::number(i).rightJustified(2, '0') + ".md"), "#"));
        // Names that break printing.
        for (const QByteArray &name : {QByteArray("office-ffi.txt"), QByteArray("line\nfeed.txt"),
                                      QByteArray("tab\tand\x1b[31mescape.txt"), QByteArray("bad\xff\xfe.txt"),
                                      QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt"),        // Hebrew
                                      QByteArray("\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7.txt"), // Arabic
                                      QByteArray("\xe6\xbc\xa2\xe5\xad\x97\xe3\x81\x8b\xe3\x81\xaa.txt"), // CJK
                                      QByteArray("\xf0\x9f\x98\x80 party.txt"),                  // emoji
                                      QByteArray("\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.docx")})
            QVERIFY(writeFile(join(root, name), "n"));
        m_longName = u"long-"_s + QString(u"abcdefghij"_s).repeated(20) + u".txt"_s;
        QVERIFY(writeFile(join(root, m_longName.toUtf8()), "l"));
    }

    void tableHoldsEveryNameOnceInOrder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("paper");
        QTest::newRow("A4") << QStringList{u"--page-size=A4"_s} << u"595 x 842 pts (A4)"_s;
        QTest::newRow("Letter, recursive, by size")
            << QStringList{u"--page-size=Letter"_s, u"--depth=recursive"_s, u"--sort=size"_s} << u"612 x 792 pts (letter)"_s;
        QTest::newRow("A4 landscape") << QStringList{u"--landscape"_s} << u"842 x 595 pts (A4)"_s;
    }

    void tableHoldsEveryNameOnceInOrder()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, paper);
        const QStringList pages = pdfPages(args, u"table.pdf"_s);
        QVERIFY(pages.size() >= 2);
        const QHash<QString, QString> info = pdftools::info(pdfPath(u"table.pdf"_s));
        QCOMPARE(info.value(u"Pages"_s).toInt(), pages.size());
        QCOMPARE(info.value(u"Page size"_s), paper);
        QCOMPARE(info.value(u"Title"_s), u"Project"_s);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QVERIFY2(pdftools::hasLine(pages[i], {u"Name"_s, u"Type"_s, u"Ext"_s, u"Size"_s, u"Modified"_s}),
                     qPrintable(u"no headings on page %1"_s.arg(i + 1)));
            QVERIFY2(pdftools::hasLine(pages[i], {u"Project"_s, u"Page %1 of %2"_s.arg(i + 1).arg(pages.size())}),
                     qPrintable(u"no footer on page %1"_s.arg(i + 1)));
        }
        // The title block: the folder, the options in words, the counts.
        QVERIFY(pages[0].contains(m_root));
        QVERIFY(pages[0].contains(u"Visibility: Visible only"_s));
        QVERIFY(pages[0].contains(u"Scanned "_s));
        verifyOnceInOrder(wholeText(pages), listedNames(args.filter(u"--depth"_s) + args.filter(u"--sort"_s)));
    }

    void treeHoldsEveryNodeOnceInOrder()
    {
        const QStringList args{u"--depth=recursive"_s, u"--tree"_s, u"--page-size=Letter"_s};
        const QStringList pages = pdfPages(args, u"tree.pdf"_s);
        QVERIFY(pages.size() >= 2);
        QCOMPARE(pdftools::info(pdfPath(u"tree.pdf"_s)).value(u"Page size"_s), u"612 x 792 pts (letter)"_s);
        for (const QString &page : pages)
            QVERIFY(pdftools::hasLine(page, {u"Name"_s, u"Size"_s, u"Items"_s, u"Modified"_s}));
        const QString text = wholeText(pages);
        const QStringList nodes = treeNames({u"--depth=recursive"_s});
        verifyOnceInOrder(text, nodes.sliced(1));
        // The folders' totals: the scanned folder's row holds everything
        // beneath it, the subfolder its twenty files of a byte.
        const QRegularExpressionMatch root =
            QRegularExpression(u"^\\s*Project\\s+[\\d.]+ \\S+\\s+(\\d+)\\s*$"_s, QRegularExpression::MultilineOption)
                .match(pages[0]);
        QVERIFY(root.hasMatch());
        QCOMPARE(root.captured(1).toInt(), nodes.size() - 1);
        QVERIFY(QRegularExpression(u"subfolder-z\\s+20 bytes\\s+20\\s"_s).match(text).hasMatch());
    }

    // A change of option, search or language is a change of the pages.
    void optionsShapeThePages_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("search") << QStringList{u"--search=file-01"_s}
                                << QStringList{u"file-013.txt"_s, u"Filter: \u201Cfile-01\u201D"_s, u"0 folders, 10 files"_s}
                                << QStringList{u"file-020.txt"_s, u"subfolder-z"_s};
        QTest::newRow("files only") << QStringList{u"--item-type=filesOnly"_s}
                                    << QStringList{u"Show: Files"_s, u"file-139.txt"_s}
                                    << QStringList{u"subfolder-z"_s, u" Folder \u2014"_s};
        QTest::newRow("full paths") << QStringList{u"--path-mode=fullPath"_s, u"--search=file-000"_s}
                                    << QStringList{u"Path"_s, u"Path: Full Path"_s, u"/Project/file-000.txt"_s}
                                    << QStringList{};
        QTest::newRow("Russian") << QStringList{u"--lang=RU"_s, u"--search=file-00"_s}
                                 << QStringList{u"Имя"_s, u"Тип"_s, u"Расш."_s, u"Размер"_s, u"Дата"_s,
                                                u"Страница 1 из 1"_s, u"Видимость: Только видимые"_s, u"Файл"_s}
                                 << QStringList{u"Name"_s, u"Page 1"_s};
    }

    void optionsShapeThePages()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Blanks as one space: the title block and long paths wrap.
        const QString text = wholeText(pdfPages(args, u"options.pdf"_s)).simplified();
        const QString joined = QString(text).remove(u' ');
        for (const QString &word : present)
            QVERIFY2(text.contains(word) || joined.contains(QString(word).remove(u' ')), qPrintable(word));
        for (const QString &word : absent)
            QVERIFY2(!text.contains(word), qPrintable(word));
    }

    void namesThatBreakPrinting()
    {
        const QStringList pages = pdfPages({}, u"names.pdf"_s);
        const QString text = wholeText(pages);
        for (const QString &name : {u"office-ffi.txt"_s, u"line\u240Afeed.txt"_s, u"tab\u2409and\u241B[31mescape.txt"_s,
                                    u"bad\uFFFD\uFFFD.txt"_s, u"\u05E9\u05DC\u05D5\u05DD.txt"_s, u"\u6F22\u5B57\u304B\u306A.txt"_s,
                                    u"\u041E\u0442\u0447\u0451\u0442.docx"_s, u" party.txt"_s})
            QVERIFY2(text.contains(name), qPrintable(name));
        // A long name wraps in its column, the other cells beside its first
        // line: all of it is there, over lines.
        const QStringList lines = text.split(u'\n');
        const qsizetype first = lines.indexOf(QRegularExpression(u"^\\s*long-.*"_s));
        QVERIFY(first >= 0);
        QString wrapped = lines[first].trimmed().section(u' ', 0, 0);
        for (qsizetype i = first + 1; i < lines.size() && !lines[i].trimmed().contains(u' '); ++i)
            wrapped += lines[i].trimmed();
        QCOMPARE(wrapped, m_longName);
        // Drawn with fonts that have the glyphs: the emoji with an outline
        // font where one is installed, never with the colour font a PDF
        // cannot show.
        const QStringList fonts = pdftools::fonts(pdfPath(u"names.pdf"_s));
        QVERIFY2(fonts.filter(u"ColorEmoji"_s).isEmpty(), qPrintable(fonts.join(u' ')));
        const Run installed = runProcess(u"fc-list"_s, {u":"_s, u"family"_s});
        if (installed.out.contains("Symbola"))
            QVERIFY2(fonts.contains(u"Symbola"_s), qPrintable(fonts.join(u' ')));
        if (installed.out.contains("Noto Sans CJK"))
            QVERIFY2(!fonts.filter(u"CJK"_s).isEmpty(), qPrintable(fonts.join(u' ')));
    }

    void pathTooLongForItsColumnIsShortenedInTheMiddle()
    {
        // A file eight folders of 120 letters down: its path is far longer
        // than six lines of the Path column.
        QTemporaryDir deep;
        QByteArray folder = QFile::encodeName(deep.path());
        for (int level = 0; level < 8; ++level) {
            folder = join(folder, QByteArray(120, char('a' + level)));
            QVERIFY(makeFolder(folder));
        }
        QVERIFY(writeFile(join(folder, "bottom-file.txt"), "b"));
        const QString pdf = pdfPath(u"deep.pdf"_s);
        const Run run = list({u"--depth=recursive"_s, u"--path-mode=fullPath"_s, u"--item-type=filesOnly"_s,
                              u"--format=pdf"_s, u"--output"_s, pdf, deep.path()});
        QCOMPARE(run.exitCode, 0);
        const QString joined = wholeText(pdftools::pages(pdf)).remove(QRegularExpression(u"\\s"_s));
        QVERIFY(joined.contains(u"bottom-file.txt"_s));
        QVERIFY(joined.contains(u"\u2026"_s));
        QVERIFY(joined.contains(QFile::decodeName(QFile::encodeName(deep.path())).remove(u' ')));
        QVERIFY(!joined.contains(QString(120, u'd')));
    }

    // In process: the job stops when asked, and a file that cannot be
    // written says why, leaving nothing behind.
    void stopsAndFailures()
    {
        const ScanResult walked = FileScanner::scan(QFile::encodeName(m_root), ScanDepth::recursive);
        const ListingSnapshot listing =
            ListingPipeline::run(Scan::make(QFile::encodeName(m_root), ScanDepth::recursive, 0, walked, false), {});
        const print::PageContent content(listing, PreviewMode::table);
        const QPageLayout layout = print::pageLayout(QPageSize(QPageSize::A4));

        print::JobControl stop;
        stop.stop = true;
        const QString stopped = pdfPath(u"stopped.pdf"_s);
        QVERIFY(print::writePdf(content, layout, stopped, &stop).stopped);
        QVERIFY(!QFileInfo::exists(stopped));

        const print::PdfOutcome failed = print::writePdf(content, layout, m_dir.filePath(u"missing/listing.pdf"_s));
        QVERIFY(!failed.stopped);
        QVERIFY(!failed.written.ok);
        QVERIFY(!failed.written.errorString.isEmpty());

        print::JobControl progress;
        const QString written = pdfPath(u"progress.pdf"_s);
        QVERIFY(print::writePdf(content, layout, written, &progress).written.ok);
        QCOMPARE(progress.done.load(), progress.total.load());
        QCOMPARE(progress.total.load(), 2 * (listing.size()));
        QVERIFY(pdftools::info(written).value(u"Pages"_s).toInt() >= 2);
    }
};

QTEST_MAIN(TestPdfPages)
#include "tst_pdf_pages.moc"

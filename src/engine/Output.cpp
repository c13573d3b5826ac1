#include "FileScanner.h"

#include "Formatting.h"
#include "Text.h"

#include <charconv>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The bytes of displayName(pathMode, extensionMode), as a view into the
// record's path: every display form is a prefix of the full path or of the
// name, cut before the extension's ".".
QByteArrayView displayBytes(const ScannedItem &item, PathMode pathMode, ExtensionMode extensionMode)
{
    const QByteArrayView name = item.nameBytes();
    qsizetype cut = 0; // bytes to drop from the end
    if (extensionMode == ExtensionMode::withoutExtension && !item.isDirectory()) {
        const qsizetype dot = text::extensionDotIndex(name);
        if (dot >= 0)
            cut = name.size() - dot;
    }
    const QByteArrayView whole = pathMode == PathMode::nameOnly ? name : QByteArrayView(item.rawPath());
    return whole.first(whole.size() - cut);
}

QByteArrayView extensionBytes(const ScannedItem &item)
{
    if (item.isDirectory())
        return {};
    const QByteArrayView name = item.nameBytes();
    const qsizetype dot = text::extensionDotIndex(name);
    return dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
}

// Appends bytes of a record as text: valid UTF-8 as it is, anything else as
// its decoded form (invalid sequences become U+FFFD), so the output is
// always what the texts would give.
void appendText(QByteArray &out, QByteArrayView bytes, bool valid)
{
    if (valid)
        out.append(bytes);
    else
        out.append(text::fromUtf8(bytes).toUtf8());
}

void appendQuoted(QByteArray &out, QByteArrayView field)
{
    out.append('"');
    if (std::memchr(field.data(), '"', std::size_t(field.size())) == nullptr) {
        out.append(field);
    } else {
        for (char c : field) {
            if (c == '"')
                out.append('"');
            out.append(c);
        }
    }
    out.append('"');
}

void appendQuotedText(QByteArray &out, QByteArrayView bytes, bool valid)
{
    if (valid || bytes.isEmpty())
        appendQuoted(out, bytes);
    else
        appendQuoted(out, text::fromUtf8(bytes).toUtf8());
}

// Upper bound of the bytes a record's text takes once decoded and
// re-encoded: each invalid byte becomes at most three.
qsizetype textBound(qsizetype size, bool valid)
{
    return valid ? size : size * 3;
}


} // namespace

QByteArray FileScanner::generatePlainTextUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                              ExtensionMode extensionMode)
{
    qsizetype total = 0;
    for (const ScannedItem &item : items)
        total += textBound(displayBytes(item, pathMode, extensionMode).size(), item.isValidUtf8()) + 1;

    QByteArray out;
    out.reserve(total);
    bool first = true;
    for (const ScannedItem &item : items) {
        if (!first)
            out.append('\n');
        first = false;
        appendText(out, displayBytes(item, pathMode, extensionMode), item.isValidUtf8());
    }
    return out;
}

QString FileScanner::generatePlainText(const QList<ScannedItem> &items, PathMode pathMode,
                                       ExtensionMode extensionMode)
{
    // The bytes are valid UTF-8 throughout, so decoding the whole equals
    // joining the decoded parts.
    return text::fromUtf8(generatePlainTextUtf8(items, pathMode, extensionMode));
}

QByteArray FileScanner::generateCSVUtf8(const QList<ScannedItem> &items, PathMode pathMode,
                                        ExtensionMode extensionMode, AppLanguage lang)
{
    Q_UNUSED(pathMode); // column 1 is always the name form, column 7 the path form

    const bool en = lang == AppLanguage::en;
    const QStringList headers = en
        ? QStringList{u"Name"_s, u"Type"_s, u"Extension"_s, u"Size (bytes)"_s, u"Size"_s,
                      u"Modified"_s, u"Full Path"_s}
        : QStringList{u"Имя"_s, u"Тип"_s, u"Расширение"_s, u"Размер (байт)"_s, u"Размер"_s,
                      u"Дата изменения"_s, u"Полный путь"_s};
    const QByteArray fileWord = (en ? u"File"_s : u"Файл"_s).toUtf8();
    const QByteArray folderWord = (en ? u"Folder"_s : u"Папка"_s).toUtf8();
    const QByteArray missing = formatting::missingMark().toUtf8();

    qsizetype total = 64;
    for (const ScannedItem &item : items) {
        const bool valid = item.isValidUtf8();
        // Both path fields may double every byte (quotes); the size, date
        // and fixed fields stay well below 96 bytes.
        total += 2 * textBound(displayBytes(item, PathMode::nameOnly, extensionMode).size(), valid)
            + 2 * textBound(item.rawPath().size(), valid) + 96;
    }

    QByteArray out;
    out.reserve(total);
    out.append("\xEF\xBB\xBF");
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendQuoted(out, headers[i].toUtf8());
    }

    char digits[24];
    for (const ScannedItem &item : items) {
        const bool valid = item.isValidUtf8();
        const bool folder = item.isDirectory();
        out.append("\r\n", 2);
        appendQuotedText(out, displayBytes(item, PathMode::nameOnly, extensionMode), valid);
        out.append(',');
        appendQuoted(out, folder ? folderWord : fileWord);
        out.append(',');
        appendQuotedText(out, extensionBytes(item), valid);
        out.append(',');
        if (folder) {
            out.append("\"\"", 2);
        } else {
            const auto r = std::to_chars(digits, digits + sizeof digits, item.size());
            appendQuoted(out, QByteArrayView(digits, r.ptr - digits));
        }
        out.append(',');
        appendQuoted(out, folder ? missing : formatting::byteCount(item.size()).toUtf8());
        out.append(',');
        appendQuoted(out, item.hasModificationDate()
                              ? formatting::shortDateTimeFromNs(item.modificationNs()).toUtf8()
                              : missing);
        out.append(',');
        appendQuotedText(out, displayBytes(item, PathMode::fullPath, extensionMode), valid);
    }
    return out;
}

QString FileScanner::generateCSV(const QList<ScannedItem> &items, PathMode pathMode,
                                 ExtensionMode extensionMode, AppLanguage lang)
{
    return text::fromUtf8(generateCSVUtf8(items, pathMode, extensionMode, lang));
}

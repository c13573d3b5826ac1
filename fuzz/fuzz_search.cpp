// The search against the plain rule: an item stays when its full path (of
// which its name is the tail) contains the trimmed query ignoring case.
// Canonically equivalent texts are equal for a query with a non-ASCII
// character (both sides composed); an ASCII query is looked for in the text
// as stored.
//
// Input: query NUL record [NUL record...]; see FuzzInput.h for records.

#include "FuzzInput.h"
#include "Search.h"

using namespace Qt::StringLiterals;

namespace {

bool isAscii(const QString &s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArrayView> fields = fuzzinput::fields(data, size);
    if (fields.size() < 2)
        return 0;
    const QString query = fuzzinput::textOf(fields[0]);
    QList<ScannedItem> items;
    for (qsizetype i = 1; i < fields.size(); ++i)
        items.append(fuzzinput::item(fields[i]));

    const QString q = text::trimmed(query).normalized(QString::NormalizationForm_C);
    QList<ScannedItem> expected;
    for (const ScannedItem &item : std::as_const(items)) {
        const QString path = isAscii(q) ? item.fullPath() : item.fullPath().normalized(QString::NormalizationForm_C);
        if (q.isEmpty() || path.contains(q, Qt::CaseInsensitive))
            expected.append(item);
    }
    const QList<ScannedItem> found = listing::applySearch(items, query);
    if (found != expected) {
        QString detail = u"query [%1]\n"_s.arg(query);
        for (const ScannedItem &item : std::as_const(items)) {
            detail += u"%1 %2 [%3]\n"_s.arg(expected.contains(item) ? u"want"_s : u"drop"_s,
                                            found.contains(item) ? u"kept"_s : u"gone"_s, item.fullPath());
        }
        fuzzinput::fail("search and plain contains disagree", detail);
    }
    return 0;
}

#include "ListingTextLines.h"

#if defined(__GNUC__) || defined(__clang__)
#define QUARVO_PREFETCH(address) __builtin_prefetch(address)
#else
#define QUARVO_PREFETCH(address) ((void)(address))
#endif

qsizetype ListingTextLines::longestLine() const
{
    // By the bytes of the path, put together in one reused buffer: reading
    // each line's text would cost far more. The longest in bytes is not
    // always the widest, but it is a first guess only.
    const QList<quint32> &order = m_listing.order();
    const ScannedItem *records = m_listing.records().constData();
    constexpr qsizetype ahead = 16;
    qsizetype longest = -1;
    qsizetype longestSize = -1;
    ScannedItem::PathBuilder paths;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i + ahead < order.size())
            QUARVO_PREFETCH(records + order[i + ahead]);
        const ScannedItem &item = records[order[i]];
        const qsizetype size = m_pathMode == PathMode::nameOnly ? item.nameBytes().size() : paths.fullPath(item).size();
        if (size > longestSize) {
            longestSize = size;
            longest = i;
        }
    }
    return longest;
}

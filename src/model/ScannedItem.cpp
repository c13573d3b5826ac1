#include "ScannedItem.h"

#include "Formatting.h"
#include "Text.h"

#include <QHashFunctions>
#include <QRandomGenerator>
#include <QUtf8StringView>

#include <array>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// QUuid::createUuid reads the system generator for every call; a scan makes a
// million records, so each thread seeds a fast generator once instead.
struct FastRandom
{
    std::uint64_t s[4];

    FastRandom()
    {
        QRandomGenerator::system()->fillRange(s);
        if ((s[0] | s[1] | s[2] | s[3]) == 0)
            s[0] = 0x9E3779B97F4A7C15ULL;
    }

    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    // xoshiro256**
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

QUuid randomUuidV4()
{
    thread_local FastRandom rng;
    std::array<char, 16> bytes;
    const std::uint64_t a = rng.next();
    const std::uint64_t b = rng.next();
    std::memcpy(bytes.data(), &a, 8);
    std::memcpy(bytes.data() + 8, &b, 8);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), 16));
}

} // namespace

ScannedItem ScannedItem::fromScan(QByteArray fullPathBytes, QByteArrayView basePathBytes,
                                  bool isDirectory, bool isHidden, qint64 size,
                                  std::optional<FileTime> modificationTime)
{
    ScannedItem item;
    const QByteArrayView full(fullPathBytes);

    item.m_nameOffset = std::uint32_t(full.lastIndexOf('/') + 1);

    qsizetype rel = 0;
    if (full.startsWith(basePathBytes)) {
        rel = basePathBytes.size();
        if (rel < full.size() && full[rel] == '/')
            ++rel;
    }
    item.m_relOffset = std::uint32_t(rel);

    std::uint8_t flags = 0;
    if (isDirectory)
        flags |= IsDirectory;
    if (isHidden)
        flags |= IsHidden;
    if (modificationTime) {
        flags |= HasDate;
        item.m_mtimeSeconds = modificationTime->seconds;
        item.m_mtimeNanoseconds = modificationTime->nanoseconds;
    }
    if (!QUtf8StringView(full).isValidUtf8())
        flags |= InvalidUtf8;
    item.m_flags = flags;
    item.m_size = size;
    item.m_path = std::move(fullPathBytes);
    if (item.m_path.isNull())
        item.m_path = QByteArray("", 0); // a record is never null
    item.m_id = randomUuidV4();
    return item;
}

ScannedItem ScannedItem::fromPaths(const QString &fullPath, const QString &basePath,
                                   bool isDirectory, bool isHidden, qint64 size,
                                   std::optional<QDateTime> modificationDate)
{
    std::optional<FileTime> time;
    if (modificationDate && modificationDate->isValid())
        time = FileTime::fromMSecs(modificationDate->toMSecsSinceEpoch());
    return fromScan(fullPath.toUtf8(), basePath.toUtf8(), isDirectory, isHidden, size, time);
}

QUrl ScannedItem::url() const
{
    if (isValidUtf8())
        return QUrl::fromLocalFile(fullPath());
    // Keep the undecodable bytes percent-encoded rather than lose them.
    return QUrl::fromEncoded("file://" + m_path.toPercentEncoding("/"));
}

QString ScannedItem::name() const
{
    return text::fromUtf8(nameBytes());
}

std::optional<QDateTime> ScannedItem::modificationDate() const
{
    if (!hasModificationDate())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(modificationTime().toMSecs());
}

QString ScannedItem::fullPath() const
{
    return text::fromUtf8(m_path);
}

QString ScannedItem::relativePath() const
{
    return text::fromUtf8(relativePathBytes());
}

QString ScannedItem::nameWithoutExtension() const
{
    const QByteArrayView n = nameBytes();
    if (isDirectory())
        return text::fromUtf8(n);
    const qsizetype dot = text::extensionDotIndex(n);
    return text::fromUtf8(dot < 0 ? n : n.first(dot));
}

QString ScannedItem::fileExtension() const
{
    if (isDirectory())
        return QString();
    const QByteArrayView n = nameBytes();
    const qsizetype dot = text::extensionDotIndex(n);
    return dot < 0 ? QString() : text::fromUtf8(n.sliced(dot + 1));
}

QString ScannedItem::formattedSize() const
{
    if (isDirectory())
        return formatting::missingMark();
    return formatting::byteCount(m_size);
}

QString ScannedItem::formattedDate() const
{
    if (!hasModificationDate())
        return formatting::missingMark();
    return formatting::shortDateTime(modificationTime());
}

QString ScannedItem::displayName(PathMode pathMode, ExtensionMode extensionMode) const
{
    const bool stripExtension = extensionMode == ExtensionMode::withoutExtension && !isDirectory();
    if (pathMode == PathMode::nameOnly)
        return stripExtension ? nameWithoutExtension() : name();
    if (!stripExtension)
        return fullPath();

    // The containing folder joined with the base name by exactly one "/";
    // the name offset already sits just past that "/" (also below "/").
    const QByteArrayView n = nameBytes();
    const qsizetype dot = text::extensionDotIndex(n);
    const qsizetype end = dot < 0 ? m_path.size() : qsizetype(m_nameOffset) + dot;
    return text::fromUtf8(QByteArrayView(m_path).first(end));
}

bool operator==(const ScannedItem &a, const ScannedItem &b)
{
    return a.m_id == b.m_id && a.m_path == b.m_path && a.m_size == b.m_size
        && a.m_mtimeSeconds == b.m_mtimeSeconds && a.m_mtimeNanoseconds == b.m_mtimeNanoseconds
        && a.m_nameOffset == b.m_nameOffset
        && a.m_relOffset == b.m_relOffset && a.m_flags == b.m_flags;
}

size_t qHash(const ScannedItem &item, size_t seed) noexcept
{
    const bool hasDate = item.hasModificationDate();
    return qHashMulti(seed, item.m_id, item.m_path, item.isDirectory(), item.isHidden(),
                      item.m_size, hasDate, hasDate ? item.m_mtimeSeconds : 0,
                      hasDate ? item.m_mtimeNanoseconds : 0, item.m_relOffset);
}

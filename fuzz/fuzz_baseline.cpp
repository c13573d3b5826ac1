// The saved-listing reader: any bytes are read to an answer, a listing or a
// problem, without a crash, a hang or a read past what was given. What it
// reads is consistent: every record is found again by its folder and name,
// under a path below the folder; compared with nothing, each listed record
// is removed once, and the three forms of that comparison are written.
//
// Input: the bytes of the file; the first byte's low bits also say how
// much is read at a time (1 to 8 bytes, or a megabyte), so that tokens are
// cut by the ends of pieces everywhere.

#include "Baseline.h"
#include "Comparison.h"

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_baseline: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const int fd = ::memfd_create("baseline", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != ssize_t(size) || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return 0;
    }
    BaselineReader::Source source;
    source.fd = fd;
    source.pieceSize = size > 0 && (data[0] & 15) < 8 ? (data[0] & 7) + 1 : qsizetype(1) << 20;
    BaselineReader reader(source);
    const std::shared_ptr<const Baseline> baseline = reader.readAll("/fuzz");
    ::close(fd);
    if (!baseline) {
        require(reader.problem().has_value(), "no listing and no problem");
        require(!reader.problem()->message(AppLanguage::en, QStringLiteral("x")).isEmpty(), "an empty message");
        return 0;
    }
    const QList<ScannedItem> &records = baseline->scan().records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const ScannedItem &record = records[i];
        require(baseline->recordAt(record.folder(), record.nameBytes()) == i, "a record not found again");
        const QByteArray path = record.relativePathBytes();
        require(!path.isEmpty() && !path.startsWith('/') && !path.endsWith('/') && !path.contains("//"),
                "a path that is not below the folder");
        require(record.rawPath() == "/fuzz/" + path, "a record outside the folder");
    }
    const comparison::Result result = comparison::compare(baseline, ListingSnapshot(), false);
    require(result.counts().added == 0 && result.counts().changed == 0 && result.counts().moved == 0,
            "something found in nothing");
    require(result.counts().removed <= records.size(), "more removed than listed");
    for (const ExportFormat format : {ExportFormat::txt, ExportFormat::csv, ExportFormat::json})
        require(!comparison::bytes(format, result, AppLanguage::en).isEmpty(), "nothing written");
    return 0;
}

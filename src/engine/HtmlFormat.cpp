#include "Formats.h"

namespace formats {

bool writeHtml(const Listing &listing, const Options &options, const FileScanner::ByteSink &sink)
{
    Q_UNUSED(listing);
    Q_UNUSED(options);
    Q_UNUSED(sink);
    return false;
}

} // namespace formats

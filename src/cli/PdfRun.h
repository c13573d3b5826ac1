#pragma once

// quarvo-list --format pdf: the listing drawn on pages, as the window prints
// it, without a display.

#include "CommandLine.h"
#include "Files.h"
#include "ListingSnapshot.h"

namespace cli {

// Writes `listing` as a PDF to the request's --output, in the table's shape
// or the tree's (--tree), on the paper asked for. Qt's fonts and painting
// need a GUI application: one is made here, on the offscreen platform unless
// QT_QPA_PLATFORM names another, so that the other formats never pay for it.
files::WriteResult writePdf(const ListingSnapshot &listing, const ListRequest &request);

} // namespace cli

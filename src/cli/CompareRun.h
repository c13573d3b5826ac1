#pragma once

// quarvo-list --compare: FOLDER held against a listing saved earlier, only
// the differences written, the exit status as diff's.

#include "CommandLine.h"

namespace cli {

int compareWithBaseline(ListRequest request);

} // namespace cli

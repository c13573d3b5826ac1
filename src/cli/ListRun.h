#pragma once

// One run of quarvo-list: what the command line asks for, done, with the
// exit status it ends with.

#include "CommandLine.h"

namespace cli {

// Prints the help, the version or the usage error, or scans the folder and
// writes its listing; returns the exit status.
int run(const CommandLine &line);

} // namespace cli

// quarvo-list: the window's listing for scripts and machines without a
// display. Same engine, same bytes as a .TXT or .CSV export.

#include "CommandLine.h"
#include "ListRun.h"

int main(int argc, char **argv)
{
    return cli::run(cli::parseCommandLine(argc, argv));
}

#pragma once

// quarvo-list's command line: what it asks for, read from the process's
// arguments.

#include "Enums.h"
#include "ListingOptions.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

// One listing as the command line asks for it. What shapes the listing and
// how it is written is the window's ListingOptions (its patterns are filled
// in from the rules when the run starts); the rest is what is scanned, how
// deep, and where the listing goes.
struct ListRequest
{
    ListingOptions listing;
    ScanDepth depth = ScanDepth::shallow;
    int maxDepth = 0; // 0: no limit
    ExportFormat format = ExportFormat::txt;
    // --format pdf: pages as the window prints them, drawn rather than
    // written by the engine's formats; the table, or the tree with --tree.
    bool pdf = false;
    QString pageSize;       // --page-size as given; empty: the locale's paper
    bool landscape = false;
    bool enableBuiltin = false;
    QStringList excludes; // each --exclude as given, in order
    std::optional<QString> output;
    bool print0 = false; // text: a NUL after each entry instead of a line feed
    enum class Color { automatic, always, never };
    Color color = Color::automatic;
    // FOLDER as text, and as the bytes it was given as: a name that is not
    // valid UTF-8 must reach the file system unchanged. The current folder
    // when none is given.
    QString folder = QStringLiteral(".");
    QByteArray folderBytes = QByteArrayLiteral(".");
    bool folderGiven = false;
    // --compare: the saved JSON listing that FOLDER is held against ("-":
    // standard input); --compare-all: every entry of added and removed
    // folders, not only the folders.
    std::optional<QString> compare;
    bool compareAll = false;
    // The long names of the options given, whichever way they were spelt.
    QSet<QString> given;
};

struct CommandLine
{
    enum class What { list, help, version, usageError };
    What what = What::usageError;
    ListRequest request;  // for list
    QString usageError;   // for usageError: the message, without the program's name
};

CommandLine parseCommandLine(int argc, const char *const *argv);

// An argument named in a message on standard error: escaped as names are
// when standard error is a terminal, as it is otherwise.
QString shownArgument(QStringView argument);

// The --help text.
extern const char kUsage[];

} // namespace cli

// What folder totals add to a listing: interleaved rounds of a recursive
// scan and its listing alone and of the same followed by the totals, on a
// tree of your own (bench/make-tree builds the 1M-entry one). Prints the
// medians and their ratio, and the totals' own time with no rule and with
// the twelve built-in rules switched on (the rules' filter is the
// listing's, not timed).
//
//   quarvo_totals_bench TREE [RUNS]

#include "Exclusions.h"
#include "FileScanner.h"
#include "ListingPipeline.h"
#include "ScanTotals.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quarvo_totals_bench TREE [RUNS]\n");
        return 2;
    }
    const QByteArray tree = QFile::encodeName(QString::fromLocal8Bit(argv[1]));
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QList<ExclusionItem> builtIn = exclusions::defaultExclusions();
    exclusions::setAllExclusions(builtIn, true);

    std::vector<double> plain, withTotals, totalsAlone, totalsWithRules;
    qsizetype entries = 0;
    for (int round = 0; round < runs; ++round) {
        // Alternating which goes first spreads a change of load over both.
        for (int pass = 0; pass < 2; ++pass) {
            const bool totals = (pass == 0) == (round % 2 == 0);
            // Both passes scan and make the listing; one also counts the
            // totals, which count what the listing's first stage admitted.
            QElapsedTimer clock;
            clock.start();
            ScanResult scanned = FileScanner::scan(tree, ScanDepth::recursive);
            entries = scanned.items.size();
            const auto scan = std::make_shared<const Scan>(tree, ScanDepth::recursive, 0, std::move(scanned));
            ListingOptions options;
            ListingPipeline pipeline(scan);
            const ListingSnapshot listed = pipeline.snapshot(options);
            const double listedMs = double(clock.nsecsElapsed()) / 1e6;
            if (!totals) {
                plain.push_back(listedMs);
                continue;
            }
            QElapsedTimer own;
            own.start();
            const ScanTotals &counted = listed.totals();
            const double ownMs = double(own.nsecsElapsed()) / 1e6;
            withTotals.push_back(double(clock.nsecsElapsed()) / 1e6);
            totalsAlone.push_back(ownMs);
            options.patterns = ListingOptions::enabledPatterns(builtIn);
            const ListingSnapshot ruledListing = pipeline.snapshot(options);
            own.restart();
            const ScanTotals &ruled = ruledListing.totals();
            totalsWithRules.push_back(double(own.nsecsElapsed()) / 1e6);
            if (counted.grand().files < ruled.grand().files)
                return 1; // rules only ever leave things out
        }
    }
    std::printf("entries                      %lld\n", static_cast<long long>(entries));
    std::printf("rounds                       %d (interleaved)\n", runs);
    std::printf("scan + listing      median   %9.1f ms\n", median(plain));
    std::printf("the same + totals   median   %9.1f ms\n", median(withTotals));
    std::printf("ratio                        %9.3f\n", median(withTotals) / median(plain));
    std::printf("totals alone        median   %9.1f ms\n", median(totalsAlone));
    std::printf("totals, 12 rules on median   %9.1f ms\n", median(totalsWithRules));
    return 0;
}

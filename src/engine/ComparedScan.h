#pragma once

// A scan and a saved listing as one scan, for a window that shows the
// comparison as a listing: every record of the scan, in its order, then a
// record for each saved entry that is not there now, placed in its folder
// (folders that are gone too get a record of their own), so that the views,
// the options, the search, the tree and the exports treat the removed
// entries as they treat the others. Made once per scan and saved listing;
// a set of options then only marks its records (ComparedMarks).

#include "Baseline.h"
#include "Comparison.h"
#include "ListingSnapshot.h"
#include "Scan.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class ComparedScan
{
public:
    // Null when the two do not fit one table (names or sizes beyond what a
    // scan can hold).
    static std::shared_ptr<const ComparedScan> make(std::shared_ptr<const Scan> scan,
                                                    std::shared_ptr<const Baseline> baseline);

    // The scan listed now, and the two together: the merged scan's first
    // scan().size() records are the scan's, in the same order.
    const std::shared_ptr<const Scan> &scan() const { return m_scan; }
    const std::shared_ptr<const Scan> &merged() const { return m_merged; }
    const std::shared_ptr<const Baseline> &baseline() const { return m_baseline; }

    // The merged record that stands for the saved record at `position`
    // when nothing at its path stands for it now (it is gone, or what is
    // there now is of another kind or ignored by git); -1 otherwise.
    qint32 recordOfSaved(qsizetype position) const { return m_ofSaved[std::size_t(position)]; }

private:
    std::shared_ptr<const Scan> m_scan;
    std::shared_ptr<const Scan> m_merged;
    std::shared_ptr<const Baseline> m_baseline;
    std::vector<qint32> m_ofSaved;
};

// The comparison under one set of options, marked on the merged scan's
// records: what each one is, which rows the comparison lists and which of
// them differ.
class ComparedMarks
{
public:
    // `now`: the scan's listing under the options (ComparedScan::scan()'s).
    static std::shared_ptr<const ComparedMarks> mark(std::shared_ptr<const ComparedScan> compared,
                                                     const ListingSnapshot &now);

    const comparison::Result &result() const { return m_result; }
    const ComparedScan &compared() const { return *m_compared; }
    const ListingOptions &options() const { return m_result.current().options(); }

    // Every row of the comparison (the new listing and what was removed),
    // and only the differences (what an added or removed folder takes in
    // left out): the two sets of merged records a window lists.
    const std::shared_ptr<const std::vector<bool>> &rows() const { return m_rows; }
    const std::shared_ptr<const std::vector<bool>> &differing() const { return m_differing; }

    // Of the merged record at `position`.
    comparison::Status status(qsizetype position) const;
    bool isFolded(qsizetype position) const; // taken in by an added or removed folder above it
    // Its own difference, or that of the folder that took it in; null when
    // it is unchanged or no row.
    const comparison::Difference *difference(qsizetype position) const;
    // How many differences lie beneath a folder record.
    qint32 changesBeneath(qsizetype position) const;
    // What is said of a row in a tooltip: what changed ("size 1.2 MB →
    // 1.4 MB; modified ..."), where it moved from, what a whole folder held.
    QString details(qsizetype position, AppLanguage lang) const;

private:
    std::shared_ptr<const ComparedScan> m_compared;
    comparison::Result m_result;
    std::shared_ptr<const std::vector<bool>> m_rows;
    std::shared_ptr<const std::vector<bool>> m_differing;
    std::vector<std::uint8_t> m_state; // Status, and kFolded
    std::vector<qint32> m_difference;
    std::vector<qint32> m_beneath;
};

#pragma once

// The text preview's lines straight from the shown listing: each line is the
// record's plain-text line, made when it scrolls into view. The listing is
// never turned into one string for showing it.

#include "ComparedScan.h"
#include "Comparison.h"
#include "Formats.h"
#include "ListingSnapshot.h"
#include "SelectableTextView.h"

#include <algorithm>
#include <memory>

class ListingTextLines final : public TextLines
{
public:
    // The rows of `listing`, written as its options say.
    explicit ListingTextLines(ListingSnapshot listing)
        : m_listing(std::move(listing)), m_pathMode(m_listing.options().pathMode),
          m_extensionMode(m_listing.options().extensionMode)
    {
    }

    qsizetype count() const override { return m_listing.size(); }
    QString line(qsizetype i) const override
    {
        return formats::plainTextLine(m_listing.view().at(i), m_pathMode, m_extensionMode);
    }
    // The listing's own guess, which a large one has made off this thread.
    qsizetype longestLine() const override { return m_listing.longestRow(m_pathMode); }
    bool sameLinesAs(const TextLines &other) const override
    {
        const auto *o = dynamic_cast<const ListingTextLines *>(&other);
        return o != nullptr && o->m_pathMode == m_pathMode && o->m_extensionMode == m_extensionMode
               && o->m_listing.hasSameRowsAs(m_listing);
    }

private:
    ListingSnapshot m_listing;
    PathMode m_pathMode;
    ExtensionMode m_extensionMode;
};

// While a comparison is shown: its differences as quarvo-list --compare
// writes them, a line each, then the summary; each line made when it
// scrolls into view.
class ComparisonTextLines final : public TextLines
{
public:
    ComparisonTextLines(std::shared_ptr<const ComparedMarks> marks, AppLanguage lang)
        : m_marks(std::move(marks)), m_lang(lang)
    {
    }

    qsizetype count() const override { return comparison::textLineCount(m_marks->result()); }
    QString line(qsizetype i) const override { return comparison::textLine(m_marks->result(), i, m_lang); }
    // Measured over the first lines: enough for the scroll bar to start
    // with, and a million differences are never all made for it.
    qsizetype longestLine() const override
    {
        if (m_longest < 0) {
            const qsizetype measured = std::min<qsizetype>(count(), 20000);
            m_longest = 0;
            for (qsizetype i = 0; i < measured; ++i)
                m_longest = std::max(m_longest, line(i).size());
        }
        return m_longest;
    }
    bool sameLinesAs(const TextLines &other) const override
    {
        const auto *o = dynamic_cast<const ComparisonTextLines *>(&other);
        return o != nullptr && o->m_marks == m_marks && o->m_lang == m_lang;
    }

private:
    std::shared_ptr<const ComparedMarks> m_marks;
    AppLanguage m_lang;
    mutable qsizetype m_longest = -1;
};

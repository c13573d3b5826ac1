#pragma once

// The text preview's lines straight from the shown listing: each line is the
// record's plain-text line, made when it scrolls into view. The listing is
// never turned into one string for showing it.

#include "Formats.h"
#include "ListingSnapshot.h"
#include "SelectableTextView.h"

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

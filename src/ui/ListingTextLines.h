#pragma once

// The text preview's lines straight from the shown listing: each line is the
// record's plain-text line, made when it scrolls into view. The listing is
// never turned into one string for showing it.

#include "Formats.h"
#include "ListingView.h"
#include "SelectableTextView.h"

class ListingTextLines final : public TextLines
{
public:
    ListingTextLines(ListingView listing, PathMode pathMode, ExtensionMode extensionMode)
        : m_listing(std::move(listing)), m_pathMode(pathMode), m_extensionMode(extensionMode)
    {
    }

    qsizetype count() const override { return m_listing.size(); }
    QString line(qsizetype i) const override
    {
        return formats::plainTextLine(m_listing.at(i), m_pathMode, m_extensionMode);
    }
    qsizetype longestLine() const override;
    bool sameLinesAs(const TextLines &other) const override
    {
        const auto *o = dynamic_cast<const ListingTextLines *>(&other);
        return o != nullptr && o->m_pathMode == m_pathMode && o->m_extensionMode == m_extensionMode
               && o->m_listing.showsSameAs(m_listing);
    }

private:
    ListingView m_listing;
    PathMode m_pathMode;
    ExtensionMode m_extensionMode;
};

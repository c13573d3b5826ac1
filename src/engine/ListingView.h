#pragma once

// A listing as positions into a scan's records.
//
// A million records are copied in no stage: filtering, sorting and the
// search each make a list of positions over the one list of records the scan
// gave. Both parts are implicitly shared, so handing a listing to a view or
// across threads costs two reference counts.

#include "ScannedItem.h"

#include <QList>

#include <cstddef>
#include <iterator>
#include <utility>

class ListingView
{
public:
    ListingView() = default;
    ListingView(QList<ScannedItem> records, QList<quint32> order)
        : m_records(std::move(records)), m_order(std::move(order))
    {
    }

    // Every record, in the order given.
    static ListingView inOrder(const QList<ScannedItem> &records)
    {
        QList<quint32> order(records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            order[i] = quint32(i);
        return ListingView(records, std::move(order));
    }

    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    const ScannedItem &at(qsizetype i) const { return m_records.constData()[m_order.constData()[i]]; }

    // The shown records in order, read in place.
    class const_iterator
    {
    public:
        using value_type = ScannedItem;
        using difference_type = std::ptrdiff_t;
        using reference = const ScannedItem &;
        using pointer = const ScannedItem *;
        using iterator_category = std::forward_iterator_tag;

        const_iterator() = default;
        const_iterator(const ScannedItem *records, const quint32 *position)
            : m_records(records), m_position(position)
        {
        }
        reference operator*() const { return m_records[*m_position]; }
        pointer operator->() const { return &m_records[*m_position]; }
        const_iterator &operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_position == b.m_position; }

    private:
        const ScannedItem *m_records = nullptr;
        const quint32 *m_position = nullptr;
    };
    const_iterator begin() const { return {m_records.constData(), m_order.constData()}; }
    const_iterator end() const { return {m_records.constData(), m_order.constData() + m_order.size()}; }

    const QList<ScannedItem> &records() const { return m_records; }
    const QList<quint32> &order() const { return m_order; }

    // The shown records as a list of their own, for tests that compare them.
    QList<ScannedItem> toList() const;

    // Same records and same positions, without comparing them.
    bool isSharedWith(const ListingView &other) const
    {
        return m_records.constData() == other.m_records.constData() && m_records.size() == other.m_records.size()
               && m_order.constData() == other.m_order.constData() && m_order.size() == other.m_order.size();
    }
    // Same records (by identity) and equal positions.
    bool showsSameAs(const ListingView &other) const
    {
        return m_records.constData() == other.m_records.constData() && m_records.size() == other.m_records.size()
               && m_order == other.m_order;
    }

private:
    QList<ScannedItem> m_records;
    QList<quint32> m_order;
};

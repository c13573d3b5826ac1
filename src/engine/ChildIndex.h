#pragma once

// Finds things by their folder and name: an open-addressing table of ids
// and their hashes, the things themselves kept by the caller, who says which
// folder and name an id stands for. A million entries cost 16 MB; a lookup
// hashes the name once.

#include "ScannedItem.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <cstdint>
#include <vector>

class ChildIndex
{
public:
    static constexpr std::uint32_t none = ~std::uint32_t(0);

    static std::uint32_t hashOf(std::uint32_t folder, QByteArrayView name)
    {
        const size_t h = qHashBits(name.data(), size_t(name.size()), size_t(folder) * 0x9E3779B97F4A7C15ull + 1);
        return std::uint32_t(h ^ (h >> 32));
    }

    void reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < count + count / 2)
            capacity *= 2;
        if (capacity > m_slots.size())
            rehash(capacity);
    }

    // The id with this hash that `matches` accepts, or none.
    template <typename Matches>
    std::uint32_t find(std::uint32_t hash, Matches &&matches) const
    {
        if (m_slots.empty())
            return none;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.id == none)
                return none;
            if (slot.hash == hash && matches(slot.id))
                return slot.id;
        }
    }

    // Adds an id under its hash; the caller has made sure it is not there.
    void insert(std::uint32_t id, std::uint32_t hash)
    {
        if ((m_used + 1) * 3 > m_slots.size() * 2)
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        place(id, hash);
        ++m_used;
    }

    // Makes the index of the ids 0 to n - 1 from their hashes, placed part of
    // the table by part of the table, so that a million ids cost no random
    // walk over it. `same(a, b)`: whether ids a and b of one hash name one
    // thing. Returns the first id found to name what an earlier one does,
    // or none.
    template <typename Same>
    std::uint32_t assign(const std::vector<std::uint32_t> &hashes, Same &&same)
    {
        m_slots.clear();
        m_used = 0;
        reserve(hashes.size());
        const std::size_t mask = m_slots.size() - 1;
        int shift = 0;
        while ((m_slots.size() >> shift) > kParts)
            ++shift;
        std::vector<std::uint32_t> start((m_slots.size() >> shift) + 1, 0);
        for (const std::uint32_t hash : hashes)
            ++start[((hash & mask) >> shift) + 1];
        for (std::size_t part = 1; part < start.size(); ++part)
            start[part] += start[part - 1];
        std::vector<std::uint32_t> order(hashes.size());
        for (std::size_t id = 0; id < hashes.size(); ++id)
            order[start[(hashes[id] & mask) >> shift]++] = std::uint32_t(id);
        for (const std::uint32_t id : order) {
            const std::uint32_t hash = hashes[id];
            std::size_t at = hash & mask;
            for (; m_slots[at].id != none; at = (at + 1) & mask) {
                if (m_slots[at].hash == hash && same(m_slots[at].id, id))
                    return std::max(id, m_slots[at].id);
            }
            m_slots[at] = {id, hash};
            ++m_used;
        }
        return none;
    }

    std::size_t size() const { return m_used; }

private:
    static constexpr std::size_t kParts = 1024;

    struct Slot
    {
        std::uint32_t id = none;
        std::uint32_t hash = 0;
    };

    void place(std::uint32_t id, std::uint32_t hash)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at].id != none)
            at = (at + 1) & mask;
        m_slots[at] = {id, hash};
    }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(capacity, Slot{});
        for (const Slot &slot : old) {
            if (slot.id != none)
                place(slot.id, slot.hash);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// Each folder of `table` as a folder of another table, parents first (a
// table adds a folder after its parent): `child(parent, name)` gives the
// other table's folder `name` in `parent`, ChildIndex::none where there is
// none.
template <typename Child>
std::vector<std::uint32_t> mapFolders(const ItemTable &table, std::uint32_t root, Child &&child)
{
    std::vector<std::uint32_t> mapped(table.folderCount(), ChildIndex::none);
    mapped[ItemTable::rootFolder] = root;
    for (std::uint32_t f = 1; f < table.folderCount(); ++f) {
        const std::uint32_t parent = mapped[table.parentOf(f)];
        if (parent != ChildIndex::none)
            mapped[f] = child(parent, table.folderName(f));
    }
    return mapped;
}

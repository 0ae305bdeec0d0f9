#pragma once

#include <QList>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

class CDmxFixtureData;
class CFixture;

// A fixture-data table: records keyed by fixture, read the way QHash is.
//
// The engine walks whole tables several times per tick and looks every
// record of one table up in another, so the pairs lie in one array in the
// order they were inserted and a small open-addressed index of array
// positions answers the look-ups: a walk is a linear read and a look-up
// touches one index slot and one pair, not a chain of hash nodes. Tables
// filled from the same fixtures in the same order keep their records at the
// same positions, which lets a merge find its destination by position first
// (slotNear).
//
// Removing a record leaves a hole in the array, so that iterators (and an
// erase while walking) stay valid; holes are closed, the order kept, when an
// insertion would otherwise grow the table. Keys and values are plain
// pointers; the table owns neither.
//
// stamp() lets a reader that worked something out from the table's record
// pointers see with one compare that they still stand: every change of
// which record a fixture maps to (insert, replace, remove, clear, copy,
// move, swap, a new layout) draws a new stamp from one sequence shared by
// all tables, so a table built later at the same address, or a record
// freed and another allocated in its place, never shows an old stamp.
// Handing out a writable slot or a mutable iterator counts as a change;
// slotNear alone does not, as its callers only fill a slot it has just
// added (which draws a stamp).
class FixtureDataHash
{
public:
    using key_type = CFixture *;
    using mapped_type = CDmxFixtureData *;
    using value_type = CDmxFixtureData *;
    using size_type = int;
    using difference_type = std::ptrdiff_t;

    struct Pair
    {
        CFixture *key;
        CDmxFixtureData *value;
    };

    template<bool Const>
    class BasicIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CDmxFixtureData *;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, CDmxFixtureData *const &, CDmxFixtureData *&>;
        using pointer = std::conditional_t<Const, CDmxFixtureData *const *, CDmxFixtureData **>;
        using PairPointer = std::conditional_t<Const, const Pair *, Pair *>;

        BasicIterator() = default;
        BasicIterator(PairPointer at, PairPointer end) : m_at(at), m_end(end) { skipHoles(); }
        // A mutable iterator reads as a constant one, as QHash's do.
        template<bool C = Const, typename = std::enable_if_t<C>>
        BasicIterator(const BasicIterator<false> &other) : m_at(other.m_at), m_end(other.m_end)
        {
        }

        CFixture *key() const { return m_at->key; }
        reference value() const { return m_at->value; }
        reference operator*() const { return m_at->value; }
        pointer operator->() const { return &m_at->value; }

        BasicIterator &operator++()
        {
            ++m_at;
            skipHoles();
            return *this;
        }
        BasicIterator operator++(int)
        {
            BasicIterator before = *this;
            ++*this;
            return before;
        }

        friend bool operator==(const BasicIterator &a, const BasicIterator &b) { return a.m_at == b.m_at; }
        friend bool operator!=(const BasicIterator &a, const BasicIterator &b) { return a.m_at != b.m_at; }

    private:
        friend class FixtureDataHash;
        friend class BasicIterator<true>;

        void skipHoles()
        {
            while (m_at != m_end && m_at->key == hole())
                ++m_at;
        }

        PairPointer m_at = nullptr;
        PairPointer m_end = nullptr;
    };

    using iterator = BasicIterator<false>;
    using const_iterator = BasicIterator<true>;
    using Iterator = iterator;
    using ConstIterator = const_iterator;

    FixtureDataHash() : m_stamp(nextStamp()) {}
    FixtureDataHash(std::initializer_list<std::pair<CFixture *, CDmxFixtureData *>> pairs);
    FixtureDataHash(const FixtureDataHash &other);
    FixtureDataHash(FixtureDataHash &&other) noexcept : m_stamp(nextStamp()) { swap(other); }
    FixtureDataHash &operator=(const FixtureDataHash &other);
    FixtureDataHash &operator=(FixtureDataHash &&other) noexcept
    {
        swap(other);
        return *this;
    }
    ~FixtureDataHash() = default;

    void swap(FixtureDataHash &other) noexcept
    {
        m_pairs.swap(other.m_pairs);
        m_index.swap(other.m_index);
        std::swap(m_size, other.m_size);
        std::swap(m_shift, other.m_shift);
        m_stamp = nextStamp();
        other.m_stamp = nextStamp();
    }

    // Changes whenever a fixture's record pointer may have changed.
    quint64 stamp() const { return m_stamp; }

    int size() const { return m_size; }
    int count() const { return m_size; }
    int count(CFixture *key) const { return contains(key) ? 1 : 0; }
    bool isEmpty() const { return m_size == 0; }
    bool empty() const { return m_size == 0; }
    int capacity() const { return int(m_index.size() / 2); }
    void reserve(int size);
    // Gives back the memory the table keeps for records it no longer holds.
    void squeeze();
    // Keeps the table's memory, so that refilling it allocates nothing.
    void clear();

    bool contains(CFixture *key) const { return positionOf(key) >= 0; }
    CDmxFixtureData *value(CFixture *key, CDmxFixtureData *fallback = nullptr) const
    {
        const int at = positionOf(key);
        return at < 0 ? fallback : m_pairs[size_t(at)].value;
    }
    // A null slot is added for a fixture the table does not hold yet.
    CDmxFixtureData *&operator[](CFixture *key)
    {
        m_stamp = nextStamp();
        return m_pairs[size_t(placeOf(key))].value;
    }
    CDmxFixtureData *operator[](CFixture *key) const { return value(key); }
    // operator[] that first tries the position after the one the cursor
    // found last: walking a table whose keys came in the same order as this
    // one's finds each key there without hashing.
    CDmxFixtureData *&slotNear(CFixture *key, int &cursor)
    {
        if (size_t(cursor) < m_pairs.size() && m_pairs[size_t(cursor)].key == key)
            return m_pairs[size_t(cursor++)].value;
        cursor = placeOf(key);
        return m_pairs[size_t(cursor++)].value;
    }
    CDmxFixtureData *valueNear(CFixture *key, int &cursor) const
    {
        if (size_t(cursor) < m_pairs.size() && m_pairs[size_t(cursor)].key == key)
            return m_pairs[size_t(cursor++)].value;
        const int at = positionOf(key);
        if (at < 0)
            return nullptr;
        cursor = at + 1;
        return m_pairs[size_t(at)].value;
    }

    // The record at a position of the pair array, where valueNear's cursor
    // points: null at a hole and outside the array. For cache hints to walks
    // that follow the cursor; it says nothing of which fixture that is.
    const CDmxFixtureData *valueAtPosition(int position) const
    {
        return size_t(position) < m_pairs.size() ? m_pairs[size_t(position)].value : nullptr;
    }

    iterator insert(CFixture *key, CDmxFixtureData *value)
    {
        const int at = placeOf(key);
        m_stamp = nextStamp();
        m_pairs[size_t(at)].value = value;
        return iterator(m_pairs.data() + at, pairsEnd());
    }
    int remove(CFixture *key);
    CDmxFixtureData *take(CFixture *key);
    // The record after the erased one; other iterators stay valid.
    iterator erase(const_iterator it);
    iterator erase(iterator it) { return erase(const_iterator(it)); }

    iterator find(CFixture *key)
    {
        m_stamp = nextStamp();
        const int at = positionOf(key);
        return at < 0 ? end() : iterator(m_pairs.data() + at, pairsEnd());
    }
    const_iterator find(CFixture *key) const { return constFind(key); }
    const_iterator constFind(CFixture *key) const
    {
        const int at = positionOf(key);
        return at < 0 ? cend() : const_iterator(m_pairs.data() + at, pairsEnd());
    }

    iterator begin()
    {
        m_stamp = nextStamp();
        return iterator(m_pairs.data(), pairsEnd());
    }
    iterator end() { return iterator(pairsEnd(), pairsEnd()); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return const_iterator(m_pairs.data(), pairsEnd()); }
    const_iterator cend() const { return const_iterator(pairsEnd(), pairsEnd()); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    // Puts the records of the fixtures the model holds in the model's
    // order, the others after them in the order they had. A table read
    // from a file comes in the file's order, and a merge into the model
    // then hashes every record instead of finding each next to the one
    // before. False, the table and its stamp untouched, when the records
    // already lie that way.
    bool arrangeLike(const FixtureDataHash &model);

    QList<CFixture *> keys() const;
    QList<CDmxFixtureData *> values() const;
    CFixture *key(const CDmxFixtureData *value, CFixture *fallback = nullptr) const;

    // The same fixtures with the same record pointers, in any order.
    bool operator==(const FixtureDataHash &other) const;
    bool operator!=(const FixtureDataHash &other) const { return !(*this == other); }

private:
    // Marks the pair of a removed record; no object lives at that address.
    static CFixture *hole() { return reinterpret_cast<CFixture *>(~std::uintptr_t(0)); }
    static constexpr std::int32_t kEmpty = -1;

    static quint64 nextStamp();

    std::size_t slotOf(CFixture *key) const
    {
        // Fixtures are heap objects: the low bits say little, the product's
        // top bits mix all of them.
        const std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h >> m_shift);
    }
    int positionOf(CFixture *key) const
    {
        if (m_size == 0)
            return -1;
        const std::size_t mask = m_index.size() - 1;
        for (std::size_t s = slotOf(key);; s = (s + 1) & mask) {
            const std::int32_t at = m_index[s];
            if (at == kEmpty)
                return -1;
            if (m_pairs[size_t(at)].key == key)
                return at;
        }
    }
    // The position of the key's pair, added (with a null value) if missing.
    int placeOf(CFixture *key);
    void rebuildIndex(std::size_t slotCount);
    void closeHoles();
    void unindex(std::size_t slot);
    bool takeOut(CFixture *key, CDmxFixtureData *&value);

    Pair *pairsEnd() { return m_pairs.data() + m_pairs.size(); }
    const Pair *pairsEnd() const { return m_pairs.data() + m_pairs.size(); }

    std::vector<Pair> m_pairs;
    std::vector<std::int32_t> m_index; // a power of two slots, or none
    int m_size = 0;
    int m_shift = 64;
    quint64 m_stamp;
};

inline void swap(FixtureDataHash &a, FixtureDataHash &b) noexcept
{
    a.swap(b);
}

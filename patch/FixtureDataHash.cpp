/*
 * Keeps two arrays in step: the pairs, and a power-of-two index whose slots hold positions into
 * them. Insertions go through placeOf, which makes room before it adds a pair; removals go through
 * takeOut, which frees the index slot but only marks the pair. Whatever shifts pairs must be
 * followed by rebuildIndex before the next look-up, or slots would point at the wrong pairs. An
 * index that exists is at most half full, so a probe ends at an empty slot.
 */
#include "FixtureDataHash.h"

#include <algorithm>
#include <atomic>

namespace {

// Must be a power of two: slotsFor only doubles it, and the probes wrap with slotCount - 1 as a
// mask.
constexpr std::size_t kFewestSlots = 16;

// 8 records fit the minimum of 16 slots; 9 need 18 and so get 32.
std::size_t slotsFor(std::size_t size)
{
    // At most half the slotCount in use keeps probe runs short.
    std::size_t slotCount = kFewestSlots;
    while (slotCount < size * 2)
        slotCount *= 2;
    return slotCount;
}

// The shift that leaves just enough top bits of the 64-bit hash to number the slots: 16 slots take
// 4 bits, so the shift is 60 and slotOf yields 0 to 15.
int shiftFor(std::size_t slotCount)
{
    int bits = 0;
    while ((std::size_t(1) << bits) < slotCount)
        ++bits;
    return 64 - bits;
}

// Relaxed counting is enough, since a stamp only has to be unique and orders no other memory.
std::atomic<quint64> g_stamps{0};

} // namespace

quint64 FixtureDataHash::nextStamp()
{
    return g_stamps.fetch_add(1, std::memory_order_relaxed) + 1;
}

// When a fixture occurs twice, the later record wins but keeps the position of the first.
FixtureDataHash::FixtureDataHash(std::initializer_list<std::pair<CFixture *, CDmxFixtureData *>> pairs)
    : m_stamp(nextStamp())
{
    reserve(int(pairs.size()));
    for (const auto &pair : pairs)
        insert(pair.first, pair.second);
}

FixtureDataHash::FixtureDataHash(const FixtureDataHash &other)
    : m_stamp(nextStamp())
{
    *this = other;
}

FixtureDataHash &FixtureDataHash::operator=(const FixtureDataHash &other)
{
    // Without this, clearing m_pairs below would empty the source as well.
    if (this == &other)
        return *this;
    m_stamp = nextStamp();
    // A copy starts without holes; its positions may differ from the
    // original's where the original had some.
    m_pairs.clear();
    m_pairs.reserve(size_t(other.m_size));
    for (const Pair &pair : other.m_pairs) {
        if (pair.key != hole())
            m_pairs.push_back(pair);
    }
    m_size = other.m_size;
    // Only a source without an index leaves this table without one; an emptied source that kept
    // its index passes its capacity on.
    if (m_size == 0 && other.m_index.empty()) {
        m_index.clear();
        m_shift = 64;
    } else {
        rebuildIndex(std::max(other.m_index.size(), slotsFor(size_t(m_size))));
    }
    return *this;
}

// Never shrinks. Asking for 100 records gives 256 slots; when the index has to grow, holes are
// closed too, so positions and iterators do not survive.
void FixtureDataHash::reserve(int size)
{
    const std::size_t slotCount = slotsFor(size_t(std::max(size, m_size)));
    if (slotCount <= m_index.size())
        return;
    m_stamp = nextStamp();
    closeHoles();
    rebuildIndex(slotCount);
}

void FixtureDataHash::squeeze()
{
    m_stamp = nextStamp();
    closeHoles();
    std::vector<Pair>(m_pairs).swap(m_pairs);
    if (m_size == 0) {
        std::vector<std::int32_t>().swap(m_index);
        m_shift = 64;
    } else {
        // Freed before the rebuild, because assigning fewer slots to the old vector would keep its
        // larger allocation.
        std::vector<std::int32_t>().swap(m_index);
        rebuildIndex(slotsFor(size_t(m_size)));
    }
}

void FixtureDataHash::clear()
{
    m_stamp = nextStamp();
    m_pairs.clear();
    std::fill(m_index.begin(), m_index.end(), kEmpty);
    m_size = 0;
}

// May move every pair when it adds one, so positions and iterators taken earlier hold only if no
// rebuild was due.
int FixtureDataHash::placeOf(CFixture *key)
{
    const int found = positionOf(key);
    if (found >= 0)
        return found;
    // With 16 slots the ninth record comes here, as 18 exceeds 16, and the index goes to 32. A
    // table without an index gets its first 16 slots the same way.
    if (size_t(m_size + 1) * 2 > m_index.size()) {
        closeHoles();
        rebuildIndex(slotsFor(size_t(m_size + 1)));
    } else if (m_pairs.size() >= m_index.size()) {
        // As many holes as records: close them before the array outgrows
        // what the index was sized for.
        closeHoles();
        rebuildIndex(m_index.size());
    }
    const std::size_t mask = m_index.size() - 1;
    // Worked out only after a possible rebuild, which changes both the shift and the mask.
    std::size_t s = slotOf(key);
    while (m_index[s] != kEmpty)
        s = (s + 1) & mask;
    const int at = int(m_pairs.size());
    m_stamp = nextStamp();
    m_index[s] = at;
    m_pairs.push_back(Pair{key, nullptr});
    ++m_size;
    return at;
}

// Needs a power of two larger than the number of records, or the probe for an empty slot would not
// end. Keys are unique in the array, so none are compared.
void FixtureDataHash::rebuildIndex(std::size_t slotCount)
{
    m_index.assign(slotCount, kEmpty);
    m_shift = shiftFor(slotCount);
    // Room for one pair per slot means that insertions between rebuilds do not reallocate the
    // pairs.
    if (m_pairs.capacity() < slotCount)
        m_pairs.reserve(slotCount);
    const std::size_t mask = slotCount - 1;
    for (std::size_t at = 0; at < m_pairs.size(); ++at) {
        if (m_pairs[at].key == hole())
            continue;
        std::size_t s = slotOf(m_pairs[at].key);
        while (m_index[s] != kEmpty)
            s = (s + 1) & mask;
        m_index[s] = std::int32_t(at);
    }
}

// Leaves the index stale: callers rebuild or drop it straight afterwards.
void FixtureDataHash::closeHoles()
{
    if (m_pairs.size() == size_t(m_size))
        return;
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(), [](const Pair &p) { return p.key == hole(); }),
                  m_pairs.end());
}

// Backward-shift deletion: the slotCount after the freed one move up where their
// probe runs allow, so no run is cut short and no tombstone is needed.
void FixtureDataHash::unindex(std::size_t slot)
{
    const std::size_t mask = m_index.size() - 1;
    std::size_t gap = slot;
    for (std::size_t s = (slot + 1) & mask; m_index[s] != kEmpty; s = (s + 1) & mask) {
        const std::size_t home = slotOf(m_pairs[size_t(m_index[s])].key);
        // Movable when its home does not lie cyclically in (gap, s].
        const bool homeAfterGap = gap <= s ? (home > gap && home <= s) : (home > gap || home <= s);
        // With the gap at 3, an entry in slot 5 with home 4 stays, since its probe never crosses
        // the gap; with home 2 it moves to 3, and slot 5 becomes the gap.
        if (!homeAfterGap) {
            m_index[gap] = m_index[s];
            gap = s;
        }
    }
    m_index[gap] = kEmpty;
}

int FixtureDataHash::remove(CFixture *key)
{
    CDmxFixtureData *value = nullptr;
    return takeOut(key, value) ? 1 : 0;
}

// Null both for a fixture not held and for one held with a null record.
CDmxFixtureData *FixtureDataHash::take(CFixture *key)
{
    CDmxFixtureData *value = nullptr;
    takeOut(key, value);
    return value;
}

bool FixtureDataHash::takeOut(CFixture *key, CDmxFixtureData *&value)
{
    // An empty table may have no index at all, and the probe below would then read outside it.
    if (m_size == 0)
        return false;
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t s = slotOf(key);; s = (s + 1) & mask) {
        const std::int32_t at = m_index[s];
        if (at == kEmpty)
            return false;
        Pair &pair = m_pairs[size_t(at)];
        if (pair.key != key)
            continue;
        value = pair.value;
        m_stamp = nextStamp();
        unindex(s);
        // The pair stays as a hole, so that positions and iterators hold.
        pair.key = hole();
        pair.value = nullptr;
        --m_size;
        return true;
    }
}

FixtureDataHash::iterator FixtureDataHash::erase(const_iterator it)
{
    // Turns the constant iterator into a writable pointer through its offset in the array.
    Pair *at = m_pairs.data() + (it.m_at - m_pairs.data());
    if (at == pairsEnd())
        return end();
    remove(at->key);
    // Removal shifts no pair, so the next one is still at at + 1; the iterator skips any holes
    // from there.
    return iterator(at + 1, pairsEnd());
}

bool FixtureDataHash::arrangeLike(const FixtureDataHash &model)
{
    // Each record's place: its position in the model, or past the model's
    // end by its own position for a fixture the model does not hold. The
    // places are unique, so a plain sort keeps the others' own order.
    const std::int64_t past = std::int64_t(model.m_pairs.size());
    // With a model array of 3 pairs, its last fixture ranks 2, while an unknown one at position 1
    // here ranks 3 + 1 = 4.
    const auto rankAt = [&](std::size_t at) {
        const int found = model.positionOf(m_pairs[at].key);
        return found >= 0 ? std::int64_t(found) : past + std::int64_t(at);
    };
    // Asked again whenever a table may have grown out of order: answered
    // without allocating when it has not.
    bool ordered = true;
    std::int64_t last = -1;
    for (std::size_t at = 0; ordered && at < m_pairs.size(); ++at) {
        if (m_pairs[at].key == hole())
            continue;
        const std::int64_t rank = rankAt(at);
        ordered = rank > last;
        last = rank;
    }
    if (ordered)
        return false;
    // Ranks are gathered before m_pairs is cleared, since rankAt reads the keys and the index of
    // the present layout.
    std::vector<std::pair<std::int64_t, Pair>> ranked;
    ranked.reserve(size_t(m_size));
    for (std::size_t at = 0; at < m_pairs.size(); ++at) {
        if (m_pairs[at].key != hole())
            ranked.emplace_back(rankAt(at), m_pairs[at]);
    }
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_stamp = nextStamp();
    m_pairs.clear();
    for (const auto &entry : ranked)
        m_pairs.push_back(entry.second);
    if (!m_index.empty())
        rebuildIndex(m_index.size());
    return true;
}

// Runs in array order, as values() does, so equal places in the two lists belong together.
QList<CFixture *> FixtureDataHash::keys() const
{
    QList<CFixture *> list;
    list.reserve(m_size);
    for (const Pair &pair : m_pairs) {
        if (pair.key != hole())
            list.append(pair.key);
    }
    return list;
}

QList<CDmxFixtureData *> FixtureDataHash::values() const
{
    QList<CDmxFixtureData *> list;
    list.reserve(m_size);
    for (const Pair &pair : m_pairs) {
        if (pair.key != hole())
            list.append(pair.value);
    }
    return list;
}

// A linear search that returns the first match in array order. Holes carry a null value, so they
// must be passed over when null is sought.
CFixture *FixtureDataHash::key(const CDmxFixtureData *value, CFixture *fallback) const
{
    for (const Pair &pair : m_pairs) {
        if (pair.key != hole() && pair.value == value)
            return pair.key;
    }
    return fallback;
}

// Equal sizes and unique keys make one direction enough. Record pointers are compared, not what
// the records contain.
bool FixtureDataHash::operator==(const FixtureDataHash &other) const
{
    if (m_size != other.m_size)
        return false;
    for (const Pair &pair : m_pairs) {
        if (pair.key == hole())
            continue;
        const int at = other.positionOf(pair.key);
        if (at < 0 || other.m_pairs[size_t(at)].value != pair.value)
            return false;
    }
    return true;
}

#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Where fixture-data records live. The engine walks whole tables of them
// several times a tick; from the general heap they came 16-byte aligned and
// scattered between whatever else was allocated at the time, so an RGB
// cell's record reached into four cache lines and a walk jumped around
// memory. A slab hands out slots of one size, each on a line boundary, and
// slots asked for one after the other (a table built from the patch) lie
// one after the other in blocks, which the cache's own prefetcher follows.
//
// Slots freed are reused, most recently freed first; the blocks are given
// back when the slab goes. Any thread may allocate and release.
class RecordSlab
{
public:
    static constexpr size_t kLineBytes = 64;

    // slotBytes is rounded up to whole lines.
    RecordSlab(size_t slotBytes, size_t slotsPerBlock);
    ~RecordSlab();
    RecordSlab(const RecordSlab &) = delete;
    RecordSlab &operator=(const RecordSlab &) = delete;

    size_t slotBytes() const { return m_slotBytes; }
    // A slot on a line boundary; throws std::bad_alloc as new does.
    void *allocate();
    // A slot from this slab's allocate(), or null.
    void release(void *slot) noexcept;

    // The records' own, never destroyed: records freed while the program
    // exits still find it.
    static RecordSlab &records();

private:
    struct FreeSlot
    {
        FreeSlot *next;
    };

    const size_t m_slotBytes;
    const size_t m_slotsPerBlock;
    std::mutex m_mutex;
    FreeSlot *m_freed = nullptr;
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::vector<void *> m_blocks;
};

/*
 * Hands out slots of one size from aligned blocks: a freed slot first, then the next unused one of
 * the newest block, and a new block only when both run out. One mutex guards the free list, the
 * two block pointers and the list of blocks together. A free slot holds the link to the next free
 * one in its own first bytes.
 */
#include "RecordSlab.h"

#include "CDmxFixtureData.h"

#include <algorithm>
#include <cstdlib>
#include <new>

// At least a pointer's size, for the free-list link, then whole lines: 100 bytes become 128.
RecordSlab::RecordSlab(size_t slotBytes, size_t slotsPerBlock)
    : m_slotBytes((std::max<size_t>(slotBytes, sizeof(FreeSlot)) + kLineBytes - 1) / kLineBytes * kLineBytes),
      m_slotsPerBlock(std::max<size_t>(slotsPerBlock, 1))
{
}

RecordSlab::~RecordSlab()
{
    for (void *block : m_blocks)
        std::free(block);
}

void *RecordSlab::allocate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FreeSlot *slot = m_freed) {
        m_freed = slot->next;
        return slot;
    }
    if (m_next == m_end) {
        // Reserved first, so that a failure leaves the slab as it was.
        m_blocks.reserve(m_blocks.size() + 1);
        void *block = std::aligned_alloc(kLineBytes, m_slotBytes * m_slotsPerBlock);
        if (!block)
            throw std::bad_alloc();
        m_blocks.push_back(block);
        m_next = static_cast<char *>(block);
        m_end = m_next + m_slotBytes * m_slotsPerBlock;
    }
    void *slot = m_next;
    m_next += m_slotBytes;
    return slot;
}

void RecordSlab::release(void *slot) noexcept
{
    if (!slot)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto *freed = static_cast<FreeSlot *>(slot);
    freed->next = m_freed;
    m_freed = freed;
}

RecordSlab &RecordSlab::records()
{
    // About 64 KB a block: a table of a few hundred records fills a few.
    static RecordSlab *slab = new RecordSlab(sizeof(CDmxFixtureData), 64 * 1024 / sizeof(CDmxFixtureData));
    return *slab;
}

#pragma once

// Cache hints for walks over many fixtures and their records: the objects
// lie all over the heap, and a walk that reads them one after the other waits
// on each miss in turn. Asking for the next objects a few steps ahead lets
// the misses overlap. Hints only: nothing here reads the memory it names.
#include "CDmxFixtureData.h"

#include <QList>

#include <cstddef>

namespace recordprefetch {

inline void lines(const void *object, size_t bytes)
{
    const char *at = static_cast<const char *>(object);
    for (size_t offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(at + offset);
}

// The block of a record's channel entries and beam states (the states
// follow the entries in the same block).
inline void values(const CDmxFixtureData &record)
{
    lines(record.channelValues(),
          size_t(record.channelCount()) * sizeof(SChannelValue) + size_t(record.beamCount()) * sizeof(SBeamState));
}

// The shared block behind a QList: its one member is the pointer to it, and
// reading that pointer (unlike begin()) does not wait for the block itself.
template<typename T>
void listBlock(const QList<T> &list)
{
    static_assert(sizeof(QList<T>) == sizeof(void *), "a QList is its data pointer");
    __builtin_prefetch(*reinterpret_cast<const void *const *>(&list));
}

} // namespace recordprefetch

#pragma once

// Cache hints for walks over many fixtures and their records: the objects
// lie all over the heap, and a walk that reads them one after the other waits
// on each miss in turn. Asking for the next objects a few steps ahead lets
// the misses overlap. Hints only: nothing here reads the memory it names.
#include "CDmxFixtureData.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace recordprefetch {

// Every line the bytes touch: an object that does not start on a line
// boundary reaches into one line more than its size in lines.
template<int Write>
inline void touchedLines(const void *object, size_t bytes)
{
    if (bytes == 0)
        return;
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(object) & ~(kLine - 1);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(object) + bytes - 1;
    for (std::uintptr_t at = first; at <= last; at += kLine)
        __builtin_prefetch(reinterpret_cast<const void *>(at), Write);
}

inline void lines(const void *object, size_t bytes)
{
    touchedLines<0>(object, bytes);
}

// For memory the walk is about to write.
inline void linesToWrite(const void *object, size_t bytes)
{
    touchedLines<1>(object, bytes);
}

// The block of a record's channel entries and beam states (the states
// follow the entries in the same block).
inline size_t valuesBytes(const CDmxFixtureData &record)
{
    return size_t(record.channelCount()) * sizeof(SChannelValue) + size_t(record.beamCount()) * sizeof(SBeamState);
}

inline void values(const CDmxFixtureData &record)
{
    lines(record.channelValues(), valuesBytes(record));
}

inline void valuesToWrite(const CDmxFixtureData &record)
{
    linesToWrite(record.channelValues(), valuesBytes(record));
}

// What a beam setter of beam b touches: its state (first and last line)
// and the start of the record's entries, where a cell's few channels lie.
// Not the whole block: a strip's record holds hundreds of beams, met one
// after the other.
template<int Write = 0>
inline void beam(const CDmxFixtureData &record, int b)
{
    const char *state = reinterpret_cast<const char *>(record.beamStates() + b);
    __builtin_prefetch(state, Write);
    __builtin_prefetch(state + sizeof(SBeamState) - 1, Write);
    __builtin_prefetch(record.channelValues(), Write);
}

inline void beamToWrite(const CDmxFixtureData &record, int b)
{
    beam<1>(record, b);
}

} // namespace recordprefetch

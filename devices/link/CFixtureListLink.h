#pragma once

#include "CSharedMemory.h"

#include <functional>
#include <memory>
#include <type_traits>

class CZov3E2;

// A list of fixtures the controller fills entry by entry and publishes at
// once, read back by the visualizer; the patch and the beam layout differ
// only in what an entry holds.
template <typename Record>
class CFixtureListLink
{
public:
    using Segment = zov3e2::CSharedMemory<Record, CZov3E2>;
    using Entry = std::remove_extent_t<decltype(Record::entries)>;

    explicit CFixtureListLink(CZov3E2 *owner);
    ~CFixtureListLink();

    bool commit();
    // The local copy as the last read left it; hold segment()->guard() while
    // walking it from another thread than the polling one.
    const Entry *entries() const;
    int count() const;

    Segment *segment() const { return m_segment.get(); }

protected:
    // Counts the next entry into the list being written and lets fill write
    // it, under the segment's guard; false when this side does not publish,
    // the list is full or fill refuses.
    bool append(const std::function<bool(Entry &)> &fill);

private:
    CZov3E2 *m_owner;
    bool m_resetPending = true;
    std::unique_ptr<Segment> m_segment;
};

extern template class CFixtureListLink<zov3e2::SFixtures>;
extern template class CFixtureListLink<zov3e2::SFixturesPos>;

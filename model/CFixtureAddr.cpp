/*
 * Flattens a universe and an address into one running channel number, which also orders addresses,
 * and keeps the process-wide universe limits in atomics so that threads can read them without a
 * lock.
 */
#include "CFixtureAddr.h"

#include <atomic>

namespace {
std::atomic<int> g_universeCount{1};
std::atomic<quint16> g_universeMaximum{10};
} // namespace

int CFixtureAddr::absoluteChannel() const
{
    // Address 1 in universe 2 of 512 channels gives 1 + 512 - 1 = 512; an unpatched address 0 in
    // universe 1 gives -1.
    return int(address) + (int(universe) - 1) * channelsPerUniverse - 1;
}

int CFixtureAddr::absoluteAddress() const
{
    return (int(universe) - 1) * channelsPerUniverse + int(address);
}

bool CFixtureAddr::operator<(const CFixtureAddr &other) const
{
    const int n = channelsPerUniverse;
    // This object's universe size scales both sides, so compare addresses of one kind.
    return (int(universe) - 1) * n + int(address) < (int(other.universe) - 1) * n + int(other.address);
}

int CFixtureAddr::universeCount() { return g_universeCount.load(); }
void CFixtureAddr::setUniverseCount(int count) { g_universeCount.store(count); }
quint16 CFixtureAddr::universeMaximum() { return g_universeMaximum.load(); }
void CFixtureAddr::setUniverseMaximum(quint16 maximum) { g_universeMaximum.store(maximum); }

const CDmxAddr &CDmxAddr::null()
{
    static const CDmxAddr a;
    return a;
}

const CDaliAddr &CDaliAddr::null()
{
    static const CDaliAddr a;
    return a;
}

const CDaliGroupAddr &CDaliGroupAddr::null()
{
    static const CDaliGroupAddr a;
    return a;
}

const CLedPixelAddr &CLedPixelAddr::null()
{
    static const CLedPixelAddr a;
    return a;
}

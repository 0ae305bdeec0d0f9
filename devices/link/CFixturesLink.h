#pragma once

#include "CSharedMemory.h"

#include <memory>

class CZov3E2;

// The patch as the controller publishes it: one entry per patched fixture
// with a DMX address, filled by addFixture and published by commit.
class CFixturesLink
{
public:
    using Segment = zov3e2::CSharedMemory<zov3e2::SFixtures, CZov3E2>;

    explicit CFixturesLink(CZov3E2 *owner);
    ~CFixturesLink();

    bool addFixture(const QString &profilePath, int dmxAddress, int mode, const QString &uuid, int x, int y);
    bool commit();
    // The local copy as the last read left it; hold segment()->guard() while
    // walking it from another thread than the polling one.
    const zov3e2::SFixtureEntry *entries() const;
    int count() const;

    Segment *segment() const { return m_segment.get(); }

private:
    CZov3E2 *m_owner;
    bool m_resetPending = true;
    std::unique_ptr<Segment> m_segment;
};

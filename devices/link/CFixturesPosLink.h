#pragma once

#include "CSharedMemory.h"

#include <QVector>

#include <memory>

class CZov3E2;

// The beam layout of every patched fixture, published like the patch.
class CFixturesPosLink
{
public:
    using Segment = zov3e2::CSharedMemory<zov3e2::SFixturesPos, CZov3E2>;

    explicit CFixturesPosLink(CZov3E2 *owner);
    ~CFixturesPosLink();

    bool addFixture(const QString &uuid, int x, int y, const QVector<zov3e2::SBeamPos> &beams);
    bool commit();
    const zov3e2::SFixturePosEntry *entries() const;
    int count() const;

    Segment *segment() const { return m_segment.get(); }

private:
    CZov3E2 *m_owner;
    bool m_resetPending = true;
    std::unique_ptr<Segment> m_segment;
};

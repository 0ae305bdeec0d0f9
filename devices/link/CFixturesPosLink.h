#pragma once

#include "CFixtureListLink.h"

#include <QVector>

// The beam layout of every patched fixture, published like the patch.
class CFixturesPosLink : public CFixtureListLink<zov3e2::SFixturesPos>
{
public:
    using CFixtureListLink::CFixtureListLink;

    bool addFixture(const QString &uuid, int x, int y, const QVector<zov3e2::SBeamPos> &beams);
};

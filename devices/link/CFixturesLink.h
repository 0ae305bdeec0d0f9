#pragma once

#include "CFixtureListLink.h"

// The patch as the controller publishes it: one entry per patched fixture
// with a DMX address, filled by addFixture and published by commit.
class CFixturesLink : public CFixtureListLink<zov3e2::SFixtures>
{
public:
    using CFixtureListLink::CFixtureListLink;

    bool addFixture(const QString &profilePath, int dmxAddress, int mode, const QString &uuid, int x, int y);
};

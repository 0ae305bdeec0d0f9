#pragma once

// The large plan rig the 2D plan benchmarks share: 2,048 fixtures, the last
// 66 of them 16 x 16 LED panels, the pars in rows of 64 at 40 units and the
// panels (10-unit cells) in rows of 11 at 170 units below them.

#include "CDmxFixture.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"

namespace BenchPlanRig {

constexpr int kFixtures = 2048;
constexpr int kPanels = 66;
constexpr int kPanelSide = 16;

// A profile of side x side beams in a square.
inline CFPXFixture *gridProfile(int side)
{
    auto *profile = new CFPXFixture;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            auto *beam = new CFPXBeam(profile);
            beam->setPosition(float(x), float(y));
            profile->addBeam(beam, QPointF(x, y));
        }
    }
    return profile;
}

// Fixture i of the rig, placed, numbered and addressed.
inline CDmxFixture *makeFixture(int i, CFPXFixture *par, CFPXFixture *panel)
{
    const int pars = kFixtures - kPanels;
    const int parRows = (pars + 63) / 64;
    const bool isPanel = i >= pars;
    auto *fixture = new CDmxFixture(isPanel ? panel : par);
    SFixtureProperties properties = fixture->properties();
    properties.size = isPanel ? 10 : 30;
    const int n = isPanel ? i - pars : i;
    properties.position = isPanel ? QPoint(170 * (n % 11), 40 * parRows + 170 * (n / 11))
                                  : QPoint(40 * (n % 64), 40 * (n / 64));
    fixture->setProperties(properties);
    fixture->setIndex(i + 1);
    fixture->setAddress(CDmxAddr(quint16(1 + (i % 64) * 8), quint16(1 + i / 64)));
    return fixture;
}

} // namespace BenchPlanRig

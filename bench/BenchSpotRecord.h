#pragma once

// The stored record of one spot in one step of the benchmark scenes: every
// beam setter and every plain channel gets a value that differs per fixture
// and per step, so merges and crossfades do real work.

#include "BenchSpotProfile.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"

namespace benchspot {

inline CDmxFixtureData *stepRecord(CDmxFixture *fixture, const CFPXFixture &profile, int fixtureIndex, int salt)
{
    const int i = fixtureIndex;
    auto *data = new CDmxFixtureData(fixture);
    QVexColor colour;
    for (int k = 0; k < QVexColor::Intensity; ++k)
        colour.setComponent(k, spread(i, salt, k));
    colour.setComponent(QVexColor::Intensity, 1.0f);
    data->setBeamColor(colour, 0);
    data->setBeamDimmer(spread(i, salt, 10), 0);
    data->setBeamPan(spread(i, salt, 11), 0);
    data->setBeamTilt(spread(i, salt, 12), 0);
    data->setBeamIris(spread(i, salt, 13), 0);
    data->setBeamShutter(SBeamState::ShutterOpen, 0);
    for (int c = 14; c < kChannels; ++c) {
        const CFPXChannel *channel = profile.channelAt(c);
        CFPXPreset *preset = channel->findPreset((i + salt) % channel->presetCount());
        data->channelValueAt(c) = SChannelValue{preset, spread(i, salt, c)};
    }
    return data;
}

} // namespace benchspot

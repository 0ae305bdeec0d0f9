/*
 * Gives a fixture's channels their starting fade and dimming flags from the profile channel types;
 * flags are only switched on here, so a channel whose type matches nothing keeps the ones it had.
 */
#include "CChannel.h"

namespace {
bool isColorType(int type)
{
    return (type >= 25 && type <= 31) || (type >= 43 && type <= 52);
}

bool fadesByDefault(int type)
{
    switch (type) {
    case 1: case 2: case 3: case 4: case 6: case 9: case 12: case 13: case 14:
    case 16: case 20: case 34:
        return true;
    default:
        return isColorType(type);
    }
}
} // namespace

void CChannel::applyDefaultFlags(const QVector<CChannel *> &channels, const QVector<int> &channelTypes)
{
    // The shorter list sets the limit: with 5 channels and 3 types only the first three channels
    // are touched.
    const int n = qMin(channels.size(), channelTypes.size());
    // Without a dimmer channel the colour channels do the dimming.
    const bool hasDimmerChannel = channelTypes.mid(0, n).contains(7);
    for (int i = 0; i < n; ++i) {
        CChannel *channel = channels.at(i);
        const int type = channelTypes.at(i);
        if (!channel)
            continue;
        if (type == 7) {
            channel->setDimmer(true);
            channel->setFade(true);
        } else if (fadesByDefault(type)) {
            channel->setFade(true);
        }
        if (!hasDimmerChannel && isColorType(type))
            channel->setDimmer(true);
    }
}

#pragma once

#include <QVector>
#include <QtGlobal>

class CDmxFixture;

// The per-fixture settings of one channel of a patched fixture: whether its
// value fades between two states and whether it counts as dimming. A fixture
// owns one per channel of its profile's current mode, in mode order.
class CChannel
{
public:
    // How the two flags travel as one byte (the fixture's FLAG attribute).
    static constexpr quint8 FadeBit = 0x80;
    static constexpr quint8 DimmerBit = 0x40;

    CChannel() = default;
    CChannel(const CChannel &other) = default;
    CChannel &operator=(const CChannel &other) = default;
    virtual ~CChannel() = default;

    bool isFade() const { return m_fade; }
    void setFade(bool on) { m_fade = on; }
    bool isDimmer() const { return m_dimmer; }
    void setDimmer(bool on) { m_dimmer = on; }

    quint8 flags() const { return quint8((m_fade ? FadeBit : 0) | (m_dimmer ? DimmerBit : 0)); }
    // The other six bits are ignored.
    void setFlags(quint8 flags)
    {
        m_fade = (flags & FadeBit) != 0;
        m_dimmer = (flags & DimmerBit) != 0;
    }

    qint32 &outMode() { return m_outMode; }
    qint32 outMode() const { return m_outMode; }

    CDmxFixture *fixture() const { return m_fixture; }
    void setFixture(CDmxFixture *fixture) { m_fixture = fixture; }
    // The channel's place in its fixture's channel list; -1 without a
    // fixture. Defined with the fixture classes, which it needs.
    int indexInFixture() const;

    // Sets the flags a fixture's new channels start with (both clear until
    // then), by the profile channel types of its mode, position for
    // position. A loaded project's FLAG byte overrides them afterwards.
    static void applyDefaultFlags(const QVector<CChannel *> &channels, const QVector<int> &channelTypes);

private:
    qint32 m_outMode = 0;
    bool m_fade = false;
    bool m_dimmer = false;
    CDmxFixture *m_fixture = nullptr;
};

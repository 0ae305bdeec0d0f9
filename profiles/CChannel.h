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
    // A copy is loose: it keeps the values, not its original's place in a
    // fixture's fade flags.
    CChannel(const CChannel &other)
        : m_outMode(other.m_outMode), m_fade(other.m_fade), m_dimmer(other.m_dimmer), m_fixture(other.m_fixture)
    {
    }
    CChannel &operator=(const CChannel &other)
    {
        m_outMode = other.m_outMode;
        m_dimmer = other.m_dimmer;
        m_fixture = other.m_fixture;
        setFade(other.m_fade);
        return *this;
    }
    virtual ~CChannel() = default;

    bool isFade() const { return m_fade; }
    void setFade(bool on)
    {
        m_fade = on;
        if (m_fadeCopy)
            *m_fadeCopy = on ? 1 : 0;
    }
    bool isDimmer() const { return m_dimmer; }
    void setDimmer(bool on) { m_dimmer = on; }

    quint8 flags() const { return quint8((m_fade ? FadeBit : 0) | (m_dimmer ? DimmerBit : 0)); }
    // The other six bits are ignored.
    void setFlags(quint8 flags)
    {
        setFade((flags & FadeBit) != 0);
        m_dimmer = (flags & DimmerBit) != 0;
    }

    // The merge asks every channel of every faded fixture for its fade flag
    // on each tick; the fixture keeps the flags of its channels side by side,
    // and the channel writes its own there whenever it changes. Null unlinks.
    void linkFadeCopy(quint8 *copy)
    {
        m_fadeCopy = copy;
        if (copy)
            *copy = m_fade ? 1 : 0;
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
    quint8 *m_fadeCopy = nullptr;
};

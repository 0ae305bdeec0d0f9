#pragma once

#include "CFixture.h"
#include "CFixtureAddr.h"

#include <QMap>

class CFPXWheelImage;
class CFPXWheelState;

// A fixture on a DMX address. Every patched fixture is one.
class CDmxFixture : public CFixture
{
public:
    // Unpatched (the DMX null address); initialised from the profile when
    // one is given, otherwise without channels and beams until a profile is
    // set and initialised.
    explicit CDmxFixture(CFPXFixture *profile = nullptr);
    ~CDmxFixture() override;

    // Takes only DMX addresses.
    void setAddress(const CFixtureAddr &address) override;
    bool containsAddress(const CFixtureAddr &address) const override;
    bool isPatched() const override { return m_dmxAddr.address != 0; }
    int fixtureKind() const override { return CFixtureAddr::Dmx; }
    bool hasColorMixing() const override;
    void readXml(QXmlStreamReader &reader) override;
    void writeXml(QXmlStreamWriter &writer) const override;
    void toolTip() override;

    // Rebuilds channels, beams and wheel states from the profile's current
    // mode.
    virtual void initFromProfile();
    // Points the fixture at a reloaded copy of its profile: same file name,
    // channel count and beam count, or nothing changes and the answer is
    // false.
    virtual bool replaceProfile(CFPXFixture *profile);

    void setProfile(CFPXFixture *profile)
    {
        m_profile = profile;
        patchgeneration::advance();
    }
    const CDmxAddr &dmxAddr() const { return m_dmxAddr; }

    // Null when the profile's current mode has no such wheel.
    CFPXWheelState *wheelState(const CFPXWheelImage *image) const { return m_wheelStates.value(image); }
    const QMap<const CFPXWheelImage *, CFPXWheelState *> &wheelStates() const { return m_wheelStates; }

private:
    void applyDefaultChannelFlags();
    void deleteContent();

    QMap<const CFPXWheelImage *, CFPXWheelState *> m_wheelStates;
    CDmxAddr m_dmxAddr;
};

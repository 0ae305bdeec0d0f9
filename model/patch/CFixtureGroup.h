#pragma once

#include "CFixtures.h"
#include "QVexUuidManager.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFixtureBeamSelectionsShow;

// A named set of patched fixtures with a small mixer of its own, and the
// named beam selections the user made for it. Only identity, members,
// selections and the button modes are stored; the mixer starts neutral after
// every load. The live screen sets the mixer on the GUI thread while the
// engine reads it every tick: each field is a plain value written alone.
class CFixtureGroup : public CFixtures, public QVexUuidManager
{
public:
    // The buttons whose latching can be chosen, as indexes of toggle().
    enum ToggleButton {
        ToggleBlackout = 0,
        ToggleStrobe = 1,
        ToggleFull = 2,
        ToggleExclusiveFull = 3,
        ToggleFlash = 4,
        ToggleExclusiveFlash = 5,
        ToggleCount = 6
    };

    explicit CFixtureGroup(const QString &name = QString());
    CFixtureGroup(const CFixtureGroup &) = delete;
    CFixtureGroup &operator=(const CFixtureGroup &) = delete;
    ~CFixtureGroup() override;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Not owned: the show's list of named selections owns them.
    const QList<CFixtureBeamSelectionsShow *> &beamSelections() const { return m_beamSelections; }
    // At the end when the index is negative or past the end; every beam of
    // the selection then lists it.
    void insertBeamSelection(CFixtureBeamSelectionsShow *selection, int index);
    // Nothing when the group does not list the selection.
    void removeBeamSelection(CFixtureBeamSelectionsShow *selection);

    void reset();
    // The mixer back to neutral; the button modes stay as they are.
    void resetMixer();

    float hue() const { return m_hue; }
    float saturation() const { return m_saturation; }
    float dimmer() const { return m_dimmer; }
    bool blackout() const { return m_blackout; }
    bool full() const { return m_full; }
    bool exclusiveFull() const { return m_exclusiveFull; }
    bool flash() const { return m_flash; }
    bool exclusiveFlash() const { return m_exclusiveFlash; }
    bool strobe() const { return m_strobe; }
    float strobeFrequency() const { return m_strobeFrequency; }
    // False exactly when the mixer leaves the members' output alone.
    bool active() const { return m_active; }

    // The five intensity modes exclude each other: setting one clears the
    // other four.
    void setBlackout(bool on);
    void setFull(bool on);
    void setExclusiveFull(bool on);
    void setFlash(bool on);
    void setExclusiveFlash(bool on);
    void setStrobe(bool on);
    void setDimmer(float dimmer);
    // A hue alone would show nothing: an unset saturation becomes full.
    void setHue(float hue);
    void setSaturation(float saturation);
    void setStrobeFrequency(float frequency) { m_strobeFrequency = frequency; }

    // True when the button latches, false when it acts only while held.
    // Indexes outside the six buttons read false and are not stored.
    bool toggle(int i) const;
    void setToggle(int i, bool latching);

    // Called on a FIXTUREGROUP start element; leaves the reader on its end
    // element. Named selections read here also join the current show.
    bool readXml(QXmlStreamReader &reader);
    bool writeXml(QXmlStreamWriter &writer);

private:
    enum Mode { NoMode, Blackout, Full, ExclusiveFull, Flash, ExclusiveFlash };

    void setMode(Mode mode, bool on);
    void updateActive();
    void readBeamSelection(QXmlStreamReader &reader);

    QString m_name;
    float m_hue = -1.0f;
    float m_saturation = -1.0f;
    float m_dimmer = 1.0f;
    bool m_blackout = false;
    bool m_full = false;
    bool m_exclusiveFull = false;
    bool m_flash = false;
    bool m_exclusiveFlash = false;
    bool m_strobe = false;
    float m_strobeFrequency = 1.0f;
    bool m_active = false;
    QList<CFixtureBeamSelectionsShow *> m_beamSelections;
    QByteArray m_toggles;
};

#pragma once

#include "CFixtures.h"
#include "QVexUuidManager.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFixtureBeamSelectionsShow;

// A named set of patched fixtures with a small mixer of its own, and the
// named beam selections the user made for it. Only identity, members,
// selections and the button modes are stored; the mixer starts neutral after
// every load. The live screen sets the mixer on the GUI thread while the
// engine reads it every tick without its lock: each field is an atomic
// written and read whole, and no order between the fields is kept.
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

    float hue() const { return m_hue.load(std::memory_order_relaxed); }
    float saturation() const { return m_saturation.load(std::memory_order_relaxed); }
    float dimmer() const { return m_dimmer.load(std::memory_order_relaxed); }
    bool blackout() const { return m_blackout.load(std::memory_order_relaxed); }
    bool full() const { return m_full.load(std::memory_order_relaxed); }
    bool exclusiveFull() const { return m_exclusiveFull.load(std::memory_order_relaxed); }
    bool flash() const { return m_flash.load(std::memory_order_relaxed); }
    bool exclusiveFlash() const { return m_exclusiveFlash.load(std::memory_order_relaxed); }
    bool strobe() const { return m_strobe.load(std::memory_order_relaxed); }
    float strobeFrequency() const { return m_strobeFrequency.load(std::memory_order_relaxed); }
    // False exactly when the mixer leaves the members' output alone.
    bool active() const { return m_active.load(std::memory_order_relaxed); }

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
    void setStrobeFrequency(float frequency) { m_strobeFrequency.store(frequency, std::memory_order_relaxed); }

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
    std::atomic<float> m_hue{-1.0f};
    std::atomic<float> m_saturation{-1.0f};
    std::atomic<float> m_dimmer{1.0f};
    std::atomic<bool> m_blackout{false};
    std::atomic<bool> m_full{false};
    std::atomic<bool> m_exclusiveFull{false};
    std::atomic<bool> m_flash{false};
    std::atomic<bool> m_exclusiveFlash{false};
    std::atomic<bool> m_strobe{false};
    std::atomic<float> m_strobeFrequency{1.0f};
    std::atomic<bool> m_active{false};
    QList<CFixtureBeamSelectionsShow *> m_beamSelections;
    QByteArray m_toggles;
};

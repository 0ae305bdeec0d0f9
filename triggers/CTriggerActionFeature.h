#pragma once

#include "CTriggerAction.h"

#include <QHash>

class CDmxFixtureData;
class FixtureDataHash;
class CFixture;
class CFixtureBeam;
class CFPXChannel;
class CFPXPreset;

// Feature actions: one channel's DMX value, a preset, colour or position of
// a list of beams, or an item of the feature board. Every change is
// gathered in a table of its own and handed to the host, which makes it an
// undoable change of whatever the user edits.
class CTriggerActionFeature : public CTriggerAction
{
public:
    explicit CTriggerActionFeature(int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    int kind() const override { return 3; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

    // The beams the settings' target mode picks: the target's own, or the
    // project's current beam selection in selection order.
    QList<CFixtureBeam *> beamList(const CTriggerSettings &settings) const;

    // One item of the feature board: a shared preset or a profile channel.
    struct BoardItem
    {
        CFPXPreset *shared = nullptr;
        CFPXChannel *channel = nullptr;
    };
    // The items the board shows for the beam in group 0 to 6; none for the
    // FADER group or any other number.
    static QList<BoardItem> boardItems(const CFixtureBeam *beam, int group);

    // The shared preset of a preset type (Dimmer, Pan, Tilt, Red, Green,
    // Blue, Hue, Saturation); null for any other type.
    static CFPXPreset *sharedPresetOfType(int type);
    // The level at which a preset gives its default DMX value, to 0.01.
    static float defaultLevel(const CFPXPreset *preset);
    // A preset's place in its channel's presets over all sets: the
    // identifier the stored target names it by; -1 without a channel.
    static int presetIdentifier(const CFPXPreset *preset);

private:
    typedef FixtureDataHash Table;

    bool performFader(const QList<CFixtureBeam *> &beams, int s, double v, const CTriggerSettings &settings);
    bool performOnOff(const QList<CFixtureBeam *> &beams, int s, const CTriggerSettings &settings);
    void switchOn(const QList<CFixtureBeam *> &beams, CFixtureBeam *reference, bool lookAtMatching);
    bool performColorOnOff(const QList<CFixtureBeam *> &beams, int s, const CTriggerSettings &settings);
    bool performPresetLevel(const QList<CFixtureBeam *> &beams, CFPXPreset *preset, int s, double v,
                            const CTriggerSettings &settings, Table &changes);
    bool performBoard(const QList<CFixtureBeam *> &beams, int s, double v, const CTriggerSettings &settings);
    void stepPreset(const QList<CFixtureBeam *> &beams, int group, const BoardItem &item, Table &changes);

    float channelLevelValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const;
    float channelOnValue(const QList<CFixtureBeam *> &beams) const;
    float presetLevelValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const;
    float presetOnValue(const QList<CFixtureBeam *> &beams) const;
    float boardValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const;
};

#pragma once

#include <QColor>
#include <QList>
#include <QString>

class CFixtureBeam;
class CFPXPreset;
class CRackForScene;

// What the feature board and its items reach of the window, the project and
// the style. Each answers null, false or empty while there is no window or
// project (an item on its own in a test).
namespace FeatureBoardAccess {

bool isEditMode();
// The rack of the edited effect scene checked in the window's rack tabs;
// null outside edit mode, for another kind of scene or without that rack.
CRackForScene *currentEffectRack();
// Whether the current rack takes features: a chaser always, a value
// mapping, value or curve rack only a proportional preset (null: any).
bool rackTakesFeature(const CRackForScene *rack, const CFPXPreset *preset);
// The beams of the project's current beam selection, in selection order.
QList<CFixtureBeam *> selectedBeams();

// While one lives, selectedBeams() answers the list it took: a rebuild asks
// once per item, and the selection may hold tens of thousands of beams.
class SelectionSnapshot
{
public:
    SelectionSnapshot();
    ~SelectionSnapshot();
    SelectionSnapshot(const SelectionSnapshot &) = delete;
    SelectionSnapshot &operator=(const SelectionSnapshot &) = delete;

private:
    bool m_outermost;
};
bool isRecordingMappings();

QColor styleColor(int index);
// A fraction as per cent with one decimal in at least five characters,
// blanks after it: "50.0 ", "100.0".
QString percentText(double fraction);
int scaled(int length);

// The presets that belong to no channel, in this order: dimmer, pan, tilt,
// red, green, blue, hue, saturation.
const QList<CFPXPreset *> &sharedPresetList();

} // namespace FeatureBoardAccess

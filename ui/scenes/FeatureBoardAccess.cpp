/*
 * Answers questions about the controller window, the show, the mapping manager and the style,
 * looking each up anew per call so that no caller has to keep a pointer. The beam snapshot is
 * shared state: the outermost SelectionSnapshot fills and clears it, and selectedBeams() reads it
 * in between. It has no lock, so its users must stay on one thread.
 */
#include "FeatureBoardAccess.h"

#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "CRack.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "QVexStyle.h"
#include "IControllerWindow.h"
#include "QtVexMappingManager.h"

namespace FeatureBoardAccess {

bool isEditMode()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && window->isEditMode();
}

CRackForScene *currentEffectRack()
{
    IControllerWindow *window = IControllerWindow::installed();
    if (!window || !window->isEditMode())
        return nullptr;
    // The test for an empty list comes before currentRackIndex() is used to pick a rack.
    CSceneLive *scene = window->editedScene();
    if (!scene || scene->sceneType() != 2 || scene->racks().isEmpty())
        return nullptr;
    // The effect panel of the CONTROL page keeps the scene's checked rack.
    if (window->activePage() != IControllerWindow::ControlPage)
        return nullptr;
    return scene->rack(scene->currentRackIndex());
}

// With a null preset the question is whether the rack takes features at all. Type 3 doesn't look
// at the preset.
bool rackTakesFeature(const CRackForScene *rack, const CFPXPreset *preset)
{
    if (!rack)
        return false;
    switch (rack->type()) {
    case 3:
        return true;
    case 6:
    case 7:
    case 8:
        return !preset || preset->isProportional();
    default:
        return false;
    }
}

namespace {

// Kept apart from the list because an empty selection is a valid snapshot too.
bool g_snapshotTaken = false;
QList<CFixtureBeam *> g_snapshot;

QList<CFixtureBeam *> currentSelectionList()
{
    CShow *show = CShow::instance();
    return show ? show->currentBeamSelection().toList() : QList<CFixtureBeam *>();
}

} // namespace

QList<CFixtureBeam *> selectedBeams()
{
    return g_snapshotTaken ? g_snapshot : currentSelectionList();
}

// Only the first of nested snapshots reads the selection. An inner one finds the flag set, stores
// false in m_outermost and leaves the list alone here and in its destructor. A selection change
// meanwhile shows up only after the outermost one has gone.
SelectionSnapshot::SelectionSnapshot()
    : m_outermost(!g_snapshotTaken)
{
    if (!m_outermost)
        return;
    g_snapshot = currentSelectionList();
    g_snapshotTaken = true;
}

SelectionSnapshot::~SelectionSnapshot()
{
    if (!m_outermost)
        return;
    g_snapshotTaken = false;
    g_snapshot.clear();
}

bool isRecordingMappings()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager && manager->isRecording();
}

QColor styleColor(int index)
{
    return QVexStyle::instance() ? QVexStyle::instance()->color(index) : QColor(Qt::gray);
}

QString percentText(double fraction)
{
    // The negative field width aligns left: 0.056 becomes "5.6" and two blanks.
    return QStringLiteral("%1").arg(QString::number(fraction * 100.0, 'f', 1), -5);
}

int scaled(int length)
{
    return QVexStyle::scaledLength(length);
}

const QList<CFPXPreset *> &sharedPresetList()
{
    // Built on the first call; later calls return the same list.
    static const QList<CFPXPreset *> list = {CFPXPreset::dimmerPreset(), CFPXPreset::panPreset(),
                                             CFPXPreset::tiltPreset(),   CFPXPreset::redPreset(),
                                             CFPXPreset::greenPreset(),  CFPXPreset::bluePreset(),
                                             CFPXPreset::huePreset(),    CFPXPreset::saturationPreset()};
    return list;
}

} // namespace FeatureBoardAccess

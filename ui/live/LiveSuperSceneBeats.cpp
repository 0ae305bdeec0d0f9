/*
 * Compares super scene durations before and after a change and offers to recompute the play
 * division of those that differ. A caller takes a snapshot with durations, makes its change, then
 * hands the snapshot to askToUpdateDivisions. If the user agrees, the new divisions go out as one
 * undo command over all affected scenes.
 */
#include "LiveSuperSceneBeats.h"

#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "QDialogMessage.h"
#include "QVexUndoCommand.h"

#include <cmath>

namespace LiveSuperSceneBeats {

namespace {
constexpr int kSuperSceneType = 1;
}

QHash<CSceneLive *, int> durations(const CZentrova5Project *project)
{
    // A null project gives an empty snapshot, and the later comparison then finds nothing to ask
    // about.
    QHash<CSceneLive *, int> result;
    for (int b = 0; project && b < project->bankCount(); ++b) {
        for (CScene *scene : *project->bankAt(b)) {
            auto *live = static_cast<CSceneLive *>(scene);
            if (live->sceneType() == kSuperSceneType)
                result.insert(live, live->duration().msecs());
        }
    }
    return result;
}

void askToUpdateDivisions(QWidget *parent, const QHash<CSceneLive *, int> &before, IUndoCommandView *view)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    QList<CSceneLive *> changed;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        CSceneLive *scene = it.key();
        // The bank lookup comes first because the change may have removed the scene: one that is
        // no longer in the project is dropped before any of its own methods is called.
        if (project && project->bankOfScene(scene) && scene->liveSettings().playTrigger() != 0
            && scene->duration().msecs() != it.value())
            changed << scene;
    }
    // The question is asked only when some scene changed; any answer but yes leaves the divisions
    // as they are.
    if (changed.isEmpty()
        || !QDialogMessage::questionRemembered(
            parent, QObject::tr("Warning"),
            QObject::tr("The duration of some super scenes has changed. Do you want to automatically update the "
                        "number of beat divisions of these scenes?"),
            QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"), QDialogButtonBox::Yes))
        return;
    QList<SceneLiveProperties> records;
    for (CSceneLive *scene : qAsConst(changed)) {
        // value(0) gives null for a scene without racks, and the cast gives null for another kind
        // of rack.
        auto *rack = dynamic_cast<CRackForSceneWithTimeline *>(scene->racks().value(0));
        SceneLiveProperties record = scene->getLiveProperties();
        if (rack) {
            // Milliseconds times beats per minute, over 60000 ms in a minute: 8000 ms at 120 BPM
            // is 16 beats. 200 ms at 120 BPM is 0.4, which rounds to 0 and is raised to 1.
            const double beats = rack->duration().msecs() * rack->gridBpm() / 60000.0;
            // A short timeline still plays over one division.
            record.settings.setPlayDivision(float(qMax(1.0, std::round(beats))));
        }
        // Appended even when the rack did not fit and the record is unchanged, so that records and
        // changed stay matched by position.
        records << record;
    }
    pushUndoCommand(new EditPXRSceneCommand(changed, records, nullptr, view));
}

} // namespace LiveSuperSceneBeats

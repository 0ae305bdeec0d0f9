#include "QtTimeLineLiveWidget.h"

#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "LiveSceneCommands.h"
#include "QDialogMessage.h"
#include "QVexUndoCommand.h"
#include "QtTimeLineManager.h"
#include "VEXBeat.h"

#include <algorithm>
#include <cmath>

QtTimeLineLiveWidget::QtTimeLineLiveWidget(QWidget *parent) : QWidget(parent) {}

QString QtTimeLineLiveWidget::beatDivisionQuestion()
{
    return tr("Do you want to automatically update the number of beat divisions of your scene?");
}

void QtTimeLineLiveWidget::askApplyTempoToBeatDivision(QWidget *parent)
{
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    CSceneLive *scene = manager ? manager->scene() : nullptr;
    const CRackForSceneWithTimeline *rack = manager ? manager->rack() : nullptr;
    if (!scene || !rack || scene->liveSettings().playTrigger() == CLiveSettings::TriggerOff)
        return;
    if (!QDialogMessage::questionRemembered(
            parent, tr("Warning"), beatDivisionQuestion(), QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"), QDialogButtonBox::Yes))
        return;
    const float beats = VEXBeat::fromTime(scene->duration(), rack->gridBpm()).toBeats();
    SceneLiveProperties properties = scene->getLiveProperties();
    // A scene shorter than half a beat still plays over one division: the
    // tempo ratio divides by it.
    properties.settings.setPlayDivision(float(std::max(1.0, std::round(double(beats)))));
    pushUndoCommand(new EditPXRSceneCommand(scene, properties));
}

/*
 * Builds the editor around the one shared timeline manager, lays a help text over the view and
 * reacts to changes of tempo and length. Order matters while it is set up: the manager has to
 * exist before the view that is given it, and the help label comes after both so that it lies on
 * top. setScene lets the base class take the scene first and then reads the rack back from the
 * manager to choose between editing and help.
 */
#include "QtTimeLineLiveWidget.h"

#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "LiveSceneCommands.h"
#include "QDialogMessage.h"
#include "QVexUndoCommand.h"
#include "QtTimeLineManager.h"
#include "BpmManager.h"
#include "CSuperSceneTLBlockMedia.h"
#include "QLabelHelpInfo.h"
#include "QtTimeLineManagerLive.h"
#include "QtTimeLineViewLive.h"
#include "VEXBeat.h"


#include <algorithm>
#include <cmath>

QtTimeLineLiveWidget::QtTimeLineLiveWidget(QWidget *parent) : QtTimeLineWidget(parent)
{
    // Called from this constructor and not left to the base one, because virtual calls made during
    // base construction would not reach the overrides below.
    init();
    // A player's finished waveform repaints the editor.
    CSuperSceneTLBlockMedia::setRepaintTarget(m_view);
    if (BpmManager *bpm = BpmManager::instance())
        connect(bpm, &BpmManager::tempoChanged, this, &QtTimeLineLiveWidget::onTempoChanged);
    m_helpLabel = new QLabelHelpInfo(this);
    m_helpLabel->setWordWrap(true);
    m_helpLabel->setAlignment(Qt::AlignCenter);
    // The label covers the whole widget, so without this it would catch the mouse events meant for
    // the view.
    m_helpLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_helpLabel->setText(helpText());
    m_helpLabel->setGeometry(rect());
    m_helpLabel->raise();
}

QtTimeLineLiveWidget::~QtTimeLineLiveWidget()
{
    CSuperSceneTLBlockMedia::setRepaintTarget(nullptr);
}

// The new manager isn't stored here because its base constructor registers it as the instance. A
// manager that already exists is used as it is and isn't marked as owned.
void QtTimeLineLiveWidget::createManager()
{
    if (!QtTimeLineManager::instance()) {
        new QtTimeLineManagerLive;
        m_ownsManager = true;
    }
    QtTimeLineWidget::createManager();
}

QtTimeLineGenericView *QtTimeLineLiveWidget::createView()
{
    return new QtTimeLineViewLive(QtTimeLineManager::instance(), this);
}

QString QtTimeLineLiveWidget::helpText()
{
    return tr("To build a Super Scene, drag and drop your scenes and your audio files into the timeline view.");
}

// Without a scene or a timeline rack the label is shown with the text it last had, and the
// editable state is left alone.
void QtTimeLineLiveWidget::setScene(CSceneLive *scene)
{
    QtTimeLineWidget::setScene(scene);
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    const CRackForSceneWithTimeline *rack = manager ? manager->rack() : nullptr;
    if (scene && rack) {
        m_helpLabel->setText(helpText());
        setEditable(true);
        m_helpLabel->setVisible(rack->hasNoBlocks());
        return;
    }
    m_helpLabel->show();
}

void QtTimeLineLiveWidget::onTempoChanged(qreal)
{
    // A hidden editor skips the redraw. The new tempo isn't used either: its change matters only
    // to a scene whose play trigger is the tempo.
    if (!isVisible() || !m_view)
        return;
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    const CSceneLive *scene = manager ? manager->scene() : nullptr;
    if (scene && scene->liveSettings().playTrigger() == CLiveSettings::TriggerBpm)
        m_view->updateControl(false);
}

void QtTimeLineLiveWidget::resizeEvent(QResizeEvent *event)
{
    QtTimeLineWidget::resizeEvent(event);
    // The label is made after init(), so it can still be null when a resize arrives.
    if (m_helpLabel)
        m_helpLabel->setGeometry(rect());
}

QString QtTimeLineLiveWidget::beatDivisionQuestion()
{
    return tr("Do you want to automatically update the number of beat divisions of your scene?");
}

// Reads the scene's duration as it is now, so it has to be called after the edit that changed the
// length. Callers that want a single undo step call it inside their macro.
void QtTimeLineLiveWidget::askApplyTempoToBeatDivision(QWidget *parent, IUndoCommandView *commandView)
{
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    CSceneLive *scene = manager ? manager->scene() : nullptr;
    const CRackForSceneWithTimeline *rack = manager ? manager->rack() : nullptr;
    if (!scene || !rack || scene->liveSettings().playTrigger() == CLiveSettings::TriggerOff)
        return;
    if (!QDialogMessage::questionRemembered(
            parent, tr("Warning"), beatDivisionQuestion(), QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"), QDialogButtonBox::Yes))
        return;
    // The properties are copied whole and only the division is replaced, so the command leaves the
    // others as they are.
    SceneLiveProperties properties = scene->getLiveProperties();
    properties.settings.setPlayDivision(beatDivisionFor(scene->duration(), rack->gridBpm()));
    pushUndoCommand(new EditPXRSceneCommand(scene, properties, nullptr, commandView));
}

// At 120 bpm a beat lasts 500 ms: 10200 ms are 20.4 beats and give 20, while 200 ms are 0.4 beats
// and give 1.
float QtTimeLineLiveWidget::beatDivisionFor(const VEXTime &length, double bpm)
{
    const float beats = VEXBeat::fromTime(length, bpm).toBeats();
    // A scene shorter than half a beat still plays over one division: the
    // tempo ratio divides by it.
    return float(std::max(1.0, std::round(double(beats))));
}

/*
 * Decides what a drop on the live timeline turns into and how a changed duration is recorded. A
 * drop is read as a scene button first and otherwise as the text of a file URL, and gives a new
 * model block or null. A new duration becomes one parent command with one or two child edits,
 * pushed once, after which the base class gets the duration as well.
 */
#include "QtTimeLineViewLive.h"

#include "AudioFileObject.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "LiveSceneCommands.h"
#include "QDialogMessage.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QtTimeLineListLive.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

QtTimeLineViewLive::QtTimeLineViewLive(QtTimeLineManager *manager, QWidget *parent)
    : QtTimeLineView(manager, parent)
{
    // Run here and not in the base constructor, where a virtual call would not yet reach this
    // class's createTimeLineList.
    initControls();
}

QtTimeLineViewLive::~QtTimeLineViewLive() = default;

void QtTimeLineViewLive::createTimeLineList()
{
    m_list = std::make_unique<QtTimeLineListLive>(timeLineManager());
}

CSuperSceneTLBlock *QtTimeLineViewLive::createDroppedBlock(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(QStringLiteral("SceneButton"))) {
        // Several buttons come joined by commas, which is no UUID: only a
        // single scene makes a block.
        const QString uuid = QString::fromUtf8(data->data(QStringLiteral("SceneButton")));
        // The cast gives null for a UUID that finds nothing as well as for an object that is no
        // live scene. Super scenes are refused too, so a drop cannot nest one in another.
        auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
        if (!scene || scene->sceneType() == CSceneWithRack::TypeSuperScene) {
            event->ignore();
            return nullptr;
        }
        return new CSuperSceneTLBlockScene(scene, nullptr);
    }
    if (data->hasText()) {
        // Dragged text may end in a line break, which has no place in the URL.
        const QUrl url(data->text().trimmed());
        if (!url.isLocalFile()) {
            event->ignore();
            return nullptr;
        }
        const QFileInfo file(url.toLocalFile());
        if (!file.exists())
            return nullptr;
        // Compared in upper case: kick.wav has the suffix wav and is looked up as WAV.
        if (!AudioFileObject::supportedFormats().contains(file.suffix().toUpper())) {
            event->ignore();
            return nullptr;
        }
        event->acceptProposedAction();
        return new CSuperSceneTLBlockMedia(file.filePath(), nullptr, true, true);
    }
    event->ignore();
    return nullptr;
}

bool QtTimeLineViewLive::applyDuration(const VEXTime &duration)
{
    QtTimeLineManager *manager = timeLineManager();
    CSceneLive *scene = manager->scene();
    const CRackForSceneWithTimeline *rack = manager->rack();
    if (!scene || !rack)
        return QtTimeLineView::applyDuration(duration);
    setFrozen(true);
    auto *parent = new QVexUndoCommand;
    // Taken before the push, so the test below compares with the length from before this edit.
    const VEXTime old = rack->duration();
    auto *change = new ChangeSceneDurationCommand(scene, duration, parent);
    parent->setText(change->text());
    if (duration != old && scene->liveSettings().playTrigger() != CLiveSettings::TriggerOff
        && QDialogMessage::questionRemembered(this, tr("Warning"), QtTimeLineLiveWidget::beatDivisionQuestion(),
                                              QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"),
                                              QDialogButtonBox::Yes)) {
        // A copy of the properties in which the play division alone changes, worked out from the
        // new duration and the rack's grid BPM.
        SceneLiveProperties properties = scene->getLiveProperties();
        properties.settings.setPlayDivision(QtTimeLineLiveWidget::beatDivisionFor(duration, rack->gridBpm()));
        new EditPXRSceneCommand(scene, properties, parent);
    }
    setFrozen(false);
    pushUndoCommand(parent);
    return QtTimeLineView::applyDuration(duration);
}

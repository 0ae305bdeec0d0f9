// The Tools menu's companion programs and windows, and the touch controls
// made from mappable controls.

#include "QZentrova5MainWindow.h"

#include "CShowLive.h"
#include "CTriggerEvent.h"
#include "CTriggerMappingControl.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "CZov3E2.h"
#include "HardwareOutputManager.h"
#include "QDialogMessage.h"
#include "QDialogStandAlone.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QTouchWidget.h"
#include "QVexDialog.h"
#include "QVexUndoCommand.h"
#include "QWidgetEventWatcher.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "TouchCommands.h"
#include "TriggerCommands.h"
#include "Zentrova5.h"
#include "Zov3E2_SharedSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A mappable control drives at most this many touch controls.
constexpr int kToolsTouchMappingsPerControl = 10;
constexpr int kToolsDeviceToolStartMs = 30000;

} // namespace

void QZentrova5MainWindow::onActionOpen3DVisualizer()
{
    Zentrova5 *app = Zentrova5::instance();
    CZov3E2 *link = app ? app->visualizerLink() : nullptr;
    if (!link)
        return;
    Zov3E2_SharedSettings *settings = link->settings();
    settings->setFullMode(true);
    settings->setShutdownVisualizerOnExit(true);
    // One that runs already takes the full-mode request itself.
    const bool present = settings->isVisualizerPresent();
    if (!present) {
        if (Zov3E2_SharedSettings::visualizerProgramExists()) {
            settings->launchVisualizer();
        } else {
            // No setup program exists to run again here: say which file is missing.
            QDialogMessage::informationToMainWindow(
                QCoreApplication::applicationName(),
                QtVexWord::tr("The 3D visualizer cannot be found: %1 is not installed on this system.")
                    .arg(QDir::toNativeSeparators(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                                  + QStringLiteral("/../Korvo2/Korvo2")))));
        }
    }
    // One just started is not there yet: the link's report of its start
    // enables the action again anyway.
    m_visualizerAction->setEnabled(!present);
}

void QZentrova5MainWindow::onClosed3DVisualizer()
{
    if (m_visualizerAction)
        m_visualizerAction->setEnabled(true);
}

void QZentrova5MainWindow::onActionOpenGW()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QString path = Zentrova5::deviceToolPath();
    if (!QFileInfo(path).isFile()) {
        // The tool ships apart from this program: where it was looked for
        // means nothing to the person who asked for it.
        QDialogMessage::information(this, QCoreApplication::applicationName(),
                                    QtVexWord::tr("Gearwell is not installed on this system."));
        return;
    }
    // Once the user ticked "Do not show again", whatever the answer then was.
    const QString key = QStringLiteral("StartupPreferences/DisplayGWDisconnectWarning");
    if (!QGlobalIni().contains(key)
        && !QDialogMessage::questionRemembered(this, QtVexWord::tr("Warning"),
                                               QtVexWord::tr("Opening Gearwell is going to disconnect all connected "
                                                             "devices.")
                                                   + QLatin1Char('\n')
                                                   + QtVexWord::tr("Are you sure you want to proceed ?"),
                                               key, QDialogButtonBox::Yes))
        return;

    HardwareOutputManager *outputs = HardwareOutputManager::instance();
    outputs->releaseAllDevices();
    auto *process = new QProcess(this);
    process->start(path, QStringList(), QIODevice::ReadWrite);
    if (!process->waitForStarted(kToolsDeviceToolStartMs)) {
        delete process;
        m_gearwellAction->setEnabled(true);
        outputs->reacquireAllDevices();
        return;
    }
    m_deviceTool = process;
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &QZentrova5MainWindow::onClosedGW);
    m_gearwellAction->setEnabled(false);
}

void QZentrova5MainWindow::onClosedGW(int, QProcess::ExitStatus)
{
    if (m_deviceTool) {
        m_deviceTool->deleteLater();
        m_deviceTool = nullptr;
    }
    m_gearwellAction->setEnabled(true);
    HardwareOutputManager::instance()->reacquireAllDevices();
}

void QZentrova5MainWindow::onClosedDmxOut() {}

void QZentrova5MainWindow::onActionStandAlone()
{
    // Scenes stand still while the dialog is open, but the engine goes on
    // sending: the dialog and the writer take the engine only for their own
    // reads and changes.
    CShowLive *show = nullptr;
    QDialogStandAlone *dialog = nullptr;
    {
        QTimerLocker lock("QZentrova5MainWindow::onActionStandAlone");
        show = CShowLive::liveInstance();
        if (show)
            show->setGlobalPause(true);
        dialog = new QDialogStandAlone(this);
    }
    dialog->exec();
    dialog->deleteLater();
    QTimerLocker lock("QZentrova5MainWindow::onActionStandAlone");
    // A read from the device replaces the project the pause was set on.
    if (show && CShowLive::liveInstance() == show)
        show->setGlobalPause(false);
}

QVexDialog *QZentrova5MainWindow::midiWatcher() const
{
    return m_midiWatcher;
}

void QZentrova5MainWindow::onActionOpenMidiWatcher()
{
    if (m_midiWatcher) {
        m_midiWatcher->raise();
        m_midiWatcher->activateWindow();
        return;
    }
    auto *dialog = new QVexDialog(this);
    dialog->setTitle(QtVexWord::tr("MIDI/OSC Watcher"));
    dialog->setNonModalDialogFlag(true);
    dialog->setSaveGeometry(true);
    dialog->setModal(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *watcher = new QWidgetEventWatcher(dialog);
    watcher->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    dialog->setContentWidget(watcher);
    dialog->setResizable(true);
    dialog->setMinimumSize(600, 400);
    m_midiWatcher = dialog;
    dialog->show();
}

// --- touch controls from mappable controls ----------------------------------------------

CZentrovaTouchControl *QZentrova5MainWindow::createTouchControl(int kind)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return nullptr;
    CTouchPage *page = project->touchPageAt(m_touchWidget ? m_touchWidget->currentPageIndex() : -1);
    if (!page) {
        QTimerLocker lock("QZentrova5MainWindow::createTouchControl");
        page = project->createTouchPage();
        project->appendTouchPage(page);
    }
    CZentrovaTouchControl *control = CZentrovaTouchControl::create(kind, page);
    if (!page->placeControl(control)) {
        delete control;
        QDialogMessage::informationToMainWindow(QtVexWord::tr("Warning!"),
                                                QtVexWord::tr("No space available on current touch page."));
        return nullptr;
    }
    return control;
}

bool QZentrova5MainWindow::linkTouchControl(CZentrovaTouchControl *touch, CTriggerMappingControl *control)
{
    if (!touch || !control)
        return false;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || manager->mappingsForTarget(control, TriggerEventTouch).size() >= kToolsTouchMappingsPerControl) {
        // A control made for the link and never placed belongs to no one.
        if (!touch->page() || touch->page()->indexOfControl(touch) < 0)
            delete touch;
        return false;
    }

    auto *group = new QVexGroupUndoCommand(this);
    group->setText(QtVexWord::tr("Add New Touch Control"));
    {
        const QSignalBlocker blocker(touch);
        switch (touch->controlType()) {
        case TouchControlXYGrid:
            touch->setPanTilt(control->mappingPosition());
            break;
        case TouchControlColorWheel:
            touch->setColorValue(control->mappingColor());
            break;
        default:
            touch->setValue(control->mappingValue());
            break;
        }
    }
    new AddTouchControlCommand(touch, false, this, group);
    new AddTriggerCommand(control, touch, this, group);
    pushUndoCommand(group);
    // A later link must not fold into this one.
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
    setWindowModified(true);
    return true;
}

CZentrovaTouchControl *QZentrova5MainWindow::addMappingControlToTouch(int kind, CTriggerMappingControl *control)
{
    if (!control || !control->isTouchable())
        return nullptr;
    CZentrovaTouchControl *touch = createTouchControl(kind);
    if (!touch || !linkTouchControl(touch, control))
        return nullptr;
    return touch;
}

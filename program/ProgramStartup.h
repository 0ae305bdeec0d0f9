#pragma once

#include "CTriggerMappingControlOverlay.h"
#include "CZentrova5TriggerHost.h"
#include "QDialogMappingEditor.h"
#include "QTMCDial.h"
#include "QtMappingManagerKeyPressFilter.h"
#include "QtVexMappingCommandRecorder.h"
#include "Zentrova5.h"
#include "Zentrova5Main.h"

#include <QCoreApplication>

// What only the program itself wires up, above every library: the trigger
// host that gives trigger actions the project's commands. It serves while
// the application object runs its event loop and is taken down before the
// object goes. Start-up probes derive from it to start as the program does.
class ProgramStartup : public Zentrova5StartupHooks
{
public:
    ~ProgramStartup() override { CTriggerHost::install(nullptr); }

    void applicationCreated(Zentrova5 &app) override
    {
        CTriggerHost::install(&m_host);
        // Before the main window makes its mappable controls.
        CTriggerMappingControlOverlay::installFactory();
        QDialogMappingEditor::installFactory();
        QTMCDial::installFactory();
        // Keys reach the mappings whichever window has the focus.
        QtMappingManagerKeyPressFilter::install();
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { CTriggerHost::install(nullptr); });
    }

    void started(Zentrova5 &, QWidget *) override
    {
        // -- record mode --
        // Stateless; it outlives the manager.
        static QtVexMappingCommandRecorder recorder;
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->setRecorder(&recorder);
        // -- end record mode --
    }

private:
    CZentrova5TriggerHost m_host;
};

/*
 * Saves one scene's effect racks to an XML file and adds the racks of such a file to a scene. The
 * two dialog functions only return a path, which the caller hands on to exportRacks() or
 * importRacks(); a cancelled dialog gives an empty path, which both take as nothing to do.
 */
#include "FxRackPresetFile.h"

#include "CRackForSceneWithEffect.h"
#include "CSceneLive.h"
#include "QVexApplication.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"
#include "RackStepCommands.h"
#include "Zentrova5Engine.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString fxRackPresetFilter()
{
    return QtVexWord::tr("fx") + QStringLiteral(" (*.xml)");
}

} // namespace

QString FxRackPresetFile::presetFolder()
{
    const QString folder = QDir::cleanPath(Zentrova5Engine::documentsProjectFolder() + QStringLiteral("/Presets/Fx"));
    // mkpath() makes missing parent folders too and leaves an existing folder as it is.
    QDir().mkpath(folder);
    return folder;
}

QString FxRackPresetFile::askExportFile(QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, QtVexWord::tr("Export FX racks"), presetFolder(),
                                        fxRackPresetFilter());
}

QString FxRackPresetFile::askImportFile(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QtVexWord::tr("Import FX racks"), presetFolder(),
                                        fxRackPresetFilter());
}

bool FxRackPresetFile::exportRacks(QWidget *parent, CSceneLive *scene, const QString &fileName)
{
    if (!scene || fileName.isEmpty())
        return false;
    // The scene writes through a save file: a failure leaves whatever stood
    // at the path before, and no half-written file.
    if (scene->writeRacksFile(fileName))
        return true;
    // The message needs an application object; false is returned with or without it.
    if (QVexApplication *app = QVexApplication::instance())
        app->information(parent, QtVexWord::tr("Export FX racks"),
                         QtVexWord::tr("The file could not be written:") + QLatin1Char('\n')
                             + QDir::toNativeSeparators(fileName));
    return false;
}

int FxRackPresetFile::importRacks(CSceneLive *scene, const QString &fileName, IUndoCommandView *view)
{
    if (!scene || fileName.isEmpty())
        return 0;
    const QList<CRackForScene *> racks = scene->readRacksFile(fileName);
    if (racks.isEmpty())
        return 0;
    IUndoCommandView *window = QVexApplication::mainWindowView();
    auto *parent = new QVexUndoCommand(view);
    // The commands are children of one parent, so a file with three racks is undone in a single
    // step. Each gets the main window's view, while the step as a whole keeps the caller's.
    for (CRackForScene *rack : racks)
        new AddSceneRackCommand(scene, rack, -1, window, parent);
    pushUndoCommand(parent);
    return racks.size();
}

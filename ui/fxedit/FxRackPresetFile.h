#pragma once

#include <QString>

class CSceneLive;
class IUndoCommandView;
class QObject;
class QWidget;

// The FX rack preset files: the racks of one live scene saved on their own,
// to be added later to another scene. The effect rack panel and the scene
// buttons share these steps.
namespace FxRackPresetFile {

// The documents folder's "Presets/Fx", made when missing.
QString presetFolder();
// Empty when the user cancels.
QString askExportFile(QWidget *parent);
QString askImportFile(QWidget *parent);

// Writes the scene's racks; when the file cannot be written the user is
// told (with the path) and nothing is left of a partial file. False then.
bool exportRacks(QWidget *parent, CSceneLive *scene, const QString &fileName);
// Appends the racks of the file after the scene's own, as one undo step
// whose view is the given one; nothing is pushed when the file holds no
// rack it could read. The number of racks added.
int importRacks(CSceneLive *scene, const QString &fileName, IUndoCommandView *view);

} // namespace FxRackPresetFile

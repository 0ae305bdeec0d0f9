#pragma once

#include <QList>

#include <functional>

class CMappingItem;
class CSceneLive;
class CSuperSceneTLBlockScene;
class CTimeLine;
class CZentrova5Project;

// What the scene and bank commands look up around the scenes they take out
// of the project.
namespace LiveSceneReferences {

// The project the commands work on; null when the current show is none.
CZentrova5Project *project();

// The pixel-mapping areas of an effect scene's mapping racks, in rack order;
// empty for any other kind of scene.
QList<CMappingItem *> mappingAreas(const CSceneLive *scene);

// The areas of the scene's mapping racks go on the plan (those not on it
// yet) with the beams they cover, or come off it; a scene entering or
// leaving the project takes its areas along.
void showMappingAreas(const CSceneLive *scene);
void hideMappingAreas(const CSceneLive *scene);

// Every scene block of a super scene's first rack with its track, in track
// and block order; nothing for any other kind of scene.
void forEachSceneBlock(const CSceneLive *superScene,
                       const std::function<void(CTimeLine *track, CSuperSceneTLBlockScene *block)> &visit);

// The mapping manager's bookkeeping for a scene, null-safe in every part.
void parkScene(CSceneLive *scene);
void restoreScene(CSceneLive *scene);
void discardScene(CSceneLive *scene);

// A scene about to be freed leaves the live selection of the project and of
// the main window and stops being the edited scene, so that nothing saved or
// ticked later reaches it.
void forgetScene(CSceneLive *scene);

// Discards what is parked for the scene, forgets it and frees it.
void freeScene(CSceneLive *scene);

} // namespace LiveSceneReferences

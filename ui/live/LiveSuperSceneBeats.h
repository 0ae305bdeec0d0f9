#pragma once

#include <QHash>

class CSceneLive;
class CZentrova5Project;
class IUndoCommandView;
class QObject;
class QWidget;

// A deletion that takes blocks out of super scenes changes their length;
// those that follow the tempo can have their beat division follow it too.
namespace LiveSuperSceneBeats {

// The super scenes of the project, by the duration they have now.
QHash<CSceneLive *, int> durations(const CZentrova5Project *project);

// After a change: the super scenes still in the project that follow the
// tempo and whose length differs from before. Asks whether their beat
// division should follow (the answer can be remembered) and, on yes, pushes
// one command whose view is the given one. Call it inside the change's macro.
void askToUpdateDivisions(QWidget *parent, const QHash<CSceneLive *, int> &before, IUndoCommandView *view);

} // namespace LiveSuperSceneBeats

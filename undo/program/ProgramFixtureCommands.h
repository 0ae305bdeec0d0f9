#pragma once

#include "FixturePatchCommands.h"

#include "CDmxFixtureData.h"
#include "CFixtureBeamSelections.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class CFixtureBeam;
class CFixtureGroup;
class CRackForScene;
class CSceneLive;
class CTriggerAction;

// A screen that rebuilds from the patch after fixtures come or go; the view a
// patch command is given may be one.
class IPatchView
{
public:
    virtual void onPatchChanged() = 0;

protected:
    ~IPatchView() = default;
};

// The controller's side of adding fixtures: they also join the group "All"
// and, when one is named, the group they were added for.
class AddPXRFixtureCommand : public AddDmxFixtureCommand
{
    Q_OBJECT
public:
    // A group index of 0 or less, or past the last group, names no group.
    AddPXRFixtureCommand(CFPXFixture *profile, const CFixtureAddr &start, int firstIndex, int size, int count,
                         int groupIndex, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    // Copies take the 2D size of their sources.
    AddPXRFixtureCommand(const QList<CFixture *> &sources, const CFixtureAddr &start, int firstIndex, int count,
                         QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

signals:
    void patchChanged();

private:
    CFixtureGroup *m_group = nullptr;
};

// Deletes fixtures together with everything of the project that names
// them: group memberships, the channel data of scenes, steps and the edit
// tables, the beams of racks and scenes, and the beams that feature
// mappings target. The list work runs as one task on the global pool while
// the GUI thread holds the engine lock and waits.
class DeletePXRFixtureCommand : public DeleteDmxFixtureCommand
{
    Q_OBJECT
public:
    explicit DeletePXRFixtureCommand(const QList<CFixture *> &fixtures, QUndoCommand *parent = nullptr,
                                     IUndoCommandView *view = nullptr);
    ~DeletePXRFixtureCommand() override;

    void redo() override;
    void undo() override;

signals:
    void patchChanged();

private:
    struct FeatureFlag
    {
        int feature;
        CFixtureBeam *beam;
        bool on;
    };
    struct RackRecord
    {
        CRackForScene *rack;
        CFixtureBeamSelections beams;
        // The rack's own selection before the deletion: undo gives it back
        // exactly, numbers included.
        CFixtureBeamSelections before;
        QVector<FeatureFlag> flags;
    };
    struct DataRecord
    {
        FixtureDataHash *table;
        CFixture *fixture;
        CDmxFixtureData *data;
    };
    struct ActionRecord
    {
        CTriggerAction *action;
        QList<CFixtureBeam *> beams;
        QList<CFixtureBeam *> before;
        bool parked;
    };
    struct SceneRecord
    {
        CSceneLive *scene;
        CFixtureBeamSelections beams;
        CFixtureBeamSelections before;
    };

    void collect();
    void deleteInTask();
    void restoreInTask();
    void runOnPool(void (DeletePXRFixtureCommand::*work)());

    QList<QList<CFixtureGroup *>> m_memberships;
    QList<RackRecord> m_racks;
    QList<DataRecord> m_data;
    QList<ActionRecord> m_actions;
    QList<SceneRecord> m_scenes;
    // Set by the first redo: from then on no table holds the kept records.
    bool m_dataTaken = false;
};

// Copies fixtures onto the first free addresses from a start address. When
// a copy finds no room the user is told once and the command stays inert:
// redo and undo leave the project alone.
class DuplicateFixtureCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    DuplicateFixtureCommand(const QList<CFixture *> &sources, const CDmxAddr &start, int firstIndex, int copies,
                            QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~DuplicateFixtureCommand() override;

    void redo() override;
    void undo() override;

    const QList<CFixture *> &fixtures() const { return m_fixtures; }
    bool placementFailed() const { return m_placementFailed; }

    // Shows the message (title, text): the program installs its modal box
    // over the main window. Without a handler the message goes to the log.
    using MessageHandler = std::function<void(const QString &title, const QString &text)>;
    static void setMessageHandler(MessageHandler handler);

signals:
    void patchChanged();

private:
    bool m_ownsFixtures = true;
    QList<CFixture *> m_fixtures;
    QList<QList<CFixtureGroup *>> m_memberships;
    bool m_placementFailed = false;
};

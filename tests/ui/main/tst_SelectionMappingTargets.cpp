#include "../../undo/program/PatchedProjectRig.h"

#include "CFixtureBeamSelections.h"
#include "CTriggerActionSelection.h"
#include "CTriggerMappingControl.h"
#include "CZentrova5TriggerHost.h"
#include "ProgramBeamSelectionCommands.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The control panel's group, without a main window.
class GroupHost : public CZentrova5TriggerHost
{
public:
    int currentFixtureGroupIndex() const override { return group; }
    int group = -1;
};

// A selection button as the plan's table makes one: it names its stored
// selection by the place in the list.
class SelectionButton : public CTriggerMappingControl
{
public:
    explicit SelectionButton(int index) : CTriggerMappingControl(static_cast<QWidget *>(nullptr), 250)
    {
        setActionTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Selection));
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

} // namespace

// Beam Selection mappings made from a button keep to their selection while
// the list around it changes, through undo, dropped commands and the file.
class TestSelectionMappingTargets : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;
    GroupHost host;
    CFixtureGroup *front = nullptr;
    QList<CFixtureBeamSelectionsShow *> stored;

    CFixtureBeamSelections shown() const { return rig.project()->currentBeamSelection(); }

private slots:
    void init()
    {
        rig.startCase();
        CTriggerHost::install(&host);
        QList<CFixture *> fixtures;
        for (int channel : {1, 10, 20})
            fixtures << rig.patch(PatchedProjectRig::TwoBeam, channel);
        front = rig.addGroup(QStringLiteral("Front"));
        host.group = rig.project()->fixtureGroups().indexOf(front);
        stored.clear();
        for (int i = 0; i < 3; ++i) {
            auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("S%1").arg(i));
            selection->addBeam(fixtures.at(i)->beamAt(0));
            rig.project()->insertBeamSelection(selection);
            front->insertBeamSelection(selection, -1);
            stored << selection;
        }
    }
    void cleanup()
    {
        rig.endCase();
        CTriggerHost::install(nullptr);
    }

    void mappingFollowsItsSelection()
    {
        SelectionButton button(1);
        CTriggerAction *action = rig.manager()->createAction(&button);
        QVERIFY(action);
        rig.manager()->addMapping(TriggerEventMidi,
                                  new CTriggerMapping(action, new CTriggerEventMidi(PatchedProjectRig::midi("903c7f"))));
        rig.fires("903c7f");
        QCOMPARE(shown().toList(), stored.at(1)->toList());

        // The selection before it goes: the button's selection is still the
        // one fired, not the one that moved up to its place.
        pushUndoCommand(new RemovePXRBeamSelectionCommand(front, stored.at(0)));
        rig.project()->ClearSelection();
        rig.fires("903c7f");
        QCOMPARE(shown().toList(), stored.at(1)->toList());

        // Its own selection goes: the mapping is parked with it ...
        pushUndoCommand(new RemovePXRBeamSelectionCommand(front, stored.at(1)));
        QVERIFY(rig.manager()->mappingsOfKind(TriggerEventMidi).isEmpty());
        QCOMPARE(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).size(), 1);
        // ... and comes back with it.
        undoStack()->undo();
        QCOMPARE(rig.manager()->mappingsOfKind(TriggerEventMidi).size(), 1);
        rig.project()->ClearSelection();
        rig.fires("903c7f");
        QCOMPARE(shown().toList(), stored.at(1)->toList());

        // Written by its place now, read back to the same selection.
        QString text;
        {
            QXmlStreamWriter writer(&text);
            QVERIFY(action->save(writer));
        }
        QCOMPARE(text, QStringLiteral(R"(<ACTION TYPE="250" TARGETINDEX="0"/>)"));
        QXmlStreamReader reader(text);
        reader.readNextStartElement();
        CTriggerActionSelection loaded(250);
        QVERIFY(loaded.load(reader));
        QCOMPARE(loaded.namedSelection(), stored.at(1));

        // Removed again and the removal dropped: the mapping goes for good.
        pushUndoCommand(new RemovePXRBeamSelectionCommand(front, stored.at(1)));
        undoStack()->clear();
        QVERIFY(rig.manager()->mappingsOfKind(TriggerEventMidi).isEmpty());
        QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    }
};

PROGRAM_TEST_MAIN(TestSelectionMappingTargets)

#include "tst_SelectionMappingTargets.moc"

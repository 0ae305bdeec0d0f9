/*
 * Drives record mode end to end: an input handed to the mapping manager, with the command recorder
 * installed, has to become one step on the shared undo stack. A test registers controls by
 * constructing them, starts recording for one kind of input, names the record targets, feeds an
 * input and then compares the manager's lists, its selection and the stack. Recording has to start
 * before targets are set, and controls have to exist before that, since targets name them by
 * position. The manager is made anew for every test, while the recorder and the scenes live as
 * long as the test object. Several tests also run the step backwards and forwards to see that
 * targets and selection follow the mappings.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CPortValue.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "../../ui/triggers/MappingEditorTestAccess.h"
#include "QOscMessage.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QtMappingManagerKeyPressFilter.h"
#include "QtVexMappingCommandRecorder.h"
#include "QtVexMappingManager.h"
#include "TriggerUndoTestSupport.h"
#include "ZenTestMain.h"

#include <QUndoStack>

#include <memory>

// Inputs reach record mode the way they arrive in the program: through the
// manager's input handlers and slots, with the command recorder installed.

namespace {

// The bytes of the mapping's MIDI event as lower-case hex, "903c7f" for note 60 at velocity 127 on
// the first channel. A mapping with another kind of event gives an empty string, so a wrong kind
// shows up as a failed comparison and not as a bad cast.
QString hexOf(const CTriggerMapping *mapping)
{
    const auto *event = dynamic_cast<const CTriggerEventMidi *>(mapping->getEvent());
    return event ? QString::fromLatin1(event->key().bytes().toHex()) : QString();
}

// The keyboard counterpart of hexOf(): the key's text, or an empty string when the mapping's event
// is of another kind.
QString keyOf(const CTriggerMapping *mapping)
{
    const auto *event = dynamic_cast<const CTriggerEventKeyboard *>(mapping->getEvent());
    return event ? event->key().text : QString();
}

// A Scene Play control of one scene.
class SceneControl : public Control
{
public:
    // The kinds are the numbers of the event kinds the control accepts, all six by default.
    // Passing {1} leaves MIDI alone and so makes a control that refuses keys. With toggle false
    // the control is a push button.
    explicit SceneControl(CSceneLive *scene, const QList<int> &kinds = {0, 1, 2, 3, 4, 5}, bool toggle = true)
        : Control(107, CTriggerTarget::fromScene(scene), toggle, kinds)
    {
    }
};

// A message with a single float argument of 1.0, as a pressed button would send it.
QOscMessage osc(const char *address)
{
    QOscMessage message(address);
    message.append(QOscValue(1.0f));
    return message;
}

// The newest command on the stack, or null when it is empty. It goes by count(), which includes
// undone commands, so after an undo it still returns the undone step.
const QUndoCommand *lastStep()
{
    QUndoStack *stack = undoStack();
    return stack->count() ? stack->command(stack->count() - 1) : nullptr;
}

} // namespace

// Record targets are written as QPoint(control, mapping). The first number is the control's place
// in the order of registration. The second is the place among that control's mappings of the
// recorded kind, or -1 when no particular one is meant: the control then gets a new mapping, or
// its single existing one is changed.
class TestMappingCommandRecorder : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    // Outlives each manager: init() hands it to the new one every time.
    QtVexMappingCommandRecorder recorder;
    // Three scenes with a Scene Play control each, registered in this order.
    CSceneLive scenes[3];

    // A mapping of the control as if it had been read from a project.
    CTriggerMapping *mapped(CTriggerMappingControl *control, CTriggerEvent *event)
    {
        // Goes straight into the manager's list of the event's kind and past the undo stack, so a
        // test that starts with such mappings still counts its steps from zero. It stands outside
        // the slots section, otherwise QtTest would run it as a test.
        auto *mapping = new CTriggerMapping(manager->createAction(control), event);
        manager->addMapping(event->kind(), mapping);
        return mapping;
    }

private slots:
    // Runs once before all tests. Both installations are static, so they hold for every manager
    // that init() makes later.
    void initTestCase()
    {
        // As the program starts: keys reach the manager through the filter.
        QDialogMappingEditor::installFactory();
        QtMappingManagerKeyPressFilter::install();
    }
    // Runs after the last cleanup(), when no manager is left that could ask the factory for an
    // editor.
    void cleanupTestCase() { QtVexMappingManager::setEditorFactory(nullptr); }

    // The recorder has to be set again here because the manager is a new object for each test. The
    // stack is shared, so it is emptied to let the step counts start at zero.
    void init()
    {
        manager = QtVexMappingManager::createInstance();
        manager->setRecorder(&recorder);
        undoStack()->clear();
    }
    // QtTest calls this after a failed test too, so recording may still be on. It is ended first,
    // so that the commands and the manager are taken down outside record mode.
    void cleanup()
    {
        manager->stopRecording();
        // Commands let go of their mappings while the manager still exists.
        undoStack()->clear();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // One input for two targets must be one undo step with a child for each target, so that a
    // single undo takes both mappings back.
    void twoTargetsWithoutMappingMakeOneStep()
    {
        SceneControl first(&scenes[0]);
        SceneControl second(&scenes[1]);
        manager->startRecording(TriggerEventMidi);
        // Both controls are without mappings, hence -1 in each target.
        manager->setRecordTargets({QPoint(0, -1), QPoint(1, -1)});

        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        QCOMPARE(undoStack()->count(), 1);
        const QUndoCommand *step = lastStep();
        QCOMPARE(step->text(), QStringLiteral("Record MIDI Event"));
        QCOMPARE(step->childCount(), 2);
        // The new mappings are listed in the order of the targets: the first scene's, then the
        // second's.
        const QList<CTriggerMapping *> added = manager->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(added.size(), 2);
        QCOMPARE(added.at(0)->getAction()->getTarget().getSceneLive(), &scenes[0]);
        QCOMPARE(added.at(1)->getAction()->getTarget().getSceneLive(), &scenes[1]);
        QCOMPARE(hexOf(added.at(0)), QStringLiteral("903c7f"));
        QCOMPARE(hexOf(added.at(1)), QStringLiteral("903c7f"));

        // The targets and the selection pointed at the mappings just taken out, so they have to be
        // empty as well.
        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
    }

    void recordingOntoAnExistingMapping_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("eventAfter");

        // The input equals what the mapping already has. It still counts as taken, but a step that
        // changes nothing must not reach the stack.
        QTest::newRow("the same message pushes nothing") << QByteArray("903c7f") << 0 << "903c7f";
        // Note 60 becomes note 61: one step, and the mapping object stays the same.
        QTest::newRow("another note is given to the mapping") << QByteArray("903d7f") << 1 << "903d7f";
    }

    void recordingOntoAnExistingMapping()
    {
        QFETCH(QByteArray, input);
        SceneControl control(&scenes[0]);
        CTriggerMapping *mapping = mapped(&control, new CTriggerEventMidi(midi("903c7f")));
        // Values that differ from the defaults, so that a mapping rebuilt with fresh settings
        // would be noticed.
        mapping->getSettings()->invert = true;
        mapping->getSettings()->minValue = 0.25f;
        // Taken after mapped() has made its action. An unchanged number at the end shows that
        // recording made no further one.
        const int actions = manager->targetActions().size();
        manager->startRecording(TriggerEventMidi);
        manager->selectRecordTarget(0, -1);

        // True in both rows: taking an input does not depend on whether a step comes of it.
        QVERIFY(manager->handleMidiInput(midi(input.constData())));
        QTEST(undoStack()->count(), "steps");
        // The list must hold the very same object, which shows that the mapping was changed in
        // place and not replaced.
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{mapping});
        QTEST(hexOf(mapping), "eventAfter");
        // The mapping keeps its settings and its action; no action was made.
        QVERIFY(mapping->getSettings()->invert);
        QCOMPARE(mapping->getSettings()->minValue, 0.25f);
        QCOMPARE(manager->targetActions().size(), actions);
    }

    void theSelectedOfThreeMappingsIsRecorded_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<QPoint>>("targets");
        QTest::addColumn<QStringList>("after");

        // Row 1 is the control's second mapping, so the target is (0, 1) and 903d7f alone turns
        // into 90407f.
        QTest::newRow("the second") << QList<int>{1} << QList<QPoint>{QPoint(0, 1)}
                                    << QStringList{"903c7f", "90407f", "903e7f"};
        // Two selected rows of one control still give one target, the upper row, so 903e7f stays
        // as it was.
        QTest::newRow("the third and the second: the first in the list") << QList<int>{1, 2}
                                                                          << QList<QPoint>{QPoint(0, 1)}
                                                                          << QStringList{"903c7f", "90407f", "903e7f"};
        // With three mappings and none selected there is nothing to say which one is meant. The
        // control gets no target and the input is not taken.
        QTest::newRow("none: the control is no target")
            << QList<int>{} << QList<QPoint>{} << QStringList{"903c7f", "903d7f", "903e7f"};
    }

    void theSelectedOfThreeMappingsIsRecorded()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<QPoint>, targets);
        SceneControl control(&scenes[0]);
        const QList<CTriggerMapping *> three = {mapped(&control, new CTriggerEventMidi(midi("903c7f"))),
                                                mapped(&control, new CTriggerEventMidi(midi("903d7f"))),
                                                mapped(&control, new CTriggerEventMidi(midi("903e7f")))};
        manager->startRecording(TriggerEventMidi);
        QVERIFY(manager->mappingEditor());
        // The selection is made in the editor, not in the manager, so the way from the table's
        // rows to the record targets is tested too.
        selectEditorRows(mappingEditorOf(manager), rows);
        QCOMPARE(manager->recordTargets(), targets);

        // The input is taken exactly when there is a target, so the expected result follows from
        // the row's target list.
        QCOMPARE(manager->handleMidiInput(midi("90407f")), !targets.isEmpty());
        QStringList after;
        for (CTriggerMapping *mapping : three)
            after << hexOf(mapping);
        QTEST(after, "after");
        // Recording onto a mapping must neither add one nor move it in the list.
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), three);
    }

    void dmxRecordsTheFirstChangedChannel()
    {
        SceneControl control(&scenes[0]);
        manager->startRecording(TriggerEventDmx);
        manager->selectRecordTarget(0, -1);
        QVERIFY(!manager->recordTargets().isEmpty());

        // One message reports three changed channels, 5, 6 and 7, of universe 2 from the device
        // with serial 77. It has to make one mapping for channel 5 and not three.
        manager->onDmxInMessage(QStringLiteral("Node"), 77, 2, {qMakePair(5, uchar(10)), qMakePair(6, uchar(20)),
                                                                 qMakePair(7, uchar(30))});
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(lastStep()->text(), QStringLiteral("Record DMX Event"));
        const QList<CTriggerMapping *> dmx = manager->mappingsOfKind(TriggerEventDmx);
        QCOMPARE(dmx.size(), 1);
        // The cast relies on the list of a kind holding events of that kind. The size check before
        // it keeps first() from being called on an empty list.
        const CDmxTriggerKey key = static_cast<CTriggerEventDMX *>(dmx.first()->getEvent())->key();
        QCOMPARE(key.channel, 5);
        QCOMPARE(key.universe, 2);
        QCOMPARE(key.deviceSerial, 77u);
    }

    // A key is recorded on all targets or on none. Two rows let the second target refuse, and the
    // first must then stay without the key although it could have taken it.
    void keyboardIsAllOrNothing_data()
    {
        QTest::addColumn<QString>("secondHas"); // a key mapped on the second control, or ""
        QTest::addColumn<bool>("secondTakesKeys");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("keysAfter");

        // The second control already has K, so the K expected afterwards is the one it began with.
        QTest::newRow("the second has the key") << "K" << true << false << QStringList{"K"};
        QTest::newRow("the second takes no keys") << "" << false << false << QStringList{};
        // The second control's L is changed to K while the first gets a new mapping, which leaves
        // two K and no L.
        QTest::newRow("the second has another key") << "L" << true << true << QStringList{"K", "K"};
        QTest::newRow("neither has a key") << "" << true << true << QStringList{"K", "K"};
    }

    void keyboardIsAllOrNothing()
    {
        QFETCH(QString, secondHas);
        QFETCH(bool, secondTakesKeys);
        SceneControl first(&scenes[0]);
        // The list {1} leaves out kind 0, the keyboard, so this control cannot take a key.
        SceneControl second(&scenes[1], secondTakesKeys ? QList<int>{0, 1} : QList<int>{1});
        if (!secondHas.isEmpty())
            mapped(&second, new CTriggerEventKeyboard(secondHas, QPointF(), CTriggerEventKeyboard::KeyPress));
        // Compared when the key is refused: no action may be left behind for the first target,
        // which is looked at before the second one refuses.
        const int actions = manager->targetActions().size();
        manager->startRecording(TriggerEventKeyboard);
        manager->setRecordTargets({QPoint(0, -1), QPoint(1, -1)});

        QTEST(manager->handleKeyInput(QStringLiteral("K"), CTriggerEventKeyboard::KeyPress, QPointF()), "taken");
        QFETCH(bool, taken);
        QCOMPARE(undoStack()->count(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(lastStep()->text(), QStringLiteral("Record Keyboard Event"));
        else
            QCOMPARE(manager->targetActions().size(), actions);
        QStringList keys;
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard))
            keys << keyOf(mapping);
        keys.sort();
        QTEST(keys, "keysAfter");
    }

    // A key pressed while the editor's table has the focus is recorded, and
    // the table does not search its rows for it: the selection, and with
    // it the record target, stays.
    void keysPressedInTheEditorAreRecorded_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");

        // B matches neither "a" nor "c", so a search in the table would find nothing. This is the
        // plain case.
        QTest::newRow("no row begins with it") << int(Qt::Key_B) << "b";
        // Here the usual item view search would jump to the row of "c" and move the record target
        // to the second control.
        QTest::newRow("the other row begins with it") << int(Qt::Key_C) << "c";
    }

    void keysPressedInTheEditorAreRecorded()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        SceneControl first(&scenes[0]);
        SceneControl second(&scenes[1]);
        CTriggerMapping *onA
            = mapped(&first, new CTriggerEventKeyboard(QStringLiteral("a"), QPointF(), CTriggerEventKeyboard::KeyPress));
        CTriggerMapping *onC
            = mapped(&second, new CTriggerEventKeyboard(QStringLiteral("c"), QPointF(), CTriggerEventKeyboard::KeyPress));
        manager->startRecording(TriggerEventKeyboard);
        QDialogMappingEditor *editor = mappingEditorOf(manager);
        // The editor has to be on screen for its table to be given the focus and the key.
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editorRows(editor), (QList<CTriggerMapping *>{onA, onC}));
        selectEditorRows(editor, {0});
        // The first control has a single mapping, so selecting its row gives -1 and not 0 as the
        // second number.
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, -1)});
        QMappingTableWidget *table = editor->table();
        QVERIFY(table);
        table->setFocus();

        // A click is a press and a release. One step is expected below, so the release must not
        // record again.
        QTest::keyClick(table, Qt::Key(key));
        QCOMPARE(keyOf(onA), text);
        // In the row for C both controls end up with "c". The second control is no target here, so
        // the key it has does not stand in the way.
        QCOMPARE(keyOf(onC), QStringLiteral("c"));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(lastStep()->text(), QStringLiteral("Record Keyboard Event"));
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{onA});
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, -1)});
        // The table's own selection is checked besides the manager's, because a search would move
        // the table's first.
        QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(table->selectionModel()->selectedRows().first().row(), 0);
    }

    // Releases and mouse moves come through the same handler as presses. Even with a valid target
    // they must be left to others, which the false result says.
    void onlyKeyPressesAreRecorded()
    {
        SceneControl control(&scenes[0]);
        manager->startRecording(TriggerEventKeyboard);
        manager->selectRecordTarget(0, -1);
        QVERIFY(!manager->handleKeyInput(QStringLiteral("K"), CTriggerEventKeyboard::KeyRelease, QPointF()));
        QVERIFY(!manager->handleKeyInput(QStringLiteral("K"), CTriggerEventKeyboard::MouseMove, QPointF(3, 0)));
        QCOMPARE(undoStack()->count(), 0);
    }

    void twoRecordingsAreTwoSteps()
    {
        SceneControl control(&scenes[0]);
        manager->startRecording(TriggerEventMidi);
        manager->selectRecordTarget(0, -1);
        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        // The new mapping is selected, so it stays the target.
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, -1)});
        // This changes the mapping made above instead of adding one: the list keeps one entry, now
        // controller 7 in place of note 60.
        QVERIFY(manager->handleMidiInput(midi("b00740")));
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(undoStack()->command(0)->text(), QStringLiteral("Record MIDI Event"));
        QCOMPARE(undoStack()->command(1)->text(), QStringLiteral("Record MIDI Event"));
        // An id of -1 tells QUndoStack not to merge a command with the one before, which keeps
        // each recording a step of its own.
        QCOMPARE(undoStack()->command(1)->id(), -1);

        const QList<CTriggerMapping *> listed = manager->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(hexOf(listed.first()), QStringLiteral("b00740"));
        // Undone in reverse: the first undo gives the mapping its note back, the second takes the
        // mapping itself out of the list.
        undoStack()->undo();
        QCOMPARE(hexOf(listed.first()), QStringLiteral("903c7f"));
        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
    }

    void learnedScenePlayNoteUndoesAndRedoes()
    {
        SceneControl control(&scenes[2]);
        manager->startRecording(TriggerEventMidi);
        manager->selectRecordTarget(0, -1);
        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        const QList<CTriggerMapping *> learned = manager->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(learned.size(), 1);
        // The pointer is kept to show below that redo puts back the same object and not a newly
        // made one. The command has to hold it while it is undone.
        CTriggerMapping *mapping = learned.first();
        QCOMPARE(mapping->getAction()->getType(), 107);
        QCOMPARE(manager->selectedMappings(), learned);

        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
        QVERIFY(manager->recordTargets().isEmpty());

        // Redo restores what undo took away in full: the list entry, the selection and, through
        // the selection, the record target.
        undoStack()->redo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{mapping});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{mapping});
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, -1)});
        // The editor lists what the step put back.
        QCOMPARE(editorRows(mappingEditorOf(manager)), QList<CTriggerMapping *>{mapping});
    }

    // Each row names the kind being recorded and the text its step must carry. The test body is
    // the same for all six.
    void everyKindThroughItsHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        QTest::newRow("keyboard") << int(TriggerEventKeyboard) << "Record Keyboard Event";
        QTest::newRow("MIDI") << int(TriggerEventMidi) << "Record MIDI Event";
        QTest::newRow("touch") << int(TriggerEventTouch) << "Record Touch Event";
        QTest::newRow("OSC") << int(TriggerEventOsc) << "Record OSC Event";
        QTest::newRow("DMX") << int(TriggerEventDmx) << "Record DMX Event";
        QTest::newRow("port") << int(TriggerEventPort) << "Record Port Event";
    }

    void everyKindThroughItsHandler()
    {
        QFETCH(int, kind);
        // A push button without state: a touch control mapped to it flashes.
        SceneControl control(&scenes[0], {0, 1, 2, 3, 4, 5}, false);
        TouchControl touch;
        manager->startRecording(kind);
        manager->selectRecordTarget(0, -1);

        // Every input once; only the recorded kind is taken.
        QCOMPARE(manager->handleKeyInput(QStringLiteral("K"), CTriggerEventKeyboard::KeyPress, QPointF()),
                 kind == TriggerEventKeyboard);
        QCOMPARE(manager->handleMidiInput(midi("903c7f")), kind == TriggerEventMidi);
        QCOMPARE(manager->processTouch(&touch, 1.0), kind == TriggerEventTouch);
        QCOMPARE(manager->handleOscInput(osc("/go")), kind == TriggerEventOsc);
        // The DMX and port handlers are slots without a result to compare. The count of one step
        // below shows whether they kept out while another kind was recorded.
        manager->onDmxInMessage(QStringLiteral("Node"), 1, 0, {qMakePair(3, uchar(255))});
        manager->onPortMessage(1, CPortValue(QStringLiteral("Box"), 9, 4, 1));

        QCOMPARE(undoStack()->count(), 1);
        QTEST(lastStep()->text(), "text");
        // The recorded kind has exactly one mapping and the other lists are empty, so no input
        // ended up in the wrong list.
        for (int k = 0; k < QtVexMappingManager::KindCount; ++k)
            QCOMPARE(manager->mappingsOfKind(k).size(), k == kind ? 1 : 0);
        QCOMPARE(touch.flashMode, kind == TriggerEventTouch);
        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(kind).isEmpty());
    }

    void noTargetOrAnotherKindIsNotTaken()
    {
        SceneControl control(&scenes[0]);
        manager->startRecording(TriggerEventMidi);
        // Starting to record does not choose a target, even when there is just one control.
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(!manager->handleMidiInput(midi("903c7f")));
        manager->selectRecordTarget(0, -1);
        // Now there is a target but the input is of the wrong kind. Both conditions have to hold
        // before an input is taken.
        QVERIFY(!manager->handleOscInput(osc("/go")));
        QVERIFY(!manager->handleKeyInput(QStringLiteral("K"), CTriggerEventKeyboard::KeyPress, QPointF()));
        QCOMPARE(undoStack()->count(), 0);
        for (int k = 0; k < QtVexMappingManager::KindCount; ++k)
            QVERIFY(manager->mappingsOfKind(k).isEmpty());
    }

    // A plan or tab rebuilt while recording drops controls from the
    // manager's list: the targets keep naming the controls they were made on.
    void aControlDestroyedWhileRecordingTakesOnlyItsTarget()
    {
        // Held by pointer so that it can be destroyed in the middle of the test. The other two
        // stay until the end.
        auto gone = std::make_unique<SceneControl>(&scenes[0]);
        SceneControl between(&scenes[1]);
        SceneControl stays(&scenes[2]);
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(0, -1), QPoint(2, -1)});
        gone.reset();
        // Of the controls 0, 1 and 2 the first is gone, so the third is now at 1. The target moves
        // with its control and does not slide onto the one that took its old number.
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(1, -1)});

        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        const QList<CTriggerMapping *> added = manager->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first()->getAction()->getTarget().getSceneLive(), &scenes[2]);
    }

    void recordingAfterDeletingAControlsMappingGoesToTheSelectedCell()
    {
        SceneControl control(&scenes[0]);
        CTriggerMapping *first = mapped(&control, new CTriggerEventMidi(midi("903c7f")));
        CTriggerMapping *second = mapped(&control, new CTriggerEventMidi(midi("903d7f")));
        CTriggerMapping *third = mapped(&control, new CTriggerEventMidi(midi("903e7f")));
        manager->startRecording(TriggerEventMidi);
        // The third of three mappings, counted from 0.
        manager->selectRecordTarget(0, 2);
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{third});

        // The deleted mapping stood before the selected one, so the third moves from place 2 to
        // place 1 and the target has to follow. A target left at 2 would name no mapping at all.
        manager->deleteControlMappings(&control, TriggerEventMidi, 0);
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(0, 1)});
        QVERIFY(manager->handleMidiInput(midi("90407f")));
        QCOMPARE(hexOf(third), QStringLiteral("90407f"));
        // The second mapping now sits at place 0 and must not have caught the input.
        QCOMPARE(hexOf(second), QStringLiteral("903d7f"));
        Q_UNUSED(first)
    }

    // A feature control without its channel makes no action.
    void aTargetWithoutActionIsSkipped_data()
    {
        QTest::addColumn<bool>("withGoodTarget");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("mappings");

        // The input counts as taken although no step comes of it.
        QTest::newRow("alone: nothing is pushed") << false << 0 << 0;
        // The refused target leaves no empty child: the step has one child, for the good control.
        // Unlike a key, a MIDI input is not given up for all targets when one fails.
        QTest::newRow("beside a good target: only its step") << true << 1 << 1;
    }

    void aTargetWithoutActionIsSkipped()
    {
        QFETCH(bool, withGoodTarget);
        // Registered first, so it is target 0 and the good control is target 1.
        Control refused(210, CTriggerTarget::fromIndex(-1, CTriggerTarget::Feature));
        SceneControl good(&scenes[0]);
        manager->startRecording(TriggerEventMidi);
        QList<QPoint> targets{QPoint(0, -1)};
        if (withGoodTarget)
            targets.append(QPoint(1, -1));
        manager->setRecordTargets(targets);

        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        QTEST(undoStack()->count(), "steps");
        QTEST(manager->mappingsOfKind(TriggerEventMidi).size(), "mappings");
        if (withGoodTarget)
            QCOMPARE(lastStep()->childCount(), 1);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
ZEN_TEST_MAIN(TestMappingCommandRecorder)
#include "tst_MappingCommandRecorder.moc"

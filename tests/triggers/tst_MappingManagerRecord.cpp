/*
 * Checks the record mode of a mapping manager through its public calls and through the editor
 * dialog it opens. Before each test a fixture builds a new manager, four controls and six MIDI
 * mappings, and the tests then name mappings by their editor row. Choices are driven from both
 * ends: rows picked in the editor must turn into record targets, and record targets must turn into
 * selected mappings and rows. The remaining tests cover stopping, restarting, an undo command's
 * update signal, and who owns the editor.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "../ui/triggers/MappingEditorTestAccess.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

// Record mode as far as the manager goes: start and stop, the editor, the
// overlays, and the record targets kept in step with the editor's selection.

namespace {

// Builds a three-byte note-on for the first MIDI channel at full velocity; midi(60) gives the
// bytes 90 3C 7F. Notes must stay within 0 to 127, as a MIDI data byte has only seven bits.
CMidiMessage midi(int note)
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex("90") + char(note) + char(0x7f)), "Pads");
}

// A Scene Play control that logs what record mode does to its overlay.
class SceneControl : public CTriggerMappingControl
{
public:
    // Kinds run from 0 to 5, and the loop only takes kinds away: passing {0, 1} removes 2 to 5,
    // while the default list removes none.
    explicit SceneControl(CSceneLive *scene, const QList<int> &kinds = {0, 1, 2, 3, 4, 5})
    {
        setActionType(107);
        setActionTarget(CTriggerTarget::fromScene(scene));
        for (int kind = 0; kind < 6; ++kind) {
            if (!kinds.contains(kind))
                removeAcceptedKind(kind);
        }
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
    // Only the last value is kept, so a test sees whether the overlay is on now, not how often it
    // was switched.
    void setOverlayVisible(bool visible) override { overlay = visible; }
    bool overlay = false;
};

} // namespace

class TestMappingManagerRecord : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    // Control i targets scene i by pointer. Declared ahead of the controls, the scenes are
    // destroyed after them.
    CSceneLive scenes[4];
    // Control 0 has one MIDI mapping (a), control 1 three (b0, b1, b2),
    // control 2 none and control 3 two (c0, c1); the MIDI list holds them in
    // that order, so they are the editor's rows 0 to 5.
    std::unique_ptr<SceneControl> controls[4];
    // Pointers in editor row order, refilled by init() for each test. A row number in the test
    // data is an index into this list.
    QList<CTriggerMapping *> rows;

    // Adds a MIDI mapping for the control at the end of the manager's list, so the order of calls
    // decides the editor rows. The tests give each mapping its own note.
    CTriggerMapping *mapped(CTriggerMappingControl *control, int note)
    {
        auto *mapping = new CTriggerMapping(manager->createAction(control), new CTriggerEventMidi(midi(note)));
        manager->addMapping(TriggerEventMidi, mapping);
        return mapping;
    }

private slots:
    // The factory is set through the class, not an instance, so one call serves the managers that
    // init() creates and cleanup() destroys around each test.
    void initTestCase() { QDialogMappingEditor::installFactory(); }
    void cleanupTestCase() { QtVexMappingManager::setEditorFactory(nullptr); }

    // Controls are created in index order, and that index is the x of a record target. Control 2
    // gets kind 0 only, which leaves it without MIDI. A braced list is evaluated left to right, so
    // the mapped() calls run in row order.
    void init()
    {
        manager = QtVexMappingManager::createInstance();
        for (int i = 0; i < 4; ++i)
            controls[i] = std::make_unique<SceneControl>(&scenes[i], i == 2 ? QList<int>{0} : QList<int>{0, 1});
        rows = {mapped(controls[0].get(), 60), mapped(controls[1].get(), 61), mapped(controls[1].get(), 62),
                mapped(controls[1].get(), 63), mapped(controls[3].get(), 64), mapped(controls[3].get(), 65)};
    }
    // Recording stops while the controls still exist, since stopping switches their overlays off.
    // The controls go next, then the manager. A test that destroys the manager itself must put a
    // new one in its place, because this code uses the pointer.
    void cleanup()
    {
        manager->stopRecording();
        for (auto &control : controls)
            control.reset();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // The editor does not exist until the first start. Every overlay comes on, even that of
    // control 2, which accepts no MIDI. A target is set before the stop so that there is something
    // to clear.
    void startShowsAndStopHides()
    {
        QVERIFY(!manager->mappingEditor());
        manager->startRecording(TriggerEventMidi);
        QVERIFY(manager->isRecording());
        QCOMPARE(manager->recordKind(), int(TriggerEventMidi));
        for (auto &control : controls)
            QVERIFY(control->overlay);
        QDialogMappingEditor *editor = mappingEditorOf(manager);
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->kind(), int(TriggerEventMidi));
        QCOMPARE(editor->windowTitle(), QStringLiteral("MIDI MAPPINGS"));
        QCOMPARE(editorRows(editor), rows);
        manager->setRecordTargets({QPoint(1, 2)});

        manager->stopRecording();
        QVERIFY(!manager->isRecording());
        QCOMPARE(manager->recordKind(), int(QtVexMappingManager::NoKind));
        for (auto &control : controls)
            QVERIFY(!control->overlay);
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
        // Hidden, not deleted: the next recording shows the same dialog.
        QCOMPARE(mappingEditorOf(manager), editor);
        QVERIFY(!editor->isVisible());
        // All six mappings were added as MIDI, so the keyboard list is empty.
        manager->startRecording(TriggerEventKeyboard);
        QCOMPARE(mappingEditorOf(manager), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("KEYBOARD MAPPINGS"));
        QVERIFY(editorRows(editor).isEmpty());
    }

    // Target (1, 2) selects one mapping, b2. Restarting with MIDI keeps it, so one stays selected;
    // switching to OSC leaves none.
    void startingAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QPoint>>("targets");
        QTest::addColumn<int>("selected");

        QTest::newRow("the same kind keeps the choice") << int(TriggerEventMidi) << QList<QPoint>{QPoint(1, 2)} << 1;
        QTest::newRow("another kind clears it") << int(TriggerEventOsc) << QList<QPoint>{} << 0;
    }

    void startingAgain()
    {
        QFETCH(int, kind);
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(1, 2)});
        manager->startRecording(kind);
        QVERIFY(manager->isRecording());
        QCOMPARE(manager->recordKind(), kind);
        QTEST(manager->recordTargets(), "targets");
        QTEST(manager->selectedMappings().size(), "selected");
        QCOMPARE(mappingEditorOf(manager)->kind(), kind);
    }

    // A target is a point: x is the control's index, y the position among that control's mappings,
    // or -1 if it has only one. Row 5 is c1 and becomes (3, 1); row 3 is b2 and becomes (1, 2);
    // row 0 is a and becomes (0, -1).
    void targetsFollowTheEditorSelection_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<QList<QPoint>>("targets");

        QTest::newRow("a control's only mapping") << QList<int>{0} << QList<QPoint>{QPoint(0, -1)};
        QTest::newRow("the second of three") << QList<int>{2} << QList<QPoint>{QPoint(1, 1)};
        QTest::newRow("two of one control: the first of them") << QList<int>{3, 1} << QList<QPoint>{QPoint(1, 0)};
        QTest::newRow("three controls, in control order")
            << QList<int>{5, 3, 0} << QList<QPoint>{QPoint(0, -1), QPoint(1, 2), QPoint(3, 1)};
        QTest::newRow("nothing") << QList<int>{} << QList<QPoint>{};
    }

    void targetsFollowTheEditorSelection()
    {
        QFETCH(QList<int>, selection);
        manager->startRecording(TriggerEventMidi);
        QDialogMappingEditor *editor = mappingEditorOf(manager);
        // Something else first, so that every row is a change.
        selectEditorRows(editor, {4});
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(3, 0)});

        selectEditorRows(editor, selection);
        QTEST(manager->recordTargets(), "targets");
        QList<CTriggerMapping *> expected;
        // The manager reports selected mappings in row order, however they were picked. With rows
        // 3 and 1 it reports both b0 and b2, although the control gets a single target.
        std::sort(selection.begin(), selection.end());
        for (int row : qAsConst(selection))
            expected << rows.at(row);
        QCOMPARE(manager->selectedMappings(), expected);
    }

    // The targets are set against control order on purpose. Had the manager worked them out again
    // from the unchanged selection, (0, -1) would have come first, so the kept order proves it
    // left them alone.
    void theSameSelectionChangesNothing()
    {
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(1, 2), QPoint(0, -1)});
        QList<CTriggerMapping *> same = {rows.at(3), rows.at(0)};
        QCOMPARE(manager->selectedMappings(), same);
        manager->onSelectionChanged(same);
        QCOMPARE(manager->recordTargets(), (QList<QPoint>{QPoint(1, 2), QPoint(0, -1)}));
        // The same mappings in another order are a new selection.
        QList<CTriggerMapping *> reordered = {rows.at(0), rows.at(3)};
        manager->onSelectionChanged(reordered);
        QCOMPARE(manager->recordTargets(), (QList<QPoint>{QPoint(0, -1), QPoint(1, 2)}));
    }

    // Control 1 has positions 0 to 2, so both -1 and 7 fall back to b0, row 1. Targets (3, 1) and
    // (1, 2) give rows 5 and 3, in that order.
    void targetsSelectTheirMappings_data()
    {
        QTest::addColumn<QList<QPoint>>("targets");
        QTest::addColumn<QList<int>>("selected");

        QTest::newRow("-1 is the first") << QList<QPoint>{QPoint(1, -1)} << QList<int>{1};
        QTest::newRow("past the end is the first") << QList<QPoint>{QPoint(1, 7)} << QList<int>{1};
        QTest::newRow("in target order") << QList<QPoint>{QPoint(3, 1), QPoint(1, 2)} << QList<int>{5, 3};
        QTest::newRow("once each") << QList<QPoint>{QPoint(1, 1), QPoint(1, 1)} << QList<int>{2};
        QTest::newRow("a control without mappings") << QList<QPoint>{QPoint(2, -1)} << QList<int>{};
        QTest::newRow("a control that is not there") << QList<QPoint>{QPoint(4, -1)} << QList<int>{};
    }

    void targetsSelectTheirMappings()
    {
        QFETCH(QList<QPoint>, targets);
        QFETCH(QList<int>, selected);
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets(targets);
        // Targets are stored as given, including duplicates and controls that do not exist; only
        // the selection drops those.
        QCOMPARE(manager->recordTargets(), targets);
        QList<CTriggerMapping *> expected;
        for (int row : qAsConst(selected))
            expected << rows.at(row);
        QCOMPARE(manager->selectedMappings(), expected);
        // The editor shows the same choice once it rebuilds.
        manager->refreshEditor();
        // The editor's rows are compared in ascending order, so an expected {5, 3} becomes {3, 5}.
        std::sort(selected.begin(), selected.end());
        QCOMPARE(selectedEditorRows(mappingEditorOf(manager)), selected);
    }

    void selectRecordTarget()
    {
        manager->startRecording(TriggerEventMidi);
        manager->selectRecordTarget(1, 2);
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(1, 2)});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{rows.at(3)});
        // Control 2 takes no MIDI, control 9 does not exist: nothing changes.
        manager->selectRecordTarget(2, -1);
        manager->selectRecordTarget(9, -1);
        QCOMPARE(manager->recordTargets(), QList<QPoint>{QPoint(1, 2)});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{rows.at(3)});
        // A control index of -1 clears the choice, unlike an index that matches no control.
        manager->selectRecordTarget(-1, 0);
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
    }

    void aCommandsUpdateReachesTheManager()
    {
        QStringList warnings;
        // A message handler is a plain function pointer, so the lambda cannot capture; it reaches
        // the local list through this static pointer, which is set again on each run.
        static QStringList *sink = nullptr;
        sink = &warnings;
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(0, -1)});
        // The commands connect by name: a missing slot is only a warning.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &, const QString &message) {
                if (type != QtDebugMsg)
                    sink->append(message);
            });
        // Only the constructor runs under the handler, as that is where the connections are made.
        // The old handler returns before the check, because a failing QVERIFY2 leaves the function
        // at once.
        auto command = std::make_unique<QVexUndoCommand>(manager);
        qInstallMessageHandler(previous);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

        // The selected mapping left the list: targets and selection follow,
        // and the editor no longer lists it.
        manager->removeMapping(TriggerEventMidi, rows.at(0));
        // Emitting the signal by hand stands in for running the command, so only the connection
        // and the manager's reaction are tested.
        emit command->updateView();
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(manager->selectedMappings().isEmpty());
        QCOMPARE(editorRows(mappingEditorOf(manager)), rows.mid(1));
        // The mapping is out of the manager's list, so the test frees it, after the last check
        // that uses the manager's state.
        delete rows.at(0);
    }

    // Escape goes to the dialog itself and stopRecording() is not called here, so the stop has to
    // come from the editor closing.
    void closingTheEditorStopsRecording()
    {
        manager->startRecording(TriggerEventMidi);
        manager->setRecordTargets({QPoint(1, 0)});
        QTest::keyClick(qobject_cast<QWidget *>(manager->mappingEditor()), Qt::Key_Escape);
        QVERIFY(!manager->isRecording());
        QCOMPARE(manager->recordKind(), int(QtVexMappingManager::NoKind));
        QVERIFY(manager->recordTargets().isEmpty());
        QVERIFY(!controls[0]->overlay);
    }

    // The editor is the main window's child, so the window deletes it and
    // the manager does not; the window takes the keyboard back from whatever
    // had it when recording stops.
    void theMainWindowOwnsTheEditorAndTakesTheKeysBack()
    {
        QPointer<QDialogMappingEditor> editor;
        {
            // The inner block sets the window's lifetime: leaving it destroys the window and its
            // children, which the QPointer then shows by turning null.
            QWidget window;
            window.setFocusPolicy(Qt::StrongFocus);
            auto *field = new QLineEdit(&window);
            window.show();
            // The window is set before recording starts, as the first start creates the editor and
            // gives it its parent.
            manager->setMainWindow(&window);
            manager->startRecording(TriggerEventMidi);
            editor = mappingEditorOf(manager);
            QVERIFY(editor);
            QCOMPARE(editor->parent(), static_cast<QObject *>(&window));
            // Closed first, so that its own hiding moves no focus.
            editor->hide();
            field->setFocus();
            // focusWidget() returns the child that last asked for focus, even while the window is
            // not active, so the check does not depend on the desktop.
            QCOMPARE(window.focusWidget(), static_cast<QWidget *>(field));
            manager->stopRecording();
            QCOMPARE(window.focusWidget(), &window);
            // The manager going first leaves the window's editor alone.
            QtVexMappingManager::destroyInstance();
            QVERIFY(editor);
            // cleanup() still calls the manager, so the member must point to a live one again.
            manager = QtVexMappingManager::createInstance();
        }
        QVERIFY(!editor);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class definition.
ZEN_TEST_MAIN(TestMappingManagerRecord)
#include "tst_MappingManagerRecord.moc"

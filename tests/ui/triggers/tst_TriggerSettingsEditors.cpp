/*
 * Exercises the settings editors of the DMX, keyboard, MIDI, OSC, port and touch mapping kinds and
 * checks what they show, what they write and what reaches the undo stack. Builder helpers create a
 * mapping on a control of its own and register it with the shared manager, bypassing the undo
 * stack, so a test starts from zero commands. The editors are then driven in one of two ways:
 * created directly on a bare parent and filled with setMappings, or reached through the manager's
 * recording dialog by selecting rows, where the form follows each command. Data-driven tests
 * compare row labels and visible check boxes, while the others act on the widgets and read the
 * mappings back. Project, manager and controls are rebuilt around each test, in an order that init
 * and cleanup keep.
 */
#include <QtTest>

#include "../../io/FakeMidiBackend.h"
#include "CDevice.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CZentrova5Project.h"
#include "MappingEditorTestAccess.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QVexFloatEdit.h"
#include "QVexSlider.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QWidgetDmxTriggering.h"
#include "QWidgetKeyTriggering.h"
#include "QWidgetMidiTriggering.h"
#include "QWidgetOSCTriggering.h"
#include "QWidgetPortTriggering.h"
#include "QWidgetTouchTriggering.h"
#include "../../undo/triggers/TriggerUndoTestSupport.h"
#include "CZentrovaTouchPage.h"
#include "QOscValue.h"
#include "TouchCommands.h"
#include "TriggerSettingsForm.h"
#include "ZenTestMain.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QUndoStack>

#include <memory>

// The settings editors of every kind: the rows each mapping shows, and
// every change checked on the mappings and the undo stack.

namespace {

// Typed into the field as a person types, then Return.
void typeInto(QVexFloatEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting the old text first makes the typed characters replace it; otherwise "5" would be
    // inserted into the number already on show.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Codes of the catalogue by what they are: analog with target modes, on/off
// with a feedback state and target modes, analog without target modes, and
// neither analog nor with a state.
enum { SceneDimmer = 100, ScenePlay = 107, MasterSpeed = 50, MasterShowStop = 57 };

// Uses isVisibleTo instead of isVisible, because the row tests do not show the parent window and
// isVisible would then be false for each box. The texts come out in the order of the list passed
// in, not in layout order, so an expected "boxes" column has to follow that list.
QStringList visibleBoxes(const QWidget *editor, const QList<QCheckBox *> &boxes)
{
    QStringList shown;
    for (QCheckBox *box : boxes) {
        if (box->isVisibleTo(editor))
            shown << box->text();
    }
    return shown;
}

// A mappable control of one action code on its own scene: the manager's
// selection follows the controls' mappings after every command.
class CodeControl : public CTriggerMappingControl
{
public:
    // A code of the Global category is left without a target; any other code acts on the scene
    // passed in, which has to outlive the control.
    CodeControl(int code, CSceneLive *scene)
    {
        setActionType(code);
        if (actionTypeCategory(code) != CTriggerTarget::Global)
            setActionTarget(CTriggerTarget::fromScene(scene));
    }
    // The control ignores values and reports 0, since these tests look at the stored settings and
    // not at what a trigger does to its control.
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// Lists the commands oldest first. QUndoStack's count() also covers commands that were undone but
// not yet replaced, so the tests compare these texts before they call undo().
QStringList undoTexts()
{
    QStringList texts;
    for (int i = 0; i < undoStack()->count(); ++i)
        texts << undoStack()->text(i);
    return texts;
}

// The device has no owner here; callers pass it straight to the project's device list. The active
// flag matters to the input combos: the tests expect an inactive device to be missing from them.
CDevice *device(const QString &name, const QString &serial, bool active)
{
    auto *made = new CDevice(name, CDevice::OtherDevice);
    made->setSerial(serial);
    made->setActive(active);
    return made;
}

} // namespace

// The fixture behind the test slots. The scenes live as long as the test object, while the
// project, the manager and the controls belong to a single test run or data row.
class TestTriggerSettingsEditors : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    // Created before the manager and deleted after it, so it is there for the whole life of the
    // manager.
    CZentrova5Project *project = nullptr;
    // Handed out in turn by action(), so up to eight controls of one test sit on different scenes
    // even when they share an action code.
    CSceneLive scenes[8];
    // Owns the controls behind the actions. Holding them by pointer keeps their addresses stable
    // when the vector grows, which matters because createAction() is given the raw pointer.
    std::vector<std::unique_ptr<CodeControl>> controls;

    // Each on a control of its own.
    CTriggerAction *action(int code)
    {
        // The size is read before the new control is added: the first control gets scene 0, the
        // eighth scene 7 and the ninth scene 0 again. Cleanup empties the vector, so the count
        // restarts for each test.
        const int scene = int(controls.size()) % 8;
        controls.push_back(std::make_unique<CodeControl>(code, &scenes[scene]));
        return manager->createAction(controls.back().get());
    }

    // The default key names no particular device. Mappings are added in call order, and the tests
    // use that order when they select editor rows by index.
    CTriggerMapping *dmxMapping(int code, int cMode, int sMode, const CDmxTriggerKey &key = CDmxTriggerKey())
    {
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventDMX(key));
        // The modes are written straight into the settings before the mapping is registered, so
        // building a mapping leaves no undo command and the later counts cover the editor's work
        // only.
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventDmx, mapping);
        return mapping;
    }

    // Tests with two keyboard mappings pass a different key for the second one, to show that a
    // common edit does not copy one mapping's key onto the other.
    CTriggerMapping *keyMapping(int code, int cMode, int sMode, const QString &key = QStringLiteral("k"))
    {
        auto *mapping = new CTriggerMapping(action(code),
                                            new CTriggerEventKeyboard(key, QPointF(), CTriggerEventKeyboard::KeyPress));
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventKeyboard, mapping);
        return mapping;
    }

    // A MIDI mapping of the bytes from the controller "Pads", which is not
    // connected; the feedback messages as given.
    CTriggerMapping *midiMapping(int code, const char *hex, int cMode, int sMode,
                                 const QList<QByteArray> &feedback = {})
    {
        // The hex text holds the raw message: "903c7f" is note on for channel 1, note 60, velocity
        // 127, and "b0077f" is controller 7 with value 127 on channel 1.
        const CMidiMessage key(CMidiMessageData(QByteArray::fromHex(hex)), QStringLiteral("Pads"));
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventMidi(key));
        // The cast is unchecked and relies on a mapping built around a MIDI event carrying MIDI
        // settings.
        auto *settings = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        settings->cMode = cMode;
        settings->sMode = sMode;
        // Emptied first so that the list holds just the messages given, one per control state in
        // order; a test can then leave out the later states on purpose.
        settings->feedbackMessages.clear();
        for (const QByteArray &bytes : feedback)
            settings->feedbackMessages << CMidiMessage(CMidiMessageData(QByteArray::fromHex(bytes)), key.name);
        manager->addMapping(TriggerEventMidi, mapping);
        return mapping;
    }

    // Returns a copy of the current key. An event of another kind gives an empty message instead
    // of a null dereference, so the comparison in the test reports the problem.
    static CMidiMessage midiKeyOf(const CTriggerMapping *mapping)
    {
        const auto *event = dynamic_cast<const CTriggerEventMidi *>(mapping->getEvent());
        return event ? event->key() : CMidiMessage();
    }

    // One text per feedback message, in state order, as the hex bytes, a space and the device
    // name, such as "913c00 Pads". The name is included so that a change of the device would show
    // up as well. The mapping must be a MIDI one, as the cast is unchecked.
    static QStringList feedbackOf(const CTriggerMapping *mapping)
    {
        QStringList hex;
        for (const CMidiMessage &message : static_cast<const CTriggerSettingsMIDI *>(mapping->getSettings())->feedbackMessages)
            hex << QString::fromLatin1(message.bytes().toHex()) + QLatin1Char(' ') + message.name;
        return hex;
    }

    // Modes left out mean 0 for both, that is Button with Toggle.
    CTriggerMapping *oscMapping(int code, const QOscMessage &key, int cMode = 0, int sMode = 0)
    {
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventOSC(key));
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventOsc, mapping);
        return mapping;
    }

    // The control mode starts at 0 for port mappings; the test that needs another value sets it
    // afterwards to see the editor put 0 back.
    CTriggerMapping *portMapping(int code, const CPortTriggerKey &key, int sMode = 0)
    {
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventPort(key));
        mapping->getSettings()->cMode = 0;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventPort, mapping);
        return mapping;
    }

    // The event is built from the control itself, and its key is the control's uuid. The control
    // has to exist at this point, though a later test frees it while the mapping remains.
    CTriggerMapping *touchMapping(int code, CTriggerTouchControl *control, int cMode = 0, int sMode = 0)
    {
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventTouch(control, 0.0));
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventTouch, mapping);
        return mapping;
    }

    // Filled twice, the rows and boxes of the test's row: the second
    // rebuild leaves nothing of the first behind.
    template<typename Editor>
    static void compareRowsTwice(Editor &editor, QList<CTriggerMapping *> &mappings)
    {
        // Works only inside a data-driven test whose table has "rows" and "boxes" columns, because
        // QTEST takes the expected value from the current data row. A failed check returns from
        // this helper alone, so the caller has to ask currentTestFailed() before going on.
        TriggerSettingsForm *form = editor.form();
        const QList<QCheckBox *> boxes{form->flashCheck, form->invertCheck, form->loopCheck};
        for (int round = 0; round < 2; ++round) {
            editor.setMappings(mappings);
            QTEST(form->rowLabels(), "rows");
            QTEST(visibleBoxes(&editor, boxes), "boxes");
        }
    }

    static CPortTriggerKey portKeyOf(const CTriggerMapping *mapping)
    {
        const auto *event = dynamic_cast<const CTriggerEventPort *>(mapping->getEvent());
        return event ? event->key() : CPortTriggerKey();
    }

    // Asks the mapping for its event on each call, so a check made after a command sees the key
    // now in force even if the command put a new event in place.
    static CDmxTriggerKey dmxKeyOf(const CTriggerMapping *mapping)
    {
        const auto *event = dynamic_cast<const CTriggerEventDMX *>(mapping->getEvent());
        return event ? event->key() : CDmxTriggerKey();
    }

    // The editor of the kind as the mapping editor shows it, with the rows
    // selected as the user selects them.
    template<typename Editor>
    Editor *editorFor(int kind, const QList<int> &rows)
    {
        // Recording for the kind comes first, as the dialog is looked up from the manager right
        // after it. Without a dialog the result is null, which the callers check before using the
        // editor.
        manager->startRecording(kind);
        QDialogMappingEditor *dialog = mappingEditorOf(manager);
        if (!dialog)
            return nullptr;
        selectEditorRows(dialog, rows);
        // The cast is unchecked: the Editor type given by the caller has to be the widget class
        // that belongs to the kind.
        return static_cast<Editor *>(dialog->settingsWidget(kind));
    }

private slots:
    // Done once for the class and before any manager exists, so that each manager created in
    // init() can open the real mapping editor dialog.
    void initTestCase() { QDialogMappingEditor::installFactory(); }
    // The factory is static and would outlive this test object, so it is taken out again at the
    // end.
    void cleanupTestCase() { QtVexMappingManager::setEditorFactory(nullptr); }

    // Qt Test runs this before each test slot and before each data row, so rows of one table do
    // not see each other's mappings.
    void init()
    {
        project = new CZentrova5Project(false);
        manager = QtVexMappingManager::createInstance();
        // The undo stack is shared by the whole program. The tests compare absolute counts and
        // full lists of texts, so it has to start empty.
        undoStack()->clear();
    }
    // Also runs after a failed check. The order goes from users to used: recording ends while the
    // manager exists, the commands go while the mappings they changed are still there, then the
    // controls, the manager and at last the project.
    void cleanup()
    {
        manager->stopRecording();
        undoStack()->clear();
        controls.clear();
        QtVexMappingManager::destroyInstance();
        // Drops the devices a test may have scanned in, so the next one starts without connected
        // MIDI devices.
        CMidiManager::deleteInstance();
        delete project;
        project = nullptr;
    }

    // "rows" lists the form's labels from top to bottom, where an empty string is a row without a
    // label. "boxes" lists the check boxes to be seen, which may be none even when there is an
    // unlabelled row.
    void dmxRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");

        // The labels that open the form for a code with target modes. Codes without them start at
        // "Input" and spell their rows out.
        const QStringList key{"Target", "Input", "Universe", "Channel"};
        QTest::newRow("analog, Absolute") << int(SceneDimmer) << 1 << 0
                                          << key + QStringList{"Mode", "Range", ""} << QStringList{"Invert"};
        // Incremental swaps the range for a step size and adds Loop beside Invert, since only a
        // value moved in steps can run past its end.
        QTest::newRow("analog, Incremental") << int(SceneDimmer) << 2 << 0
                                             << key + QStringList{"Mode", "Increment", ""}
                                             << QStringList{"Invert", "Loop"};
        // DMX shows no Flash box for Toggle, whereas the keyboard form does for the same modes.
        QTest::newRow("analog, Button, Toggle") << int(SceneDimmer) << 0 << 0
                                                << key + QStringList{"Mode", "Button Mode", "", "Range"}
                                                << QStringList{};
        QTest::newRow("analog, Button, Value") << int(SceneDimmer) << 0 << 1
                                               << key + QStringList{"Mode", "Button Mode", "", "Value"}
                                               << QStringList{};
        // Control mode 3 is not one that DMX lays out, so the form stops after the Mode row
        // instead of showing fields for another mode.
        QTest::newRow("analog, another mode") << int(SceneDimmer) << 3 << 0 << key + QStringList{"Mode"}
                                              << QStringList{};
        QTest::newRow("analog without target modes")
            << int(MasterSpeed) << 1 << 0 << QStringList{"Input", "Universe", "Channel", "Mode", "Range", ""}
            << QStringList{"Invert"};
        // An on/off code has no Mode row for DMX; it goes straight to the button mode.
        QTest::newRow("on/off, Toggle") << int(ScenePlay) << 0 << 0 << key + QStringList{"Button Mode", ""}
                                        << QStringList{};
        // For on/off codes the Value row stands before the unlabelled one, while for analog codes
        // it comes after it.
        QTest::newRow("on/off, Value") << int(ScenePlay) << 0 << 1
                                       << key + QStringList{"Button Mode", "Value", ""} << QStringList{};
        QTest::newRow("neither") << int(MasterShowStop) << 0 << 0 << QStringList{"Input", "Universe", "Channel"}
                                 << QStringList{};
    }

    void dmxRows()
    {
        QFETCH(int, code);
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        QList<CTriggerMapping *> mappings{dmxMapping(code, cMode, sMode)};
        // The parent is declared before the editor so that the editor is destroyed first and
        // detaches itself. In the other order the parent's destructor would try to delete a child
        // that lives on the stack.
        QWidget parent;
        QWidgetDmxTriggering editor(&parent);
        QCOMPARE(editor.objectName(), QStringLiteral("QWidgetDmxTriggering"));
        TriggerSettingsForm *form = editor.form();
        const QList<QCheckBox *> boxes{form->flashCheck, form->invertCheck, form->loopCheck};
        // Twice: the second rebuild leaves nothing of the first behind.
        for (int round = 0; round < 2; ++round) {
            editor.setMappings(mappings);
            QTEST(form->rowLabels(), "rows");
            QTEST(visibleBoxes(&editor, boxes), "boxes");
            const QStringList labels = form->rowLabels();
            // Each labelled row has exactly one QLabel and an unlabelled row has none. For the
            // Absolute row that is seven rows with one empty label, hence six labels; a label left
            // over from the first filling would raise the number.
            QCOMPARE(editor.findChildren<QLabel *>().size(), labels.size() - labels.count(QString()));
        }
        // Filling the combos and sliders changes their values, and this makes sure such changes
        // are not taken for edits by the user.
        QCOMPARE(undoStack()->count(), 0);
    }

    void keyboardRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        // The index expected in the mode combo, which is not the stored mode number here. The
        // keyboard combo has no Absolute entry, so Incremental, stored as 2, sits at index 1, and
        // a stored Absolute has no index and gives -1.
        QTest::addColumn<int>("mode");

        QTest::newRow("analog, Button, Toggle")
            << int(SceneDimmer) << 0 << 0 << QStringList{"Target", "Mode", "Button Mode", "", "Range"}
            << QStringList{"Flash"} << 0;
        QTest::newRow("analog, Button, Value")
            << int(SceneDimmer) << 0 << 1 << QStringList{"Target", "Mode", "Button Mode", "", "Value"}
            << QStringList{} << 0;
        // Mouse is stored as control mode 3 with button mode 2, yet the mode combo still shows
        // Button at index 0. The two axis boxes appear only in this case.
        QTest::newRow("analog, Mouse") << int(SceneDimmer) << 3 << 2
                                       << QStringList{"Target", "Mode", "Button Mode", "", "Range"}
                                       << QStringList{"Invert", "Horizontal", "Vertical"} << 0;
        QTest::newRow("analog, Incremental") << int(SceneDimmer) << 2 << 0
                                             << QStringList{"Target", "Mode", "Increment", ""}
                                             << QStringList{"Invert", "Loop"} << 1;
        QTest::newRow("a stored Absolute: no mode chosen")
            << int(SceneDimmer) << 1 << 0 << QStringList{"Target", "Mode", ""} << QStringList{"Invert"} << -1;
        QTest::newRow("on/off, Toggle") << int(ScenePlay) << 0 << 0 << QStringList{"Target", "Button Mode", ""}
                                        << QStringList{"Flash"} << 0;
        QTest::newRow("on/off, Value") << int(ScenePlay) << 0 << 1
                                       << QStringList{"Target", "Button Mode", "Value", ""} << QStringList{} << 0;
        // A code that is neither analog nor has a state leaves nothing to set for a key, so the
        // form is empty.
        QTest::newRow("neither") << int(MasterShowStop) << 0 << 0 << QStringList{} << QStringList{} << 0;
    }

    void keyboardRows()
    {
        QFETCH(int, code);
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        QList<CTriggerMapping *> mappings{keyMapping(code, cMode, sMode)};
        QWidget parent;
        QWidgetKeyTriggering editor(&parent);
        TriggerSettingsForm *form = editor.form();
        // The last two boxes belong to the keyboard editor alone, which is why this test keeps its
        // own loop and list.
        const QList<QCheckBox *> boxes{form->flashCheck, form->invertCheck, form->loopCheck, editor.horizontalCheck(),
                                       editor.verticalCheck()};
        for (int round = 0; round < 2; ++round) {
            editor.setMappings(mappings);
            QTEST(form->rowLabels(), "rows");
            QTEST(visibleBoxes(&editor, boxes), "boxes");
        }
        // Compared even for rows where the combo is not on show, so the on/off and "neither" rows
        // expect its index to rest at 0.
        QTEST(form->modeCombo->currentIndex(), "mode");
        // Analog codes offer Toggle, Value and Mouse; other codes have no use for mouse movement
        // and keep the first two.
        const int buttonModes = actionTypeIsAnalog(code) ? 3 : 2;
        QCOMPARE(form->buttonModeCombo->count(), buttonModes);
        QCOMPARE(undoStack()->count(), 0);
    }

    void threeMappingsShowTheLastAndChangeInOneStep()
    {
        for (int i = 0; i < 3; ++i) {
            CTriggerMapping *mapping = dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
            // Gives the three mappings the ranges 0.0 to 0.5, 0.1 to 0.6 and 0.2 to 0.7, so each
            // number tells which mapping it came from.
            mapping->getSettings()->minValue = 0.1f * float(i);
            mapping->getSettings()->maxValue = 0.5f + 0.1f * float(i);
        }
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1, 2});
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->editedMappings().size(), 3);
        QFxLimitsSlider *range = editor->form()->rangeSlider;
        QVERIFY(range->isVisible());
        // The numbers of the last mapping, 0.2 and 0.7. The casts bring both sides to float,
        // because QCOMPARE needs equal types and compares floats with a tolerance.
        QCOMPARE(float(range->minValue()), 0.2f);
        QCOMPARE(float(range->maxValue()), 0.7f);

        range->setMaxValue(0.9, true);
        range->setMinValue(0.3, true);
        // Sent by hand once both ends are set, as at the end of a drag, so that the two new ends
        // for three mappings are expected in a single command.
        emit range->valueHasChanged();
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx)) {
            QCOMPARE(mapping->getSettings()->minValue, 0.3f);
            QCOMPARE(mapping->getSettings()->maxValue, 0.9f);
        }
        // The form was rebuilt from the mappings in the same call.
        QCOMPARE(editor->editedMappings().size(), 3);
        QCOMPARE(float(editor->form()->rangeSlider->minValue()), 0.3f);
        // One undo gives each mapping its own old range back, not the range that was on show: the
        // middle one returns to 0.5 + 0.1 = 0.6.
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(1)->getSettings()->maxValue, 0.6f);
    }

    // An analog and an on/off action share no layout. Both stay in the edited list, but the form
    // has no row, so nothing can be changed by accident for only one of them.
    void mixedSelectionShowsNoRows()
    {
        dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
        dmxMapping(ScenePlay, ControlModeButton, 0);
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1});
        QVERIFY(editor);
        QCOMPARE(editor->editedMappings().size(), 2);
        QCOMPARE(editor->form()->formLayout->rowCount(), 0);
    }

    // The state and target combos should behave alike in both editors, so one test body runs for
    // both kinds.
    void commonReactions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("DMX") << int(TriggerEventDmx);
        QTest::newRow("keyboard") << int(TriggerEventKeyboard);
    }

    void commonReactions()
    {
        QFETCH(int, kind);
        const bool dmx = kind == TriggerEventDmx;
        for (int i = 0; i < 2; ++i) {
            CTriggerMapping *mapping = dmx ? dmxMapping(ScenePlay, ControlModeButton, ButtonModeValue)
                                           : keyMapping(ScenePlay, ControlModeButton, ButtonModeValue);
            // With the value at 0, choosing index 1 below is a real change. A QComboBox emits no
            // index change when the chosen index is already the current one, and no command would
            // follow.
            mapping->getSettings()->maxValue = 0.0f;
        }
        // The cast gives both branches of the conditional a common type, since the two editor
        // classes are unrelated pointers to the compiler.
        QWidget *editor = dmx ? static_cast<QWidget *>(editorFor<QWidgetDmxTriggering>(kind, {0, 1}))
                              : editorFor<QWidgetKeyTriggering>(kind, {0, 1});
        QVERIFY(editor);
        // Asks the editor for its form at each use. The downcast is valid because the same flag
        // chose the editor class above.
        auto formOf = [&]() {
            return dmx ? static_cast<QWidgetDmxTriggering *>(editor)->form()
                       : static_cast<QWidgetKeyTriggering *>(editor)->form();
        };
        QVERIFY(formOf()->stateCombo->isVisible());
        formOf()->stateCombo->setCurrentIndex(1);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(kind)) {
            // The chosen state of an on/off action is stored as a range with both ends equal, here
            // 1.0 for the second entry.
            QCOMPARE(mapping->getSettings()->minValue, 1.0f);
            QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
        }
        QCOMPARE(formOf()->stateCombo->currentIndex(), 1);
        // The index of the target combo is the stored target mode, so the third entry gives 2 in
        // both mappings.
        formOf()->targetCombo->setCurrentIndex(2);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(kind))
            QCOMPARE(mapping->getSettings()->tMode, 2);
        // Two choices give two commands although each changed two mappings. The extra parentheses
        // keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(undoTexts(), (QStringList{"Modify Mapping(s)", "Modify Mapping(s)"}));

    }

    void dmxInputs()
    {
        // Of the three devices only the two active ones may turn up in the input combo.
        project->devices().insertDevice(device(QStringLiteral("A"), QStringLiteral("100"), true));
        project->devices().insertDevice(device(QStringLiteral("Off"), QStringLiteral("150"), false));
        project->devices().insertDevice(device(QStringLiteral("B"), QStringLiteral("205"), true));
        // A key for a device that the project does not hold, so the combo has to offer an entry
        // that no project device backs.
        CDmxTriggerKey gone;
        gone.deviceSerial = 300;
        gone.deviceLabel = QStringLiteral("C 300");
        QList<CTriggerMapping *> mappings{dmxMapping(ScenePlay, 0, 0, gone)};
        QWidget parent;
        QWidgetDmxTriggering editor(&parent);
        editor.setMappings(mappings);
        QCustomComboBox *input = editor.inputCombo();
        QStringList items;
        for (int i = 0; i < input->count(); ++i)
            items << input->itemText(i);
        // "Any device" comes first, then the active devices as name and serial, and last the
        // missing device, marked with a star.
        QCOMPARE(items, (QStringList{"Any device", "A 100", "B 205", "*C 300"}));
        QCOMPARE(input->currentText(), QStringLiteral("*C 300"));

        // Shown on its own, nothing refills the form between the choices.
        input->setCurrentIndex(2);
        // Choosing a device stores both its text and its serial, turned from the text "205" into
        // the number 205.
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("B 205"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 205u);
        input->setCurrentIndex(3);
        // The star is only for display: the label goes back into the key without it, together with
        // the old serial.
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("C 300"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 300u);
        input->setCurrentIndex(0);
        // The entry reads "Any device", but the key stores "Any" and serial 0.
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("Any"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 0u);
        // Once the key names no missing device, refilling drops the starred entry, so the combo
        // goes from four entries to three.
        editor.setMappings(mappings);
        QCOMPARE(input->count(), 3);
        QCOMPARE(input->currentIndex(), 0);

        // The combos count from 1 and the key from 0: "3" is stored as universe 2 and "10" as
        // channel 9.
        editor.universeCombo()->setCurrentIndex(editor.universeCombo()->findText(QStringLiteral("3")));
        editor.channelCombo()->setCurrentIndex(editor.channelCombo()->findText(QStringLiteral("10")));
        QCOMPARE(dmxKeyOf(mappings[0]).universe, 2);
        QCOMPARE(dmxKeyOf(mappings[0]).channel, 9);
        // Three choices of device, one of universe and one of channel, each a command of its own.
        QCOMPARE(undoStack()->count(), 5);
        undoStack()->undo();
        QCOMPARE(dmxKeyOf(mappings[0]).channel, 0);
    }

    void dmxModeResetsTheRange()
    {
        for (int i = 0; i < 2; ++i) {
            CTriggerMapping *mapping = dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
            // Start values that differ from the ones a change of mode writes, so that a missing
            // reset would be noticed.
            mapping->getSettings()->minValue = 0.2f;
            mapping->getSettings()->maxValue = 0.6f;
            mapping->getSettings()->increment = 0.3f;
        }
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1});
        QVERIFY(editor);
        QVERIFY(!editor->form()->loopCheck->isVisible());
        // In the DMX combo the index and the mode number agree, so the enum value can be used as
        // the index.
        editor->form()->modeCombo->setCurrentIndex(ControlModeIncremental);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx)) {
            QCOMPARE(mapping->getSettings()->cMode, int(ControlModeIncremental));
            // The range opens to 0 to 1 and the step goes to 0.001, because numbers set for the
            // old mode have no meaning in the new one.
            QCOMPARE(mapping->getSettings()->minValue, 0.0f);
            QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
            QCOMPARE(mapping->getSettings()->increment, 0.001f);
        }
        QVERIFY(editor->form()->loopCheck->isVisible());
        QVERIFY(editor->form()->incrementEdit->isVisible());
        // The field shows percent while the settings hold a fraction, so typing 5 stores 0.05.
        typeInto(editor->form()->incrementEdit, QStringLiteral("5"));
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx))
            QCOMPARE(mapping->getSettings()->increment, 0.05f);
        editor->form()->modeCombo->setCurrentIndex(ControlModeButton);
        editor->form()->buttonModeCombo->setCurrentIndex(1);
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(0)->getSettings()->cMode, int(ControlModeButton));
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(0)->getSettings()->sMode, 1);
        QVERIFY(editor->form()->valueSlider->isVisible());
        // Four edits by the user: to Incremental, the typed step, to Button and to Value.
        // Resetting the range belongs to the command of the mode change and adds none.
        QCOMPARE(undoStack()->count(), 4);
    }

    void keyboardMouseAndAxis()
    {
        keyMapping(SceneDimmer, ControlModeButton, ButtonModeToggle);
        keyMapping(SceneDimmer, ControlModeButton, ButtonModeToggle, QStringLiteral("j"));
        auto *editor = editorFor<QWidgetKeyTriggering>(TriggerEventKeyboard, {0, 1});
        QVERIFY(editor);
        // Mouse is an entry of the button mode combo, but choosing it writes both modes: the
        // button mode to Mouse and the control mode to 3. The mode combo keeps reading "Button",
        // as the user did not leave it.
        editor->form()->buttonModeCombo->setCurrentIndex(2);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            QCOMPARE(mapping->getSettings()->sMode, int(ButtonModeMouse));
            QCOMPARE(mapping->getSettings()->cMode, 3);
        }
        QCOMPARE(editor->form()->modeCombo->currentText(), QStringLiteral("Button"));
        QVERIFY(editor->verticalCheck()->isVisible());
        // Horizontal is the axis in use until the user picks another.
        QVERIFY(editor->horizontalCheck()->isChecked());

        // The two axes exclude each other: ticking Vertical turns useX off in both mappings, and
        // the Horizontal box follows.
        editor->verticalCheck()->setChecked(true);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            const auto *settings = static_cast<const CTriggerSettingsKeyboard *>(mapping->getSettings());
            QVERIFY(settings->useY);
            QVERIFY(!settings->useX);
        }
        QVERIFY(!editor->horizontalCheck()->isChecked());
        // Clearing Vertical brings Horizontal back, so a mouse mapping is not left without an
        // axis.
        editor->verticalCheck()->setChecked(false);
        const auto *first =
            static_cast<const CTriggerSettingsKeyboard *>(manager->mappingsOfKind(TriggerEventKeyboard)[0]->getSettings());
        QVERIFY(first->useX);
        QVERIFY(!first->useY);
        // The keys stay as they were recorded.
        const auto *event = static_cast<const CTriggerEventKeyboard *>(
            manager->mappingsOfKind(TriggerEventKeyboard)[1]->getEvent());
        QCOMPARE(event->key().text, QStringLiteral("j"));

        // Index 1 is Incremental here, stored as 2. The keyboard starts it with a step of 0.1, far
        // larger than the 0.001 of DMX.
        editor->form()->modeCombo->setCurrentIndex(1);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            QCOMPARE(mapping->getSettings()->cMode, int(ControlModeIncremental));
            QCOMPARE(mapping->getSettings()->increment, 0.1f);
        }
        // The stored step of 0.1 is shown as 10 percent, and 2.5 typed below is stored as 0.025.
        QCOMPARE(editor->form()->incrementEdit->value(), 10.0f);
        typeInto(editor->form()->incrementEdit, QStringLiteral("2.5"));
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard))
            QCOMPARE(mapping->getSettings()->increment, 0.025f);
        // Mouse, Vertical on, Vertical off, Incremental and the typed step make five. Switching
        // the other axis is part of the same command as the box that was clicked.
        QCOMPARE(undoStack()->count(), 5);
    }

    void midiRows_data()
    {
        QTest::addColumn<int>("code");
        // The message as hex text. Its status byte picks the layout: 9 and 8 in the upper half are
        // note on and note off, b is a controller and c a program change.
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("mode");

        // The label groups that the rows below are put together from. The feedback states follow
        // the output device only where the form offers feedback per state.
        const QStringList note{"Target", "Input", "Channel", "Note"};
        const QStringList cc{"Target", "Input", "Channel", "Controller"};
        const QStringList out{"MIDI Out", "Device"};
        const QStringList states{"Control state", "Channel", "Velocity"};
        QTest::newRow("note, analog, Button, Toggle")
            << int(SceneDimmer) << "903c7f" << 0 << 0
            << note + QStringList{"Mode", "Button Mode", "", "Range"} + out + states << QStringList{"Flash"} << 0;
        QTest::newRow("note, analog, Button, Value")
            << int(SceneDimmer) << "903c7f" << 0 << 1
            << note + QStringList{"Mode", "Button Mode", "", "Value"} + out + states << QStringList{} << 0;
        QTest::newRow("note, analog, Absolute") << int(SceneDimmer) << "903c7f" << 1 << 0
                                                << note + QStringList{"Mode", ""} + out + states
                                                << QStringList{"Invert"} << 1;
        // A note off message gets the same layout as a note on, and Incremental keeps its number 2
        // as the index, unlike in the keyboard combo.
        QTest::newRow("note, analog, Incremental")
            << int(SceneDimmer) << "803c00" << 2 << 0 << note + QStringList{"Mode", "Increment", ""} + out + states
            << QStringList{"Invert", "Loop"} << 2;
        // Relative is not in the mode combo of a note, so a stored 3 leaves the combo without a
        // choice and the form without fields for the mode.
        QTest::newRow("note, analog, Relative: no mode chosen")
            << int(SceneDimmer) << "903c7f" << 3 << 0 << note + QStringList{"Mode"} + out + states << QStringList{}
            << -1;
        QTest::newRow("note, on/off, Toggle") << int(ScenePlay) << "903c7f" << 0 << 0
                                              << note + QStringList{"Button Mode", ""} + out + states
                                              << QStringList{"Flash"} << 0;
        QTest::newRow("note, on/off, Value") << int(ScenePlay) << "903c7f" << 0 << 1
                                             << note + QStringList{"Button Mode", "Value", ""} + out + states
                                             << QStringList{} << 0;
        // For a note the output device is offered even when the action has no state to report; for
        // a controller with the same action it is not.
        QTest::newRow("note, neither") << int(MasterShowStop) << "903c7f" << 0 << 0
                                       << QStringList{"Input", "Channel", "Note"} + out << QStringList{} << 0;
        // A controller on an analog action has an output device but no rows for single states, and
        // Toggle shows no Flash box.
        QTest::newRow("controller, analog, Button") << int(SceneDimmer) << "b0077f" << 0 << 0
                                                    << cc + QStringList{"Mode", "Button Mode", "", "Range"} + out
                                                    << QStringList{} << 0;
        QTest::newRow("controller, analog, Absolute: no feedback rows")
            << int(SceneDimmer) << "b0077f" << 1 << 0 << cc + QStringList{"Mode", "Range", ""} + out
            << QStringList{"Invert"} << 1;
        // Control mode 4 exists only for controllers and uses a step size like Incremental.
        QTest::newRow("controller, analog, v Relative")
            << int(SceneDimmer) << "b0077f" << 4 << 0 << cc + QStringList{"Mode", "Increment", ""} + out
            << QStringList{"Invert", "Loop"} << 4;
        // An on/off action has a Mode row when a controller drives it, since a controller can also
        // set the state by its value; with a note that row is missing.
        QTest::newRow("controller, on/off, Absolute") << int(ScenePlay) << "b0077f" << 1 << 0
                                                      << cc + QStringList{"Mode", ""} + out + states
                                                      << QStringList{"Invert"} << 1;
        QTest::newRow("controller, on/off, Button, Value")
            << int(ScenePlay) << "b0077f" << 0 << 1
            << cc + QStringList{"Mode", "Button Mode", "Value", ""} + out + states << QStringList{} << 0;
        QTest::newRow("controller, neither") << int(MasterShowStop) << "b0077f" << 0 << 0
                                             << QStringList{"Input", "Channel", "Controller"} << QStringList{} << 0;
        // A program change has neither a note nor a controller number, so the form ends after the
        // input device.
        QTest::newRow("a program change") << int(SceneDimmer) << "c005" << 0 << 0 << QStringList{"Target", "Input"}
                                          << QStringList{} << 0;
    }

    void midiRows()
    {
        QFETCH(int, code);
        QFETCH(QString, hex);
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        // The temporary byte array lives until the end of the full expression, so the pointer
        // taken from it is valid for the whole call.
        QList<CTriggerMapping *> mappings{midiMapping(code, hex.toLatin1().constData(), cMode, sMode)};
        QWidget parent;
        QWidgetMidiTriggering editor(&parent);
        TriggerSettingsForm *form = editor.form();
        const QList<QCheckBox *> boxes{form->flashCheck, form->invertCheck, form->loopCheck};
        for (int round = 0; round < 2; ++round) {
            editor.setMappings(mappings);
            QTEST(form->rowLabels(), "rows");
            QTEST(visibleBoxes(&editor, boxes), "boxes");
            // A key of a device that is not there: the plain choices.
            QCOMPARE(editor.feedbackChannelCombo()->count(), 16);
            // "None" plus the 128 values from 0 to 127 make 129 entries.
            QCOMPARE(editor.feedbackValueCombo()->count(), 129);
        }
        // In a layout without a Mode row the combo is not on show and the "mode" column has no
        // meaning, so it is not compared.
        if (form->rowLabels().contains(QStringLiteral("Mode")))
            QTEST(form->modeCombo->currentIndex(), "mode");
        QCOMPARE(undoStack()->count(), 0);
    }

    void midiModes()
    {
        // A controller on an analog action, because this pair offers the full list of five modes.
        CTriggerMapping *mapping = midiMapping(SceneDimmer, "b0077f", ControlModeAbsolute, 0);
        mapping->getSettings()->minValue = 0.2f;
        mapping->getSettings()->maxValue = 0.6f;
        auto *editor = editorFor<QWidgetMidiTriggering>(TriggerEventMidi, {0});
        QVERIFY(editor);
        QCOMPARE(editor->form()->modeCombo->count(), 5);
        editor->form()->modeCombo->setCurrentIndex(ControlModeRelative);
        QCOMPARE(mapping->getSettings()->cMode, int(ControlModeRelative));
        // Relative begins with a step of 0.01 and Incremental, chosen below, with 0.001, so each
        // change of mode has to write the step anew and not keep the last one.
        QCOMPARE(mapping->getSettings()->increment, 0.01f);
        QCOMPARE(mapping->getSettings()->minValue, 0.0f);
        QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
        QVERIFY(editor->form()->incrementEdit->isVisible());
        editor->form()->modeCombo->setCurrentIndex(ControlModeIncremental);
        QCOMPARE(mapping->getSettings()->increment, 0.001f);
        QCOMPARE(undoTexts(), (QStringList{"Modify Mapping(s)", "Modify Mapping(s)"}));
    }

    void midiNoteCarriesTheFeedback()
    {
        // Note on for channel 2 with note 60, and three feedback messages that differ only in
        // their last byte: 00, 7f and 05.
        CTriggerMapping *mapping =
            midiMapping(ScenePlay, "913c7f", ControlModeButton, 0, {"913c00", "913c7f", "913c05"});
        auto *editor = editorFor<QWidgetMidiTriggering>(TriggerEventMidi, {0});
        QVERIFY(editor);
        QCOMPARE(editor->controlStateCombo()->count(), 3);
        QCOMPARE(editor->noteCombo()->currentText(), CMidiMessage::noteName(60));
        // The index is the note number: 62 is 3e in hex. The new note goes into the key and into
        // the feedback messages, so the pad that is pressed is also the one that lights up.
        editor->noteCombo()->setCurrentIndex(62);
        // The key comes back with velocity 00, while the feedback messages keep their own last
        // bytes, as those carry the value for each state.
        QCOMPARE(QString::fromLatin1(midiKeyOf(mapping).bytes().toHex()), QStringLiteral("913e00"));
        QCOMPARE(feedbackOf(mapping), (QStringList{"913e00 Pads", "913e7f Pads", "913e05 Pads"}));
        // Index 4 is the fifth channel and goes into the lower half of the status byte, turning 91
        // into 94 in the key and in the feedback.
        editor->channelCombo()->setCurrentIndex(4);
        QCOMPARE(QString::fromLatin1(midiKeyOf(mapping).bytes().toHex()), QStringLiteral("943e00"));
        QCOMPARE(feedbackOf(mapping), (QStringList{"943e00 Pads", "943e7f Pads", "943e05 Pads"}));
        // Two undos, one for the channel and one for the note; the feedback has to come back with
        // them, not just the key.
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(feedbackOf(mapping), (QStringList{"913c00 Pads", "913c7f Pads", "913c05 Pads"}));
    }

    void midiFeedbackPerState()
    {
        // The first mapping has a message for the first state only; the
        // form shows the last.
        CTriggerMapping *one = midiMapping(ScenePlay, "903d7f", ControlModeButton, 0, {"903d00"});
        CTriggerMapping *three =
            midiMapping(ScenePlay, "903c7f", ControlModeButton, 0, {"903c00", "903c7f", "903c05"});
        auto *editor = editorFor<QWidgetMidiTriggering>(TriggerEventMidi, {0, 1});
        QVERIFY(editor);
        QCOMPARE(editor->editedMappings().size(), 2);
        QCOMPARE(editor->controlStateCombo()->currentIndex(), 0);
        // The third state ("Fade") chosen: nothing is pushed.
        editor->controlStateCombo()->setCurrentIndex(2);
        QCOMPARE(undoStack()->count(), 0);
        // The message of the third state ends in 05. It is shown at index 6 because "None" takes
        // index 0 and the value 0 index 1.
        QCOMPARE(editor->feedbackValueCombo()->currentIndex(), 6);

        // "None" is stored as ff in the last byte, outside the range of MIDI data bytes. The
        // message stays in the list, so the states after it would keep their places.
        editor->feedbackValueCombo()->setCurrentIndex(0);
        QCOMPARE(feedbackOf(three), (QStringList{"903c00 Pads", "903c7f Pads", "903cff Pads"}));
        // The first mapping has no message for the third state. It is left as it was, and no
        // message is added for it.
        QCOMPARE(feedbackOf(one), QStringList{"903d00 Pads"});
        // Shown again after the refresh, with the state kept.
        QCOMPARE(editor->controlStateCombo()->currentIndex(), 2);
        QCOMPARE(editor->feedbackValueCombo()->currentText(), QStringLiteral("None"));
        // Index 9 turns the status byte 90 into 99 for the chosen state only, and the ff for
        // "None" is kept.
        editor->feedbackChannelCombo()->setCurrentIndex(9);
        QCOMPARE(feedbackOf(three).last(), QStringLiteral("993cff Pads"));
        QCOMPARE(feedbackOf(one), QStringList{"903d00 Pads"});
        // The value and the channel each gave a command; choosing the state gave none, since it
        // only decides which message is shown.
        QCOMPARE(undoStack()->count(), 2);
    }

    void midiDevices()
    {
        // A note on an on/off action and a controller on an analog one, so the two mappings have
        // nothing in common but their device.
        CTriggerMapping *play = midiMapping(ScenePlay, "903c7f", ControlModeButton, 0, {"903c00"});
        CTriggerMapping *dimmer = midiMapping(SceneDimmer, "b0077f", ControlModeAbsolute, 0);
        QList<CTriggerMapping *> both{play, dimmer};
        QWidget parent;
        QWidgetMidiTriggering editor(&parent);
        editor.setMappings(both);
        // Different actions share only the input device.
        QCOMPARE(editor.form()->rowLabels(), QStringList{"Input"});
        QCustomComboBox *input = editor.inputCombo();
        // No device is connected, so the combo holds "Any device" and the missing one with its
        // star.
        QCOMPARE(input->count(), 2);
        QCOMPARE(input->currentText(), QStringLiteral("*Pads"));
        input->setCurrentIndex(0);
        // The choice reaches both mappings although one key is a note and the other a controller,
        // because only the name in the key changes.
        QCOMPARE(midiKeyOf(play).name, QStringLiteral("Any"));
        QCOMPARE(midiKeyOf(dimmer).name, QStringLiteral("Any"));
        // Shown on its own, nothing refills the form: the missing device
        // chosen again is stored by its name.
        input->setCurrentIndex(1);
        QCOMPARE(midiKeyOf(play).name, QStringLiteral("Pads"));
        QCOMPARE(midiKeyOf(dimmer).name, QStringLiteral("Pads"));

        // A key of any device keeps sixteen channels however often it refills.
        input->setCurrentIndex(0);
        // Down to one mapping, so that the form also offers the output device tested below.
        QList<CTriggerMapping *> single{play};
        for (int round = 0; round < 3; ++round) {
            editor.setMappings(single);
            QCOMPARE(editor.feedbackChannelCombo()->count(), 16);
        }
        // The first two entries stand for fixed choices and are stored as "No" and "All", not as
        // the text shown in the combo.
        editor.outputDeviceCombo()->setCurrentIndex(0);
        QCOMPARE(static_cast<const CTriggerSettingsMIDI *>(play->getSettings())->deviceOut, QStringLiteral("No"));
        editor.outputDeviceCombo()->setCurrentIndex(1);
        QCOMPARE(static_cast<const CTriggerSettingsMIDI *>(play->getSettings())->deviceOut, QStringLiteral("All"));
        // Three choices of input and two of output; the refills in between add nothing.
        QCOMPARE(undoStack()->count(), 5);
    }

    void midiConnectedDevices()
    {
        FakeMidiBackend backend;
        // Filled before scan() so the names are there to be found. "Pads" is both an input and an
        // output, "Keys" only an input and "Lights" only an output.
        backend.inputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Keys")};
        backend.outputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Lights")};
        CMidiManager *midi = CMidiManager::instance();
        midi->scan();
        CMidiDevice *pads = nullptr;
        CMidiDevice *lights = nullptr;
        // Looked up by the start of the name, since the full name may be longer; the checks below
        // compare with fullName() for the same reason.
        for (CMidiDevice *device : midi->devices()) {
            if (device->fullName().startsWith(QLatin1String("Pads")))
                pads = device;
            if (device->fullName().startsWith(QLatin1String("Lights")))
                lights = device;
        }
        QVERIFY(pads && lights);
        // Only the ports opened here are expected in the combos: "Keys" is not opened and stays
        // out of the inputs, and "Pads" is open for input alone and stays out of the outputs.
        QVERIFY(pads->openInput());
        QVERIFY(lights->openOutput());
        // The pads answer the identity request as the small Akai grid does.
        pads->onIdentityReply(QByteArray::fromHex("f07e00060247280000f7"));

        const CMidiMessage key(CMidiMessageData(QByteArray::fromHex("90107f")), pads->fullName());
        auto *mapping = new CTriggerMapping(action(ScenePlay), new CTriggerEventMidi(key));
        auto *settings = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        settings->deviceOut = lights->fullName();
        // One message for each of the three states; the second then gets velocity 3, so that
        // choosing this state moves the value combo to a known entry.
        settings->feedbackMessages = {key, key, key};
        settings->feedbackMessages[1].set(0x90, 0, 0x10, 3);
        manager->addMapping(TriggerEventMidi, mapping);
        QList<CTriggerMapping *> mappings{mapping};
        QWidget parent;
        QWidgetMidiTriggering editor(&parent);
        editor.setMappings(mappings);

        const auto texts = [](const QComboBox *combo) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            return items;
        };
        QCOMPARE(texts(editor.inputCombo()), (QStringList{"Any device", pads->fullName()}));
        QCOMPARE(editor.inputCombo()->currentIndex(), 1);
        QCOMPARE(texts(editor.outputDeviceCombo()), (QStringList{"No Output", "All devices", lights->fullName()}));
        // The stored full name is found behind the two fixed entries, "No Output" and "All
        // devices".
        QCOMPARE(editor.outputDeviceCombo()->currentIndex(), 2);
        // The grid's colours as swatches, "colour|label" read apart.
        QComboBox *values = editor.feedbackValueCombo();
        QCOMPARE(values->itemText(0), QStringLiteral("None"));
        // Entry 2 stands for the value 1, as "None" comes first. The part before the bar became
        // the swatch and only the rest is left as text.
        QCOMPARE(values->itemText(2), QStringLiteral(" - 1"));
        QVERIFY(values->itemIcon(0).isNull());
        // The colour is read in the middle of the icon, away from its edges, where a border or
        // smoothing could change it.
        const QImage swatch = values->itemIcon(2).pixmap(values->iconSize()).toImage();
        QCOMPARE(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(0, 255, 0));
        QCOMPARE(values->iconSize(), QSize(QVexStyle::scaledLength(15), QVexStyle::scaledLength(15)));
        editor.controlStateCombo()->setCurrentIndex(1);
        // Velocity 3 is the fifth entry, after "None" and the values 0 to 2.
        QCOMPARE(values->currentIndex(), 4);
        QCOMPARE(values->currentText(), QStringLiteral(" - 3"));
        // Showing the device lists and choosing a control state are not edits, even with a
        // connected device.
        QCOMPARE(undoStack()->count(), 0);
    }
    void oscRows_data()
    {
        QTest::addColumn<int>("code");
        // The type of the message's first argument, or -1 for a message without arguments. For an
        // analog action it decides the layout in place of a mode.
        QTest::addColumn<int>("argument");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");

        // The label is padded with 15 spaces to 20 characters, and rowLabels() gives it back
        // unchanged, so the expected text needs the same padding.
        const QString range = QStringLiteral("Range").leftJustified(20, QLatin1Char(' '));
        // An Infinitum argument carries no number, so the value can only move in steps: the form
        // adds the step size and Loop. A float sets the value directly and needs only the range.
        QTest::newRow("analog, I") << int(SceneDimmer) << int(QOscValue::Infinitum) << 0 << 0
                                   << QStringList{"Target", range, "Increment", ""} << QStringList{"Invert", "Loop"};
        QTest::newRow("analog, float") << int(SceneDimmer) << int(QOscValue::Float32) << 0 << 0
                                       << QStringList{"Target", range, ""} << QStringList{"Invert"};
        QTest::newRow("analog, no argument") << int(SceneDimmer) << -1 << 1 << 0
                                             << QStringList{"Target", range, ""} << QStringList{"Invert"};
        QTest::newRow("on/off, Button, Toggle") << int(ScenePlay) << int(QOscValue::Float32) << 0 << 0
                                                << QStringList{"Target", "Mode", "Button Mode", ""}
                                                << QStringList{"Flash"};
        QTest::newRow("on/off, Button, Value") << int(ScenePlay) << int(QOscValue::Float32) << 0 << 1
                                               << QStringList{"Target", "Mode", "Button Mode", "Value", ""}
                                               << QStringList{};
        // For an on/off action the stored mode chooses the layout, so an Infinitum argument makes
        // no difference here.
        QTest::newRow("on/off, Absolute") << int(ScenePlay) << int(QOscValue::Infinitum) << 1 << 0
                                          << QStringList{"Target", "Mode", ""} << QStringList{"Invert"};
        QTest::newRow("neither") << int(MasterShowStop) << int(QOscValue::Float32) << 0 << 0 << QStringList{}
                                 << QStringList{};
    }

    void oscRows()
    {
        QFETCH(int, code);
        QFETCH(int, argument);
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        QOscMessage key(QStringLiteral("/fader/1"));
        // Any other number, such as -1, appends nothing and leaves a message with an address
        // alone.
        if (argument == QOscValue::Infinitum)
            key.append(QOscValue::makeInfinitum());
        else if (argument == QOscValue::Float32)
            key.append(QOscValue(0.5f));
        QList<CTriggerMapping *> mappings{oscMapping(code, key, cMode, sMode)};
        QWidget parent;
        QWidgetOSCTriggering editor(&parent);
        QCOMPARE(editor.objectName(), QStringLiteral("QWidgetOSCTriggering"));
        compareRowsTwice(editor, mappings);
        // The checks in the helper can only return from the helper itself; without this the test
        // would run on after a failure.
        if (QTest::currentTestFailed())
            return;
        TriggerSettingsForm *form = editor.form();
        // Holds for each row of the table, so the "Value" row of an on/off action is not built
        // with the slider.
        QVERIFY(!form->valueSlider->isVisibleTo(&editor));
        QCOMPARE(undoStack()->count(), 0);
    }

    void oscModeResetsAndKeepsTheKey()
    {
        QOscMessage key(QStringLiteral("/button/3"));
        // An integer argument, to show later that the key keeps its value and not only its
        // address.
        key.append(QOscValue(7));
        QList<CTriggerMapping *> mappings;
        for (int i = 0; i < 2; ++i) {
            CTriggerMapping *mapping = oscMapping(ScenePlay, key);
            mapping->getSettings()->minValue = 0.2f;
            mapping->getSettings()->maxValue = 0.8f;
            mapping->getSettings()->increment = 0.5f;
            mappings << mapping;
        }
        QWidget parent;
        QWidgetOSCTriggering editor(&parent);
        editor.setMappings(mappings);
        // The mappings start in Button mode, so Absolute is a change, and a single command covers
        // both.
        editor.form()->modeCombo->setCurrentIndex(1);
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        for (CTriggerMapping *mapping : qAsConst(mappings)) {
            const CTriggerSettings *settings = mapping->getSettings();
            QCOMPARE(settings->cMode, int(ControlModeAbsolute));
            // The step, the lower and the upper end had other values before, so these checks show
            // that the change of mode reset them.
            QCOMPARE(settings->increment, 0.001f);
            QCOMPARE(settings->minValue, 0.0f);
            QCOMPARE(settings->maxValue, 1.0f);
            const QOscMessage kept = static_cast<const CTriggerEventOSC *>(mapping->getEvent())->key();
            QCOMPARE(kept.address(), QStringLiteral("/button/3"));
            QCOMPARE(kept.size(), 1);
            QCOMPARE(kept.first().toInt32(0), 7);
        }
        undoStack()->undo();
        // The same command restores the old range along with the mode.
        QCOMPARE(mappings[0]->getSettings()->maxValue, 0.8f);

        // Mappings of different actions share no form.
        mappings << oscMapping(SceneDimmer, key);
        editor.setMappings(mappings);
        // An empty list: the common key is not enough, as the rows depend on the action.
        QCOMPARE(editor.form()->rowLabels(), QStringList());
    }

    void portRows_data()
    {
        QTest::addColumn<int>("code");
        // There is no column for the control mode, which the port helper sets to 0; what varies in
        // the form comes from the button mode.
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");

        QTest::newRow("analog, Toggle") << int(SceneDimmer) << 0
                                        << QStringList{"Target", "Input", "Mode", "", "Range"}
                                        << QStringList{"Flash"};
        QTest::newRow("analog, Value") << int(SceneDimmer) << 1
                                       << QStringList{"Target", "Input", "Mode", "", "Value"} << QStringList{};
        QTest::newRow("analog, another mode") << int(SceneDimmer) << 2 << QStringList{"Target", "Input", "Mode"}
                                              << QStringList{};
        // An on/off action on a port has no Mode row at all, only the unlabelled one with Flash.
        QTest::newRow("on/off") << int(ScenePlay) << 0 << QStringList{"Target", "Input", ""}
                                << QStringList{"Flash"};
        QTest::newRow("neither") << int(MasterShowStop) << 0 << QStringList{"Input"} << QStringList{};
    }

    void portRows()
    {
        QFETCH(int, code);
        QFETCH(int, sMode);
        QList<CTriggerMapping *> mappings{portMapping(code, CPortTriggerKey(), sMode)};
        QWidget parent;
        QWidgetPortTriggering editor(&parent);
        QCOMPARE(editor.objectName(), QStringLiteral("QWidgetPortTriggering"));
        compareRowsTwice(editor, mappings);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(undoStack()->count(), 0);
    }

    void portInputs()
    {
        project->devices().insertDevice(device(QStringLiteral("Interface A"), QStringLiteral("1234"), true));
        project->devices().insertDevice(device(QStringLiteral("Interface C"), QStringLiteral("55"), false));
        project->devices().insertDevice(device(QStringLiteral("Interface B"), QStringLiteral("77"), true));
        // A port and a port kind other than 0, so the last checks of the test can tell whether
        // choosing a device overwrote them.
        CPortTriggerKey key;
        key.port = 6;
        key.portKind = 1;
        QList<CTriggerMapping *> mappings{portMapping(ScenePlay, key), portMapping(ScenePlay, key)};
        QWidget parent;
        QWidgetPortTriggering editor(&parent);
        editor.setMappings(mappings);
        QCustomComboBox *input = editor.inputCombo();
        const auto items = [input] {
            QStringList texts;
            for (int i = 0; i < input->count(); ++i)
                texts << input->itemText(i);
            return texts;
        };
        QCOMPARE(items(), (QStringList{"Any device", "Interface A 1234", "Interface B 77"}));
        QCOMPARE(input->currentIndex(), 0);

        // Index 2 is "Interface B", because the inactive device takes no place in the list.
        input->setCurrentIndex(2);
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        for (const CTriggerMapping *mapping : qAsConst(mappings)) {
            QCOMPARE(portKeyOf(mapping).deviceLabel, QStringLiteral("Interface B 77"));
            QCOMPARE(portKeyOf(mapping).deviceSerial, 77);
        }
        input->setCurrentIndex(0);
        // The second mapping is read here, to show that the choice did not stop at the first.
        QCOMPARE(portKeyOf(mappings[1]).deviceLabel, QStringLiteral("Any"));
        QCOMPARE(portKeyOf(mappings[1]).deviceSerial, 0);

        // A device the project no longer has: chosen again after another
        // one, it gives the key back as it was, and stays marked once.
        key.deviceLabel = QStringLiteral("Old Box 9");
        key.deviceSerial = 9;
        QList<CTriggerMapping *> gone{portMapping(ScenePlay, key)};
        editor.setMappings(gone);
        QCOMPARE(input->currentText(), QStringLiteral("*Old Box 9"));
        // With the missing device the list has four entries: any, the two active ones and the
        // starred one at index 3.
        input->setCurrentIndex(1);
        input->setCurrentIndex(3);
        QCOMPARE(portKeyOf(gone[0]).deviceLabel, QStringLiteral("Old Box 9"));
        QCOMPARE(portKeyOf(gone[0]).deviceSerial, 9);
        editor.setMappings(gone);
        // The star is added when the list is filled and is not part of the stored label, so a
        // second filling does not give two.
        QCOMPARE(items().last(), QStringLiteral("*Old Box 9"));
        QCOMPARE(input->currentIndex(), 3);

        // After each choice of device the rest of the key is as it was, so a new device does not
        // move the mapping to another port.
        for (const CTriggerMapping *mapping : mappings + gone) {
            QCOMPARE(portKeyOf(mapping).port, 6);
            QCOMPARE(portKeyOf(mapping).portKind, 1);
        }
    }

    void portModeResetsTheRange()
    {
        CPortTriggerKey key;
        key.port = 3;
        CTriggerMapping *mapping = portMapping(SceneDimmer, key);
        mapping->getSettings()->minValue = 0.25f;
        mapping->getSettings()->maxValue = 0.5f;
        // A control mode that the port editor does not offer, to see that choosing a button mode
        // puts it back to 0.
        mapping->getSettings()->cMode = 2;
        QList<CTriggerMapping *> mappings{mapping};
        QWidget parent;
        QWidgetPortTriggering editor(&parent);
        editor.setMappings(mappings);
        editor.form()->buttonModeCombo->setCurrentIndex(1);
        const CTriggerSettings *settings = mapping->getSettings();
        QCOMPARE(settings->sMode, 1);
        QCOMPARE(settings->minValue, 0.0f);
        QCOMPARE(settings->maxValue, 1.0f);
        QCOMPARE(settings->cMode, 0);
        QCOMPARE(portKeyOf(mapping).port, 3);
        // The editor stands alone, so the test refills it by hand before it looks at the new rows.
        editor.setMappings(mappings);
        QCOMPARE(editor.form()->rowLabels(), (QStringList{"Target", "Input", "Mode", "", "Value"}));
        QCOMPARE(undoStack()->count(), 1);
    }

    void touchRows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        // Compared only where the mode combo is on show; in the other rows it is a mere filler.
        QTest::addColumn<int>("mode");

        using T = CTriggerTouchControl;
        // A fader gives a position, so an analog action needs only a range; no mode is offered.
        QTest::newRow("fader, analog") << int(T::Fader) << int(SceneDimmer) << 0 << 0
                                       << QStringList{"Target", "Range", ""} << QStringList{"Invert"} << 0;
        QTest::newRow("dial, analog") << int(T::Dial) << int(SceneDimmer) << 0 << 0
                                      << QStringList{"Target", "Range", ""} << QStringList{"Invert"} << 0;
        // A wheel turns without end and sends steps, which brings in the step size and Loop.
        QTest::newRow("wheel, analog") << int(T::IncrementalWheel) << int(SceneDimmer) << 0 << 0
                                       << QStringList{"Target", "Range", "Increment", ""}
                                       << QStringList{"Invert", "Loop"} << 0;
        QTest::newRow("button, analog, Toggle") << int(T::Button) << int(SceneDimmer) << 0 << 0
                                                << QStringList{"Target", "Mode", "Range"} << QStringList{} << 0;
        QTest::newRow("button, analog, Value") << int(T::Button) << int(SceneDimmer) << 0 << 1
                                               << QStringList{"Target", "Mode", "", "Value"} << QStringList{} << 0;
        QTest::newRow("button, on/off, Toggle") << int(T::Button) << int(ScenePlay) << 0 << 0
                                                << QStringList{"Target", "Button Mode", ""} << QStringList{} << 0;
        QTest::newRow("button, on/off, Value") << int(T::Button) << int(ScenePlay) << 0 << 1
                                               << QStringList{"Target", "Button Mode", "Value", ""}
                                               << QStringList{} << 0;
        QTest::newRow("fader, on/off, Absolute") << int(T::Fader) << int(ScenePlay) << 1 << 0
                                                 << QStringList{"Target", "Mode", ""} << QStringList{"Invert"} << 1;
        QTest::newRow("dial, on/off, Button, Toggle") << int(T::Dial) << int(ScenePlay) << 0 << 0
                                                      << QStringList{"Target", "Mode", "Button Mode", ""}
                                                      << QStringList{"Flash"} << 0;
        QTest::newRow("wheel, on/off, Button, Value") << int(T::IncrementalWheel) << int(ScenePlay) << 0 << 1
                                                      << QStringList{"Target", "Mode", "Button Mode", "Value", ""}
                                                      << QStringList{} << 0;
        // The stored mode 3 has no entry in the combo, which stays without a choice, while the
        // form keeps the layout of Absolute.
        QTest::newRow("fader, on/off, a relative mode") << int(T::Fader) << int(ScenePlay) << 3 << 0
                                                        << QStringList{"Target", "Mode", ""}
                                                        << QStringList{"Invert"} << -1;
        QTest::newRow("fader, neither") << int(T::Fader) << int(MasterShowStop) << 0 << 0 << QStringList{}
                                        << QStringList{} << 0;
        // The grid, the colour wheel and the label below offer only the target here, with no range
        // or mode.
        QTest::newRow("XY grid") << int(T::XYGrid) << int(SceneDimmer) << 0 << 0 << QStringList{"Target"}
                                 << QStringList{} << 0;
        QTest::newRow("colour wheel") << int(T::ColorWheel) << int(ScenePlay) << 0 << 0 << QStringList{"Target"}
                                      << QStringList{} << 0;
        QTest::newRow("label") << int(T::Label) << int(SceneDimmer) << 0 << 0 << QStringList{"Target"}
                               << QStringList{} << 0;
    }

    void touchRows()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        // Declared before the mapping is made, since the event is built from this control, and
        // alive until the editor is gone.
        TouchControl control(type);
        CTriggerMapping *mapping = touchMapping(code, &control, cMode, sMode);
        // A step of 1.0 has to appear as 100 with a percent sign, which is checked below for the
        // layouts with a step.
        mapping->getSettings()->increment = 1.0f;
        mapping->getSettings()->maxValue = 0.3f;
        QList<CTriggerMapping *> mappings{mapping};
        QWidget parent;
        QWidgetTouchTriggering editor(&parent);
        QCOMPARE(editor.objectName(), QStringLiteral("QWidgetTouchTriggering"));
        compareRowsTwice(editor, mappings);
        if (QTest::currentTestFailed())
            return;
        TriggerSettingsForm *form = editor.form();
        // Touch offers just Button and Absolute, so for these two the index is the mode number.
        QCOMPARE(form->modeCombo->count(), 2);
        if (form->modeCombo->isVisibleTo(&editor))
            QTEST(form->modeCombo->currentIndex(), "mode");
        if (form->incrementEdit->isVisibleTo(&editor)) {
            QCOMPARE(form->incrementEdit->value(), 100.0f);
            QCOMPARE(form->incrementEdit->suffix(), QStringLiteral("%"));
        }
        // Showing a maximum the sliders cannot hold pushes nothing.
        QCOMPARE(mapping->getSettings()->maxValue, 0.3f);
        QCOMPARE(undoStack()->count(), 0);
    }

    void touchModes()
    {
        TouchControl fader(CTriggerTouchControl::Fader);
        TouchControl button(CTriggerTouchControl::Button);
        // Both mappings use the same fader in Absolute mode, so one choice has to change two
        // mappings and leave both keys on that fader.
        QList<CTriggerMapping *> faders{touchMapping(ScenePlay, &fader, 1), touchMapping(ScenePlay, &fader, 1)};
        for (CTriggerMapping *mapping : qAsConst(faders))
            mapping->getSettings()->increment = 0.5f;
        QWidget parent;
        QWidgetTouchTriggering editor(&parent);
        editor.setMappings(faders);
        editor.form()->modeCombo->setCurrentIndex(0);
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        for (const CTriggerMapping *mapping : qAsConst(faders)) {
            QCOMPARE(mapping->getSettings()->cMode, 0);
            // Leaving Absolute resets the step and the range, as in the OSC editor.
            QCOMPARE(mapping->getSettings()->increment, 0.001f);
            QCOMPARE(mapping->getSettings()->minValue, 0.0f);
            QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
            QCOMPARE(static_cast<const CTriggerEventTouch *>(mapping->getEvent())->key(), fader.uuid());
        }
        editor.setMappings(faders);
        QCOMPARE(editor.form()->rowLabels(), (QStringList{"Target", "Mode", "Button Mode", ""}));
        QCOMPARE(visibleBoxes(&editor, {editor.form()->flashCheck}), QStringList{"Flash"});

        CTriggerMapping *pad = touchMapping(ScenePlay, &button);
        pad->getSettings()->minValue = 0.25f;
        pad->getSettings()->maxValue = 0.75f;
        QList<CTriggerMapping *> pads{pad};
        editor.setMappings(pads);
        // Unlike in the port editor, a new button mode leaves the range alone: 0.25 and 0.75 stay,
        // so a change of mode and a change of button mode must not share one reset.
        editor.form()->buttonModeCombo->setCurrentIndex(1);
        QCOMPARE(pad->getSettings()->sMode, 1);
        QCOMPARE(pad->getSettings()->minValue, 0.25f);
        QCOMPARE(pad->getSettings()->maxValue, 0.75f);
    }

    void touchControlGone()
    {
        // The page's control, added by a command of its own stack.
        CZentrovaTouchPage page(QStringLiteral("Page 1"));
        // Apart from the program's undo stack, so the add command does not count in the checks and
        // can be dropped by itself. It is declared after the page and so goes before it.
        QUndoStack pageStack;
        auto *pad = new CZentrovaTouchControl(TouchControlFader, &page);
        pageStack.push(new AddTouchControlCommand(pad, false));
        // A control of the test itself, which is still there after the other has been freed.
        TouchControl kept(CTriggerTouchControl::Fader);
        QList<CTriggerMapping *> mappings{touchMapping(SceneDimmer, pad), touchMapping(SceneDimmer, &kept)};
        QList<CTriggerMapping *> first{mappings[0]};
        QWidget parent;
        QWidgetTouchTriggering editor(&parent);
        editor.setMappings(first);
        QCOMPARE(editor.form()->rowLabels(), (QStringList{"Target", "Range", ""}));

        // Undone and dropped from its stack, the add command frees the
        // control while the form still shows it.
        pageStack.undo();
        pageStack.clear();
        // The mapping still exists but its control does not, so the click must change nothing and
        // push nothing, without touching the freed control.
        editor.form()->invertCheck->setChecked(true);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!mappings[0]->getSettings()->invert);
        editor.setMappings(first);
        QCOMPARE(editor.form()->rowLabels(), QStringList());

        // Of two, only the one whose control is still there changes.
        editor.setMappings(mappings);
        // The box was ticked above, and setChecked(true) sends a signal only on a change. The
        // click works because filling the form first cleared the box to match the stored settings.
        editor.form()->invertCheck->setChecked(true);
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        QVERIFY(!mappings[0]->getSettings()->invert);
        QVERIFY(mappings[1]->getSettings()->invert);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the code that moc generates for the class would be missing at link time.
ZEN_TEST_MAIN(TestTriggerSettingsEditors)
#include "tst_TriggerSettingsEditors.moc"

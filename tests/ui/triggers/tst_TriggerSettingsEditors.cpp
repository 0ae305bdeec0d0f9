#include <QtTest>

#include "CDevice.h"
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
#include "QVexUndoCommand.h"
#include "QWidgetDmxTriggering.h"
#include "QWidgetKeyTriggering.h"
#include "TriggerSettingsForm.h"
#include "ZenTestMain.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QUndoStack>

#include <memory>

// The DMX and keyboard settings editors: the rows each mapping shows, and
// every change checked on the mappings and the undo stack.

namespace {

// Typed into the field as a person types, then Return.
void typeInto(QVexFloatEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Codes of the catalogue by what they are: analog with target modes, on/off
// with a feedback state and target modes, analog without target modes, and
// neither analog nor with a state.
enum { SceneDimmer = 100, ScenePlay = 107, MasterSpeed = 50, MasterShowStop = 57 };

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
    CodeControl(int code, CSceneLive *scene)
    {
        setActionType(code);
        if (actionTypeCategory(code) != CTriggerTarget::Global)
            setActionTarget(CTriggerTarget::fromScene(scene));
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

QStringList undoTexts()
{
    QStringList texts;
    for (int i = 0; i < undoStack()->count(); ++i)
        texts << undoStack()->text(i);
    return texts;
}

CDevice *device(const QString &name, const QString &serial, bool active)
{
    auto *made = new CDevice(name, CDevice::OtherDevice);
    made->setSerial(serial);
    made->setActive(active);
    return made;
}

} // namespace

class TestTriggerSettingsEditors : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;
    CZentrova5Project *project = nullptr;
    CSceneLive scenes[8];
    std::vector<std::unique_ptr<CodeControl>> controls;

    // Each on a control of its own.
    CTriggerAction *action(int code)
    {
        const int scene = int(controls.size()) % 8;
        controls.push_back(std::make_unique<CodeControl>(code, &scenes[scene]));
        return manager->createAction(controls.back().get());
    }

    CTriggerMapping *dmxMapping(int code, int cMode, int sMode, const CDmxTriggerKey &key = CDmxTriggerKey())
    {
        auto *mapping = new CTriggerMapping(action(code), new CTriggerEventDMX(key));
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventDmx, mapping);
        return mapping;
    }

    CTriggerMapping *keyMapping(int code, int cMode, int sMode, const QString &key = QStringLiteral("k"))
    {
        auto *mapping = new CTriggerMapping(action(code),
                                            new CTriggerEventKeyboard(key, QPointF(), CTriggerEventKeyboard::KeyPress));
        mapping->getSettings()->cMode = cMode;
        mapping->getSettings()->sMode = sMode;
        manager->addMapping(TriggerEventKeyboard, mapping);
        return mapping;
    }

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
        manager->startRecording(kind);
        QDialogMappingEditor *dialog = mappingEditorOf(manager);
        if (!dialog)
            return nullptr;
        selectEditorRows(dialog, rows);
        return static_cast<Editor *>(dialog->settingsWidget(kind));
    }

private slots:
    void initTestCase() { QDialogMappingEditor::installFactory(); }
    void cleanupTestCase() { QtVexMappingManager::setEditorFactory(nullptr); }

    void init()
    {
        project = new CZentrova5Project(false);
        manager = QtVexMappingManager::createInstance();
        undoStack()->clear();
    }
    void cleanup()
    {
        manager->stopRecording();
        undoStack()->clear();
        controls.clear();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
        delete project;
        project = nullptr;
    }

    void dmxRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");

        const QStringList key{"Target", "Input", "Universe", "Channel"};
        QTest::newRow("analog, Absolute") << int(SceneDimmer) << 1 << 0
                                          << key + QStringList{"Mode", "Range", ""} << QStringList{"Invert"};
        QTest::newRow("analog, Incremental") << int(SceneDimmer) << 2 << 0
                                             << key + QStringList{"Mode", "Increment", ""}
                                             << QStringList{"Invert", "Loop"};
        QTest::newRow("analog, Button, Toggle") << int(SceneDimmer) << 0 << 0
                                                << key + QStringList{"Mode", "Button Mode", "", "Range"}
                                                << QStringList{};
        QTest::newRow("analog, Button, Value") << int(SceneDimmer) << 0 << 1
                                               << key + QStringList{"Mode", "Button Mode", "", "Value"}
                                               << QStringList{};
        QTest::newRow("analog, another mode") << int(SceneDimmer) << 3 << 0 << key + QStringList{"Mode"}
                                              << QStringList{};
        QTest::newRow("analog without target modes")
            << int(MasterSpeed) << 1 << 0 << QStringList{"Input", "Universe", "Channel", "Mode", "Range", ""}
            << QStringList{"Invert"};
        QTest::newRow("on/off, Toggle") << int(ScenePlay) << 0 << 0 << key + QStringList{"Button Mode", ""}
                                        << QStringList{};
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
            QCOMPARE(editor.findChildren<QLabel *>().size(), labels.size() - labels.count(QString()));
        }
        QCOMPARE(undoStack()->count(), 0);
    }

    void keyboardRows_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("mode");

        QTest::newRow("analog, Button, Toggle")
            << int(SceneDimmer) << 0 << 0 << QStringList{"Target", "Mode", "Button Mode", "", "Range"}
            << QStringList{"Flash"} << 0;
        QTest::newRow("analog, Button, Value")
            << int(SceneDimmer) << 0 << 1 << QStringList{"Target", "Mode", "Button Mode", "", "Value"}
            << QStringList{} << 0;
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
        const QList<QCheckBox *> boxes{form->flashCheck, form->invertCheck, form->loopCheck, editor.horizontalCheck(),
                                       editor.verticalCheck()};
        for (int round = 0; round < 2; ++round) {
            editor.setMappings(mappings);
            QTEST(form->rowLabels(), "rows");
            QTEST(visibleBoxes(&editor, boxes), "boxes");
        }
        QTEST(form->modeCombo->currentIndex(), "mode");
        const int buttonModes = actionTypeIsAnalog(code) ? 3 : 2;
        QCOMPARE(form->buttonModeCombo->count(), buttonModes);
        QCOMPARE(undoStack()->count(), 0);
    }

    void threeMappingsShowTheLastAndChangeInOneStep()
    {
        for (int i = 0; i < 3; ++i) {
            CTriggerMapping *mapping = dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
            mapping->getSettings()->minValue = 0.1f * float(i);
            mapping->getSettings()->maxValue = 0.5f + 0.1f * float(i);
        }
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1, 2});
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->editedMappings().size(), 3);
        QFxLimitsSlider *range = editor->form()->rangeSlider;
        QVERIFY(range->isVisible());
        QCOMPARE(float(range->minValue()), 0.2f);
        QCOMPARE(float(range->maxValue()), 0.7f);

        range->setMaxValue(0.9, true);
        range->setMinValue(0.3, true);
        emit range->valueHasChanged();
        QCOMPARE(undoTexts(), QStringList{"Modify Mapping(s)"});
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx)) {
            QCOMPARE(mapping->getSettings()->minValue, 0.3f);
            QCOMPARE(mapping->getSettings()->maxValue, 0.9f);
        }
        // The form was rebuilt from the mappings in the same call.
        QCOMPARE(editor->editedMappings().size(), 3);
        QCOMPARE(float(editor->form()->rangeSlider->minValue()), 0.3f);
        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(1)->getSettings()->maxValue, 0.6f);
    }

    void mixedSelectionShowsNoRows()
    {
        dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
        dmxMapping(ScenePlay, ControlModeButton, 0);
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1});
        QVERIFY(editor);
        QCOMPARE(editor->editedMappings().size(), 2);
        QCOMPARE(editor->form()->formLayout->rowCount(), 0);
    }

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
            mapping->getSettings()->maxValue = 0.0f;
        }
        QWidget *editor = dmx ? static_cast<QWidget *>(editorFor<QWidgetDmxTriggering>(kind, {0, 1}))
                              : editorFor<QWidgetKeyTriggering>(kind, {0, 1});
        QVERIFY(editor);
        auto formOf = [&]() {
            return dmx ? static_cast<QWidgetDmxTriggering *>(editor)->form()
                       : static_cast<QWidgetKeyTriggering *>(editor)->form();
        };
        QVERIFY(formOf()->stateCombo->isVisible());
        formOf()->stateCombo->setCurrentIndex(1);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(kind)) {
            QCOMPARE(mapping->getSettings()->minValue, 1.0f);
            QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
        }
        QCOMPARE(formOf()->stateCombo->currentIndex(), 1);
        formOf()->targetCombo->setCurrentIndex(2);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(kind))
            QCOMPARE(mapping->getSettings()->tMode, 2);
        QCOMPARE(undoTexts(), (QStringList{"Modify Mapping(s)", "Modify Mapping(s)"}));

    }

    void dmxInputs()
    {
        project->devices().insertDevice(device(QStringLiteral("A"), QStringLiteral("100"), true));
        project->devices().insertDevice(device(QStringLiteral("Off"), QStringLiteral("150"), false));
        project->devices().insertDevice(device(QStringLiteral("B"), QStringLiteral("205"), true));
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
        QCOMPARE(items, (QStringList{"Any device", "A 100", "B 205", "*C 300"}));
        QCOMPARE(input->currentText(), QStringLiteral("*C 300"));

        // Shown on its own, nothing refills the form between the choices.
        input->setCurrentIndex(2);
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("B 205"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 205u);
        input->setCurrentIndex(3);
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("C 300"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 300u);
        input->setCurrentIndex(0);
        QCOMPARE(dmxKeyOf(mappings[0]).deviceLabel, QStringLiteral("Any"));
        QCOMPARE(dmxKeyOf(mappings[0]).deviceSerial, 0u);
        editor.setMappings(mappings);
        QCOMPARE(input->count(), 3);
        QCOMPARE(input->currentIndex(), 0);

        editor.universeCombo()->setCurrentIndex(editor.universeCombo()->findText(QStringLiteral("3")));
        editor.channelCombo()->setCurrentIndex(editor.channelCombo()->findText(QStringLiteral("10")));
        QCOMPARE(dmxKeyOf(mappings[0]).universe, 2);
        QCOMPARE(dmxKeyOf(mappings[0]).channel, 9);
        QCOMPARE(undoStack()->count(), 5);
        undoStack()->undo();
        QCOMPARE(dmxKeyOf(mappings[0]).channel, 0);
    }

    void dmxModeResetsTheRange()
    {
        for (int i = 0; i < 2; ++i) {
            CTriggerMapping *mapping = dmxMapping(SceneDimmer, ControlModeAbsolute, 0);
            mapping->getSettings()->minValue = 0.2f;
            mapping->getSettings()->maxValue = 0.6f;
            mapping->getSettings()->increment = 0.3f;
        }
        auto *editor = editorFor<QWidgetDmxTriggering>(TriggerEventDmx, {0, 1});
        QVERIFY(editor);
        QVERIFY(!editor->form()->loopCheck->isVisible());
        editor->form()->modeCombo->setCurrentIndex(ControlModeIncremental);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx)) {
            QCOMPARE(mapping->getSettings()->cMode, int(ControlModeIncremental));
            QCOMPARE(mapping->getSettings()->minValue, 0.0f);
            QCOMPARE(mapping->getSettings()->maxValue, 1.0f);
            QCOMPARE(mapping->getSettings()->increment, 0.001f);
        }
        QVERIFY(editor->form()->loopCheck->isVisible());
        QVERIFY(editor->form()->incrementEdit->isVisible());
        typeInto(editor->form()->incrementEdit, QStringLiteral("5"));
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventDmx))
            QCOMPARE(mapping->getSettings()->increment, 0.05f);
        editor->form()->modeCombo->setCurrentIndex(ControlModeButton);
        editor->form()->buttonModeCombo->setCurrentIndex(1);
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(0)->getSettings()->cMode, int(ControlModeButton));
        QCOMPARE(manager->mappingsOfKind(TriggerEventDmx).at(0)->getSettings()->sMode, 1);
        QVERIFY(editor->form()->valueSlider->isVisible());
        QCOMPARE(undoStack()->count(), 4);
    }

    void keyboardMouseAndAxis()
    {
        keyMapping(SceneDimmer, ControlModeButton, ButtonModeToggle);
        keyMapping(SceneDimmer, ControlModeButton, ButtonModeToggle, QStringLiteral("j"));
        auto *editor = editorFor<QWidgetKeyTriggering>(TriggerEventKeyboard, {0, 1});
        QVERIFY(editor);
        editor->form()->buttonModeCombo->setCurrentIndex(2);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            QCOMPARE(mapping->getSettings()->sMode, int(ButtonModeMouse));
            QCOMPARE(mapping->getSettings()->cMode, 3);
        }
        QCOMPARE(editor->form()->modeCombo->currentText(), QStringLiteral("Button"));
        QVERIFY(editor->verticalCheck()->isVisible());
        QVERIFY(editor->horizontalCheck()->isChecked());

        editor->verticalCheck()->setChecked(true);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            const auto *settings = static_cast<const CTriggerSettingsKeyboard *>(mapping->getSettings());
            QVERIFY(settings->useY);
            QVERIFY(!settings->useX);
        }
        QVERIFY(!editor->horizontalCheck()->isChecked());
        editor->verticalCheck()->setChecked(false);
        const auto *first =
            static_cast<const CTriggerSettingsKeyboard *>(manager->mappingsOfKind(TriggerEventKeyboard)[0]->getSettings());
        QVERIFY(first->useX);
        QVERIFY(!first->useY);
        // The keys stay as they were recorded.
        const auto *event = static_cast<const CTriggerEventKeyboard *>(
            manager->mappingsOfKind(TriggerEventKeyboard)[1]->getEvent());
        QCOMPARE(event->key().text, QStringLiteral("j"));

        editor->form()->modeCombo->setCurrentIndex(1);
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard)) {
            QCOMPARE(mapping->getSettings()->cMode, int(ControlModeIncremental));
            QCOMPARE(mapping->getSettings()->increment, 0.1f);
        }
        QCOMPARE(editor->form()->incrementEdit->value(), 10.0f);
        typeInto(editor->form()->incrementEdit, QStringLiteral("2.5"));
        for (CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventKeyboard))
            QCOMPARE(mapping->getSettings()->increment, 0.025f);
        QCOMPARE(undoStack()->count(), 5);
    }
};

ZEN_TEST_MAIN(TestTriggerSettingsEditors)
#include "tst_TriggerSettingsEditors.moc"

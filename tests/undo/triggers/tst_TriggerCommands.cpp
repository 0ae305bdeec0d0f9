/*
 * Tests the undo commands that add, delete, modify and duplicate trigger mappings by building them
 * directly and pushing them on the shared undo stack. After a push, an undo or a redo it compares
 * the manager's list of each kind, the selection, the mapping's event and settings, and the number
 * of view updates. Much of it is about ownership: a mapping or its parts belong to the command
 * while no list or mapping holds them, and must come back as the same objects. For that reason the
 * stack is cleared in cleanup() before the manager is destroyed.
 */
#include <QtTest>

#include "../../io/FakeMidiBackend.h"

#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "QOscMessage.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "TriggerUndoTestSupport.h"
#include "ZenTestMain.h"

#include <QUndoStack>

#include <memory>

namespace {

// Two lower-case hex digits per byte, so a three-byte message compares as "903c7f".
QString hexOf(const CMidiMessage &message)
{
    return QString::fromLatin1(message.bytes().toHex());
}

// A switch whose feedback state is fixed, or an analog action.
class FixedAction : public CTriggerAction
{
public:
    // Built by hand with a type of its own, 50, so a test can tell it from an action made for a
    // control. The analog flag decides which modes a modified mapping is given, and the value is
    // the state its feedback shows.
    FixedAction(bool analog, float value) : CTriggerAction(50), m_analog(analog), m_value(value)
    {
        m_target = CTriggerTarget::fromIndex(1, CTriggerTarget::Global);
    }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    // Ignores the settings, so the feedback a test expects depends on the number given to the
    // constructor and on nothing else.
    float currentValue(const CTriggerSettings &) override { return m_value; }
    bool isAnalog() const override { return m_analog; }
    bool hasFeedbackState() const override { return true; }
    int kind() const override { return CTriggerTarget::Global; }
    bool perform(const CTriggerEvent &, CTriggerSettings &) override { return true; }
    // Three labels stand for three states, and a feedback list has one message for each. The value
    // 1.0 picks the one at index 1.
    QStringList stateLabels() const override
    {
        return {QStringLiteral("Off"), QStringLiteral("On"), QStringLiteral("Fade")};
    }

private:
    bool m_analog;
    float m_value;
};

// Counts how often commands ask for a refresh. Push, undo and redo each give one, so a command
// pushed, undone and redone leaves 3. QObject has to be the first base, as moc demands.
class View : public QObject, public IUndoCommandView
{
    Q_OBJECT
public:
    int updates = 0;
    void OnUpdateView() override { ++updates; }
};

} // namespace

class TestTriggerCommands : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;

    // The tests make their FixedAction themselves, so it has to be made known to the manager
    // before a mapping uses it.
    CTriggerAction *pooled(CTriggerAction *action)
    {
        manager->registerAction(action);
        return action;
    }

    // Puts a mapping into the manager's list without a command, so the undo stack stays empty. The
    // kind has to agree with the event's, since it picks the list and nothing here compares the
    // two. The action's state is fixed at 1.
    CTriggerMapping *listed(int kind, CTriggerEvent *event, bool analog = false)
    {
        auto *mapping = new CTriggerMapping(pooled(new FixedAction(analog, 1.0f)), event);
        manager->addMapping(kind, mapping);
        return mapping;
    }

private slots:
    void init()
    {
        manager = QtVexMappingManager::createInstance();
    }
    void cleanup()
    {
        // Commands let go of their mappings while the manager still exists.
        undoStack()->clear();
        // The manager goes after the commands and before the MIDI manager. Both are made anew by
        // the next test that needs them.
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    void learnMidiNoteOnScenePlay()
    {
        // Declared before the control, so it outlives it.
        CSceneLive scene;
        Control control(107, CTriggerTarget::fromScene(&scene));
        View view;
        auto *command = new AddTriggerCommand(&control, midi("903c7f"), &view);
        // The mapping exists as soon as the command is built, but the list stays empty until the
        // push runs the command for the first time.
        CTriggerMapping *mapping = command->mapping();
        QCOMPARE(command->text(), QStringLiteral("Add Mapping(s)"));
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());

        pushUndoCommand(command);
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{mapping});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{mapping});
        QCOMPARE(mapping->getAction()->getType(), 107);
        QVERIFY(manager->targetActions().contains(mapping->getAction()));
        QCOMPARE(mapping->getAction()->getTarget().getSceneLive(), &scene);
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QStringLiteral("903c7f"));
        // The defaults of a note: a toggle button with one feedback message
        // per state of Scene Play (Off, On, Fade).
        auto *settings = dynamic_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        // The cast gives null unless a MIDI mapping was given MIDI settings, so this checks the
        // type before the fields are read.
        QVERIFY(settings);
        QCOMPARE(settings->sMode, int(ButtonModeToggle));
        QCOMPARE(settings->feedbackMessages.size(), 3);
        QCOMPARE(view.updates, 1);

        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        // The selection is emptied by hand, so that the selected mapping below can have come from
        // the redo alone.
        manager->selectMapping(nullptr);
        undoStack()->redo();
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{mapping});
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{mapping});
        // One update each for the push, the undo and the redo.
        QCOMPARE(view.updates, 3);
    }

    // One row per event kind, with touch twice because the kind of button decides whether the
    // touch control flashes. The text is read by the keyboard and OSC cases.
    void addPerKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("text");
        QTest::newRow("keyboard") << 0 << true << "Q";
        QTest::newRow("midi") << 1 << true << "b00740";
        QTest::newRow("touch on a latching control") << 2 << true << "";
        QTest::newRow("touch on a push button") << 2 << false << "";
        QTest::newRow("osc") << 3 << true << "/fader/1";
        QTest::newRow("dmx") << 4 << true << "";
        QTest::newRow("port") << 5 << true << "";
    }

    void addPerKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, toggle);
        QFETCH(QString, text);
        // A global action needs no target object.
        Control control(55, CTriggerTarget::fromIndex(0, CTriggerTarget::Global), toggle);
        TouchControl touch;
        CDmxTriggerKey dmx;
        dmx.universe = 2;
        dmx.channel = 17;
        CPortTriggerKey port;
        port.port = 3;

        AddTriggerCommand *command = nullptr;
        CTriggerEvent *expected = nullptr;
        // Each case picks the constructor of the command by the type of its input and builds the
        // same event by hand for comparison.
        switch (kind) {
        case 0:
            command = new AddTriggerCommand(&control, text);
            expected = new CTriggerEventKeyboard(text, QPointF(), 6);
            break;
        case 1:
            command = new AddTriggerCommand(&control, midi("b00740"));
            expected = new CTriggerEventMidi(midi("b00740"));
            break;
        case 2:
            command = new AddTriggerCommand(&control, &touch);
            expected = new CTriggerEventTouch(&touch, 0.0);
            break;
        case 3:
            command = new AddTriggerCommand(&control, QOscMessage(text));
            expected = new CTriggerEventOSC(QOscMessage(text));
            break;
        case 4:
            command = new AddTriggerCommand(&control, dmx);
            expected = new CTriggerEventDMX(dmx);
            break;
        default:
            command = new AddTriggerCommand(&control, port);
            expected = new CTriggerEventPort(port);
            break;
        }
        // Frees the event made for comparison even when a check below fails and leaves the
        // function early.
        std::unique_ptr<CTriggerEvent> expectedEvent(expected);
        QCOMPARE(command->eventKind(), kind);
        pushUndoCommand(command);
        CTriggerMapping *mapping = command->mapping();
        QCOMPARE(manager->mappingsOfKind(kind), QList<CTriggerMapping *>{mapping});
        QCOMPARE(mapping->getEvent()->kind(), kind);
        QCOMPARE(mapping->getEvent()->toString(), expected->toString());
        // Text, match and state are compared separately, because two events can match without
        // being equal in all three.
        QVERIFY(mapping->getEvent()->matches(expected));
        QCOMPARE(mapping->getEvent()->state(), expected->state());
        // The event type of a key is looked at on its own: the command was given the text alone
        // and has to fill in the type itself.
        if (kind == 0)
            QCOMPARE(static_cast<CTriggerEventKeyboard *>(mapping->getEvent())->key().eventType, 6);
        // True in a single row, touch on a push button. A latching control shows its own state,
        // and the other kinds do not concern the touch control.
        QCOMPARE(touch.flashMode, kind == 2 && !toggle);
        undoStack()->undo();
        QVERIFY(manager->mappingsOfKind(kind).isEmpty());
    }

    void addWithoutActionChangesNoList()
    {
        // Scene Play on no scene: the manager makes no action.
        Control control(107, CTriggerTarget());
        auto *command = new AddTriggerCommand(&control, midi("903c7f"));
        // The command is still built without an action, so callers can ask for it before they
        // push.
        QVERIFY(!command->action());
        // Pushing, undoing and redoing such a command must all leave the list empty. A mapping
        // without an action must not get in by any of them.
        pushUndoCommand(command);
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        undoStack()->undo();
        undoStack()->redo();
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
    }

    // One command deletes mappings of two kinds. Undo does not restore the old places: it appends
    // to each kind's list in the order given to the command.
    void deleteUndoAppendsToEachKindsList()
    {
        CTriggerMapping *m1 = listed(1, new CTriggerEventMidi(midi("903c7f")));
        CTriggerMapping *m2 = listed(1, new CTriggerEventMidi(midi("903d7f")));
        CTriggerMapping *m3 = listed(1, new CTriggerEventMidi(midi("903e7f")));
        CTriggerMapping *k1 = listed(0, new CTriggerEventKeyboard(QStringLiteral("a"), QPointF(), 6));
        CTriggerMapping *k2 = listed(0, new CTriggerEventKeyboard(QStringLiteral("b"), QPointF(), 6));
        View view;

        // m1 and m3 enclose m2 and k1 stands between them in the argument, so both the split by
        // kind and the order within a kind are tested.
        auto *command = new DeleteTriggerCommand({m1, k1, m3}, &view);
        QCOMPARE(command->text(), QStringLiteral("Delete Mapping(s)"));
        pushUndoCommand(command);
        QCOMPARE(manager->mappingsOfKind(1), QList<CTriggerMapping *>{m2});
        QCOMPARE(manager->mappingsOfKind(0), QList<CTriggerMapping *>{k2});

        undoStack()->undo();
        // From m1, m2, m3 the delete left m2. The undo appends m1 and then m3, which gives m2, m1,
        // m3.
        QCOMPARE(manager->mappingsOfKind(1), (QList<CTriggerMapping *>{m2, m1, m3}));
        QCOMPARE(manager->mappingsOfKind(0), (QList<CTriggerMapping *>{k2, k1}));
        undoStack()->redo();
        QCOMPARE(manager->mappingsOfKind(1), QList<CTriggerMapping *>{m2});
        QCOMPARE(view.updates, 3);

        // Destroyed while done, it frees m1, k1 and m3; the manager keeps
        // and later frees m2 and k2.
        undoStack()->clear();
        QCOMPARE(manager->mappingsOfKind(0), QList<CTriggerMapping *>{k2});
    }

    // A command frees the mappings it holds when it is destroyed, unless a list of the manager has
    // them by then. Both directions are tested: a done delete and an undone add.
    void heldMappingsThatAListHoldsAreNotFreed()
    {
        CTriggerMapping *m1 = listed(1, new CTriggerEventMidi(midi("903c7f")));
        pushUndoCommand(new DeleteTriggerCommand(m1));
        // Put back by another road while the command is done.
        manager->addMapping(1, m1);
        // Destroys the delete in its done state, in which it would otherwise free m1.
        undoStack()->clear();
        QCOMPARE(manager->mappingsOfKind(1), QList<CTriggerMapping *>{m1});
        // Reads through the mapping, so one freed by mistake is used here and a sanitizer build
        // reports it.
        QCOMPARE(m1->getEvent()->kind(), 1);

        Control control(55, CTriggerTarget::fromIndex(0, CTriggerTarget::Global));
        auto *add = new AddTriggerCommand(&control, QStringLiteral("x"));
        CTriggerMapping *added = add->mapping();
        pushUndoCommand(add);
        // After the undo the add command holds the mapping. Listing it by hand hands it to the
        // manager before the command is destroyed.
        undoStack()->undo();
        manager->addMapping(0, added);
        undoStack()->clear();
        QCOMPARE(manager->mappingsOfKind(0), QList<CTriggerMapping *>{added});
        QCOMPARE(added->getEvent()->kind(), 0);
    }

    // Which modes the single MIDI form sets when the input changes. From note to controller an
    // analog action gets value and absolute, a switch gets toggle and button; from controller to
    // note it is toggle and button. Otherwise the modes stay. Rows start from modes that differ
    // from the expected ones wherever a change is due.
    void singleMidiFormFollowsTheNewInput_data()
    {
        QTest::addColumn<bool>("analog");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("sModeBefore");
        QTest::addColumn<int>("cModeBefore");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<QStringList>("feedback");

        const int toggle = ButtonModeToggle, value = ButtonModeValue;
        const int button = ControlModeButton, absolute = ControlModeAbsolute;
        // The value bytes 0x00, 0x05, 0x7f of the old feedback stay.
        QTest::newRow("note to controller, analog")
            << true << QByteArray("903c7f") << QByteArray("b00740") << toggle << button << value << absolute
            << QStringList{"b00700", "b00705", "b0077f"};
        // The same change of input as above but for a switch, so the action decides: the modes go
        // from value and absolute back to toggle and button.
        QTest::newRow("note to controller, switch")
            << false << QByteArray("903c7f") << QByteArray("b00740") << value << absolute << toggle << button
            << QStringList{"b00700", "b00705", "b0077f"};
        // Status 0x81 is a note off on the second channel. It is treated like a note on, so the
        // modes change as in the first row, and the feedback takes over the channel of the new
        // input: b107 and not b007.
        QTest::newRow("note off counts as a note")
            << true << QByteArray("813c00") << QByteArray("b10740") << toggle << button << value << absolute
            << QStringList{"b10700", "b10705", "b1077f"};
        // The action is analog, yet the modes become those of a button, because the new input is a
        // note.
        QTest::newRow("controller to note")
            << true << QByteArray("b00740") << QByteArray("923c7f") << value << absolute << toggle << button
            << QStringList{"923c00", "923c05", "923c7f"};
        // Value and absolute are unusual for a note. They stay because neither side of the change
        // is a controller.
        QTest::newRow("note to note keeps the modes")
            << true << QByteArray("903c7f") << QByteArray("903e7f") << value << absolute << value << absolute
            << QStringList{"903e00", "903e05", "903e7f"};
        // Status 0xa0 is polyphonic key pressure. It carries a note number but does not count as a
        // note, so the change to a controller leaves the modes as they were.
        QTest::newRow("key pressure is no note")
            << true << QByteArray("a03c10") << QByteArray("b00740") << toggle << button << toggle << button
            << QStringList{"b00700", "b00705", "b0077f"};
    }

    void singleMidiFormFollowsTheNewInput()
    {
        QFETCH(bool, analog);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, sModeBefore);
        QFETCH(int, cModeBefore);
        QFETCH(QStringList, feedback);

        CTriggerMapping *mapping = listed(1, new CTriggerEventMidi(midi(from.constData())), analog);
        auto *settings = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        settings->sMode = sModeBefore;
        settings->cMode = cModeBefore;
        settings->minValue = 0.25f;
        // Three messages that differ in the last byte. The command has to exchange the first two
        // bytes for those of the new input: 900005 with b00740 becomes b00705.
        settings->feedbackMessages = {midi("900000"), midi("900005"), midi("90007f")};

        // The mapping's own settings are passed in. The command must not write into them, since
        // the undo below expects the old modes and messages back.
        auto *command = new ModifyTriggerCommand(mapping, midi(to.constData(), QStringLiteral("Knob")), settings);
        QCOMPARE(command->text(), QStringLiteral("Modify Mapping(s)"));
        pushUndoCommand(command);
        QVERIFY(command->isApplied());
        // Asked for again after the push, because the mapping now has the command's settings and
        // the earlier pointer refers to the old ones.
        auto *now = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        QTEST(now->sMode, "sMode");
        QTEST(now->cMode, "cMode");
        QCOMPARE(now->minValue, 0.25f);
        QStringList sent;
        for (const CMidiMessage &message : qAsConst(now->feedbackMessages)) {
            sent << hexOf(message);
            // The new input's name goes to each feedback message along with its bytes.
            QCOMPARE(message.name, QStringLiteral("Knob"));
        }
        QCOMPARE(sent, feedback);
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QString::fromLatin1(to));

        // After the undo everything must be as it was before the push, including the feedback that
        // the command had rewritten.
        undoStack()->undo();
        QVERIFY(!command->isApplied());
        auto *back = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        QCOMPARE(back->sMode, sModeBefore);
        QCOMPARE(back->cMode, cModeBefore);
        QCOMPARE(hexOf(back->feedbackMessages.at(1)), QStringLiteral("900005"));
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QString::fromLatin1(from));
    }

    // The list form takes events and settings pairwise by index and uses the settings as given. It
    // does not adapt modes or feedback to the new input as the single form does.
    void listFormKeepsTheGivenSettings()
    {
        CTriggerMapping *first = listed(1, new CTriggerEventMidi(midi("903c7f")), true);
        CTriggerMapping *second = listed(1, new CTriggerEventMidi(midi("903d7f")), true);
        // On the stack, so the command has to copy it. A command that kept the pointer would later
        // free an object that was not made with new.
        CTriggerSettingsMIDI given;
        given.sMode = ButtonModeToggle;
        given.cMode = ControlModeButton;
        given.maxValue = 0.5f;
        given.feedbackMessages = {midi("903c01")};
        CTriggerSettingsMIDI other;
        other.invert = true;

        pushUndoCommand(new ModifyTriggerCommand({first, second}, QList<CMidiMessage>{midi("b00740"), midi("b00841")},
                                                 QList<CTriggerSettings *>{&given, &other}));
        auto *s1 = static_cast<CTriggerSettingsMIDI *>(first->getSettings());
        QVERIFY(s1 != &given);
        // Note to controller on an analog action would give value and absolute in the single form.
        // Here toggle and button stay, and so does the feedback 903c01.
        QCOMPARE(s1->sMode, int(ButtonModeToggle));
        QCOMPARE(s1->cMode, int(ControlModeButton));
        QCOMPARE(s1->maxValue, 0.5f);
        QCOMPARE(hexOf(s1->feedbackMessages.value(0)), QStringLiteral("903c01"));
        // The second mapping got the second settings and the second message, so the pairs were not
        // mixed up.
        QVERIFY(second->getSettings()->invert);
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(second->getEvent())->key()), QStringLiteral("b00841"));
        undoStack()->undo();
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(first->getEvent())->key()), QStringLiteral("903c7f"));
        QVERIFY(!second->getSettings()->invert);
    }

    void otherKindsAndTheOldEventKept()
    {
        TouchControl before;
        TouchControl after;
        CTriggerMapping *touch = listed(2, new CTriggerEventTouch(&before, 0.0));
        // Type and mouse delta are unlike what a command sets for plain text, so the check after
        // the undo can tell the old event from one rebuilt out of "a".
        CTriggerMapping *key = listed(0, new CTriggerEventKeyboard(QStringLiteral("a"), QPointF(3, 4), 7));
        CDmxTriggerKey dmx;
        dmx.channel = 9;
        CTriggerMapping *dmxMapping = listed(4, new CTriggerEventDMX(dmx));
        CDmxTriggerKey moved = dmx;
        moved.channel = 10;

        // The three commands below are given the group as their parent, which owns them and runs
        // them. That is why their pointers are not kept, and why one undo takes back all three.
        auto *macro = new QVexGroupUndoCommand;
        new ModifyTriggerCommand(touch, &after, touch->getSettings(), nullptr, macro);
        new ModifyTriggerCommand(key, QStringLiteral("b"), key->getSettings(), nullptr, macro);
        new ModifyTriggerCommand(dmxMapping, moved, dmxMapping->getSettings(), nullptr, macro);
        pushUndoCommand(macro);
        // A touch event refers to its control by uuid, so this is what changes when the mapping
        // moves to another touch control.
        QCOMPARE(static_cast<CTriggerEventTouch *>(touch->getEvent())->key(), after.controlUuid());
        QCOMPARE(static_cast<CTriggerEventKeyboard *>(key->getEvent())->key().text, QStringLiteral("b"));
        QCOMPARE(static_cast<CTriggerEventDMX *>(dmxMapping->getEvent())->key().channel, 10);

        undoStack()->undo();
        QCOMPARE(static_cast<CTriggerEventTouch *>(touch->getEvent())->key(), before.controlUuid());
        // The old event itself comes back, its type and delta with it.
        const auto &old = static_cast<CTriggerEventKeyboard *>(key->getEvent())->key();
        QCOMPARE(old.text, QStringLiteral("a"));
        QCOMPARE(old.eventType, 7);
        QCOMPARE(old.mouseDelta, QPointF(3, 4));
        QCOMPARE(static_cast<CTriggerEventDMX *>(dmxMapping->getEvent())->key().channel, 9);
        // Redo has to bring the new events back after the old ones were returned to the mappings.
        undoStack()->redo();
        QCOMPARE(static_cast<CTriggerEventKeyboard *>(key->getEvent())->key().text, QStringLiteral("b"));
    }

    // Each Modify swaps its parts with the mapping's, so the parts the
    // mapping held before the first one are freed with the command that holds
    // them at the end (LeakSanitizer in the sanitizer build).
    void modifiesOfOneMappingSwapTheirParts()
    {
        CTriggerMapping *mapping = listed(1, new CTriggerEventMidi(midi("903c7f")));
        // Kept for their addresses, to show at the end that the same objects return and not equal
        // copies.
        const CTriggerEvent *original = mapping->getEvent();
        const CTriggerSettings *originalSettings = mapping->getSettings();
        // Each round reads the settings the mapping has by then, so the second and third commands
        // build on the parts of the one before.
        for (const char *input : {"903d7f", "903e7f", "903f7f"})
            pushUndoCommand(new ModifyTriggerCommand(mapping, midi(input), mapping->getSettings()));
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QStringLiteral("903f7f"));

        // Three steps are done, for notes 61, 62 and 63. Two undos lead back to the first one's
        // 903d7f, and the redo below to 903e7f.
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QStringLiteral("903d7f"));
        undoStack()->redo();
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QStringLiteral("903e7f"));
        undoStack()->undo();
        undoStack()->undo();
        // The very parts it had before come back.
        QCOMPARE(mapping->getEvent(), original);
        QCOMPARE(mapping->getSettings(), originalSettings);
        // Back to the second step, so that the clear below meets two done commands and an undone
        // one. Each frees the parts it holds at that moment, and none of them may be the mapping's
        // current parts.
        undoStack()->redo();
        undoStack()->redo();
        QCOMPARE(hexOf(static_cast<CTriggerEventMidi *>(mapping->getEvent())->key()), QStringLiteral("903e7f"));
        undoStack()->clear();
        // cleanup() closes the project: the manager frees the mapping.
    }

    // Modifying a mapping must not leave a light on at the old note. The device gets an off
    // message for the old note and the present state for the new one, and undo does the same the
    // other way round.
    void modifyAndUndoMoveTheFeedback()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        // The MIDI manager takes the library in use when it is made.
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
        manager = QtVexMappingManager::createInstance();
        CMidiManager *midiManager = CMidiManager::instance();
        // The scan finds the outputs the backend lists, so "Pads" has to be set before it. The
        // device can be looked up and opened after it.
        midiManager->scan();
        QVERIFY(midiManager->deviceByName(QStringLiteral("Pads"))->openOutput());
        // Set up before the mapping exists, and watches the MIDI manager's signal, so no real
        // device is needed.
        QSignalSpy spy(midiManager, &CMidiManager::midiOutSent);

        // A switch in state 1: its feedback is the second message.
        CTriggerMapping *mapping = listed(1, new CTriggerEventMidi(midi("903c7f")));
        auto *settings = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        settings->deviceOut = QStringLiteral("All");
        // The last bytes 11, 22 and 33 tell the states apart. A 22 in the output shows that the
        // message for state 1 was chosen.
        settings->feedbackMessages = {midi("903c11"), midi("903c22"), midi("903c33")};

        auto *command = new ModifyTriggerCommand(mapping, midi("903e7f"), settings);
        pushUndoCommand(command);
        // Reads the spy anew at each call, so the comparison below can repeat until the messages
        // have come in.
        const auto sentHex = [&spy] {
            QStringList out;
            for (const QList<QVariant> &args : qAsConst(spy))
                out << hexOf(args.at(0).value<CMidiMessage>());
            return out;
        };
        // Off to the note being left, the state to the new one.
        QTRY_COMPARE(sentHex(), (QStringList{"903c00", "903e22"}));
        // Forgets the messages of the push, so that the next comparison sees those of the undo
        // alone.
        spy.clear();
        undoStack()->undo();
        // The reverse of the push: note 62 is put out and note 60 shows the state with its own old
        // message.
        QTRY_COMPARE(sentHex(), (QStringList{"903e00", "903c22"}));
        // Drops the commands here and not in cleanup(), because the backend is a local object and
        // gone by then.
        undoStack()->clear();
    }

    // A duplicate takes the source's settings but gets an action of its own, made for the control
    // it is placed on, and an event for the new touch control.
    void duplicateCopiesSettingsNotTheAction()
    {
        TouchControl sourceTouch(CTriggerTouchControl::Fader);
        CTriggerMapping *source = listed(2, new CTriggerEventTouch(&sourceTouch, 0.0), true);
        CTriggerSettings *s = source->getSettings();
        // Every field is given a value here and compared one by one below, so a field left out of
        // the copy is noticed.
        s->sMode = ButtonModeValue;
        s->cMode = ControlModeRelative;
        s->minValue = 0.2f;
        s->maxValue = 0.8f;
        s->increment = 0.05f;
        s->loop = true;
        s->invert = true;
        s->flash = false;

        // A push button, so the new touch control is expected to flash.
        Control control(55, CTriggerTarget::fromIndex(0, CTriggerTarget::Global), false);
        TouchControl copy(CTriggerTouchControl::Button);
        View view;
        auto *command = new DuplicateTriggerCommand(&control, &copy, source, &view);
        QCOMPARE(command->text(), QStringLiteral("Duplicate Mapping(s)"));
        QCOMPARE(command->eventKind(), 2);
        CTriggerMapping *mapping = command->mapping();
        pushUndoCommand(command);
        // The duplicate is appended after its source and becomes the selection.
        QCOMPARE(manager->mappingsOfKind(2), (QList<CTriggerMapping *>{source, mapping}));
        QCOMPARE(manager->selectedMappings(), QList<CTriggerMapping *>{mapping});
        QVERIFY(mapping->getAction() != source->getAction());
        // The type is the control's 55 and not the 50 of the source's FixedAction.
        QCOMPARE(mapping->getAction()->getType(), 55);
        QCOMPARE(static_cast<CTriggerEventTouch *>(mapping->getEvent())->key(), copy.controlUuid());
        const CTriggerSettings *d = mapping->getSettings();
        QCOMPARE(d->sMode, int(ButtonModeValue));
        QCOMPARE(d->cMode, int(ControlModeRelative));
        QCOMPARE(d->minValue, 0.2f);
        QCOMPARE(d->maxValue, 0.8f);
        QCOMPARE(d->increment, 0.05f);
        QVERIFY(d->loop);
        QVERIFY(d->invert);
        QVERIFY(!d->flash);
        // The flash mode follows from the control being a push button, not from the copied flash
        // setting, which is false. The source's touch control is left alone.
        QVERIFY(copy.flashMode);
        QVERIFY(!sourceTouch.flashMode);

        undoStack()->undo();
        QCOMPARE(manager->mappingsOfKind(2), QList<CTriggerMapping *>{source});
        // One update for the push and one for the undo.
        QCOMPARE(view.updates, 2);
    }

    // Two changes of the same mapping in a row are the case in which merging would suggest itself.
    // They have to stay two steps, so that undo goes from "c" to "b" and then to "a".
    void commandsNeverMerge()
    {
        CTriggerMapping *mapping = listed(0, new CTriggerEventKeyboard(QStringLiteral("a"), QPointF(), 6));
        pushUndoCommand(new ModifyTriggerCommand(mapping, QStringLiteral("b"), mapping->getSettings()));
        pushUndoCommand(new ModifyTriggerCommand(mapping, QStringLiteral("c"), mapping->getSettings()));
        QCOMPARE(undoStack()->count(), 2);
        undoStack()->undo();
        QCOMPARE(static_cast<CTriggerEventKeyboard *>(mapping->getEvent())->key().text, QStringLiteral("b"));
        undoStack()->undo();
        QCOMPARE(static_cast<CTriggerEventKeyboard *>(mapping->getEvent())->key().text, QStringLiteral("a"));
    }

    // Mappings deleted without a command (a control's overlay, the editor's
    // "Clear Preset") take the history with them: no step is left that
    // would bring a freed mapping back, change it or free it once more.
    void deletingWithoutACommandEndsTheHistory_data()
    {
        // Chooses between the two ways of deleting: the whole kind, or the mappings of one
        // control.
        QTest::addColumn<bool>("wholeKind");
        QTest::addColumn<bool>("modified");

        QTest::newRow("the control's mappings, added") << false << false;
        QTest::newRow("the control's mappings, added and modified") << false << true;
        QTest::newRow("the kind's mappings, added") << true << false;
        QTest::newRow("the kind's mappings, added and modified") << true << true;
    }

    void deletingWithoutACommandEndsTheHistory()
    {
        QFETCH(bool, wholeKind);
        QFETCH(bool, modified);
        CSceneLive scene;
        Control control(107, CTriggerTarget::fromScene(&scene));
        auto *add = new AddTriggerCommand(&control, midi("903c7f"));
        // The pointer is used before the deletion. Afterwards the mapping counts as freed and is
        // not touched again.
        CTriggerMapping *mapping = add->mapping();
        pushUndoCommand(add);
        // The second step holds swapped-out parts of the same mapping, so the history has two
        // different commands that refer to it.
        if (modified)
            pushUndoCommand(new ModifyTriggerCommand(mapping, midi("903d7f"), mapping->getSettings()));
        QCOMPARE(manager->mappingsOfKind(TriggerEventMidi), QList<CTriggerMapping *>{mapping});

        // Neither call goes through a command. The -1 stands for all of the control's mappings of
        // the kind, where an index would name a single one.
        if (wholeKind)
            manager->clearMappingsOfKind(TriggerEventMidi);
        else
            manager->deleteControlMappings(&control, TriggerEventMidi, -1);
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());

        // Two undos cover the longest history of the rows. On an emptied stack undo does nothing,
        // so a mapping that reappears below would have come from a step left over.
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(manager->mappingsOfKind(TriggerEventMidi).isEmpty());
        undoStack()->clear();
    }
};

// The test class and View both have Q_OBJECT in a .cpp, so the moc output has to be included after
// them.
ZEN_TEST_MAIN(TestTriggerCommands)
#include "tst_TriggerCommands.moc"

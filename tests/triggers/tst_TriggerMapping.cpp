/*
 * Exercises the object that ties one input event to one action: which settings it derives when
 * built, how it is read from and written to SHORTCUT XML, which incoming events run the action,
 * and what goes back out over MIDI, touch and OSC. A typical slot builds a mapping from an action
 * and an event, adjusts its settings, calls process or sendFeedback, and then looks at fakes that
 * record what reached them. The MIDI manager is a singleton shared by the slots, so it is torn
 * down after each one, and ahead of the fake backend where a slot uses one.
 */
#include <QtTest>

#include "../io/FakeMidiBackend.h"

#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CMidiOut.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// The default device has the name the fake backend gives its port in the tests below, so an event
// built without a device counts as coming from that port.
CMidiMessage midi(const char *hex, const QString &device = QStringLiteral("Pads"))
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), device);
}

QString shortcutText(CTriggerMapping &mapping)
{
    // The writer gets neither auto-formatting nor a document start, so the text is the bare
    // SHORTCUT element and can be compared character by character with a stored one.
    QString xml;
    QXmlStreamWriter w(&xml);
    mapping.save(w);
    return xml;
}

// Reads the first SHORTCUT of the text into a new mapping.
std::unique_ptr<CTriggerMapping> readShortcut(const QString &xml, bool *ok = nullptr)
{
    QXmlStreamReader reader(xml);
    // load() expects the reader to stand on the SHORTCUT start tag. The loop also ends at the end
    // of the text or on a parse error, and load() is then left to report the failure.
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("SHORTCUT")))
        reader.readNext();
    auto mapping = std::make_unique<CTriggerMapping>();
    const bool loaded = mapping->load(reader);
    if (ok)
        *ok = loaded;
    // The mapping is handed back even when loading failed, so that loadFailures can check that
    // nothing was left in it.
    return mapping;
}

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(ZEN_TEST_DATA) + QLatin1Char('/') + name);
    // A file that cannot be opened gives an empty string; roundTrip checks for that before
    // parsing, so a missing fixture shows up as such and not as a load error.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// An action whose model is a plain number: enough to see the mapping run
// it and keep its value.
class NumberAction : public CTriggerAction
{
public:
    // The number of states decides how many labels the action reports, and a count of 0 means it
    // has no feedback state. midiFeedback writes to feedbackMessages[1], so it needs an action
    // with at least two.
    NumberAction(int type, bool analog, int states) : CTriggerAction(type), m_analog(analog), m_states(states) {}
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return value; }
    bool isAnalog() const override { return m_analog; }
    bool hasFeedbackState() const override { return m_states > 0; }
    int kind() const override { return 0; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override
    {
        // Counted before the rule is asked, so performed tells how often the mapping ran the
        // action, including runs that answer false.
        ++performed;
        double n = 0.0;
        // levelRule works out the new value from the old one, the event and the settings, and puts
        // it in n. With an answer other than RuleSet, n is not used and value stays as it was.
        if (levelRule(value, event.valueFor(&settings), event.stateFor(&settings), settings, n) != RuleSet)
            return false;
        value = float(n);
        return true;
    }
    QStringList stateLabels() const override
    {
        QStringList labels;
        for (int i = 0; i < m_states; ++i)
            labels << QString::number(i);
        return labels;
    }

    float value = 0.0f;
    int performed = 0;

private:
    bool m_analog;
    int m_states;
};

// The manager's devices hold ports of the fake library: they go first.
struct ManagerGuard
{
    // Locals are destroyed in reverse order, so the guard has to be declared after the
    // FakeMidiBackend to run before the backend goes. The cleanup() slot would be too late for
    // this, as it runs once the locals of the test function are gone.
    ~ManagerGuard() { CMidiManager::deleteInstance(); }
};

QStringList hex(const QList<CMidiMessage> &messages)
{
    QStringList out;
    for (const CMidiMessage &m : messages)
        out << QString::fromLatin1(m.bytes().toHex());
    return out;
}

} // namespace

class TestTriggerMapping : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function and each data row, so devices scanned or opened
    // by one cannot change the deviceOut default seen by the next.
    void cleanup() { CMidiManager::deleteInstance(); }

    void sceneSettingsDefaults()
    {
        CShowLive show;
        auto *bank = new CSceneBank;
        show.insertBank(bank);
        CSceneLive flashing, steady;
        // Set before the mappings are built, because a mapping works out its settings in its
        // constructor and takes the flash default from the scene its action targets.
        flashing.liveSettings().setFlash(true);
        bank->addScene(&flashing);
        bank->addScene(&steady);

        FakeHost host;
        auto *play = createTriggerAction(107);
        host.registerAction(play);
        // The target has to be in place before the mapping is constructed, for the same reason.
        play->setTarget(CTriggerTarget::fromScene(&flashing));
        CTriggerMapping mapping(play, new CTriggerEventMidi(midi("903c7f")));
        auto *s = dynamic_cast<CTriggerSettingsMIDI *>(mapping.getSettings());
        QVERIFY(s);
        // The action has three states, so there are three messages: the event's status and note
        // with the state number as the last byte. The 7f of the event itself is not carried over.
        QCOMPARE(hex(s->feedbackMessages), (QStringList{"903c00", "903c01", "903c02"}));
        QCOMPARE(s->feedbackMessages.at(2).name, QStringLiteral("Pads"));
        QVERIFY(s->flash);
        QCOMPARE(s->sMode, 0);
        QCOMPARE(s->cMode, 0);
        // No output named Pads is open here, so the default falls back to All; deviceOutDefault
        // covers the other case.
        QCOMPARE(s->deviceOut, QStringLiteral("All"));

        auto *playSteady = createTriggerAction(107);
        host.registerAction(playSteady);
        playSteady->setTarget(CTriggerTarget::fromScene(&steady));
        CTriggerMapping steadyMapping(playSteady, new CTriggerEventMidi(midi("903c7f")));
        QVERIFY(!steadyMapping.getSettings()->flash);

        // A touch button on a flash scene becomes a flash button itself.
        FakeTouchControl button(CTriggerTouchControl::Button, QStringLiteral("Go"));
        auto *touchPlay = createTriggerAction(107);
        host.registerAction(touchPlay);
        touchPlay->setTarget(CTriggerTarget::fromScene(&flashing));
        CTriggerMapping touchMapping(touchPlay, new CTriggerEventTouch(&button, 0.0));
        // Building the mapping changes the control as well as the settings: the button's own flash
        // mode is switched on.
        QVERIFY(button.flashMode);
        QVERIFY(touchMapping.getSettings()->flash);
        // The scenes are locals declared after show, so they are destroyed before it. Taking them
        // out first keeps the bank from holding pointers to destroyed scenes.
        bank->removeAll(&flashing);
        bank->removeAll(&steady);
    }

    void defaults_data()
    {
        // Selects the event class in the switch of defaults(): 0 keyboard, 1 MIDI, 2 touch, 3 OSC,
        // 4 DMX and 5 port.
        QTest::addColumn<int>("eventKind");
        // Read according to the event kind: key text, MIDI bytes in hex, the name of a touch
        // control or an OSC address. DMX and port events ignore it.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("tMode");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<float>("increment");
        // Only compared for MIDI events; the other rows carry a 0 that is not looked at.
        QTest::addColumn<int>("messages");
        // This row and the next use the same controller message, so the difference in sMode and
        // cMode comes from the action alone: 1 and 1 for an analog one, 0 and 0 for a switch.
        QTest::newRow("midi CC analog") << 1 << "b00740" << 100 << 1 << 1 << 0 << false << 0.001f << 2;
        QTest::newRow("midi CC switch") << 1 << "b00740" << 150 << 0 << 0 << 0 << false << 0.001f << 2;
        // An action without feedback gets no messages at all, and flash is turned on instead.
        QTest::newRow("midi note, no feedback: flash") << 1 << "903c40" << 105 << 0 << 0 << 0 << true << 0.001f << 0;
        // Code 100 is analog, as in the first row, but a program change leaves both modes at 0.
        QTest::newRow("midi program change keeps defaults") << 1 << "c005" << 100 << 0 << 0 << 0 << false << 0.001f << 2;
        QTest::newRow("touch fader") << 2 << "fader" << 231 << 1 << 1 << 0 << true << 0.001f << 0;
        QTest::newRow("touch dial") << 2 << "dial" << 100 << 1 << 1 << 0 << true << 0.001f << 0;
        QTest::newRow("touch button") << 2 << "button" << 150 << 0 << 0 << 0 << true << 0.001f << 0;
        // The wheel is the one control here with an increment of 1 instead of 0.001. It has sMode
        // 1 for both actions, while cMode is 3 for the analog one and 0 for the switch.
        QTest::newRow("touch wheel analog") << 2 << "wheel" << 100 << 1 << 3 << 0 << true << 1.0f << 0;
        QTest::newRow("touch wheel switch") << 2 << "wheel" << 150 << 1 << 0 << 0 << true << 1.0f << 0;
        QTest::newRow("touch label") << 2 << "label" << 150 << 0 << 0 << 0 << true << 0.001f << 0;
        QTest::newRow("osc analog") << 3 << "/a" << 56 << 1 << 1 << 0 << false << 0.001f << 0;
        QTest::newRow("osc switch") << 3 << "/a" << 53 << 0 << 0 << 0 << false << 0.001f << 0;
        QTest::newRow("dmx analog") << 4 << "" << 231 << 1 << 1 << 0 << false << 0.001f << 0;
        // DMX sets cMode to 1 for a switch too; only sMode tells the two DMX rows apart. For port
        // events it is cMode that stays at 0 in both.
        QTest::newRow("dmx switch") << 4 << "" << 235 << 0 << 1 << 0 << false << 0.001f << 0;
        QTest::newRow("port analog") << 5 << "" << 231 << 1 << 0 << 0 << false << 0.001f << 0;
        QTest::newRow("port switch") << 5 << "" << 235 << 0 << 0 << 0 << false << 0.001f << 0;
        QTest::newRow("keyboard") << 0 << "F1" << 235 << 0 << 0 << 0 << false << 0.001f << 0;
        // tMode follows the action and not the event: the two rows that expect 1 use a keyboard
        // and a DMX event.
        QTest::newRow("feature fan selects beams") << 0 << "F1" << 220 << 0 << 0 << 1 << false << 0.001f << 0;
        QTest::newRow("next preset selects beams") << 4 << "" << 228 << 0 << 1 << 1 << true << 0.001f << 0;
    }
    void defaults()
    {
        QFETCH(int, eventKind);
        QFETCH(QString, input);
        QFETCH(int, code);
        FakeHost host;
        // The controls are declared before the mapping, so they outlive it; the touch event keeps
        // working with the address it is given.
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("F"));
        FakeTouchControl dial(CTriggerTouchControl::Dial, QStringLiteral("D"));
        FakeTouchControl button(CTriggerTouchControl::Button, QStringLiteral("B"));
        FakeTouchControl wheel(CTriggerTouchControl::IncrementalWheel, QStringLiteral("W"));
        FakeTouchControl label(CTriggerTouchControl::Label, QStringLiteral("L"));
        const QMap<QString, FakeTouchControl *> controls{
            {"fader", &fader}, {"dial", &dial}, {"button", &button}, {"wheel", &wheel}, {"label", &label}};
        CTriggerEvent *event = nullptr;
        switch (eventKind) {
        case 0:
            event = new CTriggerEventKeyboard(input, QPointF(), 6);
            break;
        case 1:
            event = new CTriggerEventMidi(midi(input.toLatin1().constData()));
            break;
        case 2:
            event = new CTriggerEventTouch(controls.value(input), 0.0);
            break;
        case 3:
            event = new CTriggerEventOSC(QOscMessage(input));
            break;
        case 4:
            event = new CTriggerEventDMX(CDmxTriggerKey());
            break;
        default:
            event = new CTriggerEventPort(CPortTriggerKey());
            break;
        }
        auto *action = createTriggerAction(code);
        QVERIFY(action);
        host.registerAction(action);
        // No settings are passed in. The constructor chooses their class from the event and their
        // values from the event and action together, which is what the rest of the function
        // checks.
        CTriggerMapping mapping(action, event);
        CTriggerSettings *s = mapping.getSettings();
        QVERIFY(s);
        QTEST(s->sMode, "sMode");
        QTEST(s->cMode, "cMode");
        QTEST(s->tMode, "tMode");
        QTEST(s->flash, "flash");
        QTEST(s->increment, "increment");
        // The range and the start value do not depend on the row, so they are compared with
        // constants.
        QCOMPARE(s->minValue, 0.0f);
        QCOMPARE(s->maxValue, 1.0f);
        QCOMPARE(s->currentValue, 0.0f);
        // Pins kind() to the numbers 0 to 5. The same numbers are written as TYPE in SHORTCUT
        // elements, so renumbering the kinds would change the meaning of stored mappings.
        const int expectedKinds[] = {0, 1, 2, 3, 4, 5};
        QCOMPARE(mapping.getEvent()->kind(), expectedKinds[eventKind]);
        auto *m = dynamic_cast<CTriggerSettingsMIDI *>(s);
        // Feedback messages and deviceOut exist only in the MIDI settings class, so other events
        // must not get it.
        QCOMPARE(m != nullptr, eventKind == 1);
        if (m)
            QTEST(int(m->feedbackMessages.size()), "messages");
        if (eventKind == 0)
            QVERIFY(dynamic_cast<CTriggerSettingsKeyboard *>(s)->useX);
    }

    void deviceOutDefault()
    {
        FakeMidiBackend backend;
        ManagerGuard guard;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        // The port lists must be filled before the scan, since the scan is what makes the device
        // known to deviceByName below.
        CMidiManager::instance()->scan();
        FakeHost host;
        auto *action = createTriggerAction(150);
        host.registerAction(action);
        CTriggerMapping closed(action, new CTriggerEventMidi(midi("903c40")));
        // A known device is not enough: as long as its output is closed, the mapping defaults to
        // All.
        QCOMPARE(static_cast<CTriggerSettingsMIDI *>(closed.getSettings())->deviceOut, QStringLiteral("All"));
        QVERIFY(CMidiManager::instance()->deviceByName(QStringLiteral("Pads"))->openOutput());
        // A second mapping is built from an equal event because the default is chosen at
        // construction; opening the output is the only thing that changed.
        CTriggerMapping open(action, new CTriggerEventMidi(midi("903c40")));
        QCOMPARE(static_cast<CTriggerSettingsMIDI *>(open.getSettings())->deviceOut, QStringLiteral("Pads"));
        // Keys is not one of the scanned ports, so an open output on Pads makes no difference to
        // it.
        CTriggerMapping other(action, new CTriggerEventMidi(midi("903c40", QStringLiteral("Keys"))));
        QCOMPARE(static_cast<CTriggerSettingsMIDI *>(other.getSettings())->deviceOut, QStringLiteral("All"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("midi on an ALSA port") << "shortcut_midi_alsa.xml";
        QTest::newRow("keyboard global") << "shortcut_keyboard.xml";
        QTest::newRow("dmx bank by number") << "shortcut_dmx.xml";
        QTest::newRow("port selection") << "shortcut_port.xml";
        QTest::newRow("osc scene fx") << "shortcut_osc.xml";
    }
    void roundTrip()
    {
        QFETCH(QString, file);
        // Saving adds no line break at the end, so one at the end of the fixture file has to be
        // removed before the comparison.
        const QString xml = fixture(file).trimmed();
        QVERIFY(!xml.isEmpty());
        // Loading registers the new action with the host, so the host must exist before the text
        // is read.
        FakeHost host;
        bool ok = false;
        auto mapping = readShortcut(xml, &ok);
        QVERIFY(ok);
        QVERIFY(mapping->getAction() && mapping->getEvent() && mapping->getSettings());
        // Exactly one registration, and of the very object the mapping holds: a second or
        // temporary action left with the host would show up here.
        QCOMPARE(host.actions.size(), 1);
        QCOMPARE(host.actions.first(), mapping->getAction());
        // Compared as text, so attribute order and number formatting count too. A change in either
        // makes the stored form differ even if the content is equal.
        QCOMPARE(shortcutText(*mapping), xml);
    }

    void alsaDeviceBinding()
    {
        // Bound to one ALSA port, the mapping must not react to another.
        FakeHost host;
        auto mapping = readShortcut(fixture(QStringLiteral("shortcut_midi_alsa.xml")));
        // Both events carry the same three bytes, so the two answers can differ only through the
        // device name.
        const CTriggerEventMidi same(midi("903c7f", QStringLiteral("Midi Through:Midi Through Port-0 14:0")));
        const CTriggerEventMidi other(midi("903c7f", QStringLiteral("TiMidity:TiMidity port 0 128:0")));
        QVERIFY(mapping->getEvent()->matches(&same));
        QVERIFY(!mapping->getEvent()->matches(&other));
        auto *s = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        // The port name contains colons, which also separate the fields of a message in the XML.
        // Comparing the whole name shows that it is not cut at the first of them.
        QCOMPARE(s->deviceOut, QStringLiteral("Midi Through:Midi Through Port-0 14:0"));
        QCOMPARE(s->feedbackMessages.first().name, QStringLiteral("Midi Through:Midi Through Port-0 14:0"));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("xml");
        // Everything but the action code is complete here, so the failure can only come from
        // ACTION TYPE 60.
        QTest::newRow("action code without category")
            << R"(<SHORTCUT TYPE="1"><EVENT DATA="144:0:60:0:Any"/><ACTION TYPE="60" TARGETINDEX="0"/><SETTINGS MAX="1"/></SHORTCUT>)";
        // 6 is the first number past the valid kinds 0 to 5.
        QTest::newRow("event kind outside 0..5")
            << R"(<SHORTCUT TYPE="6"><EVENT DATA="x"/><ACTION TYPE="53"/><SETTINGS MAX="1"/></SHORTCUT>)";
        QTest::newRow("no settings") << R"(<SHORTCUT TYPE="0"><EVENT DATA="x"/><ACTION TYPE="53"/></SHORTCUT>)";
        QTest::newRow("no event") << R"(<SHORTCUT TYPE="0"><ACTION TYPE="53"/><SETTINGS/></SHORTCUT>)";
        QTest::newRow("no action") << R"(<SHORTCUT TYPE="0"><EVENT DATA="x"/><SETTINGS/></SHORTCUT>)";
        // The text breaks off inside the SETTINGS tag, after a complete event and action. Both
        // have been read by then and have to be dropped again.
        QTest::newRow("cut short") << R"(<SHORTCUT TYPE="0"><EVENT DATA="x"/><ACTION TYPE="53"/><SETT)";
    }
    void loadFailures()
    {
        QFETCH(QString, xml);
        FakeHost host;
        bool ok = true;
        auto mapping = readShortcut(xml, &ok);
        QVERIFY(!ok);
        // Loading is all or nothing: a failure at any of the three children leaves the mapping
        // without action, event and settings.
        QVERIFY(!mapping->getAction());
        QVERIFY(!mapping->getEvent());
        QVERIFY(!mapping->getSettings());
        // The action must not stay registered either, or the host would go on listing one that
        // belongs to no mapping.
        QVERIFY(host.actions.isEmpty());
    }

    void loadSkipsUnknownAndStops()
    {
        FakeHost host;
        // The EVENT inside NOTE must not be taken for the event of the shortcut. Unknown elements
        // are skipped with everything in them, so F2 is found and not inner.
        const QString xml = R"(<SHORTCUTS><SHORTCUT TYPE="0"><NOTE><EVENT DATA="inner"/></NOTE><EVENT DATA="F2"/><ACTION TYPE="53"/><SETTINGS MAX="1"/></SHORTCUT><SHORTCUT TYPE="0"><EVENT DATA="F3"/><ACTION TYPE="54"/><SETTINGS MAX="1"/></SHORTCUT></SHORTCUTS>)";
        QXmlStreamReader reader(xml);
        // The first call reaches SHORTCUTS and the second the first SHORTCUT, where load() expects
        // the reader to be.
        reader.readNextStartElement();
        reader.readNextStartElement();
        CTriggerMapping first;
        QVERIFY(first.load(reader));
        QCOMPARE(first.getEvent()->displayText(), QStringLiteral("F2"));
        // load() stops on the end tag of its own SHORTCUT. Stopping earlier would make the next
        // readNextStartElement() run into that end tag, and stopping later would skip the second
        // shortcut.
        QVERIFY(reader.isEndElement());
        reader.readNextStartElement();
        CTriggerMapping second;
        QVERIFY(second.load(reader));
        QCOMPARE(second.getEvent()->displayText(), QStringLiteral("F3"));
        QCOMPARE(second.getAction()->getType(), 54);
    }

    void feedbackMessagesFilledUp()
    {
        FakeHost host;
        // The fields are decimal: 144:0:60:5 becomes 903c05, as 144 is 0x90 and 60 is 0x3c.
        const QString xml = R"(<SHORTCUT TYPE="1"><EVENT DATA="144:0:60:127:Any"/><ACTION TYPE="107" TARGETINDEX="3"/><SETTINGS MAX="1" OUT="144:0:60:5:Any"/></SHORTCUT>)";
        auto mapping = readShortcut(xml);
        auto *s = static_cast<CTriggerSettingsMIDI *>(mapping->getSettings());
        // The action has three states but the text gives only OUT. That message is kept, and the
        // two missing ones are filled with the event's own message, 903c7f, not with the state
        // numbers a newly built mapping would get.
        QCOMPARE(hex(s->feedbackMessages), (QStringList{"903c05", "903c7f", "903c7f"}));
        // More messages than states are kept.
        const QString more = R"(<SHORTCUT TYPE="1"><EVENT DATA="144:0:60:127:Any"/><ACTION TYPE="150"/><SETTINGS OUT="144:0:60:0:Any" OUT1="144:0:60:1:Any" OUT2="144:0:60:2:Any"/></SHORTCUT>)";
        // Code 150 gets two messages by default, while this text gives three.
        mapping = readShortcut(more);
        QCOMPARE(static_cast<CTriggerSettingsMIDI *>(mapping->getSettings())->feedbackMessages.size(), 3);
    }

    void process()
    {
        auto *action = new NumberAction(100, true, 2);
        // The device Any accepts every input, so the events from Pads below match it. The last
        // byte differs between stored and incoming messages and plays no part in matching.
        auto *stored = new CTriggerEventMidi(midi("b00700", QStringLiteral("Any")));
        CTriggerMapping mapping(action, stored);
        CTriggerSettings *s = mapping.getSettings();
        QCOMPARE(s->cMode, 1);

        QVERIFY(mapping.process(CTriggerEventMidi(midi("b0077f"))));
        // With cMode 1 the data byte sets the level directly: 7f is 127 of 127, so 1.
        QCOMPARE(action->value, 1.0f);
        QCOMPARE(s->currentValue, 1.0f);
        // Controller 8 instead of 7 does not match, and neither does an event of another kind.
        // Both return false without running the action, which is why performed is still 1.
        QVERIFY(!mapping.process(CTriggerEventMidi(midi("b00840"))));
        QVERIFY(!mapping.process(CTriggerEventKeyboard(QStringLiteral("F1"), QPointF(), 6)));
        QCOMPARE(action->performed, 1);

        // The action's answer comes through; its value is kept either way.
        s->cMode = 0;
        s->sMode = 0;
        QVERIFY(!mapping.process(CTriggerEventMidi(midi("b00700"))));
        QCOMPARE(action->performed, 2);
        // Changed behind the mapping's back, so that the 1 expected in currentValue has to come
        // from the next run.
        action->value = 0.25f;
        // A data byte of 1 already counts as a press. The action goes from 0.25 to 1, not to
        // 1/127, and the mapping copies the result.
        QVERIFY(mapping.process(CTriggerEventMidi(midi("b00701"))));
        QCOMPARE(s->currentValue, 1.0f);
        // The mapping does not own its action, so the test deletes it.
        delete action;
    }

    void processIgnoresMouseMoves()
    {
        auto *action = new NumberAction(50, true, 2);
        CTriggerMapping mapping(action, new CTriggerEventKeyboard(QStringLiteral("M"), QPointF(), 6));
        // Same text as the stored event, but with 5 instead of 6 as the last argument and a
        // distance of -100 in y: a mouse move.
        const CTriggerEventKeyboard move(QStringLiteral("M"), QPointF(0, -100), 5);
        QVERIFY(!mapping.process(move));
        // Under the default mode the move is dropped before the action is reached, even though the
        // text is the same.
        QCOMPARE(action->performed, 0);
        auto *s = static_cast<CTriggerSettingsKeyboard *>(mapping.getSettings());
        s->sMode = ButtonModeMouse;
        s->cMode = ControlModeRelative;
        // useX is on by default for keyboard settings; it is turned off so that only the vertical
        // distance counts.
        s->useX = false;
        s->useY = true;
        action->value = 0.5f;
        QVERIFY(mapping.process(move));
        // The default increment is 0.001 per unit and a negative y raises the value: 0.5 + 100 *
        // 0.001 = 0.6.
        QCOMPARE(action->value, 0.6f);
        delete action;
    }

    void emptyMappingIsInert()
    {
        // A mapping built this way has no action, event or settings. The three feedback calls have
        // no result to compare; getting past them is the check.
        CTriggerMapping empty;
        QVERIFY(!empty.process(CTriggerEventKeyboard(QStringLiteral("F1"), QPointF(), 6)));
        empty.sendFeedback(1.0f);
        empty.refreshFeedback();
        empty.clearFeedback();
    }

    void midiFeedback_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("analog");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<QString>("deviceOut");
        QTest::addColumn<float>("value");
        QTest::addColumn<QStringList>("sent");
        // -255 is a special value and not a state. A switch answers it with its first message and
        // a last byte of 0, while the next row shows that an analog action sends nothing.
        QTest::newRow("switch -255 sends message 0 with value 0") << QByteArray("903c7f") << false << 0 << "All" << -255.0f << QStringList{"903c00"};
        QTest::newRow("analog -255 sends nothing") << QByteArray("b00740") << true << 1 << "All" << -255.0f << QStringList{};
        // The state is the index into the message list. midiFeedback gives message 1 the value 5,
        // so 903c05 identifies it.
        QTest::newRow("switch state 1") << QByteArray("903c7f") << false << 0 << "All" << 1.0f << QStringList{"903c05"};
        QTest::newRow("switch state 1.9 truncates") << QByteArray("903c7f") << false << 0 << "All" << 1.9f << QStringList{"903c05"};
        // The action has two states, so index 2 is past the end and nothing is sent. -1 in the
        // next row is also no valid index and is not treated like -255.
        QTest::newRow("switch state past the list") << QByteArray("903c7f") << false << 0 << "All" << 2.0f << QStringList{};
        QTest::newRow("switch negative state") << QByteArray("903c7f") << false << 0 << "All" << -1.0f << QStringList{};
        // A controller sends the level itself: 0.5 * 127 = 63.5, rounded to 64, which is 0x40.
        QTest::newRow("analog CC half") << QByteArray("b00740") << true << 1 << "All" << 0.5f << QStringList{"b00740"};
        QTest::newRow("analog CC full") << QByteArray("b00740") << true << 1 << "All" << 1.0f << QStringList{"b0077f"};
        QTest::newRow("analog CC above 1 clamped") << QByteArray("b00740") << true << 1 << "All" << 2.0f << QStringList{"b0077f"};
        QTest::newRow("analog CC below 0 clamped") << QByteArray("b00740") << true << 1 << "All" << -0.5f << QStringList{"b00700"};
        // A note cannot show a level, so an analog action picks one of two messages. With sMode 0
        // the value must be strictly above minValue: 0.3 is above 0.2, but 0.2 in the next row is
        // not.
        QTest::newRow("analog note toggle above MIN") << QByteArray("903c7f") << true << 0 << "All" << 0.3f << QStringList{"903c05"};
        QTest::newRow("analog note toggle at MIN") << QByteArray("903c7f") << true << 0 << "All" << 0.2f << QStringList{"903c00"};
        // With sMode 1 the limit is maxValue and counts as reached when equal: 0.8 gives message 1
        // and 0.7 gives message 0.
        QTest::newRow("analog note value at MAX") << QByteArray("903c7f") << true << 1 << "All" << 0.8f << QStringList{"903c05"};
        QTest::newRow("analog note value below MAX") << QByteArray("903c7f") << true << 1 << "All" << 0.7f << QStringList{"903c00"};
        // With sMode 2 the limit is 0 and minValue is not used, so 0.1 gives message 1 although it
        // is below 0.2.
        QTest::newRow("analog note mouse mode above 0") << QByteArray("903c7f") << true << 2 << "All" << 0.1f << QStringList{"903c05"};
        QTest::newRow("device No") << QByteArray("903c7f") << false << 0 << "No" << 1.0f << QStringList{};
        QTest::newRow("empty device") << QByteArray("903c7f") << false << 0 << "" << 1.0f << QStringList{};
        QTest::newRow("named device") << QByteArray("903c7f") << false << 0 << "Pads" << 1.0f << QStringList{"903c05"};
        QTest::newRow("unknown device") << QByteArray("903c7f") << false << 0 << "Keys" << 1.0f << QStringList{};
    }
    void midiFeedback()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, analog);
        QFETCH(int, sMode);
        QFETCH(QString, deviceOut);
        QFETCH(float, value);
        FakeMidiBackend backend;
        ManagerGuard guard;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *manager = CMidiManager::instance();
        manager->scan();
        // Messages only go to open outputs, so without this the rows that expect a message would
        // see none.
        QVERIFY(manager->deviceByName(QStringLiteral("Pads"))->openOutput());
        // The signal is emitted for each message and device, which makes the spy a log of what
        // went out.
        QSignalSpy spy(manager, &CMidiManager::midiOutSent);

        auto *action = new NumberAction(100, analog, 2);
        CTriggerMapping mapping(action, new CTriggerEventMidi(midi(event.constData())));
        auto *s = static_cast<CTriggerSettingsMIDI *>(mapping.getSettings());
        // Replaces the defaults chosen by the constructor. With the Pads output already open,
        // deviceOut would otherwise start as Pads.
        s->sMode = sMode;
        s->minValue = 0.2f;
        s->maxValue = 0.8f;
        s->deviceOut = deviceOut;
        // 5 differs from the default last byte of both messages and from the event's 7f, so the
        // bytes sent show which message was picked.
        s->feedbackMessages[1].setValue(5);
        mapping.sendFeedback(value);
        QStringList sent;
        for (const QList<QVariant> &args : qAsConst(spy))
            sent << QString::fromLatin1(args.at(0).value<CMidiMessage>().bytes().toHex());
        QTEST(sent, "sent");
        delete action;
    }

    void midiFeedbackSkipsInvalid()
    {
        FakeMidiBackend backend;
        ManagerGuard guard;
        backend.outputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Keys")};
        CMidiManager *manager = CMidiManager::instance();
        manager->scan();
        QVERIFY(manager->deviceByName(QStringLiteral("Pads"))->openOutput());
        QVERIFY(manager->deviceByName(QStringLiteral("Keys"))->openOutput());
        QSignalSpy spy(manager, &CMidiManager::midiOutSent);
        FakeHost host;
        // The editor writes 255 for a state without feedback.
        auto mapping = readShortcut(
            R"(<SHORTCUT TYPE="1"><EVENT DATA="144:0:60:127:Pads"/><ACTION TYPE="150"/><SETTINGS DEVICEOUT="All" OUT="144:0:60:255:Pads" OUT1="144:0:60:1:Pads"/></SHORTCUT>)");
        // The message for state 0 has 255 as its last field, above the 127 a MIDI data byte can
        // hold, so it is not sent.
        mapping->sendFeedback(0.0f);
        QCOMPARE(spy.count(), 0);
        mapping->sendFeedback(1.0f);
        // One message, counted twice because All reaches both open outputs.
        QCOMPARE(spy.count(), 2);
        spy.clear();
        // Clearing sends the event's message with value 0, to every device.
        mapping->clearFeedback();
        QCOMPARE(spy.count(), 2);
        // The event was stored with 127; clearing sends the same note with 0 in its place.
        QCOMPARE(spy.at(0).at(0).value<CMidiMessage>().bytes(), QByteArray::fromHex("903c00"));
    }

    void touchFeedback()
    {
        FakeTouchControl button(CTriggerTouchControl::Button, QStringLiteral("B"));
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("F"));
        // One action serves several mappings below, as each mapping only keeps a pointer to it.
        auto *analog = new NumberAction(100, true, 2);
        auto *onOff = new NumberAction(107, false, 3);

        CTriggerMapping buttonAnalog(analog, new CTriggerEventTouch(&button, 0.0));
        buttonAnalog.getSettings()->sMode = ButtonModeToggle;
        buttonAnalog.getSettings()->minValue = 0.2f;
        buttonAnalog.sendFeedback(0.5f);
        // A button can only be on or off, so the level is compared with minValue: 0.5 is above 0.2
        // and gives 1. The second log entry tells where the change came from: app for feedback,
        // widget for clearing, colour and position.
        QCOMPARE(button.log, (QStringList{"value 1", "app"}));
        button.log.clear();
        buttonAnalog.getSettings()->sMode = ButtonModeMouse;
        buttonAnalog.sendFeedback(0.5f);
        // In mouse mode no value is written to the button, but the control is still notified.
        QCOMPARE(button.log, QStringList{"app"});
        button.log.clear();
        buttonAnalog.sendFeedback(-255.0f);
        QVERIFY(button.log.isEmpty());
        buttonAnalog.clearFeedback();
        QCOMPARE(button.log, (QStringList{"value 0", "widget"}));

        CTriggerMapping faderAnalog(analog, new CTriggerEventTouch(&fader, 0.0));
        faderAnalog.sendFeedback(0.75f);
        // A fader can show a level, so it gets the number unchanged.
        QCOMPARE(fader.log, (QStringList{"value 0.75", "app"}));

        CTriggerMapping buttonSwitch(onOff, new CTriggerEventTouch(&button, 0.0));
        button.log.clear();
        buttonSwitch.sendFeedback(2.0f);
        buttonSwitch.sendFeedback(0.0f);
        buttonSwitch.clearFeedback();
        // The action has three states but the button shows two, so state 2 arrives as 1. Clearing
        // writes state 0 and is marked widget.
        QCOMPARE(button.log, (QStringList{"state 1", "app", "state 0", "app", "state 0", "widget"}));

        // Colour and position only reach controls of their own type.
        button.log.clear();
        buttonSwitch.sendColorFeedback(Qt::red);
        buttonSwitch.sendPositionFeedback(QPointF(1, 2));
        QVERIFY(button.log.isEmpty());
        FakeTouchControl wheel(CTriggerTouchControl::ColorWheel, QStringLiteral("C"));
        FakeTouchControl grid(CTriggerTouchControl::XYGrid, QStringLiteral("G"));
        CTriggerMapping colour(onOff, new CTriggerEventTouch(&wheel, 0.0));
        CTriggerMapping point(onOff, new CTriggerEventTouch(&grid, 0.0));
        colour.sendColorFeedback(Qt::red);
        colour.sendPositionFeedback(QPointF(1, 2));
        point.sendPositionFeedback(QPointF(1, 2));
        point.sendColorFeedback(Qt::red);
        // Each mapping was sent both a colour and a position; one logged pair per control shows
        // that the other call was dropped.
        QCOMPARE(wheel.log, (QStringList{"color #ff0000", "widget"}));
        QCOMPARE(grid.log, (QStringList{"position 1,2", "widget"}));
        delete analog;
        delete onOff;
    }

    void oscFeedback()
    {
        FakeHost host;
        auto *analog = new NumberAction(56, true, 2);
        auto *onOff = new NumberAction(53, false, 2);
        QOscMessage address(QStringLiteral("/master"));
        // The argument stored with the address is replaced and not added to: every message checked
        // below has exactly one.
        address.append(QOscValue(1.0f));
        CTriggerMapping level(analog, new CTriggerEventOSC(address));
        CTriggerMapping pause(onOff, new CTriggerEventOSC(address));
        level.getSettings()->minValue = 0.2f;

        level.sendFeedback(-255.0f);
        QVERIFY(host.oscSent.isEmpty());
        // With the default sMode the level goes out as a float. The toggle mode set next turns it
        // into an integer 1 or 0 by comparing it with minValue: 0.5 is above 0.2 and 0.1 is not.
        level.sendFeedback(0.5f);
        level.getSettings()->sMode = ButtonModeToggle;
        level.sendFeedback(0.5f);
        level.sendFeedback(0.1f);
        // A switch sends its state as an integer, cut off and not rounded: 1.9 becomes 1.
        pause.sendFeedback(1.9f);
        pause.clearFeedback();
        QCOMPARE(host.oscSent.size(), 5);
        // Both lists follow the order of the five calls that send something; the call with -255 is
        // not among them.
        const QList<int> types{QOscValue::Float32, QOscValue::Int32, QOscValue::Int32, QOscValue::Int32, QOscValue::Int32};
        const QList<double> values{0.5, 1, 0, 1, 0};
        for (int i = 0; i < 5; ++i) {
            const QOscMessage &m = host.oscSent.at(i);
            QCOMPARE(m.address(), QStringLiteral("/master"));
            QCOMPARE(m.size(), 1);
            QCOMPARE(m.first().type(), types.at(i));
            QCOMPARE(m.first().toDouble(), values.at(i));
        }
        delete analog;
        delete onOff;
    }
};

// The test class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included after
// it.
ZEN_TEST_MAIN(TestTriggerMapping)
#include "tst_TriggerMapping.moc"

/*
 * Pins down how each kind of trigger event is stored, shown, compared and turned into a value. Two
 * paths are followed. Stored events are built from a DATA string through the XML helpers, as a
 * saved mapping would be. Live events are built straight from MIDI bytes, OSC messages, touch
 * controls or key structs. The matching tests bring both together by asking a stored event whether
 * it accepts an incoming one, and the value tests pass a live event a settings object, or null,
 * and check the resulting number.
 */
#include <QtTest>

#include "CTriggerEvent.h"
#include "CTriggerSettings.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <memory>

// Lets QList<QOscValue> serve as a test data column in oscValue_data(). The macro has to stand at
// global scope, outside the unnamed namespace, and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(QOscValue)

namespace {

// Builds a stored event of the given kind by writing one EVENT element and letting the event parse
// it, so the tests go through the same load() as real XML. Returns null when load() refuses the
// element. Kinds used below are 0 keyboard, 1 MIDI, 2 touch, 3 OSC, 4 DMX and 5 port.
std::unique_ptr<CTriggerEvent> loadEvent(int kind, const QString &data)
{
    std::unique_ptr<CTriggerEvent> event(createTriggerEvent(kind));
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("EVENT"));
    w.writeAttribute(QStringLiteral("DATA"), data);
    w.writeEndElement();
    QXmlStreamReader reader(xml);
    // load() receives the reader already standing on the EVENT start tag, so this step must come
    // first.
    reader.readNextStartElement();
    if (!event->load(reader))
        return nullptr;
    return event;
}

// Saves the event and returns only its DATA text. The element name and attribute count are checked
// on the way, so an extra attribute or a renamed element also fails the caller's comparison.
QString savedData(CTriggerEvent &event)
{
    QString xml;
    QXmlStreamWriter w(&xml);
    event.save(w);
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    if (reader.name() != QLatin1String("EVENT") || reader.attributes().size() != 1)
        return QStringLiteral("<not one EVENT with one attribute>");
    // If DATA is absent but another attribute is there, the lookup gives an empty string, which
    // then shows up as a mismatch in the caller.
    return reader.attributes().value(QLatin1String("DATA")).toString();
}

// Makes an incoming message from hex text. "903c40" becomes the bytes 0x90, 0x3c and 0x40: note-on
// on channel 0, note 60, velocity 64.
CMidiMessage midi(const char *hex, const QString &device = QStringLiteral("Pads"))
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), device);
}

} // namespace

// Qt Test runs every private slot as a test. A slot whose name ends in _data only fills the table
// for the slot of the same name, which then runs once per row.
class TestTriggerEvent : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the DATA text to load, the text expected after saving, and the text shown to
    // the user. The last two differ from the input where fields are missing or an OSC type is
    // converted.
    void dataRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("display");
        QTest::newRow("keyboard") << 0 << "Ctrl+Shift+F1" << "Ctrl+Shift+F1" << "Ctrl+Shift+F1";
        // Keyboard data is not split at colons, so a shortcut on the colon key survives.
        QTest::newRow("keyboard text with colon") << 0 << ":" << ":" << ":";
        // MIDI data is command, channel, number, value and device. The channel is stored from 0
        // and shown from 1, so channel 0 appears as "1/" and channel 9 as "10/".
        QTest::newRow("midi note") << 1 << "144:0:60:100:Pads" << "144:0:60:100:Pads" << "1/C4 (Pads)";
        QTest::newRow("midi note off, channel 10") << 1 << "128:9:61:0:Any" << "128:9:61:0:Any" << "10/C#4 (Any)";
        QTest::newRow("midi control change") << 1 << "176:2:7:0:Any" << "176:2:7:0:Any" << "3/CC7 (Any)";
        QTest::newRow("midi program change") << 1 << "192:0:5:0:Pads" << "192:0:5:0:Pads" << "1/5 (Pads)";
        // The device name is everything after the fourth colon, so colons inside it must be kept.
        // Splitting it further would cut ALSA names short.
        QTest::newRow("midi ALSA device name")
            << 1 << "144:0:60:0:TiMidity:TiMidity port 0 128:0" << "144:0:60:0:TiMidity:TiMidity port 0 128:0"
            << "1/C4 (TiMidity:TiMidity port 0 128:0)";
        // A missing device is written back as an empty field, hence the trailing colon. It is not
        // replaced by "Any", although both accept every device when matching.
        QTest::newRow("midi four fields: any device") << 1 << "144:0:60:0" << "144:0:60:0:" << "1/C4 ()";
        QTest::newRow("midi two fields: the rest reads 0") << 1 << "176:3" << "176:3:0:0:" << "4/CC0 ()";
        QTest::newRow("midi empty") << 1 << "" << "0:0:0:0:" << "1/0 ()";
        // DMX data is serial, universe, channel and label. Universe and channel count from 0 in
        // the data and from 1 on display, so 1:10 is shown as U2.11.
        QTest::newRow("dmx") << 4 << "12345:1:10:Box 12345" << "12345:1:10:Box 12345" << "U2.11 (Box 12345)";
        QTest::newRow("dmx label with colon") << 4 << "7:0:0:Node:A 7" << "7:0:0:Node:A 7" << "U1.1 (Node:A 7)";
        QTest::newRow("dmx one field") << 4 << "7" << "7:0:0:" << "U1.1 ()";
        // Port data is serial, port and label. Unlike DMX, the port index is shown as stored: 3
        // becomes P3.
        QTest::newRow("port") << 5 << "99:3:IO 99" << "99:3:IO 99" << "P3 (IO 99)";
        QTest::newRow("port label with colon") << 5 << "99:3:IO:99" << "99:3:IO:99" << "P3 (IO:99)";
        QTest::newRow("port without label keeps Any") << 5 << "5" << "5:0:Any" << "P0 (Any)";
        // OSC data is the address and a type number. Loading keeps the type but not the exact
        // width: 3 comes back as 4, and 6 comes back as 5.
        QTest::newRow("osc float32 reads back as float64") << 3 << "/fader/1:3" << "/fader/1:4" << "/fader/1";
        QTest::newRow("osc int32") << 3 << "/go:5" << "/go:5" << "/go";
        QTest::newRow("osc int64 reads as int32") << 3 << "/go:6" << "/go:5" << "/go";
        QTest::newRow("osc true") << 3 << "/on:7" << "/on:7" << "/on";
        QTest::newRow("osc false") << 3 << "/off:8" << "/off:8" << "/off";
        // Without a type number the event is saved as type 4, the same one a float ends up with.
        QTest::newRow("osc address only") << 3 << "/x" << "/x:4" << "/x";
        // The address contains text that looks like QString::arg() place markers, so it must reach
        // the display and the saved form without being substituted.
        QTest::newRow("osc address with a percent sign") << 3 << "/%1/%2:5" << "/%1/%2:5" << "/%1/%2";
        // An unknown type number drops the address too, leaving an empty event. Loading still
        // succeeds, so the row passes the null check in the test.
        QTest::newRow("osc type out of range: empty") << 3 << "/bad:99" << ":4" << "";
    }
    void dataRoundTrip()
    {
        QFETCH(int, kind);
        QFETCH(QString, data);
        auto event = loadEvent(kind, data);
        QVERIFY(event);
        QCOMPARE(event->kind(), kind);
        // An event read from storage reports On whatever value it carries. The stored note-off
        // with value 0 does so too, while a live note-off reports Off in midiState().
        QCOMPARE(event->state(), TriggerStateOn);
        QTEST(savedData(*event), "written");
        QTEST(event->displayText(), "display");
        // The written form reads back to itself.
        QFETCH(QString, written);
        auto again = loadEvent(kind, written);
        QCOMPARE(savedData(*again), written);
    }

    void midiDeviceFromData()
    {
        // A stored event bound to an ALSA port listens to that port only.
        auto stored = loadEvent(1, QStringLiteral("144:0:60:0:Midi Through:Midi Through Port-0 14:0"));
        const CTriggerEventMidi same(midi("903c40", QStringLiteral("Midi Through:Midi Through Port-0 14:0")));
        const CTriggerEventMidi other(midi("903c40", QStringLiteral("TiMidity:TiMidity port 0 128:0")));
        QVERIFY(stored->matches(&same));
        QVERIFY(!stored->matches(&other));
        auto anyDevice = loadEvent(1, QStringLiteral("144:0:60:0"));
        // With only four fields the device is empty, which accepts a message from any port.
        QVERIFY(anyDevice->matches(&other));
    }

    // A port event of kind 1 shows the name the host knows for that serial and port, and falls
    // back to the index and device label when there is none.
    void portKindOne()
    {
        FakeHost host;
        // Only port 3 of device 99 gets a name, so port 4 below has to use the fallback.
        host.portNames.insert(qMakePair(99, 3), QStringLiteral("Button: Go"));
        CPortTriggerKey key;
        key.portKind = 1;
        key.deviceSerial = 99;
        key.port = 3;
        key.value = 1;
        key.deviceLabel = QStringLiteral("IO 99");
        CTriggerEventPort live(key);
        QCOMPARE(live.displayText(), QStringLiteral("Button: Go"));
        // Changing the key here does not touch the live event, which keeps its own copy. Its saved
        // form further down still names port 3.
        key.port = 4;
        QCOMPARE(CTriggerEventPort(key).displayText(), QStringLiteral("P4 (IO 99)"));
        // Saved and loaded, the port kind is gone and the fallback shows.
        auto loaded = loadEvent(5, savedData(live));
        QCOMPARE(savedData(*loaded), QStringLiteral("99:3:IO 99"));
        QCOMPARE(loaded->displayText(), QStringLiteral("P3 (IO 99)"));
        // Matching rests on serial and port, not on the port kind, so a reloaded event still
        // answers to the live one it came from.
        QVERIFY(loaded->matches(&live));
    }

    // Covers which value a touch event takes, how it is named, and how a stored event finds its
    // control again by uuid.
    void touch()
    {
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("Master"));
        fader.m_value = 0.25f;
        FakeTouchControl unnamed(CTriggerTouchControl::Button, QString(), QStringLiteral("Page 2"));
        FakeTouchControl wheel(CTriggerTouchControl::IncrementalWheel, QStringLiteral("Wheel"));
        wheel.m_value = 0.75f;

        // For a fader the control's own value, 0.25, wins over the 0.9 passed in.
        const CTriggerEventTouch fromFader(&fader, 0.9);
        QCOMPARE(fromFader.value(), 0.25);
        QCOMPARE(fromFader.state(), TriggerStateOn);
        QCOMPARE(fromFader.displayText(), QStringLiteral("Page 1: Master"));
        QCOMPARE(CTriggerEventTouch(&unnamed, 0.0).displayText(), QStringLiteral("Page 2: -"));
        // The 1.0 passed for a button does not switch it On; the state does not follow this
        // argument.
        QCOMPARE(CTriggerEventTouch(&unnamed, 1.0).state(), TriggerStateOff);
        // The wheel is the opposite case to the fader: the passed -1.0 is the movement and is
        // kept, while the control's own 0.75 is ignored.
        const CTriggerEventTouch fromWheel(&wheel, -1.0);
        QCOMPARE(fromWheel.value(), -1.0);

        // Touch data is the control's uuid and a value. The uuid alone decides the match and
        // supplies the name, so the event can be shown without storing any label.
        auto loaded = loadEvent(2, fader.uuid() + QStringLiteral(":0.25"));
        QCOMPARE(savedData(*loaded), fader.uuid() + QStringLiteral(":0.25"));
        QVERIFY(loaded->matches(&fromFader));
        QVERIFY(!loaded->matches(&fromWheel));
        QCOMPARE(loaded->displayText(), QStringLiteral("Page 1: Master"));

        // A uuid that belongs to no control still loads, but gives an empty name and matches
        // nothing.
        auto unknown = loadEvent(2, QStringLiteral("{00000000-0000-0000-0000-000000000001}:1"));
        QCOMPARE(unknown->displayText(), QString());
        QVERIFY(!unknown->matches(&fromFader));
        // A control that went away is not found any more.
        auto *gone = new FakeTouchControl(CTriggerTouchControl::Dial, QStringLiteral("Gone"));
        const CTriggerEventTouch fromGone(gone, 0.0);
        auto stored = loadEvent(2, gone->uuid() + QStringLiteral(":0"));
        QVERIFY(stored->matches(&fromGone));
        delete gone;
        // The same pair of events matched before the delete, so the stored event must look for its
        // control at the time of the call and not remember an earlier result.
        QVERIFY(!stored->matches(&fromGone));
        QCOMPARE(stored->displayText(), QString());
    }

    // The stored event is the one asked and the incoming one is the argument. The order matters,
    // because wildcards count on the stored side only.
    void matches_data()
    {
        QTest::addColumn<QString>("storedData");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("incomingData");
        QTest::addColumn<bool>("expected");
        QTest::newRow("dmx serial 0 matches every device") << "0:1:10:Any" << 4 << "555:1:10:Box" << true;
        QTest::newRow("dmx serial must agree") << "444:1:10:Box" << 4 << "555:1:10:Box" << false;
        QTest::newRow("dmx other channel") << "0:1:10:Any" << 4 << "555:1:11:Box" << false;
        QTest::newRow("dmx other universe") << "0:1:10:Any" << 4 << "555:2:10:Box" << false;
        // The reverse of the first DMX row: a serial of 0 in the incoming event does not match a
        // stored event bound to 555.
        QTest::newRow("dmx wildcard only on the stored side") << "555:1:10:Box" << 4 << "0:1:10:Any" << false;
        QTest::newRow("port serial 0") << "0:3:Any" << 5 << "99:3:IO" << true;
        QTest::newRow("port other index") << "0:3:Any" << 5 << "99:4:IO" << false;
        QTest::newRow("keyboard same key") << "F1" << 0 << "F1" << true;
        QTest::newRow("keyboard other key") << "F1" << 0 << "F2" << false;
        // Only the address is compared for OSC; the argument types 3 and 5 differ here and the
        // events still match.
        QTest::newRow("osc same address") << "/a:3" << 3 << "/a:5" << true;
        QTest::newRow("osc other address") << "/a:3" << 3 << "/b:3" << false;
        QTest::newRow("midi Any device") << "144:0:60:0:Any" << 1 << "144:0:60:9:Pads" << true;
        QTest::newRow("midi named device") << "144:0:60:0:Keys" << 1 << "144:0:60:9:Pads" << false;
        // A mapping learned from a note-on has to see the note-off as well, otherwise it would
        // miss the release of the key.
        QTest::newRow("midi note-off on note-on") << "144:0:60:0:Any" << 1 << "128:0:60:0:Pads" << true;
        QTest::newRow("midi other channel") << "144:0:60:0:Any" << 1 << "144:1:60:0:Pads" << false;
        // The stored value, 0 here, is what the controller sent when the event was saved.
        // Comparing it would tie a mapping to a single knob position.
        QTest::newRow("midi values not compared") << "176:0:7:0:Any" << 1 << "176:0:7:99:Pads" << true;
    }
    void matches()
    {
        QFETCH(QString, storedData);
        QFETCH(int, kind);
        QFETCH(QString, incomingData);
        auto stored = loadEvent(kind, storedData);
        auto incoming = loadEvent(kind, incomingData);
        QTEST(stored->matches(incoming.get()), "expected");
        QVERIFY(!stored->matches(nullptr));
        // An event of another kind must be refused and not read as if it were the same class. DMX
        // rows skip this check, since there the kinds agree.
        const CTriggerEventDMX otherKind;
        if (kind != 4)
            QVERIFY(!stored->matches(&otherKind));
    }

    // The bytes column holds hex text, not raw bytes; midi() decodes it in the test.
    void midiState_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("state");
        QTest::newRow("note-on 100") << QByteArray("903c64") << 1;
        // A note-on with velocity 0 counts as a release, following the MIDI convention.
        QTest::newRow("note-on 0") << QByteArray("903c00") << 0;
        // A note-off is Off even though it carries a release velocity of 64.
        QTest::newRow("note-off 64") << QByteArray("803c40") << 0;
        QTest::newRow("control change 0") << QByteArray("b00700") << 0;
        QTest::newRow("control change 1") << QByteArray("b00701") << 1;
        QTest::newRow("program change: no value byte") << QByteArray("c005") << 0;
    }
    void midiState()
    {
        QFETCH(QByteArray, bytes);
        const CTriggerEventMidi incoming(midi(bytes.constData()));
        QTEST(int(incoming.state()), "state");
        QTEST(int(incoming.stateFor(nullptr)), "state");
        auto stored = loadEvent(1, QStringLiteral("144:0:60:127:Any"));
        // The prefixes are compared with the hex text. Only the note rows can match the stored
        // note 60; its value 127 differs from all of them and must not matter.
        if (bytes.startsWith("90") || bytes.startsWith("80"))
            QVERIFY(stored->matches(&incoming));
    }

    // Expected values worked out by hand from the scaling rule: the point
    // of minValue..maxValue, to the nearest thousandth.
    void midiValue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<float>("minValue");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<float>("currentValue");
        QTest::addColumn<double>("expected");
        // The test leaves the settings' increment alone, so these rows also pin its default of
        // 0.001f. The expected steps are computed in float and then widened, because
        // double(0.001f) and 0.001 differ by more than the comparison tolerates.
        const float inc = 0.001f;
        QTest::newRow("absolute 127 over 0.2..0.8") << QByteArray("b0077f") << 1 << 0.2f << 0.8f << false << 0.0f << 0.8;
        // 0.2 + 0.6 * 64 / 127 is 0.50236, rounded to 0.502. The rounding also removes the float
        // error in 0.2f and 0.8f.
        QTest::newRow("absolute 64 over 0.2..0.8") << QByteArray("b00740") << 1 << 0.2f << 0.8f << false << 0.0f << 0.502;
        QTest::newRow("absolute 0 over 0.2..0.8") << QByteArray("b00700") << 1 << 0.2f << 0.8f << false << 0.0f << 0.2;
        QTest::newRow("inverted 127 over 0.2..0.8") << QByteArray("b0077f") << 1 << 0.2f << 0.8f << true << 0.0f << 0.2;
        QTest::newRow("absolute 1 over 0..1 rounds") << QByteArray("b00701") << 1 << 0.0f << 1.0f << false << 0.0f << 0.008;
        QTest::newRow("no MAX scales to 0") << QByteArray("b00740") << 1 << 0.0f << 0.0f << false << 0.0f << 0.0;
        // A mode number without its own rule is scaled like absolute: 64 / 127 is 0.5039, rounded
        // to 0.504.
        QTest::newRow("v relative treated as other") << QByteArray("b00740") << 9 << 0.0f << 1.0f << false << 0.0f << 0.504;
        // In relative mode 64 is the rest position and the distance from it is the number of
        // steps. 65 gives one step up, 63 one down, and 70 inverted gives minus six.
        QTest::newRow("relative 65: one step up") << QByteArray("b00741") << 3 << 0.0f << 1.0f << false << 0.0f << double(inc);
        QTest::newRow("relative 63: one step down") << QByteArray("b0073f") << 3 << 0.0f << 1.0f << false << 0.0f << double(-inc);
        QTest::newRow("relative 64: none") << QByteArray("b00740") << 3 << 0.0f << 1.0f << false << 0.0f << 0.0;
        QTest::newRow("relative 70 inverted") << QByteArray("b00746") << 3 << 0.0f << 1.0f << true << 0.0f << double(-(6 * inc));
        QTest::newRow("button note-on") << QByteArray("903c64") << 0 << 0.0f << 1.0f << false << 0.0f << 1.0;
        QTest::newRow("button note-off") << QByteArray("803c64") << 0 << 0.0f << 1.0f << false << 0.0f << 0.0;
        QTest::newRow("incremental on") << QByteArray("903c64") << 2 << 0.0f << 1.0f << false << 0.0f << double(inc);
        QTest::newRow("incremental on inverted") << QByteArray("903c64") << 2 << 0.0f << 1.0f << true << 0.0f << double(-inc);
        // The release gives no step, so one press and release moves the value once.
        QTest::newRow("incremental off") << QByteArray("903c00") << 2 << 0.0f << 1.0f << false << 0.0f << 0.0;
        // This mode compares the knob position with the current value and steps towards the knob.
        // 10 / 127 is about 0.08, below 0.5, so it steps down; 100 / 127 is about 0.79, so the
        // next row steps up.
        QTest::newRow("vrelative knob below the value") << QByteArray("b0070a") << 4 << 0.0f << 1.0f << false << 0.5f << double(-inc);
        QTest::newRow("vrelative knob above the value") << QByteArray("b00764") << 4 << 0.0f << 1.0f << false << 0.5f << double(inc);
        // With knob and value both at 0 the result is a step down, not zero.
        QTest::newRow("vrelative both at 0") << QByteArray("b00700") << 4 << 0.0f << 1.0f << false << 0.0f << double(-inc);
        // 0xff is not a valid data byte, and -1.0 is the answer for a message that cannot be used.
        QTest::newRow("invalid message") << QByteArray("b007ff") << 1 << 0.0f << 1.0f << false << 0.0f << -1.0;
        QTest::newRow("status below 0x10") << QByteArray("0a0740") << 1 << 0.0f << 1.0f << false << 0.0f << -1.0;
    }
    void midiValue()
    {
        QFETCH(QByteArray, bytes);
        CTriggerSettingsMIDI s;
        QFETCH(int, cMode);
        QFETCH(float, minValue);
        QFETCH(float, maxValue);
        QFETCH(bool, invert);
        QFETCH(float, currentValue);
        QFETCH(double, expected);
        s.cMode = cMode;
        s.minValue = minValue;
        s.maxValue = maxValue;
        s.invert = invert;
        s.currentValue = currentValue;
        const CTriggerEventMidi e(midi(bytes.constData()));
        QCOMPARE(e.valueFor(&s), expected);
    }

    // Without settings there is no range to scale to. MIDI gives its raw data byte, DMX the share
    // of 255 (51 / 255 is 0.2), and OSC its argument.
    void valueWithoutSettings()
    {
        QCOMPARE(CTriggerEventMidi(midi("b00740")).valueFor(nullptr), 64.0);
        CDmxTriggerKey dmx;
        dmx.value = 51;
        QCOMPARE(CTriggerEventDMX(dmx).valueFor(nullptr), 0.2);
        QOscMessage m(QStringLiteral("/a"));
        m.append(QOscValue(0.5f));
        QCOMPARE(CTriggerEventOSC(m).valueFor(nullptr), 0.5);
    }

    void dmxValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<double>("expected");
        QTest::newRow("absolute 255") << 255 << 1 << 0.9;
        QTest::newRow("absolute 0") << 0 << 1 << 0.1;
        // 0.1 + 0.8 * 128 / 255 is 0.50157, rounded to 0.502.
        QTest::newRow("absolute 128") << 128 << 1 << 0.502;
        // A DMX event is On even at value 0, as the state check in the test confirms, so button
        // mode gives 1.0 here.
        QTest::newRow("button is the state") << 0 << 0 << 1.0;
        // The step is the increment alone; the channel value 7 plays no part in it.
        QTest::newRow("incremental steps") << 7 << 2 << double(0.05f);
        QTest::newRow("relative gives nothing") << 200 << 3 << 0.0;
    }
    void dmxValue()
    {
        QFETCH(int, value);
        QFETCH(int, cMode);
        CDmxTriggerKey key;
        key.value = value;
        CTriggerSettingsDMX s;
        s.cMode = cMode;
        s.minValue = 0.1f;
        s.maxValue = 0.9f;
        s.increment = 0.05f;
        const CTriggerEventDMX e(key);
        QCOMPARE(e.state(), TriggerStateOn);
        QTEST(e.valueFor(&s), "expected");
    }

    // Event types 5, 6 and 7 are mouse move, key press and key release. The modes in sMode are 0
    // Toggle, 1 Value and 2 Mouse.
    void keyboard_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<QPointF>("delta");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<bool>("useY");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("expected");
        // Screen y grows downwards, so moving up is a negative delta that must raise the value.
        // One pixel is worth 0.001, so 100 px give 0.1.
        QTest::newRow("mouse 100 px up, vertical") << 5 << QPointF(0, -100) << 2 << 3 << true << false << 0 << 0.1;
        QTest::newRow("mouse 100 px up, inverted") << 5 << QPointF(0, -100) << 2 << 3 << true << true << 0 << -0.1;
        // Only the chosen axis counts: the 30 px of vertical movement are left out.
        QTest::newRow("mouse 50 px right, horizontal") << 5 << QPointF(50, 30) << 2 << 3 << false << false << 0 << 0.05;
        // Outside Mouse mode a move reports state 2 and value -1.0, which sets it apart from a
        // release with state 0 and value 0.0.
        QTest::newRow("mouse move ignored in Toggle") << 5 << QPointF(0, -100) << 0 << 3 << true << false << 2 << -1.0;
        QTest::newRow("mouse move ignored in Value") << 5 << QPointF(0, -100) << 1 << 0 << true << false << 2 << -1.0;
        QTest::newRow("press in Value gives MAX") << 6 << QPointF() << 1 << 0 << false << false << 1 << 0.75;
        QTest::newRow("press in Toggle gives 1") << 6 << QPointF() << 0 << 0 << false << false << 1 << 1.0;
        QTest::newRow("release in Toggle gives 0") << 7 << QPointF() << 0 << 0 << false << false << 0 << 0.0;
        QTest::newRow("press incremental") << 6 << QPointF() << 0 << 2 << false << false << 1 << double(0.02f);
        QTest::newRow("release incremental") << 7 << QPointF() << 0 << 2 << false << false << 0 << 0.0;
        QTest::newRow("absolute gives nothing") << 6 << QPointF() << 0 << 1 << false << false << 1 << 0.0;
    }
    void keyboard()
    {
        QFETCH(int, eventType);
        QFETCH(QPointF, delta);
        QFETCH(int, sMode);
        QFETCH(int, cMode);
        QFETCH(bool, useY);
        QFETCH(bool, invert);
        CTriggerSettingsKeyboard s;
        s.sMode = sMode;
        s.cMode = cMode;
        s.useX = !useY;
        s.useY = useY;
        s.invert = invert;
        s.maxValue = 0.75f;
        s.increment = 0.02f;
        const CTriggerEventKeyboard e(QStringLiteral("A"), delta, eventType);
        QTEST(int(e.stateFor(&s)), "state");
        QTEST(e.valueFor(&s), "expected");
    }

    void touchValue()
    {
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("F"));
        fader.m_value = 0.5f;
        const CTriggerEventTouch e(&fader, 0.0);
        CTriggerSettingsTouch s;
        s.cMode = ControlModeAbsolute;
        s.minValue = 0.2f;
        s.maxValue = 0.4f;
        // Halfway along 0.2..0.4 is 0.3.
        QCOMPARE(e.valueFor(&s), 0.3);
        s.cMode = ControlModeRelative;
        s.increment = 0.5f;
        // In relative mode the control's value is multiplied by the increment: 0.5 * 0.5 is 0.25.
        // Inverting flips the sign of the step, not the position in the range.
        QCOMPARE(e.valueFor(&s), 0.25);
        s.invert = true;
        QCOMPARE(e.valueFor(&s), -0.25);
    }

    // Whatever a sender puts on the wire, every kind of event hands the
    // mapping a level inside its range, a step no larger than the range or
    // the unit, or NaN, which the mapping drops.
    void inputHeldToRange_data()
    {
        // The value column depends on the source: the input itself for touch and OSC, the
        // increment for MIDI and keys, and the horizontal distance in pixels for the mouse.
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("cMode");
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("minValue");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int abs = ControlModeAbsolute;
        const int rel = ControlModeRelative;
        const int inc = ControlModeIncremental;
        const QString wheel = QStringLiteral("touch");
        const QString osc = QStringLiteral("osc");
        QTest::newRow("touch at min") << wheel << abs << 0.0 << 0.2f << 0.8f << false << 0.2;
        QTest::newRow("touch at max") << wheel << abs << 1.0 << 0.2f << 0.8f << false << 0.8;
        QTest::newRow("touch above max") << wheel << abs << 1.5 << 0.2f << 0.8f << false << 0.8;
        QTest::newRow("touch below min") << wheel << abs << -0.5 << 0.2f << 0.8f << false << 0.2;
        QTest::newRow("touch above max inverted") << wheel << abs << 1.5 << 0.2f << 0.8f << true << 0.2;
        QTest::newRow("touch +inf") << wheel << abs << inf << 0.2f << 0.8f << false << 0.8;
        QTest::newRow("touch -inf") << wheel << abs << -inf << 0.2f << 0.8f << false << 0.2;
        // Infinity times an empty range would be NaN, so the input has to be limited before it is
        // scaled to reach 0.6.
        QTest::newRow("touch +inf over an empty range") << wheel << abs << inf << 0.6f << 0.6f << false << 0.6;
        QTest::newRow("touch NaN") << wheel << abs << nan << 0.2f << 0.8f << false << nan;
        QTest::newRow("touch relative inside") << wheel << rel << 0.25 << 0.0f << 1.0f << false << 0.25;
        // A step may be as large as the range or 1, whichever is greater. The range here is 0.6
        // wide, so the limit is 1; the range -2..3 further down allows 5.
        QTest::newRow("touch relative 1e30: the unit") << wheel << rel << 1e30 << 0.2f << 0.8f << false << 1.0;
        QTest::newRow("touch relative -inf: the unit") << wheel << rel << -inf << 0.0f << 1.0f << false << -1.0;
        QTest::newRow("touch relative +inf inverted") << wheel << rel << inf << 0.0f << 1.0f << true << -1.0;
        QTest::newRow("touch relative over a wide range") << wheel << rel << 1e30 << -2.0f << 3.0f << false << 5.0;
        QTest::newRow("touch relative NaN") << wheel << rel << nan << 0.0f << 1.0f << false << nan;
        QTest::newRow("osc above max") << osc << abs << 7.0 << 0.2f << 0.8f << false << 0.8;
        QTest::newRow("osc below min") << osc << abs << -7.0 << 0.2f << 0.8f << false << 0.2;
        QTest::newRow("osc 1e308") << osc << abs << 1e308 << 0.0f << 1.0f << false << 1.0;
        QTest::newRow("osc NaN") << osc << abs << nan << 0.0f << 1.0f << false << nan;
        QTest::newRow("osc relative 1e308") << osc << rel << 1e308 << 0.0f << 1.0f << false << 1.0;
        // MIDI and keys take the step from the mapping's increment.
        QTest::newRow("midi relative 127, increment 1")
            << QStringLiteral("midi b0077f") << rel << 1.0 << 0.0f << 1.0f << false << 1.0;
        QTest::newRow("midi relative 0, increment 1")
            << QStringLiteral("midi b00700") << rel << 1.0 << 0.0f << 1.0f << false << -1.0;
        QTest::newRow("midi incremental, increment 5")
            << QStringLiteral("midi 903c64") << inc << 5.0 << 0.0f << 1.0f << false << 1.0;
        QTest::newRow("key incremental, increment 5")
            << QStringLiteral("key") << inc << 5.0 << 0.0f << 1.0f << false << 1.0;
        QTest::newRow("mouse 1e6 px right") << QStringLiteral("mouse") << rel << 1e6 << 0.0f << 1.0f << false << 1.0;
        QTest::newRow("mouse 1e6 px right, inverted")
            << QStringLiteral("mouse") << rel << 1e6 << 0.0f << 1.0f << true << -1.0;
        QTest::newRow("key incremental, increment 5, inverted")
            << QStringLiteral("key") << inc << 5.0 << 0.0f << 1.0f << true << -1.0;
    }
    void inputHeldToRange()
    {
        QFETCH(QString, source);
        QFETCH(int, cMode);
        QFETCH(double, value);
        QFETCH(double, expected);
        CTriggerSettings s;
        s.cMode = cMode;
        QFETCH(float, minValue);
        QFETCH(float, maxValue);
        QFETCH(bool, invert);
        s.minValue = minValue;
        s.maxValue = maxValue;
        s.invert = invert;
        // An increment of 1 leaves relative touch and OSC input unscaled, so the limit alone
        // shapes the result. MIDI and key rows replace it below.
        s.increment = 1.0f;
        // A wheel is used because its event keeps the value passed in; a fader would report its
        // own value instead.
        FakeTouchControl wheel(CTriggerTouchControl::IncrementalWheel, QStringLiteral("Wheel"));
        std::unique_ptr<CTriggerEvent> event;
        if (source == QLatin1String("touch")) {
            event.reset(new CTriggerEventTouch(&wheel, value));
        } else if (source == QLatin1String("osc")) {
            QOscMessage m(QStringLiteral("/level"));
            m.append(QOscValue(value));
            event.reset(new CTriggerEventOSC(m));
        } else if (source.startsWith(QLatin1String("midi "))) {
            s.increment = float(value);
            event.reset(new CTriggerEventMidi(midi(source.mid(5).toLatin1().constData())));
        } else if (source == QLatin1String("mouse")) {
            // A mouse move counts only in Mouse mode; in the others it would give -1.0 and hide
            // what is tested here.
            s.sMode = ButtonModeMouse;
            event.reset(
                new CTriggerEventKeyboard(QStringLiteral("A"), QPointF(value, 0), CTriggerEventKeyboard::MouseMove));
        } else {
            s.increment = float(value);
            s.sMode = ButtonModeToggle;
            event.reset(new CTriggerEventKeyboard(QStringLiteral("A"), QPointF(), CTriggerEventKeyboard::KeyPress));
        }
        const double got = event->valueFor(&s);
        // NaN is not equal to itself, so it needs its own check.
        if (std::isnan(expected))
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else
            QCOMPARE(got, expected);
    }

    // The state follows the first argument and the value the last one that is a number or a
    // boolean, so the two can disagree within one message.
    void oscValue_data()
    {
        QTest::addColumn<QList<QOscValue>>("arguments");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("expected");
        QTest::newRow("no argument counts as 0") << QList<QOscValue>{} << 0 << 0.0;
        QTest::newRow("one float") << QList<QOscValue>{QOscValue(0.25f)} << 1 << 0.25;
        QTest::newRow("one int") << QList<QOscValue>{QOscValue(1)} << 1 << 1.0;
        QTest::newRow("last numeric of several")
            << QList<QOscValue>{QOscValue(1), QOscValue(0.5), QOscValue(QStringLiteral("x"))} << 1 << 0.5;
        QTest::newRow("false after a float") << QList<QOscValue>{QOscValue(0.0f), QOscValue(0.75f), QOscValue::makeFalse()}
                                             << 0 << 0.0;
        // The first argument, 0, makes the state Off, while the last, true, gives the value 1.0.
        QTest::newRow("true after an int") << QList<QOscValue>{QOscValue(0), QOscValue::makeTrue()} << 0 << 1.0;
        QTest::newRow("only strings") << QList<QOscValue>{QOscValue(QStringLiteral("a")), QOscValue(QStringLiteral("b"))}
                                      << 0 << 0.0;
    }
    void oscValue()
    {
        QFETCH(QList<QOscValue>, arguments);
        QOscMessage m(QStringLiteral("/fader"));
        for (const QOscValue &v : arguments)
            m.append(v);
        const CTriggerEventOSC e(m);
        QTEST(int(e.state()), "state");
        CTriggerSettingsOSC s;
        s.cMode = ControlModeAbsolute;
        QTEST(e.valueFor(&s), "expected");
    }

    // A port event carries its information in the state alone. Its value is 0.0 even in absolute
    // mode with a minimum of 0.5, and also without settings.
    void port()
    {
        CPortTriggerKey key;
        key.value = 255;
        const CTriggerEventPort on(key);
        QCOMPARE(on.state(), TriggerStateOn);
        key.value = 0;
        const CTriggerEventPort off(key);
        QCOMPARE(off.state(), TriggerStateOff);
        CTriggerSettingsPort s;
        s.cMode = ControlModeAbsolute;
        s.minValue = 0.5f;
        QCOMPARE(on.valueFor(&s), 0.0);
        QCOMPARE(on.valueFor(nullptr), 0.0);
    }

    void debugTexts()
    {
        // The debug text shows the channel as sent, counted from 0: 0x92 is command 144 on channel
        // 2, which displayText() would show as 3.
        QCOMPARE(CTriggerEventMidi(midi("923c64")).toString(),
                 QStringLiteral("CTriggerEventMidi(In(CH(2), CMD(144), NB(60), V(100))"));
        QCOMPARE(CTriggerEventKeyboard(QStringLiteral("F5"), QPointF(), 6).toString(),
                 QStringLiteral("CTriggerEventKeyboard(Key(F5), state(1))"));
        CDmxTriggerKey dmx;
        dmx.value = 17;
        QCOMPARE(CTriggerEventDMX(dmx).toString(), QStringLiteral("CTriggerEventDMX(Key(U1.1 (Any)), value(17))"));
        QOscMessage m(QStringLiteral("/x"));
        m.append(QOscValue(0.5f));
        QCOMPARE(CTriggerEventOSC(m).toString(), QStringLiteral("CTriggerEventOSC(Key(/x), value(0.5))"));
    }
};


ZEN_TEST_GUILESS_MAIN(TestTriggerEvent)
#include "tst_TriggerEvent.moc"

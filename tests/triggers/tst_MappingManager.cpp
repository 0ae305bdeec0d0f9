#include <QtTest>

#include "../io/FakeMidiBackend.h"

#include "CFixtureGroup.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerActionScene.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "FileSizeLimit.h"
#include "HardwareOutputManager.h"
#include "QOscInterface.h"
#include "QtVexMappingManager.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Two hex digits make one byte, so "903c7f" is the message 0x90 0x3c 0x7f: note-on, first channel,
// note 60, velocity 127. The default device name equals the output name that the feedback tests
// give their fake backend.
CMidiMessage midi(const char *hex, const QString &device = QStringLiteral("Pads"))
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), device);
}

// The message carries one float argument, which is the value an OSC event reports to the action.
QOscMessage osc(const char *address, float value)
{
    QOscMessage message(address);
    message.append(QOscValue(value));
    return message;
}

// The application's host as far as the manager goes: the pool, the
// controls and OSC reach the manager; what was sent by OSC is kept.
class ManagerHost : public CTriggerHost
{
public:
    // Construction makes this the one host the trigger code talks to, and destruction leaves none
    // installed. It must therefore stand as long as mappings, actions or controls may still call
    // it.
    ManagerHost() { CTriggerHost::install(this); }
    ~ManagerHost() override { CTriggerHost::install(nullptr); }

    QList<CSceneLive *> selectedLiveScenes() const override { return selected; }
    int currentBankIndex() const override { return currentBank; }
    void registerAction(CTriggerAction *action) override
    {
        // The manager is looked up on each call rather than kept, because the host is built before
        // it, outlives it, and some tests replace it halfway. A call made while there is no
        // manager is dropped.
        if (QtVexMappingManager *m = QtVexMappingManager::instance())
            m->registerAction(action);
    }
    void registerControl(CTriggerMappingControl *control) override
    {
        if (QtVexMappingManager *m = QtVexMappingManager::instance())
            m->registerControl(control);
    }
    void unregisterControl(CTriggerMappingControl *control) override
    {
        if (QtVexMappingManager *m = QtVexMappingManager::instance())
            m->unregisterControl(control);
    }
    QList<CTriggerMappingControl *> mappingControls() const override
    {
        QtVexMappingManager *m = QtVexMappingManager::instance();
        // Without a manager the answer is an empty list, so callers need no check of their own.
        return m ? m->mappableControls() : QList<CTriggerMappingControl *>();
    }
    // Just the address is kept and nothing reaches a socket. Feedback tests can then compare plain
    // address lists such as "/fader", "/other".
    void sendOsc(const QOscMessage &message) override { oscSent.append(message.address()); }

    QList<CSceneLive *> selected;
    int currentBank = -1;
    QStringList oscSent;
};

// An action whose model is one number; it logs its name when it runs.
class LogAction : public CTriggerAction
{
public:
    // The code and the kind are given apart, so a test can pair them freely. Two actions built
    // with the same code, kind and index count as having the same target although they are
    // separate objects; the feedback and delete tests rely on that.
    LogAction(int code, int kind, int index, const QString &name, QStringList *log = nullptr)
        : CTriggerAction(code), m_kind(kind), m_name(name), m_log(log)
    {
        m_target = CTriggerTarget::fromIndex(index, kind);
    }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return value; }
    bool isAnalog() const override { return true; }
    bool hasFeedbackState() const override { return true; }
    int kind() const override { return m_kind; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override
    {
        // The name is logged before the outcome is known, so a run that ends in a refusal still
        // shows in the log.
        if (m_log)
            m_log->append(m_name);
        // Other kinds of event leave the label as it was, so an empty label means no DMX event got
        // here.
        if (const auto *dmx = dynamic_cast<const CTriggerEventDMX *>(&event))
            lastDmxLabel = dmx->key().deviceLabel;
        // The event's value is read under the mapping's own settings and kept. currentValue then
        // returns it whatever settings are asked for, which makes it the value feedback reports.
        value = float(event.valueFor(&settings));
        // A refusal changes just the return value: the log entry and the new value stay.
        return accept;
    }
    QStringList stateLabels() const override { return {QStringLiteral("Off"), QStringLiteral("On")}; }

    float value = 0.0f;
    bool accept = true;
    QString lastDmxLabel;

private:
    int m_kind;
    QString m_name;
    QStringList *m_log;
};

// A control with a real action code enters the manager's list as it is built, so construction
// order is list order. Code -1 keeps it out of the list until a test registers it by hand.
class TestControl : public CTriggerMappingControl
{
public:
    TestControl(int type, const CTriggerTarget &target)
    {
        setActionType(type);
        setActionTarget(target);
    }
    // Values pile up in order, and the last one counts as the current value, or 0 before the
    // first.
    void setMappingValue(float value) override { values.append(value); }
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// What the MIDI output of the fake library received, as "number" texts.
QStringList midiNumbers(const QSignalSpy &spy)
{
    // For a control change the first data byte is the controller number, so feedback for the
    // mapping on "b0073f" shows up as "7". The value byte is ignored here.
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << QString::number(args.at(0).value<CMidiMessage>().data1());
    return out;
}

// The touch control logs its value, widget and app calls side by side. Counting the "app" entries
// alone gives one per full update.
int appUpdates(const FakeTouchControl &control)
{
    return control.log.count(QStringLiteral("app"));
}

// The target is a bare scene number, so no scene object has to exist. Registration hands the
// action to the manager's pool, and the caller just borrows the returned pointer.
CTriggerAction *sceneIndexAction(QtVexMappingManager *manager, int code, int index)
{
    auto *action = new CTriggerActionScene(code);
    action->setTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Scene));
    manager->registerAction(action);
    return action;
}

// tMode decides whether a mapping goes along when its scene is parked: with 0 it does, with 2 it
// stays active. Mappings on bare scene numbers are built with 2 here, most of those on scene or
// group objects with 0.
CTriggerMapping *midiMapping(CTriggerAction *action, const char *hex, int tMode)
{
    auto *mapping = new CTriggerMapping(action, new CTriggerEventMidi(midi(hex)));
    mapping->getSettings()->tMode = tMode;
    return mapping;
}

// ZEN_TEST_DATA has to expand to a string literal naming the data folder, because QStringLiteral
// accepts nothing else.
QString dataFile(const QString &name)
{
    return QStringLiteral(ZEN_TEST_DATA) + QLatin1Char('/') + name;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The column names and types there must match the QFETCH and QTEST calls.
class TestMappingManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManagerHost> host;
    // Borrowed from the singleton. After destroyInstance it points at nothing valid until it is
    // assigned again.
    QtVexMappingManager *manager = nullptr;

private slots:
    // The host comes first, so whatever the manager or its controls ask of it from then on finds
    // one installed.
    void init()
    {
        host = std::make_unique<ManagerHost>();
        manager = QtVexMappingManager::createInstance();
    }
    // The manager goes before the host it may still call, and the MIDI singleton goes last. Tests
    // with a local backend have already destroyed both singletons by now, so these calls must also
    // work when there is no instance.
    void cleanup()
    {
        QtVexMappingManager::destroyInstance();
        host.reset();
        CMidiManager::deleteInstance();
    }

    // A second createInstance hands back the existing manager instead of replacing it. The
    // endpoint starts with its default addresses set and both directions switched off.
    void lifeAndOscEndpoint()
    {
        QCOMPARE(QtVexMappingManager::instance(), manager);
        QCOMPARE(QtVexMappingManager::createInstance(), manager);
        QOscInterface *endpoint = manager->oscInterface();
        QVERIFY(endpoint);
        QCOMPARE(endpoint->remoteAddr(), QStringLiteral("127.0.0.1"));
        QCOMPARE(endpoint->remotePort(), quint16(7001));
        // Another program may hold the port on this machine.
        if (endpoint->isListening())
            QCOMPARE(endpoint->localPort(), quint16(7000));
        QVERIFY(!endpoint->inputEnabled());
        QVERIFY(!endpoint->outputEnabled());
        QtVexMappingManager::destroyInstance();
        QVERIFY(!QtVexMappingManager::instance());
        // The member would otherwise keep pointing at the destroyed manager for the rest of the
        // test.
        manager = QtVexMappingManager::createInstance();
    }

    // Mappings on the same note run in the order they were added, and the input counts as handled
    // when at least one action accepts it. A refusal by the first does not keep the second from
    // running.
    void everyMappingOnOneNoteActsInOrder()
    {
        QStringList log;
        auto *first = new LogAction(50, 0, 1, QStringLiteral("first"), &log);
        auto *second = new LogAction(50, 0, 2, QStringLiteral("second"), &log);
        auto *other = new LogAction(50, 0, 3, QStringLiteral("other"), &log);
        for (CTriggerAction *a : {static_cast<CTriggerAction *>(first), static_cast<CTriggerAction *>(second),
                                  static_cast<CTriggerAction *>(other)})
            manager->registerAction(a);
        manager->addMapping(1, new CTriggerMapping(first, new CTriggerEventMidi(midi("903c7f"))));
        // The mapping on another note sits between the two on 3c, so the run has to step over it
        // and go on rather than stop at the first mismatch.
        manager->addMapping(1, new CTriggerMapping(other, new CTriggerEventMidi(midi("903d7f"))));
        manager->addMapping(1, new CTriggerMapping(second, new CTriggerEventMidi(midi("903c7f"))));

        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        QCOMPARE(log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));

        log.clear();
        // With the first refusing and the second accepting, the answer is still true. Once both
        // refuse it is false, just as for note 3e, which has no mapping.
        first->accept = false;
        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        second->accept = false;
        QVERIFY(!manager->handleMidiInput(midi("903c7f")));
        QVERIFY(!manager->handleMidiInput(midi("903e7f")));
        // Two runs of two actions each make four entries, refused ones included; the unmapped note
        // adds none.
        QCOMPARE(log.size(), 4);
    }

    // Three mappings listen on channels 0, 1 and 2 of universe 2, each with its own action, so the
    // log shows which channels arrived and in what order.
    void dmxNotificationGivesOneEventPerChannel()
    {
        QStringList log;
        QList<LogAction *> actions;
        for (int channel = 0; channel < 3; ++channel) {
            auto *a = new LogAction(50, 0, channel, QStringLiteral("ch%1").arg(channel), &log);
            manager->registerAction(a);
            actions << a;
            CDmxTriggerKey key;
            key.universe = 2;
            key.channel = channel;
            manager->addMapping(4, new CTriggerMapping(a, new CTriggerEventDMX(key)));
        }
        // The indicator is called with the kind of each input, so this list shows how often and
        // for what the input light came on.
        QList<int> lit;
        manager->setInputIndicator([&lit](int kind) { lit << kind; });

        // The signal comes from the library's threads; the manager takes it
        // queued, in its own turn of the event loop.
        emit HardwareOutputManager::instance()->dmxInChanged(QStringLiteral("Box"), 77u, 2,
                                                             {{2, uchar(255)}, {0, uchar(255)}, {1, uchar(255)}});
        // An empty log straight after the signal proves that nothing ran inside the emit. The wait
        // that follows turns the event loop, and the actions run in the order of the channel list:
        // 2, 0, 1.
        QVERIFY(log.isEmpty());
        QTRY_COMPARE(log, (QStringList{QStringLiteral("ch2"), QStringLiteral("ch0"), QStringLiteral("ch1")}));
        // The label joins the device name and the serial number with a space, so "Box" and 77 give
        // "Box 77".
        QCOMPARE(actions.at(0)->lastDmxLabel, QStringLiteral("Box 77"));
        // Three channels came in one notification, so the light came on once and not three times.
        QCOMPARE(lit, QList<int>{4});

        // A notification without a changed channel is not an input.
        emit HardwareOutputManager::instance()->dmxInChanged(QStringLiteral("Box"), 77u, 2, {});
        // The queued call has to be delivered before the check, or the unchanged list would prove
        // nothing.
        QCoreApplication::processEvents();
        QCOMPARE(lit, QList<int>{4});

        // Given a list of keys, the answer is true when every key found a taker. Channel 1 twice
        // is fine, but adding the unmapped channel 9 turns it false, although channel 1 alone
        // would have been handled. MIDI input is laxer, where one accepting action is enough.
        CDmxTriggerKey taken;
        taken.universe = 2;
        taken.channel = 1;
        CDmxTriggerKey unmapped = taken;
        unmapped.channel = 9;
        QVERIFY(manager->handleDmxInput({taken, taken}));
        QVERIFY(!manager->handleDmxInput({taken, unmapped}));
    }

    // The switch is tried on both ways in: raw datagrams at the endpoint and finished messages at
    // the manager's slot. After that one real datagram is sent with the input on.
    void oscInputFollowsItsSwitch()
    {
        QStringList log;
        auto *action = new LogAction(50, 0, 1, QStringLiteral("fader"), &log);
        manager->registerAction(action);
        manager->addMapping(3, new CTriggerMapping(action, new CTriggerEventOSC(QOscMessage("/fader"))));

        QOscInterface *endpoint = manager->oscInterface();
        quint16 port = 0;
        {
            // Binding to port 0 lets the system pick a free port. The block closes the probe
            // again, because the endpoint could not bind the port while the probe holds it.
            QUdpSocket probe;
            QVERIFY(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
            port = probe.localPort();
        }
        endpoint->setLocalPort(port);
        // Nothing listens while input is off.
        QVERIFY(!endpoint->isListening());
        QSignalSpy received(endpoint, &QOscInterface::messageReceived);
        QUdpSocket sender;
        const QByteArray datagram = osc("/fader", 0.25f).toByteArray();

        // Switched off, neither a datagram nor a message reaching the slot
        // is performed.
        endpoint->processDatagram(datagram, QHostAddress(QHostAddress::LocalHost));
        manager->onOSCMessage(osc("/fader", 0.5f));
        QVERIFY(log.isEmpty());

        // Switching the input on is what opens the port set above; setting the port alone did not.
        endpoint->setInputEnabled(true);
        QVERIFY(endpoint->isListening());
        QCOMPARE(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), endpoint->localPort()),
                 qint64(datagram.size()));
        // The wait runs the event loop that reads the socket. The log is checked right afterwards,
        // so the manager has to perform the message within the signal and not queue it.
        QVERIFY(received.wait(5000));
        QCOMPARE(log, QStringList{QStringLiteral("fader")});
        // 0.25 has an exact float form, so it comes back unchanged from the datagram and can be
        // compared directly.
        QCOMPARE(action->value, 0.25f);
    }

    // Two different ways of stopping input: holding it silences everything including the light,
    // while recording keeps the light and performs nothing.
    void inputsHeldOrRecordingPerformNothing()
    {
        QStringList log;
        auto *action = new LogAction(50, 0, 1, QStringLiteral("note"), &log);
        manager->registerAction(action);
        manager->addMapping(1, new CTriggerMapping(action, new CTriggerEventMidi(midi("903c7f"))));
        FakeTouchControl pad(CTriggerTouchControl::Button, QStringLiteral("Pad"));
        pad.m_value = 1.0f;
        QList<int> lit;
        manager->setInputIndicator([&lit](int kind) { lit << kind; });

        manager->setInputsHeld(true);
        QVERIFY(!manager->handleMidiInput(midi("903c7f")));
        manager->setInputsHeld(false);

        // Recording MIDI: no input of any kind is performed, each still lights.
        manager->setRecordingState(true, 1);
        // Although the recording is for MIDI, the key, DMX and touch inputs below are swallowed as
        // well. The key, the DMX channel and the pad have no mapping; what they add to the test is
        // the light.
        QVERIFY(!manager->handleMidiInput(midi("903c7f")));
        QVERIFY(!manager->handleKeyInput(QStringLiteral("A"), 6, QPointF()));
        CDmxTriggerKey key;
        QVERIFY(!manager->handleDmxInput({key}));
        QVERIFY(!manager->processTouch(&pad, 1.0));
        QVERIFY(log.isEmpty());
        // The entries are MIDI, key, DMX and touch from the recording part, in call order. The
        // note sent while inputs were held is missing, as it would have put another 1 in front.
        QCOMPARE(lit, (QList<int>{1, 0, 4, 2}));

        // Recording ends with the first argument alone; the kind given here differs from the one
        // it started with, and MIDI is performed again all the same.
        manager->setRecordingState(false, 6);
        QVERIFY(manager->handleMidiInput(midi("903c7f")));
        QCOMPARE(log.size(), 1);
        QVERIFY(!manager->handleKeyInput(QStringLiteral("A"), 2, QPointF()));
    }

    // Each row names an action code, the kind of input that moves the target, and what the other
    // mappings of that target must receive.
    void feedbackPass_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("input"); // 1 MIDI, 2 touch, 3 OSC
        QTest::addColumn<QStringList>("midiSent");
        QTest::addColumn<int>("touchUpdates");
        QTest::addColumn<QStringList>("oscSent");

        const QStringList both{QStringLiteral("/fader"), QStringLiteral("/other")};
        // Just the OSC address the value came from is left out, so "/other" still gets it. MIDI
        // and touch differ: the next two rows expect the source itself to be updated too.
        QTest::newRow("osc moves the fader: no echo") << 50 << 3 << QStringList{"7"} << 1 << QStringList{"/other"};
        QTest::newRow("midi gets itself back") << 50 << 1 << QStringList{"7"} << 1 << both;
        QTest::newRow("touch gets itself back") << 50 << 2 << QStringList{"7"} << 1 << both;
        // Codes 107 and 223 send no feedback at all, not even to mappings of a kind other than the
        // input's.
        QTest::newRow("scene play refreshes nothing") << 107 << 1 << QStringList() << 0 << QStringList();
        QTest::newRow("feature preset refreshes nothing") << 223 << 3 << QStringList() << 0 << QStringList();
    }

    // Four mappings share target 1 over MIDI, touch and two OSC addresses, and two more sit on
    // target 2. One input on target 1 then shows exactly who is refreshed.
    void feedbackPass()
    {
        QFETCH(int, code);
        QFETCH(int, input);
        // The backend has to exist before the MIDI singleton scans for devices and has to outlive
        // it.
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midiManager = CMidiManager::instance();
        midiManager->scan();
        QVERIFY(midiManager->deviceByName(QStringLiteral("Pads"))->openOutput());

        const int kind = actionTypeCategory(code);
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("Fader"));
        fader.m_value = 0.5f;
        // Every mapping gets an action of its own with the same code and index. Feedback can
        // therefore not go by the action pointer; it has to compare code and target.
        auto make = [&](int index) {
            auto *a = new LogAction(code, kind, index, QString());
            manager->registerAction(a);
            return a;
        };
        manager->addMapping(1, new CTriggerMapping(make(1), new CTriggerEventMidi(midi("b0073f"))));
        manager->addMapping(2, new CTriggerMapping(make(1), new CTriggerEventTouch(&fader, 0.0)));
        manager->addMapping(3, new CTriggerMapping(make(1), new CTriggerEventOSC(QOscMessage("/fader"))));
        manager->addMapping(3, new CTriggerMapping(make(1), new CTriggerEventOSC(QOscMessage("/other"))));
        // Another target: never refreshed by a move of the first.
        manager->addMapping(1, new CTriggerMapping(make(2), new CTriggerEventMidi(midi("b0083f"))));
        manager->addMapping(3, new CTriggerMapping(make(2), new CTriggerEventOSC(QOscMessage("/far"))));

        // Spying starts and the fader log is cleared after the mappings are set up, so anything
        // sent while adding them is not counted.
        QSignalSpy sent(midiManager, &CMidiManager::midiOutSent);
        fader.log.clear();
        switch (input) {
        case 1:
            // The value byte differs from the one the mapping was made with, 4f against 3f. Both
            // are controller 7, and that is what the match goes by.
            QVERIFY(manager->handleMidiInput(midi("b0074f")));
            break;
        case 2:
            QVERIFY(manager->processTouch(&fader, 0.5));
            break;
        default:
            QVERIFY(manager->handleOscInput(osc("/fader", 0.5f)));
            break;
        }
        QTEST(midiNumbers(sent), "midiSent");
        QTEST(appUpdates(fader), "touchUpdates");
        QTEST(host->oscSent, "oscSent");
        // The mappings point at the local fader and the MIDI singleton uses the local backend, so
        // both managers go while those objects still exist.
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // MIDI feedback goes out on the calling thread, while touch and OSC wait for the GUI thread.
    // Four mappings on one action let a single refresh show all of it.
    void otherThreadsHandTouchAndOscToTheGuiThread()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midiManager = CMidiManager::instance();
        midiManager->scan();
        QVERIFY(midiManager->deviceByName(QStringLiteral("Pads"))->openOutput());

        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("Fader"));
        FakeTouchControl knob(CTriggerTouchControl::Dial, QStringLiteral("Knob"));
        auto *a = new LogAction(50, 0, 1, QString());
        manager->registerAction(a);
        auto *viaMidi = new CTriggerMapping(a, new CTriggerEventMidi(midi("b0073f")));
        auto *viaFader = new CTriggerMapping(a, new CTriggerEventTouch(&fader, 0.0));
        auto *viaKnob = new CTriggerMapping(a, new CTriggerEventTouch(&knob, 0.0));
        auto *viaOsc = new CTriggerMapping(a, new CTriggerEventOSC(QOscMessage("/fader")));
        manager->addMapping(1, viaMidi);
        manager->addMapping(2, viaFader);
        manager->addMapping(2, viaKnob);
        manager->addMapping(3, viaOsc);

        QSignalSpy sent(midiManager, &CMidiManager::midiOutSent);
        fader.log.clear();
        knob.log.clear();
        std::thread engine([&] { manager->refreshFeedbackOf({viaMidi, viaFader, viaKnob, viaOsc}); });
        // Joining first makes the counts below final for the engine thread: one MIDI message sent,
        // nothing yet for touch or OSC.
        engine.join();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(appUpdates(fader), 0);
        QVERIFY(host->oscSent.isEmpty());

        // Gone before the GUI thread's turn: left alone.
        manager->removeMapping(2, viaKnob);
        delete viaKnob;
        // This is the GUI thread's turn: the fader and the OSC address get their update now, one
        // each, and the knob none.
        QCoreApplication::processEvents();
        QCOMPARE(appUpdates(fader), 1);
        QCOMPARE(appUpdates(knob), 0);
        QCOMPARE(host->oscSent, QStringList{QStringLiteral("/fader")});

        // The socket is written on its own thread.
        QOscInterface *endpoint = manager->oscInterface();
        endpoint->setOutputEnabled(true);
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
        endpoint->setRemotePort(listener.localPort());
        QThread *sentOn = nullptr;
        // A direct connection runs the lambda on whichever thread emits the signal. A queued one
        // would run it on the test's thread and report that thread every time, so the check would
        // prove nothing.
        connect(endpoint, &QOscInterface::messageSent, this, [&sentOn] { sentOn = QThread::currentThread(); },
                Qt::DirectConnection);
        std::thread other([&] { manager->sendOsc(osc("/back", 1.0f)); });
        other.join();
        // The other thread has finished and still nothing was written, so sendOsc did no more than
        // queue the message. Waiting on the listener turns the event loop that writes it.
        QVERIFY(!sentOn);
        QTRY_VERIFY(listener.hasPendingDatagrams());
        QCOMPARE(sentOn, QThread::currentThread());
        QCOMPARE(QOscMessage(listener.receiveDatagram().data()).address(), QStringLiteral("/back"));
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // Twenty messages are queued at once, more than the ten a trimmed queue keeps, and each one
    // has to arrive.
    void refreshAllFeedbackKeepsEveryMidiMessage()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midiManager = CMidiManager::instance();
        midiManager->scan();
        QVERIFY(midiManager->deviceByName(QStringLiteral("Pads"))->openOutput());
        // Everything queues behind the gate: a trimmed queue would drop all
        // but the last ten.
        backend.closeGate();
        for (int i = 0; i < 20; ++i) {
            auto *a = new LogAction(50, 0, i, QString());
            a->value = 1.0f;
            manager->registerAction(a);
            // Controllers 10 to 29 are used, one per mapping, so no message repeats another and
            // each stands for its own mapping.
            const CMidiMessage control(CMidiMessageData(0xB0, 0, 10 + i, 0), QStringLiteral("Pads"));
            manager->addMapping(1, new CTriggerMapping(a, new CTriggerEventMidi(control)));
        }
        manager->refreshAllFeedback();
        // The refresh has to suspend the trimming to keep all twenty, and this checks that it is
        // switched on again afterwards for normal traffic. It is read while the gate is still
        // closed, before any message is through.
        QVERIFY(midiManager->dropOldest());
        backend.openGate();
        QTRY_COMPARE(backend.sentTo(0).size(), 20);
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // The expected number is the kind of the action made, or -1 where the code and target do not
    // fit together and the result is null.
    void makeAction_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("kind"); // -1: no action

        QTest::newRow("fader without channel") << 210 << "beams" << -1;
        QTest::newRow("preset fader without preset") << 223 << "beams" << -1;
        QTest::newRow("feature colour") << 221 << "beams" << 3;
        QTest::newRow("selection by invalid target") << 250 << "invalid" << -1;
        QTest::newRow("selection by index") << 250 << "index" << 5;
        // Code 255 works without a usable target, whereas the same invalid target makes code 250
        // fail two rows above.
        QTest::newRow("select menu") << 255 << "invalid" << 5;
        QTest::newRow("group select") << 30 << "group" << 4;
        // A group mixer is made even without a group object. Banks and scenes are stricter: codes
        // 33 and 100 give no action when the target holds just an index.
        QTest::newRow("group mixer of a missing group") << 231 << "index" << 4;
        QTest::newRow("bank selection") << 33 << "bank" << 1;
        QTest::newRow("bank selection of a missing bank") << 33 << "index" << -1;
        QTest::newRow("feature group") << 27 << "index" << 0;
        QTest::newRow("scene dimmer") << 100 << "scene" << 2;
        QTest::newRow("scene dimmer of a missing scene") << 100 << "index" << -1;
        QTest::newRow("no category") << 99 << "index" << -1;
    }

    void makeAction()
    {
        QFETCH(int, code);
        QFETCH(QString, target);
        QFETCH(int, kind);
        CShowLive show;
        auto *bank = new CSceneBank;
        show.insertBank(bank);
        CSceneLive scene;
        bank->addScene(&scene);
        CFixtureGroup group(QStringLiteral("Front"));

        // Rows named "index" keep this target: number 4, no object behind it. The "invalid" row
        // uses the same one with its valid flag cleared.
        CTriggerTarget t = CTriggerTarget::fromIndex(4, CTriggerTarget::None);
        if (target == QLatin1String("beams"))
            t = CTriggerTarget::fromBeams({});
        else if (target == QLatin1String("invalid"))
            t.valid = false;
        else if (target == QLatin1String("group"))
            t = CTriggerTarget::fromGroup(&group);
        else if (target == QLatin1String("bank"))
            t = CTriggerTarget::fromBank(bank);
        else if (target == QLatin1String("scene"))
            t = CTriggerTarget::fromScene(&scene);

        // makeAction does not put its result in a pool, so the caller owns it and deletes it here.
        // Other tests have to register such an action themselves.
        std::unique_ptr<CTriggerAction> action(manager->makeAction(code, t));
        QCOMPARE(action ? action->kind() : -1, kind);
        if (!action)
            return;
        QCOMPARE(action->getType(), code);
        // Where the target is a number, it has to arrive unchanged in the action; for the object
        // targets below it is the pointer that must.
        if (code == 27 || code == 250)
            QCOMPARE(action->getTarget().index, 4);
        if (code == 30)
            QCOMPARE(action->getTarget().group(), &group);
        if (code == 33)
            QCOMPARE(action->getTarget().bank(), bank);
        if (code == 100)
            QCOMPARE(action->getTarget().getSceneLive(), &scene);
        bank->removeScene(&scene);
    }

    // Unlike makeAction, createAction takes code and target from a control and registers the
    // result itself. Group select, code 30, lands among the global actions, and the group mixer,
    // code 231, among the target actions.
    void createActionFillsThePoolOfItsCode()
    {
        CFixtureGroup group(QStringLiteral("Front"));
        TestControl groupButton(30, CTriggerTarget::fromGroup(&group));
        TestControl mixer(231, CTriggerTarget::fromGroup(&group));
        TestControl broken(210, CTriggerTarget::fromBeams({}));
        CTriggerAction *select = manager->createAction(&groupButton);
        CTriggerAction *dimmer = manager->createAction(&mixer);
        QVERIFY(select && dimmer);
        // A fader code with no beams gives no action, and the pools checked next show that no
        // trace of the attempt is left.
        QVERIFY(!manager->createAction(&broken));
        QCOMPARE(manager->globalActions(), QList<CTriggerAction *>{select});
        QCOMPARE(manager->targetActions(), QList<CTriggerAction *>{dimmer});
        // Registering an action that is already in its pool changes nothing; a second entry would
        // give it two owners.
        manager->registerAction(select);
        QCOMPARE(manager->globalActions().size(), 1);
    }

    // Controls go in any order; one registered twice stands twice and goes
    // whole. After each one goes, the list holds the others in their order
    // and every record target still names the control it named (a target
    // of the one gone goes with it).
    void controlsLeaveInAnyOrder_data()
    {
        QTest::addColumn<QList<int>>("registered"); // control numbers, in registration order
        QTest::addColumn<QList<int>>("removed");    // control numbers, in removal order

        QTest::newRow("oldest first") << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("newest first") << QList<int>{0, 1, 2, 3, 4} << QList<int>{4, 3, 2, 1, 0};
        QTest::newRow("middle outwards") << QList<int>{0, 1, 2, 3, 4} << QList<int>{2, 1, 3, 0, 4};
        QTest::newRow("twice, apart") << QList<int>{0, 1, 2, 1, 3} << QList<int>{1, 0, 2, 3};
        QTest::newRow("twice, side by side") << QList<int>{0, 2, 2, 1} << QList<int>{2, 1, 0};
        // Control 5 is built but not registered, and control 1 is removed a second time after it
        // has gone. Both calls must leave the list and the targets alone.
        QTest::newRow("not there, and gone twice") << QList<int>{0, 1, 2} << QList<int>{5, 1, 1, 0, 2};
        QTest::newRow("an even count, newest first") << QList<int>{0, 1, 2, 3} << QList<int>{3, 2, 1, 0};
    }

    // The test keeps its own simple model of the list and compares the manager with it after every
    // removal.
    void controlsLeaveInAnyOrder()
    {
        QFETCH(QList<int>, registered);
        QFETCH(QList<int>, removed);

        // No action code: they do not register themselves, the test does.
        std::vector<std::unique_ptr<TestControl>> controls;
        for (int n = 0; n < 6; ++n)
            controls.push_back(std::make_unique<TestControl>(-1, CTriggerTarget()));
        QVERIFY(manager->mappableControls().isEmpty());

        // Each entry as (control, the mapping number its record target
        // names), so that a target can be followed as its entry moves.
        QList<QPair<int, int>> entries;
        QList<QPoint> targets;
        for (int n : registered) {
            manager->registerControl(controls.at(size_t(n)).get());
            // A target is a point: x is the place in the control list, y a mapping number. Using
            // place + 10 makes every y unique, so a target can be recognised after its x has
            // changed.
            targets << QPoint(entries.size(), entries.size() + 10);
            entries << qMakePair(n, entries.size() + 10);
        }
        manager->setRecordTargets(targets);

        for (int n : removed) {
            manager->unregisterControl(controls.at(size_t(n)).get());
            // Registering 0, 1, 2, 1, 3 gives targets (0,10) to (4,14). Removing control 1 drops
            // both its entries, 11 and 13, and leaves 0, 2, 3 with the targets (0,10), (1,12),
            // (2,14).
            QList<QPair<int, int>> kept;
            for (const auto &entry : qAsConst(entries)) {
                if (entry.first != n)
                    kept << entry;
            }
            entries = kept;
            QList<CTriggerMappingControl *> expected;
            QList<QPoint> expectedTargets;
            for (int i = 0; i < entries.size(); ++i) {
                expected << controls.at(size_t(entries.at(i).first)).get();
                expectedTargets << QPoint(i, entries.at(i).second);
            }
            const QString step = QStringLiteral("after control %1 went").arg(n);
            QVERIFY2(manager->mappableControls() == expected, qPrintable(step));
            QList<QPoint> got = manager->recordTargets();
            // The manager may hold the targets in any order, so they are sorted by mapping number.
            // The expected list already rises in y, since entries keep their order.
            std::sort(got.begin(), got.end(), [](const QPoint &a, const QPoint &b) { return a.y() < b.y(); });
            QVERIFY2(got == expectedTargets, qPrintable(step));
        }
        QVERIFY(manager->mappableControls().isEmpty());
        // Registered again after going, a control stands once.
        manager->registerControl(controls.at(0).get());
        manager->unregisterControl(controls.at(0).get());
        QVERIFY(manager->mappableControls().isEmpty());
    }

    // One set of mappings, mixed in kind and target, is put to every lookup, so the answers can be
    // compared with each other.
    void lookups()
    {
        QtVexMappingManager &m = *manager;
        TestControl first(50, CTriggerTarget::fromIndex(1, CTriggerTarget::Global));
        TestControl second(50, CTriggerTarget::fromIndex(2, CTriggerTarget::Global));
        QCOMPARE(m.mappableControls(), (QList<CTriggerMappingControl *>{&first, &second}));
        QCOMPARE(m.controlAt(1), &second);
        // A place outside the list, on either side, gives the first control and not null.
        QCOMPARE(m.controlAt(-1), &first);
        QCOMPARE(m.controlAt(2), &first);

        auto *a1 = new LogAction(50, 0, 1, QString());
        auto *a2 = new LogAction(50, 0, 2, QString());
        auto *scene = new LogAction(100, 2, 7, QString());
        for (CTriggerAction *a : {static_cast<CTriggerAction *>(a1), static_cast<CTriggerAction *>(a2),
                                  static_cast<CTriggerAction *>(scene)})
            m.registerAction(a);
        auto *key = new CTriggerMapping(a1, new CTriggerEventKeyboard(QStringLiteral("A"), QPointF(), 6));
        auto *pad = new CTriggerMapping(a1, new CTriggerEventMidi(midi("903c7f")));
        auto *pad2 = new CTriggerMapping(a2, new CTriggerEventMidi(midi("903d7f")));
        auto *fx = new CTriggerMapping(scene, new CTriggerEventOSC(QOscMessage("/fx")));
        auto *dmx = new CTriggerMapping(scene, new CTriggerEventDMX(CDmxTriggerKey()));
        // A mapping with neither action nor event may stand in the list. The lookups by target
        // have to pass over it without touching its missing action.
        auto *bare = new CTriggerMapping;
        m.addMapping(0, key);
        m.addMapping(dmx);
        m.addMapping(1, pad);
        m.addMapping(1, bare);
        m.addMapping(1, pad2);
        m.addMapping(3, fx);

        auto *stray = new CTriggerMapping(a1, new CTriggerEventMidi(midi("903c7f")));
        // Kind 7 does not exist, so the mapping is not taken in and the test still has to delete
        // it. Asking for that kind falls back to the keyboard list, which holds just the key.
        m.addMapping(7, stray);
        QCOMPARE(m.mappingsOfKind(7), QList<CTriggerMapping *>{key});
        QCOMPARE(m.mappingsOfKind(1), (QList<CTriggerMapping *>{pad, bare, pad2}));
        delete stray;

        QCOMPARE(m.mappingsForTarget(&first, 1), QList<CTriggerMapping *>{pad});
        QCOMPARE(m.mappingsForTarget(&second, 1), QList<CTriggerMapping *>{pad2});
        // The key has the same action as the pad, yet it is not among the control's mappings, nor
        // among those sharing the target below.
        QCOMPARE(m.mappingsForControl(&first), QList<CTriggerMapping *>{pad});
        QCOMPARE(m.controlForMapping(pad2), &second);
        QCOMPARE(m.controlForMapping(fx), nullptr);
        // The order follows the kinds and not the time of adding: OSC comes before DMX although
        // the DMX mapping was added first, and in category 0 the MIDI mappings come before the
        // key.
        QCOMPARE(m.mappingsOfCategory(2), (QList<CTriggerMapping *>{fx, dmx}));
        QCOMPARE(m.mappingsOfCategory(0), (QList<CTriggerMapping *>{pad, pad2, key}));
        // The DMX mapping acts on the same scene but is left out, since it is an input that takes
        // no feedback.
        QCOMPARE(m.feedbackMappingsFor(100, CTriggerTarget::fromIndex(7, CTriggerTarget::Scene)),
                 QList<CTriggerMapping *>{fx});
        QCOMPARE(m.mappingsSharingTarget(a1), QList<CTriggerMapping *>{pad});

        // Removing takes the mapping off the list without deleting it, so from here it belongs to
        // the caller. deleteControlMappings does both.
        m.removeMapping(1, bare);
        delete bare;
        m.deleteControlMappings(&first, 1, -1);
        QCOMPARE(m.mappingsOfKind(1), QList<CTriggerMapping *>{pad2});
    }

    // An overlay finds the mappings of all its controls at once; each
    // control gets what its own lookup answers, in list order.
    void lookupForManyControls_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("object");
        QTest::addColumn<QStringList>("expected");
        const int global = CTriggerTarget::Global;
        const int selection = CTriggerTarget::Selection;
        QTest::newRow("index 1, bank between") << 50 << global << 1 << 0 << QStringList{"g1", "bank", "g1 again"};
        QTest::newRow("index 2") << 50 << global << 2 << 0 << QStringList{"bank", "g2"};
        QTest::newRow("other code") << 60 << global << 1 << 0 << QStringList{"code 60"};
        QTest::newRow("code without mappings") << 70 << global << 1 << 0 << QStringList();
        QTest::newRow("selection by index") << 50 << selection << 3 << 0 << QStringList{"bank", "sel 3"};
        // When both sides have an object, the objects decide and the index does not count: index 9
        // still finds "sel A", which has 4. When one side has none, the index decides, as the last
        // two rows show.
        QTest::newRow("selection by object, other index") << 50 << selection << 9 << 1 << QStringList{"bank", "sel A"};
        QTest::newRow("other object, same index") << 50 << selection << 4 << 2 << QStringList{"bank"};
        QTest::newRow("no object, index of an object's")
            << 50 << selection << 4 << 0 << QStringList{"bank", "sel A"};
        QTest::newRow("object, index of a plain selection")
            << 50 << selection << 3 << 2 << QStringList{"bank", "sel 3"};
    }

    void lookupForManyControls()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, object);
        QFETCH(QStringList, expected);
        // Only the addresses matter, as identities to compare. Slot 0 stays unused because 0
        // stands for no object.
        int objects[3] = {};
        QMap<const CTriggerMapping *, QString> names;
        auto add = [&](int actionCode, int actionKind, int actionIndex, int actionObject, const QString &name) {
            auto *action = new LogAction(actionCode, 0, 0, QString());
            CTriggerTarget target = CTriggerTarget::fromIndex(actionIndex, actionKind);
            target.object = actionObject ? &objects[actionObject] : nullptr;
            // The target built by the constructor is replaced as a whole, so kind, index and
            // object are exactly those of the row.
            action->setTarget(target);
            manager->registerAction(action);
            auto *mapping = new CTriggerMapping(action, new CTriggerEventMidi(midi("903c7f")));
            manager->addMapping(TriggerEventMidi, mapping);
            names.insert(mapping, name);
        };
        add(50, CTriggerTarget::Global, 1, 0, QStringLiteral("g1"));
        // Matched one by one: an empty bank id on both sides matches.
        add(50, CTriggerTarget::Bank, -1, 0, QStringLiteral("bank"));
        manager->addMapping(TriggerEventMidi, new CTriggerMapping);
        add(50, CTriggerTarget::Global, 1, 0, QStringLiteral("g1 again"));
        add(50, CTriggerTarget::Global, 2, 0, QStringLiteral("g2"));
        add(60, CTriggerTarget::Global, 1, 0, QStringLiteral("code 60"));
        add(50, CTriggerTarget::Selection, 3, 0, QStringLiteral("sel 3"));
        add(50, CTriggerTarget::Selection, 4, 1, QStringLiteral("sel A"));

        CTriggerTarget target = CTriggerTarget::fromIndex(index, kind);
        target.object = object ? &objects[object] : nullptr;
        TestControl control(code, target);
        TestControl neighbour(50, CTriggerTarget::fromIndex(2, CTriggerTarget::Global));
        // A second control and a null pointer go along in the same call. The null must be skipped,
        // and the neighbour's hits must not end up with the control under test.
        const auto found = manager->mappingsForTargets({&neighbour, &control, nullptr}, TriggerEventMidi);
        QStringList got;
        for (const CTriggerMapping *mapping : found.value(&control))
            got << names.value(mapping);
        QCOMPARE(got, expected);
        QCOMPARE(found.value(&control), manager->mappingsForTarget(&control, TriggerEventMidi));
        // A control without a hit has no entry at all in the result, rather than an empty list.
        QCOMPARE(found.contains(&control), !expected.isEmpty());
        QVERIFY(manager->mappingsForTargets({&control}, 9).isEmpty());
    }

    void deleteControlMappings_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("left");
        // The position counts within the control's own mappings, from 0, and -1 means all of them.
        // One past the end deletes nothing.
        QTest::newRow("all") << -1 << QStringList{"other"};
        QTest::newRow("the second") << 1 << QStringList{"one", "three", "other"};
        QTest::newRow("past the end") << 3 << QStringList{"one", "two", "three", "other"};
    }

    void deleteControlMappings()
    {
        QFETCH(int, position);
        TestControl control(50, CTriggerTarget::fromIndex(1, CTriggerTarget::Global));
        QMap<CTriggerMapping *, QString> names;
        const char *notes[] = {"903c7f", "903d7f", "903e7f"};
        const QStringList labels{"one", "two", "three"};
        for (int i = 0; i < 3; ++i) {
            // Three separate actions with the same code and index belong to one control. The
            // fourth, on index 9, must survive in every row.
            auto *a = new LogAction(50, 0, 1, QString());
            manager->registerAction(a);
            auto *mapping = new CTriggerMapping(a, new CTriggerEventMidi(midi(notes[i])));
            names.insert(mapping, labels.at(i));
            manager->addMapping(1, mapping);
        }
        auto *a = new LogAction(50, 0, 9, QString());
        manager->registerAction(a);
        auto *other = new CTriggerMapping(a, new CTriggerEventMidi(midi("903f7f")));
        names.insert(other, QStringLiteral("other"));
        manager->addMapping(1, other);

        // The names map still has the deleted pointers as keys. They are just compared as
        // addresses and not followed, and the labels are read for surviving mappings only.
        manager->deleteControlMappings(&control, 1, position);
        QStringList left;
        for (CTriggerMapping *mapping : manager->mappingsOfKind(1))
            left << names.value(mapping);
        QTEST(left, "left");
    }

    void presets_data()
    {
        QTest::addColumn<QString>("source"); // "export" or a data file
        QTest::addColumn<int>("importKind");
        QTest::addColumn<int>("sameTargetBefore");
        QTest::addColumn<int>("midiAfter");

        // Three mappings on three scene numbers; exported and read back.
        QTest::newRow("export then import adds again") << "export" << 1 << 0 << 6;
        // The file holds MIDI mappings, so importing it as OSC leaves MIDI at 3 and must not fill
        // the OSC list either.
        QTest::newRow("another kind adds nothing") << "export" << 3 << 0 << 3;
        QTest::newRow("a cut file keeps what was read") << "mapping_manager_cut.xml" << 1 << 0 << 5;
        // Eight already act on scene number 1; the file brings four more of it.
        QTest::newRow("at most ten on one target") << "mapping_manager_same_target.xml" << 1 << 8 << 13;
    }

    void presets()
    {
        QFETCH(QString, source);
        QFETCH(int, importKind);
        QFETCH(int, sameTargetBefore);
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager *midiManager = CMidiManager::instance();
        midiManager->scan();
        QVERIFY(midiManager->deviceByName(QStringLiteral("Pads"))->openOutput());

        const char *notes[] = {"903c7f", "903d7f", "903e7f"};
        for (int i = 0; i < 3; ++i)
            manager->addMapping(1, midiMapping(sceneIndexAction(manager, 107, 3 + i), notes[i], 2));
        for (int i = 0; i < sameTargetBefore; ++i)
            manager->addMapping(1, midiMapping(sceneIndexAction(manager, 107, 1), "904000", 2));

        QTemporaryDir dir;
        QString file = dataFile(source);
        if (source == QLatin1String("export")) {
            file = dir.filePath(QStringLiteral("pads.xml"));
            manager->exportPreset(1, file);
        }
        QSignalSpy sent(midiManager, &CMidiManager::midiOutSent);
        // Taken before the import, so the feedback check counts the mappings already there, even
        // in the row where nothing is added.
        const int before = manager->mappingsOfKind(1).size();
        manager->importPreset(importKind, file);
        QTEST(manager->mappingsOfKind(1).size(), "midiAfter");
        QVERIFY(manager->mappingsOfKind(3).isEmpty());
        // Every listed mapping was given its feedback again.
        QVERIFY(sent.size() >= before);
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // A parked action's mappings stay out of the file, and an unknown kind creates no file at all.
    void exportWritesTheActiveMappingsOnly()
    {
        auto *parked = sceneIndexAction(manager, 107, 8);
        manager->addMapping(1, midiMapping(sceneIndexAction(manager, 107, 3), "903c7f", 2));
        manager->addMapping(1, midiMapping(parked, "903d7f", 2));
        manager->parkAction(parked);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pads.xml"));
        manager->exportPreset(1, file);
        manager->exportPreset(9, dir.filePath(QStringLiteral("none.xml")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.xml"))));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.startsWith("<SHORTCUTS><SHORTCUT TYPE=\"1\">"));
        QVERIFY(text.endsWith("</SHORTCUT></SHORTCUTS>"));
        // The space after the name matters: it keeps the opening "<SHORTCUTS>" from being counted.
        // The single match is the active mapping, scene 3 and not the parked 8.
        QCOMPARE(text.count("<SHORTCUT "), 1);
        QVERIFY(text.contains("TARGETINDEX=\"3\""));
    }

    // A preset replaced on a disk without room stays as it was, and the
    // export says it failed: its last bytes only meet the full disk when
    // they leave the file's buffer.
    void exportOnAFullDiskKeepsTheOldPreset()
    {
        manager->addMapping(1, midiMapping(sceneIndexAction(manager, 107, 3), "903c7f", 2));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pads.xml"));
        QVERIFY(manager->exportPreset(1, file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        f.close();
        // The old preset has to be longer than the limit set below, or a new and longer one might
        // still fit and the export would not fail.
        QVERIFY(saved.size() > 32);

        // One more mapping makes the new contents differ from the old, so a file that had been
        // overwritten would show in the comparison.
        manager->addMapping(1, midiMapping(sceneIndexAction(manager, 107, 4), "903d7f", 2));
        {
            // The block confines the limit to this one export; it is gone before the files are
            // looked at.
            const zentest::FileSizeLimit full(32);
            QVERIFY(full.isActive());
            QVERIFY(!manager->exportPreset(1, file));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
        // Hidden files are listed as well, so a temporary file left over by the failed export
        // would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("pads.xml")});
    }

    // Follows mappings of a scene through being parked, restored, parked again across a project
    // change and finally discarded.
    void parkedSceneMappings()
    {
        CShowLive show;
        auto *bank = new CSceneBank;
        show.insertBank(bank);
        CSceneLive scene;
        CSceneLive stays;
        bank->addScene(&scene);
        bank->addScene(&stays);

        auto *play = manager->makeAction(107, CTriggerTarget::fromScene(&scene));
        auto *dimmer = manager->makeAction(100, CTriggerTarget::fromScene(&scene));
        auto *byIndex = manager->makeAction(107, CTriggerTarget::fromScene(&scene));
        auto *elsewhere = manager->makeAction(107, CTriggerTarget::fromScene(&stays));
        for (CTriggerAction *a : {play, dimmer, byIndex, elsewhere})
            manager->registerAction(a);
        CTriggerMapping *first = midiMapping(play, "903c7f", 0);
        CTriggerMapping *second = midiMapping(dimmer, "b00700", 0);
        CTriggerMapping *other = midiMapping(elsewhere, "903e7f", 0);
        auto *oscByIndex = new CTriggerMapping(byIndex, new CTriggerEventOSC(QOscMessage("/scene")));
        // This mapping points at the same scene, but with tMode 2 it does not follow it, so
        // parking the scene leaves it active.
        oscByIndex->getSettings()->tMode = 2;
        manager->addMapping(1, first);
        manager->addMapping(1, other);
        manager->addMapping(1, second);
        manager->addMapping(3, oscByIndex);

        manager->parkSceneMappings(&scene);
        QCOMPARE(manager->mappingsOfKind(1), QList<CTriggerMapping *>{other});
        QCOMPARE(manager->parkedMappingsOfKind(1).size(), 2);
        QCOMPARE(manager->mappingsOfKind(3), QList<CTriggerMapping *>{oscByIndex});
        QVERIFY(manager->parkedActions().contains(play) && manager->parkedActions().contains(dimmer));
        QVERIFY(!manager->targetActions().contains(play));
        // The note that played the scene now finds no mapping: a parked one performs nothing.
        QVERIFY(!manager->handleMidiInput(midi("903c7f")));

        auto *later = midiMapping(sceneIndexAction(manager, 107, 5), "903f7f", 2);
        manager->addMapping(1, later);
        manager->restoreSceneMappings(&scene);
        // Restored mappings go to the end of the list in their own order. The first one was at the
        // front before, and now stands behind the one added while it was away.
        QCOMPARE(manager->mappingsOfKind(1), (QList<CTriggerMapping *>{other, later, first, second}));
        QVERIFY(manager->parkedMappingsOfKind(1).isEmpty());
        QVERIFY(manager->parkedActions().isEmpty());
        QVERIFY(manager->targetActions().contains(play));

        // A new project: the active mappings go, the parked ones wait for
        // the command that parked them.
        manager->parkSceneMappings(&scene);
        manager->deleteAllMappings();
        // The mappings go before the actions, since each mapping points at its action.
        manager->clearActions();
        QVERIFY(manager->mappingsOfKind(1).isEmpty());
        QVERIFY(manager->mappingsOfKind(3).isEmpty());
        QCOMPARE(manager->parkedMappingsOfKind(1).size(), 2);
        QCOMPARE(manager->parkedActions().size(), 2);
        QVERIFY(manager->targetActions().isEmpty());

        // Discarding is the end for parked mappings and their actions; after it there is nothing
        // left to restore.
        manager->discardSceneMappings(&scene);
        QVERIFY(manager->parkedMappingsOfKind(1).isEmpty());
        QVERIFY(manager->parkedActions().isEmpty());
        // The scenes are local objects that go before the show does, so the bank must let go of
        // them first.
        bank->removeScene(&scene);
        bank->removeScene(&stays);
    }

    // A group select lives in the global pool and not with the target actions. Parking has to take
    // it out of there and restoring has to put it back there, so that one list at a time holds it.
    void parkedGroupSelectHasOneOwner()
    {
        CFixtureGroup front(QStringLiteral("Front"));
        CFixtureGroup back(QStringLiteral("Back"));
        CTriggerAction *select = manager->makeAction(30, CTriggerTarget::fromGroup(&front));
        CTriggerAction *mixer = manager->makeAction(231, CTriggerTarget::fromGroup(&back));
        manager->registerAction(select);
        manager->registerAction(mixer);
        manager->addMapping(1, midiMapping(select, "903c7f", 0));
        manager->addMapping(1, midiMapping(mixer, "b00700", 0));

        manager->parkGroupMappings(&front);
        QCOMPARE(manager->mappingsOfKind(1).size(), 1);
        QVERIFY(!manager->globalActions().contains(select));
        QCOMPARE(manager->parkedActions(), QList<CTriggerAction *>{select});

        manager->restoreGroupMappings(&front);
        QCOMPARE(manager->globalActions(), QList<CTriggerAction *>{select});
        QVERIFY(!manager->targetActions().contains(select));
        QVERIFY(manager->parkedActions().isEmpty());

        // Parked once more so that the discard has something to drop. The mixer belongs to the
        // other group and has to come through untouched, action and mapping alike.
        manager->parkGroupMappings(&front);
        manager->discardGroupMappings(&front);
        QVERIFY(manager->globalActions().isEmpty());
        QVERIFY(manager->parkedActions().isEmpty());
        QCOMPARE(manager->targetActions(), QList<CTriggerAction *>{mixer});
        QCOMPARE(manager->mappingsOfKind(1).size(), 1);
    }

    // One action has both a MIDI and a keyboard mapping. Parking the action takes both, whatever
    // their tMode, unlike parking by scene, which leaves tMode 2 alone.
    void parkAndRestoreOneActionAcrossKinds()
    {
        CTriggerAction *shared = sceneIndexAction(manager, 100, 4);
        CTriggerAction *kept = sceneIndexAction(manager, 100, 6);
        auto *viaMidi = midiMapping(shared, "b00700", 2);
        auto *viaKey = new CTriggerMapping(shared, new CTriggerEventKeyboard(QStringLiteral("D"), QPointF(), 6));
        auto *keptMidi = midiMapping(kept, "b00800", 2);
        manager->addMapping(1, viaMidi);
        manager->addMapping(1, keptMidi);
        manager->addMapping(0, viaKey);

        manager->parkAction(shared);
        QCOMPARE(manager->mappingsOfKind(1), QList<CTriggerMapping *>{keptMidi});
        QVERIFY(manager->mappingsOfKind(0).isEmpty());
        QCOMPARE(manager->parkedActions(), QList<CTriggerAction *>{shared});
        manager->restoreAction(shared);
        QCOMPARE(manager->mappingsOfKind(1), (QList<CTriggerMapping *>{keptMidi, viaMidi}));
        QCOMPARE(manager->mappingsOfKind(0), QList<CTriggerMapping *>{viaKey});
        // Two mappings bring the same action back, yet it must stand in the pool once.
        QCOMPARE(manager->targetActions().count(shared), 1);
        QVERIFY(manager->parkedActions().isEmpty());
    }
};

ZEN_TEST_MAIN(TestMappingManager)
#include "tst_MappingManager.moc"

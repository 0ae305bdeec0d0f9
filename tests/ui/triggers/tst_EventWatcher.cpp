/*
 * Feeds MIDI and OSC messages to QWidgetEventWatcher and reads its three tables back as lists of
 * cell texts. Messages arrive in three ways: by calling the watcher's handlers directly, by
 * emitting the managers' signals, and as UDP datagrams from the oscsend program. init() makes a
 * new mapping manager for each test and cleanup() destroys it together with the MIDI manager.
 * Watchers are locals of the tests, so they are gone before the managers they listen to. The last
 * test goes further and turns a received message into a mapping shown in the OSC trigger editor.
 */
#include <QtTest>

#include "../../io/FakeMidiBackend.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "QOscInterface.h"
#include "QOscMessage.h"
#include "QOscValue.h"
#include "QWidgetEventWatcher.h"
#include "QWidgetOSCTriggering.h"
#include "QtVexMappingManager.h"
#include "TriggerSettingsForm.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QUdpSocket>

// The MIDI/OSC watcher: what each message shows, the tables' limits, Lock
// and Clear, and the OSC it receives from a real sender on loopback.

namespace {

QStringList rowOf(const QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        cells << (item ? item->text() : QStringLiteral("<none>"));
    }
    return cells;
}

QStringList lastRowOf(const QTableWidget *table)
{
    return rowOf(table, table->rowCount() - 1);
}

// Builds a message from its raw bytes in hex: "903c64" is note on, channel 1, note 60 (0x3c),
// level 100 (0x64). Fewer than three bytes are allowed, as in "c505".
CMidiMessage midi(const char *hex, const QString &device = QString())
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), device);
}

// Finds the action in this table's own list, since the tables have separate actions with the same
// texts. Returns null when no text matches, and the callers use the result unchecked.
QAction *actionOf(const QTableWidget *table, const QString &text)
{
    for (QAction *action : table->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Gives -1 both for no selection and for several rows. selectedRows() counts only rows selected
// across all columns.
int selectedRow(const QTableWidget *table)
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : -1;
}

// The manager's interface on a port of its own: the fixed default may be
// held by another program running beside the tests.
bool listenOnAFreePort(QOscInterface *osc)
{
    // Binding to port 0 lets the system choose a free port. The probe must be closed before the
    // interface can take that port, and its number read while it is still bound.
    QUdpSocket probe;
    if (!probe.bind(QHostAddress(QHostAddress::LocalHost), 0))
        return false;
    const quint16 port = probe.localPort();
    probe.close();
    osc->setLocalPort(port);
    // As the preferences switch OSC input on.
    osc->setInputEnabled(true);
    // Another program could take the port between the probe's close and this bind, so the result
    // is checked and not assumed.
    return osc->isListening() && osc->localPort() == port;
}

// The least a control needs for createAction() to make an action from it: a type code, a setter
// that ignores its value and a constant reading.
class EventWatcherControl : public CTriggerMappingControl
{
public:
    EventWatcherControl() { setActionType(50); }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

} // namespace

// Holds the manager that init() creates for the running test. The pointer is stale from cleanup()
// until the next init(), so only test bodies may use it.
class TestEventWatcher : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;

private slots:
    void init() { manager = QtVexMappingManager::createInstance(); }
    // The MIDI manager goes too, so that devices scanned by midiDevices() do not carry over into
    // the next test.
    void cleanup()
    {
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    void tablesAndActions()
    {
        QWidgetEventWatcher watcher;
        QCOMPARE(watcher.tabWidget()->objectName(), QStringLiteral("TabWidgetMIDI"));
        QCOMPARE(watcher.tabWidget()->tabBar()->objectName(), QStringLiteral("TabBarMIDI"));
        const QStringList titles{"MIDI Input", "MIDI Out", "OSC"};
        const QList<QTableWidget *> tables{watcher.midiInTable(), watcher.midiOutTable(), watcher.oscTable()};
        const QStringList midiColumns{"Command", "Channel", "Number", "Level", "Device"};
        const QList<QStringList> columns{midiColumns, midiColumns, {"Address", "Type", "Value", "Device"}};
        // One width fewer than there are columns: the last column stretches to fill the table, so
        // its size depends on the table's and is not fixed.
        const QList<QList<int>> widths{{100, 100, 100, 100}, {100, 100, 100, 100}, {150, 100, 100}};
        // The order matters, as it is the order in the context menu: MIDI Input has Lock first,
        // the other two have Clear first.
        const QList<QStringList> actions{{"Lock", "Clear"}, {"Clear", "Lock"}, {"Clear", "Lock"}};
        QSet<QAction *> locks;
        for (int i = 0; i < 3; ++i) {
            QTableWidget *table = tables[i];
            QCOMPARE(watcher.tabWidget()->tabText(i), titles[i]);
            QCOMPARE(watcher.tabWidget()->widget(i), table);
            QCOMPARE(table->objectName(), QStringLiteral("TableMIDI"));
            QCOMPARE(table->horizontalHeader()->objectName(), QStringLiteral("TablePreferencesHorizontalHeader"));
            QVERIFY(table->horizontalHeader()->stretchLastSection());
            // The watcher is not shown here, so isVisible() would be false for a header that is
            // not hidden too. isVisibleTo() asks whether it would appear if the watcher were
            // shown.
            QVERIFY(!table->verticalHeader()->isVisibleTo(&watcher));
            QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
            QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
            QStringList headers;
            for (int column = 0; column < table->columnCount(); ++column)
                headers << table->horizontalHeaderItem(column)->text();
            QCOMPARE(headers, columns[i]);
            for (int column = 0; column < widths[i].size(); ++column)
                QCOMPARE(table->horizontalHeader()->sectionSize(column), widths[i][column]);
            QStringList texts;
            for (QAction *action : table->actions())
                texts << action->text();
            QCOMPARE(texts, actions[i]);
            QVERIFY(actionOf(table, "Lock")->isCheckable());
            locks.insert(actionOf(table, "Lock"));
        }
        // Three different pointers prove that each table has a Lock of its own;
        // lockKeepsTheSelection() builds on that.
        QCOMPARE(locks.size(), 3);
        QVERIFY(!watcher.isLocked());
    }

    // The columns come straight from the bytes: the low half of the status byte plus one is the
    // channel, so bf gives 15 + 1 = 16, and the two data bytes are number and level.
    void midiRows_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QStringList>("cells");

        QTest::newRow("note on") << QByteArray("903c64") << QStringList{"Note ON", "1", "60", "100", ""};
        // The level byte ff is shown as 255, not cut down to MIDI's seven bits.
        QTest::newRow("control change, channel 16") << QByteArray("bf07ff")
                                                    << QStringList{"Control Change", "16", "7", "255", ""};
        // The message ends after its number, and the absent level shows as 0.
        QTest::newRow("program change of two bytes") << QByteArray("c505")
                                                     << QStringList{"Program Change", "6", "5", "0", ""};
        // System messages have no channel, yet the column is filled by the same sum: f2 gives 2 +
        // 1 = 3, and fa below gives 10 + 1 = 11.
        QTest::newRow("song position") << QByteArray("f20102") << QStringList{"Not Recognized", "3", "1", "2", ""};
        QTest::newRow("a system byte the manager names") << QByteArray("fa")
                                                         << QStringList{"Not Recognized", "11", "0", "0", ""};
    }

    void midiRows()
    {
        QFETCH(QByteArray, hex);
        QWidgetEventWatcher watcher;
        // A device that is not present leaves its cell empty.
        watcher.onMidiInReceived(midi(hex.constData(), QStringLiteral("Unplugged")));
        // Without an output port there is no device to name, so both tables are expected to show
        // the same cells.
        watcher.onMidiOutSent(midi(hex.constData()), nullptr);
        QTEST(lastRowOf(watcher.midiInTable()), "cells");
        QTEST(lastRowOf(watcher.midiOutTable()), "cells");
        QCOMPARE(watcher.midiInTable()->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    }

    // Sends 150 messages to each table, more than it keeps. The limits differ by one: MIDI Input
    // and OSC keep 101 rows, MIDI Out keeps 100.
    void tablesKeepTheNewest()
    {
        QWidgetEventWatcher watcher;
        for (int i = 0; i < 150; ++i) {
            // Spreads i over the two data bytes so that a row tells which message it came from.
            // For i = 149 the number is 149 - 128 = 21 and the level is 1.
            const CMidiMessage message(CMidiMessageData(QByteArray::fromHex("b0") + char(i & 0x7f) + char(i >> 7)),
                                       QString());
            watcher.onMidiInReceived(message);
            watcher.onMidiOutSent(message, nullptr);
            watcher.onOSCMessage(QOscMessage(QStringLiteral("/n/%1").arg(i)));
        }
        QCOMPARE(watcher.midiInTable()->rowCount(), 101);
        // 150 messages less 101 kept leaves i = 49 as the oldest. MIDI Out keeps one fewer, so it
        // starts at 50.
        QCOMPARE(rowOf(watcher.midiInTable(), 0).mid(2, 2), (QStringList{"49", "0"}));
        QCOMPARE(lastRowOf(watcher.midiInTable()).mid(2, 2), (QStringList{"21", "1"}));
        QCOMPARE(watcher.midiOutTable()->rowCount(), 100);
        QCOMPARE(rowOf(watcher.midiOutTable(), 0).mid(2, 2), (QStringList{"50", "0"}));
        QCOMPARE(watcher.oscTable()->rowCount(), 101);
        QCOMPARE(rowOf(watcher.oscTable(), 0).first(), QStringLiteral("/n/49"));
    }

    void midiDevices()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Lights")};
        CMidiManager *midiManager = CMidiManager::instance();
        // The backend's port lists must be filled before the scan, which makes the devices from
        // them.
        midiManager->scan();
        CMidiDevice *pads = nullptr;
        CMidiDevice *lights = nullptr;
        for (CMidiDevice *device : midiManager->devices()) {
            if (device->fullName().startsWith(QLatin1String("Pads")))
                pads = device;
            if (device->fullName().startsWith(QLatin1String("Lights")))
                lights = device;
        }
        QVERIFY(pads && lights);
        // The port is taken from the device only after the output is opened.
        QVERIFY(lights->openOutput());
        CMidiOut *port = lights->output();
        QVERIFY(port);

        QWidgetEventWatcher watcher;
        watcher.onMidiInReceived(midi("903c64", pads->fullName()));
        QCOMPARE(lastRowOf(watcher.midiInTable()).last(), pads->fullName());
        watcher.onMidiOutSent(midi("903c64"), port);
        QCOMPARE(lastRowOf(watcher.midiOutTable()).last(), lights->fullName());

        // Unplugged after the message was queued: the port is not read.
        backend.outputs.clear();
        // The device object outlives the scan and is only marked as not present, so lights can
        // still be asked. The old port pointer is passed on purpose: the watcher must look for a
        // present device and leave the cell empty.
        midiManager->scan();
        QVERIFY(!lights->isPresent());
        watcher.onMidiOutSent(midi("903c64"), port);
        QCOMPARE(lastRowOf(watcher.midiOutTable()).last(), QString());
    }

    void oscRows_data()
    {
        QTest::addColumn<QOscMessage>("message");
        QTest::addColumn<QStringList>("cells");

        // Makes a message with exactly one argument, the one that the Type and Value columns
        // describe.
        const auto message = [](const char *address, const QOscValue &value) {
            QOscMessage made(QString::fromLatin1(address));
            made.append(value);
            return made;
        };
        // Both integer widths show the same type letter, so the table does not tell 64-bit from
        // 32-bit values.
        QTest::newRow("64-bit integer") << message("/a", QOscValue(qint64(5))) << QStringList{"/a", "i", "5"};
        QTest::newRow("32-bit integer") << message("/a", QOscValue(-3)) << QStringList{"/a", "i", "-3"};
        QTest::newRow("true") << message("/b", QOscValue::makeTrue()) << QStringList{"/b", "b", "1"};
        QTest::newRow("false") << message("/b", QOscValue::makeFalse()) << QStringList{"/b", "b", "0"};
        QTest::newRow("float, half") << message("/f", QOscValue(0.5f)) << QStringList{"/f", "f", "0.5"};
        // Numbers are shown with two significant digits: 100 becomes 1e+02, and 0.123456 below
        // becomes 0.12.
        QTest::newRow("float, hundred") << message("/f", QOscValue(100.0f)) << QStringList{"/f", "f", "1e+02"};
        QTest::newRow("double") << message("/d", QOscValue(0.123456)) << QStringList{"/d", "f", "0.12"};
        // A string has neither type letter nor value here and looks just like a message without
        // arguments.
        QTest::newRow("string") << message("/c", QOscValue(QStringLiteral("x")))
                                << QStringList{"/c", "undef", "undef"};
        QTest::newRow("no argument") << QOscMessage(QStringLiteral("/e")) << QStringList{"/e", "undef", "undef"};
    }

    void oscRows()
    {
        QFETCH(QOscMessage, message);
        QFETCH(QStringList, cells);
        // Set by hand because this message never crossed a socket; it fills the Device column.
        message.setSourceAddress(QStringLiteral("10.0.0.7"));
        QWidgetEventWatcher watcher;
        watcher.onOSCMessage(message);
        QCOMPARE(lastRowOf(watcher.oscTable()), cells + QStringList{"10.0.0.7"});
    }

    void lockKeepsTheSelection()
    {
        QWidgetEventWatcher watcher;
        QTableWidget *in = watcher.midiInTable();
        for (int i = 0; i < 3; ++i)
            watcher.onMidiInReceived(midi("903c64"));
        // While unlocked, each new row takes the selection, so the third row (index 2) is
        // selected.
        QCOMPARE(selectedRow(in), 2);
        in->selectRow(1);
        // The Lock of another table sets the same flag.
        actionOf(watcher.oscTable(), "Lock")->setChecked(true);
        QVERIFY(watcher.isLocked());
        watcher.onMidiInReceived(midi("903c64"));
        watcher.onMidiInReceived(midi("903c64"));
        QCOMPARE(in->rowCount(), 5);
        QCOMPARE(selectedRow(in), 1);
        // The tables share the lock state but not the check mark: this Lock stays unchecked
        // although the watcher is locked.
        QVERIFY(!actionOf(in, "Lock")->isChecked());
        actionOf(watcher.oscTable(), "Lock")->setChecked(false);
        // Unlocking moves the selection to the newest row at once, the last of five, without
        // waiting for another message.
        QCOMPARE(selectedRow(in), 4);

        // Rows of a hidden tab leave the visible table's selection alone.
        watcher.onMidiOutSent(midi("903c64"), nullptr);
        QCOMPARE(watcher.midiOutTable()->selectionModel()->selectedRows().size(), 0);
    }

    // Each table starts with one row, so the counts show which one was emptied.
    void clearEmptiesTheVisibleTab()
    {
        QWidgetEventWatcher watcher;
        watcher.onMidiInReceived(midi("903c64"));
        watcher.onMidiOutSent(midi("903c64"), nullptr);
        watcher.onOSCMessage(QOscMessage(QStringLiteral("/a")));
        watcher.tabWidget()->setCurrentIndex(2);
        // Each table's Clear acts on the visible tab.
        actionOf(watcher.midiInTable(), "Clear")->trigger();
        QCOMPARE(watcher.oscTable()->rowCount(), 0);
        QCOMPARE(watcher.midiInTable()->rowCount(), 1);
        QCOMPARE(watcher.midiOutTable()->rowCount(), 1);
    }

    // Both watchers exist before the signals are emitted. A count of exactly 1 also rules out a
    // watcher connected twice, and the rows must be there without the event loop running.
    void everyWatcherReceives()
    {
        QWidgetEventWatcher first;
        QWidgetEventWatcher second;
        emit CMidiManager::instance()->midiInReceived(midi("903c64"));
        emit CMidiManager::instance()->midiOutSent(midi("803c00"), nullptr);
        QOscMessage osc(QStringLiteral("/a"));
        emit manager->oscInterface()->messageReceived(osc);
        for (const QWidgetEventWatcher *watcher : {&first, &second}) {
            QCOMPARE(watcher->midiInTable()->rowCount(), 1);
            QCOMPARE(watcher->midiOutTable()->rowCount(), 1);
            QCOMPARE(watcher->oscTable()->rowCount(), 1);
        }
    }

    // The arguments are given as oscsend takes them: address, type tags, then values. T carries
    // its value in the tag, so nothing follows it. The expected cells match those of
    // oscRows_data().
    void oscFromARealSender_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("cells");

        QTest::newRow("/a h 5") << QStringList{"/a", "h", "5"} << QStringList{"/a", "i", "5"};
        QTest::newRow("/b T") << QStringList{"/b", "T"} << QStringList{"/b", "b", "1"};
        QTest::newRow("/c s x") << QStringList{"/c", "s", "x"} << QStringList{"/c", "undef", "undef"};
        QTest::newRow("/d f 100") << QStringList{"/d", "f", "100"} << QStringList{"/d", "f", "1e+02"};
    }

    void oscFromARealSender()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, cells);
        if (QStandardPaths::findExecutable(QStringLiteral("oscsend")).isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        QOscInterface *osc = manager->oscInterface();
        // Listening starts, and the watcher is made, before the sender runs: a UDP datagram sent
        // to a closed port is lost and not repeated.
        QVERIFY(listenOnAFreePort(osc));
        QWidgetEventWatcher watcher;
        QProcess oscsend;
        oscsend.start(QStringLiteral("oscsend"),
                      QStringList{QStringLiteral("127.0.0.1"), QString::number(osc->localPort())} + args);
        QVERIFY(oscsend.waitForFinished(10000));
        QCOMPARE(oscsend.exitCode(), 0);
        // The end of the process only shows that the datagram was sent. Reading it needs the event
        // loop, which this macro keeps running for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.oscTable()->rowCount(), 1, 5000);
        QCOMPARE(lastRowOf(watcher.oscTable()), cells + QStringList{"127.0.0.1"});
    }

    void aLearntCountedKeyOffersAnIncrement()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("oscsend")).isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        QOscInterface *osc = manager->oscInterface();
        QVERIFY(listenOnAFreePort(osc));
        // The spy must be in place before the sender runs, as it records only signals emitted
        // after its creation.
        QSignalSpy received(osc, &QOscInterface::messageReceived);
        QProcess oscsend;
        oscsend.start(QStringLiteral("oscsend"), {QStringLiteral("127.0.0.1"), QString::number(osc->localPort()),
                                                  QStringLiteral("/w"), QStringLiteral("I")});
        QVERIFY(oscsend.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);

        EventWatcherControl control;
        auto *mapping = new CTriggerMapping(manager->createAction(&control),
                                            new CTriggerEventOSC(received.first().first().value<QOscMessage>()));
        manager->addMapping(TriggerEventOsc, mapping);
        QList<CTriggerMapping *> mappings{mapping};
        // Declared before the editor so that it is destroyed after it. The editor then leaves its
        // parent's children first and is not deleted twice.
        QWidget parent;
        QWidgetOSCTriggering editor(&parent);
        editor.setMappings(mappings);
        QVERIFY(editor.form()->rowLabels().contains(QStringLiteral("Increment")));
    }
};

ZEN_TEST_MAIN(TestEventWatcher)
#include "tst_EventWatcher.moc"

/*
 * Tests the remote server from the inside out. The first tests call the managers directly and
 * watch their signals, or drive one connection object tick by tick; later ones start the server
 * and talk to it over UDP discovery and TCP, from Qt sockets or from a Python client. init()
 * builds a protocol manager, a remote manager on top of it and one page for each test, and
 * cleanup() takes them down in a fixed order. Tests that need a started server call cleanup()
 * themselves and build their own set. Two tests run themselves again inside a private network
 * namespace, where the default ports can be used.
 */
#include <QtTest>

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CZentrovaTouchPage.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexMappingManager.h"
#include "QtVexRemoteProtocolManager.h"
#include "RemoteWireProtocol.h"
#include "NetworkNamespaceChild.h"
#include "RemoteTestClient.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QMutex>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <QNetworkAddressEntry>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Set in the copy of this program that runs inside the test's own network
// namespace.
constexpr char kInNamespace[] = "ZEN_REMOTE_IN_NETNS";

// Notes the deltas the server hands to the mappings.
class DeltaControl : public CTouchControl
{
    Q_OBJECT
public:
    using CTouchControl::CTouchControl;
    // The base is not called, so an event ends here. The length of the list therefore tells how
    // many events an update caused, which appValues() expects to be exactly one.
    void sendTouchEvent(float delta) override { deltas.append(delta); }
    QList<float> deltas;
};

// An action without a real target: perform() counts its runs and stores the event's value in
// `level`, and currentValue() hands that level back. Tests read `runs` to see that one move from
// the app fires the mapping once, not twice.
class RunCountAction : public CTriggerAction
{
public:
    explicit RunCountAction(int code) : CTriggerAction(code) {}
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    // What it was last driven to, as a real target would report it back.
    float currentValue(const CTriggerSettings &) override { return level; }
    bool isAnalog() const override { return true; }
    bool hasFeedbackState() const override { return false; }
    int kind() const override { return 0; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override
    {
        ++runs;
        level = float(event.valueFor(&settings));
        return true;
    }
    QStringList stateLabels() const override { return {}; }
    int runs = 0;
    float level = 0.0f;
};

// Installs itself as the trigger host for as long as it lives. The destructor installs null,
// whatever was there before, so two of these must not overlap. Declare it ahead of the mapping
// manager's use, so that it is still installed when the manager is destroyed.
class ServerHost : public CTriggerHost
{
public:
    ServerHost() { CTriggerHost::install(this); }
    ~ServerHost() override { CTriggerHost::install(nullptr); }
};

// Wraps one change in the message form {"controls":[change]}. The same form serves both
// directions: tests feed it to onUpdateAppControls() and compare outgoing updates with it.
QJsonObject update(const QJsonObject &change)
{
    return QJsonObject{{QStringLiteral("controls"), QJsonArray{change}}};
}

} // namespace

using namespace remotetest;

class TestRemoteServer : public QObject
{
    Q_OBJECT

private slots:
    // Nothing is started here, so these tests run without discovery or a listening port. Qt Test
    // calls init() and cleanup() around each data row as well, so no row sees controls left by
    // another.
    void init()
    {
        m_protocol = std::make_unique<QtVexRemoteProtocolManager>();
        m_protocol->setDiscoveryPort(0);
        m_protocol->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        m_protocol->setOwnAddressTest([](const QHostAddress &) { return false; });
        m_remote = std::make_unique<QZentrovaRemoteManager>(m_protocol.get());
        m_page = std::make_unique<CZentrovaTouchPage>(QStringLiteral("Stage"));
        // The source captures a bare pointer, so the page has to outlive the manager that calls
        // the source; cleanup() keeps to that.
        CTouchPage *page = m_page.get();
        m_remote->setPageSource([page] { return QList<CTouchPage *>{page}; });
        // Poses as a connected app. Without it the manager builds neither the show nor updates, as
        // nothingBuiltWithoutApp() checks, and the tests that count signals would see none.
        m_protocol->onSocketsConnected(true);
    }

    void cleanup()
    {
        // The remote manager goes first, because it holds a pointer to the protocol manager and a
        // source that points at the page. Resetting an empty pointer does nothing, so a test may
        // call cleanup() in mid-run and Qt Test may call it again afterwards.
        m_remote.reset();
        m_page.reset();
        m_protocol.reset();
    }

    // One update per control and tick, always the latest value.
    void updatesCoalesce_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("three changes of one fader")
            << QStringList{"A:1", "A:2", "A:3"} << QStringList{"A:3"};
        // The second change of A does not take over the first one's place: A:1 is dropped and A:2
        // queues behind B:1, so B leaves first.
        QTest::newRow("A, B, A") << QStringList{"A:1", "B:1", "A:2"} << QStringList{"B:1", "A:2"};
    }
    void updatesCoalesce()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, sent);
        CRemoteTcpObject object(m_protocol.get());
        // With the object's own timer off, the test makes each tick itself by calling
        // onUpdateTimeOut(), and the result does not hang on timing.
        object.setTicking(false);
        QTcpSocket app;
        QVERIFY(connectToObject(*m_protocol, object, app));
        // The part before the colon is the key under which updates replace each other: "A:1" and
        // "A:2" share the key A, "B:1" has its own.
        for (const QString &change : changes)
            object.onUpdateQueue(change.toUtf8(), change.section(QLatin1Char(':'), 0, 0));
        // Two ticks more than there are updates to send: a replaced value that was still queued
        // would go out in them and spoil the count below.
        for (int tick = 0; tick < sent.size() + 2; ++tick)
            object.onUpdateTimeOut();
        // Queued behind every update: what comes before it is all there was.
        object.onImageReady(QStringLiteral("end"), QByteArray("x"));
        QList<QByteArray> chunks;
        QVERIFY(chunksBefore(app, "image/end", &chunks));
        QCOMPARE(chunks.count(), sent.size());
        for (int i = 0; i < sent.size(); ++i) {
            const QByteArray chunk = chunks.at(i);
            RemoteWire::SRemoteHeader header;
            QVERIFY(RemoteWire::SRemoteHeader::decode(chunk, &header));
            QCOMPARE(header.resource, QByteArray("update.json"));
            QCOMPARE(chunk.mid(RemoteWire::HeaderSize), sent.at(i).toUtf8());
        }
    }

    // The update timer runs only while updates wait: an idle server never
    // wakes for it. Updates still leave one a period, in the order they were
    // queued, each control once with its latest value.
    void updateTimerRunsOnlyWhileUpdatesWait_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("one change") << QStringList{"A:1"} << QStringList{"A:1"};
        QTest::newRow("three controls") << QStringList{"A:1", "B:1", "C:1"} << QStringList{"A:1", "B:1", "C:1"};
        QTest::newRow("A, B, A") << QStringList{"A:1", "B:1", "A:2"} << QStringList{"B:1", "A:2"};
    }
    void updateTimerRunsOnlyWhileUpdatesWait()
    {
        QFETCH(QStringList, changes);
        QFETCH(QStringList, sent);
        CRemoteTcpObject object(m_protocol.get());
        QTcpSocket app;
        QVERIFY(connectToObject(*m_protocol, object, app));
        QList<QByteArray> chunks;
        // Connecting alone must not start the timer; the first queued update does.
        QVERIFY(!object.timerRunning());
        // Twice over: after a quiet spell the timer starts again.
        for (int round = 0; round < 2; ++round) {
            for (const QString &change : changes)
                object.onUpdateQueue(change.toUtf8(), change.section(QLatin1Char(':'), 0, 0));
            QVERIFY(object.timerRunning());
            // The limit is generous because it costs nothing when all goes well: the wait ends as
            // soon as the timer stops. A timer that keeps running on an empty queue fails here.
            QTRY_VERIFY_WITH_TIMEOUT(!object.timerRunning(), 30000);
            QVERIFY(object.queuedUpdates().isEmpty());
            // Nothing more goes out, and the timer stays off.
            QTest::qWait(2 * CRemoteTcpObject::UpdatePeriodMs);
            QVERIFY(!object.timerRunning());
            object.onImageReady(QStringLiteral("end"), QByteArray("x"));
            QVERIFY(chunksBefore(app, "image/end", &chunks));
            QCOMPARE(chunks.count(), sent.size());
            for (int i = 0; i < sent.size(); ++i)
                QCOMPARE(chunks.at(i).mid(RemoteWire::HeaderSize), sent.at(i).toUtf8());
        }
        // Stopped by hand (as the tests above drive it), queued updates wait.
        object.setTicking(false);
        object.onUpdateQueue(QByteArray("D:1"), QStringLiteral("D"));
        QVERIFY(!object.timerRunning());
        // Switching ticking on has to start the timer for what already waits. No further update is
        // queued that could do it instead.
        object.setTicking(true);
        QVERIFY(object.timerRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!object.timerRunning(), 30000);
        object.onImageReady(QStringLiteral("end"), QByteArray("x"));
        QVERIFY(chunksBefore(app, "image/end", &chunks));
        QCOMPARE(chunks.count(), 1);
        QCOMPARE(chunks.at(0).mid(RemoteWire::HeaderSize), QByteArray("D:1"));
    }

    void showRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("expected");
        // The shape picks the slider: 4 x 1 is wider than high and expected as hslider, while 1 x
        // 4 and the square 2 x 2 are expected as vslider.
        QTest::newRow("fader 1 x 4") << int(TouchControlFader) << QSize(1, 4) << false << 0.5f
                                     << R"({"type":"vslider","value":0.5,"gridWidth":1,"gridHeight":4})";
        QTest::newRow("fader 4 x 1") << int(TouchControlFader) << QSize(4, 1) << false << 0.0f
                                     << R"({"type":"hslider","value":0,"gridWidth":4,"gridHeight":1})";
        QTest::newRow("fader 2 x 2") << int(TouchControlFader) << QSize(2, 2) << false << 0.0f
                                     << R"({"type":"vslider","value":0,"gridWidth":2,"gridHeight":2})";
        QTest::newRow("momentary button on")
            << int(TouchControlButton) << QSize(1, 1) << true << 1.0f
            << R"({"type":"button","mode":"momentary","state":"on","gridWidth":1,"gridHeight":1})";
        QTest::newRow("toggle button off")
            << int(TouchControlButton) << QSize(2, 1) << false << 0.0f
            << R"({"type":"button","mode":"toggle","state":"off","gridWidth":2,"gridHeight":1})";
        // A value that is not a number never reaches the control; the app
        // reads a number still.
        QTest::newRow("fader NaN") << int(TouchControlFader) << QSize(1, 4) << false
                                   << std::numeric_limits<float>::quiet_NaN()
                                   << R"({"type":"vslider","value":0,"gridWidth":1,"gridHeight":4})";
        QTest::newRow("dial -inf") << int(TouchControlDial) << QSize(2, 2) << false
                                   << -std::numeric_limits<float>::infinity()
                                   << R"({"type":"rdial","value":0,"gridWidth":2,"gridHeight":2})";
        // The grid and the colour wheel are expected without gridWidth and gridHeight, although a
        // size of 4 x 4 is set. 16777215 is 0xffffff, the white a wheel reports before a colour is
        // chosen.
        QTest::newRow("XY grid without size") << int(TouchControlXYGrid) << QSize(4, 4) << false << 0.0f
                                              << R"({"type":"ptgrid","pan":0,"tilt":0})";
        QTest::newRow("colour wheel") << int(TouchControlColorWheel) << QSize(4, 4) << false << 0.0f
                                      << R"({"type":"cwheel","colour":16777215})";
        QTest::newRow("label") << int(TouchControlLabel) << QSize(3, 1) << false << 0.0f
                               << R"({"type":"static","gridWidth":3,"gridHeight":1})";
        // Two ways of being unknown: -1 is written with the type "undefined", while 9 gets no type
        // at all. Both still carry the id, position and label that showRows() adds to each row.
        QTest::newRow("kind -1") << -1 << QSize(1, 1) << false << 0.0f << R"({"type":"undefined"})";
        QTest::newRow("code 9") << 9 << QSize(1, 1) << false << 0.0f << R"({})";
    }
    void showRows()
    {
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(bool, flash);
        QFETCH(float, value);
        QFETCH(QString, expected);
        STouchControlProperties p;
        p.type = kind;
        p.name = QStringLiteral("C");
        p.gridSize = size;
        p.gridPos = QPoint(2, 3);
        p.flashMode = flash;
        p.value = value;
        // Every row starts as a button and gets its real kind through setProperties(), so the show
        // has to go by the properties and not by the kind given to the constructor.
        auto *control = new CZentrovaTouchControl(TouchControlButton, m_page.get());
        control->setProperties(p);
        m_page->addControl(control);

        // The rows hold what differs from kind to kind; the keys that every control has are added
        // here, the id because it is known only now.
        QJsonObject wanted = QJsonDocument::fromJson(expected.toUtf8()).object();
        wanted.insert(QStringLiteral("uuid"), control->uuid());
        wanted.insert(QStringLiteral("gridPosX"), 2);
        wanted.insert(QStringLiteral("gridPosY"), 3);
        wanted.insert(QStringLiteral("label"), QStringLiteral("C"));

        QSignalSpy shows(m_remote.get(), &QZentrovaRemoteManager::showReady);
        m_remote->onRequestShow();
        QCOMPARE(shows.count(), 1);
        const QJsonObject show = showObject(shows.at(0).at(0).toByteArray());
        // No name source is set in this test, so the project name falls back to "Untitled".
        QCOMPARE(show.value("projectName").toString(), QStringLiteral("Untitled"));
        const QJsonObject page = show.value("pages").toArray().at(0).toObject();
        QCOMPARE(page.value("label").toString(), QStringLiteral("Stage"));
        // Whole objects are compared, so a key too many fails as surely as a missing one. The
        // order of keys does not count here; showTextIsWriterLayout() covers that.
        QCOMPARE(page.value("controls").toArray().at(0).toObject(), wanted);
    }

    void showNamesProjectAndFixtures()
    {
        m_remote->setNameSource([] { return QStringLiteral("Club"); });
        m_remote->setFixtureSource([] { return QList<SRemoteFixture>{{QStringLiteral("Spot"), 2, 17}}; });
        auto *control = new CZentrovaTouchControl(TouchControlButton, m_page.get());
        // Red, green and blue are packed from the high byte down: 0x12, 0x34 and 0x56 must come
        // out as the number 0x123456, which is 1193046.
        control->setControlColor(QColor(0x12, 0x34, 0x56));
        m_page->addControl(control);
        QSignalSpy shows(m_remote.get(), &QZentrovaRemoteManager::showReady);
        // This call must send the show by itself, without onRequestShow(); it is the path for
        // controls that changed while an app is there.
        m_remote->onReinitRemoteControls();
        const QJsonObject show = showObject(shows.at(0).at(0).toByteArray());
        QCOMPARE(show.value("projectName").toString(), QStringLiteral("Club"));
        const QJsonObject spot{{"label", "Spot"}, {"patch", QJsonObject{{"universe", 2}, {"channel", 17}}}};
        QCOMPARE(show.value("fixtures").toArray(), QJsonArray{spot});
        const QJsonObject c = show.value("pages").toArray().at(0).toObject().value("controls").toArray().at(0).toObject();
        QCOMPARE(c.value("accentColour").toInt(), 0x123456);
    }

    // The description is written as text: the JSON writer's own layout,
    // whatever the names hold.
    void showTextIsWriterLayout()
    {
        // The names hold what a JSON string has to escape or may trip over: quotes, a backslash, a
        // tab, a newline, the control character 1 and letters beyond ASCII.
        m_remote->setNameSource([] { return QStringLiteral("Club \"Nord\"\\1"); });
        m_remote->setFixtureSource([] { return QList<SRemoteFixture>{{QStringLiteral("Spot\tA"), 1, 1}}; });
        CZentrovaTouchPage second(QStringLiteral("Zw\u00f6lf\n\x01"));
        m_remote->setPageSource([this, &second] { return QList<CTouchPage *>{m_page.get(), &second}; });
        // The known kinds, plus -1 and 9, which take the two unknown-kind paths seen in
        // showRows_data(), so the layout is checked for sparse objects too.
        const int kinds[] = {TouchControlLabel, TouchControlButton, TouchControlFader, TouchControlDial,
                             TouchControlIncrementalWheel, TouchControlXYGrid, TouchControlColorWheel, -1, 9};
        for (int kind : kinds) {
            auto *control = new CZentrovaTouchControl(TouchControlButton, m_page.get(), QStringLiteral("\u263a"));
            STouchControlProperties p = control->properties();
            p.type = kind;
            // Awkward numbers on purpose: 0.3f widened to double is not 0.3 but slightly more, and
            // 1e-7 below is small enough to invite an exponent. Both must be written digit for
            // digit as Qt's writer does.
            p.value = 0.3f;
            p.panTilt = QPointF(0.125, 1e-7);
            p.imageId = QStringLiteral("img");
            m_page->addControl(control);
            control->setProperties(p);
        }
        QSignalSpy shows(m_remote.get(), &QZentrovaRemoteManager::showReady);
        m_remote->onRequestShow();
        const QByteArray json = shows.at(0).at(0).toByteArray();
        // Parsing the text and writing it again gives Qt's own rendering, so equal bytes mean
        // equal key order, indentation, escapes and numbers. Text that is not valid JSON fails
        // too, since it would parse to nothing.
        QCOMPARE(json, QJsonDocument::fromJson(json).toJson(QJsonDocument::Indented));
        QCOMPARE(showObject(json).value("projectName").toString(), QStringLiteral("Club \"Nord\"\\1"));

        // Without sources the lists are empty, and those have a layout of their own to match. It
        // also replaces the page source that refers to `second`, a local that is gone before
        // cleanup() runs.
        m_remote->setPageSource(nullptr);
        m_remote->setFixtureSource(nullptr);
        m_remote->onRequestShow();
        const QByteArray empty = shows.at(1).at(0).toByteArray();
        QCOMPARE(empty, QJsonDocument::fromJson(empty).toJson(QJsonDocument::Indented));
    }

    // No app, no JSON: neither the description nor local changes.
    void nothingBuiltWithoutApp()
    {
        // Takes back the connected state set by init(). The fader is added and moved while no app
        // is there.
        m_protocol->onSocketsConnected(false);
        auto *fader = new CZentrovaTouchControl(TouchControlFader, m_page.get());
        m_page->addControl(fader);
        QSignalSpy shows(m_remote.get(), &QZentrovaRemoteManager::showReady);
        QSignalSpy updates(m_remote.get(), &QZentrovaRemoteManager::updateReady);
        m_remote->onRequestShow();
        m_remote->onReinitRemoteControls();
        fader->setValue(0.5f);
        QCOMPARE(shows.count(), 0);
        QCOMPARE(updates.count(), 0);
        QVERIFY(m_remote->showJson().isEmpty());

        m_protocol->onSocketsConnected(true);
        // A single update proves that the earlier 0.5 was dropped and not saved up for the next
        // app. 0.75 has an exact float value, so the comparison with the JSON number needs no
        // tolerance.
        fader->setValue(0.75f);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(updates.at(0).at(1).toString(), fader->uuid());
        QCOMPARE(showObject(updates.at(0).at(0).toByteArray()),
                 update(QJsonObject{{"uuid", fader->uuid()}, {"value", 0.75}}));
    }

    // The app's move reaches the widget and the mappings, never the app again.
    void appUpdateMovesFaderWithoutEcho()
    {
        // Declared first, so the host is still installed when destroyInstance() takes down the
        // mapping manager at the end.
        ServerHost host;
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        auto *fader = new CZentrovaTouchControl(TouchControlFader, m_page.get());
        m_page->addControl(fader);
        auto *action = new RunCountAction(1);
        manager->registerAction(action);
        // Ties the fader's touch events to the counting action, so `runs` shows whether a move
        // from the app gets as far as the mappings.
        manager->addMapping(2, new CTriggerMapping(action, new CTriggerEventTouch(fader, 0.0)));

        QSignalSpy updates(m_remote.get(), &QZentrovaRemoteManager::updateReady);
        // Two listeners on one move: updateApp must reach the widget once, while updateReady, the
        // way back to the app, must stay silent. An echo would send the app its own value while
        // the user is still dragging.
        QSignalSpy widget(fader, &CTouchControl::updateApp);
        m_remote->onUpdateAppControls(update(QJsonObject{{"uuid", fader->uuid()}, {"value", 0.6}}));
        QCOMPARE(fader->value(), 0.6f);
        QCOMPARE(action->runs, 1);
        QCOMPARE(widget.count(), 1);
        QCOMPARE(updates.count(), 0);
        // A block left on the fader's signals would silence its later moves, so it is ruled out
        // after the update.
        QVERIFY(!fader->signalsBlocked());

        // An id that names no control is passed over.
        m_remote->onUpdateAppControls(update(QJsonObject{{"uuid", "nobody"}, {"value", 0.1}}));
        QCOMPARE(fader->value(), 0.6f);
        QtVexMappingManager::destroyInstance();
    }

    void appValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("before");
        QTest::addColumn<QJsonObject>("change");
        QTest::addColumn<float>("value");
        QTest::addColumn<QPointF>("panTilt");
        QTest::addColumn<float>("delta");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int wheel = TouchControlIncrementalWheel;
        // A wheel has no end stops, so its delta is the shorter way round. From 0.9 to 0.1 the
        // plain difference is -0.8, and adding a full turn gives 0.2; from 0.1 to 0.9 it is 0.8,
        // less a turn -0.2. From 0.2 to 0.5 the plain 0.3 stands.
        QTest::newRow("wheel forward over 1") << wheel << 0.9f << QJsonObject{{"value", 0.1}} << 0.1f << QPointF() << 0.2f;
        QTest::newRow("wheel back over 0") << wheel << 0.1f << QJsonObject{{"value", 0.9}} << 0.9f << QPointF() << -0.2f;
        QTest::newRow("wheel short move") << wheel << 0.2f << QJsonObject{{"value", 0.5}} << 0.5f << QPointF() << 0.3f;
        // Input from the app is forced into 0 to 1. NaN and a missing value both put the fader at
        // 0 instead of leaving it at 0.5, 1e30 becomes 1 and -3 becomes 0. Kinds other than the
        // wheel hand on a delta of 0.
        QTest::newRow("fader NaN") << int(TouchControlFader) << 0.5f << QJsonObject{{"value", nan}} << 0.0f << QPointF()
                                   << 0.0f;
        QTest::newRow("fader 1e30") << int(TouchControlFader) << 0.5f << QJsonObject{{"value", 1e30}} << 1.0f << QPointF()
                                    << 0.0f;
        QTest::newRow("dial below 0") << int(TouchControlDial) << 0.5f << QJsonObject{{"value", -3}} << 0.0f << QPointF()
                                      << 0.0f;
        QTest::newRow("fader missing value") << int(TouchControlFader) << 0.5f << QJsonObject{} << 0.0f << QPointF()
                                             << 0.0f;
        // Each axis is treated by itself: the NaN pan becomes 0 while the tilt of 1e30 is held at
        // 1, and the control's value stays 0.
        QTest::newRow("grid NaN and 1e30") << int(TouchControlXYGrid) << 0.0f
                                           << QJsonObject{{"pan", nan}, {"tilt", 1e30}} << 0.0f << QPointF(0, 1) << 0.0f;
        QTest::newRow("button on") << int(TouchControlButton) << 0.0f << QJsonObject{{"state", "on"}} << 1.0f << QPointF()
                                   << 0.0f;
        // The state is matched exactly: "ON" is not "on", so a button that was lit goes out.
        QTest::newRow("button other text") << int(TouchControlButton) << 1.0f << QJsonObject{{"state", "ON"}} << 0.0f
                                           << QPointF() << 0.0f;
    }
    void appValues()
    {
        QFETCH(int, kind);
        QFETCH(float, before);
        QFETCH(QJsonObject, change);
        QFETCH(float, value);
        QFETCH(QPointF, panTilt);
        QFETCH(float, delta);
        auto *control = new DeltaControl(kind, m_page.get());
        m_page->addControl(control);
        // Setting the starting value must not cause an event; the list is expected to hold just
        // the one from the app's update.
        control->setValue(before);
        change.insert(QStringLiteral("uuid"), control->uuid());
        m_remote->onUpdateAppControls(update(change));
        QCOMPARE(control->value(), value);
        QCOMPARE(control->panTilt(), panTilt);
        QCOMPARE(control->deltas.size(), 1);
        // The wheel's deltas come from float subtraction, so 0.1 - 0.9 + 1 only comes near 0.2,
        // and the check needs a tolerance.
        QVERIFY(std::fabs(control->deltas.at(0) - delta) < 1e-5f);
    }

    void appColourKeepsLow24Bits()
    {
        auto *wheel = new DeltaControl(TouchControlColorWheel, m_page.get());
        m_page->addControl(wheel);
        // 0x7f00ff00 carries 0x7f in the top byte. Keeping the low 24 bits leaves 0x00ff00, pure
        // green.
        m_remote->onUpdateAppControls(update(QJsonObject{{"uuid", wheel->uuid()}, {"colour", int(0x7f00ff00)}}));
        QCOMPARE(wheel->colorValue(), QColor(0, 255, 0));
    }

    void images_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("preset");
        QTest::addColumn<QColor>("iconColour");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QColor>("pixel");
        // Without a file the icon colour alone makes the picture: red gives a red image, while the
        // next row, with neither file nor colour, gives none.
        QTest::newRow("red 1 x 1") << QString() << false << QColor(Qt::red) << true << QColor(Qt::red);
        QTest::newRow("no icon") << QString() << false << QColor() << false << QColor();
        // The drawing is black, but the expected pixel is the control colour 0x102030: an SVG is
        // coloured to suit the control. The PNG below keeps its own blue.
        QTest::newRow("svg without suffix") << QStringLiteral("square") << false << QColor() << true << QColor(0x10, 0x20, 0x30);
        QTest::newRow("png as it is") << QStringLiteral("dot.png") << false << QColor() << true << QColor(Qt::blue);
        // images() writes PNG data into this .gif file, so it could be decoded; the row shows that
        // the name decides, not the content.
        QTest::newRow("gif") << QStringLiteral("dot.gif") << false << QColor() << false << QColor();
        QTest::newRow("preset in the library") << QStringLiteral("Tessary/icons/dot.png") << true << QColor() << true
                                               << QColor(Qt::blue);
        // This path leads to the dot.png that images() does create beside the library folder. It
        // is turned down for leaving the library, not because the file is absent.
        QTest::newRow("preset climbing out") << QStringLiteral("Tessary/../dot.png") << true << QColor() << false << QColor();
        QTest::newRow("missing png") << QStringLiteral("gone.png") << false << QColor() << false << QColor();
    }
    void images()
    {
        QFETCH(QString, file);
        QFETCH(bool, preset);
        QFETCH(QColor, iconColour);
        QFETCH(bool, served);
        QFETCH(QColor, pixel);
        QTemporaryDir dir;
        QFile svg(dir.filePath("square"));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                  "<rect width='10' height='10' fill='black'/></svg>");
        svg.close();
        QImage blue(2, 2, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(dir.filePath("dot.png")));
        QVERIFY(blue.save(dir.filePath("dot.gif"), "PNG"));
        QVERIFY(QDir(dir.path()).mkpath("Tessary/icons"));
        QVERIFY(blue.save(dir.filePath("Tessary/icons/dot.png")));
        // The library path is global to the process. The guard below puts it back on each way out,
        // including a failed check, so later tests do not look into a deleted folder.
        setProfileLibraryPathOverride(dir.filePath("Tessary"));
        const auto restoreLibrary = qScopeGuard([] { setProfileLibraryPathOverride(QString()); });

        auto *control = new CZentrovaTouchControl(TouchControlButton, m_page.get());
        m_page->addControl(control);
        control->setControlColor(QColor(0x10, 0x20, 0x30));
        // With no file the path is set to "x" and cleared again; the check below expects the
        // control to have an image id even then.
        if (preset)
            control->setIconPath(file, true);
        else if (!file.isEmpty())
            control->setIconPath(dir.filePath(file), false);
        else
            control->setIconPath(QStringLiteral("x"), false), control->setIconPath(QString(), false);
        control->setIconColor(iconColour);
        QVERIFY(!control->imageId().isEmpty());

        QSignalSpy images(m_remote.get(), &QZentrovaRemoteManager::imageReady);
        // An unknown id gets no reply at all, not an empty one. As the spy is still at 0
        // afterwards, the count after the real request belongs to that request alone.
        m_remote->onRequestImage(QStringLiteral("no-such-image-id"));
        QCOMPARE(images.count(), 0);
        m_remote->onRequestImage(control->imageId());
        QCOMPARE(images.count(), served ? 1 : 0);
        if (!served)
            return;
        QCOMPARE(images.at(0).at(0).toString(), control->imageId());
        const QImage image = QImage::fromData(images.at(0).at(1).toByteArray(), "PNG");
        QVERIFY(!image.isNull());
        // The middle pixel is taken and compared by rgb(), which holds for images of different
        // sizes and pixel formats.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), pixel.rgb());
        // The drawing is 10 x 10 but has to arrive as 100 x 100, so an SVG is rendered at a size
        // of its own and not at the one it states.
        if (file == QLatin1String("square"))
            QCOMPARE(image.size(), QSize(100, 100));
    }

    // Discovery, show and image over loopback, beside any running controller.
    void loopbackSession()
    {
        const quint16 tcpPort = startOnLoopback();
        QVERIFY(tcpPort);
        // The discovery port was asked for as 0, which leaves the choice to the system, so the
        // real number can be read only after the start.
        const quint16 udpPort = m_protocol->boundDiscoveryPort();
        CTouchControl *lamp = addRedLamp();

        // A datagram from an own address, a short one and an old protocol
        // go unanswered and do not hold back the request behind them.
        QUdpSocket own;
        QVERIFY(own.bind(QHostAddress("127.0.0.9"), 0));
        own.writeDatagram(discoveryRequest(18), QHostAddress::LocalHost, udpPort);
        QUdpSocket app;
        QVERIFY(app.bind(QHostAddress(QHostAddress::LocalHost), 0));
        app.writeDatagram(QByteArray(13, 'x'), QHostAddress::LocalHost, udpPort);
        app.writeDatagram(discoveryRequest(17), QHostAddress::LocalHost, udpPort);
        app.writeDatagram(discoveryRequest(18), QHostAddress::LocalHost, udpPort);
        QTRY_VERIFY(app.hasPendingDatagrams());
        QByteArray reply(int(app.pendingDatagramSize()), '\0');
        app.readDatagram(reply.data(), reply.size());
        // Just one of the datagrams may be answered, the last one from `app`. Its reply has a
        // fixed size of 58 bytes with the name in a field of ten: "Rig" is followed by seven zero
        // bytes.
        QCOMPARE(reply.size(), 58);
        QCOMPARE(reply.mid(8, 2), QByteArray("\xc9\x00", 2));
        QCOMPARE(reply.mid(10, 10), QByteArray("Rig\0\0\0\0\0\0\0", 10));
        // The TCP port closes the reply, low byte first: 0x7f 0x09 reads as 0x097f, which is 2431.
        QCOMPARE(quint8(reply.at(56)) | (quint8(reply.at(57)) << 8), int(tcpPort));
        // The short datagram and protocol 17 were sent ahead of the good one, so any reply to them
        // would turn up now.
        QVERIFY(!app.waitForReadyRead(200));
        // Asked again now that the server is known to answer, so silence can no longer mean that
        // it was not ready.
        own.writeDatagram(discoveryRequest(18), QHostAddress::LocalHost, udpPort);
        QVERIFY(!own.waitForReadyRead(200));

        // 127.0.0.2 never discovered the controller.
        QTcpSocket stranger;
        QVERIFY(connectFrom(stranger, QHostAddress("127.0.0.2"), tcpPort));
        QVERIFY(closedByServer(stranger));
        QVERIFY(!m_protocol->isConnected());

        QTcpSocket client;
        QVERIFY(connectFrom(client, QHostAddress::LocalHost, tcpPort));
        QTRY_VERIFY(m_protocol->isConnected());
        // Refused input costs the request, not the connection.
        client.write(QByteArray("Wrongtag") + requestHeader("show.json").mid(8, 2) + QByteArray(38, '\0'));
        client.write(requestHeader("x.json"));
        // The refusal drops whatever shares the buffer with it, so a show
        // request that arrived with it is asked again.
        QByteArray resource, data;
        bool served = false;
        // Repeated requests also cover the case where the refusal above takes the first of them
        // with it. The loop ends at the first show that arrives.
        for (int attempt = 0; attempt < 20 && !served; ++attempt) {
            client.write(requestHeader("show.json"));
            served = readResource(client, &resource, &data, 250);
        }
        QVERIFY(served);
        QCOMPARE(resource, QByteArray("show.json"));
        const QJsonObject show = showObject(data);
        QCOMPARE(show.value("pages").toArray().at(0).toObject().value("controls").toArray().at(0).toObject().value("label"),
                 QJsonValue("Lamp"));

        client.write(requestHeader("image/" + lamp->imageId().toUtf8()));
        QVERIFY(readResource(client, &resource, &data));
        QCOMPARE(resource, "image/" + lamp->imageId().toUtf8());
        QCOMPARE(QImage::fromData(data, "PNG").pixelColor(0, 0), QColor(Qt::red));

        // An app change comes back as the controller's state, once per tick.
        client.write(requestHeader("update.json") + R"({"controls":[{"uuid":")" + lamp->uuid().toUtf8()
                     + R"(","state":"on"}]})");
        QTRY_COMPARE(lamp->value(), 1.0f);
        // A local change right after the app's. The next resource read must be "off", so the app's
        // own "on" was not sent back to it.
        lamp->setBoolValue(false);
        QVERIFY(readResource(client, &resource, &data));
        QCOMPARE(resource, QByteArray("update.json"));
        QCOMPARE(showObject(data), update(QJsonObject{{"uuid", lamp->uuid()}, {"state", "off"}}));

        // Eight connections per app at most.
        std::vector<std::unique_ptr<QTcpSocket>> more;
        // `client` is the first connection, so seven more make the eight that are allowed.
        for (int i = 0; i < 7; ++i) {
            more.push_back(std::make_unique<QTcpSocket>());
            QVERIFY(connectFrom(*more.back(), QHostAddress::LocalHost, tcpPort));
        }
        QTcpSocket ninth;
        QVERIFY(connectFrom(ninth, QHostAddress::LocalHost, tcpPort));
        QVERIFY(closedByServer(ninth));
        // The limit turns away the newcomer; the eighth connection has to stay open.
        QCOMPARE(more.back()->state(), QAbstractSocket::ConnectedState);

        // A disconnect in mid-request leaves the server serving the others.
        more.front()->write(requestHeader("update.json") + "{\"controls\": [");
        // flush() pushes the half-finished JSON out before abort() throws the connection away, so
        // the server is left with a body that will not be completed.
        more.front()->flush();
        more.front()->abort();
        more.clear();
        client.write(requestHeader("show.json"));
        QVERIFY(readResource(client, &resource, &data));
        QCOMPARE(resource, QByteArray("show.json"));
        client.abort();
        // With the last client gone the server must notice that no app is left, and the manager
        // stops building updates.
        QTRY_VERIFY(!m_protocol->isConnected());
    }

    // A taken discovery port is tried again later; stopping does not wait
    // for that.
    void stopEndsTheBindRetry()
    {
        QUdpSocket taken;
        // DontShareAddress keeps the port exclusive, so the server's bind is sure to fail for as
        // long as `taken` lives.
        QVERIFY(taken.bind(QHostAddress(QHostAddress::LocalHost), 0, QUdpSocket::DontShareAddress));
        QtVexRemoteProtocolManager protocol;
        protocol.setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        protocol.setDiscoveryPort(taken.localPort());
        // A minute between tries: a stop() that waited for the next one would be far over the
        // limit checked below.
        protocol.setRetryInterval(60000);
        // A message handler is a plain function pointer and its lambda cannot capture, so what it
        // needs is static. The flag is atomic because the warning may come from another thread,
        // and it is cleared here because a static keeps its value between runs.
        static std::atomic<bool> warned;
        warned = false;
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && text == QLatin1String(" CRemoteUdpThread bind error, try later"))
                warned = true;
            else
                previous(type, context, text);
        });
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        protocol.start(SRemoteConfig());
        // stop() is called only after the bind has failed, so that it meets the server waiting for
        // its next try and not still starting.
        QTRY_VERIFY(warned);
        QElapsedTimer stopping;
        stopping.start();
        protocol.stop();
        // Waiting out the minute's interval is the fault; the stop itself
        // takes milliseconds.
        qInfo("stopped in %lld ms", stopping.elapsed());
        QVERIFY(stopping.elapsed() < 30000);
        QCOMPARE(protocol.boundDiscoveryPort(), quint16(0));
    }

    // An app written from the protocol tables alone, over loopback.
    void pythonClient()
    {
        // The client needs an interpreter; where there is none the test is skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        const quint16 tcpPort = startOnLoopback();
        QVERIFY(tcpPort);
        playClientSession({QStringLiteral("python3")}, tcpPort, {});
    }

    // The same app from a veth peer in a network namespace of its own,
    // against a server started as the program starts it: its own ports,
    // interface list and own-address test. The test runs itself again under
    // `unshare -rn`, so no real network is ever reached.
    void clientFromNetworkNamespace()
    {
        // Without the variable this is the outer run: it has the copy started and passes on its
        // skip or failure. The setup further down runs in the copy, where the variable is set.
        if (!qEnvironmentVariableIsSet(kInNamespace)) {
            const zentest::NamespaceChild child = zentest::runInNetworkNamespace(
                kInNamespace, QStringLiteral("clientFromNetworkNamespace"), QStringLiteral("PASS   : TestRemoteServer::clientFromNetworkNamespace()"),
                {QStringLiteral("python3"), QStringLiteral("unshare"), QStringLiteral("ip"), QStringLiteral("nsenter")}, 120000);
            if (!child.skip.isEmpty())
                QSKIP(qPrintable(child.skip));
            QVERIFY2(child.passed, qPrintable(child.output));
            return;
        }

        // The server keeps 10.0.0.7 on one end of the pair; the other end
        // goes into a namespace held by a sleeping process, where the app
        // has 10.0.0.8 and a second address that never asks for discovery.
        QProcess holder;
        // "ready" is printed once the new namespace exists, and waiting for it keeps the interface
        // from being moved too early. unshare and exec each replace the running program, so the
        // process id stays the same and kill() ends the sleeper itself. If the test dies first,
        // the sleep runs out after 120 seconds.
        holder.start(QStringLiteral("unshare"),
                     {QStringLiteral("-n"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("echo ready; exec sleep 120")});
        QVERIFY(holder.waitForReadyRead(10000));
        const auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished(5000);
        });
        const QString pid = QString::number(holder.processId());
        // Puts nsenter in front of a command, so that it runs in the holder's network namespace
        // and sees the app's end of the pair.
        const auto inApp = [&pid](const QStringList &command) {
            return QStringList{QStringLiteral("nsenter"), QStringLiteral("-t"), pid, QStringLiteral("-n")} + command;
        };
        // The order counts. The pair must exist before rem1 can be moved, and rem1 gets its
        // addresses after the move, because an interface loses them when it changes namespace.
        const QList<QStringList> setup = {
            {"ip", "link", "set", "lo", "up"},
            {"ip", "link", "add", "rem0", "type", "veth", "peer", "name", "rem1"},
            {"ip", "addr", "add", "10.0.0.7/24", "dev", "rem0"},
            {"ip", "link", "set", "rem0", "up"},
            {"ip", "link", "set", "rem1", "netns", pid},
            inApp({"ip", "link", "set", "lo", "up"}),
            inApp({"ip", "addr", "add", "10.0.0.8/24", "dev", "rem1"}),
            inApp({"ip", "addr", "add", "10.0.0.9/24", "dev", "rem1"}),
            inApp({"ip", "link", "set", "rem1", "up"}),
        };
        // A step that fails says something about the machine and its permissions, not about the
        // server, so it skips the test and names the command.
        for (const QStringList &command : setup) {
            QProcess step;
            step.start(command.first(), command.mid(1));
            if (!step.waitForFinished(10000) || step.exitCode() != 0)
                QSKIP(qPrintable(QStringLiteral("SETUP-FAILED %1: %2")
                                     .arg(command.join(QLatin1Char(' ')),
                                          QString::fromLocal8Bit(step.readAllStandardError()).trimmed())));
        }

        // Drops the managers from init(), which were set up for loopback. The new protocol manager
        // gets no test, address or port from here: just the name in its configuration is changed.
        cleanup();
        m_protocol = std::make_unique<QtVexRemoteProtocolManager>();
        makeServedPage();
        SRemoteConfig config = m_protocol->config();
        config.name = QStringLiteral("Rig");
        m_protocol->start(config);
        // start() returns before discovery is bound, and the client is given the bound port on its
        // command line, so it must be known first.
        QTRY_VERIFY_WITH_TIMEOUT(m_protocol->boundDiscoveryPort() != 0, 5000);
        playClientSession(inApp({QStringLiteral("python3")}), config.tcpPort,
                          {QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8"), QStringLiteral("10.0.0.9")});
    }

    // The settings decide whether the server runs; switched on it answers
    // on the ports the app knows with the configured name and value,
    // switched off it holds no port. Inside a network namespace of its own,
    // where the program's real ports are the test's alone.
    void serverSwitch()
    {
        if (!qEnvironmentVariableIsSet(kInNamespace)) {
            const zentest::NamespaceChild child = zentest::runInNetworkNamespace(
                kInNamespace, QStringLiteral("serverSwitch"), QStringLiteral("PASS   : TestRemoteServer::serverSwitch()"),
                {QStringLiteral("unshare"), QStringLiteral("ip")}, 60000);
            if (!child.skip.isEmpty())
                QSKIP(qPrintable(child.skip));
            QVERIFY2(child.passed, qPrintable(child.output));
            return;
        }
        // A new network namespace starts with its loopback interface down, and each address used
        // below is on it.
        if (QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                                                     QStringLiteral("up")}) != 0)
            QSKIP("SETUP-FAILED: lo does not come up");

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Points the settings at an empty file in a temporary folder, so neither the user's
        // settings nor those of another test decide the outcome. The guard below restores the
        // default path.
        QGlobalIni::setFilePath(folder.filePath(QStringLiteral("_global.ini")));
        const auto restore = qScopeGuard([] { QGlobalIni::setFilePath(QString()); });
        // The steps show what wins. Nothing set means off. A remoteName alone means on. The
        // explicit switch overrides that: with false the server is off although the name is still
        // there, and with true it is on.
        QVERIFY(!QZentrovaRemoteManager::enabledInSettings());
        QGlobalIni().setValue(QStringLiteral("remoteName"), QStringLiteral("Stage left"));
        QVERIFY(QZentrovaRemoteManager::enabledInSettings());
        QGlobalIni().setValue(QZentrovaRemoteManager::kRemoteEnabledKey, false);
        QVERIFY(!QZentrovaRemoteManager::enabledInSettings());
        QGlobalIni().setValue(QZentrovaRemoteManager::kRemoteEnabledKey, true);
        QVERIFY(QZentrovaRemoteManager::enabledInSettings());

        cleanup();
        m_protocol = std::make_unique<QtVexRemoteProtocolManager>();
        m_protocol->setInterfaceList([] {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress::LocalHost);
            entry.setPrefixLength(8);
            return QList<QNetworkAddressEntry>{entry};
        });
        m_remote = std::make_unique<QZentrovaRemoteManager>(m_protocol.get());
        // Binds both ports for itself and lets them go on return, as the sockets are local. True
        // means that nobody else holds either of them at that moment.
        const auto portsFree = [] {
            QUdpSocket udp;
            QTcpServer tcp;
            return udp.bind(QHostAddress::Any, RemoteWire::DiscoveryPort, QUdpSocket::DontShareAddress)
                   && tcp.listen(QHostAddress::LocalHost, RemoteWire::TcpPort);
        };
        // Building the two managers must not open a port by itself; the short wait gives anything
        // that would do so time to show.
        QTest::qWait(100);
        QVERIFY(portsFree());

        m_remote->setServerEnabled(true);
        QTRY_COMPARE(m_protocol->boundDiscoveryPort(), RemoteWire::DiscoveryPort);
        QUdpSocket app;
        QVERIFY(app.bind(QHostAddress("127.0.0.2"), 0));
        app.writeDatagram(discoveryRequest(18), QHostAddress::LocalHost, RemoteWire::DiscoveryPort);
        QVERIFY(app.waitForReadyRead(5000));
        QByteArray reply(int(app.pendingDatagramSize()), '\0');
        app.readDatagram(reply.data(), reply.size());
        QCOMPARE(reply.size(), RemoteWire::DiscoveryReplySize);
        // "Stage left" is exactly ten characters, so it fills the name field to the last byte with
        // no zero behind it.
        QCOMPARE(reply.mid(10, 10), QByteArray("Stage left"));
        // The value apps have always read there.
        QCOMPARE(reply.mid(30, 2), QByteArray("\x12\x00", 2));
        // Low byte first again: 0x7f and 0x09 make 2431.
        QCOMPARE(reply.mid(56, 2), QByteArray("\x7f\x09", 2));
        QTcpSocket client;
        QVERIFY(connectFrom(client, QHostAddress("127.0.0.2"), RemoteWire::TcpPort));
        client.write(requestHeader("show.json"));
        QByteArray resource, data;
        QVERIFY(readResource(client, &resource, &data));

        m_remote->setServerEnabled(false);
        // Compared at once, without a retry: when setServerEnabled(false) returns, discovery must
        // already be down. The open client must be cut off as well, and both ports must be free to
        // bind.
        QCOMPARE(m_protocol->boundDiscoveryPort(), quint16(0));
        QVERIFY(closedByServer(client));
        QVERIFY(portsFree());
    }

private:
    // Both managers on free ports of 127.0.0.1, with 127.0.0.9 standing for
    // an own address; the TCP port, or 0 when discovery did not bind.
    quint16 startOnLoopback()
    {
        // init() has already built a set of managers; they go before the ports and the page are
        // set up anew.
        cleanup();
        const quint16 tcpPort = freeTcpPort();
        m_protocol = std::make_unique<QtVexRemoteProtocolManager>();
        m_protocol->setDiscoveryPort(0);
        m_protocol->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        m_protocol->setOwnAddressTest([](const QHostAddress &a) { return a == QHostAddress("127.0.0.9"); });
        // Gives the server loopback as its one network, so the outcome does not depend on the
        // machine's real interfaces.
        m_protocol->setInterfaceList([] {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress::LocalHost);
            entry.setPrefixLength(8);
            return QList<QNetworkAddressEntry>{entry};
        });
        makeServedPage();
        SRemoteConfig config = m_protocol->config();
        config.name = QStringLiteral("Rig");
        config.tcpPort = tcpPort;
        m_protocol->start(config);
        QElapsedTimer bound;
        bound.start();
        // The bound port turns from 0 to its real value once discovery is up. qWait() keeps the
        // event loop running meanwhile, and after five seconds the loop gives up and 0 is
        // returned.
        while (m_protocol->boundDiscoveryPort() == 0 && bound.elapsed() < 5000)
            QTest::qWait(10);
        return m_protocol->boundDiscoveryPort() ? tcpPort : 0;
    }

    // Needs a new m_protocol in place and the old remote manager gone: the manager made here is
    // built on that protocol, and its source keeps a bare pointer to the new page.
    void makeServedPage()
    {
        m_page = std::make_unique<CZentrovaTouchPage>(QStringLiteral("Stage"));
        m_remote = std::make_unique<QZentrovaRemoteManager>(m_protocol.get());
        CTouchPage *page = m_page.get();
        m_remote->setPageSource([page] { return QList<CTouchPage *>{page}; });
    }

    // Runs the app (the command that starts python3, then the script) against
    // the server on the page of 300 controls and checks every step it
    // reports; `addresses` name the server, the app and an undiscovered
    // source when the app is not on 127.0.0.1.
    void playClientSession(const QStringList &python, quint16 tcpPort, const QStringList &addresses)
    {
        // The fader and the lamp with the 298 controls below make the 300 that the client has to
        // count in show.json.
        auto *fader = new CZentrovaTouchControl(TouchControlFader, m_page.get(), QStringLiteral("Dimmer"));
        m_page->addControl(fader);
        CTouchControl *lamp = addRedLamp();
        for (int i = 0; i < 298; ++i)
            m_page->addControl(new CZentrovaTouchControl(i % 8, m_page.get(), QStringLiteral("Control %1").arg(i)));

        // The server's threads log why they refuse a request or a connection.
        // A thread may log the moment the handler is in: the handler is put
        // in, and the one it hands on to kept, under the mutex it takes first.
        static QMutex loggedMutex;
        // Static because the handler is a plain function pointer and cannot capture. The list is
        // cleared under the mutex, since this function runs more than once in the same process.
        static QStringList logged;
        static QtMessageHandler previous = nullptr;
        {
            QMutexLocker locker(&loggedMutex);
            logged.clear();
            previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                QMutexLocker locker(&loggedMutex);
                if (type == QtDebugMsg)
                    logged.append(text);
                // The next handler is copied under the lock and called after it is released. Its
                // output then does not hold up other threads, and a message logged from within it
                // does not lock a mutex that this thread already holds.
                const QtMessageHandler next = previous;
                locker.unlock();
                next(type, context, text);
            });
        }
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });

        QProcess client;
        QMap<QString, QJsonObject> checks;
        QStringList asks;
        QByteArray pending;
        // Output arrives in pieces of any size, so `pending` keeps an unfinished line until its
        // newline comes. Each line is one JSON object: an "ask" wants something done here, any
        // other is the result of a check, stored by name.
        connect(&client, &QProcess::readyReadStandardOutput, this, [&] {
            pending += client.readAllStandardOutput();
            int end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
                pending.remove(0, end + 1);
                const QString ask = line.value("ask").toString();
                if (ask == QLatin1String("fader applied"))
                    asks.append(QString::number(double(fader->value())));
                else if (ask == QLatin1String("move fader"))
                    fader->setValue(0.2f);
                // The newline goes back after the fader has been read or moved, so a client that
                // waits for it knows that the step is done. Checks get no answer.
                if (!ask.isEmpty())
                    client.write("\n");
                else
                    checks.insert(line.value("check").toString(), line);
            }
        });
        // A local event loop instead of a blocking wait: the asks, the fader and the show are
        // handled on this thread, and the client would get no answers if it stood still. The loop
        // ends with the client or after a minute.
        QEventLoop loop;
        connect(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        client.start(python.first(),
                     python.mid(1)
                         + QStringList{QStringLiteral(ZEN_TEST_DATA "/../remote_client.py"),
                                       QString::number(m_protocol->boundDiscoveryPort()), QString::number(tcpPort),
                                       lamp->imageId(), fader->uuid()}
                         + addresses);
        loop.exec();
        // Still running means that the minute ran out. The process is killed and waited for before
        // the failure returns, so that none is left behind.
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
            QFAIL("the client did not finish in time");
        }
        QVERIFY2(client.exitCode() == 0, client.readAllStandardError().constData());
        // A check that the client never reported is an error here. Without this list a client that
        // left out a step would pass.
        const QStringList expected{"protocol 17 unanswered", "13 bytes unanswered", "discovery reply",
                                   "undiscovered app closed", "show.json", "red png", "no echo",
                                   "controller change", "truncated header then silence", "wrong tag",
                                   "unknown resource", "2 MiB body", "garbage after a document",
                                   "ninth connection closed"};
        for (const QString &name : expected) {
            QVERIFY2(checks.contains(name), qPrintable(name));
            QVERIFY2(checks.value(name).value("ok").toBool(),
                     qPrintable(name + QLatin1Char(' ') + QJsonDocument(checks.value(name)).toJson(QJsonDocument::Compact)));
        }
        QCOMPARE(checks.value("show.json").value("controls").toInt(), 300);
        // Asked once, and before the local move to 0.2: the fader then stood at the 0.75 sent by
        // the app. The value is exact in binary, so its text is exact too.
        QCOMPARE(asks, QStringList{"0.75"});

        // The list runs server, app, undiscovered source; an empty one falls back to the loopback
        // addresses.
        const QString app = addresses.value(1, QStringLiteral("127.0.0.1"));
        const QString stranger = addresses.value(2, QStringLiteral("127.0.0.2"));
        // The server is still running and its threads may log, so the list is read under the lock.
        // Two refusals are expected: the source that was never discovered, and the app's own
        // address for its ninth connection.
        QMutexLocker locker(&loggedMutex);
        for (const QString &reason :
             {QStringLiteral("Request with a foreign tag"), QStringLiteral("Request for an unknown resource"),
              QStringLiteral("Invalid Update Message"), QStringLiteral("Remote connection refused from ") + stranger,
              QStringLiteral("Remote connection refused from ") + app})
            QVERIFY2(logged.contains(reason), qPrintable(reason + QLatin1String(" not in: ") + logged.join(" | ")));
    }

    // A button whose image is a red 1 x 1 picture.
    CTouchControl *addRedLamp()
    {
        auto *lamp = new CZentrovaTouchControl(TouchControlButton, m_page.get(), QStringLiteral("Lamp"));
        m_page->addControl(lamp);
        // Setting a path and clearing it leaves no file but an image id, as images() checks. The
        // icon colour then supplies the picture.
        lamp->setIconPath(QStringLiteral("x"), false);
        lamp->setIconPath(QString(), false);
        lamp->setIconColor(Qt::red);
        return lamp;
    }

    // cleanup() decides the order in which these go: remote, page, protocol. Destruction by
    // declaration order would take the page first, while the remote manager's source still points
    // at it, so call cleanup() before replacing them.
    std::unique_ptr<QtVexRemoteProtocolManager> m_protocol;
    std::unique_ptr<QZentrovaRemoteManager> m_remote;
    std::unique_ptr<CZentrovaTouchPage> m_page;
};

// The classes with Q_OBJECT are defined in this source file and not in a header, so the code moc
// generates for them is included after them.
ZEN_TEST_MAIN(TestRemoteServer)

#include "tst_RemoteServer.moc"

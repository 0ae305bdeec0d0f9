// The UDP end point: properties and their signals, rebinding, switches,
// methods, timed bundles (clock injected), real peers from liblo on
// loopback, hostile datagrams, and addresses inside a private network
// namespace of the test's own.
#include "QOscInterface.h"
#include "NetworkNamespaceChild.h"
#include "QOscMessage.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

namespace {

constexpr qint64 kNow = 1700000000000LL; // a fixed moment for the injected clock

// Stands in for a method's target object. The tests pass its slot to addMethod by the name
// "onMessage", so the slot and those strings have to change together. The object name goes in
// front of the address to tell several recorders apart; a recorder without a name logs ":/a" for a
// message to /a.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public slots:
    void onMessage(const QOscMessage &m) { calls << objectName() + ":" + m.address(); }
};

// The most messages read while the GUI thread handled a single event.
class PassCounter : public QObject
{
    Q_OBJECT
public:
    int current = 0;
    int most = 0;
    // Installed on the application object, the filter runs before an event reaches its receiver,
    // so the count restarts ahead of whatever that event sets off. Three messages read within one
    // event leave current and most at 3; the next event puts current back to 0 while most stays.
    // Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *, QEvent *) override
    {
        current = 0;
        return false;
    }
public slots:
    void count() { most = qMax(most, ++current); }
};

// Every property signal in the order it came, with its argument.
QStringList *recordSignals(QOscInterface &osc, QObject *context)
{
    // The log belongs to context: it is deleted when context is destroyed, so the returned pointer
    // must not be used after that. The callers declare context after the interface, so it goes
    // first and its connections end with it.
    auto *log = new QStringList;
    QObject::connect(context, &QObject::destroyed, [log] { delete log; });
    QObject::connect(&osc, &QOscInterface::remoteAddrChanged, context, [log](const QString &a) { *log << "remoteAddr " + a; });
    QObject::connect(&osc, &QOscInterface::remotePortChanged, context, [log](quint16 p) { *log << "remotePort " + QString::number(p); });
    QObject::connect(&osc, &QOscInterface::localAddrChanged, context, [log](const QString &a) { *log << "localAddr " + a; });
    QObject::connect(&osc, &QOscInterface::localPortChanged, context, [log](quint16 p) { *log << "localPort " + QString::number(p); });
    // Logged without a value, so switching on and then off shows up as two equal entries.
    QObject::connect(&osc, &QOscInterface::isListeningChanged, context, [log] { *log << "isListening"; });
    return log;
}

// Port 0 lets the system choose a port. The probe closes on return, which is what leaves the port
// open for the caller to bind.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress);
    return probe.localPort();
}

// Reads one figure from the process status, in kB. The field name has to include its colon,
// because exactly its length is cut off: "VmRSS:   12345 kB" leaves "12345 kB" after trimming, and
// the first word gives 12345. The result is -1 if the file can't be opened or has no such line;
// callers compare only when their first figure is above 0.
qint64 statusKb(const char *field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Memory resident at this moment. The figure can fall again once memory is freed, so it suits a
// check on what is still kept after a flood.
qint64 vmRssKb()
{
    return statusKb("VmRSS:");
}

// The highest virtual size the process has reached. It does not fall when memory is freed, so it
// still shows a huge allocation that was made and released between two readings. The 7 is the
// length of "VmPeak:".
qint64 vmPeakKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Set in the child that runs inside the namespace.
constexpr char kInNamespace[] = "ZEN_OSC_IN_NETWORK_NAMESPACE";

// Runs inside `unshare -rn`: a fresh network namespace in which a veth pair
// carries 10.0.0.7/24 and the default route, so that subnet matching and the
// limited broadcast address can be tried without reaching any real network.
int runInNamespace()
{
    // The order matters: the pair must exist before osc0 can take an address, and osc0 must be up
    // before the default route can go through it. Both ends are brought up because a veth end has
    // no carrier while its peer is down.
    const QList<QStringList> setup = {
        {"link", "set", "lo", "up"},
        {"link", "add", "osc0", "type", "veth", "peer", "name", "osc1"},
        {"addr", "add", "10.0.0.7/24", "dev", "osc0"},
        {"link", "set", "osc0", "up"},
        {"link", "set", "osc1", "up"},
        {"route", "add", "default", "dev", "osc0"},
    };
    for (const QStringList &args : setup) {
        // Each command has to finish before the next one starts, as it builds on the result. On a
        // failure the error text of ip is printed and 3 is returned, before any of the result
        // lines that the parent test looks for.
        QProcess ip;
        ip.start("ip", args);
        if (!ip.waitForFinished(10000) || ip.exitCode() != 0) {
            std::printf("SETUP-FAILED %s %s\n", qPrintable(args.join(' ')), ip.readAllStandardError().constData());
            return 3;
        }
    }

    QOscInterface osc;
    QStringList log;
    QObject::connect(&osc, &QOscInterface::localAddrChanged, [&log](const QString &a) { log << a; });
    osc.setRemoteAddr("10.0.0.255");
    std::printf("local-after-10.0.0.255 %s signals %s\n", qPrintable(osc.localAddr()), qPrintable(log.join(',')));
    osc.setRemoteAddr("127.0.0.5");
    std::printf("local-after-127.0.0.5 %s signals %s\n", qPrintable(osc.localAddr()), qPrintable(log.join(',')));
    osc.setRemoteAddr("255.255.255.255");
    std::printf("local-after-broadcast %s\n", qPrintable(osc.localAddr()));

    // The socket the interface sends from has to be allowed to broadcast;
    // a listener on the namespace's own address sees the datagram looped back.
    QUdpSocket listener;
    listener.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    osc.setRemotePort(listener.localPort());
    osc.setOutputEnabled(true);
    QSignalSpy sent(&osc, &QOscInterface::messageSent);
    osc.send(QOscMessage("/bcast") + QOscValue(1));
    bool arrived = false;
    QElapsedTimer t;
    t.start();
    // No event loop runs in this function, so the wait on the listener is done by hand, 100 ms at
    // a time and for about 5 seconds at most. Other datagrams are read and passed over, and
    // arrived stays true once it is set.
    while (!arrived && t.elapsed() < 5000) {
        listener.waitForReadyRead(100);
        while (listener.hasPendingDatagrams()) {
            // The buffer takes the size of the waiting datagram, because readDatagram discards
            // whatever does not fit.
            QByteArray d(int(listener.pendingDatagramSize()), 0);
            listener.readDatagram(d.data(), d.size());
            arrived = arrived || QOscMessage(d).address() == QLatin1String("/bcast");
        }
    }
    // The parent test passes "broadcast-sent " along as a marker and compares this line and the
    // ones above word for word, so a change of wording has to be made in privateNetworkNamespace
    // too.
    std::printf("broadcast-sent %d arrived %d\n", sent.count(), int(arrived));
    std::fflush(stdout);
    return 0;
}

} // namespace

// Datagrams reach the interface in two ways. Tests of the rules call processDatagram directly and
// can check the outcome on the next line; tests with real sockets or other programs must let the
// event loop run, hence the QTRY macros with a time limit. Time that matters to a result comes
// from an injected clock. No interface is shared between tests, so they don't depend on their
// order.
class TestQOscInterface : public QObject
{
    Q_OBJECT

private slots:
    void freshInterface()
    {
        // Nothing listens until input is switched on.
        QOscInterface osc;
        QVERIFY(!osc.isListening());
        QCOMPARE(osc.localPort(), quint16(0));
        QCOMPARE(osc.remoteAddr(), QStringLiteral("127.0.0.1"));
        QCOMPARE(osc.remotePort(), quint16(0));
        QCOMPARE(osc.localAddr(), QStringLiteral("127.0.0.1"));
        QVERIFY(!osc.inputEnabled());
        QVERIFY(!osc.outputEnabled());

        QObject context;
        QStringList *log = recordSignals(osc, &context);
        osc.setRemoteAddr("127.0.0.1");
        osc.setLocalPort(osc.localPort());
        osc.setRemotePort(0);
        // Setting a property to the value it already has emits nothing.
        QCOMPARE(*log, QStringList());

        osc.setRemotePort(7001);
        osc.setRemoteAddr("127.0.0.5");
        QCOMPARE(osc.localAddr(), QStringLiteral("127.0.0.1"));
        // For text that is not an address the signal carries the text as it was given, while the
        // getter reads back empty.
        osc.setRemoteAddr("no address");
        QCOMPARE(osc.remoteAddr(), QString());
        QCOMPARE(*log, (QStringList{"remotePort 7001", "remoteAddr 127.0.0.5", "remoteAddr no address"}));
    }

    // The port is held exactly while input is on: switching input off
    // closes it for other programs, switching it on takes it again.
    void listensOnlyWhileInputIsOn()
    {
        const quint16 port = freeUdpPort();
        // The exclusive bind succeeds only while no other socket holds the port. The probe closes
        // when the lambda returns, so asking does not itself keep the port busy.
        const auto free = [port] {
            QUdpSocket probe;
            return probe.bind(QHostAddress::Any, port, QUdpSocket::DontShareAddress);
        };
        QOscInterface osc;
        QObject context;
        QStringList *log = recordSignals(osc, &context);
        // With input off this stores and announces the number but binds nothing, as the check
        // after it shows.
        osc.setLocalPort(port);
        QVERIFY(free());
        QVERIFY(!osc.isListening());

        osc.setInputEnabled(true);
        QVERIFY(osc.isListening());
        QVERIFY(!free());
        QSignalSpy received(&osc, &QOscInterface::messageReceived);
        QUdpSocket peer;
        peer.writeDatagram((QOscMessage("/go") + QOscValue(1)).toByteArray(), QHostAddress::LocalHost, port);
        // The macro runs the event loop while it waits, which is what gives the interface the
        // chance to read its socket.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);

        osc.setInputEnabled(false);
        QVERIFY(!osc.isListening());
        QVERIFY(free());
        // The two isListening entries are input going on and then off. There is no second
        // localPort entry: closing the socket keeps the chosen number, ready for the next time
        // input is switched on.
        QCOMPARE(*log, (QStringList{"localPort " + QString::number(port), "isListening", "isListening"}));

        // Sending needs no listening port.
        osc.setOutputEnabled(true);
        QUdpSocket feedback;
        QVERIFY(feedback.bind(QHostAddress(QHostAddress::LocalHost), 0));
        osc.setRemotePort(feedback.localPort());
        osc.send(QOscMessage("/fb") + QOscValue(1));
        QTRY_VERIFY_WITH_TIMEOUT(feedback.hasPendingDatagrams(), 5000);
    }

    void rebinding()
    {
        QOscInterface osc;
        // Switched on before the log is attached, so the signals of this first bind are not in it.
        osc.setInputEnabled(true);
        QObject context;
        QStringList *log = recordSignals(osc, &context);

        const quint16 port = freeUdpPort();
        osc.setLocalPort(port);
        // Moving from one free port to another emits no isListening, since the interface listens
        // before and after the change.
        QCOMPARE(*log, QStringList{"localPort " + QString::number(port)});
        QVERIFY(osc.isListening());
        log->clear();

        QUdpSocket holder;
        // The exclusive bind on all addresses is what makes the interface's own attempt on this
        // port fail.
        QVERIFY(holder.bind(QHostAddress::Any, 0, QUdpSocket::DontShareAddress));
        const quint16 held = holder.localPort();
        osc.setLocalPort(held);
        // The order of a failed bind: the requested number is announced first, then the loss of
        // the listening state, then the port going to 0. The interface does not fall back to the
        // port it held before.
        QCOMPARE(*log, (QStringList{"localPort " + QString::number(held), "isListening", "localPort 0"}));
        QCOMPARE(osc.localPort(), quint16(0));
        QVERIFY(!osc.isListening());
        log->clear();

        // Input is still switched on after the failure, so setting a free port is enough to listen
        // again; the switch need not be toggled.
        osc.setLocalPort(port);
        QCOMPARE(*log, (QStringList{"localPort " + QString::number(port), "isListening"}));
        QVERIFY(osc.isListening());
    }

    void switchesAndSending()
    {
        QUdpSocket peer;
        QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QOscInterface osc;
        osc.setRemotePort(peer.localPort());
        QSignalSpy sent(&osc, &QOscInterface::messageSent);

        const QOscMessage m = QOscMessage("/m") + QOscValue(1);
        QOscBundle bundle;
        bundle.append(QOscMessage("/b") + QOscValue(2));

        osc.send(m);               // output off: nothing
        osc.send(bundle);          // a bundle ignores the switch
        osc.send(QOscMessage("/m")); // invalid: nothing even when on
        // The one count is the bundle, so messageSent is emitted for bundles as well as for
        // messages.
        QCOMPARE(sent.count(), 1);
        // loopback keeps the order: the first datagram is the bundle
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 5000);
        QByteArray d(int(peer.pendingDatagramSize()), 0);
        peer.readDatagram(d.data(), d.size());
        QCOMPARE(d, bundle.toByteArray());

        osc.setOutputEnabled(true);
        osc.send(QOscMessage("/m"));
        osc.send(m);
        // One more than before: the message without arguments adds nothing even with output on,
        // and m adds one.
        QCOMPARE(sent.count(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 5000);
        d.resize(int(peer.pendingDatagramSize()));
        peer.readDatagram(d.data(), d.size());
        // In groups of four bytes: "/m" with two zeros, ",i" with two zeros, then the integer 1
        // with its high byte first.
        QCOMPARE(d.toHex(), QByteArray("2f6d00002c69000000000001"));

        osc.send(QOscBundle()); // empty: not valid
        QCOMPARE(sent.count(), 2);
    }

    // The two numbers are the signals expected with input on: messageReceived and bundleReceived.
    // A message without arguments and a bundle without elements are not valid and give neither.
    void receiving_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("bundles");
        QTest::newRow("/x ,f") << QByteArray::fromHex("2f7800002c6600003f000000") << 1 << 0;
        QTest::newRow("/x , alone") << QByteArray::fromHex("2f7800002c000000") << 0 << 0;
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("other first byte") << QByteArray("x/abc") << 0 << 0;
        // The inner brackets give /y its argument first; adding the two finished messages then
        // makes a bundle.
        QTest::newRow("bundle") << (QOscMessage("/x") + QOscValue(1) + (QOscMessage("/y") + QOscValue(2))).toByteArray() << 0 << 1;
        QTest::newRow("empty bundle") << QByteArray::fromHex("2362756e646c65000000000000000001") << 0 << 0;
    }

    void receiving()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(int, messages);
        QFETCH(int, bundles);
        QOscInterface osc;
        QSignalSpy msg(&osc, &QOscInterface::messageReceived);
        QSignalSpy bun(&osc, &QOscInterface::bundleReceived);
        osc.processDatagram(datagram, QHostAddress("127.0.0.9"));
        QCOMPARE(msg.count() + bun.count(), 0); // input switch off
        osc.setInputEnabled(true);
        // The same datagram again, now with input on. The sender is written as an IPv4 address
        // mapped into IPv6, and the message has to report it in the plain form, 127.0.0.9.
        osc.processDatagram(datagram, QHostAddress("::ffff:127.0.0.9"));
        QCOMPARE(msg.count(), messages);
        QCOMPARE(bun.count(), bundles);
        if (messages)
            QCOMPARE(msg.at(0).at(0).value<QOscMessage>().sourceAddress(), QStringLiteral("127.0.0.9"));
    }

    void methods()
    {
        QOscInterface osc;
        osc.setInputEnabled(true);
        Recorder b, c, x;
        b.setObjectName("b");
        c.setObjectName("c");
        x.setObjectName("x");
        QStringList order;
        // Counts the signal apart from the methods: it comes once per message, though three
        // registered methods match and two of them point to the same slot.
        connect(&osc, &QOscInterface::messageReceived, this, [&](const QOscMessage &) { order << "signal"; });
        osc.addMethod("/a/b", &b, "onMessage");
        osc.addMethod("/a/x", &x, "noSuchSlot");
        osc.addMethod("/a/c", &c, "onMessage");
        // Registering the same pair twice is kept as two entries, so c is called twice for one
        // message.
        osc.addMethod("/a/c", &c, "onMessage");
        // Placed after the addMethod calls because the warning is due when a message matches the
        // missing slot, not when it is registered. QTest also fails the test if the announced
        // warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("noSuchSlot"));
        osc.processDatagram((QOscMessage("/a/[bcx]") + QOscValue(1)).toByteArray(), QHostAddress::LocalHost);
        // The slot receives the message with the pattern as it was sent, not the address under
        // which the method was registered.
        QCOMPARE(b.calls, QStringList{"b:/a/[bcx]"});
        QCOMPARE(c.calls, (QStringList{"c:/a/[bcx]", "c:/a/[bcx]"}));
        QCOMPARE(order, QStringList{"signal"});

        osc.removeMethods("/a/[bc]"); // compares text: removes nothing
        osc.removeMethods("/a/x");
        osc.processDatagram((QOscMessage("/a/[bc]") + QOscValue(1)).toByteArray(), QHostAddress::LocalHost);
        // Had the pattern been matched in removeMethods, b and c would be gone. Instead b goes
        // from 1 call to 2, and c, registered twice, from 2 to 4.
        QCOMPARE(b.calls.size(), 2);
        QCOMPARE(c.calls.size(), 4);
        // One call removes both entries of /a/c: the next message raises b to 3 and leaves c at 4.
        osc.removeMethods("/a/c");
        osc.processDatagram((QOscMessage("/a/*") + QOscValue(1)).toByteArray(), QHostAddress::LocalHost);
        QCOMPARE(b.calls.size(), 3);
        QCOMPARE(c.calls.size(), 4);
        osc.clearMethods();
        osc.processDatagram((QOscMessage("/a/*") + QOscValue(1)).toByteArray(), QHostAddress::LocalHost);
        QCOMPARE(b.calls.size(), 3);
    }

    // calledAtOnce counts bundles whose methods run during processDatagram. The bundle in the test
    // holds two messages, so 1 here means two calls.
    void timedBundles_data()
    {
        QTest::addColumn<qint64>("dueMs"); // relative to the injected now; 0 = immediate tag
        QTest::addColumn<bool>("withMethod");
        QTest::addColumn<int>("calledAtOnce");
        QTest::newRow("500 ms ahead") << qint64(500) << true << 0;
        // 40 days are 3,456,000,000 ms, more than a signed 32-bit number can hold (2,147,483,647).
        // The row fails if the waiting time is squeezed into an int on the way; the LL keeps the
        // product itself from overflowing.
        QTest::newRow("40 days ahead") << qint64(40LL * 24 * 3600 * 1000) << true << 0;
        QTest::newRow("immediate") << qint64(0) << true << 1;
        QTest::newRow("in the past") << qint64(-1000) << true << 1;
        QTest::newRow("ahead, no methods") << qint64(500) << false << 0;
    }

    void timedBundles()
    {
        QFETCH(qint64, dueMs);
        QFETCH(bool, withMethod);
        QFETCH(int, calledAtOnce);

        qint64 now = kNow;
        QOscInterface osc;
        // The clock reads now by reference, so assigning to now moves the interface's time. The
        // variable is declared before the interface and therefore outlives it.
        osc.setClock([&now] { return now; });
        osc.setInputEnabled(true);
        Recorder r;
        if (withMethod)
            osc.addMethod("/a", &r, "onMessage");
        QSignalSpy bundles(&osc, &QOscInterface::bundleReceived);

        QOscBundle b;
        b << (QOscMessage("/a") + QOscValue(1)) << (QOscMessage("/a") + QOscValue(2));
        // For 0 the bundle keeps the tag it was made with, which means immediate.
        if (dueMs != 0)
            b.setTimeTag(QOscValue(QDateTime::fromMSecsSinceEpoch(kNow + dueMs, Qt::UTC)));
        osc.processDatagram(b.toByteArray(), QHostAddress::LocalHost);

        // The signal comes on arrival, also for a bundle whose methods have to wait.
        QCOMPARE(bundles.count(), 1);
        QCOMPARE(r.calls.size(), calledAtOnce * 2);
        // A bundle is kept only if it lies ahead and there is a method to call; the row without
        // methods must leave the queue empty.
        const bool waits = withMethod && dueMs > 0;
        QCOMPARE(osc.waitingBundleCount(), waits ? 1 : 0);
        if (!waits)
            return;

        // Checks both sides of the due time. For the 500 ms row, nothing runs at kNow + 499, and
        // both messages run at kNow + 500, so the due moment itself counts as due.
        now = kNow + dueMs - 1;
        osc.dispatchDueBundles();
        QCOMPARE(r.calls.size(), 0);
        now = kNow + dueMs;
        osc.dispatchDueBundles();
        QCOMPARE(r.calls, (QStringList{":/a", ":/a"}));
        QCOMPARE(osc.waitingBundleCount(), 0);
    }

    void waitingBundlesAreBounded()
    {
        qint64 now = kNow;
        QOscInterface osc;
        osc.setClock([&now] { return now; });
        osc.setInputEnabled(true);
        Recorder r;
        osc.addMethod("/a", &r, "onMessage");
        QSignalSpy bundles(&osc, &QOscInterface::bundleReceived);
        QOscBundle b;
        b << (QOscMessage("/a") + QOscValue(1));
        b.setTimeTag(QOscValue(QDateTime::fromMSecsSinceEpoch(kNow + 60000, Qt::UTC)));
        const QByteArray bytes = b.toByteArray();
        // Sends five bundles more than the queue may hold, all due at the same moment a minute
        // ahead.
        for (int i = 0; i < QOscInterface::MaxWaitingBundles + 5; ++i)
            osc.processDatagram(bytes, QHostAddress::LocalHost);
        // The limit applies to the queue for the methods alone: the signal still comes for the
        // five bundles that are not kept, and those five are missing from the calls at the end.
        QCOMPARE(bundles.count(), QOscInterface::MaxWaitingBundles + 5);
        QCOMPARE(osc.waitingBundleCount(), QOscInterface::MaxWaitingBundles);
        now += 60000;
        osc.dispatchDueBundles();
        QCOMPARE(r.calls.size(), QOscInterface::MaxWaitingBundles);
    }

    void libloSendsToUs()
    {
        if (QStandardPaths::findExecutable("oscsend").isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");
        QOscInterface osc;
        osc.setInputEnabled(true);
        QSignalSpy received(&osc, &QOscInterface::messageReceived);
        QProcess oscsend;
        // No port was set, so localPort() has to return the one the system assigned when input was
        // switched on; otherwise oscsend would not reach the interface.
        oscsend.start("oscsend", {"127.0.0.1", QString::number(osc.localPort()), "/fader1", "f", "0.5"});
        QVERIFY(oscsend.waitForFinished(10000));
        QCOMPARE(oscsend.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
        const QOscMessage m = received.at(0).at(0).value<QOscMessage>();
        QCOMPARE(m.address(), QStringLiteral("/fader1"));
        QCOMPARE(m.sourceAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(m.size(), 1);
        QVERIFY(m.at(0).isFloat32());
        QCOMPARE(m.at(0).toFloat(), 0.5f);
    }

    void libloReceivesFromUs()
    {
        if (QStandardPaths::findExecutable("oscdump").isEmpty())
            QSKIP("oscdump (liblo-tools) is not installed");
        const quint16 port = freeUdpPort();
        QProcess oscdump;
        // -L makes oscdump write line by line even into a pipe. Without it the output could sit in
        // its buffer while the loop below waits for it.
        oscdump.start("oscdump", {"-L", QString::number(port)});
        QVERIFY(oscdump.waitForStarted(5000));
        QOscInterface osc;
        osc.setOutputEnabled(true);
        osc.setRemotePort(port);
        // oscdump says nothing when it is ready: repeat the feedback until a
        // line comes back, a bounded number of times.
        QByteArray out;
        // 50 attempts of up to 100 ms bound the wait to about 5 seconds.
        for (int attempt = 0; attempt < 50 && !out.contains('\n'); ++attempt) {
            osc.send(QOscMessage("/fader1") + QOscValue(0.5f));
            oscdump.waitForReadyRead(100);
            out += oscdump.readAllStandardOutput();
        }
        oscdump.kill();
        oscdump.waitForFinished(5000);
        // Repeated sending may bring several equal lines, so the first is taken. Only its end is
        // compared, which leaves out whatever oscdump prints before the address.
        const QByteArray line = out.split('\n').value(0).trimmed();
        QVERIFY2(line.endsWith("/fader1 f 0.500000"), line.constData());
    }

    // Datagrams built by an independent writer that lie about their sizes.
    void hostileDatagrams()
    {
        QOscInterface osc;
        osc.setInputEnabled(true);
        QSignalSpy received(&osc, &QOscInterface::messageReceived);
        const qint64 before = vmPeakKb();

        // The raw string hands the \x00 sequences to Python unchanged. The blob claims 0x7FFFFFF0
        // bytes and carries 4. Each nesting level adds 20 bytes (8 header, 8 time tag, 4 length)
        // to a message of 16, so 1000 levels make 20016 bytes, which still fits in one datagram.
        // /done comes last to show that reading goes on after the others.
        const QString script = QStringLiteral(R"(
import socket, struct, sys
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
def send(b): s.sendto(b, ('127.0.0.1', port))
send(b'/big\x00\x00\x00\x00,b\x00\x00' + struct.pack('>I', 0x7FFFFFF0) + b'\x01\x02\x03\x04')
inner = b'/deep\x00\x00\x00,i\x00\x00' + struct.pack('>i', 1)
for _ in range(1000):
    inner = b'#bundle\x00' + struct.pack('>Q', 1) + struct.pack('>I', len(inner)) + inner
send(inner)
send(b'/trunc\x00\x00,f\x00\x00\x3f\x80')
send(b'/done\x00\x00\x00,i\x00\x00' + struct.pack('>i', 7))
)");
        QProcess py;
        py.start("python3", {"-c", script, QString::number(osc.localPort())});
        QVERIFY(py.waitForFinished(60000));
        QCOMPARE(py.exitCode(), 0);
        // Three of the four datagrams are plain messages; the nested one is a bundle and does not
        // count here.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, 5000);

        QStringList seen;
        for (const auto &args : received)
            seen << args.at(0).value<QOscMessage>().address();
        QCOMPARE(seen, (QStringList{"/big", "/trunc", "/done"}));
        QCOMPARE(received.at(0).at(0).value<QOscMessage>().at(0).toBlob(), QByteArray::fromHex("01020304"));
        // The datagram ends after the bytes 3f 80. With the two missing ones read as zeros this is
        // 3f800000, the float 1.0.
        QCOMPARE(received.at(1).at(0).value<QOscMessage>().at(0).toFloat(), 1.0f);
        const qint64 after = vmPeakKb();
        // The limit of 50 MB lies far below the nearly 2 GB that the blob claims. The peak is
        // compared because a buffer of that size might already be freed by now.
        if (before > 0)
            QVERIFY2(after - before < 50 * 1024, qPrintable(QString("VmPeak grew by %1 kB").arg(after - before)));
    }

    // Messages with long, ever-new address patterns as fast as a peer can
    // send them: the GUI thread reads them a slice of each tick at most and
    // keeps no memory of them afterwards.
    void floodOfLongAddresses()
    {
        if (QStandardPaths::findExecutable("python3").isEmpty())
            QSKIP("python3 is not installed");
        QOscInterface osc;
        osc.setInputEnabled(true);
        Recorder r;
        osc.addMethod("/stage/go", &r, "onMessage");
        QSignalSpy received(&osc, &QOscInterface::messageReceived);
        // Every look at the budget clock costs the reader this much of its
        // budget, so that how much one pass reads does not hang on how fast
        // this machine is at the moment.
        constexpr qint64 kLookMs = 2;
        qint64 budgetNs = 0;
        osc.setBudgetClock([&budgetNs] { return budgetNs += kLookMs * 1000000; });
        // Each pass of the reader runs from one event the GUI thread is
        // given (the socket's notifier or the timer that resumes reading).
        PassCounter passes;
        // Must be in place before the flood starts: the filter resets the count for each event,
        // and the connection below counts the messages read while that event is handled.
        QCoreApplication::instance()->installEventFilter(&passes);
        connect(&osc, &QOscInterface::messageReceived, &passes, &PassCounter::count);
        const qint64 before = vmRssKb();

        // The padding adds one to four zeros, so the address is terminated even if its length is
        // already a multiple of 4. "/flood/0/" with 16000 more bytes is 16009 long and grows to
        // 16012. The 3000 datagrams come to about 48 MB, well above the growth of 20 MB allowed at
        // the end.
        const QString script = QStringLiteral(R"(
import socket, struct, sys, time
port = int(sys.argv[1])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
for i in range(3000):
    address = ("/flood/%d/" % i).encode() + b"abcdefgh" * 2000
    address += b"\0" * (4 - len(address) % 4)
    s.sendto(address + b",i\0\0" + struct.pack(">i", i), ("127.0.0.1", port))
print("flooded", flush=True)
# What the system dropped of the flood may include this; it comes again.
for _ in range(100):
    s.sendto(b"/stage/go\0\0\0,i\0\0" + struct.pack(">i", 1), ("127.0.0.1", port))
    time.sleep(0.2)
)");
        qint64 longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer beat;
        // The timer can fire only when the event loop gets its turn, so the time between two beats
        // shows how long the GUI thread was kept busy.
        connect(&beat, &QTimer::timeout, this, [&] { longestGap = qMax(longestGap, gap.restart()); });
        beat.start(5);
        QProcess py;
        py.start("python3", {"-c", script, QString::number(osc.localPort())});
        QVERIFY(py.waitForStarted(10000));
        // The script goes on sending for about 20 seconds after the flood. A failing check returns
        // from the function early, and the guard ends the process on that path too.
        const auto stop = qScopeGuard([&py] {
            py.kill();
            py.waitForFinished(5000);
        });
        QByteArray said;
        // The expression is evaluated anew at each poll, so the output is collected with += and
        // the word is found even if it arrives in pieces. The event loop runs between polls, and
        // that is when the flood is read.
        QTRY_VERIFY_WITH_TIMEOUT((said += py.readAllStandardOutput()).contains("flooded"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!r.calls.isEmpty(), 20000);
        QVERIFY(r.calls.startsWith(QStringLiteral(":/stage/go")));
        beat.stop();
        QCoreApplication::instance()->removeEventFilter(&passes);
        qInfo("%d of the messages read, at most %d in one pass, longest wait of the GUI thread %lld ms",
              int(received.count()), passes.most, longestGap);
        // The reader yields once its budget is spent, however much waits.
        QVERIFY2(passes.most > 0 && passes.most <= QOscInterface::ReadBudgetMs / kLookMs,
                 qPrintable(QString::number(passes.most)));
        // Only a GUI thread held by the reader for good waits this long; a
        // busy machine alone keeps it waiting far less.
        QVERIFY2(longestGap < 10000, qPrintable(QString::number(longestGap)));
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer's quarantine keeps freed memory on purpose.
        const qint64 after = vmRssKb();
        if (before > 0)
            QVERIFY2(after - before < 20 * 1024, qPrintable(QString("VmRSS grew by %1 kB").arg(after - before)));
#else
        Q_UNUSED(before);
#endif
    }

    void privateNetworkNamespace()
    {
        // The child process finds kInNamespace in its environment, and the entry point below then
        // calls runInNamespace instead of the tests, so it does not come back to this function.
        const zentest::NamespaceChild child = zentest::runInNetworkNamespace(
            kInNamespace, QStringLiteral("privateNetworkNamespace"), QStringLiteral("broadcast-sent "),
            {QStringLiteral("unshare"), QStringLiteral("ip")}, 60000);
        if (!child.skip.isEmpty())
            QSKIP(qPrintable(child.skip));
        const QString &out = child.output;
        QVERIFY2(child.passed, qPrintable(out));
        // The line feed in the expected text pins the end of the line: a further signal in the
        // list would make the check fail.
        QVERIFY2(out.contains("local-after-10.0.0.255 10.0.0.7 signals 10.0.0.7\n"), qPrintable(out));
        QVERIFY2(out.contains("local-after-127.0.0.5 127.0.0.1 signals 10.0.0.7,127.0.0.1\n"), qPrintable(out));
        QVERIFY2(out.contains("local-after-broadcast 127.0.0.1\n"), qPrintable(out));
        QVERIFY2(out.contains("broadcast-sent 1 arrived 1\n"), qPrintable(out));
    }
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before the test object is made: in the child no Qt test runs, and its results go
    // back as printed lines and an exit code. Both paths need the application object created
    // above.
    if (qEnvironmentVariableIsSet(kInNamespace))
        return runInNamespace();
    TestQOscInterface test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QOscInterface.moc"

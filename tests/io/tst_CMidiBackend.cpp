#include <QtTest>

#include "CMidiBackend.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "JackTestServer.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// The RtMidi back end against a real peer: JACK's dummy server with a
// sequencer that plays note 60 once a second and a dump client that prints
// what reaches it.
class TestCMidiBackend : public QObject
{
    Q_OBJECT
private:
    QProcess m_server;
    QProcess m_sequencer;
    QProcess m_dump;
    QString m_skipReason;

private slots:
    void initTestCase()
    {
        for (const char *tool : {"jackd", "jack_lsp", "jack_midiseq", "jack_midi_dump"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        const QString why = jacktest::startDummyServer(m_server);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));

        m_sequencer.start(QStringLiteral("jack_midiseq"),
                          {QStringLiteral("seq"), QStringLiteral("48000"), QStringLiteral("0"), QStringLiteral("60"),
                           QStringLiteral("24000")});
        // Line-buffered, so that the dump shows each event as it arrives.
        m_dump.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("jack_midi_dump")});
        QVERIFY(m_sequencer.waitForStarted(5000));
        QVERIFY(m_dump.waitForStarted(5000));
        QStringList ports;
        QTRY_VERIFY_WITH_TIMEOUT(jacktest::serverAnswers(&ports) && ports.contains(QStringLiteral("seq:out"))
                                     && ports.contains(QStringLiteral("midi-monitor:input")),
                                 10000);
    }

    void cleanupTestCase()
    {
        CMidiManager::deleteInstance();
        jacktest::stop(m_dump);
        jacktest::stop(m_sequencer);
        jacktest::stop(m_server);
    }

    void realPeer()
    {
        CMidiManager manager;
        manager.scan();
        QStringList names;
        for (CMidiDevice *device : manager.devices())
            names.append(device->fullName());
        QVERIFY2(names.contains(QStringLiteral("seqout")), qPrintable(names.join(QLatin1Char(','))));
        QVERIFY2(names.contains(QStringLiteral("midi-monitorinput")), qPrintable(names.join(QLatin1Char(','))));

        CMidiDevice *sequencer = manager.deviceByName(QStringLiteral("seqout"));
        QList<CMidiMessage> received;
        // Of a class of the test's own, not Qt's: a ThreadSanitizer build
        // sees a queued call's hand-off where such a class delivers it.
        struct Receiver : QObject
        {
        } receiver;
        connect(&manager, &CMidiManager::midiInReceived, &receiver,
                [&received](const CMidiMessage &m) { received.append(m); }, Qt::QueuedConnection);
        QVERIFY(sequencer->openInput());

        // Our own client's ports now exist on the server and stay out of the list.
        manager.scan();
        for (CMidiDevice *device : manager.devices())
            QVERIFY2(!device->fullName().startsWith(QLatin1String("RtMidi")), qPrintable(device->fullName()));

        auto noteOnTimes = [&received] {
            QList<double> times;
            for (const CMidiMessage &m : qAsConst(received)) {
                if (m.status() == 0x90 && m.data1() == 60 && m.data2() > 0)
                    times.append(m.data.time);
            }
            return times;
        };
        QTRY_VERIFY_WITH_TIMEOUT(noteOnTimes().size() >= 3, 8000);
        const QList<double> times = noteOnTimes();
        // One loop of 48000 frames at 48 kHz. The library stamps messages with
        // the server's clock, and a dummy server on a busy machine runs late,
        // never early by much; a loaded CI machine can make it a good deal late.
        const double period = (times.at(2) - times.at(0)) / 2;
        QVERIFY2(period > 0.8 && period < 3.0, qPrintable(QString::number(period)));
        QCOMPARE(received.first().name, QStringLiteral("seqout"));
        sequencer->closeInput();

        CMidiDevice *monitor = manager.deviceByName(QStringLiteral("midi-monitorinput"));
        QVERIFY(monitor->openOutput());
        QByteArray dump;
        const QRegularExpression programChange(QStringLiteral("^\\s*\\d+: c0 05(?! [0-9a-f]{2}\\b)"),
                                               QRegularExpression::MultilineOption);
        // The server makes the new connection in a later cycle; what is sent
        // before it is lost, and the connection can come between the two
        // messages of a pair, so pairs are sent until a whole one shows.
        auto pairShown = [&] {
            return dump.contains("91 3e 50") && programChange.match(QString::fromLatin1(dump)).hasMatch();
        };
        for (int attempt = 0; attempt < 8 && !pairShown(); ++attempt) {
            monitor->send(CMidiMessage(CMidiMessageData(QByteArray::fromHex("c005")), QString()));
            monitor->send(CMidiMessage(CMidiMessageData(QByteArray::fromHex("913e50")), QString()));
            // Whether this attempt showed a pair is read by the loop.
            (void)QTest::qWaitFor([&] {
                dump += m_dump.readAllStandardOutput();
                return pairShown();
            }, 1000);
        }
        QVERIFY2(dump.contains("91 3e 50"), dump.constData());
        QVERIFY2(programChange.match(QString::fromLatin1(dump)).hasMatch(), dump.constData());
        QVERIFY(!dump.contains("c0 05 00"));
        monitor->closeOutput();
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiBackend)
#include "tst_CMidiBackend.moc"

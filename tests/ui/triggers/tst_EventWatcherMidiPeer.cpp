#include <QtTest>

#include "../../io/JackTestServer.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "QWidgetEventWatcher.h"
#include "ZenTestMain.h"

#include <QStandardPaths>
#include <QTableWidget>

// The watcher fed by the real MIDI back end: JACK's dummy server with a
// sequencer that plays note 60 once a second.
class TestEventWatcherMidiPeer : public QObject
{
    Q_OBJECT

    QProcess m_server;
    QProcess m_sequencer;

private slots:
    void initTestCase()
    {
        for (const char *tool : {"jackd", "jack_lsp", "jack_midiseq"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        }
        // The tools are here: a server that will not answer is a failure.
        const QString why = jacktest::startDummyServer(m_server);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_sequencer.start(QStringLiteral("jack_midiseq"),
                          {QStringLiteral("seq"), QStringLiteral("48000"), QStringLiteral("0"), QStringLiteral("60"),
                           QStringLiteral("24000")});
        QVERIFY(m_sequencer.waitForStarted(5000));
        QStringList ports;
        // A busy machine can take longer than 10 s to bring the sequencer's port up.
        QTRY_VERIFY_WITH_TIMEOUT(jacktest::serverAnswers(&ports) && ports.contains(QStringLiteral("seq:out")), 30000);
    }

    void cleanupTestCase()
    {
        {
            const jacktest::HangGuard guard("closing the MIDI back end", {&m_server, &m_sequencer});
            CMidiManager::deleteInstance();
        }
        jacktest::stop(m_sequencer);
        jacktest::stop(m_server);
    }

    void noteOnFromTheSequencer()
    {
        // The back end connects from the GUI thread: to a server that
        // answers, and not for ever when it stops answering in the middle.
        QStringList ports;
        QVERIFY2(m_server.state() == QProcess::Running && jacktest::serverAnswers(&ports)
                     && ports.contains(QStringLiteral("seq:out")),
                 m_server.readAll().constData());
        CMidiManager *midi = CMidiManager::instance();
        CMidiDevice *sequencer = nullptr;
        {
            const jacktest::HangGuard guard("listing the MIDI ports", {&m_server, &m_sequencer});
            midi->scan();
            sequencer = midi->deviceByName(QStringLiteral("seqout"));
        }
        QVERIFY(sequencer);
        QWidgetEventWatcher watcher;
        {
            const jacktest::HangGuard guard("opening the sequencer's port", {&m_server, &m_sequencer});
            QVERIFY(sequencer->openInput());
        }
        // The sequencer's note off comes as a Note ON of velocity 0 or a
        // Note OFF; the rows of the note on are the ones looked for.
        const auto noteOnRow = [&watcher]() -> int {
            const QTableWidget *table = watcher.midiInTable();
            for (int row = 0; row < table->rowCount(); ++row) {
                if (table->item(row, 0)->text() == QLatin1String("Note ON") && table->item(row, 3)->text() != "0")
                    return row;
            }
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(noteOnRow() >= 0, 8000);
        const QTableWidget *table = watcher.midiInTable();
        const int row = noteOnRow();
        QCOMPARE(table->item(row, 1)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(row, 2)->text(), QStringLiteral("60"));
        QVERIFY(table->item(row, 3)->text().toInt() > 0);
        QCOMPARE(table->item(row, 4)->text(), sequencer->fullName());
        const jacktest::HangGuard guard("closing the sequencer's port", {&m_server, &m_sequencer});
        sequencer->closeInput();
    }
};

ZEN_TEST_MAIN(TestEventWatcherMidiPeer)
#include "tst_EventWatcherMidiPeer.moc"

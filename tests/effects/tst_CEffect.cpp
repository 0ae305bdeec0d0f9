/*
 * Checks the base effect class through ProbeEffect: durations and positions in ticks of 40 ms,
 * when a computation starts, how it is cancelled, how parameters are registered, and how an effect
 * is saved to and loaded from XML. Computations run on a pool thread and report through the
 * atomics and semaphores of a RunProbe that the test owns. Tests therefore call waitForCompute
 * before they read a run counter, or hold a run at the gate to look at the effect in the middle of
 * it. The XML cases work on strings, on data files and, once, on the output of a separate Python
 * parser.
 */
#include <QtTest>

#include "TestEffects.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Gives the bare EFFECT element without an XML declaration, so that two effects can be compared
// byte by byte.
QByteArray saved(const CEffect &effect)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    effect.save(writer);
    return bytes;
}

QString dataPath(const char *name)
{
    return QStringLiteral(ZEN_TEST_DATA "/") + QLatin1String(name);
}

// Moves on before it looks, so a reader that already stands on an element of this name goes to the
// next one. Broken XML also counts as the end, and the answer is then false.
bool readToElement(QXmlStreamReader &reader, const char *name)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String(name))
            return true;
    }
    return false;
}

} // namespace

class TestCEffect : public QObject
{
    Q_OBJECT
private slots:
    void durationFromMilliseconds_data();
    void durationFromMilliseconds();
    void sameTickCountStartsNothing();
    void positionBeforeAndAfterDuration();
    void frozenChangesStartOneRun();
    void setCountAlwaysRestarts();
    void valueReadDuringHeldRunReturnsAtOnce();
    void deleteDuringRunWaitsForItToStop();
    void replacingParameterWithSameId();
    void saveWritesEffectElement();
    void savedEffectReadsInPython();
    void loadRoundTrip();
    void loadFewerParamsKeepsTheRest();
    void loadSkipsSurplusParamWithChildren();
    void loadDurationEdgeCases_data();
    void loadDurationEdgeCases();
    void colourParamWithoutListStopsAtItsEnd();
    void engineThreadReadsWhileGuiChanges();
};

void TestCEffect::durationFromMilliseconds_data()
{
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<quint32>("reported");
    // 1999 / 40 is 49.975, cut to 49 ticks; the duration reported is worked out from the ticks
    // again, 49 x 40 = 1960.
    QTest::newRow("1999 truncates") << 1999u << 49 << 1960u;
    // A duration that comes to no whole tick is raised to one, so the cycle length is not 0.
    QTest::newRow("0 is one tick") << 0u << 1 << 40u;
    QTest::newRow("39 is one tick") << 39u << 1 << 40u;
    QTest::newRow("40") << 40u << 1 << 40u;
    QTest::newRow("5000") << 5000u << 125 << 5000u;
}

void TestCEffect::durationFromMilliseconds()
{
    QFETCH(quint32, ms);
    QFETCH(int, ticks);
    QFETCH(quint32, reported);
    // Declared before the effect and so destroyed after it: a run still going on the pool thread
    // writes to the probe until the effect's destructor has stopped it.
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(ms);
    QCOMPARE(effect.durationTicks(), ticks);
    QCOMPARE(effect.duration(), reported);
}

void TestCEffect::sameTickCountStartsNothing()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(5000);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 1);
    // 5010 / 40 is cut to 125, the tick count already set, so no run starts. 5040 gives 126 and
    // does start one.
    effect.setDuration(5010);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 1);
    QCOMPARE(effect.durationTicks(), 125);
    effect.setDuration(5040);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 2);
}

void TestCEffect::positionBeforeAndAfterDuration()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setPosition(130);
    // Without a duration there is no cycle to place the position in, and it stays 0.
    QCOMPARE(effect.position(), 0u);
    effect.setDuration(5000);
    effect.setPosition(130);
    // The position wraps at the tick count: 130 % 125 = 5.
    QCOMPARE(effect.position(), 5u);
    effect.setPosition(124);
    QCOMPARE(effect.position(), 124u);
    // The last tick of the cycle gives 124 / 125, so the value stays below 1.
    QCOMPARE(effect.valueNow().position.x(), 124.0 / 125.0);
}

void TestCEffect::frozenChangesStartOneRun()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    Relay relay(&effect);
    QSignalSpy spy(&relay, &Relay::done);
    effect.setDuration(5000);
    QVERIFY(spy.wait());
    // The signal is sent from inside compute, so the run may not have returned yet when the spy
    // has counted it.
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 1);
    QVERIFY(effect.isReady());

    // While the effect is frozen, changes neither start a run nor take away the frames that are
    // ready; the three of them must end in a single run after the thaw.
    effect.setFrozen(true);
    effect.level->setInt(9);
    effect.size->setFloat(1.5f);
    effect.on->setBool(true);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 1);
    QVERIFY(effect.isReady());

    effect.setFrozen(false);
    // The count is tested first because wait looks for a further signal: if the second had already
    // been delivered, waiting for a third would time out.
    QVERIFY(spy.count() == 2 || spy.wait());
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 2);
    QCOMPARE(spy.count(), 2);
}

void TestCEffect::setCountAlwaysRestarts()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(5000);
    effect.setCount(4);
    effect.setCount(4);
    effect.waitForCompute();
    QCOMPARE(effect.count(), 4u);
    // One run for the duration and one for each setCount, even though the second sets the same
    // value. Runs are counted on entry to compute, so one that is cancelled by the next change
    // still counts.
    QCOMPARE(probe.runs.load(), 3);
}

void TestCEffect::valueReadDuringHeldRunReturnsAtOnce()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    Relay relay(&effect);
    QSignalSpy spy(&relay, &Relay::done);
    // Has to be set before the duration starts the run, since compute reads it once, near its
    // beginning.
    probe.hold = true;
    effect.setDuration(4000);
    // Blocks until the run is inside compute; from here on it stays at the gate until it is
    // released or cancelled.
    probe.started.acquire();

    // The run is parked on the gate: the tick's operations must not wait.
    QVERIFY(!effect.isReady());
    effect.setPosition(130);
    // 4000 ms are 100 ticks, so 130 wraps to 30.
    QCOMPARE(effect.position(), 30u);
    QCOMPARE(effect.valueNow().level, 3.0f);
    // valueAtTick takes the effect's write lock, so this call would hang if the held run kept that
    // lock. Tick 50 of 100 gives x = 0.5.
    QCOMPARE(effect.valueAtTick(50).position, QPointF(0.5, 0.25));
    // Still 0 after the reads: they returned while the run was held, not because it had ended.
    QCOMPARE(probe.exited.load(), 0);

    probe.gate.release();
    QVERIFY(spy.wait());
    effect.waitForCompute();
    QVERIFY(effect.isReady());
    QCOMPARE(probe.cancelled.load(), 0);
}

void TestCEffect::deleteDuringRunWaitsForItToStop()
{
    RunProbe probe;
    auto *effect = new ProbeEffect(&probe);
    probe.hold = true;
    effect->setDuration(4000);
    probe.started.acquire();
    QCOMPARE(probe.exited.load(), 0);
    // The gate stays closed, so only a cancel request can end the run. The destructor has to make
    // that request and wait for the run, or exited could still be 0 on the next line and compute
    // would go on using a deleted effect.
    delete effect;
    QCOMPARE(probe.exited.load(), 1);
    QCOMPARE(probe.cancelled.load(), 1);
}

void TestCEffect::replacingParameterWithSameId()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    QCOMPARE(effect.parameterCount(), 4);
    auto *replacement = new CEffectParameter;
    // Id 2 already belongs to the size parameter; the new one takes its place in the list instead
    // of being added at the end, so the count stays 4.
    replacement->initInt(1, 0, 5, QStringLiteral("Other"), &effect, 2);
    QCOMPARE(effect.parameterCount(), 4);
    // parameter() takes a position, not an id: position 1 holds id 2, and position 4 is past the
    // end although a parameter with id 4 exists.
    QCOMPARE(effect.parameter(1), replacement);
    QVERIFY(effect.parameter(4) == nullptr);
    // Initialising the same object again must not delete it.
    replacement->initInt(2, 0, 5, QStringLiteral("Other"), &effect, 2);
    QCOMPARE(effect.parameter(1), replacement);
    QCOMPARE(replacement->intValue(), 2);
    // The member still points at the parameter that was replaced, so it is cleared to keep it from
    // being used.
    effect.size = nullptr;
}

void TestCEffect::saveWritesEffectElement()
{
    RunProbe probe;
    ProbeEffect effect(&probe, 221);
    effect.setDuration(5010);
    effect.level->setInt(42);
    effect.size->setFloat(0.125f);
    effect.on->setBool(true);
    // The duration is written from the ticks: 5010 ms are 125 ticks, which is 5000. An empty
    // colour list still writes its COLORS element, with a count of 0.
    QCOMPARE(QString::fromUtf8(saved(effect)),
             QStringLiteral("<EFFECT TYPE=\"4\" ID=\"221\" DURATION=\"5000\"><PARAMS NB=\"4\">"
                            "<PARAM TYPE=\"0\" ID=\"1\" VAL=\"42\"/>"
                            "<PARAM TYPE=\"1\" ID=\"2\" VAL=\"0.125\"/>"
                            "<PARAM TYPE=\"2\" ID=\"3\" VAL=\"1\"/>"
                            "<PARAM TYPE=\"4\" ID=\"4\"><COLORS NB=\"0\"/></PARAM>"
                            "</PARAMS></EFFECT>"));
}

void TestCEffect::savedEffectReadsInPython()
{
    RunProbe probe;
    ProbeEffect effect(&probe, 7);
    effect.setDuration(1999);
    effect.level->setInt(-0);
    effect.size->setFloat(1.75f);
    QVexColor red;
    red.setComponent(QVexColor::Red, 1.0f);
    QVexColor half;
    half.setComponent(QVexColor::Blue, 0.5f);
    half.setComponent(QVexColor::Intensity, 0.25f);
    effect.palette->setColors({red, half});

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("effect.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QXmlStreamWriter writer(&file);
    writer.writeStartDocument();
    effect.save(writer);
    writer.writeEndDocument();
    file.close();

    // Reads the file with a parser that shares no code with Qt, so a mistake made alike in save
    // and load can't hide. The result is one line of words, in the order of the document.
    const QString script = QStringLiteral(
        "import sys, xml.etree.ElementTree as ET\n"
        "e = ET.parse(sys.argv[1]).getroot()\n"
        "p = e.find('PARAMS')\n"
        "out = [e.tag, e.get('TYPE'), e.get('ID'), e.get('DURATION'), p.get('NB')]\n"
        "for q in p.findall('PARAM'):\n"
        "    out.append(q.get('TYPE') + ':' + q.get('ID') + ':' + str(q.get('VAL')))\n"
        "cs = p.find(\"PARAM[@TYPE='4']/COLORS\")\n"
        "out.append(cs.get('NB'))\n"
        "for c in cs.findall('COLOR'):\n"
        "    f = c.get('VAL').split('/')\n"
        "    out.append(','.join(f[0:9]) + '|' + ''.join(f[9:18]))\n"
        "print(' '.join(out))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, file.fileName()});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
    // A colour comes out as nine values, a bar and nine flags that tell which components were set.
    // The second colour has blue, third, at 0.5 and intensity, ninth, at 0.25, hence the flags
    // 001000001. The colour parameter has no VAL of its own, which Python prints as None.
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
             QStringLiteral("EFFECT 4 7 1960 4 0:1:0 1:2:1.75 2:3:0 4:4:None 2 "
                            "1,0,0,0,0,0,0,0,0|100000000 "
                            "0,0,0.5,0,0,0,0,0,0.25|001000001"));
}

void TestCEffect::loadRoundTrip()
{
    RunProbe probe;
    ProbeEffect source(&probe);
    source.setDuration(1999);
    source.level->setInt(77);
    source.size->setFloat(0.3f);
    source.on->setBool(true);
    QVexColor green;
    green.setComponent(QVexColor::Green, 0.75f);
    source.palette->setColors({green, green});

    RunProbe probe2;
    ProbeEffect target(&probe2);
    // Gives the target a finished run and a different duration, so that the count taken below is
    // steady and the loaded 49 ticks can't be a leftover.
    target.setDuration(5000);
    target.waitForCompute();
    const int before = probe2.runs.load();
    QXmlStreamReader reader(saved(source));
    QVERIFY(readToElement(reader, "EFFECT"));
    QVERIFY(target.load(reader));
    // load must stop on the end tag of its own element, so that the caller can go on reading what
    // follows.
    QVERIFY(reader.isEndElement() && reader.name() == QLatin1String("EFFECT"));
    target.waitForCompute();
    // One computation for the whole load, none per parameter.
    QCOMPARE(probe2.runs.load(), before + 1);
    QVERIFY(!target.isFrozen());
    QCOMPARE(target.durationTicks(), 49);
    QCOMPARE(target.level->intValue(), 77);
    // An exact comparison on purpose: 0.3 has no exact binary form, so the text must carry enough
    // digits to give back the same float.
    QCOMPARE(target.size->floatValue(), 0.3f);
    QCOMPARE(target.on->boolValue(), true);
    QCOMPARE(target.palette->colors().size(), 2);
    QCOMPARE(target.palette->colors().at(1).component(QVexColor::Green), 0.75f);
    QCOMPARE(saved(target), saved(source));
}

void TestCEffect::loadFewerParamsKeepsTheRest()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    // These two are set away from their starting values of 0.5 and false, so that the checks below
    // can tell a kept value from a reset one.
    effect.size->setFloat(1.25f);
    effect.on->setBool(true);
    QFile file(dataPath("effect_few_params.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QVERIFY(readToElement(reader, "EFFECT"));
    QVERIFY(effect.load(reader));
    QCOMPARE(effect.level->intValue(), 12);
    QCOMPARE(effect.size->floatValue(), 1.25f);
    QCOMPARE(effect.on->boolValue(), true);
    QCOMPARE(effect.durationTicks(), 75);
}

void TestCEffect::loadSkipsSurplusParamWithChildren()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    QFile file(dataPath("effect_surplus_param.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    QVERIFY(readToElement(reader, "EFFECT"));
    QVERIFY(effect.load(reader));
    // The fifth PARAM's children hold PARAM and COLOR elements of their own;
    // none of them may reach a parameter.
    QCOMPARE(effect.level->intValue(), 5);
    QCOMPARE(effect.size->floatValue(), 0.75f);
    QCOMPARE(effect.on->boolValue(), true);
    QCOMPARE(effect.palette->colors().size(), 1);
    // Found only if load skipped the surplus element with all its children and didn't run past the
    // end of the effect.
    QVERIFY(readToElement(reader, "AFTER"));
    QCOMPARE(reader.attributes().value(QLatin1String("OK")).toString(), QStringLiteral("1"));
}

void TestCEffect::loadDurationEdgeCases_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("ticks");
    // A missing or unreadable duration counts as 0 and so becomes one tick; it doesn't leave the
    // old duration in place.
    QTest::newRow("missing") << QByteArray("<EFFECT ID=\"1\"/>") << 1;
    QTest::newRow("empty") << QByteArray("<EFFECT DURATION=\"\"/>") << 1;
    QTest::newRow("not a number") << QByteArray("<EFFECT DURATION=\"abc\"/>") << 1;
    QTest::newRow("39 ms") << QByteArray("<EFFECT DURATION=\"39\"/>") << 1;
    QTest::newRow("1999 ms") << QByteArray("<EFFECT DURATION=\"1999\"/>") << 49;
    // What a negative duration is read as is written unsigned, and must
    // read back the same.
    QTest::newRow("negative, taken unsigned") << QByteArray("<EFFECT DURATION=\"-15000\"/>") << 107373807;
    QTest::newRow("unsigned past int") << QByteArray("<EFFECT DURATION=\"4294952280\"/>") << 107373807;
    // One more than 32 bits can hold: it fails as a number and gives one tick, like the text
    // above.
    QTest::newRow("past unsigned") << QByteArray("<EFFECT DURATION=\"4294967296\"/>") << 1;
    // The XML breaks off after the duration was read. load still answers true, keeps the 10 ticks
    // and must thaw the effect, or no computation would follow.
    QTest::newRow("broken after duration")
        << QByteArray("<EFFECT DURATION=\"400\"><PARAMS><PARAM TYPE=\"0\" VAL=\"8\"/><") << 10;
}

void TestCEffect::loadDurationEdgeCases()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, ticks);
    RunProbe probe;
    ProbeEffect effect(&probe);
    // Starts from 125 ticks, a count that no row expects, so a load that left the duration alone
    // would be noticed.
    effect.setDuration(5000);
    QXmlStreamReader reader(xml);
    QVERIFY(readToElement(reader, "EFFECT"));
    QVERIFY(effect.load(reader));
    QCOMPARE(effect.durationTicks(), ticks);
    QVERIFY(!effect.isFrozen());
    effect.waitForCompute();
    QVERIFY(effect.isReady());
}

void TestCEffect::colourParamWithoutListStopsAtItsEnd()
{
    QFile file(dataPath("colour_param_without_colors.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);

    RunProbe probe;
    ProbeEffect first(&probe);
    ProbeEffect second(&probe);
    QVERIFY(readToElement(reader, "EFFECT"));
    // This effect's colour parameter has no COLORS list. A search for one that ran past the
    // parameter's end would take the colours of the second effect and swallow its beginning.
    QVERIFY(first.load(reader));
    QVERIFY(reader.isEndElement() && reader.name() == QLatin1String("EFFECT"));
    QCOMPARE(first.palette->colors().size(), 0);
    QCOMPARE(first.durationTicks(), 25);

    QVERIFY(readToElement(reader, "EFFECT"));
    // The next EFFECT found is the one with id 902, so the first load consumed nothing of it.
    QCOMPARE(reader.attributes().value(QLatin1String("ID")).toString(), QStringLiteral("902"));
    QVERIFY(second.load(reader));
    QCOMPARE(second.durationTicks(), 50);
    QCOMPARE(second.level->intValue(), 60);
    QCOMPARE(second.palette->colors().size(), 2);
    QCOMPARE(second.palette->colors().at(1).component(QVexColor::Blue), 1.0f);

    QVERIFY(readToElement(reader, "SHORTCUTS"));
    QVERIFY(!reader.hasError());
}

void TestCEffect::engineThreadReadsWhileGuiChanges()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(5000);
    effect.setCount(8);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};
    QThread *engine = QThread::create([&] {
        quint32 ms = 0;
        while (!stop.load()) {
            // Moves on by one tick a turn, as a playing engine would, while the other thread keeps
            // changing the length of the cycle.
            effect.setPosition(ms / 40);
            const EffectValue v = effect.valueNow();
            // The level is only ever set from 0 to 100, and tick % d over d stays below 1 as long
            // as both use the same d. A value outside these limits would mean a read that mixed
            // two states.
            if (v.level < 0.0f || v.level > 100.0f || v.position.x() >= 1.0)
                ++bad;
            ms += 40;
            ++reads;
        }
    });
    engine->start();
    for (int i = 0; i < 300; ++i) {
        effect.level->setInt(i % 101);
        // Switches between 25 and 31 ticks, so the position must be fitted to a new cycle again
        // and again, and runs keep being replaced.
        effect.setDuration(1000 + 40 * quint32(i % 7));
        effect.setCount(quint32(i % 5));
    }
    // The 300 changes may be over before the thread has got going; this makes sure that at least
    // 100 reads take place before it is told to stop.
    while (reads.load() < 100)
        QThread::yieldCurrentThread();
    stop = true;
    // The thread uses the effect and the counters of this function by reference, so it has to end
    // before they go out of scope and before bad is checked.
    QVERIFY(engine->wait(30000));
    delete engine;
    QCOMPARE(bad.load(), 0);
}

ZEN_TEST_MAIN(TestCEffect)
#include "tst_CEffect.moc"

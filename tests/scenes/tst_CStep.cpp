/*
 * Checks how a step keeps its fade time, wait time and fixture data through construction, setters,
 * copying and XML. Both times are held between 0 and a longest value, and a step in which neither
 * time has a whole 40 ms tick gets one tick of wait, so its duration does not come out as 0.
 * Reading starts with the reader on the STEP start tag and must end on the matching end tag, which
 * the tests prove with an element placed behind it. The fixture data refers to the fixtures of one
 * rig shared by all tests.
 */
#include "CStep.h"

#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

class tst_CStep : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SceneTestRig> m_rig;

    // Reads the first child of the wrapper element as a step. The result of readXml is not looked
    // at, so callers judge the step by its times alone.
    static std::unique_ptr<CStep> readStep(const QByteArray &xml)
    {
        QXmlStreamReader reader(xml);
        reader.readNextStartElement(); // the wrapper
        reader.readNextStartElement(); // STEP
        auto step = std::make_unique<CStep>();
        step->readXml(reader);
        return step;
    }

private slots:
    void initTestCase() { m_rig = std::make_unique<SceneTestRig>(); }
    void cleanupTestCase() { m_rig.reset(); }

    void defaults()
    {
        CStep step;
        QCOMPARE(step.fadeTime().msecs(), 0);
        QCOMPARE(step.waitTime().msecs(), 1000);
        QCOMPARE(step.duration().msecs(), 1000);
        QVERIFY(step.fixtureDatas().isEmpty());
    }

    // Stored tick counts and what a step keeps of them, in milliseconds.
    // 3 599 960 ms is 59 min 59.960 s, the longest fade or wait.
    void normalizeOnRead_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("wait");

        QTest::newRow("both 0: one tick of wait") << "FADETIME=\"0\" WAITTIME=\"0\"" << 0 << 40;
        // A missing WAITTIME counts as 0 and not as the 1000 ms of a new step; the wait is then
        // raised to one tick.
        QTest::newRow("both missing") << "" << 0 << 40;
        // A wait of 0 may stay when the fade has a tick of its own: 25 x 40 = 1000 ms.
        QTest::newRow("fade only") << "FADETIME=\"25\" WAITTIME=\"0\"" << 1000 << 0;
        QTest::newRow("plain") << "FADETIME=\"12\" WAITTIME=\"50\"" << 480 << 2000;
        // 89 999 x 40 = 3 599 960, exactly the limit; the next row is one tick more and is cut
        // back to it.
        QTest::newRow("longest kept") << "FADETIME=\"89999\" WAITTIME=\"89999\"" << 3599960 << 3599960;
        QTest::newRow("one tick over") << "FADETIME=\"90000\" WAITTIME=\"1\"" << 3599960 << 40;
        // 53 687 092 x 40 and 4 294 967 295 x 40 leave the int range; taken
        // unchecked they came back negative and were kept as negative times.
        QTest::newRow("ticks x 40 past int") << "FADETIME=\"53687092\" WAITTIME=\"53687092\"" << 3599960 << 3599960;
        QTest::newRow("unsigned maximum") << "FADETIME=\"4294967295\" WAITTIME=\"2\"" << 3599960 << 80;
        // 8 589 934 592 is 2 to the power of 33. Cut to 32 bits it would be 0, so this row fails
        // if the count is narrowed before it is limited.
        QTest::newRow("past 32 bits") << "FADETIME=\"8589934592\" WAITTIME=\"3\"" << 3599960 << 120;
        QTest::newRow("negative is no count") << "FADETIME=\"-5\" WAITTIME=\"-1\"" << 0 << 40;
        // The whole text must be a number: "12abc" gives 0, not 12.
        QTest::newRow("not a number") << "FADETIME=\"12abc\" WAITTIME=\"\"" << 0 << 40;
    }

    void normalizeOnRead()
    {
        QFETCH(QString, attributes);
        QFETCH(int, fade);
        QFETCH(int, wait);
        const auto step = readStep("<W><STEP " + attributes.toUtf8() + "/></W>");
        QCOMPARE(step->fadeTime().msecs(), fade);
        QCOMPARE(step->waitTime().msecs(), wait);
        QVERIFY(step->duration().msecs() > 0);
    }

    void setters_data()
    {
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("wait");
        QTest::addColumn<int>("duration");

        QTest::newRow("2 hours of wait") << 0 << 7200000 << 0 << 3599960 << 3599960;
        // The times are kept to the millisecond, but the duration adds whole ticks of each: 30 ms
        // has none and 50 ms has one, so 40 ms and not 80.
        QTest::newRow("30 and 50 ms: one whole tick") << 30 << 50 << 30 << 50 << 40;
        QTest::newRow("both 0") << 0 << 0 << 0 << 40 << 40;
        // Neither time reaches a tick, so the wait becomes 40 while the fade of 20 stays as set.
        QTest::newRow("20 and 10 ms: no whole tick") << 20 << 10 << 20 << 40 << 40;
        QTest::newRow("negative fade") << -400 << 80 << 0 << 80 << 80;
    }

    void setters()
    {
        QFETCH(int, fadeMs);
        QFETCH(int, waitMs);
        QFETCH(int, fade);
        QFETCH(int, wait);
        QFETCH(int, duration);
        CStep step;
        step.setWaitTime(VEXTime::fromMSecs(waitMs));
        step.setFadeTime(VEXTime::fromMSecs(fadeMs));
        QCOMPARE(step.fadeTime().msecs(), fade);
        QCOMPARE(step.waitTime().msecs(), wait);
        QCOMPARE(step.duration().msecs(), duration);
    }

    void copyIsDeep()
    {
        CStep source;
        SceneTestRig::put(source.editFixtureDatas(), m_rig->a.get(), 0.25f);
        source.setFadeTime(VEXTime::fromEngineTicks(3));
        CStep copy(source);
        QCOMPARE(copy.fadeTime().msecs(), 120);
        QCOMPARE(copy.waitTime().msecs(), 1000);
        // The copy has its own data object for the same fixture, not the source's pointer.
        QVERIFY(copy.fixtureDatas().value(m_rig->a.get()) != source.fixtureDatas().value(m_rig->a.get()));
        // Changing a and adding b in the copy must leave the source with its one entry at 0.25.
        SceneTestRig::put(copy.editFixtureDatas(), m_rig->a.get(), 0.75f);
        SceneTestRig::put(copy.editFixtureDatas(), m_rig->b.get(), 0.5f);
        QCOMPARE(SceneTestRig::dimmerOf(source.fixtureDatas(), m_rig->a.get()), 0.25f);
        QCOMPARE(source.fixtureDatas().size(), 1);
        QCOMPARE(SceneTestRig::dimmerOf(copy.fixtureDatas(), m_rig->a.get()), 0.75f);
    }

    // Written in ticks, wait first; read back with its data, and the reader
    // stops at the step's own end tag.
    void element()
    {
        CStep step;
        step.setWaitTime(VEXTime::fromMSecs(1230)); // 30 whole ticks
        step.setFadeTime(VEXTime::fromEngineTicks(7));
        SceneTestRig::put(step.editFixtureDatas(), m_rig->a.get(), 0.5f);
        QByteArray xml;
        {
            // The inner scope ends the writer before its output is examined.
            QXmlStreamWriter writer(&xml);
            step.writeXml(writer);
        }
        QVERIFY(xml.startsWith("<STEP WAITTIME=\"30\" FADETIME=\"7\"><FIXTUREDATAS NB=\"1\"><FIXTUREDATA FIXTURE=\""
                               "5ce0e5ce-0000-4000-8000-00000000000a\""));
        QVERIFY(xml.endsWith("</FIXTUREDATAS></STEP>"));

        // If readXml stopped too early or read too far, the next start element would not be
        // SENTINEL.
        QXmlStreamReader reader("<W>" + xml + "<SENTINEL/></W>");
        reader.readNextStartElement();
        reader.readNextStartElement();
        CStep back;
        QVERIFY(back.readXml(reader));
        // 1230 ms was written as 30 ticks, so the odd 30 ms are lost: 30 x 40 = 1200.
        QCOMPARE(back.waitTime().msecs(), 1200);
        QCOMPARE(back.fadeTime().msecs(), 280);
        QCOMPARE(SceneTestRig::dimmerOf(back.fixtureDatas(), m_rig->a.get()), 0.5f);
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));
    }

    void unknownChildrenAreSkipped()
    {
        // The unknown NOTE holds a STEP of its own. It has to be skipped as a whole, or the inner
        // end tag would be taken for the end of the outer step.
        QXmlStreamReader reader(QByteArray("<W><STEP WAITTIME=\"2\" FADETIME=\"1\"><NOTE><STEP/></NOTE></STEP><SENTINEL/></W>"));
        reader.readNextStartElement();
        reader.readNextStartElement();
        CStep step;
        QVERIFY(step.readXml(reader));
        // Two ticks of wait and one of fade: 3 x 40 = 120 ms.
        QCOMPARE(step.duration().msecs(), 120);
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));
    }
};

ZEN_TEST_MAIN(tst_CStep)
#include "tst_CStep.moc"

/*
 * Checks a rack that plays steps in a loop: a step holds its values for its wait time, then blends
 * into the following step during its fade time. Steps are built either in milliseconds with a
 * dimmer and a pan value, or in engine ticks of 40 ms with a single level, and appended to a rack
 * made for the test. The tests then render at chosen positions, look steps up by time, edit the
 * list, stretch or compress it, clone it, and pass it through XML. The rig is shared by all tests,
 * and its fixture serves as the key into the value tables.
 */
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CStep.h"

#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// "w/f" pairs of ticks, one per step.
struct Timing
{
    // A tick is 40 ms, so a wait of 25 ticks equals the 1000 ms that addStep() would be given.
    int wait;
    int fade;
};

} // namespace

// Qt Test keeps column values in QVariant, so both list types must be known to the meta-type
// system before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(QList<float>)
Q_DECLARE_METATYPE(QList<Timing>)

class tst_CRackForSceneWithSteps : public QObject
{
    Q_OBJECT

private:
    // Built once for the whole run, so a test that changed the fixture itself would affect those
    // after it.
    std::unique_ptr<SceneTestRig> m_rig;

    // Index -1 appends. The step belongs to the rack afterwards, and the returned pointer is for
    // lookups and comparisons only.
    CStep *addStep(CRackForSceneWithSteps &rack, int waitMs, int fadeMs, float dimmer, double pan)
    {
        auto *step = new CStep;
        step->setWaitTime(VEXTime::fromMSecs(waitMs));
        step->setFadeTime(VEXTime::fromMSecs(fadeMs));
        SceneTestRig::put(step->editFixtureDatas(), m_rig->a.get(), dimmer, pan);
        rack.addStep(step, -1);
        return step;
    }

    // Levels and timings are read side by side, so `timings` needs at least as many entries as
    // `levels`. The times are written through references, which is why normalize() is called by
    // hand before the step goes into the rack.
    void fillLevels(CRackForSceneWithSteps &rack, const QList<float> &levels, const QList<Timing> &timings)
    {
        for (int i = 0; i < levels.size(); ++i) {
            auto *step = new CStep;
            step->waitTime() = VEXTime::fromEngineTicks(timings.at(i).wait);
            step->fadeTime() = VEXTime::fromEngineTicks(timings.at(i).fade);
            step->normalize();
            SceneTestRig::putLevel(step->editFixtureDatas(), m_rig->a.get(), levels.at(i));
            rack.addStep(step, -1);
        }
    }

private slots:
    void initTestCase() { m_rig = std::make_unique<SceneTestRig>(); }
    void cleanupTestCase() { m_rig.reset(); }

    // A: wait 1000, fade 500, dimmer 0.2, pan 0.1; B: wait 2000, no fade,
    // dimmer 0.6, pan 0.9. The rack lasts 3500 ms.
    void crossfade_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<double>("pan");

        // Positions are in milliseconds. A's wait covers 0 to 999 and its fade 1000 to 1499, and B
        // covers 1500 to 3499.
        QTest::newRow("start of A") << qint64(0) << 0.2f << 0.1;
        QTest::newRow("holding A") << qint64(500) << 0.2f << 0.1;
        QTest::newRow("last tick of A's wait") << qint64(999) << 0.2f << 0.1;
        // The fade starts with a share of 0, so there is no jump from the held value.
        QTest::newRow("fade begins") << qint64(1000) << 0.2f << 0.1;
        // 250 ms of the 500 ms fade have passed, a share of 0.5: the dimmer is 0.2 + 0.5 * 0.4 =
        // 0.4 and the pan 0.1 + 0.5 * 0.8 = 0.5.
        QTest::newRow("halfway") << qint64(1250) << 0.4f << 0.5;
        // The share is 375 / 500 = 0.75, giving 0.5 and 0.7. 1375 ms is 34.375 ticks, so the
        // position must keep its fraction; cut to 34 ticks, the dimmer would be 0.488.
        QTest::newRow("three quarters") << qint64(1375) << 0.5f << 0.7;
        QTest::newRow("B") << qint64(1500) << 0.6f << 0.9;
        // B has no fade time, so its values stand until the rack wraps, without any blend back to
        // A.
        QTest::newRow("end of B") << qint64(3499) << 0.6f << 0.9;
        QTest::newRow("wrapped to A") << qint64(3500) << 0.2f << 0.1;
        QTest::newRow("second pass halfway") << qint64(3500 + 1250) << 0.4f << 0.5;
        // -2250 + 3500 = 1250, the halfway point. The plain % of C++ would leave the position
        // negative.
        QTest::newRow("negative position wraps") << qint64(-2250) << 0.4f << 0.5;
    }

    void crossfade()
    {
        QFETCH(qint64, position);
        QFETCH(float, dimmer);
        QFETCH(double, pan);
        CRackForSceneWithSteps rack(nullptr);
        addStep(rack, 1000, 500, 0.2f, 0.1);
        addStep(rack, 2000, 0, 0.6f, 0.9);
        QCOMPARE(rack.duration().msecs(), 3500);
        OwnedTable output;
        rack.render(output.hash, position, 1.0f);
        // The blended values are sums of rounded floats, so they are compared within a tolerance,
        // and the actual dimmer is printed on failure.
        QVERIFY2(qAbs(SceneTestRig::dimmerOf(output.hash, m_rig->a.get(), 0) - dimmer) < 1e-6f,
                 QByteArray::number(SceneTestRig::dimmerOf(output.hash, m_rig->a.get(), 0)).constData());
        QVERIFY(qAbs(SceneTestRig::dimmerOf(output.hash, m_rig->a.get(), 1) - dimmer) < 1e-6f);
        QVERIFY(qAbs(SceneTestRig::panOf(output.hash, m_rig->a.get(), 0) - pan) < 1e-6);
    }

    // With one step the following step is the step itself, so the fade blends equal values. The
    // loop runs through the 80 ms wait and the 120 ms fade.
    void singleStepFadesIntoItself()
    {
        CRackForSceneWithSteps rack(nullptr);
        addStep(rack, 80, 120, 0.3f, 0.25);
        OwnedTable output;
        for (qint64 ms = 0; ms < 200; ms += 10) {
            // Values from the previous pass are cleared, otherwise a render that wrote nothing
            // would still pass.
            clearFixtureDataValues(output.hash);
            rack.render(output.hash, ms, 1.0f);
            QCOMPARE(SceneTestRig::dimmerOf(output.hash, m_rig->a.get()), 0.3f);
            QCOMPARE(SceneTestRig::panOf(output.hash, m_rig->a.get()), 0.25);
        }
    }

    // Nothing to take a position modulo: no step, no output, no crash.
    void emptyRack()
    {
        CRackForSceneWithSteps rack(nullptr);
        QCOMPARE(rack.duration().msecs(), 0);
        QVERIFY(!rack.stepAt(VEXTime::fromMSecs(120)));
        OwnedTable output;
        rack.render(output.hash, 1234, 1.0f);
        QVERIFY(output.hash.isEmpty());
        // There is no current length to scale from, so the request changes nothing and the length
        // stays 0.
        rack.setDuration(VEXTime::fromEngineTicks(10));
        QCOMPARE(rack.duration().msecs(), 0);
        QList<CStep *> compressed;
        QVERIFY(rack.compressSteps(compressed, 0.1f).isEmpty());
    }

    void locating()
    {
        CSceneLive scene;
        auto *rack = new CRackForSceneWithSteps(&scene);
        // The scene owns the rack after this, so the test does not delete it.
        scene.insertRack(rack, -1);
        CStep *a = addStep(*rack, 1000, 500, 0.2f, 0.1);
        CStep *b = addStep(*rack, 2000, 0, 0.6f, 0.9);
        QCOMPARE(a->owner(), &scene);
        // A fade belongs to the step it leads out of: at 1499 ms the rack is still in A, one
        // millisecond later in B.
        QCOMPARE(rack->stepAt(VEXTime::fromMSecs(1499)), a);
        QCOMPARE(rack->stepAt(VEXTime::fromMSecs(1500)), b);
        QCOMPARE(b->start(), qint64(1500));
        // 5100 ms lies in the second pass and wraps to 1600 ms, inside B.
        QCOMPARE(rack->stepAt(VEXTime::fromMSecs(3500 + 1600)), b);
        QCOMPARE(rack->stepStartTime(b).msecs(), 1500);
        QCOMPARE(rack->stepStartTime(a).msecs(), 0);
        // Seeking the scene moves its steps rack too: 2000 ms lies in B, index 1.
        scene.seek(VEXTime::fromMSecs(2000));
        QCOMPARE(rack->currentStepIndex(), 1);
        QCOMPARE(scene.duration().msecs(), 3500);
        QCOMPARE(scene.sceneType(), int(CSceneWithRack::TypeSteps));
        // The scene renders its steps layer at its position.
        scene.renderAt(VEXTime::fromMSecs(1250));
        QVERIFY(qAbs(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->a.get()) - 0.4f) < 1e-6f);
        scene.renderAt(VEXTime::fromMSecs(3000));
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->a.get()), 0.6f);
    }

    void editing()
    {
        CSceneLive scene;
        CRackForSceneWithSteps rack(&scene);
        rack.addNewStep(true); // nothing to copy: a default step
        QCOMPARE(rack.steps().size(), 1);
        QCOMPARE(rack.step(0)->waitTime().msecs(), 1000);
        QCOMPARE(rack.step(0)->owner(), &scene);
        CStep *second = addStep(rack, 400, 200, 0.7f, 0.3);
        rack.addNewStep(true); // a copy of the last, emptied of values
        CStep *third = rack.step(2);
        QCOMPARE(third->waitTime().msecs(), 400);
        QCOMPARE(third->fadeTime().msecs(), 200);
        QVERIFY(third->fixtureDatas().contains(m_rig->a.get()));
        // -1 stands for a dimmer that is not set. The fixture stays listed in the new step, only
        // its values are gone, and the step it was copied from keeps its own.
        QCOMPARE(SceneTestRig::dimmerOf(third->fixtureDatas(), m_rig->a.get()), -1.0f);
        QCOMPARE(SceneTestRig::dimmerOf(second->fixtureDatas(), m_rig->a.get()), 0.7f);

        // The order is now third, default step, second.
        rack.moveStep(third, 0);
        QCOMPARE(rack.indexOfStep(third), 0);
        rack.moveStep(third, 9); // outside the list: stays
        QCOMPARE(rack.indexOfStep(third), 0);
        // The result is the number of steps removed, not an index: `second` was at index 2. A step
        // that is not in the rack gives 0.
        QCOMPARE(rack.removeStep(second), 1);
        // A removed step has no owner but stays alive, so the test can insert the same object
        // again below.
        QCOMPARE(second->owner(), nullptr);
        QCOMPARE(rack.indexOfStep(second), -1);
        QCOMPARE(rack.removeStep(second), 0);
        // The order becomes third, second, default step, which makes index 3 the first one past
        // the end.
        rack.insertSteps({second}, 1);
        QCOMPARE(rack.indexOfStep(second), 1);
        QCOMPARE(second->owner(), &scene);
        QVERIFY(!rack.step(-1));
        QVERIFY(!rack.step(3));

        auto *replacement = new CStep;
        CStep *old = rack.step(2);
        // The replaced step is not deleted by the rack; it passes to the caller, hence the delete
        // at the end.
        rack.replaceStep(2, replacement);
        QCOMPARE(rack.step(2), replacement);
        QCOMPARE(replacement->owner(), &scene);
        delete old;
    }

    // Steps as wait/fade ticks, the new length in ticks, the steps after.
    void setDuration_data()
    {
        QTest::addColumn<QList<Timing>>("before");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<Timing>>("after");

        // qRound(1.5) = 2: asking for 6 ticks gives 8.
        QTest::newRow("6 ticks on 2 x (1, 1)") << QList<Timing>{{1, 1}, {1, 1}} << 6
                                               << QList<Timing>{{2, 2}, {2, 2}};
        // The steps last 25 + 10 + 5 = 40 ticks, so 80 means a factor of 2 on each wait and each
        // fade.
        QTest::newRow("doubled") << QList<Timing>{{25, 0}, {10, 5}} << 80 << QList<Timing>{{50, 0}, {20, 10}};
        // The factor is 2 / 4 = 0.5, and each single tick becomes 0.5, which rounds back up to 1.
        // The rack keeps its 4 ticks although 2 were asked for.
        QTest::newRow("halved, halves rounded up") << QList<Timing>{{1, 1}, {1, 1}} << 2
                                                   << QList<Timing>{{1, 1}, {1, 1}};
        // The factor is 0, but a step may not vanish: its wait is held at one tick while its fade
        // may drop to 0.
        QTest::newRow("to nothing: one tick each") << QList<Timing>{{5, 3}, {4, 0}} << 0
                                                   << QList<Timing>{{1, 0}, {1, 0}};
        // 30 of 90 ticks is a third, which divides these times without rounding.
        QTest::newRow("a third") << QList<Timing>{{30, 15}, {45, 0}} << 30 << QList<Timing>{{10, 5}, {15, 0}};
    }

    void setDuration()
    {
        QFETCH(QList<Timing>, before);
        QFETCH(int, ticks);
        QFETCH(QList<Timing>, after);
        CRackForSceneWithSteps rack(nullptr);
        // The levels are all alike because only the times matter here.
        fillLevels(rack, QVector<float>(before.size(), 0.5f).toList(), before);
        rack.setDuration(VEXTime::fromEngineTicks(ticks));
        int total = 0;
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(rack.step(i)->waitTime().ticks(), after.at(i).wait);
            QCOMPARE(rack.step(i)->fadeTime().ticks(), after.at(i).fade);
            total += after.at(i).wait + after.at(i).fade;
        }
        // The length follows from the rounded steps, so it is compared with their sum and not with
        // the ticks asked for.
        QCOMPARE(rack.duration().ticks(), total);
    }

    // Master levels and wait/fade ticks of the steps, the tolerance, then the
    // compressed steps as wait/fade ticks and their levels.
    void compressSteps_data()
    {
        QTest::addColumn<QList<float>>("levels");
        QTest::addColumn<QList<Timing>>("timings");
        QTest::addColumn<float>("tolerance");
        QTest::addColumn<QList<Timing>>("expected");
        QTest::addColumn<QList<float>>("expectedLevels");

        // The first step keeps its fade of 2, and the full length of each later step is added to
        // its wait: 25 + 10 + (5 + 5) + (3 + 1) = 49.
        QTest::newRow("four identical: step 0's fade, the rest as wait")
            << QList<float>{0.5f, 0.5f, 0.5f, 0.5f} << QList<Timing>{{25, 2}, {10, 0}, {5, 5}, {3, 1}} << 0.0f
            << QList<Timing>{{25 + 10 + 10 + 4, 2}} << QList<float>{0.5f};
        QTest::newRow("two identical") << QList<float>{0.5f, 0.5f} << QList<Timing>{{10, 2}, {5, 0}} << 0.1f
                                       << QList<Timing>{{15, 2}} << QList<float>{0.5f};
        // 0.52 is within 0.05 of 0.5 but not equal to it, so the step is dropped and its 10 ticks
        // become the fade of the first one, leading on to 0.9.
        QTest::newRow("close one becomes fade") << QList<float>{0.5f, 0.52f, 0.9f}
                                                << QList<Timing>{{10, 0}, {10, 0}, {10, 0}} << 0.05f
                                                << QList<Timing>{{10, 10}, {10, 0}} << QList<float>{0.5f, 0.9f};
        QTest::newRow("close last step") << QList<float>{0.5f, 0.5f, 0.53f}
                                         << QList<Timing>{{10, 0}, {10, 0}, {10, 0}} << 0.05f
                                         << QList<Timing>{{20, 9}, {10, 0}} << QList<float>{0.5f, 0.53f};
        // Neighbours differ by 0.4, far over the tolerance, so the times and levels come through
        // unchanged.
        QTest::newRow("all different") << QList<float>{0.1f, 0.5f, 0.9f}
                                       << QList<Timing>{{3, 1}, {4, 2}, {5, 3}} << 0.05f
                                       << QList<Timing>{{3, 1}, {4, 2}, {5, 3}} << QList<float>{0.1f, 0.5f, 0.9f};
        // Each run of equal levels becomes one step: 2 + 3 = 5 for 0.2, then 4 + 2 + 2 = 8 with
        // the fade of 1 for 0.8, and the single last step as it was.
        QTest::newRow("runs") << QList<float>{0.2f, 0.2f, 0.8f, 0.8f, 0.8f, 0.1f}
                              << QList<Timing>{{2, 0}, {3, 0}, {4, 1}, {2, 0}, {2, 0}, {6, 0}} << 0.0f
                              << QList<Timing>{{5, 0}, {8, 1}, {6, 0}} << QList<float>{0.2f, 0.8f, 0.1f};
        // Taken as its own last step, a lone step counted its time twice.
        QTest::newRow("one step stays as it is") << QList<float>{0.4f} << QList<Timing>{{7, 3}} << 0.1f
                                                 << QList<Timing>{{7, 3}} << QList<float>{0.4f};
    }

    void compressSteps()
    {
        QFETCH(QList<float>, levels);
        QFETCH(QList<Timing>, timings);
        QFETCH(float, tolerance);
        QFETCH(QList<Timing>, expected);
        QFETCH(QList<float>, expectedLevels);
        CRackForSceneWithSteps rack(nullptr);
        fillLevels(rack, levels, timings);
        const int before = rack.duration().ticks();
        QList<CStep *> result;
        rack.compressSteps(result, tolerance);
        QCOMPARE(result.size(), expected.size());
        for (int i = 0; i < result.size(); ++i) {
            QCOMPARE(result.at(i)->waitTime().ticks(), expected.at(i).wait);
            QCOMPARE(result.at(i)->fadeTime().ticks(), expected.at(i).fade);
            QCOMPARE(SceneTestRig::levelOf(result.at(i)->fixtureDatas(), m_rig->a.get()), expectedLevels.at(i));
            // The result must consist of new steps. The rack still owns its own, so a shared one
            // would be deleted twice, here and by the rack.
            QVERIFY(rack.indexOfStep(result.at(i)) < 0);
        }
        // Compressing only reads the rack: its step count and length are as before.
        QCOMPARE(rack.steps().size(), levels.size());
        QCOMPARE(rack.duration().ticks(), before);
        qDeleteAll(result);
    }

    void cloneBelongsToTheNewScene()
    {
        CSceneLive first;
        CSceneLive second;
        CRackForSceneWithSteps rack(&first);
        addStep(rack, 400, 200, 0.7f, 0.3);
        // Both scenes are declared before the copy, so the scene its step points to as owner is
        // still there when the copy is destroyed.
        std::unique_ptr<CRackForScene> copy(rack.clone(&second));
        auto *steps = dynamic_cast<CRackForSceneWithSteps *>(copy.get());
        QVERIFY(steps);
        QCOMPARE(steps->scene(), &second);
        QCOMPARE(steps->steps().size(), 1);
        QCOMPARE(steps->step(0)->owner(), &second);
        QVERIFY(steps->step(0) != rack.step(0));
        QCOMPARE(SceneTestRig::dimmerOf(steps->step(0)->fixtureDatas(), m_rig->a.get()), 0.7f);
    }

    // NB is not trusted; unknown children are skipped; reading ends at the
    // rack's end tag; the writer gives no EXPAND_RACK.
    void element()
    {
        // NB claims five steps where STEPS holds two of its own. The STEP inside NOTE must be
        // skipped along with its parent, or the count would be three.
        const QByteArray xml = "<RACKS><RACK TYPE=\"9\" EXPAND_RACK=\"0\"><STEPS NB=\"5\">"
                               "<STEP WAITTIME=\"3\" FADETIME=\"2\"><FIXTUREDATAS NB=\"0\"/></STEP>"
                               "<NOTE><STEP WAITTIME=\"99\"/></NOTE>"
                               "<STEP WAITTIME=\"0\" FADETIME=\"0\"/>"
                               "</STEPS><EXTRA/></RACK><SENTINEL/></RACKS>";
        QXmlStreamReader reader(xml);
        reader.readNextStartElement();
        // The first call enters RACKS, this one reaches the RACK that readXml() expects to stand
        // on.
        reader.readNextStartElement();
        CRackForSceneWithSteps rack(nullptr);
        QVERIFY(rack.readXml(reader));
        QCOMPARE(rack.steps().size(), 2);
        QCOMPARE(rack.step(0)->duration().ticks(), 5);
        // A step read with no wait and no fade is raised to a wait of one tick, 40 ms, so it still
        // takes up time.
        QCOMPARE(rack.step(1)->waitTime().msecs(), 40);
        // Had reading stopped early, EXTRA would be found here; had it run on past the rack,
        // SENTINEL would be missed.
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));

        QByteArray out;
        {
            QXmlStreamWriter writer(&out);
            rack.writeXml(writer);
        }
        // The writer gives the real count, the raised wait of the second step, and an empty
        // FIXTUREDATAS even for the step that was read without one.
        QCOMPARE(out, QByteArray("<RACK TYPE=\"9\"><STEPS NB=\"2\">"
                                 "<STEP WAITTIME=\"3\" FADETIME=\"2\"><FIXTUREDATAS NB=\"0\"/></STEP>"
                                 "<STEP WAITTIME=\"1\" FADETIME=\"0\"><FIXTUREDATAS NB=\"0\"/></STEP>"
                                 "</STEPS></RACK>"));
        QCOMPARE(rack.typeText(), QStringLiteral("STEPS"));
        QCOMPARE(rack.type(), 9);
    }
};

ZEN_TEST_MAIN(tst_CRackForSceneWithSteps)
#include "tst_CRackForSceneWithSteps.moc"

/*
 * Checks how CZentrova5Project plays live scenes and keeps its banks in order. build() turns a
 * short layout text into banks and scenes and records them by name, so a case can write s("a1")
 * and compare playing() with a list of names. A case then sets fade times and release settings,
 * starts or stops scenes, and moves time with tick(), which advances m_clock and runs the engine
 * once. Fade settings must be in place before the start or stop that uses them. The later cases
 * leave time alone and check scene moves, bank moves and bank naming.
 */
#include <QtTest>

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <memory>

// Starting, releasing and stepping through live scenes on a project with
// banks made by hand. Fades advance through the engine's scene tick, driven
// by a clock the test moves.
class TestCZentrova5ProjectPlayback : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CZentrova5Project> m_project;
    // Both hashes only refer to objects and own none. Entries stay after a scene or bank leaves
    // the project, which the deletion and removal cases rely on. After cleanup() the pointers are
    // dead until the next build() clears them.
    QHash<QString, CSceneLive *> m_scenes;
    QHash<QString, CSceneBank *> m_banks;
    // Milliseconds. The value only grows and is not set back between cases, so time never runs
    // backwards for the engine.
    qint64 m_clock = 1000;

    // Banks from a description like "A:a1,a2 B: C:c1"; every scene without
    // fades, release and protection off.
    void build(const QString &layout)
    {
        // A project without defaults has no bank of its own, so the layout describes the whole
        // content.
        m_project = std::make_unique<CZentrova5Project>(false);
        m_scenes.clear();
        m_banks.clear();
        // For "A:a1,a2 B:" the parts are "A:a1,a2" and "B:". An empty layout has no parts and
        // gives a project without banks.
        for (const QString &part : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString bankName = part.section(QLatin1Char(':'), 0, 0);
            auto *bank = new CSceneBank;
            bank->setUniqueName(bankName);
            m_project->appendBank(bank);
            m_banks.insert(bankName, bank);
            // Everything after the colon is the scene list. For "B:" it is empty, and skipping
            // empty parts leaves the bank without scenes instead of adding one with no name.
            for (const QString &name : part.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                auto *scene = new CSceneLive;
                scene->setName(name);
                // With both settings off, starting a scene leaves the others playing. A case
                // therefore sees only the releases it asks for.
                scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
                scene->releaseSettings().protectMode = SceneReleaseSettings::Off;
                m_project->addScene(bank, scene);
                m_scenes.insert(name, scene);
            }
        }
        // The engine's tick time is process-wide: line it up with this case.
        m_project->computeScenes();
    }

    // An unknown name gives nullptr, and most callers dereference the result directly, so names
    // must match the layout.
    CSceneLive *s(const QString &name) const { return m_scenes.value(name); }

    void tick(int ms)
    {
        // The clock moves first, so that the engine's step sees the new time. A tick of 0 runs the
        // engine without letting time pass, which some data rows need.
        m_clock += ms;
        m_project->computeScenes();
    }

    // The playing scenes by name, in playing order.
    QString playing() const
    {
        // A scene is listed until its fade-out is over. A name in the text does not prove that the
        // scene is at full level, so the fade cases check fadeState() as well.
        QStringList names;
        for (const CSceneLive *scene : m_project->playingScenes())
            names << scene->name();
        return names.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        // The clock is shared by all CSceneLive objects, and it has to be in place before build()
        // runs the first engine tick.
        CSceneLive::setClock([this] { return m_clock; });
    }

    void cleanup()
    {
        m_project.reset();
    }

    void cleanupTestCase()
    {
        // The clock function captures this test object, so it is removed before the object goes
        // away.
        CSceneLive::setClock(nullptr);
    }

    // A scene fading in with release mode "Bank" leaves its bank mate at
    // full until the fade-in is over, then releases it.
    void fadeInReleasesItsBankAtTheEnd()
    {
        build(QStringLiteral("A:s1,s2"));
        s("s1")->setFadeInTime(VEXTime::fromMSecs(2000));
        s("s1")->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        s("s2")->setFadeOutTime(VEXTime::fromMSecs(1000));
        // The bank mate has no fade-in and is at full at once. It is started first, which is why
        // the playing order reads "s2 s1".
        m_project->startScene(s("s2"), false);
        m_project->startScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeIn));
        QCOMPARE(s("s2")->fadeState(), int(CScene::FadeNone));

        // The loop makes 49 ticks of 40 ms and stops at 1960 ms, one tick short of the 2000 ms
        // fade-in. A release that came early would show up on one of these steps.
        for (int t = 40; t < 2000; t += 40) {
            tick(40);
            QCOMPARE(s("s2")->fadeState(), int(CScene::FadeNone));
        }
        QCOMPARE(playing(), QStringLiteral("s2 s1"));
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeIn));
        tick(40); // 2000 ms reached
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeNone));
        QCOMPARE(s("s2")->fadeState(), int(CScene::FadeOut));
        // The bank mate is still listed because its own 1000 ms fade-out has only just begun.
        QCOMPARE(playing(), QStringLiteral("s2 s1"));
    }

    // The bank mate was already fading out: the fade-in holds it at full.
    void fadeInStopsTheOthersFadeOut()
    {
        build(QStringLiteral("A:s1,s2"));
        s("s1")->setFadeInTime(VEXTime::fromMSecs(2000));
        s("s1")->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        s("s2")->setFadeOutTime(VEXTime::fromMSecs(1000));
        m_project->startScene(s("s2"), false);
        m_project->stopScene(s("s2"), false);
        QCOMPARE(s("s2")->fadeState(), int(CScene::FadeOut));
        // If this start did not cancel the running fade-out, s2 would be gone after 1000 ms,
        // halfway through the 2000 ms fade-in that is meant to cover it.
        m_project->startScene(s("s1"), false);
        QCOMPARE(s("s2")->fadeState(), int(CScene::FadeNone));
        QCOMPARE(playing(), QStringLiteral("s2 s1"));
    }

    void secondStartDuringFadeInJumpsToFull()
    {
        build(QStringLiteral("A:s1,s2"));
        s("s1")->setFadeInTime(VEXTime::fromMSecs(2000));
        s("s1")->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        s("s2")->setFadeOutTime(VEXTime::fromMSecs(1000));
        m_project->startScene(s("s2"), false);
        m_project->startScene(s("s1"), false);
        tick(400);
        // The second start ends the fade-in at 400 of 2000 ms. The release that was waiting for
        // the end of the fade-in happens in the same call.
        m_project->startScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeNone));
        // Released at once, without its own fade-out.
        QCOMPARE(playing(), QStringLiteral("s1"));
        QVERIFY(!s("s2")->isPlaying());
    }

    // Released during its fade-in, a scene fades out from the level it has
    // reached (400 of 2000 ms in: 0.2, so 800 of its 1000 ms fade-out are
    // done), flash or not; the edited scene and one without a fade-out
    // leave at once.
    void stopDuringFadeIn_data()
    {
        QTest::addColumn<bool>("flash");
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("outElapsed"); // -1: gone at once
        QTest::newRow("plain scene") << false << 1000 << false << 800;
        QTest::newRow("flash scene") << true << 1000 << false << 800;
        QTest::newRow("no fade-out") << false << 0 << false << -1;
        QTest::newRow("the edited scene") << false << 1000 << true << -1;
    }

    void stopDuringFadeIn()
    {
        QFETCH(bool, flash);
        QFETCH(int, fadeOut);
        QFETCH(bool, edited);
        QFETCH(int, outElapsed);
        build(QStringLiteral("A:s1,s2"));
        s("s1")->setFadeInTime(VEXTime::fromMSecs(2000));
        s("s1")->setFadeOutTime(VEXTime::fromMSecs(fadeOut));
        s("s1")->liveSettings().setFlash(flash);
        s("s1")->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        m_project->startScene(s("s2"), false);
        m_project->startScene(s("s1"), false);
        tick(400);
        if (edited) {
            // The scene becomes the edited one only after its fade-in has begun. An edited scene
            // starts at full, so setting this earlier would leave no fade-in to interrupt.
            CEngineEditState &edit = m_project->editState();
            edit.editMode = true;
            edit.activePage = CEngineEditState::ControlPage;
            edit.editedScene = s("s1");
        }
        m_project->stopScene(s("s1"), false);
        // The fade-in's end would have released its bank mate: the stop does.
        QVERIFY(!s("s2")->isPlaying());
        // Both kinds of immediate exit end here: a fade-out time of 0, and the edited scene, whose
        // 1000 ms fade-out is skipped.
        if (outElapsed < 0) {
            QCOMPARE(playing(), QString());
            QVERIFY(!s("s1")->isPlaying());
            return;
        }
        QCOMPARE(playing(), QStringLiteral("s1"));
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeOut));
        QCOMPARE(s("s1")->fadeOutElapsed().msecs(), outElapsed);
        // Of the 1000 ms fade-out 800 count as done, so 200 ms more must finish it.
        tick(fadeOut - outElapsed);
        QCOMPARE(playing(), QString());
    }

    // Started again while it fades out, a scene fades back in from the
    // level it has come down to, or is at full at once without a fade-in.
    void startDuringFadeOutFadesBackIn_data()
    {
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<int>("fadeOut");
        QTest::addColumn<int>("outFor");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("inElapsed");
        // 400 of 1000 ms out leaves 0.6: 600 of the 1000 ms fade-in are done.
        QTest::newRow("same lengths") << 1000 << 1000 << 400 << int(CScene::FadeIn) << 600;
        // 250 of 1000 ms out leaves 0.75: 1500 of a 2000 ms fade-in.
        QTest::newRow("longer fade-in") << 2000 << 1000 << 250 << int(CScene::FadeIn) << 1500;
        // With no time spent fading out the level is still 1, so all 1000 ms of the fade-in count
        // as done. The state is still FadeIn, and the following tick of 0 ms ends it.
        QTest::newRow("fade-out just begun") << 1000 << 1000 << 0 << int(CScene::FadeIn) << 1000;
        QTest::newRow("no fade-in: full at once") << 0 << 1000 << 400 << int(CScene::FadeNone) << 0;
    }

    void startDuringFadeOutFadesBackIn()
    {
        QFETCH(int, fadeIn);
        QFETCH(int, fadeOut);
        QFETCH(int, outFor);
        QFETCH(int, state);
        QFETCH(int, inElapsed);
        build(QStringLiteral("A:s1"));
        s("s1")->setFadeOutTime(VEXTime::fromMSecs(fadeOut));
        m_project->startScene(s("s1"), false);
        // The fade-in time is set after the first start, so that start puts the scene at full and
        // the stop below fades out from the top. Set earlier, the stop would interrupt a fade-in
        // instead.
        s("s1")->setFadeInTime(VEXTime::fromMSecs(fadeIn));
        m_project->stopScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeOut));
        tick(outFor);
        QCOMPARE(s("s1")->fadeOutElapsed().msecs(), outFor);

        m_project->startScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), state);
        // For the row without a fade-in there is no elapsed time to check, and its remaining
        // fade-in below is 0 ms.
        if (state == CScene::FadeIn)
            QCOMPARE(s("s1")->fadeInElapsed().msecs(), inElapsed);
        // The rest of the fade-in, and then it plays on at full.
        tick(fadeIn - inElapsed);
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeNone));
        // Waits twice the fade-out time, 2000 ms here. If the interrupted fade-out were still
        // running underneath, the scene would have left the list by then.
        tick(2 * fadeOut);
        QCOMPARE(playing(), QStringLiteral("s1"));
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeNone));
    }

    void secondStopDuringFadeOutLeavesAtOnce()
    {
        build(QStringLiteral("A:s1"));
        s("s1")->setFadeOutTime(VEXTime::fromMSecs(1000));
        m_project->startScene(s("s1"), false);
        m_project->stopScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), int(CScene::FadeOut));
        tick(200);
        QCOMPARE(playing(), QStringLiteral("s1"));
        // There are 800 ms of the fade-out left, and the second stop drops them.
        m_project->stopScene(s("s1"), false);
        QCOMPARE(playing(), QString());
        QVERIFY(!s("s1")->isPlaying());
        // A scene that is not playing ignores a stop.
        m_project->stopScene(s("s1"), false);
        // A null scene is accepted and changes nothing.
        m_project->stopScene(nullptr, false);
        QCOMPARE(playing(), QString());
    }

    void editedSceneNeverFades_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("fades");
        // A scene counts as edited when edit mode is on, it is the edited scene, and the active
        // page is CONTROL or TOUCH. The two rows below each break one of these conditions, and the
        // fades come back.
        QTest::newRow("edited on CONTROL") << true << int(CEngineEditState::ControlPage) << false;
        QTest::newRow("edited on TOUCH") << true << int(CEngineEditState::TouchPage) << false;
        // On the SETUP page the window reports no edited scene.
        QTest::newRow("edited, SETUP page") << true << int(CEngineEditState::SetupPage) << true;
        QTest::newRow("not in edit mode") << false << int(CEngineEditState::ControlPage) << true;
    }

    void editedSceneNeverFades()
    {
        QFETCH(bool, editMode);
        QFETCH(int, page);
        QFETCH(bool, fades);
        build(QStringLiteral("A:s1"));
        s("s1")->setFadeInTime(VEXTime::fromMSecs(1000));
        s("s1")->setFadeOutTime(VEXTime::fromMSecs(1000));
        CEngineEditState &edit = m_project->editState();
        edit.editMode = editMode;
        edit.activePage = page;
        edit.editedScene = s("s1");

        m_project->startScene(s("s1"), false);
        // The fade time is the same 1000 ms in each row, so the difference in state comes from the
        // edit state alone.
        QCOMPARE(s("s1")->fadeState(), int(fades ? CScene::FadeIn : CScene::FadeNone));
        m_project->startScene(s("s1"), false); // ends a fade-in, if any
        // The scene is at full in each row by now. The stop either begins the 1000 ms fade-out,
        // with the scene still listed, or removes the scene within the call.
        m_project->stopScene(s("s1"), false);
        QCOMPARE(s("s1")->fadeState(), int(fades ? CScene::FadeOut : CScene::FadeNone));
        QCOMPARE(playing(), fades ? QStringLiteral("s1") : QString());
    }

    // The scene a1 of bank A starts while a2 (bank A) and b1 (bank B) play;
    // the others' protection and a1's release mode decide who stays.
    void releaseAgainstProtection_data()
    {
        // In both settings 0 means off and 1 covers all banks. Release 1 against protection 0
        // leaves only a1, while protection 1 keeps both other scenes whatever the release mode is.
        QTest::addColumn<int>("releaseMode");
        QTest::addColumn<int>("protectMode");
        QTest::addColumn<QString>("protectList");
        QTest::addColumn<QString>("playingAfter");

        // Worked out from the two rules: a protection of 2 keeps a scene from
        // its own bank's scenes, 3 from other banks' scenes, 4 from the
        // listed banks'; release 2 takes a1's bank, 3 the others, 4 the
        // listed (B).
        const struct { int m; int p; const char *left; } rows[] = {
            {0, 0, "a2 b1 a1"}, {0, 1, "a2 b1 a1"}, {0, 2, "a2 b1 a1"}, {0, 3, "a2 b1 a1"}, {0, 4, "a2 b1 a1"},
            {1, 0, "a1"},       {1, 1, "a2 b1 a1"}, {1, 2, "a2 a1"},    {1, 3, "b1 a1"},    {1, 4, "a2 b1 a1"},
            {2, 0, "b1 a1"},    {2, 1, "a2 b1 a1"}, {2, 2, "a2 b1 a1"}, {2, 3, "b1 a1"},    {2, 4, "a2 b1 a1"},
            {3, 0, "a2 a1"},    {3, 1, "a2 b1 a1"}, {3, 2, "a2 a1"},    {3, 3, "a2 b1 a1"}, {3, 4, "a2 b1 a1"},
            {4, 0, "a2 a1"},    {4, 1, "a2 b1 a1"}, {4, 2, "a2 a1"},    {4, 3, "a2 b1 a1"}, {4, 4, "a2 b1 a1"},
        };
        // As an example, release 3 against protection 2 takes aim at b1 in the other bank.
        // Protection 2 guards b1 only from scenes of its own bank, and a1 is not one of them, so
        // b1 goes and "a2 a1" is left. The protection list names A in all of these rows, which
        // matters for protection 4 only.
        for (const auto &row : rows) {
            QTest::addRow("release %d, protect %d", row.m, row.p)
                << row.m << row.p << QStringLiteral("A") << QString::fromLatin1(row.left);
        }
        // Protected from bank B only: a1 of bank A may release both.
        QTest::newRow("release 1, protect 4 listing B") << 1 << 4 << QStringLiteral("B") << QStringLiteral("a1");
        // Release 4 lists bank B and so reaches b1 but not a2. The protection of b1 names B, while
        // a1 comes from A, so b1 is released.
        QTest::newRow("release 4, protect 4 listing B") << 4 << 4 << QStringLiteral("B") << QStringLiteral("a2 a1");
    }

    void releaseAgainstProtection()
    {
        QFETCH(int, releaseMode);
        QFETCH(int, protectMode);
        QFETCH(QString, protectList);
        QFETCH(QString, playingAfter);
        build(QStringLiteral("A:a1,a2 B:b1"));
        // The lists hold bank identities, as the scene file stores them.
        s("a1")->releaseSettings().releaseMode = releaseMode;
        // The list is filled for each row but only counts in release mode 4.
        s("a1")->releaseSettings().releaseBanks = QStringList{m_banks.value(QStringLiteral("B"))->uuid()};
        for (const char *name : {"a2", "b1"}) {
            SceneReleaseSettings &r = s(QLatin1String(name))->releaseSettings();
            r.protectMode = protectMode;
            r.protectBanks = QStringList{m_banks.value(protectList)->uuid()};
        }
        // Both scenes have their own release mode off from build(), so starting b1 does not push
        // a2 out before a1 arrives.
        m_project->startScene(s("a2"), false);
        m_project->startScene(s("b1"), false);
        m_project->startScene(s("a1"), false);
        // No scene here has a fade-out, so released scenes are gone when startScene() returns and
        // no tick is needed.
        QCOMPARE(playing(), playingAfter);
    }

    void stepThroughBanks_data()
    {
        // An empty bank name steps through all banks. The release mode is off for each scene, so
        // the earlier scenes keep playing, and the expected text is the start list followed by the
        // scene that the step started, if there was one.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("bank");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("playingAfter");

        const QString acb = QStringLiteral("A:a1,a2 B: C:c1");
        QTest::newRow("next from a2 skips the empty bank") << acb << "a2" << "" << 1 << "a2 c1";
        QTest::newRow("next from c1 wraps to a1") << acb << "c1" << "" << 1 << "c1 a1";
        QTest::newRow("next inside a bank") << acb << "a1" << "" << 1 << "a1 a2";
        QTest::newRow("previous from a1 wraps to c1") << acb << "a1" << "" << -1 << "a1 c1";
        QTest::newRow("previous from c1 skips the empty bank") << acb << "c1" << "" << -1 << "c1 a2";
        QTest::newRow("next in A from a2 stays in A") << acb << "a2" << "A" << 1 << "a2 a1";
        QTest::newRow("previous in A from a1 stays in A") << acb << "a1" << "A" << -1 << "a1 a2";
        // The playing scene is in A and the step is limited to C, so nothing is started, although
        // C has a free scene.
        QTest::newRow("restricted to another bank") << acb << "a2" << "C" << 1 << "a2";
        // The only scene of the show is its own successor. It is playing already, so the walk ends
        // where it began and the list does not change.
        QTest::newRow("back to itself, nothing starts") << "A: B:b1" << "b1" << "" << 1 << "b1";
        QTest::newRow("back to itself going back") << "A: B:b1" << "b1" << "" << -1 << "b1";
        // From a2 the next scene is b1, which is playing, so the walk goes on and wraps to a1.
        // From b1 the next is a1 too, and it is listed once.
        QTest::newRow("a playing successor is passed over") << "A:a1,a2 B:b1" << "a2,b1" << "" << 1 << "a2 b1 a1";
        // Three scenes, so that the first, the second and the last differ.
        const QString three = QStringLiteral("A:a1,a2,a3 B:b1");
        QTest::newRow("next in A from the last wraps to the first") << three << "a3" << "A" << 1 << "a3 a1";
        QTest::newRow("previous in A from the first wraps to the last") << three << "a1" << "A" << -1 << "a1 a3";
        QTest::newRow("previous in A from the second") << three << "a2" << "A" << -1 << "a2 a1";
        QTest::newRow("next in A from the first") << three << "a1" << "A" << 1 << "a1 a2";
        QTest::newRow("previous from b1 is the last of A") << three << "b1" << "" << -1 << "b1 a3";
        QTest::newRow("next from a3 is the first of B") << three << "a3" << "" << 1 << "a3 b1";
    }

    void stepThroughBanks()
    {
        QFETCH(QString, layout);
        QFETCH(QString, start);
        QFETCH(QString, bank);
        QFETCH(int, direction);
        QFETCH(QString, playingAfter);
        build(layout);
        for (const QString &name : start.split(QLatin1Char(',')))
            m_project->startScene(s(name), false);
        // A null bank lets the step cross from one bank to the next; otherwise it wraps inside the
        // given bank.
        CSceneBank *within = bank.isEmpty() ? nullptr : m_banks.value(bank);
        if (direction > 0)
            m_project->playNextScenes(within);
        else
            m_project->playPreviousScenes(within);
        QCOMPARE(playing(), playingAfter);
    }

    // The started scene's release mode is what releases the one before.
    void nextReleasesThroughTheStartedScene()
    {
        build(QStringLiteral("A:a1,a2"));
        // The setting is on a2, the scene about to start. On a1 it would have no effect here,
        // because a1 is alone when it starts.
        s("a2")->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        m_project->startScene(s("a1"), false);
        m_project->playNextScenes(nullptr);
        QCOMPARE(playing(), QStringLiteral("a2"));
    }

    void liveEditOption_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("recordsAfter");
        QTest::newRow("0 keeps the live edit") << 0 << 1;
        QTest::newRow("1 empties it") << 1 << 0;
    }

    void liveEditOption()
    {
        QFETCH(int, option);
        QFETCH(int, recordsAfter);
        build(QStringLiteral("A:s1"));
        m_project->setLiveEditOptions(option);
        // The test only counts entries, so the record is filed under a null fixture instead of
        // patching a real one.
        m_project->liveEditData().insert(nullptr, new CDmxFixtureData);
        m_project->startScene(s("s1"), false);
        QCOMPARE(m_project->liveEditData().size(), recordsAfter);
    }

    void stopScenesFadesFromFull()
    {
        build(QStringLiteral("A:a1,a2,a3 B:b1"));
        s("a1")->setFadeInTime(VEXTime::fromMSecs(1000));
        s("a1")->setFadeOutTime(VEXTime::fromMSecs(1000));
        s("a2")->setFadeOutTime(VEXTime::fromMSecs(500));
        for (const char *name : {"a1", "a2", "a3", "b1"})
            m_project->startScene(s(QLatin1String(name)), false);
        // This leaves a1 at 200 of its 1000 ms fade-in, which is a level of 0.2.
        tick(200);
        m_project->stopScenes(m_banks.value(QStringLiteral("A")));
        QCOMPARE(s("a1")->fadeState(), int(CScene::FadeOut));
        // Unlike stopScene(), stopping a whole bank ignores the level reached. At 0.2 a single
        // stop would count 800 ms of the fade-out as done, but here it starts at 0.
        QCOMPARE(s("a1")->fadeOutElapsed().msecs(), 0);
        QCOMPARE(s("a2")->fadeState(), int(CScene::FadeOut));
        // With no fade-out time a3 leaves at once, and b1 stays because its bank was not the one
        // stopped.
        QCOMPARE(playing(), QStringLiteral("a1 a2 b1"));
        tick(200);
        QCOMPARE(s("a1")->fadeOutElapsed().msecs(), 200);
        // Scenes already fading out start their fade-out again from full.
        m_project->stopScenes(nullptr);
        // A null bank stops all banks, so b1 goes now. The two scenes still fading stay listed: a
        // second stopScenes() restarts their fade-outs, where a second stopScene() would have
        // removed them.
        QCOMPARE(playing(), QStringLiteral("a1 a2"));
        QCOMPARE(s("a1")->fadeState(), int(CScene::FadeOut));
        QCOMPARE(s("a1")->fadeOutElapsed().msecs(), 0);
        QCOMPARE(s("a2")->fadeOutElapsed().msecs(), 0);
    }

    void deleteSceneReportsAForeignScene()
    {
        build(QStringLiteral("A:a1,a2"));
        m_project->startScene(s("a1"), false);
        // Deleting a playing scene also takes it out of the playing list, its bank and the show's
        // list.
        QVERIFY(m_project->deleteScene(s("a1")));
        QCOMPARE(m_project->banks().first()->count(), 1);
        QCOMPARE(playing(), QString());
        QCOMPARE(m_project->GetNumberofScene(false), 1);
        // The project has let go of the deleted scene, so the test frees it.
        std::unique_ptr<CSceneLive> gone(s("a1"));

        CSceneLive stranger;
        // The expected message has to be announced before the call that prints it, and the text
        // must match exactly. Qt Test also fails the case if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "CShow::DeleteScene");
        // The stranger lives on the stack, so the project must refuse it without taking it over or
        // freeing it.
        QVERIFY(!m_project->deleteScene(&stranger));
    }

    void moveScene_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("banksAfter");
        QTest::newRow("within, to the front") << "a3" << "A" << 0 << "A:a3,a1,a2 B:b1";
        // The index is bounded to the bank's end: a1 leaves the front, a2 and a3 close up, and a1
        // goes in last.
        QTest::newRow("within, past the end bounded") << "a1" << "A" << 9 << "A:a2,a3,a1 B:b1";
        // Within the scene's own bank a negative index is bounded to 0, so a2 goes to the front.
        QTest::newRow("within, negative bounded") << "a2" << "A" << -4 << "A:a2,a1,a3 B:b1";
        QTest::newRow("to another bank") << "a2" << "B" << 0 << "A:a1,a3 B:a2,b1";
        // For a move into another bank, -1 means the end and not the front as it does within the
        // same bank.
        QTest::newRow("to another bank's end") << "a2" << "B" << -1 << "A:a1,a3 B:b1,a2";
    }

    void moveScene()
    {
        QFETCH(QString, scene);
        QFETCH(QString, target);
        QFETCH(int, index);
        QFETCH(QString, banksAfter);
        build(QStringLiteral("A:a1,a2,a3 B:b1"));
        m_project->moveScene(s(scene), m_banks.value(target), index);
        QStringList parts;
        // Writes the banks back in the layout notation that build() reads, so one comparison
        // covers the order of banks and scenes as well as scenes lost or doubled.
        for (CSceneBank *bank : m_project->banks()) {
            QStringList names;
            for (const CScene *sc : qAsConst(*bank))
                names << sc->name();
            parts << bank->name() + QLatin1Char(':') + names.join(QLatin1Char(','));
        }
        QCOMPARE(parts.join(QLatin1Char(' ')), banksAfter);
        // The scene's own link to its bank must follow the move as well.
        QCOMPARE(s(scene)->bank(), m_banks.value(target));
    }

    // The show's scene list follows the bank order and keeps every scene.
    void moveBankReordersTheSceneList()
    {
        build(QStringLiteral("A:a1,a2 B:b1 C:c1,c2"));
        auto *loose = new CSceneLive;
        loose->setName(QStringLiteral("loose"));
        // A scene that is in the show but in no bank. It must survive the reordering, and it ends
        // up after the scenes of the banks.
        m_project->InsertScene(loose, -1);
        m_project->moveBank(2, 0);
        QStringList names;
        for (const CScene *scene : m_project->getScenes(false))
            names << scene->name();
        QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("c1 c2 a1 a2 b1 loose"));
        QCOMPARE(m_project->bankIndex(m_banks.value(QStringLiteral("C"))), 0);
        // An index past the last bank is ignored, not bounded as in moveScene(): C stays first
        // instead of moving to the end.
        m_project->moveBank(0, 7);
        QCOMPARE(m_project->bankIndex(m_banks.value(QStringLiteral("C"))), 0);
    }

    void removeAndInsertBank()
    {
        build(QStringLiteral("A:a1 B:b1,b2"));
        CSceneBank *b = m_banks.value(QStringLiteral("B"));
        m_project->startScene(s("b1"), false);
        // Removing a bank takes its scenes out of the show and stops the ones playing. The bank
        // object lives on with its scenes inside, so it can be inserted again below.
        m_project->removeBank(b);
        QCOMPARE(m_project->bankCount(), 1);
        QCOMPARE(m_project->GetNumberofScene(false), 1);
        QCOMPARE(playing(), QString());
        QVERIFY(!s("b1")->isPlaying());

        m_project->insertBank(b, 0);
        m_project->insertBank(b, 1); // present: stays first
        QCOMPARE(m_project->bankIndex(b), 0);
        // The two scenes of B return with their bank and join a1. The second insertion of the same
        // bank did not add them twice.
        QCOMPARE(m_project->GetNumberofScene(false), 3);
        QCOMPARE(m_project->bankOfScene(s("b2")), b);
        QCOMPARE(m_project->bankOfScene(nullptr), nullptr);
    }

    void newBankName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no bank") << QStringList() << QString() << QStringLiteral("Bank 1");
        // The number starts at 1 and must go up until no bank has the name. "Bank 2" differs from
        // "Bank 1", and then "Bank 1" matches and raises the number to 2. Ending there would
        // repeat "Bank 2", so the banks are gone through again and the result is "Bank 3".
        QTest::newRow("2 then 1: restarts from the first bank") << QStringList{"Bank 2", "Bank 1"} << QString() << QStringLiteral("Bank 3");
        // The first gap is used, not the number after the highest.
        QTest::newRow("1 and 3") << QStringList{"Bank 1", "Bank 3"} << QString() << QStringLiteral("Bank 2");
        QTest::newRow("1, 2, 3") << QStringList{"Bank 1", "Bank 3", "Bank 2"} << QString() << QStringLiteral("Bank 4");
        // Numbers are counted for each base apart: "Bank 2" does not take the number 2 away from
        // "Drums".
        QTest::newRow("own base") << QStringList{"Drums 1", "Bank 2"} << QStringLiteral("Drums") << QStringLiteral("Drums 2");
    }

    void newBankName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, base);
        QFETCH(QString, expected);
        // An empty layout gives a project with no banks, so only the names of the row are present.
        build(QString());
        for (const QString &name : names) {
            auto *bank = new CSceneBank;
            bank->setUniqueName(name);
            m_project->appendBank(bank);
        }
        QCOMPARE(m_project->newBankName(base), expected);
    }

    // Bank 1 and Bank 3 give Bank 2; once it exists the next is Bank 4.
    void newBankNameTwice()
    {
        // The layout gives one empty bank, which is then renamed, because a name with a space
        // cannot be written in the layout notation.
        build(QStringLiteral("x:"));
        m_project->banks().first()->setUniqueName(QStringLiteral("Bank 1"));
        auto *third = new CSceneBank;
        third->setUniqueName(QStringLiteral("Bank 3"));
        m_project->appendBank(third);
        // Without an argument the base is "Bank", as in the rows above with an empty base.
        const QString second = m_project->newBankName();
        QCOMPARE(second, QStringLiteral("Bank 2"));
        auto *bank = new CSceneBank;
        bank->setUniqueName(second);
        m_project->appendBank(bank);
        QCOMPARE(m_project->newBankName(), QStringLiteral("Bank 4"));
    }
};

ZEN_TEST_MAIN(TestCZentrova5ProjectPlayback)
#include "tst_CZentrova5ProjectPlayback.moc"

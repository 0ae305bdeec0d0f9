/*
 * Runs Qt Test cases against CZentrova5Project: its default contents, its touch page and fixture
 * group lists, the record tables a fixture deletion touches, and the reloading of a fixture
 * profile. Most cases build a project in m_project, patch fixtures into it, fill tables through
 * record(), call one operation and compare what is left. Stored records are compared as text
 * through describe(), which also checks that the presets belong to the current profile. The
 * project and the undo stack are shared state, so cleanup() empties both after each case. One case
 * uses the static createNewProject() and deleteCurrentProject() pair and leaves m_project empty.
 */
#include <QtTest>

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "HardwareOutputManager.h"
#include "CRackForSceneWithEffectValue.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "FixturePatchCommands.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QUndoStack>

#include <memory>

namespace {

QString dataPath(const QString &name)
{
    // ZEN_TEST_DATA has to be a string literal, because it is joined to the slash at compile time.
    // The file need not exist: absoluteFilePath() only builds a path, and the reload case for a
    // missing file depends on that.
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

// The GoboSpot test profile: channel 0 dimmer, 1 gobo wheel (Open, Star,
// and Ring in v1 / Dots in v2), 2 shutter.
const QString kV1 = QStringLiteral("reload/v1/GoboSpot.xml");
// A reload from kV1 to this file succeeds. The constant is also matched against the end of a
// profile's path, so it must stay a relative path with forward slashes.
const QString kV2 = QStringLiteral("reload/v2/GoboSpot.xml");
// The file that a reload from kV1 must refuse.
const QString kChanged = QStringLiteral("reload/changed/GoboSpot.xml");

// Returns the first preset with that name, or nullptr. The callers store the result unchecked, so
// a misspelt name gives a channel without a preset, which describe() shows as "-". The channel
// itself must exist, since channelAt() is dereferenced at once.
CFPXPreset *presetNamed(const CFPXFixture *profile, int channel, const QString &name)
{
    for (CFPXPreset *preset : profile->channelAt(channel)->presetList()) {
        if (preset->name() == name)
            return preset;
    }
    return nullptr;
}

// "<channel's preset name>@<level>" for each channel of a record, "-" where
// the channel holds nothing; checks that every preset belongs to the profile.
QString describe(const CDmxFixtureData *record, const CFPXFixture *profile)
{
    // FixtureDataHash::value() gives nullptr for a fixture without a record, so a lost record
    // shows up as a text mismatch instead of a crash.
    if (!record)
        return QStringLiteral("none");
    QStringList parts;
    for (int c = 0; c < record->channelCount(); ++c) {
        const SChannelValue &v = record->channelValueAt(c);
        if (!v.preset) {
            parts << QStringLiteral("-");
            continue;
        }
        // Only the pointer is compared here, before name() is read. A preset left over from a
        // freed profile is therefore reported without being dereferenced.
        if (!profile->channelAt(c)->presetList().contains(v.preset))
            return QStringLiteral("foreign preset on channel %1").arg(c);
        parts << QStringLiteral("%1@%2").arg(v.preset->name()).arg(double(v.level));
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestCZentrova5Project : public QObject
{
    Q_OBJECT

private:
    // Destroying the project also clears CShow::instance(). Assigning a new project over an old
    // one would construct the second while the first is still alive, so a case that needs two
    // resets the pointer in between.
    std::unique_ptr<CZentrova5Project> m_project;

    // Creates a fixture and hands it to the project. The returned pointer is for reference only
    // until the project deletes the fixture from its patch; from then on the caller has to free
    // it. Callers space the channels (1, 10, 20, 100) so that these three-channel fixtures do not
    // overlap.
    CDmxFixture *patch(CFPXFixture *profile, int channel)
    {
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(channel), 1));
        m_project->AddFixture(fixture);
        return fixture;
    }

    // A record with the dimmer at 0.5, the named gobo and the shutter open.
    static CDmxFixtureData *record(FixtureDataHash &table, CFixture *fixture, const QString &gobo)
    {
        CFPXFixture *profile = fixture->profile();
        auto *data = new CDmxFixtureData(fixture);
        // The three levels differ, so a value that ended up on the wrong channel would change the
        // text from describe().
        data->channelValueAt(0) = SChannelValue{presetNamed(profile, 0, QStringLiteral("Dimmer")), 0.5f};
        data->channelValueAt(1) = SChannelValue{presetNamed(profile, 1, gobo), 0.25f};
        data->channelValueAt(2) = SChannelValue{presetNamed(profile, 2, QStringLiteral("Open")), 1.0f};
        // The hash holds plain pointers and insert() would overwrite an earlier one without
        // freeing it. Without an earlier record this deletes nullptr, which does nothing.
        delete table.value(fixture);
        table.insert(fixture, data);
        return data;
    }

private slots:
    void initTestCase()
    {
        setBeamImageSize(36);
        // QtVexCore is a process-wide singleton, so a builder that is already set is kept.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    }

    void cleanup()
    {
        // Commands can hold fixtures whose profile belongs to the project, so the commands have to
        // go while that profile still exists.
        undoStack()->clear();
        m_project.reset();
    }

    void constructionWithAndWithoutDefaults()
    {
        m_project = std::make_unique<CZentrova5Project>(false);
        QCOMPARE(CShow::instance(), static_cast<CShow *>(m_project.get()));
        QCOMPARE(CZentrova5Project::instance(), m_project.get());
        QCOMPARE(m_project->bankCount(), 0);
        QCOMPARE(m_project->touchPageCount(), 0);
        QCOMPARE(m_project->fixtureGroupCount(), 0);
        // With no pages at all there is no first page to fall back on, so the result is nullptr.
        // touchPageAt() covers the fallback.
        QCOMPARE(m_project->touchPageAt(-1), nullptr);
        QCOMPARE(m_project->GetUniverseCount(), 100);
        QCOMPARE(m_project->liveEditPriority(), 3);
        QCOMPARE(m_project->liveEditOptions(), 0);
        QCOMPARE(m_project->selectedLiveBank(), -1);
        // The reset is explicit so that the next check sees the state with no project at all.
        m_project.reset();
        QCOMPARE(CShow::instance(), nullptr);

        m_project = std::make_unique<CZentrova5Project>(true);
        QCOMPARE(m_project->GetUniverseCount(), 100);
        QCOMPARE(m_project->touchPageCount(), 1);
        QCOMPARE(m_project->touchPageAt(0)->name(), QStringLiteral("Page 1"));
        QVERIFY(dynamic_cast<CZentrovaTouchPage *>(m_project->touchPageAt(0)));
        QCOMPARE(m_project->bankCount(), 1);
        CSceneBank *bank = m_project->bankAt(0);
        QCOMPARE(bank->name(), QStringLiteral("Bank 1"));
        // The first of the default colours.
        QCOMPARE(bank->color(), QColor(255, 207, 8));
        QCOMPARE(bank->count(), 1);
        auto *scene = dynamic_cast<CSceneLive *>(bank->sceneAt(0));
        QVERIFY(scene);
        QCOMPARE(scene->color(), bank->color());
        QCOMPARE(scene->bank(), bank);
        QCOMPARE(m_project->GetNumberofScene(false), 1);
        // The bank's scene is also in the show's own list: both ways lead to the same object.
        QCOMPARE(m_project->GetScene(0), static_cast<CScene *>(scene));
        QCOMPARE(m_project->fixtureGroupCount(), 1);
        QCOMPARE(m_project->firstFixtureGroup()->name(), QStringLiteral("All"));
        QVERIFY(m_project->playingScenes().isEmpty());
    }

    void touchPageAt_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::newRow("-1 gives the first") << -1 << QStringLiteral("one");
        QTest::newRow("5 gives the first") << 5 << QStringLiteral("one");
        QTest::newRow("3 (one past) gives the first") << 3 << QStringLiteral("one");
        QTest::newRow("2") << 2 << QStringLiteral("three");
    }

    // The project is built without defaults, so the three pages take indexes 0 to 2. The valid row
    // asks for index 2 and expects "three", which cannot be confused with the fallback to "one".
    void touchPageAt()
    {
        QFETCH(int, index);
        QFETCH(QString, page);
        m_project = std::make_unique<CZentrova5Project>(false);
        for (const char *name : {"one", "two", "three"})
            m_project->appendTouchPage(m_project->createTouchPage(QLatin1String(name)));
        QCOMPARE(m_project->touchPageAt(index)->name(), page);
    }

    void touchPageListOperations()
    {
        m_project = std::make_unique<CZentrova5Project>(true);
        // A page created without a name is numbered after the existing "Page 1", and it is not in
        // the list until it is inserted.
        CZentrovaTouchPage *second = m_project->createTouchPage();
        QCOMPARE(second->name(), QStringLiteral("Page 2"));
        m_project->insertTouchPage(second, 0);
        QCOMPARE(m_project->touchPageIndex(second), 0);
        m_project->moveTouchPage(0, 1);
        QCOMPARE(m_project->touchPageIndex(second), 1);
        m_project->renameTouchPage(1, QStringLiteral("Drums"));
        QCOMPARE(second->name(), QStringLiteral("Drums"));
        // Here -1 means the last page, which is the second one after the move above. This differs
        // from touchPageAt(-1), which gives the first page.
        m_project->removeTouchPageAt(-1);
        QCOMPARE(m_project->touchPageCount(), 1);
        QCOMPARE(m_project->touchPageIndex(second), -1);
        // An index past the end is ignored, so the last remaining page stays.
        m_project->removeTouchPageAt(4);
        QCOMPARE(m_project->touchPageCount(), 1);
        // Removing a page only takes it out of the list, which leaves the test to free it.
        delete second;
    }

    void fixtureGroupListOperations()
    {
        m_project = std::make_unique<CZentrova5Project>(true);
        auto *a = new CFixtureGroup(QStringLiteral("A"));
        auto *b = new CFixtureGroup(QStringLiteral("B"));
        m_project->insertFixtureGroup(a, -1);
        // The -1 above appended A after the default group, giving All, A. Inserting B at 1 makes
        // it All, B, A, so A is found at index 2.
        m_project->insertFixtureGroup(b, 1);
        QCOMPARE(m_project->fixtureGroupIndex(b), 1);
        QCOMPARE(m_project->fixtureGroupAt(2), a);
        // Groups have no fallback: an index outside the list gives nullptr, unlike touchPageAt().
        QCOMPARE(m_project->fixtureGroupAt(3), nullptr);
        QCOMPARE(m_project->fixtureGroupAt(-1), nullptr);
        // The first group stays.
        m_project->removeFixtureGroupAt(0);
        QCOMPARE(m_project->fixtureGroupCount(), 3);
        m_project->removeFixtureGroupAt(1);
        QCOMPARE(m_project->fixtureGroupCount(), 2);
        // B was the group at index 1, and the project no longer holds it after the removal.
        delete b;
    }

    // A deleted fixture leaves no record in the scenes' computed output, the
    // SETUP page's data or the scene-edit data; the live edit keeps its own
    // (the delete command restores it).
    void deletingAFixtureEmptiesTheTables_data()
    {
        QTest::addColumn<bool>("several");
        QTest::newRow("DeleteFixture") << false;
        QTest::newRow("DeleteFixtures") << true;
    }

    void deletingAFixtureEmptiesTheTables()
    {
        QFETCH(bool, several);
        m_project = std::make_unique<CZentrova5Project>(true);
        CFPXFixture *profile = m_project->GetProfile(dataPath(kV1), 0);
        QVERIFY(profile);
        CDmxFixture *kept = patch(profile, 1);
        CDmxFixture *gone = patch(profile, 10);
        auto *scene = dynamic_cast<CSceneLive *>(m_project->GetScene(0));
        auto *setupScene = new CSceneLive;
        m_project->setupPageScenes().append(setupScene);
        // Each of the five tables gets a record for both fixtures, so the checks can tell a table
        // that was emptied whole from one that lost a single entry.
        for (FixtureDataHash *table : {&scene->outputFixtureDatas(), &setupScene->outputFixtureDatas(),
                                       &m_project->setupPageData(), &m_project->editData(),
                                       &m_project->liveEditData()}) {
            record(*table, kept, QStringLiteral("Star"));
            record(*table, gone, QStringLiteral("Star"));
        }

        if (several)
            QVERIFY(m_project->DeleteFixtures({gone}));
        else
            QVERIFY(m_project->DeleteFixture(gone));
        // Computed outputs are emptied whole, including the kept fixture's record. The setup and
        // edit tables lose only the deleted fixture's entry.
        QVERIFY(scene->outputFixtureDatas().isEmpty());
        QVERIFY(setupScene->outputFixtureDatas().isEmpty());
        QCOMPARE(m_project->setupPageData().keys(), QList<CFixture *>{kept});
        QCOMPARE(m_project->editData().keys(), QList<CFixture *>{kept});
        QCOMPARE(m_project->liveEditData().size(), 2);
        QCOMPARE(m_project->GetFixtureCount(), 1);
        // The live edit still has a record keyed by the deleted fixture. It is taken out and freed
        // before the fixture, so that no key points to a dead object.
        delete m_project->liveEditData().take(gone);
        delete gone;

        // Adding empties the outputs as well.
        record(scene->outputFixtureDatas(), kept, QStringLiteral("Star"));
        patch(profile, 20);
        QVERIFY(scene->outputFixtureDatas().isEmpty());
    }

    void reloadWithChangedChannelCountFails()
    {
        m_project = std::make_unique<CZentrova5Project>(true);
        CFPXFixture *profile = m_project->GetProfile(dataPath(kV1), 0);
        QVERIFY(profile);
        const QString name = profile->path();
        CDmxFixture *fixture = patch(profile, 1);
        // A refused reload must leave everything as it was: the same path, the same profile on the
        // fixture, and the profile still in the project's list.
        QVERIFY(!m_project->reloadProfile(profile, dataPath(kChanged)));
        QCOMPARE(profile->path(), name);
        QCOMPARE(fixture->profile(), profile);
        QVERIFY(m_project->profiles().contains(profile));
        // A file that cannot be read fails the same way.
        QVERIFY(!m_project->reloadProfile(profile, dataPath(QStringLiteral("reload/missing/GoboSpot.xml"))));
        QCOMPARE(profile->path(), name);
    }

    // Channel values follow the new profile's equivalent presets; "Ring",
    // which v2 no longer has, is cleared everywhere it was stored.
    void reloadRebindsStoredData()
    {
        m_project = std::make_unique<CZentrova5Project>(true);
        CFPXFixture *v1 = m_project->GetProfile(dataPath(kV1), 0);
        QVERIFY(v1);
        CDmxFixture *star = patch(v1, 1);
        CDmxFixture *ring = patch(v1, 10);
        auto *scene = dynamic_cast<CSceneLive *>(m_project->GetScene(0));

        auto *steps = new CRackForSceneWithSteps(scene);
        auto *step = new CStep(scene);
        steps->addStep(step, -1);
        auto *values = new CRackForSceneWithEffectValue(scene);
        scene->setRacks({steps, values});
        // The steps rack decides the scene type, even with an effect value rack beside it.
        QCOMPARE(scene->sceneType(), int(CSceneWithRack::TypeSteps));
        const QList<CFixtureBeam *> beams{star->beams().first()};
        // The features take indexes 0 Dimmer, 1 Ring and 2 Star, and the range is set on Star.
        // Once the reload drops Ring, Star moves to index 1 and must bring its beams and its range
        // of 0.2 to 0.7 along.
        values->addFeature(presetNamed(v1, 0, QStringLiteral("Dimmer")), beams);
        values->addFeature(presetNamed(v1, 1, QStringLiteral("Ring")), beams);
        values->addFeature(presetNamed(v1, 1, QStringLiteral("Star")), beams);
        values->setFeatureRange(2, 0.2f, 0.7f);

        QList<FixtureDataHash *> tables{&m_project->setupPageData(), &m_project->editData(),
                                        &m_project->liveEditData(), &scene->fixtureDatas(),
                                        &step->editFixtureDatas()};
        for (FixtureDataHash *table : tables) {
            record(*table, star, QStringLiteral("Star"));
            record(*table, ring, QStringLiteral("Ring"));
        }
        // This table is kept out of the list above because the reload empties it instead of
        // rebinding its values.
        record(m_project->fixtureData(), star, QStringLiteral("Star"));

        QVERIFY(m_project->reloadProfile(v1, dataPath(kV2)));
        // The new profile is reached through a fixture, since the reload puts a new object in
        // place of v1. From here on v1 is only compared as a pointer and must not be dereferenced.
        CFPXFixture *v2 = star->profile();
        QVERIFY(v2);
        QVERIFY(!m_project->profiles().contains(v1));
        QCOMPARE(ring->profile(), v2);
        QCOMPARE(v2->channelAt(1)->presetList().size(), 3);

        for (FixtureDataHash *table : tables) {
            QCOMPARE(describe(table->value(star), v2), QStringLiteral("Dimmer@0.5 Star@0.25 Open@1"));
            // Only the gobo channel is cleared; the dimmer and shutter of the same record are
            // rebound with their levels.
            QCOMPARE(describe(table->value(ring), v2), QStringLiteral("Dimmer@0.5 - Open@1"));
        }
        // The engine's table is rebuilt from scratch on the next tick.
        QVERIFY(m_project->fixtureData().isEmpty());

        QCOMPARE(values->presets().size(), 2);
        QCOMPARE(values->presets().at(0).preset, presetNamed(v2, 0, QStringLiteral("Dimmer")));
        const EffectFeature gobo = values->presets().at(1);
        QCOMPARE(gobo.preset, presetNamed(v2, 1, QStringLiteral("Star")));
        QCOMPARE(gobo.beams.keys(), beams);
        QCOMPARE(gobo.from, 0.2f);
        QCOMPARE(gobo.to, 0.7f);
    }

    // Commands that hold fixtures of the old profile go with the undo
    // history before the profile is freed: nothing can bring such a
    // fixture back afterwards.
    void reloadClearsTheUndoHistory_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("undone addition") << false;
        QTest::newRow("deletion in force") << true;
    }

    void reloadClearsTheUndoHistory()
    {
        QFETCH(bool, deletion);
        m_project = std::make_unique<CZentrova5Project>(true);
        CFPXFixture *v1 = m_project->GetProfile(dataPath(kV1), 0);
        QVERIFY(v1);
        // This fixture stays patched throughout. It gives the final loop a fixture to look at and
        // explains the expected count of 1 in both rows.
        patch(v1, 100);
        if (deletion) {
            CDmxFixture *doomed = patch(v1, 1);
            // Pushing a command runs it, so the doomed fixture has left the patch but the command
            // can still bring it back.
            pushUndoCommand(new DeleteDmxFixtureCommand({doomed}));
            QCOMPARE(m_project->GetFixtureCount(), 1);
        } else {
            // The command adds two fixtures, which takes the count from 1 to 3. Undoing it takes
            // them out again but leaves the command ready for a redo.
            pushUndoCommand(new AddDmxFixtureCommand(v1, CDmxAddr(1, 1), 1, 2));
            QCOMPARE(m_project->GetFixtureCount(), 3);
            undoStack()->undo();
            QCOMPARE(m_project->GetFixtureCount(), 1);
        }
        // An undone command still counts, so both rows enter the reload with one entry in the
        // history.
        QCOMPARE(undoStack()->count(), 1);

        QVERIFY(m_project->reloadProfile(v1, dataPath(kV2)));
        // Whatever the history could still do to bring the old fixtures back.
        if (deletion)
            undoStack()->undo();
        else
            undoStack()->redo();
        // Read in this file, so that the address checker sees every profile
        // the patch points to.
        for (CFixture *fixture : m_project->GetFixtures())
            QVERIFY(fixture->profile()->path().endsWith(kV2));
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(m_project->GetFixtureCount(), 1);
    }

    void deleteCurrentProjectClearsTheCurrentShow()
    {
        CZentrova5Project *project = CZentrova5Project::createNewProject(true);
        QCOMPARE(CZentrova5Project::instance(), project);
        CFPXFixture *profile = project->GetProfile(dataPath(kV1), 0);
        QVERIFY(profile);
        pushUndoCommand(new AddDmxFixtureCommand(profile, CDmxAddr(1, 1), 1, 1));
        // The undone addition stays in the history, so deleting the project has to deal with a
        // command whose fixture is out of the patch.
        undoStack()->undo();
        // The output manager polls the project's devices every tick.
        HardwareOutputManager::instance()->setDeviceList(&project->devices());
        CZentrova5Project::deleteCurrentProject();
        QCOMPARE(CShow::instance(), nullptr);
        QCOMPARE(undoStack()->count(), 0);
        // The manager was given a pointer to a member of the project, which would dangle if it
        // were kept after the deletion.
        QCOMPARE(HardwareOutputManager::instance()->deviceList(), nullptr);
    }

    void copyAndSuperSceneUse()
    {
        m_project = std::make_unique<CZentrova5Project>(true);
        auto *scene = dynamic_cast<CSceneLive *>(m_project->GetScene(0));
        scene->setName(QStringLiteral("original"));
        // The copy is not added to the show, so the test owns it.
        std::unique_ptr<CSceneLive> copy(m_project->copyScene(scene));
        QVERIFY(copy);
        QCOMPARE(copy->name(), QStringLiteral("original"));
        // The copy needs an identity of its own, since uuids tell scenes apart where names may be
        // equal.
        QVERIFY(copy->uuid() != scene->uuid());
        QVERIFY(!copy->isPlaying());
        QCOMPARE(m_project->copyScene(nullptr), nullptr);
        QVERIFY(!m_project->sceneUsedBySuperScene(scene));

        // A super scene of a bank playing the scene in one of its blocks.
        auto *super = new CSceneLive;
        auto *rack = new CRackForSceneWithTimelineLive(super);
        super->setRack(rack);
        auto *track = new CSuperSceneTimeline(rack);
        rack->insertTimeline(track, -1, true);
        auto *other = new CSceneLive;
        m_project->addScene(m_project->bankAt(0), other);
        // The block plays the other scene and not the first one, so the last two checks tell a
        // used scene from an unused one.
        track->addBlock(new CSuperSceneTLBlockScene(other, track));
        QVERIFY(!m_project->sceneUsedBySuperScene(scene));
        m_project->addScene(m_project->bankAt(0), super);
        QCOMPARE(super->sceneType(), int(CSceneWithRack::TypeSuperScene));
        QVERIFY(m_project->sceneUsedBySuperScene(other));
        QVERIFY(!m_project->sceneUsedBySuperScene(scene));
    }
};

// The .moc include under this line carries the meta-object code of a Q_OBJECT class declared in a
// .cpp file. It has to come after the class, and without it the test does not link.
ZEN_TEST_MAIN(TestCZentrova5Project)
#include "tst_CZentrova5Project.moc"

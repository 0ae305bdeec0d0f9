/*
 * Drives the undo commands that add, move, remove, replace and compress the steps of a rack, and
 * those that add, move and remove the racks of a scene, through push, undo, redo and the dropping
 * of the undo stack. Test objects get short names, so an order can be compared as a string such as
 * "0 1 A B 2 3 4". A host installed for the whole run records the selections the commands ask for,
 * and counters raised in destructors tell who owned an object when the stack was cleared. init()
 * builds a new project, scene and rack for each test row, and cleanup() drops the commands before
 * the scene they point into.
 */
#include "../UndoTestRig.h"

#include "CFPXChannel.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CTriggerHost.h"
#include "CZentrova5Project.h"
#include "RackStepCommands.h"

#include <QDir>

namespace {

// Raised only by the destructors below and set back in init(). An expected count therefore covers
// one data row, and objects of other classes, such as steps a command makes itself, do not show in
// it.
int g_stepsFreed = 0;
int g_racksFreed = 0;

// Steps and racks that count their deletion, to see who frees what.
class CountedStep : public CStep
{
public:
    // With no fade, a step lasts just its wait, so the start time of a place in the rack is the
    // sum of the waits before it.
    explicit CountedStep(int waitMs)
    {
        setWaitTime(VEXTime::fromMSecs(waitMs));
        setFadeTime(VEXTime());
    }
    ~CountedStep() override { ++g_stepsFreed; }
};

// Brings its own mapping item, because the rack commands also have to place that area in the
// project's list.
class CountedMappingRack : public CRackForSceneWithEffectMapping
{
public:
    explicit CountedMappingRack(CSceneLive *scene) : CRackForSceneWithEffectMapping(scene)
    {
        setMappingItem(new CMappingItem);
    }
    ~CountedMappingRack() override { ++g_racksFreed; }
};

// The main window's side of the step commands: the steps it is told to
// select.
class SelectionHost : public CTriggerHost
{
public:
    // Keeps each call as its own list, null entries included, so a test can look at the latest one
    // and tell an empty list from a list holding null.
    void selectSteps(const QList<CStep *> &steps) override { selections.append(steps); }
    QList<QList<CStep *>> selections;
};

} // namespace

class TestRackStepCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<CZentrova5Project> m_project;
    std::unique_ptr<CSceneLive> m_scene;
    // Held by the scene once init() has inserted it. The tests that take it out and delete it must
    // not use it, or the helpers that read it, until init() sets it again.
    CRackForSceneWithSteps *m_rack = nullptr;
    SelectionHost m_host;
    // Keyed by address and never followed, so a name may outlast its object. It is emptied in
    // init() because a later test can get the same address for something else.
    QHash<const void *, QString> m_names;
    // The fixture is built from the profile's pointer, so the profile is declared first and
    // released last.
    std::unique_ptr<CFPXFixture> m_profile;
    std::unique_ptr<CDmxFixture> m_fixture;

    // Five steps "0" to "4" waiting 400, 800, 1200, 1600 and 2000 ms.
    void fillRack(int count = 5)
    {
        // The waits grow so that each place has its own start time: 0, 400, 1200, 2400 and 4000
        // ms, with the end at 6000. A wrong seek then cannot pass by chance.
        for (int i = 0; i < count; ++i)
            m_rack->addStep(named(new CountedStep(400 * (i + 1)), QString::number(i)), -1);
    }

    template <typename T>
    T *named(T *object, const QString &name)
    {
        // The object is stored under its own type's pointer but looked up through a base pointer
        // such as CStep, so both must be the same address. Naming an object again replaces its
        // name.
        m_names.insert(object, name);
        return object;
    }

    // A "?" in a failed comparison means a live pointer that no test named, as opposed to a null
    // one.
    QString name(const void *object) const { return object ? m_names.value(object, QStringLiteral("?")) : QStringLiteral("null"); }

    QString stepOrder() const
    {
        QStringList names;
        for (const CStep *step : m_rack->steps())
            names << name(step);
        return names.join(QLatin1Char(' '));
    }

    QString rackOrder() const
    {
        QStringList names;
        for (const CRackForScene *rack : m_scene->racks())
            names << name(rack);
        return names.join(QLatin1Char(' '));
    }

    QString lastSelection() const
    {
        // "none" means the host was never called. A call with a single null step gives "null", and
        // a call with an empty list gives an empty string.
        if (m_host.selections.isEmpty())
            return QStringLiteral("none");
        QStringList names;
        for (const CStep *step : m_host.selections.last())
            names << name(step);
        return names.join(QLatin1Char(' '));
    }

    QList<CStep *> stepsAt(const QList<int> &indexes) const
    {
        // Keeps the order of the indexes, so {3, 1} gives step 3 first. Call it before the push,
        // as the indexes refer to the order of that moment.
        QList<CStep *> steps;
        for (int i : indexes)
            steps << m_rack->step(i);
        return steps;
    }

    // Cast to int because QCOMPARE wants the same type on both sides.
    int position() const { return int(m_scene->position()); }

private slots:
    void initTestCase()
    {
        setBeamImageSize(36);
        // A builder that is already installed is kept.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        m_profile = std::make_unique<CFPXFixture>(
            QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../profiles/data/sources/TwoBeam.xml")), false);
        // compress() reads channel 0 of this profile. If the file did not load, the run stops
        // here, since Qt Test skips the test functions after a failed initTestCase().
        QVERIFY(m_profile->channelCount() > 0);
        m_fixture = std::make_unique<CDmxFixture>(m_profile.get());
        CTriggerHost::install(&m_host);
    }

    void cleanupTestCase()
    {
        // The host is a member of this object, so it is taken out before the object goes.
        CTriggerHost::install(nullptr);
        m_fixture.reset();
        m_profile.reset();
    }

    void init()
    {
        m_project = std::make_unique<CZentrova5Project>(false);
        m_scene = std::make_unique<CSceneLive>();
        m_rack = new CRackForSceneWithSteps(m_scene.get());
        m_scene->insertRack(m_rack, -1);
        m_host.selections.clear();
        m_names.clear();
        // Reset after the old scene is gone, so that steps freed in the last cleanup() do not
        // count for the next test.
        g_stepsFreed = 0;
        g_racksFreed = 0;
    }

    void cleanup()
    {
        // The commands hold pointers to the rack and its steps and free what they own when
        // dropped, so they go first, while scene and project still exist.
        undoStack()->clear();
        m_scene.reset();
        m_project.reset();
    }

    // --- steps -------------------------------------------------------------

    void addSteps_data()
    {
        // seekMs is the start of the first added step, the sum of the waits before it: at index 2
        // that is 400 + 800 = 1200 ms, and for -1 all five waits, 6000 ms.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("seekMs");
        QTest::newRow("at 2: in list order from there") << 2 << "0 1 A B 2 3 4" << 400 + 800;
        QTest::newRow("at 0") << 0 << "A B 0 1 2 3 4" << 0;
        QTest::newRow("-1 appends in list order") << -1 << "0 1 2 3 4 A B" << 400 + 800 + 1200 + 1600 + 2000;
    }

    void addSteps()
    {
        QFETCH(int, index);
        QFETCH(QString, order);
        QFETCH(int, seekMs);
        fillRack();
        CStep *a = named(new CountedStep(40), QStringLiteral("A"));
        CStep *b = named(new CountedStep(80), QStringLiteral("B"));
        // The push applies the command at once, so the checks can follow directly.
        pushUndoCommand(new AddStepCommand(m_rack, {a, b}, index));
        QCOMPARE(stepOrder(), order);
        QCOMPARE(position(), seekMs);
        QCOMPARE(lastSelection(), QStringLiteral("A B"));
        // The owner of an added step is the scene, not the rack; the undo must set it back to
        // null.
        QCOMPARE(a->owner(), m_scene.get());

        // Moves the scene off 0, so that the position checked after the undo can only come from
        // the undo itself. Without it the "at 0" row would prove nothing.
        m_scene->seek(VEXTime::fromMSecs(1000));
        undoStack()->undo();
        QCOMPARE(stepOrder(), QStringLiteral("0 1 2 3 4"));
        QCOMPARE(position(), 0);
        // After an undone add the added steps cannot be selected, so the first step of the rack
        // is.
        QCOMPARE(lastSelection(), QStringLiteral("0"));
        QVERIFY(!a->owner());

        undoStack()->redo();
        QCOMPARE(stepOrder(), order);
        QCOMPARE(lastSelection(), QStringLiteral("A B"));

        // Dropped while undone, the command frees the two steps it holds.
        undoStack()->undo();
        undoStack()->clear();
        // Just A and B: steps 0 to 4 are still in the rack.
        QCOMPARE(g_stepsFreed, 2);
    }

    // A command built but never pushed frees what it was handed: nothing
    // else holds it.
    void unpushedAddFreesItsObjects_data()
    {
        QTest::addColumn<bool>("rack");
        QTest::newRow("steps") << false;
        QTest::newRow("mapping rack") << true;
    }
    void unpushedAddFreesItsObjects()
    {
        QFETCH(bool, rack);
        fillRack(2);
        if (rack) {
            // Deleted straight after construction, so the checks below also show that the
            // constructor leaves the scene and the rack alone; only the push may change them.
            delete new AddSceneRackCommand(m_scene.get(), new CountedMappingRack(m_scene.get()), -1);
            QCOMPARE(g_racksFreed, 1);
        } else {
            delete new AddStepCommand(m_rack, {new CountedStep(40), new CountedStep(80)}, 1);
            QCOMPARE(g_stepsFreed, 2);
        }
        QCOMPARE(stepOrder(), QStringLiteral("0 1"));
        QCOMPARE(m_scene->racks(), QList<CRackForScene *>{m_rack});
    }

    void addStepUndoneOnEmptyRackSelectsNothing()
    {
        CStep *a = named(new CountedStep(40), QStringLiteral("A"));
        pushUndoCommand(new AddStepCommand(m_rack, a, 0));
        QCOMPARE(stepOrder(), QStringLiteral("A"));
        undoStack()->undo();
        // The host gets a list of one null pointer and not an empty list, so a host must be ready
        // for a null entry.
        QCOMPARE(m_host.selections.last().size(), 1);
        QCOMPARE(lastSelection(), QStringLiteral("null"));
        // Redone, the rack has it again and the command does not free it.
        undoStack()->redo();
        undoStack()->clear();
        // Ownership follows the state of the command: after the redo the rack holds A, so dropping
        // the command must leave it alone.
        QCOMPARE(g_stepsFreed, 0);
    }

    void moveSteps_data()
    {
        // The expected orders come from moving the steps one after another. For {0, 1} to 3, step
        // 0 goes first and gives "1 2 3 0 4", then 1 goes to 3 and gives "2 3 0 1 4". A step
        // coming from behind the target raises the next place by one: {3, 4} to 0 puts 3 at 0 and
        // 4 at 1. seekMs is the new start of the first step in the list.
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("seekMs");
        QTest::newRow("0 and 1 to 3") << QList<int>{0, 1} << 3 << "2 3 0 1 4" << 1200 + 1600;
        QTest::newRow("3 and 4 to 0") << QList<int>{3, 4} << 0 << "3 4 0 1 2" << 0;
        QTest::newRow("0 to -1: the last place") << QList<int>{0} << -1 << "1 2 3 4 0"
                                                  << 800 + 1200 + 1600 + 2000;
        // 4 goes to 2 ("0 1 4 2 3"), then 1 to 3.
        QTest::newRow("4 and 1 to 2") << QList<int>{4, 1} << 2 << "0 4 2 1 3" << 400;
    }

    void moveSteps()
    {
        QFETCH(QList<int>, moved);
        QFETCH(int, target);
        QFETCH(QString, order);
        QFETCH(int, seekMs);
        fillRack();
        // Taken before the push, while the indexes still match the names "0" to "4".
        const QList<CStep *> steps = stepsAt(moved);
        pushUndoCommand(new MoveStepCommand(m_rack, steps, target));
        QCOMPARE(stepOrder(), order);
        QCOMPARE(position(), seekMs);
        // The selection keeps the order the steps were given in, {4, 1} as 4 then 1, and not their
        // order in the rack. The undo selects the same list.
        QCOMPARE(m_host.selections.last(), steps);
        undoStack()->undo();
        QCOMPARE(stepOrder(), QStringLiteral("0 1 2 3 4"));
        QCOMPARE(m_host.selections.last(), steps);
        undoStack()->redo();
        QCOMPARE(stepOrder(), order);
        undoStack()->clear();
        // A move never takes ownership: the steps are the rack's in either state.
        QCOMPARE(g_stepsFreed, 0);
    }

    void removeSteps_data()
    {
        // The order of the list must not matter, hence 1 and 3 both ways round. The selection
        // after the removal is the first step left, or null when the rack is empty.
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("selected");
        QTest::newRow("1 and 3") << QList<int>{1, 3} << "0 2 4" << "0";
        QTest::newRow("3 and 1") << QList<int>{3, 1} << "0 2 4" << "0";
        QTest::newRow("0") << QList<int>{0} << "1 2 3 4" << "1";
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << "" << "null";
    }

    void removeSteps()
    {
        QFETCH(QList<int>, removed);
        QFETCH(QString, order);
        QFETCH(QString, selected);
        fillRack();
        const QList<CStep *> steps = stepsAt(removed);
        // 2000 ms lies inside step 2, which runs from 1200 to 2400, so the 0 checked below shows
        // that the removal moves the scene to the start.
        m_scene->seek(VEXTime::fromMSecs(2000));
        pushUndoCommand(new RemoveStepCommand(m_rack, steps));
        QCOMPARE(stepOrder(), order);
        QCOMPARE(position(), 0);
        QCOMPARE(lastSelection(), selected);

        undoStack()->undo();
        QCOMPARE(stepOrder(), QStringLiteral("0 1 2 3 4"));
        QCOMPARE(m_host.selections.last(), steps);
        // The undo seeks to the first step of the list as given. For {3, 1} that is step 3 at 400
        // + 800 + 1200 = 2400 ms, for {1, 3} step 1 at 400 ms.
        QCOMPARE(position(), m_rack->stepStartTime(steps.first()).msecs());
        QCOMPARE(g_stepsFreed, 0);

        // Dropped while the removal is in force, the command frees them.
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(g_stepsFreed, removed.size());
    }

    void modifySteps()
    {
        fillRack();
        CStep *old1 = m_rack->step(1);
        CStep *old3 = m_rack->step(3);
        CStep *new1 = named(new CountedStep(40), QStringLiteral("n1"));
        CStep *new3 = named(new CountedStep(40), QStringLiteral("n3"));
        // The two lists go together by position: new1 takes the place of old1 and new3 that of
        // old3, so they must be equally long and in the same order.
        pushUndoCommand(new ModifyStepCommand(m_rack, {old1, old3}, {new1, new3}));
        QCOMPARE(stepOrder(), QStringLiteral("0 n1 2 n3 4"));
        // The scene goes to the first replaced place. Only step 0 with its 400 ms lies before it,
        // so the undo ends at 400 as well.
        QCOMPARE(position(), 400);
        QCOMPARE(lastSelection(), QStringLiteral("n1 n3"));

        undoStack()->undo();
        QCOMPARE(stepOrder(), QStringLiteral("0 1 2 3 4"));
        // Compares the pointer itself, since an equal copy would have passed the check on names
        // only by chance.
        QCOMPARE(m_rack->step(1), old1);
        QCOMPARE(lastSelection(), QStringLiteral("1 3"));
        QCOMPARE(position(), 400);

        // Undone, the new steps stay with the command and go with it.
        undoStack()->clear();
        QCOMPARE(g_stepsFreed, 2);
        QCOMPARE(stepOrder(), QStringLiteral("0 1 2 3 4"));
    }

    void modifyStepsFreesOldOnesWhenDone()
    {
        fillRack(2);
        CStep *old0 = m_rack->step(0);
        pushUndoCommand(new ModifyStepCommand(m_rack, {old0}, {named(new CountedStep(40), QStringLiteral("n0"))}));
        undoStack()->clear();
        // Once applied, the command owns the replaced step and the rack owns "n0", so clearing
        // frees exactly one.
        QCOMPARE(g_stepsFreed, 1);
        QCOMPARE(stepOrder(), QStringLiteral("n0 1"));
    }

    // Master levels and wait/fade ticks of the steps, the tolerance, then
    // the compressed steps as "wait/fade" ticks and their levels; worked
    // out by hand from the rule: exactly equal steps add their total time to
    // the run's wait, nearly equal ones to its fade.
    void compress_data()
    {
        // In the first row the 0.2 steps give 2 + 3 = 5 ticks of wait, and the 0.8 steps 4 + 2 + 2
        // = 8 with the first one's fade of 1. In the second, 0.52 is within 0.05 of 0.5, so its 10
        // ticks go into the fade and the level stays 0.5, that of the first step of the run.
        QTest::addColumn<QList<float>>("levels");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<QList<int>>("fades");
        QTest::addColumn<float>("tolerance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("equal runs") << QList<float>{0.2f, 0.2f, 0.8f, 0.8f, 0.8f, 0.1f}
                                    << QList<int>{2, 3, 4, 2, 2, 6} << QList<int>{0, 0, 1, 0, 0, 0} << 0.0f
                                    << "5/0@0.2 8/1@0.8 6/0@0.1";
        QTest::newRow("nearly equal goes into the fade")
            << QList<float>{0.5f, 0.52f, 0.9f} << QList<int>{10, 10, 10} << QList<int>{0, 0, 0} << 0.05f
            << "10/10@0.5 10/0@0.9";
        QTest::newRow("outside the tolerance stays") << QList<float>{0.5f, 0.6f} << QList<int>{10, 10}
                                                      << QList<int>{0, 0} << 0.05f << "10/0@0.5 10/0@0.6";
    }

    void compress()
    {
        QFETCH(QList<float>, levels);
        QFETCH(QList<int>, waits);
        QFETCH(QList<int>, fades);
        QFETCH(float, tolerance);
        QFETCH(QString, expected);
        for (int i = 0; i < levels.size(); ++i) {
            // Built with no time and then set in engine ticks, so the sums are exact whole numbers
            // with no rounding from milliseconds.
            auto *step = new CountedStep(0);
            step->waitTime() = VEXTime::fromEngineTicks(waits.at(i));
            step->fadeTime() = VEXTime::fromEngineTicks(fades.at(i));
            // A reference to the slot in the step's own table, so the assignment below stores the
            // new record there.
            CDmxFixtureData *&record = step->editFixtureDatas()[m_fixture.get()];
            record = new CDmxFixtureData(m_fixture.get());
            // The same channel and preset in each step, so the level is the only thing the command
            // can tell them apart by.
            record->channelValueAt(0) = SChannelValue{m_fixture->profileChannelAt(0)->findPreset(0), levels.at(i)};
            m_rack->addStep(named(step, QString::number(i)), -1);
        }
        const QList<CStep *> old = m_rack->steps();
        auto describe = [this] {
            QStringList parts;
            for (const CStep *step : m_rack->steps()) {
                const CDmxFixtureData *record = step->fixtureDatas().value(m_fixture.get());
                // Prints ticks, not milliseconds, and the level with the six digits arg() uses by
                // default, so 0.2f reads as 0.2. A step without a record for the fixture shows -1
                // and the test fails on the text.
                parts << QStringLiteral("%1/%2@%3")
                             .arg(step->waitTime().ticks())
                             .arg(step->fadeTime().ticks())
                             .arg(record ? double(record->channelValueAt(0).level) : -1.0);
            }
            return parts.join(QLatin1Char(' '));
        };

        auto *command = new CompressStepsCommand(m_rack, tolerance);
        QCOMPARE(command->text(), QStringLiteral("Compress list of steps"));
        // Computed but not applied before the push.
        QCOMPARE(m_rack->steps(), old);
        pushUndoCommand(command);
        QCOMPARE(describe(), expected);
        // Compressing must build new steps. Changing an old one in place would spoil the undo,
        // which puts the old objects back.
        for (const CStep *step : m_rack->steps())
            QVERIFY(!old.contains(const_cast<CStep *>(step)));
        QCOMPARE(position(), 0);
        QCOMPARE(m_host.selections.last(), QList<CStep *>{m_rack->step(0)});

        undoStack()->undo();
        QCOMPARE(m_rack->steps(), old);
        QCOMPARE(g_stepsFreed, 0);
        undoStack()->redo();
        QCOMPARE(describe(), expected);
        // Dropped while applied: the replaced steps go with the command.
        undoStack()->clear();
        // Only the steps made by this test are counted, so the number is that of the replaced
        // ones, six in the first row.
        QCOMPARE(g_stepsFreed, levels.size());
    }

    // --- racks -----------------------------------------------------------------

    void addMappingRack_data()
    {
        // One index is used for two lists, the scene's racks and the project's areas. With one
        // rack and two areas present, index 1 puts the rack last but its area between a0 and a1.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("racks");
        QTest::addColumn<QString>("areas");
        QTest::newRow("at 1: area at 1") << 1 << "steps M" << "a0 M a1";
        QTest::newRow("-1: area appended") << -1 << "steps M" << "a0 a1 M";
        QTest::newRow("at 0") << 0 << "M steps" << "M a0 a1";
    }

    void addMappingRack()
    {
        QFETCH(int, index);
        QFETCH(QString, racks);
        QFETCH(QString, areas);
        named(m_rack, QStringLiteral("steps"));
        CMappingItem a0;
        CMappingItem a1;
        named(&a0, QStringLiteral("a0"));
        named(&a1, QStringLiteral("a1"));
        m_project->appendMappingItem(&a0);
        m_project->appendMappingItem(&a1);
        auto *rack = named(new CountedMappingRack(m_scene.get()), QStringLiteral("M"));
        // The rack and its area have different addresses, so both can be called "M" and be found
        // in their own list.
        named(rack->mappingItem(), QStringLiteral("M"));
        auto areaOrder = [this] {
            QStringList names;
            for (const CMappingItem *item : m_project->mappingItems())
                names << name(item);
            return names.join(QLatin1Char(' '));
        };

        pushUndoCommand(new AddSceneRackCommand(m_scene.get(), rack, index));
        QCOMPARE(rackOrder(), racks);
        QCOMPARE(areaOrder(), areas);
        undoStack()->undo();
        QCOMPARE(rackOrder(), QStringLiteral("steps"));
        QCOMPARE(areaOrder(), QStringLiteral("a0 a1"));
        undoStack()->redo();
        QCOMPARE(areaOrder(), areas);
        undoStack()->undo();
        // Undone, the rack is the command's.
        undoStack()->clear();
        QCOMPARE(g_racksFreed, 1);
        // The project lives on until cleanup() while a0 and a1 end with this function, so they
        // must be out of its list first.
        m_project->removeMappingItem(&a0);
        m_project->removeMappingItem(&a1);
    }

    void moveRacks_data()
    {
        // Worked out like the step moves: r0 to 3 gives "r1 r2 r3 r0 r4", then r1 to 3 gives "r2
        // r3 r0 r1 r4".
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("order");
        QTest::newRow("0 and 1 to 3") << QList<int>{0, 1} << 3 << "r2 r3 r0 r1 r4";
        QTest::newRow("3 and 4 to 0") << QList<int>{3, 4} << 0 << "r3 r4 r0 r1 r2";
    }

    void moveRacks()
    {
        QFETCH(QList<int>, moved);
        QFETCH(int, target);
        QFETCH(QString, order);
        // This test wants five plain racks only. The rack is taken out before it is deleted, so
        // the scene does not keep a pointer to it.
        m_scene->removeRack(m_rack);
        delete m_rack;
        for (int i = 0; i < 5; ++i)
            m_scene->insertRack(named(CRackForScene::create(CRackForScene::KindValue, m_scene.get()),
                                      QStringLiteral("r%1").arg(i)),
                                -1);
        QList<CRackForScene *> racks;
        for (int i : moved)
            racks << m_scene->rack(i);
        pushUndoCommand(new MoveSceneRackCommand(m_scene.get(), racks, target));
        QCOMPARE(rackOrder(), order);
        undoStack()->undo();
        QCOMPARE(rackOrder(), QStringLiteral("r0 r1 r2 r3 r4"));
        undoStack()->redo();
        QCOMPARE(rackOrder(), order);
    }

    // Rack kinds of the scene (the first is removed), the mode before, and
    // the mode after the removal.
    void removeRackAttributeMode_data()
    {
        // The mode falls from 1 to 0 only if racks are left and none of them is a position or
        // curve rack. {position, colour} leaves colour, so 0; {position} alone leaves nothing, so
        // the mode stays 1.
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("modeBefore");
        QTest::addColumn<int>("modeAfter");
        const int position = CRackForScene::KindPosition;
        const int curve = CRackForScene::KindCurve;
        const int colour = CRackForScene::KindColor;
        const int value = CRackForScene::KindValue;
        QTest::newRow("last position rack") << QList<int>{position, colour} << 1 << 0;
        QTest::newRow("last curve rack") << QList<int>{curve, value} << 1 << 0;
        QTest::newRow("a curve rack stays") << QList<int>{position, curve} << 1 << 1;
        QTest::newRow("a position rack stays") << QList<int>{colour, position} << 1 << 1;
        QTest::newRow("no rack left") << QList<int>{position} << 1 << 1;
        QTest::newRow("absolute stays absolute") << QList<int>{position, colour} << 0 << 0;
    }

    void removeRackAttributeMode()
    {
        QFETCH(QList<int>, kinds);
        QFETCH(int, modeBefore);
        QFETCH(int, modeAfter);
        m_scene->removeRack(m_rack);
        delete m_rack;
        for (int kind : kinds)
            m_scene->insertRack(CRackForScene::create(kind, m_scene.get()), -1);
        m_scene->setAttributeValueMode(modeBefore);
        // Fetched before the push, to check afterwards that the undo brings back this very rack.
        CRackForScene *removed = m_scene->rack(0);
        pushUndoCommand(new RemoveSceneRackCommand(m_scene.get(), removed));
        QCOMPARE(m_scene->racks().size(), kinds.size() - 1);
        QCOMPARE(m_scene->attributeValueMode(), modeAfter);
        undoStack()->undo();
        QCOMPARE(m_scene->rack(0), removed);
        QCOMPARE(m_scene->attributeValueMode(), modeBefore);
    }

    void removeMappingRackKeepsAreaPlace()
    {
        CMappingItem a0;
        named(&a0, QStringLiteral("a0"));
        named(m_rack, QStringLiteral("steps"));
        auto *rack = named(new CountedMappingRack(m_scene.get()), QStringLiteral("M"));
        m_scene->insertRack(rack, 0);
        // The area is put into the project by hand and ahead of a0, so that an undo which merely
        // appended it would give the wrong order.
        m_project->appendMappingItem(rack->mappingItem());
        m_project->appendMappingItem(&a0);
        pushUndoCommand(new RemoveSceneRackCommand(m_scene.get(), rack));
        QCOMPARE(rackOrder(), QStringLiteral("steps"));
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{&a0});
        undoStack()->undo();
        // A plain comparison in QVERIFY, because the two pointers have different types and
        // QCOMPARE would not take them.
        QVERIFY(m_scene->rack(0) == rack);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(m_project->mappingItems(), (QList<CMappingItem *>{rack->mappingItem(), &a0}));
        // Dropped while the removal is in force, the command frees the rack
        // and with it its area.
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(g_racksFreed, 1);
        m_project->removeMappingItem(&a0);
    }
};

UNDO_TEST_MAIN(TestRackStepCommands)
#include "tst_RackStepCommands.moc"

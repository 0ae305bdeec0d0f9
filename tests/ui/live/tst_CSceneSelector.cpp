/*
 * Runs short scripts of selection steps against a scene selector and compares the resulting order
 * of scenes and the number of change signals. One project with its banks and scenes is built once
 * and shared, while each test or table row makes its own selector, so no selection or anchor
 * carries over. Scenes are addressed by names such as "2.3", translated to pointers on the way in
 * and back to names for the comparison. Signal spies are attached after the setup, so that they
 * count the steps under test alone.
 */
#include <QtTest>

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CZentrova5Project.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <memory>

// Lets a QVariant hold the list, which is how the signal spy stores the argument that operations()
// reads back.
Q_DECLARE_METATYPE(QList<CSceneLive *>)

// The selection of the CONTROL page over a project of three banks of six
// scenes each ("1.1" is the first scene of the first bank), a fourth one
// empty. A step list drives the selector; each step is an operation and a
// scene: "select 1.5", "add 2.1", "remove 2.1", "range 3.2", "addrange 3.2".
class TestCSceneSelector : public QObject
{
    Q_OBJECT

private:
    // The two containers below hold plain pointers to what was added to this project and must not
    // be used once it is reset.
    std::unique_ptr<CZentrova5Project> m_project;
    QHash<QString, CSceneLive *> m_scenes;
    QList<CSceneBank *> m_banks;

    // A name that is not in the table gives null. The row "select none" uses this to pass no scene
    // at all.
    CSceneLive *s(const QString &name) const { return m_scenes.value(name); }

    // Looks each scene up by value and keeps the order of the list, which the tests compare as
    // well. A scene outside the table, or null, appears as "?".
    QString names(const QList<CSceneLive *> &scenes) const
    {
        QStringList out;
        for (CSceneLive *scene : scenes)
            out << m_scenes.key(scene, QStringLiteral("?"));
        return out.join(QLatin1Char(' '));
    }

    // Steps are separated by commas and may have spaces around them; "add 1.2" splits into
    // operation and scene name. An unknown operation marks the test as failed and leaves this
    // function, but the caller goes on.
    void run(CSceneSelector &selector, const QString &steps)
    {
        for (const QString &step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString op = step.trimmed().section(QLatin1Char(' '), 0, 0);
            CSceneLive *scene = s(step.trimmed().section(QLatin1Char(' '), 1, 1));
            if (op == QLatin1String("select"))
                selector.selectScene(scene);
            else if (op == QLatin1String("add"))
                selector.addScene(scene);
            else if (op == QLatin1String("remove"))
                selector.removeScene(scene);
            else if (op == QLatin1String("range"))
                selector.selectRange(scene);
            else if (op == QLatin1String("addrange"))
                selector.addRange(scene);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private slots:
    void initTestCase()
    {
        // The type has to be registered before a spy is attached to the signal, or the spy cannot
        // record its argument.
        qRegisterMetaType<QList<CSceneLive *>>();
        // The core instance is shared by the process, so a builder already present is kept.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        m_project = std::make_unique<CZentrova5Project>(false);
        for (int b = 1; b <= 4; ++b) {
            auto *bank = new CSceneBank;
            bank->setUniqueName(QStringLiteral("Bank %1").arg(b));
            m_project->appendBank(bank);
            m_banks << bank;
            // The condition on b leaves the fourth bank without scenes, for the tests that need an
            // empty bank.
            for (int i = 1; b < 4 && i <= 6; ++i) {
                auto *scene = new CSceneLive;
                m_project->addScene(bank, scene);
                m_scenes.insert(QStringLiteral("%1.%2").arg(b).arg(i), scene);
            }
        }
    }

    void cleanupTestCase() { m_project.reset(); }

    // The steps before the last one set the scene up; the last one's
    // selection and whether it was announced are checked.
    void operations_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("announced");

        QTest::newRow("select replaces") << "select 1.1, add 1.2" << "select 2.3" << "2.3" << true;
        // An unchanged selection is not announced.
        QTest::newRow("select the only one again") << "select 1.1" << "select 1.1" << "1.1" << false;
        QTest::newRow("select nothing") << "select 1.1" << "select none" << "1.1" << false;
        QTest::newRow("add appends") << "select 1.1" << "add 3.6" << "1.1 3.6" << true;
        QTest::newRow("add a selected one") << "select 1.1, add 1.2" << "add 1.1" << "1.1 1.2" << false;
        QTest::newRow("remove") << "select 1.1, add 1.2" << "remove 1.1" << "1.2" << true;
        QTest::newRow("remove unselected") << "select 1.1" << "remove 1.2" << "1.1" << false;
        // The anchor is 1.5, the scene selected last. The range takes the rest of bank 1, the
        // whole of bank 2 and the start of bank 3: 2 + 6 + 2 scenes.
        QTest::newRow("range across banks") << "select 1.5" << "range 3.2"
                                            << "1.5 1.6 2.1 2.2 2.3 2.4 2.5 2.6 3.1 3.2" << true;
        // The result runs from the anchor to the click, so going back lists the scenes in reverse.
        QTest::newRow("range back across banks") << "select 3.2" << "range 1.5"
                                                 << "3.2 3.1 2.6 2.5 2.4 2.3 2.2 2.1 1.6 1.5" << true;
        QTest::newRow("range up in a bank") << "select 2.2" << "range 2.4" << "2.2 2.3 2.4" << true;
        QTest::newRow("range down in a bank") << "select 2.4" << "range 2.2" << "2.4 2.3 2.2" << true;
        // Adding 2.5 made it the anchor, so the range is that one scene and 2.2 drops out.
        QTest::newRow("range onto the anchor") << "select 2.2, add 2.5" << "range 2.5" << "2.5" << true;
        // The range starts at 2.2, the scene added last; 1.1 lies outside it and is dropped.
        QTest::newRow("range replaces") << "select 1.1, add 2.2" << "range 2.3" << "2.2 2.3" << true;
        // Ctrl on the anchor took it out: Shift starts afresh from the click.
        QTest::newRow("range without its anchor") << "select 1.1, add 1.3, remove 1.3" << "range 1.6" << "1.6"
                                                  << true;
        // The range without an anchor made 1.6 the new one, so the next range runs down from
        // there.
        QTest::newRow("range from the new anchor") << "select 1.1, add 1.3, remove 1.3, range 1.6" << "range 1.4"
                                                   << "1.6 1.5 1.4" << true;
        // The anchor 1.2 is selected already and is not listed twice; only 1.3 and 1.4 are
        // appended, after the 3.1 kept in front.
        QTest::newRow("addrange keeps the rest") << "select 3.1, add 1.2" << "addrange 1.4" << "3.1 1.2 1.3 1.4"
                                                 << true;
        // Unlike adding a single selected scene, this is announced even though the selection stays
        // the same.
        QTest::newRow("addrange adding nothing") << "select 1.1, add 1.2" << "addrange 1.1" << "1.1 1.2" << true;
        // With the anchor gone, the range has nothing to extend, and even the 1.1 still selected
        // gives way to the clicked scene.
        QTest::newRow("addrange without its anchor") << "select 1.1, add 1.2, remove 1.2" << "addrange 1.4"
                                                     << "1.4" << true;
        // Adding a selected scene leaves the anchor where it was.
        QTest::newRow("anchor stays on add of a selected one") << "select 1.1, add 1.3, add 1.1" << "range 1.5"
                                                                << "1.3 1.4 1.5" << true;
    }

    void operations()
    {
        QFETCH(QString, setup);
        QFETCH(QString, step);
        QFETCH(QString, selected);
        QFETCH(bool, announced);

        CSceneSelector selector;
        run(selector, setup);
        // Attached between setup and step, so signals of the setup do not count.
        QSignalSpy spy(&selector, &CSceneSelector::sceneSelectionChanged);
        run(selector, step);
        QCOMPARE(names(selector.selectedScenes()), selected);
        QCOMPARE(spy.count(), announced ? 1 : 0);
        // The spy is empty when nothing was announced, and first() must not be called on an empty
        // list.
        if (announced)
            QCOMPARE(names(spy.first().first().value<QList<CSceneLive *>>()), selected);
        // Splitting an empty text still gives one part, so this count holds for rows that expect
        // at least one scene.
        QCOMPARE(selector.count(), selected.split(QLatin1Char(' ')).size());
        // The index one past the end has to give null rather than read beyond the list.
        QCOMPARE(selector.sceneAt(selector.count()), nullptr);
        QCOMPARE(names({selector.sceneAt(0)}), selected.section(QLatin1Char(' '), 0, 0));
    }

    // Replacing the whole list: a bank selected in another order is the
    // bank already, while a list given in another order is a new list.
    void wholeLists()
    {
        CSceneSelector selector;
        selector.selectBank(m_banks.at(1));
        QCOMPARE(names(selector.selectedScenes()), QStringLiteral("2.1 2.2 2.3 2.4 2.5 2.6"));

        const QList<CSceneLive *> reordered{s("2.6"), s("2.1"), s("2.5"), s("2.2"), s("2.4"), s("2.3")};
        selector.setSelectedScenes(reordered);
        QSignalSpy spy(&selector, &CSceneSelector::sceneSelectionChanged);
        // The bank's six scenes are all selected, so the selector stays silent and must keep the
        // given order instead of restoring the bank's.
        selector.selectBank(m_banks.at(1));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(selector.selectedScenes(), reordered);

        // The same six scenes in another order do count as a change here; repeating this exact
        // list does not.
        selector.setSelectedScenes({s("2.1"), s("2.2"), s("2.3"), s("2.4"), s("2.5"), s("2.6")});
        QCOMPARE(spy.count(), 1);
        selector.setSelectedScenes({s("2.1"), s("2.2"), s("2.3"), s("2.4"), s("2.5"), s("2.6")});
        QCOMPARE(spy.count(), 1);

        // An empty bank empties the selection once.
        selector.selectBank(m_banks.at(3));
        QCOMPARE(spy.count(), 2);
        QVERIFY(selector.selectedScenes().isEmpty());
        selector.selectBank(m_banks.at(3));
        QCOMPARE(spy.count(), 2);
    }

    void removingMany()
    {
        CSceneSelector selector;
        selector.setSelectedScenes({s("1.1"), s("2.1"), s("1.2"), s("3.1"), s("2.2")});
        QSignalSpy spy(&selector, &CSceneSelector::sceneSelectionChanged);

        // The fourth bank has no scenes, and neither 3.3 nor 3.4 is selected, so both calls leave
        // the selection alone and emit nothing.
        selector.removeScenesOfBank(m_banks.at(3));
        selector.removeScenes({s("3.3"), s("3.4")});
        QCOMPARE(spy.count(), 0);

        // Takes out 2.1 and 2.2 with a single signal; the others keep their order.
        selector.removeScenesOfBank(m_banks.at(1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(names(selector.selectedScenes()), QStringLiteral("1.1 1.2 3.1"));

        // 2.6 is not selected and is passed over, while the other two go in one announcement.
        selector.removeScenes({s("3.1"), s("1.1"), s("2.6")});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(names(selector.selectedScenes()), QStringLiteral("1.2"));
    }

    // A reset forgets the anchor too and says nothing.
    void resetIsSilent()
    {
        CSceneSelector selector;
        selector.selectScene(s("1.1"));
        QSignalSpy spy(&selector, &CSceneSelector::sceneSelectionChanged);
        selector.reset();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(selector.count(), 0);
        // Had the anchor 1.1 survived the reset, this would select 1.1, 1.2 and 1.3.
        selector.selectRange(s("1.3"));
        QCOMPARE(names(selector.selectedScenes()), QStringLiteral("1.3"));
    }
};

// The moc output included below belongs to the test class, which is declared in this .cpp file.
ZEN_TEST_GUILESS_MAIN(TestCSceneSelector)
#include "tst_CSceneSelector.moc"

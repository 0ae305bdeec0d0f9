/*
 * Builds small projects in memory, opens a control panel on them and checks its plan, group tabs,
 * group tools, splitter and side widget. A test patches fixtures and groups first, sets the edit
 * state's page where it matters, then creates the panel and acts through clicks, setters or
 * emitted tab signals. Results are read back from the canvas, the project and the undo stack. The
 * undo stack, the settings path and the trigger mapping manager belong to the whole process, so
 * the helpers empty or remove them when a test ends. Local declaration order matters too: a panel
 * is declared after its project and therefore destroyed before it.
 */
#include <QtTest>

#include "../../triggers/TriggerTestSupport.h"

#include "CFixtureGroup.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "PlanTestRig.h"
#include "CTriggerMappingControl.h"
#include "QGlobalIni.h"
#include "QtVexMappingManager.h"
#include "CTriggerMapping.h"
#include "QGroupTabBar.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexUndoCommand.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>

#include <memory>
#include <QUndoStack>

namespace {

// Five fixtures in a row and the groups All, Front (the first two) and Back
// (the last two).
struct PanelProject
{
    // Declared before the project and so destroyed after it: the fixtures the project holds were
    // made by this rig.
    PlanTestRig rig;
    CZentrova5Project project{false};
    QList<CFixture *> fixtures;

    PanelProject()
    {
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        auto *front = new CFixtureGroup(QStringLiteral("Front"));
        auto *back = new CFixtureGroup(QStringLiteral("Back"));
        for (int i = 0; i < 5; ++i) {
            // Fixture i stands at x = 100 + 60 * i, so the five are at 100, 160, 220, 280 and 340
            // on one line, numbered 1 to 5.
            CDmxFixture *fixture = rig.single(i + 1, QPoint(100 + 60 * i, 100));
            // The first part of the address runs from 1 to 5, so no two of these one-beam fixtures
            // share an address.
            fixture->setAddress(CDmxAddr(quint16(1 + i), 1));
            // Taken off the rig's list before the project gets it, so that a fixture has one owner
            // and not two.
            rig.fixtures.removeOne(fixture);
            project.AddFixture(fixture);
            fixtures.append(fixture);
            // Every fixture joins All; fixtures 0 and 1 also join Front, and fixtures 2, 3 and 4
            // join Back.
            all->append(fixture);
            (i < 2 ? front : back)->append(fixture);
        }
        // Position -1 appends, so the groups end up at index 0, 1 and 2 in this order. The tests
        // rely on it when they ask for group 1 as Front and group 2 as Back.
        project.insertFixtureGroup(all, -1);
        project.insertFixtureGroup(front, -1);
        project.insertFixtureGroup(back, -1);
    }
    // The body runs before the members are destroyed, so the undo commands go while the project
    // and fixtures they may refer to still exist.
    ~PanelProject() { undoStack()->clear(); }
};

// Returns the labels in tab order, so that one list comparison checks the number of tabs, their
// order and their numbering together.
QStringList tabTexts(const QControlPanelWidget &panel)
{
    QStringList texts;
    for (int i = 0; i < panel.tabBar()->count(); ++i)
        texts << panel.tabBar()->tabText(i);
    return texts;
}

} // namespace

// The control panel's plan shows the project's fixtures where the project
// places them, and enables those of the current group.
class TestQControlPanelWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The fixture view keeps its panel state in the settings store.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before the first panel is created: from here on, settings are read from and
        // written to a file that goes with the temporary directory, so a run does not depend on
        // what an earlier one stored.
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }

    // The temporary directory goes with the test object, so the store must stop naming a file in
    // it.
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void planShowsTheProjectsFixtures()
    {
        PlanTestRig rig;
        CZentrova5Project project(false);
        QList<CFixture *> fixtures;
        const QList<QPoint> places{QPoint(100, 40), QPoint(200, 40), QPoint(300, 90)};
        for (int i = 0; i < places.size(); ++i) {
            // Two beams side by side: three such fixtures make the six sub-controls counted on the
            // canvas below.
            CDmxFixture *fixture = rig.fixture({QPointF(0, 0), QPointF(1, 0)}, 30, CFixture::Square, i + 1,
                                               places.at(i));
            fixture->setAddress(CDmxAddr(quint16(1 + 10 * i), 1));
            // The project owns it from here.
            rig.fixtures.removeOne(fixture);
            project.AddFixture(fixture);
            fixtures.append(fixture);
        }
        // Turned before the panel exists, so the angle checked later comes from building the item
        // and not from a later update.
        fixtures.at(2)->setAngle(90.0f);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        for (CFixture *fixture : fixtures)
            all->append(fixture);
        project.insertFixtureGroup(all, -1);
        auto *front = new CFixtureGroup(QStringLiteral("Front"));
        // Front holds the middle fixture alone, so choosing group 1 must disable the first and
        // third items and leave the second enabled.
        front->append(fixtures.at(1));
        project.insertFixtureGroup(front, -1);

        QControlPanelWidget panel;
        panel.resize(600, 400);
        panel.show();
        QTMCView2DWidget *canvas = panel.view2D();
        QVERIFY(canvas->isVisible());
        QCOMPARE(canvas->fixtureItems().size(), 3);
        QCOMPARE(canvas->subControls().size(), 6);
        for (int i = 0; i < 3; ++i) {
            QView2DItem *item = canvas->fixtureItems().at(i);
            // Item i stands for project fixture i; the canvas keeps the order in which the
            // fixtures were added.
            QCOMPARE(QView2DWidget::fixtureOf(item), fixtures.at(i));
            QCOMPARE(item->pos(), places.at(i));
            QVERIFY(item->isEnabled());
        }
        QCOMPARE(canvas->fixtureItems().at(2)->angle(), 90.0);

        // A refresh keeps the items; a move reaches them through the view's
        // moved-fixture notice.
        fixtures.at(0)->setPosition(QPoint(20, 300));
        // Choosing the group refreshes the enabled states, yet the first item is still at (100,
        // 40) although the project already says (20, 300). A position written straight into a
        // fixture needs the moved-fixture notice to reach its item.
        panel.setCurrentGroup(1);
        QCOMPARE(canvas->fixtureItems().at(0)->pos(), places.at(0));
        panel.fixtureView()->OnUpdateViewFixtureMoved();
        QCOMPARE(canvas->fixtureItems().size(), 3);
        QCOMPARE(canvas->fixtureItems().at(0)->pos(), QPoint(20, 300));
        QCOMPARE(canvas->fixtureItems().at(0)->isEnabled(), false);
        QCOMPARE(canvas->fixtureItems().at(1)->isEnabled(), true);
        QCOMPARE(canvas->fixtureItems().at(2)->isEnabled(), false);

        // Clearing must drop the sub-controls along with the items, otherwise the canvas would go
        // on listing beams that are gone.
        panel.clearViews();
        QVERIFY(canvas->items().isEmpty());
        QVERIFY(canvas->subControls().isEmpty());
    }

    // A fixture of the LED-strip type shows as a strip; the area of the
    // mapping rack open in the editor shows on the plan, placed around the
    // fixtures the first time, and leaves when the editor closes.
    void stripsAndTheEditedMappingArea()
    {
        PlanTestRig rig;
        CZentrova5Project project(false);
        CDmxFixture *par = rig.fixture({QPointF(0, 0)}, 30, CFixture::Square, 1, QPoint(100, 100));
        CDmxFixture *strip = rig.fixture({QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0)}, 10,
                                         CFixture::Square, 2, QPoint(200, 200));
        // The strip was the last fixture made, so the last profile is its own. The type is set
        // before the panel is built because it decides which kind of item the fixture gets.
        rig.profiles.last()->setFixtureType(CFPXFixture::Strip);
        for (CDmxFixture *fixture : {par, strip}) {
            rig.fixtures.removeOne(fixture);
            project.AddFixture(fixture);
        }
        auto *bank = new CSceneBank;
        project.appendBank(bank);
        auto *scene = new CSceneLive;
        // The chain the plan follows to the area: the edited scene, its selected rack at index 0,
        // and that rack's mapping item.
        auto *rack = new CRackForSceneWithEffectMapping(scene);
        auto *area = new CMappingItem;
        rack->setMappingItem(area);
        scene->setRack(rack);
        scene->setSelectedRackIndex(0);
        project.addScene(bank, scene);

        QControlPanelWidget panel;
        panel.resize(600, 400);
        panel.show();
        QTMCView2DWidget *canvas = panel.view2D();
        QCOMPARE(canvas->fixtureItems().size(), 2);
        QCOMPARE(canvas->fixtureItems().at(0)->type(), int(QView2DItem::ItemFixture));
        QCOMPARE(canvas->fixtureItems().at(1)->type(), int(QView2DItem::ItemStrip));
        // Two control points describe the strip although it has four beams; they are not one per
        // beam.
        QCOMPARE(strip->controlPoints().size(), 2);
        QVERIFY(canvas->mappingItems().isEmpty());

        // Edit mode, page and edited scene are set together before the refresh; they tell
        // updateView() which rack's area belongs on the plan.
        project.editState().editMode = true;
        project.editState().activePage = CEngineEditState::ControlPage;
        project.editState().editedScene = scene;
        // Selected in the model before an item exists for it, to check that the new item takes the
        // state over.
        area->setSelected(true);
        panel.updateView();
        QCOMPARE(canvas->mappingItems().size(), 1);
        auto *item = static_cast<QView2DItemMapping *>(canvas->mappingItems().first());
        QCOMPARE(item->area(), area);
        QVERIFY(item->isSelected());
        QCOMPARE(canvas->mode(), int(QView2DWidget::ModeMapping));
        // Both fixtures' box, 10 units wider on every side.
        QRectF fixtures;
        // Uniting with a null rectangle gives the other one, so the box can start empty and grow
        // by one fixture at a time.
        for (const QView2DItem *fixtureItem : canvas->fixtureItems())
            fixtures |= fixtureItem->shape().boundingRect();
        QCOMPARE(fixtures.topLeft(), QPointF(100, 100));
        // The box is first rounded outwards to whole units and then widened. Its corner at (100,
        // 100) therefore puts the area's corner at (90, 90).
        QCOMPARE(QRect(area->pos(), area->size()), fixtures.toAlignedRect().adjusted(-10, -10, 10, 10));

        // Leaving edit mode takes the area off the plan, while the canvas mode stays as it was
        // because the page is still CONTROL.
        project.editState().editMode = false;
        panel.updateView();
        QVERIFY(canvas->mappingItems().isEmpty());
        QCOMPARE(canvas->mode(), int(QView2DWidget::ModeMapping));
        // The edit state names the scene by a plain pointer, so it is reset before the panel and
        // the project go.
        project.editState().editedScene = nullptr;
    }

    // --- groups ------------------------------------------------------------------------------

    // One tab per group, numbered, each mapped to its group; a removed group
    // takes the last tab and the rest are renamed.
    void tabsFollowTheGroups()
    {
        PanelProject rig;
        QControlPanelWidget panel;
        panel.show();
        QCOMPARE(tabTexts(panel), (QStringList{QStringLiteral("All"), QStringLiteral("1 - Front"),
                                               QStringLiteral("2 - Back")}));
        // The tab bar is a widget and a trigger mapping control at once; the cast crosses from one
        // base to the other and gives null if that ever stops being true.
        auto *bar = dynamic_cast<CTriggerMappingControl *>(panel.tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->actionType(), 30);
        QCOMPARE(bar->subControls().size(), 3);
        QCOMPARE(bar->subControls().at(2)->actionTarget().kind, int(CTriggerTarget::Group));
        // The target carries the group's uuid, so a mapping names the group itself and not the
        // place its tab happens to have.
        QCOMPARE(bar->subControls().at(2)->actionTarget().groupId, rig.project.fixtureGroupAt(2)->uuid());
        // Held here before the removal, because after it the project no longer lists the group and
        // the test has to free it.
        std::unique_ptr<CFixtureGroup> front(rig.project.fixtureGroupAt(1));
        rig.project.removeFixtureGroupAt(1);
        // The group was removed directly and not through an undo command, so the test refreshes
        // the panel itself. Back then moves from index 2 to 1 and its label from "2 - Back" to "1
        // - Back".
        panel.updateView();
        QCOMPARE(tabTexts(panel), (QStringList{QStringLiteral("All"), QStringLiteral("1 - Back")}));
        QCOMPARE(bar->subControls().size(), 2);
    }

    // Touch buttons mapped to the group tabs show which group is current:
    // choosing a group turns every tab's mapping off and the chosen one's on.
    void groupTabsFeedBackTheCurrentGroup_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("All to Front") << 0 << 1;
        QTest::newRow("Front to Back") << 1 << 2;
        QTest::newRow("Back to All") << 2 << 0;
        // Choosing the group that is already current must still send feedback, which the check for
        // a non-empty log covers.
        QTest::newRow("Back again") << 2 << 2;
    }
    // Maps one fake touch button to each tab, makes "from" current, empties the logs and then
    // chooses "to", so that only the feedback of the second choice is judged.
    void groupTabsFeedBackTheCurrentGroup()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        PanelProject rig;
        std::vector<std::unique_ptr<FakeTouchControl>> touches;
        // Outlives the panel, whose tabs leave it as they go, and drops the
        // mappings before the touch controls they name.
        struct ManagerScope
        {
            ~ManagerScope()
            {
                // The mappings go first, while the manager and the touch controls they refer to
                // are both still there.
                QtVexMappingManager::instance()->deleteAllMappings();
                QtVexMappingManager::destroyInstance();
            }
        };
        // The manager is one per process. Starting from none makes sure that no mapping left by
        // another test answers here.
        QVERIFY(!QtVexMappingManager::instance());
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        // Placed between the touch controls and the panel on purpose: destruction runs backwards,
        // so the panel goes first, then the mappings and the manager, then the touch controls.
        const ManagerScope scope;
        QControlPanelWidget panel;
        panel.show();
        auto *bar = dynamic_cast<CTriggerMappingControl *>(panel.tabBar());
        QVERIFY(bar);
        QCOMPARE(bar->subControls().size(), 3);
        for (CTriggerMappingControl *tab : bar->subControls()) {
            // Touch i belongs to tab i, which lets the final loop compare positions.
            touches.push_back(std::make_unique<FakeTouchControl>(CTriggerTouchControl::Button, QStringLiteral("T")));
            manager->addMapping(TriggerEventTouch, new CTriggerMapping(manager->createAction(tab),
                                                                       new CTriggerEventTouch(touches.back().get(), 0.0)));
        }
        panel.setCurrentGroup(from);
        for (const auto &touch : touches)
            touch->log.clear();
        panel.setCurrentGroup(to);
        QCOMPARE(panel.currentGroupIndex(), to);
        for (int i = 0; i < 3; ++i) {
            const FakeTouchControl *touch = touches.at(size_t(i)).get();
            // Buttons that are turned off must hear of it as well; a button that got nothing would
            // pass the value check by chance with its old 0.
            QVERIFY2(!touch->log.isEmpty(), qPrintable(QString::number(i)));
            // From All to Front, for example, the three buttons must end at 0, 1 and 0.
            QCOMPARE(touch->value(), i == to ? 1.0f : 0.0f);
        }
    }

    // The new-group button: the selected fixtures become a group in one
    // step, the new tab is current with all their beams selected, and its
    // name is open for editing.
    void newGroupFromTheSelection()
    {
        PanelProject rig;
        // Set before the panel is created, since the new-group button is shown on the SETUP page
        // only.
        rig.project.editState().activePage = CEngineEditState::SetupPage;
        QControlPanelWidget panel;
        panel.resize(800, 400);
        panel.show();
        QVERIFY(panel.newGroupButton()->isVisible());
        // Four of the five fixtures, so the new group's count of 4 cannot be mistaken for that of
        // All.
        for (int i = 0; i < 4; ++i)
            panel.view2D()->fixtureItems().at(i)->setSelected(true);
        QTest::mouseClick(panel.newGroupButton(), Qt::LeftButton);
        QCOMPARE(rig.project.fixtureGroupCount(), 4);
        QCOMPARE(rig.project.fixtureGroupAt(3)->count(), 4);
        // Creating the group and filling it must be a single step, otherwise the one undo at the
        // end would leave an empty group behind.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Create group with fixtures"));
        QCOMPARE(rig.project.currentBeamSelection().count(), 4);
        QCOMPARE(panel.currentGroupIndex(), 3);
        // The new group is the fourth, at index 3, and a tab's number is its index.
        QCOMPARE(tabTexts(panel).value(3), QStringLiteral("3 - New Group"));
        QCOMPARE(panel.view2D()->selectedBeams().size(), 4);
        auto *editor = panel.tabBar()->findChild<QLineEdit *>(QStringLiteral("TabLineEdit"));
        QVERIFY(editor && editor->isVisible());
        // One undo takes the group away again.
        undoStack()->undo();
        QCOMPARE(rig.project.fixtureGroupCount(), 3);
    }

    // Deleting the current tab moves to the one before it first.
    void deletingTheCurrentTab()
    {
        PanelProject rig;
        rig.project.editState().activePage = CEngineEditState::SetupPage;
        QControlPanelWidget panel;
        panel.show();
        panel.setCurrentGroup(2);
        // What the panel shows as each step lands.
        QList<QPair<int, int>> steps;
        // The panel is the connection's context, so the connection ends with it. The project
        // helper clears the undo stack after the panel and the list are gone, and the lambda must
        // not run then.
        QObject::connect(undoStack(), &QUndoStack::indexChanged, &panel, [&] {
            steps << qMakePair(panel.currentGroupIndex(), rig.project.fixtureGroupCount());
        });
        // Emitted by hand in place of a click on the tab's close button; the panel's slot does the
        // rest.
        emit panel.tabBar()->tabCloseRequested(2);
        // Tab 1 was current by the time the removal landed.
        QCOMPARE(steps, (QList<QPair<int, int>>{qMakePair(1, 2)}));
        QCOMPARE(panel.currentGroupIndex(), 1);
        QCOMPARE(rig.project.fixtureGroupCount(), 2);
        QCOMPARE(rig.project.fixtureGroupAt(1)->name(), QStringLiteral("Front"));
        // The removed group comes back from the undo command, which brings the count from 2 to 3
        // again.
        undoStack()->undo();
        QCOMPARE(rig.project.fixtureGroupCount(), 3);
    }

    // A dropped tab moves its group as one step; undo brings the tab back to
    // its old place and makes it current there.
    void undoingATabMove()
    {
        PanelProject rig;
        rig.project.editState().activePage = CEngineEditState::SetupPage;
        QControlPanelWidget panel;
        panel.show();
        CFixtureGroup *front = rig.project.fixtureGroupAt(1);
        // The signal alone is emitted and the bar moves no tab itself, so the new order comes from
        // the panel: All, Front, Back becomes All, Back, Front.
        emit panel.tabBar()->tabMovedAndReleased(1, 2);
        // Compared by pointer: the group itself is moved, not replaced by a copy.
        QCOMPARE(rig.project.fixtureGroupAt(2), front);
        QCOMPARE(panel.currentGroupIndex(), 2);
        undoStack()->undo();
        QCOMPARE(rig.project.fixtureGroupAt(1), front);
        QCOMPARE(panel.currentGroupIndex(), 1);
        QCOMPARE(tabTexts(panel).value(1), QStringLiteral("1 - Front"));
    }

    // A rename to the group's own name pushes nothing.
    void renamingATab_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pushed");
        QTest::newRow("new name") << QStringLiteral("Truss") << 1;
        QTest::newRow("same name") << QStringLiteral("Front") << 0;
    }

    void renamingATab()
    {
        QFETCH(QString, text);
        QFETCH(int, pushed);
        PanelProject rig;
        QControlPanelWidget panel;
        panel.show();
        // The signal carries just the index, so the new text has to be in the tab before it is
        // emitted.
        panel.tabBar()->setTabText(1, text);
        emit panel.tabBar()->tabRenamed(1);
        QCOMPARE(undoStack()->count(), pushed);
        QCOMPARE(rig.project.fixtureGroupAt(1)->name(), pushed ? text : QStringLiteral("Front"));
        // Setting the tab text replaced the whole label, number included. The prefix must come
        // back in both rows: "Truss" becomes "1 - Truss", and "Front" becomes "1 - Front" although
        // nothing was pushed.
        QCOMPARE(tabTexts(panel).value(1), QStringLiteral("1 - ") + rig.project.fixtureGroupAt(1)->name());
    }

    // SETUP manages groups; elsewhere the tabs only choose.
    void pageDecidesTheGroupTools_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("managing");
        QTest::newRow("SETUP") << int(CEngineEditState::SetupPage) << true;
        QTest::newRow("CONTROL") << int(CEngineEditState::ControlPage) << false;
        QTest::newRow("TOUCH") << int(CEngineEditState::TouchPage) << false;
    }

    void pageDecidesTheGroupTools()
    {
        QFETCH(int, page);
        QFETCH(bool, managing);
        PanelProject rig;
        rig.project.editState().activePage = page;
        QControlPanelWidget panel;
        panel.show();
        QCOMPARE(panel.newGroupButton()->isVisible(), managing);
        QCOMPARE(panel.tabBar()->isMovable(), managing);
        // The tools area is the counterpart of the group tools: it shows on exactly those pages
        // where groups cannot be managed.
        QCOMPARE(panel.findChild<QWidget *>(QStringLiteral("ControlPanelToolsArea"))->isVisible(), !managing);
        // The previous and next buttons are there to be mapped only.
        QVERIFY(!panel.previousGroupButton()->isVisible());
        QCOMPARE(dynamic_cast<CTriggerMappingControl *>(panel.nextGroupButton())->actionType(), 32);
        panel.tabBar()->setCurrentIndex(1);
        // Calls the slot directly, past any menu, so the page rule must hold in the slot itself.
        // With Front current the count goes from 3 to 2 on SETUP and stays 3 elsewhere.
        panel.tabBar()->onRightClickDeleteTab();
        QCOMPARE(rig.project.fixtureGroupCount(), managing ? 2 : 3);
    }

    // The splitter comes back as it was left; a state that cannot be read
    // shares the width equally.
    void splitterState_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("saved") << true;
        QTest::newRow("unreadable") << false;
    }

    void splitterState()
    {
        QFETCH(bool, readable);
        CZentrova5Project project(false);
        {
            // The first panel lives in this block alone, so the second one can know the sizes only
            // from the settings store.
            QControlPanelWidget panel;
            panel.resize(900, 400);
            panel.show();
            panel.splitter()->setSizes({600, 200});
        }
        if (!readable) {
            QGlobalIni ini;
            // Written after the first panel has gone, so that it replaces the state saved by that
            // panel and is not overwritten by it.
            ini.setValue(QStringLiteral("ControlPanelSplitter"), QByteArray("not a state"));
        }
        QControlPanelWidget panel;
        panel.resize(900, 400);
        panel.show();
        // Bounds are compared instead of exact widths, since the splitter fits the sizes to its
        // real width. 600 to 200 is a ratio of 3 and must stay above 2; equal shares may differ by
        // one pixel when the width is odd.
        const QList<int> sizes = panel.splitter()->sizes();
        QCOMPARE(sizes.size(), 2);
        if (readable)
            QVERIFY2(sizes.at(0) > 2 * sizes.at(1), qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
        else
            QVERIFY2(qAbs(sizes.at(0) - sizes.at(1)) <= 1, qPrintable(QStringLiteral("%1 %2").arg(sizes.at(0)).arg(sizes.at(1))));
    }

    // Beside the plan: the scene tools on CONTROL and TOUCH, the limitations
    // panel on SETUP.
    void sideWidgetFollowsThePage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("limitations");
        QTest::newRow("SETUP") << int(CEngineEditState::SetupPage) << true;
        QTest::newRow("CONTROL") << int(CEngineEditState::ControlPage) << false;
        QTest::newRow("TOUCH") << int(CEngineEditState::TouchPage) << false;
    }

    void sideWidgetFollowsThePage()
    {
        QFETCH(int, page);
        QFETCH(bool, limitations);
        PanelProject rig;
        QControlPanelWidget panel;
        panel.resize(900, 400);
        // Plain labels are enough for the two side widgets, because the test looks at nothing but
        // their visibility and their parents.
        auto *tools = new QLabel(QStringLiteral("tools"));
        auto *limits = new QLabel(QStringLiteral("limits"));
        panel.setSceneToolsView(tools, nullptr);
        panel.setLimitationsPanel(limits);
        panel.show();
        // The page changes after the panel is shown, so the test covers the switch made by
        // updateView() and not just the state a new panel starts with.
        rig.project.editState().activePage = page;
        panel.updateView();
        QCOMPARE(limits->isVisible(), limitations);
        QCOMPARE(tools->isVisible(), !limitations);
        QCOMPARE(panel.sceneToolsView()->isVisible(), !limitations);
        // The limitations panel stays inside the splitter on every page; the page merely shows or
        // hides it.
        QVERIFY(panel.splitter()->isAncestorOf(limits));
    }
};

ZEN_TEST_MAIN(TestQControlPanelWidget)
#include "tst_QControlPanelWidget.moc"

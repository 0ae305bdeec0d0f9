/*
 * Exercises the plan's fixture view on small projects: selection tools, named selections,
 * arranging, refreshing, painting, menus and keys. init() makes a fresh rig and project,
 * patchRow() fills them, and makeView() builds the view and registers it with the probe window. A
 * selection leaves the canvas as an undo command, reaches the main window, goes into the project
 * and is shown in the view again, so tests compare canvas, project and undo stack. Painting tests
 * write dimmers into fixture records and let onTimerUpdate() carry them to the beams. The undo
 * stack, settings path and selection counter are shared by the process, so order and cleanup
 * matter.
 */
#include <QtTest>

#include "CDmxFixtureData.h"
#include "CFixtureGroup.h"
#include "CKeyStateTracker.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerMappingControl.h"
#include "CMappingItem.h"
#include "QDialogAdvancedPositioning.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "CZentrova5Project.h"
#include "CZentrova5TriggerHost.h"
#include "DeviceRatioChild.h"
#include "PaintCounter.h"
#include "PlanTestRig.h"
#include "ProgramBeamSelectionCommands.h"
#include "QFixtureView.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCView2DWidget.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexLineEdit.h"
#include "QVexUndoCommand.h"
#include "QView2DItemFixtureBeam.h"
#include "QWidgetSelectionTable.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QScreen>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QToolBar>
#include <QToolButton>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QActionGroup>
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

#include <sys/stat.h>

namespace {

// The main window's side of the selection chain: the project takes the
// selection the command hands over and the view shows it.
class ProbeWindow : public QWidget, public IUndoCommandView, public IBeamSelectionView
{
    Q_OBJECT
public:
    // Borrowed: makeView() sets it and cleanup() resets it, while the test itself owns the view.
    QFixtureView *view = nullptr;
    // Counts the selections handed over by commands; init() sets it back to 0, so a test can tell
    // a silent tool from one that pushed.
    int changes = 0;

    // Left empty, so that a refresh seen in a test comes from the view itself or from the test's
    // own updateView() call.
    void OnUpdateView() override {}
    void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection) override
    {
        ++changes;
        CZentrova5Project *project = CZentrova5Project::instance();
        // Cleared first because the next call adds to what is there. Without this, undoing to a
        // smaller selection would keep the beams of the larger one.
        project->ClearSelection();
        project->AddToSelection(selection);
        if (view)
            view->showBeamSelection(project->currentBeamSelection());
    }
};

} // namespace

class TestQFixtureView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One window serves the whole run, so what a test sets on it, such as the lock index or the
    // modified flag, stays until it is set again.
    ProbeWindow m_window;
    // Declared before the project so that it outlives it, the same order that cleanup() follows.
    std::unique_ptr<PlanTestRig> m_rig;
    std::unique_ptr<CZentrova5Project> m_project;
    // The patched fixtures in the order they were added, borrowed from the project. The 0-based
    // numbers in the test tables are indexes into this list.
    QList<CFixture *> m_fixtures;

    // Every patched fixture's record, its beam at half.
    QList<CDmxFixtureData *> halfLitRecords()
    {
        QList<CDmxFixtureData *> records;
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            // Taking the project's table this way counts as a possible change of it. The records
            // are therefore fetched once and kept: later writes through these pointers stay
            // unnoticed until noteTableChanged() is called.
            records << CShow::GetFixtureData(m_project->fixtureData(), fixture);
            // Half lit, so that a beam later raised to 1 changes its colour while the others
            // visibly keep theirs.
            records.last()->beamState(0).dimmer = 0.5f;
        }
        return records;
    }

    // Fixtures of one beam in a row from the left, numbered 1 to n, all in
    // group 0 ("All"); the first `front` also in group 1 ("Front").
    void patchRow(int n, int front = 0)
    {
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        auto *frontGroup = new CFixtureGroup(QStringLiteral("Front"));
        for (int i = 0; i < n; ++i) {
            // Fixture i stands at x = 100 + 60 * i: the first three are at 100, 160 and 220, which
            // several tests below use as numbers.
            CDmxFixture *fixture = m_rig->single(i + 1, QPoint(100 + 60 * i, 100));
            fixture->setAddress(CDmxAddr(quint16(1 + i), 1));
            // The project takes the fixture on the next line, so the rig must no longer list it.
            m_rig->fixtures.removeOne(fixture);
            m_project->AddFixture(fixture);
            all->append(fixture);
            if (i < front)
                frontGroup->append(fixture);
            m_fixtures.append(fixture);
        }
        // All has to be inserted first to get index 0. Front is added even when it is empty, so
        // group 1 exists after every call.
        m_project->insertFixtureGroup(all, -1);
        m_project->insertFixtureGroup(frontGroup, -1);
    }

    // Builds an unshown view on the given group; the caller owns it. The page and the lock must be
    // set beforehand if the first refresh is to see them.
    std::unique_ptr<QFixtureView> makeView(int group = 0)
    {
        auto view = std::make_unique<QFixtureView>();
        m_window.view = view.get();
        // Chosen before the refresh, so that the items come up enabled or disabled for this group
        // from the start.
        view->setCurrentGroupIndex(group);
        // A fixed size keeps the fitted scale, and with it the pixel positions in the painting
        // tests, the same for every test that uses it.
        view->resize(700, 400);
        view->updateView();
        return view;
    }

    // The beam items by fixture number, in the canvas's item order.
    static QList<QView2DItem *> beams(QFixtureView &view) { return view.view2D()->beamItems(); }

    // Gives the selection number of each beam and 0 for an unselected one. {2, 0, 1} means that
    // the third beam was selected first, then the first one, and the second not at all.
    static QList<int> selectedNumbers(QFixtureView &view)
    {
        QList<int> numbers;
        for (QView2DItem *beam : beams(view))
            numbers << (beam->isSelected() ? beam->selectionOrder() : 0);
        return numbers;
    }

    // Selects the beams of the listed fixtures (0-based) on the canvas,
    // numbered in the order given, as a user's clicks do.
    static void selectOnCanvas(QFixtureView &view, const QList<int> &which)
    {
        // Starts the numbering from 1 again. No selectionChanged is emitted in this helper, so
        // nothing is pushed until a test emits it or runs a tool.
        view.view2D()->clearSelection();
        for (int i : which) {
            beams(view).at(i)->setSelected(true);
            // A beam takes its number from this shared counter when it is selected, and selecting
            // it in code does not advance the counter. Without this line the listed beams would
            // share one number.
            ++QView2DWidget::nextSelectionOrder;
        }
    }

    // One refresh of the view as its timer gives it, and the paints it asks for.
    static void refreshAndPaint(QFixtureView &view)
    {
        view.onTimerUpdate();
        // A widget update only posts a request; the paint itself happens while these two calls
        // deliver the events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // A menu as texts: "-" for a separator, brackets around a disabled entry.
    static QStringList menuTexts(const QMenu &menu)
    {
        QStringList texts;
        for (const QAction *action : menu.actions()) {
            if (action->isSeparator())
                texts << QStringLiteral("-");
            else if (action->isEnabled())
                texts << action->text();
            else
                texts << QLatin1Char('[') + action->text() + QLatin1Char(']');
        }
        return texts;
    }

    // Selects whole fixture items, which the arranging tools and the SETUP menu act on, where
    // selectOnCanvas() picks single beams and numbers them.
    static void selectFixtures(QFixtureView &view, const QList<int> &which)
    {
        view.view2D()->clearSelection();
        for (int i : which)
            view.view2D()->fixtureItems().at(i)->setSelected(true);
    }

    // Adds a named selection directly to the project and to the group that lists it. No undo
    // command is involved, so tests can still count pushes from zero.
    CFixtureBeamSelectionsShow *named(int group, const QString &name, const QList<int> &which)
    {
        auto *selection = new CFixtureBeamSelectionsShow(name);
        for (int i : which)
            selection->addBeam(m_fixtures.at(i)->beamAt(0));
        m_project->insertBeamSelection(selection);
        m_project->fixtureGroupAt(group)->insertBeamSelection(selection, -1);
        return selection;
    }

    // Answers the first modal dialog that opens with f; false when none
    // opened within the bound.
    template<typename F>
    static void answerModal(F f, bool &answered)
    {
        answered = false;
        // A modal dialog blocks the code that opened it but runs an event loop of its own, in
        // which this timer fires. It therefore has to be started before the action that opens the
        // dialog.
        auto *timer = new QTimer;
        int rounds = 0;
        QObject::connect(timer, &QTimer::timeout, [timer, f, &answered, &rounds] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                // Recorded as soon as a dialog is seen, so the test can tell a dialog that was
                // answered from one that did not open at all.
                answered = true;
                f(modal);
                timer->stop();
                timer->deleteLater();
            } else if (++rounds > 200) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start(10);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Must precede the first view, which reads its panel state from this store when it is
        // created.
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        // Undo commands find the view through the application's main window, so the probe window
        // has to be in place before a test pushes one.
        QVexApplication::instance()->setMainWindow(&m_window);
        // Registered by name so that the type can travel as an argument of queued signals and
        // calls.
        qRegisterMetaType<CFixtureBeamSelections>("CFixtureBeamSelections");
    }

    void cleanupTestCase()
    {
        // The window is a member of the test object, which is destroyed before the application;
        // the application must not keep a pointer to it.
        QVexApplication::instance()->setMainWindow(nullptr);
        QGlobalIni::setFilePath(QString());
    }

    void init()
    {
        // The view reads the lock from this window property. Tests that lock a page change it, so
        // it goes back to 0 before each of them.
        m_window.setProperty("lockIndex", 0);
        m_window.changes = 0;
        m_rig = std::make_unique<PlanTestRig>();
        m_project = std::make_unique<CZentrova5Project>(false);
        // CONTROL is the starting page, on which fixtures do not move; tests that arrange or
        // delete switch to SETUP.
        m_project->editState().activePage = CEngineEditState::ControlPage;
        m_fixtures.clear();
    }

    void cleanup()
    {
        // The commands refer to the project and its fixtures, so the stack is emptied while both
        // still exist.
        undoStack()->clear();
        m_window.view = nullptr;
        // The project goes before the rig, because the fixtures it holds were made by the rig.
        m_project.reset();
        m_rig.reset();
    }

    // --- layout --------------------------------------------------------------------------

    // The panel opens as the setting left it and writes its state back.
    void panelSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("false") << QVariant(false) << false << QStringLiteral("Show selections");
        QTest::newRow("true") << QVariant(true) << true << QStringLiteral("Hide selections");
        // With nothing stored the panel opens shown, just as with a stored true.
        QTest::newRow("absent") << QVariant() << true << QStringLiteral("Hide selections");
    }

    void panelSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        {
            // The block closes this settings object before the view is created and reads the
            // value.
            QGlobalIni ini;
            // An invalid variant marks the row without a setting: the key is removed, as an
            // earlier row may have left it behind.
            if (stored.isValid())
                ini.setValue(QStringLiteral("FixtureSelection"), stored);
            else
                ini.remove(QStringLiteral("FixtureSelection"));
        }
        auto view = std::make_unique<QFixtureView>();
        QCOMPARE(view->isSelectionPanelVisible(), shown);
        QCOMPARE(view->selectionPanel()->isHidden(), !shown);
        QCOMPARE(view->hideSelectionsAction()->text(), text);
        view->hideSelectionsAction()->trigger();
        QCOMPARE(view->isSelectionPanelVisible(), !shown);
        // The second trigger returns to the state the panel opened with, which the rest of the
        // test starts from.
        view->hideSelectionsAction()->trigger();
        const qint64 icon = view->hideSelectionsAction()->icon().cacheKey();
        // Setting the state it already has must leave the action alone; a newly made icon would
        // show in the cache key.
        view->setSelectionPanelVisible(shown);
        QCOMPARE(view->hideSelectionsAction()->icon().cacheKey(), icon);
        QCOMPARE(view->hideSelectionsAction()->text(), text);
        // Destroying the view makes sure its state is in the store before it is read again. In the
        // row without a setting, the key now exists and holds true.
        view.reset();
        QGlobalIni ini;
        QCOMPARE(ini.value(QStringLiteral("FixtureSelection")).toBool(), shown);
    }

    // Slots act by index: the select group puts the shifts last, and the
    // alignment menu's separator takes an index.
    void actionOrders()
    {
        auto view = makeView();
        const QList<QAction *> select = view->selectGroup()->actions();
        // The other tests trigger these tools by index as well: 0 select all, 1 invert, 2 to 4 the
        // fractions, 5 and 6 the shifts. An entry inserted in between would make them run another
        // tool.
        QCOMPARE(select.size(), 7);
        QCOMPARE(select.at(0)->text(), QStringLiteral("Select all"));
        QCOMPARE(select.at(2)->text(), QStringLiteral("Select 1/2"));
        QCOMPARE(select.at(5)->text(), QStringLiteral("Shift up selection"));
        QCOMPARE(select.at(6)->text(), QStringLiteral("Shift down selection"));
        QCOMPARE(select.at(0)->shortcut(), QKeySequence(QKeySequence::SelectAll));
        const QList<QAction *> align = view->alignMenu()->actions();
        QCOMPARE(align.size(), 9);
        // The separator sits at index 6 and counts, which is why the seventh real entry is found
        // at 7 and the menu has nine actions.
        QVERIFY(align.at(6)->isSeparator());
        QCOMPARE(align.at(7)->toolTip(), QStringLiteral("Distribute vertically"));
        QCOMPARE(view->spreadMenu()->actions().at(4)->toolTip(), QStringLiteral("Spread custom matrix"));
        QCOMPARE(view->zoomGroup()->actions().at(1)->text(), QStringLiteral("Zoom out"));
        // Without a scene being edited there is nothing to hand a selection to, so the action
        // stays hidden.
        QVERIFY(!view->addToFxAction()->isVisible());
        QCOMPARE(view->sizeMenu()->actions().at(5)->text(), QStringLiteral("XXL"));
        QVERIFY(view->view2D()->snapToGrid());
    }

    // The slider and the canvas scale follow each other; neither echoes.
    void zoomSlider_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("scale");
        // The scale grows evenly with the slider, from 0.05 at 0 to 2.0 at 100. Halfway this gives
        // 0.05 + 0.5 * 1.95 = 1.025.
        QTest::newRow("0") << 0 << 0.05;
        QTest::newRow("50") << 50 << 1.025;
        QTest::newRow("100") << 100 << 2.0;
    }

    void zoomSlider()
    {
        QFETCH(int, value);
        QFETCH(double, scale);
        patchRow(2);
        auto view = makeView();
        QVERIFY(qAbs(QFixtureView::scaleOfSliderValue(value) - scale) < 1e-6);
        QSignalSpy scaled(view->view2D(), &QView2DWidget::scaledChanged);
        QSignalSpy moved(view->zoomSlider(), &QSlider::valueChanged);
        // A slider set to the value it already has emits nothing. Moving it to a different value
        // first, 49 or 50, makes the next call a real change.
        view->zoomSlider()->setValue(value == 50 ? 49 : 50);
        view->zoomSlider()->setValue(value);
        QVERIFY(qAbs(view->view2D()->scale() - scale) < 1e-6);
        // The canvas took the scale without announcing it; an announcement would send the slider's
        // own change back to the slider.
        QCOMPARE(scaled.count(), 0);
        // The canvas zoomed by the wheel or a tool moves the slider silently.
        moved.clear();
        // Picks a scale other than the current one so that the canvas really changes: the row that
        // ends at 2.0 goes to 1.025 and slider 50, the other rows go to 2.0 and slider 100.
        view->view2D()->setScale(scale == 2.0 ? 1.025 : 2.0);
        QCOMPARE(view->zoomSlider()->value(), scale == 2.0 ? 50 : 100);
        QCOMPARE(moved.count(), 0);
    }

    // Ctrl+A inside the view selects every beam; outside it, nothing.
    void selectAllShortcut()
    {
        patchRow(3);
        // The line edit and the view share one window, so only the keyboard focus decides whether
        // the shortcut reaches the view.
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *outside = new QLineEdit(&window);
        layout->addWidget(outside);
        auto view = makeView();
        layout->addWidget(view.get());
        window.show();
        window.activateWindow();
        // Focus and shortcuts need an active window, so the key clicks have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        QTest::keyClick(outside, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->view2D()->selectedBeams().size(), 0);
        // The focus goes to the selection table and not to the canvas: the shortcut must work from
        // any child inside the view that has the focus.
        view->selectionTable()->setFocus();
        QTest::keyClick(view->selectionTable(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->view2D()->selectedBeams().size(), 3);
        // The view belongs to the unique pointer, so it is taken out of the window's layout and
        // parentage before both go.
        layout->removeWidget(view.get());
        view->setParent(nullptr);
    }

    // --- selections ----------------------------------------------------------------------

    // Whatever the canvas selects, nothing included, is pushed; the project's
    // selection comes back without a second push and the counter stays.
    void canvasSelectionIsPushed()
    {
        patchRow(3);
        auto view = makeView();
        QSignalSpy echoed(view->view2D(), &QView2DWidget::selectionChanged);
        // The third beam is clicked first and gets 1, the first beam gets 2, hence {2, 0, 1}
        // further down.
        selectOnCanvas(*view, {2, 0});
        // The next free number after two clicks, set explicitly so the later check can show that
        // the trip through the project leaves the counter alone.
        QView2DWidget::nextSelectionOrder = 3;
        emit view->view2D()->selectionChanged();
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change beam selection"));
        QCOMPARE(m_project->currentBeamSelection().count(), 2);
        // The project keeps the order of the clicks, so its first item is the beam of the third
        // fixture.
        QCOMPARE(m_project->currentBeamSelection().itemAt(0)->beam, m_fixtures.at(2)->beamAt(0));
        QCOMPARE(QView2DWidget::nextSelectionOrder, 3);
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 0, 1}));
        view->view2D()->clearSelection();
        emit view->view2D()->selectionChanged();
        // An empty selection is pushed like any other; otherwise the project would keep beams that
        // the canvas no longer shows.
        QCOMPARE(undoStack()->count(), 2);
        QVERIFY(m_project->currentBeamSelection().isEmpty());
        // The two signals counted are the two emitted by the test. Showing the project's selection
        // added none, or each push would cause another.
        QCOMPARE(echoed.count(), 2);
        // Undo hands the earlier selection to the probe window, which shows it in the view with
        // its old numbers.
        undoStack()->undo();
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 0, 1}));
        QCOMPARE(echoed.count(), 2);
    }

    void showBeamSelectionIsSilent()
    {
        patchRow(3);
        auto view = makeView();
        QSignalSpy echoed(view->view2D(), &QView2DWidget::selectionChanged);
        // A value that does not follow from the selection shown below, so that a counter
        // recalculated from it would be noticed.
        QView2DWidget::nextSelectionOrder = 7;
        CFixtureBeamSelections selection;
        // The second argument is the selection number: the second fixture gets 1 and the first
        // gets 2, which reads as {2, 1, 0} in fixture order.
        selection.addBeam(m_fixtures.at(1)->beamAt(0), 1);
        selection.addBeam(m_fixtures.at(0)->beamAt(0), 2);
        view->showBeamSelection(selection);
        QCOMPARE(echoed.count(), 0);
        QCOMPARE(QView2DWidget::nextSelectionOrder, 7);
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 1, 0}));
        QCOMPARE(undoStack()->count(), 0);
        // The view's working selection follows what it was shown, even though nothing was pushed.
        QCOMPARE(view->workingSelection().count(), 2);
    }

    void shiftTools_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("after");
        // Up moves the selection one beam forward and wraps from the last beam to the first; down
        // goes the other way, so from A it lands on C. A full selection stays as it is, and an
        // empty one becomes the first beam in either direction.
        QTest::newRow("up from C") << 5 << QList<int>{2} << QList<int>{1, 0, 0};
        QTest::newRow("up from A") << 5 << QList<int>{0} << QList<int>{0, 1, 0};
        QTest::newRow("down from A") << 6 << QList<int>{0} << QList<int>{0, 0, 1};
        QTest::newRow("down from B, C") << 6 << QList<int>{1, 2} << QList<int>{1, 2, 0};
        QTest::newRow("up, all") << 5 << QList<int>{0, 1, 2} << QList<int>{1, 2, 3};
        QTest::newRow("down, all") << 6 << QList<int>{0, 1, 2} << QList<int>{1, 2, 3};
        QTest::newRow("up, none") << 5 << QList<int>{} << QList<int>{1, 0, 0};
        QTest::newRow("down, none") << 6 << QList<int>{} << QList<int>{1, 0, 0};
    }

    void shiftTools()
    {
        QFETCH(int, action);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        patchRow(3);
        auto view = makeView();
        selectOnCanvas(*view, selected);
        // Counted before the tool runs, so the check below measures the tool's own push.
        const int pushes = undoStack()->count();
        view->selectGroup()->actions().at(action)->trigger();
        QCOMPARE(selectedNumbers(*view), after);
        // With all three beams selected a shift changes nothing and must not leave an empty undo
        // step; the other rows push one.
        QCOMPARE(undoStack()->count(), pushes + (selected.size() == 3 ? 0 : 1));
    }

    void fractionTools_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("after");
        // Of the selected beams, taken in selection order, every second, third or fourth one is
        // kept and the rest dropped. The kept beams are numbered again from 1.
        QTest::newRow("1/2 over four") << 2 << 4 << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 0, 2};
        QTest::newRow("1/3 over six") << 3 << 6 << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 0, 1, 0, 0, 2};
        // Selected from right to left, the fourth beam in selection order is the one at index 1.
        // The order counts here, not the place in the row.
        QTest::newRow("1/4 over five") << 4 << 5 << QList<int>{4, 3, 2, 1, 0} << QList<int>{0, 1, 0, 0, 0};
        // One beam is too few to divide, so it stays selected and does not vanish.
        QTest::newRow("1/2, one beam") << 2 << 3 << QList<int>{1} << QList<int>{0, 1, 0};
    }

    void fractionTools()
    {
        QFETCH(int, action);
        QFETCH(int, count);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        patchRow(count);
        auto view = makeView();
        selectOnCanvas(*view, selected);
        view->selectGroup()->actions().at(action)->trigger();
        QCOMPARE(selectedNumbers(*view), after);
    }

    // The tools keep to the current group: fixtures outside it are disabled.
    void toolsStayInTheGroup_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("after");
        // Numbering covers the first two fixtures, the members of Front; the two outside must stay
        // at 0 whichever tool runs.
        QTest::newRow("select all") << 0 << QList<int>{} << QList<int>{1, 2, 0, 0};
        QTest::newRow("invert") << 1 << QList<int>{0} << QList<int>{0, 1, 0, 0};
        // The shift wraps inside the group: from B, its last beam, it returns to A instead of
        // moving on to the third fixture.
        QTest::newRow("shift up from B") << 5 << QList<int>{1} << QList<int>{1, 0, 0, 0};
        QTest::newRow("shift down from A") << 6 << QList<int>{0} << QList<int>{0, 1, 0, 0};
    }

    void toolsStayInTheGroup()
    {
        QFETCH(int, action);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, after);
        patchRow(4, 2);
        auto view = makeView(1);
        // Checked first, because being disabled is what keeps an item out of the tools' reach.
        QVERIFY(!view->view2D()->fixtureItems().at(2)->isEnabled());
        selectOnCanvas(*view, selected);
        view->selectGroup()->actions().at(action)->trigger();
        QCOMPARE(selectedNumbers(*view), after);
    }

    // --- named selections ----------------------------------------------------------------

    void newSelectionIsNumbered()
    {
        patchRow(3);
        // Two selections already in the group make the new one number 3.
        named(0, QStringLiteral("One"), {0});
        named(0, QStringLiteral("Two"), {1});
        auto view = makeView();
        selectOnCanvas(*view, {2, 1});
        // The button works on the pushed selection, so the clicks made above have to be announced
        // first.
        emit view->view2D()->selectionChanged();
        QVERIFY(view->addSelectionButton()->isEnabled());
        QTest::mouseClick(view->addSelectionButton(), Qt::LeftButton);
        const QList<CFixtureBeamSelectionsShow *> &list = m_project->fixtureGroupAt(0)->beamSelections();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.last()->name(), QStringLiteral("Selection 3"));
        QCOMPARE(list.last()->count(), 2);
        // The named selection keeps the order of the clicks, starting with the third fixture.
        QCOMPARE(list.last()->itemAt(0)->beam, m_fixtures.at(2)->beamAt(0));
        // The new entry opens with its name ready for editing, so the numbered name is only a
        // proposal.
        QVERIFY(view->selectionTable()->entries().last()->renameEditor());
        undoStack()->undo();
        QCOMPARE(m_project->fixtureGroupAt(0)->beamSelections().size(), 2);
    }

    // The add button needs a selection and a page that may be edited.
    void addButtonFollowsPageAndLock_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lock");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("setup") << int(CEngineEditState::SetupPage) << 0 << true;
        QTest::newRow("control") << int(CEngineEditState::ControlPage) << 0 << true;
        QTest::newRow("control locked") << int(CEngineEditState::ControlPage) << 2 << false;
        // TOUCH refuses new selections even when unlocked, whereas CONTROL refuses them only when
        // locked.
        QTest::newRow("touch") << int(CEngineEditState::TouchPage) << 0 << false;
    }

    void addButtonFollowsPageAndLock()
    {
        QFETCH(int, page);
        QFETCH(int, lock);
        QFETCH(bool, enabled);
        patchRow(2);
        // Page and lock are set before the view is made so that its first refresh already takes
        // them into account.
        m_project->editState().activePage = page;
        m_window.setProperty("lockIndex", lock);
        auto view = makeView();
        // With nothing selected the button is disabled on every page, so the later check sees the
        // effect of the selection together with the page.
        view->showBeamSelection(CFixtureBeamSelections());
        QVERIFY(!view->addSelectionButton()->isEnabled());
        CFixtureBeamSelections selection;
        selection.addBeam(m_fixtures.at(0)->beamAt(0));
        view->showBeamSelection(selection);
        QCOMPARE(view->addSelectionButton()->isEnabled(), enabled);
    }

    // A plain click applies the selection and turns its entry on; a
    // Control-click adds it to what is shown.
    void applyingNamedSelections()
    {
        patchRow(4);
        named(0, QStringLiteral("Left"), {0, 1});
        named(0, QStringLiteral("Right"), {3});
        auto view = makeView();
        QWidgetSelectionTable *table = view->selectionTable();
        // Emitted by hand in place of a click on the entry. A plain choice replaces the selection,
        // so Left gives its two beams the numbers 1 and 2.
        emit table->selectionChanged(m_project->fixtureGroupAt(0)->beamSelections().at(0));
        QCOMPARE(selectedNumbers(*view), (QList<int>{1, 2, 0, 0}));
        QCOMPARE(m_project->activeBeamSelection(), m_project->fixtureGroupAt(0)->beamSelections().at(0));
        QVERIFY(table->entries().at(0)->isChecked());
        QVERIFY(!table->entries().at(1)->isChecked());

        // The key goes to the view, and the choice is made while it is down; that is how the view
        // tells adding from replacing.
        QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
        emit table->selectionChanged(m_project->fixtureGroupAt(0)->beamSelections().at(1));
        QTest::keyRelease(view.get(), Qt::Key_Control);
        QCOMPARE(m_project->currentBeamSelection().count(), 3);
        // Checks only that the fourth beam is selected, leaving its number open.
        QCOMPARE(selectedNumbers(*view).at(3) != 0, true);
        // The sum of two named selections is neither of them, so the project must not go on naming
        // Left as the active one.
        QVERIFY(!m_project->activeBeamSelection());
        QCOMPARE(undoStack()->count(), 2);
    }

    // Commands that would change nothing are not pushed.
    void unchangedEditsPushNothing()
    {
        patchRow(3);
        CFixtureBeamSelectionsShow *left = named(0, QStringLiteral("Left"), {0});
        auto view = makeView();
        // An entry with the selection's name is added by hand, and triggering it stores the
        // canvas's current beams in that selection.
        QAction *entry = view->selectionUpdateMenu()->addAction(QStringLiteral("Left"));
        view->view2D()->clearSelection();
        // With nothing selected the update is skipped; it would otherwise empty the stored
        // selection.
        entry->trigger();
        emit view->selectionTable()->renameSelectionGroup(left, QStringLiteral("Left"));
        QCOMPARE(undoStack()->count(), 0);
        emit view->selectionTable()->renameSelectionGroup(left, QStringLiteral("Stage left"));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(left->name(), QStringLiteral("Stage left"));
        // This helper emits no signal, so the count going from 1 to 2 is the update's own step and
        // not a pushed selection.
        selectOnCanvas(*view, {1, 2});
        entry->trigger();
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(left->count(), 2);
        QVERIFY(left->contains(m_fixtures.at(2)->beamAt(0)));
    }

    // Deleting the active selection from its entry clears the project's
    // active selection; undo brings both back.
    void deletingTheActiveSelection()
    {
        patchRow(2);
        CFixtureBeamSelectionsShow *left = named(0, QStringLiteral("Left"), {0});
        auto view = makeView();
        // Applying the selection makes it the active one, the state this test needs before it
        // deletes it.
        emit view->selectionTable()->selectionChanged(left);
        QCOMPARE(m_project->activeBeamSelection(), left);
        emit view->selectionTable()->deleteSelectionGroup(left);
        QVERIFY(!m_project->activeBeamSelection());
        QVERIFY(m_project->fixtureGroupAt(0)->beamSelections().isEmpty());
        // A single undo must restore both the entry and the active selection, so the deletion has
        // to record the two in one command.
        undoStack()->undo();
        QCOMPARE(m_project->activeBeamSelection(), left);
        QCOMPARE(m_project->fixtureGroupAt(0)->beamSelections().size(), 1);
    }

    // A trigger mapping of code 250 on entry 1 targets selection 1.
    void entriesTargetTheirIndex()
    {
        patchRow(2);
        named(0, QStringLiteral("A"), {0});
        named(0, QStringLiteral("B"), {1});
        auto view = makeView();
        // Refreshed explicitly, so that the entries read next match the group's two selections.
        view->selectionTable()->refresh();
        const QWidgetSelectionTableItem *entry = view->selectionTable()->entries().at(1);
        QCOMPARE(entry->actionType(), 250);
        QCOMPARE(entry->actionTarget().index, 1);
        QCOMPARE(entry->actionTarget().kind, int(CTriggerTarget::Selection));
    }
    // --- arrangement ---------------------------------------------------------------------

    // A shape or size every selected fixture has already pushes nothing and
    // leaves the project unmodified.
    void sizeAndShape_data()
    {
        QTest::addColumn<bool>("shape");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("pushed");
        // The index is the place in the menu, the value what the fixture stores. The patched
        // fixtures have size 30 and shape 1, so those two rows ask for what is already there.
        QTest::newRow("size M, already") << false << 2 << 30 << false;
        QTest::newRow("size XL") << false << 4 << 50 << true;
        QTest::newRow("shape square, already") << true << 1 << 1 << false;
        QTest::newRow("shape round") << true << 0 << 0 << true;
    }

    void sizeAndShape()
    {
        QFETCH(bool, shape);
        QFETCH(int, index);
        QFETCH(int, value);
        QFETCH(bool, pushed);
        patchRow(3);
        auto view = makeView();
        // The window is shared by all tests, so a modified flag left by an earlier one has to be
        // cleared before it can be judged.
        m_window.setWindowModified(false);
        view->view2D()->fixtureItems().at(0)->setSelected(true);
        // Fixtures 0 and 2 are selected and 1 is left out, to show below that the command touches
        // selected fixtures alone.
        view->view2D()->fixtureItems().at(2)->setSelected(true);
        QMenu *menu = shape ? view->shapeMenu() : view->sizeMenu();
        menu->actions().at(index)->trigger();
        QCOMPARE(undoStack()->count(), pushed ? 1 : 0);
        QCOMPARE(m_window.isWindowModified(), pushed);
        QCOMPARE(shape ? m_fixtures.at(2)->shape() : m_fixtures.at(2)->size(), value);
        // The unselected fixture keeps shape 1 or size 30 in every row.
        QCOMPARE(shape ? m_fixtures.at(1)->shape() : m_fixtures.at(1)->size(), shape ? 1 : 30);
    }

    // Moves are recorded with whole-degree angles, strip points and, apart,
    // mapping areas.
    void movesAreRecorded()
    {
        patchRow(2);
        auto view = makeView();
        QPainterPath outline;
        outline.addRect(0, 0, 100, 100);
        // The area is a local variable that the canvas item refers to, so the item has to be
        // removed before this function ends.
        CMappingItem area(outline, CMappingItem::Rectangle);
        area.setPos(QPoint(10, 10));
        area.setSize(QSize(200, 100));
        auto *mapping = new QView2DItemMapping(&area, view->view2D());
        view->view2D()->addMappingItem(mapping);
        QView2DItem *item = view->view2D()->fixtureItems().at(1);
        // A fixture and a mapping are selected together, because the one signal below must lead to
        // a separate undo step for each kind.
        item->setSelected(true);
        mapping->setSelected(true);
        // The fraction is cut off, not rounded: 44.9 is recorded as 44.
        item->setAngle(44.9);
        item->setPos(QPoint(400, 250));
        mapping->setPos(QPoint(30, 40));
        // Setting positions in code records nothing. This signal, which stands for the end of a
        // drag, makes the view compare the items with the project and push.
        emit view->view2D()->positionChanged();
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) position"));
        QCOMPARE(undoStack()->text(1), QStringLiteral("Change Mapping(s) position"));
        QCOMPARE(m_fixtures.at(1)->angle(), 44.0f);
        QCOMPARE(m_fixtures.at(1)->position(), QPoint(400, 250));
        QCOMPARE(area.pos(), QPoint(30, 40));
        QCOMPARE(area.size(), QSize(200, 100));
        // The mapping's step was pushed last and is undone first, the fixture's after it.
        undoStack()->undo();
        undoStack()->undo();
        // The second fixture's place from patchRow(): 100 + 60 * 1 = 160.
        QCOMPARE(m_fixtures.at(1)->position(), QPoint(160, 100));
        // The view gave the items their old places back.
        QCOMPARE(view->view2D()->fixtureItems().at(1)->pos(), QPoint(160, 100));
        QCOMPARE(mapping->pos(), QPoint(10, 10));
        // The area is declared after the view and so destroyed before it; an item left on the
        // canvas would then point to an area that is gone.
        view->view2D()->removeMappingItems();
    }

    // A strip's control points reach its fixture when its move is
    // recorded, and come back on undo.
    void stripPointsAreRecorded()
    {
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        m_project->insertFixtureGroup(all, -1);
        CDmxFixture *strip =
            m_rig->fixture({QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)}, 10, CFixture::Square, 1, QPoint(100, 100));
        // The type belongs to the profile and must be set before the view is built, because the
        // fixture then gets a strip item and not an ordinary one.
        m_rig->profiles.last()->setFixtureType(CFPXFixture::Strip);
        m_rig->fixtures.removeOne(strip);
        m_project->AddFixture(strip);
        all->append(strip);
        auto view = makeView();
        auto *item = static_cast<QView2DItemStrip *>(view->view2D()->fixtureItems().first());
        QCOMPARE(item->type(), int(QView2DItem::ItemStrip));
        // Read after the view was built, so that it holds the two points the strip is shown with
        // and undo can be compared against them.
        const QVector<QPointF> before = strip->controlPoints();
        QVector<QPointF> points = item->controlPoints();
        // A third point goes between the two, 10 to the right of the first and 30 below it, which
        // bends the strip.
        points.insert(1, points.first() + QPointF(10, 30));
        item->setControlPoints(points);
        // The new points change the item's outline, so its geometry is brought up to date before
        // the move is recorded.
        item->updateGeometry();
        item->setSelected(true);
        emit view->view2D()->positionChanged();
        QCOMPARE(strip->controlPoints(), item->controlPoints());
        QCOMPARE(strip->controlPoints().size(), 3);
        undoStack()->undo();
        QCOMPARE(strip->controlPoints(), before);
        // Undo has to reach the item as well as the fixture; otherwise the plan would still show
        // the bent strip.
        QCOMPARE(item->controlPoints().size(), 2);
    }

    // Spreading asks for a selection first, through the message dialog.
    void spreadingNeedsASelection()
    {
        patchRow(2);
        auto view = makeView();
        QStringList texts;
        bool answered = false;
        // Armed before the trigger below, which does not return until the message dialog is
        // closed.
        answerModal(
            [&texts](QWidget *modal) {
                // The texts are collected before the dialog closes, while its labels surely exist.
                for (const QLabel *label : modal->findChildren<QLabel *>())
                    texts << label->text();
                modal->close();
            },
            answered);
        view->spreadMenu()->actions().at(2)->trigger();
        QVERIFY(answered);
        QVERIFY2(texts.contains(QStringLiteral("Please select fixtures")), qPrintable(texts.join(QLatin1Char('|'))));
        // Being told to select something must not leave a step on the undo stack.
        QCOMPARE(undoStack()->count(), 0);
    }

    // --- refresh from the project -------------------------------------------------------

    // The items stay while the canvas shows the project's fixtures; another
    // fixture, or a shape or size change (baked into the items), rebuilds.
    void refreshRebuildsOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("nothing") << QStringLiteral("nothing") << false;
        QTest::newRow("fixture moved") << QStringLiteral("moved") << false;
        QTest::newRow("shape through its command") << QStringLiteral("shape") << true;
        QTest::newRow("fixture added") << QStringLiteral("added") << true;
    }

    void refreshRebuildsOnlyWhenNeeded()
    {
        QFETCH(QString, change);
        QFETCH(bool, rebuilt);
        patchRow(3);
        auto view = makeView();
        // A mark the refresh never sets: only a fresh item lacks it.
        QView2DItem *first = view->view2D()->fixtureItems().at(0);
        // Fixture items carry this flag only because it is set here, so finding it after the
        // change proves that the item is still the old object.
        first->setFlag(QView2DItem::ItemIsResizable, true);
        if (change == QLatin1String("moved")) {
            // Written into the fixture directly: a new place must reach the existing item without
            // replacing it.
            m_fixtures.at(0)->setPosition(QPoint(40, 300));
            view->updateView();
        } else if (change == QLatin1String("shape")) {
            view->view2D()->fixtureItems().at(1)->setSelected(true);
            // The shape goes through the menu and its undo command, and no updateView() is called
            // here: the command itself has to bring about the rebuild.
            view->shapeMenu()->actions().at(0)->trigger();
            QCOMPARE(undoStack()->count(), 1);
        } else if (change == QLatin1String("added")) {
            CDmxFixture *fixture = m_rig->single(9, QPoint(400, 100));
            fixture->setAddress(CDmxAddr(100, 1));
            m_rig->fixtures.removeOne(fixture);
            m_project->AddFixture(fixture);
            view->updateView();
        } else {
            view->updateView();
        }
        const QList<QView2DItem *> &items = view->view2D()->fixtureItems();
        // After the added fixture this compares four items with four fixtures, so a rebuild that
        // missed the newcomer would fail.
        QCOMPARE(items.size(), m_project->GetFixtureCount());
        bool marked = false;
        // The flag is looked for on all items and not just the first, so the check does not depend
        // on their order after a rebuild.
        for (const QView2DItem *item : items)
            marked = marked || (item->flags() & QView2DItem::ItemIsResizable);
        QCOMPARE(marked, !rebuilt);
    }

    // A fixture never placed goes beside the others, and its place is
    // written into the project.
    void unplacedFixtureIsPlaced()
    {
        patchRow(3);
        auto view = makeView();
        // Made without a position. A null position is how the plan recognises a fixture that was
        // never placed.
        CDmxFixture *fixture = m_rig->single(4);
        // An address far from the three used by the row, which keeps the new fixture clear of
        // them.
        fixture->setAddress(CDmxAddr(100, 1));
        m_rig->fixtures.removeOne(fixture);
        m_project->AddFixture(fixture);
        // Selected as a new patch leaves it.
        CFixtureBeamSelections patched;
        patched.addBeam(fixture->beamAt(0));
        m_project->AddToSelection(patched);
        view->updateView();
        // Finding a place is part of the refresh and not an edit by the user, so there is nothing
        // to undo.
        QCOMPARE(undoStack()->count(), 0);
        QView2DItem *item = nullptr;
        for (QView2DItem *candidate : view->view2D()->fixtureItems()) {
            if (QView2DWidget::fixtureOf(candidate) == fixture)
                item = candidate;
        }
        QVERIFY(item);
        QVERIFY(!fixture->position().isNull());
        QCOMPARE(item->pos(), fixture->position());
        // To the right of the third fixture, which stands at x = 220; the exact distance is left
        // open.
        QVERIFY2(fixture->position().x() > m_fixtures.at(2)->position().x(),
                 qPrintable(QStringLiteral("placed at %1").arg(fixture->position().x())));
    }

    // SETUP arranges: its tools show and fixtures move; elsewhere they do not.
    void pageAdaptsTheTools_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("arranging");
        QTest::addColumn<int>("mode");
        QTest::newRow("SETUP") << int(CEngineEditState::SetupPage) << true << int(QView2DWidget::ModeSelect);
        QTest::newRow("CONTROL") << int(CEngineEditState::ControlPage) << false << int(QView2DWidget::ModeMapping);
        QTest::newRow("TOUCH") << int(CEngineEditState::TouchPage) << false << int(QView2DWidget::ModeMapping);
        // A page number outside the three known pages leaves the canvas in no mode and hides the
        // arranging tools.
        QTest::newRow("none") << 7 << false << int(QView2DWidget::ModeNone);
    }

    void pageAdaptsTheTools()
    {
        QFETCH(int, page);
        QFETCH(bool, arranging);
        QFETCH(int, mode);
        patchRow(2);
        auto view = makeView();
        // Checks the toolbar, the canvas mode and the movable flag together, so that the same
        // conditions can be tested after both page changes.
        const auto check = [&view](bool arrange, int canvasMode) {
            const QList<QAction *> bar = view->topToolBar()->actions();
            int shown = 0;
            for (QAction *action : bar) {
                // A toolbar action holds its button only indirectly, so the two arranging buttons
                // are recognised by the menus they open.
                auto *button = qobject_cast<QToolButton *>(view->topToolBar()->widgetForAction(action));
                if (button && (button->menu() == view->spreadMenu() || button->menu() == view->alignMenu()))
                    shown += action->isVisible() ? 1 : 0;
            }
            // The two counted are the spread and the align button, which must appear and disappear
            // together.
            QCOMPARE(shown, arrange ? 2 : 0);
            QCOMPARE(view->view2D()->mode(), canvasMode);
            for (const QView2DItem *item : view->view2D()->fixtureItems())
                QCOMPARE(bool(item->flags() & QView2DItem::ItemIsMovable), arrange);
        };
        m_project->editState().activePage = page;
        view->updateView();
        check(arranging, mode);
        // From each starting page the same view then switches to SETUP, which shows that the tools
        // come back in a view that had hidden them.
        m_project->editState().activePage = CEngineEditState::SetupPage;
        view->updateView();
        check(true, int(QView2DWidget::ModeSelect));
    }

    // Beams of the current group are numbered in fixture-number order;
    // those outside it target nothing.
    void beamTargetsFollowTheGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("targets");
        // The fixtures are renumbered 7, 2, 8, 9. Sorted, these are 2, 7, 8, 9, so the first
        // fixture is at place 1, the second at 0, and the others at 2 and 3.
        QTest::newRow("All") << 0 << QList<int>{1, 0, 2, 3};
        // Numbering counts the group's members alone: 7 and 2 give 1 and 0, and the two fixtures
        // outside get -1.
        QTest::newRow("Front") << 1 << QList<int>{1, 0, -1, -1};
    }

    void beamTargetsFollowTheGroup()
    {
        QFETCH(int, group);
        QFETCH(QList<int>, targets);
        patchRow(4, 2);
        // The second fixture comes first by number.
        m_fixtures.at(0)->setIndex(7);
        m_fixtures.at(1)->setIndex(2);
        m_fixtures.at(2)->setIndex(8);
        m_fixtures.at(3)->setIndex(9);
        auto view = makeView(group);
        QList<int> found;
        // Goes through the fixtures in patch order and looks up their beams, so that the result
        // does not depend on the canvas's own item order.
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            for (QView2DItem *beam : view->view2D()->beamItems()) {
                if (QView2DWidget::fixtureOf(beam) != fixture)
                    continue;
                const CTriggerTarget &target = dynamic_cast<CTriggerMappingControl *>(beam)->actionTarget();
                QCOMPARE(target.kind, 5);
                found << target.index;
            }
        }
        QCOMPARE(found, targets);
    }

    // The edited mapping rack's area is placed the first time around the
    // selection, or the whole plan, 10 units wider on every side.
    void mappingAreaPlacement_data()
    {
        QTest::addColumn<int>("fixtures");
        QTest::addColumn<QRect>("area");
        // Fixtures 40 wide at x = 120, 250 and 380 span 120 to 420, a box of 300 x 40 at (120,
        // 100). Ten more on every side gives 320 x 60 at (110, 90).
        QTest::newRow("three selected, 300 x 40") << 3 << QRect(110, 90, 320, 60);
        // With no fixture to surround, the area gets a fixed 100 x 100 square at the origin.
        QTest::newRow("empty plan") << 0 << QRect(0, 0, 100, 100);
    }

    void mappingAreaPlacement()
    {
        QFETCH(int, fixtures);
        QFETCH(QRect, area);
        for (int i = 0; i < fixtures; ++i) {
            CDmxFixture *fixture = m_rig->single(i + 1, QPoint(120 + 130 * i, 100), 40);
            fixture->setAddress(CDmxAddr(quint16(1 + i), 1));
            m_rig->fixtures.removeOne(fixture);
            m_project->AddFixture(fixture);
            m_fixtures.append(fixture);
        }
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithEffectMapping(scene);
        // A new area without a place of its own, the condition under which the view works one out.
        auto *mappingArea = new CMappingItem;
        rack->setMappingItem(mappingArea);
        scene->setRack(rack);
        scene->setSelectedRackIndex(0);
        m_project->addScene(bank, scene);
        // Built before edit mode is on, so that the fixtures can be selected first and the refresh
        // below finds a selection to place the area around.
        auto view = makeView();
        for (QView2DItem *item : view->view2D()->fixtureItems())
            item->setSelected(true);
        if (fixtures)
            QCOMPARE(view->view2D()->selectionBoundingRect().size(), QSize(300, 40));
        m_project->editState().editMode = true;
        m_project->editState().editedScene = scene;
        view->updateView();
        // Read from the area in the project and not from the item: the calculated place is written
        // into the model.
        QCOMPARE(QRect(mappingArea->pos(), mappingArea->size()), area);
        QCOMPARE(view->view2D()->mappingItems().size(), 1);
        QCOMPARE(static_cast<QView2DItemMapping *>(view->view2D()->mappingItems().first())->area(), mappingArea);
        // The edit state holds the scene by a plain pointer, so it is reset before the project is
        // taken down.
        m_project->editState().editedScene = nullptr;
    }

    // The periodic refresh works only while the view is shown; an area that
    // is not the edited rack's loses its preview and is disabled.
    void timerUpdateOnlyWhileShown_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("hidden") << false;
        QTest::newRow("shown") << true;
    }

    void timerUpdateOnlyWhileShown()
    {
        QFETCH(bool, shown);
        patchRow(2);
        auto view = makeView();
        if (shown) {
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        }
        // An area that belongs to no rack, so a working refresh has to treat its item as foreign
        // and disable it.
        CMappingItem area;
        area.setSize(QSize(50, 50));
        auto *item = new QView2DItemMapping(&area, view->view2D());
        view->view2D()->addMappingItem(item);
        QImage preview(4, 4, QImage::Format_ARGB32);
        preview.fill(Qt::red);
        item->setPreview(preview);
        view->onTimerUpdate();
        // While the view is hidden the call does nothing and the item keeps its enabled state,
        // which makes this a check that hidden views cost no work.
        QCOMPARE(item->isEnabled(), !shown);
        // The local area is destroyed before the view, so its item must leave the canvas first.
        view->view2D()->removeMappingItems();
    }

    // The periodic refresh reads the merged table into the beams without
    // counting as an edit (an idle engine tick then keeps its frame), and
    // still shows a change of the table at the next refresh.
    void timerUpdateReadsTheTableWithoutAnEdit_data()
    {
        QTest::addColumn<float>("first");
        QTest::addColumn<float>("second");
        QTest::newRow("lit, then dark") << 1.0f << 0.0f;
        QTest::newRow("dark, then lit") << 0.0f << 1.0f;
        // The same value twice must give the same colour twice, which guards against a refresh
        // that drifts or resets.
        QTest::newRow("held lit") << 1.0f << 1.0f;
        QTest::newRow("dimmed") << 1.0f << 0.5f;
    }

    // Writes a dimmer under the lock, refreshes, and compares the beam with the table for two
    // values in turn. The second round shows that later changes still arrive.
    void timerUpdateReadsTheTableWithoutAnEdit()
    {
        QFETCH(float, first);
        QFETCH(float, second);
        patchRow(2);
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto *beam = static_cast<CDmxFixtureBeam *>(m_fixtures.at(0)->beamAt(0));
        auto *other = static_cast<CDmxFixtureBeam *>(m_fixtures.at(1)->beamAt(0));
        QColor shown;
        for (float dimmer : {first, second}) {
            {
                // The record is written under the engine lock, and the block gives the lock back
                // before the refresh is measured.
                QTimerLocker lock("tst_QFixtureView::edit");
                CShow::GetFixtureData(m_project->fixtureData(), m_fixtures.at(0))->beamState(0).dimmer = dimmer;
            }
            // Read after the block above, since that lock counts as an edit itself. Any increase
            // from here on would come from the refresh.
            const quint64 holds = QTimerLocker::editHolds();
            view->onTimerUpdate();
            QCOMPARE(QTimerLocker::editHolds(), holds);
            QCOMPARE(beam->dimmer(), dimmer);
            QCOMPARE(beam->color().value() > 0, dimmer > 0.0f);
            // The other fixture's record is not touched, so it must stay dark in both rounds.
            QCOMPARE(other->color().value(), 0);
            if (dimmer == first)
                shown = beam->color();
        }
        // Lit and dimmed must differ in colour, whereas 1.0 held over both rounds must not.
        QCOMPARE(beam->color() == shown, first == second);
    }

    // The refresh reads the table and repaints only after something that
    // may change the plan: a frame the engine computed, or an edit. With
    // nothing changed it leaves the beams and the canvas alone, so a record
    // written behind the table's back stays unseen.
    void timerUpdateOnlyAfterAChange_data()
    {
        QTest::addColumn<int>("change");
        // Tells whether the record written in the test becomes visible; the codes in the first
        // column are taken apart by the chain of conditions in the test.
        QTest::addColumn<bool>("shown");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("frame computed") << 1 << true;
        QTest::newRow("edit held") << 2 << true;
        QTest::newRow("table taken to write") << 3 << true;
    }

    void timerUpdateOnlyAfterAChange()
    {
        QFETCH(int, change);
        QFETCH(bool, shown);
        patchRow(2);
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Fetched once and kept, because fetching it again would itself count as taking the table
        // to write and hide the case where nothing changed.
        CDmxFixtureData *record = CShow::GetFixtureData(m_project->fixtureData(), m_fixtures.at(0));
        record->beamState(0).dimmer = 0.0f;
        // Uses up the changes made while setting up, so the counting below starts from a settled
        // view.
        view->onTimerUpdate();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        auto *beam = static_cast<CDmxFixtureBeam *>(m_fixtures.at(0)->beamAt(0));
        QCOMPARE(beam->dimmer(), 0.0f);

        // Installed after the first paint, so that showing the window is not counted.
        PaintCounter counter;
        view->view2D()->installEventFilter(&counter);
        const auto tick = [&view] { refreshAndPaint(*view); };
        // Several idle refreshes in a row must stay without a paint, not just the first one.
        for (int i = 0; i < 5; ++i)
            tick();
        QCOMPARE(counter.paints, 0);

        // Written through the kept pointer, behind the table's back; whether the plan learns of it
        // depends on the step below.
        record->beamState(0).dimmer = 1.0f;
        if (change == 1) {
            m_project->noteTableChanged();
        } else if (change == 2) {
            // Taking and releasing the lock is enough to count as an edit, even though nothing is
            // written while it is held.
            QTimerLocker lock("tst_QFixtureView::edit");
        } else if (change == 3) {
            // The result is not needed: asking for the table is itself the event that the next
            // refresh has to notice.
            m_project->fixtureData();
        }
        tick();
        QCOMPARE(beam->dimmer(), shown ? 1.0f : 0.0f);
        QCOMPARE(counter.paints > 0, shown);

        // One change must cause one refresh. If its mark were not cleared, the view would repaint
        // at every tick from now on.
        counter.paints = 0;
        for (int i = 0; i < 5; ++i)
            tick();
        QCOMPARE(counter.paints, 0);
        QCOMPARE(beam->dimmer(), shown ? 1.0f : 0.0f);
    }

    // After a frame the engine computed, only the beams whose colour
    // changed are painted again, and nothing when none did; a pan or a zoom
    // paints the whole canvas.
    void onlyChangedBeamsRepaint_data()
    {
        QTest::addColumn<QList<int>>("changed");
        // 0 leaves the view alone, 1 pans it after the frame and 2 zooms it.
        QTest::addColumn<int>("viewChange");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("first") << QList<int>{0} << 0;
        QTest::newRow("middle") << QList<int>{1} << 0;
        QTest::newRow("first and last") << QList<int>{0, 2} << 0;
        QTest::newRow("none, then a pan") << QList<int>{} << 1;
        QTest::newRow("middle, then a zoom") << QList<int>{1} << 2;
    }

    void onlyChangedBeamsRepaint()
    {
        QFETCH(QList<int>, changed);
        QFETCH(int, viewChange);
        patchRow(3);
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Fetched before the first tick, because taking the table counts as a change and would
        // otherwise cause work inside the measured part.
        const QList<CDmxFixtureData *> records = halfLitRecords();
        const auto tick = [&view] { refreshAndPaint(*view); };
        tick();

        PaintCounter counter;
        QView2DWidget *canvas = view->view2D();
        canvas->installEventFilter(&counter);
        for (int i : changed)
            records.at(i)->beamState(0).dimmer = 1.0f;
        // The writes above went through kept pointers, so the new frame has to be announced, as
        // the engine does after computing one.
        m_project->noteTableChanged();
        tick();
        // Three units to the side or a tenth smaller is enough: once the view moves, nothing
        // painted before is at its right place any more.
        if (viewChange == 1)
            canvas->setTranslation(QPointF(3, 0), true);
        else if (viewChange == 2)
            canvas->setScale(canvas->scale() * 0.9);
        // Delivers the paint that the pan or zoom has requested; the tick before it covered the
        // frame alone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        QCOMPARE(counter.paints > 0, !changed.isEmpty() || viewChange != 0);
        for (QView2DItem *item : canvas->beamItems()) {
            auto *beam = static_cast<QView2DItemFixtureBeam *>(item);
            const int i = m_fixtures.indexOf(beam->fixture());
            // The beam's bounds in canvas pixels, rounded outwards so that pixels it covers partly
            // are included.
            const QRect place = canvas->viewTransform().mapRect(beam->placedBounds()).toAlignedRect();
            const bool whole = counter.region.contains(place);
            const bool touched = counter.region.intersects(place);
            QCOMPARE(whole, changed.contains(i) || viewChange != 0);
            // Touched and wholly painted must agree: a beam is either repainted completely or left
            // alone, with no half-painted one between.
            QCOMPARE(touched, whole);
            // The values are read for all beams, the unpainted ones included, which still hold the
            // half from the setup.
            QCOMPARE(static_cast<CDmxFixtureBeam *>(beam->beam())->dimmer(), changed.contains(i) ? 1.0f : 0.5f);
        }
        if (viewChange != 0)
            QCOMPARE(counter.region, QRegion(canvas->rect()));

        // Settled: the next frame with the same values paints nothing.
        counter.paints = 0;
        // A further frame is announced without any new value, so the comparison of colours, and
        // not the lack of a frame, has to keep the canvas still.
        m_project->noteTableChanged();
        tick();
        QCOMPARE(counter.paints, 0);
    }

    // A frame's repaint of the canvas paints the view behind it only where
    // the canvas's background lets it show; the window shows the same
    // either way. At a fractional device ratio the canvas's edges fall
    // inside device pixels, which an opaque canvas must cover itself.
    void frameRepaintLeavesTheViewBehind_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("behindPainted");
        QTest::addColumn<double>("ratio");
        const QString plain = QStringLiteral("QView2DWidget, QFixtureView { background-color: #203040; border: none; }");
        QTest::newRow("plain colour") << plain << false << 1.0;
        // A ratio of about 1.04, at which whole units seldom end on whole device pixels.
        QTest::newRow("plain colour at 100/96") << plain << false << 100.0 / 96.0;
        QTest::newRow("plain colour at 1.5") << plain << false << 1.5;
        // Rounded corners and a see-through background leave parts of the canvas uncovered, so the
        // view behind must be painted there first.
        QTest::newRow("rounded with a border")
            << "QView2DWidget, QFixtureView { background-color: #203040; border: 1px solid #405060; border-radius: 6px; }"
            << true << 1.0;
        QTest::newRow("translucent") << "QView2DWidget { background-color: rgba(32, 48, 64, 128); }" << true << 1.0;
        QTest::newRow("no background") << "QFixtureView { background-color: #203040; }" << true << 1.0;
    }

    // Changes the dimmers of all three beams, counts the paints of the canvas and of the view
    // behind it, and then compares the window with a complete repaint.
    void frameRepaintLeavesTheViewBehind()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, behindPainted);
        QFETCH(double, ratio);
        // Qt keeps the scale factor to about four decimals.
        if (qAbs(qApp->devicePixelRatio() - ratio) > 1e-3) {
            // A child that still has the wrong ratio must fail here; without this check it would
            // start another child, and so on without end.
            QVERIFY2(!zentest::isDeviceRatioChild(),
                     qPrintable(QStringLiteral("the child's ratio is %1").arg(qApp->devicePixelRatio())));
            QString output;
            // The ratio is fixed when the application starts, so another one needs a process of
            // its own. The child's verdict stands for this row, hence the return below.
            QVERIFY2(zentest::passesAtDeviceRatio(ratio, "TestQFixtureView", &output), qPrintable(output));
            return;
        }
        patchRow(3);
        auto view = makeView();
        // The sheet is set before the view is shown, so the first paint already uses it and the
        // tick below settles everything.
        view->setStyleSheet(sheet);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QList<CDmxFixtureData *> records = halfLitRecords();
        const auto tick = [&view] { refreshAndPaint(*view); };
        tick();

        // Two counters, one on the canvas and one on the view, tell a repaint of the plan from a
        // repaint of what lies behind it.
        PaintCounter canvas(view->view2D());
        PaintCounter behind(view.get());
        for (CDmxFixtureData *record : qAsConst(records))
            record->beamState(0).dimmer = 1.0f;
        m_project->noteTableChanged();
        tick();
        QVERIFY(canvas.paints > 0);
        QCOMPARE(behind.paints > 0, behindPainted);

        // Grabs the window as shown on the screen and not a fresh rendering, since a fresh one
        // would hide leftovers of a partial repaint.
        const auto shown = [&view] { return view->screen()->grabWindow(view->winId()).toImage(); };
        const QImage afterFrame = shown();
        // Requests a full repaint of the view. If the frame's smaller repaint had left anything
        // out, the two pictures would differ.
        view->update();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shown(), afterFrame);
    }

    // Zoomed out until a changed beam's edges reach its outlined neighbours:
    // a neighbour the repaint reaches is repainted whole, as a clip through
    // its outline would draw the stroke's corners otherwise.
    void outlinedNeighbourRepaintsWhole_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("fitted") << 1.0;
        // The farther out the zoom, the closer the beams stand in pixels, until the changed beam's
        // repaint reaches its neighbours.
        QTest::newRow("zoomed out") << 0.15;
        QTest::newRow("far out") << 0.08;
    }

    void outlinedNeighbourRepaintsWhole()
    {
        QFETCH(double, zoom);
        patchRow(3);
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QView2DWidget *canvas = view->view2D();
        // Scaled about the centre of the canvas, so that the row of beams stays in sight at the
        // small factors.
        canvas->setScale(canvas->scale() * zoom, canvas->rect().center(), true);
        // All three are selected because the outline is drawn for selected beams, and the test is
        // about outlines being cut.
        selectOnCanvas(*view, {0, 1, 2});
        const auto tick = [&view] { refreshAndPaint(*view); };
        tick();
        PaintCounter counter;
        canvas->installEventFilter(&counter);
        // Only the middle beam changes, so it has an outlined neighbour on either side.
        CShow::GetFixtureData(m_project->fixtureData(), m_fixtures.at(1))->beamState(0).dimmer = 1.0f;
        m_project->noteTableChanged();
        tick();

        QVERIFY(!counter.region.isEmpty());
        for (QView2DItem *item : canvas->beamItems()) {
            auto *beam = static_cast<QView2DItemFixtureBeam *>(item);
            QVERIFY(beam->outlined());
            const QRect place = canvas->viewTransform().mapRect(beam->placedBounds()).toAlignedRect();
            // A neighbour outside the repainted region is fine as it is; one that the region meets
            // must lie in it completely.
            if (counter.region.intersects(place))
                QVERIFY2((counter.region & place) == QRegion(place),
                         qPrintable(QStringLiteral("beam %1 cut").arg(m_fixtures.indexOf(beam->fixture()))));
        }
    }

    // A paint of a part of the canvas draws there what a whole paint draws:
    // the items it leaves out cannot reach it, outlines and smoothed edges
    // included.
    void partPaintMatchesTheWhole_data()
    {
        QTest::addColumn<double>("zoom");
        // Of the canvas; an empty one: a band of 3 px along the outside of
        // the selected fixture's right edge, where only its outline reaches.
        QTest::addColumn<QRectF>("part");
        // The four numbers are fractions of the canvas: left edge, top edge, width and height. On
        // a canvas 600 wide, 0.1 and 0.15 mean a strip from 60 to 150.
        QTest::newRow("one beam, fitted") << 1.0 << QRectF(0.1, 0.3, 0.15, 0.3);
        QTest::newRow("between beams, fitted") << 1.0 << QRectF(0.3, 0.2, 0.1, 0.5);
        QTest::newRow("a thin band across") << 1.0 << QRectF(0.0, 0.45, 1.0, 0.02);
        QTest::newRow("a pixel column, zoomed out") << 0.1 << QRectF(0.5, 0.0, 0.002, 1.0);
        QTest::newRow("a corner, zoomed out") << 0.1 << QRectF(0.45, 0.45, 0.05, 0.05);
        QTest::newRow("zoomed in") << 3.0 << QRectF(0.2, 0.2, 0.3, 0.3);
        // The empty rectangle asks the test to work out the band from the fixture's place, which
        // depends on the zoom.
        QTest::newRow("beside the outline, fitted") << 1.0 << QRectF();
        QTest::newRow("beside the outline, zoomed out") << 0.3 << QRectF();
    }

    // Renders the canvas once as a whole and once for the chosen part alone, and compares the two
    // pixel by pixel inside that part.
    void partPaintMatchesTheWhole()
    {
        QFETCH(double, zoom);
        QFETCH(QRectF, part);
        patchRow(3);
        auto view = makeView();
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        for (int i = 0; i < m_fixtures.size(); ++i)
            CShow::GetFixtureData(m_project->fixtureData(), m_fixtures.at(i))->beamState(0).dimmer = 0.3f * (i + 1);
        m_project->noteTableChanged();
        // Brings the three brightness values, 0.3, 0.6 and 0.9, into the beams before anything is
        // rendered; differing beams make a misplaced one visible.
        view->onTimerUpdate();
        QView2DWidget *canvas = view->view2D();
        canvas->setScale(canvas->scale() * zoom, canvas->rect().center(), true);
        // Outlines and numbers of a selected beam reach furthest.
        selectOnCanvas(*view, {1});
        const QSize size = canvas->size();
        // Turned into pixels and rounded outwards, so even the row with a width of 0.002 covers at
        // least one pixel column.
        QRect area = QRectF(part.x() * size.width(), part.y() * size.height(), part.width() * size.width(),
                            part.height() * size.height())
                         .toAlignedRect();
        if (part.isEmpty()) {
            QView2DItem *fixture = canvas->fixtureItems().at(1);
            // The right edge of a pixel rectangle is its last column inside, so the band starts
            // one further. It leaves out two rows at the top and at the bottom.
            const QRect r = canvas->viewTransform().mapRect(fixture->placedBounds()).toAlignedRect();
            // Not the corners, where a clip through both bands of the
            // outline leaves the painter's smoothing off by more.
            area = QRect(r.right() + 1, r.top() + 2, 3, r.height() - 4);
        }
        QImage whole(size, QImage::Format_ARGB32_Premultiplied);
        // The second paint draws as every later one: the first keeps the
        // pictures scaled for their place.
        for (int i = 0; i < 2; ++i) {
            // A colour the plan does not use, filled in again before each rendering, so that
            // pixels left unpainted are recognised and nothing shows through from the first pass.
            whole.fill(Qt::magenta);
            canvas->render(&whole);
        }
        QImage piece(size, QImage::Format_ARGB32_Premultiplied);
        piece.fill(Qt::magenta);
        // The part is drawn at its own place in the picture.
        canvas->render(&piece, area.topLeft(), QRegion(area));
        // The painter's smoothed edges round a step apart where a clip cuts
        // them: a level off by one is the clip's, a missing outline is not.
        int off = 0;
        // Only the part is compared; outside it the second picture still has its fill colour.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = piece.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                if (qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1
                    || qAbs(qAlpha(a) - qAlpha(b)) > 1)
                    ++off;
            }
        }
        // The pixels are counted rather than failing at the first, so a failure also tells how
        // much is missing.
        QCOMPARE(off, 0);
    }

    // F held on a beam lights it in the SETUP page's data, which the engine
    // tick reads: written under the engine lock, and dark again on release.
    void heldKeyLightsTheBeam()
    {
        // The held key is looked up when the mouse is pressed, so the tracker has to be installed
        // before the key goes down.
        CKeyStateTracker::install();
        patchRow(2);
        m_project->editState().activePage = CEngineEditState::SetupPage;
        auto view = makeView();
        // Turns on the count of accesses to the SETUP page's data made without the engine lock,
        // which must still be 0 after the press and after the release.
        CZentrova5Project::setSetupPageLockChecked(true);
        auto *beam = static_cast<QView2DItemFixtureBeam *>(view->view2D()->beamItems().at(1));
        QTest::keyPress(view->view2D(), Qt::Key_F);
        // The press is handed to the item directly with F still down; the key decides that this
        // click lights the beam.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        beam->mousePress(&press);
        // The key goes up before the mouse button, and the beam must stay lit: it is the button's
        // release that ends it.
        QTest::keyRelease(view->view2D(), Qt::Key_F);
        QCOMPARE(CZentrova5Project::unlockedSetupPageUses(), 0);
        // Takes the lock itself, since the reads of the test are counted as well. -1 stands for a
        // fixture that has no record, as distinct from 0 for a dark beam.
        const auto dimmer = [this](int fixture) {
            QTimerLocker lock("tst_QFixtureView::dimmer");
            const CDmxFixtureData *data = m_project->setupPageData().value(m_fixtures.at(fixture));
            return data ? data->beamDimmer(0) : -1.0f;
        };
        QCOMPARE(dimmer(1), 1.0f);
        // The other fixture has no record at all, so the click touched the one beam only.
        QCOMPARE(dimmer(0), -1.0f);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        beam->mouseRelease(&release);
        QCOMPARE(CZentrova5Project::unlockedSetupPageUses(), 0);
        // The record stays after the release and holds 0, which is not the same as having none.
        QCOMPARE(dimmer(1), 0.0f);
        // The check is a setting of the whole process, so it is turned off again for the tests
        // that follow.
        CZentrova5Project::setSetupPageLockChecked(false);
    }

    // "Update beam selection in effect engine": shown for effect scenes with
    // racks, enabled when a rack's own beams differ from the selection; it
    // hands the selection to the racks as one undo step.
    void selectionToTheEffectRacks()
    {
        patchRow(3);
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        auto *scene = new CSceneLive;
        // One rack in the scene is what makes it an effect scene for this action; the second scene
        // below gets none.
        scene->insertRack(CRackForScene::create(CRackForScene::KindColor, scene), -1);
        scene->setSelectedRackIndex(0);
        m_project->addScene(bank, scene);
        auto *plain = new CSceneLive;
        m_project->addScene(bank, plain);
        m_project->editState().editMode = true;
        m_project->editState().editedScene = scene;
        auto view = makeView();
        // The view judges by this list of scenes as well as by the edited one, so both have to
        // name the scene.
        view->setScenes({scene});
        // Selects all three beams and puts them into the project, so they differ from the rack's
        // own beams and the action becomes enabled.
        view->selectAllBeams();
        view->updateView();
        QVERIFY(view->addToFxAction()->isVisible());
        QVERIFY(view->addToFxAction()->isEnabled());
        // Selecting the beams may have pushed steps of its own, so the count is taken afterwards.
        const int before = undoStack()->count();
        view->addToFxAction()->trigger();
        QCOMPARE(undoStack()->count(), before + 1);
        QCOMPARE(scene->rack(0)->beamSelection(), m_project->currentBeamSelection());
        // Checked right after the trigger and again after a refresh: once rack and selection agree
        // there is nothing left to hand over, whichever path updates the action.
        QVERIFY(!view->addToFxAction()->isEnabled());
        view->updateView();
        QVERIFY(!view->addToFxAction()->isEnabled());

        // A scene without racks in the list hides it.
        view->setScenes({scene, plain});
        // One scene without racks is enough to hide the action, even though the first scene still
        // has its rack.
        view->updateView();
        QVERIFY(!view->addToFxAction()->isVisible());
        m_project->editState().editMode = false;
        // Triggered in code although hidden and outside edit mode; no further step may result.
        view->addToFxAction()->trigger();
        QCOMPARE(undoStack()->count(), before + 1);
        m_project->editState().editedScene = nullptr;
    }

    // The background picture: a regular, readable file of sane size; a
    // pipe returns at once and a forged header is refused before decoding.
    void backgroundImage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("picture") << QStringLiteral("picture") << true;
        // The null kind matches none of the branches in the test, so the path stays empty.
        QTest::newRow("empty path") << QString() << false;
        QTest::newRow("missing file") << QStringLiteral("missing") << false;
        QTest::newRow("not a picture") << QStringLiteral("text") << false;
        QTest::newRow("pipe") << QStringLiteral("fifo") << false;
        QTest::newRow("60000 pixels declared") << QStringLiteral("huge") << false;
    }

    void backgroundImage()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        QString path;
        if (kind == QLatin1String("picture")) {
            path = m_dir.filePath(QStringLiteral("plan.png"));
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(path));
        } else if (kind == QLatin1String("missing")) {
            // The name is formed but no file is written, which is the point of this row.
            path = m_dir.filePath(QStringLiteral("gone.png"));
        } else if (kind == QLatin1String("text")) {
            // The name ends like a picture's while the content is text, so a check of the name
            // alone would let it through.
            path = m_dir.filePath(QStringLiteral("notes.png"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("no picture here");
        } else if (kind == QLatin1String("fifo")) {
            path = m_dir.filePath(QStringLiteral("pipe.png"));
            // No process writes to this pipe, so opening or reading it in the ordinary way would
            // wait without end.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == QLatin1String("huge")) {
            // Made absolute, because the path is compared with the one the project stores and must
            // not depend on the working directory.
            path = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/declared-60000.png")).absoluteFilePath();
            QVERIFY(QFileInfo::exists(path));
        }
        auto view = makeView();
        // Cleared so that the flag checked below comes from setting the path and not from an
        // earlier test.
        m_window.setWindowModified(false);
        QElapsedTimer clock;
        clock.start();
        view->setBackgroundImage(path);
        // A pipe read to its end, or a huge picture decoded, would hang.
        qInfo("the picture was taken or refused in %lld ms", clock.elapsed());
        // A generous bound: it tells a refusal from a hang and does not measure speed.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(!view->view2D()->backgroundImage().isNull(), shown);
        if (shown)
            QCOMPARE(view->view2D()->backgroundImage().size(), QSize(40, 30));
        // The path stays the project's, read or not.
        QCOMPARE(m_project->backgroundImagePath(), path);
        // Storing a path changes the project even when the picture is refused; the empty path
        // changes nothing and leaves the flag clear.
        QCOMPARE(m_window.isWindowModified(), !path.isEmpty());
        // The pipe must not remain in the shared directory, where a later step could try to open
        // it.
        if (kind == QLatin1String("fifo"))
            QFile::remove(path);
    }

    // --- context menu and keys ------------------------------------------------------------

    // The entries by page, lock and selection; the menu acts on what the
    // canvas has selected.
    void menuEntries_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("lock");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("entries");
        // Entries in brackets are expected to be disabled. Removing from the group is among them
        // because these rows stand on All, which keeps its fixtures.
        const QStringList setup{QStringLiteral("Add to group"), QStringLiteral("[Remove from current group]"),
                                QStringLiteral("Create new group"), QStringLiteral("-"), QStringLiteral("Shape"),
                                QStringLiteral("Size"), QStringLiteral("-")};
        const QStringList numbering{QStringLiteral("Invert the order"), QStringLiteral("Symmetry"),
                                    QStringLiteral("Reset selection id"), QStringLiteral("-"),
                                    QStringLiteral("Create selection"), QStringLiteral("[Add to selection ]"),
                                    QStringLiteral("[Remove from selection ]"), QStringLiteral("[Update selection]")};
        const QStringList layout{QStringLiteral("Copy layout"), QStringLiteral("Paste layout"), QStringLiteral("-"),
                                 QStringLiteral("Delete"), QStringLiteral("-")};
        // A layout needs at least two fixtures, so with one selected both layout entries are there
        // but disabled.
        const QStringList oneLayout{QStringLiteral("[Copy layout]"), QStringLiteral("[Paste layout]"),
                                    QStringLiteral("-"), QStringLiteral("Delete"), QStringLiteral("-")};
        const int setupPage = CEngineEditState::SetupPage;
        const int controlPage = CEngineEditState::ControlPage;
        QTest::newRow("CONTROL, locked") << controlPage << 2 << QList<int>{0, 1} << QStringList();
        // The lock takes away the numbering entries only; on SETUP the arranging part of the menu
        // remains, while a locked CONTROL page has no entries at all.
        QTest::newRow("SETUP, locked") << setupPage << 2 << QList<int>{0, 1} << setup + layout;
        QTest::newRow("SETUP") << setupPage << 0 << QList<int>{0, 1} << setup + layout + numbering;
        QTest::newRow("SETUP, one fixture") << setupPage << 0 << QList<int>{2} << setup + oneLayout + numbering;
        QTest::newRow("CONTROL") << controlPage << 0 << QList<int>{0, 1} << numbering;
        QTest::newRow("TOUCH") << int(CEngineEditState::TouchPage) << 0 << QList<int>{1} << numbering;
        // With nothing selected the menu is about the plan itself. The two picture entries belong
        // to SETUP, and the grid entries remain even on a locked page.
        QTest::newRow("empty plan, SETUP")
            << setupPage << 0 << QList<int>()
            << QStringList{QStringLiteral("Grid"), QStringLiteral("Snap to grid"),
                           QStringLiteral("Load background image..."), QStringLiteral("Clear background image")};
        QTest::newRow("empty plan, CONTROL locked")
            << controlPage << 2 << QList<int>() << QStringList{QStringLiteral("Grid"), QStringLiteral("Snap to grid")};
    }

    void menuEntries()
    {
        QFETCH(int, page);
        QFETCH(int, lock);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, entries);
        patchRow(3);
        m_project->editState().activePage = page;
        m_window.setProperty("lockIndex", lock);
        auto view = makeView();
        selectFixtures(*view, selected);
        // The clipboard is the process's: it holds what this selection copies.
        view->copyLayout();
        // Copying an empty selection must replace the earlier content as well, so the size is 0 in
        // the rows without a selection.
        QCOMPARE(QFixtureView::layoutClipboardSize(), selected.size());
        // The caller owns the menu it is given, hence the smart pointer; the submenus are reached
        // through the view.
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QCOMPARE(menuTexts(*menu), entries);
        // Building the menu is free of side effects: nothing may be pushed until an entry is
        // chosen.
        QCOMPARE(undoStack()->count(), 0);
    }

    // "Add to group" offers every group but All, the current one disabled;
    // with All alone it is there and empty.
    void addToGroupEntries_data()
    {
        QTest::addColumn<bool>("groups");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("entries");
        // The submenu exists although it has nothing to offer, so the position of the entries
        // after it does not change.
        QTest::newRow("All alone") << false << 0 << QStringList();
        QTest::newRow("on All") << true << 0 << QStringList{QStringLiteral("1 - Front"), QStringLiteral("2 - Back")};
        QTest::newRow("on Front") << true << 1
                                  << QStringList{QStringLiteral("[1 - Front]"), QStringLiteral("2 - Back")};
    }

    void addToGroupEntries()
    {
        QFETCH(bool, groups);
        QFETCH(int, current);
        QFETCH(QStringList, entries);
        if (groups) {
            patchRow(3, 2);
            // Added after All and Front, so it becomes group 2 and its entry reads "2 - Back".
            m_project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("Back")), -1);
        } else {
            // Patched by hand here, because patchRow() would also create Front and this row needs
            // All to be the only group.
            CDmxFixture *fixture = m_rig->single(1, QPoint(100, 100));
            m_rig->fixtures.removeOne(fixture);
            m_project->AddFixture(fixture);
            m_project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        }
        m_project->editState().activePage = CEngineEditState::SetupPage;
        auto view = makeView(current);
        // A selected fixture is needed to get the fixture menu instead of the plan's own.
        selectFixtures(*view, {0});
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QCOMPARE(menu->actions().first()->menu(), view->addToGroupMenu());
        QCOMPARE(menuTexts(*view->addToGroupMenu()), entries);
        // Removing is possible on any group but All, which is index 0.
        QCOMPARE(menu->actions().at(1)->isEnabled(), current != 0);
    }

    // The last selected fixture sets the checks; "Rectangle" only for a
    // fixture of one beam.
    void shapeAndSizeChecks_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("rectangle");
        QTest::addColumn<QString>("checkedSize");
        QTest::newRow("one beam, L") << 1 << 40 << true << QStringLiteral("L");
        QTest::newRow("four beams, XXL") << 4 << 60 << false << QStringLiteral("XXL");
    }

    void shapeAndSizeChecks()
    {
        QFETCH(int, beams);
        QFETCH(int, size);
        QFETCH(bool, rectangle);
        QFETCH(QString, checkedSize);
        // Beams side by side in one row; their number alone decides whether "Rectangle" is
        // offered.
        QList<QPointF> places;
        for (int i = 0; i < beams; ++i)
            places << QPointF(i, 0);
        CDmxFixture *fixture = m_rig->fixture(places, size, CFixture::Round, 1, QPoint(100, 100));
        m_rig->fixtures.removeOne(fixture);
        m_project->AddFixture(fixture);
        m_project->editState().activePage = CEngineEditState::SetupPage;
        auto view = makeView();
        selectFixtures(*view, {0});
        // The checks and enabled states are set while the menu is built, so the submenus are read
        // after this call.
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        const QList<QAction *> shapes = view->shapeMenu()->actions();
        QCOMPARE(shapes.at(2)->isEnabled(), rectangle);
        QVERIFY(shapes.at(0)->isChecked());
        QString checked;
        // Goes through the entire menu and keeps the last checked entry; the text compared
        // afterwards has to be the size the fixture was made with.
        for (const QAction *action : view->sizeMenu()->actions()) {
            if (action->isChecked())
                checked = action->text();
        }
        QCOMPARE(checked, checkedSize);
    }

    // Numbering entries: mirrored places share a number, an odd middle beam
    // has its own; invert reverses; one beam stays as it was.
    void numberingEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("numbers");
        // Numbers grow from both ends to the middle. Six beams share theirs in pairs, while the
        // third of five stands alone with 3.
        QTest::newRow("symmetry of six") << QStringLiteral("Symmetry") << 6 << QList<int>{1, 2, 3, 3, 2, 1};
        QTest::newRow("symmetry of five") << QStringLiteral("Symmetry") << 5 << QList<int>{1, 2, 3, 2, 1};
        QTest::newRow("symmetry of two") << QStringLiteral("Symmetry") << 2 << QList<int>{1, 1};
        QTest::newRow("symmetry of one") << QStringLiteral("Symmetry") << 1 << QList<int>{1};
        QTest::newRow("invert four") << QStringLiteral("Invert the order") << 4 << QList<int>{4, 3, 2, 1};
        QTest::newRow("invert one") << QStringLiteral("Invert the order") << 1 << QList<int>{1};
    }

    // Selects the first "count" beams of a row of six, builds the menu, triggers the entry found
    // by its text and compares the new numbers.
    void numberingEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, count);
        QFETCH(QList<int>, numbers);
        patchRow(6);
        auto view = makeView();
        QList<int> which;
        for (int i = 0; i < count; ++i)
            which << i;
        selectOnCanvas(*view, which);
        // Built after selecting, since the menu works on the beams that are selected at that
        // moment.
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QAction *action = nullptr;
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == entry)
                action = candidate;
        }
        QVERIFY(action);
        action->trigger();
        // Cut to the selected beams; the rest of the six are unselected and would add zeros.
        QCOMPARE(selectedNumbers(*view).mid(0, count), numbers);
        QCOMPARE(undoStack()->count(), count > 1 ? 1 : 0);
        // The probe window is told once for a change and not at all when one beam keeps its
        // number.
        QCOMPARE(m_window.changes, count > 1 ? 1 : 0);
    }

    // A layout of three pasted onto five moves the first three, keeping its
    // shape from the five's corner, angles in whole degrees, as one step.
    void copyAndPasteLayout()
    {
        patchRow(5);
        m_project->editState().activePage = CEngineEditState::SetupPage;
        // Pasting cuts the angle to whole degrees, so 45.7 comes back as 45 and not 46.
        m_fixtures.at(1)->setAngle(45.7f);
        m_fixtures.at(2)->setPosition(QPoint(220, 160));
        // These two lie left of and above the first three, so the box around all five starts at
        // another corner than the copied box and the pasted fixtures really move.
        m_fixtures.at(3)->setPosition(QPoint(20, 300));
        m_fixtures.at(4)->setPosition(QPoint(400, 20));
        auto view = makeView();
        selectFixtures(*view, {0, 1, 2});
        const QPoint copiedCorner = view->view2D()->selectionBoundingRect().topLeft();
        // The distances from the copied box's corner are the layout's shape; they are noted before
        // anything moves.
        QList<QPoint> offsets;
        for (int i = 0; i < 3; ++i)
            offsets << m_fixtures.at(i)->position() - copiedCorner;
        view->copyLayout();
        selectFixtures(*view, {0, 1, 2, 3, 4});
        // Measured before pasting, because the fixtures' new places change the box.
        const QPoint corner = view->view2D()->selectionBoundingRect().topLeft();
        view->pasteLayout();
        // Copied fixture i goes to selected fixture i, at the same distance from the new corner as
        // it had from the old one.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m_fixtures.at(i)->position(), corner + offsets.at(i));
        QCOMPARE(m_fixtures.at(1)->angle(), 45.0f);
        // The layout holds three places, so the fourth and fifth selected fixtures stay where they
        // are.
        QCOMPARE(m_fixtures.at(3)->position(), QPoint(20, 300));
        QCOMPARE(m_fixtures.at(4)->position(), QPoint(400, 20));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) position"));
    }

    // The grid entries set the canvas at once; the grid is drawn anew only
    // when its style changed.
    void gridEntries()
    {
        patchRow(1);
        auto view = makeView();
        // Without a selection the context menu is the plan's own, with the grid at its first
        // place.
        view->view2D()->clearSelection();
        view->view2D()->setGridStyle(1);
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QMenu *grid = menu->actions().at(0)->menu();
        QVERIFY(grid);
        QCOMPARE(menuTexts(*grid), (QStringList{QStringLiteral("Lines"), QStringLiteral("Dots"), QStringLiteral("None")}));
        QVERIFY(grid->actions().at(0)->isChecked());
        // Grabbing paints the canvas even though it is not shown, which draws the grid and clears
        // its mark.
        view->view2D()->grab();
        QVERIFY(!view->view2D()->gridDirty());
        // Lines are style 1, which is already set, so the choice must not cause a new drawing.
        grid->actions().at(0)->trigger();
        QVERIFY(!view->view2D()->gridDirty());
        grid->actions().at(1)->trigger();
        // The entry at index 1 stands for style 2; the styles start at 1 while the menu starts at
        // 0.
        QCOMPARE(view->view2D()->gridStyle(), 2);
        QVERIFY(view->view2D()->gridDirty());
        QAction *snap = menu->actions().at(1);
        // Snapping is on in a new view, so the trigger turns it off.
        QVERIFY(snap->isChecked());
        snap->trigger();
        QVERIFY(!view->view2D()->snapToGrid());
    }

    // Delete and Backspace on SETUP delete the selected fixtures and empty
    // the beam selection in one undo step; elsewhere they do nothing.
    void deleteKeys_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Backspace on SETUP") << int(CEngineEditState::SetupPage) << int(Qt::Key_Backspace) << true;
        QTest::newRow("Delete on SETUP") << int(CEngineEditState::SetupPage) << int(Qt::Key_Delete) << true;
        QTest::newRow("Backspace on CONTROL") << int(CEngineEditState::ControlPage) << int(Qt::Key_Backspace) << false;
        QTest::newRow("another key on SETUP") << int(CEngineEditState::SetupPage) << int(Qt::Key_X) << false;
    }

    void deleteKeys()
    {
        QFETCH(int, page);
        QFETCH(int, key);
        QFETCH(bool, deleted);
        patchRow(3);
        m_project->editState().activePage = page;
        auto view = makeView();
        selectFixtures(*view, {0, 1});
        // Brings the selection into the project, so there is a beam selection for the deletion to
        // empty.
        emit view->view2D()->selectionChanged();
        QCOMPARE(m_project->currentBeamSelection().count(), 2);
        // Drops the step of that selection, so the count below is the deletion's alone.
        undoStack()->clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        // An unused key must stay unaccepted so that it can go on to the parent widget.
        QCOMPARE(press.isAccepted(), deleted);
        QCOMPARE(m_project->GetFixtureCount(), deleted ? 1 : 3);
        QCOMPARE(undoStack()->count(), deleted ? 1 : 0);
        QCOMPARE(m_project->currentBeamSelection().isEmpty(), deleted);
        if (!deleted)
            return;
        // The fixtures are gone, so the canvas must not keep items of theirs selected.
        QVERIFY(view->view2D()->selectedItems().isEmpty());
        // One undo returns the two fixtures and their beam selection together, which shows that
        // both were in the same step.
        undoStack()->undo();
        QCOMPARE(m_project->GetFixtureCount(), 3);
        QCOMPARE(m_project->currentBeamSelection().count(), 2);
    }

    // The group entries of the SETUP page: a new group from the selection
    // is one step, removing from the current group another; "All" keeps
    // its fixtures.
    void groupEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("groups");
        QTest::addColumn<QList<int>>("frontMembers");
        QTest::addColumn<QString>("step");
        // Creating from All leaves Front as it was, with fixtures 0 and 1, and adds a third group.
        QTest::newRow("create new group") << QStringLiteral("Create new group") << 0 << 3 << QList<int>{0, 1}
                                          << QStringLiteral("Create group with fixtures");
        // Fixtures 1 and 2 are selected but only 1 belongs to Front, so 0 remains. The empty step
        // text means that the name of this step is not compared.
        QTest::newRow("remove from Front") << QStringLiteral("Remove from current group") << 1 << 2
                                           << QList<int>{0} << QString();
    }

    // Triggers the entry on fixtures 1 and 2, checks the groups and their members, and undoes the
    // step to see the old state return.
    void groupEntries()
    {
        QFETCH(QString, entry);
        QFETCH(int, current);
        QFETCH(int, groups);
        QFETCH(QList<int>, frontMembers);
        QFETCH(QString, step);
        patchRow(3, 2);
        m_project->editState().activePage = CEngineEditState::SetupPage;
        auto view = makeView(current);
        selectFixtures(*view, {1, 2});
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QAction *action = nullptr;
        for (QAction *candidate : menu->actions()) {
            if (candidate->text() == entry)
                action = candidate;
        }
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QCOMPARE(undoStack()->count(), 1);
        if (!step.isEmpty())
            QCOMPARE(undoStack()->text(0), step);
        QCOMPARE(m_project->fixtureGroupCount(), groups);
        // Collected as indexes into the patch order, to be compared with the table directly.
        QList<int> members;
        for (int i = 0; i < m_fixtures.size(); ++i) {
            if (m_project->fixtureGroupAt(1)->contains(m_fixtures.at(i)))
                members << i;
        }
        QCOMPARE(members, frontMembers);
        if (groups == 3) {
            // The new group is appended at index 2 and holds the two selected fixtures.
            QCOMPARE(m_project->fixtureGroupAt(2)->count(), 2);
            QCOMPARE(m_project->fixtureGroupAt(2)->name(), QStringLiteral("New Group"));
        }
        // All keeps its three fixtures in both rows, also when one is removed from the current
        // group.
        QCOMPARE(m_project->fixtureGroupAt(0)->count(), 3);
        undoStack()->undo();
        QCOMPARE(m_project->fixtureGroupCount(), 2);
        QCOMPARE(m_project->fixtureGroupAt(1)->count(), 2);
    }

    // Right-clicking beside the canvas shows nothing.
    void menuOnlyOverTheCanvas()
    {
        patchRow(2);
        auto view = makeView();
        view->show();
        // The view must be on the screen, since the positions below are turned into global ones
        // and a popup needs a window.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        int popups = 0;
        // A context menu blocks in its own event loop while it is open. This timer runs inside
        // that loop, counts the popup and closes it so that the test goes on.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&popups] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                ++popups;
                popup->close();
            }
        });
        closer.start(20);
        // The centre of the toolbar lies inside the view but beside the canvas, so the event
        // reaches the view and must be turned down there.
        const QPoint outside = view->topToolBar()->geometry().center();
        QContextMenuEvent beside(QContextMenuEvent::Mouse, outside, view->mapToGlobal(outside));
        QApplication::sendEvent(view.get(), &beside);
        QCOMPARE(popups, 0);
        // A second way out that does not count: should a popup still be open after two seconds, it
        // is closed so the test cannot hang.
        QTimer::singleShot(2000, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        const QPoint inside = view->view2D()->geometry().center();
        QContextMenuEvent over(QContextMenuEvent::Mouse, inside, view->mapToGlobal(inside));
        QApplication::sendEvent(view.get(), &over);
        QCOMPARE(popups, 1);
    }

    // Five fixtures: the dialog proposes 3 rows and 2 columns, and the cells
    // are 40 units apart for fixtures 30 units wide.
    void customMatrix()
    {
        patchRow(5);
        // Fixtures move on the SETUP page only.
        m_project->editState().activePage = CEngineEditState::SetupPage;
        auto view = makeView();
        for (QView2DItem *item : view->view2D()->fixtureItems())
            item->setSelected(true);
        // The corner of the selection's box before the move, from which the matrix is laid out.
        const QPoint origin = view->view2D()->selectionBoundingRect().topLeft();
        QList<int> proposed;
        bool answered = false;
        answerModal(
            [&proposed](QWidget *modal) {
                // The boxes are read before the dialog is accepted, so they show its own proposal:
                // 3 by 2 gives six cells, enough for five fixtures.
                for (const QComboBox *box : modal->findChildren<QComboBox *>())
                    proposed << box->currentText().toInt();
                if (auto *dialog = qobject_cast<QDialogAdvancedPositioning *>(modal))
                    dialog->accept();
            },
            answered);
        view->spreadMenu()->actions().at(4)->trigger();
        QVERIFY(answered);
        QCOMPARE(proposed, (QList<int>{3, 2}));
        QCOMPARE(undoStack()->count(), 1);
        QList<QPoint> places;
        // Relative to the old corner, so the places can be compared with cell positions such as
        // (40, 0), which is a fixture's 30 units and a gap of 10.
        for (const CFixture *fixture : qAsConst(m_fixtures))
            places.append(fixture->position() - origin);
        // Tests that the cells are occupied without saying by which fixture, since the order of
        // filling is not the point here.
        QVERIFY(places.contains(QPoint(0, 0)));
        QVERIFY(places.contains(QPoint(40, 0)));
        QVERIFY(places.contains(QPoint(0, 40)));
    }
    // A trigger action's select-menu entry runs the view's tool of that
    // entry, wherever the view stands.
    void triggerHostRunsTheSelectTools_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("select all") << 0 << QList<int>{1, 2, 3};
        QTest::newRow("shift up") << 5 << QList<int>{1, 0, 0};
        // The select group has seven entries, 0 to 6, so 9 names none and must leave the selection
        // empty.
        QTest::newRow("out of range") << 9 << QList<int>{0, 0, 0};
    }

    // Builds a view and a trigger host that are not told of each other, then runs a select entry
    // through the host and reads the result from the view.
    void triggerHostRunsTheSelectTools()
    {
        QFETCH(int, entry);
        QFETCH(QList<int>, after);
        patchRow(3);
        auto view = makeView();
        CZentrova5TriggerHost host;
        host.planSelectMenu(entry);
        QCOMPARE(selectedNumbers(*view), after);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Created before the test object, which has a widget as a member and so needs the application.
    // Destruction runs the other way round, and the widget goes first.
    QVexApplication app(argc, argv);
    TestQFixtureView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QFixtureView.moc"

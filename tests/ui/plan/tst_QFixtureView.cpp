#include <QtTest>

#include "CFixtureGroup.h"
#include "CMappingItem.h"
#include "QDialogAdvancedPositioning.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "CZentrova5Project.h"
#include "CZentrova5TriggerHost.h"
#include "PlanTestRig.h"
#include "QFixtureView.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCView2DWidget.h"
#include "QVexApplication.h"
#include "QVexLineEdit.h"
#include "QVexUndoCommand.h"
#include "QView2DItemFixtureBeam.h"
#include "QWidgetSelectionTable.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QComboBox>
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

namespace {

// The main window's side of the selection chain: the project takes the
// selection the command hands over and the view shows it.
class ProbeWindow : public QWidget
{
    Q_OBJECT
public:
    QFixtureView *view = nullptr;
    int changes = 0;

public slots:
    void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection)
    {
        ++changes;
        CZentrova5Project *project = CZentrova5Project::instance();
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
    ProbeWindow m_window;
    std::unique_ptr<PlanTestRig> m_rig;
    std::unique_ptr<CZentrova5Project> m_project;
    QList<CFixture *> m_fixtures;

    // Fixtures of one beam in a row from the left, numbered 1 to n, all in
    // group 0 ("All"); the first `front` also in group 1 ("Front").
    void patchRow(int n, int front = 0)
    {
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        auto *frontGroup = new CFixtureGroup(QStringLiteral("Front"));
        for (int i = 0; i < n; ++i) {
            CDmxFixture *fixture = m_rig->single(i + 1, QPoint(100 + 60 * i, 100));
            fixture->setAddress(CDmxAddr(quint16(1 + i), 1));
            m_rig->fixtures.removeOne(fixture);
            m_project->AddFixture(fixture);
            all->append(fixture);
            if (i < front)
                frontGroup->append(fixture);
            m_fixtures.append(fixture);
        }
        m_project->insertFixtureGroup(all, -1);
        m_project->insertFixtureGroup(frontGroup, -1);
    }

    std::unique_ptr<QFixtureView> makeView(int group = 0)
    {
        auto view = std::make_unique<QFixtureView>();
        m_window.view = view.get();
        view->setCurrentGroupIndex(group);
        view->resize(700, 400);
        view->updateView();
        return view;
    }

    // The beam items by fixture number, in the canvas's item order.
    static QList<QView2DItem *> beams(QFixtureView &view) { return view.view2D()->beamItems(); }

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
        view.view2D()->clearSelection();
        for (int i : which) {
            beams(view).at(i)->setSelected(true);
            ++QView2DWidget::nextSelectionOrder;
        }
    }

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
        auto *timer = new QTimer;
        int rounds = 0;
        QObject::connect(timer, &QTimer::timeout, [timer, f, &answered, &rounds] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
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
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        QVexApplication::instance()->setMainWindow(&m_window);
        qRegisterMetaType<CFixtureBeamSelections>("CFixtureBeamSelections");
    }

    void cleanupTestCase()
    {
        QVexApplication::instance()->setMainWindow(nullptr);
        QGlobalIni::setFilePath(QString());
    }

    void init()
    {
        m_window.setProperty("lockIndex", 0);
        m_window.changes = 0;
        m_rig = std::make_unique<PlanTestRig>();
        m_project = std::make_unique<CZentrova5Project>(false);
        m_project->editState().activePage = CEngineEditState::ControlPage;
        m_fixtures.clear();
    }

    void cleanup()
    {
        undoStack()->clear();
        m_window.view = nullptr;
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
        QTest::newRow("absent") << QVariant() << true << QStringLiteral("Hide selections");
    }

    void panelSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        {
            QGlobalIni ini;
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
        view->hideSelectionsAction()->trigger();
        const qint64 icon = view->hideSelectionsAction()->icon().cacheKey();
        view->setSelectionPanelVisible(shown);
        QCOMPARE(view->hideSelectionsAction()->icon().cacheKey(), icon);
        QCOMPARE(view->hideSelectionsAction()->text(), text);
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
        QCOMPARE(select.size(), 7);
        QCOMPARE(select.at(0)->text(), QStringLiteral("Select all"));
        QCOMPARE(select.at(2)->text(), QStringLiteral("Select 1/2"));
        QCOMPARE(select.at(5)->text(), QStringLiteral("Shift up selection"));
        QCOMPARE(select.at(6)->text(), QStringLiteral("Shift down selection"));
        QCOMPARE(select.at(0)->shortcut(), QKeySequence(QKeySequence::SelectAll));
        const QList<QAction *> align = view->alignMenu()->actions();
        QCOMPARE(align.size(), 9);
        QVERIFY(align.at(6)->isSeparator());
        QCOMPARE(align.at(7)->toolTip(), QStringLiteral("Distribute vertically"));
        QCOMPARE(view->spreadMenu()->actions().at(4)->toolTip(), QStringLiteral("Spread custom matrix"));
        QCOMPARE(view->zoomGroup()->actions().at(1)->text(), QStringLiteral("Zoom out"));
        QVERIFY(!view->addToFxAction()->isVisible());
        QCOMPARE(view->sizeMenu()->actions().at(5)->text(), QStringLiteral("XXL"));
        QVERIFY(view->view2D()->snapToGrid());
    }

    // The slider and the canvas scale follow each other; neither echoes.
    void zoomSlider_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("scale");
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
        view->zoomSlider()->setValue(value == 50 ? 49 : 50);
        view->zoomSlider()->setValue(value);
        QVERIFY(qAbs(view->view2D()->scale() - scale) < 1e-6);
        QCOMPARE(scaled.count(), 0);
        // The canvas zoomed by the wheel or a tool moves the slider silently.
        moved.clear();
        view->view2D()->setScale(scale == 2.0 ? 1.025 : 2.0);
        QCOMPARE(view->zoomSlider()->value(), scale == 2.0 ? 50 : 100);
        QCOMPARE(moved.count(), 0);
    }

    // Ctrl+A inside the view selects every beam; outside it, nothing.
    void selectAllShortcut()
    {
        patchRow(3);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *outside = new QLineEdit(&window);
        layout->addWidget(outside);
        auto view = makeView();
        layout->addWidget(view.get());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        QTest::keyClick(outside, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->view2D()->selectedBeams().size(), 0);
        view->selectionTable()->setFocus();
        QTest::keyClick(view->selectionTable(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->view2D()->selectedBeams().size(), 3);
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
        selectOnCanvas(*view, {2, 0});
        QView2DWidget::nextSelectionOrder = 3;
        emit view->view2D()->selectionChanged();
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change beam selection"));
        QCOMPARE(m_project->currentBeamSelection().count(), 2);
        QCOMPARE(m_project->currentBeamSelection().itemAt(0)->beam, m_fixtures.at(2)->beamAt(0));
        QCOMPARE(QView2DWidget::nextSelectionOrder, 3);
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 0, 1}));
        view->view2D()->clearSelection();
        emit view->view2D()->selectionChanged();
        QCOMPARE(undoStack()->count(), 2);
        QVERIFY(m_project->currentBeamSelection().isEmpty());
        QCOMPARE(echoed.count(), 2);
        undoStack()->undo();
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 0, 1}));
        QCOMPARE(echoed.count(), 2);
    }

    void showBeamSelectionIsSilent()
    {
        patchRow(3);
        auto view = makeView();
        QSignalSpy echoed(view->view2D(), &QView2DWidget::selectionChanged);
        QView2DWidget::nextSelectionOrder = 7;
        CFixtureBeamSelections selection;
        selection.addBeam(m_fixtures.at(1)->beamAt(0), 1);
        selection.addBeam(m_fixtures.at(0)->beamAt(0), 2);
        view->showBeamSelection(selection);
        QCOMPARE(echoed.count(), 0);
        QCOMPARE(QView2DWidget::nextSelectionOrder, 7);
        QCOMPARE(selectedNumbers(*view), (QList<int>{2, 1, 0}));
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(view->workingSelection().count(), 2);
    }

    void shiftTools_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("after");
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
        const int pushes = undoStack()->count();
        view->selectGroup()->actions().at(action)->trigger();
        QCOMPARE(selectedNumbers(*view), after);
        QCOMPARE(undoStack()->count(), pushes + (selected.size() == 3 ? 0 : 1));
    }

    void fractionTools_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("1/2 over four") << 2 << 4 << QList<int>{0, 1, 2, 3} << QList<int>{0, 1, 0, 2};
        QTest::newRow("1/3 over six") << 3 << 6 << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 0, 1, 0, 0, 2};
        QTest::newRow("1/4 over five") << 4 << 5 << QList<int>{4, 3, 2, 1, 0} << QList<int>{0, 1, 0, 0, 0};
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
        QTest::newRow("select all") << 0 << QList<int>{} << QList<int>{1, 2, 0, 0};
        QTest::newRow("invert") << 1 << QList<int>{0} << QList<int>{0, 1, 0, 0};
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
        QVERIFY(!view->view2D()->fixtureItems().at(2)->isEnabled());
        selectOnCanvas(*view, selected);
        view->selectGroup()->actions().at(action)->trigger();
        QCOMPARE(selectedNumbers(*view), after);
    }

    // --- named selections ----------------------------------------------------------------

    void newSelectionIsNumbered()
    {
        patchRow(3);
        named(0, QStringLiteral("One"), {0});
        named(0, QStringLiteral("Two"), {1});
        auto view = makeView();
        selectOnCanvas(*view, {2, 1});
        emit view->view2D()->selectionChanged();
        QVERIFY(view->addSelectionButton()->isEnabled());
        QTest::mouseClick(view->addSelectionButton(), Qt::LeftButton);
        const QList<CFixtureBeamSelectionsShow *> &list = m_project->fixtureGroupAt(0)->beamSelections();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.last()->name(), QStringLiteral("Selection 3"));
        QCOMPARE(list.last()->count(), 2);
        QCOMPARE(list.last()->itemAt(0)->beam, m_fixtures.at(2)->beamAt(0));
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
        QTest::newRow("touch") << int(CEngineEditState::TouchPage) << 0 << false;
    }

    void addButtonFollowsPageAndLock()
    {
        QFETCH(int, page);
        QFETCH(int, lock);
        QFETCH(bool, enabled);
        patchRow(2);
        m_project->editState().activePage = page;
        m_window.setProperty("lockIndex", lock);
        auto view = makeView();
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
        emit table->selectionChanged(m_project->fixtureGroupAt(0)->beamSelections().at(0));
        QCOMPARE(selectedNumbers(*view), (QList<int>{1, 2, 0, 0}));
        QCOMPARE(m_project->activeBeamSelection(), m_project->fixtureGroupAt(0)->beamSelections().at(0));
        QVERIFY(table->entries().at(0)->isChecked());
        QVERIFY(!table->entries().at(1)->isChecked());

        QTest::keyPress(view.get(), Qt::Key_Control, Qt::ControlModifier);
        emit table->selectionChanged(m_project->fixtureGroupAt(0)->beamSelections().at(1));
        QTest::keyRelease(view.get(), Qt::Key_Control);
        QCOMPARE(m_project->currentBeamSelection().count(), 3);
        QCOMPARE(selectedNumbers(*view).at(3) != 0, true);
        QVERIFY(!m_project->activeBeamSelection());
        QCOMPARE(undoStack()->count(), 2);
    }

    // Commands that would change nothing are not pushed.
    void unchangedEditsPushNothing()
    {
        patchRow(3);
        CFixtureBeamSelectionsShow *left = named(0, QStringLiteral("Left"), {0});
        auto view = makeView();
        QAction *entry = view->selectionUpdateMenu()->addAction(QStringLiteral("Left"));
        view->view2D()->clearSelection();
        entry->trigger();
        emit view->selectionTable()->renameSelectionGroup(left, QStringLiteral("Left"));
        QCOMPARE(undoStack()->count(), 0);
        emit view->selectionTable()->renameSelectionGroup(left, QStringLiteral("Stage left"));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(left->name(), QStringLiteral("Stage left"));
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
        emit view->selectionTable()->selectionChanged(left);
        QCOMPARE(m_project->activeBeamSelection(), left);
        emit view->selectionTable()->deleteSelectionGroup(left);
        QVERIFY(!m_project->activeBeamSelection());
        QVERIFY(m_project->fixtureGroupAt(0)->beamSelections().isEmpty());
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
        m_window.setWindowModified(false);
        view->view2D()->fixtureItems().at(0)->setSelected(true);
        view->view2D()->fixtureItems().at(2)->setSelected(true);
        QMenu *menu = shape ? view->shapeMenu() : view->sizeMenu();
        menu->actions().at(index)->trigger();
        QCOMPARE(undoStack()->count(), pushed ? 1 : 0);
        QCOMPARE(m_window.isWindowModified(), pushed);
        QCOMPARE(shape ? m_fixtures.at(2)->shape() : m_fixtures.at(2)->size(), value);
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
        CMappingItem area(outline, CMappingItem::Rectangle);
        area.setPos(QPoint(10, 10));
        area.setSize(QSize(200, 100));
        auto *mapping = new QView2DItemMapping(&area, view->view2D());
        view->view2D()->addMappingItem(mapping);
        QView2DItem *item = view->view2D()->fixtureItems().at(1);
        item->setSelected(true);
        mapping->setSelected(true);
        item->setAngle(44.9);
        item->setPos(QPoint(400, 250));
        mapping->setPos(QPoint(30, 40));
        emit view->view2D()->positionChanged();
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) position"));
        QCOMPARE(undoStack()->text(1), QStringLiteral("Change Mapping(s) position"));
        QCOMPARE(m_fixtures.at(1)->angle(), 44.0f);
        QCOMPARE(m_fixtures.at(1)->position(), QPoint(400, 250));
        QCOMPARE(area.pos(), QPoint(30, 40));
        QCOMPARE(area.size(), QSize(200, 100));
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(m_fixtures.at(1)->position(), QPoint(160, 100));
        // The view gave the items their old places back.
        QCOMPARE(view->view2D()->fixtureItems().at(1)->pos(), QPoint(160, 100));
        QCOMPARE(mapping->pos(), QPoint(10, 10));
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
        m_rig->profiles.last()->setFixtureType(CFPXFixture::Strip);
        m_rig->fixtures.removeOne(strip);
        m_project->AddFixture(strip);
        all->append(strip);
        auto view = makeView();
        auto *item = static_cast<QView2DItemStrip *>(view->view2D()->fixtureItems().first());
        QCOMPARE(item->type(), int(QView2DItem::ItemStrip));
        const QVector<QPointF> before = strip->controlPoints();
        QVector<QPointF> points = item->controlPoints();
        points.insert(1, points.first() + QPointF(10, 30));
        item->setControlPoints(points);
        item->updateGeometry();
        item->setSelected(true);
        emit view->view2D()->positionChanged();
        QCOMPARE(strip->controlPoints(), item->controlPoints());
        QCOMPARE(strip->controlPoints().size(), 3);
        undoStack()->undo();
        QCOMPARE(strip->controlPoints(), before);
        QCOMPARE(item->controlPoints().size(), 2);
    }

    // Spreading asks for a selection first, through the message dialog.
    void spreadingNeedsASelection()
    {
        patchRow(2);
        auto view = makeView();
        QStringList texts;
        bool answered = false;
        answerModal(
            [&texts](QWidget *modal) {
                for (const QLabel *label : modal->findChildren<QLabel *>())
                    texts << label->text();
                modal->close();
            },
            answered);
        view->spreadMenu()->actions().at(2)->trigger();
        QVERIFY(answered);
        QVERIFY2(texts.contains(QStringLiteral("Please select fixtures")), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(undoStack()->count(), 0);
    }

    // Five fixtures: the dialog proposes 3 rows and 2 columns, and the cells
    // are 40 units apart for fixtures 30 units wide.
    void customMatrix()
    {
        patchRow(5);
        auto view = makeView();
        for (QView2DItem *item : view->view2D()->fixtureItems())
            item->setSelected(true);
        const QPoint origin = view->view2D()->selectionBoundingRect().topLeft();
        QList<int> proposed;
        bool answered = false;
        answerModal(
            [&proposed](QWidget *modal) {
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
        for (const CFixture *fixture : qAsConst(m_fixtures))
            places.append(fixture->position() - origin);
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
        QTest::newRow("out of range") << 9 << QList<int>{0, 0, 0};
    }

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
    QVexApplication app(argc, argv);
    TestQFixtureView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QFixtureView.moc"

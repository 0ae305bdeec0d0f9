/*
 * Each test builds a scene of numbered steps in the project, shows it in the live window's
 * contents page, and drives the table with mouse, key, drag and menu events or direct calls. It
 * then reads the result back from the rack, the window's step selection and the undo stack.
 * stepsScene() makes the steps, show() must follow before a cell can be clicked, and order() turns
 * the rack back into the original step numbers. Menus and dialogs are answered by handlers that
 * have to be armed before the action that opens them.
 */
#include "SceneWindowRig.h"

#include "CShow.h"
#include "QContentsWidget.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QStepPanel.h"
#include "QTableViewSteps.h"
#include "QTimeStepWindow.h"
#include "QVexTimeEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

using namespace scenes;

namespace {

// Disabled entries are marked, so comparing one list checks wording, order and enabled state
// together: a disabled Paste reads "Paste (off)".
QStringList stepPanelMenuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

} // namespace

// The step panel of the CONTROL page's contents page, under a real window:
// the table's rows and time edits, the step operations with their undo
// steps, and the panel's buttons and compression.
class tst_QStepPanel : public SceneWindowTestCase
{
    Q_OBJECT

    QList<ProfileSpec> profiles() const override
    {
        // This is the only profile the tests get. compressionFoldsEqualSteps() patches its fixture
        // from it by the name "Dim".
        const PresetSpec dimmer{4, QStringLiteral("Dimmer"), 0, 255, 255, true};
        return {{QStringLiteral("Dim"), {{7, QStringLiteral("Dimmer"), {dimmer}}}}};
    }

    // The panel is looked up from the window on each call, so no pointer to it is stored in the
    // test class.
    QStepPanel *panel() const { return window()->liveWidget()->contentsWidget()->stepPanel(); }
    QTableViewSteps *table() const { return panel()->table(); }

    // Step i waits (i + 1) x 200 ms and fades i x 40 ms, so that every
    // step tells its place.
    CSceneLive *stepsScene(int count)
    {
        // The steps go into a rack, the rack into the scene and the scene into the project, and
        // the caller gets back a pointer to the scene the project now lists. The scene is given
        // its bank before it is inserted.
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithSteps(scene);
        for (int i = 0; i < count; ++i) {
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs((i + 1) * 200));
            step->setFadeTime(VEXTime::fromMSecs(i * 40));
            // An index of -1 appends, so rack order equals creation order. With i = 3 the step
            // waits 800 ms and fades 120 ms.
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        scene->setBank(project()->bankAt(0));
        project()->insertSceneInBank(scene, -1);
        return scene;
    }
    static CRackForSceneWithSteps *rackOf(CSceneLive *scene)
    {
        // The cast gives null when the first rack is of another kind, and callers use the result
        // unchecked. Pass only scenes made by stepsScene().
        return dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
    }
    // The places the steps had when the scene was made, in rack order.
    static QList<int> order(CSceneLive *scene)
    {
        // The wait time serves as the step's identity: 800 / 200 - 1 = 3. A copy reports the
        // number of its source, so duplicates show up in the list. The numbers mean nothing once a
        // test has changed the waits.
        QList<int> places;
        for (const CStep *step : rackOf(scene)->steps())
            places << step->waitTime().msecs() / 200 - 1;
        return places;
    }
    void show(CSceneLive *scene)
    {
        // The scene is both selected and made the edited scene before the page is shown and its
        // selection refreshed, so the table is filled from the right scene.
        window()->setSelectedLiveScenes({scene});
        editScene(scene);
        window()->liveWidget()->showPage(QLiveWidget::ContentsPage);
        window()->liveWidget()->updateSceneSelection();
        // Focus changes only reach widgets in an active window. Tests that apply an edit by moving
        // the focus away depend on this.
        QApplication::setActiveWindow(m_rig.frame);
        // The rows are where the page's layout puts them.
        QCoreApplication::processEvents();
    }
    // The rectangle is in viewport coordinates, which is why mouse and drag events go to the
    // viewport and not to the table itself.
    QRect cell(int row, int column) const { return table()->visualRect(table()->model()->index(row, column)); }
    void clickRows(const QList<int> &rows)
    {
        // The first click is plain and replaces the selection, and later ones hold Ctrl and add to
        // it. The last row in the list is therefore the one clicked last, which decides where
        // addStep() inserts and what the time dialog is filled with. An empty list clicks nothing
        // and leaves the selection as it was.
        for (int i = 0; i < rows.size(); ++i)
            QTest::mouseClick(table()->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                              cell(rows.at(i), 0).center());
    }
    int undoCount() const { return undoStack()->count(); }
    // A drop of the dragged rows at the cell's centre (below the rows for
    // -1), as Qt delivers it to the viewport.
    void dropRows(int row, Qt::KeyboardModifiers modifiers)
    {
        // The data under the "Steps" format is empty, so the steps that move cannot come from the
        // drag data. Rows have to be selected before this is called.
        QMimeData data;
        data.setData(QStringLiteral("Steps"), QByteArray());
        const QRect last = cell(table()->model()->rowCount() - 1, 0);
        // Five pixels under the last row there is no cell, so the drop has no target row.
        const QPoint at = row < 0 ? QPoint(last.center().x(), last.bottom() + 5) : cell(row, 0).center();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Qt offers a move and a drop only to a widget that accepted the enter event, so
        // acceptance is checked before the other two are sent.
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(table()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(table()->viewport(), &move);
        QDropEvent drop(at, actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(table()->viewport(), &drop);
    }
    void setTimes(CSceneLive *scene, int row, int fadeMs, int waitMs)
    {
        // This writes to the step itself and leaves the table alone. Callers either set times
        // before show() or ask the table to refresh afterwards.
        CStep *step = rackOf(scene)->step(row);
        step->setFadeTime(VEXTime::fromMSecs(fadeMs));
        step->setWaitTime(VEXTime::fromMSecs(waitMs));
    }
    void setDimmer(CStep *step, CFixture *fixture, float value)
    {
        CShow::GetFixtureData(step->editFixtureDatas(), fixture)->setBeamDimmer(value, 0);
    }
    // Returns the entries of the menu opened over row 0, or an empty list when no menu opens.
    QStringList contextMenu()
    {
        QStringList texts;
        // The handler is armed before the event is sent, because the menu may already be handled
        // and closed by the time sendEvent() returns.
        QPointer<QTimer> poll = answerNextPopup(this, [&texts](QMenu *menu) {
            texts = stepPanelMenuTexts(menu);
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell(0, 1).center(),
                                table()->viewport()->mapToGlobal(cell(0, 1).center()));
        QApplication::sendEvent(table()->viewport(), &event);
        // When no menu came up the timer is still waiting and would answer some later popup, so it
        // is removed here. If it has already deleted itself, the QPointer is null and the delete
        // does nothing.
        delete poll;
        return texts;
    }
    // Opens the editor the way a user does, with a double click. The result can be null, so
    // callers check it before typing.
    QVexTimeEdit *openEditor(int row, int column)
    {
        // The row is chosen first: its selection refreshes the window.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(row, column).center());
        // The refresh caused by the selection is let through now, so that it cannot disturb the
        // editor opened by the double click.
        QCoreApplication::processEvents();
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(row, column).center());
        return table()->openTimeEditor();
    }

private slots:
    // QtTest runs this before each test function and again for each data row, so every row starts
    // its own window.
    void init() { QVERIFY(start()); }

    // --- the view -------------------------------------------------------------------------

    void reachableFromContentsPage()
    {
        CSceneLive *scene = stepsScene(6);
        show(scene);
        QCOMPARE(window()->liveWidget()->contentsWidget()->mode(), int(QContentsWidget::StepsMode));
        QVERIFY(panel()->isVisible());
        QCOMPARE(table()->model()->rowCount(), 6);
        // Column 1 holds the wait and column 2 the fade. The cell carries a VEXTime, not text, and
        // row 3 waits 4 x 200 = 800 ms.
        QCOMPARE(table()->model()->index(3, 1).data(Qt::DisplayRole).value<VEXTime>().msecs(), 800);
        QCOMPARE(panel()->findChild<QWidget *>(QStringLiteral("StepTitlelWidget"))->isVisible(), true);
    }

    void otherScenesLeaveTheTableInert_data()
    {
        QTest::addColumn<bool>("withRacks");
        QTest::newRow("scene without racks") << false;
        QTest::newRow("effect scene") << true;
    }
    void otherScenesLeaveTheTableInert()
    {
        // The table keeps the three rows of the earlier scene while a scene without steps is
        // edited. Each way of changing steps is then tried, and none may touch the old rack, the
        // window's selection or the undo stack.
        QFETCH(bool, withRacks);
        CSceneLive *steps = stepsScene(3);
        show(steps);
        CSceneLive *other = addScene(withRacks ? QList<int>{CRackForScene::KindColor} : QList<int>{});
        show(other);
        const QList<CStep *> selected = window()->selectedSteps();
        const int before = undoCount();
        table()->updateSteps(true);
        QCOMPARE(table()->model()->rowCount(), 3);
        steps->play();
        // The timer's signal is emitted by hand, so one refresh runs at a known moment while the
        // old scene plays.
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        table()->selectRow(2);
        QCOMPARE(window()->selectedSteps(), selected);
        QTest::keyClick(table(), Qt::Key_Delete);
        table()->addStep();
        table()->pasteSteps();
        table()->edit(table()->model()->index(1, 1));
        // Either outcome is accepted: no editor opens, or one opens and leaving it changes
        // nothing.
        if (QVexTimeEdit *editor = table()->openTimeEditor()) {
            editor->setTime(QTime(0, 0, 5));
            table()->setFocus();
        }
        QCOMPARE(contextMenu(), QStringList());
        QCOMPARE(undoCount(), before);
        QCOMPARE(rackOf(steps)->steps().size(), 3);
        steps->stop();
    }

    void fadeEditCoversSelectionAndEditedRow()
    {
        CSceneLive *scene = stepsScene(6);
        show(scene);
        clickRows({0, 1, 2});
        const int before = undoCount();
        // edit() opens the editor without a click, so rows 0 to 2 stay selected while row 4 is
        // edited.
        table()->edit(table()->model()->index(4, 2));
        QVexTimeEdit *editor = table()->openTimeEditor();
        QVERIFY(editor);
        editor->setTime(QTime(0, 0, 2));
        // Taking the focus from the editor is what applies the typed time.
        table()->setFocus();
        QTRY_VERIFY(!table()->openTimeEditor());
        // Four steps change, yet one undo step covers them all.
        QCOMPARE(undoCount(), before + 1);
        for (int row = 0; row < 6; ++row) {
            // Rows 0, 1, 2 and 4 get 2000 ms. Row 3 keeps its 120 ms and row 5 its 200 ms, and no
            // wait changes, because only the edited column is written.
            const bool edited = row <= 2 || row == 4;
            QCOMPARE(rackOf(scene)->step(row)->fadeTime().msecs(), edited ? 2000 : row * 40);
            QCOMPARE(rackOf(scene)->step(row)->waitTime().msecs(), (row + 1) * 200);
        }
        undoStackUndo();
        for (int row = 0; row < 6; ++row)
            QCOMPARE(rackOf(scene)->step(row)->fadeTime().msecs(), row * 40);
    }

    void enterKeepsEditorAndLeavingApplies_data()
    {
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<QTime>("typed");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("three seconds") << 0 << QTime(0, 0, 3) << 3000;
        // With no fade and no wait the step would last no time at all, so the wait is raised to 40
        // ms. In the next row a fade of 400 ms already gives the step a length, and a wait of 0 is
        // kept.
        QTest::newRow("0 and 0 wait one tick") << 0 << QTime(0, 0) << 40;
        QTest::newRow("0 with a fade") << 400 << QTime(0, 0) << 0;
    }
    void enterKeepsEditorAndLeavingApplies()
    {
        QFETCH(int, fadeMs);
        QFETCH(QTime, typed);
        QFETCH(int, waitMs);
        CSceneLive *scene = stepsScene(4);
        setTimes(scene, 1, fadeMs, 1000);
        show(scene);
        const int before = undoCount();
        QVexTimeEdit *editor = openEditor(1, 1);
        QVERIFY(editor);
        editor->setTime(typed);
        QLineEdit *field = editor->findChild<QLineEdit *>();
        // The key goes to the line edit inside the time editor, where a user's typing would land.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(table()->openTimeEditor(), editor);
        // Return neither closes the editor nor records an undo step. The edit is applied only by
        // the click on another row below.
        QCOMPARE(undoCount(), before);
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(3, 0).center());
        QTRY_VERIFY(!table()->openTimeEditor());
        QCOMPARE(undoCount(), before + 1);
        QCOMPARE(rackOf(scene)->step(1)->waitTime().msecs(), waitMs);
        QCOMPARE(rackOf(scene)->step(1)->fadeTime().msecs(), fadeMs);
    }

    void escapeApplies()
    {
        // Qt's stock item delegate discards an edit on Escape, but this table applies it: the fade
        // of step 2 becomes 1200 ms instead of staying at 80 ms.
        CSceneLive *scene = stepsScene(3);
        show(scene);
        QVexTimeEdit *editor = openEditor(2, 2);
        QVERIFY(editor);
        editor->setTime(QTime(0, 0, 1, 200));
        QLineEdit *field = editor->findChild<QLineEdit *>();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!table()->openTimeEditor());
        QCOMPARE(rackOf(scene)->step(2)->fadeTime().msecs(), 1200);
    }

    void unchangedRefreshKeepsEditor()
    {
        CSceneLive *scene = stepsScene(4);
        show(scene);
        QVexTimeEdit *editor = openEditor(2, 1);
        QVERIFY(editor);
        // The item's address tells whether the rows were rebuilt. A rebuild replaces the items and
        // would take the open editor with them, so a refresh with nothing changed must leave them
        // in place.
        QStandardItem *item = table()->stepModel()->item(2, 1);
        table()->updateSteps(false);
        panel()->updateFromEditedScene();
        QCoreApplication::processEvents();
        QCOMPARE(table()->openTimeEditor(), editor);
        QCOMPARE(table()->stepModel()->item(2, 1), item);
        // A changed time rebuilds the rows.
        setTimes(scene, 0, 0, 4000);
        table()->updateSteps(false);
        QVERIFY(table()->stepModel()->item(2, 1) != item);
    }

    void displayTimeShowsStarts()
    {
        CSceneLive *scene = stepsScene(4);
        show(scene);
        // Column 0 counts from 1 until the header menu switches it to start times.
        QCOMPARE(table()->model()->index(2, 0).data().toString(), QStringLiteral("3"));
        answerNextPopup(this, [](QMenu *menu) {
            QCOMPARE(menu->actions().size(), 1);
            QCOMPARE(menu->actions().first()->text(), QStringLiteral("Display time"));
            menu->actions().first()->trigger();
            menu->close();
        });
        // The slot is called directly with a point over the number column, where the menu is
        // offered.
        table()->header_customContextMenu(QPoint(5, 5));
        // Starts: 0, 200, 200 + 40 + 400 = 640, 640 + 80 + 600 = 1320.
        const QStringList expected{QStringLiteral("00m00s00"), QStringLiteral("00m00s20"),
                                   QStringLiteral("00m00s64"), QStringLiteral("00m01s32")};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(table()->model()->index(row, 0).data().toString(), expected.at(row));
        // Any change moves the starts, so the rows follow.
        setTimes(scene, 0, 0, 1000);
        table()->OnUpdateView();
        QCOMPARE(table()->model()->index(1, 0).data().toString(), QStringLiteral("00m01s00"));
    }

    void headerMenuOnlyOverTheNumbers()
    {
        CSceneLive *scene = stepsScene(3);
        show(scene);
        bool opened = false;
        QPointer<QTimer> poll = answerNextPopup(this, [&opened](QMenu *menu) {
            opened = true;
            menu->close();
        });
        // Five pixels into column 1 is past the number column, so the menu must stay away and the
        // display mode must not change.
        const int x = table()->horizontalHeader()->sectionViewportPosition(1) + 5;
        table()->header_customContextMenu(QPoint(x, 5));
        QCoreApplication::processEvents();
        delete poll;
        QVERIFY(!opened);
        QVERIFY(!table()->stepModel()->displayTime);
    }

    // A release below the rows keeps only the current row selected.
    void releaseBelowTheRows()
    {
        CSceneLive *scene = stepsScene(4);
        show(scene);
        clickRows({1, 3});
        QCOMPARE(table()->selectedRowList().size(), 2);
        const QRect last = cell(3, 0);
        // Only a release is sent, without a press. Row 3 was clicked last and is the current row,
        // so it stays selected and row 1 drops out.
        QTest::mouseRelease(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                            QPoint(last.center().x(), last.bottom() + 20));
        QCOMPARE(table()->selectedRowList(), QList<int>{3});
        QCOMPARE(window()->selectedSteps(), QList<CStep *>{rackOf(scene)->step(3)});
    }

    void highlightFollowsPlayingStep()
    {
        CSceneLive *scene = stepsScene(4);
        show(scene);
        clickRows({0});
        const QList<CStep *> selected = window()->selectedSteps();
        // Following playback may move only the highlight. The window's selected steps and the
        // project's edit data are recorded here to show that neither changes.
        const FixtureDataHash *buffer = &project()->editData();
        const int bufferSize = buffer->size();
        CRackForSceneWithSteps *rack = rackOf(scene);
        const VEXTime third = rack->stepStartTime(rack->step(2));
        scene->play();
        // Step 2 starts at 640 ms, so the scene is placed at 680 ms, inside that step's 80 ms
        // fade.
        scene->seek(third.addMSecs(40));
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QCOMPARE(table()->selectionModel()->selectedRows().value(0).row(), 2);
        // The time must still be 680 ms. If the highlight counted as choosing a row, the scene
        // would jump back to the start of step 2 at 640 ms.
        QCOMPARE(scene->currentTime().msecs(), third.msecs() + 40);
        QCOMPARE(window()->selectedSteps(), selected);
        QCOMPARE(project()->editData().size(), bufferSize);
        // Choosing a row while it plays moves the scene there.
        table()->selectRow(1);
        QCOMPARE(scene->currentTime(), rack->stepStartTime(rack->step(1)));
        scene->stop();
    }

    // --- operations -----------------------------------------------------------------------

    void addStep_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("expected");
        // -1 marks the default step.
        QTest::newRow("no selection appends the default step") << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5, -1};
        // The new step copies the step clicked last and goes right behind it, whatever else is
        // selected. Here that is 5, and in the next row it is 2.
        QTest::newRow("rows 2 and 5, 5 last") << QList<int>{2, 5} << QList<int>{0, 1, 2, 3, 4, 5, 5};
        QTest::newRow("rows 5 and 2, 2 last") << QList<int>{5, 2} << QList<int>{0, 1, 2, 2, 3, 4, 5};
    }
    void addStep()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, expected);
        CSceneLive *scene = stepsScene(6);
        show(scene);
        if (rows.isEmpty())
            table()->clearSelection();
        else
            clickRows(rows);
        QCOMPARE(table()->selectedRowList().isEmpty(), rows.isEmpty());
        const int before = undoCount();
        QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
        QCOMPARE(undoCount(), before + 1);
        QList<int> places;
        for (const CStep *step : rackOf(scene)->steps()) {
            // Both times are needed to recognise the default step. Step 4 also waits 1000 ms, but
            // it fades 160 ms.
            const bool fresh = step->fadeTime().msecs() == 0 && step->waitTime().msecs() == 1000;
            places << (fresh ? -1 : step->waitTime().msecs() / 200 - 1);
        }
        QCOMPARE(places, expected);
        QVERIFY(window()->isWindowModified());
        undoStackUndo();
        QCOMPARE(order(scene), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void deleteKeepsOneStep()
    {
        CSceneLive *scene = stepsScene(4);
        show(scene);
        table()->setFocus();
        QTest::keyClick(table(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(table()->selectedRowList().size(), 4);
        const int before = undoCount();
        QTest::keyClick(table(), Qt::Key_Delete);
        // A rack must keep at least one step, so deleting with every row selected is refused as a
        // whole and leaves no undo step.
        QCOMPARE(undoCount(), before);
        QCOMPARE(rackOf(scene)->steps().size(), 4);
        // Delete is off because all rows are selected, and Paste because nothing has been copied.
        // Without a selection, checked further down, the menu shrinks to two entries.
        QCOMPARE(contextMenu(), (QStringList{QStringLiteral("Delete (off)"), QStringLiteral("Edit"),
                                             QStringLiteral("Copy"), QStringLiteral("Paste (off)"),
                                             QStringLiteral("Select All")}));
        table()->clearSelection();
        QCOMPARE(contextMenu(), (QStringList{QStringLiteral("Select All"), QStringLiteral("Paste (off)")}));
    }

    void deleteKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }
    void deleteKeys()
    {
        QFETCH(int, key);
        CSceneLive *scene = stepsScene(5);
        show(scene);
        clickRows({1, 3});
        const int before = undoCount();
        QTest::keyClick(table(), Qt::Key(key));
        QCOMPARE(order(scene), (QList<int>{0, 2, 4}));
        QCOMPARE(undoCount(), before + 1);
        // The undo stack's index points behind the last command done, so that command sits at
        // index() - 1.
        QCOMPARE(undoStack()->text(undoStack()->index() - 1), QStringLiteral("Delete Steps"));
        // After the deletion the selection moves to row 2, which now holds step 4, the one that
        // followed the last deleted row.
        QCOMPARE(table()->selectedRowList(), QList<int>{2});
        undoStackUndo();
        QCOMPARE(order(scene), (QList<int>{0, 1, 2, 3, 4}));
    }

    void spaceGoesToParents()
    {
        CSceneLive *scene = stepsScene(3);
        show(scene);
        // Item views normally use Space for selecting. The event is built by hand so its accepted
        // flag can be read afterwards: Qt passes a key on to the parent widgets only when it comes
        // back ignored.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        space.accept();
        QApplication::sendEvent(table(), &space);
        QVERIFY(!space.isAccepted());
    }

    void drags_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("control");
        QTest::addColumn<QList<int>>("expected");
        // Moving down, the rows land behind the target: 1 and 2 come after 4. Moving up, as in the
        // next row, they land in front of it: 4 and 5 come before 1. The dragged rows keep their
        // order.
        QTest::newRow("1, 2 onto 4") << QList<int>{1, 2} << 4 << false << QList<int>{0, 3, 4, 1, 2, 5};
        QTest::newRow("4, 5 onto 1") << QList<int>{4, 5} << 1 << false << QList<int>{0, 4, 5, 1, 2, 3};
        // A drop below the rows goes to the end. With Ctrl the originals stay and copies of 1 and
        // 3 follow step 5, while without it the rows themselves move there.
        QTest::newRow("Ctrl below the rows") << QList<int>{1, 3} << -1 << true << QList<int>{0, 1, 2, 3, 4, 5, 1, 3};
        QTest::newRow("Ctrl onto 2") << QList<int>{4} << 2 << true << QList<int>{0, 1, 4, 2, 3, 4, 5};
        QTest::newRow("5 below the rows") << QList<int>{0} << -1 << false << QList<int>{1, 2, 3, 4, 5, 0};
    }
    void drags()
    {
        QFETCH(QList<int>, rows);
        QFETCH(int, target);
        QFETCH(bool, control);
        QFETCH(QList<int>, expected);
        CSceneLive *scene = stepsScene(6);
        show(scene);
        clickRows(rows);
        const int before = undoCount();
        dropRows(target, control ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(order(scene), expected);
        QCOMPARE(undoCount(), before + 1);
        // Drop mode 1 is a copy and 2 a move, and the Ctrl key held during the drag decides
        // between them.
        QCOMPARE(table()->dropMode(), control ? 1 : 2);
        QVERIFY(!table()->isDropIndicatorShown());
        undoStackUndo();
        QCOMPARE(order(scene), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void foreignDragIgnored()
    {
        CSceneLive *scene = stepsScene(3);
        show(scene);
        // The text says "Steps", but it is stored as plain text. The table goes by the format name
        // and not by the content.
        QMimeData data;
        data.setText(QStringLiteral("Steps"));
        QDragEnterEvent enter(cell(1, 0).center(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table()->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void copyInOneScenePasteInAnother()
    {
        CSceneLive *a = stepsScene(4);
        CSceneLive *b = stepsScene(3);
        // Waits of 5 seconds and more cannot be confused with those of the first scene, which run
        // from 200 to 800 ms.
        setTimes(b, 0, 0, 5000);
        setTimes(b, 1, 0, 6000);
        setTimes(b, 2, 0, 7000);
        show(a);
        clickRows({1, 3});
        QTest::keyClick(table(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(table()->copySourceScene(), a);
        show(b);
        clickRows({0});
        const int before = undoCount();
        QTest::keyClick(table(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(undoCount(), before + 1);
        QList<int> waits;
        for (const CStep *step : rackOf(b)->steps()) {
            waits << step->waitTime().msecs();
            // Pasted steps belong to the scene they are pasted into, and the source scene keeps
            // its four.
            QCOMPARE(step->owner(), b);
        }
        // The copies of steps 1 and 3, waiting 400 and 800 ms, go behind the selected row 0 in
        // their original order.
        QCOMPARE(waits, (QList<int>{5000, 400, 800, 6000, 7000}));
        QCOMPARE(rackOf(a)->steps().size(), 4);
    }

    // Copied steps that left every rack are never read again.
    void pasteSkipsStepsThatWent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("add undone and dropped") << QStringLiteral("add");
        QTest::newRow("compressed") << QStringLiteral("compress");
        QTest::newRow("deleted") << QStringLiteral("delete");
    }
    void pasteSkipsStepsThatWent()
    {
        QFETCH(QString, how);
        CSceneLive *scene = stepsScene(4);
        show(scene);
        // Each branch copies steps and then makes them leave the rack in a different way.
        // Afterwards the copy list must be empty and pasting must do nothing.
        if (how == QLatin1String("add")) {
            clickRows({3});
            QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
            // The table has to show the added step before its row 4 can be clicked.
            panel()->updateFromEditedScene();
            clickRows({4});
            table()->copySteps();
            undoStackUndo();
            // A new command drops the undone add and the step it held.
            show(scene);
            clickRows({0});
            QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
        } else if (how == QLatin1String("compress")) {
            clickRows({1, 2});
            table()->copySteps();
            // The steps were given no differing values, so the copied steps 1 and 2 are folded
            // away and leave the rack.
            panel()->compressSteps(panel()->compressMenu()->actions().at(1));
        } else {
            clickRows({2});
            table()->copySteps();
            clickRows({2});
            QTest::keyClick(table(), Qt::Key_Delete);
            // With the stack cleared, no undo command is left that could bring the deleted step
            // back.
            undoStackClear();
        }
        show(scene);
        const QList<CStep *> before = rackOf(scene)->steps();
        QVERIFY(table()->copiedSteps().isEmpty());
        table()->pasteSteps();
        // The lists hold pointers, so this proves that the very same steps are still there, in the
        // same order.
        QCOMPARE(rackOf(scene)->steps(), before);
        clickRows({0});
        QVERIFY(contextMenu().contains(QStringLiteral("Paste (off)")));
    }

    void deletedSourceSceneEmptiesCopies()
    {
        CSceneLive *a = stepsScene(3);
        CSceneLive *b = stepsScene(3);
        show(a);
        clickRows({0});
        table()->copySteps();
        show(b);
        QCOMPARE(table()->copiedSteps().size(), 1);
        // The scene object outlives its removal from the project. The copies must be gone already
        // at that point, not only once the scene is destroyed, and the test deletes the scene
        // itself at the end.
        QVERIFY(project()->deleteScene(a));
        show(b);
        QCOMPARE(table()->copySourceScene(), nullptr);
        QVERIFY(table()->copiedSteps().isEmpty());
        clickRows({0});
        QVERIFY(contextMenu().contains(QStringLiteral("Paste (off)")));
        delete a;
    }

    void timeDialog_data()
    {
        QTest::addColumn<bool>("allSteps");
        QTest::addColumn<bool>("applyWait");
        QTest::addColumn<bool>("applyFade");
        QTest::newRow("all steps, wait only") << true << true << false;
        QTest::newRow("selected steps, both") << false << true << true;
        QTest::newRow("all steps, fade only") << true << false << true;
    }
    void timeDialog()
    {
        QFETCH(bool, allSteps);
        QFETCH(bool, applyWait);
        QFETCH(bool, applyFade);
        CSceneLive *scene = stepsScene(4);
        show(scene);
        clickRows({1, 2});
        // The panel's buttons are brought up to date with the selection first, since a click on a
        // disabled Edit button would do nothing.
        panel()->updateFromEditedScene();
        // The answer is armed before the button is clicked, because a modal dialog holds up the
        // click until it closes.
        answerNextModal(this, [&](QWidget *dialog) {
            auto *page = dialog->findChild<QTimeStepWindow *>();
            QVERIFY(page);
            // Filled from the last selected step.
            QCOMPARE(page->waitTime().msecs(), 600);
            QCOMPARE(page->fadeTime().msecs(), 80);
            // The widgets are found by their order in the page: the wait comes before the fade,
            // for the edits and the boxes alike, and the second radio button means all steps.
            // Reordering them in the dialog breaks this test.
            const QList<QVexTimeEdit *> edits = page->findChildren<QVexTimeEdit *>();
            edits.at(0)->setTime(QTime(0, 0, 2));
            edits.at(1)->setTime(QTime(0, 0, 1));
            const QList<QCheckBox *> boxes = page->findChildren<QCheckBox *>();
            boxes.at(0)->setChecked(applyWait);
            boxes.at(1)->setChecked(applyFade);
            page->findChildren<QRadioButton *>().at(allSteps ? 1 : 0)->setChecked(true);
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        const int before = undoCount();
        QTest::mouseClick(panel()->editButton(), Qt::LeftButton);
        // Wait and fade, on however many steps, are undone together.
        QCOMPARE(undoCount(), before + 1);
        for (int row = 0; row < 4; ++row) {
            // For "selected steps, both", rows 1 and 2 get 2000 and 1000 ms, while row 3 keeps its
            // 800 and 120 ms.
            const bool target = allSteps || row == 1 || row == 2;
            const CStep *step = rackOf(scene)->step(row);
            QCOMPARE(step->waitTime().msecs(), target && applyWait ? 2000 : (row + 1) * 200);
            QCOMPARE(step->fadeTime().msecs(), target && applyFade ? 1000 : row * 40);
        }
    }

    void timeDialogCancelled()
    {
        CSceneLive *scene = stepsScene(3);
        show(scene);
        clickRows({1});
        answerNextModal(this, [](QWidget *dialog) {
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        });
        const int before = undoCount();
        table()->openStepDialog();
        QCOMPARE(undoCount(), before);
        table()->clearSelection();
        // Without a selection no dialog opens at all.
        table()->openStepDialog();
        QCOMPARE(undoCount(), before);
    }

    // --- the panel ------------------------------------------------------------------------

    void buttonStates_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("compress");
        // Removing needs a selection that leaves at least one step over, and editing needs any
        // selection. Compression ignores the selection but needs three steps.
        QTest::newRow("2 steps") << 2 << QList<int>{1} << true << true << false;
        QTest::newRow("3 steps") << 3 << QList<int>{1} << true << true << true;
        QTest::newRow("all rows") << 4 << QList<int>{0, 1, 2, 3} << false << true << true;
        QTest::newRow("none") << 4 << QList<int>{} << false << false << true;
    }
    void buttonStates()
    {
        QFETCH(int, steps);
        QFETCH(QList<int>, rows);
        QFETCH(bool, remove);
        QFETCH(bool, edit);
        QFETCH(bool, compress);
        CSceneLive *scene = stepsScene(steps);
        show(scene);
        // The selection is emptied in the window and not in the table, because the panel's button
        // states follow the window's selected steps.
        if (rows.isEmpty())
            window()->onStepSelectionChanged({});
        else
            clickRows(rows);
        panel()->updateFromEditedScene();
        QCOMPARE(panel()->removeButton()->isEnabled(), remove);
        QCOMPARE(panel()->editButton()->isEnabled(), edit);
        QCOMPARE(panel()->compressButton()->isEnabled(), compress);
        QVERIFY(panel()->addButton()->isEnabled());
    }

    void compressionFoldsEqualSteps()
    {
        CDmxFixture *fixture = patch(QStringLiteral("Dim"), 1);
        QVERIFY(fixture);
        CSceneLive *scene = stepsScene(4);
        CRackForSceneWithSteps *rack = rackOf(scene);
        // Steps 0 to 2 share one dimmer value and step 3 differs, so only the first three can be
        // folded.
        for (int i = 0; i < 3; ++i)
            setDimmer(rack->step(i), fixture, 0.5f);
        setDimmer(rack->step(3), fixture, 1.0f);
        show(scene);
        const QList<CStep *> before = rack->steps();
        const int count = undoCount();
        answerNextPopup(this, [](QMenu *menu) {
            QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Low Compression"));
            menu->actions().at(0)->trigger();
            menu->close();
        });
        QTest::mouseClick(panel()->compressButton(), Qt::LeftButton);
        // The compression may still be running when the click returns, so the undo step is waited
        // for.
        QTRY_COMPARE(undoCount(), count + 1);
        QVERIFY(!window()->isBusyIndicatorShown());
        QCOMPARE(rack->steps().size(), 2);
        // Step 0 waits 200 ms, and takes steps 1 (40 + 400) and 2 (80 + 600).
        QCOMPARE(rack->step(0)->waitTime().msecs(), 200 + 440 + 680);
        QCOMPARE(rack->step(0)->fadeTime().msecs(), 0);
        QCOMPARE(rack->step(1)->waitTime().msecs(), 800);
        undoStackUndo();
        // Undo puts back the original step objects and not copies, since the lists compare
        // pointers.
        QCOMPARE(rack->steps(), before);
    }
};

// The test class is defined in this source file, so its Q_OBJECT code has to be pulled in by the
// moc include beneath.
SCENES_WINDOW_TEST_MAIN(tst_QStepPanel)
#include "tst_QStepPanel.moc"

/*
 * Sends synthetic clicks, drags, wheel turns and menu choices to the effect rack panel, then
 * compares the scene's rack list, the panel's selection and the undo stack with what the gesture
 * should give. Tests add a scene, show it and add racks. Where a gesture's own commands are to be
 * counted, they often clear the undo stack first, because adding a rack pushes a command too.
 * Answers to menus and dialogs are armed before the click that opens them. Drag state is read
 * inside a callback that runs while the drag is on, and is compared after the drag has ended.
 */
#include "FxEditRig.h"

#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "EffectCatalogue.h"
#include "QCustomComboBox.h"
#include "QDialogMessage.h"
#include "QLabelHelpInfo.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTimerLocker.h"
#include "QVexPoolWait.h"

#include <QButtonGroup>
#include <QDrag>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

// The effect rack panel driven as a person would: the Add menu, the header
// menus, the title bar, drags of the headers and the wheel, checked on the
// scene's racks and the undo stack.
class tst_QEffectPanel : public FxEditTestCase
{
    Q_OBJECT

    QList<CRackForScene *> racks() const { return m_panel->scene()->racks(); }

    // A drag of the header of element `from`, with `during` run while the
    // drag is on.
    void dragHeader(int from, const std::function<void()> &during)
    {
        // Press and move are 35 pixels apart, more than Qt's default drag distance of 10. The flag
        // `ran` proves that the callback was reached; without it, a test whose work sits in
        // `during` could pass with no drag at all.
        QPushButton *button = header(from);
        bool ran = false;
        m_panel->duringDrag = [&] {
            during();
            ran = true;
        };
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
        // A move event names no button as its cause; the held-buttons argument is what says that
        // the left button is still down.
        QMouseEvent move(QEvent::MouseMove, QPoint(30, 40), button->mapToGlobal(QPoint(30, 40)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
        // The hook refers to `ran` and `during` by reference, so it must not outlive this call.
        m_panel->duringDrag = nullptr;
        // A failure here leaves this helper, not the calling test, which runs on with the failure
        // recorded.
        QVERIFY(ran);
    }

    // Straight to the panel: the application hands drag moves and drops
    // only to the target its drag manager chose, which the offscreen
    // platform's drag never sets.
    void deliver(QEvent *event) { static_cast<QObject *>(m_panel)->event(event); }

    // A position inside element i, in the panel's coordinates.
    QPoint inside(int i) const
    {
        // Halfway across and 4 pixels below the top edge. mapTo() needs the panel to be an
        // ancestor of the element, and it takes the current scroll position into account.
        QEffectElement *element = m_panel->elements().at(i);
        return element->mapTo(m_panel, QPoint(element->width() / 2, 4));
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so the rows don't
    // share a scene or an undo stack set up by an earlier one.
    void init() { start(); }

    // `row` is both the position in the Add menu and the argument of add(). The row's name, up to
    // a comma if it has one, must equal the text of that menu entry.
    void addTable_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("withBeams");
        QTest::addColumn<int>("rackKind");
        QTest::addColumn<int>("effectId");
        QTest::addColumn<bool>("mapping");

        QTest::newRow("COLOR FX") << int(ColorFx) << true << int(CRackForScene::KindColor) << 130 << false;
        QTest::newRow("CHASER FX") << int(ChaserFx) << true << int(CRackForScene::KindChaser) << 321 << false;
        QTest::newRow("MOVE FX") << int(MoveFx) << true << int(CRackForScene::KindPosition) << 221 << false;
        QTest::newRow("VALUE FX") << int(ValueFx) << true << int(CRackForScene::KindValue) << 621 << false;
        QTest::newRow("CURVE FX") << int(CurveFx) << true << int(CRackForScene::KindCurve) << 7 << false;
        QTest::newRow("MAPPINGS") << int(Mappings) << true << int(CRackForScene::KindValueMapping) << 521 << true;
        QTest::newRow("COLOR MAPPINGS") << int(ColorMappings) << true << int(CRackForScene::KindColorMapping) << 36
                                        << true;
        // Same entry as the first row but with no beams selected: the rack is still created, with
        // an empty beam selection.
        QTest::newRow("COLOR FX, nothing selected") << int(ColorFx) << false << int(CRackForScene::KindColor) << 130
                                                    << false;
    }
    // Adds one rack from the menu and checks the rack, the command, the window's modified flag and
    // the selection, then undoes it and expects an empty scene.
    void addTable()
    {
        QFETCH(int, row);
        QFETCH(bool, withBeams);
        QFETCH(int, rackKind);
        QFETCH(int, effectId);
        QFETCH(bool, mapping);

        CDmxFixture *a = par(1);
        CDmxFixture *b = par(20);
        QVERIFY(a && b);
        // Must come before the add, because the new rack takes its beams from the window's
        // selection at that moment. One beam from each of two fixtures gives the count of 2
        // checked below.
        window()->setSelectedBeams(withBeams ? CFixtureBeamSelections({a->beamAt(0), b->beamAt(0)})
                                             : CFixtureBeamSelections());
        CSceneLive *scene = addScene();
        show(scene);
        // Reset here so that the modified flag found later can come only from adding the rack.
        window()->setWindowModified(false);

        // "COLOR FX, nothing selected" becomes "COLOR FX", so two rows can test one menu entry
        // under different names.
        const QString entry = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0);
        QCOMPARE(m_panel->addMenu()->actions().at(row)->text(), entry);
        CRackForSceneWithEffect *rack = add(row);
        QVERIFY(rack);
        QCOMPARE(scene->racks().size(), 1);
        QCOMPARE(rack->type(), rackKind);
        QVERIFY(rack->effect());
        QCOMPARE(int(rack->effect()->effectId()), effectId);
        // The stack is not cleared beforehand, so this also requires that adding and showing the
        // scene push nothing.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(className(topCommand()), QStringLiteral("AddSceneRackCommand"));
        QVERIFY(window()->isWindowModified());
        // The window's refresh rebuilt the list, and the new rack is selected.
        QCOMPARE(m_panel->elements().size(), 1);
        QCOMPARE(m_panel->selectedFxIndex(), 0);
        QCOMPARE(scene->selectedRackIndex(), 0);

        auto *mappingRack = dynamic_cast<CRackForSceneWithEffectMapping *>(rack);
        // A null cast result is the right answer for the plain effect rows, so the comparison is
        // on whether the cast worked, not on the pointer.
        QCOMPARE(mappingRack != nullptr, mapping);
        if (mapping) {
            QVERIFY(mappingRack->mappingItem());
            QCOMPARE(mappingRack->mappingItem()->type(), int(CMappingItem::Rectangle));
            QCOMPARE(mappingRack->mappingItem()->outline().boundingRect(), QRectF(0, 0, 100, 100));
            // Both mapping rows have two beams selected in the window, yet the rack takes none of
            // them: it works through its mapping item, which starts as a rectangle of 100 by 100.
            QVERIFY(rack->beamSelection().isEmpty());
        } else {
            QCOMPARE(rack->beamSelection().count(), withBeams ? 2 : 0);
        }
        undoStackUndo();
        QVERIFY(scene->racks().isEmpty());
        QCOMPARE(m_panel->selectedFxIndex(), -1);
    }

    // Choosing a rack is not an edit: the scene's selected index changes and the signal is sent
    // once, while the undo stack and the modified flag stay as they were.
    void headerSelectsRackWithoutUndo()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        // The two adds pushed commands and marked the window modified, so both are reset before
        // the click under test.
        undoStackClear();
        window()->setWindowModified(false);
        // Created after the adds, so their own selection changes are not counted.
        QSignalSpy selected(m_panel, &QEffectPanel::selectedFxChanged);
        QTest::mouseClick(header(0), Qt::LeftButton);
        QCOMPARE(scene->selectedRackIndex(), 0);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toInt(), 0);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!window()->isWindowModified());
        // A rebuild keeps the scene's choice.
        m_panel->OnUpdateView();
        QCOMPARE(m_panel->selectedFxIndex(), 0);
    }

    // Duplicating the rack at index 1 puts the clone at index 1 and moves the original to 2, so
    // the list reads first, clone, second. Comparing pointers tells the original from its copy.
    void duplicateInsertsAhead()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForScene *first = add(ColorFx);
        CRackForScene *second = add(CurveFx);
        undoStackClear();
        // Armed before the press, since the press is what opens the menu.
        fxedit::answerMenu(QStringLiteral("Duplicate Fx"));
        QTest::mousePress(header(1), Qt::RightButton);
        QTest::mouseRelease(header(1), Qt::RightButton);
        QCOMPARE(scene->racks().size(), 3);
        QCOMPARE(scene->racks().at(0), first);
        QCOMPARE(scene->racks().at(2), second);
        auto *clone = dynamic_cast<CRackForSceneWithEffect *>(scene->racks().at(1));
        QVERIFY(clone && clone != second);
        QCOMPARE(clone->type(), int(CRackForScene::KindCurve));
        QCOMPARE(undoStack()->count(), 1);
    }

    // `step` is what happens between the setup and the look at the menus. An empty step copies
    // nothing; the others first copy the source's second rack and then do what they name, and only
    // plain "copy" leaves it available.
    void pasteEnabled_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("before Copy") << QString() << false;
        QTest::newRow("after Copy") << QStringLiteral("copy") << true;
        QTest::newRow("scene left every bank") << QStringLiteral("leave") << false;
        QTest::newRow("copied rack destroyed") << QStringLiteral("destroy") << false;
        QTest::newRow("after clear") << QStringLiteral("clear") << false;
    }
    // Checks the copied rack in three places that must agree: the panel's accessor, the menu of
    // the empty panel and the header menu of a rack in another scene.
    void pasteEnabled()
    {
        QFETCH(QString, step);
        QFETCH(bool, enabled);

        std::unique_ptr<CSceneLive> gone;
        CSceneLive *source = addScene();
        CSceneLive *target = addScene();
        show(source);
        add(ColorFx);
        add(MoveFx);
        if (!step.isEmpty()) {
            fxedit::answerMenu(QStringLiteral("Copy Fx"));
            QTest::mousePress(header(1), Qt::RightButton);
            QTest::mouseRelease(header(1), Qt::RightButton);
        }
        if (step == QLatin1String("leave")) {
            QVERIFY(project()->deleteScene(source));
            // Once out of the project the scene belongs to the test, and `gone` deletes it when
            // the function returns.
            gone.reset(source);
        } else if (step == QLatin1String("destroy")) {
            // Removed by the Remove button, which keeps the copy; the command
            // owns the rack and frees it with the stack.
            QTest::mouseClick(m_panel->removeButton(), Qt::LeftButton);
            QCOMPARE(source->racks().size(), 1);
            undoStackClear();
        } else if (step == QLatin1String("clear")) {
            // Clearing the panel drops the copy too, although the copied rack itself still exists
            // in the source scene.
            m_panel->clear();
        }
        // Pasting is tried in a different scene from the one copied from, so the "after Copy" row
        // also shows that the copy outlives a change of scene.
        show(target);
        QCOMPARE(m_panel->copiedRack() != nullptr, enabled);

        // The panel's own menu, on the empty list below the elements.
        QMap<QString, bool> entries;
        bool seen = false;
        // No entry is chosen here: the call collects each entry's text with its enabled state and
        // reports through `seen` that a menu appeared.
        fxedit::answerMenu(QString(), &entries, &seen);
        QContextMenuEvent outside(QContextMenuEvent::Mouse, QPoint(10, 300), m_panel->mapToGlobal(QPoint(10, 300)));
        QApplication::sendEvent(m_panel, &outside);
        QVERIFY(seen);
        // The fallback is the opposite of what is expected, so a menu without the entry fails in
        // either case. For a row expecting false, a missing entry reads as true.
        QCOMPARE(entries.value(QStringLiteral("Paste Fx"), !enabled), enabled);

        // The header menu of the target's own rack pastes ahead of it.
        add(CurveFx);
        // Taken as a base because the steps leave different numbers of commands on the stack:
        // "destroy" clears it, the others don't.
        const int before = undoStack()->count();
        // Without this, the entry found in the first menu could satisfy the check of the second.
        entries.clear();
        fxedit::answerMenu(QStringLiteral("Paste Fx"), &entries);
        QTest::mousePress(header(0), Qt::RightButton);
        QTest::mouseRelease(header(0), Qt::RightButton);
        QCOMPARE(entries.value(QStringLiteral("Paste Fx"), !enabled), enabled);
        // Choosing a disabled entry has no effect: the target keeps its one rack and the stack its
        // count. An enabled one adds one rack and one command.
        QCOMPARE(target->racks().size(), enabled ? 2 : 1);
        QCOMPARE(undoStack()->count(), before + (enabled ? 1 : 0));
        // The copied rack was the source's second, a position rack, and it lands ahead of the
        // curve rack already in the target.
        if (enabled)
            QCOMPARE(target->racks().at(0)->type(), int(CRackForScene::KindPosition));
        // The panel and the commands may still refer to the scene, so both let go of it before
        // `gone` deletes it at the end of the function.
        if (gone) {
            m_panel->setScene(nullptr);
            undoStackClear();
        }
    }

    // The answer is the role handed to the dialog. The "stopped" row expects no dialog but still
    // carries No, so if one did appear the rack would stay and the row would fail.
    void removeAsksOnlyWhilePlaying_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("removed");
        QTest::newRow("stopped") << false << int(QDialogButtonBox::NoRole) << false << true;
        QTest::newRow("playing, Yes") << true << int(QDialogButtonBox::YesRole) << true << true;
        QTest::newRow("playing, No") << true << int(QDialogButtonBox::NoRole) << true << false;
    }
    // Removing a rack asks for confirmation while the scene plays and goes ahead at once when it
    // is stopped.
    void removeAsksOnlyWhilePlaying()
    {
        QFETCH(bool, playing);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, removed);

        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        if (playing)
            scene->play();
        QCOMPARE(scene->isPlaying(), playing);
        bool seen = false;
        // The lambda holds `answer` by value because it runs later, when the dialog appears.
        // Closing the box with done() passes the role on as its result.
        fxedit::answerWindow<QDialogMessage>([answer](QDialogMessage *box) { box->done(answer); }, &seen);
        QTest::mouseClick(m_panel->removeButton(), Qt::LeftButton);
        // When no dialog is expected, events run for another 50 ms, so that one opening late is
        // still noticed before `seen` is read.
        if (!asked)
            QTest::qWait(50);
        QCOMPARE(seen, asked);
        QCOMPARE(scene->racks().isEmpty(), removed);
        if (removed) {
            // Removing the last rack leaves no header checked.
            QCOMPARE(m_panel->selectedFxIndex(), -1);
            QVERIFY(!m_panel->buttonGroup()->checkedButton());
        }
        // A row that played may still be playing here, above all after No, so the scene is stopped
        // before the test ends.
        scene->stop();
    }

    // The "MoveFx" format alone does not make a drag valid. With no header drag going on in this
    // panel there is no source rack, so the enter is refused and the drop ignored; dropMovesRack()
    // sends a like drop during a drag and does move a rack.
    void foreignMoveFxChangesNothing()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        add(CurveFx);
        const QList<CRackForScene *> order = scene->racks();
        undoStackClear();
        QMimeData mime;
        mime.setData(QStringLiteral("MoveFx"), QByteArray());
        QDragEnterEvent enter(inside(2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        deliver(&enter);
        QVERIFY(!enter.isAccepted());
        // Sent although the enter was refused, so the drop handler has to make the check for
        // itself.
        QDropEvent drop(inside(2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        deliver(&drop);
        QCOMPARE(scene->racks(), order);
        QCOMPARE(undoStack()->count(), 0);
    }

    void dragLine_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("over");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("edge"); // 1 under the target, -1 above it, 0 no line
        // The line marks where the rack will land. Rack 0 dropped on 2 ends up behind it, so the
        // line is under 2; rack 2 dragged to 0 goes ahead of it, so the line is above. The pointer
        // is near the top of the element both times, so it is the direction that decides the edge.
        QTest::newRow("downwards") << 0 << 2 << 2 << 1;
        QTest::newRow("upwards") << 2 << 0 << 0 << -1;
        QTest::newRow("over itself") << 1 << 1 << -1 << 0;
    }
    void dragLine()
    {
        QFETCH(int, from);
        QFETCH(int, over);
        QFETCH(int, target);
        QFETCH(int, edge);

        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        add(CurveFx);
        undoStackClear();
        // The panel reports "none" as -1, so -2 marks a value that was never read. The "over
        // itself" row expects -1 and would otherwise pass without a drag.
        int source = -2;
        int dropTarget = -2;
        QLine line;
        // The panel's values are copied out while the drag is on, because it resets them when the
        // drag ends. They are compared outside the lambda, since a failing check inside it would
        // leave the lambda and not the test.
        dragHeader(from, [&] {
            source = m_panel->dragSourceIndex();
            QMimeData mime;
            mime.setData(QStringLiteral("MoveFx"), QByteArray());
            QDragMoveEvent move(inside(over), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliver(&move);
            dropTarget = m_panel->dropTargetIndex();
            line = m_panel->dropIndicatorLine();
        });
        QCOMPARE(source, from);
        QCOMPARE(dropTarget, target);
        if (edge == 0) {
            QVERIFY(line.isNull());
        } else {
            const QRect geometry = m_panel->elements().at(target)->geometry();
            // Element geometry is in the coordinates of the scrolled content, while the line is in
            // visible ones, so the scroll value is subtracted. With a top of 100 and a scroll of
            // 30, the line above the element is at y = 69, one pixel clear of it.
            const int scroll = m_panel->scrollArea()->verticalScrollBar()->value();
            QCOMPARE(line.y1(), edge > 0 ? geometry.bottom() - scroll + 1 : geometry.top() - scroll - 1);
            QCOMPARE(line.y2(), line.y1());
        }
        // The drag ended without a drop: nothing moved, and the line is gone.
        QCOMPARE(m_panel->dragSourceIndex(), -1);
        QVERIFY(m_panel->dropIndicatorLine().isNull());
        QCOMPARE(undoStack()->count(), 0);
    }

    // Rack `a` takes the index of the element it is dropped on: a, b, c with 0 dropped on 2
    // becomes b, c, a. The selection follows it to index 2, and the whole move is one command.
    void dropMovesRack()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForScene *a = add(ColorFx);
        CRackForScene *b = add(MoveFx);
        CRackForScene *c = add(CurveFx);
        undoStackClear();
        dragHeader(0, [&] {
            QMimeData mime;
            mime.setData(QStringLiteral("MoveFx"), QByteArray());
            QDropEvent drop(inside(2), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliver(&drop);
        });
        // The parentheses keep the commas of the braced list from being read as separate macro
        // arguments.
        QCOMPARE(scene->racks(), (QList<CRackForScene *>{b, c, a}));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(m_panel->selectedFxIndex(), 2);
        undoStackUndo();
        QCOMPARE(scene->racks(), (QList<CRackForScene *>{a, b, c}));
    }

    // With a single rack the drag itself still starts, as dragHeader() checks, but the drop finds
    // no target and pushes no command.
    void singleElementDragsNothing()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        undoStackClear();
        int dropTarget = -2;
        dragHeader(0, [&] {
            QMimeData mime;
            mime.setData(QStringLiteral("MoveFx"), QByteArray());
            QDropEvent drop(inside(0), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
            deliver(&drop);
            // Read after the drop but still inside the drag, so the -1 comes from the drop on the
            // lone element and not from the clean-up at the end of the drag.
            dropTarget = m_panel->dropTargetIndex();
        });
        QCOMPARE(dropTarget, -1);
        QCOMPARE(undoStack()->count(), 0);
    }

    // The wheel moves the list when the scroll area has the focus, and does nothing when the focus
    // is on the panel itself.
    void wheelScrollsOnlyWithFocus()
    {
        CSceneLive *scene = addScene();
        show(scene);
        for (int i = 0; i < 8; ++i)
            add(ColorFx);
        QScrollBar *bar = m_panel->scrollArea()->verticalScrollBar();
        // Eight elements are taller than the view, but the scroll range is set only once the
        // layout has run, so the check is repeated while events are processed.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(0);
        QWidget *viewport = m_panel->scrollArea()->viewport();
        // One notch of the wheel, an angle of -120, which scrolls down. The bar starts at 0, so
        // any effect shows as a larger value.
        auto turn = [&] {
            QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        };
        m_panel->setFocus();
        turn();
        QCOMPARE(bar->value(), 0);
        m_panel->scrollArea()->setFocus();
        // Makes sure the focus really moved; otherwise a failure of the next check could be blamed
        // on the wheel handling.
        QCOMPARE(m_panel->focusWidget(), m_panel->scrollArea());
        turn();
        QVERIFY(bar->value() > 0);
    }

    // Locking turns off the effect choosers and the Add, Remove and Convert buttons, while Import
    // and Export stay usable. It also stops the header's menu and drag, and unlocking brings the
    // choosers back at the next refresh.
    void lockedPanel()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        m_panel->setEditable(false);
        // Refreshes of a scene that is not relative leave the editors as the
        // panel set them.
        m_panel->OnUpdateView();
        window()->OnUpdateView();
        for (QEffectElement *element : m_panel->elements())
            QVERIFY(!element->effectChooser()->isEnabled());
        // The lock does not disable the element as a whole: its first row widget stays enabled.
        QVERIFY(m_panel->elements().at(0)->rowWidgets().first()->isEnabled());
        QVERIFY(!m_panel->addButton()->isEnabled());
        QVERIFY(!m_panel->removeButton()->isEnabled());
        QVERIFY(!m_panel->convertButton()->isEnabled());
        QVERIFY(m_panel->importButton()->isEnabled());
        QVERIFY(m_panel->exportButton()->isEnabled());
        // No header menu and no drag while locked.
        bool seen = false;
        fxedit::answerMenu(QString(), nullptr, &seen);
        QTest::mousePress(header(0), Qt::RightButton);
        QTest::mouseRelease(header(0), Qt::RightButton);
        // Gives a menu that opens late the time to set `seen` before it is checked.
        QTest::qWait(50);
        QVERIFY(!seen);
        QTest::mousePress(header(0), Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
        QMouseEvent move(QEvent::MouseMove, QPoint(30, 60), header(0)->mapToGlobal(QPoint(30, 60)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        bool dragged = false;
        // Set before the move is sent, so a drag that started in spite of the lock would be
        // recorded. The 55 pixels of travel rule out a move too short to count.
        m_panel->duringDrag = [&] { dragged = true; };
        QApplication::sendEvent(header(0), &move);
        QVERIFY(!dragged);
        QTest::mouseRelease(header(0), Qt::LeftButton);

        m_panel->setEditable(true);
        m_panel->OnUpdateView();
        for (QEffectElement *element : m_panel->elements())
            QVERIFY(element->effectChooser()->isEnabled());
    }

    void relativeScene_data()
    {
        QTest::addColumn<bool>("panelEditable");
        QTest::newRow("editable panel") << true;
        QTest::newRow("locked panel") << false;
    }
    // A relative scene disables the chooser of the color effect and shows the reason, whatever the
    // panel's lock says. The position effect beside it keeps following the lock, so the two
    // elements are compared in the same scene.
    void relativeScene()
    {
        QFETCH(bool, panelEditable);
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        m_panel->setEditable(panelEditable);
        // The mode is set on the scene itself, so the panel must be refreshed before its elements
        // are looked at.
        scene->setAttributeValueMode(CScene::Relative);
        m_panel->OnUpdateView();
        QEffectElement *colour = m_panel->elements().at(0);
        QEffectElement *move = m_panel->elements().at(1);
        QVERIFY(colour->relativeHelp() && colour->relativeHelp()->isVisible());
        QCOMPARE(colour->relativeHelp()->text(),
                 QStringLiteral("FX disabled because one effect's attribute is set to relative"));
        QVERIFY(!colour->effectChooser()->isEnabled());
        QCOMPARE(move->effectChooser()->isEnabled(), panelEditable);
        // Absolute again: the panel's word decides.
        scene->setAttributeValueMode(CScene::Absolute);
        m_panel->OnUpdateView();
        QVERIFY(!colour->relativeHelp()->isVisible());
        QCOMPARE(colour->effectChooser()->isEnabled(), panelEditable);
    }

    // Converting replaces the scene's racks with one steps rack in a single command. Input is held
    // during the work, and afterwards the busy indicator and the timer lock must both be gone.
    void convertToStepsRack()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        undoStackClear();
        QList<bool> holds;
        QList<QByteArray> holders;
        // Records each hold and release along with the lock's owner at that moment, which could
        // not be read later because the lock is free again by then. The owner may be null, so an
        // empty text stands in for it, and the name is copied into a byte array.
        QVexPoolWait::setInputHold([&](bool held) {
            holds.append(held);
            holders.append(QByteArray(QTimerLocker::holder() ? QTimerLocker::holder() : ""));
        });
        QTest::mouseClick(m_panel->convertButton(), Qt::LeftButton);
        // The callback writes to lists local to this function, so it is taken out before they go,
        // and before the second conversion below.
        QVexPoolWait::setInputHold(nullptr);
        QCOMPARE(holds, (QList<bool>{true, false}));
        // The blank at the end is part of the name and must match.
        QCOMPARE(holders.first(), QByteArray("QEffectPanel::onExportToStepsClicked "));
        QCOMPARE(className(topCommand()), QStringLiteral("ChangeSceneTypeCommand"));
        QCOMPARE(scene->racks().size(), 1);
        QCOMPARE(scene->racks().first()->type(), int(CRackForScene::KindSteps));
        QVERIFY(!window()->isBusyIndicatorShown());
        QVERIFY(!QTimerLocker::holder());

        // A scene that is steps already: nothing pushed.
        const int count = undoStack()->count();
        QTest::mouseClick(m_panel->convertButton(), Qt::LeftButton);
        QCOMPARE(undoStack()->count(), count);
        QVERIFY(!window()->isBusyIndicatorShown());
    }

    // Either entry acts on the whole scene whichever header it is chosen from: header 0 folds both
    // racks and header 1 unfolds both. Folding is a view matter and pushes no command.
    void foldAllAndUnfoldAll()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        add(MoveFx);
        undoStackClear();
        fxedit::answerMenu(QStringLiteral("Fold All"));
        QTest::mousePress(header(0), Qt::RightButton);
        QTest::mouseRelease(header(0), Qt::RightButton);
        for (CRackForScene *rack : scene->racks())
            QVERIFY(!rack->isExpanded());
        fxedit::answerMenu(QStringLiteral("Unfold All"));
        QTest::mousePress(header(1), Qt::RightButton);
        QTest::mouseRelease(header(1), Qt::RightButton);
        for (CRackForScene *rack : scene->racks())
            QVERIFY(rack->isExpanded());
        QCOMPARE(undoStack()->count(), 0);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must be set before the application object is built, as that is when Qt picks its platform
    // plugin. It lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QEffectPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_QEffectPanel.moc"

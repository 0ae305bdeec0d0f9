/*
 * Checks what a drag does to controls on the page views of an opened main window: whether it
 * starts, what preview it shows, and what the drop leaves in the page, the selection and the undo
 * stack. Drags come about in two ways: a mouse press and move on a control widget hands its QDrag
 * to an installed runner, or a test builds palette data itself. Both feed hand-made enter, move
 * and drop events to a view, so no real drag loop runs. Runners and message pollers must be set up
 * before the input they answer.
 */
#include "TouchWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "QTouchControlConfigWidget.h"
#include "QTouchControlWidget.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QZentrovaTouchPageWidget.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

// Controls moved, copied and dropped from the palette between the page views
// of the running program's TOUCH page, in edit mode at zoom step 0.
class tst_TouchPageDrop : public MainWindowTestCase
{
    Q_OBJECT

    QStringList m_messages;
    // Parent and connection context of the pollers that answer dialogs; resetting it deletes them,
    // so none outlives its test.
    std::unique_ptr<QObject> m_answers;

    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QTouchTabWidget *tabs() const { return m_rig.window->getTouchWidget()->tabWidget(); }
    QZentrovaTouchPageWidget *view(int page) const { return tabs()->pageWidgetAt(page); }

    // Gives up with false when the window or its pages do not open, so callers wrap it in QVERIFY.
    // Zoom step 0 matters because pressAndMove counts 66 pixels to a cell.
    bool start(int pages)
    {
        if (!openTouchPages(m_rig, pages))
            return false;
        for (int i = 0; i < pages; ++i) {
            tabs()->setPageEditMode(i, true);
            view(i)->setZoomStep(0);
        }
        return true;
    }

    // Puts a control straight into the page, past the undo stack, so the tests can count the steps
    // of the drop alone. The cell is set before the page takes the control, and OnUpdateView then
    // gives it the widget that select and pressAndMove look up. With w and h left at 0 a button
    // comes out as 1 x 1.
    CZentrovaTouchControl *add(int page, int kind, int column, int row, int w = 0, int h = 0)
    {
        auto *control = new CZentrovaTouchControl(kind, project()->touchPageAt(page), QString(), w, h);
        control->setGridPos(QPoint(column, row));
        project()->touchPageAt(page)->addControl(control);
        m_rig.window->OnUpdateView();
        return control;
    }

    // Writes into the list that view(0) hands out by reference, so the selection is replaced in
    // place without any clicks. Controls are looked up on all pages, in the order given; one
    // without a widget is skipped. The views are refreshed afterwards, as changing the list does
    // not tell them.
    void select(const QList<CZentrovaTouchControl *> &controls)
    {
        QList<QTouchControlWidget *> &selection = view(0)->selectedControlWidgets();
        selection.clear();
        for (const CZentrovaTouchControl *control : controls) {
            for (int i = 0; i < project()->touchPageCount(); ++i) {
                if (QTouchControlWidget *widget = view(i)->controlWidgetOf(control))
                    selection << widget;
            }
        }
        for (int i = 0; i < project()->touchPageCount(); ++i)
            view(i)->refreshSelection();
    }

    // The cell rectangles run column by column, so the index is column times rows plus row: with
    // 20 rows, cell (5,16) is entry 116. Swapping the two would still give a valid index for many
    // cells, but the wrong place.
    QPoint cellCentre(QZentrovaTouchPageWidget *target, const QPoint &cell) const
    {
        return target->cellRects().at(cell.x() * TouchGridRows + cell.y()).center();
    }

    static std::unique_ptr<QMimeData> selectionData(const QPoint &press)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("MoveWidget"), QByteArray());
        data->setData(QStringLiteral("DragPressX"), QByteArray::number(press.x()));
        data->setData(QStringLiteral("DragPressY"), QByteArray::number(press.y()));
        return data;
    }

    // A palette drag carries the kind as decimal text, not as a binary number; refusedDrags feeds
    // the same format with bad values.
    static std::unique_ptr<QMimeData> paletteData(const QByteArray &kind)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(QStringLiteral("ControlType"), kind);
        return data;
    }

    // Enter and one move over a cell; whether the view took the drag.
    bool dragOver(QZentrovaTouchPageWidget *target, const QMimeData *data, const QPoint &cell,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction *action = nullptr)
    {
        // Both actions are offered, so the view has to choose between copy and move from the
        // modifiers. When the enter is refused no move follows and the caller's action keeps its
        // old value. The result says that the view takes the drag, not that the place is free:
        // that is isDropAllowed.
        const QPoint at = cellCentre(target, cell);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &move);
        // Read from the move rather than the enter, because the view may change the action at each
        // move.
        if (action)
            *action = move.dropAction();
        return move.isAccepted();
    }

    void drop(QZentrovaTouchPageWidget *target, const QMimeData *data, const QPoint &cell,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent on its own, without an enter or move before it. That lets refusedDrags drop data
        // the view has already turned down and see that the drop is refused as well.
        QDropEvent event(cellCentre(target, cell), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(target, &event);
    }

    // The drag a press and a move on a control's centre start: the runner
    // gets it in place of the windowing system's loop.
    void pressAndMove(const CZentrovaTouchControl *control, const QPoint &cells,
                      std::function<void(QDrag *)> runner)
    {
        // The control must be on the first page, as its widget is looked up in view(0). The runner
        // is called from inside the move event below, so what it captures is filled in by the time
        // this method returns; if the drag does not start, it is never called.
        QTouchControlWidget *widget = view(0)->controlWidgetOf(control);
        // IgnoreAction is returned whatever the runner did: the controls are changed by the drop
        // event that the runner sends itself, not by the drag's result.
        QZentrovaTouchPageWidget::setDragRunner([runner](QDrag *drag) {
            runner(drag);
            return Qt::IgnoreAction;
        });
        const QPoint at = widget->rect().center();
        // One cell of travel is 66 pixels, so (1,0) moves the mouse 66 pixels to the right. The
        // view judges from this travel whether the controls would leave the grid.
        const QPoint to = at + cells * 66;
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
        // Built by hand so that the left button is reported as held, which is what makes the move
        // a drag.
        QMouseEvent move(QEvent::MouseMove, to, widget->mapTo(widget->window(), to), widget->mapToGlobal(to),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
        // The runner usually captures the caller's locals by reference, so it must not stay
        // installed once the caller is done with them.
        QZentrovaTouchPageWidget::setDragRunner(nullptr);
    }

    void answerMessages() { answerTouchMessages(m_answers.get(), &m_messages); }

    static QRect cells(const CTouchControl *control) { return QRect(control->gridPos(), control->gridSize()); }

private slots:
    void init()
    {
        m_messages.clear();
        m_answers = std::make_unique<QObject>();
    }

    void cleanup()
    {
        // The pollers go first, so that none fires into a window that is closing.
        m_answers.reset();
        // moveAndCopy installs its runner directly and leaves it there, with references to locals
        // that are gone by now. It is also removed here when a test fails halfway.
        QZentrovaTouchPageWidget::setDragRunner(nullptr);
        m_rig.close();
    }

    // A move keeps sizes the resize rules would refuse; a drag that would
    // take a control out of the grid does not start.
    void dragStart_data()
    {
        // The travel is in cells. The button in column 0 moved by -1 would stand in column -1; the
        // fader in rows 16 to 19 moved down by one would need row 20, and the last row is 19.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRect>("from");
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("starts");
        QTest::newRow("button 1 x 2") << int(TouchControlButton) << QRect(3, 3, 1, 2) << QPoint(1, 0) << true;
        QTest::newRow("dial 2 x 3") << int(TouchControlDial) << QRect(3, 3, 2, 3) << QPoint(0, 1) << true;
        QTest::newRow("out at the left") << int(TouchControlButton) << QRect(0, 3, 1, 1) << QPoint(-1, 0) << false;
        QTest::newRow("out at the bottom") << int(TouchControlFader) << QRect(3, 16, 1, 4) << QPoint(0, 1) << false;
    }

    void dragStart()
    {
        QFETCH(int, kind);
        QFETCH(QRect, from);
        QFETCH(QPoint, by);
        QFETCH(bool, starts);
        QVERIFY(start(1));
        CZentrovaTouchControl *control = add(0, kind, from.x(), from.y(), from.width(), from.height());
        // Stays empty unless the runner is called, which is how the test tells afterwards whether
        // the drag started.
        QStringList formats;
        QByteArray pressX;
        QByteArray pressY;
        QSize picture;
        pressAndMove(control, by, [&](QDrag *drag) {
            formats = drag->mimeData()->formats();
            pressX = drag->mimeData()->data(QStringLiteral("DragPressX"));
            pressY = drag->mimeData()->data(QStringLiteral("DragPressY"));
            picture = drag->pixmap().size();
            // Over the view, the move is taken; dropped a cell further than
            // the press, it lands by the travel.
            const QPoint target = from.topLeft() + QPoint(from.width() / 2, from.height() / 2) + by;
            // A failed check here returns from the runner only, so the drop is skipped and the
            // checks after the drag still run.
            QVERIFY(dragOver(view(0), drag->mimeData(), target));
            QVERIFY(view(0)->isDropAllowed());
            drop(view(0), drag->mimeData(), target);
        });
        QCOMPARE(!formats.isEmpty(), starts);
        if (!starts) {
            QCOMPARE(cells(control), from);
            return;
        }
        QVERIFY(formats.contains(QStringLiteral("MoveWidget")));
        QCOMPARE(QPoint(pressX.toInt(), pressY.toInt()), from.topLeft() + QPoint(from.width() / 2, from.height() / 2));
        // The picture under the mouse is as large as the control's widget. The lookup is made
        // afresh, after the drop.
        QCOMPARE(picture, view(0)->controlWidgetOf(control)->size());
        QCOMPARE(cells(control), from.translated(by));
        QCOMPARE(undoStack()->count(), 1);
        // The drag must not leave the widget looking pressed, nor the preview standing.
        QVERIFY(!view(0)->controlWidgetOf(control)->isPressed());
        QVERIFY(view(0)->dropRects().isEmpty());
    }

    // The preview's verdict and what the drop makes of it.
    void moveAndCopy_data()
    {
        // The column "after" lists the corners of all controls in page order, so copies come after
        // the two originals.
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("after");
        // A 2 x 1 label at (1,1) and a button at (38,1), both selected, pressed
        // at the label's first cell.
        QTest::newRow("one would leave the grid") << Qt::KeyboardModifiers() << QPoint(3, 1) << false
                                                  << QStringLiteral("1,1 38,1");
        QTest::newRow("moved down") << Qt::KeyboardModifiers() << QPoint(1, 4) << true
                                    << QStringLiteral("1,4 38,4");
        // One column to the left the label covers columns 0 and 1, and column 1 was its own. A
        // move gives up the old cells, so they count as free.
        QTest::newRow("onto its own old place") << Qt::KeyboardModifiers() << QPoint(0, 1) << true
                                                << QStringLiteral("0,1 37,1");
        // The same travel as a copy is refused, because the original stays in column 1.
        QTest::newRow("copied onto its own old place") << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(0, 1)
                                                       << false << QStringLiteral("1,1 38,1");
        QTest::newRow("copied down") << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(1, 4) << true
                                     << QStringLiteral("1,1 38,1 1,4 38,4");
        // Ctrl has to be the only modifier for a copy; together with Shift the drag is a move.
        QTest::newRow("Ctrl with Shift moves") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
                                               << QPoint(1, 4) << true << QStringLiteral("1,4 38,4");
    }

    void moveAndCopy()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QPoint, to);
        QFETCH(bool, allowed);
        QVERIFY(start(1));
        CZentrovaTouchControl *label = add(0, TouchControlLabel, 1, 1, 2, 1);
        CZentrovaTouchControl *button = add(0, TouchControlButton, 38, 1);
        select({label, button});
        answerMessages();
        // The runner must return a drop action, while QVERIFY and QCOMPARE leave with a bare
        // return. Each check therefore sits in a small lambda of its own, and one that fails does
        // not stop the next.
        QZentrovaTouchPageWidget::setDragRunner([&](QDrag *drag) {
            Qt::DropAction action = Qt::IgnoreAction;
            [&] { QVERIFY(dragOver(view(0), drag->mimeData(), to, modifiers, &action)); }();
            [&] { QCOMPARE(view(0)->isDropAllowed(), allowed); }();
            // There is one rectangle for each dragged control, also when the drop is refused and
            // one of them lies outside the grid.
            [&] { QCOMPARE(view(0)->dropRects().size(), 2); }();
            const float pitch = view(0)->cellSize() + view(0)->cellSpacing();
            [&] {
                // The label's rectangle starts one spacing after the cell's pitch line. Its two
                // cells are 2 * pitch wide less one spacing, since the gap between the cells
                // belongs to it and the one after them does not.
                QCOMPARE(view(0)->dropRects().first(),
                         QRect(int(to.x() * pitch + view(0)->cellSpacing()), int(to.y() * pitch + view(0)->cellSpacing()),
                               int(2 * pitch - view(0)->cellSpacing()), int(pitch - view(0)->cellSpacing())));
            }();
            [&] { QCOMPARE(action, modifiers == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction); }();
            drop(view(0), drag->mimeData(), to, modifiers);
            return Qt::IgnoreAction;
        });
        QTouchControlWidget *widget = view(0)->controlWidgetOf(label);
        // Pressed 5 pixels from the left edge, in the first of the label's two cells, so that the
        // target cell is also the label's new corner.
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, widget->height() / 2));
        // 200 pixels are about three rows, from row 1 to row 4, which keeps both controls in the
        // grid so that the drag starts. Where it ends is decided by the runner with the cell from
        // the table.
        const QPoint far(5, widget->height() / 2 + 200);
        QMouseEvent move(QEvent::MouseMove, far, widget->mapTo(widget->window(), far), widget->mapToGlobal(far),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, far);
        QStringList positions;
        for (const CTouchControl *control : project()->touchPageAt(0)->controls())
            positions << QStringLiteral("%1,%2").arg(control->gridPos().x()).arg(control->gridPos().y());
        QTEST(positions.join(QLatin1Char(' ')), "after");
        // A refused drop records no step.
        QCOMPARE(undoStack()->count(), allowed ? 1 : 0);
        if (allowed) {
            QCOMPARE(undoStack()->text(0), modifiers == Qt::ControlModifier ? QStringLiteral("Duplicate Touch Control(s)")
                                                                            : QStringLiteral("Move Touch Control(s)"));
            QVERIFY(m_rig.window->isWindowModified());
        } else {
            // Waits with the event loop running, as the message may be noted only after the drop
            // has returned.
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY(m_messages.first().contains(QStringLiteral("This position or size is invalid.")));
        }
        QVERIFY(view(0)->dropRects().isEmpty());
    }

    // Controls dragged to another page go there in one step.
    void toAnotherPage()
    {
        QVERIFY(start(2));
        CZentrovaTouchControl *a = add(0, TouchControlButton, 1, 1);
        CZentrovaTouchControl *b = add(0, TouchControlDial, 3, 1, 2, 2);
        add(1, TouchControlLabel, 0, 0, 4, 1);
        select({a, b});
        // Control a is pressed, but the drag takes the whole selection, so b comes along two
        // columns to its right.
        pressAndMove(a, QPoint(1, 0), [&](QDrag *drag) {
            [&] { QVERIFY(dragOver(view(0), drag->mimeData(), QPoint(2, 1))); }();
            // Leaving the first view has to clear its preview, or both pages would show one.
            QDragLeaveEvent leave;
            QApplication::sendEvent(view(0), &leave);
            [&] { QVERIFY(view(0)->dropRects().isEmpty()); }();
            // Onto the label of page 2 the place is taken; a row lower it is free.
            [&] { QVERIFY(dragOver(view(1), drag->mimeData(), QPoint(0, 0))); }();
            [&] { QVERIFY(!view(1)->isDropAllowed()); }();
            [&] { QVERIFY(dragOver(view(1), drag->mimeData(), QPoint(0, 1))); }();
            [&] { QVERIFY(view(1)->isDropAllowed()); }();
            drop(view(1), drag->mimeData(), QPoint(0, 1));
        });
        CTouchPage *first = project()->touchPageAt(0);
        CTouchPage *second = project()->touchPageAt(1);
        QCOMPARE(first->controls().size(), 0);
        QCOMPARE(second->controls().size(), 3);
        QCOMPARE(cells(a), QRect(0, 1, 1, 1));
        QCOMPARE(cells(b), QRect(2, 1, 2, 2));
        // The widget belongs to the view of the page the control is on, so it changes views with
        // the control.
        QVERIFY(view(1)->controlWidgetOf(a));
        QVERIFY(!view(0)->controlWidgetOf(a));
        QCOMPARE(undoStack()->count(), 1);
        // One undo has to bring both controls back, to their old page and their old cells.
        undoStack()->undo();
        QCOMPARE(first->controls().size(), 2);
        QCOMPARE(second->controls().size(), 1);
        QCOMPARE(cells(a), QRect(1, 1, 1, 1));
        QCOMPARE(cells(b), QRect(3, 1, 2, 2));
        QVERIFY(view(0)->controlWidgetOf(b));
    }

    // The action follows the keys at every move: Ctrl let go turns a copy
    // into a move.
    void ctrlReleasedDuringCopy()
    {
        QVERIFY(start(1));
        CZentrovaTouchControl *button = add(0, TouchControlButton, 1, 1);
        select({button});
        pressAndMove(button, QPoint(1, 0), [&](QDrag *drag) {
            Qt::DropAction action = Qt::IgnoreAction;
            // A copy onto the button's own cell is refused because the original stays there.
            [&] { QVERIFY(dragOver(view(0), drag->mimeData(), QPoint(1, 1), Qt::ControlModifier, &action)); }();
            [&] { QCOMPARE(action, Qt::CopyAction); }();
            [&] { QVERIFY(!view(0)->isDropAllowed()); }();
            // Sent without a new enter, so that the change of action can come from the move event
            // alone; dragOver would send an enter first.
            QDragMoveEvent move(cellCentre(view(0), QPoint(2, 1)), Qt::CopyAction | Qt::MoveAction, drag->mimeData(),
                                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view(0), &move);
            [&] { QCOMPARE(move.dropAction(), Qt::MoveAction); }();
            [&] { QVERIFY(view(0)->isDropAllowed()); }();
            drop(view(0), drag->mimeData(), QPoint(2, 1));
        });
        // One control at the new cell proves a move; a copy would have left two.
        QCOMPARE(project()->touchPageAt(0)->controls().size(), 1);
        QCOMPARE(cells(button), QRect(2, 1, 1, 1));
    }

    // A window blocked by a message takes the preview away.
    void blockedWindowClearsPreview()
    {
        QVERIFY(start(1));
        std::unique_ptr<QMimeData> data = paletteData("2");
        QVERIFY(dragOver(view(0), data.get(), QPoint(4, 4)));
        QCOMPARE(view(0)->dropRects().size(), 1);
        // The event is sent directly, so no modal window has to be opened to get it.
        QEvent blocked(QEvent::WindowBlocked);
        QApplication::sendEvent(view(0), &blocked);
        QVERIFY(view(0)->dropRects().isEmpty());
        QVERIFY(!view(0)->isDropAllowed());
    }

    // Only this program's page views and the palette's eight kinds are taken.
    void refusedDrags_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        // Kinds 0 and 7 are the ends of the accepted range; 8 and -1 lie just outside it.
        QTest::newRow("Label") << QByteArray("ControlType") << QByteArray("0") << true;
        QTest::newRow("Color Wheel") << QByteArray("ControlType") << QByteArray("7") << true;
        QTest::newRow("kind 8") << QByteArray("ControlType") << QByteArray("8") << false;
        QTest::newRow("kind 9") << QByteArray("ControlType") << QByteArray("9") << false;
        QTest::newRow("kind -1") << QByteArray("ControlType") << QByteArray("-1") << false;
        // QByteArray::toInt gives 0 for text that is no number, and 0 is a valid kind. These two
        // rows make sure such values do not pass as a Label.
        QTest::newRow("no number") << QByteArray("ControlType") << QByteArray("Fader") << false;
        QTest::newRow("empty kind") << QByteArray("ControlType") << QByteArray() << false;
        // The format name is right, but no drag was started by a view here.
        QTest::newRow("selection of another program") << QByteArray("MoveWidget") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("text/plain") << QByteArray("3") << false;
    }

    void refusedDrags()
    {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        QVERIFY(start(1));
        QMimeData data;
        data.setData(QString::fromLatin1(format), value);
        // The press cell is supplied in all rows, so a refusal cannot come from missing press
        // data.
        data.setData(QStringLiteral("DragPressX"), "0");
        data.setData(QStringLiteral("DragPressY"), "0");
        QCOMPARE(dragOver(view(0), &data, QPoint(2, 2)), accepted);
        // Dropped even when the enter was refused: the drop has to check the data for itself.
        drop(view(0), &data, QPoint(2, 2));
        QCOMPARE(project()->touchPageAt(0)->controls().size(), accepted ? 1 : 0);
    }

    // A fader from the palette: four rows must fit under the cell.
    void paletteDrop_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("allowed");
        // From row 16 the fader takes rows 16 to 19; from row 17 it would need row 20.
        QTest::newRow("row 16") << 16 << true;
        QTest::newRow("row 17") << 17 << false;
    }

    void paletteDrop()
    {
        QFETCH(int, row);
        QFETCH(bool, allowed);
        QVERIFY(start(1));
        // A control that is already there makes the count go from 1 to 2 and shows that the new
        // one is added at the end.
        add(0, TouchControlLabel, 0, 0);
        std::unique_ptr<QMimeData> data = paletteData(QByteArray::number(TouchControlFader));
        answerMessages();
        // The drag is taken in both rows; a bad place shows in isDropAllowed only.
        QVERIFY(dragOver(view(0), data.get(), QPoint(5, row)));
        QCOMPARE(view(0)->isDropAllowed(), allowed);
        const float pitch = view(0)->cellSize() + view(0)->cellSpacing();
        // The preview keeps its full four rows even where they run past the grid. value(0) gives
        // an empty rectangle for an empty list, so a missing preview fails the comparison instead
        // of the access.
        QCOMPARE(view(0)->dropRects().value(0).height(), int(4 * pitch - view(0)->cellSpacing()));
        drop(view(0), data.get(), QPoint(5, row));
        QVERIFY(view(0)->dropRects().isEmpty());
        const QList<CTouchControl *> controls = project()->touchPageAt(0)->controls();
        QCOMPARE(controls.size(), allowed ? 2 : 1);
        if (!allowed) {
            QTRY_COMPARE(m_messages.size(), 1);
            QVERIFY(m_messages.first().contains(QStringLiteral("This position or size is invalid.")));
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        CTouchControl *fader = controls.last();
        QCOMPARE(fader->controlType(), int(TouchControlFader));
        QCOMPARE(cells(fader), QRect(5, row, 1, 4));
        // The dropped control becomes the whole selection.
        QCOMPARE(view(0)->selectedControlWidgets().size(), 1);
        QCOMPARE(view(0)->selectedControlWidgets().first()->control(), fader);
        QVERIFY(view(0)->selectedControlWidgets().first()->isSelected());
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Add New Touch Control(s)"));
    }

    // An Image from the palette asks for its picture first, in the
    // "Load Image" dialog 394 wide; cancelled, nothing is made.
    void paletteImageDrop_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("picture chosen") << true;
        QTest::newRow("cancelled") << false;
    }

    void paletteImageDrop()
    {
        QFETCH(bool, accept);
        QVERIFY(start(1));
        int width = -1;
        QStringList texts;
        // Started before the drop, because the drop does not return until the modal dialog is
        // closed; the timer keeps running in the dialog's own event loop.
        auto *poll = new QTimer(m_answers.get());
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, m_answers.get(), [poll, accept, &width, &texts] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            auto *config = dialog && dialog->isVisible() ? dialog->findChild<QTouchControlConfigWidget *>() : nullptr;
            // No dialog yet, or one without the picture settings: the timer tries again in 5 ms.
            if (!config)
                return;
            // Stopped before the dialog is touched, so it cannot be answered twice. Width and
            // title are read while it is still open.
            poll->stop();
            width = dialog->width();
            texts << dialog->windowTitle();
            if (!accept) {
                dialog->reject();
                return;
            }
            // The button with id 5 is the icon that iconPath(5) names below.
            QTest::mouseClick(config->defaultIconGroup()->button(5), Qt::LeftButton);
            dialog->accept();
        });
        poll->start();
        std::unique_ptr<QMimeData> data = paletteData(QByteArray::number(TouchControlImage));
        QVERIFY(dragOver(view(0), data.get(), QPoint(3, 4)));
        QVERIFY(view(0)->isDropAllowed());
        drop(view(0), data.get(), QPoint(3, 4));
        // The width is still -1 if no dialog came up, which fails here.
        QCOMPARE(width, QVexStyle::scaledLength(394));
        // The dialogs show their titles in capitals.
        QCOMPARE(texts, QStringList{QStringLiteral("LOAD IMAGE")});
        const QList<CTouchControl *> controls = project()->touchPageAt(0)->controls();
        QCOMPARE(controls.size(), accept ? 1 : 0);
        QCOMPARE(undoStack()->count(), accept ? 1 : 0);
        if (!accept)
            return;
        CTouchControl *image = controls.first();
        QCOMPARE(image->controlType(), int(TouchControlImage));
        QCOMPARE(image->gridPos(), QPoint(3, 4));
        QCOMPARE(image->iconPath(), QVexStyle::iconPath(5));
        QCOMPARE(undoStack()->text(0), QStringLiteral("Add New Touch Control(s)"));
        QCOMPARE(view(0)->selectedControlWidgets().size(), 1);
        QCOMPARE(view(0)->selectedControlWidgets().first()->control(), image);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform plugin when the application object is made, so this has to come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchPageDrop test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchPageDrop.moc"

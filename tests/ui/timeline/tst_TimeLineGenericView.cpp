/*
 * Checks how QtTimeLineGenericView turns mouse, wheel, gesture, key and context menu events into
 * changes of the visible range, the play position and the duration. A test builds a fresh manager
 * and view, sends synthetic events straight to the view through the free functions at the top,
 * then reads the result back from the manager, the view or its bars. Delivery is synchronous, so
 * an effect can be compared on the next line. Positions are view pixels: in the standard rig the
 * time axis starts at x = 85 and spreads 5500 ms over 1000 px, which makes a pixel 5.5 ms.
 */
#include "ZenTestMain.h"

#include "QtCustomScrollBar.h"
#include "TimeLineViewRig.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QNativeGestureEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {
// The event can live on the stack, since sendEvent() delivers it before returning and takes no
// ownership. A move is caused by no button, so `button` gives way to Qt::NoButton there; `buttons`
// is the set held down meanwhile, which is what tells a drag from a hover.
void sendMouse(QWidget *view, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, pos, view->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

// Brings the pointer to the spot with no button held before pressing, as a real mouse would, so
// the view has seen a hover at `pos` by the time the press arrives.
void press(QWidget *view, const QPoint &pos)
{
    sendMouse(view, QEvent::MouseMove, pos, Qt::NoButton);
    sendMouse(view, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

void drag(QWidget *view, const QPoint &pos)
{
    sendMouse(view, QEvent::MouseMove, pos, Qt::LeftButton);
}

// Qt leaves the button just let go out of the held set, hence Qt::NoButton; sendMouse() still
// names the left button as the cause through its default argument.
void release(QWidget *view, const QPoint &pos)
{
    sendMouse(view, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// Sends an angle delta with an empty pixel delta; 120 is one notch of a common wheel. Inside the
// test class this has to be called as ::wheel, because the test function of the same name hides
// it.
void wheel(QWidget *view, const QPoint &pos, int delta, Qt::KeyboardModifiers modifiers, Qt::ScrollPhase phase)
{
    QWheelEvent e(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers, phase, false);
    QApplication::sendEvent(view, &e);
}

// Visible range in ms. Looking at it apart from the start tells zooming, which changes it, from
// panning, which does not.
int span(const ViewRigManager &manager)
{
    return manager.viewEnd().msecs() - manager.viewStart().msecs();
}
} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named without it, which then runs once per row. QFETCH looks columns up by name and type,
// so a table and its test have to be changed together.
class TestTimeLineGenericView : public QObject
{
    Q_OBJECT

    ViewRigStyle m_style;

private slots:
    // Pins down the geometry that the pixel positions in the other tests rely on.
    void areas()
    {
        ViewRig rig;
        QCOMPARE(rig.view->navBarRect(), QRectF(5, 5, 1075, 10));
        QCOMPARE(rig.view->timeBarRect(), QRectF(85, 20, 1000, 20));
        QCOMPARE(rig.view->rowsRect(), QRectF(0, 40, 1085, 260));
        QCOMPARE(rig.view->barBandRect(), QRectF(5, 5, 1085, 35));
        // The play position is 0, so the 12 px wide handle is centred on the start of the axis and
        // spans x 79 to 91.
        QCOMPARE(rig.view->cursorRect(), QRectF(85 - 6, 20, 12, 17));
        // 5000 ms of a 5500 ms view over 1000 px.
        const double x = 85 + 5000 * 1000.0 / 5500.0;
        // x is 85 + 909.09 = 994.09. This handle is not centred: it hangs to the left of the
        // duration, from 984.09 to 994.09.
        QCOMPARE(rig.view->durationRect(), QRectF(x - 10, 20, 10, 17));
        QCOMPARE(rig.view->navBar()->rect(), rig.view->navBarRect());
        QCOMPARE(rig.view->timeControl()->rect(), rig.view->timeBarRect());
    }

    // Past the end the play position parks one tick before it, and every
    // step of the drag holds the engine lock.
    void cursorDragParksBeforeEnd()
    {
        ViewRig rig;
        QSignalSpy changed(rig.view.get(), &QtTimeLineGenericView::currentTimeChanged);
        const QPoint handle = rig.view->cursorRect().center().toPoint();
        press(rig.view.get(), handle);
        QVERIFY(rig.view->isDraggingCursor());
        drag(rig.view.get(), QPoint(500, 100));
        QVERIFY(!rig.manager.seeks.isEmpty());
        // The handle was taken at its centre, so no grab offset has to be added: the seek must
        // equal the view's own time for the same x.
        QCOMPARE(rig.manager.seeks.last(), rig.view->pointerTime(500).msecs());
        // x = 1010 is 925 px into the axis, about 5087 ms and so past the 5000 ms duration. The
        // seek is held at 5000 - 40 = 4960.
        drag(rig.view.get(), QPoint(1010, 100));
        QCOMPARE(rig.manager.seeks.last(), 4960);
        QCOMPARE(rig.manager.seekHolders.last(), QStringLiteral("QtTimeLineGenericView::mouseMoveCursor "));
        QVERIFY(!changed.isEmpty());
        // The drag steps have already emitted, so the count is taken here; the release has to add
        // exactly one more.
        const int beforeRelease = changed.size();
        release(rig.view.get(), QPoint(1010, 100));
        QCOMPARE(changed.size(), beforeRelease + 1);
        QVERIFY(!rig.view->isDraggingCursor());
        // A null holder shows that the lock was let go again once the drag was over.
        QCOMPARE(QTimerLocker::holder(), nullptr);
    }

    // During the drag the manager's duration follows the pointer live, while applying the result
    // is a step of its own at the release. Both stages take the engine lock under their own name,
    // which is how the test tells them apart.
    void durationDragStopsAt40()
    {
        ViewRig rig;
        const QPoint handle = rig.view->durationRect().center().toPoint();
        press(rig.view.get(), handle);
        QVERIFY(rig.view->isDraggingDuration());
        // x = 90 is 5 px into the axis, about 27 ms, which is less than the floor of one 40 ms
        // tick.
        drag(rig.view.get(), QPoint(90, 100));
        QCOMPARE(rig.manager.duration().msecs(), 40);
        QCOMPARE(rig.manager.durationHolders.last(),
                 QStringLiteral("QtTimeLineGenericView::mouseMoveDurationHandle "));
        release(rig.view.get(), QPoint(90, 100));
        // The base view puts the old duration back and hands the dragged one on.
        QCOMPARE(rig.view->appliedDurations, 1);
        QCOMPARE(rig.manager.duration().msecs(), 5000);
        QCOMPARE(rig.manager.durationHolders.last(),
                 QStringLiteral("QtTimeLineGenericView::mouseReleaseDurationHandle "));
        // The commit may ask a question: the engine runs on meanwhile.
        QCOMPARE(rig.view->applyHolders, QStringList{QString()});
        QVERIFY(!rig.view->isDraggingDuration());
    }

    // Out past the drag distance and back: nothing changed, nothing applied.
    void durationDragOutAndBack()
    {
        ViewRig rig;
        const QPoint handle = rig.view->durationRect().center().toPoint();
        press(rig.view.get(), handle);
        drag(rig.view.get(), handle - QPoint(200, 0));
        // 200 px are 1100 ms, so the live duration falls to about 3900 ms. Without this check the
        // test would also pass if the drag had never begun.
        QVERIFY(rig.manager.duration().msecs() < 4000);
        drag(rig.view.get(), handle);
        release(rig.view.get(), handle);
        QCOMPARE(rig.manager.duration().msecs(), 5000);
        // The duration ends where it started, so the release leaves out the apply step.
        QCOMPARE(rig.view->appliedDurations, 0);
        QVERIFY(!rig.view->isDraggingDuration());
    }

    // Spans start from the full 5500 ms. One notch takes off a fifteenth: 5500 * 14 / 15 = 5133.
    // The floor of 1 % is 55 ms, and zooming out cannot go past the 5500 ms of the whole timeline.
    void wheel_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("expectedSpan");
        QTest::addColumn<int>("scrolls");
        QTest::newRow("ctrl notch zooms a fifteenth") << 120 << int(Qt::ControlModifier) << int(Qt::NoScrollPhase)
                                                      << 5133 << 0;
        QTest::newRow("zoom stops at 1 %") << 12000 << int(Qt::ControlModifier) << int(Qt::NoScrollPhase) << 55
                                           << 0;
        QTest::newRow("zoom out stops at all") << -1200 << int(Qt::ControlModifier) << int(Qt::NoScrollPhase)
                                               << 5500 << 0;
        // Adding Shift turns the Ctrl zoom into a scroll: the span stays whole and the scroll
        // counter goes up by one instead.
        QTest::newRow("ctrl shift scrolls") << 120 << int(Qt::ControlModifier | Qt::ShiftModifier)
                                            << int(Qt::NoScrollPhase) << 5500 << 1;
        QTest::newRow("plain scrolls") << 120 << int(Qt::NoModifier) << int(Qt::NoScrollPhase) << 5500 << 1;
        // Ctrl is held here, so the same delta without the momentum phase would zoom to 5133.
        QTest::newRow("momentum ignored") << 120 << int(Qt::ControlModifier) << int(Qt::ScrollMomentum) << 5500
                                          << 0;
        QTest::newRow("phase end ignored") << 120 << int(Qt::NoModifier) << int(Qt::ScrollEnd) << 5500 << 0;
    }

    // The Qt enums travel through the table as int and are cast back where the event is sent. The
    // pointer sits at x = 585, the middle of the axis.
    void wheel()
    {
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(int, phase);
        QFETCH(int, expectedSpan);
        QFETCH(int, scrolls);
        ViewRig rig;
        ::wheel(rig.view.get(), QPoint(585, 100), delta, Qt::KeyboardModifiers(modifiers), Qt::ScrollPhase(phase));
        QCOMPARE(span(rig.manager), expectedSpan);
        QCOMPARE(rig.view->scrolls, scrolls);
        // However far the zoom goes, the range has to stay between 0 and the timeline's length.
        QVERIFY(rig.manager.viewStart().msecs() >= 0);
        QVERIFY(!(rig.manager.viewEnd() > rig.manager.length()));
    }

    // The zoom keeps the time under the pointer in place.
    void wheelZoomAnchors()
    {
        // xToTime() counts from the start of the axis, so the 85 px in front of it are taken off.
        // The same pixel is asked before and after zooming by five notches.
        ViewRig rig;
        const int before = rig.manager.xToTime(500 - 85, true).msecs();
        ::wheel(rig.view.get(), QPoint(500, 100), 600, Qt::ControlModifier, Qt::NoScrollPhase);
        const int after = rig.manager.xToTime(500 - 85, true).msecs();
        // Up to 10 ms of rounding is accepted, which is less than two pixels at the starting scale
        // of 5.5 ms per pixel.
        QVERIFY2(std::abs(after - before) <= 10, qPrintable(QStringLiteral("%1 %2").arg(before).arg(after)));
    }

    // Qt sends no zoom gestures on X11: a synthetic one stands in for a
    // trackpad pinch.
    void nativeZoomGesture()
    {
        ViewRig rig;
        const QPointF at(585, 100);
        QNativeGestureEvent zoom(Qt::ZoomNativeGesture, nullptr, at, at, rig.view->mapToGlobal(at.toPoint()), 0.1,
                                 0, 0);
        QVERIFY(QApplication::sendEvent(rig.view.get(), &zoom));
        // A gesture value of 0.1 takes 2 % off the span: 5500 - 110 = 5390.
        QCOMPARE(span(rig.manager), 5390);
        // The same value at the same place with another gesture type: an unchanged span shows that
        // the type decides.
        QNativeGestureEvent rotate(Qt::RotateNativeGesture, nullptr, at, at, rig.view->mapToGlobal(at.toPoint()),
                                   0.1, 0, 0);
        QApplication::sendEvent(rig.view.get(), &rotate);
        QCOMPARE(span(rig.manager), 5390);
    }

    // The nearer the pointer is to the edge, the shorter the interval: 16 ms at x = 0 but 1000 ms
    // at x = 59. Direction is -1 to the left and 1 to the right. In the middle the timer has to be
    // idle, so that row's interval and direction are fillers which the test does not compare.
    void autoScrollInterval_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("direction");
        QTest::newRow("left edge") << 0 << true << 16 << -1;
        QTest::newRow("inner border") << 59 << true << 1000 << -1;
        QTest::newRow("right edge") << 1085 << true << 16 << 1;
        QTest::newRow("middle") << 600 << false << 0 << 0;
    }

    void autoScrollInterval()
    {
        QFETCH(int, x);
        QFETCH(bool, active);
        QFETCH(int, interval);
        QFETCH(int, direction);
        // A 20 s timeline with the view starting at 5 s leaves hidden time on both sides, so there
        // is somewhere to scroll to in either direction.
        ViewRig rig(20000);
        rig.manager.setView(5000, 10000);
        rig.view->updateControl(false);
        press(rig.view.get(), rig.view->cursorRect().center().toPoint());
        QVERIFY(rig.view->isDraggingCursor());
        drag(rig.view.get(), QPoint(x, 100));
        // The test runs no event loop between the drag and the release, so the timer can be looked
        // at without firing and moving the view.
        QCOMPARE(rig.view->scrollTimer().isActive(), active);
        if (active) {
            QCOMPARE(rig.view->scrollTimer().interval(), interval);
            QCOMPARE(rig.view->scrollDirection(), direction);
        }
        release(rig.view.get(), QPoint(x, 100));
        // Letting go has to end auto scrolling, or the view would run on with no drag behind it.
        QVERIFY(!rig.view->scrollTimer().isActive());
    }

    void navBarKeepsMinimumSpan()
    {
        ViewRig rig;
        // The bar fills x 5 to 1080 at first, so this takes hold of its right end 5 px inside.
        const QPoint knob(1075, 10);
        press(rig.view.get(), knob);
        QVERIFY(rig.view->navBar()->isDragging());
        drag(rig.view.get(), QPoint(300, 10));
        // The grab offset of 5 px is kept, which puts the end at x = 305, or 300 px into the bar:
        // 300 / 1075 * 5500 = 1535 ms.
        QCOMPARE(rig.manager.viewEnd().msecs(), 1535);
        drag(rig.view.get(), QPoint(95, 10));
        // This step would leave 95 / 1075 * 5500, about 486 ms, which is under the minimum. It is
        // dropped whole instead of being cut to the limit, so the view keeps the last end it
        // accepted.
        QCOMPARE(rig.manager.viewEnd().msecs(), 1535);
        release(rig.view.get(), QPoint(95, 10));
        QVERIFY(!rig.view->navBar()->isDragging());
        // The refresh puts the bar back onto the view's range.
        QCOMPARE(qRound(rig.view->navBar()->endFraction() * 5500), 1535);

        // A double click on the bar shows the whole timeline again; it works without a press event
        // before it.
        sendMouse(rig.view.get(), QEvent::MouseButtonDblClick, QPoint(600, 10), Qt::LeftButton);
        QCOMPARE(rig.manager.viewEnd(), rig.manager.length());
        QCOMPARE(rig.manager.viewStart().msecs(), 0);
    }

    // The hidden pointer is put back onto the grabbed point after every
    // step, so each move event carries only the motion since the last one:
    // 30 px up zooms in around the grabbed time, then sideways pans.
    void barBandZoomAndPan()
    {
        ViewRig rig;
        press(rig.view.get(), QPoint(585, 30));
        QVERIFY(rig.view->isDraggingTimeBar());
        QVERIFY(rig.manager.editTime().msecs() >= 0);
        const int grabbed = rig.manager.editTime().msecs();
        // Taken right after the press as the reference: the range shrinks around this x while the
        // grabbed time stays on it.
        const double grabbedX = rig.manager.timeToX(rig.manager.editTime(), true);
        // The press point moves onto the grabbed (snapped) time.
        const QPoint pinned(85 + int(grabbedX), 30);
        // The same position is sent three times. Measured from the pinned point, each event is
        // another 10 px; a running position would count as 10, 20 and 30.
        for (int i = 0; i < 3; ++i)
            drag(rig.view.get(), pinned - QPoint(0, 10));
        QVERIFY2(span(rig.manager) < 5500 * 0.9, qPrintable(QString::number(span(rig.manager))));
        QCOMPARE(rig.view->dragSamples().size(), 3);
        QCOMPARE(rig.manager.editTime().msecs(), grabbed);
        // int() cuts the fraction off grabbedX when the pinned point is made, so the time may
        // drift by part of a pixel; 2 px leaves room for that.
        QVERIFY(std::abs(rig.manager.timeToX(rig.manager.editTime(), true) - grabbedX) <= 2.0);

        const int zoomed = span(rig.manager);
        const int start = rig.manager.viewStart().msecs();
        for (int i = 0; i < 6; ++i)
            drag(rig.view.get(), pinned - QPoint(10, 0));
        QVERIFY(std::abs(span(rig.manager) - zoomed) <= 2);
        // Pulling the band to the left brings later times into view, so the start grows while the
        // span stays the same.
        QVERIFY(rig.manager.viewStart().msecs() > start);
        release(rig.view.get(), pinned);
        QVERIFY(!rig.view->isDraggingTimeBar());
        QVERIFY(rig.view->dragSamples().isEmpty());
        // -40 ms, one tick before 0, is the edit time's value for no marked time.
        QCOMPARE(rig.manager.editTime().msecs(), -40);
    }

    void barBandZoomFloor()
    {
        ViewRig rig;
        press(rig.view.get(), QPoint(585, 30));
        const QPoint pinned(85 + int(rig.manager.timeToX(rig.manager.editTime(), true)), 30);
        // 40 steps of 40 px are 1600 px of travel, enough to run into the floor. 5500 / 40 gives
        // 137 whole ticks, and 15 / 137 * 5500 = 602 ms.
        for (int i = 0; i < 40; ++i)
            drag(rig.view.get(), pinned - QPoint(0, 40));
        // Fifteen ticks of a 137-tick timeline.
        QCOMPARE(span(rig.manager), 602);
        release(rig.view.get(), QPoint(585, 0));
    }

    void cuesFollowRackMarkers()
    {
        ViewRig rig;
        rig.rack->markers() << STimeLineMarker{QStringLiteral("Intro"), VEXTime::fromMSecs(1000), Qt::red}
                            << STimeLineMarker{QStringLiteral("Drop"), VEXTime::fromMSecs(3000), Qt::green};
        // The markers are written to the rack directly, so the view is refreshed by hand before
        // the control's cues are read.
        rig.view->updateControl(false);
        QtTimeLineTimeControl *control = rig.view->timeControl();
        QCOMPARE(control->cueCount(), 2);
        QCOMPARE(control->cueAtIndex(1).name, QStringLiteral("Drop"));
        // Cue indices follow the order of the marker list: with Intro gone, Drop moves up from
        // index 1 to index 0.
        rig.rack->markers().removeFirst();
        rig.view->updateControl(false);
        QCOMPARE(control->cueCount(), 1);
        QCOMPARE(control->cueAtIndex(0).time.msecs(), 3000);
    }

    // A press on a flag selects it; moving or deleting it changes nothing.
    void cueSelectMoveDelete()
    {
        ViewRig rig;
        rig.rack->markers() << STimeLineMarker{QStringLiteral("Intro"), VEXTime::fromMSecs(1100), Qt::red};
        rig.view->updateControl(false);
        QtTimeLineTimeControl *control = rig.view->timeControl();
        QSignalSpy selected(rig.view.get(), &QtTimeLineGenericView::cueSelected);
        // cueRect() is relative to the control, so the control's corner is added to get a position
        // in the view.
        const QPoint flag = control->cueRect(0).translated(control->rect().topLeft()).center().toPoint();
        press(rig.view.get(), flag);
        QCOMPARE(control->selectedCue(), 0);
        drag(rig.view.get(), flag + QPoint(100, 0));
        // The flag follows the pointer inside the control; 100 px are 550 ms at this scale.
        QVERIFY(control->cueAtIndex(0).time.msecs() > 1100);
        release(rig.view.get(), flag + QPoint(100, 0));
        // Press, drag and release together may report the selection just once.
        QCOMPARE(selected.size(), 1);
        QTest::keyClick(rig.view.get(), Qt::Key_Delete);
        QCOMPARE(rig.rack->markerCount(), 1);

        // A press beside every flag clears the selection; Delete then does nothing.
        press(rig.view.get(), QPoint(900, 30));
        release(rig.view.get(), QPoint(900, 30));
        QCOMPARE(control->selectedCue(), -1);
        // keyPress() is called directly to see its return value: false means the control left the
        // key to others.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QVERIFY(!control->keyPress(&key));
    }

    // Put together by hand so that the manager has no scene. It is declared before the view that
    // points to it and therefore outlives it. There is no duration to mark, so the handle's rect
    // is null, yet a press is still reported and the view still paints.
    void pressWithoutScene()
    {
        ViewRigManager manager;
        ViewRigView view(&manager);
        view.resize(1085, 300);
        view.show();
        QSignalSpy pressed(&view, &QtTimeLineGenericView::viewPressed);
        press(&view, QPoint(500, 100));
        QCOMPARE(pressed.size(), 1);
        QVERIFY(view.durationRect().isNull());
        QVERIFY(!view.grab().isNull());
    }

    // The codes are the manager's numbers for cursors. Those drawn from a pixmap all show up in Qt
    // as Qt::BitmapCursor, so for these rows the test also compares the picture's size and the hot
    // spot.
    void cursorShapes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("shape");
        QTest::newRow("blank") << 1 << int(Qt::BlankCursor);
        QTest::newRow("block left") << 2 << int(Qt::BitmapCursor);
        QTest::newRow("stretch right") << 5 << int(Qt::BitmapCursor);
        QTest::newRow("open hand") << 6 << int(Qt::OpenHandCursor);
        QTest::newRow("closed hand") << 7 << int(Qt::ClosedHandCursor);
        QTest::newRow("resize") << 9 << int(Qt::SizeHorCursor);
        QTest::newRow("zoom and pan") << 10 << int(Qt::BitmapCursor);
        QTest::newRow("forbidden") << 11 << int(Qt::ForbiddenCursor);
        // Unknown codes are remembered but change nothing.
        QTest::newRow("unknown") << 12 << int(Qt::OpenHandCursor);
    }

    void cursorShapes()
    {
        QFETCH(int, code);
        QFETCH(int, shape);
        ViewRig rig;
        // The open hand is set beforehand so that the unknown code has a shape to leave alone.
        rig.view->setCursor(Qt::OpenHandCursor);
        rig.manager.setCursorShape(code);
        rig.view->applyCursorShape();
        QCOMPARE(rig.view->shownCursorShape(), code);
        QCOMPARE(int(rig.view->cursor().shape()), shape);
        if (shape == Qt::BitmapCursor) {
            // Code 10 uses pixmap 16. The others count on from 17, starting at code 2: code 5
            // gives 17 + 5 - 2 = 20.
            const int pixmap = code == 10 ? 16 : 17 + code - 2;
            QCOMPARE(rig.view->cursor().pixmap().size(), rig.manager.pixmap(pixmap).size());
            QCOMPARE(rig.view->cursor().hotSpot(), QPoint(rig.manager.pixmap(pixmap).width() / 2,
                                                          rig.manager.pixmap(pixmap).height() / 2));
        }
        // Code 0 is the plain arrow, which has to come back from whatever shape the row has left.
        rig.manager.setCursorShape(0);
        rig.view->applyCursorShape();
        QCOMPARE(rig.view->cursor().shape(), Qt::ArrowCursor);
    }

    // The rows' menu sees the time under the pointer, cleared afterwards;
    // none opens over the navigation bar, the cursor handle or while the
    // manager is not editable.
    void contextMenu_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("menus");
        QTest::newRow("rows") << QPoint(585, 150) << true << 1;
        QTest::newRow("navigation bar") << QPoint(585, 10) << true << 0;
        // The point lies inside the handle, which spans x 79 to 91 and y 20 to 37 while the play
        // position is 0.
        QTest::newRow("cursor handle") << QPoint(85, 25) << true << 0;
        QTest::newRow("not editable") << QPoint(585, 150) << false << 0;
    }

    void contextMenu()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, editable);
        QFETCH(int, menus);
        ViewRig rig;
        rig.manager.setEditable(editable);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, rig.view->mapToGlobal(at));
        QApplication::sendEvent(rig.view.get(), &menu);
        QCOMPARE(rig.view->rowMenus, menus);
        // Worked out after the event, when a menu has already cleared the edit time again. That is
        // why the rig keeps the value it saw while the menu was open.
        const VEXTime under = rig.view->pointerTime(at.x());
        if (menus)
            QCOMPARE(rig.view->editTimeInMenu, under);
        // Without a menu the time stays marked until the next release.
        QCOMPARE(rig.manager.editTime(), menus ? VEXTime::fromMSecs(-40) : under);
    }

    void frozenAndDevicePixelRatio()
    {
        ViewRig rig;
        rig.view->grab();
        // grab() paints into a picture that the view keeps, so a second grab() with nothing dirty
        // adds no paint. The later steps change one condition at a time and expect exactly one
        // more.
        const int painted = rig.view->paints;
        QVERIFY(painted > 0);
        rig.view->grab();
        QCOMPARE(rig.view->paints, painted);

        rig.view->setFrozen(true);
        // The move makes the view dirty, but while frozen it goes on showing the old picture. The
        // paint it owes comes with the first grab() after thawing.
        sendMouse(rig.view.get(), QEvent::MouseMove, QPoint(500, 100), Qt::NoButton);
        QVERIFY(rig.view->isDirty());
        rig.view->grab();
        QCOMPARE(rig.view->paints, painted);
        rig.view->setFrozen(false);
        rig.view->grab();
        QCOMPARE(rig.view->paints, painted + 1);

        // As if the window had moved to a screen of another ratio.
        rig.view->cachedPicture().setDevicePixelRatio(2.0);
        rig.view->grab();
        QCOMPARE(rig.view->paints, painted + 2);
        QCOMPARE(rig.view->cachedPicture().devicePixelRatio(), qApp->devicePixelRatio());

        // The manager's flag forces a paint by itself, with the view not dirty.
        rig.manager.setNeedsRepaint(true);
        rig.view->grab();
        rig.manager.setNeedsRepaint(false);
        QCOMPARE(rig.view->paints, painted + 3);
        // Painted at once, whatever is dirty.
        QVERIFY(QTest::qWaitForWindowExposed(rig.view.get()));
        // Counted afresh, because being exposed can paint as well.
        const int exposed = rig.view->paints;
        // Neither grab() nor an event loop follows, so the extra paint must have happened inside
        // the call.
        rig.view->onForceRepaint();
        QCOMPARE(rig.view->paints, exposed + 1);
        QVERIFY(!rig.manager.needsRepaint());
    }

    // Narrower than the row headers: no time fits on a pixel, yet the view
    // paints and takes every kind of input.
    void narrowView()
    {
        ViewRig rig;
        // The time axis starts at x = 85, so at 80 px no width is left for it, and conversions
        // between pixels and time have to cope with that.
        rig.view->resize(80, 300);
        QVERIFY(!rig.view->grab().isNull());
        const QList<QPoint> points{{10, 10}, {40, 30}, {70, 100}, {0, 0}, {79, 299}};
        for (const QPoint &p : points) {
            press(rig.view.get(), p);
            // The offset carries some points out of the view, for example (10, 10) to (-20, -10).
            drag(rig.view.get(), p + QPoint(-30, -20));
            release(rig.view.get(), p);
            // A double click takes the place of a second press, so another release follows to end
            // whatever it has begun.
            sendMouse(rig.view.get(), QEvent::MouseButtonDblClick, p, Qt::LeftButton);
            release(rig.view.get(), p);
            ::wheel(rig.view.get(), p, 120, Qt::ControlModifier, Qt::NoScrollPhase);
            QContextMenuEvent menu(QContextMenuEvent::Mouse, p, rig.view->mapToGlobal(p));
            QApplication::sendEvent(rig.view.get(), &menu);
        }
        QVERIFY(!rig.view->grab().isNull());
        QVERIFY(rig.manager.viewStart().msecs() >= 0);
        // After all this input the range must not have collapsed or turned round.
        QVERIFY(rig.manager.viewEnd() > rig.manager.viewStart());
    }

    void timerFollowsPlayPosition()
    {
        ViewRig rig(20000);
        rig.view->show();
        // The view covers the first 5 s, so a play position of 8 s lies beyond its right edge. The
        // update then moves the start of the view onto the play position and keeps the span.
        rig.manager.setView(0, 5000);
        rig.view->updateControl(false);
        rig.scene->play();
        QVERIFY(rig.manager.isPlaying());
        rig.scene->seek(VEXTime::fromMSecs(8000));
        // Called directly, so the test does not depend on the pace of a running timer.
        rig.view->onTimerUpdate();
        QCOMPARE(rig.manager.viewStart().msecs(), rig.manager.currentTime().msecs());
        QCOMPARE(span(rig.manager), 5000);

        // With auto scroll off, the jump to 16 s leaves the view where the first update put it, at
        // 8 s.
        rig.manager.setAutoScroll(false);
        rig.scene->seek(VEXTime::fromMSecs(16000));
        rig.view->onTimerUpdate();
        QCOMPARE(rig.manager.viewStart().msecs(), 8000);
        rig.scene->stop();
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the class.
ZEN_TEST_MAIN(TestTimeLineGenericView)
#include "tst_TimeLineGenericView.moc"

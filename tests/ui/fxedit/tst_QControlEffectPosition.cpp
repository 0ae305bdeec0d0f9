/*
 * Exercises the editor for the points of a movement effect: moving one point or the whole figure,
 * turning and scaling it, adding and removing points within limits, and the dots drawn for beams.
 * Each test starts with a new effect and widget from init(), then showPoints() sets the limits and
 * the list. dragAlong() plays a full mouse gesture, keeping the real cursor and the sent events
 * together. The tests read the resulting lists from valueChanging, sent while a drag moves
 * something, and valueChanged, sent once when the gesture or edit ends.
 */
#include "EditorRig.h"

#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "QControlEffectPosition.h"
#include "QPinnedPointer.h"

#include <QSignalSpy>

// The point editor of a movement effect on a 200 x 200 field over the
// catalogue's circle: a point (x, y) sits at (200 x, 200 - 200 y).
class tst_QControlEffectPosition : public editors::EditorTestCase
{
    Q_OBJECT

    QControlEffectPosition *m_editor = nullptr;
    // Shared by the test and the editor, which receives a raw pointer through circle(), so it is
    // released only after the window is closed.
    QSharedPointer<CEffect> m_effect;

    // y grows upwards in the points and downwards in pixels: (0.25, 0.5) is pixel (50, 100), and
    // (0.5, 0.8) is (100, 40).
    static QPointF at(double x, double y) { return {200 * x, 200 - 200 * y}; }
    QPoint global(const QPointF &local) const { return m_editor->mapToGlobal(local.toPoint()); }
    // An unchecked cast: init() must have created an effect that is a CEffectPosition.
    CEffectPosition *circle() const { return static_cast<CEffectPosition *>(m_effect.get()); }
    static QList<QPointF> emitted(const QSignalSpy &spy)
    {
        // Reads the latest emission, so the spy must have caught at least one; last() has no
        // answer for an empty list.
        return spy.last().at(0).value<QList<QPointF>>();
    }

    // The defaults leave room to add and remove, so only tests about the limits need to pass their
    // own.
    void showPoints(const QList<QPointF> &points, int minimum = 2, int maximum = 255)
    {
        m_editor->setEffect(circle(), minimum, maximum);
        m_editor->setPoints(points);
    }
    // Hovers, presses, moves in steps and releases, all with the cursor
    // where the person put it.
    void dragAlong(const QPointF &from, const QList<QPointF> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The hover comes before the press, as with a real mouse, so that the editor knows what
        // lies under the pointer.
        editors::hoverAt(m_editor, from);
        gesture::press(m_editor, from, modifiers);
        for (const QPointF &p : path) {
            QCursor::setPos(global(p));
            gesture::drag(m_editor, p, modifiers);
        }
        // An empty path makes this a plain press and release on the spot.
        gesture::release(m_editor, path.isEmpty() ? from : path.last(), modifiers);
    }

private slots:
    void initTestCase() { startRig(); }
    void cleanupTestCase() { stopRig(); }
    void init()
    {
        // The effect is made and checked before the editor, because showPoints() passes it on and
        // the figure tests measure its outline.
        m_effect = editors::makeEffect(221);
        QVERIFY(m_effect);
        m_editor = new QControlEffectPosition;
        openWindow(m_editor, QRect(0, 0, 200, 200));
    }
    void cleanup()
    {
        closeWindow();
        m_effect.reset();
    }

    // The number in the tip counts from 1, while list indices count from 0. The second hover is 2
    // pixels above its point (0.01 * 200) and still finds it, and the tip gives the point's own
    // 50%, not the pointer's 51%.
    void toolTip()
    {
        showPoints({QPointF(0.25, 0.5), QPointF(0.75, 0.5)});
        QCOMPARE(editors::toolTipAt(m_editor, at(0.25, 0.5).toPoint()), QStringLiteral("#1\nx : 25.00% y : 50.00%"));
        QCOMPARE(editors::toolTipAt(m_editor, at(0.75, 0.51).toPoint()), QStringLiteral("#2\nx : 75.00% y : 50.00%"));
        QCOMPARE(editors::toolTipAt(m_editor, at(0.5, 0.9).toPoint()), QString());
    }

    void doubleClickInserts_data()
    {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<int>("index");
        // A triangle: (0.2, 0.2), (0.8, 0.2), (0.5, 0.8).
        QTest::newRow("between first and second") << QPointF(0.5, 0.15) << 1;
        QTest::newRow("between second and third") << QPointF(0.7, 0.55) << 2;
        QTest::newRow("between last and first") << QPointF(0.3, 0.55) << 3;
    }
    // The new point goes into the edge nearest the click, with the list treated as a closed loop.
    // At y = 0.55 the edge from (0.8, 0.2) to (0.5, 0.8) passes x = 0.625, so a click at 0.7 lies
    // 15 pixels from it and lands at index 2. The edge from the last point back to the first has
    // no later point to insert before, so index 3 is the end of the list.
    void doubleClickInserts()
    {
        QFETCH(QPointF, click);
        QFETCH(int, index);
        showPoints({QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.5, 0.8)});
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        editors::doubleClick(m_editor, at(click.x(), click.y()));
        QCOMPARE(changed.size(), 1);
        const QList<QPointF> points = emitted(changed);
        QCOMPARE(points.size(), 4);
        QCOMPARE(points.at(index), click);
        // The inserted point becomes the current one.
        QCOMPARE(m_editor->currentIndex(), index);
    }

    // Starting from three points, a double click on a point removes it only above the minimum, and
    // one beside the points adds only below the maximum.
    void doubleClickLimits_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<int>("count");
        const QPointF onPoint(0.8, 0.2);
        const QPointF offPoints(0.5, 0.15);
        QTest::newRow("on a point at the minimum") << 3 << 10 << onPoint << 3;
        QTest::newRow("on a point above the minimum") << 2 << 10 << onPoint << 2;
        QTest::newRow("off the points at the maximum") << 2 << 3 << offPoints << 3;
    }
    void doubleClickLimits()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QPointF, click);
        QFETCH(int, count);
        const QList<QPointF> points{QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.5, 0.8)};
        showPoints(points, minimum, maximum);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        editors::doubleClick(m_editor, at(click.x(), click.y()));
        QCOMPARE(m_editor->points().size(), count);
        // A refused click must leave the list alone and also stay silent, so a signal is expected
        // only where the count changed.
        QCOMPARE(changed.size(), count == points.size() ? 0 : 1);
    }

    // The press lands 3 pixels left of the point, so the drag carries it
    // past the edge while the pointer stays inside.
    void pointStopsAtTheEdge()
    {
        showPoints({QPointF(0.98, 0.5), QPointF(0.5, 0.5)});
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        // The point starts at pixel 196 and the press is at 193. Moving to 199 is a step of 6,
        // which would take the point to 202; it is held at 200, hence x = 1.0.
        dragAlong(at(0.98, 0.5) - QPointF(3, 0), {at(0.98, 0.5) + QPointF(3, 0)});
        QCOMPARE(changing.size(), 1);
        QCOMPARE(emitted(changing).at(0), QPointF(1.0, 0.5));
        QCOMPARE(changed.size(), 1);
    }

    // With Shift held, 60 pixels of pointer travel move the point by 6, and 6 / 200 = 0.03 takes x
    // from 0.5 to 0.53.
    void shiftMovesATenth()
    {
        showPoints({QPointF(0.5, 0.5), QPointF(0.2, 0.2)});
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        const QPointF press = at(0.5, 0.5);
        editors::hoverAt(m_editor, press);
        QCOMPARE(m_editor->hitCode(), int(QControlEffectPosition::HitPoint));
        gesture::press(m_editor, press, Qt::ShiftModifier);
        // A press with Shift already down hides the pointer at once, before any movement.
        QVERIFY(QPinnedPointer::isHidden(m_editor));
        QCursor::setPos(global(press + QPointF(60, 0)));
        gesture::drag(m_editor, press + QPointF(60, 0), Qt::ShiftModifier);
        QCOMPARE(emitted(changing).at(0), QPointF(0.53, 0.5));
        // The cursor is set back to where the point now is, 6 pixels from the press, so the two do
        // not drift apart in a slow drag.
        QCOMPARE(QCursor::pos(), global(press + QPointF(6, 0)));
        QVERIFY(QPinnedPointer::isHidden(m_editor));
        // Released without Shift: the end of the drag must show the pointer again whatever the
        // modifiers are by then.
        gesture::release(m_editor, press + QPointF(6, 0));
        QVERIFY(!QPinnedPointer::isHidden(m_editor));
    }

    // Shift may also go down or up in the middle of a press. Each key event must switch the fine
    // drag and the hidden pointer at once, without waiting for a mouse move.
    void shiftKeyDuringAPress()
    {
        showPoints({QPointF(0.5, 0.5), QPointF(0.2, 0.2)});
        const QPointF press = at(0.5, 0.5);
        editors::hoverAt(m_editor, press);
        gesture::press(m_editor, press);
        QVERIFY(!m_editor->isFineDrag());
        QTest::keyPress(m_editor, Qt::Key_Shift);
        QVERIFY(m_editor->isFineDrag());
        QVERIFY(QPinnedPointer::isHidden(m_editor));
        QTest::keyRelease(m_editor, Qt::Key_Shift);
        QVERIFY(!m_editor->isFineDrag());
        // Back to the hand shape, since the pointer still rests on a pressed point.
        QCOMPARE(m_editor->cursor().shape(), Qt::PointingHandCursor);
        gesture::release(m_editor, press);
    }

    // A click without movement still ends with valueChanged, carrying the unchanged list, but
    // sends no valueChanging. The pressed point becomes current, reported by its index from 0.
    void pressAndReleaseEmitTheList()
    {
        const QList<QPointF> points{QPointF(0.5, 0.5), QPointF(0.2, 0.2)};
        showPoints(points);
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        QSignalSpy current(m_editor, &QControlEffectPosition::currentPointChanged);
        dragAlong(at(0.2, 0.2), {});
        QCOMPARE(changing.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(emitted(changed), points);
        QCOMPARE(current.size(), 1);
        QCOMPARE(current.last().at(0).toInt(), 1);
    }

    // The owner closes its undo step on valueChanged: a drag must end with
    // one wherever it is released.
    void releaseOffTheBoxEndsTheGesture()
    {
        showPoints({QPointF(0.5, 0.5), QPointF(0.45, 0.45)});
        // Beside the field the point stops following the pointer.
        const QPointF outside(260, 100);
        // Inside the widget, near its bottom-left corner, but away from the points and the figure.
        const QPointF away(2, 198);
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        dragAlong(at(0.5, 0.5), {at(0.5, 0.5) + QPointF(10, 0), outside});
        QCOMPARE(m_editor->hitTest(outside), int(QControlEffectPosition::HitNone));
        // This is the result of the first step, 10 pixels or 0.05 to the right. The step to x =
        // 260 comes later and must not have altered it.
        QCOMPARE(emitted(changing).at(0), QPointF(0.55, 0.5));
        QVERIFY(changing.size() >= 1);
        QCOMPARE(changed.size(), 1);
        // The final list is the last one reported during the drag, so a listener that followed the
        // changes sees no jump at the end.
        QCOMPARE(emitted(changed), emitted(changing));

        // A press and release off everything ends nothing.
        QCOMPARE(m_editor->hitTest(away), int(QControlEffectPosition::HitNone));
        dragAlong(away, {});
        // Still 1 from the drag before: a gesture that took hold of nothing sends no valueChanged.
        QCOMPARE(changed.size(), 1);
    }

    void moveWholeFigureFlattensAtTheEdge()
    {
        showPoints({QPointF(0.5, 0.5), QPointF(0.9, 0.5)});
        // The outline is asked for at 200 x 200, the size of the field, so its bounds are in the
        // widget's own pixels.
        const QRectF bounds = circle()->outline(200, 200).boundingRect();
        // Inside the box, away from the path and the points.
        QPointF inside = bounds.center() + QPointF(0, 15);
        editors::hoverAt(m_editor, inside);
        QCOMPARE(m_editor->hitCode(), int(QControlEffectPosition::HitInside));
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        dragAlong(inside, {inside + QPointF(40, 0)});
        // 40 pixels are 0.2. The first point goes from 0.5 to 0.7, while the second would reach
        // 1.1 and stops at 1.0. Each point is limited on its own, so their distance shrinks from
        // 0.4 to 0.3.
        QCOMPARE(emitted(changing), (QList<QPointF>{QPointF(0.7, 0.5), QPointF(1.0, 0.5)}));
    }

    // Four points around the figure's centre, a quarter of the way to its
    // edge: the knob turned to the right of the centre turns them a quarter
    // clockwise; a corner pulled outwards spreads them about the centre.
    void wholeFigure_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::newRow("knob a quarter turn") << true;
        QTest::newRow("bottom-right corner outwards") << false;
    }
    void wholeFigure()
    {
        QFETCH(bool, rotate);
        const QRectF bounds = circle()->outline(200, 200).boundingRect();
        const QPointF c = bounds.center();
        // A quarter of the box's width, which is halfway from its centre to its side. That leaves
        // the points room to spread without reaching the edge of the figure at once.
        const double r = bounds.width() / 4;
        // Turns pixels into the 0 to 1 values that points use, so the figure can be laid out and
        // checked in pixels around its centre.
        const auto unit = [this](const QPointF &p) { return m_editor->normalised(p); };
        // Top, right, bottom, left on screen; the expected list below relies on this order.
        showPoints({unit(c + QPointF(0, -r)), unit(c + QPointF(r, 0)), unit(c + QPointF(0, r)), unit(c + QPointF(-r, 0))});
        QSignalSpy changing(m_editor, &QControlEffectPosition::valueChanging);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        if (rotate) {
            const QPointF knob = m_editor->rotationKnob();
            editors::hoverAt(m_editor, knob);
            QCOMPARE(m_editor->hitCode(), int(QControlEffectPosition::HitRotation));
            // Only the direction from the centre counts, not the distance: the knob ends 60 pixels
            // to the right, yet the points must keep their distance r.
            dragAlong(knob, {knob + QPointF(10, 0), QPointF(c.x() + 60, c.y())});
            const QList<QPointF> turned = emitted(changing);
            // After a quarter turn clockwise each point stands where the next one was: top on
            // right, right on bottom, bottom on left, left on top.
            const QList<QPointF> expected{unit(c + QPointF(r, 0)), unit(c + QPointF(0, r)), unit(c + QPointF(-r, 0)),
                                          unit(c + QPointF(0, -r))};
            for (int i = 0; i < 4; ++i) {
                // 0.006 is 1.2 pixels on this field, which leaves room for pointer positions
                // rounded to whole pixels.
                QVERIFY2(qAbs(turned.at(i).x() - expected.at(i).x()) < 0.006
                             && qAbs(turned.at(i).y() - expected.at(i).y()) < 0.006,
                         qPrintable(QStringLiteral("point %1").arg(i)));
            }
        } else {
            const QPointF corner = m_editor->box().bottomRight();
            editors::hoverAt(m_editor, corner);
            QCOMPARE(m_editor->hitCode(), int(QControlEffectPosition::HitBottomRight));
            dragAlong(corner, {corner + QPointF(20, 20)});
            const QList<QPointF> spread = emitted(changing);
            // The four points lie evenly around the centre, so their mean is the centre, and it
            // must stay put while the corner is pulled.
            const QPointF centre = (spread.at(0) + spread.at(1) + spread.at(2) + spread.at(3)) / 4;
            QVERIFY(qAbs(centre.x() - unit(c).x()) < 0.006 && qAbs(centre.y() - unit(c).y()) < 0.006);
            // r as a share of the field's 200 pixels, the distance each point had from the centre
            // before the pull. Both directions are checked, and each must grow by more than a
            // fifth.
            const double before = r / 200;
            QVERIFY(spread.at(1).x() - centre.x() > before * 1.2);
            QVERIFY(spread.at(0).y() - centre.y() > before * 1.2);
        }
        // One valueChanged for the gesture, even though the knob is dragged in two steps.
        QCOMPARE(changed.size(), 1);
    }

    // The two menus build on each other: removing a point leaves two, which is the minimum given
    // here, so the second menu must have Remove Point disabled. Adding one then makes three,
    // within the maximum of four.
    void contextMenu()
    {
        showPoints({QPointF(0.2, 0.2), QPointF(0.8, 0.2), QPointF(0.5, 0.8)}, 2, 4);
        QSignalSpy changed(m_editor, &QControlEffectPosition::valueChanged);
        QMap<QString, bool> onPoint;
        fxedit::answerMenu(QStringLiteral("Remove Point"), &onPoint);
        editors::contextMenu(m_editor, at(0.8, 0.2));
        QTest::qWait(50);
        QCOMPARE(onPoint.value(QStringLiteral("Add Point")), false);
        QCOMPARE(onPoint.value(QStringLiteral("Remove Point")), true);
        QCOMPARE(emitted(changed), (QList<QPointF>{QPointF(0.2, 0.2), QPointF(0.5, 0.8)}));

        QMap<QString, bool> offPoints;
        fxedit::answerMenu(QStringLiteral("Add Point"), &offPoints);
        editors::contextMenu(m_editor, at(0.9, 0.9));
        QTest::qWait(50);
        QCOMPARE(offPoints.value(QStringLiteral("Add Point")), true);
        QCOMPARE(offPoints.value(QStringLiteral("Remove Point")), false);
        QCOMPARE(changed.size(), 2);
        // Three points means that the editor kept its own shortened list after the removal;
        // nothing in the test hands it back.
        QCOMPARE(emitted(changed).size(), 3);
        QVERIFY(emitted(changed).contains(QPointF(0.9, 0.9)));
    }

    // With phasing 0 the eight beams share one position and give a single dot. Spread by a phasing
    // of 0.1, thirty beams give twenty dots, and without beams there are none.
    void beamDots_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<float>("phasing");
        QTest::addColumn<int>("dots");
        QTest::newRow("phasing 0") << 8 << 0.0f << 1;
        QTest::newRow("30 beams phasing 0.1") << 30 << 0.1f << 20;
        QTest::newRow("no beams") << 0 << 0.1f << 0;
    }
    void beamDots()
    {
        QFETCH(int, beams);
        QFETCH(float, phasing);
        QFETCH(int, dots);
        m_effect->setCount(quint32(beams));
        // Beam count and phasing are set before the points are shown, so the dots read below
        // reflect both.
        m_effect->phasingParameter()->setFloat(phasing);
        QCOMPARE(m_effect->phasing(), phasing);
        showPoints({QPointF(0.2, 0.2), QPointF(0.8, 0.2)});
        const QList<EffectBeamDot> drawn = m_editor->beamDots();
        QCOMPARE(drawn.size(), dots);
        // Only a row of several dots has a fading tail: the first is opaque with radius 4, the
        // last transparent with radius 3. The guard also keeps first() and last() away from the
        // empty list.
        if (dots > 1) {
            QCOMPARE(drawn.first().radius, 4.0);
            QCOMPARE(drawn.first().alpha, 255);
            QCOMPARE(drawn.last().radius, 3.0);
            QCOMPARE(drawn.last().alpha, 0);
        }
        // Renders the editor in each row, the one without beams included.
        QVERIFY(!m_editor->grab().isNull());
    }
};

EDITOR_TEST_MAIN(tst_QControlEffectPosition)
#include "tst_QControlEffectPosition.moc"

/*
 * Drives the curve editor with hovers, presses, drags, double clicks and context menus, then
 * checks the point lists it emits, its tooltips, its cursor handling and its beam markers. The
 * custom-curve tests load their points through showCustom(), which writes them into the effect
 * before the widget reads them. A point's y packs two values, 10 * transition + level, so edits to
 * one must leave the other alone. Results are read from spies on valueChanging and valueChanged. A
 * menu's answer has to be set up before the menu is opened, and the event loop must then run for
 * it to take effect.
 */
#include "EditorRig.h"

#include "CCustomCurveEffect.h"
#include "CEffectParameter.h"
#include "QControlEffectCurve.h"
#include "QPinnedPointer.h"
#include "QVexFloatEdit.h"

#include <QSignalSpy>

// The curve editor at 208 x 108: the plot is 200 x 100 inside a 4-pixel
// inset, so a point (x, level) sits at (4 + 200 x, 104 - 100 level).
class tst_QControlEffectCurve : public editors::EditorTestCase
{
    Q_OBJECT

    QControlEffectCurve *m_curve = nullptr;
    // Owns the effect under test. The widget is handed only the raw pointer, so the effect has to
    // stay alive for as long as the widget may use it.
    QSharedPointer<CEffect> m_effect;

    static QPointF at(double x, double level) { return {4 + 200 * x, 104 - 100 * level}; }
    // Rounds to whole pixels, the only positions QCursor can take, so expected cursor positions go
    // through here too.
    QPoint global(const QPointF &local) const { return m_curve->mapToGlobal(local.toPoint()); }

    // The custom curve with these (x, packed y) points; an effect never
    // given a duration has none.
    void showCustom(const QList<QPointF> &points, bool withDuration = true)
    {
        // The effect from makeEffect() has a duration, which onCurve() needs. The other branch
        // builds one straight from its catalogue entry, and its durationTicks() stays 0.
        if (withDuration) {
            m_effect = editors::makeEffect(QControlEffectCurve::CustomCurveId);
        } else {
            for (const EffectCatalogueEntry &entry : effectCatalogue().entries()) {
                if (entry.effectId == QControlEffectCurve::CustomCurveId)
                    m_effect.reset(new CCustomCurveEffect(entry));
            }
        }
        // The cast is unchecked and relies on both branches giving a CCustomCurveEffect. The
        // points go into the effect's parameter first, then updatePoints() without an argument
        // brings them into the widget; the comparison shows that none was dropped or moved on the
        // way.
        static_cast<CCustomCurveEffect *>(m_effect.get())->pointsParameter()->setPoints(points);
        m_curve->setEffect(static_cast<CEffectCurve *>(m_effect.get()));
        m_curve->updatePoints();
        QCOMPARE(m_curve->points(), points);
    }

    // Points 0.1 apart at half level: nine end at x = 0.85 and ten at 0.95, so both counts used
    // below stay within 0 to 1.
    static QList<QPointF> evenPoints(int count)
    {
        QList<QPointF> points;
        for (int i = 0; i < count; ++i)
            points.append(QPointF(0.05 + 0.1 * i, 0.5));
        return points;
    }

    // Where the drawn curve passes at tick t.
    QPointF onCurve(float t) const
    {
        // Divides by the duration, so it cannot serve an effect of zero ticks. Unlike at(), the
        // result carries no inset: halfway through at level 0.5 it is (100, 50), while at(0.5,
        // 0.5) is (104, 54).
        const double level = m_effect->valueAtTime(t).level;
        return {double(t) / m_effect->durationTicks() * 200, (1.0 - level) * 100};
    }

private slots:
    void initTestCase() { startRig(); }
    void cleanupTestCase() { stopRig(); }
    // QtTest calls init() and cleanup() around each data row as well as each plain test, so no row
    // sees points or a hover left by the one before.
    void init()
    {
        m_curve = new QControlEffectCurve;
        openWindow(m_curve, QRect(0, 0, 208, 108));
    }
    void cleanup()
    {
        // The window closes before the effect is released, because the widget was given a raw
        // pointer to it.
        closeWindow();
        m_effect.reset();
    }

    // The full and zero rows are the edges of the packing: a level of 1.0 still belongs to its own
    // transition, so 21.0 is transition 2 at full level and 20.0 is the same transition at zero.
    void packing_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("transition");
        QTest::addColumn<double>("level");
        QTest::newRow("linear quarter") << 0.25 << 0 << 0.25;
        QTest::newRow("linear full") << 1.0 << 0 << 1.0;
        QTest::newRow("linear zero") << 0.0 << 0 << 0.0;
        QTest::newRow("ease-out full") << 21.0 << 2 << 1.0;
        QTest::newRow("ease-out zero") << 20.0 << 2 << 0.0;
        QTest::newRow("ease-out-in half") << 40.5 << 4 << 0.5;
    }
    // Runs each row both ways: 40.5 must split into transition 4 and level 0.5, and packing those
    // two must give 40.5 again.
    void packing()
    {
        QFETCH(double, y);
        QFETCH(int, transition);
        QFETCH(double, level);
        QCOMPARE(QControlEffectCurve::transitionOf(y), transition);
        QCOMPARE(QControlEffectCurve::levelOf(y), level);
        QCOMPARE(QControlEffectCurve::packed(transition, level), y);
    }

    // For an effect other than the custom curve the widget takes no points, even when
    // updatePoints() is handed one, and each gesture aimed at the drawn curve must pass without a
    // signal or a menu.
    void otherCurvesOnlyDraw()
    {
        m_effect = editors::makeEffect(7);
        m_curve->setEffect(static_cast<CEffectCurve *>(m_effect.get()));
        m_curve->updatePoints({QPointF(0.5, 0.5)});
        QVERIFY(m_curve->points().isEmpty());
        QSignalSpy changing(m_curve, &QControlEffectCurve::valueChanging);
        QSignalSpy changed(m_curve, &QControlEffectCurve::valueChanged);
        bool menuSeen = false;
        // The flag is raised only if a menu opens, so it has to be armed before the right click
        // further down.
        fxedit::answerMenu(QString(), nullptr, &menuSeen);
        const QPointF p = onCurve(10);
        editors::hoverAt(m_curve, p);
        gesture::press(m_curve, p);
        gesture::drag(m_curve, p + QPointF(10, 10));
        gesture::release(m_curve, p + QPointF(10, 10));
        editors::doubleClick(m_curve, p);
        editors::contextMenu(m_curve, p);
        QTest::qWait(50);
        QVERIFY(!menuSeen);
        QVERIFY(m_curve->points().isEmpty());
        // Neither count can be negative, so a sum of 0 means both signals stayed silent.
        QCOMPARE(changing.size() + changed.size(), 0);
        // grab() renders the widget, so the drawing code runs here as well.
        QVERIFY(!m_curve->grab().isNull());
    }

    void addingStopsAtTen_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("nine take one more") << 9;
        QTest::newRow("ten refuse") << 10;
    }
    // Tries both ways of adding a point, the double click and then the menu, once below the limit
    // of ten and once at it.
    void addingStopsAtTen()
    {
        QFETCH(int, count);
        showCustom(evenPoints(count));
        QSignalSpy changed(m_curve, &QControlEffectCurve::valueChanged);

        // Between the points, below the curve.
        editors::doubleClick(m_curve, at(0.1, 0.2));
        if (count < QControlEffectCurve::MaximumPoints) {
            QCOMPARE(changed.size(), 1);
            const QList<QPointF> points = changed.last().at(0).value<QList<QPointF>>();
            QCOMPARE(points.size(), count + 1);
            // The new x is the clicked pixel over the plot width, with the inset left in: at(0.1,
            // 0.2) is pixel 24, and 24 / 200 = 0.12. That falls between the points at 0.05 and
            // 0.15, hence index 1.
            QCOMPARE(points.at(1).x(), 0.1 + 4.0 / 200);
            QCOMPARE(QControlEffectCurve::transitionOf(points.at(1).y()), 0);
            QCOMPARE(m_curve->currentPoint(), 1);
            m_curve->updatePoints();
        }
        changed.clear();

        // Read afresh after the double click and updatePoints(), since the size at this moment
        // decides which outcome the menu must have.
        const int before = m_curve->points().size();
        // 0.52 of the duration is pixel 104, midway between the points drawn at 94 and 114, so the
        // pointer is on the curve but not on a point.
        const QPointF p = onCurve(m_effect->durationTicks() * 0.52f);
        editors::hoverAt(m_curve, p);
        QVERIFY(m_curve->hoverTick() >= 0);
        fxedit::answerMenu(QStringLiteral("Add Value"));
        editors::contextMenu(m_curve, p);
        QTest::qWait(50);
        if (before < QControlEffectCurve::MaximumPoints) {
            QCOMPARE(changed.size(), 1);
            QCOMPARE(changed.last().at(0).value<QList<QPointF>>().size(), before + 1);
        } else {
            // At the limit the menu must neither signal nor lengthen the list.
            QCOMPARE(changed.size(), 0);
            QCOMPARE(m_curve->points().size(), QControlEffectCurve::MaximumPoints);
        }
    }

    // On the curve as drawn: the new point changes nothing of its shape.
    void addValueLiesOnTheCurve()
    {
        showCustom({QPointF(0.0, 0.2), QPointF(1.0, 0.8)});
        const float tick = m_effect->durationTicks() * 0.5f;
        // The expected level comes from the effect itself before the point is added, so the test
        // does not depend on how the effect interpolates between 0.2 and 0.8.
        const double level = m_effect->valueAtTime(tick).level;
        editors::hoverAt(m_curve, onCurve(tick));
        QSignalSpy changed(m_curve, &QControlEffectCurve::valueChanged);
        fxedit::answerMenu(QStringLiteral("Add Value"));
        editors::contextMenu(m_curve, onCurve(tick));
        QTest::qWait(50);
        QCOMPARE(changed.size(), 1);
        const QList<QPointF> points = changed.last().at(0).value<QList<QPointF>>();
        QCOMPARE(points.size(), 3);
        // y is the bare level, which also means that the new point has transition 0.
        QCOMPARE(points.at(1), QPointF(0.5, level));
    }

    // Two points are the least a curve keeps: with two, the double click does nothing and Delete
    // is disabled; with three, the double click removes the point.
    void deletionAndTransitions()
    {
        showCustom({QPointF(0.2, 0.5), QPointF(0.8, 20.5)});
        QSignalSpy changed(m_curve, &QControlEffectCurve::valueChanged);
        editors::doubleClick(m_curve, at(0.2, 0.5));
        QCOMPARE(changed.size(), 0);

        QMap<QString, bool> first;
        fxedit::answerMenu(QString(), &first);
        editors::contextMenu(m_curve, at(0.2, 0.5));
        QTest::qWait(50);
        // The fallback is the opposite of the expected state, so an entry absent from the menu
        // fails the check instead of passing as disabled.
        QCOMPARE(first.value(QStringLiteral("Delete"), true), false);
        QCOMPARE(first.value(QStringLiteral("Edit")), true);
        QCOMPARE(first.value(QStringLiteral("Add Value"), true), false);
        QVERIFY(!first.contains(QStringLiteral("Transition:")));

        QMap<QString, bool> second;
        // Closed unpicked: the separator's text is empty too.
        fxedit::answerMenu(QStringLiteral("(none)"), &second);
        // The second point is packed as 20.5 yet drawn at level 0.5, as the transition plays no
        // part in its position. Its menu has the transition entry that the first point's lacks.
        editors::contextMenu(m_curve, at(0.8, 0.5));
        QTest::qWait(50);
        QVERIFY(second.contains(QStringLiteral("Transition:")));
        QCOMPARE(changed.size(), 0);

        // With a third point the double click deletes.
        m_curve->setEffect(static_cast<CEffectCurve *>(m_effect.get()));
        showCustom({QPointF(0.2, 0.5), QPointF(0.5, 0.5), QPointF(0.8, 20.5)});
        editors::doubleClick(m_curve, at(0.5, 0.5));
        // The spy has been counting since the start of the test, so a size of 1 also shows that
        // loading new points emits nothing.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().at(0).value<QList<QPointF>>(), (QList<QPointF>{QPointF(0.2, 0.5), QPointF(0.8, 20.5)}));
        // Deleting the point leaves none current.
        QCOMPARE(m_curve->currentPoint(), -1);
    }

    // Each setter changes its own half of y. Transition 3 at level 1.0 packs to 3 * 10 + 1.0 =
    // 31.0; moving the point to level 0.25 keeps the 3 and gives 30.25.
    void transitionKeepsLevel()
    {
        showCustom({QPointF(0.2, 0.5), QPointF(0.8, 1.0)});
        m_curve->setPointTransition(1, 3);
        QCOMPARE(m_curve->points().at(1), QPointF(0.8, 31.0));
        m_curve->setPointPosition(1, QPointF(0.7, 0.25));
        QCOMPARE(m_curve->points().at(1), QPointF(0.7, 30.25));
    }

    // The middle point dragged 200 pixels right (100 at the coarse factor)
    // and 20 down: past its right neighbour, so only the level follows.
    void dragKeepsOrder()
    {
        showCustom({QPointF(0.2, 0.5), QPointF(0.5, 0.5), QPointF(0.8, 0.5)});
        QSignalSpy changing(m_curve, &QControlEffectCurve::valueChanging);
        QSignalSpy changed(m_curve, &QControlEffectCurve::valueChanged);
        const QPointF press = at(0.5, 0.5);
        editors::hoverAt(m_curve, press);
        gesture::press(m_curve, press);
        // The cursor is moved before the drag event is sent, so the two agree on where the pointer
        // is.
        QCursor::setPos(global(press + QPointF(200, 20)));
        gesture::drag(m_curve, press + QPointF(200, 20));
        QVERIFY(QPinnedPointer::isHidden(m_curve));
        // The cursor is put back on the press position after the step, so the next step is again
        // measured from there.
        QCOMPARE(QCursor::pos(), global(press));
        QCOMPARE(changing.size(), 1);
        // 20 pixels down count as 10, which is 0.1 of the 100-pixel plot height: 0.5 becomes 0.4.
        // Along x the point would reach 1.0, beyond the neighbour at 0.8, so it stays at 0.5.
        QCOMPARE(changing.last().at(0).value<QList<QPointF>>().at(1), QPointF(0.5, 0.4));
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("40%"));

        // Within its neighbours the x follows too.
        QCursor::setPos(global(press + QPointF(-20, 0)));
        gesture::drag(m_curve, press + QPointF(-20, 0));
        // 20 pixels left count as 10, or 0.05 of the width. The level remains 0.4, so the steps
        // add up instead of starting again from the pressed point.
        QCOMPARE(changing.last().at(0).value<QList<QPointF>>().at(1), QPointF(0.45, 0.4));

        gesture::release(m_curve, press);
        QCOMPARE(changed.size(), 1);
        // On release the cursor appears on the point's new place, not where the release event was
        // sent.
        QCOMPARE(QCursor::pos(), global(at(0.45, 0.4)));
        QVERIFY(!QPinnedPointer::isHidden(m_curve));
        QVERIFY(!m_curve->isDragging());
    }

    void fineDrag_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("tip");
        QTest::newRow("coarse") << int(Qt::NoModifier) << 0.4 << "40%";
        QTest::newRow("shift") << int(Qt::ShiftModifier) << 0.498 << "49.80%";
        // Fine only with Shift alone.
        QTest::newRow("shift and ctrl") << int(Qt::ShiftModifier | Qt::ControlModifier) << 0.4 << "40%";
    }
    // The same 20 pixels down move the level by 0.1 in a coarse drag (half speed) and by 0.002 in
    // a fine one: 0.2 of a pixel over 100, a hundredth of the pointer's way.
    void fineDrag()
    {
        QFETCH(int, modifiers);
        QFETCH(double, level);
        QFETCH(QString, tip);
        showCustom({QPointF(0.2, 0.5), QPointF(0.8, 0.5)});
        QSignalSpy changing(m_curve, &QControlEffectCurve::valueChanging);
        const QPointF press = at(0.8, 0.5);
        gesture::press(m_curve, press);
        QCursor::setPos(global(press + QPointF(0, 20)));
        gesture::drag(m_curve, press + QPointF(0, 20), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(changing.size(), 1);
        QCOMPARE(changing.last().at(0).value<QList<QPointF>>().at(1).y(), level);
        QCOMPARE(QTooltipLabel::instance()->text(), tip);
        gesture::release(m_curve, press);
    }

    void toolTips_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("tip");
        QTest::newRow("whole percent") << 0.25 << "25%";
        QTest::newRow("hundredths") << 0.255 << "25.50%";
    }
    // A level that is a whole percent is shown without decimals, others with two. Away from the
    // points there is no tip.
    void toolTips()
    {
        QFETCH(double, level);
        QFETCH(QString, tip);
        showCustom({QPointF(0.2, level), QPointF(0.8, 0.9)});
        QCOMPARE(editors::toolTipAt(m_curve, at(0.2, level).toPoint()), tip);
        QCOMPARE(editors::toolTipAt(m_curve, at(0.5, 0.1).toPoint()), QString());
    }

    void typedLevel()
    {
        showCustom({QPointF(0.2, 0.5), QPointF(0.8, 20.5)});
        QSignalSpy changing(m_curve, &QControlEffectCurve::valueChanging);
        fxedit::answerMenu(QStringLiteral("Edit"));
        editors::contextMenu(m_curve, at(0.8, 0.5));
        // The menu is answered from the event loop: the hover's read-only
        // field turns editable when it has run, which a loaded machine can
        // hold back.
        QVexFloatEdit *field = nullptr;
        QTRY_VERIFY((field = m_window->window()->findChild<QVexFloatEdit *>(QStringLiteral("TooltipInlineEdit")))
                    && !field->isReadOnly());
        // The text starts out selected, so the typed digits replace it rather than adding to it.
        QCOMPARE(field->selectedText(), field->text());
        QTest::keyClicks(field, QStringLiteral("75"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(changing.size(), 1);
        // The field takes percent: 75 becomes level 0.75, and the point's transition 2 is kept,
        // giving 20.75.
        QCOMPARE(changing.last().at(0).value<QList<QPointF>>().at(1), QPointF(0.8, 20.75));
        QTRY_VERIFY(!m_window->window()->findChild<QVexFloatEdit *>(QStringLiteral("TooltipInlineEdit")));
    }

    void beamMarkers()
    {
        showCustom({QPointF(0.0, 0.0), QPointF(1.0, 1.0)});
        m_effect->setCount(30);
        // Thirty beams yield twenty markers, running from radius 4 at the first to fully
        // transparent at the last.
        QCOMPARE(m_curve->beamMarkers().size(), 20);
        QCOMPARE(m_curve->beamMarkers().first().radius, 4.0);
        QCOMPARE(m_curve->beamMarkers().last().alpha, 0);
    }

    // A curve of no length has no tick under the pointer, no beams on it and
    // nothing to add.
    void zeroTicks()
    {
        showCustom({QPointF(0.2, 0.5), QPointF(0.8, 0.5)}, false);
        // Beams are present on purpose: the empty marker list below must come from the missing
        // length, not from a count of zero.
        m_effect->setCount(4);
        QCOMPARE(m_effect->durationTicks(), 0);
        // Aimed with at(), as onCurve() would divide by the zero duration.
        editors::hoverAt(m_curve, at(0.5, 0.5));
        QCOMPARE(m_curve->hoverTick(), -1.0f);
        QVERIFY(m_curve->beamMarkers().isEmpty());
        bool menuSeen = false;
        fxedit::answerMenu(QString(), nullptr, &menuSeen);
        editors::contextMenu(m_curve, at(0.5, 0.5));
        QTest::qWait(50);
        QVERIFY(!menuSeen);
        QVERIFY(!m_curve->grab().isNull());
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so moc's output is included at the end, after
// the full definition.
EDITOR_TEST_MAIN(tst_QControlEffectCurve)
#include "tst_QControlEffectCurve.moc"

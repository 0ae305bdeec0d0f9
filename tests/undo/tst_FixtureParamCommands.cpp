/*
 * Checks that undoable edits of fixtures, mapping areas and channels take effect when pushed and
 * are taken back by undo, and that the steps of one drag fold into a single stack entry. A test
 * gives its objects known start values, hands a command the targets with the new values in
 * matching order, and pushes it on the shared undo stack, which applies it at once. The objects
 * are then compared again after undo and, for drags, redo. The commands work on the objects
 * through pointers, so tests with local targets clear the stack before those targets go out of
 * scope.
 */
#include "UndoTestRig.h"

#include "CChannel.h"
#include "CMappingItem.h"
#include "FixtureParamCommands.h"
#include "CDmxFixture.h"
#include "CShowLive.h"

#include <QWidget>

class tst_FixtureParamCommands : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function and every data row, but cleanupTestCase only
    // once, after the last one. Cases are therefore opened repeatedly and closed once.
    void init() { m_rig.startCase(); }
    void cleanupTestCase() { m_rig.endCase(); }

    void positionsAnglesAndControlPoints();
    void mappingAreas();
    void movedBeamsFollowTheMappingAreas();
    void parameterRecords();
    void nameOnlyKeepsBeamGeometry();
    void channelFlags_data();
    void channelFlags();
    void dimmerRangeDrag();
    void panTiltRangeDrag();
    void rangesOfOtherFixturesDoNotMerge();

private:
    UndoTestRig m_rig;
};

void tst_FixtureParamCommands::positionsAnglesAndControlPoints()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::TwoBeam, 1);
    CDmxFixture *b = m_rig.patch(UndoTestRig::Dimmer, 20);
    CDmxFixture *strip = m_rig.patch(UndoTestRig::Dimmer, 30);
    a->setPosition(QPoint(10, 20));
    // The fractions and signs tell cutting from rounding: 45.7 must come back as 45, not 46, and
    // -30.9 as -30, where rounding or flooring would give -31.
    a->setAngle(45.7f);
    b->setPosition(QPoint(-5, 0));
    b->setAngle(-30.9f);
    strip->setPosition(QPoint(300, 300));
    const QVector<QPointF> oldPoints{QPointF(0, 0), QPointF(10.5, 0)};
    // One point more than before, so undo has to restore the number of points as well as their
    // places.
    const QVector<QPointF> newPoints{QPointF(5, 5), QPointF(15.5, 5), QPointF(20, 9)};
    strip->setControlPoints(oldPoints);
    // Taken while the angle is still 45.7, for the comparison at the end.
    const QRect turnedRect = a->beamAt(1)->rect();

    CountingView view;
    auto *command = new ChangeFixture2DPosCommand({a, b, strip}, {QPoint(110, 120), QPoint(7, 8), QPoint(320, 320)},
                                                  {90, 0, 0}, nullptr, &view);
    // Has to come before the push, because pushing already carries the command out.
    command->addControlPoints(strip, newPoints);
    QCOMPARE(command->text(), QStringLiteral("Change Fixture(s) position"));
    pushUndoCommand(command);
    QCOMPARE(a->position(), QPoint(110, 120));
    QCOMPARE(a->angle(), 90.0f);
    QCOMPARE(b->position(), QPoint(7, 8));
    QCOMPARE(b->angle(), 0.0f);
    QCOMPARE(strip->controlPoints(), newPoints);
    // Three fixtures moved, but the view is told once per run of the command, not once per
    // fixture. The undo below brings the count to 2.
    QCOMPARE(view.fixtureMoves, 1);

    undoStack()->undo();
    QCOMPARE(a->position(), QPoint(10, 20));
    // Whole degrees, cut toward zero.
    QCOMPARE(a->angle(), 45.0f);
    QCOMPARE(b->position(), QPoint(-5, 0));
    QCOMPARE(b->angle(), -30.0f);
    QCOMPARE(strip->position(), QPoint(300, 300));
    QCOMPARE(strip->controlPoints(), oldPoints);
    QCOMPARE(view.fixtureMoves, 2);
    // The beams followed the angle back.
    a->setAngle(45.7f);
    // Undo left the angle at 45, so 45.7 was set again to make the rectangles comparable. They
    // match only if nothing of the 90 degree turn or the moved position is left in the beam.
    QCOMPARE(a->beamAt(1)->rect(), turnedRect);
    QCOMPARE(view.updates, 0);
    QCOMPARE(view.mappingMoves, 0);
}

void tst_FixtureParamCommands::mappingAreas()
{
    CMappingItem first;
    CMappingItem second;
    // An area that was never sized has Qt's invalid size. Undo must give exactly this back to the
    // second area, not an empty 0 by 0 size.
    QCOMPARE(first.size(), QSize(-1, -1));
    first.setPos(QPoint(3, 4));
    first.setSize(QSize(100, 50));
    first.setAngle(12.5f);

    CountingView view;
    auto *command = new ChangeMapping2DPosCommand({&first, &second}, {QPoint(30, 40), QPoint(1, 2)},
                                                  {QSize(200, 80), QSize(10, 10)}, {-7.25f, 90.0f}, nullptr, &view);
    QCOMPARE(command->text(), QStringLiteral("Change Mapping(s) position"));
    pushUndoCommand(command);
    QCOMPARE(first.pos(), QPoint(30, 40));
    QCOMPARE(first.size(), QSize(200, 80));
    QCOMPARE(first.angle(), -7.25f);
    QCOMPARE(second.pos(), QPoint(1, 2));
    QCOMPARE(second.size(), QSize(10, 10));
    QCOMPARE(second.angle(), 90.0f);

    undoStack()->undo();
    // Areas keep fractional angles.
    QCOMPARE(first.pos(), QPoint(3, 4));
    QCOMPARE(first.size(), QSize(100, 50));
    QCOMPARE(first.angle(), 12.5f);
    QCOMPARE(second.pos(), QPoint(0, 0));
    QCOMPARE(second.size(), QSize(-1, -1));
    QCOMPARE(second.angle(), 0.0f);
    QCOMPARE(view.mappingMoves, 2);
    QCOMPARE(view.updates, 0);
    // The command points at the two local areas, so it is dropped while they still exist.
    undoStack()->clear();
}

// A fixture moved into a pixel-mapping area, and back out by undo, joins
// and leaves the area's beams at once.
void tst_FixtureParamCommands::movedBeamsFollowTheMappingAreas()
{
    // This test works with a show of its own, so the rig's case is closed first and opened again
    // at the end. Only the fixture profile still comes from the rig.
    m_rig.endCase();
    // The areas belong to their racks, not to the show.
    QPainterPath square;
    square.addRect(0, 0, 1, 1);
    CMappingItem mapping(square, CMappingItem::Rectangle);
    CMappingItem *area = &mapping;
    // Declared after the area and so destroyed before it: the show never outlives an area it has
    // been given.
    CShowLive show;
    auto *lamp = new CDmxFixture(m_rig.profile(UndoTestRig::Dimmer));
    lamp->setAddress(CDmxAddr(1, 1));
    show.AddFixture(lamp);
    // Far outside the area, which covers 200 by 200 from the origin, so the area starts without
    // beams. The command later moves the lamp to (50, 50), well inside.
    lamp->setPosition(QPoint(1000, 1000));
    area->setPos(QPoint(0, 0));
    area->setSize(QSize(200, 200));
    show.appendMappingItem(area);
    // The only update asked for by hand. From here on the area's beam list can change only through
    // what the command does itself.
    show.UpdateMappingArea(area);
    QVERIFY(area->beams().isEmpty());

    pushUndoCommand(new ChangeFixture2DPosCommand({lamp}, {QPoint(50, 50)}, {0}));
    QCOMPARE(area->beams(), QList<CFixtureBeam *>{lamp->beamAt(0)});
    undoStack()->undo();
    QVERIFY(area->beams().isEmpty());
    // The command refers to the lamp of the local show, so it must go before the show does.
    undoStack()->clear();
    m_rig.startCase();
}

void tst_FixtureParamCommands::parameterRecords()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::TwoBeam, 1);
    CDmxFixture *b = m_rig.patch(UndoTestRig::Dimmer, 20);
    a->setName(QStringLiteral("Head"));
    const SFixtureProperties oldA = a->properties();
    const SFixtureProperties oldB = b->properties();
    const QPoint oldOffset = a->beamAt(1)->offset();

    // Starting from the current record keeps every field that is not assigned below at its present
    // value.
    SFixtureProperties newA = oldA;
    newA.name = QStringLiteral("Spot");
    newA.invertPan = true;
    newA.swapPanTilt = true;
    newA.position = QPoint(40, 41);
    newA.size = 60;
    newA.angle = 30.5f;
    SFixtureProperties newB = oldB;
    newB.invertTilt = true;
    newB.flag = 3;

    CountingView view;
    // A list of the derived fixture class makes the same command.
    auto *command = new ChangeFixtureParamCommand(QList<CDmxFixture *>{a, b}, {newA, newB}, nullptr, &view);
    QCOMPARE(command->text(), QStringLiteral("Change Fixture(s) params"));
    pushUndoCommand(command);
    QCOMPARE(a->name(), QStringLiteral("Spot"));
    QVERIFY(a->invertPan());
    QVERIFY(a->swapPanTilt());
    QCOMPARE(a->position(), QPoint(40, 41));
    QCOMPARE(a->size(), 60);
    // The record carries the angle as a float, so the half degree survives, unlike in the position
    // command, which takes whole degrees.
    QCOMPARE(a->angle(), 30.5f);
    // The profile puts beam 1 at half the size across and an eighth of it
    // down (50 and 12.5 of 100): 30 and 7 at size 60, against 15 and 3 at 30.
    QCOMPARE(a->beamAt(1)->offset(), QPoint(30, 7));
    // Fractions are cut, not rounded: an eighth of 60 is 7.5 and gives 7, an eighth of 30 is 3.75
    // and gives 3.
    QCOMPARE(oldOffset, QPoint(15, 3));
    QVERIFY(b->invertTilt());
    QCOMPARE(int(b->flag()), 3);
    QCOMPARE(view.updates, 1);

    undoStack()->undo();
    QCOMPARE(a->name(), QStringLiteral("Head"));
    QVERIFY(!a->invertPan());
    QVERIFY(!a->swapPanTilt());
    QCOMPARE(a->size(), oldA.size);
    QCOMPARE(a->angle(), oldA.angle);
    // With the size back at 30, the offset that depends on it returns too.
    QCOMPARE(a->beamAt(1)->offset(), oldOffset);
    QVERIFY(!b->invertTilt());
    QCOMPARE(int(b->flag()), int(oldB.flag));
    QCOMPARE(view.updates, 2);
}

void tst_FixtureParamCommands::nameOnlyKeepsBeamGeometry()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::TwoBeam, 1);
    // An offset the size never gives: a recomputation would overwrite it.
    a->beamAt(0)->setOffset(QPoint(123, -45));
    // Read after the offset was set by hand, so that the name is the only difference between this
    // record and the fixture's state.
    SFixtureProperties record = a->properties();
    record.name = QStringLiteral("Renamed");
    pushUndoCommand(new ChangeFixtureParamCommand(QList<CFixture *>{a}, {record}));
    QCOMPARE(a->name(), QStringLiteral("Renamed"));
    QCOMPARE(a->beamAt(0)->offset(), QPoint(123, -45));
    undoStack()->undo();
    // Undo writes a whole record back as well, and must leave the geometry alone just as the push
    // did.
    QCOMPARE(a->beamAt(0)->offset(), QPoint(123, -45));
}

void tst_FixtureParamCommands::channelFlags_data()
{
    QTest::addColumn<bool>("withChannel");
    QTest::addColumn<bool>("oldFade");
    QTest::addColumn<bool>("oldDimmer");
    QTest::addColumn<bool>("newFade");
    QTest::addColumn<bool>("newDimmer");

    // The first two rows each change one flag and keep the other, so a mix-up of the two would
    // show. The last row passes a null channel, and the local channel must stay as it was.
    QTest::newRow("fade toggled on") << true << false << true << true << true;
    QTest::newRow("dimmer toggled off") << true << true << true << true << false;
    QTest::newRow("no channel") << false << false << false << true << true;
}

void tst_FixtureParamCommands::channelFlags()
{
    QFETCH(bool, withChannel);
    QFETCH(bool, oldFade);
    QFETCH(bool, oldDimmer);
    QFETCH(bool, newFade);
    QFETCH(bool, newDimmer);

    CChannel channel;
    channel.setFade(oldFade);
    channel.setDimmer(oldDimmer);
    QWidget window;
    // Qt needs the [*] placeholder in the title of a window that is marked as modified.
    window.setWindowTitle(QStringLiteral("show[*]"));
    QVexApplication::instance()->setMainWindow(&window);

    auto *command = new ChangeChannelParamCommand(withChannel ? &channel : nullptr, {newFade, newDimmer});
    QCOMPARE(command->text(), QStringLiteral("Change channel params"));
    pushUndoCommand(command);
    // Expected in the row without a channel too: the command marks the window even when there is
    // nothing to write to.
    QVERIFY(window.isWindowModified());
    QCOMPARE(channel.isFade(), withChannel ? newFade : oldFade);
    QCOMPARE(channel.isDimmer(), withChannel ? newDimmer : oldDimmer);
    // Reset by hand, so that the next check proves that undo sets the mark itself.
    window.setWindowModified(false);
    undoStack()->undo();
    QVERIFY(window.isWindowModified());
    QCOMPARE(channel.isFade(), oldFade);
    QCOMPARE(channel.isDimmer(), oldDimmer);
    // The window and the channel are locals: the application must let go of the one, and the stack
    // of the command that points to the other.
    QVexApplication::instance()->setMainWindow(nullptr);
    undoStack()->clear();
}

// A slider drag pushes on every value and closes the chain at the end.
void tst_FixtureParamCommands::dimmerRangeDrag()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::Dimmer, 1);
    CDmxFixture *b = m_rig.patch(UndoTestRig::Dimmer, 2);
    b->setMinDimmer(0.25f);
    b->setMaxDimmer(0.75f);

    CountingView view;
    // Steps of 1/64 are exact in a float.
    for (int i = 1; i <= 30; ++i) {
        const float top = 1.0f - float(i) / 64.0f;
        pushUndoCommand(new ChangeFixtureDimmerRangeCommand({a, b}, {{0.0f, top}, {0.25f, top}}, nullptr, &view));
    }
    // All 30 pushes name the same fixtures and merge. The last step leaves 1 - 30/64 = 0.53125.
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) Dimmer Range"));
    QCOMPARE(a->maxDimmer(), 0.53125f);
    QCOMPARE(b->maxDimmer(), 0.53125f);

    undoStack()->undo();
    // One undo returns to the values before the first step, 1.0 and 0.75, not to step 29's
    // 0.546875.
    QCOMPARE(a->minDimmer(), 0.0f);
    QCOMPARE(a->maxDimmer(), 1.0f);
    QCOMPARE(b->minDimmer(), 0.25f);
    QCOMPARE(b->maxDimmer(), 0.75f);
    undoStack()->redo();
    QCOMPARE(a->maxDimmer(), 0.53125f);
    QCOMPARE(b->maxDimmer(), 0.53125f);

    // The drag ends; the next drag is a command of its own.
    lastUndoCommand()->setId(-1);
    // QUndoStack merges only commands with equal ids other than -1. The id set above closes the
    // finished drag, so this push starts a second entry, and the next one merges into it.
    pushUndoCommand(new ChangeFixtureDimmerRangeCommand({a, b}, {{0.125f, 0.5f}, {0.125f, 0.5f}}));
    pushUndoCommand(new ChangeFixtureDimmerRangeCommand({a, b}, {{0.25f, 0.5f}, {0.25f, 0.5f}}));
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(a->minDimmer(), 0.25f);
    undoStack()->undo();
    // Back to where the first drag ended, passing over the 0.125 of the merged push in between.
    QCOMPARE(a->minDimmer(), 0.0f);
    QCOMPARE(a->maxDimmer(), 0.53125f);
}

void tst_FixtureParamCommands::panTiltRangeDrag()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::TwoBeam, 1);
    for (int i = 1; i <= 5; ++i) {
        const float v = float(i) / 16.0f;
        // The first list holds the pan ranges, the second the tilt ranges. At the fifth step v is
        // 5/16, which gives a lowest pan of 0.3125 and a highest tilt of 0.6875.
        pushUndoCommand(new ChangeFixturePanTiltRangeCommand({a}, {{v, 1.0f}}, {{0.0f, 1.0f - v}}));
    }
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) Pan Tilt Range"));
    QCOMPARE(a->minPan(), 0.3125f);
    QCOMPARE(a->maxTilt(), 0.6875f);
    undoStack()->undo();
    QCOMPARE(a->minPan(), 0.0f);
    QCOMPARE(a->maxPan(), 1.0f);
    QCOMPARE(a->minTilt(), 0.0f);
    QCOMPARE(a->maxTilt(), 1.0f);
    undoStack()->redo();
    QCOMPARE(a->minPan(), 0.3125f);
    QCOMPARE(a->maxTilt(), 0.6875f);
}

// Same class and text, other fixtures: folding it in would make the first
// command write the second fixture's values onto its own fixture, and the
// second fixture could never be undone.
void tst_FixtureParamCommands::rangesOfOtherFixturesDoNotMerge()
{
    CDmxFixture *a = m_rig.patch(UndoTestRig::Dimmer, 1);
    CDmxFixture *b = m_rig.patch(UndoTestRig::Dimmer, 2);
    pushUndoCommand(new ChangeFixtureDimmerRangeCommand({a}, {{0.0f, 0.5f}}));
    pushUndoCommand(new ChangeFixtureDimmerRangeCommand({b}, {{0.0f, 0.25f}}));
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(a->maxDimmer(), 0.5f);
    QCOMPARE(b->maxDimmer(), 0.25f);
    // Takes back only the second fixture's command; the first keeps its 0.5.
    undoStack()->undo();
    QCOMPARE(a->maxDimmer(), 0.5f);
    QCOMPARE(b->maxDimmer(), 1.0f);

    pushUndoCommand(new ChangeFixturePanTiltRangeCommand({a}, {{0.5f, 1.0f}}, {{0.0f, 1.0f}}));
    pushUndoCommand(new ChangeFixturePanTiltRangeCommand({b}, {{0.25f, 1.0f}}, {{0.0f, 1.0f}}));
    // The undone dimmer command of the second fixture was dropped by the next push. Left are the
    // first fixture's dimmer command and the two pan and tilt commands, so ranges of different
    // kinds do not merge either, even on the same fixture.
    QCOMPARE(undoStack()->count(), 3);
    undoStack()->undo();
    QCOMPARE(a->minPan(), 0.5f);
    QCOMPARE(b->minPan(), 0.0f);
}

UNDO_TEST_MAIN(tst_FixtureParamCommands)
#include "tst_FixtureParamCommands.moc"

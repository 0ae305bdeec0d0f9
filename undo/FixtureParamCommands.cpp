/*
 * Applies and takes back edits to fixtures, pixel-mapping areas and channels as commands for Qt's
 * undo stack. A constructor reads the current values from the objects and keeps them beside the
 * new values it is given, so a command has to be built before its edit reaches the objects. From
 * then on redo() passes the new set, and undo() the old set, to the same apply(), emits the signal
 * that refreshes the views and ends in the base class. Values belong to objects by list index. The
 * objects are held as plain pointers that are not deleted here, so they must still exist whenever
 * a command runs. The two range commands can also absorb a later command of their own kind.
 */
#include "FixtureParamCommands.h"

#include "CChannel.h"
#include "CMappingItem.h"
#include "CShowWithScene.h"
#include "QTimerLocker.h"

// --- 2D positions of fixtures ----------------------------------------------------

ChangeFixture2DPosCommand::ChangeFixture2DPosCommand(const QList<CFixture *> &fixtures,
                                                     const QList<QPoint> &positions, const QList<int> &angles,
                                                     QUndoCommand *parent, IPlanMoveView *view)
    : QVexUndoCommand(nullptr, parent)
    , m_fixtures(fixtures)
    , m_newPositions(positions)
    , m_newAngles(angles)
{
    setText(tr("Change Fixture(s) position"));
    // The base class gets a null view because the plan is refreshed through this signal instead.
    // The lambda holds a bare view pointer; the third argument is the connection's context object,
    // and Qt drops the connection when that object is destroyed.
    if (view)
        connect(this, &ChangeFixture2DPosCommand::updateViewFixtureMoved, viewLifetime(view, this),
                [view] { view->OnUpdateViewFixtureMoved(); });
    for (CFixture *fixture : fixtures) {
        m_oldPositions.append(fixture->position());
        // Whole degrees, cut toward zero: what the plan edits.
        m_oldAngles.append(int(fixture->angle()));
    }
}

// Call this before the command is pushed and before the fixture's points change: the old points
// are read from the fixture here, and pushing runs redo(), which writes the new ones. The three
// lists grow together, which lets apply() index the points without a bounds check.
void ChangeFixture2DPosCommand::addControlPoints(CFixture *fixture, const QVector<QPointF> &points)
{
    m_pointFixtures.append(fixture);
    m_oldPoints.append(fixture->controlPoints());
    m_newPoints.append(points);
}

void ChangeFixture2DPosCommand::apply(const QList<QPoint> &positions, const QList<int> &angles,
                                      const QList<QVector<QPointF>> &points)
{
    // A list shorter than the fixture list leaves the remaining fixtures' value alone. With three
    // fixtures, three positions and no angles, redo moves all three and turns none.
    for (int i = 0; i < m_fixtures.size(); ++i) {
        CFixture *fixture = m_fixtures.at(i);
        if (i < angles.size())
            fixture->setAngle(float(angles.at(i)));
        if (i < positions.size())
            fixture->setPosition(positions.at(i));
    }
    // Written after all angles and positions, so the recorded points are the last word on a
    // strip's shape in both directions.
    for (int j = 0; j < m_pointFixtures.size(); ++j)
        m_pointFixtures.at(j)->setControlPoints(points.at(j));
    // A beam moved into or out of a pixel-mapping area joins or leaves the
    // area's beams at once, not at the area's next move.
    if (CShowWithScene *show = dynamic_cast<CShowWithScene *>(CShow::instance()))
        show->RefreshMappingAreas();
}

void ChangeFixture2DPosCommand::redo()
{
    QTimerLocker lock("ChangeFixture2DPosCommand::redo");
    apply(m_newPositions, m_newAngles, m_newPoints);
    // Emitted once for the whole group and only after apply(), so the plan reads the final state
    // of every fixture.
    emit updateViewFixtureMoved();
    QVexUndoCommand::redo();
}

void ChangeFixture2DPosCommand::undo()
{
    QTimerLocker lock("ChangeFixture2DPosCommand::undo");
    apply(m_oldPositions, m_oldAngles, m_oldPoints);
    emit updateViewFixtureMoved();
    QVexUndoCommand::undo();
}

// --- pixel-mapping areas ---------------------------------------------------------

ChangeMapping2DPosCommand::ChangeMapping2DPosCommand(const QList<CMappingItem *> &areas,
                                                     const QList<QPoint> &positions, const QList<QSize> &sizes,
                                                     const QList<float> &angles, QUndoCommand *parent,
                                                     IPlanMoveView *view)
    : QVexUndoCommand(nullptr, parent)
    , m_areas(areas)
    , m_newPositions(positions)
    , m_newSizes(sizes)
    , m_newAngles(angles)
{
    setText(tr("Change Mapping(s) position"));
    // Same arrangement as for moved fixtures: the context object bounds the connection's life, and
    // without a view nothing is connected.
    if (view)
        connect(this, &ChangeMapping2DPosCommand::updateViewMappingMoved, viewLifetime(view, this),
                [view] { view->OnUpdateViewMappingMoved(); });
    // One old value of each kind is stored per area, even where the new lists are shorter. Undo
    // therefore writes position, size and angle for every area, and a value that redo skipped is
    // simply set to what it was.
    for (CMappingItem *area : areas) {
        m_oldPositions.append(area->pos());
        m_oldSizes.append(area->size());
        m_oldAngles.append(area->angle());
    }
}

// Each area gets its complete new geometry before the show is told about it, so its beams are
// never placed from a half-changed area. Without a show, or with one that has no scene, the cast
// gives null and only the areas change.
void ChangeMapping2DPosCommand::apply(const QList<QPoint> &positions, const QList<QSize> &sizes,
                                      const QList<float> &angles)
{
    for (int i = 0; i < m_areas.size(); ++i) {
        CMappingItem *area = m_areas.at(i);
        if (i < positions.size())
            area->setPos(positions.at(i));
        if (i < sizes.size())
            area->setSize(sizes.at(i));
        if (i < angles.size())
            area->setAngle(angles.at(i));
        // The beams the area covers follow it, from where the plan last put
        // them.
        if (CShowWithScene *show = dynamic_cast<CShowWithScene *>(CShow::instance()))
            show->UpdateMappingArea(area);
    }
}

void ChangeMapping2DPosCommand::redo()
{
    QTimerLocker lock("ChangeMapping2DPosCommand::redo");
    apply(m_newPositions, m_newSizes, m_newAngles);
    emit updateViewMappingMoved();
    QVexUndoCommand::redo();
}

void ChangeMapping2DPosCommand::undo()
{
    QTimerLocker lock("ChangeMapping2DPosCommand::undo");
    apply(m_oldPositions, m_oldSizes, m_oldAngles);
    emit updateViewMappingMoved();
    QVexUndoCommand::undo();
}

// --- parameter records -------------------------------------------------------------

ChangeFixtureParamCommand::ChangeFixtureParamCommand(const QList<CFixture *> &fixtures,
                                                     const QList<SFixtureProperties> &records,
                                                     QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_newRecords(records)
{
    setText(tr("Change Fixture(s) params"));
    for (CFixture *fixture : fixtures)
        m_oldRecords.append(fixture->properties());
}

// Replaces whole records, not single fields, so a new record must also carry the values that are
// meant to stay. The shorter list sets the count: with three fixtures and two records the third
// fixture is untouched.
void ChangeFixtureParamCommand::apply(const QList<SFixtureProperties> &records)
{
    const int n = qMin(m_fixtures.size(), records.size());
    for (int i = 0; i < n; ++i)
        m_fixtures.at(i)->setProperties(records.at(i));
}

void ChangeFixtureParamCommand::redo()
{
    QTimerLocker lock("ChangeFixtureParamCommand::redo");
    apply(m_newRecords);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeFixtureParamCommand::undo()
{
    QTimerLocker lock("ChangeFixtureParamCommand::undo");
    // The old list has one record per fixture, so this reaches all of them, including any that
    // redo had no record for.
    apply(m_oldRecords);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- channel flags -----------------------------------------------------------------

ChangeChannelParamCommand::ChangeChannelParamCommand(CChannel *channel, const QPair<bool, bool> &flags,
                                                     QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_channel(channel)
    , m_newFade(flags.first)
    , m_newDimmer(flags.second)
{
    setText(tr("Change channel params"));
    // With a null channel the old flags keep their false defaults; they are never used, because
    // apply() returns early.
    if (channel) {
        m_oldFade = channel->isFade();
        m_oldDimmer = channel->isDimmer();
    }
}

// Both flags are written each time, so a caller changing only one must pass the other's current
// value.
void ChangeChannelParamCommand::apply(bool fade, bool dimmer)
{
    if (!m_channel)
        return;
    m_channel->setFade(fade);
    m_channel->setDimmer(dimmer);
}

void ChangeChannelParamCommand::redo()
{
    QTimerLocker lock("ChangeChannelParamCommand::redo");
    apply(m_newFade, m_newDimmer);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeChannelParamCommand::undo()
{
    QTimerLocker lock("ChangeChannelParamCommand::undo");
    apply(m_oldFade, m_oldDimmer);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- ranges ------------------------------------------------------------------------

ChangeFixtureDimmerRangeCommand::ChangeFixtureDimmerRangeCommand(const QList<CFixture *> &fixtures,
                                                                 const QList<FixtureRange> &ranges,
                                                                 QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_newRanges(ranges)
{
    setText(tr("Change Fixture(s) Dimmer Range"));
    for (CFixture *fixture : fixtures)
        m_oldRanges.append({fixture->minDimmer(), fixture->maxDimmer()});
}

// Each pair is read as (minimum, maximum). Fixtures beyond the end of the list keep their limits.
void ChangeFixtureDimmerRangeCommand::apply(const QList<FixtureRange> &ranges)
{
    const int n = qMin(m_fixtures.size(), ranges.size());
    for (int i = 0; i < n; ++i) {
        m_fixtures.at(i)->setMinDimmer(ranges.at(i).first);
        m_fixtures.at(i)->setMaxDimmer(ranges.at(i).second);
    }
}

void ChangeFixtureDimmerRangeCommand::redo()
{
    QTimerLocker lock("ChangeFixtureDimmerRangeCommand::redo");
    apply(m_newRanges);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeFixtureDimmerRangeCommand::undo()
{
    QTimerLocker lock("ChangeFixtureDimmerRangeCommand::undo");
    apply(m_oldRanges);
    emit updateView();
    QVexUndoCommand::undo();
}

// Only a drag over the same fixtures folds in: taking over the values of
// other fixtures would let one undo restore the wrong ones.
bool ChangeFixtureDimmerRangeCommand::mergeWith(const QUndoCommand *other)
{
    // QUndoStack runs the newer command's redo() before it offers it here, so its limits are
    // already on the fixtures and nothing is applied again. Returning true makes the stack discard
    // the newer command.
    if (other->id() != id())
        return false;
    const auto *next = dynamic_cast<const ChangeFixtureDimmerRangeCommand *>(other);
    // List equality also compares order. That matters because ranges are matched by index: the
    // same fixtures in another order would get each other's limits.
    if (!next || next->m_fixtures != m_fixtures)
        return false;
    // The old ranges stay as they are. If a drag takes the maximum from 1.0 to 0.9 and then 0.8,
    // this command ends with old 1.0 and new 0.8: undo gives 1.0, redo gives 0.8.
    m_newRanges = next->m_newRanges;
    return true;
}

ChangeFixturePanTiltRangeCommand::ChangeFixturePanTiltRangeCommand(const QList<CFixture *> &fixtures,
                                                                   const QList<FixtureRange> &panRanges,
                                                                   const QList<FixtureRange> &tiltRanges,
                                                                   QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_newPan(panRanges)
    , m_newTilt(tiltRanges)
{
    setText(tr("Change Fixture(s) Pan Tilt Range"));
    for (CFixture *fixture : fixtures) {
        m_oldPan.append({fixture->minPan(), fixture->maxPan()});
        m_oldTilt.append({fixture->minTilt(), fixture->maxTilt()});
    }
}

// Pan and tilt are bounded separately, so an empty list for one axis leaves that axis alone while
// the other changes.
void ChangeFixturePanTiltRangeCommand::apply(const QList<FixtureRange> &pan, const QList<FixtureRange> &tilt)
{
    for (int i = 0; i < m_fixtures.size(); ++i) {
        CFixture *fixture = m_fixtures.at(i);
        if (i < pan.size()) {
            fixture->setMinPan(pan.at(i).first);
            fixture->setMaxPan(pan.at(i).second);
        }
        if (i < tilt.size()) {
            fixture->setMinTilt(tilt.at(i).first);
            fixture->setMaxTilt(tilt.at(i).second);
        }
    }
}

void ChangeFixturePanTiltRangeCommand::redo()
{
    QTimerLocker lock("ChangeFixturePanTiltRangeCommand::redo");
    apply(m_newPan, m_newTilt);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeFixturePanTiltRangeCommand::undo()
{
    QTimerLocker lock("ChangeFixturePanTiltRangeCommand::undo");
    apply(m_oldPan, m_oldTilt);
    emit updateView();
    QVexUndoCommand::undo();
}

// Works under the same conditions as the dimmer merge: equal id, same type, same fixtures in the
// same order. Pan and tilt are taken over together, while the old limits of both axes remain those
// from before the first command.
bool ChangeFixturePanTiltRangeCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *next = dynamic_cast<const ChangeFixturePanTiltRangeCommand *>(other);
    if (!next || next->m_fixtures != m_fixtures)
        return false;
    m_newPan = next->m_newPan;
    m_newTilt = next->m_newTilt;
    return true;
}

#include "moc_FixtureParamCommands.cpp"

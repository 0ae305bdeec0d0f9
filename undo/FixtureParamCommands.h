#pragma once

#include "QVexUndoCommand.h"

#include "CFixture.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QVector>

class CChannel;
class CMappingItem;

// The plan: it redraws only what moved, not the whole view.
class IPlanMoveView
{
public:
    virtual void OnUpdateViewFixtureMoved() = 0;
    virtual void OnUpdateViewMappingMoved() = 0;

protected:
    ~IPlanMoveView() = default;
};

// A (minimum, maximum) pair in 0..1: the pan, tilt or dimmer limits of a
// fixture.
typedef QPair<float, float> FixtureRange;

// Fixtures moved or turned on the 2D plan, with the control points of strip
// fixtures that moved with them. Angles are kept as whole degrees.
class ChangeFixture2DPosCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFixture2DPosCommand(const QList<CFixture *> &fixtures, const QList<QPoint> &positions,
                              const QList<int> &angles, QUndoCommand *parent = nullptr, IPlanMoveView *view = nullptr);

    void addControlPoints(CFixture *fixture, const QVector<QPointF> &points);

    void redo() override;
    void undo() override;

signals:
    void updateViewFixtureMoved();

private:
    void apply(const QList<QPoint> &positions, const QList<int> &angles, const QList<QVector<QPointF>> &points);

    QList<CFixture *> m_fixtures;
    QList<QPoint> m_oldPositions;
    QList<QPoint> m_newPositions;
    QList<int> m_oldAngles;
    QList<int> m_newAngles;
    QList<CFixture *> m_pointFixtures;
    QList<QVector<QPointF>> m_oldPoints;
    QList<QVector<QPointF>> m_newPoints;
};

// Pixel-mapping areas moved, resized or turned on the 2D plan.
class ChangeMapping2DPosCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeMapping2DPosCommand(const QList<CMappingItem *> &areas, const QList<QPoint> &positions,
                              const QList<QSize> &sizes, const QList<float> &angles, QUndoCommand *parent = nullptr,
                              IPlanMoveView *view = nullptr);

    void redo() override;
    void undo() override;

signals:
    void updateViewMappingMoved();

private:
    void apply(const QList<QPoint> &positions, const QList<QSize> &sizes, const QList<float> &angles);

    QList<CMappingItem *> m_areas;
    QList<QPoint> m_oldPositions;
    QList<QPoint> m_newPositions;
    QList<QSize> m_oldSizes;
    QList<QSize> m_newSizes;
    QList<float> m_oldAngles;
    QList<float> m_newAngles;
};

// The editable parameter records of fixtures.
class ChangeFixtureParamCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFixtureParamCommand(const QList<CFixture *> &fixtures, const QList<SFixtureProperties> &records,
                              QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    // The same command from a list of a derived fixture class.
    template<typename Fixture>
    ChangeFixtureParamCommand(const QList<Fixture *> &fixtures, const QList<SFixtureProperties> &records,
                              QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr)
        : ChangeFixtureParamCommand(asFixtures(fixtures), records, parent, view)
    {
    }

    void redo() override;
    void undo() override;

private:
    template<typename Fixture>
    static QList<CFixture *> asFixtures(const QList<Fixture *> &fixtures)
    {
        QList<CFixture *> list;
        list.reserve(fixtures.size());
        for (Fixture *fixture : fixtures)
            list.append(fixture);
        return list;
    }
    void apply(const QList<SFixtureProperties> &records);

    QList<CFixture *> m_fixtures;
    QList<SFixtureProperties> m_oldRecords;
    QList<SFixtureProperties> m_newRecords;
};

// The fade and dimmer flags of one fixture channel; a null channel changes
// nothing.
class ChangeChannelParamCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // flags: (fade, dimmer)
    ChangeChannelParamCommand(CChannel *channel, const QPair<bool, bool> &flags, QUndoCommand *parent = nullptr,
                              IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    void apply(bool fade, bool dimmer);

    CChannel *m_channel;
    bool m_oldFade = false;
    bool m_oldDimmer = false;
    bool m_newFade;
    bool m_newDimmer;
};

// The dimmer limits of fixtures. A slider drag pushes one per value; the
// pushes of one drag fold into the first, so one undo returns to the limits
// from before the drag.
class ChangeFixtureDimmerRangeCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFixtureDimmerRangeCommand(const QList<CFixture *> &fixtures, const QList<FixtureRange> &ranges,
                                    QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QList<FixtureRange> &ranges);

    QList<CFixture *> m_fixtures;
    QList<FixtureRange> m_oldRanges;
    QList<FixtureRange> m_newRanges;
};

// The pan and tilt limits of fixtures; merges like the dimmer limits.
class ChangeFixturePanTiltRangeCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeFixturePanTiltRangeCommand(const QList<CFixture *> &fixtures, const QList<FixtureRange> &panRanges,
                                     const QList<FixtureRange> &tiltRanges, QUndoCommand *parent = nullptr,
                                     IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QList<FixtureRange> &pan, const QList<FixtureRange> &tilt);

    QList<CFixture *> m_fixtures;
    QList<FixtureRange> m_oldPan;
    QList<FixtureRange> m_oldTilt;
    QList<FixtureRange> m_newPan;
    QList<FixtureRange> m_newTilt;
};

#pragma once

#include "QView2DItem.h"

class CFixture;

// One patched fixture on the plan: a turnable group of its beam items laid
// out as the fixture's beams are. It draws nothing of its own.
class QView2DItemFixture : public QView2DItem
{
public:
    QView2DItemFixture(CFixture *fixture, QView2DWidget *canvas);

    CFixture *fixture() const { return m_fixture; }
    int type() const override;
    // Turns the fixture back to 0 in the model too.
    void resetAngle() override;
    void paint(QPainter *p) override;
    // The beams read the model when they are painted: a refresh of the
    // plan's thousands of beams would only walk them.
    void refresh() override {}

    // How many of its beams are selected, kept by the beams.
    int selectedBeamCount() const { return m_selectedBeamCount; }
    void countSelectedBeams(int delta) { m_selectedBeamCount += delta; }

protected:
    // The beams in the painter's coordinates, selected ones last: their
    // outlines lie over the neighbouring beams.
    void paintBeams(QPainter *p);

    CFixture *m_fixture = nullptr;
    int m_selectedBeamCount = 0;
};

// The fixture item the plan builds: one mappable beam item per beam.
class QView2DItemFixtureV5 : public QView2DItemFixture
{
public:
    QView2DItemFixtureV5(CFixture *fixture, QView2DWidget *canvas);
};

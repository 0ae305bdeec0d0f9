/*
 * Builds one item per beam of a fixture and paints them in the fixture's turned coordinates. The
 * constructor takes beams and angle from the model; painting then changes the shared painter, lets
 * the beams draw, and puts it back for the next item.
 */
#include "QView2DItemFixture.h"

#include "CFixture.h"
#include "QView2DItemFixtureBeam.h"

#include <QPainter>

QView2DItemFixture::QView2DItemFixture(CFixture *fixture, QView2DWidget *canvas)
    : QView2DItem(canvas), m_fixture(fixture)
{
}

int QView2DItemFixture::type() const
{
    return ItemFixture;
}

void QView2DItemFixture::resetAngle()
{
    setAngle(0.0);
    if (m_fixture)
        m_fixture->setAngle(0.0f);
    updateGeometry();
}

void QView2DItemFixture::paint(QPainter *p)
{
    // Thousands of fixtures: only what changes is put back, which costs far
    // less than saving the whole painter state.
    const qreal opacity = p->opacity();
    const QTransform view = p->transform();
    const QPainter::RenderHints hints = p->renderHints();
    // Replaces the painter's opacity rather than multiplying it: at 0.5, an enabled fixture still
    // paints at 1.0.
    const qreal ownOpacity = m_enabled ? 1.0 : 0.3;
    if (ownOpacity != opacity)
        p->setOpacity(ownOpacity);
    // Combined with the view, not replacing it, so the plan's zoom and pan still apply.
    p->setTransform(transform(), true);
    paintBeams(p);
    p->setTransform(view);
    if (ownOpacity != opacity)
        p->setOpacity(opacity);
    // The beams leave the hints as they needed them.
    if (p->renderHints() != hints) {
        // Setting hints only adds to those already on, so the ones absent from the saved set are
        // cleared first.
        p->setRenderHints(~hints, false);
        p->setRenderHints(hints, true);
    }
}

void QView2DItemFixture::paintBeams(QPainter *p)
{
    bool selectedLeft = false;
    for (QView2DItem *beam : qAsConst(m_children)) {
        if (beam->isSelected())
            selectedLeft = true;
        else
            beam->paint(p);
    }
    for (int i = 0; selectedLeft && i < m_children.size(); ++i) {
        if (m_children.at(i)->isSelected())
            m_children.at(i)->paint(p);
    }
}

QView2DItemFixtureV5::QView2DItemFixtureV5(CFixture *fixture, QView2DWidget *canvas)
    : QView2DItemFixture(fixture, canvas)
{
    // A null fixture gets no beams and keeps angle 0.
    for (int i = 0; fixture && i < fixture->beamCount(); ++i)
        addChild(new QView2DItemFixtureBeamV5(this, fixture->beamAt(i), canvas));
    if (fixture)
        m_angle = fixture->angle();
    updateGeometry();
}

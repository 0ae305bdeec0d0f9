#pragma once

#include "CTriggerMappingControl.h"
#include "QView2DItem.h"

#include <QPainter>

class CFixture;
class CFixtureBeam;
class QPixmap;
class QView2DItemFixture;

// One beam of a fixture on the plan, the unit of selection: it shows the
// beam's current picture from the model and, once selected, the number it
// was selected with. Drawn in its fixture item's coordinates.
class QView2DItemFixtureBeam : public QView2DItem
{
public:
    QView2DItemFixtureBeam(QView2DItemFixture *fixtureItem, CFixtureBeam *beam);
    ~QView2DItemFixtureBeam() override;

    CFixtureBeam *beam() const { return m_beam; }
    CFixture *fixture() const;
    void setSelected(bool on) override;
    void setSelectionOrder(int n) override;
    void setPos(const QPoint &p) override;
    QString text() override;
    void mousePress(QMouseEvent *e) override;
    void mouseRelease(QMouseEvent *e) override;
    void mouseMove(QMouseEvent *e) override;
    void paint(QPainter *p) override;
    void refresh() override;
    QRectF boundingRect() const override;

    const QPainterPath &beamOutline() const { return m_beamOutline; }
    QColor labelColor() const { return m_labelColor; }
    // The number's picture as last drawn; null until a paint needs it.
    const QPixmap *labelPixmap() const { return m_labelPixmap; }
    int labelAngle() const { return m_labelAngle; }
    // Pen width of the outline at a scale, in plan units.
    static int penWidth(double scale);

private:
    void dropLabel();
    void drawLabel();
    void updateLabelColor(const QImage &image);
    static void setRenderHint(QPainter *p, QPainter::RenderHint hint, bool on);
    // The painter neither turns nor shears: rectangles stay rectangles.
    static bool unturned(const QPainter *p);
    void strokeOutline(QPainter *p, bool rectangular, const QRectF &bounds, const QColor &colour,
                       int width) const;

    CFixtureBeam *m_beam = nullptr;
    QPixmap *m_labelPixmap = nullptr;
    QPainterPath m_beamOutline;
    bool m_lightOn = false;
    int m_labelAngle = 0;
};

// The beam item the fixture items build: a trigger mapping can target it.
class QView2DItemFixtureBeamV5 : public QView2DItemFixtureBeam, public CTriggerMappingControl
{
public:
    QView2DItemFixtureBeamV5(QView2DItemFixture *fixtureItem, CFixtureBeam *beam, QView2DWidget *canvas);

    void setMappingValue(float value) override;
    float mappingValue() const override { return 0.0f; }
    // The canvas's own control; null without a mappable canvas.
    CTriggerMappingControl *parentControl() const { return masterControl(); }
};

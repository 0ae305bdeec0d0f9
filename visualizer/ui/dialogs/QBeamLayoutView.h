#pragma once

#include <QPointF>
#include <QRectF>
#include <QVector>
#include <QWidget>

class CFPXFixture;

// Where a profile's beams sit on its fixture, seen from the front: one lit
// disc per beam at its stored place, numbered in the order of the profile,
// scaled to fill the view. A profile without beams has its one beam at the
// centre.
class QBeamLayoutView : public QWidget
{
    Q_OBJECT
public:
    explicit QBeamLayoutView(const CFPXFixture *profile, QWidget *parent = nullptr);

    int beamCount() const { return m_places.size(); }
    // The centre of beam i in the view, at its current size.
    QPointF beamCentre(int index) const;
    // The radius every disc is drawn with.
    qreal beamRadius() const;

    QSize sizeHint() const override { return QSize(280, 280); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The side of the square one beam is given.
    qreal cell() const;

    QVector<QPointF> m_places;
    QRectF m_bounds;
    // The smallest distance between two beams: the spacing a disc may fill.
    qreal m_spacing = 1.0;
};

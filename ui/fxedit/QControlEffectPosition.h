#pragma once

#include "EffectBeamDot.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

class CEffectPosition;

// The points of a movement effect on a square field: the path the effect
// traces, its moving beams, and a box whose corners scale and whose knob
// turns the whole figure. Points are added, removed and dragged, the figure
// moved; every step goes out as valueChanging with the whole list and each
// gesture ends with valueChanged. The editor never writes the effect.
//
// Points are in the unit square, y growing upwards.
class QControlEffectPosition : public QWidget
{
    Q_OBJECT

public:
    // What the pointer is over; while a drag runs, what is dragged.
    enum HitCode {
        HitNone = 0,
        HitTopLeft = 1,
        HitTopRight = 2,
        HitBottomRight = 3,
        HitBottomLeft = 4,
        HitRotation = 5,
        HitPoint = 6,
        HitPath = 7,
        HitInside = 8,
    };

    explicit QControlEffectPosition(QWidget *parent = nullptr);

    void setEffect(CEffectPosition *effect, int minimum, int maximum);
    // Emits nothing.
    void setPoints(const QList<QPointF> &points);
    QList<QPointF> points() const { return m_points; }
    int currentIndex() const { return m_currentIndex; }
    int hitCode() const { return m_hitCode; }
    bool isFineDrag() const { return m_fineDrag; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

    int hitTest(const QPointF &position) const;
    // The first point within 0.05 of the position, replaced only by one
    // strictly closer; -1 when none is that close.
    int nearestPoint(const QPointF &position) const;
    QPointF toWidget(const QPointF &point) const;
    QPointF normalised(const QPointF &position) const;
    // The box around the figure that the handles sit on.
    QRect box() const;
    QPoint rotationKnob() const;
    // The trail of the moving beams as drawn, first beam first.
    QList<EffectBeamDot> beamDots() const;

signals:
    void valueChanging(QList<QPointF> lPoints);
    void valueChanged(QList<QPointF> lPoints);
    void currentPointChanged(int index);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void takeShapePath();
    void applyHitCursor();
    void applyTransform(const QPoint &position, int code);
    double angleAt(const QPointF &position) const;
    void addPointAlongPath(const QPointF &position);
    void removePoint(int index);
    // After an addition or a removal.
    void commitChange();

    int m_currentIndex = -1;
    QPointF m_pressPos;
    // A press at the corner is a press all the same.
    bool m_pressed = false;
    QPointF m_dragPos;
    bool m_dragging = false;
    bool m_fineDrag = false;
    // A step went out since the press: the gesture owes its end.
    bool m_changing = false;
    QPainterPath m_shapePath;
    QPainterPath m_startShapePath;
    int m_hitCode = HitNone;
    int m_minimumCount = 0;
    int m_maximumCount = 0;
    QList<QPointF> m_points;
    QList<QPointF> m_startPoints;
    CEffectPosition *m_effect = nullptr;
};

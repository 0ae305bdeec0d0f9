#pragma once

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QPainterPath>
#include <QPoint>

// A fixture's beam: a lamp and the cone it opens, with the angle written
// beside it.
class QGraphicsFixtBeam : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit QGraphicsFixtBeam(QGraphicsItem *parent = nullptr);

    QPoint p1() const { return m_p1; }
    QPoint p2() const { return m_p2; }
    QString label() const { return m_label; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void setAngle(int angle);

private:
    QPoint m_p1;
    QPoint m_p2;
    QString m_label;
    QRectF m_textRect{90, 0, 60, 60};
    QPainterPath m_lamp;
};

// The light shape of an object (a panel): opened by two angles, drawn as a
// near face and a far face joined at their corners.
class QGraphicsObjBeam : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit QGraphicsObjBeam(QGraphicsItem *parent = nullptr);

    QPoint point(int index) const { return m_points[index]; }
    QString label() const { return m_label; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void setAngle1(int angle);
    void setAngle2(int angle);

private:
    void updatePoints();

    QPoint m_points[8];
    int m_angle1 = 0;
    int m_angle2 = 0;
    QString m_label;
    QRectF m_textRect{200, 0, 100, 100};
};

// Shows the beam of the profile's family: a fixture's or an object's.
class QGraphicsViewBeam : public QGraphicsView
{
    Q_OBJECT
public:
    explicit QGraphicsViewBeam(int family, QWidget *parent = nullptr);

    void setFamily(int family);
    int family() const { return m_family; }
    void setFixtAngle(int angle);
    void setObjAngle1(int angle);
    void setObjAngle2(int angle);

    QGraphicsFixtBeam *fixtureBeam() const { return m_fixtBeam; }
    QGraphicsObjBeam *objectBeam() const { return m_objBeam; }

private:
    int m_family;
    QGraphicsFixtBeam *m_fixtBeam;
    QGraphicsObjBeam *m_objBeam;
};

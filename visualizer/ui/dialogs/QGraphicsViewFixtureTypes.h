#pragma once

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QPainterPath>
#include <QPixmap>

// How the visualizer shows a profile: as a fixture with beams, an object
// that lights (panels), a laser, or anything else (smoke).
enum fpxFixtFamily { FamilyFixtures = 0, FamilyObjects = 1, FamilyLasers = 2, FamilyOther = 3 };
Q_DECLARE_METATYPE(fpxFixtFamily)

// One button of the family picker: an icon over its label. It talks to the
// profile dialog through the dialog's signals updateFixtureTypeSelection()
// and updateFixtureFamily(fpxFixtFamily), whatever object carries them.
class QGraphicsFixtureType : public QGraphicsObject
{
    Q_OBJECT
public:
    QGraphicsFixtureType(QObject *dialog, int family, QGraphicsItem *parent = nullptr);

    void setFamilySelected(bool selected);
    bool isFamilySelected() const { return m_selected; }
    int family() const { return m_family; }
    QString label() const { return m_label; }
    QColor fillColor() const { return m_fill; }
    const QPixmap &pixmap() const { return m_pixFamily; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void loadIcon(int side);

    QObject *m_dialog;
    int m_family;
    bool m_selected = false;
    QPixmap m_pixFamily;
    QString m_iconPath;
    QString m_label;
    QRectF m_iconRect{0, 0, 52, 48};
    QRectF m_labelRect{0, 48, 52, 16};
    QPainterPath m_outline;
    QColor m_fill{5, 4, 7};
};

// The family picker: the four family buttons side by side.
class QGraphicsViewFixtureTypes : public QGraphicsView
{
    Q_OBJECT
public:
    QGraphicsViewFixtureTypes(QObject *dialog, QWidget *parent = nullptr);

    QGraphicsFixtureType *item(int family) const { return m_items.value(family); }

public slots:
    void updateFixtureTypeSelection();
    void setItemSelected(int family);

private:
    QList<QGraphicsFixtureType *> m_items;
};

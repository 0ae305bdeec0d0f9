#pragma once

#include "CEffectColor.h"

#include <QColor>
#include <QPainterPath>
#include <QVector>

class QPainter;

// One moving thing of the Bounce effect: a filled shape in a 100 x 100
// design box, scaled to its size on the grid.
class CBounceEffectItem
{
public:
    virtual ~CBounceEffectItem() = default;
    virtual void draw(QPainter &painter);
    virtual void move(int width, int height, int speed);

    QColor color;
    QPainterPath path;
    double x = 0.0;
    double y = 0.0;
    qint32 scaleY = 0;
    qint32 scaleX = 0;
    double vx = 0.0;
    double vy = 0.0;
    qint32 size = 0;
    qint32 sizeSquared = 0;
};

// A closed polygon whose corners bounce on their own.
class CBounceEffectItemLinkedPoints : public CBounceEffectItem
{
public:
    void draw(QPainter &painter) override;
    void move(int width, int height, int speed) override;

    QVector<CBounceEffectItem> points;
    bool fill = false;
};

// "Bounce": items move around the mapping and bounce off its edges, each
// drawn on a layer of its own over the first palette colour.
class CBounceEffect : public CEffectColor
{
    Q_OBJECT
public:
    static constexpr int ShapeCount = 30;

    explicit CBounceEffect(const EffectCatalogueEntry &entry);
    ~CBounceEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CBounceEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void compute() override;
    void renderFrame(int frame) override;
    int layerCount() const override;

    // Velocity exchange of two shape items that touch and approach.
    static void collide(CBounceEffectItem &a, CBounceEffectItem &b);

    const QVector<CBounceEffectItem *> &items() const { return m_items; }
    const QList<QPainterPath> &shapes() const { return m_shapes; }

    CEffectParameter *itemParameter() const { return m_itemParam; }
    CEffectParameter *shapeParameter() const { return m_shapeParam; }
    CEffectParameter *itemCountParameter() const { return m_itemCountParam; }
    CEffectParameter *itemSizeParameter() const { return m_itemSizeParam; }
    CEffectParameter *speedParameter() const { return m_speedParam; }
    CEffectParameter *collideParameter() const { return m_collideParam; }
    CEffectParameter *fillParameter() const { return m_fillParam; }
    CEffectParameter *pointCountParameter() const { return m_pointCountParam; }

private:
    void buildShapes();
    void buildItems();
    QString itemSignature() const;

    QVector<CBounceEffectItem *> m_items;
    QList<QPainterPath> m_shapes;
    qint32 m_appliedMode = -1;
    QString m_builtFrom;
    CEffectParameter *m_pointCountParam = nullptr;
    CEffectParameter *m_fillParam = nullptr;
    CEffectParameter *m_shapeParam = nullptr;
    CEffectParameter *m_itemParam = nullptr;
    CEffectParameter *m_itemCountParam = nullptr;
    CEffectParameter *m_itemSizeParam = nullptr;
    CEffectParameter *m_speedParam = nullptr;
    CEffectParameter *m_collideParam = nullptr;
};

#pragma once

#include "CEffectColor.h"

#include <QVector>

// "Plasma": four cosine waves over the grid, two along the rows and two
// along the columns, on 8-bit phases; their sum is a position on a fully
// blended gradient of the palette.
class CPlasmaEffect : public CEffectColor
{
    Q_OBJECT
public:
    enum ParameterId {
        SizeXId = 10, ColumnStep2Id = 11, SizeYId = 12, RowStep2Id = 13,
        SpeedXId = 14, ColumnSpeed2Id = 15, SpeedYId = 16, RowSpeed2Id = 17
    };

    explicit CPlasmaEffect(const EffectCatalogueEntry &entry);
    ~CPlasmaEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CPlasmaEffect(entry); }

    void setPixelCount(quint32 count) override;
    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;

    // Fills the plasma buffer for one frame.
    void stepPlasma(int frame);

    // Four parameters share the name "Param": look them up by id.
    CEffectParameter *parameterById(int id) const;
    static int cosTableAt(int i);

private:
    void allocate();

    QVector<quint8> m_plasma;
    quint16 m_levelMap[256];
    quint8 m_rowWave1 = 0;
    quint8 m_rowWave2 = 0;
    quint8 m_columnWave1 = 0;
    quint8 m_columnWave2 = 0;
    quint8 m_start1 = 0;
    quint8 m_start2 = 0;
    quint8 m_start3 = 0;
    quint8 m_start4 = 0;
    CEffectParameter *m_params[8] = {};
};

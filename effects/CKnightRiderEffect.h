#pragma once

#include "CEffectColor.h"

#include <QColor>
#include <QList>
#include <QVector>

class QPainter;
struct ScannerState;

// One bar of the scanner: its colour, its place in the cycle and the
// geometry it sweeps with.
struct ScannerBar
{
    float phase = 0.0f;
    qint32 gridWidth = 0;
    qint32 size = 1;
    QColor colour;
    qint32 cycle = 1;
    bool oneWay = false;
    bool goOutside = false;

    // Entry of the level profile that column i shows at frame a, or -1.
    int profileEntry(int frame, int column, const ScannerState &state) const;
    void draw(int frame, QPainter &painter, const ScannerState &state) const;
};

// Everything a frame of the scanner is drawn from; made anew from the
// parameters and the grid.
struct ScannerState
{
    QList<ScannerBar> bars;
    QVector<float> profile;
    qint32 profileLength = 0;
    qint32 positions = 0;
    qint32 subSteps = 1;
    float offset = 0.0f;
    qint32 naturalSteps = 0;
    qint32 height = 0;
    // Positions the bar moves in one frame: more than one only where a sweep
    // of one position a frame would need more frames than a colour effect
    // keeps.
    qint32 stride = 1;

    // The position reached after the given number of frames; a sweep that
    // turns stops on its last position.
    int reached(int frames, bool turns) const;
};

// "Knight Rider": one bar per palette colour after the first sweeps
// across the grid, each on a layer of its own.
class CKnightRiderEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CKnightRiderEffect(const EffectCatalogueEntry &entry);
    ~CKnightRiderEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CKnightRiderEffect(entry); }

    int naturalStepCount() const override;
    void recompute(CEffectParameter *changed) override;
    void compute() override;
    int frameCount() const override;
    void renderFrame(int frame) override;
    int layerCount() const override;

    // Fills a state from the current parameters and grid; leaves it as it
    // was while the grid is empty.
    void computeScanner(ScannerState &state) const;
    int scannerFrameCount(const ScannerState &state) const;
    const ScannerState &scanner() const { return m_state; }

    CEffectParameter *sizeParameter() const { return m_size; }
    CEffectParameter *oneWayParameter() const { return m_oneWay; }
    CEffectParameter *fadingParameter() const { return m_fading; }
    CEffectParameter *goOutsideParameter() const { return m_goOutside; }
    CEffectParameter *gradientParameter() const { return m_gradient; }

private:
    int durationFrames() const;

    ScannerState m_state;
    CEffectParameter *m_size = nullptr;
    CEffectParameter *m_oneWay = nullptr;
    CEffectParameter *m_fading = nullptr;
    CEffectParameter *m_goOutside = nullptr;
    CEffectParameter *m_gradient = nullptr;
};

/*
 * Draws bars that sweep across the grid, each on a layer above the background. computeScanner
 * turns the parameters, grid size and duration into a ScannerState: a profile of levels, the sweep
 * geometry and a phase for each bar. For a frame, ScannerBar::draw asks profileEntry which entry a
 * column shows and paints the column from its level. frameCount answers from the same state, so
 * recompute and compute refresh it before they call the base class.
 */
#include "CKnightRiderEffect.h"

#include "CEffectParameter.h"

#include <QPainter>

namespace {

int positiveMod(int v, int m)
{
    // A C++ remainder takes the sign of the dividend: -3 % 10 is -3, and adding m gives 7.
    return m > 0 ? ((v % m) + m) % m : 0;
}

// Frames of one cycle over the given positions, moving stride positions a
// frame: one way round, or out and back with both ends shown twice.
int strideCycle(int positions, int stride, bool oneWay)
{
    // Both divisions round up. Ten positions at stride 3 take 12 / 3 = 4 frames one way, and 2 *
    // (11 / 3 + 1) = 8 out and back.
    if (oneWay)
        return (positions + stride - 1) / stride;
    return 2 * ((positions - 1 + stride - 1) / stride + 1);
}

} // namespace

int ScannerState::reached(int frames, bool turns) const
{
    if (stride <= 1)
        return frames;
    // With 9 positions at stride 3, frame 3 would reach 9; a sweep that turns is held at 8.
    const int p = frames * stride;
    return turns ? qMin(p, positions - 1) : p;
}

// ------------------------------------------------------------------- bars

int ScannerBar::profileEntry(int a, int i, const ScannerState &state) const
{
    const int m = qMax(1, cycle);
    const int L = state.profileLength;
    const int S = state.subSteps;
    if (L <= 0)
        return -1;
    // In every mode the entry falls by S from one column to the next, so entry 0 is the bar's
    // right end in both directions and the profile is not mirrored on the way back.
    const int d = positiveMod(int(float(a) + phase), m);
    if (oneWay && goOutside) {
        // Columns the bar has not reached give a negative value and stay unpainted.
        const float f = float(state.reached(d, false) - S * (i + 1));
        return f >= 0.0f ? int(f) % L : -1;
    }
    if (oneWay) {
        // The profile is exactly as long as the grid here, so the modulo brings back on the left
        // what leaves on the right.
        const float f = float((size - 1) * S + state.reached(d, false) - S * i);
        return positiveMod(int(f), L);
    }
    if (goOutside) {
        if (d < m / 2) {
            const float f = float(state.reached(d, true) - S * (i + 1));
            return f >= 0.0f ? int(f) % L : -1;
        }
        const int e = int(float(state.reached(m - d - 1, true) - S * i));
        return e >= 0 && e < L ? e : -1;
    }
    int dd = positiveMod(d + S / 2, m);
    if (dd >= m / 2)
        dd = m - dd - 1;
    // Columns right of the bar come out negative. Adding L = S * (W - 1 + size) once puts them at
    // or beyond entry S * size, where the profile is dark.
    float f = float(state.reached(dd, true)) + state.offset - float(S * i);
    while (f < 0.0f)
        f += float(L);
    return positiveMod(int(f), L);
}

void ScannerBar::draw(int a, QPainter &painter, const ScannerState &state) const
{
    QColor c = colour;
    for (int i = 0; i < gridWidth; ++i) {
        const int entry = profileEntry(a, i, state);
        if (entry < 0 || entry >= state.profile.size())
            continue;
        const float level = state.profile.at(entry);
        if (!(level > 0.0f))
            continue;
        c.setGreenF(qMin(1.0, double(level)));
        painter.fillRect(i, 0, 1, state.height, c);
    }
}

// ----------------------------------------------------------------- effect

CKnightRiderEffect::CKnightRiderEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_size = new CEffectParameter;
    m_size->initInt(1, 1, 100, QStringLiteral("Size"), this, 10);
    m_oneWay = new CEffectParameter;
    m_oneWay->initBool(false, QStringLiteral("One Way Only"), this, 11);
    m_fading = new CEffectParameter;
    m_fading->initBool(true, QStringLiteral("Fading"), this, 12);
    m_goOutside = new CEffectParameter;
    m_goOutside->initBool(false, QStringLiteral("Go Outside"), this, 13);
    m_gradient = new CEffectParameter;
    m_gradient->initInt(50, 0, 100, QStringLiteral("Gradient"), this, 14);
    const QColor bar = isValueEffect() ? QColor(255, 255, 255) : QColor(255, 0, 0);
    setDefaultColors({QVexColor::fromQColor(QColor(0, 0, 0)), QVexColor::fromQColor(bar)}, 2, 5);
}

CKnightRiderEffect::~CKnightRiderEffect()
{
    waitForCompute();
}

int CKnightRiderEffect::durationFrames() const
{
    return qBound(0, int(durationTicks()), MaxFrames);
}

void CKnightRiderEffect::computeScanner(ScannerState &state) const
{
    const int W = int(gridWidth());
    const int H = int(gridHeight());
    if (W <= 0 || H <= 0)
        return;
    const int F = durationFrames();
    int s = m_size->intValue();
    if (transformParameter()->choiceIndex() > 0 && s < 3)
        s = 3;
    // An even size takes half a column off the offset: size 4 gives 1.5, size 5 gives 2.5.
    const int e = s % 2 == 0 ? 1 : 0;
    const bool oneWay = m_oneWay->boolValue();
    const bool outside = m_goOutside->boolValue();

    int P0 = 0;
    int L0 = 0;
    float O0 = 0.0f;
    int S = 1;
    int m = 1;
    int C = 0;
    auto backAndForthSteps = [F](int p0) {
        // An even count makes S / 2 exactly half a column in profileEntry. For F = 100, p0 = 10
        // gives 5, lowered to 4; p0 = 40 gives 1, lowered to 0 and raised to 1 again.
        int q = F / (2 * p0);
        if (q % 2 != 0)
            --q;
        return qMax(q, 1);
    };
    if (oneWay && outside) {
        P0 = W + s;
        L0 = W + s - 1;
        O0 = 0.0f;
        S = qMax(F / (2 * P0), 1);
        m = S * P0;
        C = W + s;
    } else if (oneWay) {
        P0 = W;
        L0 = W;
        O0 = float(s - e) * 0.5f;
        S = qMax(F / (2 * W), 1);
        m = S * W;
        C = W;
    } else if (outside) {
        P0 = W + s;
        L0 = W + s - 1;
        O0 = 1.0f;
        S = backAndForthSteps(P0);
        m = 2 * S * P0;
        C = 2 * (W + s);
    } else {
        P0 = qMax(W - 1 + e, 1);
        L0 = W - 1 + s;
        O0 = float(s - e) * 0.5f;
        S = backAndForthSteps(P0);
        // Sub-steps start the sweep half a column on, which carries an odd
        // bar's centre onto the last column; one sub-step has no half, and
        // the bar would turn a column short of the edge without a position
        // of its own there.
        if (S == 1 && e == 0)
            P0 = qMax(W, 1);
        m = 2 * S * P0;
        C = 2 * P0;
    }

    // Sweeping one position a frame, a wide grid would need more frames than
    // a colour effect keeps; the bar then moves several a frame. That only
    // happens with one sub-step, which every duration within the cap gives
    // such a grid.
    int stride = 1;
    if (m > MaxFrames) {
        stride = 2;
        while (strideCycle(P0, stride, oneWay) > MaxFrames)
            ++stride;
        m = strideCycle(P0, stride, oneWay);
    }

    // scannerFrameCount reads positions and stride further down, so they must be stored before the
    // phases are worked out.
    state.profileLength = S * L0;
    state.positions = S * P0;
    state.offset = float(S) * O0;
    state.subSteps = S;
    state.naturalSteps = C;
    state.height = H;
    state.stride = stride;

    const int L = state.profileLength;
    const int b = s * S;
    // Entry c is the peak. With b = 10 and a gradient of 50, c is 4: levels climb from 0 to 1 over
    // entries 0 to 4, then fall from 1 at entry 5 to 0.2 at entry 9. The falling branch needs c <
    // i < b, so its divisor is at least 1.
    const int c = ((b - 1) * (100 - m_gradient->intValue())) / 100;
    const bool fading = m_fading->boolValue();
    state.profile.resize(qMax(L, 0));
    for (int i = 0; i < L; ++i) {
        float level = 0.0f;
        if (i < b) {
            if (!fading)
                level = 1.0f;
            else if (i <= c)
                level = c == 0 ? 1.0f : float(i) / float(c);
            else
                level = 1.0f - float(i - c - 1) / float(b - c - 1);
        }
        state.profile[i] = level;
    }

    const int n = paletteParameter()->colors().size();
    const int A = scannerFrameCount(state);
    state.bars.clear();
    for (int j = 1; j < n; ++j) {
        ScannerBar bar;
        // The colours are rotated by one: with four palette colours, bars 1, 2 and 3 take colours
        // 2, 3 and 1.
        bar.colour = QColor::fromRgba64(indexColor(quint32(j % (n - 1) + 1)));
        bar.cycle = m;
        bar.gridWidth = W;
        bar.size = s;
        bar.oneWay = oneWay;
        bar.goOutside = outside;
        // Spreads the bars over the cycle. Out and back with n = 4 and A = 80, the phases are 60,
        // 40 and 20. Taking n == 2 first keeps n - 2 from being zero as a divisor.
        if (n == 2)
            bar.phase = 0.0f;
        else if (oneWay)
            bar.phase = float(((A - 1) * j) / (n - 1));
        else if (j < (n - 1) / 2)
            bar.phase = float(j) * 0.5f * float(A) / float(n - 2);
        else
            bar.phase = float(n - 2 - j) * 0.5f * float(A) / float(n - 2) + 0.5f * float(A);
        state.bars.append(bar);
    }
}

int CKnightRiderEffect::scannerFrameCount(const ScannerState &state) const
{
    const int P = state.positions;
    if (P <= 0)
        return 0;
    if (state.stride > 1)
        return strideCycle(P, state.stride, m_oneWay->boolValue());
    int a = durationFrames() / (2 * P);
    if (m_oneWay->boolValue())
        return P * qMax(a, 1);
    if (a % 2 != 0 && a > 1)
        --a;
    return 2 * P * qMax(a, 1);
}

int CKnightRiderEffect::naturalStepCount() const
{
    // A temporary leaves m_state alone; on an empty grid it keeps its defaults and the answer is
    // 0.
    ScannerState temporary;
    computeScanner(temporary);
    return temporary.naturalSteps;
}

int CKnightRiderEffect::frameCount() const
{
    // Until computeScanner has filled m_state, positions is 0 and so is this count.
    return scannerFrameCount(m_state);
}

int CKnightRiderEffect::layerCount() const
{
    return qMax(1, paletteParameter()->colors().size());
}

void CKnightRiderEffect::recompute(CEffectParameter *changed)
{
    computeScanner(m_state);
    CEffectColor::recompute(changed);
}

void CKnightRiderEffect::compute()
{
    // A run started by loading or unfreezing skips recompute; the frame
    // and layer counts must match what the parameters now say.
    computeScanner(m_state);
    CEffectColor::compute();
}

void CKnightRiderEffect::renderFrame(int a)
{
    if (!beginBackgroundFrame(a))
        return;
    // Layer 0 holds the background, so bar j - 1 goes to layer j.
    for (int j = 1; j <= m_state.bars.size(); ++j) {
        QImage *image = renderImage(a, j);
        if (!image)
            continue;
        // draw skips unlit columns, so the layer must be cleared first or old pixels would remain.
        image->fill(0);
        QPainter painter(image);
        m_state.bars.at(j - 1).draw(a, painter, m_state);
        painter.end();
        applyTransform(image);
    }
}

#include "moc_CKnightRiderEffect.cpp"

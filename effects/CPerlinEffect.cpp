/*
 * Fills each frame with interpolated lattice noise and maps the sum to a position on the gradient.
 * recompute() copies the parameters and builds the sine table before handing on to the base.
 * renderFrame() then sets m_frame, which latticeValue() reads for every cell corner it blends.
 */
#include "CPerlinEffect.h"

#include "CEffectParameter.h"

#include <cmath>

CPerlinEffect::CPerlinEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_octavesParam = new CEffectParameter;
    m_octavesParam->initInt(4, 2, 10, QStringLiteral("Octaves"), this, 10);
    m_zoomParam = new CEffectParameter;
    m_zoomParam->initInt(75, 1, 100, QStringLiteral("Zoom"), this, 11);
    // Kept, edited and saved, but the noise has no direction to give it.
    m_directionParam = new CEffectParameter;
    m_directionParam->initInt(2, 1, 100, QStringLiteral("Direction"), this, 12);
    m_speedParam = new CEffectParameter;
    m_speedParam->initInt(1, 1, 10, QStringLiteral("Speed"), this, 13);
    m_amplitudeParam = new CEffectParameter;
    m_amplitudeParam->initInt(70, 5, 100, QStringLiteral("Amplitude"), this, 14);

    setGradient(1.0f, true);
}

CPerlinEffect::~CPerlinEffect()
{
    // A running computation may still use this object's table and copied settings, so it has to
    // end before they are destroyed.
    waitForCompute();
}

void CPerlinEffect::recompute(CEffectParameter *changed)
{
    for (int i = 0; i < 360; ++i)
        m_sinTable[i] = std::sin(double(i) * 0.017453292519943295);
    m_frames = frameCount();
    m_octaves = m_octavesParam->intValue();
    m_zoom = m_zoomParam->intValue();
    m_speed = m_speedParam->intValue();
    m_amplitude = m_amplitudeParam->intValue();
    CEffectColor::recompute(changed);
}

double CPerlinEffect::latticeValue(qint32 x, qint32 y) const
{
    // The hash wraps in 32 bits; unsigned arithmetic gives that wrap without
    // the undefined behaviour of a signed overflow.
    quint32 n = quint32(y) * 57u + quint32(x);
    n = n ^ (n << 13);
    const quint32 h = (n * (n * n * 60493u + 19990303u) - 771171059u) & 0x7fffffffu;
    // h covers 0 to 2^31 - 1, so r runs from 1 down to just above -1 and gives the point its own
    // fixed phase.
    const double r = 1.0 - double(h) / 1073741824.0;
    // A whole number of turns per cycle makes the last frame lead back into the first. At speed 1,
    // frame 25 of 100 adds a quarter turn.
    const double turn = m_frames > 0 ? double(m_speed) * 6.28318531 * double(m_frame) / double(m_frames)
                                     : 0.0;
    int angle = int((r * 3.141592653589793 + turn) * 57.29577951308232) % 360;
    // The remainder keeps the sign of the angle: -90 becomes entry 270.
    if (angle < 0)
        angle += 360;
    return double(m_amplitude) * m_sinTable[angle] / 100.0;
}

void CPerlinEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    m_frame = k;

    const int w = qMin(int(gridWidth()), image->width());
    const int h = qMin(int(gridHeight()), image->height());
    const double zoom = double(qMax(m_zoom, 1));
    const double pi = 3.141592653589793;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            double sum = 0.0;
            for (int p = 0; p <= m_octaves - 2; ++p) {
                const double g = std::pow(2.0, p);
                const double fx = double(x) * g / zoom;
                const double fy = (double(y) / zoom) * g;
                const qint32 ix = qint32(fx);
                const qint32 iy = qint32(fy);
                // Cosine easing is flat at both ends, which hides creases at cell borders: a
                // quarter of the way across weighs about 0.146, not 0.25.
                const double rx = (1.0 - std::cos((fx - ix) * pi)) * 0.5;
                const double ry = (1.0 - std::cos((fy - iy) * pi)) * 0.5;
                const double bottom = latticeValue(ix, iy) * (1.0 - rx) + latticeValue(ix + 1, iy) * rx;
                const double top = latticeValue(ix, iy + 1) * (1.0 - rx) + latticeValue(ix + 1, iy + 1) * rx;
                sum += (bottom * (1.0 - ry) + top * ry) * std::pow(0.7, p);
            }
            // Summed octaves can leave the range -1 to 1, hence the clamp. A sum of 0.5 gives 192,
            // about position 49344.
            const int v = qBound(0, int(sum * 128.0 + 128.0), 255);
            const int position = int(float(v) / 255.0f * 65535.0f);
            reinterpret_cast<QRgba64 *>(image->scanLine(y))[x] = indexColor(quint32(position));
        }
    }
    applyTransform(image);
}

#include "moc_CPerlinEffect.cpp"

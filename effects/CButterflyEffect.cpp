/*
 * Paints two opposite pie slices that make one turn about the grid centre over the frames. A
 * palette build refreshes the shared conical gradient; each frame rotates it to the angle from
 * wedgeAngle and fills both slices with it. Frames therefore need buildPalette to have run first.
 */
#include "CButterflyEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QPainterPath>

CButterflyEffect::CButterflyEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_colorWidth = new CEffectParameter;
    m_colorWidth->initInt(100, 1, 100, QStringLiteral("Color Width"), this, 10);
    m_gradient = new CEffectParameter;
    m_gradient->initFloat(0.5f, 0.0f, 1.0f, QStringLiteral("Gradient"), this, 11);
    m_clockwise = new CEffectParameter;
    m_clockwise->initBool(true, QStringLiteral("Clockwise"), this, 12);
    setGradient(1.0f, false);
    const Qt::GlobalColor peak = isValueEffect() ? Qt::white : Qt::red;
    setDefaultColors({QVexColor::fromGlobalColor(Qt::black), QVexColor::fromGlobalColor(Qt::black),
                      QVexColor::fromGlobalColor(peak)},
                     2, 3);
}

CButterflyEffect::~CButterflyEffect()
{
    waitForCompute();
}

void CButterflyEffect::buildPalette()
{
    CEffectColor::buildPalette();
    // The stops name positions on the palette just built; made from an
    // older (or, the first time, empty) palette they would point elsewhere.
    buildGradient();
}

// Stops are fractions of a full turn: with width 100 and g 0.5 the peak sits at 0.139 and the
// slice ends at 0.278.
void CButterflyEffect::buildGradient()
{
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    const double width = m_colorWidth->intValue();
    const double g = m_gradient->floatValue();
    auto stop = [this](quint32 v) { return QColor::fromRgba64(indexColor(v)); };
    m_conical = QConicalGradient(w, h, 0.0);
    m_conical.setColorAt(0.0, stop(21845));
    m_conical.setColorAt(g * width / 360.0, stop(65535));
    // With g at 1 this stop would land on the peak and replace it.
    if (g != 1.0)
        m_conical.setColorAt(width / 360.0, stop(21845));
    m_conical.setColorAt(width / 360.0 + 0.0001, stop(0));
}

int CButterflyEffect::wedgeAngle(int k) const
{
    const qint64 perimeter = 2 * (2 * qint64(gridWidth()) + 2 * qint64(gridHeight()));
    const qint64 frames = qMax(1, frameCount());
    if (perimeter <= 0)
        return 0;
    // Rounded down twice: on a 10 x 10 grid with 100 frames, k = 25 gives 20 of 80 steps, so 90
    // degrees, while k = 1 still gives 0.
    const qint64 a = ((qint64(k) * perimeter / frames) * 360) / perimeter;
    return m_clockwise->boolValue() ? int(-a) : int(a);
}

void CButterflyEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    const double width = m_colorWidth->intValue();
    const int angle = wedgeAngle(k);

    // At double size the arc's rim stays out of the cut-out, whose corners lie at half of each
    // radius, inside the ellipse.
    QImage work(2 * w, 2 * h, QImage::Format_RGBA64);
    work.fill(QColor::fromRgba64(indexColor(0)));
    QPainter painter(&work);
    painter.setRenderHint(QPainter::Antialiasing, antialiased());
    const QRectF whole(0, 0, 2 * w, 2 * h);
    for (int half = 0; half < 2; ++half) {
        const double start = angle + 180.0 * half;
        // Turning the gradient with its slice keeps stop 0 on the start edge.
        m_conical.setAngle(start);
        QPainterPath wedge;
        wedge.moveTo(w, h);
        wedge.arcTo(whole, start, width);
        wedge.closeSubpath();
        painter.fillPath(wedge, QBrush(m_conical));
    }
    painter.end();
    *image = work.copy(w / 2, h / 2, w, h);
    applyTransform(image);
}

#include "moc_CButterflyEffect.cpp"

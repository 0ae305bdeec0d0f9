#pragma once

// The floor under a beam as a 3D view draws it: where a light's axis meets
// the floor, and the colour of the view's next frame about that point.

#include "CCamera.h"
#include "CEngineLight.h"
#include "CGizmo.h"
#include "CKoLight.h"
#include "OpenGLWidget.h"

#include <QImage>
#include <QMatrix4x4>
#include <QString>
#include <QTest>
#include <QVector3D>

namespace floorprobe {

// The floor's colour in 0..255 per channel.
struct FloorColour
{
    double red = 0;
    double green = 0;
    double blue = 0;

    double at(int channel) const { return channel == 0 ? red : channel == 1 ? green : blue; }
    double brightness() const { return red + green + blue; }
    QString text() const
    {
        return QStringLiteral("(%1 %2 %3)").arg(red, 0, 'f', 1).arg(green, 0, 'f', 1).arg(blue, 0, 'f', 1);
    }
};

// The channel stands above twice each other one, and the floor is brighter
// than it was unlit.
inline bool dominatedBy(const FloorColour &seen, int channel, const FloorColour &unlit)
{
    for (int other = 0; other < 3; ++other) {
        if (other != channel && seen.at(channel) <= 2.0 * seen.at(other))
            return false;
    }
    return seen.brightness() > unlit.brightness();
}

// Back to the unlit floor: each channel within a few levels of it. Fog
// drifts through the picture, so the same floor never reads exactly alike.
inline bool unlitAgain(const FloorColour &seen, const FloorColour &unlit)
{
    for (int channel = 0; channel < 3; ++channel) {
        if (qAbs(seen.at(channel) - unlit.at(channel)) > 12.0 + unlit.at(channel) * 0.15)
            return false;
    }
    return true;
}

// Where the light's beam axis meets the floor; false while it points less
// steeply down than minDown (the y of its unit axis, negated).
inline bool beamOnFloor(const CKoLight *light, QVector3D &point, float minDown = 0.99f)
{
    auto *engine = light ? static_cast<CEngineLight *>(light->engineObject()) : nullptr;
    if (!engine)
        return false;
    const QVector3D from = engine->position();
    // A light shines along its own y axis.
    const QVector3D axis = engine->worldMatrix().mapVector(QVector3D(0.0f, 1.0f, 0.0f)).normalized();
    if (axis.y() > -minDown || from.y() <= 0.0f)
        return false;
    point = from + axis * (-from.y() / axis.y());
    return true;
}

inline CCamera *viewCamera(OpenGLWidget *view)
{
    return view->gizmo()->camera();
}

// The view's next frame, averaged over a few pixels about the floor point as
// its camera projects it.
inline FloorColour floorColour(OpenGLWidget *view, const QVector3D &floorPoint)
{
    const QImage frame = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QVector3D ndc = viewCamera(view)->viewProjection().map(floorPoint);
    const int cx = int((ndc.x() + 1.0f) / 2.0f * float(frame.width()));
    const int cy = int((1.0f - ndc.y()) / 2.0f * float(frame.height()));
    FloorColour colour;
    int count = 0;
    for (int y = cy - 2; y <= cy + 2; ++y) {
        for (int x = cx - 2; x <= cx + 2; ++x) {
            if (!frame.valid(x, y))
                continue;
            const QRgb pixel = frame.pixel(x, y);
            colour.red += qRed(pixel);
            colour.green += qGreen(pixel);
            colour.blue += qBlue(pixel);
            ++count;
        }
    }
    if (count > 0) {
        colour.red /= count;
        colour.green /= count;
        colour.blue /= count;
    }
    return colour;
}

// Frames until the camera's glide has ended.
inline bool settleCamera(OpenGLWidget *view, const QVector3D &floorPoint, int timeoutMs)
{
    QMatrix4x4 previous;
    return QTest::qWaitFor(
        [&] {
            floorColour(view, floorPoint);
            const bool still = qFuzzyCompare(previous, viewCamera(view)->viewProjection());
            previous = viewCamera(view)->viewProjection();
            return still;
        },
        timeoutMs);
}

} // namespace floorprobe

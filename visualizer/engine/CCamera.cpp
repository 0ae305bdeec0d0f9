/*
 * Keeps a wanted view as pitch, yaw, position and pivot, and eases the matrix used for drawing
 * towards it. Input and preset methods change only the wanted values; each update() moves the
 * smoothed view part of the way and derives the view-projection from it. Angles are stored in
 * radians and converted to degrees for wrapping and for Qt's rotations.
 */
#include "CCamera.h"

#include "CEngine.h"


#include <cmath>

namespace {

constexpr float CCamera_toDegrees = 57.29578f;
constexpr float CCamera_toRadians = 0.017453292f;
const QVector3D CCamera_homePosition(0.0f, -200.0f, 1000.0f);

float CCamera_wrap360(float a)
{
    // The result lies in [0, 360): -90 gives 270. The loops catch what rounding leaves, such as a
    // tiny negative that becomes exactly 360 and then 0.
    if (a > 360.0f)
        a -= std::floor(a / 360.0f) * 360.0f;
    if (a < 0.0f)
        a -= std::floor(a / 360.0f) * 360.0f;
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

// Element-wise, relative: a zero only matches an exact zero.
bool CCamera_fuzzyEqual(const QMatrix4x4 &a, const QMatrix4x4 &b)
{
    const float *pa = a.constData();
    const float *pb = b.constData();
    for (int i = 0; i < 16; ++i) {
        if (qAbs(pa[i] - pb[i]) * 100000.0f > qMin(qAbs(pa[i]), qAbs(pb[i])))
            return false;
    }
    return true;
}

} // namespace

CCamera::CCamera()
    : m_position(CCamera_homePosition), m_zoomReference(CCamera_homePosition),
      m_pitch(350.0f * CCamera_toRadians)
{
}

void CCamera::update(bool orthographic)
{
    const CEngine *engine = CEngine::instance();
    const float width = engine->renderWidth();
    const float height = engine->renderHeight();
    m_projection.setToIdentity();
    if (orthographic) {
        m_projectionKind = 0;
        // At the home distance of 1000 the scale is 5, so 800 pixels span 4000 units.
        const float s = m_zoomReference.z() * 0.005f;
        m_projection.ortho(-width * s / 2.0f, width * s / 2.0f, -height * s / 2.0f, height * s / 2.0f,
                           -10000.0f, 10000.0f);
    } else {
        m_projectionKind = 1;
        m_projection.perspective(45.0f, width / height, 50.0f, 80000.0f);
    }
    // The camera looks along +Z of view space.
    m_projection.scale(1.0f, 1.0f, -1.0f);

    // A world point is moved by the pivot, turned by yaw, then pitch, then shifted. m_position is
    // therefore where the pivot lands in view space, not the eye's place in the world.
    QMatrix4x4 target;
    target.translate(m_position);
    target.rotate(m_pitch * CCamera_toDegrees, 1.0f, 0.0f, 0.0f);
    target.rotate(m_yaw * CCamera_toDegrees, 0.0f, 1.0f, 0.0f);
    target.translate(-m_pivot);

    // The snap lets a glide end exactly on its target, so that a settled
    // view reads as unchanged and the geometry pass can be skipped.
    float *current = m_smoothedView.data();
    const float *wanted = target.constData();
    for (int i = 0; i < 16; ++i) {
        const float t = wanted[i];
        // Each call keeps 60% of the remaining gap, 100 to 60 to 36, so the glide's speed follows
        // the call rate.
        const float n = (current[i] - t) * 0.6f + t;
        current[i] = qAbs(t - n) < 0.000001f ? t : n;
    }

    // Must run before m_previousView is overwritten below. Only the view is compared, not the
    // projection.
    m_viewChanged = !CCamera_fuzzyEqual(m_smoothedView, m_previousView);
    if (m_viewChanged) {
        const QVector3D eye = cameraPosition();
        m_insideBox = CAabb(eye - QVector3D(5.0f, 5.0f, 5.0f), eye + QVector3D(5.0f, 5.0f, 5.0f));
    }
    m_viewProjection = m_projection * m_smoothedView;
    m_previousView = m_smoothedView;
}

void CCamera::orbit(float pitchInput, float yawInput)
{
    // Inputs are running totals: only the change since the last call turns the camera, by 0.2
    // radians per unit.
    const double yawTurn = double(yawInput - m_lastYawInput) * 0.2;
    m_yaw = CCamera_wrap360(float((yawTurn + m_yaw) * CCamera_toDegrees)) * CCamera_toRadians;
    const double pitchTurn = double(pitchInput - m_lastPitchInput) * 0.2;
    m_pitch = CCamera_wrap360(float((pitchTurn + m_pitch) * CCamera_toDegrees)) * CCamera_toRadians;

    // Never over the top: pitch stays within [0, 90] or [270, 360) degrees.
    const float e = CCamera_wrap360(180.0f - m_pitch * CCamera_toDegrees);
    // Pitch 260 gives e = 280 and is held at 270 degrees; pitch 100 gives e = 80 and is held at
    // 90.
    if (e > 270.0f)
        m_pitch = 4.712389f;
    m_lastPitchInput = pitchInput;
    m_lastYawInput = yawInput;
    if (e < 90.0f)
        m_pitch = 1.5707964f;
}

void CCamera::move(float dx, float dy, float dz)
{
    // The shift is in view space, so it follows the screen's axes whatever the angles. A positive
    // dz brings the scene nearer: 100 takes z from 1000 to 900.
    m_position += QVector3D(dx, dy, -dz);
}

void CCamera::setPivot(const QVector3D &point)
{
    if (point == m_pivot)
        return;
    m_pivot = point;
    QMatrix4x4 toPoint;
    toPoint.translate(point);
    // Placing the new pivot where the smoothed view already shows it keeps a settled picture still
    // when the pivot changes.
    m_position = (m_smoothedView * toPoint).column(3).toVector3D();
}

QVector3D CCamera::cameraPosition() const
{
    // Uses the smoothed view, so it trails the wanted one during a glide. Unturned, a translation
    // of (0, -200, 1000) puts the eye at (0, 200, -1000).
    const QVector3D t = m_smoothedView.column(3).toVector3D();
    const QMatrix4x4 &v = m_smoothedView;
    // The inverse of the rotation part is its transpose.
    return -QVector3D(v(0, 0) * t.x() + v(1, 0) * t.y() + v(2, 0) * t.z(),
                      v(0, 1) * t.x() + v(1, 1) * t.y() + v(2, 1) * t.z(),
                      v(0, 2) * t.x() + v(1, 2) * t.y() + v(2, 2) * t.z());
}

int CCamera::viewSide() const
{
    const float p = qAbs(m_pitch * CCamera_toDegrees);
    const float y = qAbs(m_yaw * CCamera_toDegrees);
    // Pitch is tested first, so a steep tilt wins over any yaw.
    if (p > 45.0f && p < 135.0f)
        return 5;
    if (p > 225.0f && p < 315.0f)
        return 1;
    if (y > 45.0f && y <= 135.0f)
        return 3;
    if (y > 135.0f && y <= 225.0f)
        return 2;
    if (y > 225.0f && y <= 315.0f)
        return 4;
    return 0;
}

SCameraView CCamera::view() const
{
    return SCameraView{m_pitch, m_yaw, m_position};
}

void CCamera::setView(const SCameraView &view)
{
    m_pitch = view.pitch;
    m_yaw = view.yaw;
    m_position = view.position;
}

SCameraView CCamera::viewAboutOrigin() const
{
    QMatrix4x4 turn;
    turn.rotate(m_pitch * CCamera_toDegrees, 1.0f, 0.0f, 0.0f);
    turn.rotate(m_yaw * CCamera_toDegrees, 0.0f, 1.0f, 0.0f);
    // Folds the pivot into the position, with the same turn order as update(). Unturned, pivot
    // (10, 0, 0) and position (0, 0, 500) give (-10, 0, 500).
    return SCameraView{m_pitch, m_yaw, m_position - turn.map(m_pivot)};
}

void CCamera::setViewAboutOrigin(const SCameraView &view)
{
    // The position was saved for a zero pivot, and setView() alone would keep the current one.
    m_pivot = QVector3D();
    setView(view);
}

void CCamera::resetView()
{
    m_pitch = 350.0f * CCamera_toRadians;
    m_yaw = 0.0f;
    m_position = CCamera_homePosition;
    m_zoomReference = CCamera_homePosition;
    // The next orbit() measures from zero, so an input of 10 would turn by 2 radians. The pivot is
    // kept.
    m_lastPitchInput = 0.0f;
    m_lastYawInput = 0.0f;
}

void CCamera::viewFromFront()
{
    m_pitch = 0.0f;
    m_yaw = 0.0f;
}

void CCamera::viewFromLeft()
{
    m_pitch = 0.0f;
    m_yaw = 270.0f * CCamera_toRadians;
}

void CCamera::viewFromBack()
{
    m_pitch = 0.0f;
    m_yaw = 180.0f * CCamera_toRadians;
}

void CCamera::viewFromRight()
{
    m_pitch = 0.0f;
    m_yaw = 90.0f * CCamera_toRadians;
}

void CCamera::viewFromTop()
{
    // Stays negative until orbit() wraps it to 270 degrees.
    m_pitch = -90.0f * CCamera_toRadians;
    m_yaw = 0.0f;
}

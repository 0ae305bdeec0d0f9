#pragma once

#include "CAabb.h"

#include <QMatrix4x4>
#include <QVector3D>

// What a camera item of a recorded movie keeps of the camera.
struct SCameraView
{
    float pitch = 0.0f; // radians
    float yaw = 0.0f;   // radians
    QVector3D position;
};

// Orbit camera of a 3D view: pitch and yaw about a pivot, then a position
// offset in view space. Every change glides: each update moves the rendered
// view a fixed share of the way towards the wanted one.
class CCamera
{
public:
    CCamera();

    // Once per rendered frame; the orthographic views pass true.
    void update(bool orthographic);
    // Absolute values of an accumulating input, in radians: only their change
    // since the previous call turns the camera.
    void orbit(float pitchInput, float yawInput);
    // A new drag's inputs start again from 0.
    void resetOrbitInputs()
    {
        m_lastPitchInput = 0.0f;
        m_lastYawInput = 0.0f;
    }
    void move(float dx, float dy, float dz);
    // Orbits about the point from now on, without moving the picture.
    void setPivot(const QVector3D &point);
    QVector3D cameraPosition() const;
    // Class 0 to 5 of where the camera looks; the gizmo's planes follow it.
    int viewSide() const;

    SCameraView view() const;
    void setView(const SCameraView &view);
    // The same picture told with the pivot at the origin: a stage file keeps
    // only the position and the two angles, and the pivot follows the
    // selection, which is not kept.
    SCameraView viewAboutOrigin() const;
    void setViewAboutOrigin(const SCameraView &view);

    void resetView();
    void viewFromFront();
    void viewFromLeft();
    void viewFromBack();
    void viewFromRight();
    void viewFromTop();

    float farPlane() const { return 80000.0f; }

    int projectionKind() const { return m_projectionKind; }
    const QVector3D &position() const { return m_position; }
    void setPosition(const QVector3D &position) { m_position = position; }
    // Only panning, the wheel and the reset move it; its z scales the
    // orthographic views.
    const QVector3D &zoomReference() const { return m_zoomReference; }
    void setZoomReference(const QVector3D &reference) { m_zoomReference = reference; }
    float pitch() const { return m_pitch; }
    float yaw() const { return m_yaw; }
    const QVector3D &pivot() const { return m_pivot; }

    const QMatrix4x4 &smoothedView() const { return m_smoothedView; }
    const QMatrix4x4 &projection() const { return m_projection; }
    const QMatrix4x4 &viewProjection() const { return m_viewProjection; }
    // A small box round the eye; the beam passes ask whether it is inside one.
    const CAabb &insideBox() const { return m_insideBox; }
    bool isViewChanged() const { return m_viewChanged; }
    void clearViewChanged() { m_viewChanged = false; }

private:
    int m_projectionKind = 1;
    QVector3D m_position;
    QVector3D m_zoomReference;
    float m_lastPitchInput = 0.0f;
    float m_lastYawInput = 0.0f;
    float m_pitch;
    float m_yaw = 0.0f;
    CAabb m_insideBox;
    bool m_viewChanged = false;
    QMatrix4x4 m_smoothedView;
    QMatrix4x4 m_projection;
    QMatrix4x4 m_viewProjection;
    QVector3D m_pivot;
    QMatrix4x4 m_previousView;
};

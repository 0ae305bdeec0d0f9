#pragma once

#include <QBasicTimer>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPointF>
#include <QQuaternion>
#include <QVector3D>
#include <QVector>

class QOpenGLDebugMessage;

namespace Preview3D {

class CKoObject;
class CPreview3D2;

// The preview's GL view: draws the parts of its list in one grey, lit from the
// viewer, and keeps them turning about the vertical axis, plus whatever spin
// a mouse throw gave them.
class Preview3DOpenGLWidget : public QOpenGLWidget
{
    Q_OBJECT
public:
    // Made without a parent: the container's layout adopts it.
    explicit Preview3DOpenGLWidget(CPreview3D2 *container);
    ~Preview3DOpenGLWidget() override;

    // The surface the view asks for: set on this view alone, so the
    // application's default stays as the application made it.
    static QSurfaceFormat surfaceFormat();

    bool isInitialized() const { return m_initialized; }
    // True once the view found no usable context and hid itself.
    bool hasFailed() const { return m_failed; }
    float fitScale() const { return m_fitScale; }
    double spinSpeed() const { return m_spinSpeed; }
    QVector3D spinAxis() const { return m_spinAxis; }
    QQuaternion rotation() const { return m_rotation; }
    const QMatrix4x4 &projection() const { return m_projection; }
    const QVector<CKoObject *> &drawList() const { return m_drawList; }

    // One step of the turn, as every timer tick does.
    void tick();

signals:
    void initDone();

public slots:
    void messageLogged(const QOpenGLDebugMessage &message);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class CPreview3D2;

    void failWithoutContext(const QString &reason);

    QVector<CKoObject *> m_drawList;
    QOpenGLShaderProgram m_program;
    float m_fitScale = 1.0f;
    bool m_initialized = false;
    bool m_failed = false;
    QBasicTimer m_timer;
    QMatrix4x4 m_projection;
    QPointF m_pressPosition;
    QVector3D m_spinAxis;
    double m_spinSpeed = 0.0;
    QQuaternion m_rotation;
};

} // namespace Preview3D

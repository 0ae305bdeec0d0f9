#pragma once

#include <QOpenGLWidget>
#include <QPainterPath>
#include <QPoint>

class CGizmo;
class QLabel;
class QOpenGLDebugLogger;
class QOpenGLDebugMessage;

// A view of the stage: the main perspective view (kind 0), which starts and
// drives the renderer, or one of the wire views of the build layout (1 top,
// 2 right, 3 front).
class OpenGLWidget : public QOpenGLWidget
{
    Q_OBJECT

public:
    enum ViewKind { MainView = 0, TopView = 1, RightView = 2, FrontView = 3 };

    explicit OpenGLWidget(int viewKind, QWidget *parent = nullptr);
    ~OpenGLWidget() override;

    int viewKind() const { return m_viewKind; }
    CGizmo *gizmo() const { return m_gizmo; }
    QLabel *caption() const { return m_caption; }
    QOpenGLDebugLogger *debugLogger() const { return m_logger; }
    const QPainterPath &selection() const { return m_selection; }
    // The rubber band's fill for a selection colour.
    static QColor selectionFill(const QColor &selection);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private slots:
    void messageLogged(const QOpenGLDebugMessage &message);

signals:
    // Every input the view hands on to its controller.
    void inputPassed(int eventType);

private:
    int m_viewKind;
    CGizmo *m_gizmo;
    QLabel *m_caption = nullptr;
    QOpenGLDebugLogger *m_logger = nullptr;
    QPainterPath m_selection;
    QPoint m_pressPos;
};

/*
 * Turns mouse, wheel and key input over a 3D view into camera motion, selection changes and
 * undoable transforms of the selected nodes, and draws the handles and the grid. A press renders
 * the picking buffer and settles whether the gesture navigates or transforms; the moves then feed
 * the camera or one of the drag methods, and the release ends the drag and may select. A drag step
 * builds one record per selected node and pushes them together as a command. Camera, picking
 * buffer and drag points belong to one gizmo, while SGizmoState is shared by all of them.
 */
#include "CGizmo.h"

#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoConfiguration.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CPickingBuffer.h"
#include "CShader.h"
#include "ChangeObjectTransformCommand.h"
#include "GridDrawer.h"
#include "HandleDrawer.h"
#include "SelectionBoxDrawer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLWidget>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

namespace {

// In radians: pi/180, so a pixel of drag counts as one degree and 90 pixels give about 1.571.
const float CGizmo_degreesPerPixel = 0.017453292f;

// Starts a record from the node's present values, so a drag overwrites just the part it changes.
// The record's orientation is not filled from the node; dragRotate sets it itself.
SObjectTransform CGizmo_record(CKoObject *object)
{
    SObjectTransform t;
    const QVector3D p = object->position();
    const QVector3D r = object->rotation();
    const QVector3D s = object->scale();
    for (int i = 0; i < 3; ++i) {
        t.position[i] = p[i];
        t.rotation[i] = r[i];
        t.scale[i] = s[i];
    }
    return t;
}

void CGizmo_setVector(float *target, const QVector3D &v)
{
    for (int i = 0; i < 3; ++i)
        target[i] = v[i];
}

// Rounding can push the argument of asin just past 1, which yields NaN; that is recorded as 0, so
// no NaN gets into a node's rotation.
float CGizmo_finite(double degrees)
{
    return std::isfinite(degrees) ? float(degrees) : 0.0f;
}

// The text is translated here, at run time, so callers mark it with QT_TRANSLATE_NOOP under the
// same "CGizmo" context. records[i] belongs to objects[i].
void CGizmo_push(const char *text, const QList<CKoObject *> &objects, const QList<SObjectTransform> &records)
{
    pushUndoCommand(new ChangeObjectTransformCommand(QCoreApplication::translate("CGizmo", text), objects, records));
}

} // namespace

// One state for every gizmo, built on first use: a drag in one view moves the handles that the
// others draw.
SGizmoState &SGizmoState::instance()
{
    static SGizmoState state;
    return state;
}

// Hears of deleted nodes, so that a drag never reaches one.
class CGizmo::DragWatch : public INodeObserver
{
public:
    explicit DragWatch(CGizmo *gizmo)
        : m_gizmo(gizmo)
    {
    }
    void onNodeEvent(CKoObject *node, NodeEvent event) override
    {
        if (event == Deleted && node)
            m_gizmo->onNodeDeleted(node);
    }

private:
    CGizmo *m_gizmo;
};

CGizmo::CGizmo(QOpenGLWidget *widget)
    : m_widget(widget)
    , m_camera(new CCamera)
    , m_watch(new DragWatch(this))
{
}

CGizmo::~CGizmo()
{
    // The watch points back at this gizmo, so it goes before the members its callback could lead
    // to.
    delete m_watch;
    delete m_pickingBuffer;
    delete m_camera;
}

void CGizmo::setMode(int mode)
{
    // Setting the mode it already has must not cost the user the selection, which a real change
    // clears.
    if (mode == m_mode)
        return;
    m_mode = mode;
    CKoProject::instance()->clearSelection();
    // The grid and the handles come and go with the mode.
    CEngine::instance()->requestRedraw();
}

void CGizmo::setTransformKind(int kind)
{
    if (kind != m_transformKind)
        CEngine::instance()->requestRedraw();
    m_transformKind = kind;
}

// Takes ownership of the buffer and deletes the one before it. Passing the current buffer again
// has to return early, or it would be deleted and then kept.
void CGizmo::setPickingBuffer(CPickingBuffer *buffer)
{
    if (buffer == m_pickingBuffer)
        return;
    delete m_pickingBuffer;
    m_pickingBuffer = buffer;
}

void CGizmo::createDrawers()
{
    m_gridDrawer = std::make_unique<GridDrawer>(this);
    m_handleDrawer = std::make_unique<HandleDrawer>(this);
    m_boxDrawer = std::make_unique<SelectionBoxDrawer>(this);
}

void CGizmo::createDrawingObjects()
{
    createDrawers();
    // Without a widget there is no size to build a buffer from, so none is made here; the picking
    // methods then find nothing unless setPickingBuffer supplied one.
    if (m_widget)
        setPickingBuffer(new CPickingBuffer(this, m_widget->width(), m_widget->height()));
}

// Input -----------------------------------------------------------------------

void CGizmo::onMousePress(QMouseEvent *event)
{
    if (!CEngine::instance()->isInitialized())
        return;
    const Qt::MouseButtons buttons = event->buttons();
    // The cursor is hidden for gestures that put it back after each move. An Alt drag aims at the
    // point under the cursor and leaves it free, so there it stays visible.
    if (!(event->modifiers() & Qt::AltModifier) && (buttons == Qt::LeftButton || buttons == Qt::RightButton))
        setWindowCursor(true);
    // navigate hands the camera totals counted from the press, so both the totals and the camera's
    // own orbit inputs start again here.
    m_orbitX = 0.0f;
    m_orbitY = 0.0f;
    m_camera->resetOrbitInputs();
    m_moved = false;
    m_lastPoint = event->pos();
    m_anchor = event->pos();
    CKoProject *project = CKoProject::instance();
    // Has to come before the handle and selection lookups below. The click test on release and the
    // depth read while aiming use the buffer too.
    if (m_pickingBuffer)
        m_pickingBuffer->render(project->pickableObjects());
    if (!isEditing()) {
        m_dragState = Navigating;
        return;
    }
    m_grabbedHandle = m_pickingBuffer ? m_pickingBuffer->gizmoHandleAt(event->pos()) : 0;
    // Transforming needs a selection and a press on a selected node or a handle. The right button
    // on the same spot still navigates, so the view can be panned without moving the node.
    if (project->selection().isEmpty())
        m_dragState = Navigating;
    else if (isSelectedAt(event->pos()) || m_grabbedHandle)
        m_dragState = buttons == Qt::RightButton ? Navigating : Transforming;
    else
        m_dragState = Navigating;
    // Kept so that onNodeDeleted can tell whether a deleted node takes part in this drag.
    m_dragObjects = m_dragState == Transforming ? project->selection() : QList<CKoObject *>();
}

void CGizmo::onMouseMove(QMouseEvent *event)
{
    const QPoint step = event->pos() - m_lastPoint;
    // Measured per event, as m_lastPoint is put back to the anchor by each navigating or
    // transforming move. A step of (3, 4) is exactly 5 and does not count; (4, 4) is about 5.7 and
    // does.
    if (std::hypot(step.x(), step.y()) > 5.0)
        m_moved = true;
    if (event->modifiers() & Qt::AltModifier) {
        aimSelectedFixtures(event->pos());
        return;
    }
    if (m_dragState == Navigating) {
        navigate(event);
        return;
    }
    // A drag ended early (its object was deleted) leaves the button held.
    if (m_dragState != Transforming || event->buttons() != Qt::LeftButton)
        return;
    m_lastPoint = m_anchor;
    // Anchor minus pointer, so a move to the right or downward gives negative values; the drag
    // methods turn the signs back.
    const float dx = float(m_anchor.x() - event->pos().x());
    const float dy = float(m_anchor.y() - event->pos().y());
    // Dragging the node itself, with no handle grabbed, moves it whatever transform kind is set.
    if (m_transformKind == Move || !m_grabbedHandle)
        dragMove(dx, dy);
    else if (m_transformKind == Rotate)
        dragRotate(dx, dy);
    else
        dragScale(dx, dy, event->modifiers() & Qt::ShiftModifier);
    returnCursor(event);
}

void CGizmo::navigate(QMouseEvent *event)
{
    m_lastPoint = m_anchor;
    const float dx = float(m_anchor.x() - event->pos().x());
    const float dy = float(m_anchor.y() - event->pos().y());
    if (event->buttons() == Qt::LeftButton) {
        m_orbitX += dx;
        m_orbitY += dy;
        // Orbit gets the whole turn since the press, not this event's step.
        m_camera->orbit(m_orbitY * CGizmo_degreesPerPixel, m_orbitX * CGizmo_degreesPerPixel);
    } else if (event->buttons() == Qt::RightButton) {
        // Panning scales with the distance to the selection, so it feels alike near and far. At a
        // distance of 5000, k is 5 and a pointer step of 10 pixels to the right gives px = -100,
        // which moves the camera by +100 in x.
        const float k = (m_camera->cameraPosition() - CKoProject::instance()->selectionCentre(true)).length() / 1000.0f;
        const float px = float(int(2.0f * dx)) * k;
        const float py = float(int(2.0f * dy)) * k;
        m_camera->move(-px, py, 0.0f);
        // The zoom reference shifts by the same x and y as the camera, which keeps their relation
        // through a pan.
        QVector3D reference = m_camera->zoomReference();
        reference.setX(reference.x() - px);
        reference.setY(reference.y() + py);
        m_camera->setZoomReference(reference);
    }
    returnCursor(event);
}

void CGizmo::returnCursor(QMouseEvent *event)
{
    // Synthesized pointers (touch, pen) cannot be warped: the anchor follows
    // them instead.
    if (event->source() != Qt::MouseEventNotSynthesized || !m_widget) {
        m_anchor = event->pos();
        return;
    }
    // Putting the pointer back after each event keeps it from running into the screen's edge. It
    // also means dx and dy hold one step only; the move event this may cause has a step of zero.
    QCursor::setPos(m_widget->mapToGlobal(m_anchor));
}

void CGizmo::setWindowCursor(bool blank)
{
    if (!m_widget)
        return;
    QWidget *window = m_widget->window();
    window->setCursor(blank ? Qt::BlankCursor : Qt::ArrowCursor);
}

void CGizmo::onMouseRelease(QMouseEvent *event)
{
    setWindowCursor(false);
    // Read before endDrag, which resets the handle to 0. The release of a grabbed handle must not
    // change the selection.
    const bool grabbed = m_grabbedHandle != 0;
    endDrag();
    if (grabbed)
        return;
    const bool additive = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && !m_moved)
        selectAt(event->pos(), additive);
    else if (event->button() == Qt::MiddleButton)
        selectInRect(m_lastPoint, event->pos(), additive);
}

// Ends a drag from the release or from a deleted node. Clearing dragging makes the next dragMove
// record fresh start positions; without that it would carry on from the old ones.
void CGizmo::endDrag()
{
    SGizmoState::instance().dragging = false;
    if (m_dragState == Transforming) {
        INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
        QUndoStack *stack = undoStack();
        if (stack && stack->count() > 0) {
            auto *top = dynamic_cast<QVexUndoCommand *>(const_cast<QUndoCommand *>(stack->command(stack->count() - 1)));
            // Qt does not try to merge a pushed command whose id is -1 or differs from the top
            // one's. Changing the top command's id closes this drag's undo step, so the next drag
            // starts its own.
            if (top)
                top->setId(-1);
        }
    }
    m_dragState = Idle;
    m_grabbedHandle = 0;
    m_dragObjects.clear();
}

// Ends the drag at once, as its lists would otherwise still refer to the node. The state goes to
// Idle, so further moves with the button held do nothing.
void CGizmo::onNodeDeleted(CKoObject *node)
{
    if (m_dragState != Transforming || !m_dragObjects.contains(node))
        return;
    // The press hid the cursor, and it has to come back now rather than wait for the release.
    setWindowCursor(false);
    endDrag();
}

void CGizmo::onWheel(QWheelEvent *event)
{
    const float d = float(event->angleDelta().y());
    // A usual wheel notch is 120, so the camera moves by 60 and the zoom reference's z drops by
    // 60.
    m_camera->move(0.0f, 0.0f, d * 0.5f);
    QVector3D reference = m_camera->zoomReference();
    reference.setZ(reference.z() - d * 0.5f);
    m_camera->setZoomReference(reference);
}

void CGizmo::onKeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_R:
        if (CShaderSet *programs = CEngine::instance()->programs()) {
            // Key events arrive outside painting, where the widget's OpenGL context is not
            // current, and rebuilding shaders needs it.
            if (m_widget)
                m_widget->makeCurrent();
            programs->reloadShaders();
            if (m_widget)
                m_widget->doneCurrent();
        }
        break;
    case Qt::Key_F1: m_camera->resetView(); break;
    case Qt::Key_F2: m_camera->viewFromTop(); break;
    case Qt::Key_F3: m_camera->viewFromFront(); break;
    case Qt::Key_F4: m_camera->viewFromRight(); break;
    case Qt::Key_F5: m_camera->viewFromBack(); break;
    case Qt::Key_F6: m_camera->viewFromLeft(); break;
    default: break;
    }
}

// Selection -------------------------------------------------------------------

void CGizmo::selectAt(const QPoint &point, bool additive)
{
    CKoProject *project = CKoProject::instance();
    CKoObject *object = m_pickingBuffer ? m_pickingBuffer->objectAt(point) : nullptr;
    // A plain click on empty space therefore just clears the selection. An additive click adds the
    // node it hits and does not toggle one already selected.
    if (!additive)
        project->clearSelection();
    if (object)
        object->setSelected(true, true);
}

void CGizmo::selectInRect(const QPoint &from, const QPoint &to, bool additive)
{
    CKoProject *project = CKoProject::instance();
    if (!additive)
        project->clearSelection();
    if (!m_pickingBuffer)
        return;
    for (CKoObject *object : m_pickingBuffer->objectsInRect(from, to))
        object->setSelected(true, true);
}

bool CGizmo::isSelectedAt(const QPoint &point) const
{
    CKoObject *object = m_pickingBuffer ? m_pickingBuffer->objectAt(point) : nullptr;
    return object && object->selected();
}

bool CGizmo::hasSelectedAncestor(const CKoObject *object) const
{
    // Starts at the parent, so the node's own selection does not count; null gives false.
    for (const CKoObject *up = object ? object->parent() : nullptr; up; up = up->parent()) {
        if (up->selected())
            return true;
    }
    return false;
}

// Drags -----------------------------------------------------------------------

QVector3D CGizmo::unrotated(const QVector3D &v) const
{
    // Turns an offset in the view plane into world axes. QMatrix4x4::rotate multiplies on the
    // right, so the pitch acts on v first and the yaw second. With a yaw of 90 degrees and no
    // pitch, (1, 0, 0) becomes (0, 0, 1).
    QMatrix4x4 m;
    m.rotate(qRadiansToDegrees(m_camera->yaw()), 0.0f, -1.0f, 0.0f);
    m.rotate(qRadiansToDegrees(m_camera->pitch()), -1.0f, 0.0f, 0.0f);
    return m.map(v);
}

// Gives the point in normalized device coordinates and the inverse view-projection to map it with.
// In an 800 by 600 view, (600, 150) becomes (0.5, 0.5); y is negated because widget rows count
// downward. Needs a widget or a picking buffer for the size, and fails on an empty view or a
// singular matrix.
bool CGizmo::unproject(const QPointF &point, QPointF &ndc, QMatrix4x4 &inverse) const
{
    const float width = m_widget ? float(m_widget->width()) : float(m_pickingBuffer->width());
    const float height = m_widget ? float(m_widget->height()) : float(m_pickingBuffer->height());
    if (width <= 0.0f || height <= 0.0f)
        return false;
    bool invertible = false;
    inverse = m_camera->viewProjection().inverted(&invertible);
    if (!invertible)
        return false;
    ndc = QPointF(2.0f * float(point.x()) / width - 1.0f, -(2.0f * float(point.y()) / height - 1.0f));
    return true;
}

bool CGizmo::rayAt(const QPointF &point, QVector3D &nearPoint, QVector3D &direction) const
{
    QPointF ndc;
    QMatrix4x4 inverse;
    if (!unproject(point, ndc, inverse))
        return false;
    const float x = float(ndc.x());
    const float y = float(ndc.y());
    // Depths -1 and 1 are the near and far planes. The direction is the full span between them,
    // not a unit vector, so planeHit's t runs from 0 at the near plane to 1 at the far one.
    nearPoint = inverse.map(QVector3D(x, y, -1.0f));
    direction = inverse.map(QVector3D(x, y, 1.0f)) - nearPoint;
    return !direction.isNull();
}

bool CGizmo::planeHit(const QPointF &point, const QVector3D &origin, const QVector3D &normal, QVector3D &hit) const
{
    QVector3D nearPoint;
    QVector3D direction;
    if (!rayAt(point, nearPoint, direction))
        return false;
    const float along = QVector3D::dotProduct(direction, normal);
    // Scaled by both lengths, so the test depends on the angle alone: a ray within about 0.006
    // degrees of lying in the plane is refused, as is a zero normal.
    if (qAbs(along) <= 1e-4f * direction.length() * normal.length())
        return false;
    // Solves (nearPoint + t * direction - origin) . normal = 0. From z = 10 along (0, 0, -100) to
    // the plane z = 0, along is -100 and t is -10 / -100 = 0.1.
    const float t = QVector3D::dotProduct(origin - nearPoint, normal) / along;
    // Behind the eye in perspective; an orthographic view sees both ways.
    if (m_viewKind == 0 && t < 0.0f)
        return false;
    hit = nearPoint + t * direction;
    return qIsFinite(hit.x()) && qIsFinite(hit.y()) && qIsFinite(hit.z());
}

// Gives the world offset from the drag's start to the pointer's present place, both projected on
// one plane through m_dragOrigin. On failure offset is left untouched; dragMove relies on this to
// add pixel steps to the last good value.
bool CGizmo::offsetUnderPointer(QVector3D &offset) const
{
    QVector3D normal;
    QVector3D axis;
    // Handles 1 to 3 stand for the x, y and z axes; with any other value the node moves freely in
    // the view's plane.
    if (m_grabbedHandle >= 1 && m_grabbedHandle <= 3) {
        axis[m_grabbedHandle - 1] = 1.0f;
        // The plane through the axis that faces the eye most.
        QVector3D nearPoint;
        QVector3D view;
        if (!rayAt(m_dragStart, nearPoint, view))
            return false;
        view.normalize();
        // Within some 18 degrees of the line of sight the plane turns
        // edge-on and a pixel would throw the object far away.
        if (qAbs(QVector3D::dotProduct(view, axis)) > 0.95f)
            return false;
        // Removing the axis's share from the view direction leaves a normal at right angles to the
        // axis, so the axis lies in the plane.
        normal = view - QVector3D::dotProduct(view, axis) * axis;
        normal.normalize();
    } else {
        // Across the view, as the offset's component along it is cleared.
        const int side = m_camera->viewSide();
        normal = side == 1 || side == 5   ? QVector3D(0.0f, 1.0f, 0.0f)
                 : side == 3 || side == 4 ? QVector3D(1.0f, 0.0f, 0.0f)
                                          : QVector3D(0.0f, 0.0f, 1.0f);
    }
    QVector3D from;
    QVector3D to;
    if (!planeHit(m_dragStart, m_dragOrigin, normal, from) || !planeHit(m_dragPointer, m_dragOrigin, normal, to))
        return false;
    // For an axis only the component along it counts: with handle 2, hits that differ by (3, 5, 0)
    // give (0, 5, 0).
    offset = axis.isNull() ? to - from : axis * QVector3D::dotProduct(to - from, axis);
    return true;
}

void CGizmo::dragMove(float dx, float dy)
{
    CKoProject *project = CKoProject::instance();
    const QList<CKoObject *> selection = project->selection();
    if (selection.isEmpty())
        return;
    SGizmoState &state = SGizmoState::instance();
    // The first step of a drag fixes what later steps measure from: the start positions, the
    // pointer and the centre of the selection.
    if (!state.dragging) {
        state.dragging = true;
        state.startPositions.clear();
        for (CKoObject *object : selection)
            state.startPositions << object->position();
        state.offset = QVector3D();
        m_dragStart = m_anchor;
        m_dragPointer = m_anchor;
        m_dragOrigin = project->selectionCentre(true);
    }
    // The real cursor keeps returning to the anchor, so this point runs on as if it had not. Three
    // steps of 10 pixels to the right put it 30 pixels right of m_dragStart.
    m_dragPointer -= QPointF(dx, dy);
    // The object follows the point under the pointer: a fixed ratio of
    // pixels to distance makes it run ahead of the hand near the eye and
    // lag far from it. An axis seen end-on has no point under the pointer:
    // there the pixels still count.
    if (!offsetUnderPointer(state.offset)) {
        const float k =
            m_viewKind == 0 ? (m_camera->cameraPosition() - project->selectionCentre(true)).length() / 1000.0f : 1.0f;
        state.offset += unrotated(QVector3D(-dx * k, dy * k, 0.0f));
    }
    // Snapping works on a copy. The unsnapped offset stays in the state, so a node caught by a
    // snap comes free once the pointer has gone far enough.
    QVector3D d = state.offset;
    const QVector3D start = state.startPositions.value(0);
    const int side = m_camera->viewSide();
    // Grid first, objects second: where both apply, the object snap has the last word. Both
    // measure from the first selected node's start position.
    if (project->snapToGrid())
        d = snapToGrid(side, d, start);
    if (project->snapToObjects())
        snapToObjects(d, start);
    // Comes after snapping, which may have changed components that the grabbed axis or the view's
    // plane does not allow.
    switch (m_grabbedHandle) {
    case 1: d = QVector3D(d.x(), 0.0f, 0.0f); break;
    case 2: d = QVector3D(0.0f, d.y(), 0.0f); break;
    case 3: d = QVector3D(0.0f, 0.0f, d.z()); break;
    default:
        if (side == 1 || side == 5)
            d.setY(0.0f);
        else if (side == 3 || side == 4)
            d.setX(0.0f);
        else
            d.setZ(0.0f);
        break;
    }
    const bool identityParent = state.parentMatrix.isIdentity();
    QList<SObjectTransform> records;
    for (int i = 0; i < selection.size(); ++i) {
        CKoObject *object = selection.at(i);
        QVector3D p = d;
        if (identityParent && object->parent() && object->parent()->engineObject()) {
            QMatrix4x4 rotation = object->parent()->engineObject()->worldMatrix();
            // An offset, unlike a point, must not pick up the parent's translation.
            rotation.setColumn(3, QVector4D(0.0f, 0.0f, 0.0f, 1.0f));
            p = rotation.map(p);
        }
        SObjectTransform t = CGizmo_record(object);
        // Start plus total offset, not present position plus a step, so rounding does not build up
        // over a drag. Start positions are matched by index and rely on the selection keeping its
        // order; a node beyond the list uses its present position.
        CGizmo_setVector(t.position, state.startPositions.value(i, object->position()) + p);
        records << t;
    }
    CGizmo_push(QT_TRANSLATE_NOOP("CGizmo", "Object position changed"), selection, records);
    state.position = project->selectionCentre(true);
    state.parentMatrix = project->selectionParentRotation();
}

QVector3D CGizmo::snapToGrid(int viewSide, const QVector3D &offset, const QVector3D &start)
{
    const CKoConfiguration *settings = CKoConfiguration::instance();
    const float s1 = settings ? settings->gridWidth : 100.0f;
    const float s2 = settings ? settings->gridHeight : 100.0f;
    const float t = settings ? settings->snappingGrid : 25.0f;
    // Picks the two axes that lie in the view's plane: x and z for sides 1 and 5, y and z for
    // sides 3 and 4, else x and y.
    int first = 0;
    int second = 1;
    if (viewSide == 1 || viewSide == 5) {
        second = 2;
    } else if (viewSide == 3 || viewSide == 4) {
        first = 1;
        second = 2;
    }
    QVector3D d = offset;
    const auto snapAxis = [&](int axis, float spacing) {
        // A spacing of 0 would divide by zero; it leaves the axis unsnapped.
        if (spacing == 0.0f)
            return;
        const float v = start[axis] + d[axis];
        // trunc takes the grid line toward zero. With start 30, offset 80 and spacing 100, v is
        // 110 and g is 100; within the default reach of 25 the offset becomes 70.
        const float g = std::trunc((v + 0.5f) / spacing) * spacing;
        if (g - t < v && v < g + t)
            d[axis] = g - start[axis];
    };
    snapAxis(first, s1);
    snapAxis(second, s2);
    return d;
}

void CGizmo::snapToObjects(QVector3D &d, const QVector3D &s0) const
{
    const CKoConfiguration *settings = CKoConfiguration::instance();
    const float t = settings ? settings->snappingMeshes : 25.0f;
    CKoProject *project = CKoProject::instance();
    // Both tests use open intervals, so a distance of exactly t does not snap.
    const auto within = [t](float a, float b) { return a > b - t && a < b + t; };
    const auto inside = [](float v, float centre, float half) { return v > centre - half && v < centre + half; };
    for (CKoObject *selected : project->selection()) {
        if (!selected->engineObject())
            continue;
        const CAabb a = selected->engineObject()->computeBounds(true, true);
        const QVector3D minA = a.center - a.halfExtents;
        const QVector3D maxA = a.center + a.halfExtents;
        for (CKoObject *candidate : project->allObjects()) {
            if (candidate == selected || candidate->selected() || !candidate->engineObject())
                continue;
            // Boxes are taken with their children, so a node below a parent of a type other than 0
            // is passed over.
            if (candidate->parent() && candidate->parent()->type() != 0)
                continue;
            // Such a node moves along with the selection and cannot serve as a fixed thing to snap
            // to.
            if (hasSelectedAncestor(candidate))
                continue;
            const CAabb b = candidate->engineObject()->computeBounds(true, true);
            const QVector3D minB = b.center - b.halfExtents;
            const QVector3D maxB = b.center + b.halfExtents;
            const QVector3D c = a.center;
            const bool acrossX = inside(c.y() + d.y(), b.center.y(), b.halfExtents.y())
                                 && inside(c.z() + d.z(), b.center.z(), b.halfExtents.z());
            // Sets the offset so that s0.x + d.x is b's low face less a's half extent. With b
            // centred at 500 with half extent 50, a's half extent 20 and s0.x 100, d.x becomes
            // 330. Later candidates see the changed offset and may replace it.
            if (within(maxA.x() + d.x(), minB.x()) && acrossX)
                d.setX(b.center.x() - b.halfExtents.x() - a.halfExtents.x() - s0.x());
            if (within(minA.x() + d.x(), maxB.x()) && acrossX)
                d.setX(b.center.x() + b.halfExtents.x() + a.halfExtents.x() - s0.x());
            // Evaluated after the x snaps, so it sees any x they set; the z test below likewise
            // sees x and y.
            const auto acrossY = [&] {
                return inside(c.x() + d.x(), b.center.x(), b.halfExtents.x())
                       && inside(c.z() + d.z(), b.center.z(), b.halfExtents.z());
            };
            if (within(minA.y() + d.y(), maxB.y()) && acrossY())
                d.setY(b.center.y() + b.halfExtents.y() + a.halfExtents.y() - s0.y());
            if (within(maxA.y() + d.y(), minB.y()) && acrossY())
                d.setY(b.center.y() - b.halfExtents.y() - a.halfExtents.y() - s0.y());
            const auto acrossZ = [&] {
                return inside(c.x() + d.x(), b.center.x(), b.halfExtents.x())
                       && inside(c.y() + d.y(), b.center.y(), b.halfExtents.y());
            };
            if (within(maxA.z() + d.z(), minB.z()) && acrossZ())
                d.setZ(b.center.z() - b.halfExtents.z() - a.halfExtents.z() - s0.z());
            if (within(minA.z() + d.z(), maxB.z()) && acrossZ())
                d.setZ(b.center.z() + b.halfExtents.z() + a.halfExtents.z() - s0.z());
        }
    }
}

void CGizmo::dragRotate(float dx, float dy)
{
    CKoProject *project = CKoProject::instance();
    const QList<CKoObject *> selection = project->selection();
    if (selection.isEmpty() || m_grabbedHandle < 1 || m_grabbedHandle > 3)
        return;
    SGizmoState &state = SGizmoState::instance();
    QVector3D axis;
    axis[m_grabbedHandle - 1] = 1.0f;
    // A single node turns about its own axis, several about the world's.
    if (selection.size() == 1)
        axis = selection.first()->orientation().rotatedVector(axis);
    axis.normalize();
    // Half a degree per pixel: dx + dy = 40 turns by 20 degrees. The quaternion takes half the
    // angle, here 10 degrees, giving a scalar of about 0.985 and a vector of length 0.174.
    const float angle = (dx + dy) * 0.5f;
    const float half = qDegreesToRadians(angle) / 2.0f;
    const QQuaternion r(std::cos(half), axis * std::sin(half));
    QList<SObjectTransform> records;
    for (CKoObject *object : selection) {
        // Multiplying from the left applies the turn in the outer frame. Each event turns the
        // present orientation a little further, so it is normalized to keep rounding from building
        // up.
        const QQuaternion q = (r * object->orientation()).normalized();
        // The position circles the shared pivot by the same turn, which keeps several nodes in
        // formation.
        const QVector3D position = state.rotationPivot + r.rotatedVector(object->position() - state.rotationPivot);
        // Euler angles for turns about x, then y, then z. A quarter turn about z has w = z =
        // 0.7071, so the last atan2 gets (1, 0) and gives 90 degrees.
        const double w = q.scalar(), x = q.x(), y = q.y(), z = q.z();
        const QVector3D euler(CGizmo_finite(qRadiansToDegrees(std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)))),
                              CGizmo_finite(qRadiansToDegrees(std::asin(2 * (w * y - x * z)))),
                              CGizmo_finite(qRadiansToDegrees(std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z)))));
        SObjectTransform t = CGizmo_record(object);
        CGizmo_setVector(t.position, position);
        CGizmo_setVector(t.rotation, euler);
        t.orientation[0] = q.scalar();
        t.orientation[1] = q.x();
        t.orientation[2] = q.y();
        t.orientation[3] = q.z();
        records << t;
    }
    state.orientation = selection.size() == 1 ? selection.first()->orientation() : QQuaternion();
    CGizmo_push(QT_TRANSLATE_NOOP("CGizmo", "Object rotation changed"), selection, records);
}

void CGizmo::dragScale(float dx, float dy, bool uniform)
{
    CKoProject *project = CKoProject::instance();
    const QList<CKoObject *> selection = project->selection();
    if (selection.isEmpty() || m_grabbedHandle < 1 || m_grabbedHandle > 3)
        return;
    // A hundred pixels change the scale by 1. Seen with no yaw or pitch, 50 pixels to the right on
    // handle 1 take a scale of 1 to 1.5.
    const QVector3D v = unrotated(QVector3D(-dx / 100.0f, dy / 100.0f, 0.0f));
    const float s = v[m_grabbedHandle - 1];
    // Motion with no share along the axis pushes no command.
    if (s == 0.0f)
        return;
    QVector3D step;
    if (uniform)
        step = QVector3D(s, s, s);
    else
        step[m_grabbedHandle - 1] = s;
    QList<SObjectTransform> records;
    for (CKoObject *object : selection) {
        QVector3D scale = object->scale() + step;
        if (CEngineObject *engineObject = object->engineObject()) {
            const CAabb box = engineObject->computeBounds(true, false);
            for (int i = 0; i < 3; ++i) {
                // If the step would make the box thinner than 1 on any axis, the node keeps its
                // whole old scale. A half extent of 10 at scale 0.04 gives 0.8 and is refused; so
                // is a negative scale, which stops a drag from mirroring the node.
                if (2.0f * box.halfExtents[i] * scale[i] < 1.0f) {
                    scale = object->scale();
                    break;
                }
            }
        }
        SObjectTransform t = CGizmo_record(object);
        CGizmo_setVector(t.scale, scale);
        records << t;
    }
    CGizmo_push(QT_TRANSLATE_NOOP("CGizmo", "Object scale changed"), selection, records);
}

QVector3D CGizmo::worldPointAt(const QPoint &point) const
{
    const float z = m_pickingBuffer ? m_pickingBuffer->depthAt(point) : 0.0f;
    QPointF ndc;
    QMatrix4x4 inverse;
    // Depth 0 counts as no hit. That, a missing buffer and a failed unproject all return the world
    // origin, which callers cannot tell from a real hit there.
    if (z == 0.0f || !unproject(point, ndc, inverse))
        return QVector3D();
    QVector4D world = inverse.map(QVector4D(float(ndc.x()), float(ndc.y()), z, 1.0f));
    // Mapping a QVector4D does not divide by w, unlike the QVector3D mapping in rayAt, so it is
    // done here, with 0 kept out of the division.
    if (world.w() != 1.0f && world.w() != 0.0f)
        world /= world.w();
    return world.toVector3D();
}

void CGizmo::aimSelectedFixtures(const QPoint &point)
{
    CKoProject *project = CKoProject::instance();
    const QVector3D target = worldPointAt(point);
    for (CKoObject *fixture : project->koFixtures()) {
        if (fixture->selected() && fixture->engineObject())
            fixture->engineObject()->aimAt(target);
    }
    project->setTransformsDirty(true);
}

// Drawing ---------------------------------------------------------------------

void CGizmo::drawHandles(const QMatrix4x4 &rotateParent, const QMatrix4x4 &scaleParent)
{
    // The parent matrices for rotating and scaling come from the caller, since the side view
    // passes identities; the move handles use the shared one in both views.
    const SGizmoState &state = SGizmoState::instance();
    const int side = m_camera->viewSide();
    if (m_transformKind == Rotate)
        m_handleDrawer->drawRotate(side, state.position, m_grabbedHandle, rotateParent,
                                   QMatrix4x4(state.orientation.toRotationMatrix()));
    else if (m_transformKind == Scale)
        m_handleDrawer->drawScale(side, state.position, m_grabbedHandle, scaleParent);
    else
        m_handleDrawer->drawMove(side, state.position, m_grabbedHandle, state.parentMatrix);
    drawSelectionBox();
}

void CGizmo::draw()
{
    if (!isEditing())
        return;
    if (!m_handleDrawer)
        createDrawers();
    const SGizmoState &state = SGizmoState::instance();
    if (CKoProject::instance()->selection().isEmpty()) {
        m_gridAlphaTarget = 0.0f;
    } else {
        m_gridAlphaTarget = 0.6f;
        drawHandles(state.parentMatrix, state.parentMatrix);
    }
    // Each draw leaves 80% of the gap to the target: from 0 toward 0.6 it goes 0.12, then 0.216.
    // The gap alone would never close, so within 0.01 it jumps to the target; on the way out that
    // reaches 0 and the grid is no longer drawn.
    m_gridAlpha = (m_gridAlpha - m_gridAlphaTarget) * 0.8f + m_gridAlphaTarget;
    if (qAbs(m_gridAlpha - m_gridAlphaTarget) < 0.01f)
        m_gridAlpha = m_gridAlphaTarget;
    if (m_gridAlpha > 0.0f)
        m_gridDrawer->draw(m_gridAlpha, m_camera->viewSide(), state.position);
    // Face culling ends up on, whatever the drawers did with it.
    if (QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl())
        gl->glEnable(GL_CULL_FACE);
}

void CGizmo::drawSideView()
{
    if (!isEditing())
        return;
    if (!m_handleDrawer)
        createDrawers();
    if (CKoProject::instance()->selection().isEmpty()) {
        // Only the target is set here; draw() is what moves the alpha and draws the grid.
        m_gridAlphaTarget = 0.0f;
        return;
    }
    m_gridAlphaTarget = 0.8f;
    drawHandles(QMatrix4x4(), QMatrix4x4());
}

void CGizmo::drawSelectionBox()
{
    if (m_boxDrawer)
        m_boxDrawer->draw(m_selectionBox);
}

void CGizmo::drawPickingHandles(QOpenGLShaderProgram *picking)
{
    // The conditions match those under which handles are drawn, so an unseen handle cannot be
    // picked.
    if (!isEditing() || CKoProject::instance()->selection().isEmpty())
        return;
    if (!m_handleDrawer)
        createDrawers();
    const SGizmoState &state = SGizmoState::instance();
    const int side = m_camera->viewSide();
    if (m_transformKind == Rotate)
        m_handleDrawer->pickRotate(picking, side, state.position, state.parentMatrix,
                                   QMatrix4x4(state.orientation.toRotationMatrix()));
    else if (m_transformKind == Scale)
        m_handleDrawer->pickScale(picking, side, state.position, state.parentMatrix);
    else
        m_handleDrawer->pickMove(picking, side, state.position, state.parentMatrix);
}

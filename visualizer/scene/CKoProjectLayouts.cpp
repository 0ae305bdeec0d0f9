/*
 * Computes places for a list of objects in circles, lines, grids and rectangles, or from the
 * controller's plan, and rebuilds fixtures whose profile has changed. A layout takes each object's
 * current transform as a start, overwrites position or rotation, and hands the whole list to one
 * ChangeObjectTransformCommand, so objects move through the undo stack rather than directly. Most
 * layouts are built around layoutCentre, which depends on the selection and the gizmo pivot, so
 * both must be current before the call. The profile rebuild stands apart: it takes the engine and
 * scene locks and bypasses the undo stack.
 */
#include "CKoProject.h"

#include "CAabb.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CSceneLock.h"
#include "ChangeObjectTransformCommand.h"
#include "INodeObserver.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Every layout turns degrees into radians with this single-precision factor,
// so that places computed here and by the wizard's preview agree.
constexpr float CKoProjectLayouts_degreesToRadians = 0.017453292f;

// The object's place as a layout starts from: orientation and size neutral,
// so the command derives the orientation from the rotation and keeps the
// scale given.
SObjectTransform CKoProjectLayouts_start(CKoObject *object)
{
    SObjectTransform t;
    const QVector3D position = object->position();
    const QVector3D rotation = object->rotation();
    const QVector3D scale = object->scale();
    for (int i = 0; i < 3; ++i) {
        t.position[i] = position[i];
        t.rotation[i] = rotation[i];
        t.scale[i] = scale[i];
        t.size[i] = 0.0f;
    }
    return t;
}

void CKoProjectLayouts_setPosition(SObjectTransform &t, const QVector3D &position)
{
    t.position[0] = position.x();
    t.position[1] = position.y();
    t.position[2] = position.z();
}

void CKoProjectLayouts_setRotation(SObjectTransform &t, const QVector3D &rotation)
{
    t.rotation[0] = rotation.x();
    t.rotation[1] = rotation.y();
    t.rotation[2] = rotation.z();
}

// The two lists are read in parallel, so the transforms must have the length and order of the
// objects, including objects that keep their place.
void CKoProjectLayouts_push(const char *text, const QList<CKoObject *> &objects,
                            const QList<SObjectTransform> &transforms)
{
    pushUndoCommand(new ChangeObjectTransformCommand(QCoreApplication::translate("CKoProject", text), objects,
                                                     transforms));
}

// The circle layouts share their places; facing adds the turn with the place.
void CKoProjectLayouts_circle(const QList<CKoObject *> &objects, const QVector3D &centre, float rX, float rY,
                              float rZ, bool facing)
{
    // Lays a full circle around each axis whose radius is not negative, x then y then z, with one
    // undo step per axis. A later circle overwrites the place given by an earlier one. Fewer than
    // two objects are left alone.
    const int n = objects.size();
    if (n < 2)
        return;
    const float radii[3] = {rX, rY, rZ};
    for (int axis = 0; axis < 3; ++axis) {
        const float radius = radii[axis];
        // Written as a negation so that a NaN radius is skipped along with negative ones. Zero is
        // accepted and gathers the objects at the centre.
        if (!(radius >= 0.0f))
            continue;
        QList<SObjectTransform> transforms;
        float angle = 0.0f;
        for (CKoObject *object : objects) {
            SObjectTransform t = CKoProjectLayouts_start(object);
            // The product is formed in single precision and widened afterwards; doing it in double
            // would shift the places slightly from the shared factor's results.
            const double radians = double(angle * CKoProjectLayouts_degreesToRadians);
            const float c = float(double(radius) * std::cos(radians));
            const float s = float(double(radius) * std::sin(radians));
            QVector3D rotation = object->rotation();
            QVector3D place;
            if (axis == 0) {
                place = QVector3D(centre.x(), centre.y() + c, centre.z() + s);
                // Around x the rotation is replaced even without facing, by zero. The other two
                // axes keep the object's own rotation in that case.
                rotation = facing ? QVector3D(angle + 180.0f, 0.0f, 0.0f) : QVector3D();
            } else if (axis == 1) {
                place = QVector3D(centre.x() + c, centre.y(), centre.z() + s);
                if (facing)
                    rotation = QVector3D(0.0f, -angle, 0.0f);
            } else {
                place = QVector3D(centre.x() + c, centre.y() + s, centre.z());
                if (facing)
                    rotation = QVector3D(0.0f, 0.0f, angle);
            }
            CKoProjectLayouts_setPosition(t, place);
            CKoProjectLayouts_setRotation(t, rotation);
            transforms.append(t);
            // Four objects stand at 0, 90, 180 and 270 degrees; the last stops one step short of
            // 360, so it does not fall on the first.
            angle += 360.0f / float(n);
        }
        CKoProjectLayouts_push("Circle position changed", objects, transforms);
    }
}

} // namespace

// Returns the point the layouts are built around. That is the middle of the objects' joint bounds
// when a single object of ObjectType outside any fixture is selected, and the gizmo's rotation
// pivot otherwise, or when none of the objects has an engine object to measure.
QVector3D CKoProject::layoutCentre(const QList<CKoObject *> &objects) const
{
    // A folder chosen alone stands for its contents: its own pivot says
    // nothing about where they are.
    if (m_selection.size() == 1 && m_selection.first()->type() == CKoObject::ObjectType
        && !m_selection.first()->ownerFixture()) {
        CAabb box;
        bool first = true;
        for (CKoObject *object : objects) {
            if (!object->engineObject())
                continue;
            const CAabb bounds = object->engineObject()->computeBounds(true, true);
            // The first bounds replace the box instead of being united with it, so the default box
            // cannot pull the centre away from the objects.
            if (first)
                box = bounds;
            else
                box.unite(bounds);
            first = false;
        }
        if (!first)
            return box.center;
    }
    return SGizmoState::instance().rotationPivot;
}

// Places fixtures by the controller's flat plan, with the middle of the plan's extent at x = 0 and
// z = 0. A factor of 5 means scale 1: plan x values 10 and 30 become -10 and 10. The rotation
// stays as it was.
void CKoProject::importPositions(const QList<CKoObject *> &objects, float factorX, float factorZ)
{
    if (objects.isEmpty())
        return;
    QList<CKoFixture *> fixtures;
    for (CKoObject *object : objects) {
        auto *fixture = dynamic_cast<CKoFixture *>(object);
        // All or nothing: one object that is no fixture or has no controller position ends the
        // layout before anything is moved.
        if (!fixture || !fixture->controllerPosition())
            return;
        fixtures.append(fixture);
    }
    float minX = fixtures.first()->controllerPosition()[0];
    float maxX = minX;
    float minY = fixtures.first()->controllerPosition()[1];
    float maxY = minY;
    for (const CKoFixture *fixture : qAsConst(fixtures)) {
        const float *plan = fixture->controllerPosition();
        minX = qMin(minX, plan[0]);
        maxX = qMax(maxX, plan[0]);
        minY = qMin(minY, plan[1]);
        maxY = qMax(maxY, plan[1]);
    }
    // Two thirds of the room's height, the same for all: a room 6 high hangs them at 4.
    const float height = (m_roomSize.y() + m_roomSize.y()) / 3.0f;
    QList<SObjectTransform> transforms;
    for (CKoFixture *fixture : qAsConst(fixtures)) {
        const float *plan = fixture->controllerPosition();
        SObjectTransform t = CKoProjectLayouts_start(fixture);
        // Plan y is subtracted from the middle, so it runs against z: plan values 0 and 40 become
        // 20 and -20 at factor 5.
        CKoProjectLayouts_setPosition(t, QVector3D((plan[0] - (minX + maxX) * 0.5f) * factorX / 5.0f, height,
                                                   ((minY + maxY) * 0.5f - plan[1]) * factorZ / 5.0f));
        transforms.append(t);
        fixture->layoutBulbs();
    }
    CKoProjectLayouts_push("Import position", objects, transforms);
}

void CKoProject::circlePositions(const QList<CKoObject *> &objects, float radiusX, float radiusY, float radiusZ)
{
    CKoProjectLayouts_circle(objects, layoutCentre(objects), radiusX, radiusY, radiusZ, false);
}

void CKoProject::circleFacingPositions(const QList<CKoObject *> &objects, float radiusX, float radiusY,
                                       float radiusZ)
{
    CKoProjectLayouts_circle(objects, layoutCentre(objects), radiusX, radiusY, radiusZ, true);
}

// Spreads either positions or rotations evenly along the list. Mode 0 treats x, y, z as the whole
// span, other modes up to 1 as the step between neighbours, and modes above 1 as a span of
// rotation added to the first object's, with positions kept and centred ignored.
void CKoProject::linePositions(const QList<CKoObject *> &objects, float x, float y, float z, int mode,
                               bool centred)
{
    const int n = objects.size();
    if (n < 2)
        return;
    const QVector3D whole(x, y, z);
    // The guard above keeps the divisor at 1 or more. Four objects have three gaps, so a span of
    // 90 gives steps of 30.
    const QVector3D share = whole / float(n - 1);
    QList<SObjectTransform> transforms;
    if (mode > 1) {
        const QVector3D first = objects.first()->rotation();
        for (int i = 0; i < n; ++i) {
            SObjectTransform t = CKoProjectLayouts_start(objects.at(i));
            CKoProjectLayouts_setRotation(t, first + float(i) * share);
            transforms.append(t);
        }
    } else {
        const QVector3D step = mode == 0 ? share : whole;
        const QVector3D first = centred ? layoutCentre(objects) - float(n) * step / 2.0f
                                        : objects.first()->position();
        for (int i = 0; i < n; ++i) {
            SObjectTransform t = CKoProjectLayouts_start(objects.at(i));
            CKoProjectLayouts_setPosition(t, first + float(i) * step);
            transforms.append(t);
        }
    }
    CKoProjectLayouts_push("Line position changed", objects, transforms);
    INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
}

// Fills a grid row by row. Columns run along x, while rows advance y and z together, so giving
// both height and depth tilts the grid. With 3 columns and width 20 the step is 10, and object 4
// lands in row 1, column 1. Placed objects lose their rotation.
void CKoProject::matrixPositions(const QList<CKoObject *> &objects, float columns, float rows, float width,
                                 float height, float depth)
{
    const int n = objects.size();
    if (n == 0)
        return;
    const QVector3D centre = layoutCentre(objects);
    QVector3D start = centre;
    // A single column stays on the centre, and its step is set to 0 below, which also avoids
    // dividing by columns - 1 = 0. Rows are treated alike.
    if (columns != 1.0f)
        start.setX(centre.x() - width / 2.0f);
    if (rows != 1.0f) {
        start.setY(centre.y() - height / 2.0f);
        start.setZ(centre.z() - depth / 2.0f);
    }
    const float stepX = columns == 1.0f ? 0.0f : width / (columns - 1.0f);
    const float stepY = rows == 1.0f ? 0.0f : height / (rows - 1.0f);
    const float stepZ = rows == 1.0f ? 0.0f : depth / (rows - 1.0f);
    QList<SObjectTransform> transforms;
    for (CKoObject *object : objects)
        transforms.append(CKoProjectLayouts_start(object));
    // Cells past the list stay empty; objects past the cells stay where they
    // are. The cell index only grows, so the walk ends with the list; a grid
    // of less than one column a row is still walked no further than the
    // list is long.
    bool done = false;
    for (int r = 0; float(r) < rows && r <= n && !done; ++r) {
        for (int c = 0; float(c) < columns && c <= n; ++c) {
            const float cell = columns * float(r) + float(c);
            // The negated comparison also stops on NaN, which an infinite column count gives in
            // row 0, so the index below stays inside the list.
            if (!(cell < float(n))) {
                done = true;
                break;
            }
            SObjectTransform &t = transforms[int(cell)];
            CKoProjectLayouts_setPosition(t, QVector3D(start.x() + float(c) * stepX, start.y() + float(r) * stepY,
                                                       start.z() + float(r) * stepZ));
            CKoProjectLayouts_setRotation(t, QVector3D());
        }
    }
    CKoProjectLayouts_push("Matrix position changed", objects, transforms);
}

// Walks the outline in the horizontal plane at the centre's height: along +x, then +z, -x and -z,
// starting from the corner with the lowest x and z. Rotations are reset.
void CKoProject::rectanglePositions(const QList<CKoObject *> &objects, float width, float depth)
{
    const int n = objects.size();
    if (n == 0)
        return;
    const QVector3D centre = layoutCentre(objects);
    const int q = n / 4;
    const int r = n % 4;
    // The remainder goes to side 0 first, then the opposite side 2, then side 1. Ten objects give
    // 3, 2, 3, 2 and seven give 2, 2, 2, 1; the sum is n each time, so every object gets a
    // transform.
    const int sides[4] = {q + (r > 0 ? 1 : 0), q + (r > 2 ? 1 : 0), q + (r > 1 ? 1 : 0), q};
    float px = centre.x() - width / 2.0f;
    float pz = centre.z() - depth / 2.0f;
    QList<SObjectTransform> transforms;
    int index = 0;
    for (int side = 0; side < 4; ++side) {
        const int count = sides[side];
        for (int k = 0; k < count && index < n; ++k, ++index) {
            SObjectTransform t = CKoProjectLayouts_start(objects.at(index));
            CKoProjectLayouts_setPosition(t, QVector3D(px, centre.y(), pz));
            CKoProjectLayouts_setRotation(t, QVector3D());
            transforms.append(t);
            // The position is advanced after placing, so a corner belongs to the side that starts
            // there. With width 30 and three objects, side 0 uses -15, -5 and 5 from the centre,
            // and the last one sets x to exactly 15 for side 1, free of summed rounding.
            const bool last = k == count - 1;
            switch (side) {
            case 0: px = last ? centre.x() + width / 2.0f : px + width / float(count); break;
            case 1: pz = last ? centre.z() + depth / 2.0f : pz + depth / float(count); break;
            case 2: px = last ? centre.x() - width / 2.0f : px - width / float(count); break;
            default: pz -= depth / float(count); break;
            }
        }
    }
    CKoProjectLayouts_push("Rectangle position changed", objects, transforms);
}

// Rebuilds the model of the fixtures that use this profile. Each is taken out of the project,
// built again and added back as a tree, and the render lists are renewed once after the loop while
// both locks are still held.
void CKoProject::UpdateFixturesFPXData(CFPXFixture *profile)
{
    QTimerLocker engineLock("CKoProject::UpdateFixturesFPXData ");
    {
        CSceneLockGuard sceneLock(true, true);
        // A copy is walked, because the body takes fixtures out of the project and adds them
        // again.
        const QList<CKoObject *> fixtures = m_koFixtures;
        for (CKoObject *node : fixtures) {
            auto *fixture = dynamic_cast<CKoFixture *>(node);
            if (!fixture || fixture->profile() != profile)
                continue;
            // Read before buildModel and set back after the tree is added, so the rebuild does not
            // lose the fixture's size.
            const QVector3D kept = fixture->size();
            // The parts stay under the fixture until the rebuild deletes them;
            // detached they would be no one's.
            const QList<CKoObject *> children = fixture->children();
            for (CKoObject *child : children)
                removeObject(child, false);
            // The old parts and the fixture must be out of the project before the build, since
            // addObjectTree afterwards enters the fixture and its new parts together.
            unregisterObject(fixture);
            fixture->buildModel();
            addObjectTree(fixture);
            fixture->setSize(kept);
        }
        rebuildRenderLists();
        m_transformsDirty = true;
    }
}

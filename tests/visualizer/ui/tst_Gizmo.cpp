#include "CCamera.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CPickingBuffer.h"
#include "CShader.h"
#include "OpenGLWidget.h"
#include "QVexUndoCommand.h"

#include "../engine/EngineObjectRig.h"
#include "GizmoViewRig.h"

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

#include "ZenTestMain.h"

#include <cmath>
#include <memory>

// A main view in build mode looking at the stage from the front, 1000 units
// away: two quads left and right of a par, a quad under a parent that cannot
// be selected, and a small box below. Every drag is sent as the mouse would
// send it, with the pointer going back to the press point after each step.
class TestGizmo : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<OpenGLWidget> m_view;
    std::unique_ptr<enginerig::Rig> m_rig;
    CKoObject3D *m_left = nullptr;
    CKoObject3D *m_right = nullptr;
    CKoObject3D *m_box = nullptr;
    CKoObject *m_lockedParent = nullptr;
    CKoObject3D *m_lockedChild = nullptr;

    CGizmo *gizmo() const { return m_view->gizmo(); }
    CPickingBuffer *buffer() const { return gizmo()->pickingBuffer(); }

    CKoObject3D *quad(const QVector3D &position, float size, CKoObject *parent = nullptr)
    {
        auto *node = new CKoObject3D(QStringLiteral("quad"), QStringLiteral(":/library/plane.dae"));
        node->setSelectable(true);
        node->setParent(parent);
        node->setPosition(position);
        // The plane lies flat; turned like the back wall it faces the camera.
        node->setRotation(QVector3D(-90.0f, 0.0f, 0.0f));
        node->setScale(QVector3D(size, 1.0f, size));
        if (!parent)
            CKoProject::instance()->addObjectTree(node);
        return node;
    }

    void settle() { gizmorig::settle(m_view.get()); }

    QPoint onScreen(const QVector3D &world) const { return gizmorig::onScreen(m_view.get(), world); }

    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        gizmorig::mouse(m_view.get(), type, pos, button, buttons, modifiers);
    }

    // Press at from, steps of the given offsets from the press point, release
    // at the last one.
    void drag(const QPoint &from, const QList<QPoint> &steps, Qt::MouseButton button = Qt::LeftButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
        for (const QPoint &step : steps)
            mouse(QEvent::MouseMove, from + step, Qt::NoButton, button, modifiers);
        mouse(QEvent::MouseButtonRelease, from + (steps.isEmpty() ? QPoint() : steps.last()), button, Qt::NoButton,
              modifiers);
    }

    void click(const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        drag(at, {}, Qt::LeftButton, modifiers);
    }

    // Where the handle shows: the picture of a press is searched for its
    // colour.
    QPoint handlePoint(int handle)
    {
        mouse(QEvent::MouseButtonPress, QPoint(0, 0), Qt::MiddleButton, Qt::MiddleButton);
        mouse(QEvent::MouseButtonRelease, QPoint(0, 0), Qt::MiddleButton, Qt::NoButton, Qt::ShiftModifier);
        const QImage &image = buffer()->colourImage();
        QList<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (buffer()->gizmoHandleAt(QPoint(x, y)) == handle)
                    points << QPoint(x, y);
        return points.isEmpty() ? QPoint(-1, -1) : points.at(points.size() / 2);
    }

    void select(const QList<CKoObject *> &objects)
    {
        CKoProject::instance()->clearSelection();
        for (CKoObject *object : objects)
            object->setSelected(true, true);
        settle();
    }

    static QString names(const QList<CKoObject *> &objects, const QMap<CKoObject *, QString> &known)
    {
        QStringList list;
        for (CKoObject *object : objects)
            list << known.value(object, QStringLiteral("?"));
        list.sort();
        return list.join(QLatin1Char(','));
    }

    QMap<CKoObject *, QString> known() const
    {
        return {{m_left, QStringLiteral("left")},
                {m_right, QStringLiteral("right")},
                {m_box, QStringLiteral("box")},
                {m_rig->fixture.get(), QStringLiteral("fixture")}};
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<enginerig::Rig>();
        QVERIFY(m_rig->load(enginerig::dimmerProfile(int(CFPXFixture::Trad))));
        m_view = std::make_unique<OpenGLWidget>(OpenGLWidget::MainView);
        m_view->resize(320, 200);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(CEngine::instance()->isInitialized());
        m_view->makeCurrent();
        CKoProject::setInstance(new CKoProject);
        CKoProject *project = CKoProject::instance();
        m_left = quad(QVector3D(-200.0f, 0.0f, 0.0f), 100.0f);
        m_right = quad(QVector3D(200.0f, 0.0f, 0.0f), 100.0f);
        m_box = new CKoObject3D(QStringLiteral("box"), QStringLiteral(":/models/par/base.dae"));
        m_box->setSelectable(true);
        m_box->setPosition(QVector3D(0.0f, -250.0f, 0.0f));
        project->addObjectTree(m_box);
        m_lockedParent = new CKoObject;
        m_lockedParent->setSelectable(false);
        project->addObjectTree(m_lockedParent);
        m_lockedChild = quad(QVector3D(-200.0f, 250.0f, 0.0f), 100.0f, m_lockedParent);
        project->addObjectTree(m_lockedChild);
        m_rig->fixture->setSelectable(true);
        m_rig->fixture->setPosition(QVector3D(0.0f, 0.0f, 0.0f));
        project->addObjectTree(m_rig->fixture.get());
        gizmo()->camera()->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 1000.0f)});
        settle();
        for (int i = 0; i < 60; ++i)
            m_view->grabFramebuffer();
    }

    void init()
    {
        gizmo()->setMode(CGizmo::BuildMode);
        gizmo()->setTransformKind(CGizmo::Move);
        CKoProject *project = CKoProject::instance();
        project->clearSelection();
        project->setSnapToGrid(false);
        project->setSnapToObjects(false);
        const QList<QPair<CKoObject *, QVector3D>> places{{m_left, QVector3D(-200.0f, 0.0f, 0.0f)},
                                                          {m_right, QVector3D(200.0f, 0.0f, 0.0f)},
                                                          {m_box, QVector3D(0.0f, -250.0f, 0.0f)}};
        for (const auto &place : places) {
            place.first->setPosition(place.second);
            place.first->setOrientation(QQuaternion());
            place.first->setRotation(QVector3D(place.first == m_box ? 0.0f : -90.0f, 0.0f, 0.0f));
            place.first->setLocked(false);
        }
        m_left->setScale(QVector3D(100.0f, 1.0f, 100.0f));
        m_right->setScale(QVector3D(100.0f, 1.0f, 100.0f));
        m_box->setScale(QVector3D(1.0f, 1.0f, 1.0f));
        undoStackClear();
        gizmo()->camera()->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 1000.0f)});
        for (int i = 0; i < 60; ++i)
            gizmo()->camera()->update(false);
        settle();
    }

    void cleanupTestCase()
    {
        m_view->makeCurrent();
        CKoProject *project = CKoProject::instance();
        project->clearSelection();
        undoStackClear();
        CKoProject::setInstance(new CKoProject);
        m_rig.reset();
        m_view.reset();
    }

    // What the picture answers at a point; a handle covers what lies behind
    // it and is no object itself.
    void picking_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("selectFirst");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("handle");
        QTest::newRow("background") << QStringLiteral("background") << false << QString() << 0;
        QTest::newRow("quad") << QStringLiteral("left") << false << QStringLiteral("left") << 0;
        QTest::newRow("bulb of the fixture") << QStringLiteral("fixture") << false << QStringLiteral("fixture") << 0;
        QTest::newRow("under a parent that cannot be selected") << QStringLiteral("locked") << false << QString()
                                                                << 0;
        QTest::newRow("X handle over the right quad") << QStringLiteral("handle") << true << QString() << 1;
    }

    void picking()
    {
        QFETCH(QString, at);
        QFETCH(bool, selectFirst);
        QFETCH(QString, object);
        QFETCH(int, handle);
        if (selectFirst) {
            // The left quad's X arrow reaches over the gap into the right
            // quad once the right one stands close.
            m_right->setPosition(QVector3D(-40.0f, 0.0f, -100.0f));
            select({m_left});
        }
        const QMap<QString, QVector3D> points{{QStringLiteral("background"), QVector3D(100.0f, 150.0f, 0.0f)},
                                              {QStringLiteral("left"), QVector3D(-200.0f, 0.0f, 0.0f)},
                                              {QStringLiteral("fixture"), QVector3D(0.0f, 0.0f, 0.0f)},
                                              {QStringLiteral("locked"), QVector3D(-200.0f, 250.0f, 0.0f)}};
        QPoint point = at == QLatin1String("handle") ? handlePoint(1) : onScreen(points.value(at));
        if (at != QLatin1String("handle")) {
            mouse(QEvent::MouseButtonPress, point, Qt::MiddleButton, Qt::MiddleButton);
            mouse(QEvent::MouseButtonRelease, point, Qt::MiddleButton, Qt::NoButton, Qt::ShiftModifier);
        }
        QVERIFY(point.x() >= 0);
        QCOMPARE(known().value(buffer()->objectAt(point)), object);
        QCOMPARE(buffer()->gizmoHandleAt(point), handle);
    }

    // A click chooses, Shift or Control adds, empty space clears unless they
    // are held; a slow drag whose steps stay within 5 pixels is a click.
    void clickSelection_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("slow");
        QTest::addColumn<QString>("expected");
        QTest::newRow("click") << QStringLiteral("left") << int(Qt::NoModifier) << false << QStringLiteral("left");
        QTest::newRow("shift adds") << QStringLiteral("left") << int(Qt::ShiftModifier) << false
                                    << QStringLiteral("left,right");
        QTest::newRow("control adds") << QStringLiteral("left") << int(Qt::ControlModifier) << false
                                      << QStringLiteral("left,right");
        QTest::newRow("empty space clears") << QStringLiteral("background") << int(Qt::NoModifier) << false
                                            << QString();
        QTest::newRow("empty space with shift keeps") << QStringLiteral("background") << int(Qt::ShiftModifier)
                                                      << false << QStringLiteral("right");
        QTest::newRow("slow drag on an object") << QStringLiteral("left") << int(Qt::NoModifier) << true
                                                << QStringLiteral("left");
        QTest::newRow("slow drag on empty space") << QStringLiteral("background") << int(Qt::NoModifier) << true
                                                  << QString();
    }

    void clickSelection()
    {
        QFETCH(QString, at);
        QFETCH(int, modifiers);
        QFETCH(bool, slow);
        QFETCH(QString, expected);
        select({m_right});
        const QPoint point = onScreen(at == QLatin1String("left") ? QVector3D(-200.0f, 0.0f, 0.0f)
                                                                  : QVector3D(100.0f, 150.0f, 0.0f));
        if (slow) {
            // Each step lands 4 pixels from the press point, where the
            // pointer went back to.
            drag(point, {QPoint(4, 0), QPoint(0, 4), QPoint(-4, 0), QPoint(3, 3)});
        } else {
            click(point, Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(names(CKoProject::instance()->selection(), known()), expected);
        QCOMPARE(gizmo()->dragState(), int(CGizmo::Idle));
    }

    // Left from empty space orbits even in build view, right pans, the wheel
    // zooms; none of them changes an object.
    void navigation_data()
    {
        QTest::addColumn<int>("input");
        QTest::newRow("left drag from empty space") << 0;
        QTest::newRow("right drag on the selected quad") << 1;
        QTest::newRow("wheel") << 2;
    }

    void navigation()
    {
        QFETCH(int, input);
        select({m_left});
        CCamera *camera = gizmo()->camera();
        const SCameraView before = camera->view();
        if (input == 0) {
            drag(onScreen(QVector3D(100.0f, 150.0f, 0.0f)), {QPoint(20, 0), QPoint(20, 0)});
        } else if (input == 1) {
            drag(onScreen(QVector3D(-200.0f, 0.0f, 0.0f)), {QPoint(20, 10), QPoint(20, 10)}, Qt::RightButton);
        } else {
            QWheelEvent wheel(QPointF(160, 100), QPointF(m_view->mapToGlobal(QPoint(160, 100))), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_view.get(), &wheel);
        }
        const SCameraView after = camera->view();
        if (input == 0) {
            // 40 pixels at 0.2 degree each.
            QCOMPARE(qRound(std::remainder(qRadiansToDegrees(double(after.yaw - before.yaw)), 360.0) * 10.0), -80);
            QCOMPARE(after.position, before.position);
        } else if (input == 1) {
            QCOMPARE(after.yaw, before.yaw);
            QVERIFY(after.position.x() != before.position.x());
            QVERIFY(after.position.y() != before.position.y());
        } else {
            QCOMPARE(after.position.z() - before.position.z(), -60.0f);
        }
        QCOMPARE(m_left->position(), QVector3D(-200.0f, 0.0f, 0.0f));
        QCOMPARE(undoStack()->count(), 0);
    }

    // One move drag of many steps is one undo entry, undone to where the
    // drag began; the next drag makes a new one. A locked object of the
    // selection stays put.
    void moveDragIsOneUndoStep()
    {
        select({m_left, m_right});
        m_right->setLocked(true);
        const QPoint on = onScreen(QVector3D(-200.0f, 0.0f, 0.0f));
        QList<QPoint> steps;
        for (int i = 0; i < 10; ++i)
            steps << QPoint(10, 0);
        drag(on, steps);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Object position changed"));
        QVERIFY2(m_left->position().x() > -150.0f, qPrintable(QString::number(double(m_left->position().x()))));
        QCOMPARE(m_left->position().z(), 0.0f);
        QCOMPARE(m_right->position(), QVector3D(200.0f, 0.0f, 0.0f));
        QVERIFY(!SGizmoState::instance().dragging);
        settle();
        drag(onScreen(m_left->position()), {QPoint(0, -20)});
        QCOMPARE(undoStack()->count(), 2);
        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(m_left->position(), QVector3D(-200.0f, 0.0f, 0.0f));
    }

    // In perspective the dragged object stays under the pointer, whatever
    // its distance from the eye: the move is where the pointer's ray meets
    // the plane across the view, not a fixed ratio of the pixels.
    void moveFollowsThePointer_data()
    {
        QTest::addColumn<float>("pitchDegrees");
        QTest::addColumn<float>("yawDegrees");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<int>("steps");
        QTest::newRow("50 px right, seen from aside") << 20.0f << 30.0f << QPoint(10, 0) << 5;
        QTest::newRow("100 px left, seen from aside") << 20.0f << 30.0f << QPoint(-10, 0) << 10;
        QTest::newRow("50 px up, seen from aside") << 20.0f << 30.0f << QPoint(0, -10) << 5;
        QTest::newRow("100 px diagonally, seen from the front") << 0.0f << 0.0f << QPoint(-6, 8) << 10;
        QTest::newRow("100 px, seen from above") << 290.0f << 10.0f << QPoint(-8, 6) << 10;
    }

    void moveFollowsThePointer()
    {
        QFETCH(float, pitchDegrees);
        QFETCH(float, yawDegrees);
        QFETCH(QPoint, step);
        QFETCH(int, steps);
        gizmo()->camera()->setView(SCameraView{qDegreesToRadians(pitchDegrees), qDegreesToRadians(yawDegrees),
                                               QVector3D(0.0f, 0.0f, 1000.0f)});
        for (int i = 0; i < 60; ++i)
            gizmo()->camera()->update(false);
        // The right quad lies flat for a view from above, facing the eye otherwise.
        if (pitchDegrees > 45.0f)
            m_right->setRotation(QVector3D(0.0f, 0.0f, 0.0f));
        select({m_right});
        // A point of the quad away from the handles at its centre: one
        // that the picture says is the quad and no handle.
        mouse(QEvent::MouseButtonPress, QPoint(0, 0), Qt::MiddleButton, Qt::MiddleButton);
        mouse(QEvent::MouseButtonRelease, QPoint(0, 0), Qt::MiddleButton, Qt::NoButton, Qt::ShiftModifier);
        const QVector3D start = m_right->position();
        const bool flat = pitchDegrees > 45.0f;
        QVector3D grabbed;
        QPoint from(-1, -1);
        for (float a : {40.0f, -40.0f, 30.0f, -30.0f}) {
            for (float b : {40.0f, -40.0f, 30.0f, -30.0f}) {
                const QVector3D candidate = start + (flat ? QVector3D(a, 0.0f, b) : QVector3D(a, b, 0.0f));
                const QPoint at = onScreen(candidate);
                if (from.x() < 0 && buffer()->objectAt(at) == m_right && buffer()->gizmoHandleAt(at) == 0) {
                    from = at;
                    grabbed = candidate;
                }
            }
        }
        QVERIFY(from.x() >= 0);
        const QPoint to = from + step * steps;
        const QRect inside = m_view->rect().adjusted(10, 10, -10, -10);
        QVERIFY2(inside.contains(from) && inside.contains(to),
                 qPrintable(QStringLiteral("%1,%2 to %3,%4").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y())));
        drag(from, QVector<QPoint>(steps, step).toList());
        // A drag of the object, not of the camera.
        QCOMPARE(undoStack()->count(), 1);
        settle();
        const QPoint now = onScreen(grabbed + m_right->position() - start);
        QVERIFY2((now - to).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("under %1,%2 instead of %3,%4; moved to %5")
                                .arg(now.x())
                                .arg(now.y())
                                .arg(to.x())
                                .arg(to.y())
                                .arg(QStringLiteral("%1, %2, %3")
                                         .arg(double(m_right->position().x()))
                                         .arg(double(m_right->position().y()))
                                         .arg(double(m_right->position().z())))));
    }

    // The grid line a value snaps to is the one towards zero, within the
    // snapping distance.
    void gridSnapping_data()
    {
        QTest::addColumn<float>("offset");
        QTest::addColumn<float>("snapped");
        QTest::newRow("110 snaps back to 100") << 110.0f << 100.0f;
        QTest::newRow("130 is beyond the distance") << 130.0f << 130.0f;
        QTest::newRow("90 looks at the line below") << 90.0f << 90.0f;
        QTest::newRow("190 too") << 190.0f << 190.0f;
        QTest::newRow("-110 snaps to -100") << -110.0f << -100.0f;
    }

    void gridSnapping()
    {
        QFETCH(float, offset);
        QFETCH(float, snapped);
        // The front view snaps x and y and leaves z.
        const QVector3D d = CGizmo::snapToGrid(0, QVector3D(offset, 0.0f, 7.0f), QVector3D(0.0f, 0.0f, 0.0f));
        QCOMPARE(d, QVector3D(snapped, 0.0f, 7.0f));
    }

    // The grid applies to the drag itself: 110 units right lands on 100.
    void gridSnappingInADrag()
    {
        CKoProject::instance()->setSnapToGrid(true);
        // Above the fixture, clear of it; 150 is too far from a line to
        // snap.
        m_left->setPosition(QVector3D(0.0f, 150.0f, 0.0f));
        select({m_left});
        // Off the handles in the middle.
        const QPoint on = onScreen(QVector3D(-35.0f, 115.0f, 0.0f));
        mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(gizmo()->grabbedHandle(), 0);
        // The pointer goes to where the point it holds shows 110 further.
        mouse(QEvent::MouseMove, onScreen(QVector3D(75.0f, 115.0f, 0.0f)), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(m_left->position(), QVector3D(100.0f, 150.0f, 0.0f));
    }

    // Y handle: 180 pixels up turns a single object 90 degrees about its own
    // Y; as far right as up turns nothing; two objects turn about the world
    // Y through the pivot.
    void rotateDrag_data()
    {
        QTest::addColumn<bool>("two");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<float>("angle");
        QTest::newRow("single, 180 up") << false << QPoint(0, -180) << 90.0f;
        QTest::newRow("single, 180 left") << false << QPoint(-180, 0) << 90.0f;
        QTest::newRow("single, as far right as up") << false << QPoint(90, -90) << 0.0f;
        QTest::newRow("two, 180 up") << true << QPoint(0, -180) << 90.0f;
    }

    void rotateDrag()
    {
        QFETCH(bool, two);
        QFETCH(QPoint, step);
        QFETCH(float, angle);
        gizmo()->setTransformKind(CGizmo::Rotate);
        // Leaning, so that its own Y is not the world's.
        const QQuaternion lean = QQuaternion::fromAxisAndAngle(1.0f, 0.0f, 0.0f, 30.0f);
        m_left->setOrientation(lean);
        select(two ? QList<CKoObject *>{m_left, m_right} : QList<CKoObject *>{m_left});
        const QPoint grab = handlePoint(2);
        QVERIFY(grab.x() >= 0);
        // Each step is measured from the press point.
        mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 3; ++i)
            mouse(QEvent::MouseMove, grab + step / 3, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, grab + step / 3, Qt::LeftButton, Qt::NoButton);
        const QVector3D axis = two ? QVector3D(0.0f, 1.0f, 0.0f) : lean.rotatedVector(QVector3D(0.0f, 1.0f, 0.0f));
        const QQuaternion expected = QQuaternion::fromAxisAndAngle(axis, angle) * lean;
        const QQuaternion got = m_left->orientation();
        QVERIFY2(qAbs(QQuaternion::dotProduct(got, expected)) > 0.9999f,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(double(got.scalar())).arg(double(got.x()))
                                .arg(double(got.y())).arg(double(got.z()))));
        if (two) {
            // About the pivot halfway between them: the quads swap sides in
            // depth, 90 degrees round.
            QVERIFY(qAbs(m_left->position().x()) < 0.01f);
            QVERIFY(qAbs(qAbs(m_left->position().z()) - 200.0f) < 0.01f);
            QVERIFY(qAbs(m_right->position().z() + m_left->position().z()) < 0.01f);
        } else {
            QCOMPARE(m_left->position(), QVector3D(-200.0f, 0.0f, 0.0f));
        }
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Object rotation changed"));
    }

    // Shift scales all axes alike; a step that would make an object thinner
    // than one unit leaves that object (a flat quad) and not the others; a
    // step of 0 pushes nothing.
    void scaleDrag_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<QVector3D>("boxScale");
        QTest::addColumn<int>("entries");
        QTest::newRow("Y only") << false << QPoint(0, -50) << QVector3D(1.0f, 1.5f, 1.0f) << 1;
        QTest::newRow("shift: all axes") << true << QPoint(0, -50) << QVector3D(1.5f, 1.5f, 1.5f) << 1;
        QTest::newRow("across the Y handle: no step") << true << QPoint(50, 0) << QVector3D(1.0f, 1.0f, 1.0f) << 0;
    }

    void scaleDrag()
    {
        QFETCH(bool, shift);
        QFETCH(QPoint, step);
        QFETCH(QVector3D, boxScale);
        QFETCH(int, entries);
        gizmo()->setTransformKind(CGizmo::Scale);
        select({m_box, m_right});
        const QPoint grab = handlePoint(2);
        QVERIFY(grab.x() >= 0);
        drag(grab, {step}, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(m_box->scale(), boxScale);
        QCOMPARE(m_right->scale(), QVector3D(100.0f, 1.0f, 100.0f));
        QCOMPARE(undoStack()->count(), entries);
        if (entries)
            QCOMPARE(undoStack()->text(0), QStringLiteral("Object scale changed"));
    }

    // With Alt over nothing the selected fixtures aim at the origin, as if
    // told to aim there.
    void altAimsAtTheOrigin()
    {
        CKoFixture *fixture = m_rig->fixture.get();
        fixture->setPosition(QVector3D(0.0f, 300.0f, 200.0f));
        fixture->setRotation(QVector3D());
        settle();
        fixture->engineObject()->aimAt(QVector3D());
        const QVector3D aimed = fixture->rotation();
        fixture->setRotation(QVector3D());
        select({fixture});
        QVERIFY(aimed != QVector3D());
        const QPoint empty = onScreen(QVector3D(150.0f, 150.0f, 0.0f));
        mouse(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        mouse(QEvent::MouseMove, empty + QPoint(1, 0), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        mouse(QEvent::MouseButtonRelease, empty + QPoint(1, 0), Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
        QVERIFY(CKoProject::instance()->transformsDirty());
        fixture->setPosition(QVector3D());
        const QVector3D got = fixture->rotation();
        fixture->setRotation(QVector3D());
        settle();
        QCOMPARE(got, aimed);
    }

    // A dragged object deleted under the drag ends it as if released; the
    // later steps change nothing.
    void objectDeletedMidDrag()
    {
        CKoObject3D *doomed = quad(QVector3D(0.0f, 150.0f, 0.0f), 60.0f);
        select({doomed});
        const QPoint on = onScreen(QVector3D(0.0f, 150.0f, 0.0f));
        mouse(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, on + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(gizmo()->dragState(), int(CGizmo::Transforming));
        QVERIFY(SGizmoState::instance().dragging);
        const int entries = undoStack()->count();
        CKoProject::instance()->removeObject(doomed, true);
        delete doomed;
        QCOMPARE(gizmo()->dragState(), int(CGizmo::Idle));
        QVERIFY(!SGizmoState::instance().dragging);
        mouse(QEvent::MouseMove, on + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, on + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(undoStack()->count(), entries);
        undoStackClear();
    }

    // In build view the frame carries the handles and the box round the
    // selection; the show view and an empty selection carry none.
    void handlesInTheFrame_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("changed");
        QTest::newRow("build view, selected") << int(CGizmo::BuildMode) << true << true;
        QTest::newRow("build view, nothing selected") << int(CGizmo::BuildMode) << false << false;
        QTest::newRow("show view, selected") << int(CGizmo::ShowMode) << true << false;
    }

    void handlesInTheFrame()
    {
        QFETCH(int, mode);
        QFETCH(bool, selected);
        QFETCH(bool, changed);
        gizmo()->setMode(CGizmo::ShowMode);
        const QImage plain = m_view->grabFramebuffer();
        gizmo()->setMode(mode);
        select(selected ? QList<CKoObject *>{m_right} : QList<CKoObject *>{});
        for (int i = 0; i < 20; ++i)
            m_view->grabFramebuffer();
        const QImage frame = m_view->grabFramebuffer();
        const QPoint centre = onScreen(QVector3D(200.0f, 0.0f, 0.0f));
        int differing = 0;
        for (int y = centre.y() - 40; y <= centre.y() + 40; ++y)
            for (int x = centre.x() - 40; x <= centre.x() + 40; ++x)
                differing += plain.pixel(x, y) != frame.pixel(x, y);
        QCOMPARE(differing > 20, changed);
    }

    // F1 to F6 set the camera presets; R loads the programs again.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("side");
        QTest::newRow("F2 top") << int(Qt::Key_F2) << 5;
        QTest::newRow("F3 front") << int(Qt::Key_F3) << 0;
        QTest::newRow("F4 right") << int(Qt::Key_F4) << 3;
        QTest::newRow("F5 back") << int(Qt::Key_F5) << 2;
        QTest::newRow("F6 left") << int(Qt::Key_F6) << 4;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, side);
        QTest::keyClick(m_view.get(), Qt::Key(key));
        QCOMPARE(gizmo()->camera()->viewSide(), side);
        QTest::keyClick(m_view.get(), Qt::Key_F1);
        QCOMPARE(gizmo()->camera()->view().yaw, 0.0f);
    }

    void reloadKey()
    {
        CShader *before = CEngine::instance()->program(QStringLiteral("picking"));
        const GLuint id = before->programId();
        QTest::keyClick(m_view.get(), Qt::Key_R);
        m_view->makeCurrent();
        CShader *after = CEngine::instance()->program(QStringLiteral("picking"));
        QVERIFY(after && after->isLinked());
        QVERIFY(after != before || after->programId() != id);
    }
};

ZEN_TEST_MAIN(TestGizmo)
#include "tst_Gizmo.moc"

/*
 * Renders a small scene once into a picking buffer, then asks that buffer which object, gizmo
 * handle and depth lie under given pixels. initTestCase builds the view, the camera, the owners,
 * four cubes and the 160 by 100 buffer, and the test slots share them. World points become pixels
 * through onScreen, which uses the camera's present matrix, so the camera has to stand where it
 * stood for the render whenever a slot queries the shared buffer. The one slot that moves it puts
 * it back.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CPickingBuffer.h"
#include "EngineView.h"
#include "MeshCube.h"

#include <QtTest>

#include "ZenTestMain.h"

#include <memory>

// Three cubes side by side seen from the front: a free one on the left, a
// part of a selectable fixture in the middle, a part of a fixture that cannot
// be selected on the right; above the middle one a model in a folder.
class TestCPickingBuffer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<EngineView> m_view;
    std::unique_ptr<CGizmo> m_controller;
    // One mesh serves all four nodes, which are given only a raw pointer to it, so it is reset
    // after them.
    std::unique_ptr<MeshCube> m_cube;
    std::unique_ptr<CKoObject> m_owner;
    std::unique_ptr<CKoObject> m_lockedOwner;
    std::unique_ptr<CKoObject3D> m_free;
    std::unique_ptr<CKoObject3D> m_part;
    std::unique_ptr<CKoObject3D> m_lockedPart;
    std::unique_ptr<CKoObject> m_folder;
    std::unique_ptr<CKoObject3D> m_model;
    std::unique_ptr<CPickingBuffer> m_buffer;

    // The world transform is worked out here, after the position is set; a later setPosition needs
    // another applyTransform, as initTestCase does for the model. The caller owns the node even
    // when it has a parent.
    std::unique_ptr<CKoObject3D> cubeAt(float x, CKoObject *owner)
    {
        auto node = std::make_unique<CKoObject3D>();
        CEngineObject::create(node.get(), m_cube.get());
        node->setSelectable(true);
        node->setParent(owner);
        node->setPosition(QVector3D(x, 0.0f, 0.0f));
        node->engineObject()->applyTransform(QMatrix4x4());
        return node;
    }

    // Where a world point shows in the view, rows from the top.
    QPoint onScreen(const QVector3D &world) const
    {
        // Maps -1..1 to 0..width, and flips y because it points up in device coordinates while
        // rows count down. In a 160 by 100 buffer, (0, 0) lands on pixel (80, 50).
        const QVector3D ndc = m_controller->camera()->viewProjection().map(world);
        return QPoint(int((ndc.x() + 1.0f) / 2.0f * m_buffer->width()),
                      int((1.0f - ndc.y()) / 2.0f * m_buffer->height()));
    }

private slots:
    void initTestCase()
    {
        m_view = std::make_unique<EngineView>();
        m_view->resize(160, 100);
        m_view->drawFrames = false;
        m_view->show();
        // The context is made current only once the window is exposed and the view has started;
        // the mesh and the buffer are created after that.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY(m_view->started);
        m_view->makeCurrent();
        m_cube.reset(MeshCube::create(30.0f, 30.0f, 30.0f, GL_TRIANGLES));
        m_controller = std::make_unique<CGizmo>();
        CCamera *camera = m_controller->camera();
        camera->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 300.0f)});
        // The camera is stepped after setView and before its matrix is used, by the render as well
        // as by onScreen.
        for (int i = 0; i < 60; ++i)
            camera->update(false);

        m_owner = std::make_unique<CKoFixture>();
        m_owner->setSelectable(true);
        m_lockedOwner = std::make_unique<CKoFixture>();
        m_lockedOwner->setSelectable(false);
        m_folder = std::make_unique<CKoObject>();
        m_folder->setSelectable(true);
        m_free = cubeAt(-70.0f, nullptr);
        m_part = cubeAt(0.0f, m_owner.get());
        m_lockedPart = cubeAt(70.0f, m_lockedOwner.get());
        m_model = cubeAt(0.0f, m_folder.get());
        m_model->setPosition(QVector3D(0.0f, 40.0f, 0.0f));
        m_model->engineObject()->applyTransform(QMatrix4x4());
        m_buffer = std::make_unique<CPickingBuffer>(m_controller.get(), 160, 100);
        // The locked part is drawn too, so the tests can tell "drawn but not selectable" from
        // "nothing drawn".
        m_buffer->render({m_free.get(), m_part.get(), m_lockedPart.get(), m_model.get()});
        QVERIFY(!CEngine::instance()->isSuspended());
    }

    void cleanupTestCase()
    {
        m_view->makeCurrent();
        m_buffer.reset();
        // The owners outlive this function in their own pointers, so the parts are detached from
        // them before being deleted.
        for (CKoObject3D *part : {m_free.get(), m_part.get(), m_lockedPart.get(), m_model.get()})
            part->setParent(nullptr);
        m_free.reset();
        m_part.reset();
        m_lockedPart.reset();
        m_model.reset();
        m_cube.reset();
        // Comes after the buffer, nodes and mesh are gone, but while the view's context is still
        // current.
        CEngine::instance()->releaseGL();
        m_view->doneCurrent();
        m_view.reset();
    }

    // A part of a fixture answers for the fixture, and only a selectable one
    // answers; a model in a folder answers for itself, not for the folder.
    void objectUnderThePoint_data()
    {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free object") << -70.0f << 0.0f << QStringLiteral("free");
        QTest::newRow("part of a selectable fixture") << 0.0f << 0.0f << QStringLiteral("owner");
        QTest::newRow("part of a fixture that cannot be selected") << 70.0f << 0.0f << QString();
        QTest::newRow("model in a folder") << 0.0f << 40.0f << QStringLiteral("model");
        // x = 35 is midway between the cubes at 0 and 70, in the gap between them.
        QTest::newRow("background") << 35.0f << 0.0f << QString();
    }

    void objectUnderThePoint()
    {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(QString, expected);
        // A name that is not a key gives nullptr from value(), which is what the locked part and
        // the background rows expect.
        const QMap<QString, CKoObject *> objects{{QStringLiteral("free"), m_free.get()},
                                                 {QStringLiteral("owner"), m_owner.get()},
                                                 {QStringLiteral("model"), m_model.get()}};
        const QPoint point = onScreen(QVector3D(x, y, 0.0f));
        QCOMPARE(m_buffer->objectAt(point), objects.value(expected));
        QCOMPARE(m_buffer->gizmoHandleAt(point), 0);
        // Where nothing was drawn, the depth is the cleared one.
        QCOMPARE(m_buffer->depthAt(point) != 0.0f, x != 35.0f);
    }

    void outsideTheBuffer_data()
    {
        QTest::addColumn<QPoint>("point");
        // Valid pixels run from 0 to 159 and from 0 to 99, so these points are each a single pixel
        // past an edge.
        QTest::newRow("left of it") << QPoint(-1, 50);
        QTest::newRow("below it") << QPoint(80, 100);
        QTest::newRow("right of it") << QPoint(160, 50);
    }

    void outsideTheBuffer()
    {
        QFETCH(QPoint, point);
        QCOMPARE(m_buffer->objectAt(point), nullptr);
        QCOMPARE(m_buffer->gizmoHandleAt(point), 0);
        QCOMPARE(m_buffer->depthAt(point), 0.0f);
        QVERIFY(m_buffer->objectsInRect(point, point).isEmpty());
    }

    // The nearer a surface, the smaller its depth.
    void depthFollowsDistance()
    {
        const float front = m_buffer->depthAt(onScreen(QVector3D(-70.0f, 0.0f, 0.0f)));
        CCamera *camera = m_controller->camera();
        camera->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 600.0f)});
        for (int i = 0; i < 60; ++i)
            camera->update(false);
        // The second buffer needs the view's context current for its own render. It leaves
        // m_buffer as it was for the other slots.
        m_view->makeCurrent();
        CPickingBuffer farther(m_controller.get(), 160, 100);
        farther.render({m_free.get()});
        const QVector3D ndc = camera->viewProjection().map(QVector3D(-70.0f, 0.0f, 0.0f));
        // The same mapping as onScreen, with half of 160 and half of 100 written out.
        const float back = farther.depthAt(QPoint(int((ndc.x() + 1.0f) * 80.0f), int((1.0f - ndc.y()) * 50.0f)));
        // The camera goes back before the check, because a failing QVERIFY2 returns at once and
        // would leave the next slot with the wrong matrix.
        camera->setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 300.0f)});
        for (int i = 0; i < 60; ++i)
            camera->update(false);
        QVERIFY2(front > -1.0f && front < back && back < 1.0f,
                 qPrintable(QStringLiteral("%1 %2").arg(double(front)).arg(double(back))));
    }

    // The rectangle is walked from the press corner towards the release
    // corner; each owner is listed once, in the order first met.
    void objectsInTheRectangle_data()
    {
        QTest::addColumn<bool>("leftToRight");
        QTest::newRow("left to right") << true;
        QTest::newRow("bottom right to top left") << false;
    }

    void objectsInTheRectangle()
    {
        QFETCH(bool, leftToRight);
        const QPoint topLeft(0, 0);
        const QPoint bottomRight(159, 99);
        const QList<CKoObject *> found = leftToRight ? m_buffer->objectsInRect(topLeft, bottomRight)
                                                     : m_buffer->objectsInRect(bottomRight, topLeft);
        // The free cube comes before the higher model, so columns are walked first and the pixels
        // within a column second. The model and the fixture's part share columns, and going down
        // meets the model first. From the other corner the order is reversed. The locked fixture
        // is in neither list.
        const QList<CKoObject *> expected = leftToRight
                                                ? QList<CKoObject *>{m_free.get(), m_model.get(), m_owner.get()}
                                                : QList<CKoObject *>{m_owner.get(), m_model.get(), m_free.get()};
        QCOMPARE(found, expected);
        // A rectangle over the background finds nothing.
        const QPoint gap = onScreen(QVector3D(35.0f, 0.0f, 0.0f));
        // Three by three pixels around the middle of the gap.
        QVERIFY(m_buffer->objectsInRect(gap - QPoint(1, 1), gap + QPoint(1, 1)).isEmpty());
    }
};

ZEN_TEST_MAIN(TestCPickingBuffer)
#include "tst_CPickingBuffer.moc"

/*
 * Places one-beam fixtures on a mapping canvas and checks the outlines and the list of controls
 * that its beams provide. Outline positions depend on the canvas's scale and translation, so cases
 * set these first and compare with rectangles mapped by hand. The record-mode case adds a mapping
 * manager and compares the overlay's own drawing with one painted directly from the beams. The
 * manager and the mapping screen are shared beyond a case, so the cases that touch them clear them
 * at the end.
 */
#include <QtTest>

#include "CMidiMessage.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerMappingControlOverlay.h"
#include "PlanTestRig.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QPainter>

#include <memory>

// The plan's beams as mappable controls: each outlined on the overlay
// while more than half of it is in view, in canvas coordinates, and
// forgotten with the items; the canvas itself never outlined.
class TestMappableBeams : public QObject
{
    Q_OBJECT

    static QView2DItemFixtureBeamV5 *beamOf(QView2DItemFixtureV5 *item)
    {
        // The cast is unchecked and takes the first child to be the beam, which suits the rig's
        // single-beam fixtures.
        return static_cast<QView2DItemFixtureBeamV5 *>(item->children().first());
    }

private slots:
    // A 30-unit beam at plan 100,100 on a 100 x 100 canvas at scale 1,
    // panned so that the canvas's left or top edge cuts it.
    void visibleWhenMoreThanHalfEachWay_data()
    {
        // The offset is how far into the beam the canvas corner falls. Of 30 units, 15 leaves
        // exactly half, which is too little, and 14 leaves 16, which is enough. The fourth row is
        // whole across but keeps only 10 units down, and one short direction hides the outline.
        QTest::addColumn<QPointF>("inView");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("whole") << QPointF(0, 0) << true;
        QTest::newRow("exactly half across") << QPointF(15, 0) << false;
        QTest::newRow("just over half across") << QPointF(14, 0) << true;
        QTest::newRow("across whole, a third down") << QPointF(0, 20) << false;
        QTest::newRow("out of view") << QPointF(40, 0) << false;
    }
    void visibleWhenMoreThanHalfEachWay()
    {
        QFETCH(QPointF, inView);
        QFETCH(bool, outlined);
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        canvas.resize(100, 100);
        QView2DItemFixtureBeamV5 *beam = beamOf(placeFixture(canvas, rig.single(1, QPoint(), 30), QPoint(100, 100)));
        // Taken in plan coordinates, before the view is moved.
        const QRect bounds = beam->shape().boundingRect().toRect();
        // The canvas's top-left corner lands inView into the beam.
        canvas.setScale(1.0);
        // Negated, because the translation moves the plan under the canvas. With the beam's corner
        // at (100, 100) and an offset of (15, 0) it is (-115, -100), which puts the beam's left
        // edge at -15.
        canvas.setTranslation(-(QPointF(bounds.topLeft()) + inView));
        QVERIFY(beam->usesOverlayShape());
        if (!outlined) {
            // A beam too far out of view gives neither a rectangle nor a shape, so there is
            // nothing left to map.
            QCOMPARE(beam->overlayRect(), QRect());
            QVERIFY(beam->overlayShape().isEmpty());
            return;
        }
        const QTransform view = canvas.viewTransform();
        QCOMPARE(beam->overlayShape().boundingRect(), view.map(beam->shape()).boundingRect());
        // The bounds grow to whole plan units before mapping, and then corner and size are rounded
        // separately. Rounding the mapped rectangle's edges instead could differ by a pixel.
        const QRectF mapped = view.mapRect(QRectF(beam->boundingRect().toAlignedRect()));
        QCOMPARE(beam->overlayRect(), QRect(mapped.topLeft().toPoint(), mapped.size().toSize()));
    }

    void panMovesTheOutlinesWithoutARebuild()
    {
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        canvas.resize(100, 100);
        QView2DItemFixtureBeamV5 *beam = beamOf(placeFixture(canvas, rig.single(), QPoint(10, 10)));
        canvas.setScale(1.0);
        canvas.setTranslation(QPointF(0, 0));
        const QRect before = beam->overlayRect();
        // An empty rectangle at the start would make the comparison after the pan meaningless.
        QVERIFY(!before.isEmpty());
        canvas.setTranslation(QPointF(20, 5), true);
        // At scale 1 a pan of (20, 5) plan units moves the outline by the same number of pixels.
        QCOMPARE(beam->overlayRect(), before.translated(20, 5));
        // The list still holds the one beam object, so the pan has neither added nor replaced
        // controls.
        QCOMPARE(canvas.subControls().size(), 1);
        QCOMPARE(canvas.subControls().first(), static_cast<CTriggerMappingControl *>(beam));
        // Panned far enough the beam leaves the view.
        canvas.setTranslation(QPointF(-500, 0), true);
        QCOMPARE(beam->overlayRect(), QRect());
    }

    void canvasIsNeverOutlined()
    {
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        canvas.resize(100, 100);
        QCOMPARE(canvas.overlayRect(), QRect());
        // The canvas does answer with a shape, but an empty one, both before and after it gets an
        // item.
        QVERIFY(canvas.usesOverlayShape());
        placeFixture(canvas, rig.single());
        QCOMPARE(canvas.overlayRect(), QRect());
        QVERIFY(canvas.overlayShape().boundingRect().isEmpty());
    }

    void beamsDrawOnTheCanvasOverlay()
    {
        // Installed before the canvas is made, as the canvas is expected to have an overlay of its
        // own further down.
        CTriggerMappingControlOverlay::installFactory();
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        QView2DItemFixtureBeamV5 *beam = beamOf(placeFixture(canvas, rig.single()));
        QVERIFY(CTriggerMappingControlOverlay::of(&canvas));
        QCOMPARE(CTriggerMappingControlOverlay::of(&canvas)->parentWidget(), static_cast<QWidget *>(&canvas));
        // Beams have no overlay to themselves; they share the one that is a child of the canvas.
        QCOMPARE(beam->overlay(), canvas.overlay());
        QCOMPARE(canvas.actionType(), 251);
        // The screen is set for the class as a whole, so it is reset for the cases that follow.
        CTriggerMappingControl::setScreen(nullptr);
    }

    // Record mode keeps the overlay's picture between blinks; whatever
    // moves the outlines or changes the labels draws it again, as the
    // beams would be drawn afresh.
    void recordOverlayFollowsTheView_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("zoom") << QStringLiteral("zoom");
        QTest::newRow("pan") << QStringLiteral("pan");
        QTest::newRow("mapping added") << QStringLiteral("map");
        QTest::newRow("mapping removed") << QStringLiteral("unmap");
    }
    void recordOverlayFollowsTheView()
    {
        QFETCH(QString, change);
        CTriggerMappingControlOverlay::installFactory();
        // Created for each row and destroyed at its end. The block below makes sure the rig and
        // canvas are gone by then.
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        {
            PlanTestRig rig;
            auto canvas = std::make_unique<QTMCView2DWidget>();
            canvas->resize(200, 120);
            // Shown, the overlay follows the canvas's size at once.
            canvas->show();
            for (int i = 0; i < 4; ++i) {
                // The beams start at 10, 55, 100 and 145 across and 10 to 40 down, so at scale 1
                // all four fit in the canvas of 200 by 120.
                QView2DItemFixtureBeamV5 *beam =
                    beamOf(placeFixture(*canvas, rig.single(i + 1), QPoint(10 + 45 * i, 10 + 10 * i)));
                beam->setActionTarget(CTriggerTarget::fromIndex(i, CTriggerTarget::Selection));
            }
            canvas->setScale(1.0);
            canvas->setTranslation(QPointF(0, 0));
            // The second byte is 60 plus the beam's index, 61 and 62 for the first two mappings,
            // so no two beams answer to the same message.
            auto mapBeam = [&](int i) {
                CTriggerMappingControl *beam = canvas->subControls().at(i);
                CMidiMessageData data(QByteArray::fromHex("90") + char(60 + i) + char(0x7f));
                manager->addMapping(TriggerEventMidi,
                                    new CTriggerMapping(manager->createAction(beam),
                                                        new CTriggerEventMidi(CMidiMessage(data, "Pads"))));
            };
            // Beams 1 and 2 are mapped and beam 0 is left free for the row that adds a mapping.
            // The row that removes one still has another left.
            mapBeam(1);
            mapBeam(2);
            manager->setRecordingState(true, TriggerEventMidi);
            QWidget *overlay = CTriggerMappingControlOverlay::of(canvas.get());
            // Goes through the overlay widget's own painting, so a kept picture would show up
            // here.
            auto grabbed = [overlay] {
                QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                return image;
            };
            // Paints each beam straight onto an image and so bypasses any kept picture. Size,
            // format, font and antialiasing match the overlay's, because the images are compared
            // pixel by pixel.
            auto afresh = [&] {
                QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setFont(overlay->font());
                painter.setRenderHint(QPainter::Antialiasing);
                for (const CTriggerMappingControl *beam : canvas->subControls())
                    beam->paintOverlay(&painter);
                return image;
            };
            // Also makes the overlay draw once before the change, so that there is an old picture
            // which could wrongly survive.
            const QImage before = grabbed();
            QCOMPARE(before, afresh());

            if (change == QLatin1String("zoom")) {
                canvas->setScale(1.5);
            } else if (change == QLatin1String("pan")) {
                canvas->setTranslation(QPointF(7, 3), true);
            } else if (change == QLatin1String("map")) {
                mapBeam(0);
            } else {
                CTriggerMapping *mapping = manager->mappingsOfKind(TriggerEventMidi).first();
                // Removing a mapping doesn't delete it; the caller does so afterwards.
                manager->removeMapping(TriggerEventMidi, mapping);
                delete mapping;
            }
            const QImage after = grabbed();
            // Both checks are needed: the first shows that the change is visible at all, the
            // second that the new picture is complete and not partly old.
            QVERIFY(after != before);
            QCOMPARE(after, afresh());

            // Recording ends first, then the mappings go while their beams still exist, and only
            // then the canvas with its beams.
            manager->setRecordingState(false, QtVexMappingManager::NoKind);
            manager->deleteAllMappings();
            canvas.reset();
        }
        QtVexMappingManager::destroyInstance();
        CTriggerMappingControl::setScreen(nullptr);
    }

    void clearItemsForgetsEveryBeam()
    {
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        placeFixture(canvas, rig.single(1));
        placeFixture(canvas, rig.single(2), QPoint(50, 0));
        QCOMPARE(canvas.subControls().size(), 2);
        canvas.clearItems();
        // The items are gone, so a beam still listed here would be a dangling pointer.
        QVERIFY(canvas.subControls().isEmpty());
        // The canvas outlives its beams: a new item starts the list again.
        QView2DItemFixtureBeamV5 *beam = beamOf(placeFixture(canvas, rig.single(3)));
        // The whole list is compared, so an old entry left beside the new beam would fail.
        QCOMPARE(canvas.subControls(), QList<CTriggerMappingControl *>{beam});
    }
};

ZEN_TEST_MAIN(TestMappableBeams)
#include "tst_MappableBeams.moc"

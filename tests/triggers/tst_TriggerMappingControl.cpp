/*
 * Checks the mix-in that makes a widget, or an object without one, assignable to triggers: how it
 * enters and leaves the manager's list, which event kinds it takes, whether it counts as a toggle,
 * and where its overlay is drawn. A fresh manager is created before each slot and data row, and
 * controls find it through the singleton when they are constructed, given an action code or
 * destroyed. The geometry and painting slots also need the overlay factory installed once at the
 * start, and some of them need recording switched on.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "CSceneLive.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerMappingControlOverlay.h"
#include "QAdvancedPushButton.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <memory>

// The mix-in on its own: registration, accepted kinds, the toggle answer and
// the geometry the overlay draws by.

namespace {

// Widget and mix-in are one object here. Base comes first in the list, so the widget part is
// constructed before the mix-in is handed this, and destroyed after the mix-in has gone.
template<typename Base>
class Mappable : public Base, public CTriggerMappingControl
{
public:
    explicit Mappable(int code = -1) : CTriggerMappingControl(this, code) {}
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// A control without a widget.
class Bare : public CTriggerMappingControl
{
public:
    using CTriggerMappingControl::CTriggerMappingControl;
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// A control outlined by a shape of its own.
class Shaped : public CTriggerMappingControl
{
public:
    Shaped() : CTriggerMappingControl(static_cast<QWidget *>(nullptr), 251) {}
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
    // Returns the public member, so a test can change the outline between two paints of the same
    // control.
    QPainterPath overlayShape() const override { return shape; }
    bool usesOverlayShape() const override { return true; }
    QPainterPath shape;
};

CMidiMessage note(int number)
{
    // The number becomes a MIDI data byte, so it must stay within 0 to 127.
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex("90") + char(number) + char(0x7f)), "Pads");
}

} // namespace

// Needed for QPainterPath to be used as a test data column, and it has to stand outside any
// namespace.
Q_DECLARE_METATYPE(QPainterPath)

class TestTriggerMappingControl : public QObject
{
    Q_OBJECT

    QtVexMappingManager *manager = nullptr;

private slots:
    // The widgets' rectangles and the drawing are the screens' side, which
    // the program installs at start.
    void initTestCase() { CTriggerMappingControlOverlay::installFactory(); }
    void cleanupTestCase() { CTriggerMappingControl::setScreen(nullptr); }
    // Runs before each data row too, so the list of controls starts empty and can be compared as a
    // whole.
    void init() { manager = QtVexMappingManager::createInstance(); }
    void cleanup()
    {
        // Some slots start recording and leave it on, so it is stopped here while the manager
        // still exists.
        manager->stopRecording();
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    void registersOnceAtTheFirstCode_data()
    {
        QTest::addColumn<int>("built");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("occurrences");
        QTest::addColumn<int>("targetKind");

        // A control with code -1 is not in the list, and its target has kind 6.
        QTest::newRow("-1 stays out") << -1 << QList<int>{} << 0 << 6;
        QTest::newRow("-1 then 251") << -1 << QList<int>{251} << 1 << 5;
        // The second code changes the target from kind 5 to 2 but does not register the control
        // again.
        QTest::newRow("-1, 251, then 107") << -1 << QList<int>{251, 107} << 1 << 2;
        // Going back to -1 resets the target to kind 6, yet the control stays registered.
        QTest::newRow("-1, 251, then -1 again") << -1 << QList<int>{251, -1} << 1 << 6;
        QTest::newRow("built with 150") << 150 << QList<int>{} << 1 << 1;
        QTest::newRow("built with 150, then 151") << 150 << QList<int>{151} << 1 << 1;
    }

    void registersOnceAtTheFirstCode()
    {
        QFETCH(int, built);
        QFETCH(QList<int>, codes);
        Bare control(nullptr, built);
        for (int code : codes)
            control.setActionType(code);
        // Counted instead of looked up, so a second registration is noticed.
        QTEST(manager->mappableControls().count(&control), "occurrences");
        QTEST(control.actionTarget().kind, "targetKind");
        // All six kinds are accepted from the start, whatever the code, even for the control that
        // is not registered.
        for (int kind = 0; kind < 6; ++kind)
            QVERIFY(control.acceptsEventKind(kind));
    }

    void destroyingRemovesEveryOccurrence()
    {
        Bare before(nullptr, 107);
        auto control = std::make_unique<Bare>(nullptr, 107);
        // The constructor has registered the control already; the manager does not filter
        // duplicates, so it is now listed twice.
        manager->registerControl(control.get());
        Bare after(nullptr, 107);
        QCOMPARE(manager->mappableControls().count(control.get()), 2);
        control.reset();
        // Both entries must go, or the list would keep a pointer to a destroyed control. The
        // neighbours stay in their order.
        QCOMPARE(manager->mappableControls(), (QList<CTriggerMappingControl *>{&before, &after}));
    }

    void aControlOutlivingTheManagerIsJustDestroyed()
    {
        auto control = std::make_unique<Bare>(nullptr, 107);
        // The control now has no manager to leave, and its destructor must cope with that without
        // creating a new one or using the old.
        QtVexMappingManager::destroyInstance();
        control.reset();
        // cleanup() uses the member, so it must point to a live manager again.
        manager = QtVexMappingManager::createInstance();
    }

    // The colour square and the pan/tilt pad keep touch only.
    void removedKindsAreRefused()
    {
        Bare square(nullptr, 220);
        for (int kind : {0, 1, 3, 4, 5})
            QVERIFY(square.removeAcceptedKind(kind));
        // The result tells whether something was removed, so asking a second time gives false.
        QVERIFY(!square.removeAcceptedKind(1));
        // Goes one past the last valid kind: 6 must be refused like the removed ones.
        for (int kind = 0; kind <= 6; ++kind)
            QCOMPARE(square.acceptsEventKind(kind), kind == 2);
    }

    void setActionTargetReplacesEveryField()
    {
        CSceneLive scene;
        Bare control(nullptr, 107);
        QCOMPARE(control.actionTarget().kind, int(CTriggerTarget::Scene));
        QVERIFY(control.isTouchable());
        control.setActionTarget(CTriggerTarget::fromScene(nullptr));
        // The target is still of the scene sort but has no scene, so there is nothing a touch
        // could start.
        QVERIFY(!control.isTouchable());
        CTriggerTarget global = CTriggerTarget::fromIndex(4, CTriggerTarget::Global);
        control.setActionTarget(global);
        QCOMPARE(control.actionTarget().kind, int(CTriggerTarget::Global));
        QCOMPARE(control.actionTarget().index, 4);
        // Touchable again with an index and no scene pointer: the answer follows the new target
        // and keeps nothing of the previous one.
        QVERIFY(control.isTouchable());
    }

    void isToggleControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("toggle");

        QTest::newRow("push button") << "push" << false;
        QTest::newRow("checkable push button") << "checkable push" << true;
        QTest::newRow("advanced button") << "advanced" << false;
        QTest::newRow("checkable advanced button") << "checkable advanced" << true;
        // Checkable for Qt, yet it lets go when released.
        QTest::newRow("momentary advanced button") << "momentary advanced" << false;
        QTest::newRow("any other widget") << "widget" << true;
        QTest::newRow("no widget") << "none" << true;
    }

    void isToggleControl()
    {
        QFETCH(QString, control);
        std::unique_ptr<CTriggerMappingControl> made;
        if (control.endsWith("push")) {
            auto *button = new Mappable<QPushButton>;
            button->setCheckable(control.startsWith("checkable"));
            // The control is owned through its mix-in type, so deleting it relies on the virtual
            // destructor to take the widget with it.
            made.reset(button);
        } else if (control.endsWith("advanced")) {
            auto *button = new Mappable<QAdvancedPushButton>;
            // The momentary case leaves setCheckable alone and only turns latching off, which is
            // enough to make the answer false.
            if (control.startsWith("checkable"))
                button->setCheckable(true);
            else if (control.startsWith("momentary"))
                button->setLatching(false);
            made.reset(button);
        } else if (control == "widget") {
            made.reset(new Mappable<QWidget>);
        } else {
            made.reset(new Bare);
        }
        QTEST(made->isToggleControl(), "toggle");
    }

    void overlayRectIsTheVisibleWidgetInset()
    {
        Mappable<QWidget> control(107);
        control.resize(100, 40);
        // A widget that has not been shown has no overlay, even though its size is set.
        QVERIFY(control.overlayRect().isNull());
        control.show();
        // One pixel is left free on each side: 100 x 40 becomes 98 x 38 at (1, 1).
        QCOMPARE(control.overlayRect(), QRect(1, 1, 98, 38));
        QPainterPath expected;
        expected.addRect(QRectF(1, 1, 98, 38));
        QCOMPARE(control.overlayShape(), expected);
        QVERIFY(!control.usesOverlayShape());
        control.hide();
        QVERIFY(control.overlayRect().isNull());
    }

    void cellRectsSplitTheLongerSide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("mappings");
        QTest::addColumn<QRectF>("lastCell");

        QTest::newRow("wide, no mapping: one cell") << QSize(100, 40) << 0 << QRectF(1, 1, 98, 38);
        // The inner width of 98 is split in three, so the last column starts at 1 + 2 * 98 / 3,
        // about 66.3. The float division gives the expected value the precision of a float.
        QTest::newRow("wide, three: columns") << QSize(100, 40) << 3 << QRectF(1 + 2 * (98.0f / 3), 1, 98.0f / 3, 38);
        // The inner height is 98, so each row is 49 high and the second starts at 1 + 49 = 50.
        QTest::newRow("high, two: rows") << QSize(40, 100) << 2 << QRectF(1, 50, 38, 49);
        // With equal sides the split goes into rows: 40 / 2 = 20, and the second row starts at 21.
        QTest::newRow("square, two: rows") << QSize(42, 42) << 2 << QRectF(1, 21, 40, 20);
    }

    void cellRectsSplitTheLongerSide()
    {
        QFETCH(QSize, size);
        QFETCH(int, mappings);
        QFETCH(QRectF, lastCell);
        CSceneLive scene;
        Mappable<QWidget> control(107);
        control.setActionTarget(CTriggerTarget::fromScene(&scene));
        control.resize(size);
        control.show();
        // Each mapping gets a note of its own, from 60 upwards, so no two share an event.
        for (int i = 0; i < mappings; ++i)
            manager->addMapping(TriggerEventMidi, new CTriggerMapping(manager->createAction(&control),
                                                                      new CTriggerEventMidi(note(60 + i))));
        // Recording is started for the kind the mappings were added under, as the cells are those
        // of the recorded kind.
        manager->startRecording(TriggerEventMidi);
        // Without a mapping there is still one cell to draw in, so the index must not fall below
        // 0.
        QCOMPARE(control.cellRect(std::max(0, mappings - 1)), lastCell);
    }

    // The outline's stroke is kept between paints; each paint matches the
    // painter stroking the outline itself, also once the outline moved.
    void outlinePaintsAsThePainterStrokesIt_data()
    {
        QTest::addColumn<QPainterPath>("shape");
        QPainterPath rect;
        rect.addRect(QRectF(10.3, 12.6, 14.37, 14.21));
        QTest::newRow("rectangle between pixels") << rect;
        QTest::newRow("turned") << QTransform().translate(30, 10).rotate(30).map(rect);
        QPainterPath sliver;
        // Only 0.4 high under a pen 2 wide, so the strokes of the two long sides overlap.
        sliver.addRect(QRectF(5.5, 20.2, 40, 0.4));
        QTest::newRow("thinner than the pen") << sliver;
        QPainterPath concave;
        concave.addPolygon(QPolygonF({{5, 5}, {40, 8.5}, {20, 20}, {38, 36}, {6, 30}, {5, 5}}));
        QTest::newRow("concave") << concave;
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(8.5, 8.5, 30, 20), 3, 3);
        QTest::newRow("rounded, stroked by the painter") << rounded;
    }
    void outlinePaintsAsThePainterStrokesIt()
    {
        QFETCH(QPainterPath, shape);
        Shaped control;
        manager->startRecording(TriggerEventMidi);
        const QColor color = triggerKindColors().at(TriggerEventMidi);
        QColor fill = color;
        fill.setAlphaF(0.6);
        // Draws the same outline on an empty image, either straight through the painter or through
        // the control, so the two results can be compared pixel by pixel.
        auto picture = [&](bool byThePainter) {
            QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (byThePainter) {
                // Width, cap, join and the 0.6 fill above have to agree with what paintOverlay
                // draws; a change there needs the same change here.
                painter.setPen(QPen(QBrush(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                painter.setBrush(fill);
                painter.drawPath(control.shape);
            } else {
                control.paintOverlay(&painter);
            }
            return image;
        };
        // The first two moves are zero, so the second paint meets an unchanged outline and can use
        // the kept stroke. The other two shift it by part of a pixel and by whole pixels, which
        // must not show an old stroke.
        for (const QPointF &move : {QPointF(), QPointF(), QPointF(0.25, 0.5), QPointF(3, 0)}) {
            control.shape = shape.translated(move);
            const QImage drawn = picture(false);
            QCOMPARE(drawn, picture(true));
            // Two blank images would be equal too, so the middle of the outline must have been
            // painted.
            QVERIFY(drawn.pixelColor(QRectF(shape.boundingRect()).center().toPoint() + move.toPoint()).alpha() > 0);
            // The moves add up: the last paint is at (3.25, 0.5) from the start.
            shape = control.shape;
        }
    }

    void aSubControlJoinsItsOwner()
    {
        Mappable<QWidget> owner(230);
        // The cast chooses the constructor that takes an owner, since a pointer to this object
        // would also convert to a widget pointer.
        Bare first(static_cast<CTriggerMappingControl *>(&owner));
        Bare second(static_cast<CTriggerMappingControl *>(&owner));
        QCOMPARE(owner.subControls(), (QList<CTriggerMappingControl *>{&first, &second}));
        QCOMPARE(second.masterControl(), &owner);
        QVERIFY(!second.widget());
        // The sub-control was given no code or widget: it takes the code from its owner, and its
        // target follows from that.
        QCOMPARE(second.actionType(), 230);
        QCOMPARE(second.actionTarget().kind, int(CTriggerTarget::Group));
        QCOMPARE(manager->mappableControls(), (QList<CTriggerMappingControl *>{&owner, &first, &second}));
    }

    // Items drawn inside a control are often deleted after it (its widget's
    // base deletes them), or one by one while it lives.
    void subControlsAndTheirOwnerGoInAnyOrder()
    {
        auto *owner = new Mappable<QWidget>(230);
        auto *first = new Bare(static_cast<CTriggerMappingControl *>(owner));
        auto *second = new Bare(static_cast<CTriggerMappingControl *>(owner));
        delete first;
        QCOMPARE(owner->subControls(), (QList<CTriggerMappingControl *>{second}));
        delete owner;
        // The owner clears the link in the sub-controls it leaves behind, so second does not reach
        // for a deleted owner when it is destroyed.
        QVERIFY(!second->masterControl());
        delete second;
        QVERIFY(manager->mappableControls().isEmpty());
    }
};

ZEN_TEST_MAIN(TestTriggerMappingControl)
#include "tst_TriggerMappingControl.moc"

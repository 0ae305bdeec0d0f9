/*
 * Checks a round colour picker, where the angle gives the hue and the distance from the centre the
 * saturation. Picks are read from colorChanged. The marker's place has no accessor in use here, so
 * the tests find it by moving the pointer about and watching the cursor shape. A press picks at
 * once and each drag move picks again, while setColor moves the marker without a signal. Hue
 * starts at the top and runs clockwise: 0.25 at the right, 0.5 at the bottom, 0.75 at the left.
 */
#include "ControlGestures.h"
#include "QVexColorWheel.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QTouchDevice>
#include <QtTest>

namespace {

// At ratio 1 and scale 1 the wheel is 218 pixels square, the disc has radius
// 93 around (109, 109) and the marker a radius of 12 and a hit box 32 pixels
// wide.
const QPoint kCentre(109, 109);

// Its value is below 1, which no pick gives, so it shows whether the marker is filled with the
// very colour that was set.
const QColor kGrey(128, 128, 128);

// Owns the wheel and a spy on it. The wheel is declared first because the spy connects to it
// during initialisation.
struct WheelRig
{
    QVexColorWheel *wheel = new QVexColorWheel;
    QSignalSpy changed{wheel, &QVexColorWheel::colorChanged};

    ~WheelRig() { delete wheel; }

    bool show()
    {
        wheel->move(0, 0);
        wheel->show();
        return QTest::qWaitForWindowExposed(wheel);
    }

    // Needs at least one signal in the spy, so the tests check the count before they call it.
    QColor lastColor() const { return changed.last().at(0).value<QColor>(); }

    // The pointer passes over the point with no button down.
    Qt::CursorShape hoverAt(const QPoint &pos)
    {
        // Sent with no button held, so that probing for the marker cannot pick a colour.
        gesture::mouse(wheel, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        return wheel->cursor().shape();
    }

    // Empty when the marker's hit box, of the given half-size, is centred on
    // the point; else where the pointer found it otherwise.
    QString markerMissing(const QPoint &at, int halfSize)
    {
        // Probing one pixel inside and one outside the edge leaves that much room for rounding of
        // the marker's place.
        const int in = halfSize - 1;
        const int out = halfSize + 1;
        // The corners show that the hit area is square: for a half-size of 16 they lie about 21
        // pixels from the centre, outside a circle of radius 16.
        for (const QPoint d : {QPoint(-in, -in), QPoint(in, -in), QPoint(-in, in), QPoint(in, in)}) {
            if (hoverAt(at + d) != Qt::PointingHandCursor)
                return QStringLiteral("not on the marker at %1, %2").arg(d.x()).arg(d.y());
        }
        // Outside, one point on each side is enough to show that the box is neither larger nor
        // shifted.
        for (const QPoint d : {QPoint(-out, 0), QPoint(out, 0), QPoint(0, -out), QPoint(0, out)}) {
            if (hoverAt(at + d) != Qt::ArrowCursor)
                return QStringLiteral("still on the marker at %1, %2").arg(d.x()).arg(d.y());
        }
        return QString();
    }
};

// Hue is compared around the circle: 0.0 and 1.0 differ by 1, and the second test takes that as
// equal. Both mean the top of the wheel. A pick must also have full value and full opacity.
bool sameHsv(const QColor &c, double hue, double saturation)
{
    // An achromatic colour has no hue to compare.
    const bool hueMatches = saturation == 0.0 || qAbs(c.hsvHueF() - hue) < 0.002
                            || qAbs(qAbs(c.hsvHueF() - hue) - 1.0) < 0.002;
    return hueMatches && qAbs(c.hsvSaturationF() - saturation) < 0.002 && c.valueF() == 1.0
           && c.alpha() == 255;
}

QString describe(const QColor &c)
{
    return QStringLiteral("hue %1, saturation %2, value %3")
        .arg(c.hsvHueF())
        .arg(c.hsvSaturationF())
        .arg(c.valueF());
}

} // namespace

class tst_QVexColorWheel : public QObject
{
    Q_OBJECT

private slots:
    void fixedSquareTakingTouch()
    {
        QVexColorWheel wheel;
        QCOMPARE(wheel.objectName(), QStringLiteral("QVexColorWheel"));
        // The disc's diameter of 186 plus a margin of 16 on each side, half the marker's hit box,
        // so a marker on the rim still fits.
        QCOMPARE(wheel.size(), QSize(218, 218));
        QCOMPARE(wheel.minimumSize(), wheel.maximumSize());
        QVERIFY(wheel.hasMouseTracking());
        QVERIFY(wheel.testAttribute(Qt::WA_AcceptTouchEvents));
    }

    void pressPicks_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<QPoint>("marker");
        // Outside the disc the marker goes to the rim in that direction.
        QTest::newRow("top-left corner") << QPoint(0, 0) << 0.875 << 1.0 << QPoint(43, 43);
        // The pointer is 108 pixels from the centre but the disc ends at 93, so saturation stops
        // at 1 and the marker sits at x 109 + 93 = 202.
        QTest::newRow("right edge") << QPoint(217, 109) << 0.25 << 1.0 << QPoint(202, 109);
        // On the diagonal the rim is 93 * 0.7071 = 65.8 pixels away along each axis, and 109 +
        // 65.8 rounds to 175.
        QTest::newRow("bottom-right corner") << QPoint(217, 217) << 0.375 << 1.0 << QPoint(175, 175);
        QTest::newRow("centre: white") << kCentre << 0.0 << 0.0 << kCentre;
        // 89 pixels above the centre, just inside the disc, so the marker stays under the pointer
        // and the saturation is 89/93.
        QTest::newRow("near the top rim") << QPoint(109, 20) << 1.0 << 89.0 / 93 << QPoint(109, 20);
        QTest::newRow("half-way down") << QPoint(109, 156) << 0.5 << 47.0 / 93 << QPoint(109, 156);
    }

    void pressPicks()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(QPoint, marker);
        WheelRig rig;
        QVERIFY(rig.show());
        gesture::press(rig.wheel, pressAt);
        // The press alone has picked; the release below must not add a second signal.
        QCOMPARE(rig.changed.count(), 1);
        QVERIFY2(sameHsv(rig.lastColor(), hue, saturation), qPrintable(describe(rig.lastColor())));
        gesture::release(rig.wheel, pressAt);
        QCOMPARE(rig.changed.count(), 1);
        const QString problem = rig.markerMissing(marker, 16);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (saturation == 0.0)
            QCOMPARE(rig.lastColor().rgb(), QColor(Qt::white).rgb());
    }

    void dragPicksOnEveryMove()
    {
        WheelRig rig;
        QVERIFY(rig.show());
        gesture::press(rig.wheel, kCentre);
        gesture::drag(rig.wheel, QPoint(109, 60));
        gesture::drag(rig.wheel, QPoint(0, 109));
        // One pick from the press and one from each of the two moves.
        QCOMPARE(rig.changed.count(), 3);
        QVERIFY2(sameHsv(rig.lastColor(), 0.75, 1.0), qPrintable(describe(rig.lastColor())));
        gesture::release(rig.wheel, QPoint(0, 109));
        // After the release a move only hovers.
        gesture::mouse(rig.wheel, QEvent::MouseMove, QPoint(109, 60), Qt::NoButton, Qt::NoButton);
        QCOMPARE(rig.changed.count(), 3);
        // The last pick was left of the disc, so the marker rests on the rim at x 109 - 93 = 16.
        const QString problem = rig.markerMissing(QPoint(16, 109), 16);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void setColorMovesTheMarkerSilently_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPoint>("marker");
        QTest::newRow("grey at the centre") << kGrey << kCentre;
        // The wheel has no place for the value, so black, having no saturation, lands on the
        // centre just like grey.
        QTest::newRow("black at the centre") << QColor(Qt::black) << kCentre;
        QTest::newRow("red on the top rim") << QColor(Qt::red) << QPoint(109, 16);
        // Saturation 0.5 is 46.5 pixels below the centre, y 155.5, which rounds to 156.
        QTest::newRow("pale cyan half-way down") << QColor::fromHsvF(0.5, 0.5, 1.0) << QPoint(109, 156);
    }

    void setColorMovesTheMarkerSilently()
    {
        QFETCH(QColor, color);
        QFETCH(QPoint, marker);
        WheelRig rig;
        QVERIFY(rig.show());
        rig.wheel->setColor(color);
        QCOMPARE(rig.changed.count(), 0);
        const QString problem = rig.markerMissing(marker, 16);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The marker is filled with the colour as it was given.
        QCOMPARE(rig.wheel->grab().toImage().pixelColor(marker).rgb(), color.rgb());
    }

    void scaleResizesWheelAndMarker_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<int>("side");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<int>("hitHalfSize");
        QTest::addColumn<int>("markerRadius");
        QTest::newRow("as built") << 1.0f << 218 << kCentre << 16 << 12;
        // Margin 8, disc radius 46.
        QTest::newRow("half") << 0.5f << 109 << QPoint(54, 54) << 8 << 6;
    }

    void scaleResizesWheelAndMarker()
    {
        QFETCH(float, scale);
        QFETCH(int, side);
        QFETCH(QPoint, centre);
        QFETCH(int, hitHalfSize);
        QFETCH(int, markerRadius);
        WheelRig rig;
        QVERIFY(rig.show());
        rig.wheel->setScale(scale);
        // Grey puts the marker on the centre and gives it a fill that can be told from the wheel
        // around it.
        rig.wheel->setColor(kGrey);
        QCOMPARE(rig.wheel->size(), QSize(side, side));
        QCOMPARE(rig.wheel->minimumSize(), rig.wheel->maximumSize());
        const QString problem = rig.markerMissing(centre, hitHalfSize);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QImage image = rig.wheel->grab().toImage();
        // Three pixels to either side of the expected edge keep both samples clear of the marker's
        // outline: still grey inside, no longer grey outside.
        QCOMPARE(image.pixelColor(centre + QPoint(markerRadius - 3, 0)), kGrey);
        QVERIFY(image.pixelColor(centre + QPoint(markerRadius + 3, 0)) != kGrey);
        // A press picks on the smaller disc: left of it lies hue 0.75.
        gesture::press(rig.wheel, QPoint(0, centre.y()));
        QVERIFY2(sameHsv(rig.lastColor(), 0.75, 1.0), qPrintable(describe(rig.lastColor())));
    }

    void onlyTheLeftButtonPicks()
    {
        WheelRig rig;
        QVERIFY(rig.show());
        gesture::mouse(rig.wheel, QEvent::MouseButtonPress, QPoint(0, 0), Qt::RightButton, Qt::RightButton);
        // Held right button or not, a move without an earlier left press must not pick.
        gesture::mouse(rig.wheel, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::RightButton);
        QCOMPARE(rig.changed.count(), 0);

        // A right release also ends a left press.
        gesture::press(rig.wheel, kCentre);
        QCOMPARE(rig.changed.count(), 1);
        // The left button is still reported as held, yet the drag after this release no longer
        // picks.
        gesture::mouse(rig.wheel, QEvent::MouseButtonRelease, kCentre, Qt::RightButton, Qt::LeftButton);
        gesture::drag(rig.wheel, QPoint(0, 0));
        QCOMPARE(rig.changed.count(), 1);
    }

    void touchPicksAndDrags()
    {
        QTouchDevice *device = QTest::createTouchDevice();
        WheelRig rig;
        QVERIFY(rig.show());
        // The touch reaches the wheel as a press and picks at once, with the same result as the
        // mouse in that corner.
        QTest::touchEvent(rig.wheel, device).press(0, QPoint(0, 0), rig.wheel);
        QCOMPARE(rig.changed.count(), 1);
        QVERIFY2(sameHsv(rig.lastColor(), 0.875, 1.0), qPrintable(describe(rig.lastColor())));
        // The filter's moves hold no button: the wheel drags all the same.
        QTest::touchEvent(rig.wheel, device).move(0, QPoint(217, 109), rig.wheel);
        QCOMPARE(rig.changed.count(), 2);
        QVERIFY2(sameHsv(rig.lastColor(), 0.25, 1.0), qPrintable(describe(rig.lastColor())));
        QTest::touchEvent(rig.wheel, device).release(0, QPoint(217, 109), rig.wheel);
        // Lifting the finger has to end the drag. Since the wheel drags without a held button, a
        // missed release would make this hover pick a third colour.
        gesture::mouse(rig.wheel, QEvent::MouseMove, kCentre, Qt::NoButton, Qt::NoButton);
        QCOMPARE(rig.changed.count(), 2);
    }
};

ZEN_TEST_MAIN(tst_QVexColorWheel)
#include "tst_QVexColorWheel.moc"

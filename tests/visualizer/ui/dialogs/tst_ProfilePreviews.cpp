/*
 * Tests the small graphics views that preview a lighting profile, and the colour button, by
 * driving real widgets with simulated mouse and key input. The family buttons are checked through
 * a signal carrier that stands in for the dialog, so a selection can be read both from the items
 * and from what was sent. The beam items are first compared as bare geometry, row by row, and then
 * as painted pixels, whose sample points come from that same geometry. Tests that click, hover or
 * grab pixels show their view and wait for it to be exposed first.
 */
#include "QGraphicsViewBeam.h"
#include "QGraphicsViewFixtureTypes.h"
#include "QPushButtonColor.h"

#include <QSignalSpy>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Carries the two signals of the profile dialog that the family buttons
// send, wired as the dialog wires them.
class FamilySignals : public QObject
{
    Q_OBJECT
signals:
    void updateFixtureFamily(const fpxFixtFamily &family);
    void updateFixtureTypeSelection();
};

// QTest sends mouse events in viewport coordinates, so the centre goes from the item to the scene
// and from there to the view. A click placed with item coordinates alone would miss any item that
// is not at the scene origin.
QPoint itemCentre(QGraphicsView &view, QGraphicsItem *item)
{
    return view.mapFromScene(item->mapToScene(item->boundingRect().center()));
}

// Collects the eight corners in index order, so that one comparison covers the whole shape and
// also pins the numbering that centroid() relies on.
QList<QPoint> points(const QGraphicsObjBeam &beam)
{
    QList<QPoint> all;
    for (int i = 0; i < 8; ++i)
        all << beam.point(i);
    return all;
}

// Averages the named corners. The order of the indices does not matter, but the list must not be
// empty because its size is the divisor.
QPointF centroid(const QGraphicsObjBeam &beam, std::initializer_list<int> corners)
{
    QPointF sum;
    for (int corner : corners)
        sum += beam.point(corner);
    return sum / qreal(corners.size());
}

} // namespace

class tst_ProfilePreviews : public QObject
{
    Q_OBJECT

private slots:
    // QSignalSpy can only record an argument whose type the meta-object system knows, so this has
    // to run before the first spy on updateFixtureFamily is made.
    void initTestCase() { qRegisterMetaType<fpxFixtFamily>("fpxFixtFamily"); }

    void familyButtons()
    {
        FamilySignals dialog;
        // The spy is attached before the view exists, because the view reports its starting family
        // without any click and that signal would otherwise be missed.
        QSignalSpy families(&dialog, &FamilySignals::updateFixtureFamily);
        QGraphicsViewFixtureTypes view(&dialog);
        connect(&dialog, &FamilySignals::updateFixtureTypeSelection, &view,
                &QGraphicsViewFixtureTypes::updateFixtureTypeSelection);
        view.setFixedSize(450, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.item(0)->isFamilySelected());
        QCOMPARE(view.item(0)->fillColor(), QColor(211, 206, 244));
        QCOMPARE(view.item(0)->pixmap().size(), QSize(48, 48));
        QCOMPARE(view.item(1)->label(), QStringLiteral("Objects"));
        // The view starts on the fixtures and says so.
        QCOMPARE(families.count(), 1);
        // takeFirst() also empties the spy, so the counts below start again from zero.
        QCOMPARE(families.takeFirst().at(0).value<fpxFixtFamily>(), FamilyFixtures);

        // The selected one: nothing.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, itemCentre(view, view.item(0)));
        QCOMPARE(families.count(), 0);
        QVERIFY(view.item(0)->isFamilySelected());

        // A click on another button sends one signal, moves the selection and returns the earlier
        // button to its dark fill and 30 pixel icon.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, itemCentre(view, view.item(2)));
        QCOMPARE(families.count(), 1);
        QCOMPARE(families.at(0).at(0).value<fpxFixtFamily>(), FamilyLasers);
        for (int family = 0; family < 4; ++family)
            QCOMPARE(view.item(family)->isFamilySelected(), family == 2);
        QCOMPARE(view.item(0)->fillColor(), QColor(31, 27, 45));
        QCOMPARE(view.item(0)->pixmap().size(), QSize(30, 30));

        // Selecting from code sends the family just as a click does, which brings the count to 2.
        view.setItemSelected(3);
        QCOMPARE(families.count(), 2);
        QCOMPARE(families.at(1).at(0).value<fpxFixtFamily>(), FamilyOther);
        QVERIFY(!view.item(2)->isFamilySelected());
    }

    void hovering()
    {
        // Without a signal object the view still has to select its first button and react to the
        // mouse.
        QGraphicsViewFixtureTypes view(nullptr);
        view.setFixedSize(450, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseMove(view.viewport(), itemCentre(view, view.item(1)));
        // Hover events arrive through the event loop, so the colour is polled for instead of being
        // read once. The hover fill is ten darker per channel than the selected one (201 against
        // 211), while the icon grows to the same 48 pixels.
        QTRY_COMPARE(view.item(1)->fillColor(), QColor(201, 196, 234));
        QCOMPARE(view.item(1)->pixmap().size(), QSize(48, 48));
        // Over the selected one it stays as it is.
        QTest::mouseMove(view.viewport(), itemCentre(view, view.item(0)));
        QTRY_COMPARE(view.item(1)->fillColor(), QColor(31, 27, 45));
        QCOMPARE(view.item(1)->pixmap().size(), QSize(30, 30));
        QCOMPARE(view.item(0)->fillColor(), QColor(211, 206, 244));
        QCOMPARE(view.item(0)->pixmap().size(), QSize(48, 48));
        // Moving off the selected button must not give it the plain look that button 1 got back
        // when the mouse left it.
        QTest::mouseMove(view.viewport(), QPoint(2, 2));
        QTRY_COMPARE(view.item(0)->fillColor(), QColor(211, 206, 244));
        QVERIFY(view.item(0)->isFamilySelected());
    }

    void familyOutsideTheFour()
    {
        // The known families are 0 to 3, so 5 has neither icon nor label. Selecting and painting
        // such an item must still work.
        QGraphicsFixtureType item(nullptr, 5);
        item.setFamilySelected(true);
        QVERIFY(item.pixmap().isNull());
        QVERIFY(item.label().isEmpty());
        QImage canvas(52, 64, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        // The expected message has to be announced before paint() runs. QTest fails the test if it
        // never comes, so this line also checks that the missing icon is noticed.
        QTest::ignoreMessage(QtDebugMsg, "m_pixFamily.isNull()");
        item.paint(&painter, nullptr, nullptr);
    }

    void familyIcons_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "Fixtures";
        QTest::newRow("1") << 1 << "Objects";
        QTest::newRow("2") << 2 << "Lasers";
        QTest::newRow("3") << 3 << "Other";
    }
    void familyIcons()
    {
        QFETCH(int, family);
        QFETCH(QString, label);
        QGraphicsFixtureType item(nullptr, family);
        item.setFamilySelected(false);
        QCOMPARE(item.pixmap().size(), QSize(30, 30));
        QCOMPARE(item.label(), label);
        QImage icon = item.pixmap().toImage();
        // Drawn, not blank: some pixels are opaque and some are not.
        int opaque = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                opaque += qAlpha(icon.pixel(x, y)) == 255;
        // A 30 by 30 icon has 900 pixels, so between 1 and 899 of them must be fully opaque. An
        // empty pixmap gives 0 and a plain filled square gives 900.
        QVERIFY(opaque > 0);
        QVERIFY(opaque < icon.width() * icon.height());
    }

    void fixtureBeam_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        // The rows fit two arms of length 80, starting at (10, 20) and (10, 40) and turned apart
        // by half the angle. At 110 the half is 55, so x is 10 + 45.9 and y is 20 - 65.5, which
        // truncate to 55 and -45.
        QTest::newRow("1") << 1 << QPoint(90, 20) << QPoint(90, 40);
        QTest::newRow("30: -0.7 truncates to 0") << 30 << QPoint(87, 0) << QPoint(87, 60);
        // Halving is done in whole numbers. With 15.5 degrees y would be 20 - 21.4 and truncate to
        // -1, not 0.
        QTest::newRow("31 halves to 15") << 31 << QPoint(87, 0) << QPoint(87, 60);
        QTest::newRow("110") << 110 << QPoint(55, -45) << QPoint(55, 105);
    }
    void fixtureBeam()
    {
        QFETCH(int, angle);
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        QGraphicsFixtBeam beam;
        beam.setAngle(angle);
        QCOMPARE(beam.p1(), p1);
        QCOMPARE(beam.p2(), p2);
        QCOMPARE(beam.label(), QString::number(angle) + QChar(0x00B0));
    }

    void objectBeam_data()
    {
        QTest::addColumn<int>("angle1");
        QTest::addColumn<int>("angle2");
        QTest::addColumn<QList<QPoint>>("points");
        // Corners 0 to 3 form one face and 4 to 7 the other, each as upper left, upper right,
        // lower left, lower right. With both angles at 0 the faces are 20 by 20; here they are 40
        // by 25 and 60 by 29.
        QTest::newRow("30 and 20") << 30 << 20
                                   << QList<QPoint>{{80, 65}, {120, 65}, {80, 90}, {120, 90},
                                                    {70, 27}, {130, 27}, {70, 56}, {130, 56}};
        QTest::newRow("0 and 0") << 0 << 0
                                 << QList<QPoint>{{90, 70}, {110, 70}, {90, 90}, {110, 90},
                                                  {90, 30}, {110, 30}, {90, 50}, {110, 50}};
    }
    void objectBeam()
    {
        QFETCH(int, angle1);
        QFETCH(int, angle2);
        QFETCH(QList<QPoint>, points);
        QGraphicsObjBeam beam;
        beam.setAngle1(angle1);
        beam.setAngle2(angle2);
        // The fetched variable hides the helper of the same name, hence the leading colons.
        QCOMPARE(::points(beam), points);
        QCOMPARE(beam.label(),
                 QStringLiteral("%1%2x%3%2").arg(angle1).arg(QChar(0x00B0)).arg(angle2));
    }

    void objectBeamPainted()
    {
        // Family 1 is the objects, so the view starts with the object beam shown and the larger
        // scene.
        QGraphicsViewBeam view(1);
        view.setFixedSize(300, 100);
        view.setObjAngle1(30);
        view.setObjAngle2(20);
        QVERIFY(!view.fixtureBeam()->isVisible());
        QVERIFY(view.objectBeam()->isVisible());
        QCOMPARE(view.sceneRect(), QRectF(0, 0, 300, 100));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = view.viewport()->grab().toImage();
        const QGraphicsObjBeam &beam = *view.objectBeam();
        // For 30 and 20 the centre of corners 4 to 7 is (100, 41.5) and that of corners 0 to 3 is
        // (100, 77.5). The two faces are told apart by their fill colours.
        const QPoint far = view.mapFromScene(centroid(beam, {6, 4, 5, 7}));
        const QPoint near = view.mapFromScene(centroid(beam, {2, 0, 1, 3}));
        QCOMPARE(image.pixelColor(far), QColor(252, 195, 5));
        // 15 to the left is x = 85, still inside the face that spans 70 to 130, so the fill is
        // more than a dot at the centre.
        QCOMPARE(image.pixelColor(far + QPoint(-15, 0)), QColor(252, 195, 5));
        QCOMPARE(image.pixelColor(near), QColor(170, 127, 5));
        // Outside the shape, to its left.
        QVERIFY(image.pixelColor(view.mapFromScene(QPointF(40, 40))) != QColor(252, 195, 5));

        view.setFamily(0);
        QVERIFY(view.fixtureBeam()->isVisible());
        QVERIFY(!view.objectBeam()->isVisible());
        QCOMPARE(view.sceneRect(), QRectF(0, 0, 150, 60));
        // Lasers share the beam of the fixtures; the object beam belongs to family 1.
        view.setFamily(2);
        QCOMPARE(view.family(), 2);
        QVERIFY(view.fixtureBeam()->isVisible());
    }

    void colourButton()
    {
        QPushButtonColor button;
        QCOMPARE(button.objectName(), QStringLiteral("QPushButtonColor"));
        QCOMPARE(button.styleSheet(), QStringLiteral("background-color : rgb(255, 255, 255)"));
        QSignalSpy updated(&button, &QPushButtonColor::colorUpdated);
        // The text is set only to show that setColor() clears it.
        button.setText(QStringLiteral("x"));
        button.setColor(Qt::red);
        QCOMPARE(button.styleSheet(), QStringLiteral("background-color : rgb(255, 0, 0)"));
        QVERIFY(button.text().isEmpty());
        QCOMPARE(updated.count(), 1);
        QCOMPARE(button.color(), QColor(Qt::red));
    }

    void colourButtonCancelled()
    {
        QPushButtonColor button;
        button.setColor(QColor(10, 20, 30));
        // Attached after the first setColor(), whose own signal would otherwise be counted.
        QSignalSpy updated(&button, &QPushButtonColor::colorUpdated);
        // The colour dialog is modal and blocks the mouse calls below until it closes. The timer
        // is therefore queued first and fires inside the dialog's own event loop, where Escape
        // ends it.
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select color"));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QCOMPARE(updated.count(), 0);
        QCOMPARE(button.color(), QColor(10, 20, 30));
    }
};

ZEN_TEST_MAIN(tst_ProfilePreviews)

#include "tst_ProfilePreviews.moc"

/*
 * Drives the pan/tilt grid with mouse, key and menu events and compares the limits it reports with
 * values worked out from pixels or degrees. One profile and one fixture serve the whole run, while
 * the window and grid are rebuilt for each test; init therefore restores the ranges, limits and
 * switches that a test may have changed. Limits are fractions of the axis range, so 0.2 of 540
 * degrees is 108. Handle, preset and double-click tests watch the eight-argument rangeChanging,
 * while range drags and typed fields are checked through the four-argument one. rangeChanged marks
 * the end of an edit.
 */
#include "../controls/ControlGestures.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "QPanTiltGridWidget.h"
#include "QVexIntEdit.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

using RangeArgs = QList<QVariant>;

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    // Can be set back to 0 by a test, so that paints from showing the window are left out.
    int paints = 0;
    // Returning false lets the event go on to the widget, so counting does not stop it from
    // painting.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// The grid at scale 1 covers (6, 6) to (276, 276): pan 0 at x 6, tilt 0 at
// y 276, 270 pixels for the full range. Handles are 12 pixels square.
class tst_QPanTiltGridWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    std::unique_ptr<CFPXFixture> m_profile;
    std::unique_ptr<CDmxFixture> m_fixture;
    QWidget *m_window = nullptr;
    QPanTiltGridWidget *m_grid = nullptr;

    // Rounds to whole pixels, half up. The starting limits give x 60 and 168 for pan 0.2 and 0.6,
    // and y 222 and 60 for tilt 0.2 and 0.8; tilt is subtracted because it grows upwards while y
    // grows downwards.
    static qreal x(double pan) { return 6 + std::floor(270 * pan + 0.5); }
    static qreal y(double tilt) { return 276 - std::floor(270 * tilt + 0.5); }
    QPoint global(const QPointF &local) const { return m_grid->mapToGlobal(local.toPoint()); }
    // Tests address the fields by index, in the order findChildren returns them: pan minimum, pan
    // maximum, tilt minimum, tilt maximum. Creating them in another order in the grid would break
    // those indexes.
    QList<QVexIntEdit *> fields() const
    {
        return m_grid->findChildren<QVexIntEdit *>(QStringLiteral("DirectionLineEdit"));
    }
    QAbstractButton *invertPanSwitch() const { return m_grid->findChildren<QAbstractButton *>().at(0); }

    // Writes the limits into the shared fixture and hands it to the grid again, since changing the
    // fixture does not by itself go through setFixture. The swap flag is left alone, so callers
    // set it separately.
    void showFixture(float panMin, float panMax, float tiltMin, float tiltMax, bool invertPan = false,
                     bool invertTilt = false)
    {
        m_fixture->setMinPan(panMin);
        m_fixture->setMaxPan(panMax);
        m_fixture->setMinTilt(tiltMin);
        m_fixture->setMaxTilt(tiltMax);
        m_fixture->setInvertPan(invertPan);
        m_fixture->setInvertTilt(invertTilt);
        m_grid->setFixture(m_fixture.get());
    }
    // A press with the pointer where the person holds it.
    void pressAt(const QPointF &local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCursor::setPos(global(local));
        gesture::press(m_grid, local, modifiers);
    }
    // The tolerance absorbs float rounding but is a hundred times smaller than the finest step,
    // 1/10000. A NaN never matches.
    static bool sameFloat(float a, double b) { return qAbs(double(a) - b) < 1e-6; }
    // Picks a context-menu entry once the menu is up: "Reset", or an entry
    // of the "Preset" submenu.
    void chooseFromMenu(const QString &entry)
    {
        // Queued before the event is sent, because the menu has to be handled while sendEvent is
        // still running: callers check their spies as soon as this method returns.
        QTimer::singleShot(0, this, [entry] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            // A failure here leaves only the lambda; the calling test function carries on.
            QVERIFY(menu);
            // A separate list that the submenu entries are appended to, so the loop over the
            // menu's own actions is not disturbed.
            QList<QAction *> actions = menu->actions();
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    actions += action->menu()->actions();
            }
            for (QAction *action : actions) {
                if (action->text() == entry)
                    action->trigger();
            }
            // Closes the menu even when no entry matched, so that the test is not left waiting on
            // an open popup.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 100));
        QApplication::sendEvent(m_grid, &event);
    }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        m_profile = std::make_unique<CFPXFixture>();
        m_fixture = std::make_unique<CDmxFixture>(m_profile.get());
    }
    void cleanupTestCase()
    {
        // The fixture was built on a pointer to the profile, so it goes first.
        m_fixture.reset();
        m_profile.reset();
        delete m_style;
    }
    void init()
    {
        // Must come before showFixture: the grid turns fractions into degrees with these ranges,
        // and some tests set one of them to 0.
        m_profile->setPanRange(540);
        m_profile->setTiltRange(270);
        m_window = new QWidget;
        m_window->setGeometry(0, 0, 420, 300);
        m_grid = new QPanTiltGridWidget(m_window);
        m_grid->move(0, 0);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // presets() turns the swap on in the shared fixture, so it is cleared here before the grid
        // reads it.
        m_fixture->setSwapPanTilt(false);
        showFixture(0.2f, 0.6f, 0.2f, 0.8f);
    }
    void cleanup()
    {
        // Takes the grid, its child, along.
        delete m_window;
        m_grid = nullptr;
    }

    void construction()
    {
        QCOMPARE(m_grid->size(), QSize(410, 282));
        const QList<QVexIntEdit *> edits = fields();
        QCOMPARE(edits.size(), 4);
        const int maxima[4] = {540, 540, 270, 270};
        // Fractions times range: 0.2 and 0.6 of 540, then 0.2 and 0.8 of 270.
        const int values[4] = {108, 324, 54, 216};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(edits.at(i)->maximum(), maxima[i]);
            QCOMPARE(edits.at(i)->value(), values[i]);
            QCOMPARE(edits.at(i)->suffix(), QStringLiteral("°"));
        }
        QStringList labels;
        for (QLabel *label : m_grid->findChildren<QLabel *>(QStringLiteral("DirectionLabel")))
            labels << label->text();
        // Sorted so that the order of creation does not matter. Capitals come before small
        // letters, which puts "PAN" ahead of "Pan".
        labels.sort();
        QCOMPARE(labels, QStringList({"INVERT", "Max", "Max", "Min", "Min", "PAN", "Pan", "Swap", "TILT", "Tilt"}));
    }

    // Handles move their edges one to one and may cross the opposite edge;
    // the limits stay ordered and the crossing is reported as inversion.
    void handleDrag_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QVector<double>>("limits");
        QTest::addColumn<bool>("invPan");
        QTest::addColumn<bool>("invTilt");
        // The middle of the edges, (114, 141), where the side handles sit.
        const double cx = (x(0.2) + x(0.6)) / 2;
        const double cy = (y(0.2) + y(0.8)) / 2;
        // The left edge lands at 244/270, about 0.904, beyond the right edge at 0.6. The old right
        // edge therefore becomes the minimum and pan is reported as inverted.
        QTest::newRow("left past right edge")
            << 6 << QPointF(x(0.2), cy) << QPointF(250, cy)
            << QVector<double>{0.6, std::round((250 - 6) / 270.0 * 1000) / 1000, 0.2, 0.8} << true << false;
        // y 250 is 26 pixels above the lower border, so the top edge drops to 0.096, under the
        // bottom edge at 0.2.
        QTest::newRow("top past bottom edge")
            << 4 << QPointF(cx, y(0.8)) << QPointF(cx, 250)
            << QVector<double>{0.2, 0.6, std::round(26 / 270.0 * 1000) / 1000, 0.2} << false << true;
        // Far outside the grid both edges stop at the border, pan at 0 and tilt at 1. Neither
        // crosses its opposite edge, so no inversion is reported.
        QTest::newRow("top-left corner out of the grid")
            << 0 << QPointF(x(0.2), y(0.8)) << QPointF(-50, -50) << QVector<double>{0.0, 0.6, 0.2, 1.0} << false
            << false;
        // x 193 is 187/270 or 0.6926, which has to snap to 0.693.
        QTest::newRow("right edge 25 px, coarse")
            << 7 << QPointF(x(0.6), cy) << QPointF(x(0.6) + 25, cy)
            << QVector<double>{0.2, std::round((x(0.6) + 25 - 6) / 270 * 1000) / 1000, 0.2, 0.8} << false << false;
    }
    // A press on a handle already sends one report, the move sends the second, and rangeChanged
    // waits for the release. The arguments are the handle, pan minimum and maximum, tilt minimum
    // and maximum, then the flags for invert pan, invert tilt and swap.
    void handleDrag()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, to);
        QFETCH(QVector<double>, limits);
        QFETCH(bool, invPan);
        QFETCH(bool, invTilt);
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        pressAt(grab);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), handle);
        gesture::drag(m_grid, to);
        QCOMPARE(spy.size(), 2);
        const RangeArgs args = spy.at(1);
        QCOMPARE(args.at(0).toInt(), handle);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameFloat(args.at(i + 1).toFloat(), limits.at(i)), qPrintable(QString::number(i)));
        QVERIFY(args.at(1).toFloat() <= args.at(2).toFloat());
        QCOMPARE(args.at(5).toBool(), invPan);
        QCOMPARE(args.at(6).toBool(), invTilt);
        // Coarse steps land on thousandths.
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(std::fmod(std::round(args.at(i).toFloat() * 10000.0), 10.0), 0.0);
        // The fields truncate during the drag.
        QCOMPARE(fields().at(1)->value(), int(540 * args.at(2).toFloat()));
        QCOMPARE(changed.size(), 0);
        gesture::release(m_grid, to);
        QCOMPARE(changed.size(), 1);
    }

    // With Shift the pointer is pinned and each pixel is 1/10000.
    void fineHandleDrag()
    {
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        const QPointF grab(x(0.6), (y(0.2) + y(0.8)) / 2);
        pressAt(grab, Qt::ShiftModifier);
        QCOMPARE(m_grid->cursor().shape(), Qt::BlankCursor);
        QCursor::setPos(global(grab + QPointF(25, 0)));
        gesture::drag(m_grid, grab + QPointF(25, 0), Qt::ShiftModifier);
        // The pointer is returned to the grab point after the move, so the 25 pixels are counted
        // as a distance: 0.6 + 25/10000 = 0.6025.
        QCOMPARE(QCursor::pos(), global(grab));
        QVERIFY(sameFloat(spy.last().at(2).toFloat(), 0.6025));
        QVERIFY(sameFloat(spy.last().at(1).toFloat(), 0.2));
        gesture::release(m_grid, grab, Qt::ShiftModifier);
        // Back on the same spot of the handle, whose edge rounds to the
        // next pixel.
        QCOMPARE(QCursor::pos(), global(QPointF(x(0.6025), grab.y())));
    }

    // Losing the focus ends a drag without a word.
    void focusOutEndsDrag()
    {
        QSignalSpy changing(m_grid, qOverload<float, float, float, float>(&QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        // Inside the rectangle and clear of the handles, so this starts a range drag, which
        // reports nothing on the press.
        pressAt(QPointF(100, 100));
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(m_grid, &focusOut);
        gesture::drag(m_grid, QPointF(120, 100));
        gesture::release(m_grid, QPointF(120, 100));
        QCOMPARE(changing.size() + changed.size(), 0);
    }

    void rangeDrag_data()
    {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QVector<double>>("limits");
        // 27 pixels are a tenth of the 270 pixel grid, so both pan limits move by 0.1.
        QTest::newRow("27 px right") << QPoint(27, 0) << false << QVector<double>{0.3, 0.7, 0.2, 0.8};
        // 300 pixels would be more than the full range. The maximum has only 0.4 left, and the
        // minimum moves by that same 0.4, which keeps the width.
        QTest::newRow("stops at the right edge") << QPoint(300, 0) << false << QVector<double>{0.6, 1.0, 0.2, 0.8};
        QTest::newRow("27 px up") << QPoint(0, -27) << false << QVector<double>{0.2, 0.6, 0.3, 0.9};
        // Fine mode counts 25 pixels as 0.0025 on each axis; upwards raises the tilt.
        QTest::newRow("fine, 25 px right and up") << QPoint(25, -25) << true
                                                  << QVector<double>{0.2025, 0.6025, 0.2025, 0.8025};
    }
    void rangeDrag()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, fine);
        QFETCH(QVector<double>, limits);
        const Qt::KeyboardModifiers modifiers = fine ? Qt::ShiftModifier : Qt::NoModifier;
        QSignalSpy spy(m_grid, qOverload<float, float, float, float>(&QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        const QPointF grab(100, 100);
        pressAt(grab, modifiers);
        // Unlike a press on a handle, a press inside the rectangle reports nothing until the
        // pointer moves.
        QCOMPARE(spy.size(), 0);
        QCursor::setPos(global(grab + move));
        gesture::drag(m_grid, grab + move, modifiers);
        QCOMPARE(spy.size(), 1);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameFloat(spy.at(0).at(i).toFloat(), limits.at(i)), qPrintable(QString::number(i)));
        gesture::release(m_grid, grab + move, modifiers);
        QCOMPARE(changed.size(), 1);
    }

    // With invert pan on, the left edge stands at the maximum and the
    // rectangle's horizontal centre line is drawn in the warning red.
    void invertPanPaint_data()
    {
        QTest::addColumn<bool>("inverted");
        QTest::newRow("inverted") << true;
        QTest::newRow("plain") << false;
    }
    void invertPanPaint()
    {
        QFETCH(bool, inverted);
        showFixture(0.2f, 0.6f, 0.2f, 0.8f, inverted);
        QCOMPARE(invertPanSwitch()->isChecked(), inverted);
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        // Handle 6 sits on the left edge: at 0.6 when inverted.
        const double cy = (y(0.2) + y(0.8)) / 2;
        pressAt(QPointF(x(inverted ? 0.6 : 0.2), cy));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        QCOMPARE(spy.at(0).at(5).toBool(), inverted);
        gesture::release(m_grid, QPointF(x(0.6), cy));

        const QImage image = m_grid->grab().toImage();
        bool red = false;
        for (int row = int(cy) - 1; row <= int(cy) + 1; ++row) {
            // x 90 is inside the rectangle, which runs from 60 to 168, and clear of the 12 pixel
            // handles at 60, 114 and 168. One reddish pixel in the three rows around the centre is
            // enough, so the line may be a row off.
            const QColor c = image.pixelColor(90, row);
            red = red || c.red() - c.green() > 30;
        }
        QCOMPARE(red, inverted);
    }

    void presets_data()
    {
        QTest::addColumn<float>("panMin");
        QTest::addColumn<int>("panRange");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QVector<double>>("limits");
        // The angle is added to the current pan minimum: 90/540 from 0. Tilt is expected at 0 to
        // 0.5 for both angle presets, whatever the angle.
        QTest::newRow("90 from 0") << 0.0f << 540 << QStringLiteral("90°") << QVector<double>{0, 90.0 / 540, 0, 0.5};
        // 500 + 90 degrees passes 540, so the maximum stops at 1.
        QTest::newRow("90 from 500") << float(500.0 / 540) << 540 << QStringLiteral("90°")
                                     << QVector<double>{500.0 / 540, 1, 0, 0.5};
        QTest::newRow("270 from 0") << 0.0f << 540 << QStringLiteral("270°") << QVector<double>{0, 0.5, 0, 0.5};
        QTest::newRow("reset") << 0.5f << 540 << QStringLiteral("Reset") << QVector<double>{0, 1, 0, 1};
        // A profile without pan has no degrees: the preset does nothing.
        QTest::newRow("360 without pan") << 0.0f << 0 << QStringLiteral("360°") << QVector<double>{};
    }
    void presets()
    {
        QFETCH(float, panMin);
        QFETCH(int, panRange);
        QFETCH(QString, entry);
        QFETCH(QVector<double>, limits);
        m_profile->setPanRange(panRange);
        // Both inversions, and the swap just after, are switched on first; otherwise the false
        // flags checked at the end would not show that the preset clears them.
        showFixture(panMin, 1.0f, 0.2f, 0.8f, true, true);
        m_fixture->setSwapPanTilt(true);
        m_grid->setFixture(m_fixture.get());
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        chooseFromMenu(entry);
        // An empty list of limits stands for a preset that must report nothing. Returning here
        // keeps spy.at(0) from reading an empty spy.
        if (limits.isEmpty()) {
            QCOMPARE(spy.size() + changed.size(), 0);
            return;
        }
        QCOMPARE(spy.size(), 1);
        const RangeArgs args = spy.at(0);
        // -1 stands in the handle argument because no handle was used.
        QCOMPARE(args.at(0).toInt(), -1);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameFloat(args.at(i + 1).toFloat(), limits.at(i)), qPrintable(QString::number(i)));
        for (int i = 5; i < 8; ++i)
            QCOMPARE(args.at(i).toBool(), false);
        QCOMPARE(changed.size(), 1);
    }

    // A double click sends the handle's edge to the grid border and reports
    // the switches as they are.
    void doubleClickHandle_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<bool>("invertTilt");
        QTest::addColumn<QVector<double>>("limits");
        QTest::newRow("5") << 5 << false << QVector<double>{0.2, 0.6, 0.0, 0.8};
        // With tilt inverted the bottom edge stands at 0.8 and the top edge at 0.2. Sending the
        // bottom edge to 0 leaves 0 and 0.2, reported in ascending order.
        QTest::newRow("5, tilt inverted") << 5 << true << QVector<double>{0.2, 0.6, 0.0, 0.2};
        QTest::newRow("1") << 1 << false << QVector<double>{0.2, 1.0, 0.2, 1.0};
        // The corner moves two edges: the right one goes to 1, and the inverted top one goes from
        // 0.2 to 1 while the other tilt edge stays at 0.8.
        QTest::newRow("1, tilt inverted") << 1 << true << QVector<double>{0.2, 1.0, 0.8, 1.0};
    }
    void doubleClickHandle()
    {
        QFETCH(int, handle);
        QFETCH(bool, invertTilt);
        QFETCH(QVector<double>, limits);
        showFixture(0.2f, 0.6f, 0.2f, 0.8f, false, invertTilt);
        // Inversion exchanges the places of the two tilt edges, so the handle has to be looked for
        // at the opposite height.
        const double bottom = y(invertTilt ? 0.8 : 0.2);
        const double top = y(invertTilt ? 0.2 : 0.8);
        const QPointF place = handle == 5 ? QPointF((x(0.2) + x(0.6)) / 2, bottom) : QPointF(x(0.6), top);
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        gesture::mouse(m_grid, QEvent::MouseButtonDblClick, place, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        const RangeArgs args = spy.at(0);
        QCOMPARE(args.at(0).toInt(), handle);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameFloat(args.at(i + 1).toFloat(), limits.at(i)), qPrintable(QString::number(i)));
        QCOMPARE(args.at(5).toBool(), false);
        QCOMPARE(args.at(6).toBool(), invertTilt);
        QCOMPARE(changed.size(), 1);
        // The field shows the rounded degrees here, unlike the truncated ones during a drag.
        QCOMPARE(fields().at(2)->value(), qRound(270 * limits.at(2)));
    }

    void typedField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVector<double>>("limits");
        // 250/270 is about 0.93, above the maximum, so the minimum stops at 0.8 and the range
        // closes up.
        QTest::newRow("tilt min above max") << 2 << QStringLiteral("250") << QVector<double>{0.2, 0.6, 0.8, 0.8};
        QTest::newRow("pan max 270") << 1 << QStringLiteral("270") << QVector<double>{0.2, 0.5, 0.2, 0.8};
        // 10/540 is about 0.02, below the minimum, so the maximum stops at 0.2.
        QTest::newRow("pan max below min") << 1 << QStringLiteral("10") << QVector<double>{0.2, 0.2, 0.2, 0.8};
    }
    void typedField()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QVector<double>, limits);
        QSignalSpy spy(m_grid, qOverload<float, float, float, float>(&QPanTiltGridWidget::rangeChanging));
        QSignalSpy changed(m_grid, &QPanTiltGridWidget::rangeChanged);
        QVexIntEdit *edit = fields().at(field);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Several digits and Return together give a single report, not one for each key.
        QCOMPARE(spy.size(), 1);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameFloat(spy.at(0).at(i).toFloat(), limits.at(i)), qPrintable(QString::number(i)));
        QCOMPARE(changed.size(), 1);
    }

    // A profile without the axis has no degrees: edits of its fields are
    // ignored rather than turned into NaN limits.
    void zeroRangeField()
    {
        m_profile->setTiltRange(0);
        // The grid has to be given the fixture again to take up the changed range.
        m_grid->setFixture(m_fixture.get());
        QSignalSpy spy(m_grid, qOverload<float, float, float, float>(&QPanTiltGridWidget::rangeChanging));
        QVexIntEdit *edit = fields().at(3);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("0"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(spy.size(), 0);
        // The other axis still works and reports finite limits.
        edit = fields().at(0);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("54"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        for (int i = 0; i < 4; ++i)
            QVERIFY(std::isfinite(spy.at(0).at(i).toFloat()));
        // 54 of 540 degrees.
        QVERIFY(sameFloat(spy.at(0).at(0).toFloat(), 0.1));
    }

    // A limit that is not a number is refused, never passed on: the
    // double click on the inverted left edge would copy it to the maximum.
    void notANumberRefused()
    {
        showFixture(std::nanf(""), 0.6f, 0.2f, 0.8f, true);
        QCOMPARE(fields().at(0)->value(), 0);
        QSignalSpy spy(m_grid, qOverload<int, float, float, float, float, bool, bool, bool>(
                                   &QPanTiltGridWidget::rangeChanging));
        // The refusal has to write this message: ignoreMessage fails the test if it does not
        // appear.
        QTest::ignoreMessage(QtDebugMsg, "Error value out of scope");
        // Inverted, the left edge stands at the maximum, x 168, so that is where handle 6 is. The
        // double click sends it to 0, which becomes the minimum, while the NaN on the other edge
        // is refused and the maximum keeps 0.6.
        gesture::mouse(m_grid, QEvent::MouseButtonDblClick, QPointF(x(0.6), (y(0.2) + y(0.8)) / 2), Qt::LeftButton,
                       Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 6);
        QCOMPARE(spy.at(0).at(1).toFloat(), 0.0f);
        QCOMPARE(spy.at(0).at(2).toFloat(), 0.6f);
    }

    void setFixtureRepaints()
    {
        PaintCounter counter;
        m_grid->installEventFilter(&counter);
        // Works off the paints still pending from init, so that the count restarted below belongs
        // to setFixture alone.
        QCoreApplication::processEvents();
        counter.paints = 0;
        m_grid->setFixture(m_fixture.get());
        QCoreApplication::processEvents();
        // Setting the same fixture with unchanged values must not cause a repaint.
        QCOMPARE(counter.paints, 0);
        m_fixture->setMaxPan(0.7f);
        m_grid->setFixture(m_fixture.get());
        QCoreApplication::processEvents();
        QVERIFY(counter.paints > 0);
        QCOMPARE(fields().at(1)->value(), 378);

        QSignalSpy spy(m_grid, qOverload<float, float, float, float>(&QPanTiltGridWidget::rangeChanging));
        // Without a fixture the fields fall back to 0, and this must not be reported as an edit of
        // the range.
        m_grid->setFixture(nullptr);
        for (QVexIntEdit *edit : fields())
            QCOMPARE(edit->value(), 0);
        QCOMPARE(spy.size(), 0);
        m_grid->removeEventFilter(&counter);
    }

    void switches_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("invert pan") << 0;
        QTest::newRow("invert tilt") << 1;
        QTest::newRow("swap") << 2;
    }
    void switches()
    {
        QFETCH(int, index);
        QSignalSpy pan(m_grid, &QPanTiltGridWidget::invertPanSwitched);
        QSignalSpy tilt(m_grid, &QPanTiltGridWidget::invertTiltSwitched);
        QSignalSpy swap(m_grid, &QPanTiltGridWidget::swapPanTiltSwitched);
        // Relies on the order in which findChildren returns the buttons: invert pan, invert tilt,
        // swap.
        QAbstractButton *button = m_grid->findChildren<QAbstractButton *>().at(index);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        const QList<QSignalSpy *> spies = {&pan, &tilt, &swap};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(spies.at(i)->size(), i == index ? 1 : 0);
        // init leaves all three switches off, so the first click must report true.
        QCOMPARE(spies.at(index)->at(0).at(0).toBool(), true);
    }
};

ZEN_TEST_MAIN(tst_QPanTiltGridWidget)
#include "tst_QPanTiltGridWidget.moc"

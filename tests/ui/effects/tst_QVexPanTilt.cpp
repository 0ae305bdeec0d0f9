#include "../controls/ControlGestures.h"
#include "QVexPanTilt.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

// The pad at scale 1: pad (28, 8, 164, 164), pan ruler (26, 187, 168, 8),
// tilt ruler (6, 6, 8, 168); pan tick i at x 25 + 41 i, tilt tick i at
// y 5 + 41 i.
class tst_QVexPanTilt : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    QWidget *m_window = nullptr;
    QVexPanTilt *m_pad = nullptr;

    // Where a value sits on the pad.
    static QPointF at(const QPointF &value) { return {28 + value.x() * 164, 172 - value.y() * 164}; }
    QPoint global(const QPointF &local) const { return m_pad->mapToGlobal(local.toPoint()); }
    // The pointer arrives at the point without a button held.
    void hoverAt(const QPointF &local)
    {
        QCursor::setPos(global(local));
        gesture::mouse(m_pad, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
    }
    static QPointF changing(const QSignalSpy &spy, int i = -1)
    {
        return spy.at(i < 0 ? spy.size() - 1 : i).at(0).toPointF();
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        m_window = new QWidget;
        m_window->setGeometry(0, 0, 240, 240);
        m_pad = new QVexPanTilt(m_window);
        m_pad->move(0, 0);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_pad->setPosition(QPointF(0.3, 0.3));
    }
    void cleanup()
    {
        delete m_window;
        m_pad = nullptr;
    }

    void geometry()
    {
        QCOMPARE(m_pad->size(), QSize(200, 200));
        m_style->setRatio(1.5f);
        QVexPanTilt scaled;
        QCOMPARE(scaled.size(), QSize(300, 300));
        m_style->setRatio(1.0f);
    }

    void tickClick_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<int>("change");
        QTest::newRow("pan tick 2") << QPointF(109.5, 191) << QPointF(0.5, 0.3) << 1;
        QTest::newRow("pan tick 0") << QPointF(27, 191) << QPointF(0.0, 0.3) << 1;
        QTest::newRow("tilt tick 0") << QPointF(10, 7.5) << QPointF(0.3, 1.0) << 2;
        QTest::newRow("tilt tick 3") << QPointF(10, 130.5) << QPointF(0.3, 0.25) << 2;
    }
    void tickClick()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, expected);
        QFETCH(int, change);
        QSignalSpy changingSpy(m_pad, &QVexPanTilt::positionChanging);
        QSignalSpy changedSpy(m_pad, &QVexPanTilt::positionChanged);
        hoverAt(point);
        gesture::press(m_pad, point);
        QCOMPARE(changingSpy.size(), 1);
        QCOMPARE(changing(changingSpy), expected);
        QCOMPARE(int(changingSpy.at(0).at(1).value<uchar>()), change);
        QCOMPARE(changedSpy.size(), 0);
        gesture::release(m_pad, point);
        QCOMPARE(changedSpy.size(), 1);
        QCOMPARE(m_pad->position(), expected);
    }

    // The handle and the markers follow the pointer one to one and stop at
    // the pad's edges; active or not, the pad reports the drag.
    void absoluteDrag_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<int>("change");
        // Tilt follows 50 px up while pan stays pinned at the right edge.
        QTest::newRow("handle past right edge") << true << at({0.5, 0.5}) << QPointF(260, at({0.5, 0.5}).y() - 50)
                                                << QPointF(1.0, qRound((0.5 + 50.0 / 164) * 1000) / 1000.0) << 0;
        QTest::newRow("inactive handle past right edge")
            << false << at({0.5, 0.5}) << QPointF(260, at({0.5, 0.5}).y() - 50)
            << QPointF(1.0, qRound((0.5 + 50.0 / 164) * 1000) / 1000.0) << 0;
        QTest::newRow("handle past bottom left") << true << at({0.5, 0.5}) << QPointF(-30, 230) << QPointF(0, 0) << 0;
        // Away from the ticks, which would set a quarter at the press.
        QTest::newRow("pan marker past left end") << true << QPointF(at({0.5, 0.5}).x() + 10, 191)
                                                  << QPointF(-40, 150) << QPointF(0.0, 0.5) << 1;
        QTest::newRow("tilt marker 41 px up") << true << QPointF(10, at({0.5, 0.5}).y() + 8)
                                              << QPointF(10, at({0.5, 0.5}).y() - 33) << QPointF(0.5, 0.75) << 2;
    }
    void absoluteDrag()
    {
        QFETCH(bool, active);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, to);
        QFETCH(QPointF, expected);
        QFETCH(int, change);
        m_pad->setActive(active);
        m_pad->setPosition(QPointF(0.5, 0.5));
        QSignalSpy spy(m_pad, &QVexPanTilt::positionChanging);
        hoverAt(grab);
        gesture::press(m_pad, grab);
        QVERIFY(m_pad->cursor().shape() != Qt::BlankCursor);
        // Two steps: the second starts from a pinned coordinate.
        gesture::drag(m_pad, (grab + to) / 2);
        gesture::drag(m_pad, to);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(changing(spy), expected);
        QCOMPARE(int(spy.last().at(1).value<uchar>()), change);
        gesture::release(m_pad, to);
    }

    // Away from the handle the pointer is hidden and held at the press
    // point; the full pad width nudges by 0.05, by 0.01 with Shift.
    void relativeDrag_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<int>("change");
        const QPointF inPad(50, 150);
        const QPointF onPanRuler(60, 191);
        const QPointF onTiltRuler(10, 60);
        QTest::newRow("pad 164 px right") << inPad << QPointF(0.5, 0.5) << QPoint(164, 0) << false
                                          << QPointF(0.55, 0.5) << 0;
        QTest::newRow("pad 164 px right, Shift") << inPad << QPointF(0.5, 0.5) << QPoint(164, 0) << true
                                                 << QPointF(0.51, 0.5) << 0;
        QTest::newRow("pad 164 px up") << inPad << QPointF(0.5, 0.5) << QPoint(0, -164) << false
                                       << QPointF(0.5, 0.55) << 0;
        QTest::newRow("three decimals") << inPad << QPointF(0.5, 0.5) << QPoint(7, 0) << false
                                        << QPointF(0.502, 0.5) << 0;
        QTest::newRow("four decimals, Shift") << inPad << QPointF(0.5, 0.5) << QPoint(7, 0) << true
                                              << QPointF(0.5004, 0.5) << 0;
        QTest::newRow("stops at 1") << inPad << QPointF(0.98, 0.99) << QPoint(164, -164) << false
                                    << QPointF(1.0, 1.0) << 0;
        QTest::newRow("stops at 0, Shift") << QPointF(150, 60) << QPointF(0.005, 0.002) << QPoint(-164, 164) << true
                                           << QPointF(0.0, 0.0) << 0;
        QTest::newRow("pan ruler") << onPanRuler << QPointF(0.5, 0.5) << QPoint(164, -40) << false
                                   << QPointF(0.55, 0.5) << 1;
        QTest::newRow("tilt ruler") << onTiltRuler << QPointF(0.5, 0.5) << QPoint(40, 164) << false
                                    << QPointF(0.5, 0.45) << 2;
    }
    void relativeDrag()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, start);
        QFETCH(QPoint, move);
        QFETCH(bool, shift);
        QFETCH(QPointF, expected);
        QFETCH(int, change);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        m_pad->setPosition(start);
        QSignalSpy spy(m_pad, &QVexPanTilt::positionChanging);
        hoverAt(press);
        gesture::press(m_pad, press, modifiers);
        QCOMPARE(m_pad->cursor().shape(), Qt::BlankCursor);
        // The person moves in two halves; the pad puts the pointer back
        // after each.
        const QPoint half = move / 2;
        for (const QPoint &step : {half, move - half}) {
            QCursor::setPos(global(press) + step);
            gesture::drag(m_pad, press + step, modifiers);
            QCOMPARE(QCursor::pos(), global(press));
        }
        QCOMPARE(spy.size(), 2);
        const QPointF value = changing(spy);
        QVERIFY2(qAbs(value.x() - expected.x()) < 1e-9 && qAbs(value.y() - expected.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1, %2").arg(value.x(), 0, 'g', 10).arg(value.y(), 0, 'g', 10)));
        QCOMPARE(int(spy.last().at(1).value<uchar>()), change);
        gesture::release(m_pad, press, modifiers);
        QCOMPARE(QCursor::pos(), global(press));
        QVERIFY(m_pad->cursor().shape() != Qt::BlankCursor);
    }

    void doubleClick_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("emits");
        QTest::addColumn<QPointF>("expected");
        QTest::addColumn<int>("change");
        QTest::newRow("left end of pan ruler") << QPointF(26.5, 191) << true << QPointF(0.0, 0.3) << 1;
        QTest::newRow("top end of tilt ruler") << QPointF(10, 6.5) << true << QPointF(0.3, 1.0) << 2;
        QTest::newRow("in the pad") << QPointF(28 + 82, 8 + 41) << true << QPointF(0.5, 0.75) << 0;
        QTest::newRow("third of the pad") << QPointF(28 + 164.0 / 3, 100) << true
                                          << QPointF(0.333, qRound(72 / 164.0 * 1000) / 1000.0) << 0;
        QTest::newRow("outside pad and rulers") << QPointF(196, 4) << false << QPointF(0.3, 0.3) << 0;
    }
    void doubleClick()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, emits);
        QFETCH(QPointF, expected);
        QFETCH(int, change);
        QSignalSpy spy(m_pad, &QVexPanTilt::positionChanging);
        gesture::mouse(m_pad, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(spy.size(), emits ? 1 : 0);
        QCOMPARE(m_pad->position(), expected);
        if (emits)
            QCOMPARE(int(spy.at(0).at(1).value<uchar>()), change);
    }

    // Losing the focus to the keyboard ends the drag; a loss by a mouse
    // click does not.
    void focusOutEndsDrag_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("continues");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << false;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true;
    }
    void focusOutEndsDrag()
    {
        QFETCH(int, reason);
        QFETCH(bool, continues);
        m_pad->setPosition(QPointF(0.5, 0.5));
        const QPointF grab = at({0.5, 0.5});
        hoverAt(grab);
        gesture::press(m_pad, grab);
        QFocusEvent focusOut(QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(m_pad, &focusOut);
        QSignalSpy spy(m_pad, &QVexPanTilt::positionChanging);
        gesture::drag(m_pad, grab + QPointF(20, 0));
        QCOMPARE(spy.size(), continues ? 1 : 0);
        gesture::release(m_pad, grab + QPointF(20, 0));
    }

    void setPositionEmitsNothing()
    {
        QSignalSpy changing(m_pad, &QVexPanTilt::positionChanging);
        QSignalSpy changed(m_pad, &QVexPanTilt::positionChanged);
        m_pad->setPosition(QPointF(0.25, 0.75));
        QCOMPARE(m_pad->position(), QPointF(0.25, 0.75));
        QCOMPARE(changing.size() + changed.size(), 0);
    }

    // Shift hides the pointer; releasing it without a move shows it at the
    // spot of the part under it, or where it is over nothing.
    void shiftRestore_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("restored");
        QTest::addColumn<Qt::CursorShape>("shape");
        QTest::newRow("near the handle centre") << at({0.5, 0.5}) + QPointF(4, 3) << at({0.5, 0.5})
                                                << Qt::PointingHandCursor;
        QTest::newRow("over nothing") << QPointF(196, 4) << QPointF(196, 4) << Qt::ArrowCursor;
    }
    void shiftRestore()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, restored);
        QFETCH(Qt::CursorShape, shape);
        m_pad->setPosition(QPointF(0.5, 0.5));
        hoverAt(point);
        QTest::keyPress(m_pad, Qt::Key_Shift);
        QCOMPARE(m_pad->cursor().shape(), Qt::BlankCursor);
        QTest::keyRelease(m_pad, Qt::Key_Shift);
        QCOMPARE(QCursor::pos(), global(restored));
        QCOMPARE(m_pad->cursor().shape(), shape);
    }

    void hoverCursors_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<Qt::CursorShape>("shape");
        QTest::newRow("pad") << QPointF(50, 150) << Qt::SizeAllCursor;
        QTest::newRow("handle") << at({0.3, 0.3}) << Qt::PointingHandCursor;
        QTest::newRow("pan ruler") << QPointF(160, 191) << Qt::SizeHorCursor;
        QTest::newRow("tilt ruler") << QPointF(10, 30) << Qt::SizeVerCursor;
        QTest::newRow("pan tick") << QPointF(191.5, 191) << Qt::PointingHandCursor;
        QTest::newRow("outside") << QPointF(196, 4) << Qt::ArrowCursor;
    }
    void hoverCursors()
    {
        QFETCH(QPointF, point);
        QFETCH(Qt::CursorShape, shape);
        hoverAt(point);
        QCOMPARE(m_pad->cursor().shape(), shape);
    }

    // Only an active pad draws the handle; the rulers are there either way.
    void activeDrawsHandle_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("active") << true;
        QTest::newRow("inactive") << false;
    }
    void activeDrawsHandle()
    {
        QFETCH(bool, active);
        m_pad->setPosition(QPointF(0.5, 0.5));
        m_pad->setActive(active);
        const QImage image = m_pad->grab().toImage();
        const QColor centre = image.pixelColor(at({0.5, 0.5}).toPoint());
        QCOMPARE(centre == m_style->color(34), active);
        QCOMPARE(image.pixelColor(27, 191), m_style->color(30));
    }
};

ZEN_TEST_MAIN(tst_QVexPanTilt)
#include "tst_QVexPanTilt.moc"

/*
 * Sends touch and mouse events to a small widget that carries the filter and checks which of them
 * arrive, and in what form. The filter sees each event before the widget's event() does, so the
 * widget's record holds only what the filter let through or sent itself. One finger must arrive as
 * left-button mouse events, two fingers as touch, and mouse events that the system made from touch
 * must not arrive at all.
 */
#include "QTouchToMouseEventFilter.h"
#include "ZenTestMain.h"

#include <QTouchDevice>
#include <QWidget>
#include <QtTest>

namespace {

// Records what reaches the control after the filter.
class RecordingWidget : public QWidget
{
public:
    // Copies of the values the tests compare, since the event itself does not outlive its
    // delivery.
    struct Seen
    {
        QEvent::Type type;
        QPoint pos;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
    };
    QVector<Seen> mouse;
    int touches = 0;

    RecordingWidget()
    {
        setAttribute(Qt::WA_AcceptTouchEvents);
        // A move without a held button is a hover move: Qt delivers it only
        // to a widget that tracks the mouse, as the touch-aware controls do.
        setMouseTracking(true);
        // The filter is the shared instance, so the widget must not own or delete it.
        installEventFilter(QTouchToMouseEventFilter::instance());
    }

protected:
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The event is recorded and ends here; QWidget's own handling never sees it.
            mouse.append({e->type(), m->pos(), m->button(), m->buttons()});
            return true;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            ++touches;
            // An accepted TouchBegin keeps the rest of the touch sequence coming to this widget
            // and stops Qt from turning it into mouse events on its own.
            e->accept();
            return true;
        default:
            return QWidget::event(e);
        }
    }
};

} // namespace

class tst_QTouchToMouseEventFilter : public QObject
{
    Q_OBJECT

    QTouchDevice* m_device = nullptr;

private slots:
    void initTestCase()
    {
        // One simulated device serves all the touch tests of the run.
        m_device = QTest::createTouchDevice();
    }

    void everyControlSharesOneFilter()
    {
        QTouchToMouseEventFilter* first = QSingleton<QTouchToMouseEventFilter>::instance();
        QVERIFY(first);
        QCOMPARE(QTouchToMouseEventFilter::instance(), first);
    }

    void oneFingerBecomesPressMoveRelease()
    {
        RecordingWidget w;
        w.resize(200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The object returned by touchEvent sends its event when it is destroyed at the end of the
        // statement. Three statements therefore make three separate events.
        QTest::touchEvent(&w, m_device).press(0, QPoint(10, 20), &w);
        QTest::touchEvent(&w, m_device).move(0, QPoint(40, 25), &w);
        QTest::touchEvent(&w, m_device).release(0, QPoint(60, 30), &w);

        QCOMPARE(w.touches, 0);
        QCOMPARE(w.mouse.size(), 3);
        const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease};
        const QPoint points[] = {{10, 20}, {40, 25}, {60, 30}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(w.mouse[i].type, types[i]);
            QCOMPARE(w.mouse[i].pos, points[i]);
            // The move names the left button too, unlike Qt's own move events, whose button() is
            // NoButton.
            QCOMPARE(w.mouse[i].button, Qt::LeftButton);
            // No held button, even during the drag.
            QCOMPARE(w.mouse[i].buttons, Qt::MouseButtons(Qt::NoButton));
        }
    }

    void twoFingersReachTheControlAsTouch()
    {
        RecordingWidget w;
        w.resize(200, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Both presses are chained into one event, so the filter meets two points from the start
        // and never a single finger.
        QTest::touchEvent(&w, m_device).press(0, QPoint(10, 20), &w).press(1, QPoint(80, 20), &w);
        QTest::touchEvent(&w, m_device).release(0, QPoint(10, 20), &w).release(1, QPoint(80, 20), &w);

        QVERIFY(w.touches > 0);
        QVERIFY(w.mouse.isEmpty());
    }

    void systemSynthesizedMouseIsSwallowed_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("from the system's touch translation") << int(Qt::MouseEventSynthesizedBySystem) << false;
        QTest::newRow("a real mouse") << int(Qt::MouseEventNotSynthesized) << true;
        QTest::newRow("synthesized by the application") << int(Qt::MouseEventSynthesizedByApplication) << true;
    }

    void systemSynthesizedMouseIsSwallowed()
    {
        QFETCH(int, source);
        QFETCH(bool, reaches);
        RecordingWidget w;
        const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease};
        for (QEvent::Type type : types) {
            // The source is the only thing that differs between the rows. sendEvent delivers at
            // once and runs the event filters, so the widget need not be shown.
            QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier, Qt::MouseEventSource(source));
            QCoreApplication::sendEvent(&w, &e);
        }
        QCOMPARE(w.mouse.size(), reaches ? 3 : 0);
    }
};

ZEN_TEST_MAIN(tst_QTouchToMouseEventFilter)
#include "tst_QTouchToMouseEventFilter.moc"

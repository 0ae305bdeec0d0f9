#include "CPULoadWidget.h"
#include "QVexTimer.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QMenu>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// One engine tick at once, then nothing until the timer stops.
class OneTickSource : public QVexTimerTickSource
{
public:
    bool arm(int) override { return true; }
    quint64 waitForExpiry() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_ticked) {
            m_ticked = true;
            return 1;
        }
        m_stopped.wait(lock, [this] { return m_interrupted; });
        return 0;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
        m_stopped.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_ticked = false;
    bool m_interrupted = false;
};

// An engine timer whose one tick takes `tickMs` on its clock: its load figure
// is then a quarter of that (the tick against the 40 ms budget, a tenth of it
// the first time).
std::unique_ptr<QVexTimer> engineWithTick(int tickMs)
{
    auto readings = std::make_shared<std::atomic<int>>(0);
    auto timer = std::make_unique<QVexTimer>([] {}, 0, std::make_unique<OneTickSource>(),
                                             [readings, tickMs] { return qint64(readings->fetch_add(1)) * tickMs * 1000000; });
    return timer;
}

// Ticks only when the test releases one; each takes `tickMs` on its clock.
class SteppedSource : public QVexTimerTickSource
{
public:
    bool arm(int) override { return true; }
    quint64 waitForExpiry() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0 || m_interrupted; });
        if (m_interrupted)
            return 0;
        --m_waiting;
        return 1;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_interrupted = false;
};

void sample(CPULoadWidget& widget)
{
    QVERIFY(QMetaObject::invokeMethod(&widget, "updateCpuLoad"));
}

bool isRed(QColor c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}

bool isWhite(QColor c)
{
    return c.red() > 150 && c.green() > 150 && c.blue() > 150;
}

// What the bar or the number is drawn in.
QString inkOf(const QImage& image, const QRect& area)
{
    int red = 0, white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += isRed(c);
            white += isWhite(c);
        }
    }
    if (red && !white)
        return QStringLiteral("red");
    if (white && !red)
        return QStringLiteral("white");
    return red ? QStringLiteral("both") : QStringLiteral("none");
}

// Inside the bar's groove at ratio 1, clear of its rounded corners (around
// the gauge is whatever the window has).
const QRect kGroove(3, 21, 28, 8);

} // namespace

class tst_CPULoadWidget : public QObject
{
    Q_OBJECT

private slots:
    void aSmallSquareSampledEvery100ms()
    {
        CPULoadWidget widget;
        QCOMPARE(widget.size(), QSize(34, 34));
        auto* timer = widget.findChild<QTimer*>();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);
        QCOMPARE(widget.load(), 0);
        QVERIFY(!widget.isValueDisplay());
    }

    void followsTheEngineTimer()
    {
        // 400 ms against the 40 ms budget: a figure of 100 at once.
        std::unique_ptr<QVexTimer> engine = engineWithTick(400);
        QTRY_COMPARE(engine->load(), 100);
        CPULoadWidget widget;
        widget.findChild<QTimer*>()->stop();

        // Each sample is averaged with what is shown.
        for (int expected : {50, 75, 87}) {
            sample(widget);
            QCOMPARE(widget.load(), expected);
        }
        // Stopped at shutdown: no worker, every sample counts as 0.
        engine->stop();
        for (int expected : {43, 21, 10}) {
            sample(widget);
            QCOMPARE(widget.load(), expected);
        }
        // No engine timer at all: the gauge keeps what it shows.
        engine.reset();
        QVERIFY(!QVexTimer::instance());
        sample(widget);
        QCOMPARE(widget.load(), 10);
    }

    // Following the engine, the gauge stops sampling once its figure has
    // settled, and an engine figure that changes later still reaches the
    // screen, through every step the 100 ms samples would have shown.
    void restsWhileTheFigureStandsStill()
    {
        auto* source = new SteppedSource;
        auto clockNs = std::make_shared<std::atomic<qint64>>(0);
        auto readings = std::make_shared<std::atomic<int>>(0);
        // The first reading of a tick starts it, the second ends it 400 ms
        // later: a figure of 100 after one tick.
        auto engine = std::make_unique<QVexTimer>([] {}, 0, std::unique_ptr<QVexTimerTickSource>(source),
                                                  [clockNs, readings] {
                                                      if (readings->fetch_add(1) % 2)
                                                          *clockNs += 400 * 1000000LL;
                                                      return clockNs->load();
                                                  });
        // What the gauge shows after seven samples of 100, made first: the
        // gauge made last is the one the engine's watch follows.
        CPULoadWidget shown;
        shown.findChild<QTimer*>()->stop();
        shown.setLoadSource([] { return 100; });
        for (int k = 0; k < 7; ++k)
            sample(shown);
        QCOMPARE(shown.load(), 99);
        CPULoadWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        auto* timer = widget.findChild<QTimer*>();
        QTRY_VERIFY(widget.isResting());
        QVERIFY(!timer->isActive());
        QCOMPARE(widget.load(), 0);
        const QImage idle = widget.grab().toImage();

        source->release();
        QTRY_COMPARE(engine->load(), 100);
        // Woken by the engine, it climbs as before and rests again where
        // the average stands still.
        QTRY_VERIFY_WITH_TIMEOUT(widget.isResting() && widget.load() == 99, 3000);
        QVERIFY(!timer->isActive());
        QCOMPARE(widget.grab().toImage(), shown.grab().toImage());

        // A stopped engine reads 0: the gauge falls back to where it began.
        engine->stop();
        QTRY_VERIFY_WITH_TIMEOUT(widget.isResting() && widget.load() == 0, 3000);
        QCOMPARE(widget.grab().toImage(), idle);

        // Told another source, the gauge samples all the time again.
        widget.setLoadSource([] { return 0; });
        QVERIFY(timer->isActive());
        QTest::qWait(350);
        QVERIFY(timer->isActive());
        QVERIFY(!widget.isResting());
    }

    // Only the gauge made last follows the engine's watch: an older one,
    // even one resting, samples on, or nothing would wake it again.
    void onlyTheWatchedGaugeRests()
    {
        std::unique_ptr<QVexTimer> engine = engineWithTick(0);
        CPULoadWidget older;
        QTRY_VERIFY(older.isResting());
        {
            CPULoadWidget newer;
            QTRY_VERIFY(!older.isResting());
            QVERIFY(older.findChild<QTimer*>()->isActive());
            QTRY_VERIFY(newer.isResting());
            QTest::qWait(250);
            QVERIFY(!older.isResting());
        }
        // Its watch went with it.
        QVERIFY(!QVexTimer::loadWatch());
    }

    void redFrom95_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<bool>("valueDisplay");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("ink");
        QTest::newRow("bar at 94") << 188 << false << 94 << "white";
        QTest::newRow("bar at 95") << 190 << false << 95 << "red";
        QTest::newRow("bar at 100") << 200 << false << 100 << "red";
        QTest::newRow("value at 94") << 188 << true << 94 << "white";
        QTest::newRow("value at 95") << 190 << true << 95 << "red";
        QTest::newRow("value at 5") << 10 << true << 5 << "white";
    }

    void redFrom95()
    {
        QFETCH(int, figure);
        QFETCH(bool, valueDisplay);
        QFETCH(int, shown);
        QFETCH(QString, ink);
        CPULoadWidget widget;
        widget.findChild<QTimer*>()->stop();
        widget.setLoadSource([figure] { return figure; });
        if (valueDisplay)
            toggleValueDisplay(widget);
        QCOMPARE(widget.isValueDisplay(), valueDisplay);
        sample(widget);
        QCOMPARE(widget.load(), shown);
        QCOMPARE(inkOf(widget.grab().toImage(), kGroove), ink);
    }

    void barLength_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("span");
        // Inside the groove the bar starts at x 4 and has 26 pixels.
        QTest::newRow("0: no bar") << 0 << "";
        QTest::newRow("50: half") << 100 << "4..16";
        QTest::newRow("100: all") << 200 << "4..29";
        QTest::newRow("over 100 stays in the groove") << 400 << "4..29";
    }

    void barLength()
    {
        QFETCH(int, figure);
        QFETCH(QString, span);
        CPULoadWidget widget;
        widget.findChild<QTimer*>()->stop();
        widget.setLoadSource([figure] { return figure; });
        sample(widget);
        const QImage image = widget.grab().toImage();
        int first = -1, last = -1;
        for (int x = kGroove.left(); x <= kGroove.right(); ++x) {
            const QColor c = image.pixelColor(x, 25);
            if (isWhite(c) || isRed(c)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        QCOMPARE(first < 0 ? QString() : QStringLiteral("%1..%2").arg(first).arg(last), span);
    }

    void valueText_data()
    {
        QTest::addColumn<int>("figure");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 gets a leading zero") << 10 << "05%";
        QTest::newRow("0") << 0 << "00%";
        QTest::newRow("42") << 84 << "42%";
        QTest::newRow("100") << 200 << "100%";
    }

    void valueText()
    {
        QFETCH(int, figure);
        QFETCH(QString, text);
        CPULoadWidget widget;
        widget.findChild<QTimer*>()->stop();
        widget.setLoadSource([figure] { return figure; });
        sample(widget);
        QCOMPARE(widget.valueText(), text);
    }

    void contextMenuSwitchesTheDisplay()
    {
        CPULoadWidget widget;
        toggleValueDisplay(widget);
        QVERIFY(widget.isValueDisplay());
        toggleValueDisplay(widget);
        QVERIFY(!widget.isValueDisplay());
    }

private:
    // Opens the context menu and chooses its one entry with the keyboard.
    void toggleValueDisplay(CPULoadWidget& widget)
    {
        const bool before = widget.isValueDisplay();
        bool seen = false;
        QTimer::singleShot(0, &widget, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            const QList<QAction*> actions = menu->actions();
            seen = actions.size() == 1 && actions.first()->text() == QLatin1String("Display value")
                   && actions.first()->isCheckable() && actions.first()->isChecked() == before;
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(&widget, &event);
        QVERIFY(seen);
    }
};

ZEN_TEST_MAIN(tst_CPULoadWidget)
#include "tst_CPULoadWidget.moc"

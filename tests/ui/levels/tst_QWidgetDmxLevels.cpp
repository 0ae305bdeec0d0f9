/*
 * Drives a DMX levels window against a show of three universes and an override record held by the
 * test object, and checks the path in both directions. Levels are written straight into universe
 * buffers, reach the view on a refresh and are changed there by synthetic mouse events. What the
 * window leaves in the record is then applied to copies of the buffers, as the engine would do
 * before sending. A new show and a default record precede each test, and the window under test is
 * destroyed before the show is. The last test works on the shared record instead, because that is
 * the one the main window's action activates.
 */
#include "CDmxLevelsOverride.h"
#include "CShowWithScene.h"
#include "QControlDmxOut.h"
#include "QCustomComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QWidgetDmxLevels.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The window with a show behind it: universes, custom values handed to the
// engine's record, and what a tick then sends.
class tst_QWidgetDmxLevels : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // The window is never handed this object, yet it lists the show's universes when it is built,
    // so the show has to exist first. Without it the list is empty.
    std::unique_ptr<CShowWithScene> m_show;
    CDmxLevelsOverride m_record;

    // The engine's step after rendering: the record's values go into the
    // universe it names, only while the window is visible and the universe
    // exists. Returns the frames as they would be sent.
    QVector<QByteArray> tick() const
    {
        // Holds copies, so the buffers in the show keep the rendered levels and a test can compare
        // a sent frame with them.
        QVector<QByteArray> frames;
        for (int u = 0; u < m_show->GetUniverseCount(); ++u)
            frames << *m_show->GetUniverseBuffer(u);
        // The range check also covers the universe -1 that the record carries when nothing is
        // selected. The non-const data() detaches the shared byte array, so the override lands in
        // the copy and not in the show's buffer.
        if (m_record.active && m_record.universe >= 0 && m_record.universe < frames.size())
            m_record.applyTo(reinterpret_cast<quint8 *>(frames[m_record.universe].data()));
        return frames;
    }

    // Takes zero-based indexes and tells the window nothing: the view shows the level after the
    // next refresh or universe change.
    void render(int universe, int channel, quint8 level)
    {
        (*m_show->GetUniverseBuffer(universe))[channel] = char(level);
    }

    static void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // Qt reports the buttons still down after the event, so a release carries none while a
        // press or a move carries the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons()
                                                                         : Qt::MouseButtons(Qt::LeftButton);
        // A move is caused by no button, hence NoButton here, although the left one is still
        // listed as held.
        QMouseEvent event(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }

    // Press, take over the level, move up by raise, release.
    static void drag(QControlDmxOut *view, int channel, int raise)
    {
        // Cells are 22 by 32 pixels, 32 to a row, and the point lies 6 pixels inside the cell.
        // Channel 300 is column 12 of row 9, which gives x 270 and y 294.
        const QPoint p((channel % 32) * 22 + 6, (channel / 32) * 32 + 6);
        mouse(view, QEvent::MouseButtonPress, p);
        mouse(view, QEvent::MouseMove, p);
        // One pixel counts as one level, upwards positive: a raise of 15 on level 120 gives 135,
        // and -30 on 61 gives 31.
        if (raise)
            mouse(view, QEvent::MouseMove, p + QPoint(0, -raise));
        mouse(view, QEvent::MouseButtonRelease, p);
    }

    // Zero is a level a user can force, so it counts as set; an entry without a value is negative.
    static bool allCleared(const CDmxLevelsOverride &record)
    {
        return std::all_of(record.values.begin(), record.values.end(), [](qint16 v) { return v < 0; });
    }

    // Sends the window its own timer event, so no test has to wait for the interval. The window
    // must be shown first, because the timer id is 0 while it is hidden.
    static void refresh(QWidgetDmxLevels &window)
    {
        QTimerEvent event(window.refreshTimerId());
        QCoreApplication::sendEvent(&window, &event);
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        m_show = std::make_unique<CShowWithScene>();
        m_show->SetUniverseCount(3);
        // The record is a plain member that outlives the test, so values of the previous one would
        // otherwise carry over.
        m_record = CDmxLevelsOverride();
    }
    // Dropping the show here, rather than by the assignment in init(), keeps two shows from
    // existing at once: make_unique would build the new one before the old one is destroyed.
    void cleanup() { m_show.reset(); }

    void construction()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        QCOMPARE(window.windowTitle(), QStringLiteral("DMX LEVELS"));
        QVERIFY(window.nonModalDialogFlag());
        QVERIFY(!window.isModal());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("DialogMainWidget_NoBorder")));

        QCustomComboBox *combo = window.comboBox();
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("Universe 1"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Universe 3"));
        QCOMPARE(combo->width(), 120);
        QCOMPARE(window.getUniverse(), 0);

        QCOMPARE(window.previousButton()->objectName(), QStringLiteral("UniverseButton"));
        QCOMPARE(window.previousButton()->iconId(), 105);
        QCOMPARE(window.previousButton()->toolTip(), QStringLiteral("Previous universe"));
        QCOMPARE(window.nextButton()->iconId(), 106);
        QCOMPARE(window.nextButton()->toolTip(), QStringLiteral("Next universe"));
        QCOMPARE(window.nextButton()->size(), QSize(28, 28));
        QVERIFY(!window.nextButton()->isCheckable());
        QVERIFY(!window.nextButton()->icon().isNull());

        // 32 columns of 22 pixels and 16 rows of 32 hold the 512 channels: 704 by 511, the height
        // being one pixel less than the rows add up to.
        QCOMPARE(window.view()->size(), QSize(32 * 22, 16 * 32 - 1));
        QVERIFY(allCleared(m_record));
        // Building the window is not enough to override anything; the record turns active, and the
        // timer starts, when it is shown.
        QVERIFY(!m_record.active);
        QCOMPARE(window.refreshTimerId(), 0);
    }

    void universesAsAtConstruction()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        // The combo box is filled in the constructor and does not follow the show afterwards.
        m_show->AddUniverse();
        QCOMPARE(m_show->GetUniverseCount(), 4);
        QCOMPARE(window.comboBox()->count(), 3);
    }

    void universeButtons_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("result");
        // Both ends stop instead of wrapping round.
        QTest::newRow("previous on the first") << 0 << false << 0;
        QTest::newRow("next on the last") << 2 << true << 2;
        QTest::newRow("previous") << 2 << false << 1;
        QTest::newRow("next") << 0 << true << 1;
    }
    void universeButtons()
    {
        QFETCH(int, start);
        QFETCH(bool, next);
        QFETCH(int, result);
        QWidgetDmxLevels window(nullptr, &m_record);
        window.comboBox()->setCurrentIndex(start);
        // Attached after the start index is set, so it counts the click alone. A click at either
        // end must not emit at all.
        QSignalSpy spy(window.comboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged));
        (next ? window.nextButton() : window.previousButton())->click();
        QCOMPARE(window.getUniverse(), result);
        QCOMPARE(m_record.universe, result);
        QCOMPARE(spy.count(), start == result ? 0 : 1);
    }

    void noUniverseNoCrash()
    {
        m_show.reset();
        QWidgetDmxLevels window(nullptr, &m_record);
        QCOMPARE(window.comboBox()->count(), 0);
        QCOMPARE(window.getUniverse(), -1);
        // From index -1 the next button must not step to 0, which would name a universe that does
        // not exist.
        window.nextButton()->click();
        window.previousButton()->click();
        window.show();
        refresh(window);
        QVERIFY(!window.view()->hasData());
        QCOMPARE(m_record.universe, -1);
    }

    void refreshCopiesSelectedUniverse()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        render(1, 7, 77);
        window.show();
        QVERIFY(window.refreshTimerId() != 0);
        // Showing the window starts the timer but copies nothing yet; choosing a universe does so
        // at once, before any timer event.
        QVERIFY(!window.view()->hasData());
        window.comboBox()->setCurrentIndex(1);
        QCOMPARE(int(window.view()->level(7)), 77);
        render(1, 7, 78);
        refresh(window);
        QCOMPARE(int(window.view()->level(7)), 78);
        window.hide();
        QCOMPARE(window.refreshTimerId(), 0);
    }

    void valuesReachTheRecord()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        window.show();
        render(0, 300, 120);
        // The drag starts from the level the view holds, so the 120 has to be copied there before
        // the press.
        refresh(window);
        drag(window.view(), 300, 15);
        QCOMPARE(m_record.values[300], qint16(135));
        QVERIFY(m_record.active);
        QCOMPARE(quint8(tick()[0].at(300)), quint8(135));
    }

    void doubleClickSendsRenderedLevelAgain()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        window.show();
        render(0, 5, 60);
        render(0, 6, 61);
        refresh(window);
        drag(window.view(), 5, 100);
        drag(window.view(), 6, -30);
        QCOMPARE(quint8(tick()[0].at(5)), quint8(160));
        QCOMPARE(quint8(tick()[0].at(6)), quint8(31));

        // Column 5 starts at x 110, so this hits channel 5 in the first row. Its value goes back
        // to -1 while channel 6 keeps the 31.
        mouse(window.view(), QEvent::MouseButtonDblClick, QPoint(5 * 22 + 3, 3));
        QCOMPARE(m_record.values[5], qint16(-1));
        // The engine renders a new level in the meantime: that goes out.
        render(0, 5, 64);
        const QVector<QByteArray> frames = tick();
        QCOMPARE(quint8(frames[0].at(5)), quint8(64));
        QCOMPARE(quint8(frames[0].at(6)), quint8(31));
    }

    void universeChangeClears()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        window.show();
        render(0, 0, 10);
        render(1, 0, 20);
        refresh(window);
        drag(window.view(), 0, 100);
        QCOMPARE(quint8(tick()[0].at(0)), quint8(110));

        window.comboBox()->setCurrentIndex(1);
        QVERIFY(allCleared(m_record));
        QCOMPARE(window.view()->customValue(0), -1.0f);
        QCOMPARE(m_record.universe, 1);
        const QVector<QByteArray> frames = tick();
        // The forced 110 must neither stay on the universe left behind nor move to the same
        // channel of the new one.
        QCOMPARE(frames[0], *m_show->GetUniverseBuffer(0));
        QCOMPARE(frames[1], *m_show->GetUniverseBuffer(1));
    }

    void contextMenuClearsRecord()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        window.show();
        drag(window.view(), 9, 4);
        drag(window.view(), 400, 4);
        QVERIFY(!allCleared(m_record));
        // Calls the view directly instead of opening its menu; the window has to pass the clearing
        // on to the record for both channels.
        window.view()->clearAllCustomValues();
        QVERIFY(allCleared(m_record));
    }

    void hiddenWindowHasNoEffect()
    {
        QWidgetDmxLevels window(nullptr, &m_record);
        QVERIFY(!m_record.active);
        window.show();
        drag(window.view(), 2, 50);
        QCOMPARE(m_record.values[2], qint16(50));
        QCOMPARE(quint8(tick()[0].at(2)), quint8(50));
        window.hide();
        QVERIFY(!m_record.active);
        QVERIFY(allCleared(m_record));
        QCOMPARE(window.view()->customValue(2), -1.0f);
        // Channel 2 was never rendered, so once the forced 50 is gone the frame holds 0 again.
        QCOMPARE(quint8(tick()[0].at(2)), quint8(0));

        // Shown again, nothing is forced until the user sets a value.
        window.show();
        QCOMPARE(tick()[0], *m_show->GetUniverseBuffer(0));
    }

    void destroyedWindowLeavesNothing()
    {
        auto *window = new QWidgetDmxLevels(nullptr, &m_record);
        window->show();
        drag(window->view(), 3, 3);
        // Deleted while still visible and with a value set. The record lives on, so the window has
        // to clear it on its way out.
        delete window;
        QVERIFY(!m_record.active);
        QVERIFY(allCleared(m_record));
    }

    void mainWindowOpensOnce()
    {
        CDmxLevelsOverride &record = CDmxLevelsOverride::instance();
        QZentrova5MainWindow mainWindow;
        QVERIFY(!mainWindow.dmxLevelsWindow());
        mainWindow.onActionOpenDmxOut();
        QWidgetDmxLevels *window = mainWindow.dmxLevelsWindow();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &mainWindow);
        QVERIFY(window->isVisible());
        QVERIFY(record.active);

        // Hiding keeps the window alive, and the next action must show this same object again. The
        // action on a window already visible must not make another either.
        window->hide();
        QVERIFY(!record.active);
        mainWindow.onActionOpenDmxOut();
        QCOMPARE(mainWindow.dmxLevelsWindow(), window);
        QVERIFY(window->isVisible());
        mainWindow.onActionOpenDmxOut();
        QCOMPARE(mainWindow.dmxLevelsWindow(), window);
        QCOMPARE(mainWindow.findChildren<QWidgetDmxLevels *>().size(), 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it.
ZEN_TEST_MAIN(tst_QWidgetDmxLevels)
#include "tst_QWidgetDmxLevels.moc"

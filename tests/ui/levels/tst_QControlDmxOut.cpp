/*
 * Sends synthetic mouse, focus and context menu events to a view of 512 channels and checks its
 * signals, its stored custom values and its pixels. Tests first pass levels in with
 * showUniverse(), since a drag starts from the level of the pressed cell. Channels in signals and
 * accessors count from 0, while cellAt() counts cells from 1. A custom value lies over the level
 * without changing it, and -1 stands for no custom value.
 */
#include "QControlDmxOut.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

// The view alone: cell geometry, the drag that sets a custom value, the
// double click and the context menu, and what a painted frame shows.
class tst_QControlDmxOut : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

    // Delivers the event synchronously, so results can be checked on the next line. Following Qt's
    // convention, a release reports no held button and a move names no button of its own. Moves
    // always report the left button as held, even after a release or a middle press, so the view
    // has to go by the press it saw and not by the held buttons.
    static void send(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                    : type == QEvent::MouseMove         ? Qt::MouseButtons(Qt::LeftButton)
                                                                         : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, modifiers);
        QCoreApplication::sendEvent(w, &event);
    }

    // A full universe of zeros with one channel set. The channel counts from 0 and must be below
    // 512. Levels above 127 pass through char with their bits unchanged.
    static QByteArray universe(int channel, quint8 level)
    {
        QByteArray bytes(512, '\0');
        bytes[channel] = char(level);
        return bytes;
    }

    // Compares red, green and blue separately and ignores alpha. The tolerance absorbs rounding
    // when translucent colours are blended.
    static bool near(const QColor &a, const QColor &b, int tolerance = 3)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
    }

private slots:
    // One style serves the whole run and must exist before the first view, as views take their
    // cell size from its ratio.
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    // Cells are numbered row by row, 32 to a row: row * 32 + column + 1. Point (0, 511) lies in
    // row 15, column 0, which gives 15 * 32 + 0 + 1 = 481.
    void cellAt_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("cell");
        // Cells are 22 x 32 at ratio 1.
        QTest::newRow("top left") << QPoint(0, 0) << 1;
        QTest::newRow("top right") << QPoint(32 * 22 - 1, 0) << 32;
        QTest::newRow("second column") << QPoint(22, 31) << 2;
        QTest::newRow("second row") << QPoint(0, 32) << 33;
        QTest::newRow("bottom left") << QPoint(0, 16 * 32 - 1) << 481;
        QTest::newRow("bottom right") << QPoint(32 * 22 - 1, 16 * 32 - 1) << 512;
        QTest::newRow("beyond bottom right") << QPoint(32 * 22 + 40, 16 * 32 + 40) << 512;
        // The finished number is limited to 1..512, not the row and column on their own. Here row
        // 156 and column 0 give 4993, which becomes 512; limiting the row first would give 481.
        QTest::newRow("far below") << QPoint(10, 5000) << 512;
        QTest::newRow("above and left") << QPoint(-100, -100) << 1;
        // -10 / 22 truncates toward zero: column 0.
        QTest::newRow("just left") << QPoint(-10, 40) << 33;
    }
    void cellAt()
    {
        QFETCH(QPoint, point);
        QFETCH(int, cell);
        QControlDmxOut view;
        // The points in the table assume this cell size, so a changed ratio shows up here first
        // and not as a puzzling cell number.
        QCOMPARE(view.cellWidth(), 22);
        QCOMPARE(view.cellHeight(), 32);
        QCOMPARE(view.cellAt(point), cell);
    }

    void cellSizeFollowsRatio()
    {
        // The ratio is put back before the checks, which shows that a view fixes its cell size
        // when it is constructed. It also keeps the shared style at 1 for the other tests. The
        // sizes are 22 * 1.5 = 33 and 32 * 1.5 = 48.
        m_style->setRatio(1.5f);
        QControlDmxOut view;
        m_style->setRatio(1.0f);
        QCOMPARE(view.cellWidth(), 33);
        QCOMPARE(view.cellHeight(), 48);
        QCOMPARE(view.cellAt(QPoint(33 * 31 + 32, 48 * 15 + 47)), 512);
    }

    // Each row: the vertical distances of the moves after the press (all
    // measured from the press point), Shift or not, and the values emitted.
    void drag_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QList<int>>("emitted");
        // The first move emits the level itself and its distance is ignored, so -30 still gives
        // 100.
        QTest::newRow("first move takes the level") << 100 << QList<int>{-30} << false << QList<int>{100};
        // From the second move on, each distance is subtracted from the running value, not from
        // the starting level: 100 + 5 = 105, then 105 - 12 = 93.
        QTest::newRow("up raises, down lowers")
            << 100 << QList<int>{-30, -5, 12} << false << QList<int>{100, 105, 93};
        // The fraction is kept between moves and cut off only in the signal. The value runs 100.3,
        // 100.6, 100.9, 101.2, so 101 appears on the fifth move; 20 down then takes off 2, giving
        // 99.2 and so 99.
        QTest::newRow("shift moves a tenth")
            << 100 << QList<int>{0, -3, -3, -3, -3, 20} << true << QList<int>{100, 100, 100, 100, 101, 99};
        // The limit applies to the stored value, not just to the emitted one. 250 + 20 is held at
        // 255, so moving 3 down gives 252 at once instead of first working off the excess.
        QTest::newRow("kept at 255") << 250 << QList<int>{0, -20, 3} << false << QList<int>{250, 255, 252};
        // The same at the lower end: 4 - 50 is held at 0, and one step up gives 1.
        QTest::newRow("kept at 0") << 4 << QList<int>{0, 50, -1} << false << QList<int>{4, 0, 1};
        QTest::newRow("zero level") << 0 << QList<int>{-200, -1} << false << QList<int>{0, 1};
    }
    void drag()
    {
        QFETCH(int, level);
        QFETCH(QList<int>, moves);
        QFETCH(bool, shift);
        QFETCH(QList<int>, emitted);

        QControlDmxOut view;
        view.resize(32 * 22, 16 * 32 - 1);
        const int channel = 70; // column 6, row 2
        view.showUniverse(universe(channel, quint8(level)));
        QSignalSpy spy(&view, &QControlDmxOut::customValuedChanged);

        const QPoint press(6 * 22 + 10, 2 * 32 + 10);
        send(&view, QEvent::MouseButtonPress, press, Qt::LeftButton);
        QCOMPARE(view.dragButton(), Qt::LeftButton);
        QCOMPARE(view.cursor().shape(), Qt::BlankCursor);
        // The sideways offset of 3 pixels must not affect the value; only the vertical distance
        // counts.
        for (int dy : moves)
            send(&view, QEvent::MouseMove, press + QPoint(3, dy), Qt::NoButton,
                 shift ? Qt::ShiftModifier : Qt::NoModifier);

        // Each move emits once, even when the whole number stays the same, as in the Shift row
        // with its repeated 100.
        QCOMPARE(spy.count(), emitted.size());
        for (int i = 0; i < emitted.size(); ++i) {
            QCOMPARE(spy.at(i).at(0).toInt(), channel);
            QCOMPARE(int(spy.at(i).at(1).value<qint16>()), emitted.at(i));
        }
        QCOMPARE(int(view.customValue(channel)), emitted.last());
        // The level itself is untouched: only the custom value moves.
        QCOMPARE(int(view.level(channel)), level);

        send(&view, QEvent::MouseButtonRelease, press, Qt::LeftButton);
        QCOMPARE(view.dragButton(), Qt::NoButton);
        QVERIFY(view.cursor().shape() != Qt::BlankCursor);
        // With the drag over, a further move must emit nothing, although the event still reports
        // the left button as held.
        send(&view, QEvent::MouseMove, press + QPoint(0, -40), Qt::NoButton);
        QCOMPARE(spy.count(), emitted.size());
    }

    // No release is sent here. Losing the focus has to end the drag by itself, or the pointer
    // would stay hidden and later moves would go on changing the value.
    void focusLossEndsDrag()
    {
        QControlDmxOut view;
        view.resize(32 * 22, 16 * 32 - 1);
        view.showUniverse(universe(0, 10));
        send(&view, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&view, &out);
        QCOMPARE(view.dragButton(), Qt::NoButton);
        QVERIFY(view.cursor().shape() != Qt::BlankCursor);
    }

    // Press and move as in a drag, but with the middle button: no signal, and the channel keeps
    // -1, meaning no custom value.
    void middleButtonSetsNothing()
    {
        QControlDmxOut view;
        view.showUniverse(universe(0, 10));
        QSignalSpy spy(&view, &QControlDmxOut::customValuedChanged);
        send(&view, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MiddleButton);
        send(&view, QEvent::MouseMove, QPoint(5, -20), Qt::NoButton);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(view.customValue(0), -1.0f);
    }

    void doubleClickRemovesValue()
    {
        QControlDmxOut view;
        view.resize(32 * 22, 16 * 32 - 1);
        view.showUniverse(universe(511, 42));
        const QPoint lastCell(31 * 22 + 5, 15 * 32 + 5);
        // Sets up a custom value to remove: the first move takes the level 42, the second goes 8
        // up to 50.
        send(&view, QEvent::MouseButtonPress, lastCell, Qt::LeftButton);
        send(&view, QEvent::MouseMove, lastCell, Qt::NoButton);
        send(&view, QEvent::MouseMove, lastCell + QPoint(0, -8), Qt::NoButton);
        send(&view, QEvent::MouseButtonRelease, lastCell, Qt::LeftButton);
        QCOMPARE(view.customValue(511), 50.0f);

        QSignalSpy spy(&view, &QControlDmxOut::customValuedChanged);
        // Any point of the cell will do, so this one is a few pixels away from the press. Removal
        // is reported through the same signal as a change, with -1 as the value.
        send(&view, QEvent::MouseButtonDblClick, lastCell + QPoint(4, 4), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 511);
        QCOMPARE(int(spy.at(0).at(1).value<qint16>()), -1);
        QCOMPARE(view.customValue(511), -1.0f);
    }

    void rightButtonOpensMenuWithoutDrag()
    {
        QControlDmxOut view;
        view.resize(32 * 22, 16 * 32 - 1);
        view.show();
        view.showUniverse(universe(3, 90));
        const QPoint cell(3 * 22 + 4, 4);
        // A press and a move without any distance are enough to turn the level 90 into a custom
        // value, giving the menu something to clear.
        send(&view, QEvent::MouseButtonPress, cell, Qt::LeftButton);
        send(&view, QEvent::MouseMove, cell, Qt::NoButton);
        send(&view, QEvent::MouseButtonRelease, cell, Qt::LeftButton);
        QCOMPARE(view.customValue(3), 90.0f);

        // The spies are created after the setup, so its signal is not counted.
        QSignalSpy changed(&view, &QControlDmxOut::customValuedChanged);
        QSignalSpy cleared(&view, &QControlDmxOut::customValueCleared);
        send(&view, QEvent::MouseButtonPress, cell, Qt::RightButton);
        QCOMPARE(view.dragButton(), Qt::NoButton);
        QVERIFY(view.cursor().shape() != Qt::BlankCursor);
        send(&view, QEvent::MouseMove, cell + QPoint(0, -30), Qt::NoButton);
        QCOMPARE(changed.count(), 0);

        QStringList texts;
        // Queued before the event is sent, because the menu is expected to run its own event loop
        // and hold up sendEvent() until it closes. The timer fires inside that loop, reads the
        // entries, triggers the first and closes the menu. With no menu open it returns, and the
        // comparison of the texts fails instead.
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                texts << action->text();
            if (!menu->actions().isEmpty())
                menu->actions().first()->trigger();
            // Closed even when there was no entry to trigger, so that the test cannot hang in an
            // open menu.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, cell, view.mapToGlobal(cell));
        QCoreApplication::sendEvent(&view, &event);

        QCOMPARE(texts, QStringList{QStringLiteral("Clear all custom values")});
        // Clearing everything is a single customValueCleared, not one customValuedChanged with -1
        // for each channel.
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(view.customValue(3), -1.0f);
        QCOMPARE(view.dragButton(), Qt::NoButton);
    }

    // Called from code, the reset drops the values without either signal, unlike the menu entry,
    // which announces it.
    void resetCustomValuesIsSilent()
    {
        QControlDmxOut view;
        view.showUniverse(universe(0, 7));
        send(&view, QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton);
        send(&view, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
        QSignalSpy changed(&view, &QControlDmxOut::customValuedChanged);
        QSignalSpy cleared(&view, &QControlDmxOut::customValueCleared);
        view.resetCustomValues();
        QCOMPARE(view.customValue(0), -1.0f);
        QCOMPARE(changed.count() + cleared.count(), 0);
    }

    void shortUniverseLeavesZeros()
    {
        QControlDmxOut view;
        QVERIFY(!view.hasData());
        // The full universe of nines comes first so that leftovers would show. The three bytes
        // that follow must replace it entirely: channel 3 and up read 0, not 9.
        view.showUniverse(QByteArray(512, char(9)));
        view.showUniverse(QByteArray(3, char(200)));
        QVERIFY(view.hasData());
        QCOMPARE(int(view.level(2)), 200);
        QCOMPARE(int(view.level(3)), 0);
        QCOMPARE(int(view.level(511)), 0);
    }

    // Colours of a frame painted through OpenGL, read back from the frame
    // buffer. Expected colours come from the controller's colour table:
    // background #46403B, number strip #211E1C, level bar #2D8CEB at
    // alpha 150 over the background, custom bar #EF532E.
    void paintedFrame()
    {
        QControlDmxOut view;
        view.setFixedSize(32 * 22, 16 * 32 - 1);
        view.show();
        // The frame buffer can be read back meaningfully only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const auto grab = [&view] { return view.grabFramebuffer(); };
        // Cell of channel c: x from (c % 32) * 22, y from (c / 32) * 32; the
        // bar area ends at y + 31 - 10; a full bar covers its whole height.
        const auto barPixel = [](int channel) { return QPoint((channel % 32) * 22 + 2, (channel / 32) * 32 + 3); };
        // Three pixels down lies near the top of the bar area, which only an almost full bar
        // reaches. Twenty-nine down is below the bar area, in the number strip, whose colour must
        // not depend on the level.
        const auto stripPixel = [](int channel) { return QPoint((channel % 32) * 22 + 2, (channel / 32) * 32 + 29); };

        QImage before = grab();
        QVERIFY(!before.isNull());
        QCOMPARE(before.size(), QSize(32 * 22, 16 * 32 - 1) * view.devicePixelRatioF());
        // Without data only the background is drawn.
        QVERIFY(near(before.pixelColor(barPixel(0)), QColor(0x46, 0x40, 0x3B)));
        QVERIFY(near(before.pixelColor(stripPixel(0)), QColor(0x21, 0x1E, 0x1C)));

        QByteArray levels(512, '\0');
        // Two neighbours at the same full level: 40 keeps its level bar and 41 gets a custom value
        // on top, so the two bar colours can be compared in one frame. Channel 42 stays at 0 and
        // must show plain background.
        levels[40] = char(255);
        levels[41] = char(255);
        view.showUniverse(levels);
        // A custom value of 255 on channel 41 fills its cell's bar area.
        const QPoint press = barPixel(41) + QPoint(5, 5);
        send(&view, QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(&view, QEvent::MouseMove, press, Qt::NoButton);
        send(&view, QEvent::MouseButtonRelease, press, Qt::LeftButton);
        QCOMPARE(view.customValue(41), 255.0f);

        const QImage frame = grab();
        // 150/255 of (45, 140, 235) over 105/255 of (70, 64, 59).
        QVERIFY2(near(frame.pixelColor(barPixel(40)), QColor(55, 109, 162)),
                 qPrintable(frame.pixelColor(barPixel(40)).name()));
        // The custom bar is opaque, so its colour must match exactly, while the translucent level
        // bar needs the tolerance.
        QCOMPARE(frame.pixelColor(barPixel(41)).name(), QStringLiteral("#ef532e"));
        QVERIFY(near(frame.pixelColor(barPixel(42)), QColor(0x46, 0x40, 0x3B)));
        QVERIFY(near(frame.pixelColor(stripPixel(41)), QColor(0x21, 0x1E, 0x1C)));

        // Half a value fills about half of the 20 pixel high bar area.
        send(&view, QEvent::MouseButtonDblClick, press, Qt::LeftButton);
        // The double click removed the custom value, so the level bar shows again. 128 / 255 of 20
        // pixels is about 10, filled from the bottom up.
        levels[41] = char(128);
        view.showUniverse(levels);
        const QImage half = grab();
        const int x = (41 % 32) * 22 + 2;
        const int top = (41 / 32) * 32 + 1;
        // One sample lies clearly above the middle and one clearly below it, so a pixel of
        // rounding in the bar's height does not matter.
        QVERIFY(near(half.pixelColor(x, top + 3), QColor(0x46, 0x40, 0x3B)));
        QVERIFY(near(half.pixelColor(x, top + 17), QColor(55, 109, 162)));
    }
};

ZEN_TEST_MAIN(tst_QControlDmxOut)
#include "tst_QControlDmxOut.moc"

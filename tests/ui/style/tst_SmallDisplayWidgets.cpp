/*
 * Drives an eliding label, a busy overlay and a value tooltip through Qt Test and compares their
 * reported state, geometry and painted pixels with expected values. A test with a _data twin runs
 * once for each row of its table and fetches the columns by name. The label and the overlay are
 * built afresh inside the tests. The tooltip is one shared object behind static functions, so its
 * tests create it first and remove it at their end. Where window pixels or real input matter, the
 * window has to be exposed before the test goes on.
 */
#include "QBusyIndicator.h"
#include "QElideLabel.h"
#include "QTooltipLabel.h"
#include "ZenTestMain.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

// The elided label, the busy overlay and the value tooltip.
class tst_SmallDisplayWidgets : public QObject
{
    Q_OBJECT

private slots:
    void elideLabelTooltipFollowsTheCut()
    {
        QWidget window;
        QElideLabel label(QStringLiteral("A fixture name far too long for this narrow label"), &window);
        QCOMPARE(label.elideMode(), Qt::ElideRight);
        label.setGeometry(0, 0, 60, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // grab() paints the label at once, so the tooltip can be read right after it without
        // waiting for a paint event.
        label.grab();
        QCOMPARE(label.toolTip(), label.text());

        // Widened: the text fits, the old tooltip must not come up.
        label.resize(1000, 20);
        label.grab();
        // A help event is what Qt sends when the mouse rests on a widget; it carries the position
        // in both widget and screen coordinates. Ignoring it means there is no tip to show here.
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QCoreApplication::sendEvent(&label, &tip));
        QVERIFY(!tip.isAccepted());
        QVERIFY(!QToolTip::isVisible());

        // The text's length does not enter the minimum: three dots wide and one line high, so a
        // layout can squeeze the label far below its full text.
        QCOMPARE(label.minimumSizeHint(),
                 QSize(label.fontMetrics().horizontalAdvance(QStringLiteral("...")), label.fontMetrics().height()));
    }

    void elideNoneIsAPlainLabel()
    {
        QElideLabel label(QStringLiteral("Some text"));
        QLabel plain(QStringLiteral("Some text"));
        label.setElideMode(Qt::ElideNone);
        // Read by name through the meta-object, which also covers the property declaration and its
        // value type, not just the getter.
        QCOMPARE(label.property("elideMode").value<Qt::TextElideMode>(), Qt::ElideNone);
        QCOMPARE(label.minimumSizeHint(), plain.minimumSizeHint());
    }

    void busyIndicatorMessages()
    {
        QWidget parent;
        parent.resize(400, 300);
        QBusyIndicator busy(&parent);
        QCOMPARE(busy.objectName(), QStringLiteral("QBusyIndicator"));
        QVERIFY(busy.isHidden());
        // No start() comes before this: setting a message is enough to show the overlay and set it
        // running.
        busy.setMessage(QStringLiteral("first"));
        QVERIFY(busy.isRunning());
        // The parent is never shown, so isVisible() would be false; isVisibleTo() asks whether the
        // overlay would appear along with its parent.
        QVERIFY(busy.isVisibleTo(&parent));
        busy.showMessage(QStringLiteral("replaced"));
        QCOMPARE(busy.messages(), QStringList{QStringLiteral("replaced")});
        // Together with "replaced" this makes six messages, but only the newest four stay, oldest
        // first: "replaced" and "1" have dropped out.
        for (int i = 1; i <= 5; ++i)
            busy.addMessage(QString::number(i));
        QCOMPARE(busy.messages(), (QStringList{"2", "3", "4", "5"}));
        busy.grab(); // paints without a parent picture problem
        // Each step turns the spinner by 30 degrees, so two give 60. No events are processed in
        // this test, so a timer cannot slip in a step of its own.
        busy.perform();
        busy.perform();
        QCOMPARE(busy.angle(), 60);
        busy.stop();
        QVERIFY(!busy.isRunning());
        QVERIFY(busy.isHidden());
        QVERIFY(busy.messages().isEmpty());
    }

    // A spinner step repaints the spinner only, and the window then shows
    // what a whole repaint shows; a new message repaints the whole overlay.
    void busyIndicatorStepsPaintTheSpinner_data()
    {
        QTest::addColumn<bool>("belowCentre");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("steps"); // s: spinner step, m: a message added
        QTest::newRow("centred, steps") << false << 80 << "sssss";
        QTest::newRow("below centre, steps") << true << 80 << "sssss";
        QTest::newRow("small spinner, a message between") << false << 30 << "ssmss";
        QTest::newRow("below centre, messages") << true << 44 << "smsmss";
        // Twelve steps of 30 degrees make 360, so the last comparison is made back at the starting
        // angle.
        QTest::newRow("a whole turn") << false << 80 << "ssssssssssss";
    }
    void busyIndicatorStepsPaintTheSpinner()
    {
        QFETCH(bool, belowCentre);
        QFETCH(int, size);
        QFETCH(QString, steps);

        // Notes the region of each paint event before passing it on. The regions are in the
        // overlay's own coordinates and can be held directly against rect() and spinnerRect().
        struct Recording : QBusyIndicator
        {
            using QBusyIndicator::QBusyIndicator;
            QVector<QRegion> painted;
            void paintEvent(QPaintEvent *event) override
            {
                painted.append(event->region());
                QBusyIndicator::paintEvent(event);
            }
        };
        QWidget window;
        window.resize(420, 320);
        QPalette palette = window.palette();
        // A strong background colour makes a difference visible if a partial paint leaves out or
        // doubles what lies beneath the overlay.
        palette.setColor(QPalette::Window, QColor(30, 90, 160));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        // Something beneath that the frozen picture must keep.
        auto *label = new QLabel(QStringLiteral("under the overlay"), &window);
        label->setGeometry(10, 150, 200, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Recording busy(&window);
        busy.setSize(size);
        busy.setSpinnerBelowCenter(belowCentre);
        busy.setGeometry(window.rect());
        busy.start(QStringLiteral("Opening project ..."));
        // The steps come from the test alone, so that none falls between a
        // look at the window and the whole paint it is compared with.
        QTimer *turning = busy.findChild<QTimer *>();
        QVERIFY(turning);
        turning->stop();
        QTRY_VERIFY(!busy.painted.isEmpty());

        const QRect spinner = busy.spinnerRect();
        QVERIFY(busy.rect().contains(spinner));
        // If the spinner filled most of the overlay, finding a paint inside it would hardly tell a
        // partial paint from a whole one.
        QVERIFY(spinner.width() < busy.width() / 2);
        int messages = 1;
        for (int i = 0; i < steps.size(); ++i) {
            const QString step = QStringLiteral("step %1 (%2)").arg(i).arg(steps.at(i));
            // Emptied before each step, so that the checks below see only the paints this step
            // caused.
            busy.painted.clear();
            if (steps.at(i) == QLatin1Char('m')) {
                // start() already gave the first message, so the first 'm' adds "message 2".
                busy.addMessage(QStringLiteral("message %1").arg(++messages));
                QTRY_VERIFY2(!busy.painted.isEmpty(), qPrintable(step));
                QVERIFY2(busy.painted.constLast().contains(busy.rect()), qPrintable(step));
            } else {
                busy.perform();
                QTRY_VERIFY2(!busy.painted.isEmpty(), qPrintable(step));
                // One paint reaching outside the spinner fails the step, even if the others were
                // small.
                for (const QRegion &region : qAsConst(busy.painted))
                    QVERIFY2(spinner.contains(region.boundingRect()), qPrintable(step));
            }
            // What the window holds after the partial paints equals a whole
            // paint of the overlay at this angle and with these messages.
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            busy.painted.clear();
            // repaint() paints before it returns, so the second picture can be taken straight
            // away. Both pictures are read from the screen; grab() would render the window anew
            // and hide a faulty partial paint.
            busy.repaint();
            const QImage whole = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(shown == whole, qPrintable(step));
        }
        busy.stop();
    }

    void busyIndicatorDrawingRules_data()
    {
        // The alpha is 255 less 60 for each newer message, but not below 75: index 2 gives 135 and
        // index 3 gives 75, while index 4 would come to 15 and is held at 75.
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("alpha");
        QTest::newRow("newest") << 0 << 255;
        QTest::newRow("second") << 1 << 195;
        QTest::newRow("third") << 2 << 135;
        QTest::newRow("oldest kept") << 3 << 75;
        QTest::newRow("fifth") << 4 << 75;
    }

    void busyIndicatorDrawingRules()
    {
        QFETCH(int, index);
        QFETCH(int, alpha);
        QCOMPARE(QBusyIndicator::messageAlpha(index), alpha);
        // Size 44: bars of 13 at 0.23; size 30: bars of 9 at 0.35.
        QCOMPARE(QBusyIndicator::barWidth(44), int(13 * 0.23));
        // The product is cut, not rounded: 13 * 0.23 is 2.99 and gives 2, 9 * 0.35 is 3.15 and
        // gives 3.
        QCOMPARE(QBusyIndicator::barWidth(30), int(9 * 0.35));
    }

    void tooltipPlacement_data()
    {
        QTest::addColumn<QPoint>("fromCorner"); // from the bottom-right corner of the available area
        QTest::addColumn<QString>("side");
        QTest::newRow("right edge") << QPoint(-10, -300) << "left";
        QTest::newRow("bottom edge") << QPoint(-400, -5) << "above";
    }

    void tooltipPlacement()
    {
        QFETCH(QPoint, fromCorner);
        QFETCH(QString, side);
        QWidget owner;
        QTooltipLabel::createInstance(&owner);
        QTooltipLabel *label = QTooltipLabel::instance();
        QVERIFY(label);
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint p = a.bottomRight() + fromCorner;
        QTooltipLabel::showText(QStringLiteral("Dimmer 100%"), p);
        // Read only after showText(), since the expected position depends on the label's size with
        // this text.
        const QSize size = label->size();
        // Near the right edge the label moves left by its width and a gap of 4, near the bottom up
        // by its height and a gap of 24. With p.x() at 1900 and a width of 70, it starts at 1826.
        if (side == QLatin1String("left"))
            QCOMPARE(label->pos(), QPoint(p.x() - size.width() - 4, p.y()));
        else
            QCOMPARE(label->pos(), QPoint(p.x(), p.y() - size.height() - 24));
        // The position is already set while the label is still hidden: only the showing waits for
        // the timer.
        QVERIFY(!QTooltipLabel::isShown());
        QVERIFY(label->pendingShow());
        QCOMPARE(label->delayTimer()->interval(), 300);
        QTooltipLabel::destroyInstance();
        QVERIFY(!QTooltipLabel::instance());
    }

    void tooltipTiming()
    {
        QWidget owner;
        owner.resize(200, 100);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QTooltipLabel::createInstance(&owner);
        QTooltipLabel *label = QTooltipLabel::instance();

        // Held button: at once.
        QTest::mousePress(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        // The press goes to the window handle, not the widget, so it passes through Qt's window
        // system input and the application counts the button as held.
        QTooltipLabel::showText(QStringLiteral("50%"), owner.mapToGlobal(QPoint(50, 50)), true);
        QVERIFY(QTooltipLabel::isShown());
        QVERIFY(!label->delayTimer()->isActive());
        // Released before the hide, which would otherwise be asked for with the button still down.
        QTest::mouseRelease(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));

        QTooltipLabel::updateText(QStringLiteral("a longer value text"));
        QCOMPARE(label->text(), QStringLiteral("a longer value text"));

        // Released: the hide waits 300 ms.
        QTooltipLabel::hideText();
        QVERIFY(QTooltipLabel::isShown());
        QVERIFY(label->delayTimer()->isActive());
        QCOMPARE(label->delayTimer()->interval(), 300);
        // The same timer serves showing and hiding; pendingShow() being false tells that the
        // running wait is for a hide.
        QVERIFY(!label->pendingShow());
        // Calls the timeout slot by name and at once, which spares the test the 300 ms wait. It
        // returns false if no slot of that name exists.
        QVERIFY(QMetaObject::invokeMethod(label, "onTimeOutLabel"));
        QVERIFY(!QTooltipLabel::isShown());

        // Without a button the show waits as well; an empty text hides.
        QTooltipLabel::showText(QStringLiteral("60%"), owner.mapToGlobal(QPoint(50, 50)));
        QVERIFY(!QTooltipLabel::isShown());
        QVERIFY(label->pendingShow());
        // The empty text comes while the show is still waiting, and must cancel it so that "60%"
        // does not come up later.
        QTooltipLabel::showText(QString());
        QVERIFY(!label->pendingShow());
        QTooltipLabel::deleteShared();
        // Without the label every call is a no-op.
        QTooltipLabel::showText(QStringLiteral("x"));
        QTooltipLabel::hideText();
        QVERIFY(!QTooltipLabel::isShown());
    }
};

ZEN_TEST_MAIN(tst_SmallDisplayWidgets)
#include "tst_SmallDisplayWidgets.moc"

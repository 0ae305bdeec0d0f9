#include "QBusyIndicator.h"
#include "QElideLabel.h"
#include "QTooltipLabel.h"
#include "ZenTestMain.h"

#include <QHelpEvent>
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
        label.grab();
        QCOMPARE(label.toolTip(), label.text());

        // Widened: the text fits, the old tooltip must not come up.
        label.resize(1000, 20);
        label.grab();
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QCoreApplication::sendEvent(&label, &tip));
        QVERIFY(!tip.isAccepted());
        QVERIFY(!QToolTip::isVisible());

        QCOMPARE(label.minimumSizeHint(),
                 QSize(label.fontMetrics().horizontalAdvance(QStringLiteral("...")), label.fontMetrics().height()));
    }

    void elideNoneIsAPlainLabel()
    {
        QElideLabel label(QStringLiteral("Some text"));
        QLabel plain(QStringLiteral("Some text"));
        label.setElideMode(Qt::ElideNone);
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
        busy.setMessage(QStringLiteral("first"));
        QVERIFY(busy.isRunning());
        QVERIFY(busy.isVisibleTo(&parent));
        busy.showMessage(QStringLiteral("replaced"));
        QCOMPARE(busy.messages(), QStringList{QStringLiteral("replaced")});
        for (int i = 1; i <= 5; ++i)
            busy.addMessage(QString::number(i));
        QCOMPARE(busy.messages(), (QStringList{"2", "3", "4", "5"}));
        busy.grab(); // paints without a parent picture problem
        busy.perform();
        busy.perform();
        QCOMPARE(busy.angle(), 60);
        busy.stop();
        QVERIFY(!busy.isRunning());
        QVERIFY(busy.isHidden());
        QVERIFY(busy.messages().isEmpty());
    }

    void busyIndicatorDrawingRules_data()
    {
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
        const QSize size = label->size();
        if (side == QLatin1String("left"))
            QCOMPARE(label->pos(), QPoint(p.x() - size.width() - 4, p.y()));
        else
            QCOMPARE(label->pos(), QPoint(p.x(), p.y() - size.height() - 24));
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
        QTooltipLabel::showText(QStringLiteral("50%"), owner.mapToGlobal(QPoint(50, 50)), true);
        QVERIFY(QTooltipLabel::isShown());
        QVERIFY(!label->delayTimer()->isActive());
        QTest::mouseRelease(owner.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));

        QTooltipLabel::updateText(QStringLiteral("a longer value text"));
        QCOMPARE(label->text(), QStringLiteral("a longer value text"));

        // Released: the hide waits 300 ms.
        QTooltipLabel::hideText();
        QVERIFY(QTooltipLabel::isShown());
        QVERIFY(label->delayTimer()->isActive());
        QCOMPARE(label->delayTimer()->interval(), 300);
        QVERIFY(!label->pendingShow());
        QVERIFY(QMetaObject::invokeMethod(label, "onTimeOutLabel"));
        QVERIFY(!QTooltipLabel::isShown());

        // Without a button the show waits as well; an empty text hides.
        QTooltipLabel::showText(QStringLiteral("60%"), owner.mapToGlobal(QPoint(50, 50)));
        QVERIFY(!QTooltipLabel::isShown());
        QVERIFY(label->pendingShow());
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

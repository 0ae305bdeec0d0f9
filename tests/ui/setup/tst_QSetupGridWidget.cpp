/*
 * Drives the universe grid page with simulated clicks and hand-built drag events, then checks the
 * selector, the grid and the repeat timer. Each test builds its own page on the stack, so no
 * universe or timer state carries over; only the style spans the run. The _data slots fill the
 * tables that QtTest feeds row by row to the slot they are named after. The selector index and
 * setUniverse count from 0, the grid's universe and the visible text from 1.
 */
#include "QControlPatchGrid.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSetupGridWidget.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QComboBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Goes through sendEvent because event filters don't run when a handler is called directly.
// Delivery is synchronous and takes no ownership, so callers keep the event on the stack and read
// its accepted flag straight afterwards.
bool deliverToButton(QWidget *button, QEvent *event)
{
    // The page filters the buttons' events.
    return QCoreApplication::sendEvent(button, event);
}

} // namespace

// The universe grid page: the selector, stepping with the buttons and while
// a drag hovers them, and the grid's styling.
class tst_QSetupGridWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void layoutAndStyling()
    {
        QSetupGridWidget page;
        QCOMPARE(page.objectName(), QStringLiteral("QSetupGridWidget"));
        QComboBox *selector = page.universeComboBox();
        QCOMPARE(selector->count(), 100);
        QCOMPARE(selector->itemText(0), QStringLiteral("Universe 1"));
        QCOMPARE(selector->itemText(99), QStringLiteral("Universe 100"));
        QCOMPARE(page.patchGrid()->size(), QSize(898, 450));
        QCOMPARE(page.patchGrid()->parentWidget()->objectName(), QStringLiteral("ControlPatchContainer"));
        for (QPXR5AdvancedPushButton *button : {page.previousButton(), page.nextButton()}) {
            QCOMPARE(button->objectName(), QStringLiteral("UniverseButton"));
            QCOMPARE(button->size(), QSize(28, 28));
            QVERIFY(button->acceptDrops());
            QVERIFY(!button->isCheckable());
        }
        QCOMPARE(page.previousButton()->toolTip(), QStringLiteral("Previous universe"));
        QCOMPARE(page.repeatTimer()->interval(), 1000);

    }

    void stepping_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expected");
        QTest::newRow("next") << 4 << true << 5;
        QTest::newRow("previous") << 4 << false << 3;
        // Stepping stops at both ends instead of wrapping: index 0 stays 0 and index 99 stays 99.
        QTest::newRow("previous on universe 1") << 0 << false << 0;
        QTest::newRow("next on universe 100") << 99 << true << 99;
    }
    void stepping()
    {
        QFETCH(int, start);
        QFETCH(bool, next);
        QFETCH(int, expected);
        QSetupGridWidget page;
        page.setUniverse(start);
        // Attached after setUniverse, so the spy counts only what the click emits: one signal for
        // a real step, none at an end.
        QSignalSpy changed(page.universeComboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged));
        QTest::mouseClick(next ? page.nextButton() : page.previousButton(), Qt::LeftButton);
        QCOMPARE(page.universeComboBox()->currentIndex(), expected);
        QCOMPARE(changed.count(), expected == start ? 0 : 1);
    }

    void setUniverseIsSilent()
    {
        QSetupGridWidget page;
        QSignalSpy changed(page.universeComboBox(), QOverload<int>::of(&QComboBox::currentIndexChanged));
        page.setUniverse(41);
        QCOMPARE(page.universeComboBox()->currentIndex(), 41);
        // Index 41 is the row "Universe 42", and the grid takes that 1-based number.
        QCOMPARE(page.patchGrid()->universe(), 42);
        QCOMPARE(changed.count(), 0);
    }

    // Three shots of the repeat timer while a drag hovers Next advance three
    // universes; leaving stops the stepping at once.
    void steppingWhileDragging_data()
    {
        QTest::addColumn<bool>("next");
        QTest::addColumn<QEvent::Type>("end");
        QTest::newRow("next, then leave") << true << QEvent::DragLeave;
        QTest::newRow("previous, then drop") << false << QEvent::Drop;
    }
    void steppingWhileDragging()
    {
        QFETCH(bool, next);
        QFETCH(QEvent::Type, end);
        QSetupGridWidget page;
        page.setUniverse(10);
        QPXR5AdvancedPushButton *button = next ? page.nextButton() : page.previousButton();
        QMimeData data;
        // Declared before the events because they only hold a pointer to it; the drop below uses
        // it again.
        data.setData(QStringLiteral("Fixture"), QByteArray());
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(deliverToButton(button, &enter));
        QVERIFY(enter.isAccepted());
        QVERIFY(button->isDown());
        QVERIFY(page.repeatTimer()->isActive());
        // QTimer::timeout is a private signal, so it is fired by name; this also spares the test
        // three real one-second waits.
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(page.repeatTimer(), "timeout");
        // From 10, three shots give 13 or 7, so entering the button must not add a step of its
        // own.
        const int reached = next ? 13 : 7;
        QCOMPARE(page.universeComboBox()->currentIndex(), reached);
        if (end == QEvent::DragLeave) {
            QDragLeaveEvent leave;
            QVERIFY(deliverToButton(button, &leave));
        } else {
            QDropEvent drop(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QVERIFY(deliverToButton(button, &drop));
            QVERIFY(drop.isAccepted());
        }
        QVERIFY(!button->isDown());
        QVERIFY(!page.repeatTimer()->isActive());
        // Fired by hand although the timer has stopped: a late shot must not move the universe
        // either.
        QMetaObject::invokeMethod(page.repeatTimer(), "timeout");
        QCOMPARE(page.universeComboBox()->currentIndex(), reached);
    }
};

ZEN_TEST_MAIN(tst_QSetupGridWidget)
#include "tst_QSetupGridWidget.moc"

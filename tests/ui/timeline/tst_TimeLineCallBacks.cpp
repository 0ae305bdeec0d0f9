/*
 * Checks that one object can serve as loop handler and automation call-back at once. The test sets
 * the loop count and current loop through a QtTLLoopHandler pointer, then calls the automation
 * hook through the other base and reads the loop state again, which must be unchanged.
 */
#include "ZenTestMain.h"

#include "QtAutomationEditingCallBack.h"
#include "QtTLLoopHandler.h"

#include <QPoint>
#include <QtTest>

namespace {

// Shaped as the block view will be: loop handler first, then the automation
// call-back.
class LoopingBlock : public QtTLLoopHandler, public QtAutomationEditingCallBack
{
public:
    // Integer division makes each loop 100 pixels wide, so x = 250 falls in loop 2.
    int loopIndexAt(const QPoint &pos) override { return pos.x() / 100; }
    // Returns the count it replaces, so the first call in the test yields 1.
    float setLoopCount(float count) override
    {
        const float old = m_loopCount;
        m_loopCount = count;
        return old;
    }
    void keyPointsEdited(QtAutomation *, int, const QList<int> &) override {}
    QPointF snapPoint(const QPointF &point) override { return point; }
};

} // namespace

class TestTimeLineCallBacks : public QObject
{
    Q_OBJECT

private slots:
    void loopHandler()
    {
        LoopingBlock block;
        QtTLLoopHandler *handler = &block;
        // Loop markers are drawn but never handles.
        QVERIFY(!handler->loopHandlesEnabled());
        QCOMPARE(handler->loopCount(), 1.0f);
        QCOMPARE(handler->setLoopCount(2.5f), 1.0f);
        QCOMPARE(handler->loopCount(), 2.5f);
        handler->setCurrentLoop(3);
        QCOMPARE(handler->currentLoop(), 3);
        QCOMPARE(handler->loopIndexAt(QPoint(250, 0)), 2);

        QtAutomationEditingCallBack *automation = &block;
        automation->automationHook();
        QCOMPARE(handler->loopCount(), 2.5f);
        QCOMPARE(handler->currentLoop(), 3);
    }
};

ZEN_TEST_MAIN(TestTimeLineCallBacks)
#include "tst_TimeLineCallBacks.moc"

#include <QtTest>

#include "RVK_Device.h"
#include "RVK_DmxInterface.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "ZenTestMain.h"

#include <atomic>
#include <functional>
#include <thread>

namespace {

class Listener : public RVK_DmxInEvent::DmxInEventCallBack
{
public:
    std::function<void()> onCall;
    std::atomic<int> calls {0};
    void onDmxIn(RVK_Device *, int, RVK_SecuredBuffer *) override
    {
        ++calls;
        if (onCall)
            onCall();
    }
};

} // namespace

class TestRVK_DmxInEvent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("RANVIK_SIMULATION"); }
    void cleanup() { RVK_Ranvik::destroyInstance(); }

    // A listener removed by an earlier one in the same round is not called
    // in that round, and one removing itself does not lock up.
    void removedDuringRound()
    {
        RVK_DmxInEvent event;
        Listener a, b, c;
        a.onCall = [&] { event.removeListener(&b); };
        c.onCall = [&] { event.removeListener(&c); };
        event.addListener(&a);
        event.addListener(&b);
        event.addListener(&c);
        event.addListener(&a); // already there: once only
        event.deliver(nullptr, 0, nullptr);
        QCOMPARE(a.calls.load(), 1);
        QCOMPARE(b.calls.load(), 0);
        QCOMPARE(c.calls.load(), 1);
        QCOMPARE(event.listenerCount(), 1);
        event.deliver(nullptr, 0, nullptr);
        QCOMPARE(a.calls.load(), 2);
        QCOMPARE(c.calls.load(), 1);
    }

    // Removal from another thread while the listener runs returns only
    // after that call has finished, and the listener is never called again.
    void removalWaitsForCallInFlight()
    {
        RVK_DmxInEvent event;
        Listener listener;
        QSemaphore entered, release;
        std::atomic<bool> removed {false};
        std::atomic<bool> removedWhileRunning {false};
        listener.onCall = [&] {
            entered.release();
            release.acquire();
            removedWhileRunning = removed.load();
        };
        event.addListener(&listener);
        std::thread library([&] { event.deliver(nullptr, 1, nullptr); });
        entered.acquire();
        QSemaphore removerStarted;
        std::thread remover([&] {
            removerStarted.release();
            event.removeListener(&listener);
            removed = true;
        });
        removerStarted.acquire();
        QVERIFY(!removed.load());
        release.release();
        library.join();
        remover.join();
        QVERIFY(removed.load());
        QVERIFY(!removedWhileRunning.load());
        event.deliver(nullptr, 1, nullptr);
        QCOMPARE(listener.calls.load(), 1);
    }

    // Through the library: input arrives on the library's own thread, and a
    // listener removed after a flush hears nothing more.
    void libraryThreadDelivers()
    {
        RVK_SimulatedDeviceSpec spec;
        spec.serial = 42;
        spec.dmxPorts = 2;
        RVK_Device *device = libRVH()->plugDevice(spec);
        libRVH()->flush();
        RVK_DmxPort *port = device->getDmxInterface()->getPort(1);
        QVERIFY(port->setMode(RVK_DmxPort::Input));
        Listener listener;
        std::thread::id deliveredOn;
        QByteArray seen;
        listener.onCall = [&] {
            deliveredOn = std::this_thread::get_id();
            seen = port->getInputBuffer()->toByteArray().left(3);
        };
        port->getDmxInEvent()->addListener(&listener);
        libRVH()->injectDmxIn(device, 1, QByteArray::fromHex("0a14ff"));
        libRVH()->flush();
        QCOMPARE(listener.calls.load(), 1);
        QCOMPARE(seen, QByteArray::fromHex("0a14ff"));
        QVERIFY(deliveredOn != std::this_thread::get_id());
        port->getDmxInEvent()->removeListener(&listener);
        libRVH()->injectDmxIn(device, 1, QByteArray::fromHex("01"));
        libRVH()->flush();
        QCOMPARE(listener.calls.load(), 1);
    }
};

ZEN_TEST_GUILESS_MAIN(TestRVK_DmxInEvent)
#include "tst_RVK_DmxInEvent.moc"

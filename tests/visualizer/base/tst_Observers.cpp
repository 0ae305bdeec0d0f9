/*
 * Checks how node and project events are broadcast to observers that come and go. An observer
 * registers by being constructed and leaves by being destroyed, so scopes and smart pointers
 * decide who is listening. The probes append "name:event:argument" to the shared list g_calls, and
 * the tests compare the whole list, so a missing, extra or misplaced call shows up. A hook run by
 * the node probes lets a test change the set of observers during a broadcast.
 */
#include "INodeObserver.h"
#include "IProjectObserver.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

#include "ZenTestMain.h"

namespace {

QStringList g_calls;
// Runs after each node event with the name of the observer that heard it. Kept
// outside the observers, so that a handler may destroy the one it runs for.
std::function<void(const QString &)> g_onNodeEvent;

class NodeProbe : public INodeObserver
{
public:
    explicit NodeProbe(const QString &name) : m_name(name) {}
    void onNodeEvent(CKoObject *node, NodeEvent event) override
    {
        g_calls << QStringLiteral("%1:%2:%3").arg(m_name).arg(int(event)).arg(node ? "node" : "null");
        // Must stay the last statement: the hook may destroy this probe. The name is passed by
        // reference to a member, so the hook has to read it before destroying its owner.
        if (g_onNodeEvent)
            g_onNodeEvent(m_name);
    }

private:
    QString m_name;
};

class ProjectProbe : public IProjectObserver
{
public:
    explicit ProjectProbe(const QString &name) : m_name(name) {}
    void onProjectEvent(CKoProject *project, ProjectEvent event) override
    {
        g_calls << QStringLiteral("%1:%2:%3").arg(m_name).arg(int(event)).arg(project ? "project" : "null");
    }

private:
    QString m_name;
};

CKoObject *someNode()
{
    // The address of a static byte serves as a node that is not null. There is no object behind
    // it, so it may be passed on and compared but never dereferenced.
    static char storage;
    return reinterpret_cast<CKoObject *>(&storage);
}

} // namespace

class tst_Observers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        g_calls.clear();
        // Hooks capture locals of the test that set them by reference, so one left over would
        // point at dead variables.
        g_onNodeEvent = nullptr;
    }

    void broadcastWithoutObservers()
    {
        INodeObserver::notifyAll(someNode(), INodeObserver::Created);
        IProjectObserver::notifyAll(nullptr, IProjectObserver::Current);
        QVERIFY(g_calls.isEmpty());
    }

    void registrationOrderAndNullNode()
    {
        NodeProbe a(QStringLiteral("a"));
        NodeProbe b(QStringLiteral("b"));
        INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
        // The numbers are the raw enum values, 4 for GeometryChanged, so reordering the enum
        // breaks these lists.
        QCOMPARE(g_calls, QStringList({"a:4:null", "b:4:null"}));
        g_calls.clear();
        {
            ProjectProbe p(QStringLiteral("p"));
            ProjectProbe q(QStringLiteral("q"));
            IProjectObserver::notifyAll(nullptr, IProjectObserver::Current);
        }
        // Both project probes are gone by now, so this call adds nothing to the list.
        IProjectObserver::notifyAll(nullptr, IProjectObserver::Created);
        QCOMPARE(g_calls, QStringList({"p:3:null", "q:3:null"}));
    }

    void destroyedObserverUnregistered()
    {
        NodeProbe a(QStringLiteral("a"));
        {
            NodeProbe b(QStringLiteral("b"));
            INodeObserver::notifyAll(someNode(), INodeObserver::Renamed);
        }
        // Created after b has left, so the second broadcast reaches a and then c.
        NodeProbe c(QStringLiteral("c"));
        INodeObserver::notifyAll(someNode(), INodeObserver::Renamed);
        QCOMPARE(g_calls, QStringList({"a:9:node", "b:9:node", "a:9:node", "c:9:node"}));
    }

    void registeredDuringBroadcastIsReached()
    {
        NodeProbe a(QStringLiteral("a"));
        std::unique_ptr<NodeProbe> late;
        g_onNodeEvent = [&late](const QString &) {
            // The hook runs again when the new probe hears the event. Without the guard it would
            // replace, and so destroy, the probe it is running for.
            if (!late)
                late = std::make_unique<NodeProbe>(QStringLiteral("late"));
        };
        INodeObserver::notifyAll(someNode(), INodeObserver::Created);
        QCOMPARE(g_calls, QStringList({"a:2:node", "late:2:node"}));
    }

    void destroyedDuringBroadcast_data()
    {
        QTest::addColumn<int>("victim");
        QTest::addColumn<QStringList>("calls");
        // Heard by b (position 1), the event destroys the observer at the
        // row's position: one at or before b moves the rest down, so the one
        // right after b is skipped; one further on is simply not called.
        QTest::newRow("before") << 0 << QStringList({"a:2:node", "b:2:node", "d:2:node"});
        QTest::newRow("itself") << 1 << QStringList({"a:2:node", "b:2:node", "d:2:node"});
        QTest::newRow("next") << 2 << QStringList({"a:2:node", "b:2:node", "d:2:node"});
        QTest::newRow("last") << 3 << QStringList({"a:2:node", "b:2:node", "c:2:node"});
    }
    void destroyedDuringBroadcast()
    {
        QFETCH(int, victim);
        QFETCH(QStringList, calls);
        // Created in the order a to d, so the index in this vector equals the position in the
        // broadcast. reset() empties a slot without moving the others.
        std::vector<std::unique_ptr<NodeProbe>> probes;
        for (const char *name : {"a", "b", "c", "d"})
            probes.push_back(std::make_unique<NodeProbe>(QString::fromLatin1(name)));
        // Traced for victim 0: b is heard at position 1, a leaves, the list is b, c, d and
        // position 2 is now d, so c is missed. For victim 3 the list is a, b, c and position 2 is
        // still c.
        g_onNodeEvent = [&probes, victim](const QString &name) {
            if (name == QLatin1String("b"))
                probes[victim].reset();
        };
        INodeObserver::notifyAll(someNode(), INodeObserver::Created);
        QCOMPARE(g_calls, calls);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_Observers)
#include "tst_Observers.moc"

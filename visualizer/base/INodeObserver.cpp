/*
 * Both observer interfaces share one registry template, with a separate list and mutex for each.
 * Constructors and destructors change the lists under the mutex; the notifyAll broadcasts walk
 * them by index, so observers hear an event in the order they registered.
 */
#include "INodeObserver.h"
#include "IProjectObserver.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

namespace {

template <typename Observer>
struct ObserverRegistry
{
    QVector<Observer *> observers;
    QMutex mutex;

    void add(Observer *observer)
    {
        QMutexLocker locker(&mutex);
        observers.append(observer);
    }

    void remove(Observer *observer)
    {
        QMutexLocker locker(&mutex);
        const int index = observers.indexOf(observer);
        if (index >= 0)
            observers.remove(index);
    }
};

ObserverRegistry<INodeObserver> &nodeObservers()
{
    // Made on first use, so that an observer constructed during static initialisation already
    // finds its registry.
    static ObserverRegistry<INodeObserver> registry;
    return registry;
}

ObserverRegistry<IProjectObserver> &projectObservers()
{
    static ObserverRegistry<IProjectObserver> registry;
    return registry;
}

} // namespace

INodeObserver::INodeObserver()
{
    nodeObservers().add(this);
}

INodeObserver::~INodeObserver()
{
    nodeObservers().remove(this);
}

void INodeObserver::notifyAll(CKoObject *node, NodeEvent event)
{
    const QVector<INodeObserver *> &observers = nodeObservers().observers;
    for (int i = 0; i < observers.size(); ++i)
        observers.at(i)->onNodeEvent(node, event);
}

IProjectObserver::IProjectObserver()
{
    projectObservers().add(this);
}

IProjectObserver::~IProjectObserver()
{
    projectObservers().remove(this);
}

void IProjectObserver::notifyAll(CKoProject *project, ProjectEvent event)
{
    ObserverRegistry<IProjectObserver> &registry = projectObservers();
    // An observer being added or removed on another thread waits here until the broadcast has
    // ended.
    QMutexLocker locker(&registry.mutex);
    for (int i = 0; i < registry.observers.size(); ++i)
        registry.observers.at(i)->onProjectEvent(project, event);
}

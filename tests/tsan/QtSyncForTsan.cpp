// Linked into the test programs of a ThreadSanitizer build only. Debian's Qt
// is not instrumented: its mutexes wait on futexes of their own and its
// threads are detached, so the sanitizer sees none of the order they give,
// and every access our code guards with them, or hands to another thread
// through its event queues, looks like a race. These
// definitions take the place of Qt's for calls from our code (the program's
// own symbols come first), call Qt's, and tell the sanitizer what each one
// orders: a lock acquires what the last unlock released, a wait on a
// condition releases and acquires its mutex, a semaphore's release happens
// before the acquire it allows, a thread's end before the wait that sees it,
// an event's posting before its delivery.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFutureInterfaceBase>
#include <QtConcurrent/qtconcurrentthreadengine.h>
#include <QMetaObject>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <utility>

extern "C" {
void __tsan_acquire(void *address);
void __tsan_release(void *address);
}

namespace {

template<class F>
F qtOwn(const char *symbol)
{
    void *function = ::dlsym(RTLD_NEXT, symbol);
    if (!function)
        qFatal("QtSyncForTsan: %s not found in Qt", symbol);
    return reinterpret_cast<F>(function);
}

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = qtOwn<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// QBasicMutex locks inline through atomics the sanitizer sees; only the
// contended paths go into Qt.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QBasicMutex *)>("_ZN11QBasicMutex12lockInternalEv");
    own(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QBasicMutex *, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    static const auto own = qtOwn<void (*)(QBasicMutex *)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    own(this);
}

bool QWaitCondition::wait(QMutex *mutex, QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, deadline);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *mutex, unsigned long time)
{
    static const auto own =
        qtOwn<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool woken = own(this, mutex, time);
    __tsan_acquire(mutex);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lock, QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    __tsan_release(lock);
    const bool woken = own(this, lock, deadline);
    __tsan_acquire(lock);
    return woken;
}

bool QWaitCondition::wait(QReadWriteLock *lock, unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long)>(
        "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    __tsan_release(lock);
    const bool woken = own(this, lock, time);
    __tsan_acquire(lock);
    return woken;
}

void QReadWriteLock::lockForRead()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock11lockForReadEv");
    own(this);
    __tsan_acquire(this);
}

void QReadWriteLock::lockForWrite()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock12lockForWriteEv");
    own(this);
    __tsan_acquire(this);
}

bool QReadWriteLock::tryLockForRead()
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock *)>("_ZN14QReadWriteLock14tryLockForReadEv");
    const bool locked = own(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

bool QReadWriteLock::tryLockForWrite()
{
    static const auto own = qtOwn<bool (*)(QReadWriteLock *)>("_ZN14QReadWriteLock15tryLockForWriteEv");
    const bool locked = own(this);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QReadWriteLock::unlock()
{
    static const auto own = qtOwn<void (*)(QReadWriteLock *)>("_ZN14QReadWriteLock6unlockEv");
    __tsan_release(this);
    own(this);
}

void QSemaphore::acquire(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    own(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto own = qtOwn<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = own(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto own = qtOwn<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = own(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    static const auto own = qtOwn<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    own(this, n);
}

// A thread's finished signal is emitted by the thread itself, after run()
// and before Qt marks it finished, so a direct slot there releases all the
// thread did to whoever waits for it.
void QThread::start(Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    if (!property("zenTsanFinish").toBool()) {
        setProperty("zenTsanFinish", true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

// A task started on the pool reports itself started on the starter's
// thread and asks whether it was cancelled first thing on the pool's: the
// task's own address stands for what the starter set up. A future's copies
// share one private part, whose address stands for the task's end
// (released when it reports itself finished, acquired by a waiter or a
// finished check); it is read only after the start was acquired.
namespace {
char *futureState(const QFutureInterfaceBase *future)
{
    static_assert(sizeof(QFutureInterfaceBase) == 2 * sizeof(void *), "a vtable and the shared part");
    return *reinterpret_cast<char *const *>(reinterpret_cast<const char *>(future) + sizeof(void *));
}
} // namespace

void QFutureInterfaceBase::reportStarted()
{
    static const auto own = qtOwn<void (*)(QFutureInterfaceBase *)>("_ZN20QFutureInterfaceBase13reportStartedEv");
    __tsan_release(this);
    own(this);
}

bool QFutureInterfaceBase::isCanceled() const
{
    static const auto own =
        qtOwn<bool (*)(const QFutureInterfaceBase *)>("_ZNK20QFutureInterfaceBase10isCanceledEv");
    __tsan_acquire(const_cast<QFutureInterfaceBase *>(this));
    return own(this);
}

void QFutureInterfaceBase::reportFinished()
{
    static const auto own = qtOwn<void (*)(QFutureInterfaceBase *)>("_ZN20QFutureInterfaceBase14reportFinishedEv");
    // A map's last thread finishes it, and deletes the map's engine after;
    // the other threads handed their work on before they left.
    __tsan_acquire(futureState(this) + 1);
    __tsan_release(futureState(this) + 1);
    own(this);
}

void QFutureInterfaceBase::waitForFinished()
{
    static const auto own = qtOwn<void (*)(QFutureInterfaceBase *)>("_ZN20QFutureInterfaceBase15waitForFinishedEv");
    own(this);
    __tsan_acquire(futureState(this) + 1);
}

bool QFutureInterfaceBase::isFinished() const
{
    static const auto own =
        qtOwn<bool (*)(const QFutureInterfaceBase *)>("_ZNK20QFutureInterfaceBase10isFinishedEv");
    const bool finished = own(this);
    if (finished)
        __tsan_acquire(futureState(this) + 1);
    return finished;
}

// A blocking map: its threads ask the engine whether it was cancelled before
// each block, so they see what the caller set up (the engine's address) and
// hand on what they did (the byte after it) to the caller, whose call
// returns after their last question. A map with a future (Qt's blocking
// map is one, waited for) is finished by whichever thread leaves last,
// after the others passed a barrier of Qt's own: each thread's question
// hands its work on to the future's end as well. The threads are not
// ordered among themselves: a race between two blocks still shows.
bool QtConcurrent::ThreadEngineBase::isCanceled()
{
    static const auto own =
        qtOwn<bool (*)(ThreadEngineBase *)>("_ZN12QtConcurrent16ThreadEngineBase10isCanceledEv");
    __tsan_acquire(this);
    __tsan_release(reinterpret_cast<char *>(this) + 1);
    if (futureInterface)
        __tsan_release(futureState(futureInterface) + 1);
    return own(this);
}

void QtConcurrent::ThreadEngineBase::startBlocking()
{
    static const auto own =
        qtOwn<void (*)(ThreadEngineBase *)>("_ZN12QtConcurrent16ThreadEngineBase13startBlockingEv");
    __tsan_release(this);
    own(this);
    __tsan_acquire(reinterpret_cast<char *>(this) + 1);
}

// A thread seen to have ended (as a destructor that waits only while it
// runs asks) is ordered after everything it did, as after a wait.
bool QThread::isRunning() const
{
    static const auto own = qtOwn<bool (*)(const QThread *)>("_ZNK7QThread9isRunningEv");
    const bool running = own(this);
    if (!running)
        __tsan_acquire(const_cast<QThread *>(this));
    return running;
}

bool QThread::isFinished() const
{
    static const auto own = qtOwn<bool (*)(const QThread *)>("_ZNK7QThread10isFinishedEv");
    const bool finished = own(this);
    if (finished)
        __tsan_acquire(const_cast<QThread *>(this));
    return finished;
}

// A task handed to the pool is queued and taken under a mutex of Qt's own:
// it runs on a pool thread through a stand-in that orders the start after
// everything its starter did, and the task's end before a wait for the
// pool's threads. The stand-in deletes a task as the pool would: one with
// auto-deletion started on several threads at once goes when its last run
// ends.
namespace {
// Never destroyed: the global pool's threads outlive the program's statics.
std::mutex &handOffMutex = *new std::mutex;
std::unordered_map<QRunnable *, int> &handOffRuns = *new std::unordered_map<QRunnable *, int>;

class TsanHandOff final : public QRunnable
{
public:
    TsanHandOff(QRunnable *task, QThreadPool *pool)
        : m_task(task)
        , m_pool(pool)
        , m_deleteTask(task->autoDelete())
    {
        setAutoDelete(true);
        if (m_deleteTask) {
            std::lock_guard<std::mutex> lock(handOffMutex);
            ++handOffRuns[task];
        }
    }

    // Not taken by the pool: the task stays the caller's.
    void cancel()
    {
        if (m_deleteTask)
            lastRunEnded();
        m_deleteTask = false;
    }

    void run() override
    {
        __tsan_acquire(this);
        m_task->run();
        if (m_deleteTask && lastRunEnded())
            delete m_task;
        __tsan_release(m_pool);
    }

private:
    bool lastRunEnded()
    {
        std::lock_guard<std::mutex> lock(handOffMutex);
        const auto run = handOffRuns.find(m_task);
        if (--run->second > 0)
            return false;
        handOffRuns.erase(run);
        return true;
    }

    QRunnable *m_task;
    QThreadPool *m_pool;
    bool m_deleteTask;
};
} // namespace

void QThreadPool::start(QRunnable *runnable, int priority)
{
    static const auto own =
        qtOwn<void (*)(QThreadPool *, QRunnable *, int)>("_ZN11QThreadPool5startEP9QRunnablei");
    if (!runnable)
        return own(this, runnable, priority);
    auto *handOff = new TsanHandOff(runnable, this);
    __tsan_release(handOff);
    own(this, handOff, priority);
}

bool QThreadPool::tryStart(QRunnable *runnable)
{
    static const auto own = qtOwn<bool (*)(QThreadPool *, QRunnable *)>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable)
        return own(this, runnable);
    auto *handOff = new TsanHandOff(runnable, this);
    __tsan_release(handOff);
    if (own(this, handOff))
        return true;
    handOff->cancel();
    delete handOff;
    return false;
}

bool QThreadPool::waitForDone(int msecs)
{
    static const auto own = qtOwn<bool (*)(QThreadPool *, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = own(this, msecs);
    if (done)
        __tsan_acquire(this);
    return done;
}

// The pool's form for a function wraps it in a task inside Qt, where the
// start above never sees it: it is wrapped here, as Qt would.
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun)
        return;
    start(QRunnable::create(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    if (!functionToRun)
        return false;
    QRunnable *task = QRunnable::create(std::move(functionToRun));
    if (tryStart(task))
        return true;
    delete task;
    return false;
}

// Events: a signal queued to another thread, a queued call and an event
// posted by our code go through the receiving thread's queue, under a mutex
// of Qt's own. What the sender did before it emitted or posted happens
// before the delivery: an emission releases its sender, a call or a post its
// receiver, and the delivery (QObject::event, which our objects' classes
// reach through the vtables of our own code) acquires both. A blocking call
// waits on a semaphore inside Qt until the slot has returned: the delivery
// of such a call releases the byte after its sender (or receiver) once the
// slot has run, and the emission or call acquires it when it returns.
//
// A call that does not wait carries copies of its arguments, which Qt makes
// inside the emission after the sender was released, and posts right after:
// the receiver can run the call before the emission returns, so the copies
// are ordered by themselves. Each copy of a type of ours (its copy
// constructor is our code, which the sanitizer sees) releases the copy's
// address, and the delivery acquires every argument of its event.
//
// Which object sent a queued call, whether its caller waits, and where the
// copies of the arguments are, are known only to the call's event, a class
// of Qt's private headers: this is its layout in Qt 5.15 (a QEvent, then the
// signal's index, the sender and the semaphore of a blocking call, then the
// slot object, the arguments, the call function and the count of arguments,
// the return value's place first), and the offsets are the compiler's own.
static_assert(QT_VERSION >= QT_VERSION_CHECK(5, 15, 0) && QT_VERSION < QT_VERSION_CHECK(6, 0, 0),
              "the layout of Qt's queued call event");
namespace {
struct MetaCallLayout : QEvent
{
    MetaCallLayout() : QEvent(QEvent::MetaCall) {}
    virtual void placeMetaCall(QObject *) {}
    int signalId = 0;
    const QObject *sender = nullptr;
    QSemaphore *semaphore = nullptr;
    void *slotObject = nullptr;
    void **arguments = nullptr;
    void *callFunction = nullptr;
    int argumentCount = 0;
};

template<class T>
T metaCallField(const QEvent *event, T MetaCallLayout::*field)
{
    static const MetaCallLayout layout;
    const auto offset = reinterpret_cast<const char *>(&(layout.*field))
                        - reinterpret_cast<const char *>(static_cast<const QEvent *>(&layout));
    return *reinterpret_cast<const T *>(reinterpret_cast<const char *>(event) + offset);
}

char *slotReturned(const QObject *object)
{
    return const_cast<char *>(reinterpret_cast<const char *>(object)) + 1;
}
} // namespace

bool QObject::event(QEvent *event)
{
    static const auto own = qtOwn<bool (*)(QObject *, QEvent *)>("_ZN7QObject5eventEP6QEvent");
    const bool metaCall = event->type() == QEvent::MetaCall;
    const QObject *sender = metaCall ? metaCallField(event, &MetaCallLayout::sender) : nullptr;
    const bool waited = metaCall && metaCallField(event, &MetaCallLayout::semaphore);
    __tsan_acquire(this);
    if (sender)
        __tsan_acquire(const_cast<QObject *>(sender));
    // A waited call's arguments are its caller's own, not copies.
    if (metaCall && !waited) {
        void **arguments = metaCallField(event, &MetaCallLayout::arguments);
        const int count = metaCallField(event, &MetaCallLayout::argumentCount);
        for (int i = 1; arguments && i < count; ++i) {
            if (arguments[i])
                __tsan_acquire(arguments[i]);
        }
    }
    const bool handled = own(this, event);
    if (waited)
        __tsan_release(slotReturned(sender ? sender : this));
    return handled;
}

void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex, void **argv)
{
    static const auto own = qtOwn<void (*)(QObject *, const QMetaObject *, int, void **)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(sender);
    own(sender, meta, localSignalIndex, argv);
    __tsan_acquire(slotReturned(sender));
}

void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    static const auto own =
        qtOwn<void (*)(QObject *, QEvent *, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    if (receiver)
        __tsan_release(receiver);
    own(receiver, event, priority);
}

bool QMetaObject::invokeMethod(QObject *object, const char *member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument val0, QGenericArgument val1,
                               QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
                               QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    static const auto own = qtOwn<bool (*)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument,
                                           QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                                           QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                                           QGenericArgument, QGenericArgument)>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    if (object)
        __tsan_release(object);
    const bool invoked = own(object, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    if (object)
        __tsan_acquire(slotReturned(object));
    return invoked;
}

bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type,
                                   void *ret)
{
    static const auto own = qtOwn<bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    if (object)
        __tsan_release(object);
    const bool invoked = own(object, slot, type, ret);
    if (object)
        __tsan_acquire(slotReturned(object));
    return invoked;
}

// The copies a queued call's event carries are made through the constructor
// a type's registration gave. Qt calls it from inside its own library, where
// nothing of ours can take its place: the registration, which our code
// makes, hands Qt a stand-in that calls the constructor and then releases
// the copy. A stand-in is a function of its own for each constructor, one
// of a fixed set of slots.
namespace {
constexpr std::size_t kConstructorSlots = 1024;
std::atomic<QMetaType::Constructor> constructorSlots[kConstructorSlots];

template <std::size_t Slot>
void *constructAndRelease(void *where, const void *copy)
{
    void *made = constructorSlots[Slot].load(std::memory_order_acquire)(where, copy);
    if (copy && made)
        __tsan_release(made);
    return made;
}

template <std::size_t... Slot>
std::array<QMetaType::Constructor, sizeof...(Slot)> constructorStandIns(std::index_sequence<Slot...>)
{
    return {&constructAndRelease<Slot>...};
}

QMetaType::Constructor standInFor(QMetaType::Constructor constructor)
{
    static const auto standIns = constructorStandIns(std::make_index_sequence<kConstructorSlots>());
    // Never destroyed: types are registered until the program ends.
    static std::mutex &mutex = *new std::mutex;
    static auto &slotOf = *new std::unordered_map<QMetaType::Constructor, std::size_t>;
    if (!constructor)
        return constructor;
    std::lock_guard<std::mutex> lock(mutex);
    const auto known = slotOf.find(constructor);
    if (known != slotOf.end())
        return standIns[known->second];
    if (slotOf.size() == kConstructorSlots)
        qFatal("QtSyncForTsan: more than %zu types registered; raise kConstructorSlots", kConstructorSlots);
    const std::size_t slot = slotOf.size();
    constructorSlots[slot].store(constructor, std::memory_order_release);
    slotOf.emplace(constructor, slot);
    return standIns[slot];
}
} // namespace

int QMetaType::registerNormalizedType(const ::QByteArray &normalizedTypeName, Destructor destructor,
                                      Constructor constructor, int size, TypeFlags flags, const QMetaObject *metaObject)
{
    static const auto own = qtOwn<int (*)(const ::QByteArray &, Destructor, Constructor, int, TypeFlags,
                                          const QMetaObject *)>(
        "_ZN9QMetaType22registerNormalizedTypeERK10QByteArrayPFvPvEPFS3_S3_PKvEi6QFlagsINS_8TypeFlagEEPK11QMetaObject");
    return own(normalizedTypeName, destructor, standInFor(constructor), size, flags, metaObject);
}

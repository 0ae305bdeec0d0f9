#pragma once

#include "Zov3E2Records.h"

#include <QByteArray>
#include <QDebug>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QSharedMemory>
#include <QString>

#include <atomic>
#include <cstring>
#include <memory>

namespace zov3e2 {

// 0: warnings and debug messages; 1: warnings only; anything else: silence.
extern std::atomic<int> logLevel;

inline bool warningsLogged()
{
    const int level = logLevel.load(std::memory_order_relaxed);
    return level == 0 || level == 1;
}
inline bool debugLogged() { return logLevel.load(std::memory_order_relaxed) == 0; }

// Nanoseconds of CLOCK_MONOTONIC: one clock for every process on the machine,
// so a stamp written by the other program compares with ours.
qint64 stampNow();

// The QSharedMemory key of a segment: its name, then ZEN_SHM_SUFFIX when set
// (so that parallel test runs and a running program never meet), then the
// user's id, so that one user's programs meet only each other's on a
// machine that several people use.
QString segmentKey(const char *name);
QString segmentKey(const char *name, const QByteArray &suffix, uint userId);

// Qt locks a QSharedMemory with a System V semaphore it opens by a file
// named after the key. When the process that made the semaphore removes it
// just as another opens it, the opener makes a new one but never gives it
// its first value: it stays at 0 with no holder, and every lock on the key,
// attaching included, waits for ever, in both programs, until the machine
// restarts. Gives such a semaphore (never set, never taken) its value;
// true when it did.
bool releaseStrandedLock(const QString &key);
QString lockFileName(const QString &key);

// One named segment holding one record T, with a private local copy of it.
// Reads refresh the local copy only when the segment's stamp is newer; writes
// stamp the local copy and copy it whole into the segment. The guard
// serialises the threads of this program that share the object: hold it
// while using the pointer that read() returns.
template<class T, class Owner>
class CSharedMemory
{
public:
    explicit CSharedMemory(Owner *owner, const char *name = segmentName(static_cast<const T *>(nullptr)))
        : CSharedMemory(owner, segmentKey(name))
    {
    }
    // On a key made elsewhere (segmentKey with a suffix and user of its own).
    CSharedMemory(Owner *owner, const QString &key) : m_owner(owner), m_key(key), m_logName(m_key.toLatin1())
    {
        static_assert(sizeof(T) % 16 == 0, "segment records are whole multiples of 16 bytes");
    }
    CSharedMemory(const CSharedMemory &) = delete;
    CSharedMemory &operator=(const CSharedMemory &) = delete;

    virtual ~CSharedMemory()
    {
        QMutexLocker guard(&m_guard);
        if (!m_shm)
            return;
        const bool peerAbsent = m_owner == nullptr || m_owner->isPeerAbsent();
        m_local.reset();
        m_shm.reset();
        if (debugLogged()) {
            if (peerAbsent)
                qDebug() << "Zov3E2 : The shared memory has been destroyed successfully. (" << m_logName.constData() << ")";
            else
                qDebug() << "Zov3E2 : The shared memory has been detached successfully. (" << m_logName.constData() << ")";
        }
    }

    bool attachOrCreate(bool *created = nullptr)
    {
        QMutexLocker guard(&m_guard);
        if (created)
            *created = false;
        if (m_shm)
            return true;
        m_local.reset(new T());
        m_shm.reset(new QSharedMemory(m_key));
        releaseStrandedLock(m_key);

        if (m_shm->attach(QSharedMemory::ReadWrite)) {
            if (fitsRecord())
                return attached(created);
            // A segment of another layout, left by a build that died with it
            // attached: once we let go and nobody else holds it, the system
            // removes it and we create a proper one below.
            m_shm->detach();
        }
        if (!m_shm->create(int(sizeof(T)), QSharedMemory::ReadWrite)) {
            // The other program may have created it between our two tries.
            if (m_shm->error() == QSharedMemory::AlreadyExists && m_shm->attach(QSharedMemory::ReadWrite)
                && fitsRecord())
                return attached(created);
            if (warningsLogged())
                qWarning() << "Zov3E2 : Failed to create the shared memory. (" << m_logName.constData() << ")";
            tearDown();
            return false;
        }
        if (!m_shm->lock()) {
            if (warningsLogged())
                qWarning() << "Zov3E2 : Failed to lock the created shared memory. (" << m_logName.constData() << ")";
            tearDown();
            return false;
        }
        uchar *segment = data();
        if (segment) {
            defaultFill(*m_local);
            m_local->stamp = stampNow();
            std::memcpy(segment, m_local.get(), sizeof(T));
        }
        if (!m_shm->unlock()) {
            if (warningsLogged())
                qWarning() << "Zov3E2 : Failed to unlock the created shared memory. (" << m_logName.constData() << ")";
            tearDown();
            return false;
        }
        if (!segment) {
            if (warningsLogged())
                qWarning() << "Zov3E2 : Invalid shared memory pointer. (" << m_logName.constData() << ")";
            tearDown();
            return false;
        }
        if (created)
            *created = true;
        if (debugLogged())
            qDebug() << "Zov3E2 : The shared memory has been created successfully. (" << m_logName.constData() << ")";
        return true;
    }

    // The local copy, refreshed when the segment holds newer contents; null
    // when the segment cannot be reached (the previous local copy stays).
    T *read(bool *changed = nullptr)
    {
        QMutexLocker guard(&m_guard);
        if (changed)
            *changed = false;
        bool fresh = false;
        if (!attachOrCreate(&fresh))
            return nullptr;
        bool newer = false;
        if (!refresh(false, &newer))
            return nullptr;
        if (changed)
            *changed = fresh || newer;
        return m_local.get();
    }

    bool write()
    {
        QMutexLocker guard(&m_guard);
        if (!attachOrCreate())
            return false;
        if (!lockSegment())
            return false;
        uchar *segment = data();
        if (!segment) {
            m_shm->unlock();
            if (warningsLogged())
                qWarning() << "Zov3E2 : Invalid shared memory pointer.";
            return false;
        }
        stampInto(segment);
        return unlockSegment();
    }

    // Read, change and write as one step under the segment lock, so that a
    // write of the other program cannot fall between our read and our write.
    // change(T &) returns whether the record is to be written. False only
    // when the segment cannot be reached.
    template<class Change>
    bool update(Change &&change, bool *changed = nullptr)
    {
        QMutexLocker guard(&m_guard);
        if (changed)
            *changed = false;
        bool fresh = false;
        if (!attachOrCreate(&fresh))
            return false;
        if (!lockSegment())
            return false;
        uchar *segment = data();
        if (!segment) {
            m_shm->unlock();
            if (warningsLogged())
                qWarning() << "Zov3E2 : Invalid shared memory pointer.";
            return false;
        }
        const bool newer = copyInIfNewer(segment, false);
        if (changed)
            *changed = fresh || newer;
        if (change(*m_local))
            stampInto(segment);
        return unlockSegment();
    }

    // Whether nobody has written the segment since this object last wrote
    // or read it, so that the local copy still shows what it holds. Asked
    // without the segment lock: a write racing with the question makes the
    // next one answer no.
    bool holdsLocalCopy() const
    {
        QMutexLocker guard(&m_guard);
        if (!m_shm || !m_local)
            return false;
        const uchar *segment = data();
        if (!segment)
            return false;
        qint64 segmentStamp = 0;
        std::memcpy(&segmentStamp, segment + offsetof(T, stamp), sizeof(segmentStamp));
        return segmentStamp == m_local->stamp;
    }

    bool isAttached() const
    {
        QMutexLocker guard(&m_guard);
        return m_shm != nullptr;
    }
    QRecursiveMutex &guard() const { return m_guard; }
    // The local copy as the last read left it; null before the first attach.
    // Hold guard() while using it.
    T *local() const { return m_local.get(); }
    QString key() const { return m_key; }
    // The file from which the system key of the segment is derived.
    QString nativeKey() const
    {
        QMutexLocker guard(&m_guard);
        return m_shm ? m_shm->nativeKey() : QString();
    }

private:
    bool fitsRecord() const { return m_shm->size() >= int(sizeof(T)); }

    bool attached(bool *created)
    {
        bool filled = false;
        if (refresh(true, &filled)) {
            if (debugLogged())
                qDebug() << "Zov3E2 : The shared memory has been attached successfully. (" << m_logName.constData() << ")";
        } else if (warningsLogged()) {
            qWarning() << "Zov3E2 : The shared memory has been attached but its content couldn't be readen. ("
                       << m_logName.constData() << ")";
        }
        if (created)
            *created = filled;
        return true;
    }

    uchar *data() const
    {
        auto *p = static_cast<uchar *>(m_shm->data());
        if (p == nullptr || reinterpret_cast<quintptr>(p) == ~quintptr(0))
            return nullptr;
        return p;
    }

    bool lockSegment()
    {
        if (m_shm->lock())
            return true;
        if (warningsLogged())
            qWarning() << "Zov3E2 : Failed to lock the shared memory.";
        return false;
    }

    bool unlockSegment()
    {
        if (m_shm->unlock())
            return true;
        if (warningsLogged())
            qWarning() << "Zov3E2 : Failed to unlock the shared memory. (" << m_logName.constData() << ")";
        return false;
    }

    bool refresh(bool force, bool *changed)
    {
        if (!lockSegment())
            return false;
        uchar *segment = data();
        if (!segment) {
            m_shm->unlock();
            if (warningsLogged())
                qWarning() << "Zov3E2 : Invalid shared memory pointer.";
            return false;
        }
        const bool newer = copyInIfNewer(segment, force);
        if (!unlockSegment())
            return false;
        if (changed)
            *changed = newer;
        return true;
    }

    bool copyInIfNewer(const uchar *segment, bool force)
    {
        quint64 segmentStamp = 0;
        std::memcpy(&segmentStamp, segment + offsetof(T, stamp), sizeof(segmentStamp));
        if (!force && !(quint64(m_local->stamp) < segmentStamp))
            return false;
        std::memcpy(static_cast<void *>(m_local.get()), segment, sizeof(T));
        sanitize(*m_local);
        return true;
    }

    void stampInto(uchar *segment)
    {
        m_local->stamp = stampNow();
        std::memcpy(segment, static_cast<const void *>(m_local.get()), sizeof(T));
    }

    void tearDown()
    {
        m_local.reset();
        m_shm.reset();
    }

    Owner *m_owner;
    QString m_key;
    QByteArray m_logName;
    std::unique_ptr<T> m_local;
    std::unique_ptr<QSharedMemory> m_shm;
    mutable QRecursiveMutex m_guard;
};

} // namespace zov3e2

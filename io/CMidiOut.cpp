/*
 * Sends MIDI messages through one library port, either queued or directly. send() hands a message
 * to the worker's queue, and the worker's thread passes it to the library at a limited pace;
 * sendRaw() calls the library on the caller's thread. The worker is started when open() opens the
 * port and ended before the port closes, as it uses the library object through a bare pointer.
 * Library exceptions are caught here and become a false result, an empty name or a log line.
 */
#include "CMidiOut.h"

#include "CMidiDevice.h"
#include "CMidiManager.h"

#include <QDebug>
#include <QMutexLocker>

#include <exception>

CMidiOut::CMidiOutWorker::CMidiOutWorker(CMidiLibOut *midiOut) : m_midiOut(midiOut) {}

CMidiOut::CMidiOutWorker::~CMidiOutWorker()
{
    // Repeats the request until the thread has ended, as each wait gives up after 100 ms. Messages
    // still queued are not sent.
    while (isRunning()) {
        m_mutex.lock();
        m_stop = true;
        m_wake.wakeOne();
        m_mutex.unlock();
        wait(100);
    }
}

void CMidiOut::CMidiOutWorker::enqueue(const CMidiMessage &message, bool dropOldest)
{
    QMutexLocker lock(&m_mutex);
    // Checked before the append, so with dropOldest at most 11 messages wait: the twelfth pushes
    // out the first. Without it the queue has no limit.
    if (dropOldest && m_queue.size() > 10)
        m_queue.removeFirst();
    m_queue.append(message);
    m_wake.wakeOne();
}

void CMidiOut::CMidiOutWorker::run()
{
    for (;;) {
        m_mutex.lock();
        // The loop checks again after each wake-up, since a wait can return without a reason.
        while (m_queue.isEmpty() && !m_stop)
            m_wake.wait(&m_mutex);
        if (m_stop) {
            m_mutex.unlock();
            return;
        }
        // Taken out under the mutex but sent after unlocking, so senders need not wait for the
        // library.
        const CMidiMessage message = m_queue.takeFirst();
        m_mutex.unlock();

        const std::vector<unsigned char> bytes = message.data.toBytes(-1);
        if (!bytes.empty()) {
            try {
                m_midiOut->sendMessage(bytes.data(), bytes.size());
            } catch (const std::exception &e) {
                qDebug() << e.what();
            }
        }
        // Limits the port to about 200 messages a second; 11 waiting messages need some 55 ms.
        QThread::msleep(5);
    }
}

CMidiOut::CMidiOut(int portIndex) : m_portIndex(portIndex)
{
    try {
        m_midiOut = CMidiBackend::current()->createOutput("RtMidi Output Client");
    } catch (const std::exception &e) {
        qWarning() << e.what();
        // Without a library object the port cannot be opened, and the other methods check for
        // that.
        m_midiOut.reset();
    }
}

CMidiOut::~CMidiOut()
{
    m_worker.reset();
    if (!m_midiOut)
        return;
    try {
        if (m_midiOut->isPortOpen())
            m_midiOut->closePort();
    } catch (const std::exception &e) {
        qDebug() << e.what();
    }
}

QString CMidiOut::portName() const
{
    if (!m_midiOut || m_portIndex < 0)
        return QString();
    try {
        return QString::fromStdString(m_midiOut->portName(unsigned(m_portIndex)));
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return QString();
    }
}

bool CMidiOut::open()
{
    if (!m_midiOut || m_portIndex < 0)
        return false;
    try {
        if (!m_midiOut->isPortOpen()) {
            m_midiOut->openPort(unsigned(m_portIndex), "RtMidi Output");
            // The port is asked again because only an open one may get a worker. If it was open
            // before, the running worker is kept.
            if (m_midiOut->isPortOpen() && !m_worker) {
                m_worker = std::make_unique<CMidiOutWorker>(m_midiOut.get());
                m_worker->setObjectName(QStringLiteral("CMidiOutWorker ") + portName());
                m_worker->start(QThread::TimeCriticalPriority);
            }
        }
        return m_midiOut->isPortOpen();
    } catch (const std::exception &e) {
        qDebug() << QStringLiteral("%1 Output cannot be opened").arg(portName()) << e.what();
        return false;
    }
}

void CMidiOut::close()
{
    // The worker goes first: it must not be inside the library's send while
    // the port closes under it.
    m_worker.reset();
    if (!m_midiOut)
        return;
    try {
        if (m_midiOut->isPortOpen())
            m_midiOut->closePort();
    } catch (const std::exception &e) {
        qDebug() << e.what();
    }
}

bool CMidiOut::isOpen() const
{
    if (!m_midiOut)
        return false;
    try {
        return m_midiOut->isPortOpen();
    } catch (const std::exception &) {
        return false;
    }
}

bool CMidiOut::send(const CMidiMessage &message)
{
    if (!isOpen() || !m_worker)
        return false;
    // A port without an owner falls back to the shared manager, which instance() creates if
    // needed.
    CMidiManager *manager = m_owner ? m_owner->manager() : nullptr;
    if (!manager)
        manager = CMidiManager::instance();
    m_worker->enqueue(message, manager->dropOldest());
    // Emitted once the message is queued, so neither the signal nor the result true means that it
    // has reached the library.
    emit manager->midiOutSent(message, this);
    return true;
}

bool CMidiOut::sendRaw(const unsigned char *bytes, int count)
{
    if (!isOpen() || count <= 0)
        return false;
    try {
        // Goes out at once, ahead of messages still in the queue, without the 5 ms pause and
        // without midiOutSent.
        m_midiOut->sendMessage(bytes, size_t(count));
        return true;
    } catch (const std::exception &e) {
        qDebug() << e.what();
        return false;
    }
}

/*
 * Creating a FakeMidiBackend makes it the current backend, and the inputs and outputs it creates
 * hold a plain pointer back to it. A test fills the port lists, then plays the device by calling
 * deliver, which finds the open FakeIn and runs its callback. In the other direction,
 * FakeOut::sendMessage records bytes in the backend's log, which sentTo reads per port. One mutex
 * guards the list of live inputs, the log and the gate flag, and the backend must outlive each
 * port object it created.
 */
#pragma once

// A MIDI library stand-in for the tests: scripted port lists, ports that
// open and close, callbacks that the test drives, and a log of every byte
// sequence handed to an output, optionally held at a gate so that a test
// can see what waits in a queue.

#include "CMidiBackend.h"
#include "CMidiManager.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <stdexcept>

class FakeMidiBackend;

class FakeIn : public CMidiLibIn
{
public:
    explicit FakeIn(FakeMidiBackend *world);
    ~FakeIn() override;
    unsigned int portCount() override;
    std::string portName(unsigned int index) override;
    void openPort(unsigned int index, const std::string &) override;
    void closePort() override { m_open = -1; }
    // Minus one means closed, so index 0 counts as an open port.
    bool isPortOpen() const override { return m_open >= 0; }
    void setCallback(CMidiCallback callback, void *userData) override
    {
        m_callback = callback;
        m_userData = userData;
    }
    void cancelCallback() override { m_callback = nullptr; }
    void ignoreTypes(bool, bool, bool) override {}

    int openIndex() const { return m_open; }
    void deliver(double delta, const QByteArray &bytes)
    {
        // The callback gets a pointer to this local copy, valid only until it returns. It runs on
        // the caller's thread, and without a callback the message is dropped.
        std::vector<unsigned char> message(bytes.begin(), bytes.end());
        if (m_callback)
            m_callback(delta, &message, m_userData);
    }

private:
    FakeMidiBackend *m_world;
    int m_open = -1;
    CMidiCallback m_callback = nullptr;
    void *m_userData = nullptr;
};

class FakeOut : public CMidiLibOut
{
public:
    explicit FakeOut(FakeMidiBackend *world) : m_world(world) {}
    unsigned int portCount() override;
    std::string portName(unsigned int index) override;
    void openPort(unsigned int index, const std::string &) override;
    void closePort() override { m_open = -1; }
    bool isPortOpen() const override { return m_open >= 0; }
    void sendMessage(const unsigned char *bytes, size_t size) override;

private:
    FakeMidiBackend *m_world;
    int m_open = -1;
};

class FakeMidiBackend : public CMidiBackend
{
public:
    FakeMidiBackend() { CMidiBackend::setCurrent(this); }
    // The manager's devices send and receive through this library on threads
    // of their own: they go before it does, whatever a test left open.
    ~FakeMidiBackend() override
    {
        // Done in the destructor's body, while the mutex and liveInputs still exist: ~FakeIn needs
        // both.
        CMidiManager::deleteInstance();
        CMidiBackend::setCurrent(nullptr);
    }

    std::unique_ptr<CMidiLibIn> createInput(const std::string &, unsigned int) override
    {
        // Read at each creation, so setting the flag leaves ports that already exist working.
        if (failCreate)
            throw std::runtime_error("no MIDI sequencer");
        return std::make_unique<FakeIn>(this);
    }
    std::unique_ptr<CMidiLibOut> createOutput(const std::string &) override
    {
        if (failCreate)
            throw std::runtime_error("no MIDI sequencer");
        return std::make_unique<FakeOut>(this);
    }

    // Sends a message from the input port at index `port` to whatever
    // opened it, as the library's thread would.
    bool deliver(int port, const QByteArray &bytes, double delta = 0.0)
    {
        FakeIn *target = nullptr;
        {
            QMutexLocker lock(&mutex);
            for (FakeIn *in : qAsConst(liveInputs)) {
                if (in->openIndex() == port)
                    target = in;
            }
        }
        // The lock is released by now because the mutex is not recursive: a callback that sends to
        // a FakeOut or destroys a FakeIn would otherwise deadlock. True means an open input was
        // found, even one without a callback.
        if (!target)
            return false;
        target->deliver(delta, bytes);
        return true;
    }
    bool isInputOpen(int port)
    {
        QMutexLocker lock(&mutex);
        for (FakeIn *in : qAsConst(liveInputs)) {
            if (in->openIndex() == port)
                return true;
        }
        return false;
    }

    QList<QByteArray> sentTo(int port)
    {
        QMutexLocker lock(&mutex);
        QList<QByteArray> list;
        for (const auto &entry : qAsConst(sent)) {
            if (entry.first == port)
                list.append(entry.second);
        }
        return list;
    }
    void clearSent()
    {
        QMutexLocker lock(&mutex);
        // Leaves sendsStarted as it is, so that count runs over the backend's whole life.
        sent.clear();
    }

    void closeGate()
    {
        QMutexLocker lock(&mutex);
        gated = true;
    }
    void openGate()
    {
        QMutexLocker lock(&mutex);
        gated = false;
        gate.wakeAll();
    }

    // A port's index is its position here. An open port keeps only the number: after opening index
    // 1 of two, removing the first name does not close or renumber it.
    QStringList inputs;
    QStringList outputs;
    bool failCreate = false;
    std::atomic<int> sendsStarted{0};

    QMutex mutex;
    QWaitCondition gate;
    bool gated = false;
    // Not owned: each FakeIn adds itself when constructed and removes itself when destroyed.
    QList<FakeIn *> liveInputs;
    QList<QPair<int, QByteArray>> sent;
};

inline FakeIn::FakeIn(FakeMidiBackend *world) : m_world(world)
{
    QMutexLocker lock(&world->mutex);
    world->liveInputs.append(this);
}

inline FakeIn::~FakeIn()
{
    QMutexLocker lock(&m_world->mutex);
    m_world->liveInputs.removeAll(this);
}

inline unsigned int FakeIn::portCount()
{
    return unsigned(m_world->inputs.size());
}

inline std::string FakeIn::portName(unsigned int index)
{
    if (int(index) >= m_world->inputs.size())
        throw std::out_of_range("no such input port");
    return m_world->inputs.at(int(index)).toStdString();
}

inline void FakeIn::openPort(unsigned int index, const std::string &)
{
    // With two inputs, index 2 throws, and the port that was open before stays so.
    if (int(index) >= m_world->inputs.size())
        throw std::out_of_range("no such input port");
    m_open = int(index);
}

inline unsigned int FakeOut::portCount()
{
    return unsigned(m_world->outputs.size());
}

inline std::string FakeOut::portName(unsigned int index)
{
    if (int(index) >= m_world->outputs.size())
        throw std::out_of_range("no such output port");
    return m_world->outputs.at(int(index)).toStdString();
}

inline void FakeOut::openPort(unsigned int index, const std::string &)
{
    if (int(index) >= m_world->outputs.size())
        throw std::out_of_range("no such output port");
    m_open = int(index);
}

inline void FakeOut::sendMessage(const unsigned char *bytes, size_t size)
{
    QMutexLocker lock(&m_world->mutex);
    // Counted before the gate: with the gate closed, one send makes this 1 while the log stays
    // empty.
    ++m_world->sendsStarted;
    // Waiting releases the mutex, so openGate and sentTo can still lock it. The loop checks again
    // after each wake, as the gate may have closed once more.
    while (m_world->gated)
        m_world->gate.wait(&m_world->mutex);
    m_world->sent.append({m_open, QByteArray(reinterpret_cast<const char *>(bytes), int(size))});
}

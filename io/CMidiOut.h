#pragma once

#include "CMidiBackend.h"
#include "CMidiBase.h"
#include "CMidiMessage.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <memory>

class CMidiDevice;

// One output port of the MIDI library. Senders only queue; a thread of the
// port's own hands the messages to the library at most one per 5 ms, which
// the controllers' firmware can follow.
class CMidiOut : public CMidiBase
{
public:
    class CMidiOutWorker : public QThread
    {
    public:
        explicit CMidiOutWorker(CMidiLibOut *midiOut);
        ~CMidiOutWorker() override;

        // Queues the message; with dropOldest, more than 10 waiting messages
        // make the oldest give way.
        void enqueue(const CMidiMessage &message, bool dropOldest);

    protected:
        void run() override;

    private:
        QList<CMidiMessage> m_queue;
        bool m_stop = false;
        QMutex m_mutex;
        QWaitCondition m_wake;
        CMidiLibOut *m_midiOut;
    };

    explicit CMidiOut(int portIndex);
    ~CMidiOut() override;

    bool isInput() const override { return false; }
    QString portName() const override;

    bool open();
    void close();
    bool isOpen() const;
    bool send(const CMidiMessage &message);
    bool sendRaw(const unsigned char *bytes, int count);

    void setOwner(CMidiDevice *owner) { m_owner = owner; }
    CMidiDevice *device() const { return m_owner; }
    int portIndex() const { return m_portIndex; }

private:
    CMidiDevice *m_owner = nullptr;
    std::unique_ptr<CMidiLibOut> m_midiOut;
    int m_portIndex = -1;
    std::unique_ptr<CMidiOutWorker> m_worker;
};

Q_DECLARE_METATYPE(CMidiOut *)

#pragma once

#include "CMidiMessage.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>

#include <atomic>

class CMidiDevice;
class CMidiIn;
class CMidiOut;
struct CMidiPortRecord;

// Owner of every MIDI device the scans have seen, of the one clock input,
// and the place where received, sent and clock messages become signals.
class CMidiManager : public QObject
{
    Q_OBJECT
public:
    explicit CMidiManager(QObject *parent = nullptr);
    ~CMidiManager() override;

    static CMidiManager *instance();
    static void deleteInstance();

    void startScan();
    // One pass of the periodic scan; start-up runs it once before opening
    // the stored roles.
    void scan();

    QList<CMidiDevice *> devices() const;
    CMidiDevice *deviceByName(const QString &fullName) const;
    CMidiDevice *deviceOf(const CMidiMessage &message) const;

    CMidiIn *clockInput() const;
    void setClockInput(CMidiIn *input);

    static QString messageTypeName(unsigned int status);

    // Called on the library's input threads.
    void onMessage(const CMidiMessage &message);

    bool dropOldest() const { return m_dropOldest.load(); }
    void setDropOldest(bool on) { m_dropOldest.store(on); }

    // Guards the device list, the clock input and the devices' port
    // pointers against the input threads.
    QReadWriteLock &portLock() { return m_lock; }
    // A device calls this before it deletes an input object.
    void releaseInput(CMidiIn *input);

signals:
    void deviceListChanged();
    void midiInReceived(const CMidiMessage &message);
    void midiOutSent(const CMidiMessage &message, CMidiOut *port);
    void midiClockReceived(const CMidiMessage &message);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    CMidiDevice *findPresent(const QString &fullName) const;
    QList<CMidiPortRecord> portRecords();
    // Says once why the ports cannot be listed, and once that they can
    // again; the scans in between stay quiet.
    void reportListing(const QString &failure);

    QList<CMidiDevice *> m_devices;
    CMidiIn *m_clockInput = nullptr;
    mutable QReadWriteLock m_lock;
    QMutex m_emitMutex;
    bool m_changed = false;
    std::atomic<bool> m_dropOldest{true};
    int m_scanTimer = 0;
    QString m_listingFailure;
};

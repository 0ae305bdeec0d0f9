#pragma once

#include "CMidiBackend.h"
#include "CMidiBase.h"

#include <QObject>

#include <atomic>
#include <memory>

class CMidiDevice;

// One input port of the MIDI library. The same library port serves the
// normal input role and the clock role; it stays open while either needs it.
class CMidiIn : public QObject, public CMidiBase
{
    Q_OBJECT
public:
    explicit CMidiIn(int portIndex, QObject *parent = nullptr);
    ~CMidiIn() override;

    bool isInput() const override { return true; }
    QString portName() const override;

    bool openInput();
    bool openClock();
    void closeInput();
    void closeClock();
    bool isInputOpen() const;
    bool isClockOpen() const { return m_openAsClock && isLibraryOpen(); }

    void setCallback(CMidiCallback callback);

    void setOwner(CMidiDevice *owner) { m_owner = owner; }
    CMidiDevice *owner() const { return m_owner; }
    int portIndex() const { return m_portIndex; }
    bool isAvailable() const { return m_available; }

private:
    bool openRole(std::atomic<bool> &role, const char *failureText);
    void closeRole(std::atomic<bool> &role, bool otherRole);
    bool isLibraryOpen() const;

    CMidiDevice *m_owner = nullptr;
    std::unique_ptr<CMidiLibIn> m_midiIn;
    int m_portIndex = -1;
    // The library's thread asks for the roles with every message that comes
    // in, while the application's opens and closes them. A failing library
    // query clears m_available, even from a const query.
    mutable std::atomic<bool> m_available{true};
    std::atomic<bool> m_openAsClock{false};
    std::atomic<bool> m_openAsInput{false};
};

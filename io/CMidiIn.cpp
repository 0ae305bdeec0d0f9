/*
 * Lets one library port serve two roles, controller input and clock. openRole() opens the port if
 * it is still closed and raises the role's flag; closeRole() lowers the flag and closes the port
 * unless the other role needs it. Library exceptions are caught here, so callers see false or an
 * empty name instead.
 */
#include "CMidiIn.h"

#include <QDebug>

#include <exception>

CMidiIn::CMidiIn(int portIndex, QObject *parent) : QObject(parent), m_portIndex(portIndex)
{
    try {
        m_midiIn = CMidiBackend::current()->createInput("RtMidi Input Client", 100);
        // System exclusive and timing messages must pass, for identity replies and the clock; only
        // active sensing is filtered out.
        m_midiIn->ignoreTypes(false, false, true);
    } catch (const std::exception &e) {
        qWarning() << e.what();
        m_midiIn.reset();
        m_available = false;
        qDebug() << QStringLiteral("%1 Input cannot be opened").arg(portName());
    }
}

CMidiIn::~CMidiIn()
{
    if (!m_midiIn)
        return;
    // An exception leaving a destructor would end the program.
    try {
        if (m_midiIn->isPortOpen())
            m_midiIn->closePort();
        m_midiIn->cancelCallback();
    } catch (const std::exception &e) {
        qDebug() << e.what();
    }
}

QString CMidiIn::portName() const
{
    if (!m_midiIn || !m_available || m_portIndex < 0)
        return QString();
    try {
        return QString::fromStdString(m_midiIn->portName(unsigned(m_portIndex)));
    } catch (const std::exception &e) {
        qDebug() << e.what();
        // After one failure the library is not asked again: later calls return an empty name at
        // once, and isLibraryOpen() returns false.
        m_available = false;
        return QString();
    }
}

bool CMidiIn::isLibraryOpen() const
{
    if (!m_midiIn || !m_available)
        return false;
    try {
        return m_midiIn->isPortOpen();
    } catch (const std::exception &) {
        m_available = false;
        return false;
    }
}

bool CMidiIn::openRole(std::atomic<bool> &role, const char *failureText)
{
    if (!m_midiIn || m_portIndex < 0)
        return false;
    try {
        // The other role may already have opened the port; then only the flag is added.
        if (!m_midiIn->isPortOpen())
            m_midiIn->openPort(unsigned(m_portIndex), "RtMidi Input");
        if (m_midiIn->isPortOpen()) {
            role = true;
            return true;
        }
        return false;
    } catch (const std::exception &e) {
        qDebug() << QString::fromLatin1(failureText).arg(portName()) << e.what();
        return false;
    }
}

bool CMidiIn::openInput()
{
    return openRole(m_openAsInput, "%1 Input cannot be opened");
}

bool CMidiIn::openClock()
{
    return openRole(m_openAsClock, "%1 Clock cannot be opened");
}

void CMidiIn::closeRole(std::atomic<bool> &role, bool otherRole)
{
    role = false;
    // With both roles open, closeInput() just lowers its flag, and the closeClock() that follows
    // closes the port.
    if (otherRole || !m_midiIn)
        return;
    try {
        if (m_midiIn->isPortOpen())
            m_midiIn->closePort();
    } catch (const std::exception &e) {
        qDebug() << e.what();
    }
}

void CMidiIn::closeInput()
{
    closeRole(m_openAsInput, m_openAsClock);
}

void CMidiIn::closeClock()
{
    closeRole(m_openAsClock, m_openAsInput);
}

bool CMidiIn::isInputOpen() const
{
    // The flag alone is not enough, nor is an open port, which may be serving as the clock.
    return m_openAsInput && isLibraryOpen();
}

void CMidiIn::setCallback(CMidiCallback callback)
{
    if (!m_midiIn)
        return;
    try {
        // RtMidi refuses a second callback while one is set, so the old one is removed first. On a
        // port without one this merely causes a warning.
        m_midiIn->cancelCallback();
        m_midiIn->setCallback(callback, m_owner);
    } catch (const std::exception &e) {
        qDebug() << e.what();
    }
}

#include "moc_CMidiIn.cpp"

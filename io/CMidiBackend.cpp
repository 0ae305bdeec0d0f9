/*
 * Puts RtMidi behind the back end interface and decides which back end new ports get.
 * CMidiBackend::current() hands out the installed one or else a built-in RtMidi one, whose create
 * calls first check that the sequencer can be reached and then wrap an RtMidi object in RtIn or
 * RtOut. The wrappers pass calls straight on; failures travel to the caller as exceptions, from
 * the check as well as from the library.
 */
#include "CMidiBackend.h"

#include <QByteArray>
#include <QDebug>

#include <RtMidi.h>

#include <atomic>
#include <stdexcept>

#include <unistd.h>

namespace {

RtMidi::Api chosenApi()
{
    // Lower-cased first, so "JACK" works like "jack". An unset variable and an unknown name both
    // end at UNSPECIFIED, which leaves the choice to RtMidi.
    const QByteArray name = qgetenv(CMidiBackend::apiVariable()).toLower();
    if (name == "jack")
        return RtMidi::UNIX_JACK;
    if (name == "alsa")
        return RtMidi::LINUX_ALSA;
    return RtMidi::UNSPECIFIED;
}

// Without a sequencer device ALSA and RtMidi each print an error line to
// stderr before RtMidi throws, at every scan: a client is not even tried then
// (the library's default API is ALSA first, and fails there too).
void requireSequencer()
{
    // JACK does not use the sequencer device, so its absence must not stop a JACK client. An
    // unspecified API is checked like ALSA.
    if (chosenApi() == RtMidi::UNIX_JACK)
        return;
    const char *device = CMidiBackend::sequencerDevice();
    // Both directions are asked for: a device that may be read but not written counts as
    // unreachable too.
    if (::access(device, R_OK | W_OK) != 0)
        throw std::runtime_error(std::string("the ALSA sequencer ") + device + " cannot be opened");
}

// Without a handler RtMidi prints its warnings to stderr; they belong in our
// debug log. Errors still surface as exceptions, which every caller guards.
void onLibraryError(RtMidiError::Type type, const std::string &text, void *)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) {
        qDebug() << "MIDI:" << text.c_str();
        return;
    }
    // Once a handler is set RtMidi leaves errors to it instead of throwing, so a plain return here
    // would make a failed call look like a success.
    throw RtMidiError(text, type);
}

class RtIn : public CMidiLibIn
{
public:
    // The queue limit matters only while no callback is set; with one, RtMidi delivers messages
    // directly and does not queue them.
    RtIn(const std::string &clientName, unsigned int queueLimit)
        : m_in(chosenApi(), clientName, queueLimit)
    {
        // The handler can only be set on a finished object, so what goes wrong during construction
        // is still reported in RtMidi's own way.
        m_in.setErrorCallback(&onLibraryError, nullptr);
    }
    unsigned int portCount() override { return m_in.getPortCount(); }
    std::string portName(unsigned int index) override { return m_in.getPortName(index); }
    void openPort(unsigned int index, const std::string &name) override { m_in.openPort(index, name); }
    void closePort() override { m_in.closePort(); }
    bool isPortOpen() const override { return m_in.isPortOpen(); }
    void setCallback(CMidiCallback callback, void *userData) override
    {
        m_in.setCallback(callback, userData);
    }
    void cancelCallback() override { m_in.cancelCallback(); }
    void ignoreTypes(bool sysex, bool timing, bool sensing) override
    {
        m_in.ignoreTypes(sysex, timing, sensing);
    }

private:
    RtMidiIn m_in;
};

class RtOut : public CMidiLibOut
{
public:
    explicit RtOut(const std::string &clientName) : m_out(chosenApi(), clientName)
    {
        m_out.setErrorCallback(&onLibraryError, nullptr);
    }
    unsigned int portCount() override { return m_out.getPortCount(); }
    std::string portName(unsigned int index) override { return m_out.getPortName(index); }
    void openPort(unsigned int index, const std::string &name) override { m_out.openPort(index, name); }
    void closePort() override { m_out.closePort(); }
    bool isPortOpen() const override { return m_out.isPortOpen(); }
    void sendMessage(const unsigned char *bytes, size_t size) override
    {
        m_out.sendMessage(bytes, size);
    }

private:
    RtMidiOut m_out;
};

class RtBackend : public CMidiBackend
{
public:
    std::unique_ptr<CMidiLibIn> createInput(const std::string &clientName,
                                            unsigned int queueLimit) override
    {
        requireSequencer();
        return std::make_unique<RtIn>(clientName, queueLimit);
    }
    std::unique_ptr<CMidiLibOut> createOutput(const std::string &clientName) override
    {
        requireSequencer();
        return std::make_unique<RtOut>(clientName);
    }
};

// Not owned: whoever installs a back end must keep it alive until it is replaced and no longer in
// use. Null stands for the built-in one.
std::atomic<CMidiBackend *> installed{nullptr};

} // namespace

CMidiBackend *CMidiBackend::current()
{
    // Made on the first call and kept to the end of the program, so the returned pointer stays
    // good. Installing another back end affects later create calls; ports that already exist keep
    // their library objects.
    static RtBackend rtMidi;
    CMidiBackend *backend = installed.load();
    return backend ? backend : &rtMidi;
}

void CMidiBackend::setCurrent(CMidiBackend *backend)
{
    installed.store(backend);
}

std::string CMidiBackend::libraryVersion()
{
    return RtMidi::getVersion();
}

#pragma once

#include <memory>
#include <string>
#include <vector>

// The few calls the ports make into the MIDI library, behind an interface so
// that the port scan, the roles and the sending thread can be driven without
// a MIDI server. Every call may throw a std::exception, as the library does.

using CMidiCallback = void (*)(double deltaTime, std::vector<unsigned char> *message, void *userData);

class CMidiLibPort
{
public:
    virtual ~CMidiLibPort() = default;
    virtual unsigned int portCount() = 0;
    virtual std::string portName(unsigned int index) = 0;
    virtual void openPort(unsigned int index, const std::string &portName) = 0;
    virtual void closePort() = 0;
    virtual bool isPortOpen() const = 0;
};

class CMidiLibIn : public CMidiLibPort
{
public:
    virtual void setCallback(CMidiCallback callback, void *userData) = 0;
    virtual void cancelCallback() = 0;
    virtual void ignoreTypes(bool sysex, bool timing, bool activeSensing) = 0;
};

class CMidiLibOut : public CMidiLibPort
{
public:
    virtual void sendMessage(const unsigned char *bytes, size_t size) = 0;
};

class CMidiBackend
{
public:
    virtual ~CMidiBackend() = default;
    virtual std::unique_ptr<CMidiLibIn> createInput(const std::string &clientName,
                                                    unsigned int queueLimit) = 0;
    virtual std::unique_ptr<CMidiLibOut> createOutput(const std::string &clientName) = 0;

    // The back end every new port uses; RtMidi unless a test installed its
    // own. Passing null restores RtMidi. The caller keeps ownership.
    static CMidiBackend *current();
    static void setCurrent(CMidiBackend *backend);

    // RtMidi's API as chosen by ZEN_MIDI_API ("jack" or "alsa"); without it
    // the library's default, which on a machine without an ALSA sequencer
    // fails instead of falling back to JACK.
    static const char *apiVariable() { return "ZEN_MIDI_API"; }

    // The device of the ALSA sequencer, which the default API needs.
    static const char *sequencerDevice() { return "/dev/snd/seq"; }

    // The version of the RtMidi library the program runs with.
    static std::string libraryVersion();
};

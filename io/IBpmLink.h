#pragma once

#include <functional>
#include <memory>

// The network tempo link as the tempo manager uses it: switched on and off,
// read, never written. Its three reports come on the link's own threads.
class IBpmLink
{
public:
    struct Callbacks
    {
        std::function<void(int count)> peers;
        std::function<void(double bpm)> tempo;
        std::function<void(bool playing)> playing;
    };

    virtual ~IBpmLink() = default;

    // Replaces the callbacks; empty ones report nothing. Once this returns,
    // the old ones are no longer called.
    virtual void setCallbacks(Callbacks callbacks) = 0;

    virtual bool isEnabled() const = 0;
    virtual void enable(bool on) = 0;
    virtual bool isStartStopSyncEnabled() const = 0;
    virtual void enableStartStopSync(bool on) = 0;

    virtual int numPeers() const = 0;
    // Of the session state as the application thread sees it.
    virtual double tempo() const = 0;
    virtual bool isPlaying() const = 0;
    // The beat phase at the link's clock time now, with a quantum of one
    // beat: 0 on the beat, up to just below 1.
    virtual double phase() const = 0;
};

// Ableton Link, disabled, at bpm.
std::unique_ptr<IBpmLink> createAbletonLink(double bpm);

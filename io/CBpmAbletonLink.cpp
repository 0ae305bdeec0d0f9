// Ableton Link behind the tempo manager's link interface. Compiled on its
// own: the library and its networking headers stay out of every other
// source of the folder.
#include "IBpmLink.h"

#include <ableton/Link.hpp>

namespace {

class CBpmAbletonLink : public IBpmLink
{
public:
    explicit CBpmAbletonLink(double bpm) : m_link(bpm) {}

    ~CBpmAbletonLink() override
    {
        // The link's threads end with it; until then nothing of the caller
        // may be reached from them.
        setCallbacks({});
    }

    void setCallbacks(Callbacks callbacks) override
    {
        // The library swaps each callback under the lock it calls it with.
        m_link.setNumPeersCallback([f = std::move(callbacks.peers)](std::size_t count) {
            if (f)
                f(int(count));
        });
        m_link.setTempoCallback([f = std::move(callbacks.tempo)](double bpm) {
            if (f)
                f(bpm);
        });
        m_link.setStartStopCallback([f = std::move(callbacks.playing)](bool playing) {
            if (f)
                f(playing);
        });
    }

    bool isEnabled() const override { return m_link.isEnabled(); }
    void enable(bool on) override { m_link.enable(on); }
    bool isStartStopSyncEnabled() const override { return m_link.isStartStopSyncEnabled(); }
    void enableStartStopSync(bool on) override { m_link.enableStartStopSync(on); }
    int numPeers() const override { return int(m_link.numPeers()); }
    double tempo() const override { return m_link.captureAppSessionState().tempo(); }
    bool isPlaying() const override { return m_link.captureAppSessionState().isPlaying(); }

    double phase() const override
    {
        return m_link.captureAppSessionState().phaseAtTime(m_link.clock().micros(), 1.0);
    }

private:
    ableton::Link m_link;
};

} // namespace

std::unique_ptr<IBpmLink> createAbletonLink(double bpm)
{
    return std::make_unique<CBpmAbletonLink>(bpm);
}

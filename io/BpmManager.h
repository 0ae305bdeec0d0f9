#pragma once

#include <QObject>

#include <atomic>

// The controller's one source of tempo and beat. Each beat adds to an
// atomic counter that the engine tick reads once per tick and turns into a
// one-tick beat pulse.
class BpmManager : public QObject
{
    Q_OBJECT
public:
    // As stored under the setting "BPMSource".
    enum Source { Tap = 0, AudioInput = 1, MidiClock = 2, NetworkLink = 3 };

    static BpmManager *create();
    ~BpmManager() override;

    // The one manager, or null before creation and after deletion.
    static BpmManager *instance();

    int source() const { return m_source; }
    // A number outside the four sources is ignored.
    void setSource(int source);

    int beatCount() const { return m_beatCount.load(); }
    void resetBeatCount() { m_beatCount.store(0); }
    // Reads and resets in one step, so a beat counted in between is kept.
    int takeBeatCount() { return m_beatCount.exchange(0); }

public slots:
    void onBeat();

signals:
    void beat();

private:
    BpmManager();

    int m_source = Tap;
    std::atomic<int> m_beatCount{0};
};

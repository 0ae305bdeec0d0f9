#pragma once

#include "CAudioRateConverter.h"
#include "IBpmAudioInput.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CBpmBeatTimer;
class CMidiManager;
class CMidiMessage;
class IBpmLink;

// The controller's one source of tempo and beat: a beat timer at the
// current tempo, and a tempo taken from taps, the audio input, a MIDI clock
// or the network link. Each beat is the signal beat() for the screens and
// one more on an atomic counter that the engine tick reads once per tick
// and turns into a one-tick beat pulse.
class BpmManager : public QObject
{
    Q_OBJECT
public:
    // As stored under the setting "BPMSource".
    enum Source { Tap = 0, AudioInput = 1, MidiClock = 2, NetworkLink = 3 };

    // Milliseconds of a clock that never runs backwards.
    using Clock = std::function<qint64()>;

    // What the manager runs on; whatever is left empty is the real thing:
    // the monotonic clock, a precise QTimer, Ableton Link.
    struct Services
    {
        Clock clock;
        // Becomes the manager's child.
        CBpmBeatTimer *beatTimer = nullptr;
        std::unique_ptr<IBpmLink> link;
    };

    // What the manager asks of the screens; the application installs them.
    // Without them the texts go to the log and no view is refreshed.
    struct UserInterface
    {
        std::function<void(const QString &title, const QString &text)> information;
        std::function<void()> updateView;
    };

    static BpmManager *create();
    static BpmManager *create(Services services);
    ~BpmManager() override;

    // The one manager, or null before creation and after deletion.
    static BpmManager *instance();

    void setUserInterface(UserInterface ui) { m_ui = std::move(ui); }
    // Until the audio manager installs its input, the audio source finds no
    // device. Without a factory no tempo is estimated. An input that goes
    // before this manager takes itself away first.
    void setAudioInput(IBpmAudioInput *input, BpmEstimatorFactory factory);

    int source() const { return m_source; }
    // Leaves the current source, starts the new one and stores it under
    // "BPMSource". A number outside the four sources is ignored.
    void setSource(int source);

    // Read by the engine thread too.
    double tempo() const { return m_tempo.load(std::memory_order_relaxed); }
    double bpm() const { return tempo(); }
    qint64 interval() const { return m_interval; }
    // Refused, with a warning, unless finite, positive and slow enough for
    // a beat of at least 1 ms.
    bool setTempo(double bpm, bool atNextBeat);

    void tap();
    // One onset found in the audio input while the source is the audio.
    void onAudioOnset();

    int beatCount() const { return m_beatCount.load(); }
    void resetBeatCount() { m_beatCount.store(0); }
    // Reads and resets in one step, so a beat counted in between is kept.
    int takeBeatCount() { return m_beatCount.exchange(0); }

    CBpmBeatTimer *beatTimer() const { return m_beatTimer; }

public slots:
    void onLinkedTempoChanged(double bpm);
    void onNumPeersChanged(int count);
    void onStartStopPlaying(bool playing);
    void onBeat();
    void onAudioDataReady(int count, float *samples);
    // A block too quiet to count, heard as that many samples of silence.
    void onAudioSilence(int count);
    void onMidiClockReceived(const CMidiMessage &message);

signals:
    void tempoChanged(qreal bpm);
    void changeLinkedTempo(double bpm);
    void changeNumPeers(int count);
    void startStopPlaying(bool playing);
    void beat();
    // Part of the interface the settings window listens to; nothing
    // changes the source behind the user's back yet.
    void bpmSourceChanged(int source);

private slots:
    // The beat timer's timeout: an interval that served one beat only is
    // set back first, then the beat.
    void onBeatTimeout();

private:
    explicit BpmManager(Services services);

    void restoreIntervalAtNextBeat();
    // Shortens the interval running now by the part of a beat already gone.
    void alignToLinkPhase(double phase);
    bool startAudioSource();
    void startEstimating();
    void feedEstimator(const float *samples, int count);
    void startMidiClockSource();
    void clockBeat(double time);
    void enableLink(bool on);
    void inform(const QString &title, const QString &text);

    Clock m_clock;
    int m_source = Tap;
    std::atomic<double> m_tempo{120.0};
    // Time of the last tap; invalid before the first.
    qint64 m_lastTap = 0;
    bool m_tapped = false;
    QList<qint64> m_tapIntervals;
    qint64 m_interval = 500;
    QList<double> m_clockBeatDurations;
    CBpmBeatTimer *m_beatTimer = nullptr;
    std::unique_ptr<IBpmLink> m_link;
    // Blocks since the last estimate, each counted for its length at the
    // estimator's rate: a device at 96 kHz fills a block in half the time.
    double m_audioBlockCount = 0.0;
    // Until it has started, the audio source tries again on every block.
    bool m_audioStarted = false;
    std::unique_ptr<IBpmEstimator> m_estimator;
    // From the input's rate to the estimator's.
    CAudioRateConverter m_toEstimatorRate;
    // What a quiet block is fed to the estimator as.
    std::vector<float> m_silence;
    std::atomic<int> m_beatCount{0};
    int m_linkBeatCount = 0;
    int m_clockTickCount = 0;
    double m_lastClockBeatTime = 0.0;
    int m_onsetCount = 0;
    // The interval running now was cut or stretched for the next beat only.
    bool m_intervalForOneBeat = false;

    UserInterface m_ui;
    IBpmAudioInput *m_audioInput = nullptr;
    BpmEstimatorFactory m_estimatorFactory;
    // The senders the current source listens to, to leave them even after
    // their owner has gone.
    QPointer<QObject> m_audioBlocks;
    QPointer<CMidiManager> m_midiClock;
};

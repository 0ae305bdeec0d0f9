#include "BpmManager.h"

#include "CBpmBeatTimer.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "IBpmLink.h"
#include "QGlobalIni.h"
#include "QtVexWord.h"

#include <QDebug>

#include <chrono>
#include <cmath>

namespace {

BpmManager *theBpmManager = nullptr;

// Tap series: taps further apart start a new series, and so do taps closer
// together than a musician taps on purpose.
constexpr qint64 kBpmTapLongest = 1500;
constexpr qint64 kBpmTapShortest = 200;
constexpr int kBpmTapsKept = 10;
constexpr int kBpmClockTicksPerBeat = 24;
constexpr int kBpmClockBeatsKept = 3;
// A clock beat outside these tempi is a glitch (a pause without a stop
// message, a burst of ticks), not the clock's tempo.
constexpr double kBpmClockSlowest = 20.0;
constexpr double kBpmClockFastest = 999.0;
constexpr int kBpmAudioBlocksPerEstimate = 200;
// The rate the capture asks for and the estimator's stretches were tuned
// at; a device that grants another one is brought to it. Made for 48 kHz,
// aubio's tracker took more than the stretch to catch on and found too few
// beats for a tempo, and at 96 kHz none.
constexpr int kBpmEstimatorRate = 44100;
constexpr int kBpmOnsetsPerRephase = 50;
// A re-phase this close to the timer's own beat would add a beat.
constexpr int kBpmOnsetMargin = 100;
constexpr int kBpmLinkBeatsPerCheck = 10;
// A beat handled this many ms after it was due came on time: the timer's
// own granularity.
constexpr int kBpmBeatOnTime = 2;

qint64 bpmMonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

BpmManager *BpmManager::create()
{
    return create(Services());
}

BpmManager *BpmManager::create(Services services)
{
    return new BpmManager(std::move(services));
}

BpmManager::BpmManager(Services services)
    : m_clock(services.clock ? std::move(services.clock) : Clock(bpmMonotonicMs)),
      m_beatTimer(services.beatTimer ? services.beatTimer : new CBpmPreciseTimer),
      m_link(services.link ? std::move(services.link) : createAbletonLink(120.0)),
      m_toEstimatorRate(kBpmEstimatorRate, kBpmEstimatorRate)
{
    theBpmManager = this;

    connect(this, &BpmManager::changeLinkedTempo, this, &BpmManager::onLinkedTempoChanged);
    connect(this, &BpmManager::changeNumPeers, this, &BpmManager::onNumPeersChanged);
    connect(this, &BpmManager::startStopPlaying, this, &BpmManager::onStartStopPlaying);

    m_beatTimer->setParent(this);
    connect(m_beatTimer, &CBpmBeatTimer::timeout, this, &BpmManager::onBeatTimeout);
    m_beatTimer->setInterval(int(m_interval));
    m_beatTimer->start();

    // Called on the link's threads: the self-connections above bring the
    // reports to this object's thread.
    IBpmLink::Callbacks callbacks;
    callbacks.peers = [this](int count) { emit changeNumPeers(count); };
    callbacks.tempo = [this](double bpm) { emit changeLinkedTempo(bpm); };
    callbacks.playing = [this](bool playing) { emit startStopPlaying(playing); };
    m_link->setCallbacks(std::move(callbacks));
}

BpmManager::~BpmManager()
{
    m_tapped = false;
    m_beatTimer->stop();
    if (theBpmManager == this)
        theBpmManager = nullptr;
    m_estimator.reset();
    // No report may reach the manager once its destruction has begun.
    m_link->setCallbacks({});
    if (m_link->isEnabled()) {
        m_link->enableStartStopSync(false);
        m_link->enable(false);
    }
    m_link.reset();
}

BpmManager *BpmManager::instance()
{
    return theBpmManager;
}

void BpmManager::setAudioInput(IBpmAudioInput *input, BpmEstimatorFactory factory)
{
    m_audioInput = input;
    m_estimatorFactory = std::move(factory);
    // What the old factory made may not suit the new input.
    m_estimator.reset();
    m_audioStarted = false;
}

void BpmManager::inform(const QString &title, const QString &text)
{
    if (m_ui.information)
        m_ui.information(title, text);
    else
        qWarning().noquote() << title + QStringLiteral(": ") + text;
}

void BpmManager::setSource(int source)
{
    if (source < Tap || source > NetworkLink)
        return;

    switch (m_source) {
    case AudioInput:
        if (m_audioBlocks) {
            disconnect(m_audioBlocks, SIGNAL(audioDataReady(int, float *)), this, SLOT(onAudioDataReady(int, float *)));
            disconnect(m_audioBlocks, SIGNAL(audioSilenceReady(int)), this, SLOT(onAudioSilence(int)));
        }
        m_audioBlocks = nullptr;
        m_audioStarted = false;
        break;
    case MidiClock:
        if (m_midiClock)
            disconnect(m_midiClock, &CMidiManager::midiClockReceived, this, &BpmManager::onMidiClockReceived);
        m_midiClock = nullptr;
        break;
    case NetworkLink:
        enableLink(false);
        break;
    default:
        break;
    }

    m_source = source;
    switch (source) {
    case Tap:
        m_beatTimer->start();
        break;
    case AudioInput:
        startAudioSource();
        if (m_audioInput && m_audioInput->blockSource()) {
            m_audioBlocks = m_audioInput->blockSource();
            connect(m_audioBlocks, SIGNAL(audioDataReady(int, float *)), this, SLOT(onAudioDataReady(int, float *)));
            connect(m_audioBlocks, SIGNAL(audioSilenceReady(int)), this, SLOT(onAudioSilence(int)));
        }
        break;
    case MidiClock:
        startMidiClockSource();
        m_midiClock = CMidiManager::instance();
        connect(m_midiClock, &CMidiManager::midiClockReceived, this, &BpmManager::onMidiClockReceived);
        break;
    case NetworkLink:
        enableLink(true);
        break;
    }

    QGlobalIni ini;
    ini.setValue(QStringLiteral("BPMSource"), source);
}

bool BpmManager::setTempo(double bpm, bool atNextBeat)
{
    // A tempo of 0 divided by zero, and one above 60000 BPM truncated the
    // interval to 0 ms: a beat timer that never rests.
    if (!std::isfinite(bpm) || bpm <= 0.0 || 60000.0 / bpm < 1.0) {
        qWarning() << "Tempo refused:" << bpm;
        return false;
    }
    m_tempo.store(bpm, std::memory_order_relaxed);
    m_interval = qint64(60000.0 / bpm);
    emit tempoChanged(bpm);
    if (atNextBeat)
        restoreIntervalAtNextBeat();
    return true;
}

void BpmManager::restoreIntervalAtNextBeat()
{
    m_intervalForOneBeat = true;
}

void BpmManager::onBeatTimeout()
{
    if (m_intervalForOneBeat) {
        // A new interval counts from now. The timer counted its next timeout
        // from when this one was due, so a beat handled late (a busy event
        // loop) shows as less time remaining: left out of the next interval,
        // or the lateness would stay in every beat after it, off the
        // session's or the music's beat until the next correction.
        const int remaining = m_beatTimer->remainingTime();
        const int late = remaining >= 0 ? m_beatTimer->interval() - remaining : 0;
        if (late > kBpmBeatOnTime && late < m_interval) {
            m_beatTimer->setInterval(int(m_interval) - late);
        } else {
            m_beatTimer->setInterval(int(m_interval));
            m_intervalForOneBeat = false;
        }
    }
    // After the interval is set back, so that a phase correction made by
    // this beat holds for the next one.
    onBeat();
}

void BpmManager::tap()
{
    switch (m_source) {
    case Tap: {
        const qint64 now = m_clock();
        if (m_tapped) {
            const qint64 elapsed = now - m_lastTap;
            if (elapsed > kBpmTapLongest || elapsed < kBpmTapShortest) {
                m_tapIntervals.clear();
            } else {
                if (m_tapIntervals.size() >= kBpmTapsKept)
                    m_tapIntervals.removeFirst();
                m_tapIntervals.append(elapsed);
                qint64 sum = 0;
                for (qint64 i : qAsConst(m_tapIntervals))
                    sum += i;
                m_interval = sum / m_tapIntervals.size();
                const double bpm = 60000.0 / double(m_interval);
                m_tempo.store(bpm, std::memory_order_relaxed);
                m_beatTimer->setInterval(int(m_interval));
                emit tempoChanged(bpm);
            }
        }
        m_tapped = true;
        m_lastTap = now;
        m_beatTimer->start();
        onBeat();
        break;
    }
    case AudioInput:
        m_beatTimer->start();
        onBeat();
        restoreIntervalAtNextBeat();
        break;
    default:
        break;
    }
}

void BpmManager::onBeat()
{
    m_beatCount.fetch_add(1);
    emit beat();

    if (m_source != NetworkLink || !m_link->isEnabled() || !m_link->isPlaying())
        return;
    if (m_linkBeatCount > kBpmLinkBeatsPerCheck) {
        const double phase = m_link->phase();
        // Near the beat either way the timer is close enough; correcting
        // there would only add jitter.
        if (phase > 0.1 && phase < 0.9)
            alignToLinkPhase(phase);
        m_linkBeatCount = 1;
    } else {
        ++m_linkBeatCount;
    }
}

void BpmManager::alignToLinkPhase(double phase)
{
    m_beatTimer->setInterval(int(double(m_interval) * (1.0 - phase)));
    restoreIntervalAtNextBeat();
}

bool BpmManager::startAudioSource()
{
    m_audioStarted = m_audioInput && m_audioInput->hasInputDevice();
    if (!m_audioStarted) {
        inform(QtVexWord::tr("Bpm source Error"),
               QtVexWord::tr("No audio input device selected. Go to the Settings window to select it."));
        return false;
    }
    startEstimating();
    m_onsetCount = 0;
    m_beatTimer->start();
    return true;
}

void BpmManager::startEstimating()
{
    m_audioBlockCount = 0.0;
    m_toEstimatorRate = CAudioRateConverter(m_audioInput->sampleRate(), kBpmEstimatorRate);
    if (m_estimator)
        m_estimator->reset();
    else if (m_estimatorFactory)
        m_estimator = m_estimatorFactory(kBpmEstimatorRate, 60.0, 500.0);
}

void BpmManager::onAudioDataReady(int count, float *samples)
{
    feedEstimator(samples, count);
}

void BpmManager::onAudioSilence(int count)
{
    if (count <= 0)
        return;
    if (m_silence.size() < std::size_t(count))
        m_silence.resize(std::size_t(count), 0.0f);
    feedEstimator(m_silence.data(), count);
}

void BpmManager::feedEstimator(const float *samples, int count)
{
    if (m_source != AudioInput)
        return;
    // Started once an input is chosen, even after an earlier start made the
    // estimator.
    if ((!m_audioStarted && !startAudioSource()) || !m_estimator) {
        qWarning() << "Audio Initialization issue";
        return;
    }
    // Another input can run at another rate; what was converted from the
    // old one is no measure of the new.
    const int rate = m_audioInput->sampleRate();
    if (rate > 0 && rate != m_toEstimatorRate.fromRate())
        startEstimating();
    if (m_toEstimatorRate.passesThrough()) {
        m_estimator->process(samples, count);
    } else {
        const std::vector<float> &converted = m_toEstimatorRate.convert(samples, count);
        m_estimator->process(converted.data(), int(converted.size()));
    }
    m_audioBlockCount += double(kBpmEstimatorRate) / double(m_toEstimatorRate.fromRate());
    // The sums of block lengths at other rates are rounded.
    if (m_audioBlockCount < kBpmAudioBlocksPerEstimate - 1e-6)
        return;
    m_audioBlockCount = 0.0;
    const double estimate = m_estimator->estimateTempo();
    if (estimate != 0.0 && estimate != tempo())
        setTempo(estimate, true);
    m_estimator->reset();
}

void BpmManager::onAudioOnset()
{
    if (m_source != AudioInput)
        return;
    // Past the count, every onset tries again until one is far enough from
    // the timer's beat.
    if (++m_onsetCount < kBpmOnsetsPerRephase)
        return;
    const int remaining = m_beatTimer->remainingTime();
    const qint64 run = m_interval - remaining;
    if (remaining > kBpmOnsetMargin && run > kBpmOnsetMargin) {
        m_onsetCount = 0;
        m_beatTimer->start();
        onBeat();
        restoreIntervalAtNextBeat();
    }
}

void BpmManager::startMidiClockSource()
{
    if (!CMidiManager::instance()->clockInput())
        inform(QtVexWord::tr("MIDI Error"),
               QtVexWord::tr("No MIDI Clock is selected. Please select a MIDI clock input in your MIDI Devices."));
    m_beatTimer->stop();
    m_clockTickCount = 0;
    m_lastClockBeatTime = 0.0;
}

void BpmManager::onMidiClockReceived(const CMidiMessage &message)
{
    const int status = message.bytes().isEmpty() ? 0 : quint8(message.bytes().at(0));
    switch (status) {
    case 0xFA:
        onBeat();
        m_clockTickCount = 0;
        m_lastClockBeatTime = 0.0;
        m_clockBeatDurations.clear();
        break;
    case 0xFC:
        m_lastClockBeatTime = 0.0;
        break;
    case 0xF8:
        if (++m_clockTickCount >= kBpmClockTicksPerBeat) {
            clockBeat(message.data.time);
            m_clockTickCount = 0;
        }
        break;
    default:
        break;
    }
}

void BpmManager::clockBeat(double time)
{
    onBeat();
    if (m_lastClockBeatTime != 0.0) {
        const double duration = time - m_lastClockBeatTime;
        // Ticks stamped alike (several read in one pass of the MIDI
        // library) gave a beat of 0 s and an infinite tempo.
        if (duration > 0.0 && 60.0 / duration >= kBpmClockSlowest && 60.0 / duration <= kBpmClockFastest) {
            if (m_clockBeatDurations.size() >= kBpmClockBeatsKept)
                m_clockBeatDurations.removeFirst();
            m_clockBeatDurations.append(duration);
            float sum = 0.0f;
            for (double d : qAsConst(m_clockBeatDurations))
                sum += float(d);
            const float mean = sum / float(m_clockBeatDurations.size());
            const double bpm = 60.0 / double(mean);
            m_tempo.store(bpm, std::memory_order_relaxed);
            m_interval = qRound64(double(mean) * 1000.0);
            emit tempoChanged(bpm);
        }
    }
    m_lastClockBeatTime = time;
}

void BpmManager::enableLink(bool on)
{
    m_link->enable(on);
    m_link->enableStartStopSync(on);
    if (m_ui.updateView)
        m_ui.updateView();
}

void BpmManager::onLinkedTempoChanged(double bpm)
{
    // A report queued before the link was switched off.
    if (m_source != NetworkLink)
        return;
    if (bpm == tempo() || !setTempo(bpm, false))
        return;
    const double phase = m_link->phase();
    if (phase == 0.0)
        m_beatTimer->setInterval(int(m_interval));
    else
        alignToLinkPhase(phase);
}

void BpmManager::onNumPeersChanged(int count)
{
    if (m_source != NetworkLink)
        return;
    if (count == 1) {
        emit changeLinkedTempo(m_link->tempo());
    } else if (count == 0 && m_link->isEnabled()) {
        // Alone again: a fresh start lets the link find peers anew.
        m_link->enable(false);
        m_link->enable(true);
    }
}

void BpmManager::onStartStopPlaying(bool playing)
{
    if (m_source != NetworkLink)
        return;
    if (!playing) {
        m_beatTimer->stop();
        return;
    }
    const double phase = m_link->phase();
    if (phase == 0.0) {
        m_beatTimer->start();
    } else {
        alignToLinkPhase(phase);
        m_beatTimer->start();
    }
}

#include "moc_BpmManager.cpp"

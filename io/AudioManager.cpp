#include "AudioManager.h"

#include "AudioModule.h"
#include "BpmManager.h"
#include "CTempoEstimator.h"
#include "QGlobalIni.h"

#include <QAudioInput>
#include <QDebug>
#include <QEventLoop>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

AudioManager *theAudioManager = nullptr;

const QString kAudioManagerInputKey = QStringLiteral("AudioInput");
const QString kAudioManagerOutputKey = QStringLiteral("AudioOutput");
const QString kAudioManagerThresholdKey = QStringLiteral("PulseThreshold");

// The detector reports an onset some six of its 256-frame steps after the
// sound began, so the sound lies in the block of the report or in one of
// the two before it.
constexpr int kAudioManagerOnsetLagBlocks = 2;

// How long a manager that goes waits for a listing still under way.
constexpr unsigned long kAudioManagerListingWaitMs = 2000;

// How long the program's end waits for a listing the manager gave up on.
// A sanitized listing on a busy machine takes seconds; only a sound server
// that never answers takes this long.
constexpr unsigned long kAudioManagerExitWaitMs = 60000;

// Listing threads a manager gave up waiting for. Such a thread may still be
// inside Qt's sound system, whose objects go with the program's static ones:
// the program's end waits for it before they go.
std::vector<QThread *> &abandonedListers()
{
    // Never destroyed: read by the exit handler, after static destruction
    // may have begun.
    static auto *threads = new std::vector<QThread *>;
    return *threads;
}

void waitForAbandonedListers()
{
    for (QThread *thread : abandonedListers()) {
        if (thread->wait(kAudioManagerExitWaitMs))
            continue;
        // Destroying Qt's sound system under a thread still inside it
        // crashes the program, and waiting on would hang it: end without
        // destroying anything.
        std::fputs("Audio device listing did not end; the program ends without cleaning up\n", stderr);
        std::fflush(nullptr);
        ::_exit(EXIT_FAILURE);
    }
}

// Exit handlers run in the reverse order of their registration, static
// destructors included: registered once a listing is abandoned, this one
// runs before Qt's sound system, set up earlier, is destroyed.
void waitForListerAtExit(QThread *thread)
{
    std::vector<QThread *> &threads = abandonedListers();
    if (threads.empty())
        std::atexit(&waitForAbandonedListers);
    threads.push_back(thread);
}

// Bytes of one frame of a format the manager can read, or 0: linear PCM of
// 8, 16 or 32-bit integers or 32-bit floats, any channel count.
int audioManagerFrameBytes(const QAudioFormat &format)
{
    if (format.codec() != QLatin1String("audio/pcm") || format.channelCount() < 1)
        return 0;
    const int size = format.sampleSize();
    switch (format.sampleType()) {
    case QAudioFormat::Float:
        if (size != 32)
            return 0;
        break;
    case QAudioFormat::SignedInt:
    case QAudioFormat::UnSignedInt:
        if (size != 8 && size != 16 && size != 32)
            return 0;
        break;
    default:
        return 0;
    }
    return format.channelCount() * size / 8;
}

float audioManagerSample(const uchar *p, int bytes, QAudioFormat::SampleType type, bool bigEndian)
{
    const bool isUnsigned = type == QAudioFormat::UnSignedInt;
    switch (bytes) {
    case 1:
        return isUnsigned ? (int(p[0]) - 128) / 128.0f : qint8(p[0]) / 128.0f;
    case 2: {
        const quint16 v = bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
        return isUnsigned ? (int(v) - 32768) / 32768.0f : qint16(v) / 32768.0f;
    }
    default: {
        const quint32 v = bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        if (type == QAudioFormat::Float) {
            float f;
            std::memcpy(&f, &v, sizeof f);
            return f;
        }
        return float(isUnsigned ? (double(v) - 2147483648.0) / 2147483648.0 : qint32(v) / 2147483648.0);
    }
    }
}

// Frames of the granted format to mono floats: the mean of the channels.
void audioManagerToMono(const char *raw, const QAudioFormat &format, float *out, int frames)
{
    const int channels = format.channelCount();
    const int bytes = format.sampleSize() / 8;
    const QAudioFormat::SampleType type = format.sampleType();
    const bool bigEndian = format.byteOrder() == QAudioFormat::BigEndian;
    const uchar *p = reinterpret_cast<const uchar *>(raw);
    for (int f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c, p += bytes)
            sum += audioManagerSample(p, bytes, type, bigEndian);
        out[f] = channels == 1 ? sum : sum / float(channels);
    }
}

} // namespace

// aubio's onset detector, fed a block step by step; from the audio module,
// none without it.
class AudioManager::OnsetDetector
{
public:
    explicit OnsetDetector(int sampleRate)
        : m_module(AudioModule::instance()),
          m_onset(m_module.isLoaded() ? m_module.onsetOpen(kBlockFrames, kStep, unsigned(sampleRate)) : nullptr),
          m_sampleRate(sampleRate)
    {
        if (!m_onset)
            return;
        // aubio drops an onset when the step on which it confirms the onset
        // is silent, some 35 ms after the sound began: a click or a rim shot
        // followed by silence never counted. At minus infinity dB no step is
        // silent; the manager judges silence over the blocks the onset can
        // have come from instead.
        m_module.onsetSetSilence(m_onset, -std::numeric_limits<float>::infinity());
        m_threshold = m_module.onsetThreshold(m_onset);
    }
    ~OnsetDetector()
    {
        if (m_onset)
            m_module.onsetClose(m_onset);
    }
    OnsetDetector(const OnsetDetector &) = delete;
    OnsetDetector &operator=(const OnsetDetector &) = delete;

    int sampleRate() const { return m_sampleRate; }
    float threshold() const { return m_threshold; }
    void setThreshold(float threshold)
    {
        if (!m_onset || threshold == m_threshold)
            return;
        m_module.onsetSetThreshold(m_onset, threshold);
        m_threshold = threshold;
    }

    // Whether an onset was found in the block. aubio reads one step per
    // call; a whole block in one call would leave three quarters unheard.
    bool detect(const float *block)
    {
        if (!m_onset)
            return false;
        bool found = false;
        for (int offset = 0; offset < kBlockFrames; offset += kStep) {
            if (m_module.onsetDo(m_onset, const_cast<float *>(block + offset), kStep))
                found = true;
        }
        return found;
    }

private:
    static constexpr int kStep = kBlockFrames / 4;

    const AudioModule &m_module;
    ZenAudioOnset *m_onset;
    int m_sampleRate;
    float m_threshold = 0.0f;
};

AudioManager::AudioManager(QObject *parent, DeviceScan scan) : QObject(parent)
{
    theAudioManager = this;
    {
        const QGlobalIni ini;
        if (ini.contains(kAudioManagerInputKey))
            m_inputIndex = ini.value(kAudioManagerInputKey).toInt();
        if (ini.contains(kAudioManagerOutputKey))
            m_outputIndex = ini.value(kAudioManagerOutputKey).toInt();
        if (ini.contains(kAudioManagerThresholdKey))
            setPulseThreshold(ini.value(kAudioManagerThresholdKey).toFloat());
    }
    // The players of a project read before the scan already ask which
    // output they play on: the stored number, as selectOutput keeps it.
    m_noOutput = m_outputIndex == -1;
    if (scan == DeviceScan::Now)
        scanDevices();
}

void AudioManager::scanDevices()
{
    if (m_scanned)
        return;
    m_scanned = true;
    DeviceLists lists = takeListing();
    m_inputDevices = std::move(lists.inputs);
    m_outputDevices = std::move(lists.outputs);
    selectInput(m_inputIndex);
    selectOutput(m_outputIndex);
    emit devicesListed();
}

void AudioManager::scanDevicesInBackground()
{
    if (m_scanned || m_listing)
        return;
    m_listing = std::make_shared<Listing>();
    m_listing->manager = this;
    // The listing goes to its thread with the thread's start, the one
    // hand-over a race checker sees from outside Qt. Qt's sound system
    // objects belong to the thread that first asks for devices, and some of
    // their work (reconnecting to a sound server that restarted) runs from
    // its event loop: the thread keeps that loop running while the manager
    // lives.
    m_lister = QThread::create([listing = m_listing] {
        const auto abandoned = [&listing] {
            const QMutexLocker lock(&listing->mutex);
            return listing->manager == nullptr;
        };
        listing->lists = listSystemDevices(abandoned);
        listing->done.release();
        {
            // Queued: the answer is taken on the manager's thread, and only
            // while there is a manager to take it.
            const QMutexLocker lock(&listing->mutex);
            AudioManager *manager = listing->manager;
            if (!manager)
                return;
            QMetaObject::invokeMethod(
                manager, [manager] { manager->scanDevices(); }, Qt::QueuedConnection);
        }
        // Returns at once when the manager asked the thread to quit before.
        QEventLoop loop;
        loop.exec();
    });
    m_lister->setObjectName(QStringLiteral("AudioDevices"));
    m_lister->start();
}

AudioManager::DeviceLists AudioManager::takeListing()
{
    if (!m_listing)
        return listSystemDevices();
    m_listing->done.acquire();
    forgetListing();
    DeviceLists lists = std::move(m_listing->lists);
    m_listing.reset();
    return lists;
}

void AudioManager::forgetListing()
{
    const QMutexLocker lock(&m_listing->mutex);
    m_listing->manager = nullptr;
}

AudioManager::~AudioManager()
{
    if (m_listing)
        forgetListing();
    if (m_lister) {
        m_lister->quit();
        // A sound server slow to answer keeps a listing waiting: the thread
        // then holds nothing of this manager, and the program's end waits
        // for it.
        if (m_lister->wait(kAudioManagerListingWaitMs))
            delete m_lister;
        else
            waitForListerAtExit(m_lister);
    }
    if (m_tempo)
        m_tempo->setAudioInput(nullptr, nullptr);
    stopCapture();
    {
        // As text: QSettings stores a float as a binary variant.
        QGlobalIni ini;
        ini.setValue(kAudioManagerThresholdKey, QString::number(m_pulseThreshold));
    }
    if (theAudioManager == this)
        theAudioManager = nullptr;
}

AudioManager *AudioManager::instance()
{
    return theAudioManager;
}

void AudioManager::refreshDevices()
{
    if (!m_scanned) {
        scanDevices();
        return;
    }
    DeviceLists lists = listSystemDevices();
    m_inputDevices = std::move(lists.inputs);
    m_outputDevices = std::move(lists.outputs);
}

AudioManager::DeviceLists AudioManager::listSystemDevices(const std::function<bool()> &abandoned)
{
    DeviceLists lists;
    // A device without a name is what a sound server that cannot be
    // reached leaves in Qt's lists; nothing can be opened through it.
    const QAudioDeviceInfo defaultInput = QAudioDeviceInfo::defaultInputDevice();
    if (!defaultInput.isNull() && !defaultInput.deviceName().isEmpty())
        lists.inputs.append(defaultInput);
    // A server that answered late may answer after the program ended its
    // manager and is ending itself, taking Qt's sound system with it: a
    // listing nobody waits for asks nothing more.
    if (abandoned && abandoned())
        return lists;
    const QList<QAudioDeviceInfo> inputs = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &device : inputs) {
        if (!device.deviceName().isEmpty())
            lists.inputs.append(device);
    }

    lists.outputs.append({QString(), QStringLiteral("Default Output Device")});
    if (abandoned && abandoned())
        return lists;
    const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    for (const QAudioDeviceInfo &device : outputs) {
        // Two sound systems can offer devices of the same name.
        if (!device.deviceName().isEmpty())
            lists.outputs.append({device.realm() + QLatin1Char(':') + device.deviceName(), device.deviceName()});
    }
    return lists;
}

void AudioManager::selectInput(int index)
{
    if (!m_scanned)
        scanDevices();
    m_inputIndex = index;
    stopCapture();
    emit audioPeakValueChanged(0.0f);
    if (index == -1) {
        m_noInput = true;
    } else {
        m_noInput = false;
        if (index >= 0 && index < m_inputDevices.size())
            m_currentInput = m_inputDevices.at(index);
        else
            m_currentInput = m_inputDevices.isEmpty() ? QAudioDeviceInfo() : m_inputDevices.first();
        startCapture();
    }
    QGlobalIni ini;
    ini.setValue(kAudioManagerInputKey, index);
}

int AudioManager::inputDeviceIndex() const
{
    if (m_noInput)
        return -1;
    for (int i = 0; i < m_inputDevices.size(); ++i) {
        const QAudioDeviceInfo &device = m_inputDevices.at(i);
        if (device.deviceName() == m_currentInput.deviceName() && device.realm() == m_currentInput.realm())
            return i;
    }
    return 0;
}

void AudioManager::selectOutput(int index)
{
    if (!m_scanned)
        scanDevices();
    m_outputIndex = index;
    if (index == -1) {
        m_noOutput = true;
    } else {
        m_noOutput = false;
        if (index >= 0 && index < m_outputDevices.size())
            m_currentOutput = m_outputDevices.at(index);
    }
    QGlobalIni ini;
    ini.setValue(kAudioManagerOutputKey, index);
}

int AudioManager::outputDeviceIndex() const
{
    if (m_noOutput)
        return -1;
    const int index = m_outputDevices.indexOf(m_currentOutput);
    return index < 0 ? 0 : index;
}

void AudioManager::setPulseThreshold(float value)
{
    m_pulseThreshold = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f);
}

float AudioManager::onsetThreshold() const
{
    return m_onsets ? m_onsets->threshold() : 0.0f;
}

int AudioManager::onsetSampleRate() const
{
    return m_onsets ? m_onsets->sampleRate() : 0;
}

int AudioManager::sampleRate() const
{
    return m_audioInput ? m_audioInput->format().sampleRate() : 0;
}

void AudioManager::serveTempoManager(BpmManager *tempo)
{
    m_tempo = tempo;
    tempo->setAudioInput(this, CTempoEstimator::factory());
    connect(this, &AudioManager::onsetDetected, tempo, &BpmManager::onAudioOnset, Qt::UniqueConnection);
}

void AudioManager::startCapture()
{
    if (m_currentInput.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(1);
    format.setSampleSize(32);
    format.setSampleType(QAudioFormat::Float);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    if (!m_currentInput.isFormatSupported(format)) {
        qWarning() << "Default format not supported - trying to use nearest";
        format = m_currentInput.nearestFormat(format);
        // Not even its nearest format: a card or a server that is gone.
        // Qt's ALSA capture leaks what it made for a start that fails.
        if (!m_currentInput.isFormatSupported(format)) {
            qWarning() << "Audio input" << m_currentInput.deviceName() << "cannot be opened";
            return;
        }
    }
    const int frameBytes = audioManagerFrameBytes(format);
    if (frameBytes == 0 || format.sampleRate() <= 0) {
        qWarning() << "Audio input" << m_currentInput.deviceName() << "offers no format to read:" << format;
        return;
    }
    m_format = format;
    m_buffer.fill('\0', kBlockFrames * frameBytes);
    m_filled = 0;
    m_samples.assign(kBlockFrames, 0.0f);
    // What came before the capture counts as quiet.
    m_quietBlocks = kAudioManagerOnsetLagBlocks;

    m_audioInput = new QAudioInput(m_currentInput, format, this);
    m_captureDevice = m_audioInput->start();
    if (!m_captureDevice || m_audioInput->error() != QAudio::NoError) {
        qWarning() << "Audio input" << m_currentInput.deviceName() << "cannot be started";
        stopCapture();
        return;
    }
    connect(m_captureDevice, &QIODevice::readyRead, this, &AudioManager::onAudioDataReady);

    // The detector follows the rate the device granted, which need not be
    // the rate asked for.
    const int rate = m_audioInput->format().sampleRate();
    if (!m_onsets || m_onsets->sampleRate() != rate)
        m_onsets = std::make_unique<OnsetDetector>(rate);
}

void AudioManager::stopCapture()
{
    if (!m_audioInput)
        return;
    if (m_captureDevice)
        disconnect(m_captureDevice, nullptr, this, nullptr);
    m_audioInput->stop();
    delete m_audioInput;
    m_audioInput = nullptr;
    m_captureDevice = nullptr;
    m_filled = 0;
}

void AudioManager::onAudioDataReady()
{
    QAudioInput *const input = m_audioInput;
    if (!input || !m_captureDevice)
        return;
    qint64 remaining = input->bytesReady();
    // A receiver of the block's signals may select another input.
    while (remaining > 0 && m_audioInput == input) {
        const qint64 wanted = std::min(remaining, qint64(m_buffer.size()) - m_filled);
        const qint64 read = m_captureDevice->read(m_buffer.data() + m_filled, wanted);
        if (read <= 0)
            break;
        remaining -= read;
        m_filled += read;
        if (m_filled < m_buffer.size())
            continue;
        m_filled = 0;
        analyseBlock();
    }
}

void AudioManager::analyseBlock()
{
    audioManagerToMono(m_buffer.constData(), m_format, m_samples.data(), kBlockFrames);
    float peak = 0.0f;
    for (const float s : m_samples)
        peak = std::max(peak, std::fabs(s));
    const bool quiet = !(peak >= kQuietPeak);
    if (quiet)
        emit audioSilenceReady(kBlockFrames);
    else
        emit audioDataReady(kBlockFrames, m_samples.data());
    emit audioPeakValueChanged(peak);
    m_quietBlocks = quiet ? std::min(m_quietBlocks + 1, kAudioManagerOnsetLagBlocks + 1) : 0;

    if (!m_onsets)
        return;
    m_onsets->setThreshold(float(double(m_pulseThreshold) * 3.9 + 0.1));
    const bool onset = m_onsets->detect(m_samples.data()) && m_quietBlocks <= kAudioManagerOnsetLagBlocks;
    emit peakAboveThresholdDetected(onset);
    if (onset) {
        const BpmManager *tempo = BpmManager::instance();
        if (tempo && tempo->source() == BpmManager::AudioInput)
            emit onsetDetected();
    }
}

#include "moc_AudioManager.cpp"

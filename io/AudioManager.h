#pragma once

#include "IBpmAudioInput.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSemaphore>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class BpmManager;
class QAudioInput;
class QIODevice;
class QThread;

// The audio side of the controller: the input that beat detection listens
// to and the outputs the audio-file players choose from. One exists while
// the application runs; it lives on the GUI thread, where the capture's
// data arrives and every signal is emitted.
//
// The input is cut into blocks of 1024 mono float frames, whatever format
// the device grants. Each block publishes its peak, goes to the tempo
// estimator (a quiet one as silence), and runs through an onset detector
// whose sensitivity follows the user's pulse threshold.
class AudioManager : public QObject, public IBpmAudioInput
{
    Q_OBJECT
public:
    // An output as the system names it: identifier, display name.
    using OutputDevice = QPair<QString, QString>;

    // Frames of one block.
    static constexpr int kBlockFrames = 1024;
    // A block whose peak stays below this is quiet.
    static constexpr float kQuietPeak = 0.001f;

    // Later: the stored choices are read at once, but the system's devices
    // are listed (and the input opened) only by scanDevices(), which may
    // then wait until the program has started; asking the system takes
    // long, and the first frames need no sound.
    enum class DeviceScan { Now, Later };

    explicit AudioManager(QObject *parent = nullptr, DeviceScan scan = DeviceScan::Now);
    ~AudioManager() override;

    // Lists the devices and selects the stored input and output, once;
    // choosing or listing devices before it runs it first.
    void scanDevices();
    // scanDevices() with the system asked on a thread of its own: the
    // lists, the input and the output change here, whole, once the answer
    // is in (devicesListed tells when), and this thread goes on meanwhile.
    // Whatever runs scanDevices() before then waits for that answer.
    void scanDevicesInBackground();
    bool devicesScanned() const { return m_scanned; }

    // The one audio manager, or null.
    static AudioManager *instance();

    // Rebuilds both lists without changing the devices in use. Inputs: the
    // system's default input, then every input (so the default is listed
    // twice); outputs: ("", "Default Output Device"), then every output.
    void refreshDevices();
    const QList<QAudioDeviceInfo> &inputDevices() const { return m_inputDevices; }
    const QList<OutputDevice> &outputDevices() const { return m_outputDevices; }

    // -1 stops the capture; an index outside the list captures the first
    // device. The index is stored under "AudioInput" as given.
    void selectInput(int index);
    // -1 while no input is chosen; else the first entry naming the current
    // device in its realm, or 0 when none does.
    int inputDeviceIndex() const;
    // -1 switches output off; an index outside the list keeps the current
    // output. The index is stored under "AudioOutput" as given.
    void selectOutput(int index);
    // -1 while output is off; else the first entry equal to the current
    // output, or 0 when none is.
    int outputDeviceIndex() const;

    // The output the audio-file players use: -1 with output switched off,
    // else the index last selected.
    int currentOutputDevice() const { return m_noOutput ? -1 : m_outputIndex; }
    void setCurrentOutputDevice(int index) { selectOutput(index); }

    // The running capture, or null. Its format is the one granted, whose
    // rate the tempo estimator must be made for.
    QAudioInput *audioInput() const { return m_audioInput; }
    // Bytes of one block of mono float samples.
    static constexpr int bufferSize() { return kBlockFrames * int(sizeof(float)); }

    // The tempo manager's audio input: a capture runs, at the rate the
    // device granted.
    bool hasInputDevice() const override { return m_audioInput != nullptr; }
    int sampleRate() const override;
    QObject *blockSource() override { return this; }
    // Becomes the tempo manager's audio input, with a tempo estimator for
    // the rate of the capture, and re-phases its beat on the onsets. Undone
    // when this manager goes first.
    void serveTempoManager(BpmManager *tempo);

    // The user's pulse sensitivity, 0..1.
    float pulseThreshold() const { return m_pulseThreshold; }
    void setPulseThreshold(float value);

    // The onset detector's threshold and rate; 0 until a capture made it.
    float onsetThreshold() const;
    int onsetSampleRate() const;

signals:
    // scanDevices() has listed the devices and opened the stored input.
    void devicesListed();
    void audioPeakValueChanged(float peak);
    // The samples are valid during the call only.
    void audioDataReady(int numSamples, float *pBuffer);
    // A block whose peak stayed below the quiet level, in place of
    // audioDataReady: the tempo estimator hears it as silence.
    void audioSilenceReady(int numSamples);
    void peakAboveThresholdDetected(bool above);
    // An onset while the tempo source is the audio input: the tempo manager
    // re-phases its beat on these.
    void onsetDetected();

public slots:
    void onAudioDataReady();

private:
    class OnsetDetector;
    struct DeviceLists
    {
        QList<QAudioDeviceInfo> inputs;
        QList<OutputDevice> outputs;
    };

    // What the system offers now; any thread may ask. A listing that is
    // abandoned meanwhile stops between its questions to the system.
    static DeviceLists listSystemDevices(const std::function<bool()> &abandoned = {});
    // The background listing's answer once it is in, else a listing now.
    DeviceLists takeListing();
    // The background listing no longer calls back.
    void forgetListing();

    void startCapture();
    void stopCapture();
    void analyseBlock();

    bool m_scanned = false;
    // A background listing and where it leaves its answer: shared with the
    // listing, so that one the sound system never answers outlives the
    // manager; the manager it calls back, cleared under the mutex.
    struct Listing
    {
        QSemaphore done;
        DeviceLists lists;
        QMutex mutex;
        AudioManager *manager = nullptr;
    };
    QThread *m_lister = nullptr;
    std::shared_ptr<Listing> m_listing;
    QAudioInput *m_audioInput = nullptr;
    QIODevice *m_captureDevice = nullptr;
    QList<QAudioDeviceInfo> m_inputDevices;
    QAudioDeviceInfo m_currentInput;
    bool m_noInput = false;
    int m_inputIndex = 0;
    QList<OutputDevice> m_outputDevices;
    OutputDevice m_currentOutput;
    bool m_noOutput = false;
    int m_outputIndex = 0;

    // One block as the device delivers it, and as mono floats.
    QAudioFormat m_format;
    QByteArray m_buffer;
    qint64 m_filled = 0;
    std::vector<float> m_samples;
    // Blocks in a row whose peak stayed quiet, this one included.
    int m_quietBlocks = 0;

    float m_pulseThreshold = 0.0f;
    std::unique_ptr<OnsetDetector> m_onsets;
    QPointer<BpmManager> m_tempo;
};

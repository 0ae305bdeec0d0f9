/*
 * Stands in for the system's audio back end: a static Qt plugin answers device listings, format
 * questions and captures from lists the test sets. install() has to come before Qt Multimedia
 * looks for its audio plugins; setDevices() then fills the shared World that the plugin's objects
 * look names up in. A started capture registers itself as the running one, and push() hands it
 * bytes that the program reads through the pull-mode device. Separately, a gate with its own lock
 * counts listings and can hold them up, so that a slow system can be played.
 */
#include "FakeAudioSystem.h"

#include <QAudioSystemPlugin>
#include <QCoreApplication>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <QtPlugin>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

namespace FakeAudio {

namespace {

// The device lists are read on the audio manager's listing thread too, and
// a listing the manager gave up on can still read them when the next test
// sets new ones: read and written under the lock, and handed out as copies.
struct World
{
    std::mutex mutex;
    QList<Input> inputs;
    QStringList outputs;
    // Counts successful captures for the whole process; setDevices() does not reset it, so compare
    // it with an earlier reading.
    int starts = 0;
};

World &world()
{
    static World w;
    return w;
}

// Takes the World lock itself, and that mutex is not recursive: never call this with the lock
// held. The result is a copy, usable after the lock is gone; of two inputs with the same name the
// first wins.
std::optional<Input> findInput(const QByteArray &name)
{
    const std::lock_guard<std::mutex> lock(world().mutex);
    for (const Input &input : qAsConst(world().inputs)) {
        if (input.name.toUtf8() == name)
            return input;
    }
    return std::nullopt;
}

} // namespace

// What a capture in pull mode hands out: the bytes pushed so far.
class CaptureDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit CaptureDevice(QObject *parent) : QIODevice(parent)
    {
        // Unbuffered, or QIODevice would read ahead of what the capture
        // reports as ready.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // The base class adds what it holds itself, such as bytes put back with ungetChar().
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }
    int pending() const { return m_data.size(); }
    void feed(const QByteArray &bytes)
    {
        // Append before the signal: a directly connected slot reads from within the emit.
        m_data.append(bytes);
        emit readyRead();
    }

protected:
    // With 1000 bytes pending and room for 400, it hands out 400 and keeps 600 for the next read.
    // An empty store gives 0, which on a sequential device means nothing yet, while -1 would mean
    // the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int n = int(std::min<qint64>(maxSize, m_data.size()));
        std::memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
};

class CaptureInput;
// The capture push() feeds, not owned. It is set only while that capture has a device, and the
// latest to start takes the place; hence the comparison with this before it is cleared.
CaptureInput *runningCapture = nullptr;

class CaptureInput : public QAbstractAudioInput
{
    Q_OBJECT
public:
    explicit CaptureInput(const QByteArray &device) : m_deviceName(device) {}
    // Emits no state change, unlike stop(); the device goes as a child object.
    ~CaptureInput() override
    {
        if (runningCapture == this)
            runningCapture = nullptr;
    }

    QString deviceName() const { return QString::fromUtf8(m_deviceName); }
    void feed(const QByteArray &bytes) { m_device->feed(bytes); }

    // Push mode is refused with an open error; only the pull-mode start() below captures.
    void start(QIODevice *) override { setState(QAudio::StoppedState, QAudio::OpenError); }
    QIODevice *start() override
    {
        // A restart drops the former device with its unread bytes, so a pointer from an earlier
        // start() is dead from here on.
        stop();
        // Only the name is checked here; an input's opens flag acts through
        // DeviceInfo::isFormatSupported().
        if (!findInput(m_deviceName)) {
            setState(QAudio::StoppedState, QAudio::OpenError);
            return nullptr;
        }
        m_device = new CaptureDevice(this);
        runningCapture = this;
        ++world().starts;
        // Comes last, so that a slot on stateChanged already finds the capture registered and its
        // device in place.
        setState(QAudio::ActiveState, QAudio::NoError);
        return m_device;
    }
    void stop() override
    {
        if (runningCapture == this)
            runningCapture = nullptr;
        delete m_device;
        m_device = nullptr;
        // Stopping twice signals once, and the last error is kept.
        if (m_state != QAudio::StoppedState)
            setState(QAudio::StoppedState, m_error);
    }
    void reset() override {}
    void suspend() override {}
    void resume() override {}
    int bytesReady() const override { return m_device ? m_device->pending() : 0; }
    int periodSize() const override { return 0; }
    void setBufferSize(int) override {}
    int bufferSize() const override { return 0; }
    void setNotifyInterval(int) override {}
    int notifyInterval() const override { return 0; }
    qint64 processedUSecs() const override { return 0; }
    qint64 elapsedUSecs() const override { return 0; }
    QAudio::Error error() const override { return m_error; }
    QAudio::State state() const override { return m_state; }
    // Only stored and handed back: pushed bytes reach the reader unconverted.
    void setFormat(const QAudioFormat &format) override { m_format = format; }
    QAudioFormat format() const override { return m_format; }
    void setVolume(qreal) override {}
    qreal volume() const override { return 1.0; }

private:
    // Both fields are set before the signal, so slots that ask state() or error() get the new
    // values. It signals even when the state stays the same, as when a start fails on a stopped
    // capture.
    void setState(QAudio::State state, QAudio::Error error)
    {
        m_error = error;
        m_state = state;
        emit stateChanged(state);
    }

    QByteArray m_deviceName;
    CaptureDevice *m_device = nullptr;
    QAudioFormat m_format;
    QAudio::State m_state = QAudio::StoppedState;
    QAudio::Error m_error = QAudio::NoError;
};

// Describes a device as it was listed at construction; a later setDevices() does not change it.
// Exactly one format is supported, so a 44100 Hz device refuses 48000 Hz.
class DeviceInfo : public QAbstractAudioDeviceInfo
{
    Q_OBJECT
public:
    DeviceInfo(const QByteArray &name, QAudio::Mode mode) : m_name(QString::fromUtf8(name))
    {
        const std::optional<Input> input = mode == QAudio::AudioInput ? findInput(name) : std::nullopt;
        m_format = input ? input->format : floatFormat(44100, 2);
        // Outputs and unknown input names count as opening, with the stereo float format above. A
        // listed input with opens false refuses even its preferred format.
        m_opens = !input || input->opens;
    }
    QAudioFormat preferredFormat() const override { return m_format; }
    bool isFormatSupported(const QAudioFormat &format) const override { return m_opens && format == m_format; }
    QString deviceName() const override { return m_name; }
    QStringList supportedCodecs() override { return {m_format.codec()}; }
    QList<int> supportedSampleRates() override { return {m_format.sampleRate()}; }
    QList<int> supportedChannelCounts() override { return {m_format.channelCount()}; }
    QList<int> supportedSampleSizes() override { return {m_format.sampleSize()}; }
    QList<QAudioFormat::Endian> supportedByteOrders() override { return {m_format.byteOrder()}; }
    QList<QAudioFormat::SampleType> supportedSampleTypes() override { return {m_format.sampleType()}; }

private:
    QString m_name;
    QAudioFormat m_format;
    bool m_opens = true;
};

// The lists may be asked for on a thread of the audio manager's own.
struct ListQuestions
{
    QMutex mutex;
    QWaitCondition released;
    int asked = 0;
    bool held = false;
    bool waiting = false;
};

ListQuestions &listQuestionState()
{
    static ListQuestions state;
    return state;
}

// Counts the question first, so a held one already shows in listQuestions(). It then blocks the
// calling thread until holdListQuestions(false), which must therefore come from another thread.
// The wait gives up the mutex meanwhile, and the loop guards against spurious wake-ups.
void answerListQuestion()
{
    ListQuestions &state = listQuestionState();
    QMutexLocker lock(&state.mutex);
    ++state.asked;
    while (state.held) {
        state.waiting = true;
        state.released.wait(&state.mutex);
    }
    state.waiting = false;
}

class FakeAudioPlugin : public QAudioSystemPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.audiosystemfactory/5.0" FILE "FakeAudioSystem.json")
public:
    QList<QByteArray> availableDevices(QAudio::Mode mode) const override
    {
        // Before the World lock is taken: setDevices() can still run during a hold, and the answer
        // then carries the lists as they are on release.
        answerListQuestion();
        QList<QByteArray> names;
        const std::lock_guard<std::mutex> lock(world().mutex);
        if (mode == QAudio::AudioInput) {
            for (const Input &input : world().inputs)
                names.append(input.name.toUtf8());
        } else {
            for (const QString &output : world().outputs)
                names.append(output.toUtf8());
        }
        return names;
    }
    QAbstractAudioInput *createInput(const QByteArray &device) override { return new CaptureInput(device); }
    // Outputs are only listed, never played to.
    QAbstractAudioOutput *createOutput(const QByteArray &) override { return nullptr; }
    QAbstractAudioDeviceInfo *createDeviceInfo(const QByteArray &device, QAudio::Mode mode) override
    {
        return new DeviceInfo(device, mode);
    }
};

} // namespace FakeAudio

// Defined by moc for the plugin above, which this file builds as a static
// plugin.
extern const QStaticPlugin qt_static_plugin_FakeAudioPlugin();

namespace FakeAudio {

void install()
{
    // Without library paths Qt finds no audio plugins on disk, which leaves the static one
    // registered next.
    QCoreApplication::setLibraryPaths(QStringList());
    qRegisterStaticPluginFunction(qt_static_plugin_FakeAudioPlugin());
}

QString realm()
{
    // Qt 5.15 takes the system's default device only from a plugin of this
    // key (or from one with an interface it keeps private).
    return QStringLiteral("default");
}

// Replaces both lists at once. A capture already running goes on, even if its input is no longer
// listed.
void setDevices(const QList<Input> &inputs, const QStringList &outputs)
{
    const std::lock_guard<std::mutex> lock(world().mutex);
    world().inputs = inputs;
    world().outputs = outputs;
}

QString capturingDevice()
{
    return runningCapture ? runningCapture->deviceName() : QString();
}

int captureStarts()
{
    return world().starts;
}

int listQuestions()
{
    QMutexLocker lock(&listQuestionState().mutex);
    return listQuestionState().asked;
}

// The flag changes under the mutex the waiting thread checks it with, so no wake-up is lost.
void holdListQuestions(bool hold)
{
    ListQuestions &state = listQuestionState();
    QMutexLocker lock(&state.mutex);
    state.held = hold;
    if (!hold)
        state.released.wakeAll();
}

// True once a listing is really blocked, which a raised count alone does not show.
bool listQuestionWaiting()
{
    QMutexLocker lock(&listQuestionState().mutex);
    return listQuestionState().waiting;
}

// Without a running capture the bytes are dropped, not kept for the next one, and the result is
// false. readyRead is emitted on the caller's thread before this returns.
bool push(const QByteArray &bytes)
{
    if (!runningCapture)
        return false;
    runningCapture->feed(bytes);
    return true;
}

// Interleaved 32-bit samples: a stereo frame takes 8 bytes, so one second at 44100 Hz is 352800
// bytes to push.
QAudioFormat floatFormat(int rate, int channels)
{
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleSize(32);
    format.setSampleType(QAudioFormat::Float);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    return format;
}

QAudioFormat intFormat(int rate, int channels, int bits, QAudioFormat::SampleType type, QAudioFormat::Endian order)
{
    // Rate, channels and codec come from the float format; the other three are replaced. 16-bit
    // stereo thus has frames of 4 bytes.
    QAudioFormat format = floatFormat(rate, channels);
    format.setSampleSize(bits);
    format.setSampleType(type);
    format.setByteOrder(order);
    return format;
}

} // namespace FakeAudio

#include "FakeAudioSystem.moc"

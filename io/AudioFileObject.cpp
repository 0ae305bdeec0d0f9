#include "AudioFileObject.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace {

AudioFileObject::Clock g_clock;

constexpr int kKeptCalls = 4096;

qint64 monotonicMs()
{
    static QElapsedTimer timer;
    static const bool started = (timer.start(), true);
    Q_UNUSED(started);
    return timer.elapsed();
}

// The length the container announces. The name is handed over as a local
// file only: a project that names "http://..." or a pipe must not make the
// player reach out anywhere.
qint64 readDurationMs(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return 0;
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext *context = nullptr;
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return 0;
    qint64 ms = 0;
    if (avformat_find_stream_info(context, nullptr) >= 0 && context->duration != AV_NOPTS_VALUE
        && context->duration > 0)
        ms = context->duration * 1000 / AV_TIME_BASE;
    avformat_close_input(&context);
    return ms;
}

} // namespace

AudioFileObject::AudioFileObject(QObject *parent, const QString &path, bool waveformAtLoad, bool tempoAtLoad)
    : QObject(parent),
      m_path(QFileInfo(path).absoluteFilePath()),
      m_duration(readDurationMs(path)),
      m_waveformAtLoad(waveformAtLoad),
      m_tempoAtLoad(tempoAtLoad)
{
}

AudioFileObject::AudioFileObject(QObject *parent, const QFileInfo &file, bool waveformAtLoad, bool tempoAtLoad)
    : AudioFileObject(parent, file.absoluteFilePath(), waveformAtLoad, tempoAtLoad)
{
}

AudioFileObject::~AudioFileObject() = default;

QStringList AudioFileObject::supportedFormats()
{
    return {QStringLiteral("MP3"), QStringLiteral("M4A"), QStringLiteral("WAV"), QStringLiteral("FLAC")};
}

void AudioFileObject::setClock(Clock clock)
{
    g_clock = std::move(clock);
}

qint64 AudioFileObject::now()
{
    return g_clock ? g_clock() : monotonicMs();
}

void AudioFileObject::record(const char *name, const QVariant &argument)
{
    if (m_calls.size() >= kKeptCalls)
        m_calls.erase(m_calls.begin(), m_calls.begin() + kKeptCalls / 2);
    m_calls.append(Call{QString::fromLatin1(name), argument});
}

void AudioFileObject::settle() const
{
    if (!m_playing)
        return;
    const qint64 t = now();
    const qint64 elapsed = qMax<qint64>(0, t - m_baseTime);
    if (m_speed > 0.0)
        m_basePosition += double(elapsed) * m_speed;
    m_baseTime = t;
    // The end of the file ends playback and resets the clock.
    if (m_basePosition >= double(m_duration)) {
        m_playing = false;
        m_basePosition = 0.0;
    }
}

void AudioFileObject::setBpm(double bpm)
{
    record("setBpm", bpm);
    m_bpm = bpm;
    m_bpmKnown = true;
}

void AudioFileObject::setOutputDevice(int index)
{
    record("setOutputDevice", index);
    m_outputDevice = index;
}

void AudioFileObject::setMute(bool on)
{
    record("setMute", on);
    m_muted = on;
}

void AudioFileObject::setVolume(double volume)
{
    record("setVolume", volume);
    m_volume = volume;
}

void AudioFileObject::setSpeed(double speed)
{
    record("setSpeed", speed);
    if (speed == m_speed)
        return;
    settle();
    m_speed = speed;
}

void AudioFileObject::play()
{
    record("play");
    settle();
    if (m_duration <= 0 || m_playing)
        return;
    m_playing = true;
    m_basePosition = 0.0;
    m_baseTime = now();
}

bool AudioFileObject::stop()
{
    record("stop");
    m_playing = false;
    m_basePosition = 0.0;
    return false;
}

bool AudioFileObject::isPlaying() const
{
    settle();
    return m_playing;
}

void AudioFileObject::seek(qint64 ms)
{
    record("seek", ms);
    settle();
    if (!m_playing)
        return;
    m_basePosition = double(qMax<qint64>(0, ms));
    m_baseTime = now();
    settle();
}

qint64 AudioFileObject::position() const
{
    settle();
    return m_playing ? qint64(m_basePosition) : 0;
}

void AudioFileObject::setWaveformColor(const QColor &color)
{
    record("setWaveformColor", color);
    m_waveformColor = color;
}

QPixmap AudioFileObject::waveform(int, int)
{
    return QPixmap();
}

QPixmap AudioFileObject::waveform(float, float, int, int)
{
    return QPixmap();
}

#include "moc_AudioFileObject.cpp"

#pragma once

// A Qt audio plugin of the tests' own. Installed, it is the only sound
// system Qt Multimedia knows in the process, so the audio manager runs its
// real capture path (device lists, nearest format, QAudioInput in pull
// mode, readyRead) on devices the test describes and reads the bytes the
// test pushes. Everything runs on the test's thread.

#include <QAudioFormat>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace FakeAudio {

struct Input
{
    QString name;
    // The one format the device supports; its nearest format to anything.
    QAudioFormat format;
    // A device that cannot be opened supports no format at all.
    bool opens = true;
};

// Before anything in the process asks Qt for audio devices: the plugins Qt
// would load from disk are left out.
void install();
// The realm Qt gives the plugin's devices.
QString realm();

// The first input is the system's default.
void setDevices(const QList<Input> &inputs, const QStringList &outputs);

// The device the running capture reads, empty while none runs, and how many
// captures have started.
QString capturingDevice();
int captureStarts();
// Hands bytes to the running capture and tells it they are there; false
// without a running capture.
bool push(const QByteArray &bytes);

// The device lists asked for so far, from any thread. While held, a list
// asked for waits until released, as a sound server that answers late.
int listQuestions();
void holdListQuestions(bool hold);
bool listQuestionWaiting();

QAudioFormat floatFormat(int rate, int channels);
QAudioFormat intFormat(int rate, int channels, int bits, QAudioFormat::SampleType type,
                       QAudioFormat::Endian order = QAudioFormat::LittleEndian);

} // namespace FakeAudio

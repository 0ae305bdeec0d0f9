#pragma once

#include <QObject>

// The audio side of the controller: the input that beat detection listens
// to and the player of audio files. One exists while the application runs.
class AudioManager : public QObject
{
    Q_OBJECT
public:
    explicit AudioManager(QObject *parent = nullptr);
    ~AudioManager() override;

    // The one audio manager, or null.
    static AudioManager *instance();

    // The configured output device as an index into the system's list: -1
    // with audio output switched off, 0 when the configured device is not in
    // the list. Until the audio settings exist it is whatever was set.
    int currentOutputDevice() const { return m_outputDevice; }
    void setCurrentOutputDevice(int index) { m_outputDevice = index; }

    // The user's pulse sensitivity, 0..1.
    float pulseThreshold() const { return m_pulseThreshold; }
    void setPulseThreshold(float value) { m_pulseThreshold = value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

private:
    int m_outputDevice = 0;
    float m_pulseThreshold = 0.5f;
};

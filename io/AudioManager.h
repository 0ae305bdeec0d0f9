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
};

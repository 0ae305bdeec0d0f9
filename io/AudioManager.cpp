#include "AudioManager.h"

namespace {
AudioManager *theAudioManager = nullptr;
}

AudioManager::AudioManager(QObject *parent) : QObject(parent)
{
    theAudioManager = this;
}

AudioManager::~AudioManager()
{
    if (theAudioManager == this)
        theAudioManager = nullptr;
}

AudioManager *AudioManager::instance()
{
    return theAudioManager;
}

#include "moc_AudioManager.cpp"

#include "AudioManager.h"

namespace {
AudioManager *theInstance = nullptr;
}

AudioManager::AudioManager(QObject *parent) : QObject(parent)
{
    theInstance = this;
}

AudioManager::~AudioManager()
{
    if (theInstance == this)
        theInstance = nullptr;
}

AudioManager *AudioManager::instance()
{
    return theInstance;
}

#include "moc_AudioManager.cpp"

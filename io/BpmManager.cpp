#include "BpmManager.h"

namespace {
BpmManager *theBpmManager = nullptr;
}

BpmManager *BpmManager::create()
{
    return new BpmManager;
}

BpmManager::BpmManager()
{
    theBpmManager = this;
}

BpmManager::~BpmManager()
{
    if (theBpmManager == this)
        theBpmManager = nullptr;
}

BpmManager *BpmManager::instance()
{
    return theBpmManager;
}

void BpmManager::setSource(int source)
{
    if (source < Tap || source > NetworkLink)
        return;
    m_source = source;
}

void BpmManager::onBeat()
{
    m_beatCount.fetch_add(1);
    emit beat();
}

#include "moc_BpmManager.cpp"

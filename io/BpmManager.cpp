#include "BpmManager.h"

namespace {
BpmManager *theInstance = nullptr;
}

BpmManager *BpmManager::create()
{
    return new BpmManager;
}

BpmManager::BpmManager()
{
    theInstance = this;
}

BpmManager::~BpmManager()
{
    if (theInstance == this)
        theInstance = nullptr;
}

BpmManager *BpmManager::instance()
{
    return theInstance;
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

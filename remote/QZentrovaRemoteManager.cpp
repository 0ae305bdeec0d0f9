#include "QZentrovaRemoteManager.h"

namespace {
QZentrovaRemoteManager *theInstance = nullptr;
}

QZentrovaRemoteManager::QZentrovaRemoteManager()
{
    theInstance = this;
}

QZentrovaRemoteManager::~QZentrovaRemoteManager()
{
    if (theInstance == this)
        theInstance = nullptr;
}

QZentrovaRemoteManager *QZentrovaRemoteManager::instance()
{
    return theInstance;
}

void QZentrovaRemoteManager::onReinitRemoteControls()
{
    // No remote app can be connected yet: there is no show description to
    // rebuild.
}

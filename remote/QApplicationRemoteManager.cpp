/*
 * Keeps the single slot that records the process's remote manager: constructing a manager fills
 * it, destroying that manager empties it, and both lookups only read it.
 */
#include "QApplicationRemoteManager.h"

#include <QDebug>
#include <QPointer>

namespace {
QPointer<QApplicationRemoteManager> &applicationRemoteManager()
{
    static QPointer<QApplicationRemoteManager> manager;
    return manager;
}
} // namespace

QApplicationRemoteManager::QApplicationRemoteManager()
{
    applicationRemoteManager() = this;
}

QApplicationRemoteManager::~QApplicationRemoteManager()
{
    // If a later manager has taken the slot, destroying the earlier one must leave it alone.
    if (applicationRemoteManager() == this)
        applicationRemoteManager() = nullptr;
}

QApplicationRemoteManager *QApplicationRemoteManager::current()
{
    return applicationRemoteManager().data();
}

QApplicationRemoteManager *QApplicationRemoteManager::instance()
{
    QApplicationRemoteManager *manager = current();
    if (!manager)
        qWarning() << "Application Remote manager not created yet! Call createInstance() first.";
    return manager;
}

#include "moc_QApplicationRemoteManager.cpp"

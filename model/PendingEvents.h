#pragma once

#include <QCoreApplication>

// Long reads and rebuilds of the show let the program's events through now
// and then, so that its windows keep painting; without an application
// object (tools, tests of the model alone) there is nothing to let through.
inline void processPendingEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

#include "CTriggerMappingControl.h"

#include "CTriggerHost.h"

CTriggerMappingControl::CTriggerMappingControl()
{
    if (CTriggerHost *host = CTriggerHost::instance())
        host->registerControl(this);
}

CTriggerMappingControl::~CTriggerMappingControl()
{
    if (CTriggerHost *host = CTriggerHost::instance())
        host->unregisterControl(this);
}

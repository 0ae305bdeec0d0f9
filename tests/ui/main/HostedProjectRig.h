#pragma once

// The program-command rig with the controller's trigger host: the host is
// the window's side, so its tests live beside the window.

#include "../../undo/program/PatchedProjectRig.h"

#include "CZentrova5TriggerHost.h"

// The rig with the controller's trigger host installed for each case, so
// that trigger actions reach the project's commands.
class HostedProjectRig : public PatchedProjectRig
{
public:
    ~HostedProjectRig() { endCase(); }

    void startCase()
    {
        PatchedProjectRig::startCase();
        m_host = std::make_unique<CZentrova5TriggerHost>();
        CTriggerHost::install(m_host.get());
    }

    void endCase()
    {
        m_host.reset();
        PatchedProjectRig::endCase();
    }

    CZentrova5TriggerHost *host() const { return m_host.get(); }

private:
    std::unique_ptr<CZentrova5TriggerHost> m_host;
};

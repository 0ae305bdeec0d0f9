#pragma once

class CKoProject;

// Hears of the project as a whole: which project is current, a project whose
// content was just rebuilt. Registered and unregistered as INodeObserver.
class IProjectObserver
{
public:
    enum ProjectEvent {
        AmbientLightChanged = 0,
        BeamsRangeChanged = 1,
        Created = 2,
        Current = 3,
        Deleted = 4,
        Renamed = 5,
        Resized = 6
    };

    IProjectObserver();
    virtual ~IProjectObserver();

    IProjectObserver(const IProjectObserver &) = delete;
    IProjectObserver &operator=(const IProjectObserver &) = delete;

    virtual void onProjectEvent(CKoProject *project, ProjectEvent event) = 0;

    // Holds the registry's lock throughout, and the lock does not nest: a
    // handler must not create or destroy a project observer on this thread.
    static void notifyAll(CKoProject *project, ProjectEvent event);
};

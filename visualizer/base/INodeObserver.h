#pragma once

class CKoObject;

// Hears of changes to single scene objects. Construction registers the
// observer, destruction unregisters it; the registry owns nothing.
class INodeObserver
{
public:
    // Senders and observers in other libraries compare these values.
    enum NodeEvent {
        ChildrenChanged = 0,
        ConeAngleChanged = 1,
        Created = 2,
        Deleted = 3,
        GeometryChanged = 4,
        LensResized = 6,
        LightSwitchOnOff = 7,
        Patched = 8,
        Renamed = 9,
        SelectionChanged = 10,
        VisualAspectChanged = 11,
        FlagsChanged = 12
    };

    INodeObserver();
    virtual ~INodeObserver();

    INodeObserver(const INodeObserver &) = delete;
    INodeObserver &operator=(const INodeObserver &) = delete;

    // node is null for GeometryChanged.
    virtual void onNodeEvent(CKoObject *node, NodeEvent event) = 0;

    // Runs without the registry's lock, on the thread that changed the model,
    // so that a handler may add or remove observers. The length is read again
    // before every call: one added during the broadcast is reached in it, and
    // removing one at or before the current position skips the next.
    static void notifyAll(CKoObject *node, NodeEvent event);
};

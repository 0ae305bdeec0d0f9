#pragma once

#include "RVK_Interface.h"
#include "RVK_Listener.h"
#include "RVK_Simulator.h"
#include "RVK_WString.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class QTemporaryDir;
class RVK_ByteArray;
class RVK_NsaShow;
class RVK_SceneIndex;

// What a device's stand-alone memory can hold.
class RVK_NsaCapabilities
{
public:
    explicit RVK_NsaCapabilities(const RVK_StandAloneSetup &setup) : m_setup(setup) {}

    int channelCapacity() const { return m_setup.channelCapacity; }
    int maxScenes() const { return m_setup.maxScenes; }
    int zoneCount() const { return m_setup.zones; }
    // The caller deletes it.
    RVK_SceneIndex *sceneIndex() const;
    bool usesPatchIo() const { return m_setup.usesPatchIo; }
    bool startScenePerZone() const { return m_setup.startScenePerZone; }
    // -1, -2, -3 for the start modes 0, 1, 2.
    std::vector<int> startSceneModes() const;
    bool hasSceneFadeIn() const { return m_setup.hasSceneFadeIn; }
    std::vector<int> conditionKinds() const;
    std::vector<int> actionKinds() const;
    bool canStoreFiles() const { return m_setup.canStoreFiles; }
    bool hasTimeTriggers() const { return m_setup.timeTriggers; }

private:
    RVK_StandAloneSetup m_setup;
};

// The memory a device keeps its show in; its interfaces share it. The
// simulated memory is a folder: "manifest.json" holds the whole show and
// the custom files lie under "Show1/".
//
// manifest.json, version 1 (every number decimal, every channel zero-based):
//   "format": "RVK-NSA", "version": 1, "serial", "model",
//   "channelCount": N, "mergeMode": 1 (zone LTP) or 2 (zone order),
//   "simulateMissingTimeTrigger": bool,
//   "channels": N objects {"type": code or -1, "colorMin", "colorMax"
//       (0xRRGGBB as numbers), "name", "fade", "dimmer"},
//   "highPrecision": [[coarse, fine], ...],
//   "patch": [{"showStart", "first", "count", "port", "mode"}, ...],
//   "zones": [{"name", "channels": [affected show channels, ascending],
//       "startScene": device scene index, 65535 last played, 65534 blackout,
//       or -1 when none was set}, ...],
//   "scenes": [{"index": device scene index, "zone": zone position,
//       "name", "loopCount", "stopAtEnd", "jumped", "fadeIn" (ms),
//       "fadeTransition", "fadeInSameAsFirstFadeStep",
//       "steps": [{"fade", "wait" (ms), "values": N bytes as hex}]}, ...],
//   "triggers": [{"conditions": [{"kind", ...fields}],
//       "actions": [{"kind", ...fields}]}, ...],
//   "files": ["Show1/<name>", ...].
class RVK_StandAloneMemory
{
public:
    explicit RVK_StandAloneMemory(const RVK_StandAloneSetup &setup);
    ~RVK_StandAloneMemory();

    const RVK_StandAloneSetup &setup() const { return m_setup; }
    QString folder() const;
    bool write(const RVK_NsaShow &show, quint32 serial, quint32 model);
    bool readFile(const QString &path, RVK_ByteArray &bytes) const;

    void setTesting(bool on) { m_testing.store(on); }
    bool isTesting() const { return m_testing.load(); }

private:
    RVK_StandAloneSetup m_setup;
    std::unique_ptr<QTemporaryDir> m_temporary;
    mutable QMutex m_mutex;
    std::atomic<bool> m_testing {false};
};

// Interface 5: the device computes its show itself; the controller can only
// start and stop the stored show's test.
class RVK_DmxComputedStandAloneInterface : public RVK_Interface
{
public:
    struct Message
    {
        RVK_WString text;
    };

    // What a memory write reports while it runs, on the writing thread.
    class CallBackOnProgress : public RVK_Listener
    {
    public:
        virtual void onProgress(const Message &message) = 0;
        virtual void onStatus(const Message &message) = 0;
    };

    RVK_DmxComputedStandAloneInterface(RVK_Device *device, std::shared_ptr<RVK_StandAloneMemory> memory);

    // The folder of the device's memory the controller's project goes to.
    static RVK_WString DefaultProjectDirectory();

    bool startTest();
    bool stopTest();
    bool isTesting() const { return m_memory->isTesting(); }

private:
    std::shared_ptr<RVK_StandAloneMemory> m_memory;
};

// Interface 16: files kept in the device's memory.
class RVK_FileManagerInterface : public RVK_Interface
{
public:
    RVK_FileManagerInterface(RVK_Device *device, std::shared_ptr<RVK_StandAloneMemory> memory);

    // Paths are relative to the memory, with "/" or "\" between parts;
    // "..", absolute paths and anything that leads out of the memory are
    // refused. whole = the whole file (the only way the device reads).
    bool readFile(const RVK_WString &path, RVK_ByteArray &bytes, bool whole);

private:
    std::shared_ptr<RVK_StandAloneMemory> m_memory;
};

// Interface 27: the stand-alone show memory.
class RVK_StandAloneInterface : public RVK_Interface
{
public:
    explicit RVK_StandAloneInterface(RVK_Device *device, std::shared_ptr<RVK_StandAloneMemory> memory = nullptr);

    // Which contact inputs the device reads as one mask; 0 = it cannot.
    quint16 getPortMaskCapability() const { return m_portMaskCapability.load(); }
    void setPortMaskCapability(quint16 mask) { m_portMaskCapability.store(mask); }

    // Null for a device without stand-alone memory.
    const RVK_NsaCapabilities *getCapabilities() const { return m_capabilities.get(); }

    // Checks the show as the device would and stores it; on failure the
    // calling thread's last error says why. Progress reaches the registered
    // callbacks on the calling thread.
    bool writeShowToMemory(const RVK_NsaShow *show, const RVK_WString &projectDirectory, bool verify);
    bool startTest();
    bool stopTest();
    bool isTesting() const;

    void addCallBackOnProgress(RVK_DmxComputedStandAloneInterface::CallBackOnProgress *callback)
    {
        m_progress.add(callback);
    }
    void removeCallBackOnProgress(RVK_DmxComputedStandAloneInterface::CallBackOnProgress *callback)
    {
        m_progress.remove(callback);
    }

private:
    void report(const QString &text, bool status);

    std::atomic<quint16> m_portMaskCapability {0xffff};
    std::shared_ptr<RVK_StandAloneMemory> m_memory;
    std::unique_ptr<RVK_NsaCapabilities> m_capabilities;
    RVK_ListenerSet<RVK_DmxComputedStandAloneInterface::CallBackOnProgress> m_progress;
};

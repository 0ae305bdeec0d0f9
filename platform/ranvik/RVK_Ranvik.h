#pragma once

#include "RVK_Bus.h"
#include "RVK_Listener.h"
#include "RVK_WString.h"

#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class RVK_Device;
class RVK_InterCom;
class RVK_SoftwareProfile;
struct RVK_SimulatedDeviceSpec;

// The library object. It owns every device, and one thread of its own
// delivers enumeration, hot-plug, state and DMX-input notifications.
class RVK_Ranvik
{
public:
    class CallBackEnumerate : public RVK_Listener
    {
    public:
        virtual void onEnumerateStarted() {}
        virtual void onDeviceEnumerated(RVK_Device *device) {}
        virtual void onEnumerateFinished() = 0;
    };

    enum Error {
        NoError = 0,
        DeviceNotAvailable = 5,
        DeviceInUse = 16,
        BadCredential = 21,
        AlreadyOpen = 36,
        FirmwareOutdated = 37,
    };

    // Made on first use; destroyInstance ends it and the next call makes a
    // new one.
    static RVK_Ranvik *instance();
    static void destroyInstance();

    int getSoftware() const;
    // The library keeps the profile.
    void setSoftware(int code, const std::string &name, RVK_SoftwareProfile *profile);
    std::string getSoftwareName() const;

    void addCallBackEnumerate(CallBackEnumerate *listener) { m_enumerateListeners.add(listener); }
    void removeCallBackEnumerate(CallBackEnumerate *listener) { m_enumerateListeners.remove(listener); }
    void addCallBackHotPlug(RVK_Bus::CallBackHotPlug *listener) { m_hotPlugListeners.add(listener); }
    void removeCallBackHotPlug(RVK_Bus::CallBackHotPlug *listener) { m_hotPlugListeners.remove(listener); }

    // Returns at once; the listeners hear the end on the library thread.
    void enumerateAssyncStart(bool usb, bool network, bool artNet);

    int getDeviceCount() const;
    // Null outside 0..count-1.
    RVK_Device *getDevice(int index) const;
    RVK_Bus *getBusConfiguration(int kind);
    RVK_InterCom *getInterCom() const { return m_interCom.get(); }

    // Kept per thread: a failure on one thread does not hide another's.
    static int getLastError();
    static RVK_WString getLastErrorDescription();
    static void setLastError(int code, const QString &description = QString());

    static quint32 getMajorVersion();
    static quint32 getMinorVersion();
    static quint32 getBugCorrectionVersion();
    static quint32 getBuildVersion();
    static std::string getVersionName();
    // Tests pretend to be another release; the name becomes
    // "major.minor.correction-build".
    static void setVersionForTesting(quint32 major, quint32 minor, quint32 correction, quint32 build);
    static void resetVersionForTesting();

    // The simulated back end. The file named by RANVIK_SIMULATION, when set,
    // fills the library when it is made.
    RVK_Device *plugDevice(const RVK_SimulatedDeviceSpec &spec);
    bool unplugDevice(quint32 serial);
    RVK_Device *findDevice(quint32 serial) const;
    void injectDmxIn(RVK_Device *device, int portIndex, const QByteArray &values);
    bool loadSimulationFile(const QString &path, QString *error = nullptr);
    // Waits until the library thread has delivered everything asked of it
    // before this call. Not for the library thread itself.
    void flush();
    bool isLibraryThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Library side.
    // Lists a device at once, right after `after` when that is listed,
    // otherwise last; with announce the hot-plug listeners hear of it.
    RVK_Device *addNetworkDevice(std::unique_ptr<RVK_Device> device, RVK_Device *after, bool announce);
    void post(std::function<void()> task);
    void wakeForDmx();
    void notifyStateChange(RVK_Device *device, int state);

private:
    RVK_Ranvik();
    ~RVK_Ranvik();
    void run();
    void deliverDmx();

    mutable QMutex m_mutex;
    int m_softwareCode = -1;
    std::string m_softwareName;
    std::unique_ptr<RVK_SoftwareProfile> m_profile;
    // Guarded by m_mutex; the library thread delivers input from a copy so
    // that listeners may call back into the library.
    std::vector<std::unique_ptr<RVK_Device>> m_allDevices;
    std::vector<RVK_Device *> m_devices;
    std::vector<RVK_Device *> m_deliverySnapshot;
    std::map<int, std::unique_ptr<RVK_Bus>> m_buses;
    std::unique_ptr<RVK_InterCom> m_interCom;

    RVK_ListenerSet<CallBackEnumerate> m_enumerateListeners;
    RVK_ListenerSet<RVK_Bus::CallBackHotPlug> m_hotPlugListeners;

    std::mutex m_queueMutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_dmxPending = false;
    bool m_quit = false;
    std::thread m_thread;
};

inline RVK_Ranvik *libRVH()
{
    return RVK_Ranvik::instance();
}

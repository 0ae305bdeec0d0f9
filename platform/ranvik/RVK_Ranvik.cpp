/*
 * Runs the library object around one worker thread. Other threads queue closures with post() or
 * raise the DMX flag, and run() carries them out one at a time, so the notifications sent here go
 * out on that thread. m_mutex guards the device lists and buses and is released before listeners
 * are called; the queue has its own mutex. An unplugged device leaves m_devices but stays in
 * m_allDevices, so pointers to it last until the library is destroyed. Version data lives outside
 * the instance and can be read without creating it.
 */
#include "RVK_Ranvik.h"

#include "RVK_ArtNet.h"
#include "RVK_Device.h"
#include "RVK_DmxInterface.h"
#include "RVK_InterCom.h"
#include "RVK_Simulator.h"
#include "RVK_SoftwareProfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <future>

namespace {

const char *const kSimulationVariable = "RANVIK_SIMULATION";

// A local static, so it is constructed in time even when another file's static initializer asks
// for the library first.
QMutex &instanceMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the pointer so that instance() and destroyInstance() can replace it; both
// do so with instanceMutex() held.
RVK_Ranvik *&theInstance()
{
    static RVK_Ranvik *instance = nullptr;
    return instance;
}

struct LastError
{
    int code = 0;
    QString description;
};

thread_local LastError t_lastError;

struct Version
{
    quint32 major = 1;
    quint32 minor = 16;
    quint32 correction = 14;
    quint32 build = 31209;
    // Stored beside the numbers, not derived from them, so code that changes the numbers must set
    // the name too.
    std::string name = "1.16.14-31209";
};

// Wants three dotted numbers, one hyphen and a build number: "1.16.14-31209" passes, "1.16-31209"
// fails. The result is written only after every part has parsed, so a failure leaves the caller's
// version as it was.
bool parseVersion(const QString &text, Version *version)
{
    const QStringList mainAndBuild = text.split(QLatin1Char('-'));
    const QStringList parts = mainAndBuild.value(0).split(QLatin1Char('.'));
    if (mainAndBuild.size() != 2 || parts.size() != 3)
        return false;
    bool ok[4] = {};
    Version v;
    v.major = parts.at(0).toUInt(&ok[0]);
    v.minor = parts.at(1).toUInt(&ok[1]);
    v.correction = parts.at(2).toUInt(&ok[2]);
    v.build = mainAndBuild.at(1).toUInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return false;
    v.name = text.toStdString();
    *version = v;
    return true;
}

// An unreadable file and one whose top level is not an object both give an empty object. The error
// pointer may be null when the caller does not need the reason.
QJsonObject simulationFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(path);
        return QJsonObject();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return QJsonObject();
    }
    return document.object();
}

// The version may come from the simulation file, so that a program can be
// tried against an older or newer library before its main entry point runs.
struct VersionState
{
    QMutex mutex;
    Version version;
    VersionState()
    {
        const QByteArray path = qgetenv(kSimulationVariable);
        if (path.isEmpty())
            return;
        const QJsonObject object = simulationFile(QString::fromLocal8Bit(path), nullptr);
        const QString text = object.value(QStringLiteral("version")).toString();
        if (!text.isEmpty() && !parseVersion(text, &version))
            qWarning("RVK: version \"%s\" is not major.minor.correction-build", qPrintable(text));
    }
};

VersionState &versionState()
{
    static VersionState state;
    return state;
}

// Returns a copy, so one result is consistent in itself. Two separate getter calls can still fall
// on either side of a setVersionForTesting().
Version currentVersion()
{
    VersionState &state = versionState();
    QMutexLocker lock(&state.mutex);
    return state.version;
}

} // namespace

// The simulation file is loaded with the instance mutex held, so a second thread waits instead of
// getting a half-made library. The mutex is not recursive: nothing called from here may call
// instance() again on this thread.
RVK_Ranvik *RVK_Ranvik::instance()
{
    QMutexLocker lock(&instanceMutex());
    RVK_Ranvik *&instance = theInstance();
    if (!instance) {
        instance = new RVK_Ranvik;
        const QByteArray path = qgetenv(kSimulationVariable);
        if (!path.isEmpty()) {
            QString error;
            // A file that fails to load costs only a warning; the library still comes up.
            if (!instance->loadSimulationFile(QString::fromLocal8Bit(path), &error))
                qWarning("RVK: %s", qPrintable(error));
        }
    }
    return instance;
}

void RVK_Ranvik::destroyInstance()
{
    RVK_Ranvik *old = nullptr;
    {
        QMutexLocker lock(&instanceMutex());
        // Once the pointer is swapped out, a concurrent instance() finds null and makes a new
        // library rather than handing out the one about to be deleted.
        std::swap(old, theInstance());
    }
    // Joining the library thread outside the lock: a listener that is being
    // called may still fetch the library.
    delete old;
}

RVK_Ranvik::RVK_Ranvik() : m_interCom(std::make_unique<RVK_InterCom>())
{
    // Started in the constructor body, when every member already exists, because run() uses the
    // queue, its mutex and the condition variable at once.
    m_thread = std::thread([this] { run(); });
}

RVK_Ranvik::~RVK_Ranvik()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Network buses end after the library thread, which may be polling
    // through one; their own threads only queue work that no one runs now,
    // and the queue is still there until the members go.
    m_buses.clear();
}

// Does one piece of work per turn. Pending DMX input goes before queued tasks, and the thread ends
// only when neither is left, so work queued before destruction still runs. Each task runs with the
// queue unlocked, which lets it post more work.
void RVK_Ranvik::run()
{
    for (;;) {
        std::function<void()> task;
        bool dmx = false;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_wake.wait(lock, [this] { return m_quit || m_dmxPending || !m_tasks.empty(); });
            if (m_dmxPending) {
                // Cleared before the delivery, so input that arrives meanwhile raises it again and
                // gets another round.
                m_dmxPending = false;
                dmx = true;
            } else if (!m_tasks.empty()) {
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            } else {
                return;
            }
        }
        if (dmx)
            deliverDmx();
        else
            task();
    }
}

void RVK_Ranvik::deliverDmx()
{
    {
        QMutexLocker lock(&m_mutex);
        // Only the library thread uses this vector, so it needs no lock in the loop below, and
        // clear() keeps its storage for the next round. The raw pointers stay valid because
        // m_allDevices never drops a device while the thread runs.
        m_deliverySnapshot.clear();
        for (const auto &device : m_allDevices)
            m_deliverySnapshot.push_back(device.get());
    }
    for (RVK_Device *device : m_deliverySnapshot)
        device->deliverPendingInput();
}

RVK_Device *RVK_Ranvik::addNetworkDevice(std::unique_ptr<RVK_Device> owned, RVK_Device *after, bool announce)
{
    // Taken now, because the move below empties the unique_ptr.
    RVK_Device *device = owned.get();
    if (!device)
        return nullptr;
    {
        QMutexLocker lock(&m_mutex);
        m_allDevices.push_back(std::move(owned));
        auto it = std::find(m_devices.begin(), m_devices.end(), after);
        // end() must not be stepped past, hence the test. With A, B, C listed, inserting after A
        // gives the new device index 1; inserting after an unlisted device gives it index 3.
        m_devices.insert(it == m_devices.end() ? it : it + 1, device);
    }
    if (announce) {
        post([this, device] {
            m_hotPlugListeners.deliver([device](RVK_Bus::CallBackHotPlug *l) { l->onDeviceArrival(device); });
        });
    }
    return device;
}

// May be called from the library thread too; a task posted there runs after the current one
// returns. Tasks run in the order they were queued.
void RVK_Ranvik::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

// A flag rather than a task: many frames arriving before the next round fold into one delivery.
void RVK_Ranvik::wakeForDmx()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_dmxPending = true;
    }
    m_wake.notify_one();
}

// The marker goes to the back of the queue, so once it has run, so has everything queued before
// it. On the library thread the wait would never end, since that same thread would have to run the
// marker.
void RVK_Ranvik::flush()
{
    Q_ASSERT(!isLibraryThread());
    // Input that is already pending goes out before the marker.
    wakeForDmx();
    // Shared because std::function needs a copyable closure and a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    post([done] { done->set_value(); });
    finished.wait();
}

int RVK_Ranvik::getSoftware() const
{
    QMutexLocker lock(&m_mutex);
    return m_softwareCode;
}

void RVK_Ranvik::setSoftware(int code, const std::string &name, RVK_SoftwareProfile *profile)
{
    QMutexLocker lock(&m_mutex);
    m_softwareCode = code;
    m_softwareName = name;
    // Deletes the profile of an earlier call, so no one may keep using a pointer to that one.
    m_profile.reset(profile);
}

std::string RVK_Ranvik::getSoftwareName() const
{
    QMutexLocker lock(&m_mutex);
    return m_softwareName;
}

void RVK_Ranvik::enumerateAssyncStart(bool, bool, bool)
{
    // The whole round is one task, so listeners hear the start, the devices and the finish with no
    // other queued task in between.
    post([this] {
        m_enumerateListeners.deliver([](CallBackEnumerate *l) { l->onEnumerateStarted(); });
        // Nodes that answer the poll arrive later, as hot-plugged devices.
        RVK_Bus *artNet = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            // Looked up with find() because operator[] would insert an empty entry; a bus exists
            // only after getBusConfiguration() was asked for it.
            auto it = m_buses.find(RVK_Device::ArtNetNodeBus);
            if (it != m_buses.end())
                artNet = it->second.get();
        }
        if (artNet)
            static_cast<RVK_ArtNetBus *>(artNet)->poll();
        // Copied so that listeners can call getDevice() and other locking methods; m_mutex is not
        // recursive.
        std::vector<RVK_Device *> devices;
        {
            QMutexLocker lock(&m_mutex);
            devices = m_devices;
        }
        for (RVK_Device *device : devices)
            m_enumerateListeners.deliver([device](CallBackEnumerate *l) { l->onDeviceEnumerated(device); });
        m_enumerateListeners.deliver([](CallBackEnumerate *l) { l->onEnumerateFinished(); });
    });
}

int RVK_Ranvik::getDeviceCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_devices.size());
}

// Indexes shift as devices come and go, so a count read earlier may be out of date; callers must
// expect null even below it.
RVK_Device *RVK_Ranvik::getDevice(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < int(m_devices.size()) ? m_devices[size_t(index)] : nullptr;
}

// Makes a bus on the first request for its kind and returns the same one afterwards. It is
// constructed with m_mutex held, so a bus constructor must not call methods here that lock it.
RVK_Bus *RVK_Ranvik::getBusConfiguration(int kind)
{
    QMutexLocker lock(&m_mutex);
    std::unique_ptr<RVK_Bus> &bus = m_buses[kind];
    if (!bus) {
        if (kind == RVK_Device::ArtNetNodeBus)
            bus = std::make_unique<RVK_ArtNetBus>(this);
        else
            bus = std::make_unique<RVK_Bus>(kind);
    }
    return bus.get();
}

int RVK_Ranvik::getLastError()
{
    return t_lastError.code;
}

RVK_WString RVK_Ranvik::getLastErrorDescription()
{
    return RVK_WString(t_lastError.description.toStdWString());
}

void RVK_Ranvik::setLastError(int code, const QString &description)
{
    t_lastError.code = code;
    t_lastError.description = description;
}

quint32 RVK_Ranvik::getMajorVersion()
{
    return currentVersion().major;
}

quint32 RVK_Ranvik::getMinorVersion()
{
    return currentVersion().minor;
}

quint32 RVK_Ranvik::getBugCorrectionVersion()
{
    return currentVersion().correction;
}

quint32 RVK_Ranvik::getBuildVersion()
{
    return currentVersion().build;
}

std::string RVK_Ranvik::getVersionName()
{
    return currentVersion().name;
}

void RVK_Ranvik::setVersionForTesting(quint32 major, quint32 minor, quint32 correction, quint32 build)
{
    VersionState &state = versionState();
    QMutexLocker lock(&state.mutex);
    state.version.major = major;
    state.version.minor = minor;
    state.version.correction = correction;
    state.version.build = build;
    state.version.name = QStringLiteral("%1.%2.%3-%4").arg(major).arg(minor).arg(correction).arg(build).toStdString();
}

// Goes back to the built-in numbers, not to a version read from the simulation file.
void RVK_Ranvik::resetVersionForTesting()
{
    VersionState &state = versionState();
    QMutexLocker lock(&state.mutex);
    state.version = Version();
}

// The pointer is returned at once, but the device is listed only when the queued task runs. Call
// flush() before looking it up or unplugging it by serial.
RVK_Device *RVK_Ranvik::plugDevice(const RVK_SimulatedDeviceSpec &spec)
{
    auto owned = std::make_unique<RVK_Device>(this, spec);
    RVK_Device *device = owned.get();
    // The closure must be copyable, so the unique_ptr travels inside a shared_ptr, which also
    // frees the device if the task is never run.
    auto holder = std::make_shared<std::unique_ptr<RVK_Device>>(std::move(owned));
    post([this, holder, device] {
        {
            QMutexLocker lock(&m_mutex);
            m_allDevices.push_back(std::move(*holder));
            m_devices.push_back(device);
        }
        m_hotPlugListeners.deliver([device](RVK_Bus::CallBackHotPlug *l) { l->onDeviceArrival(device); });
    });
    return device;
}

bool RVK_Ranvik::unplugDevice(quint32 serial)
{
    RVK_Device *device = findDevice(serial);
    if (!device)
        return false;
    post([this, device] {
        {
            QMutexLocker lock(&m_mutex);
            auto it = std::find(m_devices.begin(), m_devices.end(), device);
            // Two calls in a row can both find the device before either task runs; the second task
            // stops here, so onDeviceLeft is sent once.
            if (it == m_devices.end())
                return;
            m_devices.erase(it);
        }
        // Closed and marked before the listeners are told, so they meet the device in its final
        // state.
        device->close(0, 0);
        device->setDeviceState(RVK_Device::Removed);
        m_hotPlugListeners.deliver([device](RVK_Bus::CallBackHotPlug *l) { l->onDeviceLeft(device); });
    });
    return true;
}

// Searches listed devices only, so unplugged ones are not found; with duplicate serials the first
// in list order wins.
RVK_Device *RVK_Ranvik::findDevice(quint32 serial) const
{
    QMutexLocker lock(&m_mutex);
    for (RVK_Device *device : m_devices) {
        if (device->getSerialNumber() == serial)
            return device;
    }
    return nullptr;
}

// A null device, one without a DMX interface and a bad port index are ignored. The frame is handed
// to the port on the calling thread, and the wake must follow it, or the round could run before
// the frame is there.
void RVK_Ranvik::injectDmxIn(RVK_Device *device, int portIndex, const QByteArray &values)
{
    RVK_DmxInterface *dmx = device ? device->getDmxInterface() : nullptr;
    RVK_DmxPort *port = dmx ? dmx->getPort(portIndex) : nullptr;
    if (!port)
        return;
    port->receive(reinterpret_cast<const unsigned char *>(values.constData()), values.size());
    wakeForDmx();
}

void RVK_Ranvik::notifyStateChange(RVK_Device *device, int state)
{
    post([device, state] { device->deliverStateChange(state); });
}

bool RVK_Ranvik::loadSimulationFile(const QString &path, QString *error)
{
    // An object without entries counts as a failure too, but leaves the error text untouched.
    const QJsonObject object = simulationFile(path, error);
    if (object.isEmpty())
        return false;
    const QJsonObject programs = object.value(QStringLiteral("programs")).toObject();
    // JSON keys are text, so the id is parsed from it; a key that is not a number becomes id 0.
    for (auto it = programs.begin(); it != programs.end(); ++it)
        m_interCom->setInstanceName(it.key().toUInt(), RVK_WString(it.value().toString().toStdWString()));
    const QJsonArray devices = object.value(QStringLiteral("devices")).toArray();
    // Devices are only queued here: a true result does not mean they are listed yet.
    for (const QJsonValue &value : devices)
        plugDevice(RVK_SimulatedDeviceSpec::fromJson(value.toObject()));
    return true;
}

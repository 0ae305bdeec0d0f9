#pragma once

#include "CPortManager.h"
#include "HardwareOutputPrompts.h"

#include "RVK_ArtNet.h"
#include "RVK_Bus.h"
#include "RVK_Device.h"
#include "RVK_DmxInterface.h"
#include "RVK_Ranvik.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(RVK_Device *)

class CDevice;
class CDeviceList;
class CDmxBufferSet;
class QHostAddress;
class QSettings;
class RVK_IoPortInterface;
class RVK_StandAloneInterface;

// The controller's one contact with the hardware library: it registers the
// program, follows enumeration and hot plug, asks about new devices, matches
// devices with the project's configurations, opens and closes them and maps
// their ports to project universes.
//
// Everything runs on the GUI thread except the listener calls, which come on
// the library's threads and only emit signals. The device lock is not
// recursive: it is never held across findProjectDevice or a signal.
class HardwareOutputManager : public CPortManager,
                              public RVK_DmxInEvent::DmxInEventCallBack,
                              public RVK_Ranvik::CallBackEnumerate,
                              public RVK_Device::DeviceStateChangeListener,
                              public RVK_Bus::CallBackHotPlug,
                              public RVK_ArtNetInterface::ConfigurationChangedListener
{
    Q_OBJECT

public:
    // What the new-device question may do without asking.
    struct OpenChoice
    {
        bool mustAsk = true;
        bool open = true;
    };

    static HardwareOutputManager *instance();
    // Null until instance() first made it; never creates one.
    static HardwareOutputManager *existingInstance();
    ~HardwareOutputManager() override;

    // The project's device configurations; null while there is no project.
    // The project keeps ownership.
    void setDeviceList(CDeviceList *list) { m_deviceList = list; }
    CDeviceList *deviceList() const { return m_deviceList; }

    // The dialogs the program shows; with none installed a new device is
    // left closed and a password-protected one is not opened.
    static void setNewDevicePrompt(std::shared_ptr<CNewDevicePrompt> prompt);
    static void setPasswordPrompt(std::shared_ptr<CDevicePasswordPrompt> prompt);
    static std::shared_ptr<CNewDevicePrompt> newDevicePrompt();
    static std::shared_ptr<CDevicePasswordPrompt> passwordPrompt();

    // Life cycle, enumeration and hot plug.
    void startEnumeration();
    int softwareCode() const { return m_softwareCode; }
    bool isEnumerating() const { return m_enumerating.load(); }
    void promptNewDevice(RVK_Device *device);
    void restoreArtNetProjectDevices();
    void listenToInputPort(RVK_DmxPort *port);

    // Opening, closing, credentials.
    void refreshKnownDevices();
    // A device that wants a password is asked for it with the engine lock
    // free; the caller must not hold it.
    bool openDevice(RVK_Device *device);
    void closeDevice(RVK_Device *device);
    void applyProjectDevices();
    void closeVirtualDevices();
    void removeVirtualDevice(RVK_Device *device);
    void releaseAllDevices();
    void reacquireAllDevices();
    QMap<QString, QString> loadCredentials() const;
    void storeCredential(const QString &serialText, const QString &password);
    void applyCredential(RVK_Device *device, const QString &password);
    OpenChoice openChoiceFor(int serial) const;
    void setOpenChoice(int serial, bool open);
    static QByteArray transformCredential(const QByteArray &bytes);
    // The setting that holds the credential cipher's key, and its default.
    static QString credentialKeySetting();
    static QString defaultCredentialKey();

    // Matching hardware devices and project configurations.
    CDevice *findProjectDevice(RVK_Device *device);
    RVK_Device *getDevice(CDevice *cdevice) const;
    RVK_Device *findDeviceByAddress(const QString &address) const;
    RVK_Device *findDeviceBySerial(int serial) const;
    RVK_Device *deviceAt(int index) const { return m_openDevices.value(index, nullptr); }
    int openDeviceCount() const { return m_openDevices.size(); }
    CDevice *createProjectDevice(RVK_Device *device) const;
    void addMissingProjectDevices();
    void addProjectDeviceFor(RVK_Device *device);
    void removeProjectDevice(CDevice *cdevice);
    void forgetVirtualDevices();
    void forgetVirtualDevice(RVK_Device *device);

    // Device facts shared by the operations above.
    static bool isVirtualArtNetDevice(const RVK_Device *device);
    static bool isNetworkDevice(const RVK_Device *device);
    static QString deviceSerialText(const RVK_Device *device);
    // The text after the last ':' of the identity; the whole text without one.
    static QString identitySerialText(const RVK_Device *device);
    static QString addressText(const RVK_Device *device);

    // The port tables the engine tick reads.
    void addOutputPort(RVK_DmxPort *port);
    void setOutputPortUniverse(RVK_DmxPort *port, int universe);
    void setInputPort(RVK_DmxPort *port);
    void removeOutputPort(RVK_DmxPort *port);
    void removeInputPort(RVK_DmxPort *port);
    // -1 when the port is not an output port.
    int outputPortUniverse(RVK_DmxPort *port) const;
    const QVector<QPair<RVK_DmxPort *, int>> &outputPortUniverses() const { return m_outputPortUniverses; }
    const QList<RVK_DmxPort *> &inputPorts() const { return m_inputPorts; }

    const QList<RVK_Device *> &knownDevices() const { return m_knownDevices; }
    const QList<RVK_Device *> &openDevices() const { return m_openDevices; }

    // DMX output, DMX input and port values (engine tick; DMX input on the
    // library's thread). The tick sends the universes of the set it is
    // given, buffer k for project universe k.
    void setUniverseBuffers(const CDmxBufferSet *universes);
    void sendDmx();
    QList<RVK_DmxPort *> outputPortsForUniverse(int universe);
    // The comparison behind onDmxIn: changed channels since the port's last
    // delivery, announced by dmxInChanged.
    void compareDmxIn(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer);
    // Drops the port's last delivery; removeInputPort calls it.
    void forgetLastInput(RVK_DmxPort *port);
    int pollPorts() override;
    int pollPortMasks() override;
    int pollPortStates() override;

    // Device interfaces and virtual Art-Net devices.
    static RVK_EthernetInterface *ethernetInterface(RVK_Device *device, bool force);
    static RVK_ArtNetInterface *artNetInterface(RVK_Device *device, bool force);
    static RVK_DmxInterface *dmxIoInterface(RVK_Device *device);
    static RVK_IoPortInterface *ioPortInterface(RVK_Device *device);
    static RVK_VirtualArtNetInterface *virtualArtNetInterface(RVK_Device *device);
    static RVK_StandAloneInterface *nsaInterface(RVK_Device *device);
    // The port whose universe a stand-alone show's port plays: for an open
    // device of model kPairedOutputModel the port itself when it can output,
    // else its partner (port mod 2), and true; for any other device -1 and
    // false.
    static constexpr quint32 kPairedOutputModel = 61;
    static bool portAlias(RVK_Device *device, int port, int &alias);
    static int dmxPortCount(RVK_Device *device);
    static RVK_DmxPort *dmxPortAt(RVK_Device *device, unsigned i);
    RVK_Device *createVirtualArtNetDevice(const QHostAddress &ip, const QHostAddress &broadcast, const QString &name);
    RVK_Device *replaceArtNetNode(RVK_Device *node);
    // The whole of recreating a project's Art-Net node: the device already
    // listed for its address, or a new virtual one with the project's ports.
    RVK_Device *recreateVirtualArtNetNode(CDevice *cdevice);
    RVK_DmxPort *addArtNetPort(RVK_Device *device, int universe);
    void removeArtNetPort(RVK_Device *device, unsigned position);
    static bool isBroadcastSending(RVK_Device *device);
    static bool isDeviceOpen(RVK_Device *device) { return device && device->isOpen(); }
    // Whether the open device has a DMX port at that number that can output.
    static bool isOutputPort(RVK_Device *device, int port);
    // The port whose universe an output-less port of a model 61 shows; -1
    // for every other device and while it is closed.
    static int mirroredPort(RVK_Device *device, int port);
    // The Art-Net node's manufacturer text; empty for other devices.
    static QString manufacturerName(RVK_Device *device);
    // The listed device with the IP address and mask of the "ip/mask" key.
    RVK_Device *findNetworkDevice(const QString &key) const { return findDeviceByAddress(key); }
    static QString deviceMakerName(RVK_Device *device);
    QString portLabel(int serial, unsigned port) const;
    static bool canPortOutput(RVK_Device *device, unsigned port);
    static bool effectivePortIndex(RVK_Device *device, int port, int &out);
    // The address Art-Net is sent from, from the key "ArtNet/LocalAddress"
    // (empty: any). Discovery by ArtPoll stays off whatever the settings say.
    static void applyArtNetSettings(const QSettings &settings);

    // Library listeners (library threads).
    void onEnumerateFinished() override;
    bool onDeviceArrival(RVK_Device *device) override;
    bool onDeviceLeft(RVK_Device *device) override;
    void onDeviceStateChanged(RVK_Device *, int) override {}
    void onConfigurationChanged(RVK_Device *) override {}
    void onDmxIn(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer) override;

signals:
    void deviceArrival(RVK_Device *device);
    void deviceLeft(RVK_Device *device);
    void endEnumeration();
    void showMessage(const QString &title, const QString &text);
    void updateDevices();
    void dmxInChanged(QString name, uint nDeviceSerial, int iUniverseIndex, QList<QPair<int, uchar>> data);

public slots:
    void onEndEnumeration();
    void onSlotDeviceArrival(RVK_Device *device);
    void onSlotDeviceLeft(RVK_Device *device);

private:
    HardwareOutputManager();
    void connectInternal(bool queuedArrival);
    void disconnectInternal();
    void answerNewDevice(RVK_Device *device, int serial, CDevice *cdevice, int role, bool doNotShowAgain);
    bool libraryLists(RVK_Device *device) const;
    bool projectHolds(CDevice *cdevice) const;
    void takePortsOff(RVK_Device *device);
    // One attempt under the engine lock, with the stored credential or the
    // given password; error is the library's.
    bool attemptOpen(RVK_Device *device, const QString *password, int &error);
    bool openWithoutAsking(RVK_Device *device, int &error);
    bool askCredentialAndOpen(RVK_Device *device);
    // Devices refusing their stored credential are left for the caller to
    // ask about once the lock is free.
    void applyProjectDevicesLocked(QList<RVK_Device *> &askCredential);

    int m_softwareCode = 27;
    std::atomic<bool> m_enumerating {true};
    QFuture<void> m_enumerationTask;
    QList<RVK_Device *> m_knownDevices;
    QList<RVK_Device *> m_openDevices;
    QVector<QPair<RVK_DmxPort *, int>> m_outputPortUniverses;
    QList<RVK_DmxPort *> m_inputPorts;
    CDeviceList *m_deviceList = nullptr;
    mutable QMutex m_deviceLock;

    void collectOutputPorts(int universe);
    const CDmxBufferSet *m_universes = nullptr;
    std::vector<int> m_sendBudgets;
    std::vector<RVK_DmxPort *> m_universePorts;
    // Indices into m_outputPortUniverses in the order the tick sends them.
    std::vector<int> m_sendOrder;
    void reportFailedSend();
    // Held only while the table is read or written: never across a library
    // call or a signal.
    QMutex m_inputLock;
    QHash<RVK_DmxPort *, QByteArray> m_lastInputBuffers;
};

#pragma once

#include "RVK_Bus.h"
#include "RVK_DmxInterface.h"
#include "RVK_HostAddress.h"
#include "RVK_Interface.h"
#include "RVK_Listener.h"
#include "RVK_WString.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RVK_ArtNetBus;
class RVK_ArtNetNode;
struct RVK_ArtNetBatch;
class RVK_Device;
class RVK_Ranvik;

// The two Art-Net packets the library speaks, as they travel on the wire.
namespace RVK_ArtNetProtocol {

constexpr quint16 Port = 6454;
constexpr quint16 OpPoll = 0x2000;
constexpr quint16 OpPollReply = 0x2100;
constexpr quint16 OpDmx = 0x5000;
constexpr quint16 ProtocolVersion = 14;
constexpr int DmxHeaderSize = 18;
constexpr int DmxPacketSize = DmxHeaderSize + 512;
constexpr int PollPacketSize = 14;
// The fields up to the short and long names; later fields are not read.
constexpr int PollReplyMinimumSize = 108;

// Writes a whole ArtDmx packet of 512 channels into out (DmxPacketSize
// bytes); the address keeps its 15 low bits.
void writeDmx(unsigned char *out, quint8 sequence, quint8 physical, quint16 portAddress,
              const unsigned char *channels);

struct DmxView
{
    quint16 protocolVersion = 0;
    quint8 sequence = 0;
    quint8 physical = 0;
    quint16 portAddress = 0;
    const unsigned char *channels = nullptr;
    int length = 0;
};

// False unless the datagram is an ArtDmx packet of protocol version 14 with
// 2 to 512 channels, all of which arrived.
bool readDmx(const unsigned char *datagram, int size, DmxView *view);

void writePoll(unsigned char *out);

struct PollReplyView
{
    quint32 ip = 0;
    QString shortName;
    QString longName;
};

bool readPollReply(const unsigned char *datagram, int size, PollReplyView *view);

} // namespace RVK_ArtNetProtocol

// Network addresses of a device (interface 1).
class RVK_EthernetInterface : public RVK_Interface
{
public:
    // Told of every new configuration, on the caller's thread.
    using Configured = std::function<void(quint32 ip, quint32 mask)>;

    RVK_EthernetInterface(RVK_Device *device, const RVK_HostAddress &ip, const RVK_HostAddress &broadcast,
                          Configured configured = Configured())
        : RVK_Interface(device, Ethernet), m_ip(ip.toIPv4()), m_broadcast(broadcast.toIPv4()),
          m_configured(std::move(configured))
    {
    }

    RVK_HostAddress getIpAddress() const { return RVK_HostAddress(m_ip.load()); }
    // The second address of the device's identity, which the program's
    // settings call the subnet mask.
    RVK_HostAddress getBroadcastAddress() const { return RVK_HostAddress(m_broadcast.load()); }
    RVK_HostAddress getSubnetMask() const { return getBroadcastAddress(); }

    // Readdresses the device. The DHCP, store and reboot flags, the gateway
    // and the two address lists are those of real interfaces; the
    // library's own devices take only the address and the mask.
    bool setConfiguration(bool dhcp, bool store, bool reboot, const RVK_HostAddress &ip, const RVK_HostAddress &mask,
                          const RVK_HostAddress &gateway, const std::vector<RVK_HostAddress> &dns,
                          const std::vector<RVK_HostAddress> &routes);

private:
    std::atomic<quint32> m_ip;
    std::atomic<quint32> m_broadcast;
    Configured m_configured;
};

// Art-Net settings of a node (interface 2). Nodes found on the network and
// virtual nodes share it; interface 18 of a virtual node is the same node.
class RVK_ArtNetInterface : public RVK_Interface
{
public:
    class ConfigurationChangedListener : public RVK_Listener
    {
    public:
        virtual void onConfigurationChanged(RVK_Device *device) = 0;
    };

    RVK_ArtNetInterface(RVK_Device *device, std::shared_ptr<RVK_ArtNetNode> node, int id = ArtNet);

    int getVersion() const;
    bool getBrodcastSending() const;
    void setBrodcastSending(bool broadcast);
    RVK_WString getManufacturer() const;
    // The maker's code; 255 for the virtual nodes the program makes.
    quint16 getOemCode() const;
    // The UDP port the node is reached on.
    quint16 getUdpPort() const;
    RVK_WString getNodeName() const;
    // Also the device's name from then on.
    void setNodeName(const RVK_WString &name);
    // The high byte of the node's port addresses.
    quint8 getNet() const;
    int getPortCount() const;
    // -1 outside the port range.
    int getPortAddress(int index) const;
    quint8 getPortNet(int index) const;
    bool setPortAddress(int index, int portAddress);

    void addConfigurationChangedListener(ConfigurationChangedListener *listener);
    void removeConfigurationChangedListener(ConfigurationChangedListener *listener);

protected:
    std::shared_ptr<RVK_ArtNetNode> m_node;
};

// A node the program addresses itself (interface 18).
class RVK_VirtualArtNetInterface : public RVK_ArtNetInterface
{
public:
    RVK_VirtualArtNetInterface(RVK_Device *device, std::shared_ptr<RVK_ArtNetNode> node);

    void setVersion(int version);
    // Adds a DMX port sending to the 15-bit port address and answers its
    // index among the device's DMX ports. The four leading values are port
    // options of network nodes; virtual ports are always (0, 0, 0, 1).
    int addPort(int group, int physical, int flags, int enabled, int portAddress);
    // Removes the last port with that address; false when there is none.
    bool removePort(int portAddress);
};

// The Art-Net side of the library (bus kind 3): virtual nodes that really
// send ArtDmx from a non-blocking socket and hear it on UDP 6454, and,
// when enabled, nodes found by ArtPoll.
class RVK_ArtNetBus : public RVK_Bus
{
public:
    explicit RVK_ArtNetBus(RVK_Ranvik *library);
    ~RVK_ArtNetBus() override;

    // The virtual node for (ip, broadcast): made and listed on the first
    // call, the same device on every later one. Its serial number is the IP
    // address as a number; it goes right after a found node of that IP.
    RVK_Device *addManualDevice(const RVK_HostAddress &ip, const RVK_HostAddress &broadcast) override;

    // Every socket binds this address (0 = any). Changing it reopens them.
    void setLocalAddress(const RVK_HostAddress &address);
    RVK_HostAddress getLocalAddress() const;
    // ArtPoll discovery: off until enabled; polls go to the given address.
    void setDiscoveryEnabled(bool enabled, const RVK_HostAddress &pollAddress = RVK_HostAddress(0xffffffffu));
    bool isDiscoveryEnabled() const;
    // Sends one ArtPoll when discovery is on; replies from nodes not yet
    // known arrive as hot-plugged devices of bus kind 3.
    bool poll();

    // A node as ArtPoll discovery would find it, announced through hot
    // plug: for the simulated back end and tests.
    RVK_Device *addFoundNode(const RVK_HostAddress &ip, const RVK_HostAddress &broadcast, const QString &name,
                             const QString &manufacturer, quint16 oemCode);

    // True while the UDP 6454 socket is open.
    bool isListening() const;
    // ArtDmx packets taken for an input port, and datagrams dropped.
    quint64 acceptedFrames() const { return m_accepted.load(); }
    quint64 droppedFrames() const { return m_dropped.load(); }

    // A tick's frames in one system call: between beginBatch and endBatch
    // the DMX frames sent on the calling thread are queued, and endBatch
    // sends them together, each once and in the order sent. Datagrams of
    // other threads go at once meanwhile.
    void beginBatch();
    // The ports whose queued frame the system refused, in the order sent
    // (valid until the next batch); their frames are not counted as sent.
    const std::vector<RVK_DmxPort *> &endBatch();

    // Node side.
    bool sendDatagram(const unsigned char *data, int size, quint32 ip);
    // A whole ArtDmx packet (DmxPacketSize bytes) of the port: queued while
    // this thread has a batch open, else sent at once. unicast: ip is the
    // node's own address, not a broadcast one.
    bool sendDmxFrame(const unsigned char *packet, quint32 ip, bool unicast, RVK_DmxPort *port);
    void inputsChanged();

private:
    RVK_Device *makeDeviceLocked(quint32 ip, quint32 broadcast, bool isVirtual, const QString &name,
                                 RVK_Device *after);
    void updateListening();
    void stopReceiver();
    void stopReceiverLocked();
    void receiveLoop(int fd, int wakeFd);
    void handleDatagram(const unsigned char *data, int size, quint32 sender);
    bool wantsListeningLocked() const;
    bool openSendSocketLocked();
    void closeSendSocketsLocked();

    RVK_Ranvik *m_library;
    mutable std::mutex m_mutex;
    RVK_HostAddress m_localAddress;
    bool m_discovery = false;
    RVK_HostAddress m_pollAddress;
    std::vector<std::shared_ptr<RVK_ArtNetNode>> m_nodes;
    int m_sendFd = -1;
    // Under m_mutex, as the socket.
    std::unique_ptr<RVK_ArtNetBatch> m_batch;
    // The receiving side changes under its own lock, which the receiving
    // thread never takes.
    mutable std::mutex m_listenMutex;
    int m_receiveFd = -1;
    int m_wakeFd = -1;
    quint32 m_boundAddress = 0;
    std::thread m_receiver;
    std::atomic<quint64> m_accepted {0};
    std::atomic<quint64> m_dropped {0};
};

/*
 * Encodes and decodes Art-Net datagrams and moves DMX frames between device ports and UDP sockets.
 * An outgoing frame is built in the node's send, then the bus either sends it at once or, on the
 * thread that called beginBatch, queues it until endBatch. Incoming datagrams are read on a
 * separate thread, which feeds input ports or adds discovered nodes and runs only while discovery
 * or an input port needs it. Locks nest in one order: m_listenMutex, then the bus's m_mutex, then
 * a node's mutex. A node therefore lets go of its own mutex before it calls the bus.
 */
#include "RVK_ArtNet.h"

#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"

#include <QtDebug>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace RVK_ArtNetProtocol {

namespace {

const unsigned char kId[8] = {'A', 'r', 't', '-', 'N', 'e', 't', 0};

// Ten bytes are the least that hold the eight-byte id, its closing zero included, and the op code
// that opCode reads right after this check.
bool hasId(const unsigned char *datagram, int size)
{
    return size >= 10 && std::memcmp(datagram, kId, sizeof kId) == 0;
}

// The op code travels low byte first, unlike the version and length fields: bytes 0x00, 0x50 at
// offsets 8 and 9 give 0x5000.
quint16 opCode(const unsigned char *datagram)
{
    return quint16(datagram[8] | (datagram[9] << 8));
}

// Fills the first 12 bytes; the version goes high byte first although the op code before it goes
// low byte first.
void writeHeader(unsigned char *out, quint16 op)
{
    std::memcpy(out, kId, sizeof kId);
    out[8] = quint8(op & 0xff);
    out[9] = quint8(op >> 8);
    out[10] = quint8(ProtocolVersion >> 8);
    out[11] = quint8(ProtocolVersion & 0xff);
}

// Text in a fixed-width field may fill it without a closing zero, so the scan stops at size as
// well as at the first zero.
QString fixedText(const unsigned char *field, int size)
{
    int n = 0;
    while (n < size && field[n] != 0)
        ++n;
    return QString::fromLatin1(reinterpret_cast<const char *>(field), n);
}

} // namespace

// Writes a frame that always carries 512 channels. The channels may already lie in their place in
// out, as they do when a node sends; then they are not moved.
void writeDmx(unsigned char *out, quint8 sequence, quint8 physical, quint16 portAddress,
              const unsigned char *channels)
{
    writeHeader(out, OpDmx);
    out[12] = sequence;
    out[13] = physical;
    // The 15-bit port address is split low byte first: 0x0123 becomes 0x23 here and 0x01 in the
    // next byte, whose top bit stays clear.
    out[14] = quint8(portAddress & 0xff);
    out[15] = quint8((portAddress >> 8) & 0x7f);
    // The length goes high byte first: 512 is written as 2, 0.
    out[16] = quint8(512 >> 8);
    out[17] = quint8(512 & 0xff);
    if (channels != out + DmxHeaderSize)
        std::memmove(out + DmxHeaderSize, channels, 512);
}

// Fills the view only when the whole header and the announced channels are there; on false the
// view is untouched. The channels are not copied: the view points into the datagram and is good
// only as long as that buffer keeps its contents.
bool readDmx(const unsigned char *datagram, int size, DmxView *view)
{
    if (!hasId(datagram, size) || opCode(datagram) != OpDmx || size < DmxHeaderSize)
        return false;
    const quint16 version = quint16((datagram[10] << 8) | datagram[11]);
    const int length = (datagram[16] << 8) | datagram[17];
    // The announced length is checked against the bytes received, so a datagram claiming 512
    // channels but cut short is refused rather than read past its end. Bytes beyond the announced
    // length are ignored.
    if (version != ProtocolVersion || length < 2 || length > 512 || size < DmxHeaderSize + length)
        return false;
    view->protocolVersion = version;
    view->sequence = datagram[12];
    view->physical = datagram[13];
    view->portAddress = quint16(((datagram[15] & 0x7f) << 8) | datagram[14]);
    view->channels = datagram + DmxHeaderSize;
    view->length = length;
    return true;
}

void writePoll(unsigned char *out)
{
    writeHeader(out, OpPoll);
    out[12] = 0; // no replies on change, no diagnostics
    out[13] = 0;
}

// A poll reply carries no protocol version; its address stands at offset 10, where the other
// packets have one, so no version is checked here.
bool readPollReply(const unsigned char *datagram, int size, PollReplyView *view)
{
    if (!hasId(datagram, size) || opCode(datagram) != OpPollReply || size < PollReplyMinimumSize)
        return false;
    // The address bytes come in reading order: 10, 0, 0, 5 gives 0x0A000005, the host-order form
    // used for addresses throughout this code.
    view->ip = (quint32(datagram[10]) << 24) | (quint32(datagram[11]) << 16) | (quint32(datagram[12]) << 8)
        | quint32(datagram[13]);
    // The two name fields adjoin: 18 bytes from offset 26 end at 44, where the 64 bytes of the
    // long name begin.
    view->shortName = fixedText(datagram + 26, 18);
    view->longName = fixedText(datagram + 44, 64);
    return true;
}

} // namespace RVK_ArtNetProtocol

using namespace RVK_ArtNetProtocol;

// One Art-Net node, virtual or found on the network. Interfaces 2 and 18 of
// its device and the bus share it; its ports' frames leave through it.
class RVK_ArtNetNode : public RVK_DmxTransport
{
public:
    // An entry's place in the list is the index the interfaces take and also the physical number
    // sent in its frames, so removing a port renumbers those after it.
    struct Port
    {
        RVK_DmxPort *port;
        // Kept to 15 bits by addPort and setPortAddress, so it compares directly with the address
        // readDmx delivers.
        quint16 address;
        // The number of the last frame sent; 0 until the first one.
        quint8 sequence;
    };

    RVK_ArtNetNode(RVK_ArtNetBus *bus, RVK_Ranvik *library, quint32 ip, quint32 broadcast, bool isVirtual)
        : ip(ip), broadcast(broadcast), isVirtual(isVirtual), m_bus(bus), m_library(library)
    {
    }

    // Builds the port's frame under the node's mutex and passes it to the bus after releasing it.
    // False means the port or the bus is gone, or the frame could not be sent; inside a batch,
    // true only means the frame was queued.
    bool send(RVK_DmxPort *port) override
    {
        unsigned char packet[DmxPacketSize];
        quint32 target = 0;
        bool unicast = true;
        RVK_ArtNetBus *bus = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bus = m_bus;
            size_t i = 0;
            while (i < ports.size() && ports[i].port != port)
                ++i;
            if (!bus || i == ports.size()) {
                RVK_Ranvik::setLastError(RVK_Ranvik::DeviceNotAvailable, QStringLiteral("Art-Net port removed"));
                return false;
            }
            Port &entry = ports[i];
            // Runs 1 to 255 and then starts again at 1. Zero is left out because in Art-Net it
            // tells the receiver that sequence numbers are not in use.
            entry.sequence = entry.sequence >= 255 ? 1 : quint8(entry.sequence + 1);
            // The channels are copied straight to their final place in the packet, which spares
            // writeDmx a second copy.
            port->getOutputBuffer()->copyTo(packet + DmxHeaderSize, 512);
            writeDmx(packet, entry.sequence, quint8(i), entry.address, packet + DmxHeaderSize);
            unicast = !broadcastSending;
            target = unicast ? ip : broadcast;
        }
        // Called without the node's mutex: the bus takes its own mutex here, and elsewhere it
        // locks nodes while holding that one, so keeping ours could deadlock.
        return bus->sendDmxFrame(packet, target, unicast, port);
    }

    // A port switched to or from input can start or end the need for the receiving thread.
    void modeChanged(RVK_DmxPort *, int) override { inputsChanged(); }

    void inputsChanged()
    {
        RVK_ArtNetBus *bus = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bus = m_bus;
        }
        if (bus)
            bus->inputsChanged();
    }

    void configurationChanged()
    {
        // The listeners hear it on the library's thread, as every other
        // notification; the node outlives the library thread's tasks.
        RVK_Device *node = device;
        RVK_ListenerSet<RVK_ArtNetInterface::ConfigurationChangedListener> *set = &listeners;
        m_library->post([node, set] {
            set->deliver([node](RVK_ArtNetInterface::ConfigurationChangedListener *l) {
                l->onConfigurationChanged(node);
            });
        });
    }

    // Called by the bus as it is destroyed. The interfaces may still share the node afterwards;
    // its sends then fail and its input changes do nothing.
    void detach()
    {
        std::lock_guard<std::mutex> lock(mutex);
        m_bus = nullptr;
    }

    // Changed only by a new Ethernet configuration.
    std::atomic<quint32> ip;
    // Atomic, like ip, because the Ethernet interface's callback stores both without taking the
    // node's mutex.
    std::atomic<quint32> broadcast;
    // Only virtual nodes take DMX input from the network, and only nodes that are not virtual
    // count as known to discovery.
    const bool isVirtual;
    RVK_Device *device = nullptr;

    // Guards the settings and the port list below, and m_bus. The bus locks it while holding its
    // own mutex, so no call into the bus may be made under it.
    mutable std::mutex mutex;
    int version = 4;
    bool broadcastSending = false;
    RVK_WString nodeName;
    RVK_WString manufacturer = RVK_WString("Art-Net");
    quint16 oemCode = 0;
    quint8 net = 0;
    std::vector<Port> ports;
    RVK_ListenerSet<RVK_ArtNetInterface::ConfigurationChangedListener> listeners;

private:
    // Null once the bus has detached the node; read under the mutex.
    RVK_ArtNetBus *m_bus;
    RVK_Ranvik *m_library;
};

RVK_ArtNetInterface::RVK_ArtNetInterface(RVK_Device *device, std::shared_ptr<RVK_ArtNetNode> node, int id)
    : RVK_Interface(device, id), m_node(std::move(node))
{
}

int RVK_ArtNetInterface::getVersion() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return m_node->version;
}

bool RVK_ArtNetInterface::getBrodcastSending() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return m_node->broadcastSending;
}

// Setting the value it already has notifies nobody. The listeners are told after the mutex is
// released, as in the other setters.
void RVK_ArtNetInterface::setBrodcastSending(bool broadcast)
{
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        if (m_node->broadcastSending == broadcast)
            return;
        m_node->broadcastSending = broadcast;
    }
    m_node->configurationChanged();
}

RVK_WString RVK_ArtNetInterface::getManufacturer() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return m_node->manufacturer;
}

quint16 RVK_ArtNetInterface::getOemCode() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    // A virtual node reports 255 whatever its stored code; the stored one comes from addFoundNode.
    return m_node->isVirtual ? quint16(255) : m_node->oemCode;
}

quint16 RVK_ArtNetInterface::getUdpPort() const
{
    return Port;
}

RVK_WString RVK_ArtNetInterface::getNodeName() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return m_node->nodeName;
}

// The name is kept in the node and also given to the device. Unlike the version and the broadcast
// setting, an unchanged name is still announced.
void RVK_ArtNetInterface::setNodeName(const RVK_WString &name)
{
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        m_node->nodeName = name;
    }
    getDevice()->setName(name);
    m_node->configurationChanged();
}

quint8 RVK_ArtNetInterface::getNet() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return m_node->net;
}

int RVK_ArtNetInterface::getPortCount() const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return int(m_node->ports.size());
}

// Gives -1 for an index out of range, which no 15-bit address can equal.
int RVK_ArtNetInterface::getPortAddress(int index) const
{
    std::lock_guard<std::mutex> lock(m_node->mutex);
    return index >= 0 && index < int(m_node->ports.size()) ? m_node->ports[size_t(index)].address : -1;
}

// The net is the upper seven bits of the port address: 0x0123 gives 1. For an index out of range
// the node's own net is returned.
quint8 RVK_ArtNetInterface::getPortNet(int index) const
{
    const int address = getPortAddress(index);
    return address < 0 ? getNet() : quint8(address >> 8);
}

// Bits above the fifteenth are cut off rather than refused, so 0x8123 is stored as 0x0123. Only a
// bad index returns false.
bool RVK_ArtNetInterface::setPortAddress(int index, int portAddress)
{
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        if (index < 0 || index >= int(m_node->ports.size()))
            return false;
        m_node->ports[size_t(index)].address = quint16(portAddress & 0x7fff);
    }
    m_node->inputsChanged();
    m_node->configurationChanged();
    return true;
}

void RVK_ArtNetInterface::addConfigurationChangedListener(ConfigurationChangedListener *listener)
{
    m_node->listeners.add(listener);
}

void RVK_ArtNetInterface::removeConfigurationChangedListener(ConfigurationChangedListener *listener)
{
    m_node->listeners.remove(listener);
}

// Sits on the same device as the plain Art-Net interface under another id and shares its node, so
// a change made through one shows in the other.
RVK_VirtualArtNetInterface::RVK_VirtualArtNetInterface(RVK_Device *device, std::shared_ptr<RVK_ArtNetNode> node)
    : RVK_ArtNetInterface(device, std::move(node), VirtualArtNet)
{
}

void RVK_VirtualArtNetInterface::setVersion(int version)
{
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        if (m_node->version == version)
            return;
        m_node->version = version;
    }
    m_node->configurationChanged();
}

// Only the port address is used of the arguments. Returns the index of the new port, or -1 when
// the device has no DMX interface.
int RVK_VirtualArtNetInterface::addPort(int, int, int, int, int portAddress)
{
    RVK_DmxInterface *dmx = getDevice()->getDmxInterface();
    if (!dmx)
        return -1;
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        // The node is given to the port as its transport, which is how the port's frames and mode
        // changes reach the node.
        RVK_DmxPort *port = dmx->addPort(true, true, m_node.get());
        m_node->ports.push_back({port, quint16(portAddress & 0x7fff), 0});
        // The device is made without DMX ports, so its list and the node's grow together and the
        // last DMX index is also the new entry's index in the node.
        index = dmx->getPortCount() - 1;
    }
    m_node->configurationChanged();
    return index;
}

// When several ports have the address, the one added last goes, because the search runs from the
// end.
bool RVK_VirtualArtNetInterface::removePort(int portAddress)
{
    RVK_DmxInterface *dmx = getDevice()->getDmxInterface();
    {
        std::lock_guard<std::mutex> lock(m_node->mutex);
        auto &ports = m_node->ports;
        auto it = ports.end();
        while (it != ports.begin()) {
            --it;
            if (it->address == quint16(portAddress & 0x7fff))
                break;
        }
        // The loop also ends on the first entry when nothing matched, so the address must be
        // compared again. The test for an empty list comes first, since the iterator then points
        // at nothing.
        if (ports.empty() || it->address != quint16(portAddress & 0x7fff))
            return false;
        // The entry is erased after this call because it holds the pointer the call needs.
        if (dmx)
            dmx->removePort(it->port);
        ports.erase(it);
    }
    m_node->inputsChanged();
    m_node->configurationChanged();
    return true;
}

namespace {

// Takes the address and port in host order and stores them in network order; whoever reads an
// address back from the result needs ntohl.
sockaddr_in socketAddress(quint32 ip, quint16 port)
{
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ip);
    return address;
}

// A non-blocking datagram socket bound to (ip, port); -1 on failure.
int openSocket(quint32 ip, quint16 port, bool reuse, QString *error)
{
    // Non-blocking, so that neither a sending tick nor the receiving thread can be held up by the
    // socket.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The receiver asks for reuse. The shared send socket does not: it binds to port 0 and must
    // first get a port of its own.
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = socketAddress(ip, port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        *error = QStringLiteral("bind %1:%2: %3")
                     .arg(RVK_HostAddress(ip).toString())
                     .arg(port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return -1;
    }
    return fd;
}

// What an ICMP answer to an earlier datagram leaves on a connected socket.
bool heardFromNetwork(int code)
{
    return code == ECONNREFUSED || code == EHOSTUNREACH || code == ENETUNREACH || code == EHOSTDOWN;
}

// A socket connected to the node at ip, leaving from the same address and
// port as the shared send socket, so that the node sees one sender as
// before; -1 when the system will not have it.
int openNodeSocket(quint32 local, quint16 sourcePort, quint32 ip)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    const sockaddr_in source = socketAddress(local, sourcePort);
    const sockaddr_in node = socketAddress(ip, Port);
    // Reuse has to be set before bind, or binding to the port the shared socket already holds
    // would fail. Connecting then fixes the node as the peer, so messages need no address.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(fd, reinterpret_cast<const sockaddr *>(&source), sizeof source) != 0
        || ::connect(fd, reinterpret_cast<const sockaddr *>(&node), sizeof node) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The frames of one batch, kept with their capacity from tick to tick so
// that a batch allocates nothing once it has reached its size.
struct RVK_ArtNetBatch
{
    struct Frame
    {
        unsigned char data[DmxPacketSize];
        // Kept for unicast frames too, since a frame meant for a link may have to fall back to the
        // shared socket.
        sockaddr_in to;
        RVK_DmxPort *port;
        bool unicast;
        // Into links; -1: the shared socket, with the address in the message.
        int link;
    };

    // A node's frames leave through a socket connected to it: an unconnected
    // socket looks the route up again for every datagram, a connected one
    // only checks the route it keeps.
    struct Link
    {
        quint32 ip;
        int fd;
        // The batch number of the last use; batches are counted, not time.
        quint64 lastUsed;
        // The first batch number at which a link without a socket may try to open one.
        quint64 retryAt;
    };

    // A second of batches: long enough that a node which refuses does not
    // cost a socket per tick, short enough that one back on line soon leaves
    // the slower shared way again.
    static constexpr quint64 RetryBatches = 25;
    // A node not sent to for this long (readdressed, removed) lets its
    // socket go.
    static constexpr quint64 IdleBatches = 250;
    // Beyond this many nodes the rest share the one socket, as all did
    // before, rather than take descriptors without end.
    static constexpr size_t MaxLinks = 64;

    // The thread that opened the batch. Only its frames are queued; those of other threads go out
    // at once.
    std::thread::id thread;
    bool open = false;
    // How many entries of frames belong to this batch; the vector itself keeps its largest size,
    // and entries past count are left from earlier batches.
    size_t count = 0;
    std::vector<Frame> frames;
    std::vector<mmsghdr> messages;
    std::vector<iovec> vectors;
    // One entry per failed frame, so a port can appear more than once.
    std::vector<RVK_DmxPort *> refused;
    // Of the shared send socket; 0 while it has none.
    quint16 sourcePort = 0;
    // Goes up for batches that hold at least one frame; empty ones do not bring a retry or an idle
    // link's end nearer.
    quint64 number = 0;
    std::vector<Link> links;

    // The link to send to ip through this batch, or -1 for the shared socket.
    int linkFor(quint32 ip, quint32 local)
    {
        // Without a known source port a node socket would leave from another port than the shared
        // one, and the node would see two senders.
        if (sourcePort == 0)
            return -1;
        for (size_t i = 0; i < links.size(); ++i) {
            Link &link = links[i];
            if (link.ip != ip)
                continue;
            // Noted even while the link has no socket, so that a paused link still in use is not
            // dropped as idle along with its waiting time.
            link.lastUsed = number;
            // A link paused in batch 100 has retryAt 125: batches 101 to 124 use the shared
            // socket, and 125 tries a new one.
            if (link.fd < 0 && number >= link.retryAt) {
                link.fd = openNodeSocket(local, sourcePort, ip);
                link.retryAt = number + RetryBatches;
            }
            return link.fd >= 0 ? int(i) : -1;
        }
        // Links without an open socket count towards the limit as well.
        if (links.size() >= MaxLinks)
            return -1;
        // The entry is kept even if the socket could not be opened; that is what delays the next
        // attempt by RetryBatches.
        links.push_back({ip, openNodeSocket(local, sourcePort, ip), number, number + RetryBatches});
        return links.back().fd >= 0 ? int(links.size() - 1) : -1;
    }

    // Closes the link's socket but keeps its entry, so the indices held by the other frames of the
    // batch stay right. The link must have an open socket.
    void pause(int index)
    {
        Link &link = links[size_t(index)];
        ::close(link.fd);
        link.fd = -1;
        link.retryAt = number + RetryBatches;
    }

    void dropIdleLinks()
    {
        // Going backwards makes it safe to fill a gap with the last link, which has already been
        // checked. This changes indices, so it must not run while frames still refer to links.
        for (size_t i = links.size(); i-- > 0;) {
            // A link last used in batch 100 survives batch 350 and is dropped in batch 351.
            if (links[i].lastUsed + IdleBatches >= number)
                continue;
            if (links[i].fd >= 0)
                ::close(links[i].fd);
            links[i] = links.back();
            links.pop_back();
        }
    }

    void closeLinks()
    {
        for (const Link &link : links) {
            if (link.fd >= 0)
                ::close(link.fd);
        }
        links.clear();
        // The port belonged to the shared socket, which is closed together with the links; no link
        // opens until a new shared socket has set it again.
        sourcePort = 0;
    }
};

RVK_ArtNetBus::RVK_ArtNetBus(RVK_Ranvik *library)
    : RVK_Bus(RVK_Device::ArtNetNodeBus), m_library(library), m_pollAddress(0xffffffffu),
      m_batch(std::make_unique<RVK_ArtNetBatch>())
{
}

// The nodes are detached first, as interfaces may still share them. The mutex is released before
// the receiver is stopped, because the receiving thread may be waiting for it and could then never
// be joined.
RVK_ArtNetBus::~RVK_ArtNetBus()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &node : m_nodes)
            node->detach();
        m_discovery = false;
        m_nodes.clear();
    }
    stopReceiver();
    std::lock_guard<std::mutex> lock(m_mutex);
    closeSendSocketsLocked();
}

// Returns the existing virtual device when both addresses match. A virtual device with the same
// address but another broadcast address does not count, and a node found on the network does not
// stand in for one either: it is only passed on as the device to come after.
RVK_Device *RVK_ArtNetBus::addManualDevice(const RVK_HostAddress &ip, const RVK_HostAddress &broadcast)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RVK_Device *found = nullptr;
    for (const auto &node : m_nodes) {
        if (node->ip != ip.toIPv4())
            continue;
        if (node->isVirtual && node->broadcast == broadcast.toIPv4())
            return node->device;
        if (!node->isVirtual)
            found = node->device;
    }
    return makeDeviceLocked(ip.toIPv4(), broadcast.toIPv4(), true, QString(), found);
}

// Expects m_mutex to be held. Builds the device and its node, connects them, keeps the node in
// m_nodes and hands the device over to the library.
RVK_Device *RVK_ArtNetBus::makeDeviceLocked(quint32 ip, quint32 broadcast, bool isVirtual, const QString &name,
                                            RVK_Device *after)
{
    RVK_SimulatedDeviceSpec spec;
    spec.serial = ip;
    spec.name = name.isEmpty() ? QStringLiteral("Art-Net %1").arg(RVK_HostAddress(ip).toString()) : name;
    spec.model = 0;
    spec.busKind = RVK_Device::ArtNetNodeBus;
    spec.dmxPorts = 0;
    auto device = std::make_unique<RVK_Device>(m_library, spec);
    auto node = std::make_shared<RVK_ArtNetNode>(this, m_library, ip, broadcast, isVirtual);
    node->device = device.get();
    node->nodeName = RVK_WString(spec.name.toStdWString());
    // Weak, so that the callback does not keep the node alive; a new configuration after the
    // node's end changes nothing here.
    std::weak_ptr<RVK_ArtNetNode> weakNode = node;
    device->addInterface(std::make_unique<RVK_EthernetInterface>(
        device.get(), RVK_HostAddress(ip), RVK_HostAddress(broadcast), [weakNode](quint32 newIp, quint32 newMask) {
            if (const std::shared_ptr<RVK_ArtNetNode> readdressed = weakNode.lock()) {
                readdressed->ip.store(newIp);
                readdressed->broadcast.store(newMask);
            }
        }));
    device->addInterface(std::make_unique<RVK_ArtNetInterface>(device.get(), node));
    if (isVirtual)
        device->addInterface(std::make_unique<RVK_VirtualArtNetInterface>(device.get(), node));
    // Appended last, which addFoundNode relies on to find the node it has just made.
    m_nodes.push_back(node);
    return m_library->addNetworkDevice(std::move(device), after, !isVirtual);
}

RVK_Device *RVK_ArtNetBus::addFoundNode(const RVK_HostAddress &ip, const RVK_HostAddress &broadcast,
                                         const QString &name, const QString &manufacturer, quint16 oemCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RVK_Device *device = makeDeviceLocked(ip.toIPv4(), broadcast.toIPv4(), false, name, nullptr);
    // m_mutex is still held, so the last node is the one made by the call above.
    const std::shared_ptr<RVK_ArtNetNode> &node = m_nodes.back();
    std::lock_guard<std::mutex> nodeLock(node->mutex);
    node->manufacturer = RVK_WString(manufacturer.toStdWString());
    node->oemCode = oemCode;
    return device;
}

// Only ip and mask are used, and the call always succeeds. The value given as mask is stored as
// the broadcast address and becomes the target of the node's broadcast frames.
bool RVK_EthernetInterface::setConfiguration(bool, bool, bool, const RVK_HostAddress &ip, const RVK_HostAddress &mask,
                                             const RVK_HostAddress &, const std::vector<RVK_HostAddress> &,
                                             const std::vector<RVK_HostAddress> &)
{
    m_ip.store(ip.toIPv4());
    m_broadcast.store(mask.toIPv4());
    if (m_configured)
        m_configured(ip.toIPv4(), mask.toIPv4());
    return true;
}

// A new address closes the send sockets; the next send opens them again, bound to it. The receiver
// is moved by updateListening, which must be called without m_mutex because it takes that mutex
// itself.
void RVK_ArtNetBus::setLocalAddress(const RVK_HostAddress &address)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_localAddress.toIPv4() == address.toIPv4())
            return;
        m_localAddress = address;
        closeSendSocketsLocked();
    }
    updateListening();
}

RVK_HostAddress RVK_ArtNetBus::getLocalAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_localAddress;
}

void RVK_ArtNetBus::setDiscoveryEnabled(bool enabled, const RVK_HostAddress &pollAddress)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_discovery = enabled;
        m_pollAddress = pollAddress;
    }
    updateListening();
}

bool RVK_ArtNetBus::isDiscoveryEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_discovery;
}

// Sends one poll and does not wait: replies arrive on the receiving thread. False when discovery
// is off or the send failed.
bool RVK_ArtNetBus::poll()
{
    quint32 target = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_discovery)
            return false;
        target = m_pollAddress.toIPv4();
    }
    // The receiver has to be up before the question goes out, or early replies would be lost. This
    // also tries again to open a receiving socket that could not be opened before.
    updateListening();
    unsigned char packet[PollPacketSize];
    writePoll(packet);
    return sendDatagram(packet, PollPacketSize, target);
}

bool RVK_ArtNetBus::isListening() const
{
    std::lock_guard<std::mutex> lock(m_listenMutex);
    return m_receiveFd >= 0;
}

namespace {

// A code of 0 means that no error was reported but the datagram was not sent whole.
void noteSendFailed(quint32 ip, int code)
{
    RVK_Ranvik::setLastError(RVK_Ranvik::DeviceNotAvailable,
                             QStringLiteral("Art-Net send to %1 failed: %2")
                                 .arg(RVK_HostAddress(ip).toString(),
                                      code ? QString::fromLocal8Bit(std::strerror(code)) : QStringLiteral("short send")));
}

} // namespace

// Expects m_mutex to be held. Opens the socket at the first send and keeps it; after a failure the
// next send tries again.
bool RVK_ArtNetBus::openSendSocketLocked()
{
    if (m_sendFd >= 0)
        return true;
    QString error;
    m_sendFd = openSocket(m_localAddress.toIPv4(), 0, false, &error);
    if (m_sendFd < 0) {
        RVK_Ranvik::setLastError(RVK_Ranvik::DeviceNotAvailable, QStringLiteral("Art-Net socket: ") + error);
        return false;
    }
    // The port is the system's free choice first; only then may the node
    // sockets share it. Without it every frame takes the shared socket.
    const int on = 1;
    sockaddr_in bound;
    socklen_t boundSize = sizeof bound;
    if (::setsockopt(m_sendFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
        && ::getsockname(m_sendFd, reinterpret_cast<sockaddr *>(&bound), &boundSize) == 0)
        m_batch->sourcePort = ntohs(bound.sin_port);
    return true;
}

void RVK_ArtNetBus::closeSendSocketsLocked()
{
    m_batch->closeLinks();
    if (m_sendFd >= 0)
        ::close(m_sendFd);
    m_sendFd = -1;
}

// For polls and for frames outside a batch. Takes m_mutex itself, so the caller must not hold it.
bool RVK_ArtNetBus::sendDatagram(const unsigned char *data, int size, quint32 ip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!openSendSocketLocked())
        return false;
    const sockaddr_in to = socketAddress(ip, Port);
    // A full send buffer fails this frame; the next tick brings a new one.
    const ssize_t sent = ::sendto(m_sendFd, data, size_t(size), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (sent == ssize_t(size))
        return true;
    noteSendFailed(ip, sent < 0 ? errno : 0);
    return false;
}

void RVK_ArtNetBus::beginBatch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A batch left open (its tick failed half-way) is dropped with it.
    m_batch->thread = std::this_thread::get_id();
    m_batch->open = true;
    m_batch->count = 0;
}

// In a batch, true means queued: whether the frame really left shows in endBatch. Outside one, the
// result is that of the send itself.
bool RVK_ArtNetBus::sendDmxFrame(const unsigned char *packet, quint32 ip, bool unicast, RVK_DmxPort *port)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        RVK_ArtNetBatch &batch = *m_batch;
        if (batch.open && batch.thread == std::this_thread::get_id()) {
            // Without a socket the frame fails now, as an unbatched one would.
            if (!openSendSocketLocked())
                return false;
            // Entries are reused from earlier batches; the vector grows only when this batch is
            // larger than those before it.
            if (batch.count == batch.frames.size())
                batch.frames.emplace_back();
            RVK_ArtNetBatch::Frame &frame = batch.frames[batch.count++];
            // Copied because the packet lives on the sender's stack and is gone before endBatch
            // runs.
            std::memcpy(frame.data, packet, DmxPacketSize);
            frame.to = socketAddress(ip, Port);
            frame.port = port;
            frame.unicast = unicast;
            return true;
        }
    }
    // Reached with m_mutex released, which sendDatagram needs as it locks the same mutex.
    return sendDatagram(packet, DmxPacketSize, ip);
}

// Sends the queued frames and returns the ports whose frames failed. The list belongs to the batch
// and is overwritten by the next call. Without an open batch or without frames it is empty.
const std::vector<RVK_DmxPort *> &RVK_ArtNetBus::endBatch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RVK_ArtNetBatch &batch = *m_batch;
    batch.refused.clear();
    const size_t n = batch.open ? batch.count : 0;
    batch.open = false;
    batch.count = 0;
    if (n == 0)
        return batch.refused;
    // Both arrays get their full size before pointers into them are stored; growing them later
    // would leave those pointers dangling.
    if (batch.messages.size() < n) {
        batch.messages.resize(n);
        batch.vectors.resize(n);
    }
    ++batch.number;
    const quint32 local = m_localAddress.toIPv4();
    // Turns a frame over to the shared socket, which has no peer and so needs the address in the
    // message.
    const auto addressed = [&batch](size_t i) {
        RVK_ArtNetBatch::Frame &frame = batch.frames[i];
        frame.link = -1;
        batch.messages[i].msg_hdr.msg_name = &frame.to;
        batch.messages[i].msg_hdr.msg_namelen = sizeof frame.to;
    };
    for (size_t i = 0; i < n; ++i) {
        RVK_ArtNetBatch::Frame &frame = batch.frames[i];
        batch.vectors[i].iov_base = frame.data;
        batch.vectors[i].iov_len = DmxPacketSize;
        msghdr &header = batch.messages[i].msg_hdr;
        // Clears what the last batch left, above all the address: on a connected socket it stays
        // null and the socket's own peer is used.
        std::memset(&header, 0, sizeof header);
        header.msg_iov = &batch.vectors[i];
        header.msg_iovlen = 1;
        batch.messages[i].msg_len = 0;
        // Broadcast frames never get a link. Links are not dropped before the end of this call, so
        // the index stays good while sending.
        frame.link = frame.unicast && m_sendFd >= 0 ? batch.linkFor(ntohl(frame.to.sin_addr.s_addr), local) : -1;
        if (frame.link < 0)
            addressed(i);
    }
    // The frame was reported as sent when it was queued, so the port's count is taken back before
    // the port is listed as refused.
    const auto refuse = [&batch](size_t i, int code) {
        RVK_ArtNetBatch::Frame &frame = batch.frames[i];
        frame.port->uncountFrame();
        batch.refused.push_back(frame.port);
        noteSendFailed(ntohl(frame.to.sin_addr.s_addr), code);
    };
    // The system sends the messages in order and stops at the first it
    // refuses; that one fails (a full send buffer: the next tick brings a new
    // frame) and the rest go on, as with one call per frame.
    size_t next = 0;
    while (next < n) {
        // The socket may have been closed since the frames were queued, by a change of the local
        // address; they then fail here.
        if (m_sendFd < 0) {
            refuse(next++, EBADF);
            continue;
        }
        const int link = batch.frames[next].link;
        size_t end = next + 1;
        // Neighbouring frames with the same link share one system call: links 0, 0, 0, -1, 1 make
        // three calls. The order of the frames is kept.
        while (end < n && batch.frames[end].link == link)
            ++end;
        const int fd = link >= 0 ? batch.links[size_t(link)].fd : m_sendFd;
        const int sent = ::sendmmsg(fd, &batch.messages[next], unsigned(end - next), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A short count is not yet an error. If 2 of 5 messages went out, the next round starts at
        // the third, and only if that one is refused does the call return its error.
        if (sent > 0) {
            for (size_t i = next; i < next + size_t(sent); ++i) {
                if (batch.messages[i].msg_len != unsigned(DmxPacketSize))
                    refuse(i, 0);
            }
            next += size_t(sent);
            continue;
        }
        // Interrupted before anything was sent: the same frames are tried again.
        if (sent < 0 && errno == EINTR)
            continue;
        if (link >= 0 && sent < 0 && heardFromNetwork(errno)) {
            // A connected socket also hears what became of earlier datagrams
            // (a node whose port is closed answers with an ICMP error), which
            // the shared socket never reported, and the frame that hears it
            // is not sent. The node's frames go the shared way for a while,
            // this one included, which fails them only for their own sake.
            // Errors of the send itself (a full buffer) fail the frame as
            // they do on the shared socket.
            batch.pause(link);
            // Covers the rest of the batch, not just this run, since later frames may name the
            // same link and its socket is now closed. Frames before next are already dealt with.
            for (size_t i = next; i < n; ++i) {
                if (batch.frames[i].link == link)
                    addressed(i);
            }
            continue;
        }
        refuse(next++, sent < 0 ? errno : 0);
    }
    // Only now, when no frame's link index is needed any more.
    batch.dropIdleLinks();
    return batch.refused;
}

void RVK_ArtNetBus::inputsChanged()
{
    updateListening();
}

// Expects m_mutex to be held and takes the nodes' mutexes inside it.
bool RVK_ArtNetBus::wantsListeningLocked() const
{
    if (m_discovery)
        return true;
    for (const auto &node : m_nodes) {
        std::lock_guard<std::mutex> lock(node->mutex);
        for (const RVK_ArtNetNode::Port &entry : node->ports) {
            if (entry.port->getMode() == RVK_DmxPort::Input)
                return true;
        }
    }
    return false;
}

// Brings the receiving thread in line with what is wanted now: starts it, stops it, or restarts it
// on a new local address. The caller must hold neither m_mutex nor a node's mutex.
void RVK_ArtNetBus::updateListening()
{
    // One change at a time; the receiving thread never takes this lock, so
    // it can be joined under it.
    std::lock_guard<std::mutex> transition(m_listenMutex);
    bool want = false;
    quint32 local = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        want = wantsListeningLocked();
        local = m_localAddress.toIPv4();
    }
    const bool listening = m_receiveFd >= 0;
    // The bound address matters only while listening is wanted; with nothing wanted and nothing
    // running, a new address needs no action.
    if (want == listening && (!want || local == m_boundAddress))
        return;
    stopReceiverLocked();
    if (!want)
        return;
    QString error;
    const int fd = openSocket(local, Port, true, &error);
    if (fd < 0) {
        // m_receiveFd stays -1, so the next call that still wants input tries again.
        qWarning("RVK: Art-Net input not available: %s", qPrintable(error));
        return;
    }
    // An eventfd that the receiving thread polls next to the socket; writing to it ends a wait
    // that has no timeout.
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return;
    }
    m_receiveFd = fd;
    m_wakeFd = wakeFd;
    m_boundAddress = local;
    // The descriptors are passed by value, so the thread does not read the members that
    // m_listenMutex guards.
    m_receiver = std::thread([this, fd, wakeFd] { receiveLoop(fd, wakeFd); });
}

void RVK_ArtNetBus::stopReceiver()
{
    std::lock_guard<std::mutex> transition(m_listenMutex);
    stopReceiverLocked();
}

// Expects m_listenMutex to be held and m_mutex to be free, as the receiving thread may need the
// latter to finish its datagram.
void RVK_ArtNetBus::stopReceiverLocked()
{
    if (m_receiveFd < 0)
        return;
    const quint64 one = 1;
    if (::write(m_wakeFd, &one, sizeof one) < 0)
        qWarning("RVK: cannot wake the Art-Net receiver");
    // The descriptors are closed only after the thread has ended; closed earlier, their numbers
    // could be given to other files while the thread still uses them.
    if (m_receiver.joinable())
        m_receiver.join();
    ::close(m_receiveFd);
    ::close(m_wakeFd);
    m_receiveFd = -1;
    m_wakeFd = -1;
}

void RVK_ArtNetBus::receiveLoop(int fd, int wakeFd)
{
    // Larger than a full DMX frame; what goes beyond it in a longer datagram is cut off by the
    // system.
    unsigned char datagram[2048];
    pollfd watched[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the socket, so a stop is not put off by waiting input. The counter need
        // not be read, since the eventfd is closed after the thread ends.
        if (watched[1].revents)
            return;
        // Takes all that is waiting before polling again; the non-blocking read fails once the
        // queue is empty, which ends the inner loop.
        for (;;) {
            sockaddr_in from;
            socklen_t fromSize = sizeof from;
            const ssize_t n = ::recvfrom(fd, datagram, sizeof datagram, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n < 0)
                break;
            handleDatagram(datagram, int(n), ntohl(from.sin_addr.s_addr));
        }
    }
}

// Runs on the receiving thread. A datagram is tried as a DMX frame, then as a poll reply, and is
// otherwise counted as dropped.
void RVK_ArtNetBus::handleDatagram(const unsigned char *data, int size, quint32 sender)
{
    DmxView dmx;
    if (readDmx(data, size, &dmx)) {
        bool taken = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Input names its sender: only the node's own address may feed
            // its ports, so no other host injects DMX that triggers act on.
            for (const auto &node : m_nodes) {
                if (node->ip != sender || !node->isVirtual)
                    continue;
                std::lock_guard<std::mutex> nodeLock(node->mutex);
                for (const RVK_ArtNetNode::Port &entry : node->ports) {
                    // All matching input ports get the frame, even across several virtual nodes
                    // with the same address, yet it is counted once as accepted.
                    if (entry.address == dmx.portAddress && entry.port->getMode() == RVK_DmxPort::Input) {
                        entry.port->receiveFrame(dmx.channels, dmx.length);
                        taken = true;
                    }
                }
            }
        }
        // The library is woken after the locks are released.
        if (taken) {
            ++m_accepted;
            m_library->wakeForDmx();
        } else {
            // A well-formed frame that no input port wanted also counts as dropped.
            ++m_dropped;
        }
        return;
    }
    PollReplyView reply;
    if (readPollReply(data, size, &reply)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // With discovery off, a reply is not used and falls through to the dropped count.
        if (m_discovery) {
            bool known = false;
            // A virtual node at the sender's address does not count as known, so a node that was
            // added by hand can also appear as found.
            for (const auto &node : m_nodes)
                known = known || (node->ip == sender && !node->isVirtual);
            if (!known) {
                const QString name = reply.shortName.isEmpty() ? reply.longName : reply.shortName;
                // The device gets the address the datagram came from, not the one stated in the
                // reply, and the poll address as its broadcast address. If both names are empty,
                // it is named after its address.
                makeDeviceLocked(sender, m_pollAddress.toIPv4(), false, name, nullptr);
            }
            return;
        }
    }
    // Other Art-Net packets end here as well, such as a poll sent by another controller, since
    // neither reader takes them.
    ++m_dropped;
}

// A datagram arriving at the Art-Net input port (UDP 6454), taken apart as
// the bus's receiver does: ArtDmx into an input port's buffer, ArtPollReply
// into a node name. An ArtDmx read is written as the library writes its own
// frames and read again; the port must hold exactly the channels that came.

#include "FuzzSupport.h"

#include "RVK_ArtNet.h"
#include "RVK_DmxInterface.h"
#include "RVK_SecuredBuffer.h"

#include <cstring>

using namespace RVK_ArtNetProtocol;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RVK_DmxPort port(nullptr, 0, true, true);
    static const bool input = port.setMode(RVK_DmxPort::Input);
    if (!input)
        zenfuzz::fail("no input port");
    // The receiver reads into a buffer of 2048 bytes: longer datagrams are cut.
    const int length = int(qMin<size_t>(size, 2048));

    DmxView dmx;
    if (readDmx(data, length, &dmx)) {
        if (dmx.length < 2 || dmx.length > 512 || dmx.channels < data || dmx.channels + dmx.length > data + length)
            zenfuzz::fail("ArtDmx channels outside the datagram");
        port.receiveFrame(dmx.channels, dmx.length);
        port.takePending();
        const QByteArray held = port.getInputBuffer()->toByteArray();
        if (held != QByteArray(reinterpret_cast<const char *>(dmx.channels), dmx.length))
            zenfuzz::fail("the input port holds other channels");

        unsigned char channels[512] = {};
        std::memcpy(channels, dmx.channels, size_t(dmx.length));
        unsigned char first[DmxPacketSize];
        writeDmx(first, dmx.sequence, dmx.physical, dmx.portAddress, channels);
        DmxView back;
        if (!readDmx(first, DmxPacketSize, &back) || back.portAddress != dmx.portAddress
            || back.sequence != dmx.sequence || back.physical != dmx.physical
            || std::memcmp(back.channels, channels, 512) != 0)
            zenfuzz::fail("written ArtDmx reads otherwise");
        unsigned char second[DmxPacketSize];
        writeDmx(second, back.sequence, back.physical, back.portAddress, back.channels);
        zenfuzz::expectSameWrite("ArtDmx", QByteArray(reinterpret_cast<const char *>(first), DmxPacketSize).toHex(),
                                 QByteArray(reinterpret_cast<const char *>(second), DmxPacketSize).toHex());
        return 0;
    }
    PollReplyView reply;
    if (readPollReply(data, length, &reply)) {
        if (reply.shortName.size() > 18 || reply.longName.size() > 64)
            zenfuzz::fail("ArtPollReply name longer than its field");
    }
    return 0;
}

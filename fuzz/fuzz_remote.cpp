// Bytes from the remote-control app: a discovery datagram, and the same bytes
// as a TCP stream cut into reads of a size the first byte gives. The request
// cutter must never hold more than its limit, must start clean after every
// refusal and may only hand on image ids that fit the resource name. The
// controller's name in a reply is cut at a character boundary.

#include "FuzzSupport.h"

#include "RemoteWireProtocol.h"

#include <QTextCodec>

using namespace RemoteWire;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    const QByteArray tag = tagBytes();
    checkDiscovery(input, tag);

    const QByteArray reply = discoveryReply(tag, QString::fromUtf8(input.left(64)), 0);
    if (reply.size() != DiscoveryReplySize)
        zenfuzz::fail("discovery reply size", QByteArray::number(reply.size()));
    const QByteArray field = reply.mid(10, ControllerNameSize);
    const QByteArray name = field.left(field.indexOf('\0') < 0 ? ControllerNameSize : field.indexOf('\0'));
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(name.constData(), name.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        zenfuzz::fail("name field not cut at a character boundary", field.toHex());

    if (input.isEmpty())
        return 0;
    const int step = 1 + uchar(input.at(0)) * 37;
    CRemoteRequestCutter cutter(tag);
    for (int at = 1; at < input.size(); at += step) {
        for (const SRemoteRequest &request : cutter.feed(input.mid(at, step))) {
            if (request.kind == SRemoteRequest::Image
                && request.imageId.toUtf8().size() > ResourceNameSize - 6)
                zenfuzz::fail("image id longer than its field", request.imageId.toUtf8().toHex());
        }
        if (cutter.pending() > ReceiveLimit)
            zenfuzz::fail("receive buffer over its limit", QByteArray::number(cutter.pending()));
        if (cutter.refusal() != CRemoteRequestCutter::NoRefusal
            && (cutter.pending() != 0 || cutter.reason().isEmpty()))
            zenfuzz::fail("refusal kept bytes or gave no reason", QByteArray::number(cutter.pending()));
    }
    return 0;
}

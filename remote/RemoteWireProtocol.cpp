/*
 * Turns remote-control messages into bytes and back, with fixed offsets into zero-filled fields. A
 * discovery datagram passes through checkDiscovery, and discoveryReply builds the answer. For TCP,
 * replyChunks repeats replyChunk until one reports itself the last, each chunk led by an encoded
 * header. In the other direction CRemoteRequestCutter::feed collects stream bytes in m_buffer,
 * decodes a header at a time and returns finished requests; what is incomplete stays in the buffer
 * for the next call, so one cutter must serve one connection.
 */
#include "RemoteWireProtocol.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtEndian>

namespace RemoteWire {

namespace {
// The caller must make sure offset + 2 lies within the array. The low byte goes first: code 31 is
// stored as 1F 00.
void putUint16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

// Copies at most size bytes; the rest of the field stays as it was (zero).
void putField(QByteArray &bytes, int offset, const QByteArray &field, int size)
{
    const int n = qMin(field.size(), size);
    if (n > 0)
        memcpy(bytes.data() + offset, field.constData(), size_t(n));
}

const QByteArray &showResource()
{
    static const QByteArray name("show.json");
    return name;
}

const QByteArray &updateResource()
{
    static const QByteArray name("update.json");
    return name;
}

const QByteArray &imagePrefix()
{
    static const QByteArray prefix("image/");
    return prefix;
}

// The parser ran out of bytes. It reports a literal at the end ("tr", even
// a whole "true") just after the literal's first letter, everything else at
// the end of what it was given.
bool cutterRanOutOfBytes(const QByteArray &body, const QJsonParseError &error)
{
    if (error.error == QJsonParseError::UnterminatedObject || error.error == QJsonParseError::UnterminatedString
        || error.offset >= body.size())
        return true;
    // Only an illegal value can be a literal cut short; other errors reaching this point will not
    // go away with more bytes.
    if (error.error != QJsonParseError::IllegalValue)
        return false;
    int start = body.size();
    while (start > 0 && body.at(start - 1) >= 'a' && body.at(start - 1) <= 'z')
        --start;
    const QByteArray tail = body.mid(start);
    // An error before the trailing letters lies in bytes already complete. For {"a":tr the tail
    // starts at 5 and the error is at 6, so the literal may still be finished.
    if (tail.isEmpty() || error.offset < start)
        return false;
    for (const char *literal : {"true", "false", "null"}) {
        if (QByteArray(literal).startsWith(tail))
            return true;
    }
    return false;
}
} // namespace

// Counts bytes, not characters, and does not pad: a shorter text gives a tag that cannot equal the
// 8-byte ones cut from incoming messages.
QByteArray tagBytes(const QString &tag)
{
    return tag.toUtf8().left(TagSize);
}

bool SRemoteDiscoveryRequest::parse(const QByteArray &datagram, SRemoteDiscoveryRequest *request)
{
    if (datagram.size() < DiscoveryRequestSize)
        return false;
    request->tag = datagram.left(TagSize);
    // The number fills bytes 10 to 13, the end of the 14-byte minimum; bytes 8 and 9 are not read,
    // and a longer datagram is accepted.
    request->protocol = qFromLittleEndian<quint32>(datagram.constData() + 10);
    return true;
}

// Length is tested before the fields are trusted to exist, then the tag, then the protocol, so a
// foreign datagram with an old number counts as WrongTag. Protocol 18 is answered, 17 is not.
EDiscoveryResult checkDiscovery(const QByteArray &datagram, const QByteArray &tag)
{
    SRemoteDiscoveryRequest request;
    if (!SRemoteDiscoveryRequest::parse(datagram, &request))
        return EDiscoveryResult::TooShort;
    if (request.tag != tag)
        return EDiscoveryResult::WrongTag;
    if (request.protocol < LowestProtocol)
        return EDiscoveryResult::OldProtocol;
    return EDiscoveryResult::Answer;
}

QString discoveryReason(EDiscoveryResult result)
{
    switch (result) {
    case EDiscoveryResult::Answer: return QString();
    case EDiscoveryResult::TooShort: return QStringLiteral("Discovery datagram too short");
    case EDiscoveryResult::WrongTag: return QStringLiteral("Discovery request with a foreign tag");
    case EDiscoveryResult::OldProtocol: return QStringLiteral("Discovery request of an older protocol");
    }
    return QString();
}

QByteArray controllerNameField(const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() > ControllerNameSize) {
        // Nine ASCII letters and a two-byte character make 11 bytes: byte 10 is a continuation
        // byte, so n drops to 9 and the field ends in one zero. A name of exactly 10 bytes has no
        // terminating zero.
        int n = ControllerNameSize;
        // Back to the first byte of the character that does not fit whole.
        while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
            --n;
        utf8.truncate(n);
    }
    return utf8.leftJustified(ControllerNameSize, '\0');
}

QByteArray discoveryReply(const QByteArray &tag, const QString &name, quint16 value, quint16 tcpPort)
{
    // Starting from zeros matters, since the bytes between the fields (20 to 29 and 32 to 55) are
    // not written afterwards.
    QByteArray reply(DiscoveryReplySize, '\0');
    putField(reply, 0, tag, TagSize);
    putUint16(reply, 8, DiscoveryReplyCode);
    putField(reply, 10, controllerNameField(name), ControllerNameSize);
    putUint16(reply, 30, value);
    putUint16(reply, 56, tcpPort);
    return reply;
}

QByteArray SRemoteHeader::encode() const
{
    QByteArray bytes(HeaderSize, '\0');
    putField(bytes, 0, tag, TagSize);
    putUint16(bytes, 8, code);
    // Takes bytes 10 to 41. A longer name is cut to 32 bytes, and one that fills the field has no
    // zero after it, which decode allows for.
    putField(bytes, 10, resource, ResourceNameSize);
    bytes[42] = moreFollows ? 1 : 0;
    putUint16(bytes, 44, length);
    return bytes;
}

bool SRemoteHeader::decode(const QByteArray &bytes, SRemoteHeader *header)
{
    if (bytes.size() < HeaderSize)
        return false;
    header->tag = bytes.left(TagSize);
    header->code = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const QByteArray name = bytes.mid(10, ResourceNameSize);
    const int end = name.indexOf('\0');
    header->resource = end < 0 ? name : name.left(end);
    header->moreFollows = bytes.at(42) != 0;
    header->length = qFromLittleEndian<quint16>(bytes.constData() + 44);
    return true;
}

QByteArray replyChunk(const QByteArray &tag, const QByteArray &resource, const QByteArray &data, int offset, bool *last)
{
    SRemoteHeader header;
    header.tag = tag;
    header.code = ReplyCode;
    header.resource = resource;
    const int remaining = qMax(0, data.size() - offset);
    // A full chunk announces another even when no data is left: 65535 bytes give a full chunk and
    // an empty one, 70000 give 65535 and then 4465.
    header.moreFollows = remaining >= MaxChunkSize;
    // MaxChunkSize is the largest value a quint16 holds, so the cast loses nothing.
    header.length = quint16(qMin(remaining, MaxChunkSize));
    if (last)
        *last = !header.moreFollows;
    return header.encode() + data.mid(offset, header.length);
}

QList<QByteArray> replyChunks(const QByteArray &tag, const QByteArray &resource, const QByteArray &data)
{
    QList<QByteArray> chunks;
    bool last = false;
    // Runs at least once, so empty data still yields one chunk, a bare header with moreFollows
    // off.
    for (int offset = 0; !last; offset += MaxChunkSize)
        chunks.append(replyChunk(tag, resource, data, offset, &last));
    return chunks;
}

CRemoteRequestCutter::CRemoteRequestCutter(const QByteArray &tag)
    : m_tag(tag)
{
}

void CRemoteRequestCutter::refuse(ERefusal refusal, const QString &reason)
{
    m_refusal = refusal;
    m_reason = reason;
    m_buffer.clear();
}

// Requests cut before a refusal are still returned, so the caller has to look at both the list and
// refusal(). The end of an update is found by the JSON parser; the header's length and moreFollows
// are not consulted.
QList<SRemoteRequest> CRemoteRequestCutter::feed(const QByteArray &bytes)
{
    QList<SRemoteRequest> requests;
    m_refusal = NoRefusal;
    m_reason.clear();
    m_buffer.append(bytes);
    // Requests are read where they lie and the buffer is cut once at the
    // end: a segment of thousands of small updates costs one pass, not one
    // copy of the rest per update.
    int at = 0;
    while (m_buffer.size() - at >= HeaderSize) {
        // A view into m_buffer without a copy, valid only while the buffer is unchanged. That is
        // why the paths that clear the buffer return straight away.
        const QByteArray rest = QByteArray::fromRawData(m_buffer.constData() + at, m_buffer.size() - at);
        SRemoteHeader header;
        SRemoteHeader::decode(rest, &header);
        if (header.tag != m_tag) {
            refuse(WrongTag, QStringLiteral("Request with a foreign tag"));
            return requests;
        }
        if (header.code != RequestCode) {
            refuse(WrongCode, QStringLiteral("Request with code %1").arg(header.code));
            return requests;
        }
        if (header.resource == showResource()) {
            SRemoteRequest request;
            request.kind = SRemoteRequest::Show;
            requests.append(request);
            // The app asks for nothing else while the show loads.
            m_buffer.clear();
            return requests;
        }
        if (header.resource.startsWith(imagePrefix())) {
            SRemoteRequest request;
            request.kind = SRemoteRequest::Image;
            // The id is what follows "image/" in the 32-byte field, so at most 26 bytes. The
            // request has no body, and the next header follows directly.
            request.imageId = QString::fromUtf8(header.resource.mid(imagePrefix().size()));
            requests.append(request);
            at += HeaderSize;
            continue;
        }
        if (header.resource != updateResource()) {
            refuse(UnknownResource, QStringLiteral("Request for an unknown resource"));
            return requests;
        }

        const QByteArray body = QByteArray::fromRawData(rest.constData() + HeaderSize, rest.size() - HeaderSize);
        // Only the header has arrived. It stays in the buffer and is decoded again on the next
        // call.
        if (body.isEmpty())
            break;
        QJsonParseError error;
        QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error == QJsonParseError::NoError) {
            SRemoteRequest request;
            request.kind = SRemoteRequest::Update;
            request.update = document.object();
            requests.append(request);
            // The document reached the end of the buffer, so nothing can follow it.
            m_buffer.clear();
            return requests;
        }
        // TCP may cut the document anywhere, between array elements or
        // inside a number too.
        if (cutterRanOutOfBytes(body, error))
            break;
        if (error.error == QJsonParseError::GarbageAtEnd) {
            // Garbage after a valid document is taken as the next request's header. The offset is
            // where the document ends, and it must be saved before the second parse overwrites
            // error. A 20-byte document moves at by 48 + 20 = 68.
            const int length = error.offset;
            document = QJsonDocument::fromJson(body.left(length), &error);
            if (error.error != QJsonParseError::NoError) {
                refuse(InvalidUpdate, QStringLiteral("Invalid Update Message %1").arg(int(error.error)));
                return requests;
            }
            SRemoteRequest request;
            request.kind = SRemoteRequest::Update;
            request.update = document.object();
            requests.append(request);
            at += HeaderSize + length;
            continue;
        }
        refuse(InvalidUpdate, QStringLiteral("Invalid Update Message %1").arg(int(error.error)));
        return requests;
    }
    // Drops the finished requests first, so that the limit below measures only the unfinished
    // rest.
    m_buffer.remove(0, at);
    if (m_buffer.size() > ReceiveLimit)
        refuse(TooLong, QStringLiteral("Invalid Update Message"));
    return requests;
}

} // namespace RemoteWire

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The bytes exchanged with the remote-control app: discovery datagrams, the
// message header, reply chunks and the cutting of requests out of a TCP
// stream. No sockets here; the server feeds bytes in and sends what comes
// out. Integers are little-endian, texts UTF-8.
namespace RemoteWire {

constexpr quint16 DiscoveryPort = 2430;
constexpr quint16 TcpPort = 2431;
constexpr int TagSize = 8;
constexpr int HeaderSize = 48;
constexpr int ResourceNameSize = 32;
constexpr int DiscoveryRequestSize = 14;
constexpr int DiscoveryReplySize = 58;
constexpr int ControllerNameSize = 10;
constexpr quint16 RequestCode = 31;
constexpr quint16 ReplyCode = 32;
constexpr quint16 DiscoveryReplyCode = 201;
// Older apps speak a protocol we do not.
constexpr quint32 LowestProtocol = 18;
constexpr int MaxChunkSize = 65535;
// The largest request the app sends is an update of every control of a
// page; a few hundred controls come to some tens of kilobytes. A connection
// that holds more than this unfinished is no app of ours and is closed.
constexpr int ReceiveLimit = 256 * 1024;

// The first 8 bytes of the tag text's UTF-8 form.
QByteArray tagBytes(const QString &tag = QStringLiteral("Zentrova"));

// What becomes of a datagram on the discovery port.
enum class EDiscoveryResult {
    Answer,      // record the sender and send the reply
    TooShort,    // no request at all: ignore, do not record
    WrongTag,    // record the sender, no reply
    OldProtocol  // record the sender, no reply
};

struct SRemoteDiscoveryRequest
{
    QByteArray tag;
    quint32 protocol = 0;

    // False when the datagram is too short to hold a request.
    static bool parse(const QByteArray &datagram, SRemoteDiscoveryRequest *request);
};

EDiscoveryResult checkDiscovery(const QByteArray &datagram, const QByteArray &tag);
QString discoveryReason(EDiscoveryResult result);

// The controller's name as the reply carries it: cut at a character
// boundary, zero-padded to the field.
QByteArray controllerNameField(const QString &name);
QByteArray discoveryReply(const QByteArray &tag, const QString &name, quint16 value, quint16 tcpPort = TcpPort);

struct SRemoteHeader
{
    QByteArray tag;
    quint16 code = ReplyCode;
    // Up to the first zero byte of the field.
    QByteArray resource;
    bool moreFollows = false;
    quint16 length = 0;

    QByteArray encode() const;
    // Reads the first HeaderSize bytes; false when there are fewer.
    static bool decode(const QByteArray &bytes, SRemoteHeader *header);
};

// Header and data of every chunk of a resource, in sending order. A resource
// whose size is a multiple of the chunk size (none included) ends with an
// empty chunk.
QList<QByteArray> replyChunks(const QByteArray &tag, const QByteArray &resource, const QByteArray &data);
// The one chunk of them that starts offset bytes into the data; last tells
// whether it ends the resource.
QByteArray replyChunk(const QByteArray &tag, const QByteArray &resource, const QByteArray &data, int offset,
                      bool *last);

struct SRemoteRequest
{
    enum Kind { Show, Image, Update };

    Kind kind = Show;
    // Only compared with the controls' image ids, never used as a path.
    QString imageId;
    QJsonObject update;
};

// Cuts requests out of the bytes of one connection. What it refuses is
// discarded whole: the protocol has no error reply, and the next request
// then starts clean.
class CRemoteRequestCutter
{
public:
    enum ERefusal { NoRefusal, WrongTag, WrongCode, UnknownResource, InvalidUpdate, TooLong };

    explicit CRemoteRequestCutter(const QByteArray &tag = tagBytes());

    // Appends everything the socket had and returns the complete requests,
    // in order. Bytes of an incomplete request wait for the next call.
    QList<SRemoteRequest> feed(const QByteArray &bytes);

    // Of the last feed; the server logs the reason at debug level.
    ERefusal refusal() const { return m_refusal; }
    const QString &reason() const { return m_reason; }
    int pending() const { return m_buffer.size(); }

private:
    void refuse(ERefusal refusal, const QString &reason);

    QByteArray m_tag;
    QByteArray m_buffer;
    ERefusal m_refusal = NoRefusal;
    QString m_reason;
};

} // namespace RemoteWire

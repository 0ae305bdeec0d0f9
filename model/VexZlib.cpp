#include "VexZlib.h"

#include <zlib.h>

namespace {
constexpr int kPiece = 4096;

// A deflater per thread, reset between blobs: setting one up allocates and
// clears a quarter of a megabyte, which for the small blobs of a patch (two
// per fixture) costs far more than compressing them.
struct Deflater
{
    z_stream stream = {};
    bool ready = false;

    Deflater() { ready = deflateInit(&stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
};
} // namespace

QByteArray deflateSyncFlush(const QByteArray &data)
{
    QByteArray out;
    thread_local Deflater deflater;
    if (!deflater.ready || deflateReset(&deflater.stream) != Z_OK)
        return out;
    z_stream &stream = deflater.stream;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    unsigned char piece[kPiece];
    do {
        stream.next_out = piece;
        stream.avail_out = kPiece;
        if (deflate(&stream, Z_SYNC_FLUSH) == Z_STREAM_ERROR)
            break;
        out.append(reinterpret_cast<const char *>(piece), kPiece - int(stream.avail_out));
    } while (stream.avail_out == 0);
    return out;
}

bool inflateSyncFlush(const QByteArray &data, QByteArray *out, int maxBytes)
{
    out->clear();
    if (data.isEmpty())
        return true;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    unsigned char piece[kPiece];
    bool ok = true;
    for (;;) {
        stream.next_out = piece;
        stream.avail_out = kPiece;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        const int produced = kPiece - int(stream.avail_out);
        if (out->size() + produced > maxBytes) {
            ok = false;
            break;
        }
        out->append(reinterpret_cast<const char *>(piece), produced);
        if (result == Z_STREAM_END)
            break;
        if (result == Z_BUF_ERROR) {
            // No progress possible: the normal end of an unfinished stream
            // once the input is used up; stuck input means damage.
            ok = stream.avail_in == 0;
            break;
        }
        if (result != Z_OK) {
            ok = false;
            break;
        }
        if (stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    return ok;
}

QByteArray uncompressBounded(const QByteArray &packed, int maxBytes)
{
    if (packed.size() <= 4)
        return QByteArray();
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData() + 4));
    stream.avail_in = uInt(packed.size() - 4);
    QByteArray out;
    unsigned char piece[kPiece];
    bool ok = false;
    for (;;) {
        stream.next_out = piece;
        stream.avail_out = kPiece;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const int produced = kPiece - int(stream.avail_out);
        if (out.size() + qint64(produced) > maxBytes)
            break;
        out.append(reinterpret_cast<const char *>(piece), produced);
        if (result == Z_STREAM_END) {
            ok = true;
            break;
        }
        // Z_BUF_ERROR: the input ended before the stream did.
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return ok ? out : QByteArray();
}

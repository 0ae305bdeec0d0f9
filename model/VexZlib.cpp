#include "VexZlib.h"

#include <QtEndian>

#include <zlib.h>

#include <limits>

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

namespace {

enum class Inflated { End, InputUsed, Damaged, TooLarge };

// A project holds one small stream per fixture record: setting up a stream
// (its state and 32 KB window) for each cost more than inflating it. Each
// thread keeps one and resets it.
class ReusedInflater
{
public:
    ReusedInflater() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~ReusedInflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    ReusedInflater(const ReusedInflater &) = delete;
    ReusedInflater &operator=(const ReusedInflater &) = delete;

    z_stream *reset()
    {
        if (!m_ready || inflateReset(&m_stream) != Z_OK)
            return nullptr;
        return &m_stream;
    }

private:
    z_stream m_stream = {};
    bool m_ready = false;
};

// Inflates the bytes into out in pieces, so that memory follows what the
// stream really holds, and stops before out would pass maxBytes.
Inflated inflateInto(const char *data, int size, int flush, QByteArray *out, int maxBytes)
{
    thread_local ReusedInflater inflater;
    z_stream *reused = inflater.reset();
    if (!reused)
        return Inflated::Damaged;
    z_stream &stream = *reused;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    stream.avail_in = uInt(size);
    unsigned char piece[kPiece];
    Inflated outcome = Inflated::Damaged;
    for (;;) {
        stream.next_out = piece;
        stream.avail_out = kPiece;
        const int result = inflate(&stream, flush);
        const int produced = kPiece - int(stream.avail_out);
        if (out->size() + qint64(produced) > maxBytes) {
            outcome = Inflated::TooLarge;
            break;
        }
        out->append(reinterpret_cast<const char *>(piece), produced);
        if (result == Z_STREAM_END) {
            outcome = Inflated::End;
            break;
        }
        // No progress possible: used-up input, or input that is stuck.
        if (result == Z_BUF_ERROR) {
            outcome = stream.avail_in == 0 ? Inflated::InputUsed : Inflated::Damaged;
            break;
        }
        if (result != Z_OK)
            break;
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            outcome = Inflated::InputUsed;
            break;
        }
    }
    return outcome;
}

} // namespace

bool inflateSyncFlush(const QByteArray &data, QByteArray *out, int maxBytes)
{
    out->clear();
    if (data.isEmpty())
        return true;
    // An unfinished stream normally ends with its input.
    const Inflated outcome = inflateInto(data.constData(), data.size(), Z_SYNC_FLUSH, out, maxBytes);
    return outcome == Inflated::End || outcome == Inflated::InputUsed;
}

QByteArray uncompressBounded(const QByteArray &packed, int maxBytes)
{
    QByteArray out;
    if (!uncompressBoundedAppend(packed, maxBytes, &out, 0))
        return QByteArray();
    return out;
}

bool uncompressBoundedAppend(const QByteArray &packed, int maxBytes, QByteArray *out, int spare)
{
    if (packed.size() <= 4)
        return false;
    const int start = out->size();
    // The length in front is the writer's word. Trusted only as far as the
    // input could really inflate (zlib's ratio stays below 1,032), it spares
    // the pieces' appends from growing the buffer a dozen times over.
    const qint64 claimed = qFromBigEndian<quint32>(packed.constData());
    const qint64 possible = qint64(packed.size() - 4) * 1032;
    const qint64 expected = qMin(claimed, qMin(possible, qint64(maxBytes)));
    out->reserve(int(qMin(qint64(start) + expected + qMax(spare, 0), qint64(std::numeric_limits<int>::max()))));
    const int limit = int(qMin(qint64(start) + maxBytes, qint64(std::numeric_limits<int>::max())));
    const Inflated outcome = inflateInto(packed.constData() + 4, packed.size() - 4, Z_NO_FLUSH, out, limit);
    if (outcome != Inflated::End || out->size() == start) {
        out->resize(start);
        return false;
    }
    return true;
}

/*
 * Writes an AVI file front to back and fills in sizes and counts afterwards. gwavi_open writes a
 * provisional header list and begins the first segment. Frames and audio pieces both go through
 * addChunk, which appends the chunk, notes its offset for the indexes and, when the segment would
 * grow past its limit, has endSegment write the indexes and begin another RIFF. gwavi_close ends
 * the last segment and writes the header list again over the first one, now with the real counts.
 * These steps share the failed flag in gwavi_t: once set, later writes are refused.
 */
#include "AviKit.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

constexpr quint32 kAviIndexKeyFrame = 0x10; // idx1: AVIIF_KEYFRAME
constexpr quint32 kAviHasIndex = 0x10;      // avih: AVIF_HASINDEX
constexpr quint32 kAviMustUseIndex = 0x20;  // avih: AVIF_MUSTUSEINDEX
// Room for the super index of a stream: one entry per RIFF, so 256 GB of
// movie at the 1 GB segment limit.
constexpr int kSuperIndexEntries = 256;
// 24 bytes of index header and 16 per entry, 4120 in all. The full size is reserved from the
// start, so entries can be filled in without moving the movie data.
constexpr int kSuperIndexSize = 24 + 16 * kSuperIndexEntries;
// The largest piece of audio put into one chunk.
constexpr size_t kAudioPiece = 1 << 20;

// One chunk of a segment's movie list, for the indexes.
struct AviChunkEntry
{
    quint64 dataOffset; // absolute file offset of the chunk's data
    quint32 size;       // data size, unpadded
};

// One RIFF of the file: where its movie list starts and which chunks of
// each stream it holds.
struct AviSegment
{
    quint64 riffOffset = 0;
    quint64 moviOffset = 0; // of the "movi" type FOURCC, as idx1 counts
    // Stream 0 is the video and 1 the audio, here and in superIndex. Each list is in file order.
    QVector<AviChunkEntry> chunks[2];
    quint64 audioUnits = 0; // block-aligned samples in the segment
};

// Where a stream's standard index of a segment was written.
struct AviSuperEntry
{
    // Points at the index chunk's own FOURCC, and the size below counts its 8-byte header too.
    quint64 offset;
    quint32 size;
    // Frames for the video stream, sample frames for the audio stream.
    quint32 duration;
};

void aviKitError(const char *message)
{
    std::fprintf(stderr, "avi: %s\n", message);
}

void putU16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putU64(QByteArray &out, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// Codes shorter than four characters are filled up with spaces, so an empty code still takes its
// four bytes and the header keeps its length.
void putFourcc(QByteArray &out, const char *code)
{
    char bytes[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && code[i]; ++i)
        bytes[i] = code[i];
    out.append(bytes, 4);
}

// A chunk: FOURCC, size and the data, padded to an even length.
void putChunk(QByteArray &out, const char *code, const QByteArray &data)
{
    putFourcc(out, code);
    // The size leaves out the padding byte: 5 bytes of data are written as size 5 but take 8 + 6 =
    // 14 bytes in the file.
    putU32(out, quint32(data.size()));
    out.append(data);
    if (data.size() & 1)
        out.append('\0');
}

QByteArray listOf(const char *type, const QByteArray &content)
{
    QByteArray list;
    putFourcc(list, "LIST");
    // The size counts the type FOURCC as well as the content. No padding is added here, as the
    // content is built from chunks that are already even.
    putU32(list, quint32(4 + content.size()));
    putFourcc(list, type);
    list.append(content);
    return list;
}

} // namespace

struct gwavi_t
{
    QFile file;
    // Set by the first failed write and not cleared again, so one error is carried through to the
    // result of gwavi_close.
    bool failed = false;

    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int fps = 0;
    // The fifth byte stays zero, which ends the string after a four-letter code.
    char fourcc[5] = {};
    bool hasAudio = false;
    gwavi_audio_t audio = {};

    uint64_t segmentLimit = gwavi_default_segment_limit;
    QVector<AviSegment> segments;
    QVector<AviSuperEntry> superIndex[2];
    quint64 frames = 0;
    quint64 audioBytes = 0;
    quint32 largestChunk = 0;
    // Length of the header list as first written; gwavi_close compares the final one with it
    // before overwriting.
    int headerSize = 0;

    // Bytes of one sample over all channels, with bits rounded up to whole bytes: 2 channels of 12
    // bits give 2 * 2 = 4. The result is never 0, since callers divide by it.
    unsigned int blockAlign() const
    {
        const unsigned int align = audio.channels * ((audio.bits + 7) / 8);
        return align ? align : 1;
    }

    bool write(const QByteArray &bytes)
    {
        if (failed)
            return false;
        if (file.write(bytes) != bytes.size()) {
            aviKitError("writing the movie failed");
            failed = true;
        }
        return !failed;
    }

    // Overwrites bytes written earlier and returns to the old position, because the next write()
    // appends wherever the file stands.
    bool writeAt(quint64 offset, const QByteArray &bytes)
    {
        if (failed)
            return false;
        const qint64 end = file.pos();
        if (!file.seek(qint64(offset)) || file.write(bytes) != bytes.size() || !file.seek(end)) {
            aviKitError("updating the movie's headers failed");
            failed = true;
        }
        return !failed;
    }

    QByteArray header() const;
    bool beginSegment();
    bool endSegment(bool last);
    quint64 segmentSizeWith(quint64 extra) const;
    bool addChunk(int stream, const unsigned char *data, size_t len);
};

// The header list, the same length at open and at close, so that the final
// values are written over the first ones in place.
QByteArray gwavi_t::header() const
{
    // Only the frames of the first RIFF belong in avih; the count over all RIFFs goes into dmlh
    // below.
    const quint32 firstFrames = segments.isEmpty() ? 0 : quint32(segments.first().chunks[0].size());
    const quint32 microSecPerFrame = fps ? quint32(1000000 / fps) : 0;
    const quint32 streams = hasAudio ? 2 : 1;
    // Rounded up, so a short movie does not divide by zero: 45 frames at 30 per second count as 2
    // seconds. It is 0 only while there are no frames, as at open.
    const quint64 seconds = fps ? (frames + fps - 1) / fps : 0;
    const quint64 allBytes = file.isOpen() ? quint64(file.size()) : 0;

    QByteArray avih;
    putU32(avih, microSecPerFrame);
    putU32(avih, seconds ? quint32(qMin<quint64>(allBytes / seconds, 0xffffffffu)) : 0);
    putU32(avih, 0);
    putU32(avih, kAviHasIndex | kAviMustUseIndex);
    putU32(avih, firstFrames);
    putU32(avih, 0);
    putU32(avih, streams);
    putU32(avih, largestChunk);
    putU32(avih, width);
    putU32(avih, height);
    for (int i = 0; i < 4; ++i)
        putU32(avih, 0);

    // The index is filled up with zeros to kSuperIndexSize whatever the number of entries. Without
    // that the header list would grow with the segments and no longer fit its place.
    const auto superIndexOf = [this](int stream, const char *chunkId) {
        QByteArray indx;
        putU16(indx, 4);
        indx.append('\0');
        indx.append('\0'); // an index of indexes
        putU32(indx, quint32(superIndex[stream].size()));
        putFourcc(indx, chunkId);
        for (int i = 0; i < 3; ++i)
            putU32(indx, 0);
        for (const AviSuperEntry &entry : superIndex[stream]) {
            putU64(indx, entry.offset);
            putU32(indx, entry.size);
            putU32(indx, entry.duration);
        }
        indx.append(QByteArray(kSuperIndexSize - indx.size(), '\0'));
        return indx;
    };

    QByteArray strh;
    putFourcc(strh, "vids");
    putFourcc(strh, fourcc);
    putU32(strh, 0);
    putU16(strh, 0);
    putU16(strh, 0);
    putU32(strh, 0);
    // Scale and rate: the rate divided by the scale gives the frames per second.
    putU32(strh, 1);
    putU32(strh, fps);
    putU32(strh, 0);
    putU32(strh, quint32(frames));
    putU32(strh, largestChunk);
    putU32(strh, 0xffffffffu);
    putU32(strh, 0);
    putU16(strh, 0);
    putU16(strh, 0);
    putU16(strh, quint16(width));
    putU16(strh, quint16(height));

    QByteArray strf;
    // The size of this format header itself: the fields up to the last zero add up to 40 bytes.
    putU32(strf, 40);
    putU32(strf, width);
    putU32(strf, height);
    putU16(strf, 1);
    putU16(strf, 24);
    putFourcc(strf, fourcc);
    putU32(strf, width * height * 3);
    for (int i = 0; i < 4; ++i)
        putU32(strf, 0);

    QByteArray videoList;
    putChunk(videoList, "strh", strh);
    putChunk(videoList, "strf", strf);
    putChunk(videoList, "indx", superIndexOf(0, "00dc"));
    QByteArray hdrl;
    putChunk(hdrl, "avih", avih);
    hdrl.append(listOf("strl", videoList));

    if (hasAudio) {
        const quint32 align = blockAlign();
        QByteArray ash;
        putFourcc(ash, "auds");
        putU32(ash, 0);
        putU32(ash, 0);
        putU16(ash, 0);
        putU16(ash, 0);
        putU32(ash, 0);
        // Rate over scale gives samples per second here as well: at 48000 Hz with 4-byte samples,
        // 192000 / 4.
        putU32(ash, align);
        putU32(ash, audio.samples_per_second * align);
        putU32(ash, 0);
        putU32(ash, quint32(audioBytes / align));
        putU32(ash, quint32(qMin<quint64>(kAudioPiece, 0xffffffffu)));
        putU32(ash, 0xffffffffu);
        putU32(ash, align);
        for (int i = 0; i < 4; ++i)
            putU16(ash, 0);
        QByteArray wave;
        putU16(wave, 1); // PCM
        putU16(wave, quint16(audio.channels));
        putU32(wave, audio.samples_per_second);
        putU32(wave, audio.samples_per_second * align);
        putU16(wave, quint16(align));
        putU16(wave, quint16(audio.bits));
        putU16(wave, 0);
        QByteArray audioList;
        putChunk(audioList, "strh", ash);
        putChunk(audioList, "strf", wave);
        putChunk(audioList, "indx", superIndexOf(1, "01wb"));
        hdrl.append(listOf("strl", audioList));
    }

    QByteArray dmlh;
    // Frames of the whole movie, over all segments; the zeros after it keep the chunk at a fixed
    // 248 bytes.
    putU32(dmlh, quint32(frames));
    dmlh.append(QByteArray(244, '\0'));
    QByteArray odml;
    putChunk(odml, "dmlh", dmlh);
    hdrl.append(listOf("odml", odml));
    return listOf("hdrl", hdrl);
}

// Estimates how large the current RIFF would be if it took extra more bytes and were then closed,
// so that addChunk can decide before writing.
quint64 gwavi_t::segmentSizeWith(quint64 extra) const
{
    const AviSegment &segment = segments.last();
    quint64 size = quint64(file.pos()) - segment.riffOffset + extra;
    // The indexes still to come at the segment's end.
    for (int stream = 0; stream < 2; ++stream) {
        // One entry more than there are chunks, for the chunk about to be added; it is counted for
        // both streams, which errs on the large side. With 10 video chunks in the first segment
        // the video part is 32 + 88 for its standard index and 176 for idx1.
        const quint64 entries = quint64(segment.chunks[stream].size()) + 1;
        size += 32 + 8 * entries;
        if (segments.size() == 1)
            size += 16 * entries;
    }
    return size + 8;
}

// Only the first RIFF carries the header list. Both list sizes are written as 0 and filled in by
// endSegment, once they are known.
bool gwavi_t::beginSegment()
{
    AviSegment segment;
    segment.riffOffset = quint64(file.pos());
    QByteArray start;
    putFourcc(start, "RIFF");
    putU32(start, 0);
    putFourcc(start, segments.isEmpty() ? "AVI " : "AVIX");
    if (segments.isEmpty()) {
        const QByteArray hdrl = header();
        headerSize = hdrl.size();
        start.append(hdrl);
    }
    // The 8 bytes are the LIST code and its size, which come between the end of start so far and
    // the "movi" FOURCC.
    segment.moviOffset = segment.riffOffset + quint64(start.size()) + 8;
    putFourcc(start, "LIST");
    putU32(start, 0);
    putFourcc(start, "movi");
    segments.append(segment);
    return write(start);
}

// Closes the segment's movie list with its standard indexes, the first
// segment also with idx1, and writes the sizes of its lists.
bool gwavi_t::endSegment(bool last)
{
    AviSegment &segment = segments.last();
    const char *const ids[2] = {"00dc", "01wb"};
    const char *const indexIds[2] = {"ix00", "ix01"};
    for (int stream = 0; stream < (hasAudio ? 2 : 1); ++stream) {
        const QVector<AviChunkEntry> &chunks = segment.chunks[stream];
        if (chunks.isEmpty())
            continue;
        // Offsets count from the segment's start, which every chunk of it
        // lies within 4 GB of.
        const quint64 base = segment.riffOffset;
        QByteArray ix;
        putU16(ix, 2);
        ix.append('\0');
        ix.append('\1'); // an index of chunks
        putU32(ix, quint32(chunks.size()));
        putFourcc(ix, ids[stream]);
        putU64(ix, base);
        putU32(ix, 0);
        for (const AviChunkEntry &chunk : chunks) {
            // Standard indexes point at the chunk's data, whereas idx1 below points at its header.
            putU32(ix, quint32(chunk.dataOffset - base));
            putU32(ix, chunk.size);
        }
        const quint64 at = quint64(file.pos());
        QByteArray chunk;
        putChunk(chunk, indexIds[stream], ix);
        if (!write(chunk))
            return false;
        // The header has room for a fixed number of entries, so one segment too many fails the
        // movie rather than lengthening the header.
        if (superIndex[stream].size() >= kSuperIndexEntries) {
            aviKitError("the movie is too long for its index");
            failed = true;
            return false;
        }
        const quint32 duration = stream == 0 ? quint32(chunks.size()) : quint32(segment.audioUnits);
        superIndex[stream].append({at, quint32(chunk.size()), duration});
    }
    // Taken before idx1 is written: the standard indexes lie inside the movie list, idx1 after it.
    const quint64 moviEnd = quint64(file.pos());
    QByteArray moviSize;
    // Counted from the "movi" FOURCC, which directly follows the size field; hence the field lies
    // 4 bytes before moviOffset.
    putU32(moviSize, quint32(moviEnd - segment.moviOffset));
    if (!writeAt(segment.moviOffset - 4, moviSize))
        return false;

    if (segments.size() == 1) {
        QByteArray idx1;
        QVector<QPair<quint64, int>> order;
        for (int stream = 0; stream < 2; ++stream) {
            for (int i = 0; i < segment.chunks[stream].size(); ++i)
                order.append({segment.chunks[stream].at(i).dataOffset, stream});
        }
        // idx1 lists the chunks of both streams mixed, in the order they lie in the file, so they
        // are sorted by offset.
        std::sort(order.begin(), order.end());
        // Position reached in each stream's list. Those lists already ascend by offset, so taking
        // the next one of the stream finds the chunk that belongs to the sorted entry.
        QVector<int> next(2, 0);
        for (const auto &entry : order) {
            // The first chunk's header directly follows the 4-byte "movi" code, so its offset
            // comes out as 4.
            const AviChunkEntry &chunk = segment.chunks[entry.second].at(next[entry.second]++);
            putFourcc(idx1, ids[entry.second]);
            putU32(idx1, kAviIndexKeyFrame);
            // From the "movi" FOURCC to the chunk's header.
            putU32(idx1, quint32(chunk.dataOffset - 8 - segment.moviOffset));
            putU32(idx1, chunk.size);
        }
        QByteArray chunk;
        putChunk(chunk, "idx1", idx1);
        if (!write(chunk))
            return false;
    }
    const quint64 riffEnd = quint64(file.pos());
    QByteArray riffSize;
    // A RIFF's size leaves out its own code and size field, 8 bytes together.
    putU32(riffSize, quint32(riffEnd - segment.riffOffset - 8));
    if (!writeAt(segment.riffOffset + 4, riffSize))
        return false;
    // beginSegment appends to segments, which may move the elements, so the segment reference must
    // not be used after this call.
    return last || beginSegment();
}

bool gwavi_t::addChunk(int stream, const unsigned char *data, size_t len)
{
    if (failed)
        return false;
    if (len > 0x7fffffffu) {
        aviKitError("a chunk larger than 2 GB cannot be written");
        return false;
    }
    // Header plus data padded to even: 5 bytes of data take 8 + 6 = 14.
    const quint64 chunkSize = 8 + ((quint64(len) + 1) & ~quint64(1));
    AviSegment *segment = &segments.last();
    // A segment without chunks takes the next one whatever its size. Otherwise a chunk larger than
    // the limit would end one empty segment after another.
    const bool empty = segment->chunks[0].isEmpty() && segment->chunks[1].isEmpty();
    if (!empty && segmentSizeWith(chunkSize) > segmentLimit) {
        if (!endSegment(false))
            return false;
        // Fetched again, because ending the segment appended a new one and the old pointer may no
        // longer hold.
        segment = &segments.last();
    }
    QByteArray bytes;
    putFourcc(bytes, stream == 0 ? "00dc" : "01wb");
    putU32(bytes, quint32(len));
    // Noted before the write moves the position; the 8 bytes skip the chunk's code and size.
    const quint64 dataOffset = quint64(file.pos()) + 8;
    bytes.append(reinterpret_cast<const char *>(data), int(len));
    if (len & 1)
        bytes.append('\0');
    if (!write(bytes))
        return false;
    // Entered only after the write succeeded, so the indexes do not name a chunk that failed.
    segment->chunks[stream].append({dataOffset, quint32(len)});
    largestChunk = qMax(largestChunk, quint32(len));
    return true;
}

gwavi_t *gwavi_open(const char *filename, unsigned int width, unsigned int height, const char *fourcc,
                    unsigned int fps, const gwavi_audio_t *audio)
{
    // The arguments are checked before the file is opened, since opening truncates a file already
    // there.
    if (!filename || !fps) {
        aviKitError("a movie needs a file name and a frame rate");
        return nullptr;
    }
    if (fourcc && *fourcc && gwavi_check_fourcc(fourcc) != 0)
        return nullptr;
    if (audio && (audio->channels == 0 || audio->bits == 0 || audio->samples_per_second == 0)) {
        aviKitError("the audio format is incomplete");
        return nullptr;
    }
    auto *movie = new gwavi_t;
    movie->file.setFileName(QString::fromUtf8(filename));
    if (!movie->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        aviKitError("the movie file cannot be made");
        delete movie;
        return nullptr;
    }
    movie->width = width;
    movie->height = height;
    movie->fps = fps;
    if (fourcc)
        std::strncpy(movie->fourcc, fourcc, 4);
    if (audio) {
        movie->hasAudio = true;
        movie->audio = *audio;
    }
    if (!movie->beginSegment()) {
        delete movie;
        return nullptr;
    }
    return movie;
}

int gwavi_add_frame(gwavi_t *gwavi, const unsigned char *buffer, size_t len)
{
    // A null buffer is accepted with length 0; that adds an empty chunk, which still counts as a
    // frame.
    if (!gwavi || (!buffer && len)) {
        aviKitError("no movie or no frame");
        return -1;
    }
    if (!gwavi->addChunk(0, buffer, len))
        return -1;
    ++gwavi->frames;
    return 0;
}

int gwavi_add_audio(gwavi_t *gwavi, const unsigned char *buffer, size_t len)
{
    if (!gwavi || !gwavi->hasAudio || (!buffer && len)) {
        aviKitError("no movie with an audio stream");
        return -1;
    }
    const size_t align = gwavi->blockAlign();
    // The largest whole number of samples that fits a piece, so a sample is not split between
    // chunks: with 6-byte samples 1048576 becomes 1048572.
    const size_t piece = kAudioPiece - kAudioPiece % align;
    for (size_t done = 0; done < len;) {
        const size_t size = qMin(piece, len - done);
        if (!gwavi->addChunk(1, buffer + done, size))
            return -1;
        // Added after addChunk, which may have begun a new segment; the samples must count for the
        // segment that holds them.
        gwavi->segments.last().audioUnits += size / align;
        gwavi->audioBytes += size;
        done += size;
    }
    return 0;
}

int gwavi_set_size(gwavi_t *gwavi, unsigned int width, unsigned int height)
{
    if (!gwavi) {
        aviKitError("no movie to resize");
        return -1;
    }
    // Nothing is written yet: header() reads the size when gwavi_close builds the final list.
    gwavi->width = width;
    gwavi->height = height;
    return 0;
}

int gwavi_set_segment_limit(gwavi_t *gwavi, uint64_t bytes)
{
    // A segment must hold its lists and indexes beside one frame.
    if (!gwavi || bytes < 4096 || bytes > gwavi_default_segment_limit)
        return -1;
    // Takes effect with the next chunk; the current segment is not split afterwards.
    gwavi->segmentLimit = bytes;
    return 0;
}

int gwavi_close(gwavi_t *gwavi)
{
    if (!gwavi) {
        aviKitError("no movie to close");
        return -1;
    }
    // Must come before header(), because it adds the last segment's entries to the super indexes
    // that the header list contains.
    bool ok = gwavi->endSegment(true);
    if (ok) {
        const QByteArray hdrl = gwavi->header();
        // The header list starts at byte 12, after "RIFF", the size and "AVI ". A list of another
        // length would run into the movie data or leave a gap, so it is not written.
        ok = hdrl.size() == gwavi->headerSize && gwavi->writeAt(12, hdrl);
    }
    if (!gwavi->file.flush()) {
        aviKitError("writing the movie failed");
        ok = false;
    }
    gwavi->file.close();
    // Closing can still bring up a write error, so the file's state is asked once more before
    // success is reported.
    if (gwavi->file.error() != QFileDevice::NoError)
        ok = false;
    ok = ok && !gwavi->failed;
    delete gwavi;
    return ok ? 0 : -1;
}

// The comparison is exact and case-sensitive: "mjpg" is refused. Null is refused too, while
// gwavi_open lets a null or empty code pass without asking here.
int gwavi_check_fourcc(const char *fourcc)
{
    static const char *const accepted[] = {"MJPG", "XVID", "DIVX", "DX50", "FMP4", "H264", "X264", "MP42", "MP4V"};
    if (fourcc) {
        for (const char *code : accepted) {
            if (std::strcmp(code, fourcc) == 0)
                return 0;
        }
    }
    aviKitError("unsupported video code");
    return -1;
}

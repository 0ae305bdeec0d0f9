/*
 * Fixes the layout of the shared segments and supplies what CSharedMemory needs for each record
 * type. A record ends in a stamp, by which a reader tells whether the segment is newer than its
 * local copy. Texts sit in fixed fields that are read and written unit by unit. The asserts pin
 * sizes and offsets, and the overloads of defaultFill(), sanitize() and segmentName() are chosen
 * by record type.
 */
#pragma once

#include <QString>
#include <QtEndian>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

// The four records the controller and the visualizer exchange, byte for byte
// as both programs lay them out in shared memory. Every field is little-endian
// and the records are packed, so the layout does not depend on the compiler.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the link records are read in place as little-endian");

namespace zov3e2 {

constexpr quint32 kProtocolVersion = 20220101;
// A heartbeat's start value: 25 cycles of 40 ms make one second until a silent program counts as
// absent.
constexpr qint32 kHeartbeat = 25;
constexpr int kUniverseCount = 40;
constexpr int kUniverseSize = 512;
// 40 * 512 = 20480 bytes.
constexpr quint32 kLevelBytes = kUniverseCount * kUniverseSize;
constexpr quint32 kMaxFixtures = 1024;
constexpr quint32 kMaxBeams = 255;

#pragma pack(push, 1)

// A zero-terminated UTF-16LE text of N units. Kept as bytes so that its
// alignment stays 1 inside the packed records.
template<int N>
struct SUtf16Text
{
    static constexpr int kUnits = N;
    quint8 bytes[2 * N];

    // Low byte first: bytes 0x41, 0x04 give 0x0441. The index is not checked, so i must lie in 0
    // to N-1.
    quint16 unit(int i) const { return quint16(bytes[2 * i] | (bytes[2 * i + 1] << 8)); }
    bool isEmpty() const { return unit(0) == 0; }
    int length() const
    {
        // Stops at N-1 even when no zero was found, so a field without a terminator is never read
        // past its end. With N = 17 the longest text is 16 units.
        int n = 0;
        while (n < N - 1 && unit(n) != 0)
            ++n;
        return n;
    }
    QString text() const
    {
        const int n = length();
        QString s(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            s[i] = QChar(unit(i));
        return s;
    }
    bool equals(const QString &s) const
    {
        // A string of N or more units never matches, not even the cut copy that setText() stored
        // from it.
        if (s.size() >= N || length() != s.size())
            return false;
        for (int i = 0; i < s.size(); ++i) {
            if (unit(i) != s.at(i).unicode())
                return false;
        }
        return true;
    }
    // Longer text is cut to N-1 units; the rest of the field is zeroed so no
    // tail of an earlier, longer text survives.
    void setText(const QString &s)
    {
        const int n = qMin(s.size(), N - 1);
        for (int i = 0; i < n; ++i) {
            const quint16 u = s.at(i).unicode();
            bytes[2 * i] = quint8(u & 0xff);
            bytes[2 * i + 1] = quint8(u >> 8);
        }
        // As n is at most N-1, at least one zero unit is written. For two units in a field of 17,
        // this clears 30 bytes from offset 4.
        std::memset(bytes + 2 * n, 0, size_t(2 * (N - n)));
    }
    void clear() { std::memset(bytes, 0, sizeof(bytes)); }
    // A peer may leave the field without a terminator.
    void terminate() { bytes[2 * N - 2] = bytes[2 * N - 1] = 0; }
};

// Both programs' state shares this record, and CSharedMemory writes records whole. Writing from an
// outdated local copy would put back the other program's older fields, so changes belong in
// CSharedMemory::update(), which reads and writes under one segment lock.
struct SSettings
{
    quint32 visualizerVersion;
    qint32 visualizerHeartbeat;
    quint8 visualizerRunning;
    // Moves openedShowFile from offset 9 to 10, so its two-byte units start at even offsets.
    quint8 pad0;
    SUtf16Text<512> openedShowFile;
    quint8 changedStartedClosed;
    quint8 changedOpenedShowFile;
    quint32 controllerVersion;
    quint8 fullMode;
    quint8 pad1;
    SUtf16Text<17> language;
    qint32 softwareType;
    qint32 controllerHeartbeat;
    SUtf16Text<128> softwareName;
    SUtf16Text<128> oemCode;
    SUtf16Text<512> requestedShowFile;
    quint8 shutdownRequest;
    quint8 changedFullMode;
    quint8 changedLanguage;
    quint8 changedLightingSoftware;
    quint8 changedOemCode;
    quint8 changedRequestedShowFile;
    quint8 changedShutdown;
    // Fills 2627 to 3144, which puts the stamp on a multiple of 8 and makes the record 3152 bytes,
    // or 197 * 16, as CSharedMemory requires.
    quint8 reserved[517];
    // Nanoseconds from stampNow(). A reader copies the record only when this is greater than the
    // stamp of its local copy.
    qint64 stamp;

    // The running flag alone is not enough: a program that died leaves it set, and only a
    // heartbeat of 0 then shows that it is gone.
    bool visualizerPresent() const { return visualizerRunning != 0 && visualizerHeartbeat != 0; }
    // Type 0 is the visualizer's own, so here it means that no controller has signed in. A newly
    // zeroed record therefore shows neither program as present.
    bool controllerPresent() const { return softwareType != 0 && controllerHeartbeat != 0; }
};

struct SDmxData
{
    quint8 levels[kLevelBytes];
    quint32 highWaterMark;
    // Brings the stamp to 20488, a multiple of 8, and the record to 20496 = 1281 * 16.
    quint8 pad[4];
    qint64 stamp;
};

struct SFixtureEntry
{
    quint64 key;
    qint32 dmxAddress;
    qint32 mode;
    SUtf16Text<512> profilePath;
    qint32 x;
    qint32 y;
    quint8 valid;
    quint8 uuid[16];
    // Rounds the entry up from 1065 to 1072 bytes, so that key stays on a multiple of 8 in each
    // element of the array.
    quint8 pad[7];
};

// Only the first count entries are cleaned by sanitize(), so loops must stop at count. At over a
// megabyte the record does not belong on a thread's stack; CSharedMemory keeps its copy on the
// heap.
struct SFixtures
{
    quint32 count;
    quint8 pad[4];
    SFixtureEntry entries[kMaxFixtures];
    qint64 stamp;
};

struct SBeamPos
{
    qint32 index;
    float x;
    float y;
};

struct SFixturePosEntry
{
    quint64 key;
    qint32 x;
    qint32 y;
    quint32 beamCount;
    // All 255 slots take up room whatever beamCount says: 20 + 255 * 12 = 3080, where uuid begins.
    // Only the first beamCount slots are meant to be read.
    SBeamPos beams[kMaxBeams];
    quint8 uuid[16];
};

struct SFixturesPos
{
    quint32 count;
    quint8 pad[4];
    // 8 + 1024 * 3096 = 3170312, the offset of the stamp.
    SFixturePosEntry entries[kMaxFixtures];
    qint64 stamp;
};

#pragma pack(pop)

// Both programs must agree on these numbers. On attaching, CSharedMemory only checks that the
// segment is at least as large as the record, so a field moved within the same size would go
// unnoticed at run time and be read from the wrong bytes.
static_assert(sizeof(SSettings) == 3152, "SSettings layout");
static_assert(offsetof(SSettings, visualizerHeartbeat) == 4, "SSettings layout");
static_assert(offsetof(SSettings, visualizerRunning) == 8, "SSettings layout");
static_assert(offsetof(SSettings, openedShowFile) == 10, "SSettings layout");
static_assert(offsetof(SSettings, changedStartedClosed) == 1034, "SSettings layout");
static_assert(offsetof(SSettings, changedOpenedShowFile) == 1035, "SSettings layout");
static_assert(offsetof(SSettings, controllerVersion) == 1036, "SSettings layout");
static_assert(offsetof(SSettings, fullMode) == 1040, "SSettings layout");
static_assert(offsetof(SSettings, language) == 1042, "SSettings layout");
static_assert(offsetof(SSettings, softwareType) == 1076, "SSettings layout");
static_assert(offsetof(SSettings, controllerHeartbeat) == 1080, "SSettings layout");
static_assert(offsetof(SSettings, softwareName) == 1084, "SSettings layout");
static_assert(offsetof(SSettings, oemCode) == 1340, "SSettings layout");
static_assert(offsetof(SSettings, requestedShowFile) == 1596, "SSettings layout");
static_assert(offsetof(SSettings, shutdownRequest) == 2620, "SSettings layout");
static_assert(offsetof(SSettings, changedFullMode) == 2621, "SSettings layout");
static_assert(offsetof(SSettings, changedLanguage) == 2622, "SSettings layout");
static_assert(offsetof(SSettings, changedLightingSoftware) == 2623, "SSettings layout");
static_assert(offsetof(SSettings, changedOemCode) == 2624, "SSettings layout");
static_assert(offsetof(SSettings, changedRequestedShowFile) == 2625, "SSettings layout");
static_assert(offsetof(SSettings, changedShutdown) == 2626, "SSettings layout");
static_assert(offsetof(SSettings, reserved) == 2627, "SSettings layout");
static_assert(offsetof(SSettings, stamp) == 3144, "SSettings layout");

static_assert(sizeof(SDmxData) == 20496, "SDmxData layout");
static_assert(offsetof(SDmxData, highWaterMark) == 20480, "SDmxData layout");
static_assert(offsetof(SDmxData, stamp) == 20488, "SDmxData layout");

static_assert(sizeof(SFixtureEntry) == 1072, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, dmxAddress) == 8, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, mode) == 12, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, profilePath) == 16, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, x) == 1040, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, y) == 1044, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, valid) == 1048, "SFixtureEntry layout");
static_assert(offsetof(SFixtureEntry, uuid) == 1049, "SFixtureEntry layout");
static_assert(sizeof(SFixtures) == 1097744, "SFixtures layout");
static_assert(offsetof(SFixtures, entries) == 8, "SFixtures layout");
static_assert(offsetof(SFixtures, stamp) == 1097736, "SFixtures layout");

static_assert(sizeof(SBeamPos) == 12, "SBeamPos layout");
static_assert(sizeof(SFixturePosEntry) == 3096, "SFixturePosEntry layout");
static_assert(offsetof(SFixturePosEntry, x) == 8, "SFixturePosEntry layout");
static_assert(offsetof(SFixturePosEntry, beamCount) == 16, "SFixturePosEntry layout");
static_assert(offsetof(SFixturePosEntry, beams) == 20, "SFixturePosEntry layout");
static_assert(offsetof(SFixturePosEntry, uuid) == 3080, "SFixturePosEntry layout");
static_assert(sizeof(SFixturesPos) == 3170320, "SFixturesPos layout");
static_assert(offsetof(SFixturesPos, entries) == 8, "SFixturesPos layout");
static_assert(offsetof(SFixturesPos, stamp) == 3170312, "SFixturesPos layout");

// What a program puts into a segment it creates.
void defaultFill(SSettings &record);
// Called on the local copy under the segment lock, before the whole record is stamped and copied
// into the new segment.
void defaultFill(SDmxData &record);
void defaultFill(SFixtures &record);
void defaultFill(SFixturesPos &record);

// What the other program wrote is outside input: counts, marks and texts are
// brought back into their fields before anyone reads the local copy.
void sanitize(SSettings &record);
// Works on the local copy only; the segment itself keeps what was written until the next write
// from this side.
void sanitize(SDmxData &record);
void sanitize(SFixtures &record);
void sanitize(SFixturesPos &record);

// The segment names; the record type picks its own.
inline const char *segmentName(const SSettings *) { return "Zov3E2_Settings"; }
// The pointer serves only to choose the overload: CSharedMemory passes a typed null, so it must
// not be dereferenced. A new record type needs its own overload here, beside its defaultFill() and
// sanitize().
inline const char *segmentName(const SDmxData *) { return "Zov3E2_DMX"; }
inline const char *segmentName(const SFixtures *) { return "Zov3E2_Fixtures"; }
inline const char *segmentName(const SFixturesPos *) { return "Zov3E2_FixturesPos"; }

} // namespace zov3e2

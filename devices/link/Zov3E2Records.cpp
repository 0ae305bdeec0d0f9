/*
 * Gives a new record its first contents and brings a copied-in one back within its limits.
 * CSharedMemory calls defaultFill() on the local copy when it creates a segment, and sanitize() on
 * the local copy after each copy from the segment.
 */
#include "Zov3E2Records.h"

#include "Zov3E2_SharedSettings.h"

namespace zov3e2 {

void defaultFill(SSettings &record)
{
    std::memset(static_cast<void *>(&record), 0, sizeof(record));
    if (record.language.isEmpty())
        record.language.setText(Zov3E2_SharedSettings::defaultLanguage());
}

void defaultFill(SDmxData &record)
{
    // The stamp is not touched here: CSharedMemory sets it right after the fill.
    std::memset(record.levels, 0, sizeof(record.levels));
    record.highWaterMark = 0;
}

void defaultFill(SFixtures &record)
{
    record.count = 0;
    std::memset(static_cast<void *>(record.entries), 0, sizeof(record.entries));
}

void defaultFill(SFixturesPos &record)
{
    record.count = 0;
    std::memset(static_cast<void *>(record.entries), 0, sizeof(record.entries));
}

void sanitize(SSettings &record)
{
    record.openedShowFile.terminate();
    record.language.terminate();
    record.softwareName.terminate();
    record.oemCode.terminate();
    record.requestedShowFile.terminate();
    // A heartbeat above the start value would keep a silent peer present
    // longer than a second, a negative one for ever.
    record.visualizerHeartbeat = qBound(0, record.visualizerHeartbeat, kHeartbeat);
    record.controllerHeartbeat = qBound(0, record.controllerHeartbeat, kHeartbeat);
}

void sanitize(SDmxData &record)
{
    // A mark of exactly 20480, the size of levels, is kept; anything larger becomes 20480.
    record.highWaterMark = qMin(record.highWaterMark, kLevelBytes);
}

void sanitize(SFixtures &record)
{
    // Bounded before the loop, which would otherwise run past entries: a count of 5000 becomes
    // 1024. Entries from count on are left as they came.
    record.count = qMin(record.count, kMaxFixtures);
    for (quint32 i = 0; i < record.count; ++i)
        record.entries[i].profilePath.terminate();
}

void sanitize(SFixturesPos &record)
{
    record.count = qMin(record.count, kMaxFixtures);
    for (quint32 i = 0; i < record.count; ++i)
        record.entries[i].beamCount = qMin(record.entries[i].beamCount, kMaxBeams);
}

} // namespace zov3e2

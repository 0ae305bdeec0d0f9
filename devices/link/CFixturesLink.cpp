/*
 * Fills one entry of the fixture list inside the base class's append, zeroing it first so nothing
 * from an earlier list remains.
 */
#include "CFixturesLink.h"

#include <QUuid>

#include <cstring>

using zov3e2::SFixtureEntry;

bool CFixturesLink::addFixture(const QString &profilePath, int dmxAddress, int mode, const QString &uuid, int x, int y)
{
    return append([&](SFixtureEntry &entry) {
        std::memset(static_cast<void *>(&entry), 0, sizeof(entry));
        entry.key = 0;
        entry.dmxAddress = dmxAddress;
        // Modes outside 0 to 127 are stored as 0.
        entry.mode = (mode >= 0 && mode < 128) ? mode : 0;
        entry.profilePath.setText(profilePath);
        entry.x = x;
        entry.y = y;
        entry.valid = 1;
        // Text that is no valid UUID gives 16 zero bytes.
        const QByteArray bytes = QUuid(uuid).toRfc4122();
        std::memcpy(entry.uuid, bytes.constData(), qMin<size_t>(sizeof(entry.uuid), size_t(bytes.size())));
        return true;
    });
}

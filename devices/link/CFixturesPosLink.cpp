#include "CFixturesPosLink.h"

#include <QUuid>

#include <cstring>

using zov3e2::kMaxBeams;
using zov3e2::SBeamPos;
using zov3e2::SFixturePosEntry;

bool CFixturesPosLink::addFixture(const QString &uuid, int x, int y, const QVector<SBeamPos> &beams)
{
    return append([&](SFixturePosEntry &entry) {
        // A key left from an earlier list would make the reader match the
        // wrong fixture; zero sends it to the UUID.
        entry.key = 0;
        const QByteArray bytes = QUuid(uuid).toRfc4122();
        std::memset(entry.uuid, 0, sizeof(entry.uuid));
        std::memcpy(entry.uuid, bytes.constData(), qMin<size_t>(sizeof(entry.uuid), size_t(bytes.size())));
        entry.x = x;
        entry.y = y;
        entry.beamCount = 0;
        if (beams.size() > int(kMaxBeams))
            return false;
        entry.beamCount = quint32(beams.size());
        if (!beams.isEmpty())
            std::memcpy(static_cast<void *>(entry.beams), beams.constData(), sizeof(SBeamPos) * size_t(beams.size()));
        return true;
    });
}

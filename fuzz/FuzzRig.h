#pragma once

// The patch the model harnesses start from: the two-beam profile of the
// profile tests, embedded, and two fixtures with known identities, so that
// stored references (FIXTURE, BEAM, VEXUID) find something to point to.
//
//   fixture  VEXUID                                 address
//   A        5ce0e5ce-0000-4000-8000-00000000000a   1.1
//   B        5ce0e5ce-0000-4000-8000-00000000000b   1.20

#include "FuzzSupport.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace zenfuzz {

inline const QByteArray &rigPatch()
{
    static const QByteArray patch = [] {
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CShow show;
        CFPXFixture *profile = show.GetProfile(profileLibraryPath() + QStringLiteral("_user/TwoBeam.fpx2"), 0);
        if (!profile)
            fail("the rig's profile is missing");
        const struct { const char *uuid; quint16 address; } fixtures[] = {
            {"5ce0e5ce-0000-4000-8000-00000000000a", 1},
            {"5ce0e5ce-0000-4000-8000-00000000000b", 20},
        };
        for (const auto &f : fixtures) {
            auto *fixture = new CDmxFixture(profile);
            fixture->setUuid(QString::fromLatin1(f.uuid));
            fixture->setAddress(CDmxAddr(f.address, 1));
            show.AddFixture(fixture);
        }
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        show.savePatch(writer);
        return xml;
    }();
    return patch;
}

// A new show of the given kind (the current show from then on) holding the
// rig's patch.
template<typename Show>
std::unique_ptr<Show> rigShow()
{
    const QByteArray &patch = rigPatch();
    auto show = std::make_unique<Show>();
    QXmlStreamReader reader(patch);
    show->CShow::LoadFile(reader); // the scene shows leave the file to the project
    if (show->GetFixtureCount() != 2)
        fail("the rig's patch did not load");
    return show;
}

} // namespace zenfuzz

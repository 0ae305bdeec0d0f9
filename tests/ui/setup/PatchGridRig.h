#pragma once

// A project with a group "All", profiles of a given channel count read from
// a temporary library, and fixtures patched straight into it, for the patch
// grid's tests.

#include "SetupLibraryFixtures.h"

#include "CDmxFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CZentrova5Project.h"
#include "QVexUndoCommand.h"

#include <QUndoStack>

#include <memory>

class PatchGridRig
{
public:
    PatchGridRig() { CFixtureAddr::setUniverseMaximum(100); }
    ~PatchGridRig() { endCase(); }

    void startCase()
    {
        endCase();
        library = std::make_unique<setuplibrary::TemporaryLibrary>();
        project = std::make_unique<CZentrova5Project>(false);
        project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        project->SetUniverseCount(1);
    }

    // The stack lets go of its fixtures while the project still exists.
    void endCase()
    {
        undoStack()->clear();
        project.reset();
        library.reset();
    }

    // One profile per channel count, read through the show.
    CFPXFixture *profile(int channels)
    {
        const QString name = QStringLiteral("p%1.fpx2").arg(channels);
        if (!QFileInfo::exists(library->path() + QLatin1Char('/') + name))
            setuplibrary::writeProfile(library->path(), name, {channels});
        return project->GetProfile(name, 0);
    }

    CDmxFixture *patch(int channels, int address, int universe = 1, const QString &name = QStringLiteral("Par"))
    {
        auto *fixture = new CDmxFixture(profile(channels));
        fixture->setIndex(project->GetFixtureCount() + 1);
        fixture->setName(name);
        fixture->setAddress(CDmxAddr(quint16(address), quint16(universe)));
        project->AddFixture(fixture);
        project->firstFixtureGroup()->append(fixture);
        return fixture;
    }

    // "u.c" of a fixture's address.
    static QString where(const CFixture *fixture)
    {
        return QStringLiteral("%1.%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
    }

    std::unique_ptr<setuplibrary::TemporaryLibrary> library;
    std::unique_ptr<CZentrova5Project> project;
};

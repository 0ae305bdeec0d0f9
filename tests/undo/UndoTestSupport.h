#pragma once

// What every rig of the command tests stands on: the profiles they patch (a
// 16-channel bar, the one-channel dimmer and the two-beam head of the
// profile tests), addresses written "u.c", and a main that brings up the
// application object in a throw-away home folder.

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "QVexApplication.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class UndoProfileRig
{
public:
    enum Profile { Bar16, Dimmer, TwoBeam };

    CFPXFixture *profile(Profile which) const { return m_profiles[which]; }

    static CDmxAddr address(int channel, int universe)
    {
        CDmxAddr a;
        a.address = quint16(channel);
        a.universe = quint16(universe);
        return a;
    }

    // "u.c" of a fixture's address, "-" when it stands unpatched.
    static QString where(const CFixture *fixture)
    {
        if (!fixture->isPatched())
            return QStringLiteral("-");
        return QStringLiteral("%1.%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
    }

protected:
    UndoProfileRig()
    {
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
    }

    ~UndoProfileRig()
    {
        for (CFPXFixture *profile : m_profiles)
            delete profile;
    }

    UndoProfileRig(const UndoProfileRig &) = delete;
    UndoProfileRig &operator=(const UndoProfileRig &) = delete;

    // Loaded once the core builder is up.
    void loadProfiles(const QString &bar16, const QString &dimmer, const QString &twoBeam)
    {
        m_profiles[Bar16] = new CFPXFixture(bar16, false);
        m_profiles[Dimmer] = new CFPXFixture(dimmer, false);
        m_profiles[TwoBeam] = new CFPXFixture(twoBeam, false);
    }

    CFPXFixture *m_profiles[3] = {};
};

#define UNDO_TEST_MAIN(TestClass)                                                                  \
    ZEN_TEST_ENTRY(int argc, char **argv)                                                          \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        if (!home.isValid())                                                                       \
            return 1;                                                                              \
        qputenv("HOME", QFile::encodeName(home.path()));                                           \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/share")));      \
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));   \
        QVexApplication app(argc, argv);                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

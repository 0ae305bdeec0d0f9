#pragma once

// What the command tests share: a show made fresh for every case, the
// profiles they patch (a 16-channel bar of this folder, and the one-channel
// dimmer and two-beam head of the profile tests), and a main that brings up
// the application object in a throw-away home folder.

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "QVexApplication.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

class UndoTestRig
{
public:
    enum Profile { Bar16, Dimmer, TwoBeam };

    UndoTestRig()
    {
        setBeamImageSize(36);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CFixtureAddr::setUniverseMaximum(100);
        m_profiles[Bar16] = new CFPXFixture(dataPath(QStringLiteral("Bar16.fpx2")), false);
        m_profiles[Dimmer] = new CFPXFixture(dataPath(QStringLiteral("../../profiles/data/sources/Dimmer.xml")), false);
        m_profiles[TwoBeam] = new CFPXFixture(dataPath(QStringLiteral("../../profiles/data/sources/TwoBeam.xml")), false);
    }

    ~UndoTestRig()
    {
        endCase();
        for (CFPXFixture *profile : m_profiles)
            delete profile;
    }

    static QString dataPath(const QString &name)
    {
        return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
    }

    CFPXFixture *profile(Profile which) const { return m_profiles[which]; }

    // A new show for the case; the stack is emptied first so that commands
    // holding fixtures of the old show let go of them before it goes.
    void startCase()
    {
        endCase();
        m_show = std::make_unique<CShow>();
    }

    void endCase()
    {
        undoStack()->clear();
        m_show.reset();
    }

    CShow *show() const { return m_show.get(); }

    // Patched straight into the show, bypassing the commands.
    CDmxFixture *patch(Profile which, int channel, int universe = 1, int index = 1)
    {
        auto *fixture = new CDmxFixture(m_profiles[which]);
        fixture->setIndex(index);
        fixture->setAddress(address(channel, universe));
        m_show->AddFixture(fixture);
        return fixture;
    }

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

    static QStringList where(const QList<CFixture *> &fixtures)
    {
        QStringList list;
        for (const CFixture *fixture : fixtures)
            list << where(fixture);
        return list;
    }

private:
    CFPXFixture *m_profiles[3] = {};
    std::unique_ptr<CShow> m_show;
};

// A view that counts the refreshes the commands ask for.
class CountingView : public QObject
{
    Q_OBJECT
public slots:
    void OnUpdateView() { ++updates; }
    void OnUpdateViewFixtureMoved() { ++fixtureMoves; }
    void OnUpdateViewMappingMoved() { ++mappingMoves; }

public:
    int updates = 0;
    int fixtureMoves = 0;
    int mappingMoves = 0;
};

#define UNDO_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char **argv)                                                                \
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

#pragma once

// What the command tests share: a show made fresh for every case on the
// profiles of UndoTestSupport.h (the bar is this folder's).

#include "UndoTestSupport.h"

#include "CFixtureBeam.h"
#include "CShow.h"
#include "FixtureParamCommands.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <QFileInfo>
#include <QUndoStack>

#include <memory>

class UndoTestRig : public UndoProfileRig
{
public:
    UndoTestRig()
    {
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        loadProfiles(dataPath(QStringLiteral("Bar16.fpx2")),
                     dataPath(QStringLiteral("../../profiles/data/sources/Dimmer.xml")),
                     dataPath(QStringLiteral("../../profiles/data/sources/TwoBeam.xml")));
    }

    ~UndoTestRig() { endCase(); }

    static QString dataPath(const QString &name)
    {
        return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
    }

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

    using UndoProfileRig::where;
    static QStringList where(const QList<CFixture *> &fixtures)
    {
        QStringList list;
        for (const CFixture *fixture : fixtures)
            list << where(fixture);
        return list;
    }

private:
    std::unique_ptr<CShow> m_show;
};

// A view that counts the refreshes the commands ask for.
class CountingView : public QObject, public IUndoCommandView, public IPlanMoveView
{
    Q_OBJECT
public slots:
    void OnUpdateView() override { ++updates; }
    void OnUpdateViewFixtureMoved() override { ++fixtureMoves; }
    void OnUpdateViewMappingMoved() override { ++mappingMoves; }

public:
    int updates = 0;
    int fixtureMoves = 0;
    int mappingMoves = 0;
};

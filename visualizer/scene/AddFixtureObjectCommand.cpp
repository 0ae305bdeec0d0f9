/*
 * Adds fixtures to the stage as one undoable step. One constructor builds a row from a profile on
 * consecutive DMX channels, the other copies given fixtures; both make the fixtures at once, but
 * they join the project only in redo(). undo() takes them out and keeps the same objects, so a
 * later redo() brings back the pointers fixtures() returned. m_ownsFixtures follows these steps
 * and tells the destructor whether to delete them.
 */
#include "AddFixtureObjectCommand.h"

#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "ILogger.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include "CFPXFixture.h"
#include "QTimerLocker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

namespace {

// Returns null when there is no builder or profile, or when the builder makes something other than
// a CKoFixture; that object is deleted here, as no caller would see it.
CKoFixture *AddFixtureObjectCommand_make(CFPXFixture *profile)
{
    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    CDmxFixture *made = builder && profile ? builder->createFixture(profile) : nullptr;
    auto *fixture = dynamic_cast<CKoFixture *>(made);
    if (!fixture)
        delete made;
    return fixture;
}

void AddFixtureObjectCommand_processEvents()
{
    QTimerLocker::processEventsWhenFree();
}

// New fixtures stand in a row this far apart, centred on x = 0 at this
// height.
constexpr float AddFixtureObjectCommand_spacing = 50.0f;
constexpr float AddFixtureObjectCommand_rowHeight = 400.0f;

// Four fixtures start at -100 and stand at x = -100, -50, 0 and 50.
float AddFixtureObjectCommand_rowStart(int count)
{
    return -AddFixtureObjectCommand_spacing / 2.0f * float(count);
}

// The depth of the first row of `count` new fixtures where none of the
// stage's fixtures stands yet: each new row goes behind the last instead of
// into it.
float AddFixtureObjectCommand_freeRow(int count)
{
    constexpr float spacing = AddFixtureObjectCommand_spacing;
    // The row's span with a margin on both sides: for four fixtures from -125 to 125.
    const float left = AddFixtureObjectCommand_rowStart(count) - spacing / 2.0f;
    const float right = left + spacing * count + spacing;
    QList<QVector3D> taken;
    for (const CKoObject *node : CKoProject::instance()->koFixtures()) {
        const QVector3D at = node->position();
        // Only fixtures within 25 of the row's height and strictly inside the span can block a
        // row.
        if (qAbs(at.y() - AddFixtureObjectCommand_rowHeight) < spacing / 2.0f && at.x() > left && at.x() < right)
            taken.append(at);
    }
    float z = 0.0f;
    // A stage full of rows ends the search somewhere; a row more is harmless.
    for (int row = 0; row < 1000; ++row, z += spacing) {
        bool free = true;
        // A row is free when each blocking fixture is at least 25 away in depth. With fixtures at
        // z = 0 and z = 50 the first free row is z = 100.
        for (const QVector3D &at : qAsConst(taken))
            free = free && qAbs(at.z() - z) >= spacing / 2.0f;
        if (free)
            break;
    }
    return z;
}

} // namespace

CDmxAddr AddFixtureObjectCommand::addressOfChannel(int channel)
{
    // Both parts of an address count from 1: channel 511 is address 512 of universe 1, channel 512
    // is address 1 of universe 2.
    return CDmxAddr(quint16(channel % 512 + 1), quint16(channel / 512 + 1));
}

AddFixtureObjectCommand::AddFixtureObjectCommand(CFPXFixture *profile, const CDmxAddr &start, int firstNumber,
                                                 int count, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent), m_profile(profile), m_firstNumber(firstNumber), m_count(count),
      m_address(start)
{
    setText(tr("Add Fixture(s)"));
    const QString base = profile ? QFileInfo(profile->path()).completeBaseName().toLower() : QString();
    const int channels = profile ? profile->channelCount() : 0;
    int number = firstNumber;
    int linear = start.absoluteChannel();
    float x = AddFixtureObjectCommand_rowStart(count);
    for (int i = 0; i < count; ++i) {
        CKoFixture *fixture = AddFixtureObjectCommand_make(profile);
        if (!fixture)
            continue;
        const CDmxAddr address = addressOfChannel(linear);
        // Universes are stored in 8 bits: one past 255 would come back as
        // universe 0 and draw another fixture's DMX.
        if (address.universe > 255) {
            // The channel does not advance here, so the fixtures after this one fail the same test
            // and are dropped too.
            ILogger::logToAll(LogLevel::Warning, QStringLiteral("AddObject failed ") + base);
            delete fixture;
            continue;
        }
        m_fixtures.append(fixture);
        fixture->setAddress(address);
        // Channel, x and number advance only for a fixture that was kept, so a skipped one leaves
        // no gap in the row or the addresses.
        linear += channels;
        fixture->setName(number < 0 ? QStringLiteral("%1.*").arg(base) : QStringLiteral("%1.%2").arg(base).arg(number));
        fixture->setIndex(number);
        fixture->setPosition(QVector3D(x, AddFixtureObjectCommand_rowHeight, 0.0f));
        x += AddFixtureObjectCommand_spacing;
        ++number;
    }
}

void AddFixtureObjectCommand::placeInFreeRow()
{
    // The new fixtures are not in the project before redo(), so they do not block their own row.
    const float z = AddFixtureObjectCommand_freeRow(m_count);
    for (CKoFixture *fixture : qAsConst(m_fixtures)) {
        QVector3D at = fixture->position();
        at.setZ(z);
        fixture->setPosition(at);
    }
}

AddFixtureObjectCommand::AddFixtureObjectCommand(const QList<CKoFixture *> &sources, CKoObject *targetParent,
                                                 IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent), m_targetParent(targetParent)
{
    setText(tr("Add Fixture(s)"));
    for (const CKoFixture *source : sources) {
        CKoFixture *fixture = AddFixtureObjectCommand_make(source->profile());
        if (!fixture)
            continue;
        // Appended together with the fixture, so that scales() and fixtures() match index by index
        // even when a source was skipped.
        m_scales.append(source->scale());
        m_fixtures.append(fixture);
        if (source->addr())
            fixture->setAddress(*source->addr());
        fixture->setIndex(source->index());
        fixture->setName(QStringLiteral("#") + source->name());
        fixture->setPosition(source->position());
        fixture->setRotation(source->rotation());
        fixture->setRotationOffset(source->rotationOffset());
        fixture->setScale(source->scale());
        // Grid positions belong to the single beams and need copying one by one; a beam without a
        // light on either side is passed over.
        for (int i = 0; i < fixture->beamCount(); ++i) {
            CKoLight *light = fixture->lightAt(i);
            const CKoLight *original = source->lightAt(i);
            if (light && original)
                light->setGridPosition(original->gridPosition());
        }
    }
    m_count = m_fixtures.size();
}

AddFixtureObjectCommand::~AddFixtureObjectCommand()
{
    if (m_ownsFixtures)
        qDeleteAll(m_fixtures);
}

void AddFixtureObjectCommand::redo()
{
    m_ownsFixtures = false;
    CKoProject *project = CKoProject::instance();
    for (CKoFixture *fixture : qAsConst(m_fixtures)) {
        // The target is set before the project takes the fixture, so it is already in its place in
        // the tree when it is added.
        if (m_targetParent)
            fixture->setParent(m_targetParent);
        project->addFixtureObject(fixture);
        AddFixtureObjectCommand_processEvents();
    }
    project->rebuildRenderLists();
    project->setTransformsDirty(true);
    CEngine::instance()->setGBufferDirty(true);
    QVexUndoCommand::redo();
}

void AddFixtureObjectCommand::undo()
{
    m_ownsFixtures = true;
    CKoProject *project = CKoProject::instance();
    for (CKoFixture *fixture : qAsConst(m_fixtures)) {
        {
            // The lock covers one fixture at a time and is released before events are processed
            // below.
            CSceneLockGuard sceneLock(true, true);
            CKoObject *parent = fixture->parent();
            // A group folder made for this fixture alone goes with it; a node
            // the fixtures were pasted under is the user's and stays.
            const bool ownGroup = !m_targetParent && parent && parent->parent() == project->fixturesFolder()
                && parent->children().size() == 1;
            CKoObject *leaving = ownGroup ? parent : fixture;
            project->removeObject(leaving, true);
            // The object has to outlive this call: it is used again below and by the next redo().
            project->DeleteFixture(fixture);
            if (leaving != fixture) {
                // Detached before its folder is deleted, because the command keeps the fixture for
                // the next redo().
                fixture->setParent(nullptr);
                delete leaving;
            }
        }
        fixture->setParent(nullptr);
        AddFixtureObjectCommand_processEvents();
    }
    project->rebuildRenderLists();
    project->purgeMeshes(false);
    project->setTransformsDirty(true);
    CEngine::instance()->setGBufferDirty(true);
    QVexUndoCommand::undo();
}

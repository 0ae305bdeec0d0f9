/*
 * Keeps the beam selection of a rack and the parts that racks in a scene share. Changes to the
 * selection in CRack, apart from clearing it, finish with sortAndCompact and hand its result to
 * the caller. CRackForScene adds the owning scene, an expanded flag stored as XML, and a list of
 * guards, pointers to the rack that are set to null when it is destroyed. Its create function
 * turns a kind number into the matching rack class.
 */
#include "CRack.h"

#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectCurve.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CRackForSceneWithEffectValue.h"
#include "CRackForSceneWithEffectValueMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CRack::~CRack() = default;

int CRack::appendSelections(const CFixtureBeamSelections &selection)
{
    m_selection.appendSelections(selection);
    return m_selection.sortAndCompact();
}

int CRack::addBeam(CFixtureBeam *beam)
{
    m_selection.addBeam(beam, 0);
    return m_selection.sortAndCompact();
}

void CRack::clearSelections()
{
    m_selection.clear();
}

VEXTime CRack::duration() const
{
    return VEXTime::fromEngineTicks(1);
}

int CRack::removeBeam(CFixtureBeam *beam)
{
    m_selection.removeBeam(beam);
    return m_selection.sortAndCompact();
}

int CRack::removeBeams(const CFixtureBeamSelections &selection)
{
    for (int i = 0; i < selection.count(); ++i)
        m_selection.removeBeam(selection.itemAt(i)->beam);
    // Compacts once after the loop, where calling removeBeam of this class for each item would do
    // it every time.
    return m_selection.sortAndCompact();
}

int CRack::setSelections(const CFixtureBeamSelections &selection)
{
    // Copied first: the argument may be this rack's own selection.
    const CFixtureBeamSelections copy(selection);
    // If the argument is m_selection itself, this line empties it too, and without the copy
    // nothing would be left to append.
    m_selection.clear();
    m_selection.appendSelections(copy);
    return m_selection.sortAndCompact();
}

// --- CRackForScene ----------------------------------------------------------

CRackForScene::CRackForScene(CSceneLive *owner)
    : m_scene(owner)
{
}

// Takes the expanded flag from the source but the scene from the caller. Guards are not carried
// over, since each still points at the source.
CRackForScene::CRackForScene(const CRackForScene &source, CSceneLive *owner)
    : m_scene(owner)
    , m_expanded(source.m_expanded)
{
}

CRackForScene::~CRackForScene()
{
    // Writes the pointer directly, because reset would remove entries from m_guards while this
    // loop walks it. The list must hold living guards only, so a guard has to leave it before it
    // dies.
    for (CRackForSceneGuard *guard : qAsConst(m_guards))
        guard->m_rack = nullptr;
}

// Keeps both sides in step: a guard is listed in the rack it points to and in no other. It must
// leave the old list before m_rack is overwritten; passing null just detaches it.
void CRackForSceneGuard::reset(CRackForScene *rack)
{
    if (rack == m_rack)
        return;
    if (m_rack)
        m_rack->m_guards.removeOne(this);
    m_rack = rack;
    if (m_rack)
        m_rack->m_guards.append(this);
}

bool CRackForScene::readXml(QXmlStreamReader &reader)
{
    // A missing or non-numeric attribute converts to 0 and leaves the rack collapsed. The reader
    // must stand on the rack's start element.
    m_expanded = reader.attributes().value(QLatin1String("EXPAND_RACK")).toInt() != 0;
    return true;
}

bool CRackForScene::writeXml(QXmlStreamWriter &writer)
{
    // Attributes can only be written right after the start element, so this has to run before any
    // child element or text.
    writer.writeAttribute(QStringLiteral("EXPAND_RACK"), m_expanded ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

// Covers the same nine kinds as create; a new kind needs a case in both. An unknown one gives an
// empty string.
QString CRackForScene::kindText(int type)
{
    switch (type) {
    case KindTimeline: return QStringLiteral("SUPER SCENE");
    case KindColor: return QStringLiteral("COLOR FX");
    case KindChaser: return QStringLiteral("CHASER FX");
    case KindPosition: return QStringLiteral("MOVE FX");
    case KindColorMapping: return QStringLiteral("COLOR MAPPINGS");
    case KindValueMapping: return QStringLiteral("MAPPINGS");
    case KindValue: return QStringLiteral("VALUE FX");
    case KindCurve: return QStringLiteral("CURVE FX");
    case KindSteps: return QStringLiteral("STEPS");
    default: return QString();
    }
}

// Keeps no pointer to the new rack, so the caller must take charge of it, and must check for null,
// the result for an unknown type.
CRackForScene *CRackForScene::create(int type, CSceneLive *owner)
{
    switch (type) {
    case KindSteps:
        return new CRackForSceneWithSteps(owner);
    case KindColor:
        return new CRackForSceneWithEffectColor(owner);
    case KindChaser:
        return new CRackForSceneWithEffectChaser(owner);
    case KindPosition:
        return new CRackForSceneWithEffectPosition(owner);
    case KindColorMapping:
        return new CRackForSceneWithEffectMapping(owner);
    case KindValueMapping:
        return new CRackForSceneWithEffectValueMapping(owner);
    case KindValue:
        return new CRackForSceneWithEffectValue(owner);
    case KindCurve:
        return new CRackForSceneWithEffectCurve(owner);
    case KindTimeline:
        return new CRackForSceneWithTimelineLive(owner);
    default:
        return nullptr;
    }
}

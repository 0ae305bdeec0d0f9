/*
 * Ties one catalogue effect to the beams of a scene layer and keeps the two in step. An edit
 * changes the selection or the link first, then the effect's count, and ticks the scene last, so
 * that the tick sees both. Loading and copying set the fields directly and do not tick the scene.
 * The shared RACK reader relies on element order: the effect must come before the beams for its
 * count to be set, and the link after them for its count to win. The racks file reader runs each
 * layer through that same element reader.
 */
#include "CRackForSceneWithEffect.h"

#include "CEffect.h"
#include "CEffectParameter.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "VexXmlWriters.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Parameters copy their value through their own stored form, which knows
// every kind of value (numbers, texts, fonts, colour and point lists,
// choices).
void copyParameterValue(const CEffectParameter &from, CEffectParameter &to)
{
    // The value goes through memory as XML. The writer's scope closes before the bytes are parsed,
    // and load is called standing on the first start tag, as it would be in a project file. If
    // nothing was saved, the loop ends and the target keeps its value.
    QByteArray stored;
    {
        QXmlStreamWriter writer(&stored);
        from.save(writer);
    }
    QXmlStreamReader reader(stored);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            to.load(reader);
            return;
        }
    }
}

} // namespace

CRackForSceneWithEffect::CRackForSceneWithEffect(CSceneLive *owner)
    : CRackForScene(owner)
{
}

CRackForSceneWithEffect::CRackForSceneWithEffect(const CRackForSceneWithEffect &source, CSceneLive *owner)
    : CRackForScene(source, owner)
{
}

CRackForSceneWithEffect::~CRackForSceneWithEffect() = default;

// --- effect -------------------------------------------------------------------

VEXTime CRackForSceneWithEffect::duration() const
{
    return m_effect ? VEXTime::fromMSecs(int(m_effect->duration())) : VEXTime();
}

void CRackForSceneWithEffect::setDuration(const VEXTime &duration)
{
    // Clamped before the cast, since -1 would turn into 4294967295 as an unsigned number.
    if (m_effect)
        m_effect->setDuration(quint32(qMax(0, duration.msecs())));
}

void CRackForSceneWithEffect::setEffect(QSharedPointer<CEffect> effect)
{
    m_effect = effect;
    if (!m_effect)
        return;
    m_effect->setCount(m_selection.highest());
    // A scene without racks has no length to offer, so the effect gets 5000 ms; otherwise it takes
    // the scene's duration.
    const bool sceneHasRacks = scene() && !scene()->racks().isEmpty();
    m_effect->setDuration(sceneHasRacks ? quint32(qMax(0, scene()->duration().msecs())) : 5000u);
}

float CRackForSceneWithEffect::effectTime(qint64 positionMs) const
{
    // Needs an effect, as the pointer is not checked. With 40 ms ticks, position 100 gives 2.5:
    // the effect is moved to 2, and the caller gets 2.5 and so keeps the fraction. Positions at or
    // below 0 give 0.
    const float t = positionMs > 0 ? float(positionMs) / float(CEffect::TickMs) : 0.0f;
    m_effect->setPosition(quint32(t));
    return t;
}

// --- selection ------------------------------------------------------------------

const CFixtureBeamSelections &CRackForSceneWithEffect::activeSelection() const
{
    return m_linkedSelection ? *static_cast<const CFixtureBeamSelections *>(m_linkedSelection) : m_selection;
}

void CRackForSceneWithEffect::recount()
{
    if (m_effect)
        m_effect->setCount(m_selection.highest());
}

void CRackForSceneWithEffect::refresh()
{
    // Without a scene there is no output to bring up to date.
    if (CSceneLive *owner = scene())
        owner->tick();
}

int CRackForSceneWithEffect::appendSelections(const CFixtureBeamSelections &selection)
{
    // Copied first: the argument may be this rack's own selection.
    const CFixtureBeamSelections items(selection);
    for (int i = 0; i < items.count(); ++i) {
        const SBeamSelectionItem *item = items.itemAt(i);
        // A beam already selected keeps the number it has; the incoming number counts only for new
        // beams.
        if (!m_selection.contains(item->beam))
            m_selection.addBeam(item->beam, item->number);
    }
    const int count = m_selection.sortAndCompact();
    recount();
    refresh();
    return count;
}

void CRackForSceneWithEffect::clearSelections()
{
    // Returning early spares a scene tick when nothing would change.
    if (m_selection.isEmpty())
        return;
    m_selection.clear();
    recount();
    refresh();
}

int CRackForSceneWithEffect::removeBeams(const CFixtureBeamSelections &selection)
{
    for (int i = 0; i < selection.count(); ++i)
        m_selection.removeBeam(selection.itemAt(i)->beam);
    // While linked the effect is sized by the link: beams of a deleted
    // fixture leaving the own selection must not shrink it, since nothing
    // gives the link's count back on undo.
    if (!m_linkedSelection)
        recount();
    refresh();
    return m_selection.count();
}

int CRackForSceneWithEffect::setSelections(const CFixtureBeamSelections &selection)
{
    const int count = CRackForScene::setSelections(selection);
    if (!m_linkedSelection)
        recount();
    refresh();
    return count;
}

void CRackForSceneWithEffect::setLinkedSelection(CFixtureBeamSelectionsShow *selection)
{
    m_linkedSelection = selection;
    // Passing null drops the link, and the count falls back to the own selection, which was kept
    // meanwhile.
    if (m_effect)
        m_effect->setCount(selection ? selection->highest() : m_selection.highest());
    refresh();
}

// --- copies -----------------------------------------------------------------------

QSharedPointer<CEffect> CRackForSceneWithEffect::twinEffect(const QSharedPointer<CEffect> &source)
{
    if (!source)
        return {};
    QSharedPointer<CEffect> twin(effectCatalogue().createEffect(qint32(source->effectId())));
    if (!twin)
        return {};
    // The effect is held frozen while its parameters change one by one, so that it computes once,
    // at the release below. The count of 1 is provisional; copyContentFrom sizes the twin through
    // setEffect.
    twin->setCount(1);
    twin->setFrozen(true);
    for (int i = 0; i < twin->parameterCount(); ++i) {
        CEffectParameter *to = twin->parameter(quint32(i));
        const CEffectParameter *from = source->parameter(quint32(i));
        // Parameters are paired by index, but type and name must agree as well; a pair that
        // differs leaves the twin's default in place.
        if (to && from && to->type() == from->type() && to->name() == from->name())
            copyParameterValue(*from, *to);
    }
    twin->setFrozen(false);
    return twin;
}

void CRackForSceneWithEffect::copyContentFrom(const CRackForSceneWithEffect &source)
{
    const QSharedPointer<CEffect> twin = twinEffect(source.m_effect);
    // Called on the selection itself, not through this class's appendSelections, which would tick
    // the scene.
    m_selection.appendSelections(source.m_selection);
    // The link is taken without refreshing: the new owner may still be in
    // the middle of being copied, and setEffect sets the count just after.
    m_linkedSelection = source.m_linkedSelection;
    // A null twin is fine here: the copy then simply has no effect. The duration is not taken from
    // the source but set from the new owner's scene.
    setEffect(twin);
}

// --- RACK element -------------------------------------------------------------------

bool CRackForSceneWithEffect::readChild(QXmlStreamReader &reader)
{
    // Consuming the element matters: otherwise the loop in readXml would take its children for
    // children of RACK.
    reader.skipCurrentElement();
    return true;
}

bool CRackForSceneWithEffect::writeBeforeBeams(QXmlStreamWriter &)
{
    return true;
}

bool CRackForSceneWithEffect::readXml(QXmlStreamReader &reader)
{
    bool ok = CRackForScene::readXml(reader);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("RACK"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The name refers to the reader's own buffer, so it is compared before any branch reads
        // on.
        const QStringRef name = reader.name();
        if (name == QLatin1String("EFFECT")) {
            const int id = reader.attributes().value(QLatin1String("ID")).toInt();
            // Assigned directly, because setEffect would put the scene's length on the effect. An
            // id the catalogue lacks leaves the rack without one, and the rest of the element is
            // still read.
            m_effect = effectCatalogue().createEffect(id);
            // The call stands left of the && so that it runs, and consumes its element, even after
            // an earlier failure.
            if (m_effect)
                ok = m_effect->load(reader) && ok;
            else
                reader.skipCurrentElement();
        } else if (name == QLatin1String("BEAMS")) {
            ok = m_selection.readXml(reader) && ok;
            if (m_effect && countsFromSelection())
                m_effect->setCount(m_selection.highest());
        } else if (name == QLatin1String("SELECTIONS")) {
            // The attribute is taken first, since skipping moves the reader off the start tag. The
            // named selection must already be registered; if it is not found, the link stays null
            // and the rack uses its own beams.
            const QString uuid = reader.attributes().value(QLatin1String("VEXUID")).toString();
            reader.skipCurrentElement();
            m_linkedSelection = dynamic_cast<CFixtureBeamSelectionsShow *>(QVexUuidManager::findByUuid(uuid));
            if (m_linkedSelection && m_effect && countsFromSelection())
                m_effect->setCount(m_linkedSelection->highest());
        } else {
            ok = readChild(reader) && ok;
        }
    }
    return ok && !reader.hasError();
}

bool CRackForSceneWithEffect::writeXml(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("RACK"));
    bool ok = CRackForScene::writeXml(writer);
    // Attributes can only follow the start tag directly, so TYPE is written before any child
    // element.
    writeIntAttribute(writer, QStringLiteral("TYPE"), type());
    if (m_effect)
        ok = m_effect->save(writer) && ok;
    ok = writeBeforeBeams(writer) && ok;
    // The own selection is saved even while a link is active, so it is still there when the link
    // is dropped later.
    ok = m_selection.writeXml(writer) && ok;
    if (m_linkedSelection) {
        writer.writeStartElement(QStringLiteral("SELECTIONS"));
        writer.writeAttribute(QStringLiteral("VEXUID"), m_linkedSelection->uuid());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return ok;
}

// Beside the racks it makes: a scene reads only effect racks from the file.
QList<CRackForScene *> CSceneLive::readRacksFile(const QString &path)
{
    CSceneLive *scene = this;
    QList<CRackForScene *> racks;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return racks;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("RACKS"))
            break;
        if (token != QXmlStreamReader::StartElement || reader.name() != QLatin1String("RACK"))
            continue;
        const int type = reader.attributes().value(QLatin1String("TYPE")).toInt();
        // Kinds 2 to 8 are accepted. A timeline (1), steps (9) or a missing TYPE, which reads as
        // 0, is skipped as a whole.
        if (type < CRackForScene::KindColor || type > CRackForScene::KindCurve) {
            reader.skipCurrentElement();
            continue;
        }
        CRackForScene *rack = CRackForScene::create(type, scene);
        // The result is not used: a rack with a partial failure is kept as long as the XML itself
        // is sound.
        rack->readXml(reader);
        // A rack cut short by a damaged or truncated file is not one that
        // was read; those before it are.
        if (reader.hasError()) {
            delete rack;
            break;
        }
        racks.append(rack);
    }
    return racks;
}

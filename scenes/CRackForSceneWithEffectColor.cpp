#include "CRackForSceneWithEffectColor.h"

#include "CEffectColor.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CShow.h"

#include <QMutexLocker>

namespace {

// QVexColor::hasAnyComponent, unrolled without a branch per flag: asked
// for every beam of the render.
inline bool hasAnyComponent(const QVexColor &colour)
{
    bool any = false;
#pragma GCC unroll 9
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        any |= colour.isComponentSet(i);
    return any;
}

} // namespace

CRackForSceneWithEffectColor::CRackForSceneWithEffectColor(CSceneLive *owner)
    : CRackForSceneWithEffect(owner)
{
}

CRackForSceneWithEffectColor::CRackForSceneWithEffectColor(const CRackForSceneWithEffectColor &source,
                                                           CSceneLive *owner)
    : CRackForSceneWithEffect(source, owner)
{
}

void CRackForSceneWithEffectColor::render(FixtureDataHash &output, qint64 positionMs, float)
{
    QMutexLocker locker(&m_mutex);
    const CFixtureBeamSelections &selection = activeSelection();
    auto *effect = qobject_cast<CEffectColor *>(m_effect.data());
    if (!effect || selection.isEmpty())
        return;
    const float t = effectTime(positionMs);
    // A beam numbered past the effect's row (a link counted from the own
    // selection) has no pixel to read.
    const quint32 width = effect->gridWidth();
    if (type() != KindColor) {
        // The kinds built on this one write something else than the colour.
        for (int i = 0; i < selection.count(); ++i) {
            const SBeamSelectionItem *item = selection.itemAt(i);
            if (item->beam && item->number >= 1 && item->number <= width)
                writePixel(output, item->beam, *effect, t, quint32(item->number - 1));
        }
        return;
    }
    // writePixel for every beam, with the effect read once for them all.
    // A fixture holds beam i as its i-th (CDmxFixture makes them so): a beam
    // next in its fixture's list to the last one written is known without
    // reading it, which matters, as beams lie far apart in memory, each with
    // its pictures. A run of one fixture's beams looks its record up once.
    const CEffectColor::PixelReader pixels(*effect, t);
    CFixture *fixture = nullptr;
    CDmxFixtureData *record = nullptr;
    int index = -1;
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        if (!item->beam || item->number < 1 || item->number > width)
            continue;
        if (record && fixture && fixture->beams().value(index + 1) == item->beam) {
            ++index;
        } else {
            if (!record || item->beam->fixture() != fixture) {
                fixture = item->beam->fixture();
                record = CShow::GetFixtureData(output, fixture);
            }
            index = item->beam->index();
        }
        // Blended in place over what beamColor would hand out: a copy's
        // values, or a fresh colour when none is set.
        QVexColor &colour = record->beamState(index).color;
        if (hasAnyComponent(colour)) {
            colour.fromVexColor(colour);
            pixels.blendOver(colour, quint32(item->number - 1), 0);
        } else {
            pixels.blendOverUnset(colour, quint32(item->number - 1), 0);
        }
        record->setBeamColor(colour, index);
    }
}

void CRackForSceneWithEffectColor::writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect,
                                              float t, quint32 x)
{
    CDmxFixtureData *record = CShow::GetFixtureData(output, beam->fixture());
    QVexColor colour = record->beamColor(beam->index());
    colour.blend(effect.colorAtTime(t, x, 0));
    record->setBeamColor(colour, beam->index());
}

CRackForScene *CRackForSceneWithEffectColor::clone(CSceneLive *owner) const
{
    auto *copy = new CRackForSceneWithEffectColor(*this, owner);
    copy->copyContentFrom(*this);
    return copy;
}

/*
 * Turns a fixed table of effects into catalogue entries and creates effects from them. The
 * constructor copies the rows in table order into m_entries, and the lookups read that list alone.
 * createEffect() finds an entry by id, hands it to the factory stored in it and sets a first
 * duration on the result. One class may serve several rows, as CRainbowEffect does for ids 36,
 * 130, 521 and 621, and gets the matching entry each time. A new effect needs its header included
 * here and a row with an unused id.
 */
#include "EffectCatalogue.h"

#include "CBasicBlockEffect.h"
#include "CBounceEffect.h"
#include "CBurstEffect.h"
#include "CButterflyEffect.h"
#include "CChaserType1Effect.h"
#include "CChaserType2Effect.h"
#include "CChaserType3Effect.h"
#include "CChaserType4Effect.h"
#include "CChaserType5EffectRandom.h"
#include "CCirclePosEffect.h"
#include "CCurvePosEffect.h"
#include "CCustomCurveEffect.h"
#include "CExplosionEffect.h"
#include "CFireEffect.h"
#include "CGraphEffect.h"
#include "CGridEffect.h"
#include "CKnightRiderEffect.h"
#include "CLineEffect.h"
#include "CLinePosEffect.h"
#include "CMediaEffect.h"
#include "CPerlinEffect.h"
#include "CPlasmaEffect.h"
#include "CPointsPosEffect.h"
#include "CPolygonPosEffect.h"
#include "CPulseEffect.h"
#include "CRainEffect.h"
#include "CRainbowEffect.h"
#include "CRampEffect.h"
#include "CRampInvEffect.h"
#include "CRandomEffect.h"
#include "CRandomFillEffect.h"
#include "CSinus3Effect.h"
#include "CSinusEffect.h"
#include "CSparklesEffect.h"
#include "CSpiralEffect.h"
#include "CSquareEffect.h"
#include "CStarfieldEffect.h"
#include "CStrobeEffect.h"
#include "CSweepEffect.h"
#include "CTangeantEffect.h"
#include "CTextEffect.h"
#include "CTriangleEffect.h"
#include "CTubeEffect.h"
#include "EffectResources.h"

namespace {

// The comment on createEffect() in the header quotes this figure, so the two have to change
// together.
constexpr quint32 NewEffectMs = 5000;

// Holds only numbers and pointers to literals and functions, so the table is ready without any
// code running at start-up, even for a static object that asks for the catalogue early. Rows are
// filled by position: a field inserted in the middle would shift the values in every row.
struct Row
{
    // The key for createEffect(), which stops at the first match; a repeated id would compile and
    // hide the later row. Ids need not rise along the table, which begins with 0, 36, 42, 22.
    qint32 id;
    // The group that effectCatalogueOfType() filters by. The rows use 1 to 8; 0 has to stay free,
    // because the filter reads it as all types.
    qint32 type;
    // Not a key: "Rainbow" stands in four rows of different types, so code that looks up an effect
    // has to use the id.
    const char *name;
    // Written as an empty string where there is no text, as for "Tube", since the fields after it
    // depend on their position.
    const char *description;
    // A path in the Qt resource system, marked by the leading colon. Rows may share a picture, as
    // "Starfield" and "Graph" do.
    const char *icon;
    // The static create() of the effect's class. It receives the entry by value and returns a
    // plain pointer that the caller has to own, which createEffect() does at once.
    EffectCatalogueEntry::Factory factory;
};

// The texts are shown as they are, untranslated, and some are spelled as
// users have always seen them ("Tangeant", "a Explosion").
const Row kRows[] = {
    {0, 1, "Basic block", "Build a Basic pixel effect.", ":/fxBasicHover.png", &CBasicBlockEffect::create},
    {36, 3, "Rainbow", "Build a Rainbow mapping effect.", ":/fxMappingRainbowHover.png", &CRainbowEffect::create},
    {42, 3, "Spiral", "Build a Spiral mapping effect.", ":/fxMappingSpiralHover.png", &CSpiralEffect::create},
    {22, 3, "Burst", "Build a Burst mapping effect.", ":/fxMappingBurstHover.png", &CBurstEffect::create},
    {23, 3, "Butterfly", "Build a Butterfly mapping effect.", ":/fxMappingButterflyHover.png", &CButterflyEffect::create},
    {34, 3, "Plasma", "Build a Plasma mapping effect.", ":/fxMappingPlasmaHover.png", &CPlasmaEffect::create},
    {21, 3, "Bounce", "Build a Bounce mapping effect.", ":/fxMappingBounceHover.png", &CBounceEffect::create},
    {29, 3, "Fire", "Build a Fire mapping effect.", ":/fxMappingFireHover.png", &CFireEffect::create},
    {33, 3, "Media", "Build a Media mapping effect.", ":/fxMappingPictureHover.png", &CMediaEffect::create},
    {30, 3, "Knight Rider", "Build a Knight Rider mapping effect.", ":/fxMappingKnightRiderHover.png", &CKnightRiderEffect::create},
    {45, 3, "Text", "Build a Text mapping effect.", ":/fxMappingTextHover.png", &CTextEffect::create},
    {44, 3, "Sweep", "Build a Sweep mapping effect.", ":/fxMappingSweepHover.png", &CSweepEffect::create},
    {40, 3, "Sparkle", "Build a Sparkle mapping effect.", ":/fxMappingSparkleHover.png", &CSparklesEffect::create},
    {41, 3, "Tube", "", ":/fxMappingSparkleHover.png", &CTubeEffect::create},
    {37, 3, "Random fill", "Build a Random Fill mapping effect.", ":/fxMappingRandomFillHover.png", &CRandomFillEffect::create},
    {35, 3, "Rain", "Build a Rain mapping effect.", ":/fxMappingRainHover.png", &CRainEffect::create},
    {32, 3, "Perlin", "Build a Perlin mapping effect.", ":/fxMappingPerlinHover.png", &CPerlinEffect::create},
    {47, 3, "Explosion", "Build a Explosion mapping effect.", ":/fxMapping.png", &CExplosionEffect::create},
    {48, 3, "Starfield", "", ":/fxMapping.png", &CStarfieldEffect::create},
    {49, 3, "Graph", "", ":/fxMapping.png", &CGraphEffect::create},
    {31, 3, "Lines", "", ":/fxMapping.png", &CLineEffect::create},
    {50, 3, "Grid", "", ":/fxMapping.png", &CGridEffect::create},
    {130, 2, "Rainbow", "Build a Rainbow pixel effect.", ":/fxPixelRainbowHover.png", &CRainbowEffect::create},
    {121, 2, "Burst", "Build a Burst pixel effect.", ":/fxPixelBurstHover.png", &CBurstEffect::create},
    {129, 2, "Plasma", "Build a Plasma pixel effect.", ":/fxPixelPlasmaHover.png", &CPlasmaEffect::create},
    {127, 2, "Knight Rider", "Build a Knight Rider pixel effect.", ":/fxPixelKnightRiderHover.png", &CKnightRiderEffect::create},
    {134, 2, "Sweep", "", ":/fxPixelSweepHover.png", &CSweepEffect::create},
    {133, 2, "Sparkle", "", ":/fxPixelSparkleHover.png", &CSparklesEffect::create},
    {131, 2, "Random fill", "", ":/fxPixelRandomFillHover.png", &CRandomFillEffect::create},
    {128, 2, "Perlin", "Build a Perlin mapping effect.", ":/fxPixelPerlinHover.png", &CPerlinEffect::create},
    {7, 5, "Sinus", "", ":/fxCurveSineHover.png", &CSinusEffect::create},
    {8, 5, "Sinus3", "", ":/fxCurveSine3Hover.png", &CSinus3Effect::create},
    {11, 5, "Tangeant", "", ":/fxCurveTangentHover.png", &CTangeantEffect::create},
    {12, 5, "Triangle", "", ":/fxCurveTriangleHover.png", &CTriangleEffect::create},
    {4, 5, "Pulse", "", ":/fxCurveStrobeHover.png", &CPulseEffect::create},
    {9, 5, "Square", "", ":/fxCurveSquareHover.png", &CSquareEffect::create},
    {5, 5, "Ramp", "", ":/fxCurveRampHover.png", &CRampEffect::create},
    {3, 5, "Inverse Ramp", "", ":/fxCurveInversedRampHover.png", &CRampInvEffect::create},
    {6, 5, "Random", "", ":/fxCurveRandomHover.png", &CRandomEffect::create},
    {10, 5, "Strobe", "", ":/fxCurveStrobeHover.png", &CStrobeEffect::create},
    {13, 5, "Custom", "", ":/fxCurveStrobeHover.png", &CCustomCurveEffect::create},
    {221, 4, "Circle", "", ":/fxPositionCircleHover.png", &CCirclePosEffect::create},
    {222, 4, "Curve", "", ":/fxPositionCurveHover.png", &CCurvePosEffect::create},
    {224, 4, "Polygon", "", ":/fxPositionPolygonHover.png", &CPolygonPosEffect::create},
    {223, 4, "Line", "", ":/fxPositionLineHover.png", &CLinePosEffect::create},
    {225, 4, "Points", "", ":/fxPosition.png", &CPointsPosEffect::create},
    {321, 6, "Chaser #1", "", ":/fxChaser.png", &CChaserType1Effect::create},
    {322, 6, "Chaser #2", "", ":/fxChaser.png", &CChaserType2Effect::create},
    {323, 6, "Chaser #3", "", ":/fxChaser.png", &CChaserType3Effect::create},
    {324, 6, "Chaser #4", "", ":/fxChaser.png", &CChaserType4Effect::create},
    {325, 6, "Chaser random", "", ":/fxChaser.png", &CChaserType5EffectRandom::create},
    {521, 8, "Rainbow", "Build a Rainbow mapping effect.", ":/fxMappingRainbowHover.png", &CRainbowEffect::create},
    {522, 8, "Spiral", "Build a Spiral mapping effect.", ":/fxMappingSpiralHover.png", &CSpiralEffect::create},
    {523, 8, "Burst", "Build a Burst mapping effect.", ":/fxMappingBurstHover.png", &CBurstEffect::create},
    {524, 8, "Butterfly", "Build a Butterfly mapping effect.", ":/fxMappingButterflyHover.png", &CButterflyEffect::create},
    {525, 8, "Plasma", "Build a Plasma mapping effect.", ":/fxMappingPlasmaHover.png", &CPlasmaEffect::create},
    {526, 8, "Media", "Build a Media mapping effect.", ":/fxMappingPictureHover.png", &CMediaEffect::create},
    {527, 8, "Knight Rider", "Build a Knight Rider mapping effect.", ":/fxMappingKnightRiderHover.png", &CKnightRiderEffect::create},
    {528, 8, "Sweep", "Build a Sweep mapping effect.", ":/fxMappingSweepHover.png", &CSweepEffect::create},
    {529, 8, "Sparkle", "Build a Sparkle mapping effect.", ":/fxMappingSparkleHover.png", &CSparklesEffect::create},
    {530, 8, "Perlin", "Build a Perlin mapping effect.", ":/fxMappingPerlinHover.png", &CPerlinEffect::create},
    {621, 7, "Rainbow", "Build a Rainbow pixel effect.", ":/fxPixelRainbowHover.png", &CRainbowEffect::create},
    {622, 7, "Burst", "Build a Burst pixel effect.", ":/fxPixelBurstHover.png", &CBurstEffect::create},
    {623, 7, "Plasma", "Build a Plasma pixel effect.", ":/fxPixelPlasmaHover.png", &CPlasmaEffect::create},
    {624, 7, "Knight Rider", "Build a Knight Rider pixel effect.", ":/fxPixelKnightRiderHover.png", &CKnightRiderEffect::create},
    {625, 7, "Sweep", "", ":/fxPixelSweepHover.png", &CSweepEffect::create},
    {626, 7, "Sparkle", "", ":/fxPixelSparkleHover.png", &CSparklesEffect::create},
    {627, 7, "Random fill", "", ":/fxPixelRandomFillHover.png", &CRandomFillEffect::create},
    {628, 7, "Perlin", "Build a Perlin mapping effect.", ":/fxPixelPerlinHover.png", &CPerlinEffect::create},
};

} // namespace

// Builds the entries but no effects: the factories are only stored, so filling the catalogue stays
// cheap however heavy an effect is.
EffectCatalogue::EffectCatalogue()
{
    // The hover pictures live in this library's own resource bundle.
    initEffectResources();
    // The size is worked out from the table, so adding a row needs no count to be updated.
    m_entries.reserve(int(sizeof(kRows) / sizeof(kRows[0])));
    for (const Row &row : kRows) {
        EffectCatalogueEntry e;
        // Latin-1 reads each byte as one character. An accented letter stored as UTF-8 in the
        // table would therefore come out as two wrong characters.
        e.name = QString::fromLatin1(row.name);
        e.description = QString::fromLatin1(row.description);
        e.iconPath = QString::fromLatin1(row.icon);
        e.effectId = row.id;
        e.effectType = row.type;
        e.factory = row.factory;
        // Appending in table order is what makes the position of a row count, both in the full
        // list and in the list of a single type.
        m_entries.append(e);
    }
}

// Searches from the top and builds a new effect on each call, so two calls with the same id give
// two independent effects. Callers have to check the result for null before using it.
QSharedPointer<CEffect> EffectCatalogue::createEffect(qint32 effectId) const
{
    // The copy shares its data with m_entries and costs only a reference count; being const, it is
    // not detached by the loop.
    const QList<EffectCatalogueEntry> entries = m_entries;
    for (const EffectCatalogueEntry &e : entries) {
        if (e.effectId != effectId)
            continue;
        // An entry without a factory ends the search and gives the same null result as an unknown
        // id.
        if (!e.factory)
            return {};
        // The deleter is attached as soon as the pointer exists, so the last shared copy ends the
        // effect through destroy() and not through delete. The duration follows outside the
        // constructor, because a virtual call made while a base class is being constructed does
        // not reach the derived overrides.
        const QSharedPointer<CEffect> effect(e.factory(e), &CEffect::destroy);
        // Starts the first computation, now that the effect is whole.
        if (effect)
            effect->setDuration(NewEffectMs);
        return effect;
    }
    return {};
}

// Keeps the order of the table, not of the ids: type 4 gives Circle, Curve, Polygon, Line and
// Points, with ids 221, 222, 224, 223 and 225. A type that no row uses gives an empty list.
QList<EffectCatalogueEntry> EffectCatalogue::effectCatalogueOfType(qint32 effectType) const
{
    // Returning the whole list shares its data, so this is cheap until a caller changes its copy.
    if (effectType == 0)
        return m_entries;
    // The caller gets a list of its own and can sort or trim it without touching the catalogue.
    QList<EffectCatalogueEntry> list;
    for (const EffectCatalogueEntry &e : m_entries)
        if (e.effectType == effectType)
            list.append(e);
    return list;
}

const EffectCatalogue &effectCatalogue()
{
    // Built by the first caller, while other threads arriving at the same time wait for it to
    // finish. That first call also runs initEffectResources(); later calls only return the
    // reference, which stays valid until static objects are destroyed at exit.
    static const EffectCatalogue catalogue;
    return catalogue;
}

#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectColor.h"
#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectCurve.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CRackForSceneWithEffectValue.h"
#include "CRackForSceneWithEffectValueMapping.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "EffectCatalogue.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

const QString kProfileUuid = QStringLiteral("5ce0e5ce-5000-4000-8000-000000000001");
const QString kShowSelectionUuid = QStringLiteral("5ce0e5ce-3000-4000-8000-000000000009");

// An effect whose values the test sets, and which remembers what the rack
// asked for.
class ScriptedEffect : public CEffect
{
public:
    ScriptedEffect()
        : CEffect(entry())
    {
    }
    ~ScriptedEffect() override { waitForCompute(); }

    EffectValue valueAtTime(float tick) override
    {
        askedTick = tick;
        EffectValue v;
        v.levels = levels;
        return v;
    }

    EffectValue valuesAtTime(float tick, float phasing) override
    {
        askedTick = tick;
        askedPhasing = phasing;
        EffectValue v;
        v.levels = levels;
        v.positions = positions;
        return v;
    }

    float phasing() override { return 0.125f; }

    QVector<float> levels;
    QVector<QPointF> positions;
    float askedTick = -1.0f;
    float askedPhasing = -1.0f;

private:
    static EffectCatalogueEntry entry()
    {
        EffectCatalogueEntry e;
        e.name = QStringLiteral("Scripted");
        e.effectId = 9999;
        e.effectType = 6;
        return e;
    }
};

QSharedPointer<CEffect> catalogueEffect(int id)
{
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(id));
    return effect;
}

QByteArray written(CRackForScene &rack)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    rack.writeXml(writer);
    return out;
}

// Every effect writes all of its parameters; the fixtures name none, so the
// comparison leaves the parameter lists out.
QString withoutParameters(const QByteArray &xml)
{
    QString text = QString::fromUtf8(xml);
    text.replace(QRegularExpression(QStringLiteral("<PARAMS[^>]*/>")), QStringLiteral("<PARAMS/>"));
    text.replace(QRegularExpression(QStringLiteral("<PARAMS[^>/]*>.*?</PARAMS>"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QStringLiteral("<PARAMS/>"));
    return text;
}

CRackForScene *readRack(const QByteArray &xml, CSceneLive *owner, bool *ok = nullptr)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("RACK")) {
            CRackForScene *rack = CRackForScene::create(reader.attributes().value(QLatin1String("TYPE")).toInt(), owner);
            if (!rack)
                return nullptr;
            const bool read = rack->readXml(reader);
            if (ok)
                *ok = read;
            return rack;
        }
    }
    return nullptr;
}

int parameterIndex(const CEffect *effect, int type)
{
    for (int i = 0; i < effect->parameterCount(); ++i)
        if (effect->parameter(i)->type() == type)
            return i;
    return -1;
}

CFixtureBeamSelections numbered(const QList<QPair<CFixtureBeam *, int>> &items)
{
    CFixtureBeamSelections selection;
    for (const auto &item : items)
        selection.addBeam(item.first, quint16(item.second));
    return selection;
}

} // namespace

class tst_CRackForSceneWithEffect : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SceneTestRig> m_rig;

    CFixtureBeam *beamA(int i) const { return m_rig->a->beams().at(i); }
    CFixtureBeam *beamB(int i) const { return m_rig->b->beams().at(i); }

    CFPXChannel *channelNamed(const QString &name) const
    {
        for (int i = 0; i < 64; ++i) {
            CFPXChannel *c = m_rig->profile->channelAt(i);
            if (c && c->getName() == name)
                return c;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<SceneTestRig>();
        m_rig->profile->setUuid(kProfileUuid);
    }

    void cleanup() { m_rig.reset(); }

    void factoryMakesEveryEffectKind()
    {
        for (int type = CRackForScene::KindColor; type <= CRackForScene::KindCurve; ++type) {
            std::unique_ptr<CRackForScene> rack(CRackForScene::create(type, nullptr));
            QVERIFY(dynamic_cast<CRackForSceneWithEffect *>(rack.get()));
            QCOMPARE(rack->type(), type);
            QCOMPARE(rack->typeText(), CRackForScene::kindText(type));
        }
        QVERIFY(dynamic_cast<CRackForSceneWithEffectAndPreset *>(
            std::unique_ptr<CRackForScene>(CRackForScene::create(CRackForScene::KindValueMapping, nullptr)).get()));
    }

    // Beams numbered 1, 1, 2: the effect drives two indexes; the first two
    // beams take index 0, the third index 1.
    void sharedNumbersActAsOne()
    {
        CRackForSceneWithEffectChaser rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        effect->levels = {0.25f, 0.75f};
        rack.setEffect(effect);
        rack.addFeature(CFPXPreset::dimmerPreset(), {});
        rack.setSelections(numbered({{beamA(0), 1}, {beamA(1), 1}, {beamB(0), 2}}));
        QCOMPARE(effect->count(), 2u);

        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get(), 0), 0.25f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get(), 1), 0.25f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->b.get(), 0), 0.75f);
    }

    void selectionChangesRecount()
    {
        CRackForSceneWithEffectChaser rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        rack.setEffect(effect);
        QCOMPARE(rack.appendSelections(numbered({{beamA(0), 1}, {beamA(1), 2}, {beamB(0), 3}})), 3);
        QCOMPARE(effect->count(), 3u);
        // A beam already present is not added again.
        QCOMPARE(rack.appendSelections(numbered({{beamA(0), 1}})), 3);
        QCOMPARE(rack.removeBeams(numbered({{beamB(0), 3}})), 2);
        // addBeam keeps the count as it was.
        rack.clearSelections();
        QCOMPARE(effect->count(), 0u);
        rack.addBeam(beamB(1));
        QCOMPARE(effect->count(), 0u);
    }

    // The link's beams are written with the link's numbers; the own
    // selection stays stored and saved but writes nothing.
    void linkedSelectionWritesOnlyItsBeams()
    {
        CFixtureBeamSelectionsShow link(QStringLiteral("Show selection"));
        link.addBeam(beamB(1), 1);
        link.addBeam(beamB(0), 2);
        CRackForSceneWithEffectChaser rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        effect->levels = {0.25f, 0.75f};
        rack.setEffect(effect);
        rack.addFeature(CFPXPreset::dimmerPreset(), {});
        rack.setSelections(numbered({{beamA(0), 1}}));
        rack.setLinkedSelection(&link);
        QCOMPARE(effect->count(), 2u);

        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->b.get(), 1), 0.25f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->b.get(), 0), 0.75f);
        QVERIFY(!out.hash.contains(m_rig->a.get()));
        QVERIFY(written(rack).contains(m_rig->a->uuid().toUtf8()));

        rack.setLinkedSelection(nullptr);
        QCOMPARE(effect->count(), 1u);
    }

    // While a link is in force the effect is sized by the link: beams leaving
    // the own selection (a fixture deleted) must not shrink it.
    void removingOwnBeamsKeepsTheLinkCount()
    {
        CFixtureBeamSelectionsShow link;
        link.addBeam(beamB(0), 1);
        link.addBeam(beamB(1), 2);
        link.addBeam(beamA(1), 3);
        CRackForSceneWithEffectChaser rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        rack.setEffect(effect);
        rack.setSelections(numbered({{beamA(0), 1}, {beamB(0), 2}}));
        rack.setLinkedSelection(&link);
        QCOMPARE(effect->count(), 3u);
        QCOMPARE(rack.removeBeams(numbered({{beamA(0), 1}})), 1);
        QCOMPARE(effect->count(), 3u);
        // Unbound, the own selection counts again: B0 kept its number 2.
        rack.setLinkedSelection(nullptr);
        QCOMPARE(effect->count(), 2u);
    }

    // A copied rack counts from its own selection, so a link may number
    // beams past the effect's values: those get nothing.
    void beamNumberedAboveTheCountGetsNothing()
    {
        CFixtureBeamSelectionsShow link;
        link.addBeam(beamA(0), 1);
        link.addBeam(beamB(0), 3);
        CRackForSceneWithEffectCurve rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        effect->levels = {0.5f};
        rack.setEffect(effect);
        rack.addFeature(CFPXPreset::dimmerPreset(), {});
        rack.setLinkedSelection(&link);
        effect->levels = {0.5f};

        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get(), 0), 0.5f);
        QVERIFY(!out.hash.contains(m_rig->b.get()));
    }

    void features_data()
    {
        QTest::addColumn<bool>("channelPreset");
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::addColumn<float>("level");
        QTest::addColumn<float>("expected"); // -1: nothing written

        QTest::newRow("shared, range") << false << 0.2f << 0.8f << 0.5f << 0.5f;
        QTest::newRow("shared, unset from") << false << -1.0f << 0.8f << 0.5f << 0.4f;
        QTest::newRow("shared, unset from, level 0") << false << -1.0f << 0.8f << 0.0f << -1.0f;
        QTest::newRow("shared, range, level 0") << false << 0.2f << 0.8f << 0.0f << 0.2f;
        QTest::newRow("channel, range") << true << 0.2f << 0.8f << 0.5f << 0.5f;
        QTest::newRow("channel, unset from") << true << -1.0f << 0.8f << 0.5f << 0.4f;
        QTest::newRow("channel, unset from, level 0") << true << -1.0f << 0.8f << 0.0f << -1.0f;
    }

    void features()
    {
        QFETCH(bool, channelPreset);
        QFETCH(float, from);
        QFETCH(float, to);
        QFETCH(float, level);
        QFETCH(float, expected);

        const CFPXChannel *dimmer1 = channelNamed(QStringLiteral("Dimmer 1"));
        QVERIFY(dimmer1);
        CFPXPreset *preset = channelPreset ? dimmer1->findPreset(0) : CFPXPreset::dimmerPreset();
        CRackForSceneWithEffectCurve rack(nullptr);
        QVERIFY(rack.addFeature(preset, {beamA(0)}));
        QVERIFY(!rack.addFeature(preset, {beamA(0)}));
        rack.setFeatureRange(0, from, to);

        OwnedTable out;
        rack.applyFeatures(out.hash, beamA(0), level);
        // The feature names one beam: the other is left alone.
        rack.applyFeatures(out.hash, beamA(1), level);
        const CDmxFixtureData *record = out.hash.value(m_rig->a.get());
        QVERIFY(record);
        if (channelPreset) {
            const SChannelValue &value = record->channelValueAt(dimmer1->index());
            if (expected < 0.0f) {
                QVERIFY(!value.preset);
            } else {
                QCOMPARE(value.preset, preset);
                QCOMPARE(value.level, expected);
            }
            QVERIFY(!record->channelValueAt(channelNamed(QStringLiteral("Dimmer 2"))->index()).preset);
        } else {
            QCOMPARE(record->beamState(0).dimmer, expected);
            QCOMPARE(record->beamState(1).dimmer, -1.0f);
        }
    }

    // A feature of the first beam's dimmer channel, applied to the second
    // beam, drives the second beam's twin channel.
    void featureReachesTheTwinChannel()
    {
        const CFPXChannel *dimmer1 = channelNamed(QStringLiteral("Dimmer 1"));
        const CFPXChannel *dimmer2 = channelNamed(QStringLiteral("Dimmer 2"));
        QVERIFY(dimmer1 && dimmer2);
        CRackForSceneWithEffectCurve rack(nullptr);
        rack.addFeature(dimmer1->findPreset(0), {});
        OwnedTable out;
        rack.applyFeatures(out.hash, beamA(1), 0.75f);
        const SChannelValue &value = out.hash.value(m_rig->a.get())->channelValueAt(dimmer2->index());
        QCOMPARE(value.preset, dimmer2->findPreset(0));
        QCOMPARE(value.level, 0.75f);
        QVERIFY(!out.hash.value(m_rig->a.get())->channelValueAt(dimmer1->index()).preset);
    }

    void newEffectDuration()
    {
        CRackForSceneWithEffectColor loose(nullptr);
        loose.setEffect(catalogueEffect(129));
        QCOMPARE(loose.duration().msecs(), 5000);

        CSceneLive scene;
        auto *first = new CRackForSceneWithEffectColor(&scene);
        first->setEffect(catalogueEffect(129));
        first->setDuration(VEXTime::fromMSecs(8000));
        scene.setRack(first);
        QCOMPARE(scene.duration().msecs(), 8000);

        CRackForSceneWithEffectCurve second(&scene);
        second.setEffect(catalogueEffect(7));
        QCOMPARE(second.duration().msecs(), 8000);
        // A mapping effect lasts 5 s whatever the scene; setDuration changes it.
        CRackForSceneWithEffectMapping mapping(&scene);
        mapping.setEffect(catalogueEffect(34));
        QCOMPARE(mapping.duration().msecs(), 5000);
        mapping.setDuration(VEXTime::fromMSecs(2000));
        QCOMPARE(mapping.duration().msecs(), 2000);
    }

    // Over a beam with no colour, the effect colour is laid over an empty
    // colour: each set component is scaled by the effect colour's intensity
    // (an unset one counts 1) and the intensity ends full.
    void colourOverAnEmptyColour()
    {
        CRackForSceneWithEffectColor rack(nullptr);
        auto effect = catalogueEffect(129);
        rack.setSelections(numbered({{beamA(0), 1}, {beamB(1), 2}}));
        rack.setEffect(effect);
        QTRY_VERIFY_WITH_TIMEOUT(effect->isReady(), 20000);
        QCOMPARE(qobject_cast<CEffectColor *>(effect.data())->gridWidth(), 2u);

        OwnedTable out;
        rack.render(out.hash, 1000, 0.0f);
        const QVexColor pixel = qobject_cast<CEffectColor *>(effect.data())->colorAtTime(25.0f, 1, 0);
        QVERIFY(pixel.isComponentSet(QVexColor::Red));
        const float d = pixel.isComponentSet(QVexColor::Intensity) ? pixel.component(QVexColor::Intensity) : 1.0f;
        const QVexColor result = out.hash.value(m_rig->b.get())->beamColor(1);
        for (int c : {int(QVexColor::Red), int(QVexColor::Green), int(QVexColor::Blue)})
            QCOMPARE(result.component(c), pixel.component(c) * d);
        QCOMPARE(result.component(QVexColor::Intensity), 1.0f);
        QVERIFY(!out.hash.value(m_rig->a.get())->isColorUnset(0));
    }

    // The colour rack keeps what it found for each beam between renders;
    // whatever changed since (the beams, their numbers, a record in the
    // table, a link) shows in the next render as in a fresh rack's. Changes
    // are made straight on the rack, with no engine lock taken.
    void colourFollowsChangesBetweenRenders_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("lit");
        QTest::newRow("nothing") << 0 << 4;
        QTest::newRow("other beams") << 1 << 4;
        QTest::newRow("numbers swapped") << 2 << 3;
        QTest::newRow("number edited in place") << 3 << 4;
        QTest::newRow("record replaced in the table") << 4 << 4;
        QTest::newRow("linked selection") << 5 << 4;
        QTest::newRow("a beam dropped") << 6 << 3;
        QTest::newRow("beams swapped in place") << 7 << 4;
    }

    void colourFollowsChangesBetweenRenders()
    {
        QFETCH(int, change);
        QFETCH(int, lit);
        auto effect = catalogueEffect(129);
        auto *colourEffect = qobject_cast<CEffectColor *>(effect.data());
        CFixtureBeamSelectionsShow link;
        link.addBeam(beamB(0), 1);
        link.addBeam(beamA(1), 2);
        link.addBeam(beamB(1), 3);
        link.addBeam(beamA(0), 3);

        CRackForSceneWithEffectColor rack(nullptr);
        // B0 shares its number with A1: dropping it keeps the effect's width,
        // whose frames would otherwise be drawn again.
        rack.setSelections(numbered({{beamA(0), 1}, {beamB(1), 2}, {beamA(1), 3}, {beamB(0), 3}}));
        rack.setEffect(effect);
        QTRY_VERIFY_WITH_TIMEOUT(effect->isReady(), 20000);
        OwnedTable out;
        rack.render(out.hash, 1000, 0.0f);
        rack.render(out.hash, 1040, 0.0f);

        switch (change) {
        case 1:
            rack.setSelections(numbered({{beamB(0), 1}, {beamA(1), 2}, {beamB(1), 3}, {beamA(0), 3}}));
            break;
        case 2:
            rack.setSelections(numbered({{beamA(0), 3}, {beamB(1), 1}, {beamA(1), 2}}));
            break;
        case 3:
            rack.selections().itemAt(0)->number = 2;
            rack.selections().itemAt(1)->number = 1;
            break;
        case 4: {
            // Made before the old one goes, so that it lies elsewhere.
            auto *replacement = new CDmxFixtureData(m_rig->b.get());
            delete out.hash.take(m_rig->b.get());
            out.hash.insert(m_rig->b.get(), replacement);
            break;
        }
        case 5:
            rack.setLinkedSelection(&link);
            break;
        case 6:
            rack.removeBeams(numbered({{beamB(0), 3}}));
            break;
        case 7:
            std::swap(rack.selections().itemAt(0)->beam, rack.selections().itemAt(3)->beam);
            break;
        default:
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(effect->isReady(), 20000);
        clearFixtureDataValues(out.hash);
        rack.render(out.hash, 1080, 0.0f);

        CRackForSceneWithEffectColor fresh(nullptr);
        fresh.setSelections(rack.beamSelection());
        fresh.setEffect(effect);
        if (rack.linkedSelection())
            fresh.setLinkedSelection(rack.linkedSelection());
        QTRY_VERIFY_WITH_TIMEOUT(effect->isReady(), 20000);
        QCOMPARE(colourEffect->gridWidth(), 3u);
        OwnedTable expected;
        fresh.render(expected.hash, 1080, 0.0f);

        int litCount = 0;
        for (CFixture *fixture : {static_cast<CFixture *>(m_rig->a.get()), static_cast<CFixture *>(m_rig->b.get())}) {
            const CDmxFixtureData *mine = out.hash.value(fixture);
            const CDmxFixtureData *theirs = expected.hash.value(fixture);
            for (int beam = 0; beam < 2; ++beam) {
                const bool unset = !theirs || theirs->isColorUnset(beam);
                QCOMPARE(!mine || mine->isColorUnset(beam), unset);
                if (unset)
                    continue;
                ++litCount;
                const QVexColor got = mine->beamColor(beam);
                const QVexColor want = theirs->beamColor(beam);
                for (int c = 0; c < QVexColor::ComponentCount; ++c) {
                    QCOMPARE(got.isComponentSet(c), want.isComponentSet(c));
                    QCOMPARE(got.component(c), want.component(c));
                }
            }
        }
        QCOMPARE(litCount, lit);
    }

    // A scene whose colour rack is all it writes lets the rack clear the
    // table: whatever the last tick left in it (here a colour, which the
    // rack would blend over, and a dimmer) is gone as after a clear and a
    // render, whether the beams lie in one run per record, interleave, or
    // leave a record of the table out, and when a beam's number is edited
    // in place between renders (the walk then meets an item unlike the one
    // before it midway).
    void renderAfreshClearsAsTheScene_data()
    {
        QTest::addColumn<QString>("beams");
        QTest::addColumn<int>("edited");
        QTest::newRow("a run per record") << QStringLiteral("A0 A1 B0 B1") << -1;
        QTest::newRow("records interleaved") << QStringLiteral("A0 B0 A1 B1") << -1;
        QTest::newRow("a record left out") << QStringLiteral("A0 A1") << -1;
        QTest::newRow("a record in two runs") << QStringLiteral("A0 B0 B1 A1") << -1;
        QTest::newRow("second record's beam renumbered") << QStringLiteral("A0 A1 B0 B1") << 2;
        QTest::newRow("first beam renumbered") << QStringLiteral("A0 A1 B0 B1") << 0;
    }

    void renderAfreshClearsAsTheScene()
    {
        QFETCH(QString, beams);
        QFETCH(int, edited);
        QList<QPair<CFixtureBeam *, int>> items;
        for (const QString &name : beams.split(QLatin1Char(' '))) {
            const int beam = name.at(1).digitValue();
            items.append({name.at(0) == QLatin1Char('A') ? beamA(beam) : beamB(beam), items.size() + 1});
        }
        auto effect = catalogueEffect(129);
        CRackForSceneWithEffectColor afresh(nullptr);
        afresh.setSelections(numbered(items));
        afresh.setEffect(effect);
        CRackForSceneWithEffectColor plain(nullptr);
        plain.setSelections(numbered(items));
        plain.setEffect(effect);
        QTRY_VERIFY_WITH_TIMEOUT(effect->isReady(), 20000);

        OwnedTable mine;
        OwnedTable expected;
        const auto leftOver = [this](FixtureDataHash &table) {
            for (CFixture *fixture : {static_cast<CFixture *>(m_rig->a.get()), static_cast<CFixture *>(m_rig->b.get())}) {
                CDmxFixtureData *record = CShow::GetFixtureData(table, fixture);
                record->setBeamColor(QVexColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f), -1);
                record->setBeamDimmer(0.25f, -1);
            }
        };
        for (qint64 position : {1000, 1040, 1080}) {
            if (position == 1080 && edited >= 0) {
                // Swapped with the next beam's number, so that the row keeps
                // its width.
                for (CRackForSceneWithEffectColor *rack : {&afresh, &plain}) {
                    SBeamSelectionItem *one = rack->selections().itemAt(edited);
                    SBeamSelectionItem *next = rack->selections().itemAt(edited + 1);
                    std::swap(one->number, next->number);
                }
            }
            leftOver(mine.hash);
            leftOver(expected.hash);
            afresh.renderAfresh(mine.hash, position, 0.0f);
            clearFixtureDataValues(expected.hash);
            plain.render(expected.hash, position, 0.0f);
        }

        QCOMPARE(mine.hash.size(), expected.hash.size());
        for (CFixture *fixture : {static_cast<CFixture *>(m_rig->a.get()), static_cast<CFixture *>(m_rig->b.get())}) {
            const CDmxFixtureData *got = mine.hash.value(fixture);
            const CDmxFixtureData *want = expected.hash.value(fixture);
            QVERIFY(got && want);
            QCOMPARE(got->channelCount(), want->channelCount());
            for (int c = 0; c < want->channelCount(); ++c) {
                QCOMPARE(got->channelValueAt(c).preset, want->channelValueAt(c).preset);
                QCOMPARE(got->channelValueAt(c).level, want->channelValueAt(c).level);
            }
            for (int b = 0; b < want->beamCount(); ++b) {
                const SBeamState &g = got->beamState(b);
                const SBeamState &w = want->beamState(b);
                QCOMPARE(g.dimmer, w.dimmer);
                QCOMPARE(g.pan, w.pan);
                QCOMPARE(g.tilt, w.tilt);
                QCOMPARE(g.iris, w.iris);
                QCOMPARE(g.shutter, w.shutter);
                for (int k = 0; k < QVexColor::ComponentCount; ++k) {
                    QCOMPARE(g.color.isComponentSet(k), w.color.isComponentSet(k));
                    QCOMPARE(g.color.component(k), w.color.component(k));
                }
            }
        }
    }

    // The chaser keeps each beam's record between renders as well.
    void chaserFollowsChangesBetweenRenders_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("nothing") << 0;
        QTest::newRow("other beams") << 1;
        QTest::newRow("beams swapped in place") << 2;
        QTest::newRow("record replaced in the table") << 3;
        QTest::newRow("a beam dropped") << 4;
    }

    void chaserFollowsChangesBetweenRenders()
    {
        QFETCH(int, change);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        effect->levels = {0.25f, 0.5f, 0.75f, 1.0f};
        CRackForSceneWithEffectChaser rack(nullptr);
        rack.setEffect(effect);
        rack.addFeature(CFPXPreset::dimmerPreset(), {});
        rack.setSelections(numbered({{beamA(0), 1}, {beamB(1), 2}, {beamA(1), 3}, {beamB(0), 4}}));
        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);

        switch (change) {
        case 1:
            rack.setSelections(numbered({{beamB(0), 1}, {beamA(1), 2}, {beamB(1), 3}, {beamA(0), 4}}));
            break;
        case 2:
            std::swap(rack.selections().itemAt(0)->beam, rack.selections().itemAt(1)->beam);
            break;
        case 3: {
            auto *replacement = new CDmxFixtureData(m_rig->a.get());
            delete out.hash.take(m_rig->a.get());
            out.hash.insert(m_rig->a.get(), replacement);
            break;
        }
        case 4:
            // The last number: a fresh rack's selection closes gaps.
            rack.removeBeams(numbered({{beamB(0), 4}}));
            break;
        default:
            break;
        }
        clearFixtureDataValues(out.hash);
        rack.render(out.hash, 0, 0.0f);

        CRackForSceneWithEffectChaser fresh(nullptr);
        fresh.setEffect(effect);
        fresh.addFeature(CFPXPreset::dimmerPreset(), {});
        fresh.setSelections(rack.beamSelection());
        OwnedTable expected;
        fresh.render(expected.hash, 0, 0.0f);
        for (CFixture *fixture : {static_cast<CFixture *>(m_rig->a.get()), static_cast<CFixture *>(m_rig->b.get())}) {
            for (int beam = 0; beam < 2; ++beam) {
                const float want = SceneTestRig::dimmerOf(expected.hash, fixture, beam);
                const float got = SceneTestRig::dimmerOf(out.hash, fixture, beam);
                QCOMPARE(got, want == -2.0f ? got : want);
            }
        }
    }

    void effectTime_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<float>("tick");
        QTest::addColumn<quint32>("position");
        QTest::newRow("1000 ms") << qint64(1000) << 25.0f << 25u;
        QTest::newRow("1020 ms") << qint64(1020) << 25.5f << 25u;
        QTest::newRow("start") << qint64(0) << 0.0f << 0u;
    }

    // Movements and curves are asked at the fractional tick with the
    // effect's phasing plus the scene's phase, at the whole tick's position.
    void effectTime()
    {
        QFETCH(qint64, positionMs);
        QFETCH(float, tick);
        QFETCH(quint32, position);
        CRackForSceneWithEffectPosition rack(nullptr);
        auto effect = QSharedPointer<ScriptedEffect>::create();
        effect->positions = {QPointF(0.25, 0.75)};
        rack.setSelections(numbered({{beamA(0), 1}}));
        rack.setEffect(effect);
        effect->setDuration(10000);

        OwnedTable out;
        rack.render(out.hash, positionMs, 0.5f);
        QCOMPARE(effect->askedTick, tick);
        QCOMPARE(effect->position(), position);
        QCOMPARE(effect->askedPhasing, 0.625f);
        QCOMPARE(SceneTestRig::panOf(out.hash, m_rig->a.get()), 0.25);
        QCOMPARE(out.hash.value(m_rig->a.get())->beamState(0).tilt, 0.75);
    }

    void unknownEffectIdLeavesNoEffect()
    {
        const QByteArray xml = "<RACK EXPAND_RACK=\"1\" TYPE=\"2\"><EFFECT TYPE=\"2\" ID=\"424242\" DURATION=\"1000\">"
                               "<PARAMS NB=\"1\"><PARAM TYPE=\"0\" NAME=\"x\" VALUE=\"1\"/></PARAMS></EFFECT>"
                               "<BEAMS NB=\"1\"><BEAM FIXTURE=\"5ce0e5ce-0000-4000-8000-00000000000a\" BEAMID=\"0\" "
                               "IDSELECTION=\"1\"/></BEAMS></RACK>";
        std::unique_ptr<CRackForScene> rack(readRack(xml, nullptr));
        QVERIFY(rack);
        auto *withEffect = static_cast<CRackForSceneWithEffect *>(rack.get());
        QVERIFY(!withEffect->effect());
        QCOMPARE(withEffect->selections().count(), 1);
        OwnedTable out;
        rack->render(out.hash, 1000, 0.0f);
        QVERIFY(out.hash.isEmpty());
        QCOMPARE(rack->duration().msecs(), 0);
    }

    // A rack given one new effect after another lets each go while it still
    // computes. A computation calls its effect's virtual functions: it must
    // not start before the effect's own class is built, nor run on into its
    // destructors. A ThreadSanitizer build (`ctest -L tsan`) reports either.
    void effectsLetGoWhileComputing()
    {
        CRackForSceneWithEffectColor rack(nullptr);
        rack.setSelections(numbered({{beamA(0), 1}, {beamA(1), 2}, {beamB(0), 3}}));
        for (const EffectCatalogueEntry &entry : effectCatalogue().entries()) {
            rack.setEffect(catalogueEffect(entry.effectId));
            QVERIFY(rack.effect());
        }
        rack.setEffect({});
        QVERIFY(!rack.effect());
    }

    void cloneCopiesParametersIntoATwin()
    {
        CSceneLive source;
        CSceneLive target;
        auto *rack = new CRackForSceneWithEffectValue(&source);
        rack->setExpanded(false);
        rack->setSelections(numbered({{beamA(0), 1}, {beamB(0), 2}}));
        rack->setEffect(catalogueEffect(623));
        rack->addFeature(CFPXPreset::redPreset(), {beamA(0)});
        rack->setFeatureRange(0, 0.1f, 0.9f);
        CEffect *effect = rack->effect().data();
        const int index = parameterIndex(effect, CEffectParameter::TypeInt);
        QVERIFY(index >= 0);
        effect->parameter(index)->setInt(effect->parameter(index)->intValue() + 1);
        const int changed = effect->parameter(index)->intValue();
        source.setRack(rack);

        std::unique_ptr<CRackForScene> copy(rack->clone(&target));
        auto *twin = dynamic_cast<CRackForSceneWithEffectValue *>(copy.get());
        QVERIFY(twin);
        QCOMPARE(twin->scene(), &target);
        QVERIFY(!twin->isExpanded());
        QVERIFY(twin->effect());
        QVERIFY(twin->effect() != rack->effect());
        QCOMPARE(twin->effect()->effectId(), 623u);
        QCOMPARE(twin->effect()->parameter(index)->intValue(), changed);
        QCOMPARE(twin->effect()->count(), 2u);
        // The new owner has no rack yet.
        QCOMPARE(twin->duration().msecs(), 5000);
        QVERIFY(twin->selections() == rack->selections());
        QCOMPARE(twin->presets().size(), 1);
        QCOMPARE(twin->featureAt(0).from, 0.1f);
        QVERIFY(twin->featureAt(0).beams.value(beamA(0)));
        QTRY_VERIFY_WITH_TIMEOUT(twin->effect()->isReady(), 20000);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::newRow("colour") << "color.xml" << 2 << 2;
        QTest::newRow("chaser, linked") << "chaser.xml" << 3 << 2;
        QTest::newRow("position") << "position.xml" << 4 << 2;
        QTest::newRow("colour mapping") << "color_mapping.xml" << 5 << -1;
        QTest::newRow("value mapping") << "value_mapping.xml" << 6 << -1;
        QTest::newRow("value") << "value.xml" << 7 << 2;
        QTest::newRow("curve, two preset sets") << "curve_two_sets.xml" << 8 << 1;
    }

    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(int, count);

        CFixtureBeamSelectionsShow link;
        link.setUuid(kShowSelectionUuid);
        link.addBeam(beamA(0), 1);
        link.addBeam(beamB(1), 2);
        // A second set on the shutter channel: "Open" is place 1 of the first
        // set, the added "Slow" place 1 of the second and 4 over all sets.
        CFPXChannel *shutter = m_rig->profile->channelAt(7);
        QCOMPARE(shutter->getName(), QStringLiteral("Shutter"));
        QList<CFPXPreset *> second;
        for (int i = 0; i < 2; ++i) {
            auto *p = new CFPXPreset;
            p->setType(21);
            p->setName(i ? QStringLiteral("Slow") : QStringLiteral("Fast"));
            p->setId(i);
            second << p;
        }
        shutter->addPresetSet(second);

        const QByteArray xml = SceneTestRig::readData(QStringLiteral("racks/") + file);
        QVERIFY(!xml.isEmpty());
        bool ok = false;
        std::unique_ptr<CRackForScene> rack(readRack(xml, nullptr, &ok));
        QVERIFY(rack);
        QVERIFY(ok);
        QCOMPARE(rack->type(), type);
        auto *withEffect = static_cast<CRackForSceneWithEffect *>(rack.get());
        QVERIFY(withEffect->effect());
        if (count >= 0)
            QCOMPARE(int(withEffect->effect()->count()), count);
        const QByteArray out = written(*rack);
        QCOMPARE(withoutParameters(out), withoutParameters(SceneTestRig::withoutLayout(xml)));

        // The parameters survive a second pass as they are.
        std::unique_ptr<CRackForScene> again(readRack(out, nullptr));
        QCOMPARE(QString::fromUtf8(written(*again)), QString::fromUtf8(out));

        if (type == CRackForScene::KindCurve) {
            auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack.get());
            QCOMPARE(features->featureAt(0).preset, second.at(1));
            QCOMPARE(features->featureAt(0).from, -1.0f);
        }
        if (type == CRackForScene::KindChaser)
            QCOMPARE(rack->linkedSelection(), &link);
    }

    // A rack file as the export writes it: only the effect and mapping
    // kinds come in, at any depth, in file order, not added to the scene.
    void importRacksTakesEffectKindsOnly()
    {
        CSceneLive scene;
        const QList<CRackForScene *> racks =
            scene.readRacksFile(SceneTestRig::dataPath(QStringLiteral("racks/import.xml")));
        QCOMPARE(racks.size(), 2);
        QCOMPARE(racks.at(0)->type(), 2);
        QCOMPARE(racks.at(0)->duration().msecs(), 1000);
        QCOMPARE(racks.at(1)->type(), 8);
        QCOMPARE(racks.at(1)->duration().msecs(), 2000);
        QVERIFY(!racks.at(1)->isExpanded());
        QCOMPARE(racks.at(0)->scene(), &scene);
        QVERIFY(scene.racks().isEmpty());
        qDeleteAll(racks);
        QVERIFY(scene.readRacksFile(QStringLiteral("/nonexistent/racks.xml")).isEmpty());
    }

    // The scene's phase, size centre and effect-parameter access reach the
    // racks' real effects.
    void sceneReachesRealEffects()
    {
        CSceneLive curveScene;
        auto *curve = new CRackForSceneWithEffectCurve(&curveScene);
        curve->setEffect(catalogueEffect(7));
        curveScene.setRack(curve);
        curveScene.setPhase(0.25f);
        QCOMPARE(curve->effect()->phasingParameter()->floatValue(), 0.25f);
        QCOMPARE(curveScene.phase(), 0.25f);

        CSceneLive moveScene;
        auto *move = new CRackForSceneWithEffectPosition(&moveScene);
        move->setEffect(catalogueEffect(225));
        CEffectParameter *points = nullptr;
        for (CEffectParameter *p : move->effect()->parameters())
            if (p->type() == CEffectParameter::TypePointList)
                points = p;
        QVERIFY(points);
        points->setPoints({QPointF(0.2, 0.4), QPointF(0.4, 0.8)});
        QTRY_VERIFY_WITH_TIMEOUT(move->effect()->isReady(), 20000);
        moveScene.setRack(move);
        moveScene.setSize(0.5f);
        QCOMPARE(moveScene.sizeCentre().x(), 0.3);
        QCOMPARE(moveScene.sizeCentre().y(), 0.6);

        // Rack 1, the Plasma's "Size X" (0..20, 1 at first).
        CSceneLive colourScene;
        auto *first = new CRackForSceneWithEffectColor(&colourScene);
        first->setEffect(catalogueEffect(129));
        auto *plasma = new CRackForSceneWithEffectColor(&colourScene);
        plasma->setEffect(catalogueEffect(129));
        colourScene.setRacks({first, plasma});
        int sizeX = -1;
        for (int i = 0; i < plasma->effect()->parameterCount(); ++i)
            if (plasma->effect()->parameter(i)->name() == QLatin1String("Size X"))
                sizeX = i;
        QVERIFY(sizeX >= 0);
        colourScene.setEffectParameterValue(100 + sizeX, 0.5f);
        QCOMPARE(plasma->effect()->parameter(sizeX)->intValue(), 10);
        QCOMPARE(first->effect()->parameter(sizeX)->intValue(), 1);
        // Read back in the setter's terms: 10 of 0..20.
        QCOMPARE(colourScene.effectParameterValue(100 + sizeX), 0.5f);
    }
};

ZEN_TEST_MAIN(tst_CRackForSceneWithEffect)
#include "tst_CRackForSceneWithEffect.moc"

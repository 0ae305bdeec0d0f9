#include "CColorPaletteLibrary.h"
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CRack.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CTimeTrigger.h"

#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <limits>

namespace {

// A layer of any kind code that lasts what it is told, counts the scene's
// calls and writes the position it is rendered at (in seconds) as the
// dimmer of one fixture.
class ProbeRack : public CRackForScene
{
public:
    // The fixture may be null, in which case rendering is still counted but writes nothing. It is
    // kept as a plain pointer, so it has to outlive the rack.
    ProbeRack(CSceneLive *scene, int type, int durationMs, CFixture *fixture)
        : CRackForScene(scene), m_type(type), m_duration(durationMs), m_fixture(fixture)
    {
    }

    QString typeText() const override { return kindText(m_type); }
    VEXTime duration() const override { return VEXTime::fromMSecs(m_duration); }
    void setDuration(const VEXTime &duration) override { m_duration = duration.msecs(); }
    void onSceneStart() override { ++starts; }
    void onSceneStop() override { ++stops; }
    void onSceneTick() override { ++ticks; }
    void render(FixtureDataHash &output, qint64 positionMs, float) override
    {
        // Counted before the fixture check, so the number tells how often the scene asked for
        // output, whether or not a value was written. The value is the position in seconds: 500 ms
        // gives a dimmer of 0.5.
        ++renders;
        if (m_fixture)
            SceneTestRig::put(output, m_fixture, float(positionMs) / 1000.0f);
    }
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override
    {
        // Passes on kind, current duration and fixture but not the counters, which start at 0 in
        // the clone. Calls made on a clone therefore stay invisible in the original's counts,
        // which convertToStepsRack() below relies on.
        return new ProbeRack(owner, m_type, m_duration, m_fixture);
    }
    bool writeXml(QXmlStreamWriter &writer) override
    {
        writer.writeStartElement(QStringLiteral("RACK"));
        // The base class call has to sit between the start tag and TYPE, because an XML stream
        // writer accepts attributes only until content follows. It also fixes the order that the
        // tests compare as text: EXPAND_RACK first, then TYPE.
        CRackForScene::writeXml(writer);
        writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_type));
        writer.writeEndElement();
        return true;
    }

    // Public so that tests can read them directly. They only grow, so a test that checks one
    // action takes a snapshot first and compares the difference.
    int starts = 0;
    int stops = 0;
    int ticks = 0;
    int renders = 0;

private:
    int m_type;
    int m_duration;
    // Borrowed from the rig, not deleted here.
    CFixture *m_fixture;
};

// An effect with one parameter of each kind the trigger action converts,
// plus a text, and a phasing parameter of its own.
class ParameterEffect : public CEffect
{
public:
    ParameterEffect()
        : CEffect(entry())
    {
        // The parameter objects already exist here, since member initialisers run before the
        // constructor body. The last argument counts from 1, while the trigger codes in
        // effectParameters() count from 0: Level has number 1 and code 100, Size number 2 and code
        // 101. Changing the order or the numbers means checking those codes.
        level->initInt(10, 0, 100, QStringLiteral("Level"), this, 1);
        size->initFloat(1.0f, 0.0f, 2.0f, QStringLiteral("Size"), this, 2);
        on->initBool(false, QStringLiteral("On"), this, 3);
        mode->initChoice({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                         QStringLiteral("Mode"), this, 4);
        colors->initColorList({}, 0, 32, QStringLiteral("Colors"), this, 5);
        text->initText(QStringLiteral("t"), QStringLiteral("Text"), this, 6);
        phase->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Phasing"), this, 7);
    }
    // Waits in this destructor and not later, because once it has finished, the members and
    // overrides of this class are gone and the object is a plain CEffect for the rest of its
    // destruction.
    ~ParameterEffect() override { waitForCompute(); }

    // Static because its result is an argument of the base class constructor, at a time when no
    // member of this object may be used yet.
    static EffectCatalogueEntry entry()
    {
        EffectCatalogueEntry e;
        e.name = QStringLiteral("Parameters");
        e.effectId = 990;
        e.effectType = 4;
        return e;
    }

    // Gives the scene a phase to write to that belongs to the effect; phaseAndSize() compares it
    // with the phase in the live settings.
    CEffectParameter *phasingParameter() const override { return phase; }

    // Owned by the effect once initialised.
    CEffectParameter *level = new CEffectParameter;
    CEffectParameter *size = new CEffectParameter;
    CEffectParameter *on = new CEffectParameter;
    CEffectParameter *mode = new CEffectParameter;
    CEffectParameter *colors = new CEffectParameter;
    CEffectParameter *text = new CEffectParameter;
    CEffectParameter *phase = new CEffectParameter;
};

// A rack of a chosen kind code that can carry an effect. Rendering is left empty, so tests with it
// look at parameter values and not at output.
class EffectRack : public CRackForSceneWithEffect
{
public:
    EffectRack(CSceneLive *scene, int type)
        : CRackForSceneWithEffect(scene), m_type(type)
    {
    }
    QString typeText() const override { return kindText(m_type); }
    void render(FixtureDataHash &, qint64, float) override {}
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override
    {
        auto *copy = new EffectRack(owner, m_type);
        // Hands over the effect already in use and does not build a second one, so the clone and
        // this rack refer to the same parameters.
        copy->m_effect = m_effect;
        return copy;
    }

private:
    int m_type;
};

// No document start is written, so the result has no XML declaration. That lets the tests join
// several scenes inside one root element and compare results byte for byte.
QByteArray written(CSceneLive &scene)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    scene.writeXml(writer);
    return xml;
}

// Reads the first SCENE of the document; the reader is left after it.
bool readScene(QXmlStreamReader &reader, CSceneLive &scene)
{
    // An element with another name is entered, not skipped, which is how the loop gets through a
    // wrapper such as SCENES. After one scene has been read, the next call moves on to its
    // sibling; at the wrapper's end tag, or on a read error, the loop ends and the answer is
    // false.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("SCENE"))
            return scene.readXml(reader);
    }
    return false;
}

} // namespace

namespace {

QString withoutEffectParameters(QString text)
{
    // Self-closed elements are reduced first. The second pattern excludes a slash inside the
    // opening tag, so it cannot start at such an element and swallow everything up to a later
    // closing tag. Its lazy match stops at the first closing tag, and the dot option lets it run
    // across line breaks.
    text.replace(QRegularExpression(QStringLiteral("<PARAMS[^>]*/>")), QStringLiteral("<PARAMS/>"));
    text.replace(QRegularExpression(QStringLiteral("<PARAMS[^>/]*>.*?</PARAMS>"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QStringLiteral("<PARAMS/>"));
    return text;
}

} // namespace

// Qt Test runs the private slots on one object in the order they are declared, and calls a slot
// that has a _data partner once for each row. Members changed by one slot keep their value for the
// next ones.
class tst_CSceneLive : public QObject
{
    Q_OBJECT

private:
    // Holds the fixtures that probes and stored data point to, from initTestCase() until
    // cleanupTestCase().
    std::unique_ptr<SceneTestRig> m_rig;
    // The time the clock returns. It stays changed after a test sets it, as seekAndFades() does,
    // so comparisons use the member itself or a value set just before.
    qint64 m_now = 1000;

    ProbeRack *addProbe(CSceneLive &scene, int type = CRackForScene::KindColor, int durationMs = 2000)
    {
        auto *rack = new ProbeRack(&scene, type, durationMs, m_rig->a.get());
        // Index -1 appends, so racks get the indexes 0, 1, 2 in the order they are added. The
        // caller keeps the pointer to read the counters and does not delete the rack.
        scene.insertRack(rack, -1);
        return rack;
    }

private slots:
    void initTestCase()
    {
        m_rig = std::make_unique<SceneTestRig>();
        // The clock is static, so it applies to scenes built later in any slot. The lambda
        // captures this object, which is why cleanupTestCase() has to take it out again.
        CSceneLive::setClock([this] { return m_now; });
    }

    void cleanupTestCase()
    {
        // The clock goes first because it refers to this object. The palette library is cleared
        // here as well, since a failed check in effectParameters() returns before that test's own
        // reset. The rig goes last.
        CSceneLive::setClock({});
        CSceneLive::setColorPaletteLibrary(nullptr);
        m_rig.reset();
    }

    void newScene()
    {
        CSceneLive scene;
        QCOMPARE(scene.name(), QStringLiteral("New Scene"));
        QVERIFY(!scene.color().isValid());
        QVERIFY(scene.isEnabled());
        QVERIFY(scene.isVisible());
        QVERIFY(!scene.isPlaying());
        QVERIFY(!scene.isPaused());
        QCOMPARE(scene.fadeState(), 0);
        QCOMPARE(scene.ltpPriority(), 2);
        QCOMPARE(scene.sizeCentre(), QPointF(0.5, 0.5));
        QCOMPARE(scene.liveSettings().playDivision(), 8.0f);
        QCOMPARE(scene.liveSettings().fadeSpeed(), 1.0f);
        // These are the values of a constructed scene. Reading a SCENE element without the
        // attributes turns both modes into 0, as readingRules() shows, so construction and reading
        // have separate defaults.
        QCOMPARE(scene.releaseSettings().releaseMode, 2);
        QCOMPARE(scene.releaseSettings().jumpMode, -1);
        QVERIFY(scene.releaseSettings().autoReleaseAtEnd);
        QVERIFY(!scene.standAloneTimeTrigger());
    }

    // Rack kind codes in layer order; the scene kind, its text and length.
    void sceneKind_data()
    {
        QTest::addColumn<QList<int>>("racks");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");

        // The first rack decides the kind: {9, 2, 4} is a steps scene although effects follow, and
        // {4, 9} is an effect scene although steps follow. Kinds 2, 4, 6 and 8 all lead to scene
        // kind 2.
        QTest::newRow("no rack") << QList<int>{} << 0 << "STATIC";
        QTest::newRow("steps") << QList<int>{9} << 3 << "STEPS";
        QTest::newRow("steps, then effects") << QList<int>{9, 2, 4} << 3 << "STEPS";
        QTest::newRow("timeline") << QList<int>{1} << 1 << "SUPER SCENE";
        QTest::newRow("timeline, then steps") << QList<int>{1, 9} << 1 << "SUPER SCENE";
        QTest::newRow("colour") << QList<int>{2} << 2 << "FX";
        QTest::newRow("movement, then steps") << QList<int>{4, 9} << 2 << "FX";
        QTest::newRow("curve") << QList<int>{8} << 2 << "FX";
        QTest::newRow("mapping") << QList<int>{6} << 2 << "FX";
    }

    void sceneKind()
    {
        QFETCH(QList<int>, racks);
        QFETCH(int, kind);
        QFETCH(QString, text);
        CSceneLive scene;
        for (int type : racks)
            scene.insertRack(CRackForScene::create(type, &scene), -1);
        QCOMPARE(scene.racks().size(), racks.size());
        QCOMPARE(scene.sceneType(), kind);
        QCOMPARE(scene.contentName(), text);
        // A scene without racks still lasts one tick of 40 ms. This differs from a scene holding
        // an empty steps rack, which lasts 0 ms; see divisions().
        if (racks.isEmpty())
            QCOMPARE(scene.duration().msecs(), 40);
    }

    void kindTable()
    {
        const QStringList texts{"SUPER SCENE", "COLOR FX", "CHASER FX", "MOVE FX", "COLOR MAPPINGS",
                                "MAPPINGS", "VALUE FX", "CURVE FX", "STEPS"};
        CSceneLive scene;
        for (int type = 1; type <= 9; ++type) {
            // The rack knows its scene but is not inserted into it, so the test owns it and frees
            // it at the end of each pass, while the scene still exists.
            std::unique_ptr<CRackForScene> rack(CRackForScene::create(type, &scene));
            QVERIFY(rack);
            QCOMPARE(rack->type(), type);
            // Kind codes start at 1 and the list at 0, hence the shift: code 9 takes entry 8,
            // "STEPS".
            QCOMPARE(rack->typeText(), texts.at(type - 1));
            QCOMPARE(rack->scene(), &scene);
        }
        QVERIFY(!CRackForScene::create(0, &scene));
        QVERIFY(!CRackForScene::create(10, &scene));
        QVERIFY(!CRackForScene::create(-1, &scene));
    }

    void selectedRack()
    {
        CSceneLive scene;
        for (int i = 0; i < 3; ++i)
            addProbe(scene);
        QCOMPARE(scene.selectedRackIndex(), -1);
        scene.setSelectedRackIndex(1);
        // With three racks the valid indexes are 0 to 2. Both 5 and -1 are ignored, so the
        // selection stays at 1; a selection cannot be cleared with -1.
        scene.setSelectedRackIndex(5);
        scene.setSelectedRackIndex(-1);
        QCOMPARE(scene.selectedRackIndex(), 1);
        QCOMPARE(scene.rack(3), nullptr);
        QCOMPARE(scene.rack(-1), nullptr);

        auto *lone = new ProbeRack(&scene, 2, 40, nullptr);
        // Copies the list before setRack() replaces its content. The same racks are put back
        // below, so the test depends on setRack() leaving the replaced racks alive.
        const QList<CRackForScene *> kept = scene.racks();
        scene.setRack(lone);
        QCOMPARE(scene.racks().size(), 1);
        scene.removeRack(lone);
        // The second removal finds nothing and must do no harm. The rack is inserted again
        // afterwards, so removal must not delete it either.
        scene.removeRack(lone);
        QVERIFY(scene.racks().isEmpty());
        scene.setRacks(kept);
        scene.insertRack(lone, 1);
        // A null rack is ignored: the three racks put back and the lone one make four.
        scene.insertRack(nullptr, 0);
        QCOMPARE(scene.racks().size(), 4);
        QCOMPARE(scene.rack(1), lone);
    }

    // Odd stored values and absent attributes, one SCENE element each.
    void readingRules()
    {
        {
            CSceneLive scene;
            QXmlStreamReader r("<SCENE NAME=\"Bare\"/>");
            QVERIFY(readScene(r, scene));
            // Absent plain attributes read as 0; optional ones keep their default.
            QVERIFY(!scene.isEnabled());
            QVERIFY(!scene.isVisible());
            QCOMPARE(scene.liveSettings().dimmer(), 0.0f);
            QCOMPARE(scene.releaseSettings().jumpMode, 0);
            QCOMPARE(scene.releaseSettings().releaseMode, 0);
            QCOMPARE(scene.liveSettings().dimmerFeatures(), 1);
            QCOMPARE(scene.ltpPriority(), 2);
            QCOMPARE(scene.attributeValueMode(), 0);
            QVERIFY(!scene.standAloneTimeTrigger());
        }
        {
            CSceneLive scene;
            QXmlStreamReader r("<SCENE ATTRIBUTEVALUE_MODE=\"7\" JUMP_MODE=\"2\" LOOP=\"1e+06\" PAUSE=\"3\" "
                               "RELEASE_MODE=\"3\" RELEASE_BANK=\"{b}\" RELEASE_PROTECT_MODE=\"4\" "
                               "PROTECT_BANK=\"{p1}\"><RELEASE_BANK VEXUID=\"{b2}\"/>"
                               "<PROTECT_BANK VEXUID=\"{p2}\"/></SCENE>");
            QVERIFY(readScene(r, scene));
            // An unknown mode 7 falls back to 0, while the next block shows that 1 is kept.
            QCOMPARE(scene.attributeValueMode(), 0);
            // Jump mode 2 comes without a JUMP_TARGET here and is read as -1. In the next block
            // the same mode has a target and stays 2.
            QCOMPARE(scene.releaseSettings().jumpMode, -1);
            QCOMPARE(scene.liveSettings().loopCount(), 1000000.0f);
            QVERIFY(scene.isPaused());
            // Release mode 3 drops the banks, from the attribute and from the child element alike.
            // With mode 4 in the next block both are kept, the attribute's bank first and the
            // child's after it.
            QVERIFY(scene.releaseSettings().releaseBanks.isEmpty());
            QCOMPARE(scene.releaseSettings().protectBanks, QStringList({"{p1}", "{p2}"}));
        }
        {
            CSceneLive scene;
            QXmlStreamReader r("<SCENE ATTRIBUTEVALUE_MODE=\"1\" JUMP_MODE=\"2\" RELEASE_MODE=\"4\" "
                               "RELEASE_BANK=\"{b}\"><JUMP_TARGET VEXUID=\"{t}\"/>"
                               "<RELEASE_BANK VEXUID=\"{b2}\"/></SCENE>");
            QVERIFY(readScene(r, scene));
            QCOMPARE(scene.attributeValueMode(), 1);
            QCOMPARE(scene.releaseSettings().jumpMode, 2);
            QCOMPARE(scene.releaseSettings().jumpTargets, QStringList({"{t}"}));
            QCOMPARE(scene.releaseSettings().releaseBanks, QStringList({"{b}", "{b2}"}));
        }
    }

    // An unknown kind is skipped whole; racks after it still load, racks
    // are found without their RACKS wrapper, and the reader stops at the
    // scene's own end tag.
    void unknownRackKind()
    {
        // The rack of kind 12 has children of its own, so skipping it has to consume the whole
        // subtree. If its steps leaked out, the counts and the duration below would change.
        QXmlStreamReader r("<SCENES><SCENE NAME=\"x\"><RACKS>"
                           "<RACK TYPE=\"12\"><STEPS><STEP WAITTIME=\"5\"/></STEPS></RACK>"
                           "<RACK TYPE=\"9\"><STEPS NB=\"1\"><STEP WAITTIME=\"5\" FADETIME=\"0\"/></STEPS></RACK>"
                           "</RACKS><RACK TYPE=\"2\" EXPAND_RACK=\"0\"/></SCENE><SENTINEL/></SCENES>");
        CSceneLive scene;
        QVERIFY(readScene(r, scene));
        QCOMPARE(scene.racks().size(), 2);
        QCOMPARE(scene.rack(0)->type(), 9);
        QCOMPARE(scene.rack(1)->type(), 2);
        // The first rack that loaded is the steps rack, so its length counts: a wait of 5 ticks of
        // 40 ms and no fade make 200 ms.
        QCOMPARE(scene.duration().msecs(), 200);
        // Reaching SENTINEL proves that the reader stands on the scene's end tag. Reading too far
        // would miss the element, and stopping too early would end this call at a leftover end
        // tag.
        QVERIFY(r.readNextStartElement());
        QCOMPARE(r.name().toString(), QStringLiteral("SENTINEL"));
    }

    void expandRack_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("written");
        QTest::newRow("absent: folded") << "" << false << "0";
        QTest::newRow("2: expanded") << "EXPAND_RACK=\"2\"" << true << "1";
        QTest::newRow("0") << "EXPAND_RACK=\"0\"" << false << "0";
    }

    void expandRack()
    {
        QFETCH(QString, attribute);
        QFETCH(bool, expanded);
        QFETCH(QString, written);
        CSceneLive scene;
        ProbeRack rack(&scene, 2, 40, nullptr);
        // A new rack is expanded, so the folded result in the row without an attribute must come
        // from reading.
        QVERIFY(rack.isExpanded());
        QXmlStreamReader r("<RACK TYPE=\"2\" " + attribute.toUtf8() + "/>");
        // Moves the reader onto the RACK start tag, where readXml() needs it.
        r.readNextStartElement();
        QVERIFY(rack.readXml(r));
        QCOMPARE(rack.isExpanded(), expanded);
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        rack.writeXml(w);
        // The stored number is written back as 0 or 1: a 2 in the file is read as expanded and
        // saved as 1.
        QCOMPARE(xml, "<RACK EXPAND_RACK=\"" + written.toUtf8() + "\" TYPE=\"2\"/>");
    }

    // Every kind of scene and rack read from a hand-made file and written
    // back unchanged, racks of kinds this build cannot play included.
    void roundTripEveryRackKind()
    {
        const QByteArray file = SceneTestRig::readData(QStringLiteral("every_rack_kind.xml"));
        QVERIFY(!file.isEmpty());
        QXmlStreamReader reader(file);
        QByteArray out = "<SCENES>";
        QList<std::shared_ptr<CSceneLive>> scenes;
        while (true) {
            // Scenes are kept alive in the list for the whole test, because the timeline in the
            // last one is later asked whether it uses the second.
            auto scene = std::make_shared<CSceneLive>();
            if (!readScene(reader, *scene))
                break;
            out += written(*scene);
            scenes.append(scene);
        }
        out += "</SCENES>";
        // The loop above ends in the same way for the end of the file and for broken XML, so the
        // error state and the number of scenes are checked separately.
        QVERIFY(!reader.hasError());
        QCOMPARE(scenes.size(), 4);
        // Effects write every parameter they have; the fixture names few.
        const QString actual = withoutEffectParameters(QString::fromUtf8(out));
        const QString expected = withoutEffectParameters(QString::fromUtf8(SceneTestRig::withoutLayout(file)));
        QCOMPARE(actual, expected);

        const CSceneLive &still = *scenes.at(0);
        QCOMPARE(still.sceneType(), 0);
        QCOMPARE(still.color(), QColor(0x33, 0x66, 0xcc));
        QVERIFY(still.isPaused());
        QCOMPARE(still.liveSettings().phaseIn().msecs(), 120);
        QCOMPARE(still.fadeOutTime().msecs(), 2000);
        QCOMPARE(still.beamSelection().count(), 2);
        // Compares the beam pointer itself: the selection must resolve to the rig's own beam
        // object, not to an equal one.
        QCOMPARE(still.beamSelection().itemAt(0)->beam, m_rig->a->beams().at(1));
        QVERIFY(still.standAloneTimeTrigger());
        QCOMPARE(still.standAloneTimeTrigger()->time1(), qMakePair(10, 30));
        QCOMPARE(still.releaseSettings().jumpTargets.size(), 2);
        QCOMPARE(scenes.at(1)->sceneType(), 3);
        // 87 ticks of 40 ms, which is 3480 ms.
        QCOMPARE(scenes.at(1)->duration().msecs(), (25 + 12 + 50) * 40);
        QCOMPARE(scenes.at(2)->sceneType(), 2);
        QCOMPARE(scenes.at(2)->racks().size(), 7);
        // Rack 0 has kind 2 and rack 6 has kind 8, so the seven effect kinds keep their order in
        // the file.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(scenes.at(2)->rack(i)->type(), i + 2);
        QVERIFY(!scenes.at(2)->rack(1)->isExpanded());
        QCOMPARE(scenes.at(3)->sceneType(), 1);
        QCOMPARE(scenes.at(3)->contentName(), QStringLiteral("SUPER SCENE"));
        auto *timeline = dynamic_cast<CRackForSceneWithTimelineLive *>(scenes.at(3)->rack(0));
        QVERIFY(timeline);
        QVERIFY(timeline->usesScene(scenes.at(1).get()));
        QCOMPARE(scenes.at(3)->duration().msecs(), 10000);
    }

    // Stored data of the scene and of its steps survives writing and
    // reading: the second writing gives the same bytes as the first.
    void roundTripWithData()
    {
        CSceneLive scene;
        scene.setName(QStringLiteral("Data"));
        // The scene's own data uses fixture b and the steps use fixture a, so a value that ends up
        // in the wrong place shows. The levels have exact binary forms, which keeps the written
        // numbers free of rounding.
        SceneTestRig::put(scene.fixtureDatas(), m_rig->b.get(), 0.5f, 0.25);
        auto *rack = new CRackForSceneWithSteps(&scene);
        scene.insertRack(rack, -1);
        for (float level : {0.25f, 0.75f}) {
            auto *step = new CStep;
            SceneTestRig::put(step->editFixtureDatas(), m_rig->a.get(), level);
            SceneTestRig::putLevel(step->editFixtureDatas(), m_rig->a.get(), level);
            rack->addStep(step, -1);
        }
        scene.setStandAloneTimeTrigger(new CTimeTrigger);
        const QByteArray first = written(scene);

        CSceneLive back;
        QXmlStreamReader reader(first);
        QVERIFY(readScene(reader, back));
        // Reading takes over the stored identity, in contrast to copying, which creates a new one.
        QCOMPARE(back.uuid(), scene.uuid());
        QCOMPARE(written(back), first);
        QCOMPARE(SceneTestRig::dimmerOf(back.fixtureDatas(), m_rig->b.get()), 0.5f);
        auto *steps = dynamic_cast<CRackForSceneWithSteps *>(back.rack(0));
        QVERIFY(steps);
        QCOMPARE(steps->steps().size(), 2);
        QCOMPARE(SceneTestRig::dimmerOf(steps->step(1)->fixtureDatas(), m_rig->a.get()), 0.75f);
        // A step that was read must belong to the scene that read it, not to the one that wrote
        // the data.
        QCOMPARE(steps->step(1)->owner(), &back);
        // The closing bracket is part of the text searched for, so this also fixes the trigger as
        // the last attribute of its element.
        QVERIFY(first.contains(" SATIMETRIGGER=\"4,1,0,0,720,1439,10,0,0,0\">"));
    }

    // No colour is no colour again after saving and reopening, not black.
    void noColourStaysNoColour()
    {
        CSceneLive scene;
        QVERIFY(!scene.color().isValid());
        const QByteArray first = written(scene);
        // The spaces around it tie the match to a whole attribute that is present but empty.
        QVERIFY2(first.contains(" COLOR=\"\" "), first.constData());
        CSceneLive back;
        QXmlStreamReader reader(first);
        QVERIFY(readScene(reader, back));
        QVERIFY(!back.color().isValid());

        // The alpha value of 0x80 is not the default, so it shows that transparency is stored
        // along with the colour.
        back.setColor(QColor(0x33, 0x66, 0xcc, 0x80));
        QXmlStreamReader coloured(written(back));
        CSceneLive again;
        QVERIFY(readScene(coloured, again));
        QCOMPARE(again.color(), QColor(0x33, 0x66, 0xcc, 0x80));
    }

    void disabledStaysDisabled()
    {
        CSceneLive scene;
        scene.setEnabled(false);
        CSceneLive back;
        QXmlStreamReader reader(written(scene));
        QVERIFY(readScene(reader, back));
        // A new scene is enabled, so the false value here can only come from what was read.
        QVERIFY(!back.isEnabled());
    }

    void playModes()
    {
        CSceneLive scene;
        ProbeRack *rack = addProbe(scene, 2, 2000);
        scene.liveSettings().setPlayDirection(-1);
        scene.play();
        QVERIFY(scene.isPlaying());
        // Playing backwards starts at the end of the scene, here at 2000 ms.
        QCOMPARE(scene.position(), 2000.0);
        QCOMPARE(scene.currentTime().msecs(), 2000);
        QCOMPARE(rack->starts, 1);
        QCOMPARE(scene.lastTickTime(), m_now);

        scene.stop();
        scene.liveSettings().setBounceMode(true);
        scene.play();
        QCOMPARE(scene.position(), 0.0);
        // With bounce on, the direction of -1 set above is turned into 1 when play starts, and the
        // position starts at 0 and not at the end.
        QCOMPARE(scene.liveSettings().playDirection(), 1);

        // From the last position.
        scene.seek(VEXTime::fromMSecs(700));
        scene.stop();
        // One stop from the block above and one from the line before.
        QCOMPARE(rack->stops, 2);
        scene.liveSettings().setPlayMode(CLiveSettings::PlayFromLastPosition);
        scene.setPassCount(4);
        scene.play();
        QVERIFY(scene.isPlaying());
        QCOMPARE(scene.position(), 700.0);
        // Starting to play clears the pass count of 4 even though the position of 700 ms is kept.
        QCOMPARE(scene.passCount(), 0u);

        // Paused at the start: playing, paused, its racks told to stop.
        scene.stop();
        // Taken after stop(), so the extra call counted below comes from play() itself. The
        // position of 0 also shows that this mode does not continue from 700 ms.
        const int stops = rack->stops;
        scene.liveSettings().setPlayMode(CLiveSettings::PauseAtStart);
        scene.play();
        QVERIFY(scene.isPlaying());
        QVERIFY(scene.isPaused());
        QCOMPARE(scene.position(), 0.0);
        QCOMPARE(rack->stops, stops + 1);

        // Any other mode leaves playing as it is.
        scene.stop();
        scene.liveSettings().setPlayMode(5);
        scene.play();
        QVERIFY(!scene.isPlaying());
    }

    void seekAndFades()
    {
        CSceneLive scene;
        addProbe(scene, 2, 2000);
        scene.setFadeState(CScene::FadeIn);
        scene.setPassCount(3);
        // A new time just before the seek, so the check on the last tick time can only pass if the
        // seek itself reads the clock.
        m_now = 5000;
        scene.seek(VEXTime::fromMSecs(900));
        // During a fade-in the seek to 900 ms goes to the start instead. Without a fade the
        // progress of 0.5 below lands normally, at 1000 ms of 2000.
        QCOMPARE(scene.currentTime().msecs(), 0);
        QCOMPARE(scene.passCount(), 0u);
        QCOMPARE(scene.lastTickTime(), qint64(5000));
        scene.setFadeState(CScene::FadeNone);
        scene.setProgress(0.5f);
        QCOMPARE(scene.currentTime().msecs(), 1000);
        QCOMPARE(scene.position(), 1000.0);

        // The elapsed time is returned by reference, so the test can plant 300 ms and see that
        // entering the fade-out sets it back to 0.
        scene.fadeOutElapsed() = VEXTime::fromMSecs(300);
        scene.setFadeState(CScene::FadeOut);
        QCOMPARE(scene.fadeOutElapsed().msecs(), 0);
        scene.stop();
        QCOMPARE(scene.fadeState(), 0);
    }

    // A position from a controller or the network: NaN leaves the scene
    // where it is, anything else lands inside it.
    void progressFromOutside_data()
    {
        QTest::addColumn<float>("progress");
        QTest::addColumn<int>("at");
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 600;
        QTest::newRow("+inf") << inf << 2000;
        QTest::newRow("-inf") << -inf << 0;
        QTest::newRow("3.4e38") << 3.4e38f << 2000;
        QTest::newRow("-3.4e38") << -3.4e38f << 0;
        QTest::newRow("past the end") << 1.5f << 2000;
        QTest::newRow("inside") << 0.2f << 400;
    }
    void progressFromOutside()
    {
        QFETCH(float, progress);
        CSceneLive scene;
        addProbe(scene, 2, 2000);
        // 600 ms is the expected value of the NaN row alone, so a row that wrongly leaves the
        // scene unmoved fails. Progress 1.5 is held at the end, 2000 ms, and 0.2 gives 400 ms.
        scene.seek(VEXTime::fromMSecs(600));
        scene.setProgress(progress);
        QTEST(scene.currentTime().msecs(), "at");
    }

    // D and K give o = D / K; from the time, where each jump lands.
    void divisions_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<float>("division");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");

        // Forward jumps count from the nearest boundary: 2300 is nearest to 2000 and goes to 3000,
        // but 2600 is nearest to 3000 and goes to 4000. Backward jumps take the last boundary
        // strictly before the time, so 3400 goes to 3000 and 3000 goes to 2000. Both wrap: 7000
        // goes forward to 0, and 0 goes back to 7000.
        QTest::newRow("8000/8 from 2300") << 8000 << 8.0f << 2300 << 3000 << 2000;
        QTest::newRow("8000/8 from 2600") << 8000 << 8.0f << 2600 << 4000 << 2000;
        QTest::newRow("8000/8 from 7000") << 8000 << 8.0f << 7000 << 0 << 6000;
        QTest::newRow("8000/8 from 3000") << 8000 << 8.0f << 3000 << 4000 << 2000;
        QTest::newRow("8000/8 from 3400") << 8000 << 8.0f << 3400 << 4000 << 3000;
        QTest::newRow("8000/8 from 0") << 8000 << 8.0f << 0 << 1000 << 7000;
        // o = 333.33: boundaries are rounded to whole milliseconds.
        QTest::newRow("1000/3 from 0") << 1000 << 3.0f << 0 << 333 << 667;
        QTest::newRow("1000/3 from 400") << 1000 << 3.0f << 400 << 667 << 333;
        // Nothing to divide, or a division shorter than half a millisecond:
        // the scene stays where it is.
        QTest::newRow("no steps") << 0 << 8.0f << 0 << 0 << 0;
        QTest::newRow("division 0") << 8000 << 0.0f << 2300 << 2300 << 2300;
        QTest::newRow("negative division") << 8000 << -2.0f << 2300 << 2300 << 2300;
        // 40 ms divided by 100000 is 0.0004 ms, far below one millisecond.
        QTest::newRow("division too fine") << 40 << 100000.0f << 20 << 20 << 20;
    }

    void divisions()
    {
        QFETCH(int, duration);
        QFETCH(float, division);
        QFETCH(int, from);
        QFETCH(int, next);
        QFETCH(int, previous);
        CSceneLive scene;
        // A duration of 0 needs an empty steps rack, because a scene without racks would last 40
        // ms.
        if (duration > 0)
            addProbe(scene, 2, duration);
        else
            scene.insertRack(new CRackForSceneWithSteps(&scene), -1);
        QCOMPARE(scene.duration().msecs(), duration);
        scene.liveSettings().setPlayDivision(division);
        scene.seek(VEXTime::fromMSecs(from));
        scene.nextDivision();
        QCOMPARE(scene.currentTime().msecs(), next);
        // Seeks again, so that the backward jump starts from the same time and not from where the
        // forward jump ended.
        scene.seek(VEXTime::fromMSecs(from));
        scene.previousDivision();
        QCOMPARE(scene.currentTime().msecs(), previous);
    }

    void speedText_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("speed");
        QTest::addColumn<QString>("text");

        // A speed of 0.5 is normal and reads "x1", while 0.4 already reads "/1". Slower speeds
        // show a divisor and faster ones a multiplier.
        QTest::newRow("BPM, slowest") << 2 << 0.0f << "/8";
        QTest::newRow("BPM, quarter") << 2 << 0.25f << "/2";
        QTest::newRow("BPM, just slower") << 2 << 0.4f << "/1";
        QTest::newRow("BPM, normal") << 2 << 0.5f << "x1";
        QTest::newRow("BPM, three quarters") << 2 << 0.75f << "x2";
        QTest::newRow("BPM, fastest") << 2 << 1.0f << "x8";
        // The time rows fit two straight lines that meet at 0.5: below it the factor is twice the
        // speed, so 0.25 gives 0.50; above it the factor is 1 + 12 x (speed - 0.5), so 0.75 gives
        // 4.00 and 1.0 gives 7.00.
        QTest::newRow("time, fastest") << 0 << 1.0f << "7.00";
        QTest::newRow("time, normal") << 0 << 0.5f << "1.00";
        QTest::newRow("time, half") << 0 << 0.25f << "0.50";
        QTest::newRow("time, three quarters") << 0 << 0.75f << "4.00";
        QTest::newRow("pulse, stopped") << 3 << 0.0f << "0.00";
    }

    void speedText()
    {
        QFETCH(int, trigger);
        QFETCH(float, speed);
        QFETCH(QString, text);
        CSceneLive scene;
        scene.liveSettings().setPlayTrigger(trigger);
        scene.liveSettings().setSpeed(speed);
        QCOMPARE(scene.speedText(), text);
    }

    // A copy has its own identity and trigger and racks of its own; it
    // starts stopped.
    void copy()
    {
        CSceneLive source;
        source.setName(QStringLiteral("Source"));
        source.setColor(Qt::red);
        source.setFadeInTime(VEXTime::fromMSecs(400));
        source.setLtpPriority(0);
        source.liveSettings().setSpeed(0.75f);
        source.setStandAloneTimeTrigger(new CTimeTrigger(QStringLiteral("2,2,101,0,60,0,0,0,0,0")));
        SceneTestRig::put(source.fixtureDatas(), m_rig->a.get(), 0.4f);
        addProbe(source, 2, 1200);
        addProbe(source, 4, 800);
        source.setSelectedRackIndex(1);
        source.play();
        source.seek(VEXTime::fromMSecs(300));

        // Created on the heap so that it can be deleted while the source lives on.
        auto *copy = new CSceneLive(source);
        QVERIFY(copy->uuid() != source.uuid());
        QCOMPARE(copy->name(), QStringLiteral("Source"));
        QCOMPARE(copy->color(), QColor(Qt::red));
        QCOMPARE(copy->fadeInTime().msecs(), 400);
        QCOMPARE(copy->liveSettings().speed(), 0.75f);
        // The source has priority 0 and the copy the default of 2, so this setting is not copied.
        QCOMPARE(copy->ltpPriority(), 2);
        QVERIFY(!copy->isPlaying());
        QCOMPARE(copy->position(), 0.0);
        QCOMPARE(copy->selectedRackIndex(), 1);
        QCOMPARE(copy->racks().size(), 2);
        QVERIFY(copy->rack(0) != source.rack(0));
        QCOMPARE(copy->rack(0)->scene(), copy);
        QCOMPARE(copy->duration().msecs(), 1200);
        QVERIFY(copy->standAloneTimeTrigger() != source.standAloneTimeTrigger());
        QVERIFY(copy->fixtureDatas().value(m_rig->a.get()) != source.fixtureDatas().value(m_rig->a.get()));
        // The source must keep its trigger and stored data after this. Sharing either with a copy
        // that frees it would break the checks that follow.
        delete copy;
        QVERIFY(source.standAloneTimeTrigger());
        QCOMPARE(source.standAloneTimeTrigger()->toText(), QStringLiteral("2,2,101,0,60,0,0,0,0,0"));
        QCOMPARE(SceneTestRig::dimmerOf(source.fixtureDatas(), m_rig->a.get()), 0.4f);

        // The property record refers to the trigger; the receiver copies it.
        CSceneLive other;
        other.setLiveProperties(source.getLiveProperties());
        QVERIFY(other.standAloneTimeTrigger() != source.standAloneTimeTrigger());
        // A scene receives its own record, in which the trigger is the one it already holds. The
        // receiver must copy that trigger before letting go of the old one, or it would read freed
        // memory.
        other.setLiveProperties(other.getLiveProperties());
        QCOMPARE(other.standAloneTimeTrigger()->toText(), QStringLiteral("2,2,101,0,60,0,0,0,0,0"));
    }

    // 1 s of a colour layer becomes 25 steps of one tick, each the layer's
    // output at its tick; the playing scene is neither moved nor sampled.
    void convertToStepsRack()
    {
        CSceneLive scene;
        ProbeRack *rack = addProbe(scene, 2, 1000);
        scene.play();
        // Puts the playing scene at 520 ms, a position that sampling from the start would disturb,
        // and then records the counters to compare afterwards.
        scene.seek(VEXTime::fromMSecs(520));
        const int renders = rack->renders;
        const int stops = rack->stops;

        // The new rack names the scene as its own but is not inserted, so the caller owns it.
        std::unique_ptr<CRackForSceneWithSteps> steps(scene.convertToStepsRack());
        QVERIFY(steps);
        QCOMPARE(steps->scene(), &scene);
        QCOMPARE(steps->steps().size(), 25);
        QCOMPARE(steps->duration().msecs(), 1000);
        for (int i = 0; i < 25; ++i) {
            const CStep *step = steps->step(i);
            QCOMPARE(step->waitTime().msecs(), 40);
            QCOMPARE(step->fadeTime().msecs(), 0);
            QCOMPARE(step->owner(), &scene);
            // Step i holds the output at i x 40 ms: step 13 is taken at 520 ms and has a dimmer of
            // 0.52.
            QCOMPARE(SceneTestRig::dimmerOf(step->fixtureDatas(), m_rig->a.get()), float(i * 40) / 1000.0f);
        }
        // The probe's own counter has not moved, so the samples were not taken from the rack that
        // is playing.
        QCOMPARE(rack->renders, renders);
        QCOMPARE(rack->stops, stops);
        QVERIFY(scene.isPlaying());
        QCOMPARE(scene.currentTime().msecs(), 520);
        QVERIFY(scene.outputFixtureDatas().isEmpty());

        CSceneLive empty;
        // There is nothing to convert in a scene without racks, nor in one that already consists
        // of steps; both answer with null.
        QVERIFY(!empty.convertToStepsRack());
        CSceneLive stepsScene;
        stepsScene.insertRack(new CRackForSceneWithSteps(&stepsScene), -1);
        QVERIFY(!stepsScene.convertToStepsRack());
    }

    void writeRacksFile()
    {
        QTemporaryDir dir;
        CSceneLive scene;
        addProbe(scene, 2, 400);
        scene.insertRack(new CRackForSceneWithSteps(&scene), -1);
        const QString path = dir.filePath(QStringLiteral("racks.xml"));
        QVERIFY(scene.writeRacksFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The racks are the content of a single RACKS root, without a scene around them or an XML
        // declaration. The steps rack writes no EXPAND_RACK attribute, unlike the probe.
        QCOMPARE(file.readAll(), QByteArray("<RACKS><RACK EXPAND_RACK=\"1\" TYPE=\"2\"/>"
                                            "<RACK TYPE=\"9\"><STEPS NB=\"0\"/></RACK></RACKS>"));
        // A folder that does not exist: reported, not answered with success.
        QVERIFY(!scene.writeRacksFile(dir.filePath(QStringLiteral("missing/racks.xml"))));
        // A failed save must not create the missing folder on its way.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }

    // Output of an idle scene by kind: stored data, effect layers (only
    // movement and curve layers when relative), the first steps layer.
    void idleOutput()
    {
        CSceneLive scene;
        // Stored data sits on fixture b while the probes write to fixture a, so the two sources
        // can be told apart in the output.
        SceneTestRig::put(scene.fixtureDatas(), m_rig->b.get(), 0.3f);
        scene.renderAt(VEXTime::fromMSecs(0));
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->b.get()), 0.3f);

        ProbeRack *colour = addProbe(scene, 2, 2000);
        scene.renderAt(VEXTime::fromMSecs(500));
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->a.get()), 0.5f);
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->b.get()), 0.3f);
        // The count serves as the reference for the relative case below, where the colour layer
        // must not be rendered again.
        QCOMPARE(colour->renders, 1);

        scene.setAttributeValueMode(CScene::Relative);
        ProbeRack *move = addProbe(scene, 4, 2000);
        scene.renderAt(VEXTime::fromMSecs(250));
        QCOMPARE(colour->renders, 1);
        QCOMPARE(move->renders, 1);
        // Cleared values, records kept.
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->b.get()), -1.0f);
        // 250 ms gives 0.25, now written by the movement layer, while the stored value on fixture
        // b is cleared to -1.
        QCOMPARE(SceneTestRig::dimmerOf(scene.outputFixtureDatas(), m_rig->a.get()), 0.25f);
    }

    void effectParameters()
    {
        QTemporaryDir dir;
        CColorPaletteLibrary palettes;
        palettes.setPaletteBaseFolder(dir.path());
        palettes.resetDefaultPalettes();
        palettes.loadColorPalettes();
        QVERIFY(palettes.palettes().size() >= 3);
        // The scenes get a pointer to a local library, so it has to be withdrawn before this
        // function returns.
        CSceneLive::setColorPaletteLibrary(&palettes);

        CSceneLive scene;
        auto effect = QSharedPointer<ParameterEffect>::create();
        addProbe(scene, 2, 2000); // rack 0 has no effect
        auto *rack = new EffectRack(&scene, 3);
        rack->setEffect(effect);
        scene.insertRack(rack, -1);
        QCOMPARE(effect->duration(), 2000u);

        // code = rack 1 x 100 + parameter index
        scene.setEffectParameterValue(100, 0.5f);
        QCOMPARE(effect->level->intValue(), 50);
        QCOMPARE(scene.effectParameterValue(100), 0.5f);
        // Input above 1 is limited, so 7.0 gives the maximum of 100 and not 700.
        scene.setEffectParameterValue(100, 7.0f);
        QCOMPARE(effect->level->intValue(), 100);
        scene.setEffectParameterValue(101, 0.25f);
        // The value is scaled to the range 0 to 2, so 0.25 becomes 0.5; reading scales it back to
        // 0.25.
        QCOMPARE(effect->size->floatValue(), 0.5f);
        QCOMPARE(scene.effectParameterValue(101), 0.25f);
        scene.setEffectParameterValue(102, 0.1f);
        // A switch turns on at 0.1 already and then reads back as 1, so its value does not survive
        // unchanged.
        QVERIFY(effect->on->boolValue());
        QCOMPARE(scene.effectParameterValue(102), 1.0f);
        scene.setEffectParameterValue(103, 0.5f);
        QCOMPARE(effect->mode->choiceIndex(), 1); // (4 - 1) x 0.5, truncated
        scene.setEffectParameterValue(103, 1.0f);
        QCOMPARE(effect->mode->choiceIndex(), 3);
        QCOMPARE(scene.effectParameterValue(103), 1.0f);
        const int last = palettes.palettes().size() - 1;
        scene.setEffectParameterValue(104, 1.0f);
        // A colour list is chosen by its place in the library: 1 selects the last palette and 0
        // the first, and reading gives back the matching position.
        QCOMPARE(effect->colors->colors(), palettes.palettes().at(last).colors);
        QCOMPARE(scene.effectParameterValue(104), 1.0f);
        scene.setEffectParameterValue(104, 0.0f);
        QCOMPARE(effect->colors->colors(), palettes.palettes().at(0).colors);
        QCOMPARE(scene.effectParameterValue(104), 0.0f);
        scene.setEffectParameterValue(105, 1.0f);
        // A text has no numeric meaning, so setting it changes nothing.
        QCOMPARE(effect->text->text(), QStringLiteral("t"));

        // Missing racks, parameters and effects answer 0 and change nothing.
        QCOMPARE(scene.effectParameterValue(250), 0.0f);
        // Code 250 asks for rack 2, which is not there, and 150 for parameter 50 of rack 1. Code 0
        // reaches rack 0, which has no effect, and a negative code reaches no rack.
        QCOMPARE(scene.effectParameterValue(150), 0.0f);
        QCOMPARE(scene.effectParameterValue(0), 0.0f);
        QCOMPARE(scene.effectParameterValue(-1), 0.0f);
        scene.setEffectParameterValue(-100, 1.0f);

        // Only effect scenes.
        CSceneLive steps;
        // The steps rack comes first and makes this a steps scene, so code 100 has no effect here
        // although rack 1 carries a valid one. The level stays at the 100 set earlier.
        steps.insertRack(new CRackForSceneWithSteps(&steps), -1);
        auto *stepsEffectRack = new EffectRack(&steps, 3);
        stepsEffectRack->setEffect(effect);
        steps.insertRack(stepsEffectRack, -1);
        QCOMPARE(steps.effectParameterValue(100), 0.0f);
        steps.setEffectParameterValue(100, 0.0f);
        QCOMPARE(effect->level->intValue(), 100);
        // Must happen before the local library is destroyed at the end of this function.
        CSceneLive::setColorPaletteLibrary(nullptr);
    }

    void phaseAndSize()
    {
        CSceneLive plain;
        plain.setPhase(0.4f);
        QCOMPARE(plain.phase(), 0.4f);

        CSceneLive scene;
        auto effect = QSharedPointer<ParameterEffect>::create();
        auto *movement = new EffectRack(&scene, 4);
        movement->setEffect(effect);
        scene.insertRack(movement, -1);
        scene.setPhase(0.3f);
        // With a movement rack alone, the phase goes to the effect's own phasing parameter and the
        // live settings stay at 0.
        QCOMPARE(effect->phase->floatValue(), 0.3f);
        QCOMPARE(scene.phase(), 0.3f);
        QCOMPARE(scene.liveSettings().phase(), 0.0f);
        addProbe(scene, 2, 100);
        scene.setPhase(0.6f);
        // Once a colour rack without an effect has joined, one call has to serve both places: the
        // live settings and the movement effect receive 0.6.
        QCOMPARE(scene.liveSettings().phase(), 0.6f);
        QCOMPARE(effect->phase->floatValue(), 0.6f);

        CSceneLive colours;
        addProbe(colours, 2, 100);
        colours.liveSettings().setPhase(0.2f);
        QCOMPARE(colours.phase(), 0.2f);

        CSceneLive values;
        addProbe(values, 7, 100);
        values.setSize(0.5f);
        QCOMPARE(values.liveSettings().size(), 0.5f);
        // Changing the size leaves its centre in the middle.
        QCOMPARE(values.sizeCentre(), QPointF(0.5, 0.5));
    }
};

// Supplies the program's main function. The moc output is included after it because the test class
// with Q_OBJECT is defined in a source file, so its generated code has to be compiled where the
// class is visible.
ZEN_TEST_MAIN(tst_CSceneLive)
#include "tst_CSceneLive.moc"

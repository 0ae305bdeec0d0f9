#include "PatchedProjectRig.h"

#include "BankCommands.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "FixtureParamCommands.h"
#include "LiveSceneCommands.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The beams a pixel-mapping area covers follow the area as the plan moves
// it, and a mapping scene that enters the project by a copy puts its area on
// the plan with the beams under it, so that the copy maps the same beams as
// its source.
class TestMappingAreaCommands : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;
    QList<CFixture *> m_row;

    // Three dimmers whose beams the plan put at (100, 100), (200, 100) and
    // (300, 100).
    void patchRow()
    {
        m_row.clear();
        for (int i = 0; i < 3; ++i) {
            CDmxFixture *fixture = rig.patch(PatchedProjectRig::Dimmer, 1 + i);
            fixture->setName(QStringLiteral("D%1").arg(i + 1));
            fixture->setPosition(QPoint(0, 0));
            const QPoint centre = fixture->beamAt(0)->position2D();
            fixture->setPosition(QPoint(100 * (i + 1), 100) - centre);
            m_row.append(fixture);
        }
    }

    // An effect scene with one mapping rack whose area lies over the row.
    CSceneLive *mappingScene(CSceneBank *bank, const QString &name)
    {
        auto *scene = new CSceneLive;
        scene->setName(name);
        auto *rack = new CRackForSceneWithEffectMapping(scene);
        QPainterPath outline;
        outline.addRect(0, 0, 100, 100);
        auto *area = new CMappingItem(outline, CMappingItem::Rectangle);
        area->setPos(QPoint(50, 50));
        area->setSize(QSize(300, 100));
        rack->setMappingItem(area);
        scene->setRack(rack);
        rig.project()->addScene(bank, scene);
        return scene;
    }

    static CMappingItem *areaOf(const CSceneLive *scene)
    {
        auto *rack = scene ? dynamic_cast<CRackForSceneWithEffectMapping *>(scene->rack(0)) : nullptr;
        return rack ? rack->mappingItem() : nullptr;
    }

    // The beams an area lists, by fixture name.
    static QStringList beamNames(const CMappingItem *area)
    {
        QStringList names;
        if (!area)
            return {QStringLiteral("<no area>")};
        for (const CFixtureBeam *beam : area->beams())
            names << beam->fixture()->name();
        return names;
    }

    QStringList rowNames() const { return {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}; }

    CSceneBank *newBank()
    {
        auto *bank = new CSceneBank;
        rig.project()->appendBank(bank);
        return bank;
    }

private slots:
    void init()
    {
        rig.startCase();
        patchRow();
    }

    void cleanupTestCase() { rig.endCase(); }

    // Moved off the row, the area lists nothing; undo puts the three beams
    // back, redo takes them off again.
    void movedAreaRecomputesItsBeams()
    {
        CSceneLive *scene = mappingScene(newBank(), QStringLiteral("Map"));
        CMappingItem *area = areaOf(scene);
        rig.project()->appendMappingItem(area);
        rig.project()->UpdateMappingArea(area);
        QCOMPARE(beamNames(area), rowNames());

        pushUndoCommand(new ChangeMapping2DPosCommand({area}, {QPoint(50, 400)}, {QSize(300, 100)}, {0.0f}));
        QCOMPARE(beamNames(area), QStringList());
        undoStack()->undo();
        QCOMPARE(beamNames(area), rowNames());
        undoStack()->redo();
        QCOMPARE(beamNames(area), QStringList());
        // Narrowed and turned upright about its centre (200, 100): only the
        // middle beam stays inside.
        pushUndoCommand(new ChangeMapping2DPosCommand({area}, {QPoint(190, -50)}, {QSize(300, 20)}, {90.0f}));
        QCOMPARE(beamNames(area), QStringList{QStringLiteral("D2")});
    }

    // Every way a copy of a mapping scene enters the project puts its own
    // area on the plan with the beams under it; undo takes only that area
    // off again, and redo brings it back.
    void copiesPutTheirAreaOnThePlan_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("add") << QStringLiteral("add");
        QTest::newRow("copy") << QStringLiteral("copy");
        QTest::newRow("duplicate") << QStringLiteral("duplicate");
        QTest::newRow("duplicate bank") << QStringLiteral("bank");
    }

    void copiesPutTheirAreaOnThePlan()
    {
        QFETCH(QString, how);
        CSceneBank *bank = newBank();
        CSceneLive *source = mappingScene(bank, QStringLiteral("Map"));
        CMappingItem *sourceArea = areaOf(source);
        rig.project()->appendMappingItem(sourceArea);

        CSceneLive *added = nullptr;
        if (how == QLatin1String("add")) {
            auto *scene = new CSceneLive;
            auto *rack = new CRackForSceneWithEffectMapping(scene);
            auto *area = new CMappingItem(*sourceArea);
            rack->setMappingItem(area);
            scene->setRack(rack);
            pushUndoCommand(new AddPXRSceneCommand(scene, bank));
            added = scene;
        } else if (how == QLatin1String("copy")) {
            CSceneBank *target = newBank();
            auto *command = new CopyPXRSceneCommand({source}, target, -1);
            pushUndoCommand(command);
            added = dynamic_cast<CSceneLive *>(target->value(0));
        } else if (how == QLatin1String("duplicate")) {
            auto *command = new DuplicatePXRSceneCommand({source});
            added = command->copies().value(0);
            pushUndoCommand(command);
        } else {
            pushUndoCommand(new DuplicateBankCommand(rig.project()->bankIndex(bank)));
            added = dynamic_cast<CSceneLive *>(rig.project()->bankAt(rig.project()->bankIndex(bank) + 1)->value(0));
        }
        CMappingItem *copyArea = areaOf(added);
        QVERIFY(copyArea);
        QVERIFY(copyArea != sourceArea);
        QCOMPARE(rig.project()->mappingItems(), (QList<CMappingItem *>{sourceArea, copyArea}));
        QCOMPARE(beamNames(copyArea), rowNames());

        undoStack()->undo();
        QCOMPARE(rig.project()->mappingItems(), QList<CMappingItem *>{sourceArea});
        undoStack()->redo();
        QCOMPARE(rig.project()->mappingItems(), (QList<CMappingItem *>{sourceArea, copyArea}));
        QCOMPARE(beamNames(copyArea), rowNames());
    }

    // Saved and read back over the same patch, the duplicate is on the plan
    // again and maps the same beams as before.
    void duplicateSurvivesSaveAndReopen()
    {
        CSceneLive *source = mappingScene(newBank(), QStringLiteral("Map"));
        rig.project()->appendMappingItem(areaOf(source));
        auto *command = new DuplicatePXRSceneCommand({source});
        CSceneLive *copy = command->copies().value(0);
        pushUndoCommand(command);
        const QString copyAreaUuid = areaOf(copy)->uuid();
        const QStringList before = beamNames(areaOf(copy));
        QCOMPARE(before, rowNames());

        QByteArray file;
        {
            QXmlStreamWriter writer(&file);
            writer.writeStartElement(QStringLiteral("HVXFILE"));
            QVERIFY(rig.project()->Save(writer));
            writer.writeEndElement();
        }
        // The patch is laid out again as it was; the profiles the file
        // names live outside this rig's library.
        file = QString::fromUtf8(file).remove(QRegularExpression(QStringLiteral("<PATCHS[^>]*/>"))).toUtf8();
        QVERIFY(!file.contains("<PATCHS"));
        rig.startCase();
        patchRow();
        QXmlStreamReader reader(file);
        reader.readNextStartElement();
        QVERIFY(rig.project()->LoadFile(reader));
        QCOMPARE(rig.project()->GetFixtureCount(), 3);
        QCOMPARE(rig.project()->mappingItems().size(), 2);
        auto *reopened = dynamic_cast<CMappingItem *>(QVexUuidManager::findByUuid(copyAreaUuid));
        QVERIFY(reopened);
        QVERIFY(rig.project()->containsMappingItem(reopened));
        QCOMPARE(beamNames(reopened), before);
        QCOMPARE(beamNames(rig.project()->mappingItems().at(0)), before);
    }
};

PROGRAM_TEST_MAIN(TestMappingAreaCommands)
#include "tst_MappingAreaCommands.moc"

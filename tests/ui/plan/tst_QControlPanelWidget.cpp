#include <QtTest>

#include "CFixtureGroup.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "PlanTestRig.h"
#include "QGlobalIni.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

// The control panel's plan shows the project's fixtures where the project
// places them, and enables those of the current group.
class TestQControlPanelWidget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The fixture view keeps its panel state in the settings store.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }

    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void planShowsTheProjectsFixtures()
    {
        PlanTestRig rig;
        CZentrova5Project project(false);
        QList<CFixture *> fixtures;
        const QList<QPoint> places{QPoint(100, 40), QPoint(200, 40), QPoint(300, 90)};
        for (int i = 0; i < places.size(); ++i) {
            CDmxFixture *fixture = rig.fixture({QPointF(0, 0), QPointF(1, 0)}, 30, CFixture::Square, i + 1,
                                               places.at(i));
            fixture->setAddress(CDmxAddr(quint16(1 + 10 * i), 1));
            // The project owns it from here.
            rig.fixtures.removeOne(fixture);
            project.AddFixture(fixture);
            fixtures.append(fixture);
        }
        fixtures.at(2)->setAngle(90.0f);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        for (CFixture *fixture : fixtures)
            all->append(fixture);
        project.insertFixtureGroup(all, -1);
        auto *front = new CFixtureGroup(QStringLiteral("Front"));
        front->append(fixtures.at(1));
        project.insertFixtureGroup(front, -1);

        QControlPanelWidget panel;
        panel.resize(600, 400);
        panel.show();
        QTMCView2DWidget *canvas = panel.view2D();
        QVERIFY(canvas->isVisible());
        QCOMPARE(canvas->fixtureItems().size(), 3);
        QCOMPARE(canvas->subControls().size(), 6);
        for (int i = 0; i < 3; ++i) {
            QView2DItem *item = canvas->fixtureItems().at(i);
            QCOMPARE(QView2DWidget::fixtureOf(item), fixtures.at(i));
            QCOMPARE(item->pos(), places.at(i));
            QVERIFY(item->isEnabled());
        }
        QCOMPARE(canvas->fixtureItems().at(2)->angle(), 90.0);

        // A refresh keeps the items; a move reaches them through the view's
        // moved-fixture notice.
        fixtures.at(0)->setPosition(QPoint(20, 300));
        panel.setCurrentGroup(1);
        QCOMPARE(canvas->fixtureItems().at(0)->pos(), places.at(0));
        panel.fixtureView()->OnUpdateViewFixtureMoved();
        QCOMPARE(canvas->fixtureItems().size(), 3);
        QCOMPARE(canvas->fixtureItems().at(0)->pos(), QPoint(20, 300));
        QCOMPARE(canvas->fixtureItems().at(0)->isEnabled(), false);
        QCOMPARE(canvas->fixtureItems().at(1)->isEnabled(), true);
        QCOMPARE(canvas->fixtureItems().at(2)->isEnabled(), false);

        panel.clearViews();
        QVERIFY(canvas->items().isEmpty());
        QVERIFY(canvas->subControls().isEmpty());
    }

    // A fixture of the LED-strip type shows as a strip; the area of the
    // mapping rack open in the editor shows on the plan, placed around the
    // fixtures the first time, and leaves when the editor closes.
    void stripsAndTheEditedMappingArea()
    {
        PlanTestRig rig;
        CZentrova5Project project(false);
        CDmxFixture *par = rig.fixture({QPointF(0, 0)}, 30, CFixture::Square, 1, QPoint(100, 100));
        CDmxFixture *strip = rig.fixture({QPointF(0, 0), QPointF(1, 0), QPointF(2, 0), QPointF(3, 0)}, 10,
                                         CFixture::Square, 2, QPoint(200, 200));
        rig.profiles.last()->setFixtureType(CFPXFixture::Strip);
        for (CDmxFixture *fixture : {par, strip}) {
            rig.fixtures.removeOne(fixture);
            project.AddFixture(fixture);
        }
        auto *bank = new CSceneBank;
        project.appendBank(bank);
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithEffectMapping(scene);
        auto *area = new CMappingItem;
        rack->setMappingItem(area);
        scene->setRack(rack);
        scene->setSelectedRackIndex(0);
        project.addScene(bank, scene);

        QControlPanelWidget panel;
        panel.resize(600, 400);
        panel.show();
        QTMCView2DWidget *canvas = panel.view2D();
        QCOMPARE(canvas->fixtureItems().size(), 2);
        QCOMPARE(canvas->fixtureItems().at(0)->type(), int(QView2DItem::ItemFixture));
        QCOMPARE(canvas->fixtureItems().at(1)->type(), int(QView2DItem::ItemStrip));
        QCOMPARE(strip->controlPoints().size(), 2);
        QVERIFY(canvas->mappingItems().isEmpty());

        project.editState().editMode = true;
        project.editState().activePage = CEngineEditState::ControlPage;
        project.editState().editedScene = scene;
        area->setSelected(true);
        panel.updateView();
        QCOMPARE(canvas->mappingItems().size(), 1);
        auto *item = static_cast<QView2DItemMapping *>(canvas->mappingItems().first());
        QCOMPARE(item->area(), area);
        QVERIFY(item->isSelected());
        QCOMPARE(canvas->mode(), int(QView2DWidget::ModeMapping));
        // Both fixtures' box, 10 units wider on every side.
        QRectF fixtures;
        for (const QView2DItem *fixtureItem : canvas->fixtureItems())
            fixtures |= fixtureItem->shape().boundingRect();
        QCOMPARE(fixtures.topLeft(), QPointF(100, 100));
        QCOMPARE(QRect(area->pos(), area->size()), fixtures.toAlignedRect().adjusted(-10, -10, 10, 10));

        project.editState().editMode = false;
        panel.updateView();
        QVERIFY(canvas->mappingItems().isEmpty());
        QCOMPARE(canvas->mode(), int(QView2DWidget::ModeMapping));
        project.editState().editedScene = nullptr;
    }
};

ZEN_TEST_MAIN(TestQControlPanelWidget)
#include "tst_QControlPanelWidget.moc"

#include "LiveRig.h"

#include "CEffect.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectCurve.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CRackForSceneWithEffectValue.h"
#include "CRackForSceneWithEffectValueMapping.h"
#include "CRackForSceneWithTimeline.h"
#include "CMappingItem.h"
#include "LiveDrag.h"
#include "QContentsWidget.h"
#include "QEffectPanel.h"
#include "QPXR5AdvancedPushButton.h"

#include <QLabel>
#include <QPushButton>
#include <QUndoStack>

#include <typeinfo>

// The contents page of the CONTROL page under a real window: the content
// grid, what each content button makes of a scene, the views of each kind
// of scene, the enabled states and the close button.
class tst_QContentsWidget : public LiveTestCase
{
    Q_OBJECT

    CSceneBank *m_bank = nullptr;
    CDmxFixture *m_fixture = nullptr;

    QContentsWidget *page() const { return window()->liveWidget()->contentsWidget(); }
    CSceneLive *sceneOf(int i) const { return static_cast<CSceneLive *>(m_bank->at(i)); }
    // The selection as the live page shows it, contents page in front.
    void select(const QList<CSceneLive *> &scenes)
    {
        selector()->setSelectedScenes(scenes);
        window()->liveWidget()->showPage(QLiveWidget::ContentsPage);
        window()->liveWidget()->updateSceneSelection();
    }
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : page()->contentButtons()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

private slots:
    void init()
    {
        QVERIFY(start());
        m_fixture = patch(QStringLiteral("_user/RgbPar.fpx2"), 1);
        QVERIFY(m_fixture);
        m_bank = addBank(QStringLiteral("Bank"), 2);
        select({});
    }
    void cleanup()
    {
        project()->ClearSelection();
        stop();
    }

    // Each content button makes one rack of its class, from the first
    // catalogue entry of its type, 5000 ms long, on the beams selected at
    // that moment; the page shows the view of the new kind.
    void contentButtons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("rackClass");
        QTest::addColumn<int>("effectType");
        QTest::addColumn<int>("mode");
        const auto row = [](const char *name, const QString &text, const std::type_info &type, int effectType,
                            int mode) { QTest::newRow(name) << text << QByteArray(type.name()) << effectType << mode; };
        row("steps", QStringLiteral("STEPS"), typeid(CRackForSceneWithSteps), 0, QContentsWidget::StepsMode);
        row("colour", QStringLiteral("COLOR FX"), typeid(CRackForSceneWithEffectColor), 2, QContentsWidget::EffectsMode);
        row("chaser", QStringLiteral("CHASER FX"), typeid(CRackForSceneWithEffectChaser), 6,
            QContentsWidget::EffectsMode);
        row("movement", QStringLiteral("MOVE FX"), typeid(CRackForSceneWithEffectPosition), 4,
            QContentsWidget::EffectsMode);
        row("value", QStringLiteral("VALUE FX"), typeid(CRackForSceneWithEffectValue), 7, QContentsWidget::EffectsMode);
        row("curve", QStringLiteral("CURVE FX"), typeid(CRackForSceneWithEffectCurve), 5, QContentsWidget::EffectsMode);
        row("value mapping", QStringLiteral("MAPPINGS"), typeid(CRackForSceneWithEffectValueMapping), 8,
            QContentsWidget::EffectsMode);
        row("colour mapping", QStringLiteral("COLOR\nMAPPINGS"), typeid(CRackForSceneWithEffectMapping), 3,
            QContentsWidget::EffectsMode);
        row("super scene", QStringLiteral("SUPER SCENE"), typeid(CRackForSceneWithTimelineLive), 0,
            QContentsWidget::SuperSceneMode);
    }
    void contentButtons()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, rackClass);
        QFETCH(int, effectType);
        QFETCH(int, mode);
        CSceneLive *scene = sceneOf(0);
        project()->AddToSelection(CFixtureBeamSelections(QList<CFixtureBeam *>{m_fixture->beamAt(0)}));
        select({scene});
        QCOMPARE(page()->mode(), int(QContentsWidget::ChoiceMode));
        QVERIFY(page()->gridWidget()->isVisibleTo(page()));
        QVERIFY(!page()->titleBar()->isVisibleTo(page()));
        QPushButton *content = button(text);
        QVERIFY(content && content->isEnabled());
        content->click();

        QCOMPARE(scene->racks().size(), 1);
        CRackForScene *rack = scene->racks().first();
        QCOMPARE(QByteArray(typeid(*rack).name()), rackClass);
        QCOMPARE(page()->mode(), mode);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(window()->isWindowModified());
        if (auto *effectRack = dynamic_cast<CRackForSceneWithEffect *>(rack)) {
            QVERIFY(effectRack->effect());
            QCOMPARE(int(effectRack->effect()->effectType()), effectType);
            QCOMPARE(rack->duration().msecs(), 5000);
            QCOMPARE(rack->beamSelection().toList(), QList<CFixtureBeam *>{m_fixture->beamAt(0)});
            if (auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(rack)) {
                QVERIFY(mapping->mappingItem());
            }
        }
        // The refresh after the command keeps the view of the new kind.
        window()->liveWidget()->updateSceneSelection();
        QCOMPARE(page()->mode(), mode);
        QVERIFY(page()->titleBar()->isVisibleTo(page()));
        QCOMPARE(page()->titleLabel()->text(), scene->contentName());

        // One undo brings the empty scene back.
        undoStack()->undo();
        QVERIFY(scene->racks().isEmpty());
    }

    // A click that would make the kind the scene has pushes nothing and
    // leaves the play position; a new content rewinds it.
    void sameKindChangesNothing()
    {
        CSceneLive *scene = addScene(m_bank, 2000);
        select({scene});
        QCOMPARE(page()->mode(), int(QContentsWidget::StepsMode));
        CRackForScene *steps = scene->racks().first();
        scene->seek(VEXTime::fromMSecs(700));
        page()->changeSceneContent(QContentsWidget::StepsContent, 0);
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(scene->currentTime().msecs(), 700);

        page()->changeSceneContent(QContentsWidget::ColorFxContent, 2);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(scene->currentTime().msecs(), 0);
        page()->changeSceneContent(QContentsWidget::ChaserContent, 6);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(scene->racks(), QList<CRackForScene *>{steps});
    }

    // Close on a playing scene asks: No keeps the content, Yes empties it.
    // A scene that does not play empties at once.
    void closeAsksWhilePlaying_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("playing, no") << true << false << 1 << false;
        QTest::newRow("playing, yes") << true << true << 1 << true;
        QTest::newRow("stopped") << false << false << 0 << true;
    }
    void closeAsksWhilePlaying()
    {
        QFETCH(bool, playing);
        QFETCH(bool, yes);
        QFETCH(int, questions);
        QFETCH(bool, emptied);
        CSceneLive *scene = sceneOf(0);
        select({scene});
        button(QStringLiteral("COLOR FX"))->click();
        undoStackClear();
        if (playing) {
            project()->startScene(scene, false);
            tick(40);
            QVERIFY(scene->isPlaying());
        }
        int asked = 0;
        QObject *answers = answerQuestions(yes, &asked);
        page()->closeButton()->click();
        delete answers;
        QCOMPARE(asked, questions);
        QCOMPARE(scene->racks().isEmpty(), emptied);
        QCOMPARE(page()->mode(), int(emptied ? QContentsWidget::ChoiceMode : QContentsWidget::EffectsMode));
        QCOMPARE(undoStack()->count(), emptied ? 1 : 0);
    }

    // No scene or several show the grid with every button disabled; a
    // playing steps scene disables the page; SUPER SCENE is off for a scene
    // any super scene plays.
    void enabledStates()
    {
        select({sceneOf(0), sceneOf(1)});
        QCOMPARE(page()->mode(), int(QContentsWidget::ChoiceMode));
        for (QPushButton *b : page()->contentButtons())
            QVERIFY(!b->isEnabled());

        select({sceneOf(0)});
        for (QPushButton *b : page()->contentButtons())
            QVERIFY(b->isEnabled());

        auto *super = new CSceneLive;
        makeSuperScene(super, sceneOf(0), 0, 1000);
        project()->addScene(m_bank, super);
        select({sceneOf(0)});
        QVERIFY(!button(QStringLiteral("SUPER SCENE"))->isEnabled());
        QVERIFY(button(QStringLiteral("STEPS"))->isEnabled());
        select({super});
        QCOMPARE(page()->mode(), int(QContentsWidget::SuperSceneMode));
        QCOMPARE(page()->titleLabel()->text(), QStringLiteral("SUPER SCENE"));

        CSceneLive *steps = addScene(m_bank, 2000);
        project()->startScene(steps, false);
        tick(40);
        select({steps});
        QCOMPARE(page()->mode(), int(QContentsWidget::StepsMode));
        QVERIFY(!page()->closeButton()->isEnabled());
        QVERIFY(!page()->stepsHost()->isEnabled());
        project()->stopScene(steps, false);
        tick(40);
        select({steps});
        QVERIFY(page()->closeButton()->isEnabled());
    }

    // Locked, the page takes no edits.
    void lockedPage()
    {
        stop();
        QVERIFY(start(true));
        m_bank = addBank(QStringLiteral("Bank"), 1);
        select({sceneOf(0)});
        for (QPushButton *b : page()->contentButtons())
            QVERIFY(!b->isEnabled());
        QVERIFY(!page()->effectPanel()->isEditable());
    }
};

LIVE_TEST_MAIN(tst_QContentsWidget)
#include "tst_QContentsWidget.moc"

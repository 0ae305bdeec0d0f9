#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CRackForSceneWithEffect.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QSetupLimitationsWidget.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QZentrova5Style.h"
#include "SetupLibraryFixtures.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QToolBar>
#include <QUndoStack>
#include <QtTest>

#include <memory>

// The limitations panel of the SETUP page: one undo step per drag, the
// pan/tilt handle preview on the output, the beam tests and the sweeps.
class tst_QSetupLimitationsWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    std::unique_ptr<setuplibrary::TemporaryLibrary> m_library;
    std::unique_ptr<CZentrova5Project> m_project;

    // A moving head (pan and tilt) or a plain par (none).
    CDmxFixture *addFixture(bool head, int address)
    {
        const QString path = head ? QStringLiteral("Acme/Head.fpx2") : QStringLiteral("Acme/Par.fpx2");
        if (!QFileInfo::exists(m_library->path() + QLatin1Char('/') + path)) {
            if (head) {
                QDir().mkpath(m_library->path() + QStringLiteral("/Acme"));
                QFile::copy(QStringLiteral(ZEN_TEST_DATA "/../../../patch/data/beams/Head16.xml"),
                            m_library->path() + QLatin1Char('/') + path);
            } else {
                setuplibrary::writeProfile(m_library->path(), path, {4});
            }
        }
        CFPXFixture *profile = m_project->GetProfile(path, 0);
        if (!profile)
            return nullptr;
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        return m_project->AddFixture(fixture) ? fixture : nullptr;
    }

    void select(const QList<CDmxFixture *> &fixtures)
    {
        m_project->ClearSelection();
        for (CDmxFixture *fixture : fixtures) {
            for (int beam = 0; beam < fixture->beamCount(); ++beam)
                m_project->SelectBeam(fixture->beamAt(beam));
        }
    }

    // The test's own look at what the engine reads, made as the engine
    // makes it: under its lock, so that only the panel's uses are counted.
    FixtureDataHash &setupData() const
    {
        QTimerLocker locker("tst_QSetupLimitationsWidget");
        return m_project->setupPageData();
    }
    QList<CScene *> &setupScenes() const
    {
        QTimerLocker locker("tst_QSetupLimitationsWidget");
        return m_project->setupPageScenes();
    }

    // The pan/tilt position the setup-page data gives a fixture's beam.
    QPointF drivenPosition(CFixture *fixture, int beam = 0) const
    {
        const CDmxFixtureData *record = setupData().value(fixture);
        return record ? QPointF(record->beamPan(beam), record->beamTilt(beam)) : QPointF(-1, -1);
    }

    // The one setup-page scene's sweep points; empty without one.
    QList<QPointF> sweepPoints() const
    {
        const QList<CScene *> &scenes = setupScenes();
        if (scenes.size() != 1)
            return {};
        auto *scene = dynamic_cast<CSceneLive *>(scenes.first());
        auto *rack = scene && scene->racks().size() == 1
                         ? dynamic_cast<CRackForSceneWithEffect *>(scene->racks().first())
                         : nullptr;
        if (!rack || !rack->effect() || !rack->effect()->parameter(0))
            return {};
        return rack->effect()->parameter(0)->points();
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        m_library = std::make_unique<setuplibrary::TemporaryLibrary>();
        QVERIFY(m_library->isValid());
        m_project = std::make_unique<CZentrova5Project>(false);
        CZentrova5Project::setSetupPageLockChecked(true);
    }
    void cleanup()
    {
        const int unlocked = CZentrova5Project::unlockedSetupPageUses();
        CZentrova5Project::setSetupPageLockChecked(false);
        undoStackClear();
        m_project.reset();
        m_library.reset();
        // Every change the panel made to what the engine reads each tick
        // was made under the engine lock.
        QCOMPARE(unlocked, 0);
    }

    // Ten steps of one drag on the dimmer minimum of three fixtures are one
    // undo step keeping each maximum; the next drag is another.
    void dimmerDragIsOneStep()
    {
        QList<CDmxFixture *> pars;
        for (int i = 0; i < 3; ++i) {
            pars << addFixture(false, 1 + 4 * i);
            QVERIFY(pars.last());
            pars.last()->setMaxDimmer(0.5f + 0.1f * i);
        }
        select(pars);
        QSetupLimitationsWidget panel;
        panel.updateFromSelection();
        QVERIFY(panel.dimmerSlider()->isEnabled());
        QUndoStack *stack = undoStack();
        const int before = stack->count();
        for (int step = 1; step <= 10; ++step)
            emit panel.dimmerSlider()->minValueChanging(0.03f * step);
        emit panel.dimmerSlider()->valueHasChanged();
        QCOMPARE(stack->count(), before + 1);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(pars.at(i)->minDimmer(), 0.3f);
            QCOMPARE(pars.at(i)->maxDimmer(), 0.5f + 0.1f * i);
        }
        emit panel.dimmerSlider()->maxValueChanging(0.9f);
        emit panel.dimmerSlider()->valueHasChanged();
        QCOMPARE(stack->count(), before + 2);
        stack->undo();
        QCOMPARE(pars.at(2)->maxDimmer(), 0.7f);
        stack->undo();
        for (CDmxFixture *par : pars)
            QCOMPARE(par->minDimmer(), 0.0f);
    }

    // A handle drag previews its corner or edge on the selected beams,
    // mirrored by the inversion flags; a preset (-1) goes to 0, 0.
    void handlePreview_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("invertPan");
        QTest::addColumn<bool>("invertTilt");
        QTest::addColumn<QPointF>("position");
        QTest::newRow("top left") << 0 << false << false << QPointF(0, 1);
        QTest::newRow("top right") << 1 << false << false << QPointF(1, 1);
        QTest::newRow("top right, pan inverted") << 1 << true << false << QPointF(0, 1);
        QTest::newRow("bottom left") << 2 << false << false << QPointF(0, 0);
        QTest::newRow("bottom right, both inverted") << 3 << true << true << QPointF(0, 1);
        QTest::newRow("top edge") << 4 << false << false << QPointF(0.5, 1);
        QTest::newRow("bottom edge, tilt inverted") << 5 << false << true << QPointF(0.5, 1);
        QTest::newRow("left edge") << 6 << false << false << QPointF(0, 0.5);
        QTest::newRow("right edge, pan inverted") << 7 << true << false << QPointF(0, 0.5);
        QTest::newRow("preset") << -1 << true << true << QPointF(0, 0);
    }
    void handlePreview()
    {
        QFETCH(int, kind);
        QFETCH(bool, invertPan);
        QFETCH(bool, invertTilt);
        QFETCH(QPointF, position);
        CDmxFixture *head = addFixture(true, 1);
        QVERIFY(head);
        select({head});
        QSetupLimitationsWidget panel;
        panel.updateFromSelection();
        const int before = undoStack()->count();
        emit panel.panTiltGrid()->rangeChanging(kind, 0.1f, 0.9f, 0.2f, 0.8f, invertPan, invertTilt, false);
        QCOMPARE(drivenPosition(head), position);
        QCOMPARE(undoStack()->count(), before + 1);
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Change  Fixture(s) Pan Tilt Range"));
        QCOMPARE(head->minPan(), 0.1f);
        QCOMPARE(head->maxTilt(), 0.8f);
        QCOMPARE(head->properties().invertPan, invertPan);
        QCOMPARE(head->properties().invertTilt, invertTilt);
        emit panel.panTiltGrid()->rangeChanged();
        QCOMPARE(drivenPosition(head), QPointF(0.5, 0.5));
    }

    // Each of the grid's three switches sets its own flag on every selected
    // fixture, keeping the other two as each fixture had them, as one undo
    // step. The first head already has the other two flags; the second, the
    // one the grid shows, has none.
    void flagSwitches_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("invert pan") << 0;
        QTest::newRow("invert tilt") << 1;
        QTest::newRow("swap pan and tilt") << 2;
    }
    void flagSwitches()
    {
        QFETCH(int, index);
        const auto flags = [](const CFixture *fixture) {
            return QVector<bool>{fixture->invertPan(), fixture->invertTilt(), fixture->swapPanTilt()};
        };
        CDmxFixture *first = addFixture(true, 1);
        CDmxFixture *shown = addFixture(true, 40);
        QVERIFY(first && shown);
        QVector<bool> firstFlags = {true, true, true};
        firstFlags[index] = false;
        first->setInvertPan(firstFlags.at(0));
        first->setInvertTilt(firstFlags.at(1));
        first->setSwapPanTilt(firstFlags.at(2));
        select({first, shown});
        QCOMPARE(m_project->selectedFixtures().last(), shown);
        QSetupLimitationsWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.updateFromSelection();
        QVERIFY(panel.panTiltGrid()->isEnabled());

        const QList<QAbstractButton *> switches = panel.panTiltGrid()->findChildren<QAbstractButton *>();
        QVERIFY(switches.size() >= 3);
        QAbstractButton *button = switches.at(index);
        QVERIFY(!button->isChecked());
        const int before = undoStack()->count();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QCOMPARE(undoStack()->count(), before + 1);
        QVector<bool> shownFlags = {false, false, false};
        shownFlags[index] = true;
        QCOMPARE(flags(shown), shownFlags);
        QCOMPARE(flags(first), (QVector<bool>{true, true, true}));

        undoStack()->undo();
        QCOMPARE(flags(shown), (QVector<bool>{false, false, false}));
        QCOMPARE(flags(first), firstFlags);
    }

    // A preset leaves a running sweep alone; a handle drag removes it but
    // leaves the actions checked.
    void presetKeepsTheSweep()
    {
        CDmxFixture *head = addFixture(true, 1);
        QVERIFY(head);
        select({head});
        QSetupLimitationsWidget panel;
        panel.updateFromSelection();
        panel.panMovementAction()->trigger();
        QCOMPARE(setupScenes().size(), 1);
        emit panel.panTiltGrid()->rangeChanging(-1, 0, 1, 0, 1, false, false, false);
        emit panel.panTiltGrid()->rangeChanged();
        QCOMPARE(setupScenes().size(), 1);
        QCOMPARE(drivenPosition(head), QPointF(0.5, 0.5));
        emit panel.panTiltGrid()->rangeChanging(2, 0, 1, 0, 1, false, false, false);
        QVERIFY(setupScenes().isEmpty());
        QVERIFY(panel.panMovementAction()->isChecked());
    }

    // Pan then tilt leaves one sweep, with the tilt points; a selection
    // change unchecks both and removes it.
    void sweeps()
    {
        CDmxFixture *head = addFixture(true, 1);
        QVERIFY(head);
        select({head});
        QSetupLimitationsWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.updateFromSelection();
        QVERIFY(panel.panMovementAction()->isEnabled());

        QWidget *panButton = panel.toolBar()->widgetForAction(panel.panMovementAction());
        QWidget *tiltButton = panel.toolBar()->widgetForAction(panel.tiltMovementAction());
        QTest::mouseClick(panButton, Qt::LeftButton);
        QCOMPARE(sweepPoints(), (QList<QPointF>{{0, 0.5}, {1, 0.5}}));
        QTest::mouseClick(tiltButton, Qt::LeftButton);
        QVERIFY(!panel.panMovementAction()->isChecked());
        QCOMPARE(sweepPoints(), (QList<QPointF>{{0.5, 0}, {0.5, 1}}));
        auto *scene = static_cast<CSceneLive *>(setupScenes().first());
        QCOMPARE(scene->liveSettings().size(), 1.0f);
        // The beams were switched on for the sweep.
        QVERIFY(setupData().value(head));

        // Even with nothing selected any more, unchecking stops the sweep.
        m_project->ClearSelection();
        panel.updateFromSelection();
        QVERIFY(!panel.tiltMovementAction()->isChecked());
        QVERIFY(setupScenes().isEmpty());
        QVERIFY(!panel.panMovementAction()->isEnabled());
    }

    // Fixtures of two profiles keep the dimmer limits and lose the
    // movement controls; no fixture disables everything.
    void enablingBySelection_data()
    {
        QTest::addColumn<bool>("withHead");
        QTest::addColumn<bool>("withPar");
        QTest::addColumn<bool>("dimmer");
        QTest::addColumn<bool>("movement");
        QTest::newRow("nothing") << false << false << false << false;
        QTest::newRow("head") << true << false << true << true;
        QTest::newRow("par") << false << true << true << false;
        QTest::newRow("two profiles") << true << true << true << false;
    }
    void enablingBySelection()
    {
        QFETCH(bool, withHead);
        QFETCH(bool, withPar);
        QFETCH(bool, dimmer);
        QFETCH(bool, movement);
        CDmxFixture *head = addFixture(true, 1);
        CDmxFixture *par = addFixture(false, 100);
        QVERIFY(head && par);
        par->setMinDimmer(0.25f);
        QList<CDmxFixture *> chosen;
        if (withHead)
            chosen << head;
        if (withPar)
            chosen << par;
        select(chosen);
        QSetupLimitationsWidget panel;
        panel.updateFromSelection();
        QCOMPARE(panel.dimmerSlider()->isEnabled(), dimmer);
        QCOMPARE(panel.beamOnAction()->isEnabled(), dimmer);
        QCOMPARE(panel.beamOffAction()->isEnabled(), dimmer);
        QCOMPARE(panel.panTiltGrid()->isEnabled(), movement);
        QCOMPARE(panel.panMovementAction()->isEnabled(), movement);
        QCOMPARE(panel.tiltMovementAction()->isEnabled(), movement);
        QCOMPARE(panel.beamCenterAction()->isEnabled(), movement);
        if (withPar && !withHead)
            QCOMPARE(float(panel.dimmerSlider()->minValue()), 0.25f);
        if (withHead && withPar) {
            emit panel.dimmerSlider()->minValueChanging(0.4f);
            QCOMPARE(head->minDimmer(), 0.4f);
            QCOMPARE(par->minDimmer(), 0.4f);
        }
    }

    // Off then on touch only the selected beams' records; centre drives
    // them to the middle and stops a sweep.
    void beamTests()
    {
        CDmxFixture *head = addFixture(true, 1);
        CDmxFixture *other = addFixture(true, 20);
        QVERIFY(head && other);
        select({head});
        QSetupLimitationsWidget panel;
        panel.updateFromSelection();
        panel.beamOffAction()->trigger();
        QVERIFY(setupData().contains(head));
        QVERIFY(!setupData().contains(other));
        QCOMPARE(setupData().value(head)->beamDimmer(0), 0.0f);
        panel.beamOnAction()->trigger();
        QCOMPARE(setupData().value(head)->beamDimmer(0), 1.0f);
        panel.tiltMovementAction()->trigger();
        QCOMPARE(setupScenes().size(), 1);
        panel.beamCenterAction()->trigger();
        QCOMPARE(drivenPosition(head), QPointF(0.5, 0.5));
        QVERIFY(setupScenes().isEmpty());
        QVERIFY(!setupData().contains(other));

        // Without a beam selection the tests do nothing.
        m_project->ClearSelection();
        clearFixtureDataHash(setupData());
        panel.beamOnAction()->trigger();
        QVERIFY(setupData().isEmpty());
    }
};

ZEN_TEST_MAIN(tst_QSetupLimitationsWidget)
#include "tst_QSetupLimitationsWidget.moc"

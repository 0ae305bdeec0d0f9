/*
 * Drives the block properties panel with live widgets against a timeline manager that holds a
 * selection. Each test builds a fresh rig, picks blocks through its select() and compares what the
 * panel shows, enables and writes back to the blocks. Edits arrive in one of two ways: as mouse
 * and key events in a time field, which need the rig's window active first, or as a control's
 * signal emitted by hand. The undo stack outlives the rigs, so it is emptied before each test and
 * again when a rig goes; the checks on its count depend on that.
 */
#include "SceneRig.h"

#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QElideLabel.h"
#include "QSuperSceneProperties.h"
#include "QVexSliderWithText.h"
#include "QVexSwitchButton.h"
#include "QVexTimeEdit.h"
#include "QVexUndoCommand.h"
#include "QtTimeLineManager.h"

#include <QLineEdit>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {

// A super scene of one lane holding two scene blocks over 60 s steps
// scenes, a scene block over a scene without content and a media block
// without a file; the panel beside it and the manager's selection.
struct BlockPropertiesRig
{
    BlockPropertiesRig()
    {
        // One step of 60000 ms makes each of these scenes last 60 s, the length the
        // releaseFromTempo rows calculate with. The scene named empty gets no rack at all.
        for (auto *scene : {&first, &second}) {
            auto *steps = new CRackForSceneWithSteps(scene);
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs(60000));
            steps->addStep(step, -1);
            scene->insertRack(steps, -1);
        }
        rack = new CRackForSceneWithTimelineLive(&super);
        rack->setDuration(VEXTime::fromMSecs(600000));
        super.insertRack(rack, -1);
        rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
        CTimeLine *lane = rack->timelineAt(0);
        a = new CSuperSceneTLBlockScene(&first, nullptr);
        b = new CSuperSceneTLBlockScene(&second, nullptr);
        hollow = new CSuperSceneTLBlockScene(&empty, nullptr);
        media = new CSuperSceneTLBlockMedia(nullptr);
        int start = 0;
        // The starts come out as 0, 20000, 40000 and 60000 ms. With 10000 ms each, every block is
        // followed by a gap of 10 s, so none touches the next. The casts give the list one common
        // element type.
        for (CSuperSceneTLBlock *block : {static_cast<CSuperSceneTLBlock *>(a), static_cast<CSuperSceneTLBlock *>(b),
                                          static_cast<CSuperSceneTLBlock *>(hollow),
                                          static_cast<CSuperSceneTLBlock *>(media)}) {
            block->setStart(VEXTime::fromMSecs(start));
            block->setDuration(VEXTime::fromMSecs(10000));
            lane->addBlock(block);
            start += 20000;
        }
        // A manager that already exists is reused, but the destructor destroys it either way.
        if (!QtTimeLineManager::instance())
            QtTimeLineManager::createInstance();
        manager()->setScene(&super);
        window.resize(300, 400);
        panel = new QSuperSceneProperties(&window);
        panel->resize(300, 400);
        window.show();
    }
    ~BlockPropertiesRig()
    {
        // This body runs before any member is destroyed, so the undo commands go while the scenes
        // and their blocks still exist.
        QtTimeLineManager::destroyInstance();
        undoStack()->clear();
    }

    QtTimeLineManager *manager() const { return QtTimeLineManager::instance(); }
    void select(const QList<CSuperSceneTLBlock *> &blocks)
    {
        // Without this the new blocks would join the previous selection instead of replacing it.
        manager()->clearBlockSelection();
        for (CSuperSceneTLBlock *block : blocks)
            manager()->addSelectedBlock(block);
        // The panel is told directly, even for an empty list, so it can be checked as soon as
        // select() returns. The order of the list matters: with several blocks, the tests expect
        // the values of the last one.
        panel->onBlockSelected();
    }
    bool activate()
    {
        // Typed keys go to the active window, so tests that use the keyboard call this first and
        // stop if it fails.
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Members are destroyed in reverse order: the window with its child panel first, then super
    // with the blocks' rack, and the scenes those blocks play last. Keep super below the scenes.
    CSceneLive first;
    CSceneLive second;
    CSceneLive empty;
    CSceneLive super;
    CRackForSceneWithTimelineLive *rack = nullptr;
    CSuperSceneTLBlockScene *a = nullptr;
    CSuperSceneTLBlockScene *b = nullptr;
    CSuperSceneTLBlockScene *hollow = nullptr;
    CSuperSceneTLBlockMedia *media = nullptr;
    QWidget window;
    QSuperSceneProperties *panel = nullptr;
};

QLineEdit *blockPropertiesField(QVexTimeEdit *edit, int index)
{
    // The fields are told apart by position only: 1 is minutes and 2 is seconds. value() gives
    // null for an index that is out of range, hence the QVERIFY after each call.
    return edit->findChildren<QLineEdit *>(QStringLiteral("QVexTimeEdit")).value(index);
}

} // namespace

// The block properties panel over the timeline manager's selection: what
// it shows and enables, and the one undo step each edit pushes.
class tst_QSuperSceneProperties : public QObject
{
    Q_OBJECT

private slots:
    void init() { undoStack()->clear(); }

    void fadeInOverTwoBlocks()
    {
        BlockPropertiesRig rig;
        // The two blocks get different fades, so the panel's reading shows which block it came
        // from: 2 s and 3 s are those of b, selected last.
        rig.a->setFadeIn(VEXTime::fromMSecs(1000));
        rig.b->setFadeIn(VEXTime::fromMSecs(2000));
        rig.b->setFadeOut(VEXTime::fromMSecs(3000));
        rig.select({rig.a, rig.b});
        QCOMPARE(rig.panel->nameLabel()->text(), QStringLiteral("Multi Selection"));
        QCOMPARE(rig.panel->fadeInEdit()->time(), QTime(0, 0, 2));
        QCOMPARE(rig.panel->fadeOutEdit()->time(), QTime(0, 0, 3));
        QCOMPARE(rig.panel->startEdit()->time(), QTime(0, 0, 20));

        QVERIFY(rig.activate());
        QLineEdit *seconds = blockPropertiesField(rig.panel->fadeInEdit(), 2);
        QVERIFY(seconds);
        // The double click selects the digits in the field, so the typed 4 replaces them instead
        // of being added to them. Return then commits the edit.
        QTest::mouseDClick(seconds, Qt::LeftButton);
        QTest::keyClicks(seconds, QStringLiteral("4"));
        QTest::keyClick(seconds, Qt::Key_Return);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->undoText(), QStringLiteral("Edit block(s)"));
        QCOMPARE(rig.a->fadeIn().msecs(), 4000);
        QCOMPARE(rig.b->fadeIn().msecs(), 4000);
        // A single undo gives each block its own former value back, 1000 and 2000 ms, not one
        // shared value.
        undoStack()->undo();
        QCOMPARE(rig.a->fadeIn().msecs(), 1000);
        QCOMPARE(rig.b->fadeIn().msecs(), 2000);
    }

    void switchesFollowTheSelection_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<bool>("conformEnabled");
        QTest::addColumn<bool>("loopEnabled");
        // 0 and 1 the scene blocks, 2 the block over an empty scene, 3 the
        // media block; -1 turns the first scene block's tempo off first.
        QTest::newRow("all conform") << QList<int>{0, 1, 3} << true << true;
        // One block off the tempo is enough to disable the loop switch, while the tempo switch
        // stays usable.
        QTest::newRow("one released") << QList<int>{-1, 0, 1} << true << false;
        QTest::newRow("empty scene") << QList<int>{0, 2} << false << false;
    }
    void switchesFollowTheSelection()
    {
        QFETCH(QList<int>, selection);
        QFETCH(bool, conformEnabled);
        QFETCH(bool, loopEnabled);
        BlockPropertiesRig rig;
        const QList<CSuperSceneTLBlock *> blocks{rig.a, rig.b, rig.hollow, rig.media};
        QList<CSuperSceneTLBlock *> chosen;
        for (int i : selection) {
            // A negative entry only prepares block a and selects nothing; a joins the selection
            // through its own 0.
            if (i < 0)
                rig.a->setConformToTempo(false);
            else
                chosen << blocks.at(i);
        }
        rig.select(chosen);
        QCOMPARE(rig.panel->conformSwitch()->isEnabled(), conformEnabled);
        QCOMPARE(rig.panel->loopSwitch()->isEnabled(), loopEnabled);
        // With mixed blocks the switch shows the last one chosen. In "one released" that is b,
        // still on tempo, so it is checked although a is off.
        QCOMPARE(rig.panel->conformSwitch()->isChecked(), chosen.last()->conformToTempo());

        // The switches never change a block over an empty scene.
        const bool hollowLoop = rig.hollow->allowLoop();
        const bool hollowConform = rig.hollow->conformToTempo();
        // Emitting the signal by hand reaches the panel even where the switch is disabled, as in
        // the "empty scene" row.
        emit rig.panel->loopSwitch()->toggled(false);
        QCOMPARE(rig.hollow->allowLoop(), hollowLoop);
        emit rig.panel->conformSwitch()->toggled(false);
        QCOMPARE(rig.hollow->conformToTempo(), hollowConform);
        // One step per switch, however many blocks are selected. Turning a's tempo off directly
        // during the setup added none.
        QCOMPARE(undoStack()->count(), 2);
        for (CSuperSceneTLBlock *block : chosen) {
            if (block != rig.hollow)
                QVERIFY(!block->conformToTempo());
        }
    }

    // Off at speed 2: the content then plays at normal speed from the
    // position to its end.
    void releaseFromTempo_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("position2");
        QTest::addColumn<int>("duration");
        QTest::addColumn<float>("ratio");
        // At speed 2 a position of 10000 becomes 20000 in the content. That leaves 60000 - 20000 =
        // 40000 ms to play, and 40000 / 60000 is the ratio 0.6667.
        QTest::newRow("inside") << 60000 << 10000 << 20000 << 40000 << 0.6667f;
        // 40000 doubled is 80000, beyond the 60000 ms of content. The position is held 40 ms
        // before the end, so the block keeps a length above zero.
        QTest::newRow("past the end") << 60000 << 40000 << 59960 << 40 << 40.0f / 60000.0f;
        // With no content there is nothing to scale or divide by: position and duration stay as
        // they were and the ratio is 1.
        QTest::newRow("no content") << 0 << 10000 << 10000 << 10000 << 1.0f;
    }
    void releaseFromTempo()
    {
        QFETCH(int, content);
        QFETCH(int, position);
        QFETCH(int, position2);
        QFETCH(int, duration);
        QFETCH(float, ratio);
        // A scene whose steps rack has no step lasts nothing; declared
        // first, it outlives the block over it.
        CSceneLive zero;
        zero.insertRack(new CRackForSceneWithSteps(&zero), -1);
        BlockPropertiesRig rig;
        CSuperSceneTLBlockScene *block = rig.a;
        if (content == 0) {
            block = new CSuperSceneTLBlockScene(&zero, nullptr);
            // Far behind the rig's four blocks, the last of which ends at 70000 ms.
            block->setStart(VEXTime::fromMSecs(200000));
            block->setDuration(VEXTime::fromMSecs(10000));
            rig.rack->timelineAt(0)->addBlock(block);
        }
        // Guards the rows: their expected numbers hold only if the scene really has this length.
        QCOMPARE(block->scene()->duration().msecs(), content);
        block->setSpeed(2.0f);
        block->setPosition(VEXTime::fromMSecs(position));
        block->setAllowLoop(true);
        STimeLineBlockSettings s;
        block->getProperties(s);
        s.loopCount = 1.0f;
        // Checked first on a settings struct alone, then below through the panel's switch, which
        // must lead to the same position and duration on the block itself.
        QSuperSceneProperties::releaseFromTempo(block, s);
        QVERIFY(!s.conformToTempo);
        QVERIFY(!s.allowLoop);
        QCOMPARE(s.position.msecs(), position2);
        QCOMPARE(s.duration.msecs(), duration);
        QVERIFY(std::isfinite(s.loopCount) && s.loopCount > 0.0f);
        // The tolerance lets the rounded 0.6667 stand for two thirds.
        QVERIFY(qAbs(s.loopCount - ratio) < 1e-4f);

        rig.select({block});
        emit rig.panel->conformSwitch()->toggled(false);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!block->conformToTempo());
        QVERIFY(!block->allowLoop());
        QCOMPARE(block->position().msecs(), position2);
        QCOMPARE(block->duration().msecs(), duration);
        QVERIFY(block->duration().msecs() > 0);
    }

    void waveformZoom_data()
    {
        QTest::addColumn<QList<float>>("heights");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("typed");
        QTest::addColumn<float>("stored");
        // Zoom is the inverse of height in percent. Heights that differ show 0, not the 50 or 75
        // of either block; typing 50 then sets both to 0.5.
        QTest::newRow("two that differ") << QList<float>{0.5f, 0.25f} << 0 << 50 << 0.5f;
        // (1 - 0.25) * 100 gives the 75 shown, and typing 0 gives the full height of 1 back.
        QTest::newRow("one at a quarter") << QList<float>{0.25f} << 75 << 0 << 1.0f;
        // A zoom of 100 would work out to a height of 0; 0.01 is the lower limit.
        QTest::newRow("all the way") << QList<float>{1.0f} << 0 << 100 << 0.01f;
    }
    void waveformZoom()
    {
        QFETCH(QList<float>, heights);
        QFETCH(int, shown);
        QFETCH(int, typed);
        QFETCH(float, stored);
        BlockPropertiesRig rig;
        QList<CSuperSceneTLBlock *> chosen{rig.a};
        QList<CSuperSceneTLBlockMedia *> mediaBlocks{rig.media};
        // The list of heights decides how many media blocks there are, so a row may hold one or
        // two.
        if (heights.size() > 1) {
            auto *extra = new CSuperSceneTLBlockMedia(nullptr);
            extra->setStart(VEXTime::fromMSecs(100000));
            extra->setDuration(VEXTime::fromMSecs(1000));
            rig.rack->timelineAt(0)->addBlock(extra);
            mediaBlocks << extra;
        }
        for (int i = 0; i < mediaBlocks.size(); ++i) {
            mediaBlocks.at(i)->setHeight(heights.at(i));
            chosen << mediaBlocks.at(i);
        }
        rig.select(chosen);
        // Block a is selected too, so the row shows for a mixed selection as long as a media block
        // is in it.
        QVERIFY(rig.panel->waveformRow()->isVisibleTo(rig.panel));
        QCOMPARE(rig.panel->waveformZoom()->value(), shown);
        rig.panel->waveformZoom()->setValue(typed);
        emit rig.panel->waveformZoom()->valueChanging(typed);
        for (CSuperSceneTLBlockMedia *media : mediaBlocks)
            QCOMPARE(media->height(), stored);
        // Unlike the time fields and switches, the zoom changes the blocks without an undo step.
        QCOMPARE(undoStack()->count(), 0);

        rig.select({rig.a, rig.b});
        QVERIFY(!rig.panel->waveformRow()->isVisibleTo(rig.panel));
    }

    void longBlockShowsItsHours()
    {
        BlockPropertiesRig rig;
        rig.b->setDuration(VEXTime::fromMSecs(5400000));
        // The 10 s block goes first, so the panel has to change from a duration without hours to
        // one of 5400000 ms, or 1:30:00.
        rig.select({rig.a});
        rig.select({rig.b});
        QCOMPARE(rig.panel->durationEdit()->time(), QTime(1, 30));
        QCOMPARE(rig.panel->nameLabel()->text(), rig.b->name());

        QVERIFY(rig.activate());
        QLineEdit *minutes = blockPropertiesField(rig.panel->durationEdit(), 1);
        QVERIFY(minutes);
        QTest::mouseDClick(minutes, Qt::LeftButton);
        QTest::keyClicks(minutes, QStringLiteral("45"));
        QTest::keyClick(minutes, Qt::Key_Return);
        QCOMPARE(undoStack()->count(), 1);
        // Only the minutes were typed, so the hour must survive: 1:45:00 is 6300000 ms. Had it
        // been lost, the result would be 2700000.
        QCOMPARE(rig.b->duration().msecs(), 3600000 + 45 * 60000);
    }

    void emptySelectionDisablesEverything()
    {
        BlockPropertiesRig rig;
        // Selecting a block first fills and enables the controls, so the checks below prove that
        // they are reset and did not merely start out that way.
        rig.select({rig.a});
        rig.select({});
        QCOMPARE(rig.panel->nameLabel()->text(), QStringLiteral("No Selection"));
        for (QWidget *control : QList<QWidget *>{rig.panel->startEdit(), rig.panel->durationEdit(),
                                                 rig.panel->fadeInEdit(), rig.panel->fadeOutEdit(),
                                                 rig.panel->conformSwitch(), rig.panel->loopSwitch()})
            QVERIFY(!control->isEnabled());
        QCOMPARE(rig.panel->durationEdit()->time(), QTime(0, 0));
        QVERIFY(!rig.panel->waveformRow()->isVisibleTo(rig.panel));
        // A change that still arrives with nothing selected must not leave an empty undo step.
        emit rig.panel->startEdit()->userTimeChanged(QTime(0, 0, 5));
        QCOMPARE(undoStack()->count(), 0);
    }
};

SCENES_TEST_MAIN(tst_QSuperSceneProperties)
#include "tst_QSuperSceneProperties.moc"

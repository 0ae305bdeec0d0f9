/*
 * Runs the live timeline's blocks inside a whole view built by RowsRig and checks menu entries,
 * keys, typed values, tempo and audio pictures. The editing tests share one path: fill the rack,
 * call updateControl so that the view makes its blocks, act through the view, read the model back
 * as text and undo. All tests use the same undo stack, so init clears it before each row and the
 * counts start at 0. The tests that need real audio make it with sox and are skipped without it.
 */
#include "ZenTestMain.h"

#include "AudioFileObject.h"
#include "CTimeLineAutomation.h"
#include "QGlobalIni.h"
#include "QVexFloatEdit.h"
#include "QVexUndoCommand.h"
#include "QtAutomation.h"
#include "QtTimeLineLiveWidget.h"
#include "TimeLineRowsRig.h"
#include "TimelineCommands.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

// Blocks are named "row:start-end" in ms in the tables.
namespace {
// Goes through the rack row by row, so a block of row 1 from 1 s to 4 s reads "1:1000-4000".
// Comparing the whole list also catches changes to blocks the test did not mean to touch.
QStringList liveTestModel(const CRackForSceneWithTimeline *rack)
{
    QStringList names;
    for (const CTimeLine *line : rack->timeLines())
        for (const CTimeLineBlock *block : line->blocks())
            names << QStringLiteral("%1:%2-%3").arg(line->index()).arg(block->start().msecs()).arg(block->end().msecs());
    return names;
}

// Finds the view of a model block. It exists only after updateControl has made it; the result is
// null when the list has no row for the block's timeline or the view is of another class.
QtTimeLineBlockLive *liveTestView(const RowsRig &rig, const CTimeLineBlock *block)
{
    QtTimeLine *row = rig.list()->rowOf(block->timeLine());
    return row ? dynamic_cast<QtTimeLineBlockLive *>(row->blockForModel(block)) : nullptr;
}

// A file made by sox from nothing with the given effects; empty when sox
// is missing or fails.
QString liveTestSox(const QTemporaryDir &dir, const QString &name, const QStringList &effects)
{
    const QString path = dir.filePath(name);
    QProcess sox;
    // "-n" is the null input of sox: no file is read, and the effects alone make the sound and its
    // length.
    sox.start(QStringLiteral("sox"), QStringList{"-n", "-r", "44100", path} + effects);
    // waitForFinished also fails when the program could not be started, which covers a machine
    // without sox. Effects that sox rejects show in the exit code.
    if (!sox.waitForFinished(20000) || sox.exitCode() != 0)
        return QString();
    return path;
}

// A media block that notes every pass picture it asks for.
class LiveTestCountingMedia : public QtTimeLineBlockMedia
{
public:
    using QtTimeLineBlockMedia::QtTimeLineBlockMedia;
    // Mutable because passWaveform, which fills the list, is const.
    mutable QList<QPair<float, float>> passes;

protected:
    // Notes the range and then lets the base class draw, so the block gets its real picture and
    // behaves as it does without the counter.
    QPixmap passWaveform(const CSuperSceneTLBlockMedia &media, float from, float to, int width,
                         int height) const override
    {
        passes << qMakePair(from, to);
        return QtTimeLineBlockMedia::passWaveform(media, from, to, width, height);
    }
};

// Holds the stored answer to the question askApplyTempoToBeatDivision would ask. With true or
// false in it the call returns without a dialog, which would otherwise block the test.
const QString kLiveTestBeatKey = QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision");
} // namespace

class TestTimeLineBlockLive : public QObject
{
    Q_OBJECT

private:
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new ViewRigStyle;
        // Players made by the media blocks play into a clock of the test's,
        // not the machine's sound output.
        AudioFileObject::setClock([]() { return qint64(0); });
        // No question is asked unless a test says what to answer.
        QGlobalIni().setValue(kLiveTestBeatKey, false);
    }
    void cleanupTestCase()
    {
        // The setting and the clock are both global, so they are taken back before the test
        // program ends.
        QGlobalIni().remove(kLiveTestBeatKey);
        AudioFileObject::setClock(nullptr);
        delete m_style;
    }
    void init() { undoStack()->clear(); }

    // Row 0 holds 0-2 s, row 1 holds 1-4 s, row 2 holds 5-6 s; the split
    // runs from the menu of the first selected block.
    void split_data()
    {
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("atMs");
        QTest::addColumn<QStringList>("model");
        // The time has to lie inside a block to cut it: at its own start or end one piece would
        // have no length, so the block stays whole. The split still counts as one undo step.
        QTest::newRow("at a block's start") << QList<int>{1} << 1000
                                            << QStringList{"0:0-2000", "1:1000-4000", "2:5000-6000"};
        QTest::newRow("at a block's end") << QList<int>{1} << 4000
                                          << QStringList{"0:0-2000", "1:1000-4000", "2:5000-6000"};
        QTest::newRow("two of three selected contain the time")
            << QList<int>{0, 1, 2} << 1600
            << QStringList{"0:0-1600", "0:1600-2000", "1:1000-1600", "1:1600-4000", "2:5000-6000"};
        QTest::newRow("an unselected block is left whole")
            << QList<int>{1} << 1600 << QStringList{"0:0-2000", "1:1000-1600", "1:1600-4000", "2:5000-6000"};
    }
    void split()
    {
        QFETCH(QList<int>, selection);
        QFETCH(int, atMs);
        QFETCH(QStringList, model);
        RowsRig rig(3, 400, true);
        // With snapping on, 1600 ms could be pulled to a grid line and the cut would land
        // elsewhere.
        rig.manager.setSnapToGrid(false);
        const QList<CTimeLineBlock *> blocks{rig.addScene(0, 0, 2000), rig.addScene(1, 1000, 4000),
                                             rig.addScene(2, 5000, 6000)};
        rig.view->updateControl(true);
        const QStringList before = liveTestModel(rig.rack);
        for (int i : selection)
            rig.manager.setBlockSelected(blocks.at(i), true);
        QtTimeLineBlockLive *view = liveTestView(rig, blocks.at(selection.first()));
        QVERIFY(view);
        // The split takes its time from the point the menu was opened at, so prepareMenu has to
        // run before the action is triggered.
        view->prepareMenu(rig.at(atMs, selection.first()));
        view->action(QtTimeLineBlockLive::SplitAction)->trigger();
        rig.view->updateControl(false);
        QCOMPARE(liveTestModel(rig.rack), model);
        // However many blocks are cut, it is one command, and a single undo joins them all again.
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(liveTestModel(rig.rack), before);
    }

    void duplicateKeepsTheSpacing()
    {
        // The program's rows and list: the copies go in as every added block.
        RowsRig rig(1, 400, true, true);
        CTimeLineBlock *a = rig.addScene(0, 0, 2000);
        CTimeLineBlock *b = rig.addScene(0, 5000, 6000);
        rig.view->updateControl(true);
        rig.click(rig.at(1000, 0));
        rig.click(rig.at(5500, 0), Qt::ControlModifier);
        QCOMPARE(rig.manager.selectedBlocks(), (QList<CTimeLineBlock *>{a, b}));
        QTest::keyClick(rig.view.get(), Qt::Key_D, Qt::ControlModifier);
        // The selection reaches from 0 to 6000 ms, so both copies move by 6000: 0-2000 becomes
        // 6000-8000 and 5000-6000 becomes 11000-12000. The 3 s gap between them stays.
        QCOMPARE(liveTestModel(rig.rack), (QStringList{"0:0-2000", "0:5000-6000", "0:6000-8000", "0:11000-12000"}));
        QCOMPARE(undoStack()->count(), 1);
        // The copies take over the selection, and the blocks they came from leave it.
        QCOMPARE(rig.manager.selectedBlocks().size(), 2);
        QVERIFY(!rig.manager.selectedBlocks().contains(a));
        undoStack()->undo();
        QCOMPARE(liveTestModel(rig.rack), (QStringList{"0:0-2000", "0:5000-6000"}));
    }

    // A copy that lands on another block goes in as every added block does:
    // what it covers is trimmed away, in the one undo step.
    void duplicateTrimsWhatItLandsOn()
    {
        RowsRig rig(1, 400, true, true);
        rig.manager.setSnapToGrid(false);
        CTimeLineBlock *a = rig.addScene(0, 0, 2000);
        rig.addScene(0, 3000, 5000);
        rig.view->updateControl(true);
        rig.click(rig.at(1000, 0));
        QCOMPARE(rig.manager.selectedBlocks(), QList<CTimeLineBlock *>{a});
        QTest::keyClick(rig.view.get(), Qt::Key_D, Qt::ControlModifier);
        // The copy lands right behind its source at 2000-4000. The block at 3000-5000 loses the
        // second it shares with the copy and begins at 4000.
        QCOMPARE(liveTestModel(rig.rack), (QStringList{"0:0-2000", "0:2000-4000", "0:4000-5000"}));
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(liveTestModel(rig.rack), (QStringList{"0:0-2000", "0:3000-5000"}));
    }

    void deleteAndCut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("model");
        QTest::addColumn<int>("clipboard");
        // Row 1 is locked, so deleting removes only the block of row 0 although both are selected.
        // Cutting does not heed the lock and takes both.
        QTest::newRow("delete skips the locked row")
            << int(Qt::Key_Delete) << int(Qt::NoModifier) << QStringList{"1:1000-2000"} << 0;
        QTest::newRow("backspace deletes as well")
            << int(Qt::Key_Backspace) << int(Qt::NoModifier) << QStringList{"1:1000-2000"} << 0;
        QTest::newRow("cut takes every block") << int(Qt::Key_X) << int(Qt::ControlModifier) << QStringList{} << 2;
    }
    void deleteAndCut()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, model);
        QFETCH(int, clipboard);
        RowsRig rig(2, 400, true);
        CTimeLineBlock *a = rig.addScene(0, 1000, 2000);
        CTimeLineBlock *b = rig.addScene(1, 1000, 2000);
        rig.lane(1)->setLocked(true);
        rig.view->updateControl(true);
        rig.click(rig.at(1500, 0));
        rig.manager.setBlockSelected(b, true);
        QCOMPARE(rig.manager.selectedBlocks(), (QList<CTimeLineBlock *>{a, b}));
        QTest::keyClick(rig.view.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        rig.view->updateControl(false);
        QCOMPARE(liveTestModel(rig.rack), model);
        // Only cutting fills the clipboard; the two delete keys leave it empty.
        QCOMPARE(rig.manager.clipboardBlocks(false).size(), clipboard);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(liveTestModel(rig.rack), (QStringList{"0:1000-2000", "1:1000-2000"}));
    }

    // A media block's volume lane has three points with transitions of
    // their own; the middle one is selected and deleted with the key.
    void deleteKeyKeepsTheOtherTransitions()
    {
        RowsRig rig(1, 400, true);
        CTimeLineBlock *block = rig.addMedia(0, 1000, 5000);
        auto *line = new CTimeLineAutomation(block, 2);
        // The transitions 10, 20 and 30 differ, so after the middle point is gone, 10 and 30 prove
        // that the others were neither shifted by one nor set to a default.
        line->insertKeyPoint(AutomationKeyPoint(0.2f, 1000.0f, 10));
        line->insertKeyPoint(AutomationKeyPoint(0.8f, 2000.0f, 20));
        line->insertKeyPoint(AutomationKeyPoint(0.4f, 3000.0f, 30));
        block->addAutomationLine(line);
        // Unfolded before updateControl, so that the lanes are laid out and the point can be
        // clicked.
        rig.lane(0)->setFolded(false);
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, block);
        QCOMPARE(view->automationCount(), 1);
        QtAutomation *editor = view->automationAt(0);
        QCOMPARE(editor->pointCount(), 3);
        // pointCenter counts from the lane's own corner; the top left of the lane's rectangle
        // turns it into a position in the view.
        const QPoint point = (editor->rect().topLeft() + editor->pointCenter(1)).toPoint();
        rig.click(point);
        QCOMPARE(editor->selection(), QList<int>{1});
        // With a key point selected the key goes to the point and not to the block, which is why
        // the block is still in the model at the end.
        QTest::keyClick(rig.view.get(), Qt::Key_Delete);
        QCOMPARE(line->keyPointCount(), 2);
        QCOMPARE(line->keyPoint(0)->transition(), 10);
        QCOMPARE(line->keyPoint(1)->transition(), 30);
        QCOMPARE(line->keyPoint(1)->position(), 3000.0f);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(liveTestModel(rig.rack), QStringList{"0:1000-5000"});
    }

    void enabledEntries_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<bool>("editScene");
        QTest::addColumn<bool>("resetSpeed");
        QTest::addColumn<bool>("beatGridShown");
        // Editing needs a scene, with or without racks. Resetting the speed needs a scene that has
        // racks and conforms to the tempo. The beat grid entry is shown for media only.
        QTest::newRow("scene with racks") << "scene" << true << true << false;
        QTest::newRow("scene not conforming to the tempo") << "free scene" << true << false << false;
        QTest::newRow("scene without racks") << "static scene" << true << false << false;
        QTest::newRow("media") << "media" << false << false << true;
    }
    void enabledEntries()
    {
        QFETCH(QString, block);
        QFETCH(bool, editScene);
        QFETCH(bool, resetSpeed);
        QFETCH(bool, beatGridShown);
        RowsRig rig(1, 400, true);
        // Declared after the rig and so destroyed before it. The block that plays this scene
        // therefore has to leave the lane before the test ends.
        CSceneLive played;
        if (block != QLatin1String("static scene"))
            played.insertRack(new CRackForSceneWithTimelineLive(&played), -1);
        CTimeLineBlock *model = nullptr;
        if (block == QLatin1String("media")) {
            model = rig.addMedia(0, 1000, 3000);
        } else {
            auto *scene = new RowsRigSceneBlock(&played);
            scene->setStart(VEXTime::fromMSecs(1000));
            scene->setDuration(VEXTime::fromMSecs(2000));
            scene->setConformToTempo(block != QLatin1String("free scene"));
            rig.lane(0)->addBlock(scene);
            model = scene;
        }
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, model);
        view->prepareMenu(rig.at(2000, 0));
        QCOMPARE(view->action(QtTimeLineBlockLive::EditSceneAction)->isEnabled(), editScene);
        QCOMPARE(view->action(QtTimeLineBlockLive::ResetSpeedAction)->isEnabled(), resetSpeed);
        QCOMPARE(view->action(QtTimeLineBlockLive::AdjustBeatGridAction)->isVisible(), beatGridShown);
        // The file's player exists only for a file on disk.
        QVERIFY(!view->action(QtTimeLineBlockLive::AdjustBeatGridAction)->isEnabled());
        QVERIFY(view->action(QtTimeLineBlockLive::CutAction)->shortcuts().contains(QKeySequence(QKeySequence::Cut)));
        QCOMPARE(view->action(QtTimeLineBlockLive::DuplicateAction)->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_D));
        // removeBlock takes the block out of the lane without deleting it, so the test deletes it
        // itself. The last updateControl brings the rows in line with the empty lane.
        rig.lane(0)->removeBlock(model);
        delete model;
        rig.view->updateControl(true);
    }

    void prefixLeftOfTheView()
    {
        RowsRig rig(1, 400, true);
        CTimeLineBlock *block = rig.addScene(0, 1000, 6000);
        // The block starts at 1000 ms and the view at 2000, so its left end is hidden and both
        // texts begin with dots. Once the view starts at 0 again, the name stands alone.
        rig.manager.setView(2000, 12000);
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, block);
        QVERIFY2(view->nameText().startsWith(QStringLiteral("... Empty block")), qPrintable(view->nameText()));
        QVERIFY(view->timeText().startsWith(QStringLiteral("... ")));
        rig.manager.setView(0, 10000);
        rig.view->updateControl(true);
        QCOMPARE(view->nameText(), QStringLiteral("Empty block"));
    }

    void speedMark_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<QString>("name");
        QTest::newRow("twice as fast") << 2.0f << "Verse [2.00x]";
        // With two decimals 0.999 would read "1.00x", a mark that says nothing, so the name stays
        // as it is at speed 1.
        QTest::newRow("a hair under 1") << 0.999f << "Verse";
        QTest::newRow("as written") << 1.0f << "Verse";
        QTest::newRow("half speed") << 0.5f << "Verse [0.50x]";
    }
    void speedMark()
    {
        QFETCH(float, speed);
        QFETCH(QString, name);
        RowsRig rig(1, 400, true);
        CSceneLive played;
        played.setName(QStringLiteral("Verse"));
        played.insertRack(new CRackForSceneWithTimelineLive(&played), -1);
        auto *block = new RowsRigSceneBlock(&played);
        block->setStart(VEXTime::fromMSecs(1000));
        block->setDuration(VEXTime::fromMSecs(2000));
        block->setSpeed(speed);
        rig.lane(0)->addBlock(block);
        rig.view->updateControl(true);
        QCOMPARE(liveTestView(rig, block)->name(), name);
        rig.lane(0)->removeBlock(block);
        delete block;
        rig.view->updateControl(true);
    }

    void nonConformingBlockFollowsTheTempo()
    {
        RowsRig rig(1, 400, true);
        rig.scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        rig.scene->liveSettings().setPlayDivision(4);
        const float ratio = rig.rack->tempoRatio();
        // With a ratio too close to 1, the block would look the same whether or not it followed
        // the tempo, and the test would prove nothing.
        QVERIFY(qAbs(ratio - 1.0f) > 0.01f);
        auto *free = static_cast<RowsRigSceneBlock *>(rig.addScene(0, 0, 2000));
        free->setConformToTempo(false);
        free->content = 1000;
        CTimeLineBlock *conforming = rig.addScene(0, 4000, 6000);
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, free);
        // The block that does not conform is shown 2000 ms times the ratio long, rounded to whole
        // ms; the conforming one keeps its 2000.
        QCOMPARE(view->duration().msecs(), int(std::lround(2000 * double(ratio))));
        QCOMPARE(liveTestView(rig, conforming)->duration().msecs(), 2000);
        rig.scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerOff);
    }

    // The super scene lasts `durationMs` with its grid at `bpm`.
    void beatDivision_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<float>("division");
        // 120 BPM are 2 beats a second, so 10 s hold 20 of them.
        QTest::newRow("10 s at 120 BPM") << int(CLiveSettings::TriggerBpm) << 10000 << 120.0 << true << 20.0f;
        // 7 s at 100 BPM are 11.67 beats, which round to 12.
        QTest::newRow("7 s at 100 BPM") << int(CLiveSettings::TriggerBpm) << 7000 << 100.0 << true << 12.0f;
        // 0.04 s at 2 beats a second are 0.08 of a beat. Rounding would give 0, so the lowest
        // division is 1.
        QTest::newRow("40 ms plays one division") << int(CLiveSettings::TriggerBpm) << 40 << 120.0 << true << 1.0f;
        // -1 marks the rows where nothing may change: the division stays at the 7 set below, and
        // no command is pushed.
        QTest::newRow("time-driven scene") << int(CLiveSettings::TriggerOff) << 10000 << 120.0 << true << -1.0f;
        QTest::newRow("remembered no") << int(CLiveSettings::TriggerBpm) << 10000 << 120.0 << false << -1.0f;
    }
    void beatDivision()
    {
        QFETCH(int, trigger);
        QFETCH(int, durationMs);
        QFETCH(double, bpm);
        QFETCH(bool, answer);
        QFETCH(float, division);
        RowsRig rig(1, 400, true);
        rig.rack->setDuration(VEXTime::fromMSecs(durationMs));
        rig.rack->setGridBpm(bpm);
        rig.scene->liveSettings().setPlayTrigger(trigger);
        rig.scene->liveSettings().setPlayDivision(7);
        QGlobalIni().setValue(kLiveTestBeatKey, answer);
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(rig.view.get());
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and a
        // stored true would carry over into later tests.
        QGlobalIni().setValue(kLiveTestBeatKey, false);
        QCOMPARE(undoStack()->count(), division < 0 ? 0 : 1);
        QCOMPARE(rig.scene->liveSettings().playDivision(), division < 0 ? 7.0f : division);
        if (division > 0) {
            // Even the smallest division, 1 in the 40 ms row, has to give a ratio that can be
            // used.
            QVERIFY(std::isfinite(rig.rack->tempoRatio()));
            undoStack()->undo();
            QCOMPARE(rig.scene->liveSettings().playDivision(), 7.0f);
        }
    }

    // A value typed for a key point: "50" is half way up.
    void typedValue_data()
    {
        QTest::addColumn<bool>("deleteBlock");
        QTest::newRow("typed") << false;
        QTest::newRow("block deleted while the prompt is open") << true;
    }
    void typedValue()
    {
        QFETCH(bool, deleteBlock);
        RowsRig rig(1, 400, true);
        auto *block = static_cast<CSuperSceneTLBlock *>(rig.addScene(0, 1000, 5000));
        auto *line = new CTimeLineAutomation(block, 0);
        line->insertKeyPoint(AutomationKeyPoint(0.2f, 2000.0f, 52));
        block->addAutomationLine(line);
        rig.lane(0)->setFolded(false);
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, block);
        QtAutomation *editor = view->automationAt(0);
        QCOMPARE(editor->pointCount(), 1);
        bool answered = false;
        // Set before the prompt is opened: keyPointsEdited waits for the answer, and the timer
        // fires in the event loop that runs meanwhile.
        QTimer::singleShot(0, this, [&]() {
            auto *field = qobject_cast<QVexFloatEdit *>(QApplication::focusWidget());
            // No widget may have the focus when the window is not active; then the field is looked
            // for among the top-level windows, where the prompt is one.
            if (!field) {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *f = qobject_cast<QVexFloatEdit *>(w))
                        field = f;
            }
            QVERIFY(field);
            // Takes the block out of the model and refreshes the rows while keyPointsEdited is
            // still waiting further up the call stack. After the answer it must not go on with the
            // block as if it were still there.
            if (deleteBlock) {
                pushUndoCommand(new RemoveBlockCommand(block));
                rig.view->updateControl(false);
            }
            QTest::keyClicks(field, QStringLiteral("50"));
            QTest::keyClick(field, Qt::Key_Return);
            answered = true;
        });
        // Returns only once the prompt is closed, so the checks below see the finished edit.
        view->keyPointsEdited(editor, QtAutomation::ValuesToType, {0});
        // A QVERIFY that fails inside the lambda leaves only the lambda; this flag shows that it
        // ran to its end.
        QVERIFY(answered);
        // One command either way: the typed value, or the removal alone. In the second case the
        // typed 50 is dropped and the point keeps its 0.2.
        QCOMPARE(undoStack()->count(), 1);
        if (deleteBlock) {
            QCOMPARE(line->keyPoint(0)->value(), 0.2f);
            QVERIFY(rig.row(0)->blocks().isEmpty());
        } else {
            QCOMPARE(line->keyPoint(0)->value(), 0.5f);
        }
    }

    void fadesAreOneCommand()
    {
        RowsRig rig(1, 400, true);
        CTimeLineBlock *block = rig.addScene(0, 1000, 5000);
        rig.view->updateControl(true);
        liveTestView(rig, block)->commitFades(VEXTime::fromMSecs(400), VEXTime::fromMSecs(800));
        QCOMPARE(block->fadeIn().msecs(), 400);
        QCOMPARE(block->fadeOut().msecs(), 800);
        // Both fades go into a single command, so one undo takes back the two together.
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(block->fadeIn().msecs(), 0);
    }

    // A click every half second is 120 BPM; silence tells no tempo.
    void adjustBeatGrid_data()
    {
        QTest::addColumn<QStringList>("effects");
        QTest::addColumn<double>("bpm");
        // 0.02 s of tone and 0.48 s of padding make half a second; "repeat 19" adds 19 more, so 20
        // clicks fill 10 s.
        QTest::newRow("click track") << QStringList{"synth", "0.02", "sine", "1000", "pad", "0", "0.48", "repeat", "19"}
                                     << 120.0;
        QTest::newRow("silence") << QStringList{"trim", "0", "3"} << -1.0;
    }
    void adjustBeatGrid()
    {
        QFETCH(QStringList, effects);
        QFETCH(double, bpm);
        QTemporaryDir dir;
        const QString path = liveTestSox(dir, QStringLiteral("track.wav"), effects);
        if (path.isEmpty())
            QSKIP("sox makes the audio files (scripts/install-deps.sh installs it)");
        RowsRig rig(1, 400, true);
        // A start value far from 120, so that both a found tempo and a grid left alone after
        // silence can be told from it.
        rig.rack->setGridBpm(90.0);
        auto *media = new CSuperSceneTLBlockMedia(path, nullptr, false, false);
        rig.lane(0)->addBlock(media);
        rig.view->updateControl(true);
        rig.manager.setBlockSelected(media, true);
        QtTimeLineBlockLive *view = liveTestView(rig, media);
        view->prepareMenu(rig.at(1000, 0));
        QVERIFY(view->action(QtTimeLineBlockLive::AdjustBeatGridAction)->isVisible());
        // Here the file is on disk and has a player, so the entry can be used, unlike in
        // enabledEntries.
        QVERIFY(view->action(QtTimeLineBlockLive::AdjustBeatGridAction)->isEnabled());
        view->action(QtTimeLineBlockLive::AdjustBeatGridAction)->trigger();
        if (bpm > 0) {
            // The tempo is measured from the sound, so 2 BPM either way are accepted.
            QVERIFY2(qAbs(rig.rack->gridBpm() - bpm) <= 2.0, qPrintable(QString::number(rig.rack->gridBpm())));
            QCOMPARE(rig.rack->displayMode(), 1);
        } else {
            QCOMPARE(rig.rack->gridBpm(), 90.0);
            QCOMPARE(rig.rack->displayMode(), 0);
        }
        // The beat grid is set directly and not by a command, so there is nothing to undo.
        QCOMPARE(undoStack()->count(), 0);
    }

    // The waveform lies in the volume lane under the block.
    void waveformBars_data()
    {
        QTest::addColumn<QStringList>("effects");
        QTest::addColumn<bool>("bars");
        QTest::newRow("3 s tone") << QStringList{"synth", "3", "sine", "440"} << true;
        QTest::newRow("3 s of silence") << QStringList{"trim", "0", "3"} << false;
    }
    void waveformBars()
    {
        QFETCH(QStringList, effects);
        QFETCH(bool, bars);
        QTemporaryDir dir;
        const QString path = liveTestSox(dir, QStringLiteral("tone.wav"), effects);
        if (path.isEmpty())
            QSKIP("sox makes the audio files (scripts/install-deps.sh installs it)");
        RowsRig rig(1, 400, true);
        auto *media = new CSuperSceneTLBlockMedia(path, nullptr, true, false);
        rig.lane(0)->addBlock(media);
        rig.lane(0)->setFolded(false);
        rig.view->updateControl(true);
        QVERIFY(media->player());
        // The peaks are not ready as soon as the player exists. Drawing before they have come
        // would show an empty lane, so the test waits up to 10 s for them.
        QTRY_VERIFY_WITH_TIMEOUT(!media->player()->peaks().empty(), 10000);
        QtTimeLine *row = rig.row(0);
        QImage sheet(rig.view->size(), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(Qt::black);
        QPainter painter(&sheet);
        // Between draws a block keeps the picture it has. The flag makes it paint anew, now that
        // the peaks are known.
        rig.manager.setNeedsRepaint(true);
        row->draw(&painter);
        rig.manager.setNeedsRepaint(false);
        painter.end();
        const QColor wave = media->player()->waveformColor();
        // The area looked at starts 42 px below the row's top and is 300 by 40 px, the part where
        // the volume lane lies.
        const QRectF lane(rig.x(0), row->rect().top() + 42, 300, 40);
        int close = 0;
        for (int y = int(lane.top()); y < int(lane.bottom()); ++y)
            for (int x = int(lane.left()); x < int(lane.right()); ++x) {
                const QColor c = QColor::fromRgb(sheet.pixel(x, y));
                // The differences of the three channels are added up, so pixels slightly blended
                // with what lies behind still count. More than 100 of the 12000 are asked for,
                // which a few stray pixels do not reach.
                if (qAbs(c.red() - wave.red()) + qAbs(c.green() - wave.green()) + qAbs(c.blue() - wave.blue()) < 40)
                    ++close;
            }
        QCOMPARE(close > 100, bars);
    }

    // A 1 s file in a 3 s block: one picture per pass of the file shown,
    // and none when the block's picture is still good.
    void waveformOncePerPass_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("passes");
        // The 1 s file fits three times into the 3 s block. Without looping it is shown once, and
        // the rest of the block asks for no picture.
        QTest::newRow("looping") << true << 3;
        QTest::newRow("not looping") << false << 1;
    }
    void waveformOncePerPass()
    {
        QFETCH(bool, loop);
        QFETCH(int, passes);
        QTemporaryDir dir;
        const QString path = liveTestSox(dir, QStringLiteral("tone.wav"), {"synth", "1", "sine", "440"});
        if (path.isEmpty())
            QSKIP("sox makes the audio files (scripts/install-deps.sh installs it)");
        RowsRig rig(1, 400, true);
        LiveTestCountingMedia *counting = nullptr;
        // Has to be set before updateControl, which calls it when it makes the block views. The
        // captured reference hands the new view to the test, which clears and reads its list.
        rig.manager.makeBlock = [&counting, &rig](CTimeLineBlock *, QtTimeLine *row) {
            counting = new LiveTestCountingMedia(&rig.manager, row);
            return counting;
        };
        auto *media = new CSuperSceneTLBlockMedia(path, nullptr, true, false);
        media->setAllowLoop(loop);
        media->setDuration(VEXTime::fromMSecs(3000));
        rig.lane(0)->addBlock(media);
        rig.lane(0)->setFolded(false);
        rig.view->updateControl(true);
        QVERIFY(counting);
        QVERIFY(media->player());
        QTRY_VERIFY_WITH_TIMEOUT(!media->player()->peaks().empty(), 10000);
        // The three passes are counted on this length: 3000 / 1000.
        QCOMPARE(media->contentDuration(), 1000);

        QImage sheet(rig.view->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&sheet);
        // Pictures asked for while the view was being set up do not count; from here on only the
        // two draws below do.
        counting->passes.clear();
        rig.manager.setNeedsRepaint(true);
        rig.row(0)->draw(&painter);
        rig.manager.setNeedsRepaint(false);
        QCOMPARE(counting->passes.size(), passes);
        for (const auto &pass : qAsConst(counting->passes)) {
            // Every pass has to run from 0 to 1, the whole file. A block drawn in other pieces
            // could have the right count with wrong ranges.
            QCOMPARE(pass.first, 0.0f);
            QCOMPARE(pass.second, 1.0f);
        }
        counting->passes.clear();
        // Drawn again without the repaint flag: the block uses the picture it has and asks for
        // none.
        rig.row(0)->draw(&painter);
        QCOMPARE(counting->passes.size(), 0);
    }

    void missingFileMark()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, '\\0'));
        file.close();
        RowsRig rig(1, 400, true);
        auto *block = new CSuperSceneTLBlockMedia(path, nullptr, false, false);
        block->setDuration(VEXTime::fromMSecs(3000));
        rig.lane(0)->addBlock(block);
        rig.view->updateControl(true);
        QtTimeLineBlockLive *view = liveTestView(rig, block);
        QVERIFY(!view->name().endsWith(QStringLiteral(" (Missing file)")));
        // The file is moved away without a word to the block. The plain refresh after it has to
        // notice this and add the mark to the name.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        rig.view->updateControl(false);
        QVERIFY(view->name().endsWith(QStringLiteral(" (Missing file)")));
    }
};

ZEN_TEST_MAIN(TestTimeLineBlockLive)
#include "tst_TimeLineBlockLive.moc"

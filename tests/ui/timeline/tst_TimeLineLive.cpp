/*
 * Checks how edits on the live timeline view change its rows, from direct block edits to drags,
 * keys and context menus. Most tests build a RowsRig, fill its rows, apply one edit and compare
 * the rack's blocks, written as "row:start-end" text, with the expected list. They then look at
 * the global undo stack, where a committed edit should be a single step that undo takes back
 * whole. Menu tests queue a key walk first and open the menu second, since the walk has to run
 * while the menu is open. The undo stack, the audio clock, one global setting and the dialog hooks
 * are shared between tests, so they are reset or cleared around them.
 */
#include "ZenTestMain.h"

#include "AudioFileObject.h"
#include "CSceneBank.h"
#include "CTimeLineAutomation.h"
#include "CZentrova5Project.h"
#include "QDialogScenePicker.h"
#include "QGlobalIni.h"
#include "QVexUndoCommand.h"
#include "QWidgetSABankList.h"
#include "QtTimeLineLive.h"
#include "TimeLineRowsRig.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

// Blocks are named "row:start-end" in ms; an "m" before the row makes a
// media block, "L" after it locks the row (setups only).
namespace {
// Lists the blocks row by row, in the order the row holds them. The kind is not written, so a
// block set up as "m1:0-4000" reads back as "1:0-4000".
QStringList timeLineLiveModel(const CRackForSceneWithTimeline *rack)
{
    QStringList names;
    for (const CTimeLine *line : rack->timeLines())
        for (const CTimeLineBlock *block : line->blocks())
            names << QStringLiteral("%1:%2-%3").arg(line->index()).arg(block->start().msecs()).arg(block->end().msecs());
    return names;
}

// The returned blocks follow the order of `setup`, which lets tests pick them by index. An entry
// whose start is not before its end adds no block and so shifts the indexes after it.
QList<CTimeLineBlock *> timeLineLiveSetup(RowsRig &rig, const QStringList &setup)
{
    QList<CTimeLineBlock *> blocks;
    for (QString entry : setup) {
        const bool media = entry.startsWith(QLatin1Char('m'));
        if (media)
            entry.remove(0, 1);
        // With the "m" taken off, "1:0-4000" splits into "1", "0" and "4000". The dash is a
        // separator, so times can't be negative here.
        const QStringList parts = entry.split(QRegularExpression(QStringLiteral("[:-]")));
        const int row = parts.at(0).toInt();
        const int start = parts.at(1).toInt();
        const int end = parts.at(2).toInt();
        if (start < end)
            blocks << (media ? rig.addMedia(row, start, end) : rig.addScene(row, start, end));
    }
    rig.view->updateControl(true);
    return blocks;
}

// Starts from the block's present properties and replaces row, start and length, so other settings
// such as the loop count and position keep their values unless a test sets them. The end is turned
// into a duration: 3000 to 4000 gives 1000. The cast is unchecked, so the block must be a
// CSuperSceneTLBlock.
STimeLineBlockSettings timeLineLiveMoved(CTimeLineBlock *block, CTimeLine *to, int startMs, int endMs)
{
    STimeLineBlockSettings s;
    static_cast<CSuperSceneTLBlock *>(block)->getProperties(s);
    s.timeLine = to;
    s.start = VEXTime::fromMSecs(startMs);
    s.duration = VEXTime::fromMSecs(endMs - startMs);
    return s;
}

// Runs `answer` on the next popup menu once it is shown.
void timeLineLiveOnMenu(const std::function<void(QMenu *)> &answer)
{
    // The zero timer fires when an event loop next runs, after this function has returned, so
    // `answer` is captured by value. If no menu is open at that moment the answer is dropped.
    QTimer::singleShot(0, [answer]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            answer(menu);
    });
}

// sendEvent delivers at once, so this returns after the view has handled the click. Whatever is to
// answer the menu must be queued before the call.
void timeLineLiveContextMenu(RowsRig &rig, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, rig.view->mapToGlobal(pos));
    QApplication::sendEvent(rig.view.get(), &event);
}

// Separators are left out and a disabled entry gets a suffix, as in "Paste (off)", so one
// comparison covers order, wording and state.
QStringList timeLineLiveTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

// Walks the popup menu shown next by keys to the entry at `path` (an
// entry that is missing or disabled closes the menus) and keeps the texts
// each level showed.
void timeLineLiveWalk(const QStringList &path, QList<QStringList> *seen = nullptr)
{
    // The path is copied because the timer fires later, but `seen` is a plain pointer and must
    // stay valid until the walk is over.
    QTimer::singleShot(0, [path, seen]() {
        for (int level = 0; level < path.size(); ++level) {
            // Looked up again at each level, since opening a sub-menu makes that one the active
            // popup.
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Recorded before the entry is searched for, so a path that ends in a name no menu has
            // still yields the texts of that level.
            if (seen)
                *seen << timeLineLiveTexts(menu);
            int steps = 0;
            bool found = false;
            for (QAction *action : menu->actions()) {
                // The count becomes the number of Down presses, so it must pass over the same
                // entries as the keys do. With "Insert", a separator and "Paste", all enabled,
                // "Paste" is step 2.
                if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
                    continue;
                ++steps;
                if (action->text() == path.at(level)) {
                    found = true;
                    break;
                }
            }
            if (!found) {
                // Closes the popups from the innermost outwards. One left open would keep the
                // right click that opened it from returning.
                while (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                return;
            }
            // A sub-menu opened by key comes with its first entry active.
            for (int i = level == 0 ? 0 : 1; i < steps; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            // Right opens the sub-menu on the way down, Return triggers the entry at the end of
            // the path.
            QTest::keyClick(menu, level + 1 < path.size() ? Qt::Key_Right : Qt::Key_Return);
            // Gives the sub-menu a chance to show before the next round asks for the active popup.
            QApplication::processEvents();
        }
    });
}

// A right click at pos whose menu is walked to `path`.
void timeLineLiveMenu(RowsRig &rig, const QPoint &pos, const QStringList &path, QList<QStringList> *seen = nullptr)
{
    // Moves the pointer to the spot with no button held, so the view has seen the position before
    // the menu opens there.
    rig.send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Must come before the right click: the menu waits for input inside that call, and the queued
    // walk is what ends it. Callers check the outcome straight afterwards.
    timeLineLiveWalk(path, seen);
    timeLineLiveContextMenu(rig, pos);
}

// Returns the last argument on success and an empty string if the program can't start, takes
// longer than 20 s or exits with an error. Callers test for emptiness and skip their data row.
QString timeLineLiveMake(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return arguments.last();
}

// Set to false before the first test and removed after the last.
const QString kTimeLineLiveBeatKey = QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision");
} // namespace

// A slot with a "_data" partner runs once per data row, and each row builds a fresh rig, so rows
// don't depend on one another.
class TestTimeLineLive : public QObject
{
    Q_OBJECT

private:
    // Owned here through a plain pointer: made before the first rig and deleted after the last
    // test.
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new ViewRigStyle;
        // The clock is pinned to 0, so time read through it stands still during the tests.
        AudioFileObject::setClock([]() { return qint64(0); });
        QGlobalIni().setValue(kTimeLineLiveBeatKey, false);
    }
    // A failed QCOMPARE returns from its test at once, before the lines that clear the hooks. They
    // are cleared here again because they capture locals of that test by reference.
    void cleanupTestCase()
    {
        QGlobalIni().remove(kTimeLineLiveBeatKey);
        AudioFileObject::setClock(nullptr);
        QtTimeLineLive::setOpenFileHook(nullptr);
        QtTimeLineLive::setPickerHook(nullptr);
        delete m_style;
    }
    // The stack is global; emptying it before each test and data row lets the tests expect exact
    // counts such as 1.
    void init() { undoStack()->clear(); }

    // The first setup block is moved to `row` at [start, end); a moved
    // index of -1 commits a new scene block instead.
    void coveredBlocks_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("model");
        QTest::addColumn<int>("questions");
        // The block below keeps 0-3000 and 4000-8000 on either side of the moved one. Row 0 is
        // left empty and so doesn't appear in the expected list.
        QTest::newRow("over the middle splits") << QStringList{"0:0-1000", "1:0-8000"} << 0 << 1 << 3000 << 4000
                                                << true << QStringList{"1:0-3000", "1:3000-4000", "1:4000-8000"} << 0;
        // 500-3500 spans 1000-2000 completely, so nothing of the lower block remains.
        QTest::newRow("covering removes") << QStringList{"0:0-3000", "1:1000-2000"} << 0 << 1 << 500 << 3500 << true
                                          << QStringList{"1:500-3500"} << 0;
        // The overlap is 2000-3000; the lower block loses that part and starts at 3000.
        QTest::newRow("over the start cuts") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 1500 << 3000
                                             << true << QStringList{"1:1500-3000", "1:3000-6000"} << 0;
        QTest::newRow("over the end cuts") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 5000 << 7000
                                           << true << QStringList{"1:2000-5000", "1:5000-7000"} << 0;
        // Ranges exclude their end: a block ending at 6000 and one starting at 6000 don't overlap,
        // so neither is cut.
        QTest::newRow("touching leaves whole") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 6000 << 7000
                                               << true << QStringList{"1:2000-6000", "1:6000-7000"} << 0;
        // A row holds one kind of block, so a scene block on a media row raises a question even
        // though 5000-6000 is free. No leaves both rows as they were.
        QTest::newRow("other kind, No") << QStringList{"0:0-1000", "m1:0-4000"} << 0 << 1 << 5000 << 6000 << false
                                        << QStringList{"0:0-1000", "1:0-4000"} << 1;
        // Yes removes the whole other kind from the row, including 0-4000 and 6000-7000, which the
        // new block doesn't touch.
        QTest::newRow("other kind, Yes clears the row")
            << QStringList{"0:0-1000", "m1:0-4000", "m1:6000-7000"} << 0 << 1 << 5000 << 6000 << true
            << QStringList{"1:5000-6000"} << 1;
        // Refusing a new block must leave the row alone and put nothing on the undo stack.
        QTest::newRow("new block, other kind, No") << QStringList{"m1:0-4000"} << -1 << 1 << 5000 << 6000 << false
                                                   << QStringList{"1:0-4000"} << 1;
        QTest::newRow("new block, other kind, Yes") << QStringList{"m1:0-4000"} << -1 << 1 << 5000 << 6000 << true
                                                    << QStringList{"1:5000-6000"} << 1;
    }
    // Hands the edit straight to the list without mouse input. The rig's manager answers the
    // question about mixed kinds with `answer` and records it in `questions`, so both the result
    // and the number of questions can be checked.
    void coveredBlocks()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, moved);
        QFETCH(int, row);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, answer);
        QFETCH(QStringList, model);
        QFETCH(int, questions);
        RowsRig rig(3, 400, true, true);
        const QList<CTimeLineBlock *> blocks = timeLineLiveSetup(rig, setup);
        const QStringList before = timeLineLiveModel(rig.rack);
        rig.manager.answer = answer;
        // The new block belongs to no row yet; its target row comes from the settings alone.
        CTimeLineBlock *block = moved >= 0 ? blocks.at(moved) : new CSuperSceneTLBlockScene(nullptr, nullptr);
        STimeLineBlockSettings s = timeLineLiveMoved(block, rig.lane(row), start, end);
        // Blocks and settings are parallel lists, the first settings belonging to the first block.
        rig.list()->applyBlockEdits({block}, {&s});
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), model);
        QCOMPARE(rig.manager.questions.size(), questions);
        // The expected model tells whether a commit is due: where it equals the starting state, as
        // in the No rows, the undo stack must stay empty.
        const bool committed = model != before;
        QCOMPARE(undoStack()->count(), committed ? 1 : 0);
        if (committed) {
            QCOMPARE(undoStack()->text(0), QStringLiteral("Move block(s)"));
            // Cuts, removals and the move share one command, so a single undo has to bring back
            // the starting rows.
            undoStack()->undo();
            QCOMPARE(timeLineLiveModel(rig.rack), before);
        }
    }

    // The same split, by the hand: a block dragged from row 0 over the
    // middle of a longer block of row 1.
    void dragSplitsTheBlockBelow()
    {
        RowsRig rig(3, 400, true, true);
        // Without snapping, the drop place follows from the pointer alone.
        rig.manager.setSnapToGrid(false);
        timeLineLiveSetup(rig, {"0:1000-2000", "1:0-8000"});
        // The block is grabbed 500 ms after its start, so a drop at 4500 puts it at 4000-5000.
        rig.dragTo(rig.at(1500, 0), rig.at(4500, 1));
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), (QStringList{"1:0-4000", "1:4000-5000", "1:5000-8000"}));
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), (QStringList{"0:1000-2000", "1:0-8000"}));
    }

    // A 2 s block whose content lasts 1 s and plays twice, lengthened to
    // 3 s with the drag's loop count 2.
    void loopCountFollowsTheResizeMode_data()
    {
        // Kind 1 is a scene block with content, kind 2 a media block whose file doesn't exist.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<float>("loops");
        QTest::addColumn<bool>("fixed");
        // 2 s played twice makes 1 s per repeat, so 3 s holds 3 repeats.
        QTest::newRow("loop mode repeats the content") << 1 << false << 3.0f << false;
        // The 2 repeats stay and take 1.5 s each; the count is marked as fixed.
        QTest::newRow("stretch mode keeps the count") << 1 << true << 2.0f << true;
        // Without a file there is no content length to work out repeats from, so the 2 given in
        // the settings is kept. The count isn't marked fixed in either mode.
        QTest::newRow("missing file keeps the drag's count") << 2 << false << 2.0f << false;
        QTest::newRow("missing file, stretch mode") << 2 << true << 2.0f << false;
    }
    void loopCountFollowsTheResizeMode()
    {
        QFETCH(int, kind);
        QFETCH(bool, stretch);
        QFETCH(float, loops);
        QFETCH(bool, fixed);
        RowsRig rig(3, 400, true, true);
        rig.manager.setStretchOnResize(stretch);
        CTimeLineBlock *block = nullptr;
        if (kind == 1) {
            block = rig.addScene(0, 0, 2000);
        } else {
            block = new CSuperSceneTLBlockMedia(QStringLiteral("/nonexistent/gone.wav"), nullptr, false, false);
            // The file can't supply a length, so the block gets its 2 s by hand.
            block->setDuration(VEXTime::fromMSecs(2000));
            rig.lane(0)->addBlock(block);
        }
        block->setLoopCount(2.0f);
        rig.view->updateControl(true);
        STimeLineBlockSettings s = timeLineLiveMoved(block, rig.lane(0), 0, 3000);
        s.loopCount = 2.0f;
        rig.list()->applyBlockEdits({block}, {&s});
        // Dividing by a missing content length would give infinity or not-a-number, which is what
        // this rules out before the exact count is compared.
        QVERIFY(std::isfinite(block->storedLoopCount()));
        QCOMPARE(block->storedLoopCount(), loops);
        QCOMPARE(block->fixedLoopCount(), fixed);
        QCOMPARE(block->duration().msecs(), 3000);
    }

    // A looping block of 1 s content at 1000-4000 with points at content
    // times 1000, 1800 and 2600.
    void keyPointsFollowTheBlock_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("stretch");
        // Left edge: the new window start 1500 folds to 500, a shift by one whole loop of 1000.
        // The points at 1800 and 2600 become 800 and 1600, while the one at 1000 would land on 0,
        // before the window, and is expected at its start, 500. Halved speed: the length goes from
        // 3000 to 6000, so each point's time doubles, 1800 becoming 3600.
        QTest::addColumn<QList<int>>("points");
        // The window starts 1.5 s later and folds onto the content at 500.
        QTest::newRow("left edge moved") << 2500 << 4000 << 1500 << false << QList<int>{500, 800, 1600};
        // Twice as long at half the speed.
        QTest::newRow("speed halved") << 1000 << 7000 << 0 << true << QList<int>{2000, 3600, 5200};
    }
    // Builds a scene block on real content so that there is a loop length to fold by, then
    // compares the automation line's point times after the edit and after undo.
    void keyPointsFollowTheBlock()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, position);
        QFETCH(bool, stretch);
        QFETCH(QList<int>, points);
        RowsRig rig(3, 400, true, true);
        rig.manager.setStretchOnResize(stretch);
        CSceneLive content;
        auto *contentRack = new ViewRigRack(&content);
        contentRack->setDuration(VEXTime::fromMSecs(1000));
        content.insertRack(contentRack, -1);
        auto *block = new CSuperSceneTLBlockScene(&content, nullptr);
        block->setStart(VEXTime::fromMSecs(1000));
        block->setDuration(VEXTime::fromMSecs(3000));
        block->setLoopCount(3.0f);
        rig.lane(0)->addBlock(block);
        auto *line = new CTimeLineAutomation(block, 0);
        for (int t : {1000, 1800, 2600})
            line->insertKeyPoint(AutomationKeyPoint(0.5f, float(t), 0));
        block->addAutomationLine(line);
        rig.view->updateControl(true);
        STimeLineBlockSettings s = timeLineLiveMoved(block, rig.lane(0), start, end);
        // The helper changes start and duration but not the position, so the offset into the
        // content is given separately.
        s.position = VEXTime::fromMSecs(position);
        rig.list()->applyBlockEdits({block}, {&s});
        QList<int> times;
        // Positions are floats; rounding to whole ms makes them comparable with the expected
        // integers.
        for (int i = 0; i < line->keyPointCount(); ++i)
            times << qRound(line->keyPoint(i)->position());
        QCOMPARE(times, points);
        // The points must move in the same undo step as the block, or one undo would bring back
        // just one of the two.
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        times.clear();
        for (int i = 0; i < line->keyPointCount(); ++i)
            times << qRound(line->keyPoint(i)->position());
        QCOMPARE(times, (QList<int>{1000, 1800, 2600}));
        // `content` is declared after `rig` and so destroyed before it. The block built on that
        // content is taken out of its row and deleted while both still exist.
        rig.lane(0)->removeBlock(block);
        delete block;
    }
    // Static scenes last 5 s. The pointer time is where the menu opened.
    void insertScenes_data()
    {
        QTest::addColumn<int>("viewEnd");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("model");
        // The first scene starts at the menu's time and the next ones where the one before ends:
        // 10000, 15000, 20000. The last runs to 25000, past the view's end at 20000.
        QTest::newRow("three scenes follow one another")
            << 20000 << 10000 << QStringList{"Intro", "Verse", "Strobe"} << true
            << QStringList{"0:10000-15000", "0:15000-20000", "0:20000-25000"};
        // The test turns snapping to the grid off, yet the start is still expected on the tick and
        // not at 1010.
        QTest::newRow("1010 ms starts on the tick at 1000")
            << 10000 << 1010 << QStringList{"Intro"} << true << QStringList{"0:1000-6000"};
        // Accepting the picker with an empty selection must behave like cancelling it: no block
        // and no undo step.
        QTest::newRow("nothing picked") << 10000 << 1000 << QStringList() << true << QStringList();
        QTest::newRow("cancelled") << 10000 << 1000 << QStringList{"Intro"} << false << QStringList();
    }
    // Sets up a project with one bank of three scenes, opens the insert entry at the pixel for
    // `ms` and lets the hook make the choice in the scene picker.
    void insertScenes()
    {
        QFETCH(int, viewEnd);
        QFETCH(int, ms);
        QFETCH(QStringList, picks);
        QFETCH(bool, accept);
        QFETCH(QStringList, model);
        CZentrova5Project::createNewProject(false);
        CZentrova5Project *project = CZentrova5Project::instance();
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Songs"));
        // The bank joins the project before the scenes are added to it through the project.
        project->appendBank(bank);
        for (const QString &name : {QStringLiteral("Intro"), QStringLiteral("Verse"), QStringLiteral("Strobe")}) {
            auto *scene = new CSceneLive;
            scene->setName(name);
            project->addScene(bank, scene);
        }
        int shown = 0;
        // Gets the picker itself and selects rows in its list, so the test runs on the picker's
        // real contents; the result stands for accepting or cancelling. It captures locals by
        // reference and has to be removed before they go.
        QtTimeLineLive::setPickerHook([&](QDialogScenePicker *picker) {
            ++shown;
            auto *items = qobject_cast<QStandardItemModel *>(picker->bankList()->model());
            for (const QString &name : picks) {
                // The search is recursive, so a scene is found at whatever depth of the list it
                // sits.
                const QList<QStandardItem *> found = items->findItems(name, Qt::MatchRecursive);
                if (!found.isEmpty())
                    picker->bankList()->selectionModel()->select(
                        found.first()->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            return accept;
        });
        {
            // The rig has a scope of its own so that it and its blocks are gone before the project
            // is deleted below.
            RowsRig rig(3, 400, true, true);
            rig.manager.setSnapToGrid(false);
            rig.manager.setView(0, viewEnd);
            rig.view->updateControl(true);
            // The time axis starts at x 85 and spans 1000 px for `viewEnd` ms. With a view of
            // 20000, 10000 ms lies at 585; with 10000, 1010 ms lies at 186.
            const int x = 85 + int(std::lround(double(ms) * 1000.0 / viewEnd));
            timeLineLiveMenu(rig, QPoint(x, rig.y(0)), {"Edit", "Insert", "Insert scene"});
            // The picker must open once in each case, also when it is cancelled or nothing is
            // picked.
            QCOMPARE(shown, 1);
            QCOMPARE(timeLineLiveModel(rig.rack), model);
            // Three inserted scenes still count as one undo step.
            QCOMPARE(undoStack()->count(), model.isEmpty() ? 0 : 1);
        }
        QtTimeLineLive::setPickerHook(nullptr);
        // Drops the commands first, so that none outlives the project they were made with.
        undoStack()->clear();
        CZentrova5Project::deleteCurrentProject();
    }

    void insertAudioFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        // A length of 0 marks the files that must not be inserted. The block's expected name is
        // the file name without its suffix.
        QTest::newRow("sox wave, 3 s") << "tone3s.wav" << "tone3s" << 3000;
        QTest::newRow("FLAC, 2.5 s") << "tone.flac" << "tone" << 2500;
        QTest::newRow("empty file") << "empty.wav" << "" << 0;
        QTest::newRow("missing file") << "gone.wav" << "" << 0;
        QTest::newRow("unsupported suffix") << "tone.ogg" << "" << 0;
    }
    // Makes the file in a temporary folder, returns its path through the open-file hook and checks
    // the block inserted at 1000 ms on row 1. "gone.wav" matches none of the branches below and
    // therefore doesn't exist.
    void insertAudioFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(int, length);
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        if (file == QLatin1String("tone3s.wav")) {
            // sox takes its effect after the output path, so the helper returns "440" here; what
            // matters is that it isn't empty.
            if (timeLineLiveMake("sox", {"-n", "-r", "44100", "-c", "2", path, "synth", "3", "sine", "440"}).isEmpty())
                QSKIP("sox is missing");
        } else if (file == QLatin1String("tone.flac") || file == QLatin1String("tone.ogg")) {
            // "tone.ogg" is really created as well, so its refusal can't be put down to a missing
            // file.
            if (timeLineLiveMake("ffmpeg", {"-v", "quiet", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2.5",
                                            path})
                    .isEmpty())
                QSKIP("ffmpeg is missing");
        } else if (file == QLatin1String("empty.wav")) {
            // Opening for writing is enough to create a file of zero bytes.
            QFile empty(path);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QString filter;
        QtTimeLineLive::setOpenFileHook([&](QWidget *, const QString &given) {
            filter = given;
            return path;
        });
        RowsRig rig(3, 400, true, true);
        rig.manager.setSnapToGrid(false);
        timeLineLiveMenu(rig, rig.at(1000, 1), {"Edit", "Insert", "Insert audio file..."});
        QtTimeLineLive::setOpenFileHook(nullptr);
        // Both spellings are needed where file dialogs tell upper from lower case, or files ending
        // in ".WAV" would be hidden.
        QVERIFY(filter.contains(QLatin1String("*.wav")));
        QVERIFY(filter.contains(QLatin1String("*.WAV")));
        const QList<CTimeLineBlock *> &blocks = rig.lane(1)->blocks();
        QCOMPARE(blocks.size(), length > 0 ? 1 : 0);
        QCOMPARE(undoStack()->count(), length > 0 ? 1 : 0);
        if (length > 0) {
            QCOMPARE(blocks.first()->name(), name);
            QCOMPARE(blocks.first()->start().msecs(), 1000);
            // Allows 40 ms either way, so the 3 s wave passes from 2960 to 3040 ms.
            QVERIFY2(std::abs(blocks.first()->duration().msecs() - length) <= 40,
                     qPrintable(QString::number(blocks.first()->duration().msecs())));
        }
    }

    // Copied blocks in the order given are pasted at a row and a time; an
    // "L" row is locked.
    void paste_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QList<int>>("copied");
        QTest::addColumn<QList<int>>("locked");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("ms");
        QTest::addColumn<QStringList>("model");
        const QStringList two{"0:1000-2000", "1:3000-4000"};
        // The earliest copy, at 1000, goes to 5000, a shift of 4000 that takes the other from 3000
        // to 7000. Rows shift alike: 0 to the clicked row 2, and 1 to 3.
        QTest::newRow("offsets kept") << two << QList<int>{0, 1} << QList<int>() << 2 << 5000
                                      << (two + QStringList{"2:5000-6000", "3:7000-8000"});
        // Anchoring at the first copied block would put 3000 at 5000 and the other at 3000; the
        // result has to match the row above instead.
        QTest::newRow("anchored at the earliest, not the first copied")
            << two << QList<int>{1, 0} << QList<int>() << 2 << 5000
            << (two + QStringList{"2:5000-6000", "3:7000-8000"});
        // The second block would need row 4, but row 3 is the last, so both end up there.
        QTest::newRow("rows past the last fold onto it")
            << two << QList<int>{0, 1} << QList<int>() << 3 << 5000
            << (two + QStringList{"3:5000-6000", "3:7000-8000"});
        // The second block aims at row 2, which is locked, and goes on to row 3.
        QTest::newRow("a locked row passes the block on")
            << two << QList<int>{0, 1} << QList<int>{2} << 1 << 5000
            << QStringList{"0:1000-2000", "1:3000-4000", "1:5000-6000", "3:7000-8000"};
        // 7000-8000 would fit beside the media block at 8000-9000, so it is the kind and not the
        // room that sends the scene block on to row 3.
        QTest::newRow("a row of the other kind passes the block on")
            << QStringList{"0:1000-2000", "1:3000-4000", "m2:8000-9000"} << QList<int>{0, 1} << QList<int>() << 1
            << 5000 << QStringList{"0:1000-2000", "1:3000-4000", "1:5000-6000", "2:8000-9000", "3:7000-8000"};
    }
    void paste()
    {
        QFETCH(QStringList, setup);
        QFETCH(QList<int>, copied);
        QFETCH(QList<int>, locked);
        QFETCH(int, row);
        QFETCH(int, ms);
        QFETCH(QStringList, model);
        RowsRig rig(4, 500, true, true);
        rig.manager.setSnapToGrid(false);
        const QList<CTimeLineBlock *> blocks = timeLineLiveSetup(rig, setup);
        const QStringList before = timeLineLiveModel(rig.rack);
        QList<CTimeLineBlock *> copies;
        for (int i : copied)
            copies << blocks.at(i);
        rig.manager.setClipboard(copies);
        // Locked after the setup and the copying, so the lock bears on the paste alone.
        for (int i : locked)
            rig.lane(i)->setLocked(true);
        rig.view->updateControl(true);
        timeLineLiveMenu(rig, rig.at(ms, row), {"Edit", "Paste"});
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), model);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(timeLineLiveModel(rig.rack), before);
    }

    // Copies from rows 1 and 2 at 3 and 4 s, pasted at 1 s: the earliest
    // lands at 1 s and nothing before 0, also once the super scene they
    // were copied from is gone.
    void pasteAfterTheSourceIsGone()
    {
        RowsRig rig(4, 500, true, true);
        rig.manager.setSnapToGrid(false);
        {
            // Lives on the stack of this inner scope, so it is destroyed with its rack at the
            // closing brace while the clipboard is still in use.
            CSceneLive source;
            auto *rack = new ViewRigRack(&source);
            source.insertRack(rack, -1);
            QList<CTimeLineBlock *> copied;
            for (int i = 0; i < 3; ++i)
                rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
            for (int i : {1, 2}) {
                auto *block = new CSuperSceneTLBlockScene(nullptr, nullptr);
                // Gives 3000 for row 1 and 4000 for row 2.
                block->setStart(VEXTime::fromMSecs(2000 + 1000 * i));
                block->setDuration(VEXTime::fromMSecs(500));
                rack->timelineAt(i)->addBlock(block);
                copied << block;
            }
            // The clipboard has to keep what it needs itself, since the pastes below happen after
            // these blocks' scene has gone.
            rig.manager.setClipboard(copied);
        }
        // The earliest moves from 3000 to 1000 and the other by the same 2000 to 2000. Rows count
        // from the topmost copied one, so row 1 lands on 0 and row 2 on 1.
        timeLineLiveMenu(rig, rig.at(1000, 0), {"Edit", "Paste"});
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), (QStringList{"0:1000-1500", "1:2000-2500"}));
        // A second paste from the same clipboard: at time 0 the earliest starts at exactly 0 and
        // the other keeps its distance of 1000.
        timeLineLiveMenu(rig, rig.at(0, 2), {"Edit", "Paste"});
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack),
                 (QStringList{"0:1000-1500", "1:2000-2500", "2:0-500", "3:1000-1500"}));
    }

    // The Paste key goes where the last press was, as the menu entry would.
    void pasteKey_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("model");
        QTest::newRow("open row") << false << QStringList{"0:1000-2000", "1:5000-6000"};
        // A locked row under the press refuses the paste altogether; the block isn't passed on to
        // the open row 2.
        QTest::newRow("locked row") << true << QStringList{"0:1000-2000"};
    }
    void pasteKey()
    {
        QFETCH(bool, locked);
        QFETCH(QStringList, model);
        RowsRig rig(3, 400, true, true);
        rig.manager.setSnapToGrid(false);
        const QList<CTimeLineBlock *> blocks = timeLineLiveSetup(rig, {"0:1000-2000"});
        rig.manager.setClipboard(blocks);
        rig.lane(1)->setLocked(locked);
        rig.view->updateControl(true);
        // This press sets the row and time that the key then uses.
        rig.click(rig.at(5000, 1));
        QTest::keySequence(rig.view.get(), QKeySequence::Paste);
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), model);
        QCOMPARE(undoStack()->count(), locked ? 0 : 1);
    }

    // Row 0 holds a block; the Delete key after a press in the header.
    void deleteTimeLines_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("left");
        // The bottom row must be an empty one. With everything selected rows 0 to 2 go and row 3
        // stays.
        QTest::newRow("the whole selection keeps the empty last row") << QList<int>{0, 1, 2, 3} << 1;
        // Row 2 is empty and can take over as the last, so row 3 may go.
        QTest::newRow("the last goes while an empty row remains above") << QList<int>{3} << 3;
        // The row's block goes with it, and undo has to bring the row back.
        QTest::newRow("a row with blocks") << QList<int>{0} << 3;
    }
    void deleteTimeLines()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, left);
        RowsRig rig(4, 500, true, true);
        timeLineLiveSetup(rig, {"0:1000-2000"});
        rig.click(rig.header(1));
        // The header press is needed to direct the Delete key at rows; what it selected is cleared
        // so that the listed rows alone count.
        rig.manager.clearTimeLineSelection();
        for (int i : selected)
            rig.manager.setTimeLineSelected(rig.lane(i), true);
        QTest::keyClick(rig.view.get(), Qt::Key_Delete);
        QCOMPARE(rig.rack->timelineCount(), left);
        const CTimeLine *last = rig.rack->timelineAt(left - 1);
        // Holds in each case, whichever rows went: the last remaining row has no blocks.
        QCOMPARE(last->blockCount(), 0);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(rig.rack->timelineCount(), 4);
    }

    // The copies of rows 1 and 3 go in below row 3 as rows 4 and 5, ahead of the empty row that
    // was 4. The selection moves from the originals to the copies.
    void duplicateTimeLines()
    {
        RowsRig rig(5, 600, true, true);
        timeLineLiveSetup(rig, {"1:1000-2000", "3:3000-4000", "3:5000-6000"});
        rig.manager.setTimeLineSelected(rig.lane(1), true);
        rig.manager.setTimeLineSelected(rig.lane(3), true);
        QList<QStringList> seen;
        timeLineLiveMenu(rig, rig.header(3), {"Duplicate"}, &seen);
        // value(0) gives an empty list if no menu came up, so the comparison fails instead of the
        // access crashing.
        QCOMPARE(seen.value(0), (QStringList{"Unfold", "Unfold all", "Insert a new timeline", "Delete", "Duplicate"}));
        QCOMPARE(timeLineLiveModel(rig.rack), (QStringList{"1:1000-2000", "3:3000-4000", "3:5000-6000",
                                                           "4:1000-2000", "5:3000-4000", "5:5000-6000"}));
        QCOMPARE(rig.selectedRows(), (QList<int>{4, 5}));
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(rig.rack->timelineCount(), 5);
    }

    // The new row takes the place of the clicked one, which moves down: the block of row 1 is then
    // on row 2.
    void insertTimeLineFromTheHeader()
    {
        RowsRig rig(3, 400, true, true);
        timeLineLiveSetup(rig, {"1:1000-2000"});
        timeLineLiveMenu(rig, rig.header(1), {"Insert a new timeline"});
        QCOMPARE(timeLineLiveModel(rig.rack), QStringList{"2:1000-2000"});
        QCOMPARE(undoStack()->count(), 1);
    }

    void muteAndLockAreUndoSteps_data()
    {
        QTest::addColumn<int>("part");
        QTest::newRow("mute") << int(QtTimeLine::MutePart);
        QTest::newRow("lock") << int(QtTimeLine::LockPart);
    }
    void muteAndLockAreUndoSteps()
    {
        QFETCH(int, part);
        RowsRig rig(3, 400, true, true);
        // Clicks the middle of the button as the row itself lays it out, so the test doesn't
        // depend on fixed pixel positions.
        const QPoint button = rig.row(1)->partRect(part).center().toPoint();
        rig.click(button);
        CTimeLine *line = rig.lane(1);
        const bool on = part == QtTimeLine::MutePart ? line->isMuted() : line->isLocked();
        QVERIFY(on);
        // The click may set just one of the two flags.
        QCOMPARE(line->isMuted() && line->isLocked(), false);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QVERIFY(!line->isMuted() && !line->isLocked());
    }

    // A locked row's area menu offers no insertion, no paste and no offset.
    void areaMenuOnALockedRow()
    {
        RowsRig rig(3, 400, true, true);
        const QList<CTimeLineBlock *> blocks = timeLineLiveSetup(rig, {"0:1000-2000"});
        // With something to paste and a beats view, a disabled Paste or Offset can be put down to
        // the lock and not to an empty clipboard or the time view.
        rig.manager.setClipboard(blocks);
        rig.manager.setScaleMode(1);
        rig.lane(1)->setLocked(true);
        rig.view->updateControl(true);
        QList<QStringList> seen;
        // No entry is called "Nothing", so the walk records the sub-menu and then closes the menus
        // without triggering anything. Index 0 holds the outer menu, index 1 the sub-menu.
        timeLineLiveMenu(rig, rig.at(5000, 1), {"Edit", "Nothing"}, &seen);
        QCOMPARE(seen.value(1), (QStringList{"Insert (off)", "Paste (off)"}));
        seen.clear();
        timeLineLiveMenu(rig, rig.at(5000, 1), {"Grid", "Nothing"}, &seen);
        // Snapping concerns the whole view and not the locked row, so it stays enabled.
        QCOMPARE(seen.value(1), (QStringList{"Offset (off)", "Snap to grid"}));
    }

    void listMenuOffersTheOffsetInBeats_data()
    {
        QTest::addColumn<int>("scaleMode");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("time view") << 0 << QStringList{"Grid", "Zoom"};
        QTest::newRow("beats view") << 1 << QStringList{"Grid", "Zoom", "Offset"};
    }
    void listMenuOffersTheOffsetInBeats()
    {
        QFETCH(int, scaleMode);
        QFETCH(QStringList, entries);
        RowsRig rig(1, 400, true, true);
        rig.rack->setDisplayMode(scaleMode);
        rig.manager.setScaleMode(scaleMode);
        rig.manager.setSnapToGrid(false);
        QList<QStringList> seen;
        // A single row doesn't reach down to y 380, so this opens the list's own menu and not a
        // row's.
        const QPoint below(400, 380);
        timeLineLiveMenu(rig, below, {scaleMode == 1 ? "Offset" : "Nothing", "Set offset"}, &seen);
        QCOMPARE(seen.value(0), entries);
        if (scaleMode == 1) {
            // x 400 is 315 px into the axis, which at 10 ms per pixel is 3150. With snapping off
            // it isn't rounded, and rack and manager must agree on it.
            QCOMPARE(rig.rack->gridOffset(), 3150);
            QCOMPARE(rig.manager.gridOffset(), 3150);
        }
    }

    // Binding reads the rack's axis each time.
    void bindingTakesTheRackAxis_data()
    {
        QTest::addColumn<int>("displayMode");
        QTest::addColumn<double>("beat");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("frames");
        // One beat at 90 BPM is 60000 / 90 = 666.67 ms.
        QTest::newRow("beats at 90 BPM") << 1 << 666.67 << 250 << false;
        // The beat length still follows the rack's BPM, but the rack's offset of 250 isn't applied
        // and snapping goes to frames.
        QTest::newRow("time view") << 0 << 666.67 << 0 << true;
    }
    void bindingTakesTheRackAxis()
    {
        QFETCH(int, displayMode);
        QFETCH(double, beat);
        QFETCH(int, offset);
        QFETCH(bool, frames);
        RowsRig rig(1, 400, true, true);
        rig.rack->setDisplayMode(displayMode);
        rig.rack->setGridBpm(90.0);
        rig.rack->setGridOffset(250);
        // The scene is bound again after its rack was changed, so the manager must read the values
        // anew even for the same scene.
        QVERIFY(rig.manager.setScene(rig.scene.get()));
        QCOMPARE(rig.manager.scaleMode(), displayMode);
        // Compared in hundredths of a ms, 66667, because the interval isn't a whole number.
        QCOMPARE(qRound(rig.manager.beatScales().at(2).interval * 100.0), qRound(beat * 100.0));
        QCOMPARE(rig.manager.gridOffset(), offset);
        QCOMPARE(rig.manager.snapToFrames(), frames);
    }

    // Switches between two scenes to check that a range set in the view is stored in the bound
    // rack and comes back on the next binding.
    void bindingRestoresTheRange()
    {
        RowsRig rig(1, 400, true, true);
        CSceneLive other;
        auto *otherRack = new ViewRigRack(&other);
        otherRack->setDuration(VEXTime::fromMSecs(8000));
        other.insertRack(otherRack, -1);
        // -1 marks a rack for which no range has been stored.
        QCOMPARE(otherRack->viewStart(), -1);
        rig.manager.setView(2000, 6000);
        QCOMPARE(rig.rack->viewStart(), 2000);
        QCOMPARE(rig.rack->viewEnd(), 6000);
        rig.manager.setScene(&other);
        QCOMPARE(rig.manager.viewStart().msecs(), 0);
        // Binding shows a range starting at 0 but must not store it; the rack keeps its -1 until a
        // range is set.
        QCOMPARE(otherRack->viewStart(), -1);
        rig.manager.setView(1000, 3000);
        rig.manager.setScene(rig.scene.get());
        QCOMPARE(rig.manager.viewStart().msecs(), 2000);
        QCOMPARE(rig.manager.viewEnd().msecs(), 6000);
        // Binding the scene that is already bound must bring back the latest range, not the
        // earlier 2000-6000.
        rig.manager.setView(3000, 5000);
        rig.manager.setScene(rig.scene.get());
        QCOMPARE(rig.manager.viewStart().msecs(), 3000);
        QCOMPARE(rig.manager.viewEnd().msecs(), 5000);
        rig.manager.setScene(&other);
        QCOMPARE(rig.manager.viewStart().msecs(), 1000);
        // `other` is destroyed before the rig, so the manager has to let go of it first.
        rig.manager.setScene(nullptr);
    }

    // Rows that only scroll keep their blocks' pictures.
    void scrollKeepsTheBlockPictures()
    {
        RowsRig rig(6, 300, true, true);
        for (int i = 0; i < 6; ++i) {
            rig.addScene(i, 1000, 4000);
            rig.lane(i)->setFolded(false);
        }
        rig.view->updateControl(true);
        // Painting once gives the blocks their pictures; before that they could not count as up to
        // date.
        rig.view->grab();
        const QtTimeLineBlock *view = rig.row(0)->blocks().value(0);
        QVERIFY(view);
        QVERIFY(!view->isDirty());
        // Scrolls by one step, which moves the rows without changing a block, so the picture made
        // above must still be valid.
        rig.list()->setScrollOffset(QtTimeLineList::scrollStep());
        rig.view->updateControl(false);
        QVERIFY(!view->isDirty());
    }

    void cloneBelongsToNoTimeLine()
    {
        RowsRig rig(1, 400, true, true);
        auto *block = new CSuperSceneTLBlockScene(nullptr, nullptr);
        block->setStart(VEXTime::fromMSecs(1200));
        block->setDuration(VEXTime::fromMSecs(800));
        rig.lane(0)->addBlock(block);
        // The caller owns the clone, hence the unique_ptr.
        std::unique_ptr<CTimeLineBlock> copy(rig.manager.cloneBlock(block));
        QVERIFY(dynamic_cast<CSuperSceneTLBlockScene *>(copy.get()));
        // The original sits on row 0, but its copy must not point there. Type, start and length
        // carry over.
        QCOMPARE(copy->timeLine(), nullptr);
        QCOMPARE(copy->start().msecs(), 1200);
        QCOMPARE(copy->duration().msecs(), 800);
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class declared in a source file
// needs its generated code compiled along with it.
ZEN_TEST_MAIN(TestTimeLineLive)
#include "tst_TimeLineLive.moc"

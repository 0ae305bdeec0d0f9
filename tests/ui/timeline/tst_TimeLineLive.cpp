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
#include <QUndoStack>
#include <QtTest>

#include <cmath>

// Blocks are named "row:start-end" in ms; an "m" before the row makes a
// media block, "L" after it locks the row (setups only).
namespace {
QStringList timeLineLiveModel(const CRackForSceneWithTimeline *rack)
{
    QStringList names;
    for (const CTimeLine *line : rack->timeLines())
        for (const CTimeLineBlock *block : line->blocks())
            names << QStringLiteral("%1:%2-%3").arg(line->index()).arg(block->start().msecs()).arg(block->end().msecs());
    return names;
}

QList<CTimeLineBlock *> timeLineLiveSetup(RowsRig &rig, const QStringList &setup)
{
    QList<CTimeLineBlock *> blocks;
    for (QString entry : setup) {
        const bool media = entry.startsWith(QLatin1Char('m'));
        if (media)
            entry.remove(0, 1);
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
    QTimer::singleShot(0, [answer]() {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            answer(menu);
    });
}

void timeLineLiveContextMenu(RowsRig &rig, const QPoint &pos)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, rig.view->mapToGlobal(pos));
    QApplication::sendEvent(rig.view.get(), &event);
}

QStringList timeLineLiveTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return texts;
}

QString timeLineLiveMake(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return arguments.last();
}

const QString kTimeLineLiveBeatKey = QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision");
} // namespace

class TestTimeLineLive : public QObject
{
    Q_OBJECT

private:
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new ViewRigStyle;
        AudioFileObject::setClock([]() { return qint64(0); });
        QGlobalIni().setValue(kTimeLineLiveBeatKey, false);
    }
    void cleanupTestCase()
    {
        QGlobalIni().remove(kTimeLineLiveBeatKey);
        AudioFileObject::setClock(nullptr);
        QtTimeLineLive::setOpenFileHook(nullptr);
        QtTimeLineLive::setPickerHook(nullptr);
        delete m_style;
    }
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
        QTest::newRow("over the middle splits") << QStringList{"0:0-1000", "1:0-8000"} << 0 << 1 << 3000 << 4000
                                                << true << QStringList{"1:0-3000", "1:3000-4000", "1:4000-8000"} << 0;
        QTest::newRow("covering removes") << QStringList{"0:0-3000", "1:1000-2000"} << 0 << 1 << 500 << 3500 << true
                                          << QStringList{"1:500-3500"} << 0;
        QTest::newRow("over the start cuts") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 1500 << 3000
                                             << true << QStringList{"1:1500-3000", "1:3000-6000"} << 0;
        QTest::newRow("over the end cuts") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 5000 << 7000
                                           << true << QStringList{"1:2000-5000", "1:5000-7000"} << 0;
        QTest::newRow("touching leaves whole") << QStringList{"0:0-1000", "1:2000-6000"} << 0 << 1 << 6000 << 7000
                                               << true << QStringList{"1:2000-6000", "1:6000-7000"} << 0;
        QTest::newRow("other kind, No") << QStringList{"0:0-1000", "m1:0-4000"} << 0 << 1 << 5000 << 6000 << false
                                        << QStringList{"0:0-1000", "1:0-4000"} << 1;
        QTest::newRow("other kind, Yes clears the row")
            << QStringList{"0:0-1000", "m1:0-4000", "m1:6000-7000"} << 0 << 1 << 5000 << 6000 << true
            << QStringList{"1:5000-6000"} << 1;
        QTest::newRow("new block, other kind, No") << QStringList{"m1:0-4000"} << -1 << 1 << 5000 << 6000 << false
                                                   << QStringList{"1:0-4000"} << 1;
        QTest::newRow("new block, other kind, Yes") << QStringList{"m1:0-4000"} << -1 << 1 << 5000 << 6000 << true
                                                    << QStringList{"1:5000-6000"} << 1;
    }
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
        CTimeLineBlock *block = moved >= 0 ? blocks.at(moved) : new CSuperSceneTLBlockScene(nullptr, nullptr);
        STimeLineBlockSettings s = timeLineLiveMoved(block, rig.lane(row), start, end);
        rig.list()->applyBlockEdits({block}, {&s});
        rig.view->updateControl(false);
        QCOMPARE(timeLineLiveModel(rig.rack), model);
        QCOMPARE(rig.manager.questions.size(), questions);
        const bool committed = model != before;
        QCOMPARE(undoStack()->count(), committed ? 1 : 0);
        if (committed) {
            QCOMPARE(undoStack()->text(0), QStringLiteral("Move block(s)"));
            undoStack()->undo();
            QCOMPARE(timeLineLiveModel(rig.rack), before);
        }
    }

    // The same split, by the hand: a block dragged from row 0 over the
    // middle of a longer block of row 1.
    void dragSplitsTheBlockBelow()
    {
        RowsRig rig(3, 400, true, true);
        rig.manager.setSnapToGrid(false);
        timeLineLiveSetup(rig, {"0:1000-2000", "1:0-8000"});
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
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<float>("loops");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("loop mode repeats the content") << 1 << false << 3.0f << false;
        QTest::newRow("stretch mode keeps the count") << 1 << true << 2.0f << true;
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
            block->setDuration(VEXTime::fromMSecs(2000));
            rig.lane(0)->addBlock(block);
        }
        block->setLoopCount(2.0f);
        rig.view->updateControl(true);
        STimeLineBlockSettings s = timeLineLiveMoved(block, rig.lane(0), 0, 3000);
        s.loopCount = 2.0f;
        rig.list()->applyBlockEdits({block}, {&s});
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
        QTest::addColumn<QList<int>>("points");
        // The window starts 1.5 s later and folds onto the content at 500.
        QTest::newRow("left edge moved") << 2500 << 4000 << 1500 << false << QList<int>{500, 800, 1600};
        // Twice as long at half the speed.
        QTest::newRow("speed halved") << 1000 << 7000 << 0 << true << QList<int>{2000, 3600, 5200};
    }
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
        s.position = VEXTime::fromMSecs(position);
        rig.list()->applyBlockEdits({block}, {&s});
        QList<int> times;
        for (int i = 0; i < line->keyPointCount(); ++i)
            times << qRound(line->keyPoint(i)->position());
        QCOMPARE(times, points);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        times.clear();
        for (int i = 0; i < line->keyPointCount(); ++i)
            times << qRound(line->keyPoint(i)->position());
        QCOMPARE(times, (QList<int>{1000, 1800, 2600}));
        rig.lane(0)->removeBlock(block);
        delete block;
    }
};

ZEN_TEST_MAIN(TestTimeLineLive)
#include "tst_TimeLineLive.moc"

/*
 * Drives timeline rows through a rig that holds model lanes, a view and a manager, and checks what
 * the rows show and how they answer the mouse. Tests usually change the model first and then call
 * updateControl(), which brings a row's block views in line with its lane. Mouse input goes in at
 * points computed from the row's current rectangles, because folding moves them. Results are read
 * back from the model, the manager or counters kept by the rig. Lanes start folded, with a row
 * height of 42 px, and several expectations build on that.
 */
#include "ZenTestMain.h"

#include "TimeLineRowsRig.h"

#include <QContextMenuEvent>
#include <QPainter>
#include <QtTest>

class TestTimeLineRow : public QObject
{
    Q_OBJECT

private:
    // Has to exist before the first rig is built and outlive the last one, hence the creation and
    // deletion around the whole run.
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new ViewRigStyle; }
    void cleanupTestCase() { delete m_style; }

    void viewFollowsTheModelBlock()
    {
        RowsRig rig(1);
        CTimeLineBlock *first = rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        QtTimeLine *row = rig.row(0);
        QCOMPARE(row->blocks().size(), 1);
        QtTimeLineBlock *view = row->blocks().first();
        QCOMPARE(view->modelBlock(), first);
        QCOMPARE(view->blockType(), int(CSuperSceneTLBlock::KindScene));

        // Another block of the same kind in the same place: the view stays.
        rig.lane(0)->removeBlock(first);
        // The lane no longer holds the block after removeBlock(), so the test frees it; deleting
        // it while still in the lane would leave a dangling pointer there.
        delete first;
        CTimeLineBlock *second = rig.addScene(0, 3000, 4000);
        rig.view->updateControl(false);
        QCOMPARE(row->blocks().first(), view);
        QCOMPARE(view->modelBlock(), second);
        // The new block may get the address of the freed one, so the pointer check alone could
        // pass by chance; the start time shows that the view reads the new block.
        QCOMPARE(view->start().msecs(), 3000);

        // A block of another kind: a new view of that kind.
        const int made = rig.manager.blocksMade;
        rig.lane(0)->removeBlock(second);
        delete second;
        CTimeLineBlock *media = rig.addMedia(0, 3000, 4000);
        rig.view->updateControl(false);
        // Compared with the count taken just before, since the first view was already counted.
        // Exactly one more means the scene view was replaced, not reused.
        QCOMPARE(rig.manager.blocksMade, made + 1);
        QCOMPARE(row->blocks().size(), 1);
        QCOMPARE(row->blocks().first()->modelBlock(), media);
        QCOMPARE(row->blocks().first()->blockType(), int(CSuperSceneTLBlock::KindMedia));

        // Surplus views go.
        rig.lane(0)->removeBlock(media);
        delete media;
        rig.view->updateControl(false);
        QVERIFY(row->blocks().isEmpty());
    }

    void rowWithoutTimeLine()
    {
        RowsRig rig(1);
        rig.addScene(0, 1000, 2000);
        rig.addScene(0, 3000, 4000);
        QtTimeLine row(&rig.manager, nullptr, rig.list());
        QCOMPARE(row.height(), 0.0);
        QVERIFY(row.blocks().isEmpty());
        // Assigning a lane builds the block views at once, with no updateControl() needed.
        row.setTimeLine(rig.lane(0));
        QCOMPARE(row.blocks().size(), 2);
        QCOMPARE(row.laneCount(), 2);
        QCOMPARE(row.nameText(), QStringLiteral("1"));
        row.setTimeLine(nullptr);
        QVERIFY(row.blocks().isEmpty());
        QCOMPARE(row.height(), 0.0);
        QCOMPARE(row.laneCount(), 0);
        QPixmap sheet(200, 100);
        QPainter painter(&sheet);
        // Passes by getting through: a row without a timeline must tolerate being drawn.
        row.draw(&painter);
    }

    void foldingChangesHeightNotTheUndoStack()
    {
        RowsRig rig(2);
        rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        QtTimeLine *row = rig.row(0);
        QVERIFY(rig.lane(0)->isFolded());
        QCOMPARE(row->height(), 42.0);
        // Taken before the fold changes, to show that the row below moves down by exactly the 84
        // px that two lanes of 42 px add.
        const double secondTop = rig.row(1)->rect().top();
        rig.click(row->partRect(QtTimeLine::FoldPart).center().toPoint());
        QVERIFY(!rig.lane(0)->isFolded());
        QCOMPARE(row->height(), 42.0 + 2 * 42.0);
        QCOMPARE(rig.row(1)->rect().top(), secondTop + 2 * 42.0);
        // An empty timeline has no arrow: the same place is a plain header.
        QCOMPARE(rig.row(1)->laneCount(), 0);
        // The point is computed afresh, as row 1 has moved. The click must select the row and
        // leave its lane folded.
        rig.click(rig.row(1)->partRect(QtTimeLine::FoldPart).center().toPoint());
        QVERIFY(rig.lane(1)->isFolded());
        QCOMPARE(rig.selectedRows(), QList<int>{1});
    }

    // Press on a header part, release inside it or 30 px below.
    void headerButtonsActOnReleaseInside_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<int>("mutes");
        QTest::addColumn<int>("locks");
        // The folded column is the state after the release. Rows begin folded, so only the release
        // inside the arrow expects false.
        QTest::newRow("fold inside") << int(QtTimeLine::FoldPart) << true << false << 0 << 0;
        QTest::newRow("fold outside") << int(QtTimeLine::FoldPart) << false << true << 0 << 0;
        QTest::newRow("mute inside") << int(QtTimeLine::MutePart) << true << true << 1 << 0;
        QTest::newRow("mute outside") << int(QtTimeLine::MutePart) << false << true << 0 << 0;
        QTest::newRow("lock inside") << int(QtTimeLine::LockPart) << true << true << 0 << 1;
        QTest::newRow("lock outside") << int(QtTimeLine::LockPart) << false << true << 0 << 0;
    }
    void headerButtonsActOnReleaseInside()
    {
        QFETCH(int, part);
        QFETCH(bool, inside);
        QFETCH(bool, folded);
        QFETCH(int, mutes);
        QFETCH(int, locks);
        RowsRig rig(1);
        rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        // The rig's rows are RowsRigRow objects, which count the mute and lock requests they
        // receive.
        auto *row = static_cast<RowsRigRow *>(rig.row(0));
        const QPoint pos = row->partRect(part).center().toPoint();
        rig.press(pos);
        QCOMPARE(row->pressedPart(), part);
        rig.release(inside ? pos : pos + QPoint(0, 30));
        QCOMPARE(rig.lane(0)->isFolded(), folded);
        QCOMPARE(row->mutes, mutes);
        QCOMPARE(row->locks, locks);
        // The pressed part is reset wherever the release lands, so an abandoned press cannot act
        // on a later one.
        QCOMPARE(row->pressedPart(), 0);
    }

    void buttonsNeedAnEditableManager()
    {
        RowsRig rig(1);
        rig.manager.setEditable(false);
        auto *row = static_cast<RowsRigRow *>(rig.row(0));
        // The same press and release inside the part raises a counter when the manager is
        // editable, as the table test above shows; here both must stay at zero.
        rig.click(row->partRect(QtTimeLine::MutePart).center().toPoint());
        rig.click(row->partRect(QtTimeLine::LockPart).center().toPoint());
        QCOMPARE(row->mutes + row->locks, 0);
    }

    void doubleClicks()
    {
        RowsRig rig(1);
        rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        QtTimeLine *row = rig.row(0);
        // On the header's first line: folds.
        const QPoint header = rig.header(0) - QPoint(0, 20);
        rig.press(header);
        rig.release(header);
        // Qt delivers a double click as press, release, double click, release, and the test sends
        // the same four events in that order.
        rig.send(QEvent::MouseButtonDblClick, header, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        rig.release(header);
        QVERIFY(!rig.lane(0)->isFolded());
        // On the arrow: the press-release toggles, the double click does not,
        // the second release toggles: twice in all.
        const QPoint arrow = row->partRect(QtTimeLine::FoldPart).center().toPoint();
        // The row is unfolded at this point, so the first release folds it and the second unfolds
        // it again, ending where it began.
        rig.press(arrow);
        rig.release(arrow);
        QVERIFY(rig.lane(0)->isFolded());
        rig.send(QEvent::MouseButtonDblClick, arrow, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(rig.lane(0)->isFolded());
        rig.release(arrow);
        QVERIFY(!rig.lane(0)->isFolded());
    }

    void lockedRowKeepsItsBlocks()
    {
        RowsRig rig(1);
        CTimeLineBlock *block = rig.addScene(0, 1000, 2000);
        rig.lane(0)->setLocked(true);
        rig.view->updateControl(true);
        // 1500 lies inside the block, so only the lock keeps it from being selected or hovered.
        rig.press(rig.at(1500, 0));
        QVERIFY(rig.manager.selectedBlocks().isEmpty());
        QVERIFY(!rig.row(0)->hoveredBlock());
        rig.drag(rig.at(2500, 0));
        QCOMPARE(rig.manager.cursorShape(), 11);
        rig.release(rig.at(2500, 0));
        // Neither the model nor the commit list may show a trace of the attempted drag from 1500
        // to 2500.
        QCOMPARE(block->start().msecs(), 1000);
        QVERIFY(rig.rigList()->commits.isEmpty());
        rig.send(QEvent::MouseMove, rig.at(1500, 0), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCOMPARE(rig.manager.cursorShape(), 11);
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("text");
        QTest::newRow("fold") << int(QtTimeLine::FoldPart) << "Fold/Unfold";
        QTest::newRow("mute") << int(QtTimeLine::MutePart) << "Mute/Unmute";
        QTest::newRow("lock") << int(QtTimeLine::LockPart) << "Lock/Unlock";
        QTest::newRow("number") << int(QtTimeLine::NumberPart) << "";
    }
    void toolTips()
    {
        QFETCH(int, part);
        QFETCH(QString, text);
        RowsRig rig(1);
        rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        // A text that no table row expects, so a toolTipAt() that returns true without writing its
        // result fails the comparison.
        QString shown = QStringLiteral("unset");
        QVERIFY(rig.row(0)->toolTipAt(rig.row(0)->partRect(part).center().toPoint(), shown));
        QCOMPARE(shown, text);
        QVERIFY(!rig.row(0)->toolTipAt(QPoint(40, int(rig.row(0)->rect().bottom() + 5)), shown));
    }

    void ghostsAreDrawnAndCleared()
    {
        RowsRig rig(1);
        CTimeLineBlock *block = rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        QtTimeLine *row = rig.row(0);
        // Draws onto a sheet as large as the view, so row coordinates can be used as pixel
        // positions. The black fill gives unpainted pixels a known value, which the before and
        // after comparisons rely on, and the painter is ended before the sheet is read.
        auto render = [&]() {
            QPixmap sheet(rig.view->size());
            sheet.fill(Qt::black);
            QPainter painter(&sheet);
            row->draw(&painter);
            painter.end();
            return sheet.toImage();
        };
        const QImage before = render();
        // The ghost starts at 4000 and is 3000 long, so it covers 4000 to 7000: 5500 is its middle
        // and 8000 lies beside it. Its content length comes from the block, 2000 - 1000 = 1000.
        // The colour passed is invalid, yet the ghost must still show up green.
        row->addGhostBlock(VEXTime::fromMSecs(4000), VEXTime::fromMSecs(3000), VEXTime(), block, QColor());
        QCOMPARE(row->ghostBlocks().first().contentLength.msecs(), 1000);
        QVERIFY(row->isDirty());
        const QImage after = render();
        // Green where the ghost is, untouched where it is not.
        const QPoint inGhost(rig.x(5500), int(row->rect().center().y()));
        QVERIFY(qGreen(after.pixel(inGhost)) > qGreen(before.pixel(inGhost)));
        const QPoint beside(rig.x(8000), int(row->rect().center().y()));
        QCOMPARE(after.pixel(beside), before.pixel(beside));
        // A zoom moves the ghost although nothing in the row changed.
        rig.manager.setView(0, 20000);
        const QImage zoomed = render();
        // The visible span has doubled, so the ghost's middle at 5500 now appears where 2750 was
        // before. That spot was empty in the first image, as the block ends at 2000.
        const QPoint halfway(rig.x(2750), int(row->rect().center().y()));
        QVERIFY(qGreen(zoomed.pixel(halfway)) > qGreen(before.pixel(halfway)));
        QCOMPARE(zoomed.pixel(beside), before.pixel(beside));
        row->clearGhostBlocks();
        QVERIFY(row->ghostBlocks().isEmpty());
    }
};

ZEN_TEST_MAIN(TestTimeLineRow)
#include "tst_TimeLineRow.moc"

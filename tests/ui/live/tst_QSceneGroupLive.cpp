/*
 * Checks the bank pages by building banks in the project, refreshing the page and then clicking,
 * dragging or dropping on its buttons. refresh() has to come after the banks are filled and before
 * a page or button is looked up, since the buttons are matched to the scenes there. dropAt() and
 * dragOver() deliver drags as payload bytes at a point of the page and return whether they were
 * accepted. Results are read from the banks, the selector and the undo stack, where an accepted
 * drop appears as one command.
 */
#include "LiveRig.h"

#include "LiveDrag.h"
#include "QButtonGroupLive.h"
#include "QButtonScene.h"
#include "QLiveSceneWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexLineEdit.h"
#include "QSceneGroupLive.h"
#include "QVexStyle.h"

#include <QCursor>
#include <QUndoStack>

// The bank pages of the CONTROL page under a real window: their columns,
// the selection rules of the buttons' strips and scene drops, checked on
// the banks, the selector and the undo stack.
class tst_QSceneGroupLive : public LiveTestCase
{
    Q_OBJECT

    QLiveSceneWidget *tabs() const { return window()->liveWidget()->bankTabs(); }
    // The page is found through the bank's current index in the project, so the pointer should be
    // fetched after refresh().
    QSceneGroupLive *pageOf(CSceneBank *bank) const { return tabs()->page(project()->bankIndex(bank)); }
    void refresh() { window()->liveWidget()->updateSceneSelection(); }
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    // The unit of the layout checks: one gap lies between buttons and above a later column, two
    // lie between the header and the first button.
    static int gap() { return QVexStyle::scaledLength(6); }
    // A point in the page's coordinates, y pixels below the button's top edge. It stays 10 pixels
    // from the left edge, away from the selection strip on the right.
    static QPoint inButton(QButtonScene *button, int y) { return button->geometry().topLeft() + QPoint(10, y); }

private slots:
    // The modified flag is cleared so that the drop cases can read it afterwards as the effect of
    // the drop alone.
    void init()
    {
        QVERIFY(start());
        window()->setWindowModified(false);
    }
    void cleanup() { stop(); }

    // Buttons run down a column from below the header; one that does not
    // fit starts the next column at the top, and the page widens with it.
    void bankWrapsIntoColumns()
    {
        CSceneBank *bank = addBank(QStringLiteral("Tall"), 1);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        QVERIFY(page);
        // The width with a single button, kept for comparison after the page has grown.
        const int narrow = page->width();
        for (int i = 0; i < 30; ++i)
            addScene(bank);
        refresh();
        // The height the buttons may fill: that of the tabs less a scaled 40 and one gap.
        const int available = tabs()->height() - QVexStyle::scaledLength(40) - gap();
        QCOMPARE(page->height(), available);
        QCOMPARE(page->button(0)->pos(), QPoint(1, page->header()->height() + 2 * gap()));
        int column = 0;
        for (int i = 1; i < page->buttonCount(); ++i) {
            QButtonScene *previous = page->button(i - 1);
            QButtonScene *button = page->button(i);
            QVERIFY(button->geometry().bottom() < available);
            // A change of x is what marks a new column; buttons in the same column share their x.
            if (button->x() != previous->x()) {
                ++column;
                // A new column starts one gap to the right of the previous button and one gap from
                // the top. The header stands above the first column only, so its height does not
                // count here.
                QCOMPARE(button->pos(), QPoint(previous->x() + previous->width() + gap(), gap()));
                // It did not fit below the previous one.
                QVERIFY(previous->y() + previous->height() + gap() + button->height() + gap() >= available);
            } else {
                // Within a column, y grows by the previous height and a gap: with a gap of 6, a
                // button from 50 to 90 puts the next at 96.
                QCOMPARE(button->y(), previous->y() + previous->height() + gap());
            }
        }
        // Without at least one wrap, the column checks in the loop would never have run.
        QVERIFY(column >= 1);
        QButtonScene *last = page->button(page->buttonCount() - 1);
        // The last button is in the rightmost column, so its right edge plus 3 pixels gives the
        // page's width.
        QCOMPARE(page->width(), last->x() + last->width() + 3);
        QVERIFY(page->width() > narrow);
    }

    // An invisible scene's button takes no place: the next one moves up.
    void invisibleSceneTakesNoPlace()
    {
        CSceneBank *bank = addBank(QStringLiteral("Hide"), 3);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        // The place of the middle button is noted while all three are visible, to be compared with
        // that of the third one later.
        const QPoint second = page->button(1)->pos();
        // This is a copy of the record: changing it has no effect on the scene until it is handed
        // back with setLiveProperties().
        SceneLiveProperties record = sceneOf(bank, 1)->getLiveProperties();
        record.visible = false;
        sceneOf(bank, 1)->setLiveProperties(record);
        page->updateLayout();
        // The hidden button keeps its index, so the third scene is still button 2 although it now
        // stands in the second place.
        QCOMPARE(page->button(2)->pos(), second);
    }

    // Collapsing from the header stores the flag and lays the page out with
    // the lower buttons.
    void collapseFromHeader()
    {
        CSceneBank *bank = addBank(QStringLiteral("Fold"), 2);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        const int tall = page->button(0)->height();
        // No refresh() follows the click, so the header's button has to bring about the new layout
        // by itself.
        page->header()->sizeButton()->click();
        QVERIFY(bank->isCollapsed());
        QVERIFY(page->button(0)->height() < tall);
        QCOMPARE(page->button(1)->y(), page->button(0)->y() + page->button(0)->height() + gap());
    }

    void selectionRules_data()
    {
        // The lists hold scene indexes in order of selection. selectedAfterClick is the state the
        // button has once the click has toggled it, so it is the opposite of whether the clicked
        // scene is in "before".
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("selectedAfterClick");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("plain click selects alone") << QList<int>{0, 2} << 1 << true << 0 << QList<int>{1};
        // The click has switched button 2 off, yet with several scenes selected it means "only
        // this one", so scene 2 stays selected.
        QTest::newRow("plain click on one of several") << QList<int>{0, 2} << 2 << false << 0 << QList<int>{2};
        // With nothing else selected the same click clears the selection.
        QTest::newRow("plain click off the only one") << QList<int>{2} << 2 << false << 0 << QList<int>{};
        QTest::newRow("Ctrl adds") << QList<int>{0} << 3 << true << int(Qt::ControlModifier) << QList<int>{0, 3};
        QTest::newRow("Ctrl removes") << QList<int>{0, 3} << 0 << false << int(Qt::ControlModifier)
                                      << QList<int>{3};
        // Scene 1, selected beforehand, is the anchor, and both ends of the range are included.
        QTest::newRow("Shift ranges from the anchor") << QList<int>{1} << 3 << true << int(Qt::ShiftModifier)
                                                      << QList<int>{1, 2, 3};
        QTest::newRow("Ctrl+Shift adds a range") << QList<int>{0} << 2 << true
                                                 << int(Qt::ControlModifier | Qt::ShiftModifier)
                                                 << QList<int>{0, 1, 2};
        QTest::newRow("Alt counts as no modifier") << QList<int>{0, 2} << 1 << true << int(Qt::AltModifier)
                                                   << QList<int>{1};
    }
    void selectionRules()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, clicked);
        QFETCH(bool, selectedAfterClick);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, after);
        CSceneBank *bank = addBank(QStringLiteral("Pick"), 4);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        // selectScene() replaces the selection and addScene() extends it, so "before" needs at
        // least one entry and its order is kept.
        selector()->selectScene(sceneOf(bank, before.first()));
        for (int i : before.mid(1))
            selector()->addScene(sceneOf(bank, i));
        QButtonScene *button = page->button(clicked);
        // applySelectionClick() is called directly here, without a mouse event, so the toggle that
        // a real click makes on the button is set by hand first.
        button->setSelected(selectedAfterClick);
        page->applySelectionClick(button, Qt::KeyboardModifiers(modifiers));
        QList<CSceneLive *> expected;
        for (int i : after)
            expected << sceneOf(bank, i);
        // Comparing lists also compares their order, so a correct set in another order fails.
        QCOMPARE(selector()->selectedScenes(), expected);
    }

    // Ctrl+click on a strip reaches the rules with its modifier.
    void stripClickWithCtrl()
    {
        CSceneBank *bank = addBank(QStringLiteral("Strip"), 2);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        selector()->selectScene(sceneOf(bank, 0));
        QButtonScene *button = page->button(1);
        // The strip runs along the right edge, and this is the middle of it: a button 100 wide
        // with a strip of 20 is clicked at x 90.
        const QPoint strip(button->width() - button->stripWidth() / 2, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier, strip);
        QCOMPARE(selector()->selectedScenes(), (QList<CSceneLive *>{sceneOf(bank, 0), sceneOf(bank, 1)}));
        QVERIFY(page->button(1)->isSelected());
    }

    // Where a dragged scene lands: before a button on its upper half, after
    // it on its lower half, at the end below the last; Ctrl alone copies.
    void dropIndex_data()
    {
        // A target of -1 stands for the space below the last button. The index is where the scene
        // must be found afterwards; as it comes from another bank, its removal does not shift the
        // positions here.
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("copy");
        QTest::newRow("upper half") << 1 << false << 0 << 1 << false;
        QTest::newRow("lower half") << 1 << true << 0 << 2 << false;
        QTest::newRow("lower half of the last") << 3 << true << 0 << 4 << false;
        QTest::newRow("below the last") << -1 << false << 0 << 4 << false;
        QTest::newRow("Ctrl copies") << 0 << false << int(Qt::ControlModifier) << 0 << true;
        // With Shift added, Ctrl no longer copies. The lower half of button 2 means after it,
        // hence index 3.
        QTest::newRow("Ctrl+Shift moves") << 2 << true << int(Qt::ControlModifier | Qt::ShiftModifier) << 3
                                          << false;
    }
    void dropIndex()
    {
        QFETCH(int, target);
        QFETCH(bool, lowerHalf);
        QFETCH(int, modifiers);
        QFETCH(int, index);
        QFETCH(bool, copy);
        CSceneBank *bank = addBank(QStringLiteral("To"), 4);
        CSceneBank *from = addBank(QStringLiteral("From"), 1);
        CSceneLive *moved = sceneOf(from, 0);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        QPoint pos;
        if (target < 0) {
            QButtonScene *last = page->button(3);
            pos = QPoint(last->x() + 10, last->y() + last->height() + 2 * gap());
        } else {
            QButtonScene *button = page->button(target);
            // A quarter and three quarters of the height are well clear of the dividing line: for
            // a button 40 high, 10 and 30.
            pos = inButton(button, lowerHalf ? button->height() * 3 / 4 : button->height() / 4);
        }
        QVERIFY(dropAt(page, pos, dragPayload({moved}), Qt::KeyboardModifiers(modifiers)));
        // The target grows from 4 to 5 either way; only the source tells a move, which empties it,
        // from a copy.
        QCOMPARE(bank->count(), 5);
        QCOMPARE(from->count(), copy ? 1 : 0);
        CSceneLive *landed = sceneOf(bank, index);
        // A move carries the same scene object over, while a copy is a new object with the same
        // name.
        QCOMPARE(landed == moved, !copy);
        QCOMPARE(landed->name(), moved->name());
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), copy ? QStringLiteral("Copy Scene(s)") : QStringLiteral("Move Scene(s)"));
        QVERIFY(window()->isWindowModified());
        QVERIFY(!page->showsInsertLine());
        // The refresh after the command rebinds the buttons.
        QCOMPARE(page->button(index)->scene(), landed);
    }

    // Over the header no line shows and a drop does nothing.
    void dropOnHeaderDoesNothing()
    {
        CSceneBank *bank = addBank(QStringLiteral("To"), 2);
        CSceneBank *from = addBank(QStringLiteral("From"), 1);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        const QPoint header = page->header()->geometry().center();
        // Both the hover and the drop must be refused, and the scene must still be in its bank
        // afterwards.
        QVERIFY(!dragOver(page, header, dragPayload({sceneOf(from, 0)})));
        QVERIFY(!dropAt(page, header, dragPayload({sceneOf(from, 0)})));
        QCOMPARE(undoStack()->count(), 0);
        QCOMPARE(from->count(), 1);
    }

    // Drops come from any application: what names no live scene of the
    // project changes nothing and marks nothing; a scene named twice moves
    // once.
    void foreignPayloads_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("commands");
        QTest::newRow("not UUIDs") << QByteArray("x,y") << 0;
        // "bank" here and "twice" below are placeholders that the test replaces, since the UUIDs
        // exist only once its banks are built.
        QTest::newRow("a bank's UUID") << QByteArray("bank") << 0;
        QTest::newRow("one scene twice") << QByteArray("twice") << 1;
        QTest::newRow("empty parts only") << QByteArray(",,,") << 0;
        // 1 << 20 is 1048576 bytes without a comma, so it is read as one very long part.
        QTest::newRow("a megabyte of text") << QByteArray(1 << 20, 'z') << 0;
    }
    void foreignPayloads()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, commands);
        CSceneBank *bank = addBank(QStringLiteral("To"), 2);
        CSceneBank *from = addBank(QStringLiteral("From"), 2);
        refresh();
        if (payload == "bank")
            payload = from->uuid().toUtf8();
        else if (payload == "twice")
            payload = dragPayload({sceneOf(from, 1), sceneOf(from, 1)});
        QSceneGroupLive *page = pageOf(bank);
        QButtonScene *first = page->button(0);
        // The result of the drop is not checked; what counts is whether the project changed.
        dropAt(page, inButton(first, first->height() / 4), payload);
        QCOMPARE(undoStack()->count(), commands);
        QCOMPARE(window()->isWindowModified(), commands > 0);
        // The command count doubles as the number of scenes moved: for the scene named twice the
        // banks go from 2 and 2 to 3 and 1.
        QCOMPARE(bank->count(), 2 + commands);
        QCOMPARE(from->count(), 2 - commands);
    }

    // A scene beyond the thousandth would stand for the next bank's first
    // in trigger targets: copies and moves from another bank stop there,
    // moves within the bank do not.
    void bankLimit_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fromOwnBank");
        QTest::addColumn<bool>("accepted");
        // The copied scene is from the full bank itself, which shows that a copy is refused even
        // there, because it would add one.
        QTest::newRow("copy") << int(Qt::ControlModifier) << true << false;
        QTest::newRow("move from another bank") << 0 << false << false;
        // A move within the bank leaves the count unchanged, so the limit does not apply.
        QTest::newRow("move within the bank") << 0 << true << true;
    }
    void bankLimit()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, fromOwnBank);
        QFETCH(bool, accepted);
        CSceneBank *bank = addBank(QStringLiteral("Full"), QSceneGroupLive::MaxScenes);
        CSceneBank *from = addBank(QStringLiteral("From"), 1);
        refresh();
        QSceneGroupLive *page = pageOf(bank);
        CSceneLive *dragged = fromOwnBank ? sceneOf(bank, 5) : sceneOf(from, 0);
        QButtonScene *first = page->button(0);
        QCOMPARE(dropAt(page, inButton(first, first->height() / 4), dragPayload({dragged}),
                        Qt::KeyboardModifiers(modifiers)),
                 accepted);
        QCOMPARE(undoStack()->count(), accepted ? 1 : 0);
        QCOMPARE(bank->count(), QSceneGroupLive::MaxScenes);
        // The drop is on the upper half of the first button, so an accepted move brings scene 5 to
        // index 0; a refused one leaves the first scene there.
        QCOMPARE(sceneOf(bank, 0) == dragged, accepted);
    }

    // One normal scene held over the middle half of an unselected super
    // scene selects it after a second; its quarters show the line; a super
    // scene or several scenes never select.
    void hoverSelectsSuperScene_data()
    {
        // Picks one of the three payloads in the test: 0 is a normal scene, 1 a super scene, 2 two
        // scenes together.
        QTest::addColumn<int>("dragged");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<bool>("superSelected");
        QTest::addColumn<bool>("selects");
        QTest::newRow("middle") << 0 << 0.5 << false << true;
        // The middle half runs from 0.25 to 0.75 of the height, so 0.2 here and 0.8 in the next
        // row fall just outside it.
        QTest::newRow("top quarter") << 0 << 0.2 << false << false;
        QTest::newRow("bottom quarter") << 0 << 0.8 << false << false;
        QTest::newRow("super scene dragged") << 1 << 0.5 << false << false;
        QTest::newRow("two scenes dragged") << 2 << 0.5 << false << false;
        QTest::newRow("super scene selected") << 0 << 0.5 << true << false;
    }
    void hoverSelectsSuperScene()
    {
        QFETCH(int, dragged);
        QFETCH(qreal, height);
        QFETCH(bool, superSelected);
        QFETCH(bool, selects);
        CSceneBank *bank = addBank(QStringLiteral("Show"), 1);
        // Added after the bank's one normal scene, the super scene is at index 1, which is why
        // button 1 is used below.
        CSceneLive *super = makeSuperScene(addScene(bank));
        CSceneBank *from = addBank(QStringLiteral("From"), 2);
        makeSuperScene(sceneOf(from, 1));
        refresh();
        if (superSelected)
            selector()->selectScene(super);
        QSceneGroupLive *page = pageOf(bank);
        QButtonScene *button = page->button(1);
        const QPoint pos = inButton(button, int(button->height() * height));
        const QList<QList<CSceneLive *>> payloads{
            {sceneOf(from, 0)}, {sceneOf(from, 1)}, {sceneOf(from, 0), sceneOf(bank, 0)}};
        QVERIFY(dragOver(page, pos, dragPayload(payloads.at(dragged))));
        // The highlight and the insert line exclude each other, and the timer runs only along with
        // the highlight.
        QCOMPARE(page->showsHoverHighlight(), selects);
        QCOMPARE(page->showsInsertLine(), !selects);
        QCOMPARE(page->hoverTimer()->isActive(), selects);
        if (!selects)
            return;
        QCOMPARE(page->hoverTimer()->interval(), 1000);
        QCOMPARE(page->hoverButton(), button);
        // The drag events do not move the real pointer, so it is placed over the button before the
        // timeout, whose handler depends on where the pointer is.
        QCursor::setPos(page->mapToGlobal(pos));
        // Fires the timeout at once instead of waiting out the 1000 ms.
        QMetaObject::invokeMethod(page->hoverTimer(), "timeout");
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{super});
        QVERIFY(!page->showsHoverHighlight());
        QCOMPARE(undoStack()->count(), 0);
    }

    // The pointer left the super scene before the second was up.
    void hoverNeedsThePointerStill()
    {
        CSceneBank *bank = addBank(QStringLiteral("Show"), 1);
        makeSuperScene(addScene(bank));
        CSceneBank *from = addBank(QStringLiteral("From"), 1);
        refresh();
        // Another scene is selected beforehand, so that a wrong switch to the super scene would
        // show.
        selector()->selectScene(sceneOf(from, 0));
        QSceneGroupLive *page = pageOf(bank);
        QButtonScene *button = page->button(1);
        QVERIFY(dragOver(page, button->geometry().center(), dragPayload({sceneOf(from, 0)})));
        // Only the pointer moves and no further drag event is sent, so it is left to the timeout
        // handler to notice that the pointer is now over button 0.
        QCursor::setPos(page->mapToGlobal(page->button(0)->geometry().center()));
        QMetaObject::invokeMethod(page->hoverTimer(), "timeout");
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{sceneOf(from, 0)});
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the output of moc
// has to be included after it.
LIVE_TEST_MAIN(tst_QSceneGroupLive)
#include "tst_QSceneGroupLive.moc"

#include "LiveRig.h"

#include "BankCommands.h"
#include "LiveDrag.h"
#include "QButtonGroupLive.h"
#include "QButtonScene.h"
#include "QGlobalIni.h"
#include "QHorizontalScrollArea.h"
#include "QLiveSceneWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSceneGroupLive.h"
#include "QTMCIconButton.h"
#include "QTMCTabBar.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QtVexMappingManager.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUndoStack>

// The bank tabs of the CONTROL page under a real window: tabs and pages in
// step with the project's banks, the tab menu and its limits, deletion with
// its questions, and what a drag of scene buttons carries.
class tst_QLiveSceneWidget : public LiveTestCase
{
    Q_OBJECT

    QLiveSceneWidget *tabs() const { return window()->liveWidget()->bankTabs(); }
    QTMCTabBar *bar() const { return tabs()->bankTabBar(); }
    void refresh() { window()->liveWidget()->updateSceneSelection(); }
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
private slots:
    void init()
    {
        QVERIFY(start());
        window()->setWindowModified(false);
    }
    void cleanup()
    {
        if (QtVexMappingManager::instance()->isRecording())
            QtVexMappingManager::instance()->stopRecording();
        stop();
    }

    // Tabs and pages follow the banks by index; a hidden bank keeps a
    // disabled tab in its colour at alpha 0.2 and loses its page.
    void tabsFollowBanks()
    {
        CSceneBank *shown = addBank(QStringLiteral("Shown"), 2);
        CSceneBank *hidden = addBank(QStringLiteral("Hidden"), 1);
        hidden->setColor(QColor(0, 124, 193));
        hidden->setHidden(true);
        refresh();
        QCOMPARE(bar()->count(), project()->bankCount());
        for (int i = 0; i < project()->bankCount(); ++i) {
            QCOMPARE(bar()->tabText(i), project()->bankAt(i)->name());
            QCOMPARE(tabs()->page(i)->bank(), project()->bankAt(i));
        }
        const int h = project()->bankIndex(hidden);
        QVERIFY(!bar()->isTabEnabled(h));
        QCOMPARE(bar()->tabColor(h).rgb(), hidden->color().rgb());
        QVERIFY(qAbs(bar()->tabColor(h).alphaF() - 0.2) < 0.01);
        QVERIFY(tabs()->page(h)->isHidden());
        QVERIFY(bar()->isTabEnabled(project()->bankIndex(shown)));
        QVERIFY(!tabs()->page(project()->bankIndex(shown))->isHidden());
        QCOMPARE(tabs()->buttonOfScene(sceneOf(shown, 1)), tabs()->page(project()->bankIndex(shown))->button(1));

        // A bank moved in the model rebinds the pages by index.
        pushUndoCommand(new MoveBankCommand(project()->bankIndex(hidden), 0));
        refresh();
        QCOMPARE(tabs()->page(0)->bank(), hidden);
        QCOMPARE(bar()->tabText(0), hidden->name());
        QVERIFY(!bar()->isTabEnabled(0));
    }

    // Dragging a tab swaps the pages at once, quietly; the model follows
    // when the tab is released, and the pages are rebound by index.
    void moveBank()
    {
        addBank(QStringLiteral("Two"), 1);
        addBank(QStringLiteral("Three"), 2);
        refresh();
        CSceneBank *second = project()->bankAt(1);
        QWidget *secondPage = tabs()->pageAt(1);
        QWidget *thirdPage = tabs()->pageAt(2);
        QSignalSpy moved(tabs(), &QScrollableTabWidget::widgetMoved);
        tabs()->onMoveWidget(1, 2);
        QCOMPARE(tabs()->pageAt(1), thirdPage);
        QCOMPARE(tabs()->pageAt(2), secondPage);
        QCOMPARE(moved.count(), 0);
        tabs()->onUpdateBanksOrder(1, 2);
        QCOMPARE(project()->bankAt(2), second);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Move Bank"));
        QCOMPARE(bar()->currentIndex(), 2);
        refresh();
        for (int i = 0; i < project()->bankCount(); ++i) {
            QCOMPARE(tabs()->page(i)->bank(), project()->bankAt(i));
            QCOMPARE(bar()->tabText(i), project()->bankAt(i)->name());
        }
    }

    // Every page takes the height the widget leaves it.
    void resizeRelaysPages()
    {
        addBank(QStringLiteral("Two"), 12);
        refresh();
        const int height = tabs()->height() + 200;
        tabs()->resize(tabs()->width(), height);
        const int available = height - QVexStyle::scaledLength(40) - QVexStyle::scaledLength(6);
        for (int i = 0; i < project()->bankCount(); ++i)
            QCOMPARE(tabs()->page(i)->height(), available);
    }

    // Removing every bank at once says nothing through the tab bar and
    // forgets every button.
    void clearBanksIsSilent()
    {
        CSceneBank *bank = addBank(QStringLiteral("Gone"), 2);
        refresh();
        QVERIFY(tabs()->buttonOfScene(sceneOf(bank, 0)));
        QSignalSpy current(bar(), &QTabBar::currentChanged);
        tabs()->clearBanks();
        QCOMPARE(current.count(), 0);
        QCOMPARE(bar()->count(), 0);
        QVERIFY(!tabs()->pageAt(0));
        QVERIFY(!tabs()->buttonOfScene(sceneOf(bank, 0)));
        tabs()->clearBanks();
        QCOMPARE(bar()->count(), 0);
    }

    // A question only while a scene of the bank plays; No keeps the bank.
    void deleteAsks_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("nothing plays") << false << false << 0 << true;
        QTest::newRow("a scene plays, yes") << true << true << 1 << true;
        QTest::newRow("a scene plays, no") << true << false << 1 << false;
    }
    void deleteAsks()
    {
        QFETCH(bool, playing);
        QFETCH(bool, yes);
        QFETCH(int, questions);
        QFETCH(bool, deleted);
        CSceneBank *bank = addBank(QStringLiteral("Doomed"), 2);
        refresh();
        selector()->selectScene(sceneOf(bank, 1));
        if (playing)
            project()->startScene(sceneOf(bank, 1), false);
        const int banks = project()->bankCount();
        int asked = 0;
        QObject *answers = answerQuestions(yes, &asked);
        tabs()->onDeleteBank(project()->bankIndex(bank));
        delete answers;
        QCOMPARE(asked, questions);
        QCOMPARE(project()->bankCount(), deleted ? banks - 1 : banks);
        QCOMPARE(undoStack()->count(), deleted ? 1 : 0);
        QCOMPARE(selector()->count(), deleted ? 0 : 1);
        QCOMPARE(window()->isWindowModified(), deleted);
        if (deleted) {
            QCOMPARE(undoStack()->text(0), QStringLiteral("Delete Bank"));
            refresh();
            QCOMPARE(bar()->count(), banks - 1);
        }
    }

    // A beat-driven super scene that loses blocks with the bank gets the
    // beats of its new length as its division, at least one, in the same
    // undo step as the deletion.
    void deletionSetsBeatDivision_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<float>("division");
        QTest::newRow("one second at 120 BPM") << 1000 << 2.0f;
        QTest::newRow("one tick rounds up to one") << 40 << 1.0f;
    }
    void deletionSetsBeatDivision()
    {
        QFETCH(int, length);
        QFETCH(float, division);
        QGlobalIni().setValue(QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"), true);
        CSceneBank *doomed = addBank(QStringLiteral("Doomed"), 1);
        CSceneBank *kept = addBank(QStringLiteral("Kept"), 0);
        auto *super = new CSceneLive;
        super->setName(QStringLiteral("Super"));
        makeSuperScene(super, sceneOf(doomed, 0), 0, 8000);
        super->racks().first()->setDuration(VEXTime::fromMSecs(length));
        super->liveSettings().setPlayTrigger(1);
        super->liveSettings().setPlayDivision(16.0f);
        project()->addScene(kept, super);
        static_cast<CRackForSceneWithTimeline *>(super->racks().first())->recomputeDuration();
        QCOMPARE(super->duration().msecs(), 8000);
        refresh();

        tabs()->onDeleteBank(project()->bankIndex(doomed));
        QCOMPARE(super->duration().msecs(), length);
        QCOMPARE(super->liveSettings().playDivision(), division);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(project()->bankIndex(doomed), 1);
        QCOMPARE(super->liveSettings().playDivision(), 16.0f);
        QGlobalIni().remove(QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"));
    }

    // The 1000th bank comes from the button; then neither the button nor
    // "Duplicate" can add one.
    void thousandBanks()
    {
        while (project()->bankCount() < QLiveSceneWidget::MaxBanks - 1)
            addBank(QStringLiteral("B"), 0);
        refresh();
        QAction *duplicate = entry(bar()->menu(), QStringLiteral("Duplicate"));
        QVERIFY(duplicate);
        QVERIFY(tabs()->newBankButton()->isEnabled());
        QVERIFY(duplicate->isEnabled());
        tabs()->newBankButton()->click();
        QCOMPARE(project()->bankCount(), QLiveSceneWidget::MaxBanks);
        QVERIFY(!tabs()->newBankButton()->isEnabled());
        QVERIFY(!duplicate->isEnabled());
        tabs()->onNewBank();
        tabs()->onDuplicateBank(0);
        QCOMPARE(project()->bankCount(), QLiveSceneWidget::MaxBanks);
        QCOMPARE(undoStack()->count(), 1);
    }

    // A new bank is current, its scene selected, edit mode on and its tab
    // in rename mode.
    void newBank()
    {
        const int banks = project()->bankCount();
        tabs()->newBankButton()->click();
        QCOMPARE(project()->bankCount(), banks + 1);
        CSceneBank *bank = project()->bankAt(banks);
        QCOMPARE(bar()->currentIndex(), banks);
        QCOMPARE(window()->currentBankIndex(), banks);
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{sceneOf(bank, 0)});
        QVERIFY(window()->isEditMode());
        QVERIFY(window()->isWindowModified());
        QVexLineEdit *editor = bar()->findChild<QVexLineEdit *>(QStringLiteral("TabLineEdit"));
        QVERIFY(editor && editor->isVisible());
    }

    // A copy of a bank follows it, current, its scenes selected.
    void duplicateBank()
    {
        CSceneBank *bank = addBank(QStringLiteral("Verse"), 2);
        refresh();
        const int i = project()->bankIndex(bank);
        tabs()->onDuplicateBank(i);
        CSceneBank *copy = project()->bankAt(i + 1);
        QVERIFY(copy && copy != bank);
        QCOMPARE(copy->count(), 2);
        QCOMPARE(bar()->currentIndex(), i + 1);
        QCOMPARE(selector()->selectedScenes(), (QList<CSceneLive *>{sceneOf(copy, 0), sceneOf(copy, 1)}));
        QCOMPARE(undoStack()->text(0), QStringLiteral("Duplicate Bank"));
        QVERIFY(window()->isWindowModified());
    }

    // Selecting a scene far along the strip scrolls its button into view.
    void selectionScrollsIntoView()
    {
        CSceneBank *last = nullptr;
        for (int i = 0; i < 12; ++i)
            last = addBank(QStringLiteral("Far"), 1);
        refresh();
        QScrollBar *bar = tabs()->scrollArea()->horizontalScrollBar();
        bar->setValue(0);
        QVERIFY(bar->maximum() > 0);
        selector()->selectScene(sceneOf(last, 0));
        QVERIFY(bar->value() > 0);
        const QRect button(tabs()->buttonOfScene(sceneOf(last, 0))->mapTo(tabs()->scrollArea()->viewport(), QPoint()),
                           tabs()->buttonOfScene(sceneOf(last, 0))->size());
        QVERIFY(tabs()->scrollArea()->viewport()->rect().contains(button));
    }

    // Renaming through the tab pushes the new name; an empty one pushes
    // nothing and the tab shows the old name again.
    void renameBank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("new name") << QStringLiteral("Intro") << QStringLiteral("Intro");
        QTest::newRow("empty") << QString() << QStringLiteral("Old");
        QTest::newRow("blanks") << QStringLiteral("  ") << QStringLiteral("Old");
    }
    void renameBank()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        CSceneBank *bank = addBank(QStringLiteral("Old"), 1);
        refresh();
        const int i = project()->bankIndex(bank);
        bar()->setTabText(i, text);
        tabs()->onRenameBank(i);
        QCOMPARE(bank->name(), name);
        QCOMPARE(bar()->tabText(i), name);
        QCOMPARE(undoStack()->count(), name == QStringLiteral("Old") ? 0 : 1);
        QCOMPARE(window()->isWindowModified(), name != QStringLiteral("Old"));
    }

    // Locked, the tabs stay where they are and nothing edits banks.
    void lockedTabs_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }
    void lockedTabs()
    {
        QFETCH(bool, locked);
        stop();
        QVERIFY(start(locked));
        refresh();
        QCOMPARE(bar()->isMovable(), !locked);
        QCOMPARE(tabs()->newBankButton()->isEnabled(), !locked);
        for (QAction *action : bar()->menu()->actions()) {
            if (!action->isSeparator())
                QCOMPARE(action->isEnabled(), !locked);
        }
    }

    // "Hide" hides the current bank directly, without undo; "Select All
    // Scenes" selects the current bank.
    void hideAndSelectAll()
    {
        CSceneBank *bank = addBank(QStringLiteral("Menu"), 3);
        refresh();
        const int i = project()->bankIndex(bank);
        bar()->setCurrentIndex(i);
        tabs()->selectAllAction()->trigger();
        QCOMPARE(selector()->count(), 3);
        QCOMPARE(selector()->sceneAt(0), sceneOf(bank, 0));
        tabs()->onUpdateRightClickMenu();
        QVERIFY(!tabs()->hideAction()->isChecked());
        tabs()->hideAction()->trigger();
        QVERIFY(bank->isHidden());
        QVERIFY(tabs()->page(i)->isHidden());
        QVERIFY(!bar()->isTabEnabled(i));
        QCOMPARE(undoStack()->count(), 0);
    }

    // The colour entries push one command each.
    void bankColours()
    {
        CSceneBank *bank = addBank(QStringLiteral("Colour"), 2);
        refresh();
        bar()->setCurrentIndex(project()->bankIndex(bank));
        tabs()->changeBankColor(QColor(0x85, 0x5F, 0xA8));
        QCOMPARE(bank->color(), QColor(0x85, 0x5F, 0xA8));
        tabs()->assignBankColorToScenes();
        QCOMPARE(sceneOf(bank, 1)->color(), QColor(0x85, 0x5F, 0xA8));
        QCOMPARE(undoStack()->count(), 2);
        undoStack()->undo();
        QCOMPARE(sceneOf(bank, 1)->color(), QColor(237, 21, 82));
    }

    // "Reduce all scenes" and "Extend all scenes" set every bank's flag.
    void reduceAndExtendAll()
    {
        addBank(QStringLiteral("One"), 1);
        addBank(QStringLiteral("Two"), 2);
        refresh();
        QMenu *menu = tabs()->createReduceMenu();
        entry(menu, QStringLiteral("Reduce all scenes"))->trigger();
        for (int i = 0; i < project()->bankCount(); ++i)
            QVERIFY(project()->bankAt(i)->isCollapsed());
        entry(menu, QStringLiteral("Extend all scenes"))->trigger();
        for (int i = 0; i < project()->bankCount(); ++i)
            QVERIFY(!project()->bankAt(i)->isCollapsed());
        delete menu;
    }

    // A drag carries the whole selection in its order when the button's
    // scene is in it, else that scene; only several get a count.
    void dragPayload_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QList<int>>("dragged");
        QTest::newRow("one of several selected") << QList<int>{2, 0} << 0 << QList<int>{2, 0};
        QTest::newRow("unselected scene") << QList<int>{2, 0} << 1 << QList<int>{1};
        QTest::newRow("the only selected") << QList<int>{1} << 1 << QList<int>{1};
    }
    void dragPayload()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, pressed);
        QFETCH(QList<int>, dragged);
        CSceneBank *bank = addBank(QStringLiteral("Drag"), 3);
        refresh();
        QList<CSceneLive *> selection;
        for (int i : selected)
            selection << sceneOf(bank, i);
        selector()->setSelectedScenes(selection);
        QButtonScene *button = tabs()->buttonOfScene(sceneOf(bank, pressed));
        const QList<CSceneLive *> scenes = tabs()->dragScenes(button);
        QStringList uuids;
        for (int i : dragged)
            uuids << sceneOf(bank, i)->uuid();
        QScopedPointer<QMimeData> data(QLiveSceneWidget::createDragData(scenes));
        QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("SceneButton"))), uuids.join(QLatin1Char(',')));
        const QImage image = tabs()->dragPixmap(button, scenes.size()).toImage();
        // The button is drawn see-through, the count's badge opaque.
        const QColor badge = image.pixelColor(image.width() / 2 - 6, image.height() / 2 - 6);
        QCOMPARE(badge.alpha() == 255, scenes.size() > 1);
    }

    // The previous and next buttons are there only to be mapped.
    void previousAndNextWhileRecording()
    {
        refresh();
        QVERIFY(tabs()->previousButton()->isHidden());
        QtVexMappingManager::instance()->startRecording(1);
        refresh();
        QVERIFY(!tabs()->previousButton()->isHidden());
        QVERIFY(!tabs()->nextButton()->isHidden());
        QCOMPARE(tabs()->previousButton()->actionType(), 34);
        QCOMPARE(tabs()->nextButton()->actionType(), 35);
        QCOMPARE(bar()->actionType(), 33);
        QCOMPARE(bar()->tabControlCount(), project()->bankCount());
        QCOMPARE(bar()->tabControl(0)->actionTarget().bankId, project()->bankAt(0)->uuid());
    }
};

LIVE_TEST_MAIN(tst_QLiveSceneWidget)
#include "tst_QLiveSceneWidget.moc"

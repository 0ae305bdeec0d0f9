/*
 * Runs the advanced page, the bank chooser and the jump scene chooser as live widgets and compares
 * what they show and store with the scenes and the undo stack. A test first adds banks and scenes,
 * then hands a selection to select(), and then works a control or calls a slot. Opening a modal
 * dialog blocks the calling line, so script() must be installed before that action, and its object
 * is deleted once the action returns. Bank positions are counted from m_base, which init() reads
 * before a test adds banks of its own.
 */
#include "LiveRig.h"

#include "QAcceptableWidget.h"
#include "QAdvancedProperties.h"
#include "QBankSelectionWidget.h"
#include "QCustomComboBox.h"
#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexDialog.h"
#include "QVexIntEdit.h"
#include "QVexSwitchButton.h"
#include "QWidgetJumpSceneSelection.h"

#include <QButtonGroup>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// Stands for a page with invalid input: acceptablePage() uses it to prove that Ok asks canAccept()
// before the dialog closes.
class RefusingPage : public QAcceptableWidget
{
public:
    using QAcceptableWidget::QAcceptableWidget;
    bool canAccept() override { return false; }
};

} // namespace

// The advanced page of the live screen and its two choosers under a real
// window: what the controls show of the selection, what each edit writes
// into the scenes and how the edits fall into undo steps.
class tst_QAdvancedProperties : public LiveTestCase
{
    Q_OBJECT

    using Step = std::function<void(QWidget *dialog)>;

    // Looked up at each call instead of being kept, so it still holds after reachable() has
    // stopped and restarted the rig midway.
    QAdvancedProperties *panel() const { return window()->liveWidget()->advancedProperties(); }
    // The cast is unchecked: the entry at i must exist and really be a CSceneLive.
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    // The order of the list matters, because the controls show the values of the last scene. An
    // empty list clears the selection. Tests set the scene values first, so that the refresh at
    // the end picks them up.
    void select(const QList<CSceneLive *> &scenes)
    {
        selector()->setSelectedScenes(scenes);
        window()->liveWidget()->showPage(QLiveWidget::AdvancedPage);
        // Refreshes explicitly, so the controls are current on return even if the page was already
        // showing.
        panel()->updateFromSelection();
    }

    // Runs one step on each modal dialog that comes up, in order, until the
    // returned object goes. Buttons are clicked from the event loop, so a
    // dialog that opens another one never blocks the script.
    QObject *script(QList<Step> steps)
    {
        auto *context = new QObject(this);
        // As a child of context the timer dies with it, so deleting the returned object ends the
        // polling.
        auto *poll = new QTimer(context);
        poll->setInterval(5);
        // The lambda is not mutable and could not shorten a list captured by value; through the
        // shared pointer takeFirst() removes each step for good, so it runs once.
        auto pending = QSharedPointer<QList<Step>>::create(std::move(steps));
        connect(poll, &QTimer::timeout, context, [pending] {
            QWidget *dialog = QApplication::activeModalWidget();
            // Without a visible dialog no step is used up; the next tick simply looks again. This
            // is why a script can start before its dialog exists.
            if (!dialog || !dialog->isVisible())
                return;
            // A dialog nobody expected fails the test instead of hanging it.
            if (pending->isEmpty())
                QTimer::singleShot(0, dialog, &QWidget::close);
            else
                pending->takeFirst()(dialog);
        });
        poll->start();
        return context;
    }
    // Builds a step and does nothing by itself; inside another step it has to be called at once,
    // as in press(...)(dialog). The list behind texts must outlive the script, and label texts are
    // appended to it.
    static Step press(QDialogButtonBox::StandardButton which, QStringList *texts = nullptr)
    {
        return [which, texts](QWidget *dialog) {
            // Labels are read before the click is queued, as the dialog may be gone after it.
            if (texts) {
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    *texts << label->text();
            }
            QPushButton *button = dialog->findChild<QDialogButtonBox *>()->button(which);
            // The button is the context of the single shot, so the click is dropped if the button
            // is destroyed first.
            QTimer::singleShot(0, button, &QPushButton::click);
        };
    }
    // QComboBox emits activated() only for user interaction, not for setCurrentIndex(), so it is
    // emitted by hand. That also makes choosing the current index again count as a choice, which
    // priority() and releaseMode() need.
    static void choose(QComboBox *combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void pressItem(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // With animation off, expandAll() puts the rows at their final place at once, and a
        // rectangle taken now is the one that gets hit.
        tree->setAnimated(false);
        tree->expandAll();
        // The item must lie inside the visible area, or the click would miss it. The tree itself
        // has to be shown already.
        tree->scrollToItem(item);
        // visualItemRect() is in viewport coordinates, so the events go to the viewport and not to
        // the tree.
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // Bank indexes count from the first bank the test made: a new project
    // comes with banks of its own.
    QTreeWidgetItem *itemOf(QTreeWidget *tree, int bank, int scene) const
    {
        // Banks are top-level items and scenes their children. With m_base at 2, bank 1 and scene
        // 0 give the first child of top-level item 3.
        return tree->topLevelItem(m_base + bank)->child(scene);
    }
    // Two playable scenes that play a number of times.
    QList<CSceneLive *> twoPlayable(CSceneBank *bank)
    {
        QList<CSceneLive *> scenes{addScene(bank, 100), addScene(bank, 100)};
        // In this mode the count, the jump button and the release switch are enabled, see
        // loopDisplay(). A click on a disabled button would do nothing, and the tests would wait
        // for no dialog.
        for (CSceneLive *scene : scenes)
            scene->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        return scenes;
    }

    // Number of banks the project had before the test added any; it shifts list rows and tree
    // items alike.
    int m_base = 0;

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // share scenes or undo steps.
    void init()
    {
        QVERIFY(start());
        // Cleared so that priority() can tell that its edit, and not the start, marked the window
        // as modified.
        window()->setWindowModified(false);
        // Has to be read before the test adds its first bank.
        m_base = project()->bankCount();
    }
    // Qt Test also calls this after a failed check, which returns from the test function early.
    void cleanup() { stop(); }

    // The preselection is by pointer; anything that is no bank of the
    // project selects nothing.
    void bankChooser_data()
    {
        // Values from 0 are indexes into the three banks of the test; -1 asks for a bank outside
        // the project and -2 for a null pointer.
        QTest::addColumn<int>("preselect");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("second bank") << 1 << QList<int>{1};
        QTest::newRow("foreign bank") << -1 << QList<int>{};
        QTest::newRow("null") << -2 << QList<int>{};
    }
    void bankChooser()
    {
        QFETCH(int, preselect);
        QFETCH(QList<int>, selected);
        QList<CSceneBank *> banks{addBank("A", 1), addBank("B", 1), addBank("C", 1)};
        // Never added to the project: a valid pointer that matches no row.
        CSceneBank foreign;
        CSceneBank *chosen = preselect >= 0 ? banks.at(preselect) : preselect == -1 ? &foreign : nullptr;
        // Must be declared before the page. The page is its child but lives on the stack, so it
        // has to be destroyed first, or the host would delete it.
        QWidget host;
        QBankSelectionWidget page(&host, {chosen});
        QListWidget *list = page.listWidget();
        QCOMPARE(list->objectName(), QStringLiteral("BankSelectList"));
        QCOMPARE(list->count(), m_base + 3);
        for (int i = 0; i < m_base + 3; ++i) {
            QCOMPARE(list->item(i)->text(), project()->bankAt(i)->name());
            QCOMPARE(list->item(i)->isSelected(), selected.contains(i - m_base));
        }
        list->item(m_base)->setSelected(true);
        // The result follows the order of selecting, not the rows: with B preselected and A added
        // here it is B, A. The other two rows give just A.
        QList<CSceneBank *> expected{banks.at(0)};
        if (!selected.isEmpty())
            expected.prepend(banks.at(selected.first()));
        QCOMPARE(page.selectedBanks(), expected);
    }

    // A refusing page keeps its dialog open; a plain one closes on both.
    void acceptablePage_data()
    {
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("open");
        QTest::newRow("refused Ok") << true << int(QDialogButtonBox::Ok) << true;
        QTest::newRow("plain Ok") << false << int(QDialogButtonBox::Ok) << false;
        QTest::newRow("plain Cancel") << false << int(QDialogButtonBox::Cancel) << false;
    }
    void acceptablePage()
    {
        QFETCH(bool, refusing);
        QFETCH(int, button);
        QFETCH(bool, open);
        QVexDialog dialog(window(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        dialog.setContentWidget(refusing ? new RefusingPage(&dialog) : new QAcceptableWidget(&dialog));
        // Shown with show() and not run modally, so the click returns here and visibility can be
        // checked right away.
        dialog.show();
        dialog.buttonBox()->button(QDialogButtonBox::StandardButton(button))->click();
        QCOMPARE(dialog.isVisible(), open);
    }

    // Differing modes check nothing and give no jump after Ok.
    void jumpChooserMixedModes()
    {
        CSceneBank *bank = addBank("A", 0);
        twoPlayable(bank);
        sceneOf(bank, 0)->releaseSettings().jumpMode = 0;
        sceneOf(bank, 1)->releaseSettings().jumpMode = 1;
        QWidgetJumpSceneSelection page(nullptr, {sceneOf(bank, 0), sceneOf(bank, 1)});
        QCOMPARE(page.checkedChoice(), -1);
        QVERIFY(!page.sceneTree()->isEnabled());
        // No checked choice still counts as acceptable, so Ok can close the dialog below.
        QVERIFY(page.canAccept());

        select({sceneOf(bank, 0), sceneOf(bank, 1)});
        QObject *driver = script({press(QDialogButtonBox::Ok)});
        // Blocks until the script has pressed Ok.
        panel()->jumpButton()->click();
        delete driver;
        // The missing choice is written too: modes 0 and 1 both become -1 instead of staying as
        // they were.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(sceneOf(bank, i)->releaseSettings().jumpMode, -1);
    }

    // Common targets open ticked; presses toggle them, a re-tick goes last;
    // leaving Custom keeps the ticks; an empty Custom is refused.
    void jumpChooserCustom()
    {
        CSceneBank *first = addBank("A", 2);
        CSceneBank *second = addBank("B", 2);
        addBank("C", 1);
        const QStringList targets{sceneOf(first, 1)->uuid(), sceneOf(second, 0)->uuid()};
        // The two edited scenes share mode and target list, while the targets are the other two
        // scenes of A and B. Equal values are what lets the page open with ticks.
        for (CSceneLive *scene : {sceneOf(first, 0), sceneOf(second, 1)}) {
            scene->releaseSettings().jumpMode = 2;
            scene->releaseSettings().jumpTargets = targets;
        }
        QWidgetJumpSceneSelection page(nullptr, {sceneOf(first, 0), sceneOf(second, 1)});
        page.resize(400, 600);
        // The page must be visible, as pressItem() sends mouse events to real row positions.
        page.show();
        QTreeWidget *tree = page.sceneTree();
        QCOMPARE(page.checkedChoice(), 2);
        QVERIFY(tree->isEnabled());
        QCOMPARE(page.customTargets(), targets);
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        QCOMPARE(itemOf(tree, 1, 0)->checkState(0), Qt::Checked);
        QCOMPARE(itemOf(tree, 0, 0)->checkState(0), Qt::Unchecked);
        // Banks holding a tick open expanded, C without one stays closed. This has to be checked
        // before the first pressItem(), which expands everything.
        QVERIFY(tree->topLevelItem(m_base)->isExpanded());
        QVERIFY(tree->topLevelItem(m_base + 1)->isExpanded());
        QVERIFY(!tree->topLevelItem(m_base + 2)->isExpanded());
        QCOMPARE(tree->currentItem(), itemOf(tree, 1, 0));
        // Without this flag Qt does not toggle the box itself, so the toggling below is the page's
        // own work and one press cannot count twice.
        QVERIFY(!(itemOf(tree, 0, 0)->flags() & Qt::ItemIsUserCheckable));

        // Starting from A1, B0 the first press leaves B0, and the second appends A1 behind it,
        // giving B0, A1.
        pressItem(tree, itemOf(tree, 0, 1));
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Unchecked);
        QCOMPARE(page.customTargets(), QStringList{targets.at(1)});
        pressItem(tree, itemOf(tree, 0, 1));
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        QCOMPARE(page.customTargets(), (QStringList{targets.at(1), targets.at(0)}));

        page.choiceGroup()->button(1)->click();
        QVERIFY(!tree->isEnabled());
        QCOMPARE(itemOf(tree, 0, 1)->checkState(0), Qt::Checked);
        page.choiceGroup()->button(2)->click();
        QVERIFY(tree->isEnabled());
        QCOMPARE(page.customTargets().size(), 2);

        // Both targets are ticked at this point, so one press on each empties the list.
        pressItem(tree, itemOf(tree, 0, 1));
        pressItem(tree, itemOf(tree, 1, 0));
        QVERIFY(page.customTargets().isEmpty());
        QStringList texts;
        // canAccept() reports the refusal in a modal message, so it needs a script to get past it.
        QObject *driver = script({press(QDialogButtonBox::Ok, &texts)});
        QVERIFY(!page.canAccept());
        delete driver;
        QVERIFY(texts.contains(QStringLiteral("Please select at least one custom scene")));
        QVERIFY(texts.contains(QStringLiteral("WARNING!")) || texts.contains(QStringLiteral("Warning!")));
    }
    // The last scene's priority shows; a choice sets it on all, one step
    // each, never merged.
    void priority()
    {
        CSceneBank *bank = addBank("A", 2);
        sceneOf(bank, 0)->setLtpPriority(1);
        sceneOf(bank, 1)->setLtpPriority(0);
        // Scene 1 comes last with priority 0, which is why the combo reads "Lowest" although scene
        // 0 holds 1.
        select({sceneOf(bank, 0), sceneOf(bank, 1)});
        QCustomComboBox *combo = panel()->priorityCombo();
        QCOMPARE(combo->currentText(), QStringLiteral("Lowest"));
        // The second round picks the same index and changes no value, yet still adds a step.
        for (int step = 1; step <= 2; ++step) {
            choose(combo, 1);
            QCOMPARE(undoStack()->count(), step);
        }
        // The combo index is not the stored value: index 1 stands for priority 3.
        QCOMPARE(sceneOf(bank, 0)->ltpPriority(), 3);
        QCOMPARE(sceneOf(bank, 1)->ltpPriority(), 3);
        QVERIFY(window()->isWindowModified());
        // The first undo goes back to 3, the value before the second choice; only the second one
        // restores 1.
        undoStackUndo();
        undoStackUndo();
        QCOMPARE(sceneOf(bank, 0)->ltpPriority(), 1);
    }

    // One scene without rack makes the whole selection unplayable; the
    // count shows LOOP + 1 or "-" while looping forever.
    void loopDisplay_data()
    {
        QTest::addColumn<bool>("firstHasRack");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counted");
        QTest::newRow("loops forever") << true << int(CLiveSettings::AlwaysLoop) << QStringLiteral("-") << false;
        QTest::newRow("plays 3 times") << true << int(CLiveSettings::PlayNTimes) << QStringLiteral("3") << true;
        QTest::newRow("one without rack") << false << int(CLiveSettings::PlayNTimes) << QStringLiteral("3") << false;
    }
    void loopDisplay()
    {
        QFETCH(bool, firstHasRack);
        QFETCH(int, mode);
        QFETCH(QString, text);
        QFETCH(bool, counted);
        CSceneBank *bank = addBank("A", 0);
        CSceneLive *first = addScene(bank, firstHasRack ? 100 : -1);
        CSceneLive *last = addScene(bank, 100);
        // Only the last scene gets mode and count, as its values are the ones shown. The stored 2
        // appears as 3, or as "-" when looping forever.
        last->liveSettings().setLoopMode(mode);
        last->liveSettings().setLoop(2);
        select({first, last});
        QCOMPARE(panel()->numLoopsEdit()->text(), text);
        QCOMPARE(panel()->numLoopsEdit()->isEnabled(), counted);
        QCOMPARE(panel()->jumpButton()->isEnabled(), counted);
        QCOMPARE(panel()->releaseEndSwitch()->isEnabled(), counted);
        // The mode buttons depend on the rack alone: they stay usable while looping forever, when
        // count, jump and release switch are off.
        QCOMPARE(panel()->loopGroup()->button(0)->isEnabled(), firstHasRack);
        QCOMPARE(panel()->loopGroup()->checkedId(), mode);
    }

    // A typed count is one step that ends there; switches after it make a
    // step of their own, and stay one step together.
    void undoSteps()
    {
        CSceneBank *bank = addBank("A", 0);
        const QList<CSceneLive *> scenes = twoPlayable(bank);
        select(scenes);
        QVexIntEdit *count = panel()->numLoopsEdit();
        // Selects the shown count so that the typed digit replaces it instead of being added to
        // it.
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("5"));
        QTest::keyClick(count, Qt::Key_Return);
        // The field shows one more than is stored, so a typed 5 arrives as 4.
        for (CSceneLive *scene : scenes)
            QCOMPARE(scene->liveSettings().loopCount(), 4.0f);
        QCOMPARE(undoStack()->count(), 1);
        panel()->flashSwitch()->click();
        panel()->releaseEndSwitch()->click();
        QCOMPARE(undoStack()->count(), 2);
        for (CSceneLive *scene : scenes) {
            QVERIFY(scene->liveSettings().flash());
            QVERIFY(!scene->releaseSettings().autoReleaseAtEnd);
        }
        // Takes back both switches at once and leaves the count of 4, which belongs to the step
        // before.
        undoStackUndo();
        for (CSceneLive *scene : scenes) {
            QVERIFY(!scene->liveSettings().flash());
            QVERIFY(scene->releaseSettings().autoReleaseAtEnd);
            QCOMPARE(scene->liveSettings().loopCount(), 4.0f);
        }
    }

    // An edit of another selection never folds into the previous one.
    void otherSelectionIsOwnStep()
    {
        CSceneBank *bank = addBank("A", 0);
        const QList<CSceneLive *> scenes = twoPlayable(bank);
        select({scenes.at(0)});
        panel()->flashSwitch()->click();
        // Same switch, same direction: only the selection differs, so it alone must keep the two
        // edits apart.
        select({scenes.at(1)});
        panel()->flashSwitch()->click();
        QCOMPARE(undoStack()->count(), 2);
        // Reverts the second scene only; a merged step would have cleared the first one as well.
        undoStackUndo();
        QVERIFY(scenes.at(0)->liveSettings().flash());
        QVERIFY(!scenes.at(1)->liveSettings().flash());
    }

    // "Specific banks" preselects the named banks and guards Ok; Cancel
    // puts the combo back and pushes nothing, Ok writes the chosen banks.
    void specificBanks()
    {
        CSceneBank *first = addBank("A", 1);
        CSceneBank *second = addBank("B", 1);
        addBank("C", 1);
        CSceneLive *scene = sceneOf(first, 0);
        scene->releaseSettings().protectMode = SceneReleaseSettings::Bank;
        // Stored against the list order on purpose, so the checks can tell row order from stored
        // order.
        scene->releaseSettings().protectBanks = QStringList{second->uuid(), first->uuid()};
        select({scene});
        QCustomComboBox *combo = panel()->protectModeCombo();
        QList<int> preselected;
        bool okWhenNone = true;
        // Capturing locals by reference is fine here, as the step runs inside choose(), while they
        // are still alive.
        QObject *driver = script({[&](QWidget *dialog) {
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("BankSelectList"));
            for (QListWidgetItem *item : list->selectedItems())
                preselected << list->row(item);
            list->clearSelection();
            // Read right after clearing the selection: with banks listed but none selected, Ok
            // must be off.
            okWhenNone = static_cast<QDialogBorderless *>(dialog)->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
            press(QDialogButtonBox::Cancel)(dialog);
        }});
        choose(combo, SceneReleaseSettings::SpecificBanks);
        delete driver;
        QCOMPARE(preselected, (QList<int>{m_base, m_base + 1}));
        QVERIFY(!okWhenNone);
        QCOMPARE(combo->currentIndex(), int(SceneReleaseSettings::Bank));
        QCOMPARE(undoStack()->count(), 0);

        // Cancel left the stored banks alone, so the dialog opens with the same two preselected.
        // Ok without a touch then writes them in row order, first before second.
        driver = script({press(QDialogButtonBox::Ok)});
        choose(combo, SceneReleaseSettings::SpecificBanks);
        delete driver;
        QCOMPARE(scene->releaseSettings().protectMode, int(SceneReleaseSettings::SpecificBanks));
        QCOMPARE(scene->releaseSettings().protectBanks, (QStringList{first->uuid(), second->uuid()}));
        QCOMPARE(undoStack()->count(), 1);
    }

    // A mode every scene has already pushes nothing; another one does.
    void releaseMode()
    {
        CSceneBank *bank = addBank("A", 2);
        // Both scenes start with the mode chosen first below, so that choice changes nothing and
        // must leave the stack empty.
        for (int i = 0; i < 2; ++i)
            sceneOf(bank, i)->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        select({sceneOf(bank, 0), sceneOf(bank, 1)});
        choose(panel()->releaseModeCombo(), SceneReleaseSettings::Bank);
        QCOMPARE(undoStack()->count(), 0);
        choose(panel()->releaseModeCombo(), SceneReleaseSettings::All);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(sceneOf(bank, 0)->releaseSettings().releaseMode, int(SceneReleaseSettings::All));
    }

    // Previous Scene drops the targets; Custom keeps the ticking order.
    void jumpDialog()
    {
        CSceneBank *bank = addBank("A", 0);
        const QList<CSceneLive *> scenes = twoPlayable(bank);
        CSceneBank *other = addBank("B", 2);
        // Gives the scenes old targets, so the check after Previous Scene proves that they are
        // removed.
        for (CSceneLive *scene : scenes)
            scene->releaseSettings().jumpTargets = QStringList{sceneOf(other, 0)->uuid()};
        select(scenes);
        QObject *driver = script({[&](QWidget *dialog) {
            dialog->findChild<QWidgetJumpSceneSelection *>()->choiceGroup()->button(0)->click();
            press(QDialogButtonBox::Ok)(dialog);
        }});
        panel()->jumpButton()->click();
        delete driver;
        for (CSceneLive *scene : scenes) {
            QCOMPARE(scene->releaseSettings().jumpMode, 0);
            QVERIFY(scene->releaseSettings().jumpTargets.isEmpty());
        }

        // The first round emptied the targets, so each press here ticks an item. The lower item,
        // B1, is pressed first and must stay first; the second target is one of the edited scenes
        // itself.
        driver = script({[&](QWidget *dialog) {
            auto *page = dialog->findChild<QWidgetJumpSceneSelection *>();
            page->choiceGroup()->button(2)->click();
            pressItem(page->sceneTree(), itemOf(page->sceneTree(), 1, 1));
            pressItem(page->sceneTree(), itemOf(page->sceneTree(), 0, 0));
            press(QDialogButtonBox::Ok)(dialog);
        }});
        panel()->jumpButton()->click();
        delete driver;
        for (CSceneLive *scene : scenes) {
            QCOMPARE(scene->releaseSettings().jumpMode, 2);
            QCOMPARE(scene->releaseSettings().jumpTargets, (QStringList{sceneOf(other, 1)->uuid(), scenes.at(0)->uuid()}));
        }
    }

    // The jump dialog comes back where it was left.
    void jumpDialogGeometry()
    {
        CSceneBank *bank = addBank("A", 0);
        select(twoPlayable(bank));
        QRect left;
        QRect reopened;
        QObject *driver = script({[&](QWidget *dialog) {
            // Moves the dialog by -17 and -23 and makes it 20 narrower and 10 lower, so position
            // and size both differ from the default.
            dialog->setGeometry(dialog->geometry().translated(-17, -23).adjusted(0, 0, -20, -10));
            // Read back instead of computed, as the dialog may limit the size it was given.
            left = dialog->geometry();
            press(QDialogButtonBox::Cancel)(dialog);
        }});
        panel()->jumpButton()->click();
        delete driver;
        // The dialog was left with Cancel, so the geometry is stored without Ok as well.
        QVERIFY(QGlobalIni().contains(QStringLiteral("window/jumpPos")));
        driver = script({[&](QWidget *dialog) {
            reopened = dialog->geometry();
            press(QDialogButtonBox::Cancel)(dialog);
        }});
        panel()->jumpButton()->click();
        delete driver;
        QCOMPARE(reopened, left);
    }

    // Nothing selected: every control is off and shows no value.
    void emptySelection()
    {
        CSceneBank *bank = addBank("A", 0);
        // Selects scenes first, so the checks see controls being cleared and not their initial
        // state.
        select(twoPlayable(bank));
        select({});
        QVERIFY(!panel()->priorityCombo()->isEnabled());
        QVERIFY(!panel()->jumpButton()->isEnabled());
        QVERIFY(!panel()->numLoopsEdit()->isEnabled());
        QVERIFY(panel()->numLoopsEdit()->text().isEmpty());
        QCOMPARE(panel()->loopGroup()->checkedId(), -1);
        QVERIFY(panel()->flashSwitch()->isUndetermined());
        QVERIFY(panel()->releaseEndSwitch()->isUndetermined());
        QVERIFY(!panel()->flashSwitch()->isEnabled());
        QCOMPARE(panel()->releaseModeCombo()->currentIndex(), -1);
        QCOMPARE(panel()->protectModeCombo()->currentIndex(), -1);
        // Called directly because disabled controls send nothing. No script is running, so the
        // slot must return without opening a dialog, or the test would hang.
        panel()->onJumpToButton();
        panel()->onSceneFlash(true);
        QCOMPARE(undoStack()->count(), 0);
    }

    // Without banks the chooser lists nothing and Ok gives an empty list.
    void specificBanksWithoutBanks()
    {
        CSceneBank *bank = addBank("A", 1);
        CSceneLive *scene = sceneOf(bank, 0);
        select({scene});
        // Keeps the removed banks, one of which holds the scene under edit. Taking the first each
        // time preserves their order for putting them back.
        QList<CSceneBank *> banks;
        while (project()->bankCount() > 0) {
            banks << project()->bankAt(0);
            project()->removeBank(banks.last());
        }
        // Start values that fail the checks if the dialog never came up.
        bool okEnabled = false;
        int items = -1;
        QObject *driver = script({[&](QWidget *dialog) {
            items = dialog->findChild<QListWidget *>(QStringLiteral("BankSelectList"))->count();
            okEnabled = static_cast<QDialogBorderless *>(dialog)->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled();
            press(QDialogButtonBox::Ok)(dialog);
        }});
        panel()->onReleaseModeActivated(SceneReleaseSettings::SpecificBanks);
        delete driver;
        // The banks go back before the checks, since a failing check returns at once and would
        // leave the project without them.
        for (CSceneBank *each : banks)
            project()->appendBank(each);
        QCOMPARE(items, 0);
        // An empty list does not block Ok, unlike a list with banks and no selection in
        // specificBanks().
        QVERIFY(okEnabled);
        QCOMPARE(scene->releaseSettings().releaseMode, int(SceneReleaseSettings::SpecificBanks));
        QVERIFY(scene->releaseSettings().releaseBanks.isEmpty());
    }

    // The page button reaches the panel; a locked CONTROL page disables it.
    void reachable_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("open") << false;
        QTest::newRow("locked") << true;
    }
    void reachable()
    {
        QFETCH(bool, locked);
        // init() has already started the rig without the lock, so it is stopped before starting
        // again with the flag of this row.
        stop();
        QVERIFY(start(locked));
        QLiveWidget *live = window()->liveWidget();
        QTest::mouseClick(live->pageButton(QLiveWidget::AdvancedPage), Qt::LeftButton);
        // The page opens in both rows; the lock only disables the panel on it.
        QCOMPARE(live->currentPage(), int(QLiveWidget::AdvancedPage));
        QCOMPARE(live->advancedPage(), static_cast<QWidget *>(panel()));
        QCOMPARE(panel()->isEnabled(), !locked);
    }
};

// The class has Q_OBJECT and is defined in a source file, so its moc output has to be included
// after it, as done below.
LIVE_TEST_MAIN(tst_QAdvancedProperties)
#include "tst_QAdvancedProperties.moc"

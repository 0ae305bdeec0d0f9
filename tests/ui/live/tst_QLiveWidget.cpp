/*
 * Exercises the live page with Qt Test by sending mouse and key events to its widgets, or by
 * calling the selector, the project and the trigger host, then comparing page, scenes and undo
 * stack. Qt Test runs init() and cleanup() around each data row, so a row gets its own window and
 * builds the banks it needs. Cases that need a locked window or other settings first stop the one
 * init() opened and start another. Timers are fired by hand, which keeps the results independent
 * of real time.
 */
#include "LiveRig.h"

#include "CZentrova5TriggerHost.h"
#include "QControlPanelHideButton.h"
#include "QLiveSceneWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCTabBar.h"
#include "QVexLineEdit.h"

#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QUndoStack>

// The live page under a real window: the selection header and its play
// button, the page buttons, renaming and the remembered properties column,
// checked on the scenes, the engine and the undo stack.
class tst_QLiveWidget : public LiveTestCase
{
    Q_OBJECT

    QLiveWidget *live() const { return window()->liveWidget(); }
    // The downcast is unchecked, so the entry at i must exist and really be a CSceneLive.
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    void select(const QList<CSceneLive *> &scenes) { selector()->setSelectedScenes(scenes); }
    // Press and release are separate helpers so that playButton() can check the scenes while the
    // button is still held down.
    void pressPlay()
    {
        QTest::mousePress(live()->playButton(), Qt::LeftButton);
    }
    void releasePlay()
    {
        QTest::mouseRelease(live()->playButton(), Qt::LeftButton);
    }
    // setText() replaces the whole text instead of typing into it, and Return then ends the edit.
    // The editor must already be open. Being declared outside the slots section, this overload is
    // not picked up as a test.
    void rename(const QString &text)
    {
        QVexLineEdit *editor = live()->nameEditor();
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    // If start() fails here, Qt Test skips the body of the case, so the cases can use window()
    // without a check.
    void init()
    {
        QVERIFY(start());
        window()->setWindowModified(false);
    }
    void cleanup() { stop(); }

    // The header names one scene in its colour, else says what is selected;
    // the play button plays only a selection.
    void header_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        QTest::newRow("none") << 0 << false << QStringLiteral("No Selection") << false << false;
        QTest::newRow("one stopped") << 1 << false << QStringLiteral("Scene 1") << true << false;
        QTest::newRow("one playing") << 1 << true << QStringLiteral("Scene 1") << true << true;
        // Scene 1 plays and Scene 2 does not: a partly playing selection leaves the button enabled
        // but unchecked.
        QTest::newRow("two, one playing") << 2 << true << QStringLiteral("Multi Selection") << true << false;
    }
    void header()
    {
        QFETCH(int, selected);
        QFETCH(bool, playing);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        CSceneBank *bank = addBank(QStringLiteral("Head"), 2);
        // In hexadecimal 0, 159 and 129 are 00, 9f and 81, which gives the "#009f81" looked for in
        // the style sheet below.
        sceneOf(bank, 0)->setColor(QColor(0, 159, 129));
        if (playing)
            project()->startScene(sceneOf(bank, 0), false);
        // mid(0, selected) takes the first scenes of the pair: none for 0, Scene 1 for 1, both for
        // 2. Playback was started before this, so the header has to pick it up from the selection
        // change alone, with no timer tick.
        select(QList<CSceneLive *>{sceneOf(bank, 0), sceneOf(bank, 1)}.mid(0, selected));
        QCOMPARE(live()->headerText(), text);
        QCOMPARE(live()->playButton()->isEnabled(), enabled);
        QCOMPARE(live()->playButton()->isChecked(), checked);
        // With one scene the label must carry that scene's colour; otherwise it must still set
        // some colour.
        QVERIFY(live()->nameLabel()->styleSheet().contains(selected == 1 ? QStringLiteral("#009f81")
                                                                            : QStringLiteral("color")));
        // The reverse check: with no scene or two selected, the colour of the first scene must not
        // remain on the label.
        QCOMPARE(live()->nameLabel()->styleSheet().contains(QStringLiteral("#009f81")), selected == 1);
    }

    // A long name ends in an ellipsis; renaming starts from the full name.
    void longNameElides()
    {
        CSceneBank *bank = addBank(QStringLiteral("Long"), 1);
        const QString name = QStringLiteral("A very long scene name that cannot fit in the header of the page");
        sceneOf(bank, 0)->setName(name);
        select({sceneOf(bank, 0)});
        // U+2026 is the single ellipsis character, so three separate dots would not pass.
        QVERIFY(live()->headerText().endsWith(QChar(0x2026)));
        QTest::mouseDClick(live()->nameLabel(), Qt::LeftButton);
        QVERIFY(live()->nameEditor()->isVisible());
        QCOMPARE(live()->nameEditor()->text(), name);
        // The whole name is selected when the editor opens, so the first key typed replaces it.
        QCOMPARE(live()->nameEditor()->selectedText(), name);
    }

    // One press toggles every selected scene; its release stops only the
    // flash scenes it started.
    void playButton_data()
    {
        // The four lists run in parallel, one entry per scene, and must have the same length
        // because playButton() indexes them all by the size of this one.
        QTest::addColumn<QList<bool>>("playingBefore");
        QTest::addColumn<QList<bool>>("flash");
        QTest::addColumn<QList<bool>>("afterPress");
        QTest::addColumn<QList<bool>>("afterRelease");
        // Each scene toggles on its own state: the playing one stops and the stopped one starts.
        // Neither is a flash scene, so the release changes nothing.
        QTest::newRow("mixed selection") << QList<bool>{true, false} << QList<bool>{false, false}
                                         << QList<bool>{false, true} << QList<bool>{false, true};
        QTest::newRow("flash scene") << QList<bool>{false} << QList<bool>{true} << QList<bool>{true}
                                     << QList<bool>{false};
        // The press starts both scenes; the release stops only the first, which is the flash
        // scene, and the plain one plays on.
        QTest::newRow("flash beside a plain one") << QList<bool>{false, false} << QList<bool>{true, false}
                                                  << QList<bool>{true, true} << QList<bool>{false, true};
    }
    void playButton()
    {
        QFETCH(QList<bool>, playingBefore);
        QFETCH(QList<bool>, flash);
        QFETCH(QList<bool>, afterPress);
        QFETCH(QList<bool>, afterRelease);
        CSceneBank *bank = addBank(QStringLiteral("Play"), playingBefore.size());
        QList<CSceneLive *> scenes;
        for (int i = 0; i < playingBefore.size(); ++i) {
            scenes << sceneOf(bank, i);
            // The flash setting is made before any start, so it is in place for the whole press
            // and release.
            scenes.last()->liveSettings().setFlash(flash.at(i));
            if (playingBefore.at(i))
                project()->startScene(scenes.last(), false);
        }
        select(scenes);
        pressPlay();
        for (int i = 0; i < scenes.size(); ++i)
            QCOMPARE(scenes.at(i)->isPlaying(), afterPress.at(i));
        releasePlay();
        for (int i = 0; i < scenes.size(); ++i)
            QCOMPARE(scenes.at(i)->isPlaying(), afterRelease.at(i));
        // Starting and stopping from the button is not undoable, so no command may appear on the
        // stack.
        QCOMPARE(undoStack()->count(), 0);
    }

    // Without a selection the button is off and does nothing.
    void playWithoutSelection()
    {
        // The bank holds a scene that is deliberately left unselected, so a press that ignored the
        // selection would have something to start.
        CSceneBank *bank = addBank(QStringLiteral("Play"), 1);
        select({});
        pressPlay();
        releasePlay();
        QVERIFY(!sceneOf(bank, 0)->isPlaying());
        QVERIFY(project()->playingScenes().isEmpty());
    }

    // A scene started elsewhere shows on the button at the next tick.
    void playButtonFollowsTheScene()
    {
        CSceneBank *bank = addBank(QStringLiteral("Follow"), 1);
        select({sceneOf(bank, 0)});
        QVERIFY(!live()->playButton()->isChecked());
        project()->startScene(sceneOf(bank, 0), false);
        tick(40);
        // Emits the timer's signal by name, which runs the connected slots at once.
        // QTimer::timeout is a private signal and cannot be emitted directly from here.
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QVERIFY(live()->playButton()->isChecked());
        project()->stopScene(sceneOf(bank, 0), true);
        tick(40);
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QVERIFY(!live()->playButton()->isChecked());
    }

    // A trigger that selects a scene, or asks for the header, refreshes it.
    void triggerUpdatesHeader()
    {
        CSceneBank *bank = addBank(QStringLiteral("Trig"), 2);
        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        // Starting from another page makes the switch to the contents page below a visible effect
        // of showAddedScene().
        live()->showPage(QLiveWidget::PropertiesPage);
        CTriggerHost::instance()->showAddedScene(sceneOf(bank, 1));
        QCOMPARE(live()->headerText(), sceneOf(bank, 1)->name());
        QCOMPARE(live()->currentPage(), int(QLiveWidget::ContentsPage));
        QCOMPARE(window()->editedScene(), sceneOf(bank, 1));

        sceneOf(bank, 1)->setName(QStringLiteral("Renamed"));
        CTriggerHost::instance()->refreshLiveSelectionHeader();
        QCOMPARE(live()->headerText(), QStringLiteral("Renamed"));
    }

    // The selection handler edits the last selected scene.
    void lastSelectedIsEdited()
    {
        CSceneBank *bank = addBank(QStringLiteral("Edit"), 3);
        // Scene 2 is selected before scene 0, so the edited scene must follow the order of
        // selection and not the position in the bank.
        selector()->selectScene(sceneOf(bank, 2));
        selector()->addScene(sceneOf(bank, 0));
        QCOMPARE(window()->editedScene(), sceneOf(bank, 0));
        QCOMPARE(live()->headerText(), QStringLiteral("Multi Selection"));
    }

    void rename_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("one scene") << 1 << false << QStringLiteral("Chase") << QStringLiteral("Chase");
        // An empty text is refused, and the scene keeps the name it had.
        QTest::newRow("empty") << 1 << false << QString() << QStringLiteral("Scene 1");
        QTest::newRow("two scenes") << 2 << false << QStringLiteral("Chase") << QStringLiteral("Scene 1");
        QTest::newRow("locked") << 1 << true << QStringLiteral("Chase") << QStringLiteral("Scene 1");
    }
    // A double click on the name, or "Rename", edits one scene's name in
    // place; nothing while several are selected or the page is locked.
    void rename()
    {
        QFETCH(int, selected);
        QFETCH(bool, locked);
        QFETCH(QString, text);
        QFETCH(QString, name);
        // init() has already opened an unlocked window, which has to go before a locked one can be
        // started in its place.
        if (locked) {
            stop();
            QVERIFY(start(true));
        }
        CSceneBank *bank = addBank(QStringLiteral("Name"), 2);
        select(QList<CSceneLive *>{sceneOf(bank, 0), sceneOf(bank, 1)}.mid(0, selected));
        const bool edits = selected == 1 && !locked;
        // Pass 0 opens the editor with a double click and enters the row's text; pass 1 opens it
        // from the label's menu and enters the name the scene has by then, so the final name is
        // decided by pass 0.
        for (int way = 0; way < 2; ++way) {
            if (way == 0)
                QTest::mouseDClick(live()->nameLabel(), Qt::LeftButton);
            else
                live()->labelMenu()->actions().first()->trigger();
            QCOMPARE(live()->nameEditor()->isVisible(), edits);
            QCOMPARE(live()->nameLabel()->isVisible(), !edits);
            if (edits)
                rename(way == 0 ? text : sceneOf(bank, 0)->name());
        }
        QCOMPARE(sceneOf(bank, 0)->name(), name);
        // Committing an unchanged name still counts as a command. "Chase" therefore gives 2, one
        // for each pass, while an empty text gives 1: none from pass 0 and one from pass 1.
        QCOMPARE(undoStack()->count(), edits ? (text.isEmpty() ? 1 : 2) : 0);
        QVERIFY(live()->nameLabel()->isVisible());
        QVERIFY(!live()->nameEditor()->isVisible());
    }

    // The page buttons show one page each and bring a hidden column back
    // without the bank tabs' toggle hearing of it.
    void pages()
    {
        QCOMPARE(live()->currentPage(), int(QLiveWidget::ContentsPage));
        QVERIFY(live()->contentsPage()->isVisible());
        live()->bankTabs()->hidePropertiesButton()->click();
        QVERIFY(!live()->propertiesColumn()->isVisible());
        QTest::mouseClick(live()->pageButton(QLiveWidget::AdvancedPage), Qt::LeftButton);
        QVERIFY(live()->propertiesColumn()->isVisible());
        // The toggle is checked while the column is hidden, so it has to be unchecked again once a
        // page button brings the column back.
        QVERIFY(!live()->bankTabs()->hidePropertiesButton()->isChecked());
        QCOMPARE(live()->currentPage(), int(QLiveWidget::AdvancedPage));
        QVERIFY(live()->advancedPage()->isVisible());
        QVERIFY(!live()->contentsPage()->isVisible());
        QVERIFY(live()->advancedPage()->isEnabled());
        live()->showPage(QLiveWidget::PropertiesPage);
        QCOMPARE(live()->currentPage(), int(QLiveWidget::PropertiesPage));
        QVERIFY(live()->propertiesPage()->isVisible());
        QVERIFY(!live()->advancedPage()->isVisible());
        // 7 is no page's index; such a call is ignored and the current page stays.
        live()->showPage(7);
        QCOMPARE(live()->currentPage(), int(QLiveWidget::PropertiesPage));
    }

    // The counterpart of the enabled check in pages(): in a locked window the advanced page is
    // disabled, even when it is asked for by showPage().
    void advancedPageLocked()
    {
        stop();
        QVERIFY(start(true));
        live()->showPage(QLiveWidget::AdvancedPage);
        QVERIFY(!live()->advancedPage()->isEnabled());
    }

    // Missing, the properties column shows; the toggle's state is kept.
    void rememberedPropertiesColumn_data()
    {
        // The text is appended directly after the [General] section of the settings, so a key
        // given here belongs to that group.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("true") << QByteArray("LiveHideProperties=true\n") << true;
        QTest::newRow("false") << QByteArray("LiveHideProperties=false\n") << false;
    }
    void rememberedPropertiesColumn()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, hidden);
        stop();
        QVERIFY(m_rig.open(QByteArray("[General]\nLockEditMode=false\n") + line));
        // isVisible() is true only if the parents are shown too, so the page holding the column
        // must be the active one before it is checked.
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        QCOMPARE(live()->propertiesColumn()->isVisible(), !hidden);
        QCOMPARE(live()->bankTabs()->hidePropertiesButton()->isChecked(), hidden);
        // One click flips the state that was read at opening, and the stored value must follow:
        // the "true" row opens hidden, shows the column and leaves false behind.
        live()->bankTabs()->hidePropertiesButton()->click();
        m_rig.close();
        QCOMPARE(m_rig.setting(QStringLiteral("LiveHideProperties")).toBool(), !hidden);
    }

    // The current bank is the tab bar's, and a reset empties the page.
    void currentBankAndReset()
    {
        CSceneBank *bank = addBank(QStringLiteral("Second"), 2);
        // The index comes from the project instead of being assumed, as the new bank need not be
        // the first.
        window()->setCurrentBankIndex(project()->bankIndex(bank));
        QCOMPARE(live()->bankTabs()->bankTabBar()->currentIndex(), project()->bankIndex(bank));
        QCOMPARE(window()->currentBankIndex(), project()->bankIndex(bank));
        select({sceneOf(bank, 0)});
        // The spy is attached after the selection is made, so it counts only signals sent by
        // reset().
        QSignalSpy selections(selector(), &CSceneSelector::sceneSelectionChanged);
        live()->reset();
        QCOMPARE(live()->bankTabs()->bankTabBar()->count(), 0);
        QCOMPARE(live()->currentBankIndex(), -1);
        QCOMPARE(selector()->count(), 0);
        // reset() clears the selection silently: the selector is empty, yet no
        // sceneSelectionChanged was emitted.
        QCOMPARE(selections.count(), 0);
        QVERIFY(!live()->sceneButton(sceneOf(bank, 0)));
    }
};

LIVE_TEST_MAIN(tst_QLiveWidget)
#include "tst_QLiveWidget.moc"

/*
 * Runs the whole main window under Qt Test, off screen, and checks what clicks, keys, drops and
 * settings do to it. Each test opens a window through the rig, acts on it, then compares the
 * window's state with the shared project, the stored settings, the undo stack or the message boxes
 * the rig recorded. The rig's preset answer replies to those boxes, so it must be set before the
 * action that asks. The project, undo stack and mapping manager are reached through global
 * accessors rather than through the window, so cleanup closes the window and empties the stack
 * between data rows.
 */
#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "LiveSceneCommands.h"
#include "QBusyIndicator.h"
#include "QElideLabel.h"
#include "QFixtureMenuWidget.h"
#include "QGraphicsViewPosition.h"
#include "QMatrixWidget.h"
#include "QControlPanelHideButton.h"
#include "QControlPanelWidget.h"
#include "QButtonScene.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QControlPatchList.h"
#include "QSetupListWidget.h"
#include "QSetupWidget.h"
#include "QTouchWidget.h"
#include "QVexDialog.h"
#include "QVexUndoCommand.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "ZenTestMain.h"
#include "ui/controls/ControlGestures.h"

#include <QAction>
#include <QButtonGroup>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

namespace {

// Adds a fixture built from a library profile straight to the project, without telling the window,
// so views show it only after their own refresh. Returns null when the profile can't be found;
// callers wrap the call in QVERIFY so that the test stops there. The fixture is left to the
// project and not deleted here.
CDmxFixture *patchPar(CZentrova5Project *project, const QString &name)
{
    CFPXFixture *profile = project->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
    if (!profile)
        return nullptr;
    auto *fixture = new CDmxFixture(profile);
    fixture->setName(name);
    project->AddFixture(fixture);
    return fixture;
}

// Copies the bank's scenes in their bank order, so later changes to the bank don't alter the list.
// The cast is unchecked: the bank must hold nothing but CSceneLive objects.
QList<CSceneLive *> bankScenes(CSceneBank *bank)
{
    QList<CSceneLive *> scenes;
    for (CScene *scene : *bank)
        scenes << static_cast<CSceneLive *>(scene);
    return scenes;
}

} // namespace

// The main window driven as a person would: page buttons, keys, drops, the
// splitter and the page buttons of the control panel; checked against the
// project, the settings and the undo stack.
class tst_QZentrova5MainWindow : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    CSceneSelector *selector() const { return window()->liveWidget()->sceneSelector(); }
    // The control panel is the second pane of the splitter. The result is 0 when the pane is
    // collapsed, and also when the splitter has no second pane, because value() falls back to 0
    // past the end of the list.
    int panelSize() const { return window()->splitter()->sizes().value(1); }

    // The first bank with three scenes, all of them selected.
    QList<CSceneLive *> threeSelectedScenes()
    {
        CSceneBank *bank = project()->bankAt(0);
        // The loop ends only because each insertion raises the bank's count. A bank that starts
        // with one scene gets "Scene 2" and "Scene 3".
        while (bank->count() < 3) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("Scene %1").arg(bank->count() + 1));
            scene->setBank(bank);
            project()->insertSceneInBank(scene, -1);
        }
        // Takes the bank's whole content, not just three scenes. Tests that count three playing
        // scenes therefore need a bank that started with three or fewer.
        const QList<CSceneLive *> scenes = bankScenes(bank);
        selector()->setSelectedScenes(scenes);
        return scenes;
    }

private slots:
    // Qt Test calls this after each data row, also when a check in the row failed, so a window or
    // undo commands left by one row don't reach the next.
    void cleanup()
    {
        m_rig.close();
        undoStackClear();
    }

    void pageButtonsSwitchPages_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("CONTROL") << int(QZentrova5MainWindow::ControlPage);
        QTest::newRow("TOUCH") << int(QZentrova5MainWindow::TouchPage);
        // The window opens on SETUP, so this row has to come from another page for the click to
        // change anything.
        QTest::newRow("SETUP from CONTROL") << int(QZentrova5MainWindow::SetupPage);
    }
    void pageButtonsSwitchPages()
    {
        QFETCH(int, page);
        QVERIFY(m_rig.open());
        if (page == QZentrova5MainWindow::SetupPage)
            QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::ControlPage), Qt::LeftButton);
        QTest::mouseClick(window()->pageButton(page), Qt::LeftButton);
        // The page is checked in three places that must agree: the window, the edit state kept in
        // the project and the checked button. Then just one of the three page widgets may be
        // visible.
        QCOMPARE(window()->activePage(), page);
        QCOMPARE(project()->editState().activePage, page);
        QVERIFY(window()->pageButton(page)->isChecked());
        QCOMPARE(window()->setupWidget()->isVisible(), page == QZentrova5MainWindow::SetupPage);
        QCOMPARE(window()->liveWidget()->isVisible(), page == QZentrova5MainWindow::ControlPage);
        QCOMPARE(window()->getTouchWidget()->isVisible(), page == QZentrova5MainWindow::TouchPage);
        // Locking is offered on CONTROL and TOUCH but not on SETUP, and the menu action and the
        // button must follow the page together.
        QCOMPARE(window()->lockAction()->isEnabled(), page != QZentrova5MainWindow::SetupPage);
        QCOMPARE(window()->lockButton()->isEnabled(), page != QZentrova5MainWindow::SetupPage);
    }

    // The page already shown is not refreshed again: a fixture patched behind
    // the window's back shows only after a real change of page.
    void activePageButtonRefreshesNothing()
    {
        QVERIFY(m_rig.open());
        QCOMPARE(window()->activePage(), int(QZentrova5MainWindow::SetupPage));
        window()->setupWidget()->setCurrentTab(QSetupWidget::ListTab);
        const QAbstractItemModel *list = window()->setupWidget()->listPage()->patchList()->model();
        // The test compares with this count instead of a fixed number, so it doesn't depend on
        // what the project holds at the start.
        const int before = list->rowCount();
        QVERIFY(patchPar(project(), QStringLiteral("Late par")));
        QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::SetupPage), Qt::LeftButton);
        QCOMPARE(list->rowCount(), before);
        // A click on the button of the current page must not uncheck it, although the click
        // changes nothing else.
        QVERIFY(window()->pageButton(QZentrova5MainWindow::SetupPage)->isChecked());
        // Leaving SETUP and coming back is a real change of page, so the list now reads the
        // project again and gains exactly the one late fixture.
        QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::ControlPage), Qt::LeftButton);
        QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::SetupPage), Qt::LeftButton);
        QCOMPARE(list->rowCount(), before + 1);
        window()->setupWidget()->setCurrentTab(QSetupWidget::GridTab);
    }

    void lockedStartKeepsToItsPage_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<int>("page");
        // Pairs a lock value with the page it holds the window on: 2 keeps CONTROL and 4 keeps
        // TOUCH.
        QTest::newRow("CONTROL") << 2 << int(QZentrova5MainWindow::ControlPage);
        QTest::newRow("TOUCH") << 4 << int(QZentrova5MainWindow::TouchPage);
    }
    void lockedStartKeepsToItsPage()
    {
        QFETCH(int, lock);
        QFETCH(int, page);
        QVERIFY(m_rig.openLocked(lock));
        QCOMPARE(window()->lockIndex(), lock);
        QCOMPARE(window()->activePage(), page);
        // Counts through the page values from SETUP to TOUCH, so these must stay consecutive. With
        // lock 2 only the CONTROL button may be enabled, with lock 4 only the TOUCH button.
        for (int other = QZentrova5MainWindow::SetupPage; other <= QZentrova5MainWindow::TouchPage; ++other)
            QCOMPARE(window()->pageButton(other)->isEnabled(), other == page);
        // A lock disables the TOUCH button but doesn't hide it; hiding it is a separate state,
        // covered by hidingTheTouchPageLeavesIt.
        QVERIFY(window()->pageButton(QZentrova5MainWindow::TouchPage)->isVisible());
        QVERIFY(window()->lockAction()->isChecked());
        QCOMPARE(window()->lockAction()->text(), QStringLiteral("Unlock"));
        QVERIFY(window()->lockButton()->styleSheet().contains(QStringLiteral("red")));
        // Mapping can't be started while the window is locked, so each mapping action has to be
        // disabled too.
        for (QAction *action : window()->mappingActions())
            QVERIFY(!action->isEnabled());
        QVERIFY(!window()->editedScene());
    }

    void setupPageDropsItsScenesAndData()
    {
        QVERIFY(m_rig.open());
        // The window opens on SETUP, so the test leaves that page first; otherwise the later call
        // would not be a change of page.
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        CDmxFixture *par = patchPar(project(), QStringLiteral("Par"));
        QVERIFY(par);
        // The page's scene list and data are filled by hand while CONTROL is shown, so that the
        // empty checks after the switch have something to prove.
        project()->setupPageScenes().append(new CSceneLive);
        QVERIFY(CShow::GetFixtureData(project()->setupPageData(), par));
        window()->setActivePage(QZentrova5MainWindow::SetupPage);
        QVERIFY(project()->setupPageScenes().isEmpty());
        QVERIFY(project()->setupPageData().isEmpty());
    }

    void spaceStartsAndStopsTheSelection_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("editMode");
        // Modifiers travel as an int and are turned back into Qt::KeyboardModifiers at the key
        // click.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("playsAfter");
        QTest::addColumn<int>("positionAfter");
        QTest::newRow("playing stops") << true << false << int(Qt::NoModifier) << false << 500;
        QTest::newRow("stopped starts where it stands") << false << false << int(Qt::NoModifier) << true << 500;
        QTest::newRow("edit mode keeps the position") << false << true << int(Qt::NoModifier) << true << 500;
        // Only edit mode together with Ctrl rewinds. Each scene stands at 500 ms before the key;
        // this row ends at 0, while edit mode alone and Ctrl alone both leave 500.
        QTest::newRow("edit mode with Ctrl starts at 0") << false << true << int(Qt::ControlModifier) << true << 0;
        QTest::newRow("Ctrl outside edit mode") << false << false << int(Qt::ControlModifier) << true << 500;
    }
    void spaceStartsAndStopsTheSelection()
    {
        QFETCH(bool, playing);
        QFETCH(bool, editMode);
        QFETCH(int, modifiers);
        QFETCH(bool, playsAfter);
        QFETCH(int, positionAfter);
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(editMode);
        const QList<CSceneLive *> scenes = threeSelectedScenes();
        for (CSceneLive *scene : scenes) {
            // Each plays on its own: none releases the others of its bank.
            scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
            scene->liveSettings().setPlayMode(CLiveSettings::PlayFromLastPosition);
            if (playing)
                project()->startScene(scene, false);
            // Seeking comes after the optional start, so playing and stopped scenes both stand at
            // 500 ms when the key arrives, whatever starting does to the position.
            scene->seek(VEXTime::fromMSecs(500));
        }
        QSignalSpy refreshes(window(), &QZentrova5MainWindow::updateView);
        QTest::keyClick(window(), Qt::Key_Space, Qt::KeyboardModifiers(modifiers));
        // One key press gives one refresh for the whole selection, not one for each of the three
        // scenes.
        QCOMPARE(refreshes.count(), 1);
        QCOMPARE(project()->playingScenes().size(), playsAfter ? 3 : 0);
        for (CSceneLive *scene : scenes) {
            QCOMPARE(project()->isPlayingScene(scene), playsAfter);
            // The position is compared to the millisecond, without tolerance. A step that let the
            // scenes' time run on between the key and this line would break the rows where they
            // play.
            QCOMPARE(scene->currentTime().msecs(), qint64(positionAfter));
        }
    }

    // A click on a button's strip selects a scene alone, Ctrl+click adds
    // one; the last selected scene is the one edited, and the control panel
    // hears of the selection.
    void sceneButtonsSelect()
    {
        QVERIFY(m_rig.open());
        QTest::mouseClick(window()->pageButton(QZentrova5MainWindow::ControlPage), Qt::LeftButton);
        const QList<CSceneLive *> scenes = threeSelectedScenes();
        // The scenes were put into the project directly, so the window is refreshed before the
        // buttons that stand for them are looked up.
        window()->OnUpdateView();
        QButtonScene *second = window()->liveWidget()->sceneButton(scenes.at(1));
        QButtonScene *third = window()->liveWidget()->sceneButton(scenes.at(2));
        QVERIFY(second && third);
        // Gives the middle of the strip along the button's right edge. With a width of 100 and a
        // strip of 20 the click lands at x = 90, half way down.
        const auto strip = [](QButtonScene *button) {
            return QPoint(button->width() - button->stripWidth() / 2, button->height() / 2);
        };
        // All three scenes are selected at this point, so a plain click has to drop the other two
        // as well as keep the second.
        QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, strip(second));
        QCOMPARE(window()->selectedLiveScenes(), QList<CSceneLive *>{scenes.at(1)});
        QTest::mouseClick(third, Qt::LeftButton, Qt::ControlModifier, strip(third));
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(window()->selectedLiveScenes(), (QList<CSceneLive *>{scenes.at(1), scenes.at(2)}));
        QVERIFY(second->isSelected() && third->isSelected());
        QVERIFY(!window()->liveWidget()->sceneButton(scenes.at(0))->isSelected());
        QCOMPARE(window()->editedScene(), scenes.at(2));
        QCOMPARE(window()->controlPanel()->scenes(), (QList<CSceneLive *>{scenes.at(1), scenes.at(2)}));
        QCOMPARE(window()->liveWidget()->headerText(), QStringLiteral("Multi Selection"));
    }

    void spaceWithoutSelectionOnlyRefreshes()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        // Clears the selection explicitly, so the test doesn't depend on what the page selects
        // when it is shown.
        selector()->setSelectedScenes({});
        QSignalSpy refreshes(window(), &QZentrova5MainWindow::updateView);
        QTest::keyClick(window(), Qt::Key_Space);
        // The refresh is sent even though no scene could be started or stopped.
        QCOMPARE(refreshes.count(), 1);
        QVERIFY(project()->playingScenes().isEmpty());
    }

    // F11 is the View menu's Full Screen, a toggle with a check mark; the
    // frame's Escape leaves full screen, and the next F11 enters it again.
    void keysSwitchTheFrameToFullScreen()
    {
        QVERIFY(m_rig.open());
        QAction *action = window()->fullScreenAction();
        QVERIFY(action->shortcuts().contains(QKeySequence(Qt::Key_F11)));
        QTest::keyClick(window(), Qt::Key_F11);
        // A window's state may change only after events have been processed, so this polls until
        // it does instead of checking once.
        QTRY_VERIFY(m_rig.frame->isFullScreen());
        QVERIFY(action->isChecked());
        QTest::keyClick(window(), Qt::Key_F11);
        QTRY_VERIFY(!m_rig.frame->isFullScreen());
        QVERIFY(!action->isChecked());
        QTest::keyClick(window(), Qt::Key_F11);
        QTRY_VERIFY(m_rig.frame->isFullScreen());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!m_rig.frame->isFullScreen());
        // This press proves that Escape also reset the action. If the check mark had stayed on,
        // F11 would toggle it off and the frame would not return to full screen.
        QTest::keyClick(window(), Qt::Key_F11);
        QTRY_VERIFY(m_rig.frame->isFullScreen());
        QVERIFY(action->isChecked());
        window()->setFullScreen(false);
    }

    void dropsTakeOnlyLocalProjects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("uriList");
        QTest::addColumn<bool>("accepted");
        const QString local = QUrl::fromLocalFile(QStringLiteral("/shows/x.pxr")).toString();
        QTest::newRow("x.pxr") << local << QString() << true;
        // The suffix is matched with its case, so "x.PXR" is refused where "x.pxr" is taken.
        QTest::newRow("x.PXR") << QUrl::fromLocalFile(QStringLiteral("/shows/x.PXR")).toString() << QString() << false;
        QTest::newRow("x.pxr.bak") << QUrl::fromLocalFile(QStringLiteral("/shows/x.pxr.bak")).toString() << QString()
                                   << false;
        QTest::newRow("remote") << QStringLiteral("http://example.org/x.pxr") << QString() << false;
        QTest::newRow("URI list only") << QString() << local << true;
        // Plain text wins over the URI list. The text "x.pxr" is no local file URL, so the drop is
        // refused although the list alone would be accepted, as the row above shows.
        QTest::newRow("text before the URI list") << QStringLiteral("x.pxr") << local << false;
    }
    void dropsTakeOnlyLocalProjects()
    {
        QFETCH(QString, text);
        QFETCH(QString, uriList);
        QFETCH(bool, accepted);
        QVERIFY(m_rig.open());
        QMimeData data;
        // Each format is set only when the row supplies it, so "URI list only" sets no plain text
        // of its own.
        if (!text.isEmpty())
            data.setText(text);
        if (!uriList.isEmpty())
            data.setUrls({QUrl(uriList)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The event starts out refused, so it can end up accepted only if the window accepts it.
        enter.ignore();
        QCoreApplication::sendEvent(window(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
        // Copy and move are both offered, and the window has to choose move when it takes the
        // project.
        if (accepted)
            QCOMPARE(enter.dropAction(), Qt::MoveAction);
    }

    // A dropped project replaces the current one after the save question and
    // opens on the CONTROL page, first in the recent list.
    void dropOpensTheProject()
    {
        QVERIFY(m_rig.open());
        // The fixture marks the saved file: after the drop the project must hold exactly one
        // fixture again.
        QVERIFY(patchPar(project(), QStringLiteral("Dropped par")));
        const QString path = m_rig.dir.filePath(QStringLiteral("dropped.pxr"));
        QVERIFY(window()->saveProject(path));
        window()->createNewProject();
        // The flag is set after the new project has been made, so that creating it can't clear the
        // flag again. Without the flag there would be no save question.
        window()->setWindowModified(true);
        m_rig.answer = QMessageBox::No;

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // A real drag sends an enter event before the drop, and the test keeps that order.
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &drop);
        QCOMPARE(m_rig.boxes.size(), 1);
        // The new project has no file yet, so the question names none. For a saved project it
        // does, as closeProjectAsksWhenModified checks.
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("Save unsaved project before closing?"));
        QCOMPARE(window()->projectPath(), path);
        QCOMPARE(project()->GetFixtures().size(), 1);
        QCOMPARE(window()->activePage(), int(QZentrova5MainWindow::ControlPage));
        QCOMPARE(m_rig.setting(QStringLiteral("files/recentFileList")).toStringList().value(0), path);
    }

    void closeProjectAsksWhenModified_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("saved");
        // The Cancel answer is there on purpose: if the question were asked after all,
        // closeProject would return false and the row would fail.
        QTest::newRow("unmodified") << false << int(QMessageBox::Cancel) << true << false;
        QTest::newRow("Yes saves") << true << int(QMessageBox::Yes) << true << true;
        QTest::newRow("No discards") << true << int(QMessageBox::No) << true << false;
        QTest::newRow("Cancel keeps") << true << int(QMessageBox::Cancel) << false << false;
    }
    void closeProjectAsksWhenModified()
    {
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, result);
        QFETCH(bool, saved);
        QVERIFY(m_rig.open());
        const QString path = m_rig.dir.filePath(QStringLiteral("asked.pxr"));
        QVERIFY(window()->saveProject(path));
        const QDateTime before = QFileInfo(path).lastModified();
        QVERIFY(patchPar(project(), QStringLiteral("Changed")));
        // Sets the flag after the fixture is added, so the row decides whether the project counts
        // as modified. The "unmodified" row stays unmodified despite the new fixture.
        window()->setWindowModified(modified);
        m_rig.answer = answer;
        // Lets the clock move on, so that a save in closeProject gives the file a different time
        // from the one read before. Saved or not saved is judged by that time alone.
        QTest::qWait(20);
        QCOMPARE(window()->closeProject(), result);
        QCOMPARE(m_rig.boxes.size(), modified ? 1 : 0);
        if (modified)
            QCOMPARE(m_rig.boxes.first().text, QStringLiteral("Save modifications to project : asked.pxr ?"));
        QCOMPARE(QFileInfo(path).lastModified() != before, saved);
    }

    // The open project stays; only the file's entry leaves the list.
    void openingAMissingFileKeepsTheProject()
    {
        QVERIFY(m_rig.open());
        const QString missing = m_rig.dir.filePath(QStringLiteral("missing.pxr"));
        // The second entry shows that only the path being opened is taken out: "/other.pxr" stays
        // in the list, although the test never creates such a file.
        QVERIFY(m_rig.writeIni("[files]\nrecentFileList=" + missing.toUtf8() + ", /other.pxr\n"));
        QVERIFY(patchPar(project(), QStringLiteral("Old")));
        // The call returns true here as well, so its result doesn't mean that a project was
        // loaded. The checks below establish that the old one is still open.
        QVERIFY(window()->openProject(missing));
        QCOMPARE(m_rig.setting(QStringLiteral("files/recentFileList")).toStringList(),
                 QStringList{QStringLiteral("/other.pxr")});
        QCOMPARE(project()->GetFixtures().size(), 1);
        QCOMPARE(project()->bankCount(), 1);
        QCOMPARE(m_rig.boxes.size(), 1);
    }

    // A scene an undone addition took out of the project leaves the
    // selection with the refresh the undo asks for.
    void sceneGoneFromTheProjectLeavesTheSelector()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        auto *command = new AddPXRSceneCommand(project()->bankAt(0), nullptr, window());
        // The scene is fetched before the command is handed to the undo stack. Undoing then takes
        // exactly this scene out of the project.
        CSceneLive *added = command->scene();
        pushUndoCommand(command);
        CSceneLive *first = bankScenes(project()->bankAt(0)).first();
        selector()->setSelectedScenes({first, added});
        // Two selected scenes also prove that the bank's first scene and the added one are
        // different objects.
        QCOMPARE(window()->selectedLiveScenes().size(), 2);
        int changes = 0;
        // Connected only after the selection is made, so the counter sees nothing but the change
        // caused by the undo.
        connect(selector(), &CSceneSelector::sceneSelectionChanged, this, [&changes] { ++changes; });
        undoStack()->undo();
        QCOMPARE(window()->selectedLiveScenes(), QList<CSceneLive *>{first});
        QCOMPARE(changes, 1);
        QCOMPARE(window()->controlPanel()->scenes(), QList<CSceneLive *>{first});
    }

    void panelWindowPlaceFollowsAttachment_data()
    {
        QTest::addColumn<bool>("detached");
        QTest::newRow("attached") << false;
        QTest::newRow("detached") << true;
    }
    void panelWindowPlaceFollowsAttachment()
    {
        QFETCH(bool, detached);
        // "@ByteArray(...)" is how QSettings writes a byte array. The content is no usable window
        // geometry, but a stored value alone is enough to detach the panel.
        QVERIFY(m_rig.open("[General]\nControlPanelWindowPos=@ByteArray(stale)\n"));
        // A stored place detaches the panel at start.
        QVERIFY(window()->isControlPanelDetached());
        // Closing the panel's own window attaches the panel again; it doesn't hide it.
        if (!detached)
            window()->controlPanelWindow()->close();
        // Objects released with deleteLater go away only when such events are delivered. No event
        // loop runs here, so they are delivered by hand before the state is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window()->isControlPanelDetached(), detached);
        QCOMPARE(window()->controlPanel()->isDetached(), detached);
        QCOMPARE(window()->setupWidget()->hidePanelButton()->isEnabled(), !detached);
        m_rig.close();
        // The key decides how the next start looks, so closing with the panel attached must remove
        // the stale entry and not just leave it unwritten. The splitter's state is stored in both
        // cases.
        QCOMPARE(m_rig.hasSetting(QStringLiteral("ControlPanelWindowPos")), detached);
        QVERIFY(m_rig.hasSetting(QStringLiteral("MainWindowSplitter")));
    }

    // A place saved on a screen that is gone comes back inside the screens.
    void detachedPanelComesBackOnScreen()
    {
        // A widget that is never shown serves to produce a valid geometry value for a place far
        // outside the screens.
        QWidget probe;
        probe.setGeometry(5000, 4000, 300, 200);
        QVERIFY(m_rig.writeIni(QByteArray()));
        QGlobalIni().setValue(QStringLiteral("ControlPanelWindowPos"), probe.saveGeometry());
        // Uses start() because the settings were prepared by hand above and have to be read as
        // they are.
        QVERIFY(m_rig.start());
        QVERIFY(window()->isControlPanelDetached());
        QRect screens;
        // Joining an empty rectangle with a screen's gives that screen's, so the first pass needs
        // no special case. The result is the rectangle around all screens.
        for (const QScreen *screen : QGuiApplication::screens())
            screens = screens.united(screen->geometry());
        QVERIFY(screens.contains(window()->controlPanelWindow()->geometry()));
    }

    void hidingADetachedPanelAttachesItFirst()
    {
        QVERIFY(m_rig.open());
        window()->controlPanel()->detachAction()->trigger();
        QVERIFY(window()->isControlPanelDetached());
        // The pages' hide buttons are disabled while the panel has its own window. They work again
        // once it is back in the splitter, which the end of this test checks.
        QVERIFY(!window()->liveWidget()->hidePanelButton()->isEnabled());
        window()->setControlPanelHidden(true);
        QVERIFY(!window()->isControlPanelDetached());
        // The panel must be a child of the splitter again before it is collapsed; otherwise the
        // size of 0 below could come from a missing pane.
        QCOMPARE(window()->controlPanel()->parentWidget(), window()->splitter());
        QCOMPARE(panelSize(), 0);
        QCOMPARE(m_rig.setting(QStringLiteral("ControlPanelHidden")).toBool(), true);
        QVERIFY(window()->liveWidget()->hidePanelButton()->isEnabled());
        QVERIFY(window()->liveWidget()->hidePanelButton()->isChecked());
    }

    // The splitter dragged until the panel is gone, and back.
    void draggingTheSplitterStoresTheHiddenState()
    {
        QVERIFY(m_rig.open());
        QVERIFY(panelSize() > 0);
        // In a QSplitter, handle 1 sits before the second pane, so it lies between the pages and
        // the control panel.
        QSplitterHandle *handle = window()->splitter()->handle(1);
        const QPoint start(5, 0);
        // Dragging down by the splitter's full height goes further than the panel is high, which
        // pushes it to its collapsed state.
        const QPoint down(0, window()->splitter()->height());
        gesture::press(handle, start);
        gesture::drag(handle, start + down);
        gesture::release(handle, start + down);
        QCOMPARE(panelSize(), 0);
        QCOMPARE(m_rig.setting(QStringLiteral("ControlPanelHidden")).toBool(), true);
        // The TOUCH page isn't the one shown, yet its button has to follow the panel, since the
        // hidden state is shared by the pages.
        QControlPanelHideButton *button = window()->getTouchWidget()->hidePanelButton();
        QVERIFY(button->isChecked());
        QCOMPARE(button->toolTip(), QStringLiteral("Show control panel"));

        // Positions are relative to the handle, which moved down with the drag, so the same start
        // point hits it again.
        gesture::press(handle, start);
        gesture::drag(handle, start - QPoint(0, 350));
        gesture::release(handle, start - QPoint(0, 350));
        QVERIFY(panelSize() > 0);
        QCOMPARE(m_rig.setting(QStringLiteral("ControlPanelHidden")).toBool(), false);
        QVERIFY(!button->isChecked());
        QCOMPARE(button->toolTip(), QStringLiteral("Hide control panel"));
    }

    // A page's button hides the panel for every page, and the next start
    // comes back hidden.
    void pageButtonHidesThePanel()
    {
        QVERIFY(m_rig.open());
        QTest::mouseClick(window()->setupWidget()->hidePanelButton(), Qt::LeftButton);
        QCOMPARE(panelSize(), 0);
        QVERIFY(window()->liveWidget()->hidePanelButton()->isChecked());
        // This start gets its hidden flag from settings written here, so it tests the reading of
        // the flag and not the click above.
        QVERIFY(m_rig.open("[General]\nControlPanelHidden=true\n"));
        QCOMPARE(panelSize(), 0);
        QVERIFY(window()->getTouchWidget()->hidePanelButton()->isChecked());
    }

    void splitterStateComesBack()
    {
        QVERIFY(m_rig.open());
        window()->splitter()->setSizes({500, 320});
        // QSplitter fits the requested sizes to the room it has, so the sizes it really took are
        // compared and not 500 and 320.
        const QList<int> sizes = window()->splitter()->sizes();
        m_rig.close();
        // Starts on the settings that close() has just written; giving new contents here would
        // lose the stored state.
        QVERIFY(m_rig.start());
        QCOMPARE(window()->splitter()->sizes(), sizes);
    }

    void touchFullScreen_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("on");
        QTest::newRow("TOUCH") << int(QZentrova5MainWindow::TouchPage) << true;
        QTest::newRow("CONTROL does nothing") << int(QZentrova5MainWindow::ControlPage) << false;
    }
    void touchFullScreen()
    {
        QFETCH(int, page);
        QFETCH(bool, on);
        QVERIFY(m_rig.open());
        window()->setActivePage(page);
        // Mapping is switched on first, so that full screen has a recording to suspend and bring
        // back.
        window()->setMappingMode(1);
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        QVERIFY(manager->isRecording());
        QSignalSpy states(window(), &QZentrova5MainWindow::touchFullScreenStateChanged);
        // The full-screen button belongs to the TOUCH page and can't be clicked from CONTROL, so
        // that row calls the setter directly.
        if (page == QZentrova5MainWindow::TouchPage)
            QTest::mouseClick(window()->getTouchWidget()->fullScreenButton(), Qt::LeftButton);
        else
            window()->setTouchFullScreen(true);
        QCOMPARE(window()->isTouchFullScreen(), on);
        QTRY_COMPARE(m_rig.frame->isFullScreen(), on);
        QCOMPARE(m_rig.frame->titleBar()->isVisible(), !on);
        // Full screen also collapses the control panel. On CONTROL the panel keeps its size and no
        // state signal is sent.
        QCOMPARE(panelSize() == 0, on);
        QCOMPARE(manager->isRecording(), !on);
        QCOMPARE(window()->getTouchWidget()->buttonColumn()->isHidden(), on);
        QCOMPARE(states.count(), on ? 1 : 0);
        if (!on)
            return;
        // Escape leaves it, and mapping mode comes back.
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!window()->isTouchFullScreen());
        QTRY_VERIFY(!m_rig.frame->isFullScreen());
        QVERIFY(m_rig.frame->titleBar()->isVisible());
        QVERIFY(panelSize() > 0);
        QVERIFY(manager->isRecording());
        QCOMPARE(manager->recordKind(), 1);
        // The mapping manager is a single shared object, so recording is switched off before the
        // test ends.
        window()->setMappingMode(QZentrova5MainWindow::NoMapping);
    }

    void mappingButtonsSwitchMappingMode()
    {
        QVERIFY(m_rig.open());
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        const QList<QAction *> actions = window()->mappingActions();
        QCOMPARE(actions.size(), 3);
        // An action's index is its mapping mode: action 1 sets mode 1, and the manager records
        // that kind.
        actions.at(1)->trigger();
        QCOMPARE(window()->mappingMode(), 1);
        QVERIFY(manager->isRecording());
        QCOMPARE(manager->recordKind(), 1);
        actions.at(0)->trigger();
        QCOMPARE(window()->mappingMode(), 0);
        QVERIFY(actions.at(0)->isChecked());
        QVERIFY(!actions.at(1)->isChecked());
        // Triggering the active action again switches mapping off, whereas triggering another one
        // switches straight over to it.
        actions.at(0)->trigger();
        QCOMPARE(window()->mappingMode(), int(QZentrova5MainWindow::NoMapping));
        QVERIFY(!actions.at(0)->isChecked());
        QVERIFY(!manager->isRecording());
    }

    void busyIndicatorHoldsTheRefresh()
    {
        QVERIFY(m_rig.open());
        QTimer *timer = window()->refreshTimer();
        // 40 ms makes 25 refreshes a second. The busy indicator stops this timer while it runs and
        // starts it again when hidden.
        QCOMPARE(timer->interval(), 40);
        QVERIFY(timer->isActive());
        window()->showBusyIndicator(QStringLiteral("Opening project ..."));
        QVERIFY(!timer->isActive());
        QVERIFY(window()->busyIndicator()->isRunning());
        QCOMPARE(window()->busyIndicator()->geometry(), window()->rect());
        window()->setBusyIndicatorText(QStringLiteral("Init project... "));
        // Texts are collected: a new one is added after the earlier ones and doesn't replace them.
        QCOMPARE(window()->busyIndicator()->messages(),
                 (QStringList{QStringLiteral("Opening project ..."), QStringLiteral("Init project... ")}));
        window()->hideBusyIndicator();
        QVERIFY(timer->isActive());
        QVERIFY(!window()->busyIndicator()->isRunning());

        // Nothing covers the splash screen.
        window()->showSplashScreen(0);
        window()->showBusyIndicator(QStringLiteral("Hidden"));
        // While the splash screen is up the request for the indicator is dropped, so the refresh
        // timer must not be stopped either.
        QVERIFY(timer->isActive());
        QVERIFY(!window()->busyIndicator()->isRunning());
        window()->closeSplashScreen();
    }

    // The missing-file check a load asks for while the splash is up waits
    // for the splash to close, and then reports nothing when all is found.
    void missingFileCheckWaitsForTheSplash()
    {
        QVERIFY(m_rig.open());
        QStringList asked;
        // Stands in for the dialog: it notes each path it is asked about and answers with an empty
        // string. It refers to a local list, so it is taken out again at the end of the test.
        QtVexBrokenLinkFixerDialog::setAnswer([&asked](const QString &path) {
            asked << path;
            return QString();
        });
        const QString gone = m_rig.dir.filePath(QStringLiteral("gone.png"));
        project()->setBackgroundImagePath(gone);
        window()->showSplashScreen(0);
        window()->checkForMissingFiles(false);
        QVERIFY(asked.isEmpty());
        window()->closeSplashScreen();
        QCOMPARE(asked, QStringList{gone});
        asked.clear();
        // Closing the splash a second time must ask nothing, because the waiting check was used up
        // by the first close.
        window()->closeSplashScreen();
        QVERIFY(asked.isEmpty());

        project()->setBackgroundImagePath(QString());
        // With nothing missing, passing true brings up a message that says so. The count of one
        // box also shows that the earlier check with false opened none.
        window()->checkForMissingFiles(true);
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("No missing file found"));
        QtVexBrokenLinkFixerDialog::setAnswer(nullptr);
    }

    void hidingTheTouchPageLeavesIt_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageAfter");
        QTest::newRow("from TOUCH") << int(QZentrova5MainWindow::TouchPage) << int(QZentrova5MainWindow::ControlPage);
        QTest::newRow("from SETUP") << int(QZentrova5MainWindow::SetupPage) << int(QZentrova5MainWindow::SetupPage);
    }
    void hidingTheTouchPageLeavesIt()
    {
        QFETCH(int, page);
        QFETCH(int, pageAfter);
        QVERIFY(m_rig.open());
        window()->setActivePage(page);
        // Hiding the page while it is shown must move the window on to CONTROL, while any other
        // page stays as it is.
        window()->hideTouchPage();
        QVERIFY(!window()->pageButton(QZentrova5MainWindow::TouchPage)->isVisible());
        QCOMPARE(window()->activePage(), pageAfter);
        // The hidden button belongs to the project's state: a new project brings it back.
        window()->createNewProject();
        QVERIFY(window()->pageButton(QZentrova5MainWindow::TouchPage)->isVisible());
    }

    void selectedFxIndexNeedsTheControlPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("SETUP") << int(QZentrova5MainWindow::SetupPage);
        QTest::newRow("CONTROL without selector") << int(QZentrova5MainWindow::ControlPage);
    }
    void selectedFxIndexNeedsTheControlPage()
    {
        QFETCH(int, page);
        QVERIFY(m_rig.open());
        window()->setActivePage(page);
        // -1 stands for no selection. It has to come back on a page without effects and also on
        // CONTROL when no effect selector is there to ask.
        QCOMPARE(window()->selectedFxIndex(), -1);
    }

    // A refused quit keeps the frame on screen and the program running.
    void quitRefusedWhileScenesPlay()
    {
        QVERIFY(m_rig.open());
        // Needs a fresh project to have at least one scene in its first bank, since first() on an
        // empty list is undefined.
        project()->startScene(bankScenes(project()->bankAt(0)).first(), false);
        m_rig.answer = QMessageBox::No;
        QVERIFY(!window()->canQuit());
        // The boxes are counted before the close attempts below, as those can ask the question
        // again.
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("Some scenes are playing. Do you really want to quit?"));
        m_rig.frame->close();
        QVERIFY(m_rig.frame->isVisible());
        // Events are accepted by default, so finding this one refused shows that the window itself
        // turned it down.
        QCloseEvent close;
        QCoreApplication::sendEvent(window(), &close);
        QVERIFY(!close.isAccepted());
        QVERIFY(window()->isVisible());
    }

    // The MATRIX tab takes the height the page can give it, the patch
    // controls under it staying whole. In the window as it first opens the
    // tab is short of the whole arrangement picker and scrolls to it; a
    // window as high as a 1280 x 1024 screen shows it whole.
    void matrixTabTakesThePageHeight()
    {
        QVERIFY(m_rig.open());
        // The scroll checks depend on this starting size, so a different one should fail here and
        // not further down.
        QCOMPARE(m_rig.frame->size(), QSize(1024, 768));
        QFixtureMenuWidget *library = window()->setupWidget()->libraryPanel();
        QTest::mouseClick(library->tabButtons()->button(QFixtureMenuWidget::MatrixTab), Qt::LeftButton);
        QWidget *picker = library->matrixWidget()->positionView();
        QWidget *patch = library->patchButton();
        QTRY_VERIFY(picker->isVisible());
        // The visible region shrinks wherever a parent clips the widget, so it equals the full
        // rectangle only when nothing is cut off.
        QTRY_COMPARE(patch->visibleRegion().boundingRect(), patch->rect());
        auto *tab = library->findChild<QScrollArea *>(QStringLiteral("MatrixScrollArea"));
        QVERIFY(tab);
        QVERIFY(tab->verticalScrollBar()->isVisible());
        // At the end of the scroll range the picker's last row must be visible; otherwise part of
        // it could never be reached.
        tab->verticalScrollBar()->setValue(tab->verticalScrollBar()->maximum());
        QTRY_COMPARE(picker->visibleRegion().boundingRect().bottom(), picker->rect().bottom());
        // Scrolls back to the top, so that the check after the resize measures the room gained and
        // not a leftover scroll position.
        tab->verticalScrollBar()->setValue(0);

        m_rig.frame->resize(1024, 1024);
        QTRY_COMPARE(picker->visibleRegion().boundingRect(), picker->rect());
        QTRY_COMPARE(patch->visibleRegion().boundingRect(), patch->rect());
    }

    void titleFollowsTheProject()
    {
        QVERIFY(m_rig.open());
        // Qt puts the "*" in place of the mark while the window is modified.
        QCOMPARE(window()->windowTitle(), QStringLiteral("Untitled.pxr[*]"));
        const QString path = m_rig.dir.filePath(QStringLiteral("titled.pxr"));
        QVERIFY(window()->saveProject(path));
        // The title shows the file's name without its folder. The frame's own title bar has a
        // separate label, which carries no modified mark.
        QCOMPARE(window()->windowTitle(), QStringLiteral("titled.pxr[*]"));
        QCOMPARE(m_rig.frame->titleBar()->projectLabel()->text(), QStringLiteral(" - titled.pxr"));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform plugin while it is being
    // constructed. It also replaces any value set from outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QZentrova5MainWindow test;
    // The exit code is the result of qExec, which is 0 only when no test failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QZentrova5MainWindow.moc"

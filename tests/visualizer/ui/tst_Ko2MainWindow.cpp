/*
 * Drives the main window through its actions, menus, keys and mouse clicks, and reads the outcome
 * from the widgets, the views' controllers, the engine, the project and the configuration. Before
 * each row init() decides whether the open window can serve again or a new one is needed, and
 * cleanup() closes it unless the function only reads. The configuration is made once and outlives
 * the windows, as does the engine, so tests that change such shared state set it back themselves.
 * Functions ending in _data supply the rows for the function of the same name.
 */
#include "CCamera.h"
#include "CDockWidget.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "ITranslatable.h"
#include "Ko2_MainWindow.h"
#include "CSceneSettingsDialog.h"
#include "OpenGLWidget.h"
#include "QVexSplashScreen.h"
#include "QtVexWord.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Counts the text refreshes that reach every translatable window.
class Ko2MainWindowRetranslations : public ITranslatable
{
public:
    // The test registers no instance by hand: being alive while the language changes is enough to
    // be counted.
    void retranslate() override { ++count; }
    int count = 0;
};

// Which of the window's views are on screen, in the order of creation.
QList<bool> Ko2MainWindowShown(const Ko2_MainWindow &window)
{
    // isVisible() is also false when a parent is hidden, so the list means something only after
    // openWindow() has shown the window.
    QList<bool> shown;
    for (QWidget *view : window.views())
        shown << view->isVisible();
    return shown;
}

// The same for the docks, in the order of their index from 0 to DockCount - 1.
QList<bool> Ko2MainWindowDocksShown(const Ko2_MainWindow &window)
{
    QList<bool> shown;
    for (int i = 0; i < Ko2_MainWindow::DockCount; ++i)
        shown << window.dock(i)->isVisible();
    return shown;
}

} // namespace

// The main window with its real 3D views, under X.
class TestKo2MainWindow : public QObject
{
    Q_OBJECT

    CKoConfiguration *m_configuration = nullptr;
    // Null before the first openWindow() and after closeWindow().
    std::unique_ptr<Ko2_MainWindow> m_window;
    // The test function that m_window was opened for; init() compares it with the running one.
    QByteArray m_windowFunction;

    // Does not check for null, so it may be used only once init() has succeeded.
    Ko2_MainWindow &window() { return *m_window; }

    // A fresh window on screen, its renderer started.
    bool openWindow()
    {
        // Stays in m_window even when a later step returns false, so closeWindow() can still take
        // it down.
        m_window = std::make_unique<Ko2_MainWindow>();
        m_window->initialize();
        m_window->resize(900, 600);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        // The gizmo appearing in the engine is the sign that the renderer has started. qWait()
        // keeps events running meanwhile, and after 5 seconds without a gizmo the result is false,
        // which fails init().
        QElapsedTimer waited;
        waited.start();
        while (!CEngine::instance()->gizmo() && waited.elapsed() < 5000)
            QTest::qWait(20);
        return CEngine::instance()->gizmo() != nullptr;
    }

    // The rows of a function that only reads the window share one: it is
    // as the first row found it. Every other function, and every row of a
    // function that changes the window, starts on a window of its own.
    static bool onlyReads(const char *function)
    {
        // A function named here must leave the window as it found it, because its later rows run
        // on the same one. The rows of actionPlaces only look up menus, tool bars and shortcuts.
        return qstrcmp(function, "actionPlaces") == 0;
    }

    // The engine's GL objects are released while the first view's context is current, and only
    // then are the window and its views destroyed. With no window open it does nothing, so it can
    // be called twice in a row, as cleanup() and the next init() do.
    void closeWindow()
    {
        if (m_window && !m_window->views().isEmpty()) {
            auto *main = qobject_cast<OpenGLWidget *>(m_window->views().first());
            main->makeCurrent();
            CEngine::instance()->releaseGL();
            main->doneCurrent();
        }
        m_window.reset();
    }

private slots:
    void initTestCase()
    {
        // Set before any window is opened, so that the windows and the tests work on the same
        // configuration object.
        m_configuration = CKoConfiguration::createDefault();
        CKoConfiguration::setInstance(m_configuration);
    }

    void cleanupTestCase()
    {
        // The window goes first, then the global pointer is cleared, and only then is the object
        // deleted, so that neither is left with a deleted configuration.
        closeWindow();
        CKoConfiguration::setInstance(nullptr);
        delete m_configuration;
    }

    // Runs before each row. A window is kept only when it was opened for this same function; one
    // left over by a function that only reads is closed here, when the next function starts.
    void init()
    {
        if (m_window && m_windowFunction == QTest::currentTestFunction())
            return;
        closeWindow();
        QVERIFY(openWindow());
        // Stored only after a successful open, since a failing QVERIFY returns before this line.
        m_windowFunction = QTest::currentTestFunction();
    }

    void cleanup()
    {
        // After a failure the state of the window is in doubt, so even a function that only reads
        // gets a new one for its next row.
        if (!onlyReads(QTest::currentTestFunction()) || QTest::currentTestFailed())
            closeWindow();
    }

    // Fixes what a new window looks like before anything is triggered; the other tests start from
    // this state.
    void startState()
    {
        QVERIFY(!window().action(Ko2_MainWindow::SaveAction)->isEnabled());
        QVERIFY(window().action(Ko2_MainWindow::TranslateAction)->isChecked());
        QVERIFY(!window().action(Ko2_MainWindow::RotateAction)->isChecked());
        QVERIFY(!window().action(Ko2_MainWindow::ScaleAction)->isChecked());
        QCOMPARE(Ko2MainWindowShown(window()), QList<bool>({true, false, false, false}));
        QCOMPARE(Ko2MainWindowDocksShown(window()), QList<bool>({false, false, false, false, false}));
        QVERIFY(!window().isBuildView());
        // In the live view the action offers the build view.
        QCOMPARE(window().viewModeAction()->text(), QStringLiteral("Build view"));
        QList<int> kinds;
        for (QWidget *view : window().views())
            kinds << qobject_cast<OpenGLWidget *>(view)->viewKind();
        // The place in views() is not the view kind: the view at index 2 has kind 3 and the one at
        // index 3 has kind 2. Tests that pick a view by index, such as doubleClick(), depend on
        // this order.
        QCOMPARE(kinds, QList<int>({0, 1, 3, 2}));
    }

    // Each action in its menu or on the tool bar, with its shortcut.
    void actionPlaces_data()
    {
        // The place is the title of the menu or tool bar that holds the action, and an empty
        // QKeySequence means that it has no shortcut.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("new") << int(Ko2_MainWindow::NewAction) << "File" << QKeySequence(QKeySequence::New);
        // The standard keys are resolved by Qt for the platform, while those spelled out with
        // Qt::CTRL are the same everywhere.
        QTest::newRow("open") << int(Ko2_MainWindow::OpenAction) << "File" << QKeySequence(QKeySequence::Open);
        QTest::newRow("save") << int(Ko2_MainWindow::SaveAction) << "File" << QKeySequence(QKeySequence::Save);
        QTest::newRow("save as") << int(Ko2_MainWindow::SaveAsAction) << "File"
                                 << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
        QTest::newRow("start with last") << int(Ko2_MainWindow::StartWithLastAction) << "File" << QKeySequence();
        QTest::newRow("restore defaults") << int(Ko2_MainWindow::RestoreDefaultsAction) << "File" << QKeySequence();
        QTest::newRow("default camera") << int(Ko2_MainWindow::DefaultCameraAction) << "Camera"
                                        << QKeySequence(Qt::CTRL + Qt::Key_1);
        QTest::newRow("top camera") << int(Ko2_MainWindow::TopCameraAction) << "Camera"
                                    << QKeySequence(Qt::CTRL + Qt::Key_6);
        QTest::newRow("movie recorder") << int(Ko2_MainWindow::MovieRecorderAction) << "Camera" << QKeySequence();
        // The help menu and the tool bar have separate About actions, so each of them is found in
        // one place only.
        QTest::newRow("about") << int(Ko2_MainWindow::AboutMenuAction) << "?" << QKeySequence();
        QTest::newRow("log") << int(Ko2_MainWindow::LogAction) << "?" << QKeySequence();
        QTest::newRow("undo") << int(Ko2_MainWindow::UndoAction) << "Main" << QKeySequence(QKeySequence::Undo);
        QTest::newRow("view mode") << int(Ko2_MainWindow::ViewModeAction) << "Main" << QKeySequence();
        QTest::newRow("settings") << int(Ko2_MainWindow::SettingsAction) << "Main" << QKeySequence();
        QTest::newRow("dmx input") << int(Ko2_MainWindow::DmxInputAction) << "Main" << QKeySequence();
        QTest::newRow("scale") << int(Ko2_MainWindow::ScaleAction) << "Main" << QKeySequence();
        QTest::newRow("snap to objects") << int(Ko2_MainWindow::SnapToObjectsAction) << "Main" << QKeySequence();
        QTest::newRow("about on the bar") << int(Ko2_MainWindow::AboutToolAction) << "Main" << QKeySequence();
        // An action can exist without being in a menu or on a tool bar; its list of places is then
        // empty.
        QTest::newRow("exit nowhere") << int(Ko2_MainWindow::ExitAction) << "" << QKeySequence();
    }
    void actionPlaces()
    {
        QFETCH(int, action);
        QFETCH(QString, place);
        QFETCH(QKeySequence, shortcut);
        QAction *wanted = window().action(action);
        // Gathers each place that holds the action instead of stopping at the first. An action in
        // both the File menu and the main tool bar would give "File|Main" and fail against "File".
        QStringList places;
        const QMenu *menus[] = {window().fileMenu(), window().cameraMenu(), window().languageMenu(),
                                window().helpMenu()};
        for (const QMenu *menu : menus) {
            if (menu->actions().contains(wanted))
                places << menu->title();
        }
        for (const QToolBar *bar : window().findChildren<QToolBar *>()) {
            if (bar->actions().contains(wanted))
                places << bar->windowTitle();
        }
        QCOMPARE(places.join(QLatin1Char('|')), place);
        QCOMPARE(wanted->shortcut(), shortcut);
        QVERIFY(wanted->text() != QLatin1String("???"));
    }

    // The frame rate with the render size of a maximised window is shown
    // whole in the status bar, the size in whole pixels.
    void frameRateFits()
    {
        CEngine *engine = CEngine::instance();
        // The engine outlives this window, so its render size is noted here and put back at the
        // end.
        const float width = engine->renderWidth();
        const float height = engine->renderHeight();
        window().resize(1920, 1040);
        // Fractions on both sides of one half: 1173.58 must be shown as 1174 and 653.333 as 653.
        engine->setRenderSize(1173.58f, 653.333f);
        window().setFrameRate(31);
        QLabel *shown = nullptr;
        // The label is found by its text, as "31 (" begins with the frame rate set just above.
        for (QLabel *label : window().findChildren<QLabel *>()) {
            if (label->text().startsWith(QLatin1String("31 (")))
                shown = label;
        }
        QVERIFY(shown);
        QCOMPARE(shown->text(), QStringLiteral("31 (1174x653)"));
        // The layout widens the label only once events have run, hence the retries. The size hint
        // is the width the whole text needs, so a narrower label would cut it off.
        QTRY_VERIFY2(shown->width() >= shown->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 < %2").arg(shown->width()).arg(shown->sizeHint().width())));
        engine->setRenderSize(width, height);
    }

    void menus()
    {
        QStringList titles;
        for (QAction *menu : window().frameMenuBar()->actions())
            titles << menu->text();
        // The titles are in English, which is why language() goes back to English before it ends.
        QCOMPARE(titles, QStringList({"File", "Camera", "Language", "?"}));
        const QList<QAction *> languages = window().languageMenu()->actions();
        QCOMPARE(languages.size(), QtVexWord::getNumberOfLanguages());
        for (int i = 0; i < languages.size(); ++i) {
            // The position in the menu, the action's data and the language index are one number.
            // language() relies on this when it picks an action with at(QtVexWord::French).
            QCOMPARE(languages.at(i)->data().toInt(), i);
            QCOMPARE(languages.at(i)->text(), QtVexWord::getNameOfLanguage(i));
            QVERIFY2(!languages.at(i)->icon().pixmap(16, 16, QIcon::Normal).isNull(), qPrintable(languages.at(i)->text()));
            // A language without a translation is a disabled entry, so the flag must have a
            // picture for that state too.
            QVERIFY(!languages.at(i)->icon().pixmap(16, 16, QIcon::Disabled).isNull());
        }
        // The English flag is the United Kingdom's, as the menu names it.
        QVERIFY(QFile::exists(QStringLiteral(":/flags/en_UK_16")));
        QVERIFY(!QFile::exists(QStringLiteral(":/flags/en_US_16")));
    }

    void transformMode_data()
    {
        // The actions are triggered in the order of the list; the other two columns give the one
        // action then checked and the transform kind of the views.
        QTest::addColumn<QList<int>>("triggered");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("kind");
        QTest::newRow("rotate") << QList<int>{Ko2_MainWindow::RotateAction} << int(Ko2_MainWindow::RotateAction)
                                << int(CGizmo::Rotate);
        QTest::newRow("rotate then scale")
            << QList<int>{Ko2_MainWindow::RotateAction, Ko2_MainWindow::ScaleAction}
            << int(Ko2_MainWindow::ScaleAction) << int(CGizmo::Scale);
        QTest::newRow("scale then translate")
            << QList<int>{Ko2_MainWindow::ScaleAction, Ko2_MainWindow::TranslateAction}
            << int(Ko2_MainWindow::TranslateAction) << int(CGizmo::Move);
        // Triggering the action that is already checked must not uncheck it, or no mode would be
        // checked at all.
        QTest::newRow("scale twice stays checked")
            << QList<int>{Ko2_MainWindow::ScaleAction, Ko2_MainWindow::ScaleAction}
            << int(Ko2_MainWindow::ScaleAction) << int(CGizmo::Scale);
    }
    void transformMode()
    {
        QFETCH(QList<int>, triggered);
        QFETCH(int, checked);
        QFETCH(int, kind);
        for (int index : triggered)
            window().action(index)->trigger();
        // Looks at all three actions, so a second one left checked fails as surely as the wanted
        // one unchecked.
        for (int index : {Ko2_MainWindow::TranslateAction, Ko2_MainWindow::RotateAction, Ko2_MainWindow::ScaleAction})
            QCOMPARE(window().action(index)->isChecked(), index == checked);
        // Each view is asked through its own controller, since the mode has to reach the hidden
        // views as well.
        for (QWidget *view : window().views())
            QCOMPARE(Ko2_MainWindow::controllerOf(view)->transformKind(), kind);
    }

    void viewModes()
    {
        // The window starts in the live view, so the first trigger leads to the build view and the
        // second one back.
        window().viewModeAction()->trigger();
        QVERIFY(window().isBuildView());
        QCOMPARE(Ko2MainWindowShown(window()), QList<bool>({true, true, true, true}));
        QCOMPARE(Ko2MainWindowDocksShown(window()), QList<bool>({true, true, true, true, true}));
        for (QWidget *view : window().views())
            QCOMPARE(Ko2_MainWindow::controllerOf(view)->mode(), int(CGizmo::BuildMode));
        // Right after a trigger the text names the view just entered, here and again after the way
        // back below.
        QCOMPARE(window().viewModeAction()->text(), QStringLiteral("Build view"));

        window().viewModeAction()->trigger();
        QVERIFY(!window().isBuildView());
        QCOMPARE(Ko2MainWindowShown(window()), QList<bool>({true, false, false, false}));
        QCOMPARE(Ko2MainWindowDocksShown(window()), QList<bool>({false, false, false, false, false}));
        // The three views now hidden must have left the build mode too.
        for (QWidget *view : window().views())
            QCOMPARE(Ko2_MainWindow::controllerOf(view)->mode(), int(CGizmo::ShowMode));
        QCOMPARE(window().viewModeAction()->text(), QStringLiteral("Live view"));
        // A text refresh names the view the action leads to.
        window().retranslate();
        QCOMPARE(window().viewModeAction()->text(), QStringLiteral("Build view"));
    }

    // The first build view shares the dock column out, so that the
    // properties show more than a few rows beside the object tree.
    void buildViewGivesThePropertiesRoom()
    {
        window().viewModeAction()->trigger();
        QTRY_VERIFY(window().dock(Ko2_MainWindow::PropertiesDock)->isVisible());
        // Lets the pending layout work run before the heights are read.
        QCoreApplication::processEvents();
        const int properties = window().dock(Ko2_MainWindow::PropertiesDock)->height();
        const int objects = window().dock(Ko2_MainWindow::ObjectsDock)->height();
        // In a window 600 high, as openWindow() asks for, the properties need at least 200 and the
        // object tree at least 120.
        QVERIFY2(properties >= window().height() / 3, qPrintable(QStringLiteral("%1 of %2").arg(properties).arg(window().height())));
        QVERIFY2(objects >= window().height() / 5, qPrintable(QString::number(objects)));
    }

    void doubleClick_data()
    {
        // The clicked column is an index into views(); the last two columns list which views are
        // shown after each of the two double clicks.
        QTest::addColumn<bool>("build");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QList<bool>>("afterFirst");
        QTest::addColumn<QList<bool>>("afterSecond");
        QTest::newRow("live view") << false << 0 << QList<bool>{true, false, false, false}
                                   << QList<bool>{true, false, false, false};
        // In the build view the first double click leaves the clicked view alone on screen and the
        // second brings all four back. In the live view neither changes anything.
        QTest::newRow("build view, front view") << true << 2 << QList<bool>{false, false, true, false}
                                                << QList<bool>{true, true, true, true};
        QTest::newRow("build view, perspective view") << true << 0 << QList<bool>{true, false, false, false}
                                                      << QList<bool>{true, true, true, true};
    }
    void doubleClick()
    {
        QFETCH(bool, build);
        QFETCH(int, clicked);
        QFETCH(QList<bool>, afterFirst);
        QFETCH(QList<bool>, afterSecond);
        if (build)
            window().toggleViewMode();
        // The same view takes both clicks; after the first one in the build view it is the only
        // one still shown.
        QWidget *view = window().views().at(clicked);
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
        QCOMPARE(Ko2MainWindowShown(window()), afterFirst);
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
        QCOMPARE(Ko2MainWindowShown(window()), afterSecond);
        // Showing a single view is not a change of mode: the build view stays the build view.
        QCOMPARE(window().isBuildView(), build);
    }

    // Ctrl+1 to Ctrl+6 turn the renderer's camera to its presets.
    void cameraShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("preset");
        // Keys and names share an index with the table of camera calls in cameraShortcuts(), so
        // the three must stay in the same order. Index 5, for instance, is Ctrl+6, "top" and
        // viewFromTop.
        const int keys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6};
        const char *names[] = {"default", "front", "left", "back", "right", "top"};
        for (int i = 0; i < 6; ++i)
            QTest::newRow(names[i]) << keys[i] << i;
    }
    void cameraShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, preset);
        void (CCamera::*const presets[])() = {&CCamera::resetView,     &CCamera::viewFromFront, &CCamera::viewFromLeft,
                                              &CCamera::viewFromBack,  &CCamera::viewFromRight, &CCamera::viewFromTop};
        // A separate camera is put through the same preset and gives the expected angles, so none
        // are written down here.
        CCamera expected;
        (expected.*presets[preset])();
        CCamera *camera = CEngine::instance()->gizmo()->camera();
        // Shortcuts reach only the active window, so the key must wait until the window is active.
        window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window()));
        // Start from a turn no preset has.
        camera->orbit(0.3f, 0.7f);
        // Without this the default row could pass with a shortcut that does nothing, because the
        // camera might already stand at that preset.
        camera->setView(SCameraView{0.123f, 0.456f, camera->position()});
        QTest::keyClick(&window(), Qt::Key(key), Qt::ControlModifier);
        // Only the two angles are compared, not the position of the camera.
        QCOMPARE(camera->pitch(), expected.pitch());
        QCOMPARE(camera->yaw(), expected.yaw());
    }

    // Only a language whose translation is at hand can be chosen, each
    // shown by its flag (the program keeps other icons out of its menus);
    // choosing one puts the interface into it at once and keeps it for the
    // next start.
    void language()
    {
        // As the program sets it.
        QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
        // Points the lookup at the folder of the build; the retranslate() that follows makes the
        // menu look again at which languages it can offer.
        QtVexWord::setTranslationFolder(QStringLiteral(ZEN_TEST_BUILD));
        window().retranslate();
        const int start = QtVexWord::instance()->getLanguage();
        const QList<QAction *> languages = window().languageMenu()->actions();
        for (QAction *language : languages) {
            const int index = language->data().toInt();
            QCOMPARE(language->isEnabled(), index == QtVexWord::English || index == QtVexWord::French);
            // With the attribute set, icons are hidden in menus by default, so each language
            // action has to ask for its own.
            QVERIFY(language->isIconVisibleInMenu());
        }
        // The attribute holds for the whole application and would otherwise reach the tests that
        // follow.
        QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
        // Spanish has no translation in this folder, so its trigger must leave the language as it
        // was.
        languages.at(QtVexWord::Spanish)->trigger();
        QCOMPARE(QtVexWord::instance()->getLanguage(), start);

        // Has to exist before the change of language, to show that the refresh reaches more than
        // the main window.
        Ko2MainWindowRetranslations others;
        languages.at(QtVexWord::French)->trigger();
        QCOMPARE(m_configuration->languageIndex, int(QtVexWord::French));
        // The choice must be both in the field and in the settings under "Language".
        QCOMPARE(m_configuration->settings.value(QStringLiteral("Language")).toInt(), int(QtVexWord::French));
        QCOMPARE(QtVexWord::instance()->getLanguage(), int(QtVexWord::French));
        QCOMPARE(window().fileMenu()->title(), QStringLiteral("Fichier"));
        QVERIFY(others.count > 0);
        // Exactly one language is checked, the one just chosen.
        for (QAction *language : languages)
            QCOMPARE(language->isChecked(), language == languages.at(QtVexWord::French));
        // The language outlives this window, so English is restored for the tests that look for
        // English titles.
        languages.at(QtVexWord::English)->trigger();
        QCOMPARE(window().fileMenu()->title(), QStringLiteral("File"));
        // Back to the folder in the resources, where French is not at hand, so the same action
        // must now be disabled.
        QtVexWord::setTranslationFolder(QStringLiteral(":/translations"));
        window().retranslate();
        QVERIFY(!languages.at(QtVexWord::French)->isEnabled());
    }

    // A second monitor or recorder is not opened while one is open; once it
    // is closed a new one can be.
    void singleWindows_data()
    {
        // The name is the object name by which the dialog is found among the window's children.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("name");
        QTest::newRow("dmx monitor") << int(Ko2_MainWindow::DmxInputAction) << "QDialogDmxOut";
        QTest::newRow("movie recorder") << int(Ko2_MainWindow::MovieRecorderAction) << "QDialogMovieRecorder";
    }
    void singleWindows()
    {
        QFETCH(int, action);
        QFETCH(QString, name);
        // Counts only visible dialogs, so one that is closed but not yet deleted does not count as
        // open.
        const auto open = [this, &name] {
            int shown = 0;
            for (QDialog *dialog : window().findChildren<QDialog *>(name))
                shown += dialog->isVisible() ? 1 : 0;
            return shown;
        };
        window().action(action)->trigger();
        QCOMPARE(open(), 1);
        // The QPointer turns null when the dialog is deleted, which is how the test sees that
        // happen further down.
        QPointer<QDialog> first = window().findChild<QDialog *>(name);
        QVERIFY(!first->isModal());
        window().action(action)->trigger();
        QCOMPARE(open(), 1);
        // Not even a hidden second dialog may have been made by the second trigger.
        QCOMPARE(window().findChildren<QDialog *>(name).size(), 1);
        first->reject();
        // The dialog is deleted some time after reject(), so the test keeps events running until
        // the pointer is null.
        QTRY_VERIFY(first.isNull());
        window().action(action)->trigger();
        QCOMPARE(open(), 1);
    }

    void sceneSettings()
    {
        CEngine::instance()->setSceneChanged(false);
        QString shown;
        // The dialog is modal and holds trigger() until it is closed. The timer is therefore set
        // beforehand and fires inside the dialog's own event loop, where it notes the name and
        // rejects the dialog; without it the test would hang.
        QTimer::singleShot(0, this, [&shown] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = dialog->objectName();
                dialog->reject();
            }
        });
        window().action(Ko2_MainWindow::SettingsAction)->trigger();
        // The name stays empty if no modal dialog was up when the timer fired.
        QCOMPARE(shown, QStringLiteral("CSceneSettingsDialog"));
        // The flag was cleared at the top, so it was set by opening the dialog, even though the
        // dialog was rejected.
        QVERIFY(CEngine::instance()->isSceneChanged());
        QVERIFY(window().findChildren<CSceneSettingsDialog *>().isEmpty());
    }

    void snapping()
    {
        // The two settings are independent switches. The first trigger turns the objects on with
        // the grid still off; the next two turn the grid on and the objects off.
        window().action(Ko2_MainWindow::SnapToObjectsAction)->trigger();
        QVERIFY(!CKoProject::instance()->snapToGrid());
        QVERIFY(CKoProject::instance()->snapToObjects());
        window().action(Ko2_MainWindow::SnapToGridAction)->trigger();
        window().action(Ko2_MainWindow::SnapToObjectsAction)->trigger();
        QVERIFY(CKoProject::instance()->snapToGrid());
        QVERIFY(!CKoProject::instance()->snapToObjects());
        // Flips the grid setting once more, so that it is not left on.
        window().action(Ko2_MainWindow::SnapToGridAction)->trigger();
    }

    // The start-up splash waits for closeSplashScreen; the About screen
    // closes on a click; both fade out.
    void splash_data()
    {
        QTest::addColumn<bool>("about");
        QTest::newRow("start-up") << false;
        QTest::newRow("about") << true;
    }
    void splash()
    {
        // Both rows follow the same steps and differ in the message and in what a click does.
        QFETCH(bool, about);
        window().showSplashScreen(about);
        QPointer<QVexSplashScreen> splash = window().splashScreen();
        QVERIFY(splash && splash->isVisible());
        QCOMPARE(splash->objectName(), QStringLiteral("QVexSplashScreen"));
        // The day this binary was linked: the build wrote it, not the last
        // compile of one file that a cache may have kept from another day.
        const QDate built = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
        QCOMPARE(splash->versionText(), QStringLiteral("Version %1 (Build: 25.702.0.59) from %2")
                                            .arg(QCoreApplication::applicationVersion(),
                                                 QLocale(QLocale::English).toString(built, QStringLiteral("MMM dd yyyy"))));
        QCOMPARE(splash->message(), about ? QString() : QStringLiteral("Starting..."));
        QVERIFY(!splash->pixmap().isNull());
        // A click starts the fade only on the About screen; at start-up there must still be no
        // animation after it.
        QTest::mouseClick(splash, Qt::LeftButton);
        QCOMPARE(splash->fadeAnimation() != nullptr, about);
        window().closeSplashScreen();
        // From here both rows agree: the fade is running, whether the click or closeSplashScreen()
        // started it, and ends with the splash hidden.
        QVERIFY(splash->fadeAnimation());
        QTRY_VERIFY_WITH_TIMEOUT(!splash->isVisible(), 3000);
    }

    void aboutWithControlReloadsStyle()
    {
        QTest::keyPress(&window(), Qt::Key_Control, Qt::ControlModifier);
        // Without a real modifier state the action could not tell that Control is held, so the
        // test is skipped, after letting the key go.
        if (!QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
            QTest::keyRelease(&window(), Qt::Key_Control);
            QSKIP("The platform keeps no modifier state from synthesized keys.");
        }
        window().action(Ko2_MainWindow::AboutToolAction)->trigger();
        QTest::keyRelease(&window(), Qt::Key_Control);
        // With Control held the same action must not open the About screen; without it, as
        // triggered next, it must.
        QVERIFY(!window().splashScreen());
        window().action(Ko2_MainWindow::AboutToolAction)->trigger();
        QVERIFY(window().splashScreen());
        QVERIFY(window().splashScreen()->isAboutMode());
    }

    // A resize acts on the stay-on-top state only when it differs, so the
    // native window is not made anew at every resize.
    void alwaysOnTop()
    {
        // A new native window would have a new id, so an unchanged id after the resize shows that
        // the window was kept.
        const WId before = window().winId();
        window().resize(920, 610);
        QCOMPARE(window().winId(), before);
        QVERIFY(!window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        window().action(Ko2_MainWindow::AlwaysOnTopAction)->trigger();
        QVERIFY(m_configuration->alwaysOnTop);
        QVERIFY(window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt hides a widget when its window flags change, so the window has to be shown again
        // after the switch.
        QVERIFY(window().isVisible());
        // The tool tip tells what the next trigger will do, not the present state.
        QCOMPARE(window().action(Ko2_MainWindow::AlwaysOnTopAction)->toolTip(),
                 QStringLiteral("Remove this dialog always on top"));
        // The second trigger also puts the shared configuration back to what the following windows
        // expect.
        window().action(Ko2_MainWindow::AlwaysOnTopAction)->trigger();
        QVERIFY(!m_configuration->alwaysOnTop);
        QVERIFY(!window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window().action(Ko2_MainWindow::AlwaysOnTopAction)->toolTip(),
                 QStringLiteral("Keep this dialog always on top"));
    }
};

ZEN_TEST_MAIN(TestKo2MainWindow)

#include "tst_Ko2MainWindow.moc"

/*
 * Builds the main window of the visualizer: four 3D views in a grid, five docks, menus, a toolbar
 * and a status bar. The constructor makes only the overlays, and initialize builds the rest and
 * then opens the link to the controller. Actions live in one array indexed by enumerators, which
 * menus, toolbar, retranslation and slots share. Whether the window is in build or live view is
 * not stored here but read from the first view's gizmo, or from the Objects dock when that view
 * has none. Slots mostly pass a choice on to the configuration, the project, the engine or the
 * gizmos.
 */
#include "Ko2_MainWindow.h"

#include "CCamera.h"
#include "CDockWidget.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CGroupBox.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "CLightBeamsEditor.h"
#include "CPositionsWizard.h"
#include "CPropertiesEditor.h"
#include "CPropertiesFixtures.h"
#include "CSceneSettingsDialog.h"
#include "CSceneTreeView.h"
#include "ILogger.h"
#include "Ko2_BuildDate.h"
#include "Ko2_Style.h"
#include "OpenGLWidget.h"
#include "QBusyIndicator.h"
#include "QDialogMovieRecorder.h"
#include "QMainWindowBorderless.h"
#include "QMessageWidget.h"
#include "QVexSplashScreen.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"
#include "RedoKeys.h"
#include "Zov3E2_SharedSettings.h"
#include "CZov3E2.h"
#include "QTimerLocker.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>

// The flags and the splash picture live in the base's static library: the
// resource needs its explicit registration (outside any namespace).
static void Ko2_MainWindow_registerPictures()
{
    static bool registered = false;
    if (!registered) {
        // Has to run before a picture under the resource path is asked for. The constructor calls
        // it, so the splash and the flags of the language menu, both loaded later through this
        // window, find their files.
        Q_INIT_RESOURCE(windowpictures);
        registered = true;
    }
}

namespace {

// The factory is a static inside the function, so it is constructed on first use and can be set
// from another translation unit without depending on the order of static initialisation.
Ko2_MainWindow::ViewFactory &Ko2_MainWindow_viewFactory()
{
    static Ko2_MainWindow::ViewFactory factory;
    return factory;
}

// The controller's protocol is compared once per run: a mismatch is worth
// one message, not one per status refresh.
bool g_Ko2_MainWindow_versionReported = false;

// Where each view kind's holder sits in the four-view grid.
const QPoint Ko2_MainWindow_cells[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

void Ko2_MainWindow_applyStyle(QWidget *window)
{
    if (Ko2_Style *style = Ko2_Style::instance())
        style->applyTo(window);
}

} // namespace

// Takes effect only when called before initialize: createViews reads the factory once. An empty
// factory gives real OpenGLWidget views, and a set one can supply plain widgets for a run without
// 3D.
void Ko2_MainWindow::setViewFactory(ViewFactory factory)
{
    Ko2_MainWindow_viewFactory() = std::move(factory);
}

// Registers the window as the instance first, since the application's link slots find it that way.
// Members filled by initialize are still null after this, which is why retranslate,
// updateControllerStatus, setSaveEnabled and the status setters test for them.
Ko2_MainWindow::Ko2_MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : Ko2_MainWindowBase(parent, flags)
{
    setInstance(this);
    Ko2_MainWindow_registerPictures();
    Ko2_MainWindow_applyStyle(this);
    // The overlays exist from the start: the link slots ask whether the
    // window is busy before the window is initialised.
    m_busyIndicator = new QBusyIndicator(this);
    m_busyIndicator->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_messageOverlay = new QMessageWidget(this);
    m_messageOverlay->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_messageOverlay->hide();
}

Ko2_MainWindow::~Ko2_MainWindow()
{
    undoStackClear();
    delete m_dmxMonitor;
    delete m_movieRecorder;
    // The one action without a parent: it lives in a menu only.
    delete m_actions[StartWithLastAction];
    undoStackClear();
    delete m_splash;
    // Only the window that is registered takes the registration away, so destroying an older
    // window leaves a newer one reachable through instance().
    if (instance() == this)
        setInstance(nullptr);
}

// Null for a null view and for a view that is not an OpenGLWidget, such as one a factory made. The
// callers test the result and skip such views.
CGizmo *Ko2_MainWindow::controllerOf(QWidget *view)
{
    auto *glView = qobject_cast<OpenGLWidget *>(view);
    return glView ? glView->gizmo() : nullptr;
}

// Serves both the start-up splash and the About box. The About form is a child of this window,
// while the start-up form has no parent and carries the "Starting..." message. A previous splash
// is released through deleteLater, because it may still have events on the way, and the short
// event run at the end lets the new one paint before start-up work goes on.
void Ko2_MainWindow::showSplashScreen(bool about)
{
    if (m_splash)
        m_splash->deleteLater();
    m_splash = new QVexSplashScreen(about, about ? this : nullptr);
    m_splash->setVersionText(QStringLiteral("Version %1 (Build: %2) from %3")
                                 .arg(QCoreApplication::applicationVersion(), QLatin1String(softwareVersion()),
                                      QLatin1String(Ko2_buildDateText())));
    m_splash->setPixmap(QPixmap(QStringLiteral(":/splash/splash2x")));
    m_splash->show();
    m_splash->raise();
    m_splash->setFocus();
    if (!about)
        m_splash->showMessage(QtVexWord::tr("Starting") + QStringLiteral("..."));
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents, 10);
}

void Ko2_MainWindow::closeSplashScreen()
{
    if (m_splash)
        m_splash->accept();
}

// The order matters. Menus and toolbar add the actions, so createActions comes before them, and
// retranslate uses the file and language menus without a test, so it follows createMenus. The link
// comes last, when everything its slots may touch exists; setupLink returns at once if a link is
// already there, so a second call from elsewhere does no harm.
void Ko2_MainWindow::initialize()
{
    createViews();
    createDocks();
    createActions();
    createMenus();
    createToolBar();
    createStatusBar();
    retranslate();
    updateRecentFileActions();
    m_dmxMonitor = nullptr;
    m_movieRecorder = nullptr;
    // The perspective view links once its OpenGL context is ready; where no
    // context comes up (an offscreen run) the program must still follow its
    // controller.
    if (CKorvo2App *app = CKorvo2App::instance())
        app->setupLink();
}

void Ko2_MainWindow::createViews()
{
    setContentsMargins(5, 5, 5, 5);
    auto *central = new QWidget(this);
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_viewGrid = new QGridLayout(central);
    m_viewGrid->setContentsMargins(0, 0, 0, 0);
    m_viewGrid->setSpacing(5);
    const ViewFactory &factory = Ko2_MainWindow_viewFactory();
    // Creation order: perspective, top, front, right.
    const int kinds[4] = {OpenGLWidget::MainView, OpenGLWidget::TopView, OpenGLWidget::FrontView,
                          OpenGLWidget::RightView};
    for (int kind : kinds) {
        auto *holder = new QWidget(central);
        holder->setObjectName(QStringLiteral("openGLWidget"));
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        // The view is made with this window as parent, but adding it to the layout moves it under
        // its holder. toggleViewMaximized depends on that when it finds the holder through
        // parentWidget().
        QWidget *view = factory ? factory(kind, this) : new OpenGLWidget(kind, this);
        layout->addWidget(view);
        m_viewHolders[kind] = holder;
        // In the cell table x is the row and y the column: kind 2 has {1, 1}, the second row and
        // second column, and kind 3 has {1, 0}, the first column of that row.
        m_viewGrid->addWidget(holder, Ko2_MainWindow_cells[kind].x(), Ko2_MainWindow_cells[kind].y());
        m_views.append(view);
    }
    setCentralWidget(central);
    showViews(false, m_viewHolders[OpenGLWidget::MainView]);
}

// With all set, kept has no influence and every holder is shown; otherwise only kept stays. Adding
// a holder that is already in the grid does not duplicate it, since Qt takes a widget out of its
// old place in the layout before adding it again. The fixed cell table brings each view back to
// the same spot.
void Ko2_MainWindow::showViews(bool all, const QWidget *kept)
{
    for (int kind = 0; kind < 4; ++kind) {
        QWidget *holder = m_viewHolders[kind];
        if (!holder)
            continue;
        if (all || holder == kept) {
            m_viewGrid->addWidget(holder, Ko2_MainWindow_cells[kind].x(), Ko2_MainWindow_cells[kind].y());
            holder->show();
        } else {
            m_viewGrid->removeWidget(holder);
            holder->hide();
        }
    }
}

void Ko2_MainWindow::createDocks()
{
    // Title, id, whether the panel scrolls, in the order of the dock
    // indices.
    const struct
    {
        const char *title;
        int id;
        bool scrolls;
    } docks[DockCount] = {{"Visual Settings", 1, false},
                          {"Objects", 2, false},
                          {"Properties", 4, true},
                          {"Positions wizard", 8, true},
                          {"Fixtures", 16, true}};
    // The index i picks both the table row and the panel in the switch, so the table must follow
    // the order of the dock enumerators. The id only goes into the dock and its object name, for
    // example "dock8" for the positions wizard.
    for (int i = 0; i < DockCount; ++i) {
        auto *dock = new CDockWidget(QString::fromLatin1(docks[i].title), docks[i].id, this, docks[i].scrolls);
        dock->setObjectName(QStringLiteral("dock%1").arg(docks[i].id));
        QWidget *panel = nullptr;
        switch (i) {
        case VisualSettingsDock: panel = new CLightBeamsEditor; break;
        case ObjectsDock: panel = new CSceneTreeView; break;
        case PropertiesDock: panel = new CPropertiesEditor; break;
        case PositionsWizardDock: panel = new CPositionsWizard; break;
        default: panel = new CPropertiesFixtures; break;
        }
        dock->setContentWidget(panel);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        m_docks[i] = dock;
    }
    // Chaining the calls puts three docks into one tab group in the order Properties, Fixtures,
    // Positions wizard. The other two stay separate in the right area.
    tabifyDockWidget(m_docks[PropertiesDock], m_docks[FixturesDock]);
    tabifyDockWidget(m_docks[FixturesDock], m_docks[PositionsWizardDock]);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // All docks start hidden to match the single perspective view that createViews leaves. Without
    // 3D views isBuildView judges by the Objects dock, so a dock left open here would make the
    // window start out as build view.
    for (QDockWidget *dock : findChildren<QDockWidget *>())
        dock->hide();
}

void Ko2_MainWindow::createActions()
{
    auto make = [this](int index, const char *name, void (Ko2_MainWindow::*slot)()) {
        auto *action = new QAction(QStringLiteral("???"), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        m_actions[index] = action;
        return action;
    };
    auto menuAction = [&make](int index, void (Ko2_MainWindow::*slot)()) {
        return make(index, "MenuAction", slot);
    };
    menuAction(NewAction, &Ko2_MainWindow::createNewProject)->setShortcut(QKeySequence::New);
    menuAction(OpenAction, &Ko2_MainWindow::openExistingProject)->setShortcut(QKeySequence::Open);
    QAction *save = new QAction(QStringLiteral("???"), this);
    save->setObjectName(QStringLiteral("MenuAction"));
    connect(save, &QAction::triggered, this, [this] { saveProject(); });
    save->setShortcut(QKeySequence::Save);
    // Save starts disabled and is switched on through setSaveEnabled. Save as is left enabled from
    // the start.
    save->setEnabled(false);
    m_actions[SaveAction] = save;
    QAction *saveAs = new QAction(QStringLiteral("???"), this);
    saveAs->setObjectName(QStringLiteral("MenuAction"));
    connect(saveAs, &QAction::triggered, this, [this] { saveProjectAs(); });
    // Only some desktops bind a key to the standard Save As (none under a
    // plain X server); Ctrl+Shift+S saves under a new name everywhere.
    QList<QKeySequence> saveAsKeys = QKeySequence::keyBindings(QKeySequence::SaveAs);
    if (!saveAsKeys.contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)))
        saveAsKeys.prepend(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveAs->setShortcuts(saveAsKeys);
    m_actions[SaveAsAction] = saveAs;

    CKoConfiguration *configuration = CKoConfiguration::instance();
    // No parent is given, so nothing but the destructor frees this action. The configuration may
    // be missing, in which case the entry starts unchecked.
    auto *startWithLast = new QAction(QtVexWord::tr("Automatically start the last saved project"));
    startWithLast->setCheckable(true);
    startWithLast->setChecked(configuration && configuration->startWithLastShow);
    connect(startWithLast, &QAction::triggered, this, &Ko2_MainWindow::toggleStartWithLastShow);
    m_actions[StartWithLastAction] = startWithLast;
    make(RestoreDefaultsAction, "actionRestoreDefaults", &Ko2_MainWindow::restoreDefaultSettings)
        ->setText(QtVexWord::tr("Restore settings to default"));

    const int cameras[] = {DefaultCameraAction, FrontCameraAction, LeftCameraAction,
                           BackCameraAction,    RightCameraAction, TopCameraAction};
    // The shortcuts follow the order of the array: i = 0 gives Ctrl+1 for the default camera and i
    // = 5 gives Ctrl+6 for the top view. Reordering the array moves the keys with it.
    for (int i = 0; i < 6; ++i)
        menuAction(cameras[i], &Ko2_MainWindow::onCameraChanged)->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_1 + i));
    // Shares the camera slot, which tells the recorder apart by its sender. It gets no shortcut.
    menuAction(MovieRecorderAction, &Ko2_MainWindow::onCameraChanged);

    make(AboutMenuAction, "actionAbout", &Ko2_MainWindow::displayAbout);
    make(LogAction, "actionLog", &Ko2_MainWindow::displayLogWindow)->setText(QtVexWord::tr("Log"));

    // The undo stack supplies these two actions and keeps their text and enabled state in step
    // with the commands on it. They are therefore absent from the table in retranslate, and their
    // glyphs are set below instead.
    QAction *undo = undoStack()->createUndoAction(this, QStringLiteral("&") + QtVexWord::tr("Undo"));
    undo->setShortcut(QKeySequence::Undo);
    m_actions[UndoAction] = undo;
    QAction *redo = undoStack()->createRedoAction(this, QStringLiteral("&") + QtVexWord::tr("Redo"));
    redo->setShortcuts(redoKeyBindings());
    m_actions[RedoAction] = redo;
    if (Ko2_Style *style = Ko2_Style::instance()) {
        undo->setIcon(*style->glyphIcon(0xE970));
        redo->setIcon(*style->glyphIcon(0xE96F));
    }

    make(ViewModeAction, "actionViewMode", &Ko2_MainWindow::toggleViewMode);
    make(AlwaysOnTopAction, "actionAlwaysOnTop", &Ko2_MainWindow::onAlwaysOnTopTriggered);
    make(SettingsAction, "actionSettings", &Ko2_MainWindow::editSceneSettings);
    make(DmxInputAction, "actionDmxInput", &Ko2_MainWindow::onViewDmx);
    for (int index : {TranslateAction, RotateAction, ScaleAction})
        make(index, "actionTransformMode", &Ko2_MainWindow::onSwitchTransformModeTriggered)->setCheckable(true);
    m_actions[TranslateAction]->setChecked(true);
    for (int index : {SnapToGridAction, SnapToObjectsAction})
        make(index, "actionSnapping", &Ko2_MainWindow::onSnappingTriggered)->setCheckable(true);
    make(AboutToolAction, "actionAboutTool", &Ko2_MainWindow::displayAbout);
    // Reached only through its shortcut-less action: in no menu, on no bar.
    make(ExitAction, "actionExit", &Ko2_MainWindow::onExitTriggered)->setText(QtVexWord::tr("Exit"));
}

void Ko2_MainWindow::createMenus()
{
    QMenuBar *bar = frameMenuBar();
    m_fileMenu = bar->addMenu(QStringLiteral("File"));
    m_fileMenu->addActions({m_actions[NewAction], m_actions[OpenAction], m_actions[SaveAction], m_actions[SaveAsAction]});
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({m_actions[StartWithLastAction], m_actions[RestoreDefaultsAction]});
    m_fileMenu->addSeparator();
    // The loop variable is a reference to the pointer, so the member array itself is filled. The
    // entries start invisible and hold their place between the separators; initialize calls
    // updateRecentFileActions once they exist.
    for (QAction *&recent : m_recentFileActions) {
        recent = new QAction(this);
        recent->setVisible(false);
        connect(recent, &QAction::triggered, this, &Ko2_MainWindow::openRecentProject);
        m_fileMenu->addAction(recent);
    }
    m_recentSeparator = m_fileMenu->addSeparator();

    m_cameraMenu = bar->addMenu(QStringLiteral("Camera"));
    // Runs over the enumerators from the default camera to the movie recorder, so these must stay
    // in one unbroken run, and the menu shows them in enumerator order. A new enumerator between
    // them would also appear in this menu and needs an action made beforehand.
    for (int index = DefaultCameraAction; index <= MovieRecorderAction; ++index)
        m_cameraMenu->addAction(m_actions[index]);

    m_languageMenu = bar->addMenu(QStringLiteral("Language"));
    const int current = QtVexWord::instance()->getLanguage();
    for (int i = 0; i < QtVexWord::getNumberOfLanguages(); ++i) {
        QString name = CKoConfiguration::shortLocaleName(QtVexWord::convert(i));
        // Only the picture name changes, because the flag for English is filed as en_UK: size 16
        // loads ":/flags/en_UK_16". The language itself is still identified by its index i.
        if (name == QLatin1String("en_US"))
            name = QStringLiteral("en_UK");
        QIcon icon;
        for (int size : {16, 24, 32, 48}) {
            const QString picture = QStringLiteral(":/flags/%1_%2").arg(name).arg(size);
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
                icon.addFile(picture, QSize(size, size), mode);
            icon.addFile(picture + QStringLiteral("_gray"), QSize(size, size), QIcon::Disabled);
        }
        QAction *language = m_languageMenu->addAction(icon, QtVexWord::getNameOfLanguage(i), this,
                                                      &Ko2_MainWindow::onLanguageTriggered);
        language->setCheckable(true);
        language->setChecked(i == current);
        // The index is the action's identity from here on. retranslate compares it with the
        // current language, and onLanguageTriggered hands it to the configuration.
        language->setData(i);
        // The application keeps icons out of its menus; a language is
        // known by its flag.
        language->setIconVisibleInMenu(true);
    }

    m_helpMenu = bar->addMenu(QStringLiteral("?"));
    m_helpMenu->addActions({m_actions[AboutMenuAction], m_actions[LogAction]});
    const QString sheet = menuStyleSheet();
    for (QMenu *menu : {m_fileMenu, m_cameraMenu, m_languageMenu, m_helpMenu})
        menu->setStyleSheet(sheet);
}

void Ko2_MainWindow::createToolBar()
{
    QToolBar *toolBar = addToolBar(QToolBar::tr("Main"));
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMovable(false);
    toolBar->setFixedHeight(32);
    // Each row is one group of buttons; -1 only fills the row up to four and is skipped below. A
    // separator follows every group, the last one included.
    const int groups[][4] = {{UndoAction, RedoAction, -1, -1},
                             {ViewModeAction, AlwaysOnTopAction, SettingsAction, -1},
                             {DmxInputAction, -1, -1, -1},
                             {TranslateAction, RotateAction, ScaleAction, -1},
                             {SnapToGridAction, SnapToObjectsAction, -1, -1},
                             {AboutToolAction, -1, -1, -1}};
    for (const auto &group : groups) {
        for (int index : group) {
            if (index >= 0)
                toolBar->addAction(m_actions[index]);
        }
        toolBar->addSeparator();
    }
}

void Ko2_MainWindow::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->addPermanentWidget(new CVerticalSeparator(bar));
    // Builds a caption and value pair and writes the value label back through the pointer. Only
    // the link group also asks for its caption label, because updateControllerStatus changes that
    // text at run time while the other captions stay as created.
    auto group = [bar](const QString &caption, QLabel **value, QLabel **captionLabel = nullptr) {
        auto *widget = new QWidget(bar);
        auto *layout = new QHBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto *label = new QLabel(caption, widget);
        layout->addWidget(label);
        *value = new QLabel(widget);
        (*value)->setObjectName(QStringLiteral("value"));
        layout->addWidget(*value);
        if (captionLabel)
            *captionLabel = label;
        return widget;
    };
    const QList<QWidget *> groups = {
        group(QtVexWord::tr("Renderer:"), &m_rendererValue), group(QStringLiteral("OpenGL"), &m_openGLValue),
        group(QtVexWord::tr("FPS:"), &m_fpsValue), group(QtVexWord::tr("Points: "), &m_pointsValue),
        group(QString(), &m_linkValue, &m_linkCaption)};
    // At least as wide as the layout asks, and wider for the render size of
    // a maximised window ("31 (1173.58x653.33)"), which a fixed width cut.
    groups[2]->setMinimumWidth(100);
    m_fpsValue->setMinimumWidth(80);
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0)
            bar->addPermanentWidget(new CVerticalSeparator(bar));
        bar->addPermanentWidget(groups[i]);
    }
}

// Sets texts, tips and glyphs again after a change of language, and also after the always-on-top
// flag changes. A resize can lead here through applyAlwaysOnTop before initialize has run, so it
// returns while the actions do not exist.
void Ko2_MainWindow::retranslate()
{
    if (!m_actions[NewAction])
        return;
    const int current = QtVexWord::instance()->getLanguage();
    for (QAction *language : m_languageMenu->actions()) {
        language->setChecked(language->data().toInt() == current);
        // A language without its translation would change nothing on
        // screen: its flag stays grey and cannot be chosen.
        language->setEnabled(QtVexWord::hasTranslation(language->data().toInt()));
    }

    const struct
    {
        int index;
        ushort glyph;
        const char *text;
        const char *tip;
    } texts[] = {{NewAction, 0xE9B6, "New", "Create a new project"},
                 {OpenAction, 0xE9A9, "Open...", "Open an existing project"},
                 {SaveAction, 0xE9C8, "Save", "Save the current project"},
                 {SaveAsAction, 0xE9C9, "Save as...", "Save the current project under a new name"},
                 {DefaultCameraAction, 0xE9D0, "Default", "Reset the camera position"},
                 {FrontCameraAction, 0xE9D5, "Front", "View from the front"},
                 {LeftCameraAction, 0xE9D6, "Left", "View from the left"},
                 {BackCameraAction, 0xE9D7, "Back", "View from the back"},
                 {RightCameraAction, 0xE9D8, "Right", "View from the right"},
                 {TopCameraAction, 0xE9D9, "Top", "View from the top"},
                 {MovieRecorderAction, 0xE9C1, "Movie recorder", "Make an video"},
                 {SettingsAction, 0xE9CC, "Settings...", "Settings..."},
                 {DmxInputAction, 0xE9A3, "DMX input", "DMX input"},
                 {TranslateAction, 0xE957, "Translate", "Allows to translate the selected object(s)"},
                 {RotateAction, 0xE94C, "Rotate", "Allows to rotate the selected object(s)"},
                 {ScaleAction, 0xE994, "Scale", "Allows to scale the selected object(s)"},
                 {SnapToGridAction, 0xEA17, "Snap to grid", "Snap to grid"},
                 {SnapToObjectsAction, 0xE982, "Snap to objects", "Snap to objects"}};
    // The texts are kept in English in the table and looked up on each call, so the language in
    // force at that moment decides. A literal changed here must also be known to the translation,
    // since it serves as the key.
    for (const auto &entry : texts)
        setupAction(m_actions[entry.index], entry.glyph, QtVexWord::tr(entry.text), QtVexWord::tr(entry.tip), nullptr);
    const QString about = QtVexWord::tr("About...");
    const QString aboutTip = about + QLatin1Char(' ') + QCoreApplication::applicationName();
    setupAction(m_actions[AboutMenuAction], 0xE98C, about, aboutTip, nullptr);
    setupAction(m_actions[AboutToolAction], 0xE98C, about, aboutTip, nullptr);
    setupAction(m_actions[LogAction], 0xE9AD, m_actions[LogAction]->text(), QtVexWord::tr("Display the log dialog"),
                nullptr);
    // Read from the window's real flag and not from the configuration, so the button shows what is
    // in effect. This is why applyAlwaysOnTop must change the flag before it calls retranslate.
    const bool onTop = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const QString onTopTip =
        onTop ? QtVexWord::tr("Remove this dialog always on top") : QtVexWord::tr("Keep this dialog always on top");
    setupAction(m_actions[AlwaysOnTopAction], onTop ? 0xE9B7 : 0xE9B4, QtVexWord::tr("Always on top"), onTopTip,
                nullptr);
    m_actions[SnapToGridAction]->setEnabled(true);
    m_actions[SnapToObjectsAction]->setEnabled(true);
    m_fileMenu->setTitle(QtVexWord::tr("File"));

    QString mode = QtVexWord::tr("Build view");
    ushort glyph = 0xE93F;
    if (isBuildView()) {
        mode = QtVexWord::tr("Live view");
        glyph = 0xE940;
    }
    setupAction(m_actions[ViewModeAction], glyph, mode, mode, nullptr);
    updateControllerStatus();
}

// When the window sits inside a borderless frame, the menus belong in the frame's bar; otherwise
// in its own. createMenus asks once, so the parent has to be set before initialize.
QMenuBar *Ko2_MainWindow::frameMenuBar()
{
    if (auto *frame = qobject_cast<QMainWindowBorderless *>(parentWidget()))
        return frame->menuBar();
    return menuBar();
}

// The first view answers for all of them, which holds because setViewMode gives every view the
// same mode. An empty view list yields a null view, and so the answer of the docks.
bool Ko2_MainWindow::isBuildView() const
{
    if (const CGizmo *controller = controllerOf(m_views.value(0)))
        return controller->mode() == CGizmo::BuildMode;
    // Without 3D views the docks tell.
    return m_docks[ObjectsDock] && !m_docks[ObjectsDock]->isHidden();
}

void Ko2_MainWindow::setViewMode(int mode)
{
    for (QWidget *view : qAsConst(m_views)) {
        if (CGizmo *controller = controllerOf(view))
            controller->setMode(mode);
    }
}

// Live view hides the docks and leaves only the perspective view; build view shows all docks and
// all four views. Both the gizmo mode and the docks have to change here, since isBuildView reads
// one or the other and the next toggle depends on its answer.
void Ko2_MainWindow::toggleViewMode()
{
    QAction *action = m_actions[ViewModeAction];
    if (isBuildView()) {
        for (CDockWidget *dock : m_docks) {
            if (dock)
                dock->hide();
        }
        setViewMode(CGizmo::ShowMode);
        if (action)
            setupAction(action, 0xE93F, QtVexWord::tr("Live view"), QtVexWord::tr("Live view"), nullptr);
        if (m_viewGrid)
            showViews(false, m_viewHolders[OpenGLWidget::MainView]);
    } else {
        // Entering build view shows all four views, so a maximised state left from an earlier
        // build view is forgotten. Otherwise the next toggleViewMaximized would restore the grid
        // instead of enlarging a view.
        m_allViewsShown = true;
        for (CDockWidget *dock : m_docks) {
            if (dock)
                dock->show();
        }
        if (action)
            setupAction(action, 0xE940, QtVexWord::tr("Build view"), QtVexWord::tr("Build view"), nullptr);
        if (m_viewGrid)
            showViews(true, nullptr);
        setViewMode(CGizmo::BuildMode);
        sizeDocksOnce();
    }
    updateGeometry();
}

void Ko2_MainWindow::sizeDocksOnce()
{
    // Left to itself the dock area gives the object tree nearly all its
    // height and the properties a few rows; the first build view shares it
    // out, and whatever the user drags afterwards is kept.
    if (m_docksSized || !m_docks[ObjectsDock] || !m_docks[PropertiesDock])
        return;
    m_docksSized = true;
    // Shares the height below the visual settings 2 to 3. With a window 1000 high and a hint of
    // 100, 900 remain: 360 for the objects and 540 for the properties.
    const int free = height() - m_docks[VisualSettingsDock]->sizeHint().height();
    resizeDocks({m_docks[ObjectsDock], m_docks[PropertiesDock]}, {free * 2 / 5, free * 3 / 5}, Qt::Vertical);
}

// Works in build view only, as live view shows a single view anyway. The first call leaves just
// the holder of the given view, and the next one brings back all four, whichever view it comes
// from.
void Ko2_MainWindow::toggleViewMaximized(QWidget *view)
{
    if (!isBuildView() || !m_viewGrid)
        return;
    QWidget *holder = view ? view->parentWidget() : nullptr;
    // Accepts only a widget whose parent is one of the four holders. Without this test a foreign
    // widget would match no holder in showViews, and all four views would be hidden.
    if (!std::count(std::begin(m_viewHolders), std::end(m_viewHolders), holder))
        return;
    const bool wasShown = m_allViewsShown;
    m_allViewsShown = !m_allViewsShown;
    showViews(!wasShown, holder);
    updateGeometry();
}

// With Ctrl held, the style sheet is reloaded and applied to the window instead of showing the
// About box, so a changed sheet can be seen without a restart.
void Ko2_MainWindow::displayAbout()
{
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        if (Ko2_Style *style = Ko2_Style::instance()) {
            style->reloadStyleSheet();
            style->applyTo(this);
        }
        return;
    }
    showSplashScreen(true);
}

void Ko2_MainWindow::displayLogWindow()
{
}

void Ko2_MainWindow::editSceneSettings()
{
    // Of what the dialog sets, the room and the quality are saved with the
    // stage; the rest are the program's own settings.
    const QVector3D room = CKoProject::instance()->roomSize();
    const int quality = CEngine::instance()->quality();
    CSceneSettingsDialog::run(this);
    CKoProject::instance()->setTransformsDirty(true);
    CEngine::instance()->setSceneChanged(true);
    if (CKoProject::instance()->roomSize() != room || CEngine::instance()->quality() != quality)
        CKorvo2App::setWindowModified(true);
}

void Ko2_MainWindow::toggleStartWithLastShow()
{
    // Qt has already flipped a checkable action when triggered arrives, so isChecked is the new
    // choice and is stored as it is.
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        configuration->setStartWithLastShow(m_actions[StartWithLastAction]->isChecked());
}

void Ko2_MainWindow::restoreDefaultSettings()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    if (!configuration)
        return;
    configuration->resetToDefaults();
    // The check mark has to follow the reset value by hand. setChecked does not emit triggered, so
    // toggleStartWithLastShow is not called and nothing is written back to the configuration.
    m_actions[StartWithLastAction]->setChecked(configuration->startWithLastShow);
}

void Ko2_MainWindow::onAlwaysOnTopTriggered()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    if (!configuration)
        return;
    // The button is not checkable, so the state to flip comes from the configuration. The flag is
    // then applied from the stored value, the same one resizeEvent applies later.
    configuration->setAlwaysOnTop(!configuration->alwaysOnTop);
    applyAlwaysOnTop(configuration->alwaysOnTop);
}

void Ko2_MainWindow::applyAlwaysOnTop(bool on)
{
    // Changing the flags hides the window until it is shown again, and every
    // resize comes here: only a change may touch them.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Visibility has to be read before setWindowFlag, which hides the window. Showing it again can
    // cause a resize that comes back here; by then the flag matches and the test at the top ends
    // the recursion.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    retranslate();
    if (visible || parentWidget())
        show();
    if (auto *frame = qobject_cast<QMainWindowBorderless *>(parentWidget()))
        frame->setStayOnTop(on);
}

// One slot for all entries of the camera menu, told apart by sender(). It therefore works only
// when an action's signal calls it: a direct call has no sender and moves no camera.
void Ko2_MainWindow::onCameraChanged()
{
    QObject *source = sender();
    if (source == m_actions[MovieRecorderAction]) {
        // One recorder at a time: while the pointer is set, another click does nothing. The dialog
        // is not modal, so the pointer is cleared when finished arrives, and deleteLater is used
        // because the dialog is still inside its own signal then.
        if (m_movieRecorder)
            return;
        auto *recorder = new QDialogMovieRecorder(this);
        m_movieRecorder = recorder;
        connect(recorder, &QDialog::finished, this, [this, recorder] {
            recorder->deleteLater();
            m_movieRecorder = nullptr;
        });
        recorder->setModal(false);
        recorder->show();
        return;
    }
    CGizmo *controller = CEngine::instance()->gizmo();
    CCamera *camera = controller ? controller->camera() : nullptr;
    if (!camera)
        return;
    if (source == m_actions[DefaultCameraAction])
        camera->resetView();
    else if (source == m_actions[FrontCameraAction])
        camera->viewFromFront();
    else if (source == m_actions[LeftCameraAction])
        camera->viewFromLeft();
    else if (source == m_actions[BackCameraAction])
        camera->viewFromBack();
    else if (source == m_actions[RightCameraAction])
        camera->viewFromRight();
    else if (source == m_actions[TopCameraAction])
        camera->viewFromTop();
}

void Ko2_MainWindow::onLanguageTriggered()
{
    auto *chosen = qobject_cast<QAction *>(sender());
    if (!chosen || !chosen->isEnabled())
        return;
    // The language actions form no exclusive group, so the slot does that work. A click on the
    // current language has just unchecked it; clearing all and checking the chosen one puts the
    // mark back.
    for (QAction *language : m_languageMenu->actions())
        language->setChecked(false);
    chosen->setChecked(true);
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        configuration->setLanguage(chosen->data().toInt());
    // Comes after the configuration has taken the new language, because each retranslation looks
    // its words up in the current one.
    ITranslatable::retranslateAll();
}

void Ko2_MainWindow::onOpenLightBeamsWindowTriggered()
{
    m_docks[VisualSettingsDock]->show();
}

void Ko2_MainWindow::onOpenSceneTreeViewWindowTriggered()
{
    m_docks[ObjectsDock]->show();
}

void Ko2_MainWindow::onOpenPropertiesEditorWindowTriggered()
{
    m_docks[PropertiesDock]->show();
}

void Ko2_MainWindow::onOpenPositionWizardWindowTriggered()
{
    m_docks[PositionsWizardDock]->show();
}

// Takes four docks out first and then adds them in order, so the right area is laid out afresh
// whatever the user had arranged. removeDockWidget hides a dock, hence the show for each.
// Properties and Positions wizard end up sharing tabs with Properties in front. The Fixtures dock
// is not touched.
void Ko2_MainWindow::onResetAllWindowToDefaultTriggered()
{
    CDockWidget *const arranged[] = {m_docks[VisualSettingsDock], m_docks[ObjectsDock], m_docks[PropertiesDock],
                                     m_docks[PositionsWizardDock]};
    for (CDockWidget *dock : arranged) {
        if (!dock)
            return;
        removeDockWidget(dock);
    }
    for (CDockWidget *dock : arranged) {
        addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->setFloating(false);
        dock->show();
    }
    tabifyDockWidget(m_docks[PropertiesDock], m_docks[PositionsWizardDock]);
    m_docks[PropertiesDock]->raise();
}

// Serves both buttons and writes both states each time, so it need not know which was clicked. The
// two are independent and may be on together.
void Ko2_MainWindow::onSnappingTriggered()
{
    CKoProject *project = CKoProject::instance();
    project->setSnapToGrid(m_actions[SnapToGridAction]->isChecked());
    project->setSnapToObjects(m_actions[SnapToObjectsAction]->isChecked());
}

void Ko2_MainWindow::onSwitchTransformModeTriggered()
{
    auto *chosen = qobject_cast<QAction *>(sender());
    if (!chosen)
        return;
    // Makes the three buttons exclusive. If Rotate is active and clicked again, Qt has already
    // unchecked it; the loop clears all three and the line after it checks Rotate again, so one
    // mode is always active.
    for (int index : {TranslateAction, RotateAction, ScaleAction})
        m_actions[index]->setChecked(false);
    chosen->setChecked(true);
    const int kind = m_actions[RotateAction]->isChecked()  ? CGizmo::Rotate
                     : m_actions[ScaleAction]->isChecked() ? CGizmo::Scale
                                                           : CGizmo::Move;
    // Every view has its own gizmo, so the kind is set on each; otherwise the handles would differ
    // from view to view.
    for (QWidget *view : qAsConst(m_views)) {
        if (CGizmo *controller = controllerOf(view))
            controller->setTransformKind(kind);
    }
}

void Ko2_MainWindow::onViewDmx()
{
    QDialogDmxOut::openOnce(this, m_dmxMonitor);
}

void Ko2_MainWindow::onScreenshot()
{
    CEngine::instance()->requestClipboardCopy();
}

void Ko2_MainWindow::recordDockLayout()
{
    // The Fixtures dock keeps no record.
    for (int i = VisualSettingsDock; i <= PositionsWizardDock; ++i) {
        if (m_docks[i])
            m_docks[i]->recordLayout();
    }
}

void Ko2_MainWindow::onExitTriggered()
{
    recordDockLayout();
    QCoreApplication::quit();
}

// When maybeSave returns false the window stays open. The dock layout is recorded only after that,
// once the close is certain.
void Ko2_MainWindow::closeEvent(QCloseEvent *event)
{
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    recordDockLayout();
    event->accept();
}

void Ko2_MainWindow::setSaveEnabled(bool enabled)
{
    if (m_actions[SaveAction])
        m_actions[SaveAction]->setEnabled(enabled);
}

bool Ko2_MainWindow::isSaveEnabled() const
{
    return m_actions[SaveAction] && m_actions[SaveAction]->isEnabled();
}

// The application's name for the project covers a project without a file, which would otherwise
// give an empty title. A modified one gets a star, as in "untitled project*" in English.
void Ko2_MainWindow::updateTitle(bool modified)
{
    QString title = CKorvo2App::instance() ? CKorvo2App::instance()->projectDisplayName()
                                           : QFileInfo(CKoProject::instance()->filePath()).fileName();
    if (modified)
        title += QLatin1Char('*');
    setWindowTitle(title);
}

void Ko2_MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The overlays cover the whole window, so that they read as the state of
    // the window and not of one of its parts.
    m_busyIndicator->setGeometry(rect());
    m_messageOverlay->reposition();
    // Resizing changes no renderer name, but this is a regular occasion to fetch it from the
    // engine. Before the status bar exists the call does nothing.
    updateRendererInfo();
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        applyAlwaysOnTop(configuration->alwaysOnTop);
}

// Meant to be called just before long work on the GUI thread: the event run at the end lets the
// indicator paint first. Those events may include signals of the controller link, and the
// application's slot for changed fixtures drops its import while isBusy holds.
void Ko2_MainWindow::showBusyMessage(const QString &text)
{
    setCursor(Qt::WaitCursor);
    m_busyIndicator->setGeometry(rect());
    m_busyIndicator->start(text);
    QTimerLocker::processEventsWhenFree();
}

void Ko2_MainWindow::hideBusyMessage()
{
    m_busyIndicator->stop();
    setCursor(Qt::ArrowCursor);
    QTimerLocker::processEventsWhenFree();
}

bool Ko2_MainWindow::isBusy() const
{
    // Uses the indicator's own hidden state. isVisible would also be false whenever the window
    // itself is not shown, and would then report a running job as finished.
    return !m_busyIndicator->isHidden();
}

int Ko2_MainWindow::execInOverlay(QDialog *dialog)
{
    return m_messageOverlay->execInOverlay(dialog);
}

void Ko2_MainWindow::setPointsCount(int count)
{
    if (m_pointsValue)
        m_pointsValue->setText(QString::number(count));
}

// Shows "Stand Alone" unless the configuration names a controller and the link reports it present.
// It is called on retranslation and when the OEM code changes, so it must be cheap to repeat and
// must cope with a status bar not built yet.
void Ko2_MainWindow::updateControllerStatus()
{
    if (!m_linkCaption || !m_linkValue)
        return;
    CKoConfiguration *configuration = CKoConfiguration::instance();
    const QString name = configuration ? configuration->controllerTitle() : QString();
    CKorvo2App *app = CKorvo2App::instance();
    if (name.isEmpty() || !app || !app->isControllerPresent()) {
        m_linkCaption->setText(QtVexWord::tr("Stand Alone"));
        m_linkValue->clear();
        return;
    }
    // The flag is set only on a mismatch, so equal versions are compared again at the next
    // refresh. A negative result asks the user to update this program, a positive one to use the
    // latest version of the controller software.
    if (!g_Ko2_MainWindow_versionReported && app->link() && app->link()->settings()) {
        const int comparison = app->link()->settings()->compareVersions();
        if (comparison != 0) {
            g_Ko2_MainWindow_versionReported = true;
            const QString product = QStringLiteral("Korvo 2");
            const QString text =
                comparison < 0
                    ? QtVexWord::tr("Please update") + QLatin1Char(' ')
                          + (configuration ? configuration->productTitle() : product)
                    : QtVexWord::tr("Please use the last") + QLatin1Char(' ') + name
                          + QStringLiteral(" to use this version of ") + product;
            ILogger::logToAll(LogLevel::Error, text);
        }
    }
    m_linkCaption->setText(QtVexWord::tr("Controlled by"));
    m_linkValue->setText(name);
    // The caption and the name are two labels that read as one line: a
    // space's width between them, in the font the caption has now.
    if (QLayout *layout = m_linkCaption->parentWidget()->layout())
        layout->setSpacing(m_linkCaption->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

// A negative rate clears the field, for times when there is none to show. Otherwise 31.4 at a
// render size of 1173.58 by 653.33 reads "31 (1174x653)".
void Ko2_MainWindow::setFrameRate(double fps)
{
    if (!m_fpsValue)
        return;
    const CEngine *engine = CEngine::instance();
    // The render size is fractional at some qualities; the picture has
    // whole pixels.
    m_fpsValue->setText(
        fps < 0.0
            ? QString()
            : QString::number(fps, 'f', 0)
                  + QStringLiteral(" (%0x%1)").arg(qRound(engine->renderWidth())).arg(qRound(engine->renderHeight())));
}

void Ko2_MainWindow::updateRendererInfo()
{
    // Both labels are made in the same createStatusBar call, so testing one is enough for the two.
    if (!m_rendererValue)
        return;
    const CEngine *engine = CEngine::instance();
    m_rendererValue->setText(engine->rendererName());
    m_openGLValue->setText(QStringLiteral("%1").arg(engine->glVersion()));
}

// The screenshot program: every screen and dialog built so far, shown on
// the offscreen platform (under xvfb-run, so that OpenGL views draw) over a small demo project in the controller's
// style, each saved as <out>/<name>.png. Each PNG is read back from disk
// afterwards; a missing one or one of a single flat colour fails the run.
//
//   zen_screenshots --out <folder> --library <profile library> [--ratio r] [--only name]
//
// A new screen is one more row of screens().

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureGroup.h"
#include "CMidiManager.h"
#include "COem.h"
#include "CMidiMessage.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "QAcceptableWidget.h"
#include "QBorderlessMessageBox.h"
#include "QButtonColor.h"
#include "QBusyIndicator.h"
#include "QColorListSelector.h"
#include "QDialogMappingEditor.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QElideLabel.h"
#include "QPXR5MainWindowBorderless.h"
#include "QTimeEditingWidget.h"
#include "QTooltipLabel.h"
#include "QUpdateDownloadDialog.h"
#include "QVexApplication.h"
#include "QVexColorSquare.h"
#include "QVexDialog.h"
#include "QVexTimeEdit.h"
#include "QWidgetDmxLevels.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "QZentrova5Style.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QOpenGLWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A Scene Play control for the mappings of the demo.
class SceneControl : public CTriggerMappingControl
{
public:
    explicit SceneControl(CSceneLive *scene)
    {
        setActionType(107);
        setActionTarget(CTriggerTarget::fromScene(scene));
        setAcceptedEventKinds({0, 1, 2, 3, 4, 5});
    }
    void setMappingValue(float) override {}
    void setOverlayVisible(bool) override {}
};

struct Demo
{
    QZentrova5MainWindow *mainWindow = nullptr;
    QPXR5MainWindowBorderless *frame = nullptr;
    QList<CSceneLive *> scenes;
    std::vector<std::unique_ptr<SceneControl>> controls;
};

// What a builder hands back: the window to grab, and whether the runner
// deletes it afterwards.
struct Shot
{
    QWidget *widget = nullptr;
    bool owned = true;
};

struct Screen
{
    const char *name;
    std::function<Shot(Demo &)> build;
};

CDmxFixture *patch(CZentrova5Project *project, const QString &profile, int universe, int address,
                   const QString &name)
{
    CFPXFixture *fpx = project->GetProfile(profile, 0);
    if (!fpx)
        return nullptr;
    auto *fixture = new CDmxFixture(fpx);
    fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
    fixture->setName(name);
    project->AddFixture(fixture);
    return fixture;
}

void buildDemoProject(Demo &demo)
{
    demo.mainWindow->createNewProject();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QList<CDmxFixture *> pars;
    for (int i = 0; i < 4; ++i) {
        if (CDmxFixture *par = patch(project, QStringLiteral("_user/RgbPar.fpx2"), 1, 1 + 3 * i,
                                     QStringLiteral("Par %1").arg(i + 1)))
            pars << par;
    }
    CDmxFixture *head = patch(project, QStringLiteral("_user/MovingHead.fpx2"), 1, 40, QStringLiteral("Head"));
    auto *group = new CFixtureGroup(QStringLiteral("Front"));
    for (CDmxFixture *par : pars)
        group->append(par);
    if (head)
        group->append(head);
    project->insertFixtureGroup(group, -1);

    for (int b = 0; b < 2; ++b) {
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Bank %1").arg(b + 1));
        bank->setColor(QColor(60 + 60 * b, 120, 200));
        for (int s = 0; s < 3; ++s) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("Scene %1.%2").arg(b + 1).arg(s + 1));
            bank->addScene(scene);
            demo.scenes << scene;
        }
        project->appendBank(bank);
    }
}

// Ordinary Qt widgets under the sheet, in their normal, checked and
// disabled states.
Shot styleGallery(Demo &)
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *grid = new QGridLayout(window);
    for (int column = 0; column < 2; ++column) {
        const bool enabled = column == 0;
        auto *box = new QGroupBox(enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(new QLabel(QStringLiteral("A label of the sheet")));
        auto *title = new QLabel(QStringLiteral("Dialog message label"));
        title->setObjectName(QStringLiteral("DialogMessageLabel"));
        layout->addWidget(title);
        layout->addWidget(new QLineEdit(QStringLiteral("Line edit")));
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(new QPushButton(QStringLiteral("Push")));
        auto *checkable = new QPushButton(QStringLiteral("Checked"));
        checkable->setCheckable(true);
        checkable->setChecked(true);
        buttons->addWidget(checkable);
        auto *tool = new QToolButton;
        tool->setText(QStringLiteral("Tool"));
        buttons->addWidget(tool);
        layout->addLayout(buttons);
        auto *checks = new QHBoxLayout;
        auto *on = new QCheckBox(QStringLiteral("Checked"));
        on->setChecked(true);
        checks->addWidget(on);
        checks->addWidget(new QCheckBox(QStringLiteral("Unchecked")));
        auto *radio = new QRadioButton(QStringLiteral("Radio on"));
        radio->setChecked(true);
        checks->addWidget(radio);
        checks->addWidget(new QRadioButton(QStringLiteral("Radio off")));
        layout->addLayout(checks);
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("Combo box"), QStringLiteral("Second")});
        layout->addWidget(combo);
        auto *spin = new QSpinBox;
        spin->setValue(42);
        layout->addWidget(spin);
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setValue(60);
        layout->addWidget(slider);
        auto *tabs = new QTabBar;
        tabs->addTab(QStringLiteral("Tab one"));
        tabs->addTab(QStringLiteral("Tab two"));
        layout->addWidget(tabs);
        auto *progress = new QProgressBar;
        progress->setValue(65);
        layout->addWidget(progress);
        auto *tree = new QTreeWidget;
        tree->setHeaderLabels({QStringLiteral("Tree"), QStringLiteral("Value")});
        auto *parent = new QTreeWidgetItem(tree, {QStringLiteral("Fixtures"), QStringLiteral("4")});
        new QTreeWidgetItem(parent, {QStringLiteral("Par 1"), QStringLiteral("1")});
        new QTreeWidgetItem(tree, {QStringLiteral("Groups"), QStringLiteral("1")});
        parent->setExpanded(true);
        tree->setFixedHeight(QVexStyle::scaledLength(110));
        layout->addWidget(tree);
        auto *table = new QTableWidget(3, 3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1.%2").arg(r + 1).arg(c + 1)));
        table->selectRow(1);
        table->setFixedHeight(QVexStyle::scaledLength(120));
        layout->addWidget(table);
        auto *list = new QListWidget;
        list->addItems({QStringLiteral("List item"), QStringLiteral("Selected item"), QStringLiteral("Third")});
        list->setCurrentRow(1);
        list->setFixedHeight(QVexStyle::scaledLength(100));
        layout->addWidget(list);
        layout->addWidget(new QScrollBar(Qt::Horizontal));
        box->setEnabled(enabled);
        grid->addWidget(box, 0, column);
    }
    window->resize(QVexStyle::scaledLength(760), QVexStyle::scaledLength(900));
    return {window, true};
}

// Every numbered icon in its four looks: normal, disabled, selected, checked.
Shot iconSheet(Demo &)
{
    QVexStyle *style = QVexStyle::instance();
    const int side = int(style->scaled(16));
    const int cell = side * 4 + 50;
    const int columns = 8;
    const int rows = (179 + columns - 1) / columns;
    QPixmap sheet(columns * cell, rows * (side + 10));
    sheet.fill(style->color(1));
    QPainter painter(&sheet);
    painter.setPen(style->color(6));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    const struct
    {
        QIcon::Mode mode;
        QIcon::State state;
    } looks[] = {{QIcon::Normal, QIcon::Off}, {QIcon::Disabled, QIcon::Off},
                 {QIcon::Selected, QIcon::Off}, {QIcon::Normal, QIcon::On}};
    for (int id = 0; id < 179; ++id) {
        const QIcon icon = style->icon(id, QSize(side, side));
        const int x = (id % columns) * cell;
        const int y = (id / columns) * (side + 10) + 5;
        painter.drawText(QRect(x + 2, y, 30, side), Qt::AlignVCenter | Qt::AlignRight, QString::number(id));
        for (int l = 0; l < 4; ++l)
            painter.drawPixmap(x + 38 + l * (side + 2), y, icon.pixmap(QSize(side, side), looks[l].mode, looks[l].state));
    }
    painter.end();
    auto *label = new QLabel;
    label->setPixmap(sheet);
    label->setFixedSize(sheet.size());
    return {label, true};
}

// The time edit with and without hours and the time field in both formats.
Shot timeControls(Demo &)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *grid = new QGridLayout(panel);
    const int gap = QVexStyle::scaledLength(10);
    grid->setContentsMargins(gap, gap, gap, gap);
    grid->setSpacing(gap);
    auto *minutes = new QVexTimeEdit(panel);
    minutes->setTime(QTime(0, 1, 30, 480));
    auto *hours = new QVexTimeEdit(panel);
    hours->setHoursVisible(true);
    hours->setTime(QTime(1, 2, 3, 400));
    auto *longField = new QTimeEditingWidget(panel);
    longField->setTime(VEXTime::fromMSecs(3723450));
    auto *shortField = new QTimeEditingWidget(panel);
    shortField->setLongFormat(false);
    shortField->setTime(VEXTime::fromMinSecMsec(7 * 60 + 30, 0, 0));
    const QPair<const char *, QWidget *> rows[] = {{"Fade time", minutes},
                                                   {"Step time with hours", hours},
                                                   {"Time field", longField},
                                                   {"Time of day", shortField}};
    for (int r = 0; r < 4; ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(rows[r].first), panel), r, 0);
        grid->addWidget(rows[r].second, r, 1, Qt::AlignLeft);
    }
    return {panel, true};
}

// The colour square with its markers, swatches of each display type and
// state, and a colour list.
Shot colorControls(Demo &)
{
    QVexStyle *style = QVexStyle::instance();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *layout = new QHBoxLayout(panel);
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap * 2);

    auto *square = new QVexColorSquare(panel);
    square->setMarkerColors(style->color(76), style->color(30), style->color(34), style->color(35),
                            style->color(37));
    square->setColors(QColor::fromHsvF(0.55, 0.7, 1.0), QColor::fromHsvF(0.1, 0.4, 1.0));
    square->setMarkersVisible(true);
    layout->addWidget(square, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    auto *swatches = new QGridLayout;
    swatches->setSpacing(gap);
    const int side = QVexStyle::scaledLength(30);
    QVexColor amberRed = QVexColor::fromQColor(QColor(255, 0, 0));
    amberRed.setComponent(QVexColor::Amber, 0.6f);
    QVexColor whiteBlue = QVexColor::fromQColor(QColor(0, 80, 255));
    whiteBlue.setComponent(QVexColor::White, 0.4f);
    const struct
    {
        const char *label;
        int displayType;
        QVexColor color;
        bool checked;
        bool enabled;
    } kinds[] = {
        {"Plain", 1, QVexColor::fromQColor(QColor(255, 0, 0)), false, true},
        {"Amber", 1, amberRed, false, true},
        {"White", 5, whiteBlue, false, true},
        {"3200 K", 3, QVexColor::fromTemperature(3200), false, true},
        {"5600 K", 3, QVexColor::fromTemperature(5600), false, true},
        {"Checked", 1, QVexColor::fromQColor(QColor(0, 200, 80)), true, true},
        {"Disabled", 1, amberRed, false, false},
    };
    int column = 0;
    for (const auto &kind : kinds) {
        auto *swatch = new QButtonColor(panel);
        swatch->setFixedSize(side, side);
        swatch->setCheckable(true);
        swatch->setChecked(kind.checked);
        swatch->setEnabled(kind.enabled);
        swatch->setDisplayType(kind.displayType);
        swatch->setColor(kind.color);
        swatches->addWidget(swatch, 0, column, Qt::AlignHCenter);
        swatches->addWidget(new QLabel(QString::fromLatin1(kind.label), panel), 1, column, Qt::AlignHCenter);
        ++column;
    }
    right->addLayout(swatches);
    auto *list = new QColorListSelector(panel, Qt::red);
    list->setColors({QColor(255, 0, 255), QColor(139, 0, 255), QColor(0, 0, 255), QColor(0, 255, 255),
                     QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 127, 0), QColor(255, 0, 0),
                     QColor(255, 255, 255)});
    right->addWidget(list);
    right->addStretch();
    layout->addLayout(right);
    return {panel, true};
}

QList<Screen> screens()
{
    return {
        {"main_window", [](Demo &demo) { return Shot{demo.frame, false}; }},
        {"splash", [](Demo &) { return Shot{new QZentrova5SplashScreen(false), true}; }},
        {"dmx_levels", [](Demo &demo) { return Shot{new QWidgetDmxLevels(demo.mainWindow), true}; }},
        {"message_question",
         [](Demo &demo) {
             auto *box = new QDialogMessage(demo.mainWindow, QStringLiteral("Save the project"),
                                            QStringLiteral("The project has changed. Save it before closing?"),
                                            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
             box->addDoNotShowAgain();
             return Shot{box, true};
         }},
        {"message_information",
         [](Demo &demo) {
             return Shot{new QDialogMessage(demo.mainWindow, QStringLiteral("Scene"),
                                            QStringLiteral("The scene cannot be started while the show is blind."),
                                            QDialogButtonBox::Ok),
                         true};
         }},
        {"update_download",
         [](Demo &demo) {
             auto *dialog = new QUpdateDownloadDialog(demo.mainWindow);
             return Shot{dialog, true};
         }},
        {"broken_links",
         [](Demo &demo) {
             auto *dialog = new QtVexBrokenLinkFixerDialog(demo.mainWindow);
             dialog->addLink(QStringLiteral("/shows/media/intro.mp4"), [](const QString &) {});
             dialog->addLink(QStringLiteral("/shows/media/stars.gif"), [](const QString &) {});
             return Shot{dialog, true};
         }},
        {"mapping_editor",
         [](Demo &demo) {
             auto *dialog = new QDialogMappingEditor(demo.mainWindow);
             dialog->setEventKind(TriggerEventMidi);
             dialog->refreshTable();
             return Shot{dialog, true};
         }},
        {"borderless_dialog",
         [](Demo &demo) {
             auto *dialog = new QDialogBorderless(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                  QDialogButtonBox::Ok);
             dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint
                                    | Qt::WindowMaximizeButtonHint);
             dialog->setTitle(QStringLiteral("Floating panel"));
             auto *body = new QLabel(QStringLiteral("Torn-off panels and the visualizer's dialogs use this frame."));
             body->setMargin(QVexStyle::scaledLength(20));
             dialog->setContentWidget(body);
             return Shot{dialog, true};
         }},
        {"vex_dialog",
         [](Demo &demo) {
             auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                           QDialogButtonBox::Ok);
             dialog->setTitle(QStringLiteral("Export show"));
             auto *page = new QAcceptableWidget;
             auto *layout = new QVBoxLayout(page);
             const int margin = QVexStyle::scaledLength(20);
             layout->setContentsMargins(margin, margin, margin, margin);
             auto *name = new QElideLabel(QStringLiteral("/home/show/projects/Summer festival main stage 2026.zen"));
             name->setFixedWidth(QVexStyle::scaledLength(260));
             layout->addWidget(name);
             auto *wait = new QLabel;
             layout->addWidget(wait);
             dialog->setContentWidget(page);
             dialog->setWaitLabel(wait, QStringLiteral("Writing the show: "), QString());
             dialog->updateWaitRatio(0.625f);
             return Shot{dialog, true};
         }},
        {"message_box_borderless",
         [](Demo &demo) {
             auto *box = new QBorderlessMessageBox(demo.mainWindow, QStringLiteral("Visualizer"),
                                                   QStringLiteral("The 3D model could not be read. Replace it?"),
                                                   QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                   QDialogButtonBox::No);
             box->addDoNotShowAgain();
             return Shot{box, true};
         }},
        {"busy_indicator",
         [](Demo &) {
             auto *panel = new QWidget;
             panel->resize(QVexStyle::scaledLength(520), QVexStyle::scaledLength(320));
             auto *layout = new QVBoxLayout(panel);
             for (const char *row : {"Generic Dimmer", "Spot 575 (16 channels)", "LED Par RGBW", "Wash Zoom"})
                 layout->addWidget(new QLabel(QString::fromLatin1(row), panel));
             auto *busy = new QBusyIndicator(panel);
             busy->setGeometry(panel->rect());
             busy->start(QStringLiteral("Reading profiles"));
             busy->addMessage(QStringLiteral("Spot 575 (16 channels)"));
             busy->addMessage(QStringLiteral("LED Par RGBW"));
             busy->perform();
             return Shot{panel, true};
         }},
        {"tooltip_label",
         [](Demo &demo) {
             QTooltipLabel::updateText(QStringLiteral("Dimmer 75%"));
             return Shot{QTooltipLabel::instance() ? static_cast<QWidget *>(QTooltipLabel::instance())
                                                   : demo.mainWindow,
                         false};
         }},
        {"style_gallery", styleGallery},
        {"icon_sheet", iconSheet},
        {"time_controls", timeControls},
        {"color_controls", colorControls},
    };
}

void addDemoMappings(Demo &demo)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        manager = QtVexMappingManager::createInstance();
    for (int i = 0; i < demo.scenes.size() && i < 3; ++i) {
        demo.controls.push_back(std::make_unique<SceneControl>(demo.scenes.at(i)));
        const QByteArray note = QByteArray::fromHex("90") + char(60 + i) + char(0x7f);
        manager->addMapping(TriggerEventMidi,
                            new CTriggerMapping(manager->createAction(demo.controls.back().get()),
                                                new CTriggerEventMidi(CMidiMessage(CMidiMessageData(note), "Pads"))));
    }
}

// Not missing, not empty and not one flat colour.
QString checkPicture(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return QStringLiteral("missing or unreadable");
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return QString();
    return QStringLiteral("one flat colour");
}

void loadApplicationFonts()
{
    const char *const fonts[] = {":/Fonts/OpenSans-Regular", ":/Fonts/OpenSans-Bold", ":/Fonts/OpenSans-SemiBold",
                                 ":/Fonts/OpenSans_Semibold-SemiBold", ":/Fonts/OpenSans_Semibold-SemiBoldItalic"};
    for (const char *font : fonts) {
        if (QFontDatabase::addApplicationFont(QLatin1String(font)) < 0)
            std::fprintf(stderr, "font %s did not load\n", font);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    // The controller's own brand gives the title and the splash picture.
    COem oem;
    oem.InitSoftwareType(QStringLiteral("ZENTROVA"), COem::Controller);
    QCoreApplication::setApplicationName(oem.GetTitle());
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));

    QString out = QStringLiteral("screens");
    QString library;
    QString only;
    float ratio = 1.0f;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--out"))
            out = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--library"))
            library = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--ratio"))
            ratio = args.at(i + 1).toFloat();
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 2;
    }

    QTemporaryDir home;
    QGlobalIni::setFilePath(home.filePath(QStringLiteral("_global.ini")));
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    CFixtureAddr::setUniverseMaximum(100);
    if (!library.isEmpty())
        setProfileLibraryPathOverride(QFileInfo(library).absoluteFilePath());
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
    app.setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                            QMessageBox::StandardButtons) {
        std::fprintf(stderr, "message box: %s: %s\n", qPrintable(title), qPrintable(text));
        return int(QMessageBox::Ok);
    });

    loadApplicationFonts();
    auto *style = new QZentrova5Style;
    style->setRatio(ratio > 0.0f ? ratio : 1.0f);

    Demo demo;
    demo.mainWindow = new QZentrova5MainWindow;
    demo.mainWindow->setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    app.setMainWindow(demo.mainWindow);
    style->styleSheet();
    QApplication::setStyle(style);
    demo.frame = new QPXR5MainWindowBorderless(QCoreApplication::applicationName(), demo.mainWindow);
    style->applyTo(demo.mainWindow);
    buildDemoProject(demo);
    addDemoMappings(demo);
    demo.frame->resize(int(style->scaled(1280)), int(style->scaled(800)));
    demo.frame->show();
    demo.mainWindow->OnUpdateView();

    int failures = 0;
    QTextStream report(stdout);
    for (const Screen &screen : screens()) {
        const QString name = QString::fromLatin1(screen.name);
        if (!only.isEmpty() && name != only)
            continue;
        Shot shot = screen.build(demo);
        if (!shot.widget) {
            report << name << ": not built\n";
            ++failures;
            continue;
        }
        shot.widget->show();
        if (!QTest::qWaitForWindowExposed(shot.widget))
            report << name << ": not exposed\n";
        QCoreApplication::processEvents();
        const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
        QPixmap picture = shot.widget->grab();
        {
            // A widget grab leaves OpenGL views blank: their own frames go on top.
            QPainter painter(&picture);
            for (QOpenGLWidget *view : shot.widget->findChildren<QOpenGLWidget *>()) {
                if (view->isVisible())
                    painter.drawImage(view->mapTo(shot.widget, QPoint()), view->grabFramebuffer());
            }
        }
        picture.save(path);
        shot.widget->hide();
        if (shot.owned)
            delete shot.widget;
        const QString problem = checkPicture(path);
        report << name << ": " << (problem.isEmpty() ? path : problem) << '\n';
        report.flush();
        if (!problem.isEmpty())
            ++failures;
    }

    delete demo.frame;
    demo.controls.clear();
    QtVexMappingManager::destroyInstance();
    CZentrova5Project::deleteCurrentProject();
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    CMidiManager::deleteInstance();
    setProfileLibraryPathOverride(QString());
    QGlobalIni::setFilePath(QString());
    return failures == 0 ? 0 : 1;
}

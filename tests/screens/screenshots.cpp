// The screenshot program: every screen and dialog built so far, shown on
// the offscreen platform (under xvfb-run, so that OpenGL views draw) over a small demo project in the controller's
// style, each saved as <out>/<name>.png. Each PNG is read back from disk
// afterwards; a missing one or one of a single flat colour fails the run.
//
//   zen_screenshots --out <folder> --library <profile library> [--ratio r] [--only name] [--shard k/n]
//
// A new screen is one more row of screens().

#include "../io/FakeMidiBackend.h"
#include "../ui/timeline/TimeLineRowsRig.h"
#include "../ui/timeline/TimeLineViewRig.h"
#include "CCustomCurveEffect.h"
#include "CDevice.h"
#include "CDockWidget.h"
#include "CFloatSpinBox.h"
#include "CFPXBeam.h"
#include "CGroupBox.h"
#include "CMappingItem.h"
#include "CPreview3D2.h"
#include "CSceneTreeView.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTextBox.h"
#include "CTimeLineAutomation.h"
#include "CTriggerSettings.h"
#include "CZentrovaTouchPage.h"
#include "FeatureMappingControls.h"
#include "Ko2_ControlFixtureList.h"
#include "Ko2_ControlSearchBox.h"
#include "Ko2_DialogAddFixture.h"
#include "AdvancedTexturePropertieDialog.h"
#include "CPropertiesEditor.h"
#include "QDialogMovieRecorder.h"
#include "SMaterial.h"
#include "CLightBeamsEditor.h"
#include "CPositionsWizard.h"
#include "CPropertiesFixtures.h"
#include "CSaveChangesDialog.h"
#include "Ko_Buttons.h"
#include "QDialogScenePicker.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureItemChannel.h"
#include "QFeatureItemColor.h"
#include "QFeatureItemPanTilt.h"
#include "QFeatureItemPreset.h"
#include "QFixtureView.h"
#include "QGraphicsViewPosition.h"
#include "QMatrixWidget.h"
#include "QMixerElementWidget.h"
#include "QMixerWidget.h"
#include "QOscMessage.h"
#include "QOscValue.h"
#include "QSceneEditingToolsView.h"
#include "QSceneProperties.h"
#include "QStepPanel.h"
#include "QSuperSceneProperties.h"
#include "QSetupLimitationsWidget.h"
#include "QStripWidget.h"
#include "QTableViewSteps.h"
#include "QTimeEditCustom.h"
#include "QTimeEditor.h"
#include "QTMCEffectControls.h"
#include "QTMCSlider.h"
#include "QTouchControlConfigWidget.h"
#include "QTouchControlKinds.h"
#include "QTouchPageHolder.h"
#include "QTouchPageWidget.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CEffectPosition.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFPXChannel.h"
#include "CMidiDevice.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CRackForSceneWithSteps.h"
#include "CShow.h"
#include "CStep.h"
#include "CTimeLineBlock.h"
#include "EffectCatalogue.h"
#include "QBankSelectionWidget.h"
#include "QButtonGroupLive.h"
#include "QControlEffectCurve.h"
#include "QControlEffectPosition.h"
#include "QControlFixtureList.h"
#include "QControlParameterText.h"
#include "QControlPatchGrid.h"
#include "QControlPatchList.h"
#include "QDirectionChooser.h"
#include "QEffectControlColorList.h"
#include "QEffectElement.h"
#include "QEffectPanel.h"
#include "QFixtureMenuWidget.h"
#include "QLiveSceneWidget.h"
#include "QPreferencesDeviceWidget.h"
#include "QPreferencesWindow.h"
#include "QProfileWidget.h"
#include "QSetupGridWidget.h"
#include "QSetupListWidget.h"
#include "QtAutomation.h"
#include "QtCustomScrollBar.h"
#include "QTMCButtonScene.h"
#include "CDmxFixture.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "COem.h"
#include "CPULoadWidget.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerMappingControlOverlay.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "Ko2_MainWindow.h"
#include "Ko2_Style.h"
#include "CSceneSettingsDialog.h"
#include "QDialogDmxOut.h"
#include "QDialogLibrarySettings.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QLimitsSlider.h"
#include "QMainWindowBorderless.h"
#include "ProfileLibrary.h"
#include "QAcceptableWidget.h"
#include "QAdvancedPushButton.h"
#include "QAutoArrangeLayout.h"
#include "QBorderlessMessageBox.h"
#include "QBpmWidget.h"
#include "QBusyIndicator.h"
#include "QButtonColor.h"
#include "QColorListSelector.h"
#include "QColorPicker.h"
#include "QControlPanelWidget.h"
#include "QControlSearchBox.h"
#include "QDialogAdvancedPositioning.h"
#include "QDialogControlColor.h"
#include "QDialogFPXPresetProperties.h"
#include "QDialogIconSelector.h"
#include "QDialogMappingEditor.h"
#include "QDialogMessage.h"
#include "QElideLabel.h"
#include "QGlobalIni.h"
#include "QGroupBoxWidget.h"
#include "QGroupComboBox.h"
#include "QGroupTabBar.h"
#include "QIconListSelector.h"
#include "QInfiniteWheel.h"
#include "QInputIndicatorWidget.h"
#include "QIPControl.h"
#include "QLabelHelpInfo.h"
#include "QLicenceWidget.h"
#include "QLiveWidget.h"
#include "QContentsWidget.h"
#include "QLockWindow.h"
#include "QManageColorPaletteDialog.h"
#include "QModeButton.h"
#include "QMultipleComboBox.h"
#include "QOpenFileWidget.h"
#include "QPanTiltGrid.h"
#include "QPanTiltGridWidget.h"
#include "QPreset.h"
#include "QPulseSlider.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowBorderless.h"
#include "QScrollableTabWidget.h"
#include "QSetupWidget.h"
#include "QSwitchButton.h"
#include "QTimeEditingWidget.h"
#include "QTimeStepWindow.h"
#include "QTMCPulseSlider.h"
#include "QTMCTabBar.h"
#include "QTMCView2DWidget.h"
#include "QTooltipLabel.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineManagerLive.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexBrokenLinkFixerView.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "QtVexTimeTriggerDialog.h"
#include "QUpdateDownloadDialog.h"
#include "QVexApplication.h"
#include "QVexColorSquare.h"
#include "QVexColorWheel.h"
#include "QVexDial.h"
#include "QVexDialog.h"
#include "QVexFloatEdit.h"
#include "QVexIntEdit.h"
#include "QVexPanTilt.h"
#include "QVexLabelDial.h"
#include "QVexLineEdit.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QVexSplashScreen.h"
#include "QVexSwitchButton.h"
#include "QVexTimeEdit.h"
#include "QView2DItemFixture.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "QVirtualDeviceWidget.h"
#include "QWidgetColorSlider.h"
#include "QWidgetDmxLevels.h"
#include "QWidgetEventWatcher.h"
#include "QWidgetGridColor.h"
#include "QWidgetIntInput.h"
#include "QWidgetJumpSceneSelection.h"
#include "QWidgetRename.h"
#include "QWidgetRGBColorSlider.h"
#include "QWidgetSelectionTable.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "QZentrova5Style.h"
#include "QZentrovaTouchPageWidget.h"
#include "RVK_Simulator.h"
#include "SetupFixtureActions.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"
// Korvo2's own page.
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CKorvo2App.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "OpenGLWidget.h"
#include "QtVexCore.h"
#include "CTimeTrigger.h"
#include "QDialogStandAlone.h"
#include "QWidgetSAPageList.h"

#include <cmath>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QProcess>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <qtadvanceddocking/DockAreaWidget.h>
#include <qtadvanceddocking/DockContainerWidget.h>
#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/DockWidget.h>
#include <qtadvanceddocking/FloatingDockContainer.h>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <QJsonObject>

namespace {

// A Scene Play control for the mappings of the demo.
class SceneControl : public CTriggerMappingControl
{
public:
    explicit SceneControl(CSceneLive *scene)
    {
        setActionType(107);
        setActionTarget(CTriggerTarget::fromScene(scene));
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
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

// A panel of the dialogs' own background for a gallery row.
QWidget *galleryPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    return panel;
}

// A box layout on the panel with the galleries' margins and spacing.
template<typename Layout>
Layout *paddedLayout(QWidget *panel)
{
    auto *layout = new Layout(panel);
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    return layout;
}

// A panel of controls: a column for each state and a row for each kind,
// each headed by its name.
QGridLayout *galleryGrid(QWidget *window, const QStringList &states, const QStringList &rows)
{
    window->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *grid = new QGridLayout(window);
    const int margin = QVexStyle::scaledLength(12);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(QVexStyle::scaledLength(10));
    for (int column = 0; column < states.size(); ++column)
        grid->addWidget(new QLabel(states.at(column)), 0, column + 1);
    for (int row = 0; row < rows.size(); ++row)
        grid->addWidget(new QLabel(rows.at(row)), row + 1, 0);
    return grid;
}

// The numeric fields and the rename field at rest, hovered, typed in (or,
// for the float field, showing every decimal as with Shift) and disabled.
Shot fieldGallery(Demo &)
{
    auto *window = new QWidget;
    QGridLayout *grid = galleryGrid(window,
                                    {QStringLiteral("Normal"), QStringLiteral("Hovered"),
                                     QStringLiteral("Editing / fine"), QStringLiteral("Disabled")},
                                    {QStringLiteral("Integer"), QStringLiteral("Float"), QStringLiteral("Rename")});
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            QLineEdit *field = nullptr;
            if (row == 0) {
                auto *number = new QVexIntEdit;
                number->setRange(1, 512);
                number->setSuffix(QStringLiteral(" ch"));
                number->setValue(128);
                if (column == 2) {
                    // Typing, with the focus once the window is up (the
                    // first field would take it otherwise).
                    number->setReadOnly(false);
                    QTimer::singleShot(0, number, [number] {
                        number->setFocus();
                        number->selectAll();
                    });
                }
                field = number;
            } else if (row == 1) {
                auto *number = new QVexFloatEdit(nullptr, 2);
                number->setSuffix(QStringLiteral(" s"));
                number->setValue(2.5f);
                number->setFineMode(column == 2);
                field = number;
            } else {
                field = new QVexLineEdit(QStringLiteral("Front wash"));
                // As the scene buttons and group tabs name theirs.
                field->setObjectName(QStringLiteral("RenameLineEdit"));
            }
            // What the style sheet draws under the pointer.
            field->setAttribute(Qt::WA_UnderMouse, column == 1);
            field->setEnabled(column != 3);
            field->setFixedWidth(QVexStyle::scaledLength(110));
            grid->addWidget(field, row + 1, column + 1);
        }
    }
    return {window, true};
}

// The painted slider as its users set it up, at rest, hovered, disabled and
// inactive.
Shot sliderGallery(Demo &)
{
    QVexStyle *style = QVexStyle::instance();
    const auto scaled = [](int length) { return double(QVexStyle::scaledLength(length)); };
    const auto colour = [style](int index) { return style->color(index); };
    auto *window = new QWidget;
    QGridLayout *grid = galleryGrid(window,
                                    {QStringLiteral("Normal"), QStringLiteral("Hovered"), QStringLiteral("Disabled"),
                                     QStringLiteral("Inactive")},
                                    {QStringLiteral("Parameter"), QStringLiteral("Fader"), QStringLiteral("Divisions"),
                                     QStringLiteral("Spread"), QStringLiteral("From maximum")});
    QList<QVexSlider *> hovered;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 4; ++column) {
            const bool fader = row == 1;
            auto *slider = new QVexSlider(fader ? Qt::Vertical : Qt::Horizontal);
            if (fader) {
                slider->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(130));
                slider->setGroove(scaled(6), colour(41), 0);
                slider->setHandleMetrics(scaled(24), scaled(3), scaled(3));
                slider->setColors(colour(30), colour(31), colour(33), colour(14), colour(15));
                slider->setIndicatorMetrics(scaled(11), scaled(4), scaled(3));
                slider->setIndicatorColors(colour(34), colour(35), colour(37));
            } else {
                slider->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
                slider->setGroove(scaled(4), colour(41), scaled(3));
                slider->setHandleMetrics(scaled(7), scaled(2), scaled(4));
                slider->setColors(colour(26), colour(26), colour(33), colour(34), colour(35));
            }
            if (row != 0) {
                slider->setFillMetrics(fader ? scaled(6) : scaled(4), 0);
                slider->setFillColors(colour(72), colour(7), colour(37));
            }
            slider->setFloatRange(0.0f, 1.0f, -1);
            slider->setFloatValue(0.6f);
            if (row == 2) {
                slider->setDivisions(4);
                slider->setDivisionStyle(colour(2), scaled(1), colour(30), 0, scaled(3));
            } else if (row == 3) {
                slider->setSpreadMode(true);
                slider->setSpread(0.25f);
            } else if (row == 4) {
                slider->setFillFromMaximum(true);
            }
            slider->setEnabled(column != 2);
            slider->setActive(column != 3);
            if (column == 1)
                hovered << slider;
            grid->addWidget(slider, row + 1, column + 1, Qt::AlignCenter);
        }
    }
    for (QVexSlider *slider : hovered) {
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(slider, &enter);
    }
    return {window, true};
}

// The basic value controls, each in its states, one column a state, with a
// caption under each.
struct ControlGallery
{
    QWidget *window;
    QGridLayout *grid;

    ControlGallery()
        : window(new QWidget), grid(new QGridLayout(window))
    {
        window->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
        const int margin = QVexStyle::scaledLength(16);
        grid->setContentsMargins(margin, margin, margin, margin);
        grid->setHorizontalSpacing(QVexStyle::scaledLength(18));
        grid->setVerticalSpacing(QVexStyle::scaledLength(4));
    }

    void add(int row, int column, QWidget *control, const QString &caption)
    {
        grid->addWidget(control, row * 2, column, Qt::AlignCenter);
        auto *label = new QLabel(caption);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setContentsMargins(0, 0, 0, QVexStyle::scaledLength(10));
        grid->addWidget(label, row * 2 + 1, column, Qt::AlignHCenter | Qt::AlignTop);
    }
};

// The dial and the switch keep their hover look from the pointer's entering.
void hover(QWidget *control)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(control, &enter);
}

Shot dialSwitchGallery(Demo &)
{
    ControlGallery gallery;
    const auto dial = [](float value) {
        auto *d = new QVexDial;
        d->setFloatValue(value);
        return d;
    };
    gallery.add(0, 0, dial(0.35f), QStringLiteral("Normal"));
    QVexDial *hovered = dial(0.6f);
    gallery.add(0, 1, hovered, QStringLiteral("Hovered"));
    QVexDial *fromMiddle = dial(0.25f);
    fromMiddle->setArcMode(2);
    gallery.add(0, 2, fromMiddle, QStringLiteral("From the middle"));
    QVexDial *gradient = dial(0.8f);
    QConicalGradient colours(0, 0, 240);
    colours.setColorAt(0.0, QColor(0x2D, 0x8C, 0xEB));
    colours.setColorAt(0.5, QColor(0x53, 0xC7, 0x36));
    colours.setColorAt(1.0, QColor(0xEF, 0x53, 0x2E));
    gradient->setGradient(colours);
    gallery.add(0, 3, gradient, QStringLiteral("Gradient"));
    QVexDial *disabled = dial(0.7f);
    disabled->setEnabled(false);
    gallery.add(0, 4, disabled, QStringLiteral("Disabled"));
    QVexDial *large = dial(0.5f);
    large->setDialSize(QVexStyle::scaledLength(64));
    large->setAccentColor(QVexStyle::instance()->color(72));
    gallery.add(0, 5, large, QStringLiteral("Large, accent"));

    gallery.add(1, 0, new QSwitchButton, QStringLiteral("Off"));
    auto *hoveredSwitch = new QSwitchButton;
    gallery.add(1, 1, hoveredSwitch, QStringLiteral("Hovered"));
    // Set as its users set it, without the slide.
    const auto switchedOn = [] {
        auto *button = new QSwitchButton;
        const QSignalBlocker quiet(button);
        button->setChecked(true);
        return button;
    };
    QSwitchButton *on = switchedOn();
    gallery.add(1, 2, on, QStringLiteral("On"));
    auto *disabledOff = new QSwitchButton;
    disabledOff->setEnabled(false);
    gallery.add(1, 3, disabledOff, QStringLiteral("Disabled"));
    QSwitchButton *disabledOn = switchedOn();
    disabledOn->setEnabled(false);
    gallery.add(1, 4, disabledOn, QStringLiteral("Disabled, on"));

    hover(hovered);
    hover(hoveredSwitch);
    gallery.window->adjustSize();
    return {gallery.window, true};
}

Shot pushButtonLoadGallery(Demo &)
{
    ControlGallery gallery;
    const struct
    {
        int figure;
        bool value;
        const char *caption;
    } gauges[] = {{80, false, "Load 40"}, {190, false, "Load 95"}, {10, true, "Value 5"}, {192, true, "Value 96"}};
    for (int i = 0; i < 4; ++i) {
        auto *gauge = new CPULoadWidget;
        // Shown as sampled once from an engine at that figure.
        gauge->findChild<QTimer *>()->stop();
        const int figure = gauges[i].figure;
        gauge->setLoadSource([figure] { return figure; });
        QMetaObject::invokeMethod(gauge, "updateCpuLoad");
        if (gauges[i].value) {
            QContextMenuEvent open(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QTimer::singleShot(0, [] {
                if (QWidget *menu = QApplication::activePopupWidget()) {
                    QTest::keyClick(menu, Qt::Key_Down);
                    QTest::keyClick(menu, Qt::Key_Return);
                }
            });
            QCoreApplication::sendEvent(gauge, &open);
        }
        gallery.add(2, i, gauge, QLatin1String(gauges[i].caption));
    }
    const QSize buttonSize(QVexStyle::scaledLength(90), QVexStyle::scaledLength(32));
    const char *const names[] = {"", "NormalButton"};
    for (int row = 0; row < 2; ++row) {
        const auto button = [&](const QString &text) {
            auto *b = new QAdvancedPushButton;
            b->setObjectName(QLatin1String(names[row]));
            b->setText(text);
            b->setFixedSize(buttonSize);
            return b;
        };
        const QString kind = row == 0 ? QString() : QStringLiteral(" (bordered)");
        // No hovered one: Qt draws a flat push button without the sheet's
        // :hover background in a grab, whatever the pointer does.
        gallery.add(row, 0, button(QStringLiteral("FLASH")), QStringLiteral("Normal") + kind);
        QAdvancedPushButton *checked = button(QStringLiteral("SOLO"));
        checked->setCheckable(true);
        checked->setChecked(true);
        gallery.add(row, 1, checked, QStringLiteral("Checked"));
        QAdvancedPushButton *disabled = button(QStringLiteral("FLASH"));
        disabled->setEnabled(false);
        gallery.add(row, 2, disabled, QStringLiteral("Disabled"));
    }
    auto *fitted = new QAdvancedPushButton;
    fitted->setObjectName(QStringLiteral("ContentsButton"));
    fitted->setLabelText(QStringLiteral("Colour Temperature Wheel"))
        ->setObjectName(QStringLiteral("ContentsButtonLabel"));
    fitted->setAutoFitFont(true, QVexStyle::scaledLength(7));
    fitted->setFixedSize(buttonSize.width(), QVexStyle::scaledLength(44));
    gallery.add(0, 3, fitted, QStringLiteral("Label, fitted"));

    gallery.window->adjustSize();
    return {gallery.window, true};
}

// The time edit with and without hours and the time field in both formats.
Shot timeControls(Demo &)
{
    auto *panel = galleryPanel();
    auto *grid = paddedLayout<QGridLayout>(panel);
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
    auto *panel = galleryPanel();
    auto *layout = paddedLayout<QHBoxLayout>(panel);
    const int gap = QVexStyle::scaledLength(10);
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

// The colour wheel at its own size and scaled down as a small touch cell,
// and the picker popup in colour and grey modes, framed as the effect
// colour list opens it. The popup is a window of its own: it is drawn onto
// the panel rather than shown.
Shot colorWheelPicker(Demo &)
{
    QVexStyle *style = QVexStyle::instance();
    ControlGallery gallery;
    auto *wheel = new QVexColorWheel;
    wheel->setColor(QColor::fromHsvF(0.58, 0.7, 1.0));
    gallery.add(0, 0, wheel, QStringLiteral("Colour wheel"));
    auto *small = new QVexColorWheel;
    small->setScale(0.6f);
    small->setColor(QColor::fromHsvF(0.08, 1.0, 1.0));
    gallery.add(0, 1, small, QStringLiteral("Scaled to 0.6"));

    const struct
    {
        const char *caption;
        QColor color;
        int mode;
        int arrowSide;
    } pickers[] = {
        {"Picker, colour", QColor::fromHsvF(0.62, 1.0, 0.7), 0, 1},
        {"Picker, pale colour", QColor::fromHsvF(0.9, 0.5, 1.0), 0, 0},
        {"Picker, grey", QColor::fromHsvF(0.0, 0.0, 0.35), 1, 1},
    };
    int column = 2;
    for (const auto &kind : pickers) {
        auto *picker = new QColorPicker(0, kind.color, kind.mode, gallery.window);
        picker->setFrameColors(style->color(14), style->color(15));
        picker->setArrowSide(kind.arrowSide);
        picker->setFixedSize(QVexStyle::scaledLength(170), QVexStyle::scaledLength(290));
        auto *drawn = new QLabel;
        drawn->setPixmap(picker->grab());
        gallery.add(0, column++, drawn, QString::fromLatin1(kind.caption));
    }
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// The slider with text in its four layouts, labelled dials and the icon
// buttons with one picture or one per check state.
Shot sliderTextDialButtons(Demo &)
{
    QVexStyle *style = QVexStyle::instance();
    const auto scaled = [](int length) { return double(QVexStyle::scaledLength(length)); };
    ControlGallery gallery;
    const char *const layouts[] = {"Field, slider", "Slider, field", "Field over slider", "Slider over field"};
    for (int type = 0; type < 4; ++type) {
        const bool floating = type % 2 == 1;
        auto *pair = new QVexSliderWithText(type, floating ? QVexSliderWithText::FloatType
                                                           : QVexSliderWithText::IntegerType);
        QVexSlider *slider = pair->slider();
        slider->setHandleMetrics(scaled(7), scaled(2), scaled(4));
        slider->setColors(style->color(26), style->color(26), style->color(33), style->color(34), style->color(35));
        slider->setGroove(scaled(4), style->color(41), scaled(3));
        if (type < 2)
            pair->setFixedSize(QVexStyle::scaledLength(170), QVexStyle::scaledLength(18));
        else
            pair->setFixedSize(QVexStyle::scaledLength(40), QVexStyle::scaledLength(120));
        if (floating) {
            pair->setFloatRange(0.0f, 1.0f);
            pair->setFloatValue(0.35f);
        } else {
            pair->setRange(0, 255);
            pair->setValue(type == 0 ? 191 : 64);
        }
        gallery.add(0, type, pair,
                    QLatin1String(layouts[type]) + (floating ? QStringLiteral(" (float)") : QString()));
    }

    const struct
    {
        const char *name;
        float value;
        bool enabled;
    } dials[] = {{"DIMMER", 0.8f, true}, {"SPEED", 0.35f, true}, {"PHASE", 0.5f, false}};
    for (int i = 0; i < 3; ++i) {
        auto *dial = new QVexLabelDial(nullptr, QLatin1String(dials[i].name), QStringLiteral("BigDialLabel"));
        dial->setFloatValue(dials[i].value);
        dial->setEnabled(dials[i].enabled);
        gallery.add(1, i, dial, dials[i].enabled ? QStringLiteral("Labelled dial") : QStringLiteral("Disabled"));
    }

    const QSize side(QVexStyle::scaledLength(32), QVexStyle::scaledLength(32));
    const auto button = [&](bool checked, bool enabled) {
        auto *b = new QPXR5AdvancedPushButton;
        b->setFixedSize(side);
        b->setCheckable(true);
        b->setChecked(checked);
        b->setEnabled(enabled);
        return b;
    };
    const struct
    {
        bool twoPictures;
        bool checked;
        bool enabled;
        const char *caption;
    } buttons[] = {{false, false, true, "Icon"},
                   {false, true, true, "Icon, checked"},
                   {false, false, false, "Icon, disabled"},
                   {true, false, true, "Two icons"},
                   {true, true, true, "Two icons, checked"}};
    for (int i = 0; i < 5; ++i) {
        QPXR5AdvancedPushButton *b = button(buttons[i].checked, buttons[i].enabled);
        if (buttons[i].twoPictures)
            b->setStyleIcons(31, 32, QSize(20, 20));
        else
            b->setStyleIcon(14, QSize(20, 20));
        gallery.add(2, i, b, QLatin1String(buttons[i].caption));
    }
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// The colour channel sliders on and off, with values.
Shot colorChannelSliders(Demo &)
{
    auto *panel = galleryPanel();
    auto *layout = paddedLayout<QVBoxLayout>(panel);
    auto *rgb = new QWidgetRGBColorSlider(panel);
    rgb->setColor(QVexColor::fromRgbF(1.0f, 0.55f, 0.1f, 1.0f));
    rgb->setActive(true);
    layout->addWidget(rgb);
    const struct
    {
        const char *name;
        QColor swatch;
        float value;
        bool active;
    } channels[] = {{"Amber", QColor(255, 190, 0), 0.6f, true},
                    {"White", QColor(255, 255, 255), 0.25f, false},
                    {"UV", QColor(85, 12, 170), 0.0f, false},
                    {"Intensity", QColor(255, 255, 255), 1.0f, true}};
    for (const auto &channel : channels) {
        auto *row = new QWidgetColorSlider(panel, channel.swatch);
        row->setName(QLatin1String(channel.name));
        row->setValue(channel.value);
        row->setActive(channel.active);
        layout->addWidget(row);
    }
    auto *off = new QWidgetRGBColorSlider(panel);
    off->setColor(QVexColor::fromRgbF(0.2f, 0.6f, 1.0f, 1.0f));
    layout->addWidget(off);
    // adjustSize would hold an expanding panel to a part of the screen,
    // below what the rows need.
    panel->resize(panel->sizeHint());
    return {panel, true};
}

// Preset buttons showing a colour, a split colour slot and icons, at rest,
// selected, hovered, with the fine marker and disabled.
Shot presetGallery(Demo &)
{
    static CFPXPreset presets[6];
    const struct
    {
        int type;
        const char *name;
        const char *icon;
        QColor color;
    } kinds[] = {
        {CFPXPreset::EmitterExtra, "Lime", "", QColor(180, 255, 0)},
        {CFPXPreset::TwoColorSlot, "Red / Blue", "", QColor(230, 20, 30)},
        {CFPXPreset::GoboSlot, "Star", "Tessary/icon/Presets/Gobo/GoboStar", Qt::white},
        {CFPXPreset::Prism, "Prism 3", "Tessary/icon/Presets/Prism/Prism3", Qt::white},
        {CFPXPreset::Strobe, "Strobe", "Tessary/icon/Presets/Shutter/ShutterStrob", Qt::white},
        {CFPXPreset::DimmerFixed, "Half", "", QColor(255, 190, 0)},
    };
    for (int i = 0; i < 6; ++i) {
        presets[i].setType(kinds[i].type);
        presets[i].setName(QLatin1String(kinds[i].name));
        presets[i].setIconPath(QLatin1String(kinds[i].icon));
        presets[i].setColor1(kinds[i].color);
        presets[i].setColor2(QColor(20, 60, 230));
    }
    ControlGallery gallery;
    const auto button = [](CFPXPreset *preset) {
        auto *b = new QPreset;
        b->setSelectable(true);
        b->setPreset(nullptr, preset, 0.0);
        return b;
    };
    gallery.add(0, 0, button(&presets[0]), QStringLiteral("Colour"));
    gallery.add(0, 1, button(&presets[1]), QStringLiteral("Colour slot"));
    gallery.add(0, 2, button(&presets[2]), QStringLiteral("Icon"));
    gallery.add(0, 3, button(&presets[3]), QStringLiteral("Icon"));
    QPreset *empty = button(nullptr);
    gallery.add(0, 4, empty, QStringLiteral("Empty"));

    QPreset *selected = button(&presets[2]);
    selected->setSelected(true);
    gallery.add(1, 0, selected, QStringLiteral("Selected"));
    QPreset *hovered = button(&presets[4]);
    hover(hovered);
    gallery.add(1, 1, hovered, QStringLiteral("Hovered"));
    QPreset *fine = button(&presets[5]);
    fine->setFineMarkerVisible(true);
    gallery.add(1, 2, fine, QStringLiteral("Fine"));
    QPreset *fineIcon = button(&presets[3]);
    fineIcon->setFineMarkerVisible(true);
    gallery.add(1, 3, fineIcon, QStringLiteral("Fine, icon"));
    QPreset *disabled = button(&presets[0]);
    disabled->setSelected(true);
    disabled->setEnabled(false);
    gallery.add(1, 4, disabled, QStringLiteral("Disabled"));
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// A numbered bank tab bar with coloured tabs and its menu opened on a tab
// (the menu is a window of its own: its picture is laid over the panel where
// it opened), and a group bar behind a fixed first tab.
Shot groupTabBarGallery(Demo &)
{
    auto *panel = galleryPanel();
    auto *layout = paddedLayout<QVBoxLayout>(panel);
    const auto makeBar = [panel](const char *name, bool numbered, const QStringList &tabs,
                                 const QList<QColor> &colors) {
        auto *bar = new QGroupTabBar(panel);
        bar->setObjectName(QLatin1String(name));
        bar->setNumbered(numbered);
        bar->setFixedHeight(QVexStyle::scaledLength(34));
        bar->setMovable(true);
        for (int i = 0; i < tabs.size(); ++i) {
            bar->addTab(bar->tabPrefix(i + 1) + tabs.at(i));
            bar->setTabColor(i, colors.value(i));
        }
        bar->addMenuAction(QGroupTabBar::DeleteAction, QStringLiteral("Delete"));
        bar->addMenuAction(QGroupTabBar::RenameAction, QStringLiteral("Rename"));
        return bar;
    };

    layout->addWidget(new QLabel(QStringLiteral("Banks, numbered, with the menu of tab 3"), panel));
    QGroupTabBar *banks = makeBar("BankTabBar", true,
                                  {QStringLiteral("Intro"), QStringLiteral("Verse"), QStringLiteral("Chorus"),
                                   QStringLiteral("Bridge"), QStringLiteral("Finale")},
                                  {QColor(), QColor(236, 83, 46), QColor(45, 140, 235), QColor(), QColor(83, 199, 54)});
    banks->addMenuAction(QGroupTabBar::DuplicateAction, QStringLiteral("Duplicate"));
    banks->menu()->addSeparator();
    banks->menu()->addAction(QStringLiteral("Bank colour..."));
    layout->addWidget(banks);
    auto *menuRoom = new QWidget(panel);
    layout->addWidget(menuRoom);

    layout->addWidget(new QLabel(QStringLiteral("Groups behind a fixed first tab"), panel));
    QGroupTabBar *groups = makeBar("ControlPanelTabBar", false,
                                   {QStringLiteral("ALL"), QStringLiteral("Front"), QStringLiteral("Back"),
                                    QStringLiteral("Truss")},
                                   {QColor(), QColor(236, 83, 46), QColor(173, 94, 219), QColor()});
    groups->setFirstTabFixed();
    groups->setCurrentIndex(2);
    layout->addWidget(groups);

    panel->resize(QVexStyle::scaledLength(560), panel->sizeHint().height());
    panel->show();

    QPixmap menuPicture;
    QTimer::singleShot(0, panel, [&menuPicture] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            menuPicture = menu->grab();
            menu->close();
        }
    });
    const QPoint at = banks->tabRect(2).center();
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, banks->mapToGlobal(at));
    QCoreApplication::sendEvent(banks, &open);
    QMouseEvent pointer(QEvent::MouseMove, banks->tabRect(4).center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(banks, &pointer);

    menuRoom->setFixedHeight(menuPicture.height());
    panel->resize(panel->width(), panel->sizeHint().height());
    auto *menu = new QLabel(panel);
    menu->setPixmap(menuPicture);
    menu->adjustSize();
    menu->move(banks->mapTo(panel, at));
    menu->raise();
    menu->show();
    return {panel, true};
}

// The pan/tilt grid at rest, with the handle under the pointer and at a
// larger scale, and the infinite wheel at two sizes.
Shot panTiltWheelGallery(Demo &)
{
    ControlGallery gallery;
    const int side = QVexStyle::scaledLength(160);
    const auto grid = [side](QPointF position) {
        auto *g = new QPanTiltGrid;
        g->setFixedSize(side, side);
        g->setPosition(position);
        return g;
    };
    gallery.add(0, 0, grid(QPointF(0.3, 0.7)), QStringLiteral("Pan/tilt"));
    QPanTiltGrid *hovered = grid(QPointF(0.625, 0.25));
    gallery.add(0, 1, hovered, QStringLiteral("Handle hovered"));
    QPanTiltGrid *scaled = grid(QPointF(0.5, 0.5));
    scaled->setScale(1.5f);
    gallery.add(0, 2, scaled, QStringLiteral("Scale 1.5"));

    auto *wheel = new QInfiniteWheel;
    wheel->setValue(30);
    gallery.add(1, 0, wheel, QStringLiteral("Wheel"));
    auto *large = new QInfiniteWheel;
    large->setDiameter(QVexStyle::scaledLength(80));
    large->setValue(100);
    gallery.add(1, 1, large, QStringLiteral("Wheel, 80"));

    gallery.window->adjustSize();
    gallery.window->show();
    const QPointF handle(side * 0.625, side - side * 0.25);
    QMouseEvent pointer(QEvent::MouseMove, handle, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(hovered, &pointer);
    return {gallery.window, true};
}

// The switch in its looks, the search box empty and searching, the input
// indicator with inputs arriving and an IP field.
Shot switchSearchGallery(Demo &)
{
    ControlGallery gallery;
    const auto switchAt = [](int state) {
        auto *button = new QVexSwitchButton;
        button->setState(state);
        return button;
    };
    gallery.add(0, 0, switchAt(0), QStringLiteral("Off"));
    gallery.add(0, 1, switchAt(1), QStringLiteral("On"));
    gallery.add(0, 2, switchAt(QVexSwitchButton::undeterminedValue), QStringLiteral("Mixed"));
    QVexSwitchButton *hovered = switchAt(1);
    gallery.add(0, 3, hovered, QStringLiteral("Hovered"));
    QVexSwitchButton *disabled = switchAt(1);
    disabled->setEnabledState(false);
    gallery.add(0, 4, disabled, QStringLiteral("Disabled"));
    QVexSwitchButton *fixed = switchAt(0);
    fixed->setCheckableState(false);
    gallery.add(0, 5, fixed, QStringLiteral("Not checkable"));
    hover(hovered);

    const int fieldWidth = QVexStyle::scaledLength(160);
    auto *empty = new QControlSearchBox;
    empty->setPlaceholderText(QStringLiteral("Search for fixtures"));
    empty->setFixedWidth(fieldWidth);
    gallery.grid->addWidget(empty, 2, 0, 1, 2, Qt::AlignCenter);
    gallery.grid->addWidget(new QLabel(QStringLiteral("Search, empty")), 3, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
    auto *searching = new QControlSearchBox;
    searching->setText(QStringLiteral("Spot 575"));
    searching->setFixedWidth(fieldWidth);
    gallery.grid->addWidget(searching, 2, 2, 1, 2, Qt::AlignCenter);
    gallery.grid->addWidget(new QLabel(QStringLiteral("Searching")), 3, 2, 1, 2, Qt::AlignHCenter | Qt::AlignTop);

    auto *indicator = new QInputIndicatorWidget;
    // A clock that stands still keeps the flashes lit for the picture.
    indicator->setClock([] { return qint64(0); });
    indicator->setColors({QColor(255, 73, 92), QColor(QStringLiteral("#8560A8")), QColor(QStringLiteral("#106030")),
                          QColor(QStringLiteral("#0B7CC1")), QColor(QStringLiteral("#10BDCD")),
                          QColor(QStringLiteral("#F79130"))});
    for (int kind : {0, 1, 3, 5})
        indicator->flash(kind);
    gallery.add(1, 4, indicator, QStringLiteral("Inputs"));
    auto *ip = new QIPControl;
    ip->setAddress(QHostAddress(QStringLiteral("192.168.1.10")));
    gallery.add(1, 5, ip, QStringLiteral("IP address"));

    gallery.window->adjustSize();
    return {gallery.window, true};
}

// A settings group as the preferences show it, and the hint over an empty
// view.
Shot groupHelpGallery(Demo &)
{
    auto *panel = galleryPanel();
    auto *layout = paddedLayout<QHBoxLayout>(panel);

    auto *group = new QGroupBoxWidget(QStringLiteral("Virtual device"));
    auto *content = new QWidget;
    auto *form = new QGridLayout(content);
    form->setContentsMargins(0, 0, 0, 0);
    const QPair<const char *, const char *> rows[] = {{"IP address", "10.0.0.12"}, {"Subnet mask", "255.255.255.0"}};
    for (int r = 0; r < 2; ++r) {
        form->addWidget(new QLabel(QString::fromLatin1(rows[r].first)), r, 0);
        auto *ip = new QIPControl;
        ip->setAddress(QHostAddress(QString::fromLatin1(rows[r].second)));
        form->addWidget(ip, r, 1);
    }
    group->setWidget(content);
    group->setFixedWidth(QVexStyle::scaledLength(300));
    layout->addWidget(group, 0, Qt::AlignTop);

    auto *view = new QListWidget;
    view->setFixedSize(QVexStyle::scaledLength(260), QVexStyle::scaledLength(160));
    auto *help = new QLabelHelpInfo(view);
    help->setText(QStringLiteral("Drag an effect here to add it to the rack"));
    layout->addWidget(view);
    return {panel, true};
}

// The palette manager over a few saved palettes, in a folder of its own.
Shot paletteManager(Demo &demo)
{
    QVexApplication *app = QVexApplication::instance();
    QTemporaryDir documents;
    app->setPaletteBaseFolder(documents.path());
    const auto colours = [](std::initializer_list<QRgb> values) {
        QList<QVexColor> list;
        for (QRgb v : values)
            list << QVexColor::fromQColor(QColor::fromRgb(v));
        return list;
    };
    app->savePalette(colours({qRgb(255, 60, 0), qRgb(255, 140, 0), qRgb(255, 200, 60), qRgb(255, 240, 180)}),
                     QStringLiteral("Sunset"));
    app->savePalette(colours({qRgb(0, 40, 255), qRgb(0, 160, 255), qRgb(0, 255, 200)}), QStringLiteral("Ocean"));
    app->savePalette(colours({qRgb(255, 0, 128), qRgb(128, 0, 255), qRgb(0, 255, 64), qRgb(255, 255, 0),
                              qRgb(0, 200, 255), qRgb(255, 64, 0)}),
                     QStringLiteral("Festival stage"));
    app->loadColorPalettes();
    auto *dialog = new QManageColorPaletteDialog(demo.mainWindow);
    // The dialog keeps its copies; the program's own palettes come back.
    app->setPaletteBaseFolder(QString());
    app->loadColorPalettes();
    dialog->resize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(260));
    return {dialog, true};
}

// The small input dialogs as their callers build them.
Shot inputDialog(Demo &demo, const QString &title, QWidget *content, bool fixedHeight)
{
    auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                  QDialogButtonBox::Ok);
    dialog->setTitle(title);
    if (fixedHeight) {
        content->setObjectName(QStringLiteral("DialogMainWidget"));
        content->setFixedHeight(QVexStyle::scaledLength(50));
    }
    dialog->setContentWidget(content);
    return {dialog, true};
}

// The picture of an open drop-down list or menu, which a grab of its owner's
// window leaves out: shown beside the owner, grabbed, closed again.
QLabel *openedPicture(QWidget *owner, const std::function<QWidget *()> &open)
{
    owner->window()->show();
    QTest::qWaitForWindowExposed(owner->window());
    QWidget *popup = open();
    QTest::qWaitForWindowExposed(popup);
    QCoreApplication::processEvents();
    auto *picture = new QLabel;
    picture->setPixmap(popup->grab());
    popup->hide();
    return picture;
}

// The beam-selection box and the group box with their lists open, and the
// media file row with and without a file.
Shot listControls(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(
        panel, {QStringLiteral("Beam selection"), QStringLiteral("Groups"), QStringLiteral("Media file")}, {});
    const int width = QVexStyle::scaledLength(170);

    auto *beams = new QGroupComboBox(panel);
    beams->addGroupItem(QStringLiteral("Front wash"));
    beams->addChildItem(QStringLiteral("All beams"), 1);
    beams->addChildItem(QStringLiteral("Odd beams"), 2);
    beams->addGroupItem(QStringLiteral("Back spots"));
    beams->addChildItem(QStringLiteral("All beams"), 3);
    beams->addChildItem(QStringLiteral("Centre beam only"), 4);
    beams->setCurrentIndex(2);

    auto *groups = new QMultipleComboBox(panel);
    for (const char *name : {"Front wash", "Back spots", "Floor LEDs", "Blinders"})
        groups->addItem(QString::fromLatin1(name));
    groups->setItemData(0, true, Qt::UserRole);
    groups->setItemData(2, true, Qt::UserRole);

    auto *media = new QOpenFileWidget(panel);
    media->setFileName(QStringLiteral("/home/show/media/Summer festival intro loop.mp4"));
    auto *noMedia = new QOpenFileWidget(panel);

    const QList<QWidget *> row = {beams, groups, media};
    for (int c = 0; c < row.size(); ++c) {
        row.at(c)->setFixedWidth(width);
        grid->addWidget(row.at(c), 1, c + 1, Qt::AlignTop);
    }
    noMedia->setFixedWidth(width);
    grid->addWidget(noMedia, 2, 3, Qt::AlignTop);
    for (QComboBox *box : {static_cast<QComboBox *>(beams), static_cast<QComboBox *>(groups)}) {
        QLabel *list = openedPicture(box, [box] {
            box->showPopup();
            return box->view()->window();
        });
        grid->addWidget(list, 2, box == beams ? 1 : 2, Qt::AlignTop | Qt::AlignLeft);
    }
    grid->setRowStretch(3, 1);
    return {panel, true};
}

// The bank row scrolled to its third page, and a board of families wrapped
// into rows.
Shot tabsAndArrangedControls(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid =
        galleryGrid(panel, {}, {QStringLiteral("Scrollable tabs"), QStringLiteral("Auto-arranged, wrapped")});

    auto *banks = new QScrollableTabWidget(panel, new QTabBar);
    banks->setFixedSize(QVexStyle::scaledLength(460), QVexStyle::scaledLength(150));
    QList<QWidget *> pages;
    for (int b = 1; b <= 5; ++b) {
        auto *page = new QGroupBox(QStringLiteral("Bank %1").arg(b));
        page->setFixedWidth(QVexStyle::scaledLength(170));
        auto *buttons = new QGridLayout(page);
        for (int i = 0; i < 4; ++i) {
            auto *scene = new QPushButton(QStringLiteral("Scene %1").arg((b - 1) * 4 + i + 1), page);
            scene->setCheckable(true);
            scene->setChecked(i == b % 4);
            buttons->addWidget(scene, i / 2, i % 2);
        }
        banks->addTab(QStringLiteral("Bank %1").arg(b), page);
        pages << page;
    }
    grid->addWidget(banks, 1, 1);

    auto *board = new QWidget;
    board->setFixedSize(QVexStyle::scaledLength(460), QVexStyle::scaledLength(110));
    auto *families = new QAutoArrangeLayout(board, 0, 0, 2, 2);
    for (const char *name : {"Dimmer", "Colour", "Gobo", "Prism", "Focus", "Zoom", "Iris", "Frost", "Strobe",
                             "Pan / Tilt", "Speed"}) {
        auto *family = new QPushButton(QString::fromLatin1(name));
        family->setFixedSize(QVexStyle::scaledLength(82), QVexStyle::scaledLength(32));
        families->addWidget(family);
    }
    families->setAvailableSize(board->size());
    grid->addWidget(board, 2, 1);

    // The third bank chosen, its page scrolled into view.
    panel->show();
    QTest::qWaitForWindowExposed(panel);
    banks->selectTab(2);
    banks->onEnsureVisible(pages.at(2), false);
    return {panel, true};
}

// The mode button's four colours, disabled and hovered, and the icon row of
// a context menu entry with and without its title.
Shot modeAndIconControls(Demo &)
{
    ControlGallery gallery;
    const char *const modes[] = {"Off", "On", "Edit", "Unknown"};
    for (int mode = 0; mode < 4; ++mode) {
        auto *button = new QModeButton;
        button->setMode(mode);
        gallery.add(0, mode, button, QLatin1String(modes[mode]));
    }
    auto *disabled = new QModeButton;
    disabled->setMode(1);
    disabled->setEnabled(false);
    gallery.add(0, 4, disabled, QStringLiteral("On, disabled"));
    auto *hovered = new QModeButton;
    hovered->setMode(2);
    gallery.add(0, 5, hovered, QStringLiteral("Edit, hovered"));
    hover(hovered);

    QVexStyle *style = QVexStyle::instance();
    const QSize iconSize(QVexStyle::scaledLength(14), QVexStyle::scaledLength(14));
    auto *menu = new QMenu(gallery.window);
    menu->addAction(QStringLiteral("Delete point"));
    auto *shapes = new QIconListAction(menu);
    shapes->setText(QStringLiteral("Transition:"));
    for (int icon : {122, 123, 124, 29, 30})
        shapes->addIconAction(new QAction(style->icon(icon, iconSize), QString(), menu));
    menu->addAction(shapes);
    QLabel *opened = openedPicture(gallery.window, [menu] {
        menu->popup(QPoint(0, 0));
        return menu;
    });
    gallery.grid->addWidget(opened, 2, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    auto *caption = new QLabel(QStringLiteral("Icon list in a menu"));
    gallery.grid->addWidget(caption, 3, 0, 1, 3, Qt::AlignLeft | Qt::AlignTop);

    QList<QAction *> untitled;
    for (int icon : {18, 20, 98, 99})
        untitled << new QAction(style->icon(icon, iconSize), QString(), gallery.window);
    gallery.grid->addWidget(new QIconListSelector(untitled, QString()), 2, 3, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    gallery.grid->addWidget(new QLabel(QStringLiteral("Without a title")), 3, 3, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// Two colour grids as the feature board and the colour dialog show them, one
// with a swatch's menu open and one with its palette menu open over a few
// saved palettes. The menus are windows of their own: their pictures are
// laid over the panel where they opened.
Shot colorGridMenus(Demo &)
{
    QVexApplication *app = QVexApplication::instance();
    QTemporaryDir documents;
    app->setPaletteBaseFolder(documents.path());
    QList<QVexColor> sunset;
    for (QRgb v : {qRgb(255, 60, 0), qRgb(255, 140, 0), qRgb(255, 200, 60), qRgb(255, 240, 180)})
        sunset << QVexColor::fromQColor(QColor::fromRgb(v));
    app->savePalette(sunset, QStringLiteral("Sunset"));
    app->resetDefaultPalettes();
    app->loadColorPalettes();

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *layout = new QGridLayout(panel);
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    QList<QVexColor> favourites = basicColorList().mid(0, 6);
    QVexColor amberRed = QVexColor::fromQColor(QColor(255, 0, 0));
    amberRed.setComponent(QVexColor::Amber, 0.6f);
    favourites << amberRed << QVexColor::fromTemperature(3200) << pastelColorList().at(4);
    QList<QWidgetGridColor *> grids;
    for (const char *title : {"FAVORITES", "CUSTOM COLORS"}) {
        auto *grid = new QWidgetGridColor(1, panel);
        grid->setTitle(QLatin1String(title));
        grid->setMaximumCount(20);
        grid->setColors(grids.isEmpty() ? favourites : pastelColorList().mid(0, 2), 5);
        grid->setFixedWidth(QVexStyle::scaledLength(150));
        layout->addWidget(grid, 0, grids.size(), Qt::AlignTop);
        grids << grid;
    }
    panel->show();
    QCoreApplication::processEvents();

    // Each menu runs until the timer takes its picture and closes it.
    const auto grabMenu = [panel](const std::function<void()> &open) {
        QPixmap picture;
        QTimer::singleShot(0, panel, [&picture] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                picture = menu->grab();
                menu->close();
            }
        });
        open();
        return picture;
    };
    QButtonColor *swatch = grids.at(0)->buttons().at(3);
    const QPoint swatchAt = swatch->rect().center();
    const QPixmap swatchMenu = grabMenu([swatch, swatchAt] {
        QContextMenuEvent open(QContextMenuEvent::Mouse, swatchAt, swatch->mapToGlobal(swatchAt));
        QCoreApplication::sendEvent(swatch, &open);
    });
    auto *menuButton = grids.at(1)->findChild<QToolButton *>(QStringLiteral("WindowsMenuButton"));
    const QPixmap paletteMenu = grabMenu([menuButton] { menuButton->showMenu(); });
    // The program's own palettes come back.
    app->setPaletteBaseFolder(QString());
    app->loadColorPalettes();

    // The swatch menu opens to the right: the second grid stands beyond it.
    layout->setHorizontalSpacing(swatchMenu.width());
    panel->resize(panel->sizeHint());
    layout->activate();
    QRect covered = panel->rect();
    const auto lay = [panel, &covered](const QPixmap &picture, QPoint at) {
        auto *label = new QLabel(panel);
        label->setPixmap(picture);
        label->adjustSize();
        label->move(at);
        label->raise();
        label->show();
        covered |= label->geometry();
    };
    lay(swatchMenu, swatch->mapTo(panel, swatchAt));
    lay(paletteMenu, menuButton->mapTo(panel, QPoint(0, menuButton->height())));
    panel->resize(covered.adjusted(0, 0, gap, gap).size());
    return {panel, true};
}

// The "Advanced Color" dialog over a few custom colours, editing a red with
// amber.
Shot colorDialog(Demo &demo)
{
    QStringList custom;
    for (const QColor &c : {QColor(255, 80, 120), QColor(40, 200, 255), QColor(255, 230, 0), QColor(120, 0, 255)})
        custom << QVexColor::fromQColor(c).toString();
    QVexColor warm = QVexColor::fromRgbF(1.0f, 0.35f, 0.1f, 1.0f);
    warm.setComponent(QVexColor::White, 0.3f);
    custom << warm.toString();
    QGlobalIni().setValue(QStringLiteral("customColors"), custom);

    auto *dialog = new QDialogControlColor(demo.mainWindow);
    QVexColor colour = QVexColor::fromRgbF(1.0f, 0.2f, 0.0f, 0.8f);
    colour.setComponent(QVexColor::Amber, 0.45f);
    dialog->setColor(colour);
    return {dialog, true};
}

// The tempo widget as the main tool bar holds it, between beats, on a beat
// and with the tempo from an outside source; the pulse meter at three input
// levels, at the tool bar's size and drawn wider.
Shot tempoPulseGallery(Demo &)
{
    ControlGallery gallery;
    const struct
    {
        double tempo;
        int pulse;
        bool external;
        const char *caption;
    } tempi[] = {{120.0, 0, false, "Between beats"},
                 {128.5, 255, false, "On a beat"},
                 {128.5, 120, false, "Fading"},
                 {97.3, 255, true, "External source"}};
    for (int i = 0; i < 4; ++i) {
        auto *tempo = new QBpmWidget;
        tempo->setFixedSize(QVexStyle::scaledLength(98), QVexStyle::scaledLength(34));
        tempo->setTempo(tempi[i].tempo);
        tempo->setPulseColor(QColor(255, 255, 255, tempi[i].pulse));
        tempo->setExternalSource(tempi[i].external);
        gallery.add(0, i, tempo, QLatin1String(tempi[i].caption));
    }

    QVexStyle *style = QVexStyle::instance();
    const auto scaled = [](int length) { return double(QVexStyle::scaledLength(length)); };
    const QMap<double, QColor> gradient{{0.0, QColor(0x53, 0xC7, 0x36)},
                                        {0.5, QColor(0xFF, 0x93, 0x00)},
                                        {1.0, QColor(0xFF, 0x31, 0x00)}};
    const struct
    {
        float peak;
        const char *caption;
    } levels[] = {{0.05f, "Quiet, -26 dB"}, {0.5f, "Loud, -6 dB"}, {1.0f, "Full scale"}};
    for (int row = 1; row < 3; ++row) {
        const bool wide = row == 2;
        for (int i = 0; i < 3; ++i) {
            auto *meter = new QPulseSlider(Qt::Horizontal);
            meter->setFixedSize(QVexStyle::scaledLength(wide ? 200 : 64), QVexStyle::scaledLength(20));
            meter->setHandleMetrics(scaled(8), scaled(2), scaled(4));
            meter->setFloatRange(0.0f, 1.0f, 10000);
            meter->setFloatValue(0.35f);
            meter->setColors(style->color(26), style->color(26), style->color(33), style->color(34),
                             style->color(35));
            meter->setGroove(scaled(10), style->color(41), scaled(2));
            meter->setSegments(gradient, scaled(2), 13);
            meter->onPeakValueChanged(levels[i].peak);
            gallery.add(row, i, meter,
                        QLatin1String(levels[i].caption) + (wide ? QStringLiteral(", wide") : QString()));
        }
    }
    // The panel keeps the focus: a focused tempo field is drawn brighter.
    QWidget *panel = gallery.window;
    panel->setFocusPolicy(Qt::StrongFocus);
    QTimer::singleShot(0, panel, [panel] { panel->setFocus(); });
    panel->adjustSize();
    return {panel, true};
}

// The main window on one page, its panel attached and the frame normal.
Shot mainWindowOnPage(Demo &demo, int page)
{
    QZentrova5MainWindow *window = demo.mainWindow;
    if (window->isTouchFullScreen())
        window->setTouchFullScreen(false);
    window->setControlPanelHidden(false);
    window->setActivePage(page);
    window->OnUpdateView();
    return {demo.frame, false};
}

Shot mainWindowControl(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (project && !demo.scenes.isEmpty())
        demo.mainWindow->setCurrentBankIndex(project->bankIndex(demo.scenes.first()->bank()));
    demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes({demo.scenes.value(0), demo.scenes.value(2)});
    demo.mainWindow->controlPanel()->setCurrentGroup(1);
    return mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
}

Shot mainWindowTouch(Demo &demo)
{
    return mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
}

Shot controlPanelDetached(Demo &demo)
{
    mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    demo.mainWindow->controlPanel()->detachAction()->trigger();
    return {demo.mainWindow->controlPanelWindow(), false};
}

// The frame as it stands once its layouts have settled, as a picture.
QLabel *framePicture(QWidget *frame)
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    auto *picture = new QLabel;
    picture->setPixmap(frame->grab());
    picture->setFixedSize(picture->pixmap()->size());
    return picture;
}

// The frame as a person first meets it: the size of a first start (1024 x
// 768) with a modified project "walk.pxr" open, on SETUP with the library's
// MATRIX tab; or full screen on a 1280 x 1024 screen. Taken as a picture: the
// demo frame gets its size, title and page back afterwards.
Shot frameAsPicture(Demo &demo, bool fullScreen)
{
    QZentrova5MainWindow *window = demo.mainWindow;
    QPXR5MainWindowBorderless *frame = demo.frame;
    const QString title = window->windowTitle();
    const bool modified = window->isWindowModified();
    const QSize size = frame->size();
    const int page = window->activePage();
    mainWindowOnPage(demo, QZentrova5MainWindow::SetupPage);
    QFixtureMenuWidget *library = window->setupWidget()->libraryPanel();
    const QSize minimum = frame->minimumSize();
    // The program's own minimum, which keeps the frame at the size asked
    // for even where the layout inside would like more.
    frame->setMinimumSize(1000, 700);
    if (!fullScreen) {
        window->setWindowModified(true);
        window->setWindowTitle(QStringLiteral("walk.pxr[*]"));
        library->onTabButtonPressed(QFixtureMenuWidget::MatrixTab);
        frame->resize(1024, 768);
    } else {
        frame->showFullScreen();
        QCoreApplication::processEvents();
        // The offscreen screen is smaller than the one this shows.
        frame->resize(1280, 1024);
    }
    QLabel *picture = framePicture(frame);
    if (fullScreen)
        frame->showNormal();
    frame->setMinimumSize(minimum);
    library->onTabButtonPressed(QFixtureMenuWidget::ProfilesTab);
    window->setWindowTitle(title);
    window->setWindowModified(modified);
    frame->resize(size);
    window->setActivePage(page);
    return {picture, true};
}

// A page as a window on a 1024 x 768 screen shows it, a window manager's
// title bar taken off: the whole tool bar on the bar, the page's long parts
// scrolling. Taken as a picture: the demo frame gets its size back.
Shot frameOnSmallScreen(Demo &demo, int page)
{
    QPXR5MainWindowBorderless *frame = demo.frame;
    const QSize size = frame->size();
    const QSize minimum = frame->minimumSize();
    if (page == QZentrova5MainWindow::ControlPage)
        mainWindowControl(demo);
    else
        mainWindowOnPage(demo, page);
    frame->setMinimumSize(1000, 700);
    frame->resize(1024, 740);
    QLabel *picture = framePicture(frame);
    frame->setMinimumSize(minimum);
    frame->resize(size);
    return {picture, true};
}

Shot touchFullScreen(Demo &demo)
{
    mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    demo.mainWindow->setTouchFullScreen(true);
    return {demo.frame, false};
}

// --- Common dialogs: edit lock, missing files, presets, update, notices ---

// The lock windows after a refused attempt.
Shot lockWindowWithError(QVexDialog *dialog, const QStringList &typed)
{
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return {dialog, true};
    const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
    for (int i = 0; i < edits.size() && i < typed.size(); ++i)
        edits.at(i)->setText(typed.at(i));
    dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    return {dialog, true};
}

// The missing-files dialog with a missing clip, an effect's picture and the
// plan's background, searching a folder of the user's.
QtVexBrokenLinkFixerDialog *missingFilesDialog(Demo &demo)
{
    QGlobalIni().setValue(QStringLiteral("mediaSearchFolder"), QStringLiteral("/home/show/Summer tour 2026/media"));
    auto *dialog = new QtVexBrokenLinkFixerDialog(demo.mainWindow);
    dialog->addMediaBlock(QStringLiteral("/home/show/media/Opening fanfare (extended version).wav"), nullptr);
    dialog->addEffectParameter(QStringLiteral("/home/show/media/loops/stars.gif"), nullptr);
    dialog->addBackgroundImage(QStringLiteral("/home/show/plan/main stage.png"));
    QGlobalIni().remove(QStringLiteral("mediaSearchFolder"));
    return dialog;
}

// The same while a search runs: the busy indicator over the view with the
// folders it went through.
Shot missingFilesSearching(Demo &demo)
{
    QtVexBrokenLinkFixerDialog *dialog = missingFilesDialog(demo);
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return {dialog, true};
    QWidget *view = dialog->view();
    auto *busy = new QBusyIndicator(view);
    busy->setGeometry(view->rect());
    busy->start(QString());
    for (const char *folder : {"media", "loops", "Summer tour 2026"})
        busy->addMessage(QStringLiteral("Looking in: ") + QLatin1String(folder));
    busy->perform();
    return {dialog, true};
}

// A profile library of its own with drawn gobo pictures, in place while
// the preset dialogs read it.
class GoboLibrary
{
public:
    GoboLibrary() : m_previous(profileLibraryPath())
    {
        const QString icons = m_dir.filePath(QStringLiteral("Tessary/icon"));
        QDir().mkpath(icons + QStringLiteral("/Presets/Gobo"));
        for (int g = 1; g <= 9; ++g)
            gobo(g).save(icons + QStringLiteral("/G%1.ico").arg(g, 3, 10, QLatin1Char('0')));
        gobo(4).save(icons + QStringLiteral("/Presets/Gobo/Dots.png"));
        setProfileLibraryPathOverride(m_dir.filePath(QStringLiteral("Tessary")));
    }
    ~GoboLibrary() { setProfileLibraryPathOverride(m_previous); }

private:
    // A black disc with g holes round the middle.
    static QImage gobo(int g)
    {
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(90, 90, 90), 2));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(2, 2, 60, 60));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (int i = 0; i < g; ++i) {
            const double angle = 2 * M_PI * i / g;
            painter.drawEllipse(QPointF(32 + 16 * std::cos(angle), 32 + 16 * std::sin(angle)), 5, 5);
        }
        return image;
    }

    QTemporaryDir m_dir;
    QString m_previous;
};

Shot presetProperties(Demo &demo)
{
    GoboLibrary library;
    CFPXPreset preset;
    preset.setName(QStringLiteral("Dots"));
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/Dots"));
    preset.setParamMin(0);
    preset.setParamMax(100);
    auto *dialog = new QDialogFPXPresetProperties(preset, demo.mainWindow);
    // Its selector has a picture of its own.
    if (auto *selector = dialog->findChild<QDialogIconSelector *>())
        selector->hide();
    return {dialog, true};
}

Shot iconSelector(Demo &demo)
{
    GoboLibrary library;
    auto *dialog = new QDialogIconSelector(demo.mainWindow);
    dialog->resize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(220));
    return {dialog, true};
}

// The update dialog 5 of 12.5 MiB in, and done with a file read from disk.
Shot updateDownloading(Demo &demo)
{
    auto *dialog = new QUpdateDownloadDialog(demo.mainWindow);
    dialog->setTitle(QCoreApplication::applicationName());
    QMetaObject::invokeMethod(dialog, "updateDownloadProgress", Q_ARG(qint64, 5 * 1048576),
                              Q_ARG(qint64, 25 * 1048576 / 2));
    return {dialog, true};
}

Shot updateComplete(Demo &demo)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("served.run"));
    QFile file(source);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(4096, 'x'));
    file.close();
    auto *dialog = new QUpdateDownloadDialog(demo.mainWindow);
    dialog->setTitle(QCoreApplication::applicationName());
    dialog->download(QUrl::fromLocalFile(source), dir.filePath(QStringLiteral("update.run")));
    QPushButton *install = dialog->buttonBox()->button(QDialogButtonBox::Ok);
    for (int i = 0; i < 200 && !install->isVisibleTo(dialog); ++i)
        QTest::qWait(10);
    return {dialog, true};
}

// The notices of two libraries, the second with its licence text.
Shot libraryNotices(Demo &demo)
{
    auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    dialog->setTitle(QStringLiteral("Third-part legal notes"));
    auto *notices = new QLicenceWidget;
    notices->addLibrary({QStringLiteral("Qt"),
                         {SNoticeEntry(QStringLiteral("Name"), QStringLiteral("Qt")),
                          SNoticeEntry(QStringLiteral("Version"), QStringLiteral("5.15.8")),
                          SNoticeEntry(QStringLiteral("Project"), QStringLiteral("https://www.qt.io"),
                                       QStringLiteral("www.qt.io"))}});
    notices->addLibrary({QStringLiteral("zlib"),
                         {SNoticeEntry(QStringLiteral("Name"), QStringLiteral("zlib")),
                          SNoticeEntry(QStringLiteral("Version"), QStringLiteral("1.2.13")),
                          SNoticeEntry(QStringLiteral("Sources"), QStringLiteral("https://zlib.net"),
                                       QStringLiteral("zlib.net")),
                          SNoticeEntry(QStringLiteral("License"), QStringLiteral("zlib License")),
                          SNoticeEntry(QStringLiteral(
                              "This software is provided 'as-is', without any express\n"
                              "or implied warranty. In no event will the authors be\n"
                              "held liable for any damages arising from the use of\n"
                              "this software.\n\n"
                              "Permission is granted to anyone to use this software\n"
                              "for any purpose, including commercial applications."))}});
    notices->showLibraries();
    notices->findChild<QComboBox *>()->setCurrentIndex(1);
    dialog->setContentWidget(notices);
    dialog->setResizable(true);
    dialog->resize(QVexStyle::scaledLength(560), QVexStyle::scaledLength(420));
    return {dialog, true};
}

// The pan/tilt pad active, inactive and disabled, and the limits grid of a
// 540°/270° fixture with pan inverted, and with no fixture (disabled).
Shot panTiltPadGallery(Demo &)
{
    ControlGallery gallery;
    const auto pad = [](bool active, bool enabled) {
        auto *p = new QVexPanTilt;
        p->setPosition(QPointF(0.3, 0.7));
        p->setActive(active);
        p->setEnabled(enabled);
        return p;
    };
    gallery.add(0, 0, pad(true, true), QStringLiteral("Active"));
    gallery.add(0, 1, pad(false, true), QStringLiteral("Inactive"));
    gallery.add(0, 2, pad(true, false), QStringLiteral("Disabled"));
    return {gallery.window, true};
}

Shot panTiltGridGallery(Demo &)
{
    ControlGallery gallery;
    CFPXFixture profile;
    profile.setPanRange(540);
    profile.setTiltRange(270);
    CDmxFixture fixture(&profile);
    fixture.setMinPan(0.1f);
    fixture.setMaxPan(0.75f);
    fixture.setMinTilt(0.2f);
    fixture.setMaxTilt(0.9f);
    fixture.setInvertPan(true);
    auto *shown = new QPanTiltGridWidget;
    // The grid keeps the values, not the fixture.
    shown->setFixture(&fixture);
    gallery.add(0, 0, shown, QStringLiteral("540° / 270°, pan inverted"));
    auto *empty = new QPanTiltGridWidget;
    empty->setFixture(nullptr);
    empty->setEnabled(false);
    gallery.add(1, 0, empty, QStringLiteral("No fixture"));
    return {gallery.window, true};
}

// The SETUP page with the moving head selected: its limits in the grid.
Shot setupPanTiltLimits(Demo &demo)
{
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::SetupPage);
    QSetupWidget *page = demo.mainWindow->setupWidget();
    QList<CFixture *> heads;
    if (const CShow *show = CShow::instance()) {
        for (CFixture *fixture : show->GetFixtures()) {
            if (fixture->name().endsWith(QStringLiteral("Head")) && heads.isEmpty())
                heads << fixture;
        }
    }
    page->setFixtureSelection(heads);
    return shot;
}

// The SETUP page on its LIST tab: the first fixture selected and unfolded
// into its channels.
Shot setupPageList(Demo &demo)
{
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::SetupPage);
    QSetupWidget *page = demo.mainWindow->setupWidget();
    page->setCurrentTab(QSetupWidget::ListTab);
    const CShow *show = CShow::instance();
    page->setFixtureSelection(show && !show->GetFixtures().isEmpty() ? QList<CFixture *>{show->GetFixtures().first()}
                                                                     : QList<CFixture *>());
    QControlPatchList *list = page->listPage()->patchList();
    list->setAnimated(false);
    page->listPage()->rebuildList();
    list->expand(list->model()->index(0, 0));
    return shot;
}

// The visualizer's look on a panel of its own: the sheet's classes and
// object names, the text font and the glyph icons in each of their modes.
// Its style is made for the panel and gone again before the next row, which
// finds the controller's style and palette as they were.
Shot visualizerStylePanel(Demo &)
{
    const QPalette controllerPalette = QApplication::palette();
    const float ratio = QVexStyle::instance()->ratio();
    auto ko2 = std::make_unique<Ko2_Style>();
    ko2->setRatio(ratio);
    auto scaled = [&](int length) { return int(ko2->scaled(float(length))); };

    auto *panel = new QDialog;
    panel->setWindowTitle(QStringLiteral("Korvo2 style"));
    panel->setPalette(ko2->standardPalette());
    panel->setStyleSheet(ko2->expandedStyleSheet());
    auto *layout = new QVBoxLayout(panel);

    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("gpb"));
    group->setAttribute(Qt::WA_StyledBackground);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, scaled(4));
    auto *titleBar = new QWidget;
    titleBar->setObjectName(QStringLiteral("gpbTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(scaled(4), scaled(2), scaled(4), scaled(2));
    auto *title = new QLabel(QStringLiteral("Light beam"));
    title->setObjectName(QStringLiteral("gpbTitleText"));
    titleLayout->addWidget(title);
    groupLayout->addWidget(titleBar);

    auto *form = new QGridLayout;
    form->setContentsMargins(scaled(6), scaled(4), scaled(6), 0);
    form->addWidget(new QLabel(QStringLiteral("Name")), 0, 0);
    form->addWidget(new QLineEdit(QStringLiteral("Spot 1")), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Render mode")), 1, 0);
    auto *mode = new QComboBox;
    mode->addItems({QStringLiteral("Normal"), QStringLiteral("Transparent wireframe"), QStringLiteral("Wireframe")});
    form->addWidget(mode, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Quality")), 2, 0);
    auto *quality = new QSpinBox;
    quality->setRange(4, 32);
    quality->setValue(8);
    form->addWidget(quality, 2, 1);
    auto *small = new QLabel(QStringLiteral("Text font: 10 px, letters at 90 %"));
    small->setFont(*ko2->textFont());
    form->addWidget(small, 3, 0, 1, 2);
    groupLayout->addLayout(form);
    layout->addWidget(group);

    auto *separator = new QWidget;
    separator->setObjectName(QStringLiteral("horSep"));
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setFixedHeight(scaled(3));
    layout->addWidget(separator);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("Ok"));
    ok->setObjectName(QStringLiteral("std"));
    auto *off = new QPushButton(QStringLiteral("Disabled"));
    off->setObjectName(QStringLiteral("std"));
    off->setEnabled(false);
    buttons->addWidget(ok);
    buttons->addWidget(off);
    auto *vertical = new QWidget;
    vertical->setObjectName(QStringLiteral("vertSep"));
    vertical->setAttribute(Qt::WA_StyledBackground);
    vertical->setFixedWidth(scaled(3));
    buttons->addWidget(vertical);
    // Iconic buttons carry their glyph as text, drawn in the icon font.
    const struct
    {
        const char *name;
        ushort glyph;
        bool checked;
        bool enabled;
    } iconic[] = {{"iconic", 0xE900, false, true}, {"iconicChk", 0xE908, true, true},
                  {"iconicChk", 0xE913, false, true}, {"iconic", 0xE91E, false, false}};
    for (const auto &entry : iconic) {
        auto *button = new QPushButton(QString(QChar(entry.glyph)));
        button->setObjectName(QLatin1String(entry.name));
        button->setFont(*ko2->iconFont(scaled(16)));
        button->setFixedSize(scaled(24), scaled(24));
        button->setCheckable(entry.checked);
        button->setChecked(entry.checked);
        button->setEnabled(entry.enabled);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    // The glyph icons: a sample of the font in Normal, then one glyph in
    // every mode and state.
    auto *glyphs = new QGridLayout;
    glyphs->setSpacing(scaled(2));
    const int size = scaled(24);
    for (int i = 0; i < 44; ++i) {
        auto *label = new QLabel;
        label->setPixmap(ko2->glyphIcon(Ko2_Style::FirstGlyph + i * 7)->pixmap(QSize(size, size)));
        glyphs->addWidget(label, i / 11, i % 11);
    }
    const struct
    {
        QIcon::Mode mode;
        QIcon::State state;
    } looks[] = {{QIcon::Normal, QIcon::Off}, {QIcon::Active, QIcon::Off}, {QIcon::Active, QIcon::On},
                 {QIcon::Selected, QIcon::Off}, {QIcon::Disabled, QIcon::Off}};
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel;
        label->setPixmap(ko2->glyphIcon(0xE914)->pixmap(QSize(size, size), looks[i].mode, looks[i].state));
        glyphs->addWidget(label, 4, i);
    }
    layout->addLayout(glyphs);
    panel->resize(scaled(360), panel->sizeHint().height());

    ko2.reset();
    auto *controller = new QZentrova5Style;
    controller->setRatio(ratio);
    controller->setParent(qApp);
    QApplication::setPalette(controllerPalette);
    return Shot{panel, true};
}

// A Shift drag on a limit slider, left grabbed: the pointer pinned, the
// values and the tooltip with two decimals.
void fineLimitDrag(QWidget *slider, const QPointF &from, const QPointF &by)
{
    const auto mouse = [slider](QEvent::Type type, const QPointF &local, Qt::MouseButton button) {
        const QPoint global = slider->mapToGlobal(local.toPoint());
        QCursor::setPos(global);
        QMouseEvent event(type, local, global, button, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(slider, &event);
    };
    mouse(QEvent::MouseMove, from, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(slider, &shift);
    mouse(QEvent::MouseMove, from + by, Qt::NoButton);
}

// Where a value sits on a horizontal effect limit slider without fields.
QPointF fxLimitPoint(const QWidget *slider, double value)
{
    const qreal margin = (QVexStyle::scaledLength(2) + QVexStyle::scaledLength(12)) / 2;
    return {margin + value * (slider->width() - 2 * margin), slider->height() / 2.0};
}

QFxLimitsSlider *fxLimits(double minimum, double maximum)
{
    auto *slider = new QFxLimitsSlider(nullptr, Qt::Horizontal, false, false);
    slider->setFixedSize(QVexStyle::scaledLength(80), QVexStyle::scaledLength(16));
    slider->setMaxValue(maximum, true);
    slider->setMinValue(minimum, true);
    slider->setMaxValue(maximum, true);
    return slider;
}

// The effect editor's slider (preset-row size, and with fields) and the
// setup screen's dimmer slider: both limits at 1, the minimum OFF, a fine
// drag in progress, disabled.
Shot limitSlidersGallery(Demo &)
{
    ControlGallery gallery;
    gallery.add(0, 0, fxLimits(1, 1), QStringLiteral("Both at 1"));
    gallery.add(0, 1, fxLimits(-1, 0.6), QStringLiteral("Minimum OFF"));
    QFxLimitsSlider *fine = fxLimits(0.2, 0.5);
    gallery.add(0, 2, fine, QStringLiteral("Fine drag"));
    auto *fields = new QFxLimitsSlider(nullptr, Qt::Horizontal, true, false);
    fields->setFixedSize(QVexStyle::scaledLength(160), QVexStyle::scaledLength(22));
    fields->setMaxValue(0.755, true);
    fields->setMinValue(-1, true);
    gallery.add(0, 3, fields, QStringLiteral("Fields, minimum OFF"));

    const auto dimmer = [](double minimum, double maximum) {
        auto *slider = new QLimitsSlider(nullptr, Qt::Vertical, true, false);
        slider->setObjectName(QStringLiteral("Dimmer Slider"));
        slider->setTooltipsVisible(false);
        slider->setFixedSize(QVexStyle::scaledLength(42), QVexStyle::scaledLength(282));
        slider->setValues(float(minimum), float(maximum));
        return slider;
    };
    gallery.add(1, 0, dimmer(1, 1), QStringLiteral("Both at 1"));
    gallery.add(1, 1, dimmer(0.2, 0.8), QStringLiteral("20 to 80"));
    QLimitsSlider *fineDimmer = dimmer(0.25, 0.75);
    gallery.add(1, 2, fineDimmer, QStringLiteral("Fine drag"));
    QLimitsSlider *disabled = dimmer(0.1, 0.9);
    disabled->setEnabled(false);
    gallery.add(1, 3, disabled, QStringLiteral("Disabled"));

    gallery.window->show();
    gallery.window->layout()->activate();
    fineLimitDrag(fine, fxLimitPoint(fine, 0.5), QPointF(7, 0));
    QWidget *track = nullptr;
    for (QWidget *child : fineDimmer->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QLineEdit *>(child))
            track = child;
    }
    if (track) {
        const QRect t = track->geometry();
        const QPointF minHandle(fineDimmer->width() / 2.0 + QVexStyle::scaledLength(19) / 2.0,
                                t.top() + 0.75 * t.height());
        fineLimitDrag(fineDimmer, minHandle, QPointF(0, -12));
    }
    return {gallery.window, true};
}

// The value tooltip of a fine drag on the effect limit slider.
Shot limitSliderTooltip(Demo &demo)
{
    QWidget panel;
    QFxLimitsSlider *slider = fxLimits(0.2, 0.5);
    slider->setParent(&panel);
    panel.show();
    fineLimitDrag(slider, fxLimitPoint(slider, 0.5), QPointF(7, 0));
    QCursor::setPos(QPoint(0, 0));
    if (!QTooltipLabel::instance())
        return {demo.mainWindow, false};
    QTooltipLabel::instance()->show();
    return {QTooltipLabel::instance(), false};
}

// -- mapping overlay --
// A Scene Play button of the live page that takes mappings; its overlay
// comes from the factory main() installs.
class MappableSceneButton : public QPushButton, public CTriggerMappingControl
{
public:
    // No text of its own: the overlay's labels would run over it.
    MappableSceneButton(CSceneLive *scene, QWidget *parent)
        : QPushButton(parent), CTriggerMappingControl(this, 108)
    {
        setActionTarget(CTriggerTarget::fromScene(scene));
    }
    void setMappingValue(float) override {}
    float mappingValue() const override { return 0.0f; }
};

// The live page in MIDI record mode. Record mode and the button's mappings
// end with the panel.
class RecordModePanel : public QWidget
{
public:
    explicit RecordModePanel(CSceneLive *scene)
    {
        setWindowTitle(QStringLiteral("Record MIDI"));
        auto *layout = new QVBoxLayout(this);
        auto *live = new QLiveWidget(this);
        live->updateSceneSelection();
        layout->addWidget(live, 1);
        button = new MappableSceneButton(scene, this);
        button->setFixedSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(48));
        layout->addWidget(button, 0, Qt::AlignLeft);
        resize(QVexStyle::scaledLength(640), QVexStyle::scaledLength(360));
    }
    ~RecordModePanel() override
    {
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        if (!manager)
            return;
        manager->stopRecording();
        for (CTriggerMapping *mapping : qAsConst(mappings)) {
            manager->removeMapping(TriggerEventMidi, mapping);
            delete mapping;
        }
    }
    MappableSceneButton *button = nullptr;
    QList<CTriggerMapping *> mappings;
};

Shot recordModeOnTheLivePage(Demo &demo)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    auto *panel = new RecordModePanel(demo.scenes.value(0));
    for (const char *hex : {"903c7f", "b0077f", "90407f"}) {
        auto *mapping = new CTriggerMapping(manager->createAction(panel->button),
                                            new CTriggerEventMidi(CMidiMessage(
                                                CMidiMessageData(QByteArray::fromHex(hex)), QStringLiteral("Pads"))));
        manager->addMapping(TriggerEventMidi, mapping);
        panel->mappings << mapping;
    }
    panel->show();
    manager->startRecording(TriggerEventMidi);
    if (auto *editor = qobject_cast<QWidget *>(manager->mappingEditor()))
        editor->hide();
    // A press in the middle cell selects it and starts the blink lit.
    QWidget *overlay = CTriggerMappingControlOverlay::of(panel->button);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier,
                      panel->button->cellRect(1).center().toPoint());
    return {panel, true};
}
// -- end mapping overlay --

// The main menu opened from its button over the CONTROL page, one
// submenu open beside it. Menus are windows of their own: their pictures
// are laid over the frame's where they open.
Shot mainMenuOpen(Demo &demo, QMenu *submenu)
{
    mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    QZentrova5MainWindow *window = demo.mainWindow;
    window->updateLogOutAction();
    QCoreApplication::processEvents();
    QPixmap picture = demo.frame->grab();
    const auto grabMenu = [](QMenu *menu, const QPoint &at) {
        menu->popup(at);
        QCoreApplication::processEvents();
        const QPixmap grabbed = menu->grab();
        return grabbed;
    };
    QToolButton *button = window->mainMenuButton();
    const QPoint mainAt = button->mapTo(demo.frame, QPoint(0, button->height()));
    QMenu *mainMenu = window->mainMenu();
    mainMenu->setActiveAction(submenu->menuAction());
    const QPixmap mainPicture = grabMenu(mainMenu, demo.frame->mapToGlobal(mainAt));
    const QRect item = mainMenu->actionGeometry(submenu->menuAction());
    const QPixmap subPicture = grabMenu(submenu, demo.frame->mapToGlobal(mainAt + QPoint(mainPicture.width(), item.top())));
    submenu->close();
    mainMenu->close();
    {
        QPainter painter(&picture);
        painter.drawPixmap(mainAt, mainPicture);
        painter.drawPixmap(mainAt + QPoint(mainPicture.width(), item.top()), subPicture);
    }
    auto *shown = new QLabel;
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return {shown, true};
}

// The lock window with both passwords typed, and the unlock window after a
// wrong one.
Shot lockDialog(Demo &demo)
{
    auto *dialog = new QLockWindow(demo.mainWindow);
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        edit->setText(QStringLiteral("show"));
    return {dialog, true};
}

Shot unlockDialogRefused(Demo &demo)
{
    auto *dialog = new QUnlockWindow(hashLockPassword(QStringLiteral("show")), demo.mainWindow);
    dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Show"));
    dialog->accept();
    return {dialog, true};
}

// The CONTROL page locked through the Lock button and its window: page
// buttons, mapping switches and the File and Mappings menus off, the
// checked lock red. The window stays locked afterwards.
Shot mainWindowLocked(Demo &demo)
{
    QZentrova5MainWindow *window = demo.mainWindow;
    mainWindowControl(demo);
    window->setWindowModified(false);
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&answer] {
        auto *dialog = qobject_cast<QLockWindow *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
            edit->setText(QStringLiteral("show"));
        dialog->accept();
    });
    answer.start();
    window->lockAction()->trigger();
    return {demo.frame, false};
}

// -- live bank --
// A bank header over scene buttons in set states, on scenes of a bank of
// their own that the panel frees.
Shot liveBankGallery(Demo &)
{
    auto *bank = new CSceneBank;
    bank->setUniqueName(QStringLiteral("Verse"));
    bank->setColor(QColor(0xFF, 0xCF, 0x08));
    const auto scene = [bank](const QString &name, const QColor &colour, int rackMs) {
        auto *s = new CSceneLive;
        s->setName(name);
        s->setColor(colour);
        if (rackMs > 0) {
            auto *rack = new CRackForSceneWithSteps(s);
            auto *step = new CStep(s);
            step->setWaitTime(VEXTime::fromMSecs(rackMs));
            rack->addStep(step, -1);
            s->insertRack(rack, -1);
        }
        bank->addScene(s);
        return s;
    };
    CSceneLive *off = scene(QStringLiteral("Warm wash"), QColor(0xF6, 0x90, 0x31), 0);
    CSceneLive *fading = scene(QStringLiteral("Blue fade"), QColor(0x07, 0x7C, 0xC1), 0);
    fading->play();
    fading->setFadeInTime(VEXTime::fromMSecs(2000));
    fading->setFadeState(CScene::FadeIn);
    fading->fadeInElapsed() = VEXTime::fromMSecs(1200);
    CSceneLive *tempo = scene(QStringLiteral("Chase on the beat"), QColor(0xED, 0x15, 0x52), 2000);
    tempo->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
    tempo->liveSettings().setPlayDivision(16);
    tempo->play();
    tempo->seek(VEXTime::fromMSecs(500));
    CSceneLive *selected = scene(QStringLiteral("Strobe hit"), QColor(0x85, 0x5F, 0xA8), 1000);
    selected->liveSettings().setFlash(true);
    selected->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
    selected->liveSettings().setLoop(2);
    selected->releaseSettings().jumpMode = SceneReleaseSettings::JumpNext;
    CSceneLive *reduced = scene(QStringLiteral("Reduced"), QColor(0x0C, 0xBC, 0xCD), 0);

    ControlGallery gallery;
    auto *header = new QButtonGroupLive(bank, nullptr);
    header->setFixedSize(QVexStyle::scaledLength(140), QVexStyle::scaledLength(60));
    header->updateView();
    gallery.add(0, 0, header, QStringLiteral("Bank header"));
    const std::pair<CSceneLive *, QString> cells[] = {{off, QStringLiteral("Off")},
                                                      {fading, QStringLiteral("Fading in")},
                                                      {tempo, QStringLiteral("Tempo scene")},
                                                      {selected, QStringLiteral("Selected, flash, 3 plays, jump")},
                                                      {reduced, QStringLiteral("Reduced")}};
    QList<QButtonScene *> buttons;
    for (int i = 0; i < 5; ++i) {
        auto *button = new QTMCButtonScene(cells[i].first, nullptr, nullptr);
        buttons << button;
        gallery.add((i + 1) / 3, (i + 1) % 3, button, cells[i].second);
    }
    header->setSceneButtons(buttons);
    buttons.at(3)->setSelected(true);
    buttons.at(4)->setReduced(true);
    QObject::connect(gallery.window, &QObject::destroyed, [bank] {
        qDeleteAll(*bank);
        delete bank;
    });
    gallery.window->show();
    for (QButtonScene *button : qAsConst(buttons))
        button->onTimerUpdate();
    return {gallery.window, true};
}
// -- end live bank --

// The SETUP page's library panel on its own: the tree filtered by a search,
// a profile of two modes chosen with its mode rows open.
Shot setupLibraryPanel(Demo &)
{
    auto *panel = new QFixtureMenuWidget;
    panel->resize(QVexStyle::scaledLength(320), QVexStyle::scaledLength(640));
    QProfileWidget *tab = panel->profileWidget();
    QControlFixtureList *list = tab->fixtureList();
    list->setAnimated(false);
    tab->searchBox()->setText(QStringLiteral("rgbpar plain"));
    const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                      QStringLiteral("rgbparplain"), 1,
                                                      Qt::MatchExactly | Qt::MatchRecursive);
    if (!hits.isEmpty()) {
        list->setCurrentIndex(hits.first());
        list->expand(hits.first());
    }
    return {panel, true};
}

// The effect rack panel of an effect scene of the demo's first bank: a
// colour effect with its preview, a folded move effect and a curve effect,
// the move effect selected.
// The engine thread computes an effect's frame before its preview shows; the
// screenshot program has no engine running, so it computes one here.
void showEffectPreviews(QWidget *root)
{
    for (QEffectElement *element : root->findChildren<QEffectElement *>()) {
        CRackForSceneWithEffect *rack = element->rack();
        if (!rack || !rack->effect())
            continue;
        if (rack->scene())
            rack->scene()->tick();
        rack->effect()->setPosition(12);
        rack->effect()->finishCompute();
        QMetaObject::invokeMethod(element, "onTimerUpdate");
    }
}

Shot effectRackPanel(Demo &)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    auto *scene = new CSceneLive;
    scene->setBank(project->bankAt(0));
    project->insertSceneInBank(scene, -1);
    auto *panel = new QEffectPanel;
    panel->resize(QVexStyle::scaledLength(340), QVexStyle::scaledLength(420));
    panel->setScene(scene);
    panel->show();
    for (int row : {0, 2, 4})
        panel->addMenu()->actions().at(row)->trigger();
    panel->OnUpdateView();
    panel->elements().at(1)->onExpand(false);
    panel->elements().at(1)->selectButton()->click();
    if (auto *colour = dynamic_cast<CRackForSceneWithEffect *>(scene->racks().first())) {
        QList<CFixtureBeam *> beams;
        for (int i = 0; i < project->GetFixtureCount(); ++i) {
            CFixture *fixture = project->GetFixtureByIndex(i);
            for (int b = 0; b < fixture->beamCount(); ++b)
                beams.append(fixture->beamAt(b));
        }
        colour->setSelections(CFixtureBeamSelections(beams));
    }
    showEffectPreviews(panel);
    return {panel, true};
}

// -- main tool bar and tools --
// The main window's own tool bar as it sits in the title, at rest and with
// an audio peak lit; the window's tool bar cannot leave the title, so the
// panel shows pictures of it.
Shot mainToolBarGallery(Demo &demo)
{
    QZentrova5MainWindow *window = demo.mainWindow;
    mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    window->onTempoChanged(128.0);
    window->pulseSlider()->setFloatValue(0.35f);
    ControlGallery gallery;
    auto *rest = new QLabel;
    rest->setPixmap(window->toolBarContainer()->grab());
    gallery.add(0, 0, rest, QStringLiteral("At rest"));

    qint64 now = 0;
    window->setPeakClock([&now] { return now; });
    window->pulseSlider()->onPeakValueChanged(0.6f);
    window->onPeakAboveThreshold(true);
    auto *peak = new QLabel;
    peak->setPixmap(window->toolBarContainer()->grab());
    gallery.add(1, 0, peak, QStringLiteral("Audio peak above the threshold"));
    now = 1000;
    window->onPeakAboveThreshold(false);
    window->pulseSlider()->onPeakValueChanged(0.0f);
    window->setPeakClock({});
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// The MIDI/OSC watcher with a few messages from a pad controller.
Shot midiWatcher(Demo &demo)
{
    demo.mainWindow->midiWatcherAction()->trigger();
    QVexDialog *dialog = demo.mainWindow->midiWatcher();
    for (const char *hex : {"903c7f", "803c00", "b00740"})
        emit CMidiManager::instance()->midiInReceived(
            CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), QStringLiteral("Pads")));
    if (auto *watcher = dialog->findChild<QWidgetEventWatcher *>()) {
        for (const char *hex : {"903c7f", "b01040"})
            watcher->onMidiOutSent(CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), QString()), nullptr);
        QOscMessage fader(QStringLiteral("/1/fader1"));
        fader.append(QOscValue(0.75f));
        fader.setSourceAddress(QStringLiteral("192.168.1.20"));
        watcher->onOSCMessage(fader);
        QOscMessage toggle(QStringLiteral("/1/toggle2"));
        toggle.append(QOscValue::makeTrue());
        toggle.setSourceAddress(QStringLiteral("192.168.1.20"));
        watcher->onOSCMessage(toggle);
    }
    return {dialog, true};
}

// The grid page on the demo patch: Par 2 and the head selected, a profile
// drag previewed at 200, and (second panel) the selection dragged onto the
// pars, refused.
Shot setupPatchGrid(Demo &)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("QSetupWidget"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    CZentrova5Project *project = CZentrova5Project::instance();
    for (int i = 0; i < 2; ++i) {
        auto *page = new QSetupGridWidget(panel);
        layout->addWidget(page);
        QControlPatchGrid *grid = page->patchGrid();
        const auto press = [grid](int channel, Qt::KeyboardModifiers modifiers) {
            const QPoint at = grid->cellRect(channel).center();
            QMouseEvent down(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                             modifiers);
            QCoreApplication::sendEvent(grid, &down);
            QMouseEvent up(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                           modifiers);
            QCoreApplication::sendEvent(grid, &up);
        };
        press(4, Qt::NoModifier);
        press(40, Qt::ControlModifier);
        if (i == 0 && project && !project->profiles().isEmpty()) {
            CFPXFixture *profile = project->profiles().first();
            QMimeData data;
            const quint64 address = quint64(quintptr(profile));
            data.setData(QStringLiteral("FPXFixture"), QByteArray(reinterpret_cast<const char *>(&address), 8));
            grid->acceptProfileDrag(&data, grid);
            QDragMoveEvent move(grid->cellRect(200).center(), Qt::MoveAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
            static_cast<QObject *>(grid)->event(&move);
        } else {
            // Dragged from the head's cell to channel 2: Par 2 would land on
            // Par 1.
            grid->updateMovePreview(2);
        }
    }
    return {panel, true};
}

// The grid's menu over the grid page, one fixture of the group "Front"
// selected, "Add to group" open.
Shot setupPatchGridMenu(Demo &)
{
    auto *page = new QSetupGridWidget;
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->show();
    QControlPatchGrid *grid = page->patchGrid();
    const QPoint at = grid->cellRect(7).center();
    QMouseEvent down(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &down);
    QPixmap picture = page->grab();
    const QPoint menuAt = grid->mapTo(page, at);
    grid->copyAction()->trigger();
    grid->setMenuRunner([&](QMenu *menu, const QPoint &) {
        menu->popup(page->mapToGlobal(menuAt));
        QCoreApplication::processEvents();
        menu->setActiveAction(grid->addToGroupMenu()->menuAction());
        const QPixmap menuPicture = menu->grab();
        const QRect item = menu->actionGeometry(grid->addToGroupMenu()->menuAction());
        QMenu *groups = grid->addToGroupMenu();
        groups->popup(page->mapToGlobal(menuAt + QPoint(menuPicture.width(), item.top())));
        QCoreApplication::processEvents();
        const QPixmap groupsPicture = groups->grab();
        groups->close();
        menu->close();
        QPainter painter(&picture);
        painter.drawPixmap(menuAt, menuPicture);
        painter.drawPixmap(menuAt + QPoint(menuPicture.width(), item.top()), groupsPicture);
    });
    grid->onControlPatchMenuRequested(at);
    delete page;
    auto *shown = new QLabel;
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return {shown, true};
}

// -- effect parameter editors --
// The editors of an effect's parameter rows: a text with its font, the
// direction pad, a colour list and a value list, the custom curve with its
// beams and the points of a circle movement.
Shot effectParameterEditors(Demo &)
{
    ControlGallery gallery;
    auto *text = new QControlParameterText;
    text->setFixedWidth(QVexStyle::scaledLength(180));
    text->setText(QStringLiteral("Welcome"));
    QFont font(QStringLiteral("Open Sans"));
    font.setPointSize(36);
    text->setTextFont(font);
    gallery.add(0, 0, text, QStringLiteral("Text, Open Sans"));

    auto *direction = new QDirectionChooser;
    direction->setValue(6);
    gallery.add(0, 1, direction, QStringLiteral("Direction up-right"));

    const auto colourList = [](int rackType, const QList<QColor> &colours) {
        auto *list = new QEffectControlColorList;
        list->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(16));
        list->setRackType(rackType);
        list->setRange(1, 8);
        QList<QVexColor> values;
        for (const QColor &colour : colours)
            values.append(QVexColor::fromQColor(colour));
        list->setColors(values);
        return list;
    };
    gallery.add(1, 0, colourList(2, {Qt::red, QColor(255, 160, 0), Qt::yellow, Qt::cyan, Qt::blue}),
                QStringLiteral("Colours, room for more"));
    gallery.add(1, 1,
                colourList(7, {Qt::black, QColor(64, 64, 64), QColor(128, 128, 128), QColor(192, 192, 192),
                               Qt::white, Qt::white, Qt::black, Qt::gray}),
                QStringLiteral("Values, full"));

    auto *curve = new QControlEffectCurve;
    const QSharedPointer<CEffect> customOwner = effectCatalogue().createEffect(QControlEffectCurve::CustomCurveId);
    CEffect *custom = customOwner.get();
    static_cast<CCustomCurveEffect *>(custom)->pointsParameter()->setPoints(
        {QPointF(0.0, 0.1), QPointF(0.3, 20.9), QPointF(0.6, 30.3), QPointF(1.0, 0.1)});
    custom->setCount(6);
    if (CEffectParameter *phasing = custom->phasingParameter())
        phasing->setFloat(0.05f);
    custom->setPosition(30);
    curve->setEffect(static_cast<CEffectCurve *>(custom));
    curve->updatePoints();
    curve->setFixedSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(100));
    gallery.grid->addWidget(curve, 4, 0, 1, 2, Qt::AlignCenter);
    auto *caption = new QLabel(QStringLiteral("Custom curve, 6 beams"));
    caption->setAlignment(Qt::AlignHCenter);
    gallery.grid->addWidget(caption, 5, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);

    auto *position = new QControlEffectPosition;
    const QSharedPointer<CEffect> circleOwner = effectCatalogue().createEffect(221);
    CEffect *circle = circleOwner.get();
    // The window keeps both effects: the connection, and its copies, go with
    // it, after the views that show them.
    QObject::connect(gallery.window, &QObject::destroyed, [customOwner, circleOwner] {});
    circle->setCount(8);
    if (CEffectParameter *phasing = circle->phasingParameter())
        phasing->setFloat(0.04f);
    circle->setPosition(20);
    position->setFixedSize(QVexStyle::scaledLength(250), QVexStyle::scaledLength(250));
    auto *movement = static_cast<CEffectPosition *>(circle);
    position->setEffect(movement, 2, 255);
    position->setPoints(movement->pointsParameter()->points());
    gallery.grid->addWidget(position, 0, 2, 6, 1, Qt::AlignCenter);
    auto *positionCaption = new QLabel(QStringLiteral("Circle, 8 beams"));
    positionCaption->setAlignment(Qt::AlignHCenter);
    gallery.grid->addWidget(positionCaption, 6, 2, Qt::AlignHCenter | Qt::AlignTop);

    gallery.window->show();
    return {gallery.window, true};
}
// -- end effect parameter editors --

// -- live page --
// The CONTROL page over the demo's banks, its first reduced, and a hidden
// one made once; the selected demo scenes by index.
void liveThreeBanks(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || demo.scenes.size() < 4)
        return;
    demo.scenes.first()->bank()->setCollapsed(true);
    bool made = false;
    for (int b = 0; b < project->bankCount(); ++b)
        made = made || project->bankAt(b)->name() == QStringLiteral("Encore");
    if (!made) {
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Encore"));
        bank->setColor(QColor(0x0C, 0xBC, 0xCD));
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Finale"));
        bank->addScene(scene);
        bank->setHidden(true);
        project->appendBank(bank);
    }
}

Shot liveControlPage(Demo &demo, const QList<int> &selected)
{
    liveThreeBanks(demo);
    QList<CSceneLive *> scenes;
    for (int i : selected) {
        if (CSceneLive *scene = demo.scenes.value(i))
            scenes << scene;
    }
    demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes(scenes);
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setCurrentBankIndex(0);
    return shot;
}

// The bank tab menu as it opens over the first tab.
Shot liveBankTabMenu(Demo &demo)
{
    liveControlPage(demo, {0});
    QLiveSceneWidget *tabs = demo.mainWindow->liveWidget()->bankTabs();
    emit tabs->bankTabBar()->updateRightClickMenu();
    return {tabs->bankTabBar()->menu(), false};
}
// -- end live page --

// -- timeline style --
// The timeline editor's tables as its painted parts will draw them: the
// header button states, the cursors, the transition icons and the colours.
Shot timeLineStyleTables(Demo &)
{
    QtTimeLineManagerLive manager;
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {QStringLiteral("Header buttons"), QStringLiteral("Cursors"),
                                                QStringLiteral("Transitions"), QStringLiteral("Colours")});
    auto strip = [panel](const QList<QPixmap> &pixmaps) {
        auto *row = new QWidget(panel);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(QVexStyle::scaledLength(6));
        for (const QPixmap &pixmap : pixmaps) {
            auto *label = new QLabel(row);
            label->setPixmap(pixmap);
            layout->addWidget(label);
        }
        layout->addStretch(1);
        return row;
    };
    QList<QPixmap> buttons;
    for (int i = 0; i < 12; ++i)
        buttons << manager.pixmap(i);
    QList<QPixmap> cursors;
    for (int i = 16; i < 21; ++i)
        cursors << manager.pixmap(i);
    QList<QPixmap> transitions;
    const int side = QVexStyle::scaledLength(20);
    for (const auto &entry : manager.icons())
        transitions << entry.second.pixmap(side, side);
    grid->addWidget(strip(buttons), 1, 1);
    grid->addWidget(strip(cursors), 2, 1);
    grid->addWidget(strip(transitions), 3, 1);

    // Twenty-one swatches a line, each with its index.
    const int cell = QVexStyle::scaledLength(26);
    QPixmap sheet(21 * cell, 3 * cell);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(QVexStyle::scaledLength(9));
    painter.setFont(font);
    for (int i = 0; i < manager.colorCount(); ++i) {
        const QRect box((i % 21) * cell + 1, (i / 21) * cell + 1, cell - 2, cell - 2);
        const QColor colour = manager.color(i);
        painter.fillRect(box, colour);
        painter.setPen(colour.lightness() > 128 ? Qt::black : Qt::white);
        painter.drawText(box, Qt::AlignCenter, QString::number(i));
    }
    painter.end();
    auto *swatches = new QLabel(panel);
    swatches->setPixmap(sheet);
    grid->addWidget(swatches, 4, 1);
    grid->setColumnStretch(2, 1);
    return {panel, true};
}
// -- end timeline style --

// -- live contents --
// A bank of three scenes made once, to show each view of the contents page:
// without content, with steps and with a colour effect.
CSceneLive *liveContentsScene(Demo &demo, int index)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return nullptr;
    CSceneBank *bank = nullptr;
    for (int b = 0; b < project->bankCount(); ++b) {
        if (project->bankAt(b)->name() == QStringLiteral("Contents"))
            bank = project->bankAt(b);
    }
    if (!bank) {
        bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Contents"));
        bank->setColor(QColor(0xF3, 0x9C, 0x12));
        project->appendBank(bank);
        const QStringList names{QStringLiteral("Empty"), QStringLiteral("Walk in"), QStringLiteral("Rainbow")};
        for (const QString &name : names) {
            auto *scene = new CSceneLive;
            scene->setName(name);
            scene->setColor(bank->color());
            project->addScene(bank, scene);
        }
        QContentsWidget *page = demo.mainWindow->liveWidget()->contentsWidget();
        const QList<QPair<int, int>> contents{{QContentsWidget::StepsContent, 0}, {QContentsWidget::ColorFxContent, 2}};
        for (int i = 0; i < contents.size(); ++i) {
            page->setScene(static_cast<CSceneLive *>(bank->at(i + 1)));
            page->changeSceneContent(contents.at(i).first, contents.at(i).second);
        }
    }
    demo.mainWindow->setCurrentBankIndex(project->bankIndex(bank));
    return static_cast<CSceneLive *>(bank->at(index));
}

Shot liveContentsPage(Demo &demo, int index)
{
    CSceneLive *scene = liveContentsScene(demo, index);
    demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes({scene});
    demo.mainWindow->liveWidget()->showPage(QLiveWidget::ContentsPage);
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    showEffectPreviews(demo.mainWindow->liveWidget());
    return shot;
}

// The strip menu of the mappable scene button, as a right click opens it.
Shot liveSceneStripMenu(Demo &demo)
{
    liveContentsPage(demo, 2);
    QButtonScene *button = demo.mainWindow->liveWidget()->sceneButton(liveContentsScene(demo, 2));
    if (!button)
        return {};
    return {button->createContextMenu(), true};
}
// -- end live contents --

// -- timeline view --
// The timeline view with no rows yet (the rows-less view of its tests): its
// bars, ruler, cue flags, play position and the scene's end over a super
// scene of 20 s with two markers.
// Keeps the view's manager and scene for as long as the panel lives.
class ScreenTimeLineModel : public QObject
{
public:
    using QObject::QObject;
    CSceneLive scene;
    QtTimeLineManagerLive manager;
};

Shot timeLineView(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {QStringLiteral("Empty view"), QStringLiteral("Scroll bars")});
    auto *model = new ScreenTimeLineModel(panel);
    auto *rack = new ViewRigRack(&model->scene);
    rack->setDuration(VEXTime::fromMSecs(20000));
    rack->markers() << STimeLineMarker{QStringLiteral("Intro"), VEXTime::fromMSecs(2000), QColor(200, 60, 60)}
                    << STimeLineMarker{QStringLiteral("Drop"), VEXTime::fromMSecs(12000), QColor(60, 140, 200)};
    model->scene.insertRack(rack, -1);
    model->scene.seek(VEXTime::fromMSecs(6000));
    QtTimeLineManagerLive &manager = model->manager;
    manager.setScene(&model->scene);
    manager.setEditable(true);

    auto *view = new ViewRigView(&manager, rack);
    view->setParent(panel);
    view->setFixedSize(QVexStyle::scaledLength(720), QVexStyle::scaledLength(160));
    grid->addWidget(view, 1, 1);

    // The navigation bar with its handle hovered, and the rows' bar.
    const int width = QVexStyle::scaledLength(720);
    const int high = QVexStyle::scaledLength(60);
    QPixmap sheet(width, high);
    sheet.fill(manager.color(2));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QtTimeLineNavBar bar(&manager);
    bar.setRect(QRectF(5, 5, width - 40, manager.metric(36)));
    bar.setTotal(1000);
    bar.setRange(300, 600);
    QMouseEvent hover(QEvent::MouseMove, QPointF(width * 0.45, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    bar.mouseMove(&hover);
    bar.draw(&painter);
    QtCustomScrollBar rows(&manager);
    rows.setOrientation(2);
    rows.setStyle(1);
    rows.setInset(float(manager.metric(40)));
    rows.setRect(QRectF(width - 20, 5, manager.metric(37), high - 10));
    rows.setRange(0.2, 0.6);
    rows.draw(&painter);
    painter.end();
    auto *bars = new QLabel(panel);
    bars->setPixmap(sheet);
    grid->addWidget(bars, 2, 1);
    grid->setColumnStretch(2, 1);
    view->updateControl(true);
    return {panel, true};
}
// -- end timeline view --

// The MIDI page with three controllers on a scripted MIDI library: one with
// its input open and clocking, one output-only, one alike the first.
Shot preferencesMidiDevices(Demo &demo)
{
    // Stays installed for the rest of the run: the page keeps its devices.
    static FakeMidiBackend backend;
    backend.inputs = QStringList{QStringLiteral("Pad Deck"), QStringLiteral("Pad Deck")};
    backend.outputs = QStringList{QStringLiteral("Pad Deck"), QStringLiteral("Light Strip")};
    CMidiManager *midi = CMidiManager::instance();
    midi->scan();
    if (CMidiDevice *first = midi->deviceByName(QStringLiteral("Pad Deck"))) {
        first->openInput();
        first->openClock();
        midi->setClockInput(first->input());
    }
    auto *window = new QPreferencesWindow(demo.mainWindow, 2);
    window->midiTree()->expandAll();
    return Shot{window, true};
}

// The legal notes as Help > License shows them.
Shot legalNotes(Demo &demo)
{
    auto *dialog = new QVexDialog(demo.mainWindow);
    auto *notices = new QLicenceWidget(dialog);
    dialog->setContentWidget(notices);
    dialog->setTitle(QObject::tr("Third-part legal notes"));
    dialog->setFixedDialogSize(QSize(QVexStyle::scaledLength(400), QVexStyle::scaledLength(600)));
    for (const SLibraryNotice &library : QZentrova5MainWindow::legalNotices(QStringLiteral(":/Licenses")))
        notices->addLibrary(library);
    notices->showLibraries();
    return Shot{dialog, true};
}

// One effect element of each kind of the add menu, with every row of its
// effect; the curve rack lists two features of the first fixture's profile.
Shot effectElementRows(Demo &, int addRow)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    auto *scene = new CSceneLive;
    scene->setBank(project->bankAt(0));
    project->insertSceneInBank(scene, -1);
    auto *panel = new QEffectPanel;
    panel->resize(QVexStyle::scaledLength(340), QVexStyle::scaledLength(addRow == 2 ? 640 : 560));
    panel->setScene(scene);
    panel->show();
    panel->addMenu()->actions().at(addRow)->trigger();
    auto *rack = scene->racks().isEmpty() ? nullptr : dynamic_cast<CRackForSceneWithEffect *>(scene->racks().first());
    if (rack && project->GetFixtureCount() > 0) {
        CFixture *fixture = project->GetFixtureByIndex(0);
        QList<CFixtureBeam *> beams;
        for (int b = 0; b < fixture->beamCount(); ++b)
            beams.append(fixture->beamAt(b));
        rack->setSelections(CFixtureBeamSelections(beams));
        auto *features = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack);
        CFPXFixture *profile = fixture->profile();
        for (int c = 0; features && profile && c < profile->channelCount() && features->presets().size() < 2; ++c) {
            CFPXChannel *channel = profile->channelAt(c);
            for (int set = 0; channel && set < channel->presetSetCount() && features->presets().size() < 2; ++set) {
                const QList<CFPXPreset *> presets = channel->presetSet(set);
                if (!presets.isEmpty())
                    features->addFeature(presets.first(), {});
            }
        }
        if (features && features->presets().size() > 1)
            features->setFeatureRange(1, -1.0f, 0.7f);
    }
    panel->OnUpdateView();
    showEffectPreviews(panel);
    return {panel, true};
}

// The phasing menu of a rack of 24 beams, as the phasing slider opens it.
Shot effectPhasingMenu(Demo &)
{
    auto *menu = new QMenu;
    for (int d : QEffectElement::phasingDivisors(24))
        menu->addAction(QStringLiteral("1/%1").arg(d));
    menu->adjustSize();
    return {menu, true};
}

// -- 2D plan selection --
// The demo's fixtures in a row on the plan: the first two selected inside
// the frame, or a rubber band dragged from the top left, not yet released.
// The plan's canvas coloured as the fixture view colours it, with the demo's
// fixtures in a row (the demo leaves them unplaced), spacing units apart.
QTMCView2DWidget *demoPlanCanvas(int spacing)
{
    auto *canvas = new QTMCView2DWidget;
    const QVexStyle *style = QVexStyle::instance();
    canvas->setGridColor(style->color(33));
    canvas->setGridStyle(1);
    canvas->setFixtureColor(style->color(30));
    canvas->setSelectedColor(style->color(32));
    canvas->resize(QVexStyle::scaledLength(360), QVexStyle::scaledLength(160));
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        project->RenderFixtureBeams();
        int column = 0;
        for (CFixture *fixture : project->GetFixtures()) {
            auto *item = new QView2DItemFixtureV5(fixture, canvas);
            item->setPos(QPoint(40 + spacing * column++, 50));
            canvas->addFixtureItem(item);
        }
    }
    return canvas;
}

Shot planSelection(Demo &, bool band)
{
    QTMCView2DWidget *canvas = demoPlanCanvas(70);
    const QList<QView2DItem *> items = canvas->fixtureItems();
    if (!band) {
        for (int i = 0; i < 2 && i < items.size(); ++i)
            items.at(i)->setSelected(true);
        return Shot{canvas, true};
    }
    const QPoint from(20, 25);
    const QPoint to(170, 125);
    QMouseEvent down(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &down);
    QMouseEvent drag(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drag);
    return Shot{canvas, true};
}
// -- end 2D plan selection --

// -- timeline block --
// A timeline block with a fade at each end, loop markers and two automation
// lanes, one of them with a selected key point: the base view's drawing
// steps in the order the media and scene blocks use them.
class ScreenTimeLineBlockModel : public CTimeLineBlock
{
public:
    ScreenTimeLineBlockModel() : CTimeLineBlock(nullptr) {}
    int contentDuration() const override { return 1500; }
    int kind() const override { return 0; }
    bool readXml(QXmlStreamReader &) override { return false; }
    bool writeXml(QXmlStreamWriter &) override { return false; }
};

class ScreenTimeLineBlock : public QtTimeLineBlock
{
public:
    // The media and scene blocks derive their fills from the block's own
    // colour in the same way.
    ScreenTimeLineBlock(QtTimeLineGenericManager *manager, const QColor &block)
        : QtTimeLineBlock(manager, nullptr), m_ownColor(block)
    {
        applyStyle();
        m_nameText = QStringLiteral("Verse lights");
    }
    void applyStyle() override
    {
        QtTimeLineBlock::applyStyle();
        m_blockColor = m_ownColor;
        m_headerColor = m_ownColor;
        m_bodyColor = m_ownColor.darker(180);
        m_selectedBodyColor = m_ownColor.darker(150);
    }
    void paintAll(QPainter *painter, const QRectF &rect)
    {
        // Below the loop markers, as the live block places it.
        m_nameRect = QRectF(rect.x() + metricValue(16), rect.y() + metricValue(18), rect.width() - 2 * metricValue(16),
                            metricValue(14) - metricValue(18));
        drawBackground(painter, rect);
        drawGrid(painter, rect, 0);
        drawAutomations(painter, rect, 0);
        drawFade(painter, rect, 0);
        drawSeparators(painter, rect);
        drawLoops(painter, rect, 0);
        drawName(painter, rect, 0);
        drawBorder(painter, rect, 0);
    }

private:
    QColor m_ownColor;
};

Shot timeLineBlockView(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {QStringLiteral("Block")});
    QtTimeLineManagerLive manager;
    const int header = int(manager.metric(1));
    const int width = QVexStyle::scaledLength(600);
    const double blockHeight = manager.metric(14) + QVexStyle::scaledLength(30);
    const double laneHeight = QVexStyle::scaledLength(40);
    manager.setLength(VEXTime::fromMSecs(10000));
    manager.setSize(QSize(header + width, int(blockHeight + 2 * laneHeight)));
    manager.setViewStart(VEXTime());
    manager.setViewEnd(VEXTime::fromMSecs(10000));
    manager.setEditable(true);

    ScreenTimeLineBlockModel model;
    model.setStart(VEXTime::fromMSecs(500));
    model.setDuration(VEXTime::fromMSecs(9000));
    model.setFadeIn(VEXTime::fromMSecs(1200));
    model.setFadeOut(VEXTime::fromMSecs(2000));
    ScreenTimeLineBlock block(&manager, QColor(70, 110, 160));
    const QRectF area(header, 0, width, blockHeight + 2 * laneHeight);
    block.setRowGeometry(area, blockHeight, laneHeight, header, false);
    block.setModelBlock(&model);
    block.syncFromModel();
    block.setSelected(true);
    const QList<QList<QPointF>> lanes{{{0.0, 0.2}, {0.3, 0.9}, {0.55, 0.5}, {1.0, 0.6}},
                                      {{0.1, 0.8}, {0.45, 0.3}, {0.8, 0.7}}};
    for (const QList<QPointF> &points : lanes) {
        auto *editor = new QtAutomation(&manager, &block);
        block.insertAutomation(editor);
        for (const QPointF &p : points)
            editor->insertPoint(p.x(), p.y());
    }
    block.automationAt(1)->setPointTransition(1, QtAutomation::CutIn);
    block.automationAt(0)->setSelected(1, true);

    const QRectF column = block.partRect(QtTimeLineBlock::ColumnPart);
    QPixmap sheet(width, int(area.height()));
    sheet.fill(manager.color(2));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    block.paintAll(&painter, QRectF(column.x() - header, 0, column.width(), column.height()));
    painter.end();
    auto *label = new QLabel(panel);
    label->setPixmap(sheet);
    grid->addWidget(label, 1, 1);
    grid->setColumnStretch(2, 1);
    return {panel, true};
}
// -- end timeline block --

// -- live advanced page --
// The advanced page over two selected demo scenes.
Shot liveAdvancedPage(Demo &demo)
{
    Shot shot = liveControlPage(demo, {0, 2});
    demo.mainWindow->liveWidget()->showPage(QLiveWidget::AdvancedPage);
    return shot;
}

// The jump dialog of two scenes that jump to the same two custom scenes.
Shot liveJumpDialog(Demo &demo)
{
    if (demo.scenes.size() < 4)
        return {};
    const QList<CSceneLive *> scenes{demo.scenes.at(0), demo.scenes.at(2)};
    for (CSceneLive *scene : scenes) {
        scene->releaseSettings().jumpMode = SceneReleaseSettings::JumpTargets;
        scene->releaseSettings().jumpTargets = QStringList{demo.scenes.at(1)->uuid(), demo.scenes.at(3)->uuid()};
    }
    auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog->setTitle(QStringLiteral("Jump"));
    auto *page = new QWidgetJumpSceneSelection(dialog, scenes);
    page->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    dialog->setContentWidget(page);
    dialog->setResizable(true);
    return {dialog, true};
}

// The bank chooser of "Specific banks" with the first two banks chosen.
Shot liveSelectBanksDialog(Demo &demo)
{
    liveThreeBanks(demo);
    CZentrova5Project *project = CZentrova5Project::instance();
    QList<CSceneBank *> chosen;
    for (int b = 0; project && b < qMin(2, project->bankCount()); ++b)
        chosen << project->bankAt(b);
    auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog->setTitle(QStringLiteral("Select Bank(s)"));
    auto *page = new QBankSelectionWidget(dialog, chosen);
    page->setObjectName(QStringLiteral("DialogMainWidget"));
    dialog->setContentWidget(page);
    return {dialog, true};
}
// -- end live advanced page --

// The box of a stand-alone memory test while the device plays its show.
Shot standAloneTestBox(Demo &demo)
{
    Q_UNUSED(demo)
    return {QDialogStandAlone::makeTestDialog(), true};
}

// -- timeline rows --
// The timeline view with rows over a super scene of 20 s: an unfolded row
// of scene blocks with its lane names, a folded media row, a locked row
// hatched over its blocks, and an empty row showing the ghost of a block
// being dragged onto it. The block views paint their background, name and
// border with the base drawing steps until the media and scene blocks exist.
class ScreenRowsBlockView : public RowsRigBlockView
{
public:
    ScreenRowsBlockView(QtTimeLineGenericManager *manager, QtTimeLine *row, int kind)
        : RowsRigBlockView(manager, row, kind)
    {
    }
    bool draw(QPainter *painter, const QRectF &rowArea) override
    {
        const QColor own = blockType() == CSuperSceneTLBlock::KindMedia ? QColor(160, 110, 60) : QColor(70, 110, 160);
        m_headerColor = own;
        m_bodyColor = own.darker(180);
        m_nameText = modelBlock() ? modelBlock()->name() : QString();
        // Part rectangles are in list coordinates, the row paints from its
        // own top-left corner.
        const QPointF origin(m_area.x() - m_headerWidth - rowArea.x(), m_area.y() - rowArea.y());
        const QRectF r = partRect(ColumnPart).translated(-origin);
        const QRectF band(r.x(), r.y(), r.width(), m_blockHeight);
        m_nameRect = QRectF(band.x() + metricValue(16), band.y() + metricValue(18), band.width() - 2 * metricValue(16),
                            metricValue(14) - metricValue(18));
        drawBackground(painter, band);
        drawName(painter, band, 0);
        drawBorder(painter, band, 0);
        return true;
    }
};

class ScreenRowsManager : public RowsRigManager
{
public:
    QtTimeLineBlock *createBlock(CTimeLineBlock *block, QtTimeLine *row) override
    {
        return new ScreenRowsBlockView(this, row, block ? block->kind() : 0);
    }
};

// Keeps the view's manager and scene for as long as the panel lives.
class ScreenRowsModel : public QObject
{
public:
    using QObject::QObject;
    CSceneLive scene;
    ScreenRowsManager manager;
};

Shot timeLineRows(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {QStringLiteral("Rows")});
    auto *model = new ScreenRowsModel(panel);
    auto *rack = new ViewRigRack(&model->scene);
    rack->setDuration(VEXTime::fromMSecs(20000));
    model->scene.insertRack(rack, -1);
    auto addBlock = [&](int lane, CSuperSceneTLBlock *block, int fromMs, int toMs, const char *name) {
        block->setStart(VEXTime::fromMSecs(fromMs));
        block->setDuration(VEXTime::fromMSecs(toMs - fromMs));
        block->setName(QString::fromLatin1(name));
        rack->timelineAt(lane)->addBlock(block);
    };
    for (int i = 0; i < 4; ++i)
        rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
    addBlock(0, new RowsRigSceneBlock, 1000, 6000, "Intro wash");
    addBlock(0, new RowsRigSceneBlock, 7000, 13000, "Verse chase");
    addBlock(1, new RowsRigMediaBlock, 0, 15000, "Backing track");
    addBlock(2, new RowsRigSceneBlock, 4000, 11000, "Strobe hits");
    rack->timelineAt(0)->setFolded(false);
    rack->timelineAt(2)->setLocked(true);
    rack->recomputeDuration();
    model->scene.seek(VEXTime::fromMSecs(6000));
    ScreenRowsManager &manager = model->manager;
    manager.setScene(&model->scene);
    manager.setEditable(true);
    manager.setBlockSelected(rack->timelineAt(0)->blockAt(1), true);

    auto *view = new RowsRigView(&manager);
    view->setParent(panel);
    view->setFixedSize(QVexStyle::scaledLength(760), QVexStyle::scaledLength(340));
    grid->addWidget(view, 1, 1);
    grid->setColumnStretch(2, 1);
    manager.setView(0, 20000);
    view->updateControl(true);
    // A scene block of 4 s over the empty row, content looping every second.
    RowsRigSceneBlock dragged;
    view->list()->timeLineAt(3)->addGhostBlock(VEXTime::fromMSecs(9000), VEXTime::fromMSecs(4000), VEXTime(), &dragged,
                                               QColor(90, 200, 120));
    view->updateControl(false);
    return {panel, true};
}
// -- end timeline rows --

// -- timeline live blocks --
// The live blocks on a super scene of 20 s: an unfolded row of scene blocks
// in their scenes' colours with dimmer and phasing lanes, one played twice
// as fast, one starting left of the view; a media row whose file is gone.
// Keeps the view's manager and scenes for as long as the panel lives.
class ScreenLiveBlocksModel : public QObject
{
public:
    using QObject::QObject;
    CSceneLive scene;
    CSceneLive verse;
    CSceneLive chorus;
    RowsRigManager manager;
};

Shot timeLineLiveBlocks(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {QStringLiteral("Live blocks")});
    auto *model = new ScreenLiveBlocksModel(panel);
    model->manager.liveBlocks = true;
    auto *rack = new ViewRigRack(&model->scene);
    rack->setDuration(VEXTime::fromMSecs(20000));
    model->scene.insertRack(rack, -1);
    model->verse.setName(QStringLiteral("Verse"));
    model->verse.setColor(QColor(70, 120, 190));
    model->verse.insertRack(new CRackForSceneWithTimelineLive(&model->verse), -1);
    model->chorus.setName(QStringLiteral("Chorus"));
    model->chorus.setColor(QColor(170, 80, 140));
    model->chorus.insertRack(new CRackForSceneWithTimelineLive(&model->chorus), -1);
    for (int i = 0; i < 2; ++i)
        rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
    auto place = [&](int lane, CTimeLineBlock *block, int fromMs, int toMs) {
        block->setStart(VEXTime::fromMSecs(fromMs));
        block->setDuration(VEXTime::fromMSecs(toMs - fromMs));
        rack->timelineAt(lane)->addBlock(block);
        return block;
    };
    CTimeLineBlock *verse = place(0, new RowsRigSceneBlock(&model->verse), 0, 7000);
    auto *chorus = static_cast<RowsRigSceneBlock *>(place(0, new RowsRigSceneBlock(&model->chorus), 8000, 16000));
    chorus->setSpeed(2.0f);
    auto *dimmer = new CTimeLineAutomation(verse, 0);
    dimmer->insertKeyPoint(AutomationKeyPoint(0.1f, 0.0f, 52));
    dimmer->insertKeyPoint(AutomationKeyPoint(0.9f, 3000.0f, 52));
    dimmer->insertKeyPoint(AutomationKeyPoint(0.6f, 7000.0f, 52));
    verse->addAutomationLine(dimmer);
    auto *media = new CSuperSceneTLBlockMedia(QStringLiteral("/nowhere/Backing track.wav"), nullptr, false, false);
    media->setName(QStringLiteral("Backing track"));
    place(1, media, 2000, 15000);
    rack->timelineAt(0)->setFolded(false);
    rack->recomputeDuration();
    RowsRigManager &manager = model->manager;
    manager.setScene(&model->scene);
    manager.setEditable(true);
    manager.setBlockSelected(chorus, true);

    auto *view = new RowsRigView(&manager);
    view->setParent(panel);
    view->setFixedSize(QVexStyle::scaledLength(760), QVexStyle::scaledLength(260));
    grid->addWidget(view, 1, 1);
    grid->setColumnStretch(2, 1);
    manager.setView(1000, 17000);
    view->updateControl(true);
    return {panel, true};
}
// -- end timeline live blocks --

// Korvo2's look on one screen: its palette, its sheet and its text font on
// the titles, with the controller's style back once the screen is built.
// The program's style stays the controller's, so a Korvo2 style exists only
// while the screen is made; build gets it for fonts and glyphs.
QWidget *korvo2Look(const std::function<QWidget *(Ko2_Style &)> &build)
{
    const QPalette controllerPalette = QApplication::palette();
    const float ratio = QVexStyle::instance()->ratio();
    auto ko2 = std::make_unique<Ko2_Style>();
    ko2->setRatio(ratio);
    QWidget *root = build(*ko2);
    root->setPalette(ko2->standardPalette());
    root->setStyleSheet(ko2->expandedStyleSheet());
    for (QLabel *title : root->findChildren<QLabel *>(QStringLiteral("gpbTitleText")))
        title->setFont(*ko2->textFont());
    ko2.reset();
    auto *controller = new QZentrova5Style;
    controller->setRatio(ratio);
    controller->setParent(qApp);
    QApplication::setPalette(controllerPalette);
    return root;
}

// Korvo2's frame around its main window in build view, with the menus the
// window puts into the frame's title bar.
QMainWindowBorderless *korvo2Frame(Ko2_Style &ko2, Ko2_MainWindow **window)
{
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KORVO 2"));
    auto *frame = new QMainWindowBorderless(30);
    QGuiApplication::setApplicationDisplayName(displayName);
    auto *main = new Ko2_MainWindow;
    frame->setMainWindow(main);
    main->initialize();
    // The tool bar's glyphs come from Korvo2's own style, which this page has
    // not; Korvo2's page shows the window whole.
    for (QToolBar *bar : main->findChildren<QToolBar *>())
        bar->hide();
    Q_UNUSED(ko2)
    main->setWindowTitle(QStringLiteral("Festival.ko2[*] - Korvo 2"));
    main->setWindowModified(true);
    main->toggleViewMode();
    frame->resize(QVexStyle::scaledLength(1100), QVexStyle::scaledLength(640));
    *window = main;
    return frame;
}

// The value widgets of Korvo2's panels in one group box: spin boxes, one of
// them over objects that differ, text boxes, the button factories.
QWidget *korvo2ValueWidgets(Ko2_Style &ko2)
{
    auto *panel = new QWidget;
    panel->setWindowTitle(QStringLiteral("Korvo2 value widgets"));
    auto *layout = new QVBoxLayout(panel);
    auto *group = new CGroupBox(panel);
    group->setTitle(QStringLiteral("Light beam"));
    group->grid()->setContentsMargins(6, 6, 6, 6);
    group->grid()->setSpacing(4);
    const struct
    {
        const char *label;
        float value;
        bool multiple;
    } spins[] = {{"Zoom", 25.0f, false}, {"Iris", 60.0f, true}};
    int row = 0;
    for (const auto &spin : spins) {
        group->addWidget(new QLabel(QString::fromLatin1(spin.label)), row, 0);
        auto *box = new CFloatSpinBox(group, spin.value, 0.0f, 100.0f);
        box->setSuffix(QStringLiteral(" %"));
        box->multipleValues = spin.multiple;
        group->addWidget(box, row++, 1);
    }
    const struct
    {
        const char *label;
        const char *text;
        bool multiple;
    } texts[] = {{"Name", "Spot 1", false}, {"Gobo", "", true}};
    for (const auto &text : texts) {
        group->addWidget(new QLabel(QString::fromLatin1(text.label)), row, 0);
        auto *box = new CTextBox(group);
        box->setText(QString::fromLatin1(text.text));
        box->multipleValues = text.multiple;
        group->addWidget(box, row++, 1, 1, 3);
    }
    auto *buttons = new QHBoxLayout;
    const int side = QVexStyle::scaledLength(24);
    const struct
    {
        int glyph;
        bool checkable;
    } iconic[] = {{0xE900, false}, {0xE908, true}, {0xE913, true}};
    for (const auto &entry : iconic) {
        QPushButton *button = makeIconicButton(entry.glyph, side, QSize(side, side), group, entry.checkable);
        // The factory takes the glyph from the program's style, which here
        // is the controller's.
        button->setIcon(*ko2.glyphIcon(entry.glyph));
        button->setChecked(entry.checkable && entry.glyph == 0xE908);
        buttons->addWidget(button);
    }
    buttons->addWidget(new CVerticalSeparator(group));
    buttons->addWidget(makeStandardButton(QStringLiteral("Apply"), 0xE914, QVexStyle::scaledLength(12),
                                          ko2.color(4), QSize(QVexStyle::scaledLength(80), side), group));
    buttons->addWidget(makeStandardButton(QStringLiteral("Reset"), -1, 0, QColor(),
                                          QSize(QVexStyle::scaledLength(80), side), group));
    buttons->addStretch();
    group->grid()->addLayout(buttons, row, 0, 1, 4);
    layout->addWidget(group);
    panel->resize(QVexStyle::scaledLength(340), panel->sizeHint().height());
    return panel;
}

// The time editors as the recorder's item settings lay them out: fade and
// hold side by side in their group boxes, with the seconds-and-hundredths
// editor of the library panels below.
// Every command picture of Korvo2's icon font beside the command it stands
// for, as its menus, tool bars, scene tree and panels show them.
QWidget *korvo2Icons(Ko2_Style &ko2)
{
    static const struct
    {
        ushort glyph;
        const char *command;
    } commands[] = {
        {0xE9B6, "New"}, {0xE9A9, "Open..."}, {0xE9C8, "Save"}, {0xE9C9, "Save as..."},
        {0xE970, "Undo"}, {0xE96F, "Redo"}, {0xE9D0, "Default camera"}, {0xE9D5, "Front"},
        {0xE9D6, "Left"}, {0xE9D7, "Back"}, {0xE9D8, "Right"}, {0xE9D9, "Top"},
        {0xE9C1, "Movie recorder"}, {0xE9CC, "Settings..."}, {0xE9A3, "DMX input"}, {0xE957, "Translate"},
        {0xE94C, "Rotate"}, {0xE994, "Scale"}, {0xEA17, "Snap to grid"}, {0xE982, "Snap to objects"},
        {0xE98C, "About"}, {0xE9AD, "Log"}, {0xE9B4, "Always on top"}, {0xE9B7, "On top"},
        {0xE93F, "Build view"}, {0xE940, "Live view"}, {0xE935, "Add fixture..."}, {0xE9AE, "Import fixtures"},
        {0xE98D, "Add object..."}, {0xE9A8, "Add group"}, {0xE9A7, "Group selected"}, {0xE9C5, "Delete"},
        {0xE99F, "Copy"}, {0xE9B8, "Paste..."}, {0xE9DC, "Profile settings..."}, {0xE936, "Update library"},
        {0xE98A, "Sort by index"}, {0xE9DE, "Sort by address"}, {0xE9DF, "Sort by name"}, {0xE9DA, "Reset"},
        {0xE9DD, "Rotate by 45"}, {0xE9BA, "Texture"}, {0xE941, "Link"}, {0xE9B1, "Locked"},
        {0xE950, "Hidden"}, {0xE93E, "3D object"}, {0xE929, "Light"}, {0xE9E4, "Motor"},
        {0xE968, "Moving head"}, {0xE971, "Scanner"}, {0xE96A, "Par"}, {0xE96E, "Colour changer"},
        {0xE963, "Laser"}, {0xE962, "Smoke"}, {0xE964, "Panel, LED"}, {0xE9B5, "Free"},
        {0xE95D, "Line"}, {0xE95F, "Rectangle"}, {0xE95C, "Circle"}, {0xE9DB, "Star"},
        {0xE95E, "Matrix"}, {0xE9E0, "Import places"}, {0xE9E1, "Add a camera"}, {0xE9A1, "Delete a camera"},
        {0xE9D4, "Move up"}, {0xE9A4, "Move down"}, {0xE9E2, "Camera settings"}, {0xE9BB, "Play"},
        {0xE9D1, "Stop"}, {0xE9E3, "Record video..."},
    };
    auto *panel = new QWidget;
    panel->setWindowTitle(QStringLiteral("Korvo2 icons"));
    // On Korvo2's own dark ground, which its window gives the tool bars.
    panel->setObjectName(QStringLiteral("korvo2Icons"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#korvo2Icons { background-color: #050407; }"));
    auto *grid = new QGridLayout(panel);
    grid->setHorizontalSpacing(QVexStyle::scaledLength(8));
    grid->setVerticalSpacing(QVexStyle::scaledLength(4));
    const int size = QVexStyle::scaledLength(24);
    const int columns = 5;
    int i = 0;
    for (const auto &entry : commands) {
        auto *icon = new QLabel(panel);
        icon->setPixmap(ko2.glyphIcon(entry.glyph)->pixmap(QSize(size, size), QIcon::Active, QIcon::On));
        auto *name = new QLabel(QString::fromLatin1(entry.command), panel);
        grid->addWidget(icon, i / columns, 2 * (i % columns));
        grid->addWidget(name, i / columns, 2 * (i % columns) + 1);
        ++i;
    }
    return panel;
}

QWidget *korvo2TimeEditors(Ko2_Style &)
{
    auto *panel = new QWidget;
    panel->setWindowTitle(QStringLiteral("Korvo2 time editors"));
    auto *layout = new QVBoxLayout(panel);
    auto *settings = new QHBoxLayout;
    const struct
    {
        const char *title;
        int msecs;
    } times[] = {{"Fade time", 2480}, {"Hold Time", 65400}};
    for (const auto &entry : times) {
        auto *group = new QGroupBox(QString::fromLatin1(entry.title));
        auto *groupLayout = new QVBoxLayout(group);
        auto *editor = new QTimeEditor(group, VEXTime(), VEXTime::fromEngineTicks(65535));
        editor->setTime(VEXTime::fromMSecs(entry.msecs));
        editor->setFixedHeight(QVexStyle::scaledLength(24));
        groupLayout->addWidget(editor);
        settings->addWidget(group);
        if (&entry == &times[0])
            settings->addStretch();
    }
    layout->addLayout(settings);
    auto *custom = new QHBoxLayout;
    custom->addWidget(new QLabel(QStringLiteral("Strobe duration")));
    auto *edit = new QTimeEditCustom;
    edit->setTime(5400);
    edit->setFixedWidth(QVexStyle::scaledLength(90));
    custom->addWidget(edit);
    custom->addStretch();
    layout->addLayout(custom);
    panel->resize(QVexStyle::scaledLength(320), panel->sizeHint().height());
    return panel;
}

// -- 2D plan mapping area and strip --
// What a plan shot makes outside the project lives until its canvas goes.
class PlanShotModel : public QObject
{
public:
    explicit PlanShotModel(QObject *canvas) : QObject(canvas) {}
    ~PlanShotModel() override
    {
        delete area;
        delete fixture;
        delete profile;
    }
    CMappingItem *area = nullptr;
    CDmxFixture *fixture = nullptr;
    CFPXFixture *profile = nullptr;
};

// The demo's fixtures under a selected, slightly turned mapping area holding
// a picture.
Shot planMappingArea(Demo &)
{
    QTMCView2DWidget *canvas = demoPlanCanvas(70);
    const QVexStyle *style = QVexStyle::instance();
    canvas->setMappingColor(style->color(31));
    canvas->setMappingFillColor(style->color(32));
    auto *model = new PlanShotModel(canvas);
    QPainterPath outline;
    outline.addEllipse(0, 0, 100, 100);
    model->area = new CMappingItem(outline, CMappingItem::Circle);
    model->area->setPos(QPoint(20, 12));
    model->area->setSize(QSize(200, 80));
    model->area->setAngle(12.0f);
    auto *item = new QView2DItemMapping(model->area, canvas);
    canvas->addMappingItem(item);
    item->setColors(style->color(31), style->color(32));
    QImage picture(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 64, 0);
    gradient.setColorAt(0, style->color(32));
    gradient.setColorAt(1, style->color(30));
    painter.fillRect(picture.rect(), gradient);
    painter.end();
    item->setPreview(picture);
    item->setSelected(true);
    return Shot{canvas, true};
}

// A selected LED strip of twelve pixels bent through three points.
Shot planStrip(Demo &)
{
    QTMCView2DWidget *canvas = demoPlanCanvas(70);
    auto *model = new PlanShotModel(canvas);
    model->profile = new CFPXFixture;
    model->profile->setFixtureType(CFPXFixture::Strip);
    for (int i = 0; i < 12; ++i) {
        auto *beam = new CFPXBeam(model->profile);
        beam->setPosition(float(i), 0.0f);
        model->profile->addBeam(beam, QPointF(i, 0));
    }
    model->fixture = new CDmxFixture(model->profile);
    SFixtureProperties properties = model->fixture->properties();
    properties.size = 12;
    properties.shape = CFixture::Round;
    model->fixture->setProperties(properties);
    model->fixture->setName(QStringLiteral("Strip"));
    for (CFixtureBeam *beam : model->fixture->beams())
        beam->renderImage();
    model->fixture->setControlPoints({QPointF(0, 40), QPointF(110, 0), QPointF(230, 40)});
    auto *strip = new QView2DItemStripV5(model->fixture, canvas);
    strip->setPos(QPoint(60, 100));
    canvas->addFixtureItem(strip);
    strip->setSelected(true);
    return Shot{canvas, true};
}
// -- end 2D plan mapping area and strip --

// -- 2D plan fixture view --
// Three named selections of the current group, the second one applied, in
// the fixture view over the demo's fixtures laid in a row. The selections
// leave the demo with the view.
class PlanViewSelections : public QObject
{
public:
    explicit PlanViewSelections(QObject *view) : QObject(view) {}
    ~PlanViewSelections() override
    {
        CZentrova5Project *project = CZentrova5Project::instance();
        for (CFixtureBeamSelectionsShow *selection : qAsConst(selections)) {
            if (project) {
                if (project->activeBeamSelection() == selection)
                    project->setActiveBeamSelection(nullptr);
                project->removeBeamSelection(selection);
            }
            if (group)
                group->removeBeamSelection(selection);
            delete selection;
        }
    }
    CFixtureGroup *group = nullptr;
    QList<CFixtureBeamSelectionsShow *> selections;
};

QFixtureView *planFixtureView()
{
    auto *view = new QFixtureView;
    view->resize(QVexStyle::scaledLength(620), QVexStyle::scaledLength(260));
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->fixtureGroupCount() == 0)
        return view;
    project->RenderFixtureBeams();
    // The demo leaves its fixtures unplaced: laid in a row for the view's
    // items, then given their places back.
    QList<QPoint> places;
    int column = 0;
    for (CFixture *fixture : project->GetFixtures()) {
        places << fixture->position();
        fixture->setPosition(QPoint(40 + 70 * column++, 60));
    }
    auto *named = new PlanViewSelections(view);
    named->group = project->fixtureGroupAt(0);
    const QStringList names{QStringLiteral("Front pars"), QStringLiteral("Every second"),
                            QStringLiteral("Head and the last par")};
    const QList<QList<int>> members{{0, 1, 2, 3}, {1, 3}, {4, 3}};
    for (int i = 0; i < names.size(); ++i) {
        auto *selection = new CFixtureBeamSelectionsShow(names.at(i));
        for (int f : members.at(i)) {
            if (f < project->GetFixtures().size())
                selection->addBeam(project->GetFixtures().at(f)->beamAt(0));
        }
        project->insertBeamSelection(selection);
        named->group->insertBeamSelection(selection, -1);
        named->selections << selection;
    }
    project->setActiveBeamSelection(named->selections.at(1));
    view->updateView();
    view->showBeamSelection(*named->selections.at(1));
    for (int i = 0; i < places.size(); ++i)
        project->GetFixtures().at(i)->setPosition(places.at(i));
    return view;
}

// The spreading and alignment menus of the view's top tool bar, open.
Shot planToolMenus(Demo &)
{
    QFixtureView *view = planFixtureView();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *layout = new QHBoxLayout(panel);
    for (QMenu *menu : {view->spreadMenu(), view->alignMenu()}) {
        layout->addWidget(openedPicture(view, [view, menu] {
            menu->popup(view->mapToGlobal(QPoint(0, 0)));
            return menu;
        }));
    }
    layout->addStretch();
    view->hide();
    view->setParent(panel);
    return {panel, true};
}
// -- end 2D plan fixture view --

// -- touch page view --
// A touch page of every kind, owned by the panel that shows it.
class TouchDemoPanel : public QWidget
{
public:
    TouchDemoPanel() : page(QStringLiteral("Demo")) { setObjectName(QStringLiteral("DialogMainWidget_NoBorder")); }
    ~TouchDemoPanel() override { delete view; }

    CZentrovaTouchControl *add(int kind, int column, int row, int w, int h, const QString &name = QString())
    {
        auto *control = new CZentrovaTouchControl(kind, &page, name, w, h);
        control->setGridPos(QPoint(column, row));
        page.addControl(control);
        return control;
    }

    CZentrovaTouchPage page;
    QTouchPageWidget *view = nullptr;
};

TouchDemoPanel *touchDemoPanel()
{
    auto *panel = new TouchDemoPanel;
    panel->add(TouchControlLabel, 0, 0, 4, 1, QStringLiteral("Front of house"))->setControlColor(QColor(255, 196, 0));
    CZentrovaTouchControl *on = panel->add(TouchControlButton, 0, 1, 2, 2, QStringLiteral("Intro"));
    on->setControlColor(QColor(237, 21, 82));
    on->setBoolValue(true);
    panel->add(TouchControlButton, 2, 1, 2, 2, QStringLiteral("Strobe"))->setIconPath(QVexStyle::iconPath(61), false);
    panel->add(TouchControlButton, 0, 3, 2, 1, QStringLiteral("Amber"))->setIconColor(QColor(255, 150, 0));
    panel->add(TouchControlButton, 2, 3, 2, 1, QStringLiteral("Logo"))->setIconPath(QStringLiteral("/no/logo.png"), false);
    panel->add(TouchControlImage, 4, 0, 2, 2, QStringLiteral("Picture"))->setIconPath(QVexStyle::iconPath(20), false);
    panel->add(TouchControlImage, 4, 2, 2, 2, QStringLiteral("Gone"));
    CZentrovaTouchControl *master = panel->add(TouchControlFader, 6, 0, 1, 4, QStringLiteral("Master"));
    master->setValue(0.7f);
    CZentrovaTouchControl *speed = panel->add(TouchControlFader, 7, 0, 4, 1, QStringLiteral("Speed"));
    speed->setValue(0.35f);
    speed->setControlColor(QColor(0, 170, 255));
    CZentrovaTouchControl *dial = panel->add(TouchControlDial, 7, 1, 2, 2, QStringLiteral("Size"));
    dial->setValue(0.4f);
    dial->setControlColor(QColor(120, 220, 60));
    panel->add(TouchControlIncrementalWheel, 9, 1, 2, 2, QStringLiteral("Gobo turn"))->setValue(0.25f);
    panel->add(TouchControlDial, 7, 3, 2, 1, QStringLiteral("Small dial"))->setValue(0.8f);
    panel->add(TouchControlXYGrid, 11, 0, 4, 4, QStringLiteral("Position"))->setPanTilt(QPointF(0.3, 0.7));
    panel->add(TouchControlColorWheel, 15, 0, 4, 4, QStringLiteral("Colour"))->setColorValue(QColor(40, 120, 255));
    return panel;
}

// The page in a mode at a zoom step; edit mode with one control selected
// and the current cell marked.
Shot touchPageView(bool edit, int step)
{
    TouchDemoPanel *panel = touchDemoPanel();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *area = new QScrollArea(panel);
    panel->view = new QTouchPageWidget(&panel->page);
    panel->view->setZoomStep(step);
    panel->view->setEditMode(edit);
    panel->view->setScrollArea(area);
    area->setWidget(panel->view);
    layout->addWidget(area);
    if (edit) {
        panel->page.controls().at(2)->setSelected(true);
        panel->view->updateHoveredCell(panel->view->cellRects().at(2 * 20 + 4).center());
        const QRect drop = panel->view->cellRects().at(5 * 20 + 4);
        panel->view->setDropPreview({drop.united(panel->view->cellRects().at(7 * 20 + 5))}, true);
        panel->resize(QVexStyle::scaledLength(1300), QVexStyle::scaledLength(360));
    } else {
        panel->resize(panel->view->width() + 4, panel->view->height() + 4);
    }
    return {panel, true};
}

// The control's dialogs as the page editor opens them.
Shot touchControlDialog(Demo &demo, bool images)
{
    auto *panel = new TouchDemoPanel;
    CZentrovaTouchControl *button = panel->add(TouchControlButton, 0, 0, 2, 2, QStringLiteral("Intro"));
    button->setIconPath(QVexStyle::iconPath(12), false);
    // The association list only shows: the editor opens it without buttons.
    const QDialogButtonBox::StandardButtons buttons =
        images ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::NoButton;
    auto *dialog = new QVexDialog(demo.mainWindow, buttons, images ? QDialogButtonBox::Ok : QDialogButtonBox::NoButton);
    panel->setParent(dialog);
    panel->hide();
    auto *config = new QTouchControlConfigWidget(button, dialog);
    if (images) {
        dialog->setTitle(QObject::tr("Load Image"));
        config->setupImagePage();
        dialog->resize(QVexStyle::scaledLength(470), QVexStyle::scaledLength(400));
    } else {
        dialog->setTitle(QObject::tr("Association List"));
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        if (!manager)
            manager = QtVexMappingManager::createInstance();
        for (int i = 0; i < demo.scenes.size() && i < 2; ++i) {
            CTriggerAction *play = createTriggerAction(107);
            play->setTarget(CTriggerTarget::fromScene(demo.scenes.at(i)));
            manager->registerAction(play);
            manager->addMapping(TriggerEventTouch, new CTriggerMapping(play, new CTriggerEventTouch(button, 0.0)));
        }
        config->setupAssociationList();
        dialog->fixWidth(QVexStyle::scaledLength(385));
        dialog->resize(QVexStyle::scaledLength(385), QVexStyle::scaledLength(220));
    }
    dialog->setContentWidget(config);
    return {dialog, true};
}
// -- end touch page view --

// -- touch page tabs --
// Two pages of the demo project on the TOUCH page, side by side, the first
// in edit mode.
QTouchTabWidget *touchDemoTabs(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    QTouchTabWidget *tabs = demo.mainWindow->getTouchWidget()->tabWidget();
    if (!project)
        return tabs;
    if (project->touchPageCount() < 2) {
        CTouchPage *first = project->touchPageCount() > 0 ? project->touchPageAt(0) : nullptr;
        if (!first) {
            first = project->createTouchPage(QStringLiteral("Page 1"));
            project->appendTouchPage(first);
        }
        const auto add = [](CTouchPage *page, int kind, int column, int row, const QString &name) {
            auto *control = new CZentrovaTouchControl(kind, page, name);
            control->setGridPos(QPoint(column, row));
            page->addControl(control);
            return control;
        };
        add(first, TouchControlLabel, 0, 0, QStringLiteral("Stage"));
        add(first, TouchControlButton, 0, 1, QStringLiteral("Intro"))->setControlColor(QColor(237, 21, 82));
        add(first, TouchControlButton, 1, 1, QStringLiteral("Verse"));
        add(first, TouchControlFader, 2, 0, QStringLiteral("Master"))->setValue(0.6f);
        add(first, TouchControlDial, 3, 0, QStringLiteral("Speed"))->setValue(0.3f);
        CTouchPage *second = project->createTouchPage(QStringLiteral("Effects"));
        project->appendTouchPage(second);
        add(second, TouchControlXYGrid, 0, 0, QStringLiteral("Position"));
        add(second, TouchControlColorWheel, 4, 0, QStringLiteral("Colour"));
    }
    demo.mainWindow->OnUpdateView();
    if (tabs->pageDocks().size() > 1 && tabs->dockManager()->dockAreaCount() < 2)
        tabs->dockManager()->addDockWidget(ads::RightDockWidgetArea, tabs->pageDocks().at(1));
    tabs->pageWidgetAt(0)->setZoomStep(0);
    tabs->setPageEditMode(0, true);
    tabs->showPage(0);
    return tabs;
}

Shot touchTabsEditing(Demo &demo)
{
    touchDemoTabs(demo);
    return mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
}

// A menu the editor runs: grabbed while it is open, then closed.
QLabel *touchMenuPicture(const std::function<void()> &open)
{
    QPixmap picture;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &picture] {
        QWidget *menu = QApplication::activePopupWidget();
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        QCoreApplication::processEvents();
        picture = menu->grab();
        menu->close();
    });
    poll.start();
    open();
    auto *label = new QLabel;
    label->setPixmap(picture);
    return label;
}

Shot touchControlMenu(Demo &demo)
{
    QTouchTabWidget *tabs = touchDemoTabs(demo);
    mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    QZentrovaTouchPageWidget *editor = tabs->pageWidgetAt(0);
    QTouchControlWidget *button = editor->controlWidgets().value(1);
    if (!button)
        return {};
    return {touchMenuPicture([button] {
                QTest::mousePress(button, Qt::RightButton, Qt::NoModifier, button->rect().center());
            }),
            true};
}

Shot touchInsertMenu(Demo &demo)
{
    QTouchTabWidget *tabs = touchDemoTabs(demo);
    mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    QZentrovaTouchPageWidget *editor = tabs->pageWidgetAt(0);
    const QPoint cell = editor->cellRects().at(6 * 20 + 2).center();
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, cell);
    return {touchMenuPicture([editor, cell] {
                QContextMenuEvent event(QContextMenuEvent::Mouse, cell, editor->mapToGlobal(cell));
                QApplication::sendEvent(editor, &event);
            }),
            true};
}

// A page dragged out into a floating window of its own.
Shot touchDetachedPage(Demo &demo)
{
    QTouchTabWidget *tabs = touchDemoTabs(demo);
    mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    ads::CDockWidget *dock = tabs->pageDocks().value(1);
    if (!dock)
        return {};
    dock->setFloating();
    tabs->OnUpdateView();
    QWidget *window = dock->dockContainer() ? dock->dockContainer()->window() : nullptr;
    if (!window)
        return {};
    window->resize(QVexStyle::scaledLength(640), QVexStyle::scaledLength(400));
    if (!QTest::qWaitForWindowExposed(window))
        return {};
    QCoreApplication::processEvents();
    auto *label = new QLabel;
    label->setPixmap(window->grab());
    tabs->attachAllPages();
    return {label, true};
}
// -- end touch page tabs --

// -- setup generators and cloud list --
// The library panel on one of its generator tabs: a 4 x 4 RGB matrix in a
// snaking arrangement, or a strip of 10 RGBW LEDs.
Shot setupGeneratorTab(int tab)
{
    auto *panel = new QFixtureMenuWidget;
    panel->resize(QVexStyle::scaledLength(320), QVexStyle::scaledLength(640));
    panel->onTabButtonPressed(tab);
    if (tab == QFixtureMenuWidget::MatrixTab) {
        QMatrixWidget *matrix = panel->matrixWidget();
        matrix->widthEdit()->setValue(4);
        matrix->onWidthChanged(4);
        matrix->heightEdit()->setValue(4);
        matrix->onHeightChanged(4);
    } else {
        QStripWidget *strip = panel->stripWidget();
        strip->modeComboBox()->setCurrentIndex(7);
        strip->ledEdit()->setValue(10);
        strip->onNumLEDSChanged(10);
    }
    return {panel, true};
}

// The public cloud list as a stored reply of the service fills it: two
// brands, a category folder, the search empty.
Shot setupCloudList(Demo &)
{
    auto *panel = new QFixtureMenuWidget;
    panel->resize(QVexStyle::scaledLength(320), QVexStyle::scaledLength(640));
    QControlFixtureList *list = panel->profileWidget()->fixtureList();
    list->setAnimated(false);
    list->fillCloudList(QControlFixtureList::PublicCloudMode, QByteArrayLiteral(R"({"data":[
        {"isValid":true,"name":"Par64 RGB","brand":"Acme","category":"Par","uid":"a1"},
        {"isValid":true,"name":"Par56 RGBW","brand":"Acme","category":"Par","uid":"a2"},
        {"isValid":true,"name":"Wash 19","brand":"Acme","category":"","uid":"a3"},
        {"isValid":false,"name":"Draft","brand":"Acme","category":"","uid":"a4"},
        {"isValid":true,"name":"Beam 230","brand":"Bolt","category":"Moving Head","uid":"b1"},
        {"isValid":true,"name":"Strobe 1500","brand":"Bolt","category":"","uid":"b2"}]})"));
    if (QAbstractButton *cloud = panel->profileWidget()->sourceButtons()->button(QControlFixtureList::PublicCloudMode))
        cloud->setChecked(true);
    list->setListMode(QControlFixtureList::PublicCloudMode);
    list->expandAll();
    return {panel, true};
}

// The limitations panel with the demo's moving head selected, its pan limits
// narrowed so the grid shows a range.
Shot setupLimitationsPanel(Demo &)
{
    CShow *show = CShow::instance();
    if (show) {
        show->ClearSelection();
        for (CFixture *fixture : show->GetFixtures()) {
            if (fixture->name() != QLatin1String("Head"))
                continue;
            fixture->setMinPan(0.2f);
            fixture->setMaxPan(0.8f);
            fixture->setMaxDimmer(0.75f);
            for (int beam = 0; beam < fixture->beamCount(); ++beam)
                show->SelectBeam(fixture->beamAt(beam));
        }
    }
    auto *panel = new QSetupLimitationsWidget;
    panel->resize(QVexStyle::scaledLength(560), QVexStyle::scaledLength(420));
    panel->updateFromSelection();
    return {panel, true};
}
// -- end setup generators and cloud list --

// The mapping editor as record mode shows it for a kind, with the kind's
// mapping at `selected` chosen (none for -1). Record mode and the mappings
// added for the picture end with the dialog.
Shot mappingEditorShot(Demo &demo, int kind, int selected, const QList<CTriggerMapping *> &added = {})
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    for (CTriggerMapping *mapping : added)
        manager->addMapping(kind, mapping);
    auto *dialog = new QDialogMappingEditor(demo.mainWindow);
    manager->setRecordingState(true, kind);
    const QList<CTriggerMapping *> mappings = manager->mappingsOfKind(kind);
    manager->selectMapping(mappings.value(selected));
    QObject::connect(dialog, &QObject::destroyed, manager, [manager, kind, added] {
        manager->selectRecordTarget(-1, -1);
        manager->setRecordingState(false, QtVexMappingManager::NoKind);
        for (CTriggerMapping *mapping : added) {
            manager->removeMapping(kind, mapping);
            delete mapping;
        }
    });
    dialog->setEventKind(kind);
    dialog->syncSelection();
    return {dialog, true};
}

// A mapping of the demo's first scene for the event, its settings set up.
CTriggerMapping *demoSceneMapping(Demo &demo, int code, CTriggerEvent *event,
                                  const std::function<void(CTriggerSettings &)> &setUp)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    CTriggerAction *action = manager->makeAction(code, CTriggerTarget::fromScene(demo.scenes.value(0)));
    manager->registerAction(action);
    auto *mapping = new CTriggerMapping(action, event);
    setUp(*mapping->getSettings());
    return mapping;
}

Shot mappingEditorDmx(Demo &demo)
{
    CDmxTriggerKey key;
    key.universe = 1;
    key.channel = 11;
    CTriggerMapping *dimmer = demoSceneMapping(demo, 100, new CTriggerEventDMX(key), [](CTriggerSettings &s) {
        s.cMode = ControlModeIncremental;
        s.increment = 0.05f;
        s.loop = true;
    });
    key.channel = 12;
    CTriggerMapping *play = demoSceneMapping(demo, 107, new CTriggerEventDMX(key), [](CTriggerSettings &) {});
    return mappingEditorShot(demo, TriggerEventDmx, 0, {dimmer, play});
}

Shot mappingEditorKeyboard(Demo &demo)
{
    const auto press = [](const QString &text) {
        return new CTriggerEventKeyboard(text, QPointF(), CTriggerEventKeyboard::KeyPress);
    };
    CTriggerMapping *dimmer = demoSceneMapping(demo, 100, press(QStringLiteral("D")), [](CTriggerSettings &s) {
        s.sMode = ButtonModeMouse;
        s.cMode = ControlModeRelative;
        s.minValue = 0.1f;
        s.maxValue = 0.9f;
    });
    CTriggerMapping *play = demoSceneMapping(demo, 107, press(QStringLiteral("Space")), [](CTriggerSettings &s) {
        s.flash = true;
    });
    return mappingEditorShot(demo, TriggerEventKeyboard, 0, {dimmer, play});
}


// The feature board's items: the colour item off and set with favourites,
// the pan/tilt item off and set, a preset item of 13 presets with a fan, and
// the two halves of a 16-bit dimmer at 0x80C0.
Shot featureItemsGallery(Demo &)
{
    ControlGallery gallery;
    if (QVexApplication *app = QVexApplication::instance()) {
        app->setFavoriteColors({QVexColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f), QVexColor::fromRgbF(1.0f, 0.6f, 0.0f, 1.0f),
                                QVexColor::fromRgbF(0.0f, 0.8f, 1.0f, 1.0f), QVexColor::fromRgbF(0.6f, 0.0f, 1.0f, 1.0f)});
    }
    gallery.add(0, 0, new QFeatureItemColor, QStringLiteral("Colour, off"));
    auto *color = new QFeatureItemColor;
    color->setModeState(1);
    color->setColor(QColor::fromHsvF(0.55, 0.7, 1.0));
    gallery.add(0, 1, color, QStringLiteral("Colour, set"));
    gallery.add(0, 2, new QFeatureItemPanTilt, QStringLiteral("Pan/tilt, off"));
    auto *panTilt = new QFeatureItemPanTilt;
    panTilt->setModeState(2);
    panTilt->setPosition(QPointF(0.3, 0.7));
    gallery.add(0, 3, panTilt, QStringLiteral("Pan/tilt, live"));

    // Thirteen colour slots of one wheel, kept for the program's run.
    static CFPXChannel wheel;
    if (wheel.presetCount() == 0) {
        QList<CFPXPreset *> cells;
        for (int i = 0; i < 13; ++i) {
            auto *preset = new CFPXPreset;
            preset->setType(CFPXPreset::DimmerFixed);
            preset->setName(QStringLiteral("Slot %1").arg(i + 1));
            preset->setColor1(QColor::fromHsvF(i / 13.0, 0.8, 1.0));
            preset->setDmxStart(quint8(i * 19));
            preset->setDmxEnd(quint8(i * 19 + 18));
            preset->setChannel(&wheel);
            cells.append(preset);
        }
        wheel.addPresetSet(cells);
    }
    auto *preset = new QFeatureItemPreset;
    preset->setTitle(QStringLiteral("Color wheel"));
    for (CFPXPreset *slot : wheel.presetList(-1))
        preset->addPreset(slot);
    preset->setModeState(1);
    preset->setValue(wheel.findPreset(4), 0.5f, false);
    preset->setFanValue(0.25f);
    preset->refresh();
    gallery.add(1, 0, preset, QStringLiteral("Preset, 13 presets, fan 0.25"));

    CZentrova5Project *project = CZentrova5Project::instance();
    CFPXFixture *scan = project ? project->GetProfile(QStringLiteral("_user/PanTilt16.fpx2"), 0) : nullptr;
    if (scan) {
        auto *pair = new QWidget;
        auto *row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        for (int c = 4; c <= 5; ++c) {
            auto *channel = new QFeatureItemChannel;
            channel->setChannel(scan->channelAt(c));
            channel->setModeState(1);
            channel->setValue(0x80c0);
            row->addWidget(channel);
        }
        gallery.add(1, 1, pair, QStringLiteral("16-bit dimmer"));
    }
    gallery.window->adjustSize();
    return {gallery.window, true};
}

// The feature board on one tab with two pars and the moving head selected:
// the pars red, the head at a quarter pan, so that COLOR and POSITION light.
// The shared items show the last profile's beam: on COLOR the pars come
// last.
Shot featureBoardOnTab(Demo &demo, int group)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return {};
    demo.mainWindow->setActivePage(QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setEditMode(false);
    CFixtureBeamSelections selection;
    FixtureDataHash changes;
    for (CFixture *fixture : project->GetFixtures()) {
        const bool head = fixture->name() == QLatin1String("Head");
        if (!head && selection.count() >= 2)
            continue;
        for (CFixtureBeam *beam : fixture->beams())
            selection.addBeam(beam);
        CDmxFixtureData *record = CShow::GetFixtureData(changes, fixture);
        if (head) {
            record->setBeamPan(0.25, 0);
            record->setBeamTilt(0.6, 0);
        } else {
            record->setBeamColor(QVexColor::fromRgbF(1.0f, 0.1f, 0.0f, 1.0f), 0);
        }
    }
    demo.mainWindow->changeFixtureData(changes);
    freeFixtureDataHash(changes);
    if (group == 1) {
        const QList<CFixtureBeam *> beams = selection.toList();
        selection = CFixtureBeamSelections(beams.mid(2) + beams.mid(0, 2));
    }
    demo.mainWindow->setSelectedBeams(selection);
    auto *board = new QFeatureBoardWidget;
    board->setCurrentPage(group);
    board->resize(QVexStyle::scaledLength(1000), QVexStyle::scaledLength(420));
    board->updateView();
    return {board, true};
}

// -- trigger editor: OSC, port and touch --
Shot mappingEditorOsc(Demo &demo)
{
    QOscMessage wheel(QStringLiteral("/1/encoder"));
    wheel.append(QOscValue::makeInfinitum());
    CTriggerMapping *dimmer = demoSceneMapping(demo, 100, new CTriggerEventOSC(wheel), [](CTriggerSettings &s) {
        s.minValue = 0.2f;
        s.maxValue = 0.8f;
        s.increment = 0.05f;
        s.loop = true;
    });
    CTriggerMapping *play = demoSceneMapping(demo, 107, new CTriggerEventOSC(QOscMessage("/1/push1")),
                                             [](CTriggerSettings &s) { s.sMode = 1; });
    return mappingEditorShot(demo, TriggerEventOsc, 0, {dimmer, play});
}

Shot mappingEditorPort(Demo &demo)
{
    CPortTriggerKey key;
    key.port = 2;
    key.deviceSerial = 4711;
    key.deviceLabel = QStringLiteral("Stage Box 4711");
    CTriggerMapping *dimmer = demoSceneMapping(demo, 100, new CTriggerEventPort(key), [](CTriggerSettings &s) {
        s.sMode = 0;
        s.flash = true;
        s.minValue = 0.1f;
        s.maxValue = 0.6f;
    });
    return mappingEditorShot(demo, TriggerEventPort, 0, {dimmer});
}

// A wheel of a page made for the picture; page and wheel go with the dialog.
Shot mappingEditorTouch(Demo &demo)
{
    auto *page = new CZentrovaTouchPage(QStringLiteral("Page 1"));
    auto *wheel = new CZentrovaTouchControl(TouchControlIncrementalWheel, page);
    page->addControl(wheel);
    CTriggerMapping *dimmer = demoSceneMapping(demo, 100, new CTriggerEventTouch(wheel, 0.0), [](CTriggerSettings &s) {
        s.increment = 0.02f;
        s.invert = true;
    });
    Shot shot = mappingEditorShot(demo, TriggerEventTouch, 0, {dimmer});
    QObject::connect(shot.widget, &QObject::destroyed, [page] { delete page; });
    return shot;
}
// The watcher's other tabs, with the rows midiWatcher adds.
Shot midiWatcherTab(Demo &demo, int tab)
{
    Shot shot = midiWatcher(demo);
    if (auto *watcher = shot.widget->findChild<QWidgetEventWatcher *>())
        watcher->tabWidget()->setCurrentIndex(tab);
    return shot;
}
// -- end trigger editor: OSC, port and touch --

// -- touch drag and drop --
// The TOUCH page in edit mode, the properties panel beside the page: the
// "Verse" button dragged one cell wider, and the Fader tile held over row 17
// where it does not fit.
Shot touchEditPreviews(Demo &demo)
{
    QTouchTabWidget *tabs = touchDemoTabs(demo);
    if (tabs->dockManager()->dockAreaCount() > 1)
        tabs->attachAllPages();
    tabs->dockManager()->addDockWidgetTabToArea(tabs->pageDocks().value(1), tabs->pageDocks().value(0)->dockAreaWidget());
    tabs->pageDocks().value(0)->setAsCurrentTab();
    tabs->showPage(0);
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    // The whole height for the page, which at the smallest zoom shows row 17.
    demo.mainWindow->setControlPanelHidden(true);
    QZentrovaTouchPageWidget *editor = tabs->pageWidgetAt(0);
    QCoreApplication::processEvents();
    editor->setZoomStep(-6);
    QCoreApplication::processEvents();
    // The dial's corner dragged one column and one row out.
    if (QTouchControlWidget *dial = editor->controlWidgets().value(4)) {
        editor->selectedControlWidgets() = {dial};
        editor->refreshSelection();
        dial->previewGeometry(QPoint(), QSize(1, 1));
        dial->raise();
    }
    static QMimeData fader;
    fader.setData(QStringLiteral("ControlType"), QByteArray::number(TouchControlFader));
    const QPoint over = editor->cellRects().at(8 * 20 + 17).center();
    QDragEnterEvent enter(over, Qt::MoveAction, &fader, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QDragMoveEvent move(over, Qt::MoveAction, &fader, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &move);
    return shot;
}

// The panel alone: Add Page and the control palette.
Shot touchPropertiesPanel(Demo &demo)
{
    QTouchTabWidget *tabs = touchDemoTabs(demo);
    mainWindowOnPage(demo, QZentrova5MainWindow::TouchPage);
    QTouchPageHolder *holder = tabs->holderAt(0);
    if (!holder)
        return {};
    QCoreApplication::processEvents();
    auto *label = new QLabel;
    label->setPixmap(holder->propertiesScrollArea()->grab());
    return {label, true};
}
// -- end touch drag and drop --


// The stand-alone memory dialog on a simulated device of four zones: zone A
// holds three pages, zone B two, and the page list's menu is open on the
// second page, whose scene has a time trigger.
Shot standAloneMemoryDialog(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || demo.scenes.size() < 6)
        return {};
    RVK_Device *device = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(
        QJsonObject{{"serial", 1234}, {"name", "Box"}, {"standAlone", QJsonObject{{"zones", 4}, {"timeTriggers", true}}}}));
    libRVH()->flush();
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    manager->setOpenChoice(1234, true);
    manager->promptNewDevice(device);
    CDevice *config = manager->findProjectDevice(device);
    if (!config)
        return {};
    config->setZoneCount(4);
    for (int i : {0, 1, 3})
        config->zoneAt(0).scenes << demo.scenes.at(i)->uuid();
    for (int i : {4, 5})
        config->zoneAt(1).scenes << demo.scenes.at(i)->uuid();
    config->zoneAt(0).groups << project->fixtureGroups().value(1)->uuid();
    if (!demo.scenes.at(1)->standAloneTimeTrigger())
        demo.scenes.at(1)->setStandAloneTimeTrigger(new CTimeTrigger);

    auto *dialog = new QDialogStandAlone(demo.mainWindow);
    for (int i = 0; i < dialog->deviceSelector()->count(); ++i)
        if (dialog->deviceSelector()->itemData(i).value<void *>() == config)
            dialog->deviceSelector()->setCurrentIndex(i);
    dialog->resize(dialog->width(), QVexStyle::scaledLength(520));
    dialog->show();
    QCoreApplication::processEvents();

    QWidgetSAPageList *pages = dialog->pageList();
    const QRect entry = pages->visualRect(pages->model()->index(1, 0));
    const QPoint at(entry.left() + QVexStyle::scaledLength(20), entry.center().y());
    QPixmap picture;
    const QPoint menuAt = pages->viewport()->mapTo(dialog, at);
    QTimer::singleShot(0, dialog, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const QPixmap dialogPicture = dialog->grab();
        picture = dialogPicture;
        if (!menu)
            return;
        QAction *sub = menu->actions().value(0);
        menu->setActiveAction(sub);
        QCoreApplication::processEvents();
        const QPixmap menuPicture = menu->grab();
        // Wide enough for the submenu beside the menu.
        picture = QPixmap(qMax(dialogPicture.width(), menuAt.x() + 2 * menuPicture.width()), dialogPicture.height());
        picture.fill(QVexStyle::instance()->color(0));
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, dialogPicture);
        painter.drawPixmap(menuAt, menuPicture);
        if (sub && sub->menu()) {
            const QRect item = menu->actionGeometry(sub);
            sub->menu()->popup(dialog->mapToGlobal(menuAt + QPoint(menuPicture.width(), item.top())));
            QCoreApplication::processEvents();
            painter.drawPixmap(menuAt + QPoint(menuPicture.width(), item.top()), sub->menu()->grab());
            sub->menu()->close();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pages->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(pages->viewport(), &event);
    delete dialog;
    manager->closeDevice(device);
    libRVH()->unplugDevice(1234);
    libRVH()->flush();
    auto *shown = new QLabel;
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return {shown, true};
}

// -- timeline editor widget --
// The editor behind the TIMELINE tab: a super scene with scene blocks, one
// with a dimmer lane, and a media block showing the waveform of a tone made
// by sox; and an empty super scene under the help text. The editor's
// manager is one for the whole program, so each screen shows one editor.
class ScreenTimeLineEditorModel : public QObject
{
public:
    using QObject::QObject;
    // The editor goes before the scenes its rows show.
    ~ScreenTimeLineEditorModel() override { delete editor; }
    // The super scene's rack with empty lanes, filled when asked.
    CRackForSceneWithTimelineLive *makeRack(int lanes, bool filled)
    {
        auto *rack = new CRackForSceneWithTimelineLive(&scene);
        rack->setDuration(VEXTime::fromMSecs(filled ? 16000 : 8000));
        scene.insertRack(rack, -1);
        for (int i = 0; i < lanes; ++i)
            rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
        if (filled)
            fill(rack);
        return rack;
    }
    // Two scene blocks, a dimmer lane on the first and a media block with
    // the waveform of a sox tone.
    void fill(CRackForSceneWithTimelineLive *rack)
    {
        verse.setName(QStringLiteral("Verse"));
        verse.setColor(QColor(70, 120, 190));
        chorus.setName(QStringLiteral("Chorus"));
        chorus.setColor(QColor(170, 80, 140));
        auto place = [&](int lane, CSuperSceneTLBlock *block, int fromMs, int toMs) {
            block->setStart(VEXTime::fromMSecs(fromMs));
            block->setDuration(VEXTime::fromMSecs(toMs - fromMs));
            rack->timelineAt(lane)->addBlock(block);
            return block;
        };
        CSuperSceneTLBlock *first = place(0, new CSuperSceneTLBlockScene(&verse, nullptr), 0, 6000);
        place(0, new CSuperSceneTLBlockScene(&chorus, nullptr), 7000, 13000);
        auto *dimmer = new CTimeLineAutomation(first, 0);
        dimmer->insertKeyPoint(AutomationKeyPoint(0.1f, 0.0f, 52));
        dimmer->insertKeyPoint(AutomationKeyPoint(0.9f, 2500.0f, 52));
        dimmer->insertKeyPoint(AutomationKeyPoint(0.5f, 6000.0f, 52));
        first->addAutomationLine(dimmer);
        const QString tone = dir.filePath(QStringLiteral("Backing tone.wav"));
        QProcess sox;
        sox.start(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", tone, "synth", "6", "sine", "220",
                                          "tremolo", "2", "80"});
        sox.waitForFinished(20000);
        auto *media = new CSuperSceneTLBlockMedia(tone, nullptr, false, false);
        if (media->player())
            media->player()->analyse(true, false);
        place(1, media, 2000, 8000);
        rack->timelineAt(0)->setFolded(false);
        rack->timelineAt(1)->setFolded(false);
        rack->recomputeDuration();
    }
    QTemporaryDir dir;
    CSceneLive scene;
    CSceneLive verse;
    CSceneLive chorus;
    QPointer<QtTimeLineLiveWidget> editor;
};

Shot timeLineEditor(bool filled)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {});
    auto *model = new ScreenTimeLineEditorModel(panel);
    model->makeRack(3, filled);
    auto *editor = new QtTimeLineLiveWidget(panel);
    model->editor = editor;
    editor->setFixedSize(QVexStyle::scaledLength(760), QVexStyle::scaledLength(300));
    grid->addWidget(new QLabel(filled ? QStringLiteral("TIMELINE: a super scene")
                                      : QStringLiteral("TIMELINE: an empty super scene")),
                    0, 0);
    grid->addWidget(editor, 1, 0);
    editor->setScene(&model->scene);
    QtTimeLineManager::instance()->setViewStart(VEXTime());
    QtTimeLineManager::instance()->setViewEnd(VEXTime::fromMSecs(filled ? 16000 : 8000));
    editor->updateView(true);
    return {panel, true};
}
// -- end timeline editor widget --

// -- timeline live menus --
// The live rows' menus over a super scene in the beats view: the block
// area's menu with its Edit entries, the header's, and the list's below
// the last row. Menus are windows of their own: each is grabbed while open
// and shown beside the view.
class ScreenLiveMenusModel : public QObject
{
public:
    using QObject::QObject;
    ~ScreenLiveMenusModel() override { delete view; }
    CSceneLive scene;
    RowsRigManager manager;
    QPointer<QWidget> view;
};

QList<QPixmap> screenLiveMenuPictures(QWidget *view, const QPoint &at, int openEntry)
{
    QList<QPixmap> pictures;
    QTimer::singleShot(0, view, [&pictures, openEntry] {
        QWidget *menu = QApplication::activePopupWidget();
        if (!menu)
            return;
        if (openEntry > 0) {
            for (int i = 0; i < openEntry; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Right);
            QCoreApplication::processEvents();
        }
        pictures << menu->grab();
        if (QApplication::activePopupWidget() != menu)
            pictures << QApplication::activePopupWidget()->grab();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
    QApplication::sendEvent(view, &event);
    return pictures;
}

Shot timeLineLiveMenus(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {});
    auto *model = new ScreenLiveMenusModel(panel);
    model->manager.liveBlocks = true;
    model->manager.liveRows = true;
    auto *rack = new ViewRigRack(&model->scene);
    rack->setDuration(VEXTime::fromMSecs(16000));
    rack->setDisplayMode(1);
    model->scene.insertRack(rack, -1);
    for (int i = 0; i < 3; ++i)
        rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
    auto *intro = new RowsRigSceneBlock;
    intro->setName(QStringLiteral("Intro wash"));
    intro->setStart(VEXTime::fromMSecs(1000));
    intro->setDuration(VEXTime::fromMSecs(6000));
    rack->timelineAt(0)->addBlock(intro);
    rack->recomputeDuration();
    RowsRigManager &manager = model->manager;
    manager.setScene(&model->scene);
    manager.setEditable(true);
    manager.setClipboard({intro});
    manager.setTimeLineSelected(rack->timelineAt(1), true);

    auto *view = new RowsRigView(&manager, true);
    model->view = view;
    view->setParent(panel);
    view->setFixedSize(QVexStyle::scaledLength(560), QVexStyle::scaledLength(200));
    grid->addWidget(new QLabel(QStringLiteral("Rows in the beats view")), 0, 0);
    grid->addWidget(view, 1, 0, 1, 4);
    manager.setView(0, 16000);
    panel->show();
    QTest::qWaitForWindowExposed(panel);
    view->updateControl(true);

    const QtTimeLine *row = view->list()->timeLineAt(1);
    const QPoint area(int(row->partRect(QtTimeLine::BlockAreaPart).center().x()),
                      int(row->partRect(QtTimeLine::BlockAreaPart).top()) + 10);
    const QPoint header(int(row->partRect(QtTimeLine::MainHeaderPart).left()) + 10,
                        int(row->partRect(QtTimeLine::MainHeaderPart).center().y()));
    const QPoint below(view->width() / 2, view->height() - 5);
    const struct
    {
        const char *caption;
        QList<QPixmap> pictures;
    } menus[] = {
        {"Block area, Edit open", screenLiveMenuPictures(view, area, 1)},
        {"Header", screenLiveMenuPictures(view, header, 0)},
        {"Below the rows", screenLiveMenuPictures(view, below, 0)},
    };
    int column = 0;
    for (const auto &menu : menus) {
        grid->addWidget(new QLabel(QString::fromLatin1(menu.caption)), 2, column);
        auto *pictures = new QWidget(panel);
        auto *line = new QHBoxLayout(pictures);
        line->setContentsMargins(0, 0, 0, 0);
        for (const QPixmap &picture : menu.pictures) {
            auto *label = new QLabel(pictures);
            label->setPixmap(picture);
            line->addWidget(label, 0, Qt::AlignTop);
        }
        line->addStretch(1);
        grid->addWidget(pictures, 3, column, Qt::AlignTop);
        ++column;
    }
    return {panel, true};
}
// -- end timeline live menus --

// The tool bar under the plan in one editing mode (0 EDIT, 1 BLIND, 2 LIVE),
// over the first scene of the first bank and two selected pars.
Shot sceneToolsInMode(Demo &demo, int mode)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CSceneBank *bank = project ? project->bankAt(0) : nullptr;
    if (!bank || bank->isEmpty())
        return {};
    auto *scene = dynamic_cast<CSceneLive *>(bank->first());
    demo.mainWindow->setActivePage(QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setSelectedLiveScenes({scene});
    demo.mainWindow->setEditedScene(scene);
    demo.mainWindow->setEditMode(mode != 2);
    demo.mainWindow->setBlindEditMode(mode == 1);
    CFixtureBeamSelections selection;
    for (CFixture *fixture : project->GetFixtures()) {
        for (CFixtureBeam *beam : fixture->beams()) {
            if (selection.count() < 2)
                selection.addBeam(beam);
        }
    }
    demo.mainWindow->setSelectedBeams(selection);
    auto *tools = new QSceneEditingToolsView;
    tools->setScenes({scene});
    tools->setCurrentTab(QSceneEditingToolsView::TabFeatures);
    tools->resize(QVexStyle::scaledLength(1000), QVexStyle::scaledLength(441));
    tools->updateView();
    return {tools, true};
}

// The TIMELINE tab of a super scene with the grid settings open below the
// tool bar.
Shot sceneToolsTimeLineGrid(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CSceneBank *bank = project ? project->bankAt(0) : nullptr;
    if (!bank)
        return {};
    auto *scene = new CSceneLive;
    scene->setName(QStringLiteral("Super scene"));
    scene->insertRack(CRackForScene::create(CRackForScene::KindTimeline, scene), -1);
    scene->setBank(bank);
    project->insertSceneInBank(scene, -1);
    demo.mainWindow->setActivePage(QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setEditMode(false);
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    auto *tools = new QSceneEditingToolsView(frame);
    tools->setScenes({scene});
    tools->setCurrentTab(QSceneEditingToolsView::TabTimeLine);
    tools->setFixedSize(QVexStyle::scaledLength(1000), QVexStyle::scaledLength(60));
    tools->updateView();
    layout->addWidget(tools);
    // The open menu as it drops from the grid button.
    auto *menu = tools->gridMenu();
    auto *copy = new QLabel(frame);
    menu->adjustSize();
    copy->setPixmap(menu->grab());
    layout->addWidget(copy, 0, Qt::AlignRight);
    layout->addStretch();
    frame->resize(QVexStyle::scaledLength(1020), QVexStyle::scaledLength(300));
    return {frame, true};
}

Shot sceneToolsStopQuestion(Demo &demo)
{
    auto *box = new QDialogMessage(demo.mainWindow, QSceneEditingToolsView::tr("Stop all scenes"),
                                   QSceneEditingToolsView::tr("Do you really want to stop all scenes")
                                       + QStringLiteral("?"),
                                   QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    return Shot{box, true};
}

// -- timeline tab and block properties --
// The tool bar on its TIMELINE tab over a super scene (LIVE EDIT: the
// window's edited scene stays one of the project's), beside the block
// properties of the first scene block; or over an empty super scene.
Shot sceneToolsTimeLineTab(Demo &demo, bool filled)
{
    demo.mainWindow->setActivePage(QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setEditMode(false);
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {}, {});
    auto *model = new ScreenTimeLineEditorModel(panel);
    model->scene.setName(QStringLiteral("Show opener"));
    CRackForSceneWithTimelineLive *rack = model->makeRack(3, filled);
    auto *tools = new QSceneEditingToolsView(panel);
    model->editor = tools->timeLineWidget();
    tools->setFixedSize(QVexStyle::scaledLength(900), QVexStyle::scaledLength(360));
    grid->addWidget(tools, 0, 0);
    tools->setScenes({&model->scene});
    tools->setCurrentTab(QSceneEditingToolsView::TabTimeLine);
    tools->updateView();
    QtTimeLineManager *manager = QtTimeLineManager::instance();
    if (!manager)
        return {};
    manager->setViewStart(VEXTime());
    manager->setViewEnd(VEXTime::fromMSecs(filled ? 16000 : 8000));
    if (filled) {
        manager->addSelectedBlock(rack->timelineAt(0)->blocks().first());
        auto *properties = new QSuperSceneProperties(panel);
        properties->setFixedSize(QVexStyle::scaledLength(260), QVexStyle::scaledLength(360));
        grid->addWidget(properties, 0, 1);
        properties->OnUpdateView();
    }
    tools->timeLineWidget()->updateView(true);
    return {panel, true};
}

// The block properties of a scene block, of the media block (with the
// waveform zoom) and of both together.
Shot blockProperties(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {QStringLiteral("Scene block"), QStringLiteral("Media block"),
                                            QStringLiteral("Two blocks")},
                                    {});
    auto *model = new ScreenTimeLineEditorModel(panel);
    CRackForSceneWithTimelineLive *rack = model->makeRack(2, true);
    auto *editor = new QtTimeLineLiveWidget(panel);
    model->editor = editor;
    editor->hide();
    editor->setScene(&model->scene);
    QtTimeLineManager *manager = QtTimeLineManager::instance();
    if (!manager)
        return {};
    auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(rack->timelineAt(1)->blocks().first());
    if (media)
        media->setHeight(0.5f);
    const QList<QList<CTimeLineBlock *>> selections{{rack->timelineAt(0)->blocks().first()},
                                                    {media},
                                                    {rack->timelineAt(0)->blocks().first(), media}};
    for (int i = 0; i < selections.size(); ++i) {
        manager->clearBlockSelection();
        for (CTimeLineBlock *block : selections.at(i))
            manager->addSelectedBlock(block);
        auto *properties = new QSuperSceneProperties(panel);
        properties->setFixedSize(QVexStyle::scaledLength(260), QVexStyle::scaledLength(330));
        grid->addWidget(properties, 1, i + 1);
        properties->OnUpdateView();
    }
    manager->clearBlockSelection();
    return {panel, true};
}
// -- end timeline tab and block properties --

// The MIXER tab with three groups: the second folded, the third coloured
// and blacked out.
Shot sceneToolsMixer(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return {};
    const QStringList names{QStringLiteral("Front wash"), QStringLiteral("Back spots")};
    for (int i = project->fixtureGroupCount(); i < 3; ++i)
        project->insertFixtureGroup(new CFixtureGroup(names.value(i - 1)), -1);
    CFixtureGroup *coloured = project->fixtureGroupAt(2);
    coloured->setHue(0.6f);
    coloured->setSaturation(0.8f);
    coloured->setBlackout(true);
    coloured->setDimmer(0.7f);
    demo.mainWindow->setActivePage(QZentrova5MainWindow::ControlPage);
    demo.mainWindow->setEditMode(false);
    auto *tools = new QSceneEditingToolsView;
    tools->setCurrentTab(QSceneEditingToolsView::TabMixer);
    tools->resize(QVexStyle::scaledLength(1000), QVexStyle::scaledLength(441));
    tools->updateView();
    if (tools->mixer()->elements().size() > 1)
        tools->mixer()->elements().at(1)->setReduced(true);
    return {tools, true};
}

// -- 2D plan control panel and context menus --
// The demo's groups with a third one, "Back" (the head), added once.
void planThreeGroups()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->fixtureGroupCount() >= 3 || project->GetFixtures().isEmpty())
        return;
    auto *back = new CFixtureGroup(QStringLiteral("Back"));
    back->append(project->GetFixtures().last());
    project->insertFixtureGroup(back, -1);
}

Shot planControlPanelOnPage(Demo &demo, int page)
{
    planThreeGroups();
    demo.mainWindow->setActivePage(page);
    demo.mainWindow->controlPanel()->setCurrentGroup(1);
    return mainWindowOnPage(demo, page);
}

// The fixture view's right-click menus on the SETUP page: with fixtures
// selected, and on an empty spot of the plan.
Shot planContextMenus(Demo &demo)
{
    planThreeGroups();
    demo.mainWindow->setActivePage(QZentrova5MainWindow::SetupPage);
    QFixtureView *view = planFixtureView();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *layout = new QHBoxLayout(panel);
    layout->setAlignment(Qt::AlignTop);
    for (bool selected : {true, false}) {
        view->view2D()->clearSelection();
        if (selected) {
            for (int i = 0; i < 2 && i < view->view2D()->fixtureItems().size(); ++i)
                view->view2D()->fixtureItems().at(i)->setSelected(true);
        }
        layout->addWidget(openedPicture(view, [view] {
            QMenu *menu = view->createContextMenu();
            // Hidden, not closed, after the grab: the view deletes it.
            menu->setParent(view, menu->windowFlags());
            menu->popup(view->mapToGlobal(QPoint(0, 0)));
            return menu;
        }), 0, Qt::AlignTop);
    }
    layout->addStretch();
    view->hide();
    view->setParent(panel);
    return {panel, true};
}
// -- end 2D plan control panel and context menus --

// -- steps panel --
// A bank of its own with one steps scene of six steps, edited on the
// CONTROL page's contents page.
CSceneLive *stepsPanelScene(Demo &demo)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return nullptr;
    CSceneBank *bank = nullptr;
    for (int b = 0; b < project->bankCount(); ++b) {
        if (project->bankAt(b)->name() == QStringLiteral("Steps"))
            bank = project->bankAt(b);
    }
    if (!bank) {
        bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Steps"));
        bank->setColor(QColor(0x2E, 0x86, 0xC1));
        project->appendBank(bank);
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Chase"));
        scene->setColor(bank->color());
        auto *rack = new CRackForSceneWithSteps(scene);
        const int waits[] = {1000, 500, 2000, 250, 1500, 4000};
        const int fades[] = {0, 200, 1000, 0, 520, 3000};
        for (int i = 0; i < 6; ++i) {
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs(waits[i]));
            step->setFadeTime(VEXTime::fromMSecs(fades[i]));
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        project->addScene(bank, scene);
    }
    demo.mainWindow->setCurrentBankIndex(project->bankIndex(bank));
    auto *scene = static_cast<CSceneLive *>(bank->at(0));
    demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes({scene});
    demo.mainWindow->setEditedScene(scene);
    demo.mainWindow->setEditMode(true);
    demo.mainWindow->liveWidget()->showPage(QLiveWidget::ContentsPage);
    return scene;
}

// Start times in the first column and the wait time of step 3 open in its
// editor.
Shot stepsPanel(Demo &demo)
{
    if (!stepsPanelScene(demo))
        return {};
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    QTableViewSteps *table = demo.mainWindow->liveWidget()->contentsWidget()->stepPanel()->table();
    table->stepModel()->displayTime = true;
    table->updateSteps(true);
    table->selectRow(2);
    QCoreApplication::processEvents();
    table->edit(table->model()->index(2, 1));
    return shot;
}

Shot stepsTimeDialog(Demo &demo)
{
    if (!stepsPanelScene(demo))
        return {};
    mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    QTableViewSteps *table = demo.mainWindow->liveWidget()->contentsWidget()->stepPanel()->table();
    table->selectRow(4);
    QTimeStepWindow *window = nullptr;
    return {table->makeStepDialog(window), true};
}
// -- end steps panel --

// -- scene properties --
// The properties page for the given scenes of the steps bank: 0 none, 1 the
// steps scene playing, 2 two scenes, 3 a super scene.
Shot sceneProperties(Demo &demo, int kind)
{
    CSceneLive *steps = stepsPanelScene(demo);
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!steps || !project)
        return {};
    CSceneBank *bank = steps->bank();
    if (bank->size() < 3) {
        auto *super = new CSceneLive;
        super->setName(QStringLiteral("Timeline"));
        super->setColor(QColor(0x8E, 0x44, 0xAD));
        auto *rack = CRackForScene::create(CRackForScene::KindTimeline, super);
        rack->setDuration(VEXTime::fromMSecs(95000));
        super->insertRack(rack, -1);
        project->addScene(bank, super);
        auto *colour = new CSceneLive;
        colour->setName(QStringLiteral("Wash"));
        colour->setColor(QColor(0x27, 0xAE, 0x60));
        colour->insertRack(CRackForScene::create(CRackForScene::KindColor, colour), -1);
        colour->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        colour->liveSettings().setPlayDivision(4);
        colour->liveSettings().setDimmer(0.6f);
        project->addScene(bank, colour);
    }
    QList<CSceneLive *> selection;
    if (kind == 1 || kind == 2)
        selection << steps;
    if (kind == 2)
        selection << static_cast<CSceneLive *>(bank->at(2));
    if (kind == 3)
        selection << static_cast<CSceneLive *>(bank->at(1));
    steps->liveSettings().setSpeed(0.7f);
    if (kind == 1) {
        steps->play();
        steps->seek(VEXTime::fromMSecs(2300));
    } else {
        steps->stop();
    }
    demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes(selection);
    demo.mainWindow->setEditedScene(selection.isEmpty() ? nullptr : selection.last());
    demo.mainWindow->liveWidget()->showPage(QLiveWidget::PropertiesPage);
    Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
    QSceneProperties *panel = demo.mainWindow->liveWidget()->sceneProperties();
    panel->updateView();
    panel->onTimerUpdate();
    return shot;
}

// The DIMMER dial's channel-type menu and the PHASE dial's fractions, as
// the two right clicks open them, side by side.
Shot scenePropertiesMenus(Demo &demo)
{
    sceneProperties(demo, 1);
    QSceneProperties *panel = demo.mainWindow->liveWidget()->sceneProperties();
    auto *sheet = new QWidget;
    QGridLayout *grid = galleryGrid(sheet, {QStringLiteral("DIMMER"), QStringLiteral("PHASE")}, {});
    int column = 1;
    for (QVexLabelDial *dial : {panel->dimmerDial(), panel->phaseDial()}) {
        QPixmap picture;
        QTimer::singleShot(50, sheet, [&picture] {
            if (QWidget *menu = QApplication::activePopupWidget()) {
                picture = menu->grab();
                menu->close();
            }
        });
        dial->dial()->setAttribute(Qt::WA_UnderMouse, true);
        QMetaObject::invokeMethod(dial->dial(), "customContextMenuRequested", Q_ARG(QPoint, QPoint(4, 4)));
        auto *label = new QLabel(sheet);
        label->setPixmap(picture);
        grid->addWidget(label, 1, column++, Qt::AlignTop);
    }
    return {sheet, true};
}
// -- end scene properties --

// -- mappable controls --
// The menu a right click opens on a mappable control, as a picture.
QLabel *mappableMenuPicture(QWidget *control)
{
    return openedPicture(control, [control]() -> QWidget * {
        const QPoint at = control->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QCoreApplication::sendEvent(control, &event);
        const QList<QMenu *> menus = control->findChildren<QMenu *>();
        for (QMenu *menu : menus) {
            if (menu->isVisible())
                return menu;
        }
        return control;
    });
}

// A fader, a value slider and a preset with the menus that copy them to
// the TOUCH page.
Shot mappableTouchMenus(Demo &)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(
        panel, {QStringLiteral("Slider"), QStringLiteral("Slider with value"), QStringLiteral("Preset")}, {});
    auto *slider = new QTMCSlider(Qt::Horizontal, panel, 104);
    slider->setFixedSize(QVexStyle::scaledLength(150), QVexStyle::scaledLength(20));
    auto *valued = new QTMCSliderWithText(0, QVexSliderWithText::FloatType, 229, panel);
    valued->setFixedWidth(QVexStyle::scaledLength(170));
    auto *preset = new QTMCPreset(panel);
    preset->setFixedSize(QVexStyle::scaledLength(40), QVexStyle::scaledLength(40));
    const QList<QWidget *> controls = {slider, valued, preset};
    for (int c = 0; c < controls.size(); ++c)
        grid->addWidget(controls.at(c), 1, c + 1, Qt::AlignTop | Qt::AlignLeft);
    for (int c = 0; c < controls.size(); ++c)
        grid->addWidget(mappableMenuPicture(controls.at(c)), 2, c + 1, Qt::AlignTop | Qt::AlignLeft);
    grid->setRowStretch(3, 1);
    return {panel, true};
}

// The feature board's COLOR tab while touch mappings are recorded: only the
// colour square (and on POSITION the pad) take touch, beside the buttons.
class TouchRecordBoard : public QWidget
{
public:
    explicit TouchRecordBoard(QWidget *board)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(board);
        resize(board->size());
    }
    ~TouchRecordBoard() override
    {
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->stopRecording();
    }
};

Shot featureBoardTouchRecord(Demo &demo)
{
    Shot board = featureBoardOnTab(demo, 1);
    if (!board.widget)
        return {};
    auto *panel = new TouchRecordBoard(board.widget);
    panel->show();
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    manager->startRecording(TriggerEventTouch);
    if (auto *editor = qobject_cast<QWidget *>(manager->mappingEditor()))
        editor->hide();
    return {panel, true};
}

// The scene button's menu on a button of the demo's first scene.
Shot sceneButtonMenu(Demo &demo)
{
    auto *panel = new QWidget;
    QGridLayout *grid = galleryGrid(panel, {QStringLiteral("Scene button"), QStringLiteral("Its menu")}, {});
    auto *button = new QTMCButtonScene(demo.scenes.value(0), panel, nullptr);
    button->setFixedSize(QVexStyle::scaledLength(160), QVexStyle::scaledLength(48));
    grid->addWidget(button, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(openedPicture(button, [button]() -> QWidget * {
                        QMenu *menu = button->createContextMenu();
                        QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
                        menu->popup(button->mapToGlobal(QPoint(0, 0)));
                        return menu;
                    }),
                    1, 2, Qt::AlignTop | Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    return {panel, true};
}

// A panel in MIDI record mode that ends it when it goes.
class RecordModeShot : public QWidget
{
public:
    RecordModeShot()
    {
        setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
        layout = new QVBoxLayout(this);
    }
    ~RecordModeShot() override
    {
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->stopRecording();
    }
    QVBoxLayout *layout;
};

// The plan's beams and a bank tab bar while MIDI inputs are recorded: each
// beam outlined by its shape, each tab by its chip.
Shot recordModePlanAndTabs(Demo &)
{
    auto *panel = new RecordModeShot;
    auto *tabs = new QTMCTabBar(panel, 33);
    for (const char *name : {"Intro", "Verse", "Chorus"})
        tabs->addTab(QString::fromLatin1(name));
    QList<CTriggerTarget> targets;
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        for (int i = 0; i < project->bankCount() && i < 3; ++i)
            targets << CTriggerTarget::fromBank(project->bankAt(i));
    }
    tabs->setTabTargets(targets);
    tabs->setFixedHeight(QVexStyle::scaledLength(36));
    panel->layout->addWidget(tabs);
    QTMCView2DWidget *canvas = demoPlanCanvas(70);
    canvas->setMinimumSize(canvas->size());
    panel->layout->addWidget(canvas);
    panel->show();
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    manager->startRecording(TriggerEventMidi);
    if (auto *editor = qobject_cast<QWidget *>(manager->mappingEditor()))
        editor->hide();
    return {panel, true};
}

// The time-trigger dialog as the page list opens it: new, and showing a
// sunrise trigger an hour and a half early on Mondays in spring.
Shot timeTriggerDialog(Demo &demo, bool loaded)
{
    auto *dialog = new QtVexTimeTriggerDialog(demo.mainWindow);
    if (loaded) {
        static CTimeTrigger sunrise(QStringLiteral("1,4,333,533,630,0,0,0,0,1"));
        dialog->setTrigger(&sunrise);
    }
    return {dialog, true};
}
// -- end mappable controls --

// The 3D views draw through OpenGL, which this page has not: dark stand-ins
// keep the window's layout and overlays visible.
QWidget *korvo2StandInView(int, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, QColor(24, 22, 30));
    view->setPalette(palette);
    return view;
}

// Korvo2's main window in its frame on the demo stage. The renderer and the
// stage's meshes live in the stage view's context, whose vertex arrays no
// other context shares: the perspective view is that view's picture, the
// wire views are the window's own.
QMainWindowBorderless *korvo2MainWindow(OpenGLWidget *stageView, Ko2_MainWindow **window, bool build)
{
    stageView->makeCurrent();
    for (int i = 0; i < 40; ++i)
        stageView->grabFramebuffer();
    const QImage stagePicture = stageView->grabFramebuffer();
    Ko2_MainWindow::setViewFactory([stagePicture](int kind, QWidget *parent) -> QWidget * {
        if (kind != OpenGLWidget::MainView)
            return new OpenGLWidget(kind, parent);
        auto *picture = new QLabel(parent);
        picture->setPixmap(QPixmap::fromImage(stagePicture));
        picture->setScaledContents(true);
        picture->setMinimumSize(1, 1);
        return picture;
    });
    const QString displayName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KORVO 2"));
    auto *frame = new QMainWindowBorderless(30);
    QGuiApplication::setApplicationDisplayName(displayName);
    auto *main = new Ko2_MainWindow;
    frame->setMainWindow(main);
    main->initialize();
    Ko2_MainWindow::setViewFactory({});
    // The stage was built before the window: its tree is read now.
    for (CSceneTreeView *panel : main->findChildren<CSceneTreeView *>())
        panel->rebuild();
    CKoProject::instance()->setFilePath(QStringLiteral("Festival.ko2"));
    main->updateTitle(false);
    main->setPointsCount(int(CKoProject::instance()->triangleCount()));
    main->updateRendererInfo();
    main->setFrameRate(30.0);
    frame->resize(QVexStyle::scaledLength(1100), QVexStyle::scaledLength(680));
    frame->show();
    QTest::qWaitForWindowExposed(frame);
    if (build)
        main->toggleViewMode();
    QCoreApplication::processEvents();
    *window = main;
    return frame;
}

// The frame with one of its title bar's menus open below its entry.
Shot korvo2MenuOpen(OpenGLWidget *stageView, QMenu *(Ko2_MainWindow::*menuOf)() const)
{
    Ko2_MainWindow *window = nullptr;
    std::unique_ptr<QMainWindowBorderless> frame(korvo2MainWindow(stageView, &window, false));
    QPixmap picture = frame->grab();
    {
        QPainter painter(&picture);
        for (QOpenGLWidget *view : frame->findChildren<QOpenGLWidget *>()) {
            if (view->isVisible())
                painter.drawImage(view->mapTo(frame.get(), QPoint()), view->grabFramebuffer());
        }
    }
    QMenu *menu = (window->*menuOf)();
    QMenuBar *bar = window->frameMenuBar();
    const QRect entry = bar->actionGeometry(menu->menuAction());
    const QPoint at = bar->mapTo(frame.get(), entry.bottomLeft());
    bar->setActiveAction(menu->menuAction());
    QCoreApplication::processEvents();
    menu->popup(frame->mapToGlobal(at));
    QCoreApplication::processEvents();
    const QPixmap menuPicture = menu->grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(at, menuPicture);
    }
    menu->close();
    auto *shown = new QLabel;
    shown->setPixmap(picture);
    shown->setFixedSize(picture.size());
    return {shown, true};
}

// The scene tree on the demo stage, in a group with a locked object, a
// hidden one and a selection; with its context menu open when asked.
QWidget *korvo2SceneTree(bool withMenu)
{
    CKoProject *project = CKoProject::instance();
    auto *panel = new CSceneTreeView;
    panel->resize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(380));
    // The sheet leaves panels see-through: the dock behind them is dark.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#CSceneTreeView { background-color: %1; }")
                             .arg(QVexStyle::instance()->color(1).name()));
    // The heads into a group "Rig", once; the truss locked, the last head
    // hidden, the second selected.
    CKoObject *rig = nullptr;
    for (CKoObject *object : project->allObjects()) {
        if (object->name() == QLatin1String("Rig"))
            rig = object;
    }
    if (!rig) {
        rig = new CKoObject;
        rig->setName(QStringLiteral("Rig"));
        project->addObjectTree(rig);
        const QList<CKoObject *> heads = project->koFixtures();
        for (CKoObject *head : heads)
            head->setParent(rig);
    }
    for (CKoObject *object : project->allObjects()) {
        if (object->name() == QLatin1String("truss"))
            object->setLocked(true);
    }
    if (CKoObject *last = project->koFixtures().value(project->koFixtures().size() - 1))
        last->setVisible(false);
    panel->rebuild();
    project->clearSelection();
    if (CKoObject *second = project->koFixtures().value(1))
        second->setSelected(true, true);
    if (!withMenu)
        return panel;
    panel->show();
    QTest::qWaitForWindowExposed(panel);
    QPixmap picture = panel->grab();
    QMenu *menu = panel->makeContextMenu();
    const QPoint at = panel->tree()->mapTo(panel, QPoint(QVexStyle::scaledLength(60), QVexStyle::scaledLength(60)));
    menu->popup(panel->mapToGlobal(at));
    QCoreApplication::processEvents();
    const QPixmap menuPicture = menu->grab();
    menu->close();
    delete menu;
    delete panel;
    QPixmap whole(qMax(picture.width(), at.x() + menuPicture.width()),
                  qMax(picture.height(), at.y() + menuPicture.height()));
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        painter.drawPixmap(0, 0, picture);
        painter.drawPixmap(at, menuPicture);
    }
    auto *shown = new QLabel;
    shown->setPixmap(whole);
    shown->setFixedSize(whole.size());
    return shown;
}


QList<Screen> screens()
{
    return {
        {"main_window",
         [](Demo &demo) {
             return Shot{demo.frame, false};
         }},
        {"splash",
         [](Demo &) {
             return Shot{new QZentrova5SplashScreen(false), true};
         }},
        {"dmx_levels",
         [](Demo &demo) {
             return Shot{new QWidgetDmxLevels(demo.mainWindow), true};
         }},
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
        {"controls_fields", fieldGallery},
        {"controls_sliders", sliderGallery},
        {"controls_dial_switch", dialSwitchGallery},
        {"controls_push_load", pushButtonLoadGallery},
        {"time_controls", timeControls},
        {"color_controls", colorControls},
        {"color_wheel_picker", colorWheelPicker},
        {"controls_slider_text_dial", sliderTextDialButtons},
        {"color_channel_sliders", colorChannelSliders},
        {"controls_presets", presetGallery},
        {"controls_group_tab_bar", groupTabBarGallery},
        {"controls_pan_tilt_wheel", panTiltWheelGallery},
        // Search box, switch, group box, input indicator, IP field, help
        // label, palette manager and the small input dialogs.
        {"controls_switch_search", switchSearchGallery},
        {"controls_group_help", groupHelpGallery},
        {"palette_manager", paletteManager},
        {"input_number",
         [](Demo &demo) {
             return inputDialog(demo, QStringLiteral("Duplicate Fixture(s)"),
                                new QWidgetIntInput(QStringLiteral("Number"), 1, 1, 24), true);
         }},
        {"input_rename",
         [](Demo &demo) {
             return inputDialog(demo, QStringLiteral("Save preset"), new QWidgetRename(QStringLiteral("Warm wash")),
                                true);
         }},
        {"time_step",
         [](Demo &demo) {
             auto *times = new QTimeStepWindow;
             struct
             {
                 VEXTime fade = VEXTime::fromMSecs(2480);
                 VEXTime wait = VEXTime::fromMSecs(4000);
                 const VEXTime &fadeTime() const { return fade; }
                 const VEXTime &waitTime() const { return wait; }
             } step;
             times->setStep(step);
             return inputDialog(demo, QStringLiteral("Time"), times, false);
         }},
        {"positioning_dialog",
         [](Demo &demo) {
             return Shot{new QDialogAdvancedPositioning(10, demo.mainWindow), true};
         }},
        {"controls_lists", listControls},
        {"controls_tabs_arrange", tabsAndArrangedControls},
        {"controls_mode_icons", modeAndIconControls},
        // The colour grid with its two menus and the "Advanced Color" dialog.
        {"color_grid_menus", colorGridMenus},
        {"color_dialog", colorDialog},
        // Tempo widget and pulse meter.
        {"controls_tempo_pulse", tempoPulseGallery},
        // -- main window: pages, detached panel, touch full screen --
        {"main_window_control", mainWindowControl},
        {"main_window_touch", mainWindowTouch},
        {"control_panel_detached", controlPanelDetached},
        {"touch_full_screen", touchFullScreen},
        {"main_window_first_size_matrix", [](Demo &demo) { return frameAsPicture(demo, false); }},
        {"main_window_full_screen_1280", [](Demo &demo) { return frameAsPicture(demo, true); }},
        {"main_window_1024x740_setup",
         [](Demo &demo) { return frameOnSmallScreen(demo, QZentrova5MainWindow::SetupPage); }},
        {"main_window_1024x740_control",
         [](Demo &demo) { return frameOnSmallScreen(demo, QZentrova5MainWindow::ControlPage); }},
        {"main_window_1024x740_touch",
         [](Demo &demo) { return frameOnSmallScreen(demo, QZentrova5MainWindow::TouchPage); }},
        // -- end main window --
        // Edit lock, missing files, preset dialogs, update download and
        // library notices.
        {"lock_window",
         [](Demo &demo) {
             return lockWindowWithError(new QLockWindow(demo.mainWindow),
                                        {QStringLiteral("stage"), QStringLiteral("Stage")});
         }},
        {"unlock_window",
         [](Demo &demo) {
             return lockWindowWithError(new QUnlockWindow(hashLockPassword(QStringLiteral("stage")), demo.mainWindow),
                                        {QStringLiteral("stages")});
         }},
        {"broken_links",
         [](Demo &demo) {
             return Shot{missingFilesDialog(demo), true};
         }},
        {"broken_links_search", missingFilesSearching},
        {"preset_properties", presetProperties},
        {"icon_selector", iconSelector},
        {"update_download", updateDownloading},
        {"update_download_complete", updateComplete},
        {"library_notices", libraryNotices},
        // -- pan/tilt pad and limits grid --
        {"pan_tilt_pad", panTiltPadGallery},
        {"pan_tilt_grid", panTiltGridGallery},
        {"setup_pan_tilt_limits", setupPanTiltLimits},
        // -- end pan/tilt --
        // The visualizer's style.
        {"visualizer_style", visualizerStylePanel},
        // -- main window: project commands --
        {"project_save_question",
         [](Demo &demo) {
             // The box the application asks closeProject's question with.
             return Shot{new QMessageBox(QMessageBox::Question, QStringLiteral("Save"),
                                         QStringLiteral("Save modifications to project : Festival.pxr ?"),
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, demo.mainWindow),
                         true};
         }},
        {"project_version_warning",
         [](Demo &demo) {
             return Shot{demo.mainWindow->createVersionWarning(), true};
         }},
        {"project_missing_files",
         [](Demo &demo) {
             CZentrova5Project *project = CZentrova5Project::instance();
             const QString background = project->backgroundImagePath();
             project->setBackgroundImagePath(QStringLiteral("/shows/plan/hall.png"));
             QtVexBrokenLinkFixerDialog *dialog = demo.mainWindow->createMissingFilesDialog();
             project->setBackgroundImagePath(background);
             return Shot{dialog, true};
         }},
        // -- end project commands --
        // -- Korvo2's window shell --
        {"korvo2_window_shell",
         [](Demo &) {
             // Until its views and docks come, Korvo2's window is its frame,
             // the controller status and the busy message of a load.
             auto *frame = new QMainWindowBorderless(30);
             frame->setWindowTitle(QStringLiteral("Korvo2 window"));
             auto *window = new Ko2_MainWindow;
             frame->setMainWindow(window);
             window->initialize();
             window->showBusyMessage(QStringLiteral("Loading project..."));
             frame->resize(QVexStyle::scaledLength(480), QVexStyle::scaledLength(300));
             return Shot{frame, true};
         }},
        // -- end Korvo2's window shell --
        // -- edit modes --
        // The CONTROL page editing the first scene: the scene's fixtures of
        // the panel's group become the beam selection.
        {"main_window_scene_edit",
         [](Demo &demo) {
             CZentrova5Project *project = CZentrova5Project::instance();
             if (project && !demo.scenes.isEmpty())
                 demo.mainWindow->setCurrentBankIndex(project->bankIndex(demo.scenes.first()->bank()));
             demo.mainWindow->liveWidget()->sceneSelector()->setSelectedScenes({demo.scenes.value(0)});
             demo.mainWindow->controlPanel()->setCurrentGroup(1);
             Shot shot = mainWindowOnPage(demo, QZentrova5MainWindow::ControlPage);
             demo.mainWindow->setEditedScene(demo.scenes.value(0));
             demo.mainWindow->setEditMode(true);
             demo.mainWindow->updateEditMode();
             return shot;
         }},
        // -- end edit modes --
        // -- limit sliders --
        {"limit_sliders", limitSlidersGallery},
        {"limit_slider_tooltip", limitSliderTooltip},
        // -- end limit sliders --
        // -- mapping overlay --
        {"record_mode_live", recordModeOnTheLivePage},
        // -- end mapping overlay --
        // -- main menu and edit lock --
        {"main_menu_file", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->fileMenu()); }},
        {"main_menu_edit", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->editMenu()); }},
        {"main_menu_view", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->viewMenu()); }},
        {"main_menu_tools", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->toolsMenu()); }},
        {"main_menu_mappings", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->mappingsMenu()); }},
        {"main_menu_help", [](Demo &demo) { return mainMenuOpen(demo, demo.mainWindow->helpMenu()); }},
        {"lock_window", lockDialog},
        {"unlock_window_refused", unlockDialogRefused},
        {"about_splash",
         [](Demo &demo) {
             demo.mainWindow->onAbout();
             return Shot{demo.mainWindow->splashScreen(), false};
         }},
        // Last: the window stays locked.
        // -- end main menu and edit lock --
        // -- live bank --
        {"live_bank", liveBankGallery},
        // -- end live bank --
        // -- setup library panel --
        {"setup_library_panel", setupLibraryPanel},
        {"setup_login_refused",
         [](Demo &demo) {
             return Shot{new QDialogMessage(demo.mainWindow, QControlFixtureList::tr("Log In"),
                                            QControlFixtureList::logInRefusal(nullptr), QDialogButtonBox::Ok),
                         true};
         }},
        {"setup_import_question",
         [](Demo &demo) {
             return Shot{new QDialogMessage(demo.mainWindow, QObject::tr("Import Fixture"),
                                            QObject::tr("A fixture file with the same name already exists.\n"
                                                        "Would you like to overwrite it ?"),
                                            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes),
                         true};
         }},
        // -- end setup library panel --
        // -- 2D plan canvas --
        // The demo's fixtures on the plan, the first one selected, under the
        // BLIND mark; coloured as the fixture view colours its canvas.
        {"plan_canvas",
         [](Demo &) {
             QTMCView2DWidget *canvas = demoPlanCanvas(60);
             if (!canvas->fixtureItems().isEmpty())
                 canvas->fixtureItems().first()->setSelected(true);
             canvas->setBlind(true);
             return Shot{canvas, true};
         }},
        // -- end 2D plan canvas --
        // -- effect rack panel --
        {"effect_rack_panel", effectRackPanel},
        // -- end effect rack panel --
        // -- main tool bar and tools --
        {"main_toolbar", mainToolBarGallery},
        {"midi_watcher", midiWatcher},
        // -- end main tool bar and tools --
        // -- setup patch grid --
        {"setup_patch_grid", setupPatchGrid},
        {"setup_patch_grid_menu", setupPatchGridMenu},
        {"setup_page_grid", [](Demo &demo) { return mainWindowOnPage(demo, QZentrova5MainWindow::SetupPage); }},
        // -- end setup patch grid --
        // -- preferences --
        {"preferences_general",
         [](Demo &demo) {
             return Shot{new QPreferencesWindow(demo.mainWindow, 0), true};
         }},
        {"preferences_devices_usb",
         [](Demo &demo) {
             RVK_SimulatedDeviceSpec spec;
             spec.serial = 880011;
             spec.name = QStringLiteral("Sim DMX 4");
             spec.model = 61;
             spec.dmxPorts = 4;
             spec.inputOnlyPorts = 0x8;
             spec.picture = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                            "<rect x='4' y='16' width='56' height='32' rx='4' fill='#4a5568'/>"
                            "<circle cx='16' cy='32' r='6' fill='#e2e8f0'/><circle cx='48' cy='32' r='6' "
                            "fill='#e2e8f0'/></svg>";
             RVK_Device *device = libRVH()->plugDevice(spec);
             libRVH()->flush();
             HardwareOutputManager *manager = HardwareOutputManager::instance();
             manager->setOpenChoice(int(spec.serial), true);
             manager->promptNewDevice(device);
             if (CDevice *config = manager->findProjectDevice(device))
                 config->universeAt(2)->setType(DeviceUniverse::Input);
             auto *window = new QPreferencesWindow(demo.mainWindow, 1);
             if (auto *page = qobject_cast<QPreferencesDeviceWidget *>(window->page(1)))
                 page->showDevice(manager->findProjectDevice(device));
             return Shot{window, true};
         }},
        {"preferences_devices_artnet",
         [](Demo &demo) {
             HardwareOutputManager *manager = HardwareOutputManager::instance();
             RVK_Device *node = manager->createVirtualArtNetDevice(
                 QHostAddress(QStringLiteral("2.0.0.1")), QHostAddress(QStringLiteral("2.255.255.255")),
                 QStringLiteral("Virtual Device"));
             for (int i = 0; i < 3; ++i)
                 manager->addArtNetPort(node, i);
             manager->applyProjectDevices();
             auto *window = new QPreferencesWindow(demo.mainWindow, 1);
             if (auto *page = qobject_cast<QPreferencesDeviceWidget *>(window->page(1)))
                 page->showDevice(manager->findProjectDevice(node));
             return Shot{window, true};
         }},
        {"preferences_midi",
         [](Demo &demo) {
             return Shot{new QPreferencesWindow(demo.mainWindow, 2), true};
         }},
        {"preferences_osc",
         [](Demo &demo) {
             return Shot{new QPreferencesWindow(demo.mainWindow, 3), true};
         }},
        {"preferences_project",
         [](Demo &demo) {
             return Shot{new QPreferencesWindow(demo.mainWindow, 4), true};
         }},
        {"preferences_add_device",
         [](Demo &demo) {
             auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                           QDialogButtonBox::Ok);
             dialog->setTitle(QObject::tr("Add Virtual Device"));
             auto *content = new QVirtualDeviceWidget(dialog);
             content->setDeviceName(QStringLiteral("Virtual Device"));
             content->setIpAddress(QStringLiteral("2.0.0.1"));
             content->setSubnetMask(QStringLiteral("2.255.255.255"));
             dialog->setContentWidget(content);
             return Shot{dialog, true};
         }},
        {"preferences_edit_device",
         [](Demo &demo) {
             auto *dialog = new QVexDialog(demo.mainWindow, QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                           QDialogButtonBox::Ok);
             dialog->setTitle(QObject::tr("Edit Virtual Device"));
             auto *content = new QVirtualDeviceWidget(dialog);
             content->setDeviceName(QStringLiteral("Stage left node"));
             content->setIpAddress(QStringLiteral("10.0.12.40"));
             content->setSubnetMask(QStringLiteral("255.255.0.0"));
             dialog->setContentWidget(content);
             return Shot{dialog, true};
         }},
        // -- end preferences --
        // -- effect parameter editors --
        {"effect_parameter_editors", effectParameterEditors},
        // -- end effect parameter editors --
        // -- live page --
        {"live_control_one_scene", [](Demo &demo) { return liveControlPage(demo, {1}); }},
        {"live_control_several_scenes",
         [](Demo &demo) {
             return liveControlPage(demo, {0, 2, 4});
         }},
        {"live_bank_tab_menu", liveBankTabMenu},
        // -- end live page --
        // -- timeline style --
        {"timeline_style", timeLineStyleTables},
        // -- end timeline style --
        // -- live contents --
        {"live_contents_grid", [](Demo &demo) { return liveContentsPage(demo, 0); }},
        {"live_contents_steps", [](Demo &demo) { return liveContentsPage(demo, 1); }},
        {"live_contents_effect", [](Demo &demo) { return liveContentsPage(demo, 2); }},
        {"live_scene_strip_menu", liveSceneStripMenu},
        // -- end live contents --
        // -- timeline view --
        {"timeline_view", timeLineView},
        // -- end timeline view --
        // -- preferences, MIDI and legal notes --
        {"preferences_midi_devices", preferencesMidiDevices},
        {"legal_notes", legalNotes},
        // -- end preferences, MIDI and legal notes --
        // -- effect element rows --
        {"effect_rows_color", [](Demo &demo) { return effectElementRows(demo, 0); }},
        {"effect_rows_chaser", [](Demo &demo) { return effectElementRows(demo, 1); }},
        {"effect_rows_move", [](Demo &demo) { return effectElementRows(demo, 2); }},
        {"effect_rows_value", [](Demo &demo) { return effectElementRows(demo, 3); }},
        {"effect_rows_curve", [](Demo &demo) { return effectElementRows(demo, 4); }},
        {"effect_rows_mappings", [](Demo &demo) { return effectElementRows(demo, 5); }},
        {"effect_rows_color_mappings", [](Demo &demo) { return effectElementRows(demo, 6); }},
        {"effect_phasing_menu", effectPhasingMenu},
        // -- end effect element rows --
        // -- setup page and patch list --
        {"setup_page_list", setupPageList},
        {"setup_group_question",
         [](Demo &demo) {
             auto *box = new QDialogMessage(demo.mainWindow, QObject::tr("New Group"),
                                            QObject::tr("Do you want to create a new group?"),
                                            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
             box->addDoNotShowAgain();
             return Shot{box, true};
         }},
        {"setup_rename_dialog",
         [](Demo &demo) {
             return Shot{setupCreateRenameDialog(demo.mainWindow, QStringLiteral("Spot")), true};
         }},
        {"setup_duplicate_dialog",
         [](Demo &demo) {
             return Shot{setupCreateDuplicateDialog(demo.mainWindow, 32), true};
         }},
        // -- end setup page and patch list --
        // -- 2D plan selection --
        {"plan_selection_frame", [](Demo &demo) { return planSelection(demo, false); }},
        {"plan_rubber_band", [](Demo &demo) { return planSelection(demo, true); }},
        // -- end 2D plan selection --
        // -- timeline block --
        {"timeline_block", timeLineBlockView},
        // -- end timeline block --
        // -- live advanced page --
        {"live_advanced_page", liveAdvancedPage},
        {"live_jump_dialog", liveJumpDialog},
        {"live_select_banks_dialog", liveSelectBanksDialog},
        // -- end live advanced page --
        // -- stand-alone memory --
        {"standalone_test_box", standAloneTestBox},
        // -- end stand-alone memory --
        // -- timeline rows --
        {"timeline_rows", timeLineRows},
        // -- end timeline rows --
        // -- timeline live blocks --
        {"timeline_live_blocks", timeLineLiveBlocks},
        {"timeline_beat_question",
         [](Demo &demo) {
             auto *box = new QDialogMessage(demo.mainWindow, QObject::tr("Warning"),
                                            QtTimeLineLiveWidget::beatDivisionQuestion(),
                                            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
             box->addDoNotShowAgain();
             return Shot{box, true};
         }},
        {"timeline_scene_picker",
         [](Demo &demo) {
             auto *picker = new QDialogScenePicker(demo.mainWindow);
             picker->resize(QVexStyle::scaledLength(360), QVexStyle::scaledLength(420));
             return Shot{picker, true};
         }},
        // -- end timeline live blocks --
        // -- Korvo2's frame, docks and value widgets --
        {"korvo2_frame_build_view",
         [](Demo &) {
             return Shot{korvo2Look([](Ko2_Style &ko2) {
                             Ko2_MainWindow *window = nullptr;
                             return korvo2Frame(ko2, &window);
                         }),
                         true};
         }},
        {"korvo2_busy_overlay",
         [](Demo &) {
             return Shot{korvo2Look([](Ko2_Style &ko2) {
                             Ko2_MainWindow *window = nullptr;
                             QMainWindowBorderless *frame = korvo2Frame(ko2, &window);
                             frame->show();
                             QTest::qWaitForWindowExposed(frame);
                             window->showBusyMessage(QStringLiteral("Loading project ..."));
                             return frame;
                         }),
                         true};
         }},
        {"korvo2_value_widgets",
         [](Demo &) {
             return Shot{korvo2Look(korvo2ValueWidgets), true};
         }},
        {"korvo2_time_editors",
         [](Demo &) {
             return Shot{korvo2Look(korvo2TimeEditors), true};
         }},
        {"korvo2_icons",
         [](Demo &) {
             return Shot{korvo2Look(korvo2Icons), true};
         }},
        // -- end Korvo2's frame, docks and value widgets --
        // -- 2D plan mapping area and strip --
        {"plan_mapping_area", planMappingArea},
        {"plan_strip", planStrip},
        // -- end 2D plan mapping area and strip --
        // -- 2D plan fixture view --
        {"plan_fixture_view",
         [](Demo &) {
             return Shot{planFixtureView(), true};
         }},
        {"plan_tool_menus", planToolMenus},
        // -- end 2D plan fixture view --
        // -- touch page view --
        {"touch_page_run", [](Demo &) { return touchPageView(false, 0); }},
        {"touch_page_run_small", [](Demo &) { return touchPageView(false, -3); }},
        {"touch_page_edit", [](Demo &) { return touchPageView(true, 0); }},
        {"touch_page_edit_small", [](Demo &) { return touchPageView(true, -4); }},
        {"touch_load_image", [](Demo &demo) { return touchControlDialog(demo, true); }},
        {"touch_association_list", [](Demo &demo) { return touchControlDialog(demo, false); }},
        // -- end touch page view --
        // -- touch page tabs --
        {"touch_tabs_editing", touchTabsEditing},
        {"touch_control_menu", touchControlMenu},
        {"touch_insert_menu", touchInsertMenu},
        {"touch_detached_page", touchDetachedPage},
        // -- end touch page tabs --
        // -- setup generators and cloud list --
        {"setup_matrix_tab", [](Demo &) { return setupGeneratorTab(QFixtureMenuWidget::MatrixTab); }},
        {"setup_strip_tab", [](Demo &) { return setupGeneratorTab(QFixtureMenuWidget::StripTab); }},
        {"setup_cloud_list", setupCloudList},
        {"setup_limitations_panel", setupLimitationsPanel},
        // -- end setup generators and cloud list --
        // -- mapping editor --
        {"mapping_editor_midi", [](Demo &demo) { return mappingEditorShot(demo, TriggerEventMidi, 1); }},
        {"mapping_editor_keyboard_empty", [](Demo &demo) { return mappingEditorShot(demo, TriggerEventKeyboard, -1); }},
        {"mapping_editor_dmx", mappingEditorDmx},
        {"mapping_editor_keyboard", mappingEditorKeyboard},
        // -- end mapping editor --
        // -- feature board --
        {"feature_items", featureItemsGallery},
        {"feature_board_color", [](Demo &demo) { return featureBoardOnTab(demo, 1); }},
        {"feature_board_position", [](Demo &demo) { return featureBoardOnTab(demo, 2); }},
        {"feature_board_fader", [](Demo &demo) { return featureBoardOnTab(demo, 7); }},
        // -- end feature board --
        // -- trigger editor: OSC, port and touch --
        {"mapping_editor_osc", mappingEditorOsc},
        {"mapping_editor_port", mappingEditorPort},
        {"mapping_editor_touch", mappingEditorTouch},
        {"midi_watcher_out", [](Demo &demo) { return midiWatcherTab(demo, 1); }},
        {"midi_watcher_osc", [](Demo &demo) { return midiWatcherTab(demo, 2); }},
        // -- end trigger editor: OSC, port and touch --
        // -- touch drag and drop --
        {"touch_edit_previews", touchEditPreviews},
        {"touch_properties_panel", touchPropertiesPanel},
        // -- end touch drag and drop --
        {"standalone_memory_dialog", standAloneMemoryDialog},
        // -- timeline live menus --
        {"timeline_live_menus", timeLineLiveMenus},
        // -- end timeline live menus --
        // -- timeline editor widget --
        {"timeline_editor", [](Demo &) { return timeLineEditor(true); }},
        {"timeline_editor_empty", [](Demo &) { return timeLineEditor(false); }},
        // -- end timeline editor widget --
        // -- scene editing tool bar --
        {"scene_tools_edit", [](Demo &demo) { return sceneToolsInMode(demo, 0); }},
        {"scene_tools_blind", [](Demo &demo) { return sceneToolsInMode(demo, 1); }},
        {"scene_tools_live", [](Demo &demo) { return sceneToolsInMode(demo, 2); }},
        {"scene_tools_timeline_grid", sceneToolsTimeLineGrid},
        {"scene_tools_stop_question", sceneToolsStopQuestion},
        // -- end scene editing tool bar --
        // -- timeline tab and block properties --
        {"scene_tools_timeline_tab", [](Demo &demo) { return sceneToolsTimeLineTab(demo, true); }},
        {"scene_tools_timeline_empty", [](Demo &demo) { return sceneToolsTimeLineTab(demo, false); }},
        {"block_properties", blockProperties},
        // -- end timeline tab and block properties --
        // -- mixer --
        {"scene_tools_mixer", sceneToolsMixer},
        // -- end mixer --
        // -- 2D plan control panel and context menus --
        {"plan_control_panel_setup",
         [](Demo &demo) { return planControlPanelOnPage(demo, QZentrova5MainWindow::SetupPage); }},
        {"plan_control_panel_control",
         [](Demo &demo) { return planControlPanelOnPage(demo, QZentrova5MainWindow::ControlPage); }},
        {"plan_control_panel_detached",
         [](Demo &demo) {
             planThreeGroups();
             return controlPanelDetached(demo);
         }},
        {"plan_context_menus", planContextMenus},
        // -- end 2D plan control panel and context menus --
        // -- steps panel --
        {"scene_steps_panel", stepsPanel},
        {"scene_steps_time_dialog", stepsTimeDialog},
        // -- end steps panel --
        // -- scene properties --
        {"scene_properties_none", [](Demo &demo) { return sceneProperties(demo, 0); }},
        {"scene_properties_steps_playing", [](Demo &demo) { return sceneProperties(demo, 1); }},
        {"scene_properties_two_scenes", [](Demo &demo) { return sceneProperties(demo, 2); }},
        {"scene_properties_super_scene", [](Demo &demo) { return sceneProperties(demo, 3); }},
        {"scene_properties_dial_menus", scenePropertiesMenus},
        // -- end scene properties --
        // -- mappable controls --
        {"mappable_touch_menus", mappableTouchMenus},
        {"feature_board_touch_record", featureBoardTouchRecord},
        {"scene_button_menu", sceneButtonMenu},
        {"record_mode_plan_and_tabs", recordModePlanAndTabs},
        {"time_trigger_dialog_new", [](Demo &demo) { return timeTriggerDialog(demo, false); }},
        {"time_trigger_dialog_sunrise", [](Demo &demo) { return timeTriggerDialog(demo, true); }},
        // -- end mappable controls --
        {"main_window_locked", mainWindowLocked},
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

// -- Korvo2's own page --
// The visualizer's rows run in a second pass of the program (--page korvo2)
// on X's own platform: the offscreen one has no core-profile OpenGL.

// A unit box with its faces wound outward; the stage scales it into a bar.
const char *const korvo2TrussModel = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
  <library_effects><effect id="e"><profile_COMMON><technique sid="t"><phong>
    <diffuse><color sid="diffuse">0.75 0.75 0.78 1</color></diffuse>
  </phong></technique></profile_COMMON></effect></library_effects>
  <library_materials><material id="m" name="truss"><instance_effect url="#e"/></material></library_materials>
  <library_geometries><geometry id="g" name="truss"><mesh>
    <source id="p"><float_array id="pa" count="24">-0.5 -0.5 -0.5 0.5 -0.5 -0.5 0.5 -0.5 0.5 -0.5 -0.5 0.5 -0.5 0.5 -0.5 0.5 0.5 -0.5 0.5 0.5 0.5 -0.5 0.5 0.5</float_array>
      <technique_common><accessor source="#pa" count="8" stride="3"><param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/></accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles material="material" count="12"><input semantic="VERTEX" source="#v" offset="0"/>
      <p>0 1 2 0 2 3 4 6 5 4 7 6 0 5 1 0 4 5 1 6 2 1 5 6 2 7 3 2 6 7 3 4 0 3 7 4</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g">
    <bind_material><technique_common><instance_material symbol="material" target="#m"/></technique_common></bind_material>
  </instance_geometry></node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

// The DMX values that open a head's lamp: the top of a proportional
// dimmer and iris, the open shutter, every other channel at 0.
void openKorvo2Lamp(const CFPXFixture &profile, quint8 *channels)
{
    const CFPXBeam *beam = profile.beams().value(0);
    if (!beam)
        return;
    for (const CFPXChannel *channel : beam->channels()) {
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (const CFPXPreset *preset : set) {
                if (preset->type() == CFPXPreset::DimmerProportional
                    || preset->type() == CFPXPreset::IrisProportional)
                    channels[channel->index()] = preset->dmxEnd();
                else if (preset->type() == CFPXPreset::ShutterOpen)
                    channels[channel->index()] = preset->dmxDefault();
            }
        }
    }
}

// The demo stage: the default room, a truss across it at 450 and four
// moving heads hung under it with their lamps open, under the ambient light.
bool buildKorvo2Stage(const QString &library, const QTemporaryDir &folder, std::unique_ptr<CFPXFixture> &profile,
                      std::vector<quint8> &frames)
{
    CKoProject *project = CKoProject::instance();
    project->newProject();
    const QString trussPath = folder.filePath(QStringLiteral("truss.dae"));
    QFile trussFile(trussPath);
    if (!trussFile.open(QIODevice::WriteOnly) || trussFile.write(korvo2TrussModel) < 0)
        return false;
    trussFile.close();
    CKoObject3D *truss = project->addObject3D(trussPath);
    truss->setName(QStringLiteral("truss"));
    truss->setPosition(QVector3D(0.0f, 450.0f, 0.0f));
    truss->setScale(QVector3D(800.0f, 20.0f, 20.0f));
    profile = std::make_unique<CFPXFixture>(library + QStringLiteral("/_user/MovingHead.fpx2"), false);
    const int channels = qMax(1, profile->channelCount());
    frames.assign(CKorvo2App::FrameBytes, 0);
    CEngineObject::setDmxFrames(frames.data());
    for (int i = 0; i < 4; ++i) {
        auto *head = new CKoFixture(profile.get());
        head->setAddress(CDmxAddr(quint16(1 + i * channels), 1));
        openKorvo2Lamp(*profile, frames.data() + i * channels);
        head->setName(QStringLiteral("Head %1").arg(i + 1));
        head->setPosition(QVector3D(-300.0f + 200.0f * i, 440.0f, 0.0f));
        project->addFixtureObject(head);
        // A stage-sized head, whatever the test profile says.
        head->setSize(QVector3D(40.0f, 70.0f, 40.0f));
    }
    project->setTransformsDirty(true);
    CEngine *engine = CEngine::instance();
    engine->setAmbientLevel(0.5f);
    engine->setAmbientTarget(0.5f);
    engine->animate();
    return true;
}

// Saves one row's picture: the widget, with its OpenGL views' own frames
// painted over their places (a widget grab leaves them blank). Returns the
// picture's problem, empty when there is none.
// WCAG's relative luminance of a colour, 0 (black) to 1 (white).
double relativeLuminance(QRgb colour)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast between a box's commonest colour (its ground) and
// any of its pixels; 0 when the box is too small to read.
double strongestContrast(const QImage &picture, const QRect &pixels)
{
    if (pixels.width() < 4 || pixels.height() < 4)
        return 0.0;
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = qMax(best, contrastRatio(it.key(), ground));
    return best;
}

// Korvo2's buttons and labels must be readable: the text of every enabled,
// visible one differs from its ground by a contrast ratio of at least 4.5,
// the icon of an enabled tool bar button by at least 3 (a graphic, not text).
// The ground is the commonest colour of the text's box in the picture, the
// text its pixel of the strongest contrast against that ground.
QString checkContrast(QWidget *root, const QImage &picture)
{
    QStringList faults;
    const qreal ratio = picture.devicePixelRatio();
    const auto inPicture = [&](QWidget *widget, const QRect &box) {
        const QPoint at = widget->mapTo(root, box.topLeft());
        return QRect(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)), box.size() * ratio) & picture.rect();
    };
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        QString text;
        QRect box = widget->rect();
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            // A tool button showing its icon alone draws no text: its icon
            // is read instead, when it stands in a tool bar.
            auto *tool = qobject_cast<QToolButton *>(widget);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) {
                if (!qobject_cast<QToolBar *>(tool->parentWidget()) || !tool->isVisibleTo(root) || !tool->isEnabled())
                    continue;
                const QRect visible = tool->rect() & tool->visibleRegion().boundingRect();
                const QSize icon = tool->iconSize().boundedTo(tool->size());
                QRect glyph(QPoint(), icon);
                glyph.moveCenter(tool->rect().center());
                glyph &= visible;
                if (glyph.isEmpty())
                    continue;
                const double best = strongestContrast(picture, inPicture(tool, glyph));
                if (best > 0.0 && best < 3.0)
                    faults << QStringLiteral("tool bar icon \"%1\" %2:1")
                                  .arg(tool->defaultAction() ? tool->defaultAction()->text().left(30) : tool->text(),
                                       QString::number(best, 'f', 2));
                continue;
            }
            text = button->text();
            if (qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget)) {
                QStyleOptionButton option;
                option.initFrom(widget);
                option.text = text;
                box = widget->style()->subElementRect(qobject_cast<QCheckBox *>(widget) ? QStyle::SE_CheckBoxContents
                                                                                        : QStyle::SE_RadioButtonContents,
                                                      &option, widget);
            }
        } else if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->pixmap() && !label->movie() && !label->picture())
                text = label->text();
        }
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty() || !widget->isVisibleTo(root) || !widget->isEnabled())
            continue;
        // Only what a scroll area or a dock leaves in sight is read.
        box &= widget->visibleRegion().boundingRect();
        if (box.isEmpty())
            continue;
        const double best = strongestContrast(picture, inPicture(widget, box));
        if (best > 0.0 && best < 4.5)
            faults << QStringLiteral("%1 \"%2\" %3:1").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                           text.left(30), QString::number(best, 'f', 2));
    }
    return faults.isEmpty() ? QString() : QStringLiteral("low contrast: ") + faults.join(QStringLiteral("; "));
}

QString saveShot(const QString &name, const Shot &shot, const QString &out, QTextStream &report)
{
    shot.widget->show();
    if (!QTest::qWaitForWindowExposed(shot.widget))
        report << name << ": not exposed\n";
    QCoreApplication::processEvents();
    const QString path = QDir(out).filePath(name + QStringLiteral(".png"));
    QPixmap picture = shot.widget->grab();
    {
        QPainter painter(&picture);
        for (QOpenGLWidget *view : shot.widget->findChildren<QOpenGLWidget *>()) {
            if (!view->isVisible())
                continue;
            const QPoint at = view->mapTo(shot.widget, QPoint());
            painter.drawImage(at, view->grabFramebuffer());
            // What the view holds (its caption) shows over its picture.
            for (QWidget *child : view->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (child->isVisible())
                    child->render(&painter, at + child->pos(), QRegion(), QWidget::DrawChildren);
            }
        }
    }
    picture.save(path);
    // The busy overlay dims the window behind it on purpose.
    const bool readable = name.startsWith(QLatin1String("korvo2")) && !name.contains(QLatin1String("busy"));
    const QString contrast = readable ? checkContrast(shot.widget, picture.toImage()) : QString();
    shot.widget->hide();
    if (shot.owned)
        delete shot.widget;
    QString problem = checkPicture(path);
    if (problem.isEmpty())
        problem = contrast;
    report << name << ": " << (problem.isEmpty() ? path : problem) << '\n';
    report.flush();
    return problem;
}

// The profile dialog for a profile of the family (0 a moving head, 1 a
// panel, 2 a laser), with its preview turning for a while first.
Shot korvo2ProfileDialog(Ko2_Style &style, std::vector<std::unique_ptr<CFPXFixture>> &profiles, int family,
                         int beams = 0)
{
    static const char *const models[] = {":/FIXTURES/HEADS/SPOT_HEAD", ":/FIXTURES/PANELS/SQUARE_PANEL",
                                         ":/FIXTURES/LASERS/BIG_LASER"};
    static const int types[] = {CFPXFixture::Head, CFPXFixture::Panel, CFPXFixture::Laser};
    profiles.push_back(std::make_unique<CFPXFixture>());
    CFPXFixture *profile = profiles.back().get();
    profile->setFamily(family);
    profile->setWeight(family == 2 ? 4200 : 21000);
    CFPXVisualSettings visual;
    visual.sizeX = -1;
    visual.sizeY = -1;
    visual.sizeZ = -1;
    visual.fixtureType = types[family];
    visual.objectFile2 = QLatin1String(models[family]);
    visual.lampOutput = family == 2 ? 500 : 12000;
    visual.lampTemperature = 6500;
    visual.beamOpening = family == 1 ? 40 : 18;
    visual.beamOpening2 = 25;
    visual.panRange = 540;
    visual.tiltRange = 270;
    visual.panTime = 2400;
    visual.tiltTime = 1600;
    profile->setVisualSettings(visual);
    for (int i = 0; i < beams; ++i) {
        auto *beam = new CFPXBeam(profile);
        beam->setPosition(float(i), 0.0f);
        profile->addBeam(beam, QPointF(i, 0));
    }
    QDialogLibrarySettings::initModelResources();
    auto *dialog = new QDialogLibrarySettings(profile, nullptr);
    dialog->setPalette(style.standardPalette());
    dialog->setStyleSheet(style.expandedStyleSheet());
    dialog->show();
    QTest::qWaitForWindowExposed(dialog);
    QTest::qWait(300);
    return Shot{dialog, true};
}

// The profile dialog's beams button pressed on a four-cell bar: the window
// with one numbered disc per beam where the profile places it.
Shot korvo2BeamsWindow(Ko2_Style &style, std::vector<std::unique_ptr<CFPXFixture>> &profiles)
{
    const Shot dialog = korvo2ProfileDialog(style, profiles, 1, 4);
    auto *settings = static_cast<QDialogLibrarySettings *>(dialog.widget);
    QTest::mouseClick(settings->beamsButton(), Qt::LeftButton);
    QWidget *window = settings->beamsWindow();
    if (!window) {
        delete settings;
        return Shot{};
    }
    // The shot owns what it shows: the window goes on alone and the dialog
    // that opened it is gone, as after the user closed it.
    window->setParent(nullptr, window->windowFlags());
    delete settings;
    window->show();
    window->setPalette(style.standardPalette());
    window->setStyleSheet(style.expandedStyleSheet());
    QTest::qWaitForWindowExposed(window);
    return Shot{window, true};
}

// A dock's panel on the dark ground the docks give it.
Shot korvo2PanelShot(Ko2_Style &style, QWidget *panel, const QSize &size)
{
    auto *holder = new QDialog;
    holder->setPalette(style.standardPalette());
    holder->setStyleSheet(style.expandedStyleSheet());
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(panel);
    holder->resize(QVexStyle::scaledLength(size.width()), QVexStyle::scaledLength(size.height()));
    return Shot{holder, true};
}

// The positions wizard in a mode over six selected heads (the demo stage's
// four and two more), with a first value set where the mode has one.
Shot korvo2PositionsWizard(Ko2_Style &style, CFPXFixture *profile, int mode, float first)
{
    CKoProject *project = CKoProject::instance();
    for (int i = project->koFixtures().size(); i < 6; ++i) {
        auto *head = new CKoFixture(profile);
        head->setName(QStringLiteral("Head %1").arg(i + 1));
        head->setPosition(QVector3D(-300.0f + 200.0f * float(i), 440.0f, 0.0f));
        project->addFixtureObject(head);
    }
    project->clearSelection();
    for (int i = 0; i < 6; ++i)
        project->koFixtures().at(i)->setSelected(true, true);
    auto *wizard = new CPositionsWizard;
    wizard->onProjectEvent(project, IProjectObserver::Current);
    wizard->selectMode(mode);
    if (first > 0.0f)
        wizard->panel(mode)->setValues(first, 1.0f, 1.0f);
    return korvo2PanelShot(style, wizard, QSize(380, 200));
}

// The object properties panel for one 3D object (0), two objects that
// differ in name, Y and scale (1), or a locked object (2).
Shot korvo2PropertiesPanel(Ko2_Style &style, int kind)
{
    static CKoObject3D first(QStringLiteral("Back wall"), QStringLiteral("wall.3ds"));
    static CKoObject3D second(QStringLiteral("Side wall"), QStringLiteral("wall.3ds"));
    for (CKoObject3D *object : {&first, &second})
        object->setSelected(false, true);
    first.setPosition(QVector3D(120, 0, -450));
    first.setRotation(QVector3D(0, 90, 0));
    first.setLocked(kind == 2);
    auto *material = new SMaterial;
    material->colour = QColor(180, 40, 30);
    material->textureFile = QStringLiteral("/Library/Textures/bricks.jpg");
    first.replaceOwnMaterial(material);
    second.setPosition(QVector3D(120, 250, -450));
    second.setScale(QVector3D(2, 1, 1));
    first.setSelected(true, true);
    if (kind == 1)
        second.setSelected(true, true);
    auto *panel = new CPropertiesEditor;
    panel->resize(QVexStyle::scaledLength(440), QVexStyle::scaledLength(340));
    panel->setPalette(style.standardPalette());
    panel->setStyleSheet(style.expandedStyleSheet());
    panel->setAutoFillBackground(true);
    return Shot{panel, true};
}

int korvo2Page(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QString out = QStringLiteral("screens");
    QString library;
    QString only;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--out"))
            out = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--library"))
            library = QFileInfo(args.at(i + 1)).absoluteFilePath();
        else if (args.at(i) == QLatin1String("--only"))
            only = args.at(i + 1);
    }
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    auto *style = new Ko2_Style;
    Ko2_Style::setInstance(style);
    QTemporaryDir folder;
    std::unique_ptr<CFPXFixture> profile;
    std::vector<quint8> frames;
    std::vector<quint8> monitorFrames;
    std::vector<std::unique_ptr<CFPXFixture>> libraryProfiles;

    // The main view starts the renderer; the stage needs its context.
    auto *stage = new QWidget;
    auto *stageLayout = new QVBoxLayout(stage);
    stageLayout->setContentsMargins(0, 0, 0, 0);
    auto *mainView = new OpenGLWidget(OpenGLWidget::MainView, stage);
    stageLayout->addWidget(mainView);
    stage->resize(QVexStyle::scaledLength(480), QVexStyle::scaledLength(300));
    stage->show();
    QTextStream report(stdout);
    if (!QTest::qWaitForWindowExposed(stage) || !CEngine::instance()->isInitialized()) {
        report << "korvo2: the renderer did not start\n";
        return 1;
    }
    mainView->makeCurrent();
    if (!buildKorvo2Stage(library, folder, profile, frames)) {
        report << "korvo2: the demo stage could not be built\n";
        return 1;
    }
    // From low in the room, looking up at the lamps, so that their lenses
    // face the camera.
    mainView->gizmo()->camera()->setView(
        SCameraView{20.0f * float(M_PI) / 180.0f, 0.0f, QVector3D(0.0f, -350.0f, 800.0f)});
    // The stage at a quality; the camera glides into its view over a few
    // frames.
    const auto atQuality = [stage, mainView](int quality) {
        CEngine *engine = CEngine::instance();
        engine->setQuality(quality);
        mainView->makeCurrent();
        engine->setViewportSize(mainView->width(), mainView->height(), float(mainView->devicePixelRatioF()));
        for (int i = 0; i < 40; ++i)
            mainView->grabFramebuffer();
        return Shot{stage, false};
    };
    const QList<QPair<const char *, std::function<Shot()>>> rows{
        {"korvo2-stage-quality-8", [atQuality] { return atQuality(8); }},
        {"korvo2-stage-quality-32", [atQuality] { return atQuality(32); }},
        {"korvo2-wire-views",
         [] {
             // The wire views clear to transparent over the window's dark
             // background.
             auto *views = new QWidget;
             views->setObjectName(QStringLiteral("korvo2WireViews"));
             views->setStyleSheet(QStringLiteral("#korvo2WireViews { background-color: black; }"));
             views->setAttribute(Qt::WA_StyledBackground);
             auto *layout = new QHBoxLayout(views);
             layout->setContentsMargins(0, 0, 0, 0);
             for (int kind : {OpenGLWidget::TopView, OpenGLWidget::FrontView, OpenGLWidget::RightView})
                 layout->addWidget(new OpenGLWidget(kind, views));
             views->resize(QVexStyle::scaledLength(720), QVexStyle::scaledLength(240));
             return Shot{views, true};
         }},
        {"korvo2-stage-beams",
         [stage, mainView] {
             // The heads' beams in fog with shadows on, from low in the room.
             CEngine *engine = CEngine::instance();
             engine->setQuality(8);
             engine->setFogEnabled(true);
             engine->setFogLevel(0.5f);
             engine->setFogTarget(0.5f);
             engine->setBeamLevel(0.5f);
             engine->setBeamTarget(0.5f);
             engine->setShadowsEnabled(true);
             mainView->makeCurrent();
             engine->setViewportSize(mainView->width(), mainView->height(), float(mainView->devicePixelRatioF()));
             for (int i = 0; i < 40; ++i)
                 mainView->grabFramebuffer();
             return Shot{stage, false};
         }},
        {"korvo2-build-gizmos",
         [mainView] {
             // The build view with the second head selected, grabbed once
             // per transform kind: move, rotate, scale.
             CGizmo *gizmo = mainView->gizmo();
             CKoProject *project = CKoProject::instance();
             gizmo->setMode(CGizmo::BuildMode);
             CKoObject *head = project->koFixtures().value(1);
             if (head)
                 head->setSelected(true, true);
             // Close to the selected head, a little from above, which the
             // camera orbits once it is selected.
             const SCameraView before = gizmo->camera()->view();
             gizmo->camera()->setView(SCameraView{15.0f * float(M_PI) / 180.0f, 0.0f, QVector3D(0.0f, 0.0f, 700.0f)});
             auto *grabs = new QWidget;
             auto *layout = new QHBoxLayout(grabs);
             layout->setContentsMargins(0, 0, 0, 0);
             layout->setSpacing(QVexStyle::scaledLength(4));
             for (int kind : {CGizmo::Move, CGizmo::Rotate, CGizmo::Scale}) {
                 gizmo->setTransformKind(kind);
                 mainView->makeCurrent();
                 for (int i = 0; i < 30; ++i)
                     mainView->grabFramebuffer();
                 auto *label = new QLabel(grabs);
                 label->setPixmap(QPixmap::fromImage(mainView->grabFramebuffer()));
                 layout->addWidget(label);
             }
             gizmo->setMode(CGizmo::ShowMode);
             gizmo->setTransformKind(CGizmo::Move);
             gizmo->camera()->setView(before);
             return Shot{grabs, true};
         }},
        {"korvo2-fixture-preview",
         [&folder] {
             // The built-in moving head's parts, as a profile's model folder.
             const QString models = folder.filePath(QStringLiteral("preview"));
             QDir().mkpath(models);
             for (const char *part : {"base", "hang", "head", "bulb"}) {
                 const QString name = QString::fromLatin1(part);
                 QFile::copy(QStringLiteral(":/models/movingHead/") + name + QStringLiteral(".dae"),
                             models + QLatin1Char('/') + name.toUpper() + QStringLiteral(".DAE"));
             }
             auto *preview = new Preview3D::CPreview3D2;
             preview->resize(QVexStyle::scaledLength(260), QVexStyle::scaledLength(260));
             preview->loadFixture(models);
             return Shot{preview, true};
         }},
        {"korvo2-scene-settings",
         [style] {
             auto *dialog = new CSceneSettingsDialog(nullptr);
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-dmx-monitor",
         [style, &monitorFrames] {
             // Universe 3: a wave over the first half, a ramp over the
             // second, and a few channels at 0 that show no level.
             monitorFrames.assign(CKorvo2App::FrameBytes, 0);
             quint8 *universe = monitorFrames.data() + 2 * 512;
             for (int k = 0; k < 512; ++k) {
                 if (k % 29 == 5)
                     continue;
                 universe[k] = k < 256 ? quint8(128 + 127 * std::sin(k / 12.0)) : quint8(k - 256);
             }
             auto *dialog = new QDialogDmxOut;
             dialog->setFrames(monitorFrames.data(), CKorvo2App::UniverseCount);
             dialog->universeBox()->setCurrentIndex(2);
             dialog->view()->setValues(universe);
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-profile-head", [style, &libraryProfiles] { return korvo2ProfileDialog(*style, libraryProfiles, 0); }},
        {"korvo2-profile-object",
         [style, &libraryProfiles] { return korvo2ProfileDialog(*style, libraryProfiles, 1); }},
        {"korvo2-profile-laser", [style, &libraryProfiles] { return korvo2ProfileDialog(*style, libraryProfiles, 2); }},
        {"korvo2-profile-beams", [style, &libraryProfiles] { return korvo2BeamsWindow(*style, libraryProfiles); }},
        {"korvo2-import-patch-boxes",
         [style] {
             // The patch import's question and its missing-profile box, side
             // by side as the main window's overlay shows them one at a time.
             auto *panel = new QWidget;
             auto *layout = new QHBoxLayout(panel);
             layout->setSpacing(QVexStyle::scaledLength(12));
             for (QMessageBox *box : {CKoProject::makeImportQuestion(panel),
                                      CKoProject::makeLibraryFailureBox(QStringLiteral("Spot 575.fpx2"), panel)}) {
                 box->setWindowFlags(Qt::Widget);
                 layout->addWidget(box, 0, Qt::AlignTop);
             }
             panel->setPalette(style->standardPalette());
             panel->setStyleSheet(style->expandedStyleSheet());
             // The sheet leaves panels see-through: the dock behind them is dark.
             panel->setAttribute(Qt::WA_StyledBackground);
             panel->setStyleSheet(QStringLiteral("#CSceneTreeView { background-color: %1; }")
                                      .arg(QVexStyle::instance()->color(1).name()));
             return Shot{panel, true};
         }},
        {"korvo2-add-fixture-search",
         [style, &library] {
             // A fixture search typed, a profile and then its second mode
             // chosen: the label and the lists follow the mode.
             setProfileLibraryPathOverride(library + QLatin1Char('/'));
             auto *dialog = new Ko2::QDialogAddFixture;
             setProfileLibraryPathOverride(QString());
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             dialog->searchBox()->setText(QStringLiteral("head"));
             Ko2::QControlFixtureList *tree = dialog->libraryTree();
             const QModelIndex brand = tree->model()->index(0, 0);
             const QModelIndex head = tree->model()->index(0, 0, brand);
             tree->setCurrentIndex(head);
             const QModelIndex mode = tree->model()->index(1, 0, head);
             if (mode.isValid())
                 tree->setCurrentIndex(mode);
             return Shot{dialog, true};
         }},
        {"korvo2-add-fixture-brand",
         [style, &library] {
             setProfileLibraryPathOverride(library + QLatin1Char('/'));
             auto *dialog = new Ko2::QDialogAddFixture;
             setProfileLibraryPathOverride(QString());
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             dialog->searchBox()->brandAction()->setChecked(true);
             dialog->searchBox()->setText(QStringLiteral("user"));
             return Shot{dialog, true};
         }},
        // -- Korvo2's main window --
        {"korvo2-window-live",
         [mainView] {
             Ko2_MainWindow *window = nullptr;
             return Shot{korvo2MainWindow(mainView, &window, false), true};
         }},
        {"korvo2-window-build",
         [mainView] {
             Ko2_MainWindow *window = nullptr;
             return Shot{korvo2MainWindow(mainView, &window, true), true};
         }},
        {"korvo2-menu-file", [mainView] { return korvo2MenuOpen(mainView, &Ko2_MainWindow::fileMenu); }},
        {"korvo2-menu-camera", [mainView] { return korvo2MenuOpen(mainView, &Ko2_MainWindow::cameraMenu); }},
        {"korvo2-menu-language", [mainView] { return korvo2MenuOpen(mainView, &Ko2_MainWindow::languageMenu); }},
        {"korvo2-menu-help", [mainView] { return korvo2MenuOpen(mainView, &Ko2_MainWindow::helpMenu); }},
        {"korvo2-about",
         [mainView] {
             // The About screen over the window, as it opens centred on it.
             Ko2_MainWindow *window = nullptr;
             std::unique_ptr<QMainWindowBorderless> frame(korvo2MainWindow(mainView, &window, false));
             QPixmap picture = frame->grab();
             const QString version = QCoreApplication::applicationVersion();
             QCoreApplication::setApplicationVersion(QStringLiteral("2.0.3"));
             window->showSplashScreen(true);
             QCoreApplication::setApplicationVersion(version);
             QVexSplashScreen *splash = window->splashScreen();
             QTest::qWaitForWindowExposed(splash);
             const QPixmap about = splash->grab();
             {
                 QPainter painter(&picture);
                 painter.drawPixmap((picture.width() - about.width()) / 2, (picture.height() - about.height()) / 2,
                                    about);
             }
             auto *shown = new QLabel;
             shown->setPixmap(picture);
             shown->setFixedSize(picture.size());
             return Shot{shown, true};
         }},
        {"korvo2-save-prompt",
         [] {
             return Shot{new CSaveChangesDialog(nullptr), true};
         }},
        {"korvo2-open-error",
         [] {
             return Shot{new QMessageBox(QMessageBox::Critical, Ko2_MainWindow::openErrorTitle(),
                                         Ko2_MainWindow::openErrorText(QStringLiteral("/shows/Festival.ko2")),
                                         QMessageBox::Ok),
                         true};
         }},
        {"korvo2-save-error",
         [] {
             return Shot{new QBorderlessMessageBox(nullptr, QStringLiteral("An error occurred"),
                                                   QStringLiteral("Save File error"), QDialogButtonBox::Ok),
                         true};
         }},
        // -- end Korvo2's main window --
        // -- Korvo2's scene tree --
        {"korvo2-scene-tree",
         [] {
             return Shot{korvo2SceneTree(false), true};
         }},
        {"korvo2-scene-tree-menu",
         [] {
             return Shot{korvo2SceneTree(true), true};
         }},
        {"korvo2-delete-question",
         [] {
             return Shot{new QBorderlessMessageBox(nullptr, QStringLiteral("Delete"),
                                                   QStringLiteral("Would you like to delete the selected object?"),
                                                   QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                   QDialogButtonBox::No),
                         true};
         }},
        {"korvo2-room-refused",
         [] {
             return Shot{
                 new QBorderlessMessageBox(
                     nullptr, QStringLiteral("Delete"),
                     QStringLiteral("The room \"Scene\" cannot be deleted. Its walls can be deleted one by one."),
                     QDialogButtonBox::Ok, QDialogButtonBox::Ok),
                 true};
         }},
        {"korvo2-unit-question",
         [style] {
             QDialog *dialog = CSceneTreeView::makeUnitDialog(nullptr, QStringLiteral("truss-corner-tower.3ds"));
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-patch-overlap-question",
         [] {
             const QString text =
                 Ko2::QDialogAddFixture::overlapQuestion({QStringLiteral("Spot 1"), QStringLiteral("Spot 2"),
                                                          QStringLiteral("Wash 1"), QStringLiteral("Wash 2")});
             return Shot{new QBorderlessMessageBox(nullptr, QStringLiteral("Add fixture"), text,
                                                   QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No),
                         true};
         }},
        // -- end Korvo2's scene tree --
        // -- Korvo2's editing panels --
        {"korvo2-wizard-line",
         [style, &profile] { return korvo2PositionsWizard(*style, profile.get(), PositionsLine, 600.0f); }},
        {"korvo2-wizard-circle",
         [style, &profile] { return korvo2PositionsWizard(*style, profile.get(), PositionsCircle, 250.0f); }},
        {"korvo2-wizard-matrix",
         [style, &profile] { return korvo2PositionsWizard(*style, profile.get(), PositionsMatrix, 0.0f); }},
        {"korvo2-light-panel", [style] { return korvo2PanelShot(*style, new CLightBeamsEditor, QSize(300, 100)); }},
        {"korvo2-fixtures-panel",
         [style] {
             // Two heads, the last with an amber filter; the panel shows the last.
             CKoProject *project = CKoProject::instance();
             project->clearSelection();
             auto *first = static_cast<CKoFixture *>(project->koFixtures().at(0));
             auto *second = static_cast<CKoFixture *>(project->koFixtures().at(1));
             second->setFilterColor(QColor(255, 176, 0));
             first->setSelected(true, true);
             second->setSelected(true, true);
             auto *panel = new CPropertiesFixtures;
             panel->updateFromSelection();
             return korvo2PanelShot(*style, panel, QSize(300, 230));
         }},
        // -- end Korvo2's editing panels --
        // -- Korvo2's texture mapping and movie recorder --
        {"korvo2-texture-mapping",
         [style, &folder] {
             const QString texture = folder.filePath(QStringLiteral("checker.png"));
             QImage checker(64, 64, QImage::Format_RGB32);
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x)
                     checker.setPixelColor(x, y, ((x / 16 + y / 16) % 2) ? QColor(200, 60, 40) : QColor(230, 230, 220));
             checker.save(texture);
             static CKoObject3D wall(QStringLiteral("Wall"), QStringLiteral("Library/Stage/back wall.3ds"));
             auto *material = new SMaterial;
             material->textureFile = texture;
             material->textureScale = QVector2D(2.0f, 2.0f);
             material->textureOffset = QVector2D(0.5f, 0.0f);
             wall.replaceOwnMaterial(material);
             auto *dialog = new AdvancedTexturePropertieDialog({&wall}, nullptr);
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-movie-recorder",
         [style] {
             static CCamera camera;
             auto *dialog = new QDialogMovieRecorder(nullptr);
             dialog->setCamera(&camera);
             const int times[3][2] = {{25, 50}, {75, 25}, {40, 125}};
             for (const auto &time : times) {
                 dialog->OnPressAdd();
                 QStandardItemModel *model = dialog->model();
                 const int row = model->rowCount() - 1;
                 model->setData(model->index(row, 1), QVariant::fromValue(VEXTime::fromEngineTicks(time[0])));
                 model->setData(model->index(row, 2), QVariant::fromValue(VEXTime::fromEngineTicks(time[1])));
             }
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-movie-item-settings",
         [style] {
             SMovieCameraItem item;
             item.fade = 30;
             item.hold = 75;
             auto *dialog = new QDialogItemSettings(item);
             dialog->setPalette(style->standardPalette());
             dialog->setStyleSheet(style->expandedStyleSheet());
             return Shot{dialog, true};
         }},
        {"korvo2-properties-object", [style] { return korvo2PropertiesPanel(*style, 0); }},
        {"korvo2-properties-mixed", [style] { return korvo2PropertiesPanel(*style, 1); }},
        {"korvo2-properties-locked", [style] { return korvo2PropertiesPanel(*style, 2); }},
        // -- end Korvo2's texture mapping and movie recorder --
    };
    int failures = 0;
    for (const auto &row : rows) {
        const QString name = QString::fromLatin1(row.first);
        if (!only.isEmpty() && name != only)
            continue;
        if (!saveShot(name, row.second(), out, report).isEmpty())
            ++failures;
    }

    mainView->makeCurrent();
    CEngineObject::setDmxFrames(nullptr);
    delete CKoProject::instance();
    profile.reset();
    mainView->doneCurrent();
    delete stage;
    Ko2_Style::setInstance(nullptr);
    delete style;
    return failures == 0 ? 0 : 1;
}

// Runs Korvo2's page in a program of its own and counts its failures.
int runKorvo2Pass(const QString &out, const QString &library, const QString &only, QTextStream &report)
{
    QStringList arguments{QStringLiteral("--page"), QStringLiteral("korvo2"), QStringLiteral("--out"), out};
    if (!library.isEmpty())
        arguments << QStringLiteral("--library") << library;
    if (!only.isEmpty())
        arguments << QStringLiteral("--only") << only;
    QProcess pass;
    pass.setProcessChannelMode(QProcess::ForwardedChannels);
    report.flush();
    pass.start(QCoreApplication::applicationFilePath(), arguments);
    // Under the sanitizers on a busy machine the page takes minutes.
    if (!pass.waitForFinished(300000)) {
        pass.kill();
        pass.waitForFinished(5000);
        report << "korvo2: the page did not finish\n";
        return 1;
    }
    return pass.exitStatus() == QProcess::NormalExit && pass.exitCode() == 0 ? 0 : 1;
}
// -- end Korvo2's own page --

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--page") == 0 && qstrcmp(argv[i + 1], "korvo2") == 0)
            return korvo2Page(argc, argv);
    }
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
    // --shard k/n: the controller's screens are spread over shards 1 to n-1
    // and Korvo2's pass is shard n, so that no share runs long alone.
    int shard = 1;
    int shards = 1;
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
        else if (args.at(i) == QLatin1String("--shard")) {
            const QStringList parts = args.at(i + 1).split(QLatin1Char('/'));
            shard = parts.value(0).toInt();
            shards = parts.value(1).toInt();
        }
    }
    if (shards < 1 || shard < 1 || shard > shards) {
        std::fprintf(stderr, "--shard wants k/n with 1 <= k <= n\n");
        return 2;
    }
    const bool korvo2Shard = shard == shards;
    const int controllerShards = shards > 1 ? shards - 1 : 1;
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

    loadProgramFonts();
    CTriggerMappingControlOverlay::installFactory();
    Ko2_MainWindow::setViewFactory(korvo2StandInView);
    auto *style = new QZentrova5Style;
    style->setRatio(ratio > 0.0f ? ratio : 1.0f);

    Demo demo;
    demo.mainWindow = new QZentrova5MainWindow;
    demo.mainWindow->setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    app.setMainWindow(demo.mainWindow);
    style->styleSheet();
    QApplication::setStyle(style);
    demo.frame = new QPXR5MainWindowBorderless(QCoreApplication::applicationName());
    demo.frame->setMainWidget(demo.mainWindow);
    style->applyTo(demo.mainWindow);
    demo.mainWindow->initialize();
    buildDemoProject(demo);
    addDemoMappings(demo);
    demo.frame->resize(int(style->scaled(1280)), int(style->scaled(800)));
    demo.frame->show();
    demo.mainWindow->OnUpdateView();

    int failures = 0;
    QTextStream report(stdout);
    int index = -1;
    for (const Screen &screen : screens()) {
        const QString name = QString::fromLatin1(screen.name);
        ++index;
        if (!only.isEmpty() && name != only)
            continue;
        if ((shards > 1 && korvo2Shard) || index % controllerShards != (shard - 1) % controllerShards)
            continue;
        Shot shot = screen.build(demo);
        if (!shot.widget) {
            report << name << ": not built\n";
            ++failures;
            continue;
        }
        if (!saveShot(name, shot, out, report).isEmpty())
            ++failures;
    }
    if (korvo2Shard && (only.isEmpty() || only.startsWith(QLatin1String("korvo2-"))))
        failures += runKorvo2Pass(out, library, only, report);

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

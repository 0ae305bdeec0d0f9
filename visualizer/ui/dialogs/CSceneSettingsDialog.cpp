/*
 * Shows the scene's settings and applies each change at once to the project, the configuration or
 * the engine, so accepting has nothing left to store. The constructor first notes the opening
 * values, and reject writes them back. Most slots store their value and then call refresh, which
 * reloads the other controls from the stored settings, while m_updating keeps the signals this
 * causes from being taken for user input. Lengths are stored in centimetres and converted only on
 * their way to and from the boxes.
 */
#include "CSceneSettingsDialog.h"

#include "CEngine.h"
#include "CFloatSpinBox.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "Ko_Buttons.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

namespace {

// Width, height and depth in centimetres: 10 m by 5 m by 10 m.
const QVector3D kDefaultStageSize(1000.0f, 500.0f, 1000.0f);
// Each value needs its case in qualityButton, which ties it to a radio button; a value missing
// here could be shown but not chosen.
const int kQualities[] = {4, 8, 32};

CKoConfiguration &sceneSettingsConfiguration()
{
    // Asked for on each call and not kept, so a configuration created later takes over from the
    // defaults.
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        return *configuration;
    // The application makes its configuration before any window. Without
    // one (a tool showing the dialog) the defaults stand in, never saved.
    static const std::unique_ptr<CKoConfiguration> standIn([] {
        CKoConfiguration *defaults = CKoConfiguration::createDefault();
        defaults->setModified(false);
        return defaults;
    }());
    return *standIn;
}

// The quality also goes to the file at once: the renderer reads it there
// when it starts, and a crash must not lose it.
void sceneSettingsWriteQuality(int quality)
{
    // Used for a new choice and for the way back in reject, so a cancelled dialog also leaves its
    // opening quality in the file.
    CEngine::instance()->setQuality(quality);
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    configuration.setQuality(quality);
    configuration.settings.sync();
}

// The renderer follows these at once, not at the next start.
void sceneSettingsSetShadow(CKoConfiguration &configuration, bool on)
{
    configuration.setShadow(on);
    CEngine::instance()->setShadowsEnabled(on);
}

void sceneSettingsSetAntiAliasing(CKoConfiguration &configuration, bool on)
{
    configuration.setAntiAliasing(on);
    CEngine::instance()->setFxaaEnabled(on);
}

QLabel *sceneSettingsLabel(QWidget *parent, int minimumWidth = 0)
{
    // Created without text, which retranslate supplies. The minimum width is given unscaled; 0
    // leaves the label at its natural width.
    auto *label = new QLabel(parent);
    if (minimumWidth > 0)
        label->setMinimumWidth(QVexStyle::scaledLength(minimumWidth));
    return label;
}

QRadioButton *sceneSettingsRadio(QWidget *parent)
{
    auto *button = new QRadioButton(parent);
    button->setMinimumWidth(QVexStyle::scaledLength(100));
    return button;
}

QSpacerItem *sceneSettingsSpacer()
{
    // The oversized hint makes these columns claim the spare width between the label and box
    // pairs. The policy still lets them shrink, so the row fits the fixed content width.
    return new QSpacerItem(9999, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CSceneSettingsDialog::CSceneSettingsDialog(QWidget *parent)
    : QDialogBorderless(parent, QDialogButtonBox::Ok)
{
    setObjectName(QStringLiteral("CSceneSettingsDialog"));
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    // These values must be read before any control can change a setting, as reject has nothing
    // else to go back to. The stage size comes from the project, the quality from the engine and
    // the rest from the configuration.
    m_opening.importPositions = configuration.importPositions;
    m_opening.selectFixtures = configuration.selectImportedFixtures;
    m_opening.stageSize = CKoProject::instance()->roomSize();
    m_opening.quality = CEngine::instance()->quality();
    m_opening.metric = configuration.unitSystem;
    m_opening.gridWidth = configuration.gridWidth;
    m_opening.gridHeight = configuration.gridHeight;
    m_opening.snappingGrid = configuration.snappingGrid;
    m_opening.snappingMeshes = configuration.snappingMeshes;
    m_opening.antiAliasing = configuration.antiAliasing;
    m_opening.shadow = configuration.shadow;

    // The order matters: the texts and values need the controls to exist, and connecting last lets
    // the first values go in without running a slot.
    buildLayout();
    retranslate();
    refresh();
    connectControls();
}

int CSceneSettingsDialog::run(QWidget *parent)
{
    int result = QDialog::Rejected;
    {
        // The inner block destroys the dialog before the scene is brought up to date.
        CSceneSettingsDialog dialog(parent);
        result = dialog.exec();
    }
    // Done for either result, because reject sets the room size again as well.
    CKoProject::instance()->resizeWalls();
    CKoProject::instance()->setTransformsDirty(true);
    CEngine *engine = CEngine::instance();
    // Passes the view's present size on again; skipped while there is no view area, when either
    // side is still 0.
    if (engine->viewWidth() > 0.0f && engine->viewHeight() > 0.0f)
        engine->setViewportSize(int(engine->viewWidth()), int(engine->viewHeight()), engine->pixelRatio());
    return result;
}

CFloatSpinBox *CSceneSettingsDialog::makeLengthBox()
{
    // Made without a parent: adding the box to a grid that ends up in the content's layout gives
    // it one. A box left out of the layout would have no owner.
    auto *box = new CFloatSpinBox(nullptr, 1.0f, 1.0f, 10000.0f);
    // Whole numbers are shown, but the stored value keeps its fraction until the user edits this
    // box, because refresh does not write back what the box rounds.
    box->setDecimals(0);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" cm"));
    // The panels' narrow box would cut "10000 cm".
    box->setMaximumWidth(QVexStyle::scaledLength(80));
    return box;
}

void CSceneSettingsDialog::buildLayout()
{
    auto *content = new QWidget(this);
    content->setFixedSize(QVexStyle::scaledLength(600), QVexStyle::scaledLength(300));
    auto *rows = new QVBoxLayout(content);
    const int gap = QVexStyle::scaledLength(10);
    rows->setSpacing(gap);
    rows->setContentsMargins(gap, gap, gap, gap);

    auto *unitRow = new QHBoxLayout;
    m_unitLabel = sceneSettingsLabel(content, 100);
    m_metric = sceneSettingsRadio(content);
    m_imperial = sceneSettingsRadio(content);
    // The choice of feet is not offered on screen, yet the button stays in its group, and refresh
    // and onImperialPressed handle it like the other one.
    m_imperial->setVisible(false);
    // All radio buttons here share one parent, and Qt would make them exclude each other across
    // rows. A group for the units and another for the quality keep the two choices independent.
    auto *unitGroup = new QButtonGroup(this);
    unitGroup->addButton(m_metric);
    unitGroup->addButton(m_imperial);
    unitRow->addWidget(m_unitLabel);
    unitRow->addWidget(m_metric);
    unitRow->addWidget(m_imperial);
    unitRow->addStretch();
    rows->addLayout(unitRow);

    auto *grid = new QGridLayout;
    // The spacers take columns 1, 4, 7 and 10. Between them lie the row title in column 0, the
    // label and box pairs in 2 and 3, 5 and 6, 8 and 9, and the reset button in 11.
    for (int column : {1, 4, 7, 10}) {
        for (int row = 0; row < 3; ++row)
            grid->addItem(sceneSettingsSpacer(), row, column);
    }
    m_stageLabel = sceneSettingsLabel(content);
    m_gridLabel = sceneSettingsLabel(content);
    m_snappingLabel = sceneSettingsLabel(content);
    m_stageWidthLabel = sceneSettingsLabel(content);
    m_stageHeightLabel = sceneSettingsLabel(content);
    m_stageDepthLabel = sceneSettingsLabel(content);
    m_gridWidthLabel = sceneSettingsLabel(content);
    m_gridHeightLabel = sceneSettingsLabel(content);
    m_objectSnappingLabel = sceneSettingsLabel(content);
    m_gridSnappingLabel = sceneSettingsLabel(content);
    m_stageWidth = makeLengthBox();
    m_stageHeight = makeLengthBox();
    m_stageDepth = makeLengthBox();
    m_gridWidth = makeLengthBox();
    m_gridHeight = makeLengthBox();
    m_objectSnapping = makeLengthBox();
    m_gridSnapping = makeLengthBox();
    m_reset = makeIconicButton(0xE9DA, 16, QSize(QVexStyle::scaledLength(16), QVexStyle::scaledLength(16)), content,
                               false);
    grid->addWidget(m_stageLabel, 0, 0);
    grid->addWidget(m_stageWidthLabel, 0, 2);
    grid->addWidget(m_stageWidth, 0, 3);
    grid->addWidget(m_stageHeightLabel, 0, 5);
    grid->addWidget(m_stageHeight, 0, 6);
    grid->addWidget(m_stageDepthLabel, 0, 8);
    grid->addWidget(m_stageDepth, 0, 9);
    grid->addWidget(m_reset, 0, 11);
    grid->addWidget(m_gridLabel, 1, 0);
    grid->addWidget(m_gridWidthLabel, 1, 2);
    grid->addWidget(m_gridWidth, 1, 3);
    grid->addWidget(m_gridHeightLabel, 1, 5);
    grid->addWidget(m_gridHeight, 1, 6);
    grid->addWidget(m_snappingLabel, 2, 0);
    grid->addWidget(m_objectSnappingLabel, 2, 2);
    grid->addWidget(m_objectSnapping, 2, 3);
    grid->addWidget(m_gridSnappingLabel, 2, 5);
    grid->addWidget(m_gridSnapping, 2, 6);
    rows->addLayout(grid);

    auto *patchRow = new QHBoxLayout;
    auto *patchTitle = new QVBoxLayout;
    m_patchLabel = sceneSettingsLabel(content);
    patchTitle->addWidget(m_patchLabel);
    // Keeps the title level with the first of the two check boxes instead of centred between them.
    patchTitle->addStretch();
    auto *patchBoxes = new QVBoxLayout;
    m_importPositions = new QCheckBox(content);
    m_selectFixtures = new QCheckBox(content);
    patchBoxes->addWidget(m_importPositions);
    patchBoxes->addWidget(m_selectFixtures);
    patchRow->addLayout(patchTitle);
    patchRow->addLayout(patchBoxes);
    patchRow->addStretch();
    rows->addLayout(patchRow);

    auto *qualityRow = new QHBoxLayout;
    m_qualityLabel = sceneSettingsLabel(content);
    m_low = sceneSettingsRadio(content);
    m_medium = sceneSettingsRadio(content);
    m_best = sceneSettingsRadio(content);
    // Kept as a member, unlike the unit group, because refresh has to switch its exclusivity off
    // and on.
    m_qualityGroup = new QButtonGroup(this);
    qualityRow->addWidget(m_qualityLabel);
    for (QRadioButton *button : {m_low, m_medium, m_best}) {
        m_qualityGroup->addButton(button);
        qualityRow->addWidget(button);
    }
    qualityRow->addStretch();
    rows->addLayout(qualityRow);

    auto *shadowRow = new QHBoxLayout;
    m_shadowLabel = sceneSettingsLabel(content);
    m_shadow = new QCheckBox(content);
    shadowRow->addWidget(m_shadowLabel);
    shadowRow->addWidget(m_shadow);
    shadowRow->addStretch();
    rows->addLayout(shadowRow);

    auto *antiAliasingRow = new QHBoxLayout;
    m_antiAliasingLabel = sceneSettingsLabel(content);
    m_antiAliasing = new QCheckBox(content);
    antiAliasingRow->addWidget(m_antiAliasingLabel);
    antiAliasingRow->addWidget(m_antiAliasing);
    antiAliasingRow->addStretch();
    rows->addLayout(antiAliasingRow);
    // Takes the height left over in the fixed-size content, so the rows stay together at the top.
    rows->addStretch();

    setContentWidget(content);
}

void CSceneSettingsDialog::connectControls()
{
    // valueChanged is overloaded, so the version carrying the number has to be picked explicitly.
    const auto boxChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(m_reset, &QPushButton::clicked, this, &CSceneSettingsDialog::onSceneSizeReset);
    connect(m_stageWidth, boxChanged, this, &CSceneSettingsDialog::onSceneSizeXChanged);
    connect(m_stageHeight, boxChanged, this, &CSceneSettingsDialog::onSceneSizeYChanged);
    connect(m_stageDepth, boxChanged, this, &CSceneSettingsDialog::onSceneSizeZChanged);
    connect(m_gridWidth, boxChanged, this, &CSceneSettingsDialog::onGridWidthChanged);
    connect(m_gridHeight, boxChanged, this, &CSceneSettingsDialog::onGridHeightChanged);
    connect(m_gridSnapping, boxChanged, this, &CSceneSettingsDialog::onSnappingGridChanged);
    connect(m_objectSnapping, boxChanged, this, &CSceneSettingsDialog::onSnappingMeshsChanged);
    // clicked and buttonClicked report user clicks and not setChecked, so refresh cannot trigger
    // the unit and quality slots. The valueChanged and stateChanged signals also fire for changes
    // made by code, which is why their slots need a guard.
    connect(m_metric, &QRadioButton::clicked, this, &CSceneSettingsDialog::onMetricPressed);
    connect(m_imperial, &QRadioButton::clicked, this, &CSceneSettingsDialog::onImperialPressed);
    connect(m_qualityGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &CSceneSettingsDialog::onChangeRenderingQuality);
    connect(m_importPositions, &QCheckBox::stateChanged, this, &CSceneSettingsDialog::onAutoImportPositionsChecked);
    connect(m_selectFixtures, &QCheckBox::stateChanged, this,
            &CSceneSettingsDialog::onAutoSelectImportedFixturesChecked);
    connect(m_shadow, &QCheckBox::stateChanged, this, &CSceneSettingsDialog::onShadowChecked);
    connect(m_antiAliasing, &QCheckBox::stateChanged, this, &CSceneSettingsDialog::onAntiAliasingChecked);
}

void CSceneSettingsDialog::retranslate()
{
    // Sets texts and no values, so it can run again at any time, for instance after a change of
    // language, without disturbing what the user has entered.
    setTitle(QtVexWord::tr("Settings..."));
    // The padding stays outside the translated string, so translations are looked up by "Unit:"
    // alone.
    m_unitLabel->setText(QtVexWord::tr("Unit:") + QStringLiteral("      "));
    m_metric->setText(QtVexWord::tr("Meters"));
    m_imperial->setText(QtVexWord::tr("Foot"));
    m_stageLabel->setText(QtVexWord::tr("Stage size:"));
    m_gridLabel->setText(QtVexWord::tr("Grid spacing:"));
    m_snappingLabel->setText(QtVexWord::tr("Snapping:"));
    for (QLabel *label : {m_stageWidthLabel, m_gridWidthLabel})
        label->setText(QtVexWord::tr("Width"));
    for (QLabel *label : {m_stageHeightLabel, m_gridHeightLabel})
        label->setText(QtVexWord::tr("Height"));
    m_stageDepthLabel->setText(QtVexWord::tr("Depth"));
    m_objectSnappingLabel->setText(QtVexWord::tr("Object dst"));
    m_gridSnappingLabel->setText(QtVexWord::tr("Grid dst"));
    m_patchLabel->setText(QtVexWord::tr("Patch:"));
    m_importPositions->setText(QtVexWord::tr("Automatically import the 2D positions"));
    m_importPositions->setToolTip(
        QtVexWord::tr("In the position wizard, you can import the 2D positions of the fixtures patched in the "
                      "lighting software.\nBy checking this option, the 2D positions of the fixtures selected in "
                      "Korvo 2 will be automatically imported from the lighting software."));
    m_selectFixtures->setText(QtVexWord::tr("Select the imported fixtures"));
    m_selectFixtures->setToolTip(QtVexWord::tr(
        "Check this option if you want to automatically select the fixtures newly patched in the lighting software."));
    m_qualityLabel->setText(QtVexWord::tr("Rendering quality"));
    m_low->setText(QtVexWord::tr("Low"));
    m_medium->setText(QtVexWord::tr("Medium"));
    m_best->setText(QtVexWord::tr("Best"));
    m_shadowLabel->setText(QtVexWord::tr("Shadow:"));
    m_antiAliasingLabel->setText(QtVexWord::tr("AntiAliasing:"));
    for (QCheckBox *box : {m_shadow, m_antiAliasing})
        box->setText(QtVexWord::tr("Activate"));
}

QRadioButton *CSceneSettingsDialog::qualityButton(int quality) const
{
    // The counterpart of kQualities. Any other quality, such as 16, gives null, and refresh then
    // leaves all three buttons unchecked.
    switch (quality) {
    case 4:
        return m_low;
    case 8:
        return m_medium;
    case 32:
        return m_best;
    default:
        return nullptr;
    }
}

double CSceneSettingsDialog::shownLength(float centimetres) const
{
    // A true unitSystem means metric, where the stored centimetres are shown as they are;
    // otherwise they are divided into feet. storedLength is the exact counterpart, and the two
    // must change together.
    return sceneSettingsConfiguration().unitSystem ? double(centimetres) : centimetres / CentimetresPerFoot;
}

float CSceneSettingsDialog::storedLength(double shown) const
{
    return float(sceneSettingsConfiguration().unitSystem ? shown : shown * CentimetresPerFoot);
}

// Reloads every control from the stored settings except the one passed as skip, which is normally
// the one being edited. Writing to that box while the user types would reformat the text under the
// cursor.
void CSceneSettingsDialog::refresh(QObject *skip)
{
    // A counter rather than a flag, so a refresh inside another one would not lift the guard too
    // early. Without it, a box that rounds 250.4 to 250 would store the rounded value through its
    // own slot.
    ++m_updating;
    const CKoConfiguration &configuration = sceneSettingsConfiguration();
    const QVector3D stage = CKoProject::instance()->roomSize();
    const auto write = [this, skip](CFloatSpinBox *box, float centimetres) {
        if (box != skip)
            box->setValue(shownLength(centimetres));
    };
    write(m_stageWidth, stage.x());
    write(m_stageHeight, stage.y());
    write(m_stageDepth, stage.z());
    write(m_gridWidth, configuration.gridWidth);
    write(m_gridHeight, configuration.gridHeight);
    write(m_objectSnapping, configuration.snappingMeshes);
    write(m_gridSnapping, configuration.snappingGrid);
    if (m_importPositions != skip)
        m_importPositions->setChecked(configuration.importPositions);
    if (m_selectFixtures != skip)
        m_selectFixtures->setChecked(configuration.selectImportedFixtures);
    // A click on either unit button skips both, since their group has already unchecked the other
    // one.
    if (m_metric != skip && m_imperial != skip) {
        m_metric->setChecked(configuration.unitSystem);
        m_imperial->setChecked(!configuration.unitSystem);
    }
    if (m_shadow != skip)
        m_shadow->setChecked(configuration.shadow);
    if (m_antiAliasing != skip)
        m_antiAliasing->setChecked(configuration.antiAliasing);
    if (m_qualityGroup != skip) {
        // An exclusive group cannot show none checked, which a quality
        // outside the three choices asks for.
        QRadioButton *current = qualityButton(CEngine::instance()->quality());
        // Exclusivity must be back on before returning, or the user could check several qualities
        // at once.
        m_qualityGroup->setExclusive(false);
        for (QRadioButton *button : {m_low, m_medium, m_best})
            button->setChecked(button == current);
        m_qualityGroup->setExclusive(true);
    }
    --m_updating;
}

void CSceneSettingsDialog::setStageSize(const QVector3D &size, QObject *skip)
{
    // The size is stored first, because refresh reads the stage back from the project.
    CKoProject::instance()->setRoomSize(size);
    refresh(skip);
}

void CSceneSettingsDialog::onSceneSizeXChanged(double d)
{
    if (m_updating != 0)
        return;
    // Starts from the stored size and replaces one axis. Taking all three from the boxes would
    // round the two axes the user did not touch.
    QVector3D size = CKoProject::instance()->roomSize();
    size.setX(storedLength(d));
    setStageSize(size, m_stageWidth);
}

void CSceneSettingsDialog::onSceneSizeYChanged(double d)
{
    if (m_updating != 0)
        return;
    QVector3D size = CKoProject::instance()->roomSize();
    size.setY(storedLength(d));
    setStageSize(size, m_stageHeight);
}

void CSceneSettingsDialog::onSceneSizeZChanged(double d)
{
    if (m_updating != 0)
        return;
    QVector3D size = CKoProject::instance()->roomSize();
    size.setZ(storedLength(d));
    setStageSize(size, m_stageDepth);
}

void CSceneSettingsDialog::onSceneSizeReset(bool)
{
    if (m_updating != 0)
        return;
    // The reset button is none of the controls refresh writes to, so passing it as skip gets all
    // three stage boxes updated.
    setStageSize(kDefaultStageSize, m_reset);
}

void CSceneSettingsDialog::onGridWidthChanged(double d)
{
    if (m_updating != 0)
        return;
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    // The setter takes both sides of the grid, so the stored height goes back in unrounded along
    // with the new width.
    configuration.setGridSize(storedLength(d), configuration.gridHeight);
    refresh(m_gridWidth);
}

void CSceneSettingsDialog::onGridHeightChanged(double d)
{
    if (m_updating != 0)
        return;
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    configuration.setGridSize(configuration.gridWidth, storedLength(d));
    refresh(m_gridHeight);
}

void CSceneSettingsDialog::onSnappingGridChanged(double d)
{
    if (m_updating != 0)
        return;
    // The value goes through storedLength like the stage size, so the configuration holds
    // centimetres whichever unit is shown.
    sceneSettingsConfiguration().setSnappingGrid(storedLength(d));
    refresh(m_gridSnapping);
}

void CSceneSettingsDialog::onSnappingMeshsChanged(double d)
{
    if (m_updating != 0)
        return;
    sceneSettingsConfiguration().setSnappingMeshes(storedLength(d));
    refresh(m_objectSnapping);
}

void CSceneSettingsDialog::onMetricPressed()
{
    if (m_updating != 0)
        return;
    // The unit has to be stored before the two calls below: refresh converts all length boxes by
    // it, and anything that reads the unit while being retranslated must find the new one.
    sceneSettingsConfiguration().setUnitSystem(true);
    refresh(m_metric);
    ITranslatable::retranslateAll();
}

void CSceneSettingsDialog::onImperialPressed()
{
    if (m_updating != 0)
        return;
    sceneSettingsConfiguration().setUnitSystem(false);
    refresh(m_imperial);
    ITranslatable::retranslateAll();
}

void CSceneSettingsDialog::onAutoImportPositionsChecked(int state)
{
    if (m_updating != 0)
        return;
    // stateChanged delivers a Qt::CheckState number, not a bool: checked is 2, so comparing with 1
    // or true would fail.
    sceneSettingsConfiguration().setImportPositions(state == Qt::Checked);
    refresh(m_importPositions);
}

void CSceneSettingsDialog::onAutoSelectImportedFixturesChecked(int state)
{
    if (m_updating != 0)
        return;
    sceneSettingsConfiguration().setSelectFixtures(state == Qt::Checked);
    refresh(m_selectFixtures);
}

void CSceneSettingsDialog::onChangeRenderingQuality(QAbstractButton *button)
{
    // Finds the quality from the clicked button by asking qualityButton for each value in turn. A
    // button outside the three choices stores nothing.
    for (int quality : kQualities) {
        if (qualityButton(quality) == button) {
            sceneSettingsWriteQuality(quality);
            break;
        }
    }
    refresh(m_qualityGroup);
}

void CSceneSettingsDialog::onShadowChecked(int state)
{
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    const bool on = state == Qt::Checked;
    // This comparison takes the place of the m_updating guard: when refresh sets the box from the
    // configuration, both already agree and the engine is left alone.
    if (configuration.shadow != on)
        sceneSettingsSetShadow(configuration, on);
}

void CSceneSettingsDialog::onAntiAliasingChecked(int state)
{
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    const bool on = state == Qt::Checked;
    // As with the shadow, a box that merely repeats the stored setting does not reach the
    // renderer.
    if (configuration.antiAliasing != on)
        sceneSettingsSetAntiAliasing(configuration, on);
}

// Undoes the live changes by writing back each value noted in the constructor, including those the
// user did not touch. A new setting in this dialog needs a field in m_opening and a line here, or
// cancelling would keep its change.
void CSceneSettingsDialog::reject()
{
    CKoConfiguration &configuration = sceneSettingsConfiguration();
    configuration.setImportPositions(m_opening.importPositions);
    configuration.setSelectFixtures(m_opening.selectFixtures);
    CKoProject::instance()->setRoomSize(m_opening.stageSize);
    // Goes through the same helper as a new choice, so engine, configuration and settings file all
    // return to the opening quality.
    sceneSettingsWriteQuality(m_opening.quality);
    configuration.setUnitSystem(m_opening.metric);
    configuration.setGridSize(m_opening.gridWidth, m_opening.gridHeight);
    configuration.setSnappingGrid(m_opening.snappingGrid);
    configuration.setSnappingMeshes(m_opening.snappingMeshes);
    // Compared first, so the renderer is not switched when the setting is already back at its
    // opening value.
    if (configuration.antiAliasing != m_opening.antiAliasing)
        sceneSettingsSetAntiAliasing(configuration, m_opening.antiAliasing);
    if (configuration.shadow != m_opening.shadow)
        sceneSettingsSetShadow(configuration, m_opening.shadow);
    // Comes after the unit has been restored, since a unit tried out in the dialog had already
    // been passed on by the same call.
    ITranslatable::retranslateAll();
    // The base closes the dialog, so it runs once everything is restored; run() then updates the
    // walls from the restored room size.
    QDialogBorderless::reject();
}

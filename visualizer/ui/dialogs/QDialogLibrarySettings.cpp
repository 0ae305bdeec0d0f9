/*
 * Edits the visual settings of one fixture profile in four sections: type and 3D model, lamp, beam
 * angle, and pan and tilt. The constructor builds the widgets, fills them from the profile,
 * connects them and then runs updateControl, which adapts everything to the fixture family. The
 * family decides which types are listed and which sections show; choosing a type refills the model
 * list, and the selected model feeds the preview and the size fields. Edits stay in the widgets
 * and angle members until accept writes them to the profile. The family is the exception: it goes
 * into the profile at once, and reject puts the opening one back.
 */
#include "QDialogLibrarySettings.h"

#include "CFPXFixture.h"
#include "CGroupBox.h"
#include "CPreview3D2.h"
#include "Preview3DOpenGLWidget.h"
#include "QBeamLayoutView.h"
#include "QCustomComboBox.h"
#include "QGraphicsViewBeam.h"
#include "QPushButtonColor.h"
#include "QTimeEditCustom.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

// The library is static: its resources register only when asked to.
static void QDialogLibrarySettings_initResources()
{
    // The static local runs the registration on the first call only. The function stands outside
    // any namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool done = [] {
        Q_INIT_RESOURCE(fixturemodels);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// One selectable type: the text in the type list, the family it is offered for and the resource
// folder that holds its models, one subfolder each.
struct LibraryFixtureType
{
    const char *name;
    int family;
    const char *folder;
};

// The position in this table is what a profile stores as fixtureType, so inserting or reordering
// entries would change the meaning of stored profiles. "Scan" and "Multi" share one model folder.
const LibraryFixtureType kLibraryTypes[] = {
    {"Head", 0, ":/FIXTURES/HEADS"},     {"Scan", 0, ":/FIXTURES/SCANS"},   {"Trad", 0, ":/FIXTURES/TRADS"},
    {"LED", 0, ":/FIXTURES/LEDS"},       {"Roller", 0, ":/FIXTURES/ROLLERS"}, {"Multi", 0, ":/FIXTURES/SCANS"},
    {"Panel", 1, ":/FIXTURES/PANELS"},   {"Object", 1, ":/FIXTURES/OBJECTS"}, {"Laser", 2, ":/FIXTURES/LASERS"},
    {"Smoke", 3, ":/FIXTURES/OTHERS"},
};
constexpr int kLibraryTypeCount = int(sizeof(kLibraryTypes) / sizeof(kLibraryTypes[0]));

// The first type of each family in the table.
int libraryFirstType(int family)
{
    for (int type = 0; type < kLibraryTypeCount; ++type) {
        if (kLibraryTypes[type].family == family)
            return type;
    }
    // No type of that family: the count ends a search loop that starts from this result before its
    // first step.
    return kLibraryTypeCount;
}

// Brings a path into a form for comparison only, so that stored paths with backslashes or other
// letter case still match: ":\FIXTURES\HEADS\A" becomes ":/fixtures/heads/a". The path that gets
// loaded or stored keeps its own spelling.
QString libraryModelKey(const QString &path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.toLower();
}

int libraryFieldValue(const QLineEdit *edit)
{
    // toInt() gives 0 for an empty field and for a number too large for an int.
    return edit->text().toInt();
}

} // namespace

// The order matters. The sections must exist before the build methods fill them, and the fields
// are filled before the connects, so that loading the profile does not run the slots.
// updateControl comes after the connects because it relies on one of them.
QDialogLibrarySettings::QDialogLibrarySettings(CFPXFixture *profile, QWidget *parent)
    : QDialogBorderless(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel)
    , m_profile(profile)
    , m_validator(new QRegExpValidator(QRegExp(QStringLiteral("\\d+")), this))
    , m_delegate(new QStyledItemDelegate(this))
{
    QDialogLibrarySettings_initResources();
    setObjectName(QStringLiteral("QDialogLibrarySettings"));
    // The dialog frees itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    m_content = new QWidget(this);
    for (int index = 0; index < SectionCount; ++index) {
        m_sections[index] = new CGroupBox(m_content);
        m_sections[index]->setFixedWidth(490);
    }
    buildLibraryType();
    buildLamp();
    buildBeamAngle();
    buildPanTilt();
    setContentWidget(m_content);

    // Remembered before updateControl can write another family, so that reject can restore it.
    if (m_profile)
        m_openingFamily = m_profile->family();
    fillFromProfile();
    retranslate();

    connect(m_beamsButton, &QPushButton::pressed, this, &QDialogLibrarySettings::butLightBeamsPressed);
    connect(m_colorTempSlider, &QSlider::valueChanged, this, &QDialogLibrarySettings::updateColorTempValue);
    connect(m_colorTempEdit, &QLineEdit::editingFinished, this, &QDialogLibrarySettings::updateColorTempSlider);
    connect(this, &QDialogLibrarySettings::updateFixtureFamily, this, &QDialogLibrarySettings::updateControl);
    connect(this, &QDialogLibrarySettings::updateFixtureTypeSelection, m_familyPicker,
            &QGraphicsViewFixtureTypes::updateFixtureTypeSelection);
    // The model list follows the type list through this signal alone. Clearing the box sends -1,
    // whose empty text falls back to type 0; the first type added then sends 0 and lists the right
    // models.
    connect(m_typeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { update3DModelList(m_typeList->itemText(index)); });
    connect(m_modelList, &QListWidget::itemSelectionChanged, this, &QDialogLibrarySettings::update3DPreview);
    connect(m_sizeEdits[0], &QLineEdit::textChanged, this, &QDialogLibrarySettings::update3DModelX);
    connect(m_sizeEdits[1], &QLineEdit::textChanged, this, &QDialogLibrarySettings::update3DModelY);
    connect(m_sizeEdits[2], &QLineEdit::textChanged, this, &QDialogLibrarySettings::update3DModelZ);

    // Filling the type list in here also fills the model list, through the connection above.
    updateControl(fpxFixtFamily(family()));
    // A profile made in memory has no file to name the dialog after.
    if (m_profile && !m_profile->fileBaseName().isEmpty())
        setTitle(m_profile->fileBaseName());
    for (QAbstractButton *button : buttonBox()->buttons())
        button->setObjectName(QStringLiteral("std"));
    // update3DModelList selects its item with signals blocked, so the first preview has to be
    // asked for here.
    update3DPreview();

    showStoredOrModelSizes();
    // The preview's view gets its OpenGL context only once it is shown, and
    // loads the model then: the sizes not stored are read again at that
    // point.
    connect(m_preview->view(), &Preview3D::Preview3DOpenGLWidget::initDone, this,
            &QDialogLibrarySettings::showStoredOrModelSizes);
}

// Loads the selected model and shows, per axis, the stored size if it is above 0 and the model's
// own size otherwise: stored 120, 0, 80 on a model of 100 by 50 by 70 shows 120, 50, 80. Without a
// profile or a selected model nothing changes.
void QDialogLibrarySettings::showStoredOrModelSizes()
{
    const QList<QListWidgetItem *> selected = m_modelList->selectedItems();
    if (m_profile && !selected.isEmpty()) {
        m_preview->loadFixture(selected.first()->data(Qt::UserRole).toString());
        const CFPXVisualSettings visual = m_profile->visualSettings();
        const int stored[3] = {visual.sizeX, visual.sizeY, visual.sizeZ};
        // All three are read before the first setText, because textChanged passes each new text
        // straight back to the preview.
        const float shown[3] = {m_preview->modelSizeX(), m_preview->modelSizeY(), m_preview->modelSizeZ()};
        for (int axis = 0; axis < 3; ++axis)
            m_sizeEdits[axis]->setText(QString::number(stored[axis] > 0 ? stored[axis] : qRound(shown[axis])));
        // Set directly as well: setText sends no textChanged when the text stays the same, as on
        // the second run after initDone, and the model has just been loaded again.
        if (stored[0] > 0)
            m_preview->setModelSizeX(float(stored[0]));
        if (stored[1] > 0)
            m_preview->setModelSizeY(float(stored[1]));
        if (stored[2] > 0)
            m_preview->setModelSizeZ(float(stored[2]));
    }
}

bool QDialogLibrarySettings::editProfile(CFPXFixture *profile, QWidget *parent)
{
    // With WA_DeleteOnClose set, QDialog::exec deletes the dialog before it returns, so only the
    // result may be used after this call.
    auto *dialog = new QDialogLibrarySettings(profile, parent);
    return dialog->exec() == QDialog::Accepted;
}

void QDialogLibrarySettings::initModelResources()
{
    QDialogLibrarySettings_initResources();
}

QString QDialogLibrarySettings::typeName(int type)
{
    return type >= 0 && type < kLibraryTypeCount ? QLatin1String(kLibraryTypes[type].name) : QString();
}

QString QDialogLibrarySettings::typeFolder(int type)
{
    return type >= 0 && type < kLibraryTypeCount ? QLatin1String(kLibraryTypes[type].folder) : QString();
}

// The slider counts in thousands of kelvin from 1 to 22. 7500 gives 7, 500 gives 1 and 25000 gives
// 22.
int QDialogLibrarySettings::colorTempSliderPosition(int kelvin)
{
    if (kelvin > 22000)
        return 22;
    return kelvin >= 1000 ? kelvin / 1000 : 1;
}

int QDialogLibrarySettings::colorTempShown(int kelvin)
{
    // Past the slider's end the field shows 20000, not 22000.
    if (kelvin > 22000)
        return 20000;
    // Integer division drops the part below a thousand, so 6500 shows as 6000, in step with slider
    // position 6.
    return kelvin >= 1000 ? kelvin / 1000 * 1000 : 1000;
}

CGroupBox *QDialogLibrarySettings::section(int index) const
{
    return index >= 0 && index < SectionCount ? m_sections[index] : nullptr;
}

int QDialogLibrarySettings::sectionHeight(int index) const
{
    return index >= 0 && index < SectionCount ? m_heights[index] : 0;
}

// The profile is the only place where the current family is kept, so every caller sees a change as
// soon as updateControl has written it. Without a profile the answer is 0 whatever the picker
// sends.
int QDialogLibrarySettings::family() const
{
    return m_profile ? m_profile->family() : 0;
}

// The shared validator lets the user type digits only, so no sign gets in. It does not restrict
// setText from code. A width of 0 or less leaves the size to the layout.
QLineEdit *QDialogLibrarySettings::makeNumberEdit(QWidget *parent, int width)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    edit->setValidator(m_validator);
    if (width > 0)
        edit->setFixedWidth(width);
    return edit;
}

QLabel *QDialogLibrarySettings::makeLabel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setAlignment(alignment);
    return label;
}

// Builds the picker, the lists, the preview and the size fields at fixed places. Nothing is
// connected here, and the lists stay empty until updateControl runs.
void QDialogLibrarySettings::buildLibraryType()
{
    CGroupBox *group = m_sections[LibraryType];
    group->setFixedHeight(m_heights[LibraryType]);
    m_familyPicker = new QGraphicsViewFixtureTypes(this, group);
    m_familyPicker->setGeometry(20, 40, 450, 80);
    m_typeList = new QCustomComboBox(group);
    m_typeList->setItemDelegate(m_delegate);
    m_typeList->setGeometry(20, 130, 190, 20);
    m_modelList = new QListWidget(group);
    m_modelList->setGeometry(20, 160, 190, 100);
    if (const QVexStyle *style = QVexStyle::instance()) {
        // As the combo boxes' lists show their current line.
        QPalette palette = m_modelList->palette();
        palette.setColor(QPalette::Highlight, style->color(3));
        palette.setColor(QPalette::HighlightedText, style->color(6));
        m_modelList->setPalette(palette);
    }
    m_preview = new Preview3D::CPreview3D2(group);
    m_preview->setObjectName(QStringLiteral("QGraphicsView3DModel"));
    m_preview->setGeometry(230, 140, 130, 130);

    auto *sizes = new QWidget(group);
    sizes->setGeometry(360, 130, 110, 130);
    auto *grid = new QGridLayout(sizes);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int row = 0; row < 4; ++row) {
        m_sizeLabels[row] = makeLabel(sizes);
        QLineEdit *edit = makeNumberEdit(sizes, 45);
        // The user cannot type here, but setText still works and sends textChanged, which keeps
        // the preview's size in step with the shown numbers.
        edit->setReadOnly(true);
        // The fourth row is the weight, which shares the look of the sizes but has no effect on
        // the preview.
        if (row < 3)
            m_sizeEdits[row] = edit;
        else
            m_weightEdit = edit;
        grid->addWidget(m_sizeLabels[row], row, 0);
        grid->addWidget(edit, row, 1);
    }
    m_beamsButton = new QPushButton(sizes);
    m_beamsButton->setObjectName(QStringLiteral("std"));
    grid->addWidget(m_beamsButton, 4, 0, 1, 2);
}

// Creates the three panels of the section. The places given here are starting values: setupLamp
// moves, shows and hides the panels for each family.
void QDialogLibrarySettings::buildLamp()
{
    CGroupBox *group = m_sections[Lamp];
    m_luxPanel = new QWidget(group);
    m_luxPanel->setGeometry(50, 40, 195, 80);
    auto *lux = new QBoxLayout(QBoxLayout::TopToBottom, m_luxPanel);
    m_luxLabel = makeLabel(m_luxPanel, Qt::AlignCenter);
    m_luxEdit = makeNumberEdit(m_luxPanel);
    lux->addWidget(m_luxLabel);
    lux->addWidget(m_luxEdit);

    m_colorPanel = new QWidget(group);
    m_colorPanel->setGeometry(340, 40, 130, 20);
    auto *colour = new QHBoxLayout(m_colorPanel);
    colour->setContentsMargins(0, 0, 0, 0);
    m_colorLabel = makeLabel(m_colorPanel);
    m_colorButton = new QPushButtonColor(m_colorPanel);
    m_colorButton->setFixedSize(60, 20);
    colour->addWidget(m_colorLabel);
    colour->addWidget(m_colorButton);

    m_colorTempPanel = new QWidget(group);
    m_colorTempPanel->setGeometry(280, 65, 190, 50);
    auto *temperature = new QVBoxLayout(m_colorTempPanel);
    temperature->setContentsMargins(0, 0, 0, 0);
    m_colorTempLabel = makeLabel(m_colorTempPanel, Qt::AlignCenter);
    auto *row = new QHBoxLayout;
    m_colorTempSlider = new QSlider(Qt::Horizontal, m_colorTempPanel);
    m_colorTempSlider->setObjectName(QStringLiteral("SldColorTemp"));
    m_colorTempSlider->setRange(1, 22);
    m_colorTempSlider->setPageStep(1);
    m_colorTempSlider->setFixedSize(140, 20);
    // The position shown when there is no profile; otherwise updateColorTempSlider sets it from
    // the stored temperature.
    m_colorTempSlider->setValue(7);
    m_colorTempEdit = makeNumberEdit(m_colorTempPanel);
    row->addWidget(m_colorTempSlider);
    row->addWidget(m_colorTempEdit);
    temperature->addWidget(m_colorTempLabel);
    temperature->addLayout(row);
}

// The two sliders are not connected here, because their meaning depends on the family: setupBeam
// connects them each time the family is set.
void QDialogLibrarySettings::buildBeamAngle()
{
    CGroupBox *group = m_sections[BeamAngle];
    m_beamSlider1 = new QSlider(Qt::Horizontal, group);
    m_beamSlider2 = new QSlider(Qt::Horizontal, group);
    m_beamSlider1->setGeometry(20, 60, 130, 20);
    m_beamSlider2->setGeometry(20, 100, 130, 20);
    for (QSlider *slider : {m_beamSlider1, m_beamSlider2}) {
        slider->setObjectName(QStringLiteral("SldBeamAngle"));
        slider->setRange(1, 110);
    }
    m_beamView = new QGraphicsViewBeam(family(), group);
    m_beamView->setObjectName(QStringLiteral("QGraphicsViewBeamAngle"));
    m_beamTypePanel = new QWidget(group);
    m_beamTypePanel->setGeometry(290, 60, 180, 20);
    auto *type = new QHBoxLayout(m_beamTypePanel);
    type->setContentsMargins(0, 0, 0, 0);
    m_beamTypeLabel = makeLabel(m_beamTypePanel);
    m_beamTypeBox = new QCustomComboBox(m_beamTypePanel);
    m_beamTypeBox->setItemDelegate(m_delegate);
    type->addWidget(m_beamTypeLabel);
    type->addWidget(m_beamTypeBox);
}

void QDialogLibrarySettings::buildPanTilt()
{
    CGroupBox *group = m_sections[PanTilt];
    auto *panel = new QWidget(group);
    panel->setGeometry(0, 30, 480, 60);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    m_panLabel = makeLabel(panel);
    m_panLabel->setFixedWidth(50);
    m_tiltLabel = makeLabel(panel);
    m_tiltLabel->setFixedWidth(50);
    m_panAngleEdit = makeNumberEdit(panel, 45);
    m_tiltAngleEdit = makeNumberEdit(panel, 45);
    m_panCenterEdit = makeNumberEdit(panel, 45);
    m_tiltCenterEdit = makeNumberEdit(panel, 45);
    m_panSpeed = new QTimeEditCustom(panel);
    m_tiltSpeed = new QTimeEditCustom(panel);
    m_chkInvPan = new QCheckBox(panel);
    m_chkInvTilt = new QCheckBox(panel);
    // Pan and tilt as two rows with the same columns, so one loop can lay out both. Columns 3 and
    // 4 have to stay the time field and the check box, which the loop treats specially.
    QWidget *const rows[2][5] = {{m_panLabel, m_panAngleEdit, m_panCenterEdit, m_panSpeed, m_chkInvPan},
                                 {m_tiltLabel, m_tiltAngleEdit, m_tiltCenterEdit, m_tiltSpeed, m_chkInvTilt}};
    for (int row = 0; row < 2; ++row) {
        m_angleLabels[row] = makeLabel(panel);
        m_centerLabels[row] = makeLabel(panel);
        m_speedLabels[row] = makeLabel(panel);
        // 60 cuts the seconds' first digit.
        rows[row][3]->setFixedWidth(72);
        // Puts the box to the right of its text.
        rows[row][4]->setLayoutDirection(Qt::RightToLeft);
        grid->addWidget(rows[row][0], row, 0);
        grid->addWidget(m_angleLabels[row], row, 1);
        grid->addWidget(rows[row][1], row, 2);
        grid->addWidget(m_centerLabels[row], row, 3);
        grid->addWidget(rows[row][2], row, 4);
        grid->addWidget(m_speedLabels[row], row, 5);
        grid->addWidget(rows[row][3], row, 6);
        grid->addWidget(rows[row][4], row, 7);
    }
    // The tilt centre is hidden but still filled and written back, so the stored value passes
    // through unchanged.
    m_centerLabels[1]->hide();
    m_tiltCenterEdit->hide();
}

// Copies the profile into the widgets and angle members. It runs before the connects, so the
// preview sizes and the temperature slider, which otherwise follow through slots, are set
// explicitly. Without a profile the widgets keep their initial state.
void QDialogLibrarySettings::fillFromProfile()
{
    if (!m_profile)
        return;
    const CFPXVisualSettings visual = m_profile->visualSettings();
    const int sizes[3] = {visual.sizeX, visual.sizeY, visual.sizeZ};
    for (int axis = 0; axis < 3; ++axis) {
        const int size = std::max(0, sizes[axis]);
        m_sizeEdits[axis]->setText(QString::number(size));
        if (axis == 0)
            m_preview->setModelSizeX(float(size));
        else if (axis == 1)
            m_preview->setModelSizeY(float(size));
        else
            m_preview->setModelSizeZ(float(size));
    }
    m_familyPicker->setItemSelected(m_profile->family());
    // A negative number means that no value is given and leaves the field empty, while 0 is shown
    // as "0".
    const auto showIfGiven = [](QLineEdit *edit, int value) {
        edit->setText(value >= 0 ? QString::number(value) : QString());
    };
    showIfGiven(m_weightEdit, m_profile->weight());
    showIfGiven(m_luxEdit, visual.lampOutput);
    showIfGiven(m_colorTempEdit, visual.lampTemperature);
    updateColorTempSlider();
    // The single-beam and the object view start from the same stored opening but keep separate
    // members, so switching the family does not mix their edits. applyToProfile writes back the
    // one that belongs to the current family.
    m_fixtAngle = visual.beamOpening;
    m_objAngle1 = visual.beamOpening;
    m_objAngle2 = visual.beamOpening2;
    m_beamTypeBox->clear();
    m_beamTypeBox->addItems({QtVexWord::tr("Spot"), QtVexWord::tr("Wash")});
    m_beamTypeBox->setCurrentIndex(visual.beamType);
    m_chkInvPan->setChecked(visual.invertPan);
    m_panAngleEdit->setText(QString::number(visual.panRange));
    m_panCenterEdit->setText(QString::number(m_profile->panCenter()));
    m_chkInvTilt->setChecked(visual.invertTilt);
    m_tiltAngleEdit->setText(QString::number(visual.tiltRange));
    m_tiltCenterEdit->setText(QString::number(m_profile->tiltCenter()));
    m_panSpeed->setTime(visual.panTime);
    m_tiltSpeed->setTime(visual.tiltTime);
}

// Needs all four build methods to have run, since it touches their widgets. The title set here is
// a default that the constructor replaces with the profile's file name, if it has one.
void QDialogLibrarySettings::retranslate()
{
    setTitle(QtVexWord::tr("Profile Settings"));
    m_sections[LibraryType]->setTitle(QStringLiteral("Library type"));
    m_sections[Lamp]->setTitle(QStringLiteral("Lamp"));
    m_sections[BeamAngle]->setTitle(QStringLiteral("Beam Angle"));
    m_sections[PanTilt]->setTitle(QStringLiteral("Pan, Tilt"));
    const char *const sizes[] = {"X (cm)", "Y (cm)", "Z (cm)", "Weight (g)"};
    for (int row = 0; row < 4; ++row)
        m_sizeLabels[row]->setText(QtVexWord::tr(sizes[row]));
    m_luxLabel->setText(QtVexWord::tr("Power (Lux)"));
    m_colorTempLabel->setText(QtVexWord::tr("Color Temperature (k)"));
    m_colorLabel->setText(QtVexWord::tr("Color"));
    m_beamTypeLabel->setText(QtVexWord::tr("Type"));
    m_panLabel->setText(QtVexWord::tr("Pan :"));
    m_tiltLabel->setText(QtVexWord::tr("Tilt :"));
    for (int row = 0; row < 2; ++row) {
        m_angleLabels[row]->setText(QtVexWord::tr("Angle(°)"));
        m_centerLabels[row]->setText(QtVexWord::tr("Center"));
        m_speedLabels[row]->setText(QtVexWord::tr("Speed"));
    }
    m_chkInvPan->setText(QtVexWord::tr("Invert"));
    m_chkInvTilt->setText(QtVexWord::tr("Invert"));
    // At least one beam is shown, also for a profile that lists none. The same text becomes the
    // title of the beams window.
    const int beams = m_profile ? std::max(1, m_profile->beamCount()) : 1;
    m_beamsButton->setText(QtVexWord::tr("Light beam (%1)").arg(beams));
}

// Switches the dialog to a family. The profile is written first, because family(), which the steps
// below and update3DModelList ask, reads it from there. The layout comes last, because it adds up
// the heights that the setup methods have recorded.
void QDialogLibrarySettings::updateControl(const fpxFixtFamily &newFamily)
{
    if (m_profile)
        m_profile->setFamily(newFamily);
    const int current = family();
    fillTypeList(current);
    setupLamp(current);
    setupBeam(current);
    // Only family 0 has pan and tilt. A height of 0 makes layoutSections leave out the section and
    // its gap.
    m_sections[PanTilt]->setVisible(current == 0);
    setSectionHeight(PanTilt, current == 0 ? 100 : 0);
    layoutSections();
}

// Offers the types of one family, each with its table index as item data. Every change of the
// current entry on the way refills the model list through currentIndexChanged.
void QDialogLibrarySettings::fillTypeList(int forFamily)
{
    m_typeList->clear();
    for (int type = 0; type < kLibraryTypeCount; ++type) {
        if (kLibraryTypes[type].family == forFamily)
            m_typeList->addItem(QIcon(), typeName(type), type);
    }
    m_beamsButton->setVisible(forFamily == 0 || forFamily == 1);
    const int stored = m_profile ? m_profile->visualSettings().fixtureType : 0;
    const int match = m_typeList->findData(stored);
    // Entry 0 is already current after the first addItem, and -1 means that the stored type
    // belongs to another family. For family 1 the entries are types 6 and 7, so a stored 7 is
    // found at position 1 and selected.
    if (match > 0)
        m_typeList->setCurrentIndex(match);
}

// Lists the models of the named type and selects the profile's stored one, or the first if the
// stored one is not in this folder.
void QDialogLibrarySettings::update3DModelList(const QString &name)
{
    m_modelList->clear();
    int type = 0;
    // The text is looked up from the family's first type onwards. A name that is not found, such
    // as the empty one sent when the type list is cleared, leaves type 0.
    for (int candidate = libraryFirstType(family()); candidate < kLibraryTypeCount; ++candidate) {
        if (typeName(candidate) == name) {
            type = candidate;
            break;
        }
    }
    const QString folder = typeFolder(type);
    // Holds back itemSelectionChanged while the list is refilled, so selecting an item below does
    // not load the preview.
    const QSignalBlocker blocker(m_modelList);
    QStringList paths;
    for (const QString &entry : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        paths << folder + QLatin1Char('/') + entry;
    // The order matters beyond the display, as item 0 is the choice when no stored model matches.
    std::sort(paths.begin(), paths.end());
    const QString stored = m_profile ? libraryModelKey(m_profile->visualSettings().objectFile2) : QString();
    QListWidgetItem *last = nullptr;
    for (const QString &path : qAsConst(paths)) {
        auto *item = new QListWidgetItem(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), m_modelList);
        // The item shows the folder's name only; the full path needed for loading and storing
        // travels as its data.
        item->setData(Qt::UserRole, path);
        if (!stored.isEmpty() && libraryModelKey(path) == stored) {
            item->setSelected(true);
            last = item;
        }
    }
    if (!last && m_modelList->count() > 0) {
        last = m_modelList->item(0);
        last->setSelected(true);
    }
    // Current moves the current item without touching the selection. Both must name the same
    // model: the preview reads the selected item, while applyToProfile stores the current one.
    if (last)
        m_modelList->setCurrentItem(last, QItemSelectionModel::Current);
}

// Loads the selected model and puts its own sizes, rounded to whole numbers, into the fields. Each
// setText also runs the matching update3DModel slot, so a size of 35.6 shows as 36 and goes back
// to the preview as 36. Picking another model thus replaces sizes shown from the profile.
void QDialogLibrarySettings::update3DPreview()
{
    const QList<QListWidgetItem *> selected = m_modelList->selectedItems();
    if (selected.isEmpty())
        return;
    m_preview->loadFixture(selected.first()->data(Qt::UserRole).toString());
    m_sizeEdits[0]->setText(QString::number(qRound(m_preview->modelSizeX())));
    m_sizeEdits[1]->setText(QString::number(qRound(m_preview->modelSizeY())));
    m_sizeEdits[2]->setText(QString::number(qRound(m_preview->modelSizeZ())));
}

// This and the two slots below pass a size field's text on to the preview, one axis each. Text
// that is not a number counts as 0.
void QDialogLibrarySettings::update3DModelX(const QString &text)
{
    m_preview->setModelSizeX(float(text.toInt()));
}

void QDialogLibrarySettings::update3DModelY(const QString &text)
{
    m_preview->setModelSizeY(float(text.toInt()));
}

void QDialogLibrarySettings::update3DModelZ(const QString &text)
{
    m_preview->setModelSizeZ(float(text.toInt()));
}

// From slider to field: position 7 writes 7000. setText does not send editingFinished, so this
// does not come back through updateColorTempSlider.
void QDialogLibrarySettings::updateColorTempValue(int value)
{
    m_colorTempEdit->setText(QString::number(value * 1000));
}

// From field to slider. The number is read once, before the field is rewritten, so both results
// come from what was entered: 7500 gives "7000" and position 7, 25000 gives "20000" and position
// 22.
void QDialogLibrarySettings::updateColorTempSlider()
{
    const int kelvin = libraryFieldValue(m_colorTempEdit);
    m_colorTempEdit->setText(QString::number(colorTempShown(kelvin)));
    // Moved silently: its own signal would write the position back as
    // thousands (22 would turn "20000" into "22000").
    const QSignalBlocker blocker(m_colorTempSlider);
    m_colorTempSlider->setValue(colorTempSliderPosition(kelvin));
}

// The angle is kept in a member as well as drawn, because applyToProfile and a later return to
// this family read the member and not the slider.
void QDialogLibrarySettings::updateFixtBeamAngle(int angle)
{
    m_fixtAngle = angle;
    m_beamView->setFixtAngle(angle);
}

void QDialogLibrarySettings::updateObjBeamAngle1(int angle)
{
    m_objAngle1 = angle;
    m_beamView->setObjAngle1(angle);
}

void QDialogLibrarySettings::updateObjBeamAngle2(int angle)
{
    m_objAngle2 = angle;
    m_beamView->setObjAngle2(angle);
}

// Shows where the profile's beams sit on the fixture; one window at a time.
void QDialogLibrarySettings::butLightBeamsPressed()
{
    // A window that is already there is not rebuilt, only shown and brought to the front below. As
    // a child of this dialog it stays usable while the dialog runs modally.
    if (!m_beamsWindow) {
        m_beamsWindow = new QDialogBorderless(this);
        m_beamsWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_beamsWindow->setModal(false);
        m_beamsWindow->setTitle(m_beamsButton->text());
        m_beamsWindow->setWindowTitle(m_beamsButton->text());
        auto *content = new QVBoxLayout;
        content->addWidget(new QBeamLayoutView(m_profile));
        m_beamsWindow->setContentLayout(content);
    }
    m_beamsWindow->show();
    m_beamsWindow->raise();
}

// Arranges the lamp section for a family: 0 and 1 stack the lux label over its field beside the
// temperature, 2 puts them in one row with the colour button and no temperature, and any other
// family hides the section.
void QDialogLibrarySettings::setupLamp(int forFamily)
{
    CGroupBox *group = m_sections[Lamp];
    switch (forFamily) {
    case 0:
    case 1:
        group->show();
        m_colorLabel->hide();
        m_colorButton->hide();
        m_colorPanel->setVisible(forFamily == 1);
        m_luxPanel->setGeometry(50, 40, 195, 80);
        // The cast holds because buildLamp gives this panel a plain QBoxLayout, which can change
        // its direction in place.
        static_cast<QBoxLayout *>(m_luxPanel->layout())->setDirection(QBoxLayout::TopToBottom);
        m_luxPanel->show();
        if (forFamily == 0)
            m_colorTempPanel->setGeometry(280, 40, 190, 50);
        m_colorTempPanel->show();
        setSectionHeight(Lamp, 130);
        break;
    case 2:
        group->show();
        m_colorLabel->show();
        m_colorButton->show();
        // One row: the label beside its field.
        m_luxPanel->setGeometry(50, 40, 195, 25);
        static_cast<QBoxLayout *>(m_luxPanel->layout())->setDirection(QBoxLayout::LeftToRight);
        // Default margins would leave too little of the 25 pixels for the field.
        m_luxPanel->layout()->setContentsMargins(0, 0, 0, 0);
        m_luxPanel->show();
        m_colorPanel->show();
        m_colorTempPanel->hide();
        setSectionHeight(Lamp, 70);
        break;
    default:
        group->hide();
        setSectionHeight(Lamp, 0);
        break;
    }
}

// Gives the shared sliders the meaning they have in this family: one opening angle for family 0,
// two for family 1, and no section for the others.
void QDialogLibrarySettings::setupBeam(int forFamily)
{
    m_beamView->setFamily(forFamily);
    // Removes the connections of the former family first. Otherwise slider 1 would go on changing
    // that family's angle too, and repeated switches would connect the same slot several times.
    for (QSlider *slider : {m_beamSlider1, m_beamSlider2})
        disconnect(slider, &QSlider::valueChanged, this, nullptr);
    CGroupBox *group = m_sections[BeamAngle];
    if (forFamily == 0) {
        group->show();
        m_beamSlider1->show();
        m_beamSlider2->hide();
        m_beamView->show();
        m_beamTypePanel->show();
        m_beamView->setGeometry(165, 40, 150, 60);
        connect(m_beamSlider1, &QSlider::valueChanged, this, &QDialogLibrarySettings::updateFixtBeamAngle);
        {
            // Signals are held so that the slider's limits do not reach the member: a stored
            // opening of 0 shows as 1 on the slider, but m_fixtAngle stays 0 until the user moves
            // it.
            const QSignalBlocker blocker(m_beamSlider1);
            m_beamSlider1->setValue(m_fixtAngle);
        }
        // The blocked slider did not tell the view, so it gets the angle directly.
        m_beamView->setFixtAngle(m_fixtAngle);
        setSectionHeight(BeamAngle, 110);
    } else if (forFamily == 1) {
        group->show();
        m_beamSlider1->show();
        m_beamSlider2->show();
        m_beamView->show();
        m_beamTypePanel->hide();
        m_beamView->setGeometry(165, 40, 300, 100);
        connect(m_beamSlider1, &QSlider::valueChanged, this, &QDialogLibrarySettings::updateObjBeamAngle1);
        connect(m_beamSlider2, &QSlider::valueChanged, this, &QDialogLibrarySettings::updateObjBeamAngle2);
        {
            const QSignalBlocker first(m_beamSlider1);
            const QSignalBlocker second(m_beamSlider2);
            m_beamSlider1->setValue(m_objAngle1);
            m_beamSlider2->setValue(m_objAngle2);
        }
        m_beamView->setObjAngle1(m_objAngle1);
        m_beamView->setObjAngle2(m_objAngle2);
        setSectionHeight(BeamAngle, 150);
    } else {
        group->hide();
        setSectionHeight(BeamAngle, 0);
    }
}

// Records the height that layoutSections adds up. For 0 the widget keeps its former size, so the
// caller has to hide it.
void QDialogLibrarySettings::setSectionHeight(int index, int height)
{
    m_heights[index] = height;
    if (height > 0)
        m_sections[index]->setFixedHeight(height);
}

// Stacks the sections by their recorded heights and fits the dialog around them. With heights of
// 270, 130, 110 and 100 the sections start at 70, 350, 490 and 610, y ends at 720, and the content
// becomes 650 high.
void QDialogLibrarySettings::layoutSections()
{
    // Heights and places are those of the dialog; the content area starts
    // 60 pixels lower, under the title bar.
    const int contentTop = 60;
    m_sections[LibraryType]->move(10, 70 - contentTop);
    int y = m_heights[LibraryType] + 70;
    int previous = m_heights[LibraryType];
    for (int index : {Lamp, BeamAngle, PanTilt}) {
        // The gap of 10 is added only after a section that takes up room, so hidden sections in a
        // row do not pile up empty space.
        if (previous > 0)
            y += 10;
        m_sections[index]->move(10, y - contentTop);
        y += m_heights[index];
        previous = m_heights[index];
    }
    if (previous > 0)
        y += 10;
    int height = y;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // If the dialog would come within 100 pixels of the screen's height, its outer height is
    // capped at 650, while the content keeps its full height.
    if (screen && y >= screen->geometry().height() - 100)
        height = std::min(y, 650);
    m_content->setFixedSize(510, std::max(0, y - contentTop - 10));
    setFixedOuterSize(QSize(520, height));
}

// The four methods from here on fold a section to 35 pixels or open it again, then restack
// everything, since the sections below have to move.
void QDialogLibrarySettings::groupLibraryTypeClicked(bool open)
{
    m_preview->setVisible(open);
    setSectionHeight(LibraryType, open ? 270 : 35);
    layoutSections();
}

// The open heights repeat those of setupLamp, so a change there has to be made here too.
void QDialogLibrarySettings::groupLampClicked(bool open)
{
    const int current = family();
    if (!open)
        setSectionHeight(Lamp, 35);
    else if (current == 0 || current == 1)
        setSectionHeight(Lamp, 130);
    else if (current == 2)
        setSectionHeight(Lamp, 70);
    layoutSections();
}

// The open heights are those that setupBeam sets for families 0 and 1.
void QDialogLibrarySettings::groupBeamAngleClicked(bool open)
{
    const int current = family();
    if (!open)
        setSectionHeight(BeamAngle, 35);
    else if (current == 0)
        setSectionHeight(BeamAngle, 110);
    else if (current == 1)
        setSectionHeight(BeamAngle, 150);
    layoutSections();
}

void QDialogLibrarySettings::groupPanTiltClicked(bool open)
{
    setSectionHeight(PanTilt, open ? 100 : 35);
    layoutSections();
}

// Writes the widgets back into the profile. The family is not among them, as updateControl has
// already stored it. Without a profile nothing happens.
void QDialogLibrarySettings::applyToProfile()
{
    if (!m_profile)
        return;
    // Starts from a copy of the present settings, so values this method does not set are kept when
    // the whole set is written back at the end.
    CFPXVisualSettings visual = m_profile->visualSettings();
    visual.sizeX = libraryFieldValue(m_sizeEdits[0]);
    visual.sizeY = libraryFieldValue(m_sizeEdits[1]);
    visual.sizeZ = libraryFieldValue(m_sizeEdits[2]);
    m_profile->setWeight(libraryFieldValue(m_weightEdit));
    visual.fixtureType = m_typeList->currentData().toInt();
    // Without a current model the stored path becomes empty.
    QListWidgetItem *model = m_modelList->currentItem();
    visual.objectFile2 = model ? model->data(Qt::UserRole).toString() : QString();
    visual.lampOutput = libraryFieldValue(m_luxEdit);
    visual.lampTemperature = libraryFieldValue(m_colorTempEdit);
    const int current = family();
    // Families without a beam section keep the openings they had, and family 0 leaves the second
    // opening alone.
    if (current == 0) {
        visual.beamOpening = m_fixtAngle;
    } else if (current == 1) {
        visual.beamOpening = m_objAngle1;
        visual.beamOpening2 = m_objAngle2;
    }
    visual.beamType = m_beamTypeBox->currentIndex();
    visual.invertPan = m_chkInvPan->isChecked();
    visual.panRange = libraryFieldValue(m_panAngleEdit);
    // The centre is a single byte, and only the low eight bits of the number are kept: 255 stays
    // 255, while 300 becomes 44.
    m_profile->setPanCenter(quint8(libraryFieldValue(m_panCenterEdit) & 0xff));
    visual.invertTilt = m_chkInvTilt->isChecked();
    visual.tiltRange = libraryFieldValue(m_tiltAngleEdit);
    m_profile->setTiltCenter(quint8(libraryFieldValue(m_tiltCenterEdit) & 0xff));
    visual.panTime = m_panSpeed->time();
    visual.tiltTime = m_tiltSpeed->time();
    m_profile->setVisualSettings(visual);
}

void QDialogLibrarySettings::accept()
{
    applyToProfile();
    QDialogBorderless::accept();
}

// Only the family has to be undone here, because this class writes the other values to the profile
// in applyToProfile alone.
void QDialogLibrarySettings::reject()
{
    if (m_profile)
        m_profile->setFamily(m_openingFamily);
    QDialogBorderless::reject();
}

void QDialogLibrarySettings::mousePressEvent(QMouseEvent *event)
{
    // Takes the focus from a number field when the user clicks beside it. The field then sends
    // editingFinished, which is how a typed colour temperature gets rounded and reaches the
    // slider.
    setFocus();
    QDialogBorderless::mousePressEvent(event);
}

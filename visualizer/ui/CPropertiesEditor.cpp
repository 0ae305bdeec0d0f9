/*
 * Shows the properties of the selected objects and turns each edit into an undo command for all of
 * them. Node and project events keep m_selected up to date and call refresh, which fills the
 * fields from the first object and marks those where the objects differ. Edits come back through
 * the widgets' signals, and their handlers build the command and push it. m_busy separates the two
 * directions: while it is not zero, edit handlers ignore signals and refresh returns at once. It
 * therefore has to be back at zero on every way out.
 */
#include "CPropertiesEditor.h"

#include "AdvancedTexturePropertieDialog.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CFloatSpinBox.h"
#include "CKoConfiguration.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CTextBox.h"
#include "ChangeObjectTransformCommand.h"
#include "ILogger.h"
#include "Ko2_MainWindowBase.h"
#include "Ko_Buttons.h"
#include "ObjectPropertyCommands.h"
#include "QCustomComboBox.h"
#include "QtVexWord.h"
#include "SMaterial.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int PropertiesEditor_resetGlyph = 0xE9DA;
const int PropertiesEditor_rotateGlyph = 0xE9DD;
const int PropertiesEditor_textureGlyph = 0xE9BA;
// Centimetres in a foot; positionFactor turns the scene's centimetres into feet with it.
const float PropertiesEditor_feet = 30.48f;

// Null for a null object as well as for any other type, so callers can test the object and its
// type in one step.
CKoObject3D *PropertiesEditor_object3D(CKoObject *object)
{
    return object && object->type() == CKoObject::Object3DType ? static_cast<CKoObject3D *>(object) : nullptr;
}

QPushButton *PropertiesEditor_iconButton(int glyph, QWidget *parent)
{
    return makeIconicButton(glyph, 16, QSize(16, 16), parent);
}

// Starts a transform record from what the object has now, so that a caller changes one part and
// keeps the rest. The size is set to -1 on each axis; an edit of the size turns this round in
// changeValue, with -1 in the scale and real numbers in the size.
SObjectTransform PropertiesEditor_record(const CKoObject *object)
{
    SObjectTransform record;
    for (int axis = 0; axis < 3; ++axis) {
        record.position[axis] = object->position()[axis];
        record.rotation[axis] = object->rotation()[axis];
        record.scale[axis] = object->scale()[axis];
        record.size[axis] = -1.0f;
    }
    return record;
}

// Undo texts indexed by row, so their order must follow the row numbers. They are translated where
// a command is made, not here.
const char *const PropertiesEditor_texts[CPropertiesEditor::RowCount] = {
    "Object position changed", "Object rotation changed", "Object scale changed", "Object size changed"};

// The texture of a slot, or the empty text for an empty slot.
QString PropertiesEditor_texture(CKoObject3D *object, int slot)
{
    // value() gives null for a slot past the end of the list, so an object with fewer materials
    // than another needs no range check.
    const SMaterial *material = object->materials().value(slot);
    return material ? material->textureFile : QString();
}

} // namespace

CPropertiesEditor::CPropertiesEditor(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(380, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 13, 0);

    auto *nameRow = new QHBoxLayout;
    m_nameLabel = new QLabel(this);
    m_nameLabel->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_name = new CTextBox(this);
    m_nameLabel->setBuddy(m_name);
    m_nameReset = PropertiesEditor_iconButton(PropertiesEditor_resetGlyph, this);
    nameRow->addWidget(m_nameLabel);
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_nameReset);
    layout->addLayout(nameRow);
    auto *separator = new QWidget(this);
    separator->setObjectName(QStringLiteral("horSep"));
    separator->setFixedHeight(2);
    layout->addWidget(separator);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    // The panel's own margins frame the grid; the room left goes to the
    // fields before the labels.
    grid->setContentsMargins(0, 0, 0, 0);
    // Columns 4, 6 and 8 hold the X, Y and Z fields, the columns after them the 45 degree buttons,
    // and column 10 the reset buttons.
    for (int column : {4, 6, 8})
        grid->setColumnStretch(column, 1);
    const char *const axes[3] = {"<b><font color='#ff5a5a'>X</font></b>", "<b><font color='#4cd44c'>Y</font></b>",
                                 "<b><font color='#7a8cff'>Z</font></b>"};
    for (int axis = 0; axis < 3; ++axis) {
        auto *header = new QLabel(QString::fromLatin1(axes[axis]), this);
        header->setObjectName(QStringLiteral("gpbLabelXYZ"));
        grid->addWidget(header, 0, 4 + 2 * axis);
    }
    // This must come before the addVectorRow calls. Giving the holder the layout makes it the
    // parent of the axis headers, and addVectorRow reaches the grid through a header's parent.
    // Until then that parent would be the editor, whose layout is the vertical one.
    auto *gridHolder = new QWidget(this);
    gridHolder->setLayout(grid);
    layout->addWidget(gridHolder);
    // The limits apply to the number shown, so for positions they are in feet when feet are in
    // use. Scale and size have minimums above zero, which keeps a field from collapsing an object.
    addVectorRow(PositionRow, 1, -10000.0f, 10000.0f);
    addVectorRow(RotationRow, 2, -10000.0f, 10000.0f);
    addVectorRow(ScaleRow, 3, 0.1f, 10000.0f);
    addVectorRow(SizeRow, 4, 1.0f, 10000.0f);
    // Unit, step and decimals in row order. The position's suffix is only a start: retranslate
    // replaces it with the unit of the configuration.
    const struct
    {
        const char *suffix;
        double step;
        int decimals;
    } settings[RowCount] = {{" cm", 10.0, 0}, {" \u00B0", 1.0, 0}, {" x", 1.0, 1}, {" cm", 10.0, 0}};
    for (int row = 0; row < RowCount; ++row) {
        for (CFloatSpinBox *box : m_fields[row]) {
            // Three fields, their buttons and the labels share the dock's
            // width: arrows would leave a number and its unit no room, and
            // the widest number, -10000 cm, needs a little more than the
            // field's usual width. The fields step by a drag, the wheel and
            // the arrow keys.
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            box->setMaximumWidth(72);
            box->setSuffix(QString::fromUtf8(settings[row].suffix));
            box->setSingleStep(settings[row].step);
            box->setDecimals(settings[row].decimals);
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        m_rotate45[axis] = PropertiesEditor_iconButton(PropertiesEditor_rotateGlyph, this);
        grid->addWidget(m_rotate45[axis], 2, 5 + 2 * axis);
    }

    m_drawTexture = new QCheckBox(this);
    m_visible = new QCheckBox(this);
    m_selectable = new QCheckBox(this);
    m_locked = new QCheckBox(this);
    // Right to left puts the tick box on the right of its text.
    for (QCheckBox *box : {m_drawTexture, m_visible, m_selectable, m_locked})
        box->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(m_drawTexture, 5, 0);
    grid->addWidget(m_visible, 5, 4);
    grid->addWidget(m_selectable, 5, 5, 1, 3, Qt::AlignHCenter);
    grid->addWidget(m_locked, 5, 8);

    m_materialLabel = new QLabel(QtVexWord::tr("Material"), this);
    m_materials = new QCustomComboBox(this);
    m_materials->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(m_materialLabel, 7, 0, 1, 4);
    grid->addWidget(m_materials, 7, 4, 1, 5);
    m_textureLabel = new QLabel(this);
    m_textureLabel->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_texture = new CTextBox(this);
    m_texture->setReadOnly(true);
    m_textureSet = PropertiesEditor_iconButton(PropertiesEditor_textureGlyph, this);
    m_textureReset = PropertiesEditor_iconButton(PropertiesEditor_resetGlyph, this);
    grid->addWidget(m_textureLabel, 8, 0, 1, 4);
    grid->addWidget(m_texture, 8, 4, 1, 5);
    grid->addWidget(m_textureSet, 8, 9);
    grid->addWidget(m_textureReset, 8, 10);
    m_mapping = new QPushButton(this);
    m_mapping->setObjectName(QStringLiteral("std"));
    grid->addWidget(m_mapping, 9, 4, 1, 5);
    m_colourLabel = new QLabel(this);
    m_colourLabel->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_colour = new QPushButton(this);
    m_colourReset = PropertiesEditor_iconButton(PropertiesEditor_resetGlyph, this);
    grid->addWidget(m_colourLabel, 10, 0, 1, 4);
    // A long name goes on two lines rather than taking the fields' room.
    for (QLabel *label : {m_rowLabels[PositionRow], m_rowLabels[RotationRow], m_rowLabels[ScaleRow],
                          m_rowLabels[SizeRow], m_materialLabel, m_textureLabel, m_colourLabel})
        label->setWordWrap(true);
    grid->addWidget(m_colour, 10, 4, 1, 5);
    grid->addWidget(m_colourReset, 10, 10);
    layout->addStretch();

    connect(m_nameReset, &QPushButton::clicked, this, &CPropertiesEditor::onPropertiesNameReset);
    connect(m_name, &QLineEdit::textChanged, this, &CPropertiesEditor::onPropertiesNameChanged);
    using Changing = void (CPropertiesEditor::*)(float, bool);
    // Slots by row and axis, in the order of the row numbers. The connection loop below indexes
    // this table and the reset table with the same row, so a new row needs an entry in both.
    const Changing changing[RowCount][3] = {
        {&CPropertiesEditor::onPropertiesPositionXChanged, &CPropertiesEditor::onPropertiesPositionYChanged,
         &CPropertiesEditor::onPropertiesPositionZChanged},
        {&CPropertiesEditor::onPropertiesRotationXChanged, &CPropertiesEditor::onPropertiesRotationYChanged,
         &CPropertiesEditor::onPropertiesRotationZChanged},
        {&CPropertiesEditor::onPropertiesScaleXChanged, &CPropertiesEditor::onPropertiesScaleYChanged,
         &CPropertiesEditor::onPropertiesScaleZChanged},
        {&CPropertiesEditor::onPropertiesSizeXChanged, &CPropertiesEditor::onPropertiesSizeYChanged,
         &CPropertiesEditor::onPropertiesSizeZChanged}};
    using Pressed = void (CPropertiesEditor::*)();
    const Pressed resets[RowCount] = {&CPropertiesEditor::onPropertiesPositionReset,
                                      &CPropertiesEditor::onPropertiesRotationReset,
                                      &CPropertiesEditor::onPropertiesScaleReset,
                                      &CPropertiesEditor::onPropertiesSizeReset};
    const Pressed rotations[3] = {&CPropertiesEditor::onPropertiesRotateX45, &CPropertiesEditor::onPropertiesRotateY45,
                                  &CPropertiesEditor::onPropertiesRotateZ45};
    for (int row = 0; row < RowCount; ++row) {
        connect(m_resets[row], &QPushButton::clicked, this, resets[row]);
        for (int axis = 0; axis < 3; ++axis) {
            // A field has two signals: valueChanging brings each new number and pushes a command,
            // while valueChanged ends the edit and closes its undo step.
            connect(m_fields[row][axis], &CFloatSpinBox::valueChanged, this,
                    &CPropertiesEditor::onPropertiesChangedFinal);
            connect(m_fields[row][axis], &CFloatSpinBox::valueChanging, this, changing[row][axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        connect(m_rotate45[axis], &QPushButton::clicked, this, rotations[axis]);
    connect(m_selectable, &QCheckBox::stateChanged, this, &CPropertiesEditor::onCheckSelectable);
    connect(m_locked, &QCheckBox::stateChanged, this, &CPropertiesEditor::onCheckLocked);
    connect(m_visible, &QCheckBox::stateChanged, this, &CPropertiesEditor::onCheckVisible);
    connect(m_drawTexture, &QCheckBox::stateChanged, this, &CPropertiesEditor::onCheckDrawTexture);
    // refresh depends on this connection: refilling the list changes its index, and that updates
    // the texture and colour widgets.
    connect(m_materials, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CPropertiesEditor::onIndexMaterialChanged);
    connect(m_textureReset, &QPushButton::clicked, this, &CPropertiesEditor::onPropertiesTextureReset);
    connect(m_textureSet, &QPushButton::clicked, this, &CPropertiesEditor::onPropertiesTextureSet);
    connect(m_colour, &QPushButton::clicked, this, &CPropertiesEditor::onPropertiesColor);
    connect(m_colourReset, &QPushButton::clicked, this, &CPropertiesEditor::onPropertiesColorReset);
    connect(m_mapping, &QPushButton::clicked, this, &CPropertiesEditor::onAdvancedClicked);
    // Filled once connected, so that the material list's first entry shows
    // the texture and the colour.
    // Asking CKoProject for its instance would make one, which replaces
    // whatever show is current: only a project already there is read.
    if (auto *project = dynamic_cast<CKoProject *>(CShow::instance())) {
        for (CKoObject *object : project->selection())
            m_selected.append(object);
    }
    refresh();
    retranslate();
}

CPropertiesEditor::~CPropertiesEditor() = default;

// Adds the label, three fields and reset button of one row. The grid is not stored, so it is found
// through an axis header by its object name; a header must already lie in the grid, and the name
// must not be given to a widget elsewhere in the panel.
void CPropertiesEditor::addVectorRow(int row, int gridRow, float minimum, float maximum)
{
    auto *grid = static_cast<QGridLayout *>(findChild<QLabel *>(QStringLiteral("gpbLabelXYZ"))
                                                ->parentWidget()
                                                ->layout());
    m_rowLabels[row] = new QLabel(this);
    m_rowLabels[row]->setObjectName(QStringLiteral("gpbLabelHeader"));
    grid->addWidget(m_rowLabels[row], gridRow, 0, 1, 4);
    for (int axis = 0; axis < 3; ++axis) {
        m_fields[row][axis] = new CFloatSpinBox(this, 0.0f, minimum, maximum);
        m_fields[row][axis]->setWrapping(false);
        // Axis 0, 1 and 2 land in columns 4, 6 and 8, under their headers.
        grid->addWidget(m_fields[row][axis], gridRow, 4 + 2 * axis);
    }
    m_resets[row] = PropertiesEditor_iconButton(PropertiesEditor_resetGlyph, this);
    grid->addWidget(m_resets[row], gridRow, 10);
}

QString CPropertiesEditor::textureFilter()
{
    return QStringLiteral("All Supported Files (*.jpg *.bmp *.png *.gif *.avi *.mov)");
}

// What a position is multiplied by to be shown: 1 in metric units or without a configuration,
// otherwise 1 / 30.48, so 304.8 cm shows as 10 ft. changeValue divides by the same factor on the
// way back.
float CPropertiesEditor::positionFactor()
{
    const CKoConfiguration *configuration = CKoConfiguration::instance();
    return !configuration || configuration->unitSystem ? 1.0f : 1.0f / PropertiesEditor_feet;
}

void CPropertiesEditor::retranslate()
{
    // The exact comparison holds because the metric case returns the constant 1 and not a computed
    // number.
    const bool metric = positionFactor() == 1.0f;
    m_nameLabel->setText(QtVexWord::tr("Name"));
    m_rowLabels[PositionRow]->setText(metric ? QtVexWord::tr("Position (cm)") : QtVexWord::tr("Position (ft)"));
    for (CFloatSpinBox *box : m_fields[PositionRow])
        box->setSuffix(metric ? QStringLiteral(" cm") : QStringLiteral(" ft"));
    m_rowLabels[RotationRow]->setText(QtVexWord::tr("Rotation"));
    m_rowLabels[ScaleRow]->setText(QtVexWord::tr("Scale"));
    m_rowLabels[SizeRow]->setText(QtVexWord::tr("Size"));
    m_textureLabel->setText(QtVexWord::tr("Texture Set/Delete"));
    m_colourLabel->setText(QtVexWord::tr("Selected Color"));
    m_visible->setText(QtVexWord::tr("Visible"));
    m_selectable->setText(QtVexWord::tr("Selectable"));
    m_locked->setText(QtVexWord::tr("Locked"));
    m_drawTexture->setText(QtVexWord::tr("Texture"));
    m_mapping->setText(QtVexWord::tr("Texture mapping") + QStringLiteral("..."));
    // The tool tip and the status bar get the same text.
    const auto tip = [](QWidget *widget, const char *text) {
        widget->setToolTip(QtVexWord::tr(text));
        widget->setStatusTip(QtVexWord::tr(text));
    };
    for (QPushButton *button : m_rotate45)
        tip(button, "Rotate by 45\u00B0");
    tip(m_nameReset, "Set the default name");
    tip(m_resets[PositionRow], "Reinitialize the position to (0, 0, 0)");
    tip(m_resets[RotationRow], "Reinitialize the orientation to (0\u00B0, 0\u00B0, 0\u00B0)");
    tip(m_resets[ScaleRow], "Reinitialize the scale to (1, 1, 1)");
    tip(m_resets[SizeRow], "Reinitialize the size to (1, 1, 1)");
}

// Shows one vector, one field per axis. The number is the first object's, and the field is marked
// as mixed when another object differs: X values of 10, 10 and 20 show 10 with the mark. The list
// must not be empty, since its first entry is read unchecked.
void CPropertiesEditor::refreshVectorRow(int row, const QVector<QVector3D> &values, float factor, bool keepFocused)
{
    for (int axis = 0; axis < 3; ++axis) {
        CFloatSpinBox *box = m_fields[row][axis];
        const float first = values.first()[axis];
        bool mixed = false;
        for (const QVector3D &value : values)
            mixed = mixed || value[axis] != first;
        // Repainted by hand, because the mark can change while the number stays the same.
        if (box->multipleValues != mixed) {
            box->multipleValues = mixed;
            box->update();
        }
        // A field in use, by typing or through its label, keeps its number, so that a refresh
        // caused by the edit does not overwrite it. The mixed mark above is updated all the same.
        if (keepFocused && (box->hasFocus() || box->label()->hasFocus()))
            continue;
        box->referenceValue = first * factor;
        box->setValue(double(first * factor));
    }
}

// Fills the whole panel from m_selected. The first object decides the numbers, the tick boxes and
// what is enabled; the others count for the mixed marks. It needs m_selected to hold live objects,
// as it reads every one of them.
void CPropertiesEditor::refresh()
{
    if (m_busy != 0) {
        ILogger::logToAll(LogLevel::Debug, QStringLiteral("refresh ko"));
        return;
    }
    // Raised before the first widget is touched: setting a text, number or tick emits the same
    // signals as the user does, and each would otherwise push an undo command.
    m_busy = 1;
    if (m_selected.isEmpty()) {
        m_name->setPlaceholderText(QString());
        m_name->setText(QString());
        m_name->multipleValues = false;
        m_name->setEnabled(false);
        m_nameReset->setEnabled(false);
        for (int row = 0; row < RowCount; ++row) {
            for (CFloatSpinBox *box : m_fields[row]) {
                box->referenceValue = 0.0f;
                box->setValue(0.0);
                box->multipleValues = false;
                box->setEnabled(false);
            }
            m_resets[row]->setEnabled(false);
        }
        for (QPushButton *button : m_rotate45)
            button->setEnabled(false);
        for (QCheckBox *box : {m_visible, m_selectable, m_locked, m_drawTexture}) {
            box->setEnabled(false);
            box->setChecked(false);
        }
        for (QWidget *widget : std::initializer_list<QWidget *>{m_materials, m_texture, m_textureSet, m_textureReset,
                                                                m_colour, m_colourReset, m_mapping})
            widget->setEnabled(false);
        m_colour->setText(QString());
        m_colour->setStyleSheet(QStringLiteral(
            "background-color: qlineargradient(x1: 0 y1: 0 x2: 0, y2: 1, stop: 0 #3F3B4C, stop: 1 #2D2638);"));
        // This early way out must clear the flag too, or the panel would ignore every later edit
        // and refresh.
        m_busy = 0;
        return;
    }
    CKoObject *first = m_selected.first();

    bool sameNames = true;
    for (CKoObject *object : qAsConst(m_selected))
        sameNames = sameNames && object->name() == first->name();
    const bool nameMixed = m_selected.size() > 1 && !sameNames;
    if (m_name->multipleValues != nameMixed) {
        m_name->multipleValues = nameMixed;
        m_name->update();
    }
    // While the user types, the text and placeholder are left alone. Otherwise mixed names leave
    // the box empty, with the first name and ", ..." as placeholder.
    if (!m_name->hasFocus()) {
        m_name->setPlaceholderText(m_selected.size() > 1 ? first->name() + QStringLiteral(", ...") : first->name());
        m_name->setText(nameMixed ? QString() : first->name());
    }
    m_name->setEnabled(true);
    // Mixed names leave the text empty, yet there is still something to reset, so the mark alone
    // enables the button.
    m_nameReset->setEnabled(nameMixed || !m_name->text().isEmpty());

    QVector<QVector3D> positions, rotations, scales;
    for (CKoObject *object : qAsConst(m_selected)) {
        positions.append(object->position());
        rotations.append(object->rotation());
        scales.append(object->scale());
    }
    // The first object's lock decides for the whole selection.
    const bool unlocked = !first->locked();
    refreshVectorRow(PositionRow, positions, positionFactor(), true);
    // The last argument differs from the other rows: with one object, even a focused rotation
    // field takes the object's new angle; with several, the focused field is left alone.
    refreshVectorRow(RotationRow, rotations, 1.0f, m_selected.size() > 1);
    refreshVectorRow(ScaleRow, scales, 1.0f, true);
    for (int row = PositionRow; row <= ScaleRow; ++row) {
        for (CFloatSpinBox *box : m_fields[row])
            box->setEnabled(unlocked);
    }
    m_resets[PositionRow]->setEnabled(unlocked);
    m_resets[RotationRow]->setEnabled(true);
    m_resets[ScaleRow]->setEnabled(true);
    for (QPushButton *button : m_rotate45)
        button->setEnabled(unlocked);

    // Only an object with an engine object has a size to show. The other case, at the end, sets
    // the size fields to zero and disables them.
    if (CEngineObject *engineObject = first->engineObject()) {
        QVector<QVector3D> sizes;
        for (CKoObject *object : qAsConst(m_selected))
            sizes.append(object->size());
        refreshVectorRow(SizeRow, sizes, 1.0f, true);
        const QVector3D extent = engineObject->size();
        const bool group = first->type() == CKoObject::ObjectType;
        // An axis with no extent cannot be edited: no scale turns a thickness of 0 into, say, 50.
        // For a flat panel with extent (200, 100, 0) the X and Y fields are open and Z is closed.
        // A group's size is shown but not edited.
        for (int axis = 0; axis < 3; ++axis)
            m_fields[SizeRow][axis]->setEnabled(!group && extent[axis] != 0.0f && unlocked);
        m_resets[SizeRow]->setEnabled(!group);
        m_visible->setEnabled(true);
        m_visible->setChecked(first->visible());
        m_selectable->setEnabled(true);
        m_selectable->setChecked(first->selectable());
        m_locked->setEnabled(true);
        m_locked->setChecked(first->locked());
    } else {
        for (CFloatSpinBox *box : m_fields[SizeRow]) {
            box->referenceValue = 0.0f;
            box->setValue(0.0);
            box->multipleValues = false;
            box->setEnabled(false);
        }
        m_resets[SizeRow]->setEnabled(false);
    }

    // Clearing and refilling the list runs onIndexMaterialChanged, which sets the texture and
    // colour widgets. It also puts the choice back on the first entry, "All".
    m_materials->clear();
    if (CKoObject3D *object3D = PropertiesEditor_object3D(first)) {
        m_drawTexture->setEnabled(true);
        m_drawTexture->setChecked(first->drawTexture());
        m_materials->setEnabled(object3D->materials().size() > 1);
        m_materials->addItem(QtVexWord::tr("All"), 0);
        // Slot 0 is the "All" entry, so the names start at slot 1. Empty slots are left out, which
        // is why each entry carries its slot as data: with slot 1 empty, the entry at index 1
        // stands for slot 2.
        for (int slot = 1; slot < object3D->materials().size(); ++slot) {
            if (const SMaterial *material = object3D->materials().at(slot))
                m_materials->addItem(material->name, slot);
        }
        // The same test opens the mapping dialog in onAdvancedClicked; the two must agree, or the
        // button would do nothing.
        m_mapping->setEnabled(!object3D->materials().isEmpty() && object3D->materials().first());
    } else {
        m_materials->setEnabled(false);
        m_materials->addItem(QtVexWord::tr("All"), 0);
        m_mapping->setEnabled(false);
    }
    m_busy = 0;
}

// Reads the slot from the entry's data, not its index, since empty slots have no entry. While the
// list is cleared there is no current data, and slot 0 is used.
int CPropertiesEditor::currentSlot() const
{
    const QVariant slot = m_materials->currentData();
    return slot.isValid() ? slot.toInt() : 0;
}

// Has no m_busy test, as refresh counts on it while the flag is raised. The widgets are enabled
// first; currentTexture and showColour then set the reset buttons by what they find, and
// showColour settles the colour button.
void CPropertiesEditor::onIndexMaterialChanged(int)
{
    for (QWidget *widget : std::initializer_list<QWidget *>{m_texture, m_textureSet, m_textureReset, m_colour})
        widget->setEnabled(true);
    currentTexture();
    showColour();
}

// Shows the texture file of the chosen slot for one object, but compares slot 0 for several.
// Objects that are not 3D are left out of the comparison. If the first object is not 3D, the text
// stays empty.
void CPropertiesEditor::currentTexture()
{
    m_texture->multipleValues = false;
    m_texture->setPlaceholderText(QString());
    m_texture->setText(QString());
    if (m_selected.isEmpty())
        return;
    CKoObject3D *first = PropertiesEditor_object3D(m_selected.first());
    if (m_selected.size() == 1) {
        if (first) {
            const QString texture = PropertiesEditor_texture(first, qMax(currentSlot(), 0));
            m_texture->setPlaceholderText(texture);
            m_texture->setText(texture);
        }
    } else if (first) {
        const QString texture = PropertiesEditor_texture(first, 0);
        bool same = true;
        for (CKoObject *object : qAsConst(m_selected)) {
            if (CKoObject3D *object3D = PropertiesEditor_object3D(object))
                same = same && PropertiesEditor_texture(object3D, 0) == texture;
        }
        // When the files differ, the text stays empty and the placeholder shows the first one. The
        // mixed mark then keeps the reset button open below although there is no text.
        m_texture->setPlaceholderText(texture + QStringLiteral(", ..."));
        m_texture->setText(same ? texture : QString());
        m_texture->multipleValues = !same;
    }
    m_texture->update();
    m_textureReset->setEnabled(m_texture->multipleValues || !m_texture->text().isEmpty());
}

// Puts the material's colour on the button as its background and its name. A fixture, or an object
// that belongs to one, shows the first material of its first child; another 3D object shows its
// chosen slot. Transparent stands for no colour found, and the button then reads "...".
void CPropertiesEditor::showColour()
{
    QColor colour(Qt::transparent);
    if (!m_selected.isEmpty()) {
        CKoObject *first = m_selected.first();
        const auto withTransparency = [](const SMaterial *material) {
            QColor c = material->colour;
            // The bound keeps the alpha in the range QColor accepts: a stored 1.7 becomes 1.
            c.setAlphaF(qBound(0.0, double(material->transparency), 1.0));
            return c;
        };
        const bool fixture = first->type() == CKoObject::FixtureType || first->ownerFixture();
        if (fixture && first->hasChildren()) {
            if (CKoObject3D *part = PropertiesEditor_object3D(first->children().first())) {
                if (const SMaterial *material = part->materials().value(0))
                    colour = withTransparency(material);
            }
        } else if (CKoObject3D *object3D = PropertiesEditor_object3D(first)) {
            const int slot = currentSlot();
            if (const SMaterial *material = object3D->materials().value(slot)) {
                colour = withTransparency(material);
                if (slot >= 1)
                    CEngine::instance()->setSceneChanged(true);
            }
        }
    }
    if (colour == QColor(Qt::transparent)) {
        m_colourReset->setEnabled(false);
        m_colour->setEnabled(!m_selected.isEmpty());
        m_colour->setText(QStringLiteral("..."));
    } else {
        m_colourReset->setEnabled(colour.isValid());
        m_colour->setEnabled(colour.isValid());
        // The name has the form #rrggbb, which onPropertiesColor reads back from the button as the
        // dialog's first colour.
        m_colour->setText(colour.name());
    }
    m_colour->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    m_colour->update();
}

// Builds one record per selected object and pushes them as a single command. A relative change
// adds to each object's own number: +10 takes objects at 100 and 200 to 110 and 210. An absolute
// one gives all of them the same number. The other two axes keep each object's values.
void CPropertiesEditor::changeValue(int row, int axis, float value, bool relative)
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    const float factor = row == PositionRow ? positionFactor() : 1.0f;
    QList<SObjectTransform> records;
    for (CKoObject *object : qAsConst(m_selected)) {
        SObjectTransform record = PropertiesEditor_record(object);
        float *component = row == PositionRow ? record.position : row == RotationRow ? record.rotation : record.scale;
        // For the size, the current size goes into the record and the scale becomes -1, the
        // reverse of what PropertiesEditor_record prepares.
        if (row == SizeRow) {
            const QVector3D size = object->size();
            for (int i = 0; i < 3; ++i) {
                record.scale[i] = -1.0f;
                record.size[i] = size[i];
            }
            component = record.size;
        }
        // Back from the shown unit to the scene's: 10 ft divided by 1 / 30.48 is 304.8 cm. The
        // factor is 1 for the other rows.
        const float shown = value / factor;
        component[axis] = relative ? component[axis] + shown : shown;
        records.append(record);
    }
    // Lowered before the push, so that the node events of the command can refresh the panel with
    // the new values.
    m_busy -= 1;
    pushUndoCommand(
        new ChangeObjectTransformCommand(QtVexWord::tr(PropertiesEditor_texts[row]), m_selected, records));
}

// Gives all three axes of a row the same fixed values on every selected object. The values are in
// the scene's units, without positionFactor. There is no case for the size here: its reset button
// goes through the scale row.
void CPropertiesEditor::resetRow(int row, const QVector3D &value)
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    QList<SObjectTransform> records;
    for (CKoObject *object : qAsConst(m_selected)) {
        SObjectTransform record = PropertiesEditor_record(object);
        float *component = row == PositionRow ? record.position : row == RotationRow ? record.rotation : record.scale;
        for (int axis = 0; axis < 3; ++axis)
            component[axis] = value[axis];
        records.append(record);
    }
    m_busy -= 1;
    pushUndoCommand(
        new ChangeObjectTransformCommand(QtVexWord::tr(PropertiesEditor_texts[row]), m_selected, records));
}

// Rounds the angle to the nearest multiple of 45 and goes one step further. From 0 the sum is 1.5,
// so k is 1 and the angle 45; from 20 it is also 45; from 30 the sum is about 2.17 and the angle
// 90. Each object turns from its own angle.
void CPropertiesEditor::rotate45(int axis)
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    QList<SObjectTransform> records;
    for (CKoObject *object : qAsConst(m_selected)) {
        SObjectTransform record = PropertiesEditor_record(object);
        // The next multiple of 45 above, halves going up.
        const int k = int(std::floor(record.rotation[axis] / 45.0f + 1.0f + 0.5f));
        // A full turn starts again at zero: from 315, k is 8 and 360 % 360 gives 0. Negative
        // angles keep their sign, so -90 goes to -45.
        record.rotation[axis] = float((k * 45) % 360);
        records.append(record);
    }
    m_busy -= 1;
    pushUndoCommand(new ChangeObjectTransformCommand(QtVexWord::tr(PropertiesEditor_texts[RotationRow]), m_selected,
                                                     records));
}

void CPropertiesEditor::onEndChangeValue()
{
    // Undo steps come from the merge ids; no macro is open to close.
}

// Ends the undo step of an edit. Qt merges a pushed command into the last one only if both have
// the same id and it is not -1, so the next change starts a step of its own. Without this, two
// separate drags of a field could become one step.
void CPropertiesEditor::onPropertiesChangedFinal()
{
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
}

// This slot and the eleven after it only name their row and axis. The value arrives in the unit
// shown, and changeValue converts it.
void CPropertiesEditor::onPropertiesPositionXChanged(float value, bool relative)
{
    changeValue(PositionRow, 0, value, relative);
}

void CPropertiesEditor::onPropertiesPositionYChanged(float value, bool relative)
{
    changeValue(PositionRow, 1, value, relative);
}

void CPropertiesEditor::onPropertiesPositionZChanged(float value, bool relative)
{
    changeValue(PositionRow, 2, value, relative);
}

void CPropertiesEditor::onPropertiesRotationXChanged(float value, bool relative)
{
    changeValue(RotationRow, 0, value, relative);
}

void CPropertiesEditor::onPropertiesRotationYChanged(float value, bool relative)
{
    changeValue(RotationRow, 1, value, relative);
}

void CPropertiesEditor::onPropertiesRotationZChanged(float value, bool relative)
{
    changeValue(RotationRow, 2, value, relative);
}

void CPropertiesEditor::onPropertiesScaleXChanged(float value, bool relative)
{
    changeValue(ScaleRow, 0, value, relative);
}

void CPropertiesEditor::onPropertiesScaleYChanged(float value, bool relative)
{
    changeValue(ScaleRow, 1, value, relative);
}

void CPropertiesEditor::onPropertiesScaleZChanged(float value, bool relative)
{
    changeValue(ScaleRow, 2, value, relative);
}

void CPropertiesEditor::onPropertiesSizeXChanged(float value, bool relative)
{
    changeValue(SizeRow, 0, value, relative);
}

void CPropertiesEditor::onPropertiesSizeYChanged(float value, bool relative)
{
    changeValue(SizeRow, 1, value, relative);
}

void CPropertiesEditor::onPropertiesSizeZChanged(float value, bool relative)
{
    changeValue(SizeRow, 2, value, relative);
}

// Zero is the same in centimetres and feet, so no conversion is needed.
void CPropertiesEditor::onPropertiesPositionReset()
{
    resetRow(PositionRow, QVector3D(0.0f, 0.0f, 0.0f));
}

void CPropertiesEditor::onPropertiesRotationReset()
{
    resetRow(RotationRow, QVector3D(0.0f, 0.0f, 0.0f));
}

void CPropertiesEditor::onPropertiesScaleReset()
{
    resetRow(ScaleRow, QVector3D(1.0f, 1.0f, 1.0f));
}

// An object's size follows from its scale, so the reset sets the scale to 1 and the object gets
// its natural size back. The undo step is therefore named as a scale change.
void CPropertiesEditor::onPropertiesSizeReset()
{
    onPropertiesScaleReset();
}

void CPropertiesEditor::onPropertiesRotateX45()
{
    rotate45(0);
}

void CPropertiesEditor::onPropertiesRotateY45()
{
    rotate45(1);
}

void CPropertiesEditor::onPropertiesRotateZ45()
{
    rotate45(2);
}

// Runs on every change of the text, so typing pushes a command per key; those for the same objects
// merge into one undo step. refresh also lands here when it sets the box, and the m_busy test
// stops it from pushing.
void CPropertiesEditor::onPropertiesNameChanged(const QString &text)
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    // Kept raised during the push, unlike in changeValue: a refresh asked for meanwhile is
    // dropped, and the box being typed in is not touched.
    m_busy += 1;
    pushUndoCommand(new ChangeObjectNameCommand(m_selected, text));
    m_busy -= 1;
}

void CPropertiesEditor::onPropertiesNameReset()
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    pushUndoCommand(new ChangeObjectNameCommand(m_selected, QString()));
    m_busy -= 1;
}

// m_busy stays raised during the push, so the panel is not refilled by the events of this change.
// The three handlers below push with it at zero and let the panel refresh.
void CPropertiesEditor::onCheckSelectable(int state)
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    pushUndoCommand(new ChangeObjectSelectableCommand(m_selected, state == Qt::Checked));
    m_busy -= 1;
}

// The test keeps refresh's own setChecked from coming back as a command. The new state goes to all
// selected objects, whatever each had before.
void CPropertiesEditor::onCheckVisible(int state)
{
    if (m_busy == 0 && !m_selected.isEmpty())
        pushUndoCommand(new ChangeObjectVisibilityCommand(m_selected, state == Qt::Checked));
}

void CPropertiesEditor::onCheckLocked(int state)
{
    if (m_busy == 0 && !m_selected.isEmpty())
        pushUndoCommand(new ChangeObjectLockedCommand(m_selected, state == Qt::Checked));
}

void CPropertiesEditor::onCheckDrawTexture(int state)
{
    if (m_busy == 0 && !m_selected.isEmpty())
        pushUndoCommand(new ChangeObjectDrawTextureCommand(m_selected, state == Qt::Checked));
}

void CPropertiesEditor::onPropertiesColor()
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    // One object starts the dialog at the colour written on the button; several start at white, as
    // they may not share one.
    const QColor initial = m_selected.size() == 1 ? QColor(m_colour->text()) : QColor(Qt::white);
    const QColor chosen = QColorDialog::getColor(initial, Ko2_MainWindowBase::instance(), QString());
    // m_busy was raised because the dialog runs its own event loop, in which events could refill
    // the panel. It is lowered before the push so that the new colour is shown.
    m_busy -= 1;
    // A cancelled dialog returns an invalid colour, and nothing is pushed.
    if (chosen.isValid())
        pushUndoCommand(new ChangeObjectMaterialColorCommand(m_selected, currentSlot(), chosen));
}

// Gray is the command's sign for a reset, so no separate command is needed.
void CPropertiesEditor::onPropertiesColorReset()
{
    if (m_busy == 0 && !m_selected.isEmpty())
        pushUndoCommand(new ChangeObjectMaterialColorCommand(m_selected, currentSlot(), QColor(Qt::gray)));
}

void CPropertiesEditor::onPropertiesTextureSet()
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    m_busy += 1;
    // The dialog opens at the present texture if that file still exists; otherwise at the image
    // folder of the settings, for example when the texts are mixed and the box is empty.
    const QString current = m_texture->text();
    // The folder of the settings, not a name typed in for the user.
    const QString start = !current.isEmpty() && QFileInfo(current).isFile() ? current : defaultFolder(Image).path();
    const QString file = QFileDialog::getOpenFileName(this, QString(), start, textureFilter());
    if (file.isEmpty()) {
        // Cancelling has to lower the flag as well, before anything is changed.
        m_busy -= 1;
        return;
    }
    // The folder of the chosen file is stored as the image folder, so the next dialog without a
    // usable texture opens there.
    CDirectoryPath folder;
    folder.setPath(QFileInfo(file).absolutePath());
    setDefaultFolder(Image, folder);
    m_texture->multipleValues = false;
    m_texture->setText(file);
    // The cache loads the image now, where the main view's context is there
    // to hold it.
    if (!isVideoFile(file) && QOpenGLContext::currentContext())
        CEngine::instance()->texture(file);
    // A new image keeps the mapping of the first object's first material. Without such a material
    // it gets no offset and a scale of 1.
    QVector2D offset(0.0f, 0.0f);
    QVector2D scale(1.0f, 1.0f);
    if (CKoObject3D *first = PropertiesEditor_object3D(m_selected.first())) {
        if (const SMaterial *material = first->materials().value(0)) {
            offset = material->textureOffset;
            scale = material->textureScale;
        }
    }
    m_busy -= 1;
    pushUndoCommand(new ChangeObjectMaterialTextureCommand(m_selected, file, offset, scale, currentSlot()));
}

// The empty file tells the command to reset the slot; (0, 0) for offset and scale is how an empty
// slot is described in STextureState.
void CPropertiesEditor::onPropertiesTextureReset()
{
    if (m_busy == 0 && !m_selected.isEmpty())
        pushUndoCommand(new ChangeObjectMaterialTextureCommand(m_selected, QString(), QVector2D(0.0f, 0.0f),
                                                               QVector2D(0.0f, 0.0f), currentSlot()));
}

void CPropertiesEditor::onAdvancedClicked()
{
    if (m_busy != 0 || m_selected.isEmpty())
        return;
    // The dialog takes its first values from this material, so without one it is not opened.
    CKoObject3D *first = PropertiesEditor_object3D(m_selected.first());
    if (!first || first->materials().isEmpty() || !first->materials().first())
        return;
    m_busy += 1;
    AdvancedTexturePropertieDialog dialog(m_selected.toList(), Ko2_MainWindowBase::instance());
    // The command below makes the change, so that it can be undone.
    dialog.setApplyOnAccept(false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Lowered on both results, accepted or not, and before the push, so that the change shows in
    // the panel.
    m_busy -= 1;
    if (accepted)
        pushUndoCommand(new ChangeObjectMaterialTextureCommand(m_selected, dialog.textureFile(), dialog.offset(),
                                                               dialog.scale(), currentSlot()));
}

// Keeps m_selected in step with the scene and refreshes the panel. The list keeps the order in
// which objects were added, so its first entry, which the panel shows, stays the same while others
// join or leave.
void CPropertiesEditor::onNodeEvent(CKoObject *node, NodeEvent event)
{
    switch (event) {
    case INodeObserver::Created:
        if (node && node->selected() && !m_selected.contains(node))
            m_selected.append(node);
        if (node && node->selected())
            refresh();
        break;
    // Acts only on a node still marked as selected; one deselected earlier leaves the list through
    // SelectionChanged. The node is taken out before the refresh, which reads every object in the
    // list.
    case INodeObserver::Deleted:
        if (node && node->selected()) {
            m_selected.removeAll(node);
            refresh();
        }
        break;
    // These refresh whatever the node, even a null one, as the node is not looked at.
    case INodeObserver::GeometryChanged:
    case INodeObserver::VisualAspectChanged:
    case INodeObserver::FlagsChanged:
        refresh();
        break;
    case INodeObserver::Renamed:
        if (node && node->selected())
            refresh();
        break;
    case INodeObserver::SelectionChanged:
        if (!node)
            break;
        if (node->selected()) {
            // A node may already be in the list, through Created or from the project's selection;
            // a second entry would put its record into each command twice.
            if (!m_selected.contains(node))
                m_selected.append(node);
        } else {
            m_selected.removeAll(node);
        }
        refresh();
        break;
    default:
        break;
    }
}

void CPropertiesEditor::onProjectEvent(CKoProject *project, ProjectEvent event)
{
    if (event != IProjectObserver::Current)
        return;
    // The list is emptied first, as its objects belong to the project shown until now. It is then
    // filled from the new project's selection.
    m_selected.clear();
    // Without a project in the event, the current show is used if it is a CKoProject. If it is
    // not, the list stays empty and refresh disables the panel.
    CKoProject *current = project ? project : dynamic_cast<CKoProject *>(CShow::instance());
    if (current) {
        for (CKoObject *object : current->selection())
            m_selected.append(object);
    }
    refresh();
}

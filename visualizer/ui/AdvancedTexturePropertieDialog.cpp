/*
 * Edits the scale and offset of a texture, starting from the first material of the first object.
 * The constructor copies that material's values into m_scale and m_offset, builds four number
 * boxes from them and then connects the boxes. Each edit writes its axis, copies the number to the
 * other axis when the pair's link is checked, and ends in refresh, which shows the members in the
 * boxes again. On OK the values go straight to the objects, unless the caller has turned that off
 * and reads them through the getters instead.
 */
#include "AdvancedTexturePropertieDialog.h"

#include "CFloatSpinBox.h"
#include "CKoObject3D.h"
#include "Ko_Buttons.h"
#include "QVexStyle.h"
#include "QtVexWord.h"
#include "SMaterial.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const int AdvancedTexture_linkGlyph = 0xE941;

// Gives what follows the last slash: "models/car.obj" becomes "car.obj". A path without a slash
// comes back whole, and an empty one stays empty.
QString AdvancedTexture_lastPart(const QString &path)
{
    return path.section(QLatin1Char('/'), -1);
}

// The type test comes before the cast, which holds only for 3D objects. The result is null for a
// null object, another type or an empty material list, and also when the first entry itself is
// null.
SMaterial *AdvancedTexture_firstMaterial(CKoObject *object)
{
    if (!object || object->type() != CKoObject::Object3DType)
        return nullptr;
    auto *object3D = static_cast<CKoObject3D *>(object);
    return object3D->materials().isEmpty() ? nullptr : object3D->materials().first();
}

} // namespace

AdvancedTexturePropertieDialog::AdvancedTexturePropertieDialog(const QList<CKoObject *> &objects, QWidget *parent)
    : QDialogBorderless(parent, QDialogButtonBox::Ok)
    , m_objects(objects)
    , m_offset(0.0f, 0.0f)
    , m_scale(0.0f, 0.0f)
{
    setTitle(QtVexWord::tr("Texture mapping"));
    // With no objects, or a first one without a material, the names stay empty and scale and
    // offset stay (0, 0).
    if (!objects.isEmpty()) {
        CKoObject *first = objects.first();
        if (first && first->type() == CKoObject::Object3DType)
            m_objectName = AdvancedTexture_lastPart(static_cast<CKoObject3D *>(first)->modelFile());
        if (SMaterial *material = AdvancedTexture_firstMaterial(first)) {
            m_textureName = AdvancedTexture_lastPart(material->textureFile);
            m_textureFile = material->textureFile;
            m_offset = material->textureOffset;
            m_scale = material->textureScale;
        }
    }

    auto *layout = new QVBoxLayout;
    const int gap = QVexStyle::scaledLength(10);
    layout->setSpacing(gap);
    layout->setContentsMargins(gap, gap, gap, gap);

    auto *nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(9, 0, 0, 0);
    nameRow->addSpacerItem(new QSpacerItem(16, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_nameHeader = new QLabel;
    m_nameHeader->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_objectLabel = new QLabel;
    m_nameHeader->setBuddy(m_objectLabel);
    if (!m_objectName.isEmpty())
        m_objectLabel->setText(m_objectName);
    nameRow->addWidget(m_nameHeader);
    nameRow->addWidget(m_objectLabel, 1);
    layout->addLayout(nameRow);

    auto *textureRow = new QHBoxLayout;
    textureRow->setContentsMargins(9, 0, 0, 0);
    m_textureHeader = new QLabel;
    m_textureHeader->setObjectName(QStringLiteral("gpbLabelHeader"));
    m_textureLabel = new QLabel;
    m_textureHeader->setBuddy(m_textureLabel);
    if (!m_textureName.isEmpty())
        m_textureLabel->setText(m_textureName);
    textureRow->addWidget(m_textureHeader);
    textureRow->addWidget(m_textureLabel, 1);
    layout->addLayout(textureRow);

    auto *separator = new QWidget;
    separator->setObjectName(QStringLiteral("horSep"));
    separator->setFixedHeight(2);
    layout->addWidget(separator);
    layout->addSpacerItem(new QSpacerItem(1, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    // The first argument is the index of the group's X box: 0 and 1 are the scale, 2 and 3 the
    // offset. The scale starts with its axes linked, the offset with its axes free. The labels
    // follow the same numbering.
    m_scaleGroup = makeAxisGroup(0, &m_scaleLink, true, m_axisLabels);
    m_offsetGroup = makeAxisGroup(2, &m_offsetLink, false, m_axisLabels + 2);
    grid->addWidget(m_scaleGroup, 0, 0);
    grid->addWidget(m_offsetGroup, 1, 0);
    m_preview = new QLabel;
    m_preview->setFixedSize(150, 150);
    m_preview->setScaledContents(true);
    if (!m_textureFile.isEmpty())
        m_preview->setPixmap(QPixmap(m_textureFile));
    grid->addWidget(m_preview, 0, 1, 2, 1);
    layout->addLayout(grid);
    layout->addStretch();
    setContentLayout(layout);

    // Connected only after the boxes have their first values, so that filling them does not count
    // as an edit.
    connect(m_boxes[0], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &AdvancedTexturePropertieDialog::onUXScaleChanged);
    connect(m_boxes[1], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &AdvancedTexturePropertieDialog::onVYScaleChanged);
    connect(m_boxes[2], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &AdvancedTexturePropertieDialog::onUXOffsetChanged);
    connect(m_boxes[3], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &AdvancedTexturePropertieDialog::onVYOffsetChanged);
    // Sets the texts of headers, groups and axis labels, so it must come after all of them exist.
    retranslate();
}

// Builds one group of two boxes, X above Y, and hands its link button back through the pointer.
// The box index is firstBox plus the row: the offset's Y is 2 + 1 = 3, which picks m_offset.y()
// from the values.
QGroupBox *AdvancedTexturePropertieDialog::makeAxisGroup(int firstBox, QPushButton **link, bool linked,
                                                         QLabel **labels)
{
    auto *group = new QGroupBox;
    auto *grid = new QGridLayout(group);
    const float values[4] = {m_scale.x(), m_scale.y(), m_offset.x(), m_offset.y()};
    for (int row = 0; row < 2; ++row) {
        labels[row] = new QLabel(group);
        auto *box = new CFloatSpinBox(group, values[firstBox + row], -100.0f, 100.0f);
        // The box shows one decimal, while m_scale and m_offset keep the material's exact numbers
        // until an edit replaces them.
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral("x"));
        box->setValue(double(values[firstBox + row]));
        m_boxes[firstBox + row] = box;
        grid->addWidget(labels[row], row, 0);
        grid->addWidget(box, row, 1);
    }
    *link = makeIconicButton(AdvancedTexture_linkGlyph, 16, QSize(16, 16), group, true);
    (*link)->setChecked(linked);
    (*link)->setToolTip(QtVexWord::tr("Link X and Y"));
    (*link)->setStatusTip(QtVexWord::tr("Link X and Y"));
    // The button spans both rows, centred beside the two boxes it ties together.
    grid->addWidget(*link, 0, 2, 2, 1, Qt::AlignVCenter);
    return group;
}

void AdvancedTexturePropertieDialog::retranslate()
{
    m_nameHeader->setText(QtVexWord::tr("Name :"));
    m_textureHeader->setText(QtVexWord::tr("Texture :"));
    m_scaleGroup->setTitle(QtVexWord::tr("Scale"));
    m_offsetGroup->setTitle(QtVexWord::tr("Offset"));
    // Even labels are X and odd ones Y, in the scale group as in the offset group.
    for (int i = 0; i < 4; ++i)
        m_axisLabels[i]->setText(i % 2 == 0 ? QtVexWord::tr("X :") : QtVexWord::tr("Y :"));
}

void AdvancedTexturePropertieDialog::applyTo(const QList<CKoObject *> &objects) const
{
    for (CKoObject *object : objects) {
        if (!object || object->type() != CKoObject::Object3DType)
            continue;
        auto *object3D = static_cast<CKoObject3D *>(object);
        // The list may be empty or hold a null first entry; both get a new material. It is then
        // read back through the list, so replaceOwnMaterial has to put it in the first slot.
        if (object3D->materials().isEmpty() || !object3D->materials().first())
            object3D->replaceOwnMaterial(new SMaterial);
        SMaterial *material = object3D->materials().first();
        material->textureOffset = m_offset;
        material->textureScale = m_scale;
    }
}

void AdvancedTexturePropertieDialog::accept()
{
    // The values are written before the base class closes the dialog with its accepted result.
    if (m_applyOnAccept)
        applyTo(m_objects);
    QDialogBorderless::accept();
}

// The edited axis wins while the link is checked: from a scale of (1, 2), typing 3 for X gives (3,
// 3). Checking the link alone changes nothing until the next edit. The three slots below follow
// the same rule for their own axis and pair.
void AdvancedTexturePropertieDialog::onUXScaleChanged(double value)
{
    m_scale.setX(float(value));
    if (m_scaleLink->isChecked())
        m_scale.setY(float(value));
    refresh();
}

void AdvancedTexturePropertieDialog::onVYScaleChanged(double value)
{
    m_scale.setY(float(value));
    if (m_scaleLink->isChecked())
        m_scale.setX(float(value));
    refresh();
}

void AdvancedTexturePropertieDialog::onUXOffsetChanged(double value)
{
    m_offset.setX(float(value));
    if (m_offsetLink->isChecked())
        m_offset.setY(float(value));
    refresh();
}

void AdvancedTexturePropertieDialog::onVYOffsetChanged(double value)
{
    m_offset.setY(float(value));
    if (m_offsetLink->isChecked())
        m_offset.setX(float(value));
    refresh();
}

void AdvancedTexturePropertieDialog::refresh()
{
    const float values[4] = {m_scale.x(), m_scale.y(), m_offset.x(), m_offset.y()};
    for (int i = 0; i < 4; ++i) {
        // Signals are held back while the box is set; otherwise a box whose number changes here
        // would call its slot as though the user had edited it.
        const QSignalBlocker blocker(m_boxes[i]);
        m_boxes[i]->setValue(double(values[i]));
    }
}

/*
 * Fills a scroll area with one of two pages for a touch control: a picker for its image, or a list
 * of the actions mapped to it. The picker offers a file chosen by path, the built-in icons and the
 * preset pictures of the profile library. Whichever is clicked last wins, as the click handlers
 * all end in setImage, which writes to the edited copy and leaves the control alone. A page is
 * built by calling its setup method once after construction, since a further call would append the
 * same rows again.
 */
#include "QTouchControlConfigWidget.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "ProfileLibrary.h"
#include "QDialogMessage.h"
#include "QVexStyle.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The grid has room for 16 * 12 = 192 icons, but the count of 179 ends it earlier: the last id,
// 178, lands in row 11, column 2.
constexpr int kConfigGridColumns = 16;
constexpr int kConfigDefaultIconRows = 12;
constexpr int kConfigDefaultIconCount = 179;
const char kConfigIconPathProperty[] = "iconPath";

int configScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Makes one cell of the icon grids. The cell remembers its image path itself, so the click
// handlers need neither an index nor the list it was built from.
QToolButton *configImageButton(QWidget *parent, const QIcon &icon, const QString &path, bool checked)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("PresetImageToolButton"));
    button->setFixedSize(configScaled(20), configScaled(20));
    button->setCheckable(true);
    button->setIcon(icon);
    // As large as the button, so the picture has the whole cell.
    button->setIconSize(button->size());
    button->setProperty(kConfigIconPathProperty, path);
    button->setChecked(checked);
    return button;
}

// A grid with stretch on both sides, so it stays centred.
QGridLayout *configCentredGrid(QVBoxLayout *content)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    row->addStretch();
    row->addLayout(grid);
    row->addStretch();
    content->addLayout(row);
    return grid;
}

// The preset pictures, one level down in the library's icon folder.
QStringList configPresetFiles(const QString &folder)
{
    QStringList files;
    // A folder that does not exist simply has no entries, which leads to an empty list and no
    // preset buttons.
    const QDir presets(folder);
    // By name, so the grid keeps its order from one opening to the next.
    for (const QString &sub : presets.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir subFolder(presets.filePath(sub));
        // Name filters ignore case unless QDir::CaseSensitive is given, so a file ending in .PNG
        // is found too.
        for (const QString &file : subFolder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            files << subFolder.filePath(file);
    }
    return files;
}

} // namespace

// The control must not be null: its properties are copied at once. The scroll area, the content
// and the layout are built in that order because each is handed to the next as its parent, and
// members are initialised in the order of their declaration, so the declarations in the header
// must keep it.
QTouchControlConfigWidget::QTouchControlConfigWidget(CTouchControl *control, QWidget *parent)
    : QAcceptableWidget(parent)
    , m_control(control)
    , m_editedProperties(control->properties())
    , m_scrollArea(new QScrollArea(this))
    , m_content(new QWidget(m_scrollArea))
    , m_contentLayout(new QVBoxLayout(m_content))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    // Lets the content grow with the dialog and not stay at its own size hint.
    m_scrollArea->setWidgetResizable(true);
    const int margin = configScaled(5);
    m_contentLayout->setContentsMargins(margin, margin, margin, margin);
    m_scrollArea->setWidget(m_content);
}

void QTouchControlConfigWidget::setupImagePage()
{
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->addWidget(new QLabel(tr("Image Path") + QStringLiteral(": "), m_content));
    // A preset's path is relative to the library's parent folder and not one the user picked from
    // disk, so the field stays empty for it.
    m_pathField = new QLineEdit(m_editedProperties.presetIcon ? QString() : m_editedProperties.iconPath, m_content);
    pathRow->addWidget(m_pathField);
    auto *browse = new QPushButton(tr("&Browse..."), m_content);
    connect(browse, &QPushButton::clicked, this, &QTouchControlConfigWidget::onImageFileBrowse);
    pathRow->addWidget(browse);
    m_contentLayout->addLayout(pathRow);
    m_contentLayout->addSpacing(configScaled(5));

    m_contentLayout->addWidget(new QLabel(QStringLiteral("Default Icons:"), m_content));
    QGridLayout *icons = configCentredGrid(m_contentLayout);
    m_defaultIcons = new QButtonGroup(this);
    m_defaultIcons->setExclusive(true);
    // The overload has to be named because some Qt versions also have a buttonClicked that takes
    // an id.
    connect(m_defaultIcons, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
            &QTouchControlConfigWidget::onDefaultIconButtonClicked);
    const QVexStyle *style = QVexStyle::instance();
    // Stops at whichever limit comes first, the cells of the grid or the number of icons.
    for (int id = 0; id < kConfigGridColumns * kConfigDefaultIconRows && id < kConfigDefaultIconCount; ++id) {
        const QString path = QVexStyle::iconPath(id);
        // Without a style object the cell has no picture, yet it still carries its path and can be
        // chosen.
        const QIcon icon = style ? QIcon(style->iconPixmap(id, Qt::white)) : QIcon();
        QToolButton *button = configImageButton(m_content, icon, path, path == m_editedProperties.iconPath);
        icons->addWidget(button, id / kConfigGridColumns, id % kConfigGridColumns);
        m_defaultIcons->addButton(button, id);
    }

    const QString library = profileLibraryPath();
    const QStringList pictures = configPresetFiles(library + QStringLiteral("/icon/Presets"));
    if (!pictures.isEmpty())
        m_contentLayout->addWidget(new QLabel(QStringLiteral("Preset Icons:"), m_content));
    QGridLayout *presets = configCentredGrid(m_contentLayout);
    m_presets = new QButtonGroup(this);
    m_presets->setExclusive(true);
    connect(m_presets, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this,
            &QTouchControlConfigWidget::onPresetButtonClicked);
    // A full last row still gets an empty one after it.
    presets->setRowMinimumHeight(pictures.size() / kConfigGridColumns, 0);
    // Preset paths are kept relative to the folder that holds the library. With a library at
    // /data/lib, the picture /data/lib/icon/Presets/A/x.png becomes lib/icon/Presets/A/x.png. The
    // check mark depends on this form, as the stored path is compared with it letter by letter.
    const QDir libraryParent(library + QStringLiteral("/../"));
    for (int i = 0; i < pictures.size(); ++i) {
        const QString relative = libraryParent.relativeFilePath(pictures.at(i));
        QToolButton *button = configImageButton(m_content, QIcon(pictures.at(i)), relative,
                                                relative == m_editedProperties.iconPath);
        presets->addWidget(button, i / kConfigGridColumns, i % kConfigGridColumns);
        m_presets->addButton(button, i);
    }
    // Set anew so that the area takes the size of what was just built.
    m_scrollArea->takeWidget();
    // takeWidget left the content without a parent, so this call also gives it back its owner.
    m_scrollArea->setWidget(m_content);
}

// Lists the actions that this control triggers, one row for each matching touch mapping that has
// an action. The rows are text made when the page is built and do not follow later changes to the
// mappings.
void QTouchControlConfigWidget::setupAssociationList()
{
    m_associations = new QListWidget(m_content);
    m_associations->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_contentLayout->addWidget(m_associations);
    // With no mapping manager the list is shown empty.
    const QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    for (const CTriggerMapping *mapping : manager->mappingsOfKind(TriggerEventTouch)) {
        // The unchecked cast rests on mappingsOfKind returning mappings whose event is a touch
        // event; asking for another kind here would make it invalid.
        const auto *event = static_cast<const CTriggerEventTouch *>(mapping->getEvent());
        // A mapping outliving its control names a UUID nobody answers to.
        if (!event || event->key() != m_control->uuid() || !QVexUuidManager::findByUuid(event->key()))
            continue;
        // The settings are dereferenced without a test, so a mapping that has an action must have
        // settings too.
        if (const CTriggerAction *action = mapping->getAction())
            m_associations->addItem(action->description(*mapping->getSettings()));
    }
}

// Keeps the dialog open while no image is set. The copy starts with the control's own icon, so a
// control that already has one can be accepted without a new choice.
bool QTouchControlConfigWidget::canAccept()
{
    if (!m_editedProperties.iconPath.isEmpty())
        return true;
    QDialogMessage::informationToMainWindow(tr("Error"), tr("No image selected"));
    return false;
}

// The one place where the image of the copy changes. Path, id and preset flag have to change
// together, because the flag tells how the path is to be read. Picking the same path again still
// brings a new id.
void QTouchControlConfigWidget::setImage(const QString &path, bool preset)
{
    m_editedProperties.iconPath = path;
    m_editedProperties.imageId = CTouchControl::newImageId();
    m_editedProperties.presetIcon = preset;
}

void QTouchControlConfigWidget::onImageFileBrowse()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Choose Image File"), QString(),
                                                      tr("Image Files") + QStringLiteral(" (*.png *.jpg *.jpeg *.ico)"));
    // Cancelling gives an empty path and leaves the earlier choice as it was.
    if (path.isEmpty())
        return;
    m_pathField->setText(path);
    setImage(m_pathField->text(), false);
}

void QTouchControlConfigWidget::onPresetButtonClicked(QAbstractButton *button)
{
    // The field stands for a file from disk, so a path left in it would contradict the preset now
    // chosen.
    m_pathField->clear();
    setImage(button->property(kConfigIconPathProperty).toString(), true);
}

void QTouchControlConfigWidget::onDefaultIconButtonClicked(QAbstractButton *button)
{
    m_pathField->clear();
    // Not flagged as a preset: this path comes from QVexStyle::iconPath and is not relative to the
    // library.
    setImage(button->property(kConfigIconPathProperty).toString(), false);
}

#include "moc_QTouchControlConfigWidget.cpp"

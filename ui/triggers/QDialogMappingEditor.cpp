/*
 * Builds the mapping dialog: a preset bar, a table of the mappings of one input kind, and a box
 * with that kind's settings widget. setEventKind chooses the kind, and the later actions work on
 * it through m_kind. The selection is kept by the mapping manager: a change in the table is first
 * signalled to the manager and the settings are then read back from there, while syncSelection
 * carries the manager's selection into the table with signals blocked. Duplicate, delete and clear
 * go through undo commands; import and export call the manager directly.
 */
#include "QDialogMappingEditor.h"

#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "MappingTableModel.h"
#include "QDialogMessage.h"
#include "QGroupBoxWidget.h"
#include "QLabelHelpInfo.h"
#include "QMappingTableWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QWidgetDmxTriggering.h"
#include "QWidgetKeyTriggering.h"
#include "QWidgetMidiTriggering.h"
#include "QWidgetOSCTriggering.h"
#include "QWidgetPortTriggering.h"
#include "QWidgetTouchTriggering.h"
#include "IControllerWindow.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"
#include "Zentrova5Engine.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QString mappingEditorTitle(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return QDialogMappingEditor::tr("Keyboard Mappings");
    case TriggerEventMidi:
        return QDialogMappingEditor::tr("MIDI Mappings");
    case TriggerEventTouch:
        return QDialogMappingEditor::tr("Touch Mappings");
    case TriggerEventOsc:
        return QDialogMappingEditor::tr("OSC Mappings");
    case TriggerEventDmx:
        return QDialogMappingEditor::tr("DMX Mappings");
    case TriggerEventPort:
        return QDialogMappingEditor::tr("Port Mappings");
    default:
        return QString();
    }
}

QString mappingEditorHelp(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return QDialogMappingEditor::tr("Select an overlayed control and press a key to associate it.");
    case TriggerEventMidi:
        return QDialogMappingEditor::tr("Select an overlayed control and trigger a MIDI control to associate it.");
    case TriggerEventTouch:
        return QDialogMappingEditor::tr("Select an overlayed control and trigger a Touch control to associate it.");
    case TriggerEventOsc:
        return QDialogMappingEditor::tr("Select an overlayed control and activate an OSC command to associate it.");
    case TriggerEventDmx:
        return QDialogMappingEditor::tr("Select an overlayed control and activate a DMX channel to associate it.");
    case TriggerEventPort:
        return QDialogMappingEditor::tr("Select an overlayed control and activate a Port to associate it.");
    default:
        return QString();
    }
}

QString mappingEditorFolderSuffix(int kind)
{
    // Indexed by the kind's number, so the order must match the kinds' values and the bound below
    // must match the length. A kind outside 0 to 5 gives an empty suffix, which presetFolder takes
    // to mean no folder.
    static const char *const suffixes[] = {"/Keyboard", "/MIDI", "/Touch", "/OSC", "/DMX", "/Port"};
    return kind >= 0 && kind < 6 ? QLatin1String(suffixes[kind]) : QString();
}

QPXR5AdvancedPushButton *mappingEditorButton(QWidget *parent, int icon, const QString &toolTip)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    button->setStyleIcon(icon);
    button->setToolTip(toolTip);
    return button;
}

// The style's icons of the presets bar.
enum { IconImport = 163, IconExport = 164, IconNewTemplate = 165 };

// The mapping's copy for a new input of the same key, from the control the
// mapping's action belongs to; null when the event is not of the kind.
AddTriggerCommand *mappingEditorCopyCommand(CTriggerMappingControl *control, const CTriggerEvent *event, int kind,
                                            IUndoCommandView *view)
{
    // Each cast checks that the event really is of the class the kind calls for. A null event or
    // one of another class falls through to the null at the end, so no command is created. The
    // type of the key picks the AddTriggerCommand constructor; the keyboard passes only the key's
    // text.
    switch (kind) {
    case TriggerEventKeyboard:
        if (const auto *e = dynamic_cast<const CTriggerEventKeyboard *>(event))
            return new AddTriggerCommand(control, e->key().text, view);
        break;
    case TriggerEventMidi:
        if (const auto *e = dynamic_cast<const CTriggerEventMidi *>(event))
            return new AddTriggerCommand(control, e->key(), view);
        break;
    case TriggerEventTouch:
        if (const auto *e = dynamic_cast<const CTriggerEventTouch *>(event))
            return new AddTriggerCommand(control, e->control(), view);
        break;
    case TriggerEventOsc:
        if (const auto *e = dynamic_cast<const CTriggerEventOSC *>(event))
            return new AddTriggerCommand(control, e->key(), view);
        break;
    case TriggerEventDmx:
        if (const auto *e = dynamic_cast<const CTriggerEventDMX *>(event))
            return new AddTriggerCommand(control, e->key(), view);
        break;
    case TriggerEventPort:
        if (const auto *e = dynamic_cast<const CTriggerEventPort *>(event))
            return new AddTriggerCommand(control, e->key(), view);
        break;
    default:
        break;
    }
    return nullptr;
}

QObject *createMappingEditor(QObject *parent)
{
    // A parent that is not a widget becomes null here, and the editor is then a top-level window
    // without an owner.
    auto *editor = new QDialogMappingEditor(qobject_cast<QWidget *>(parent));
    // Within one thread this connection runs inside the emit. onSelectionChanged counts on that:
    // when its emit returns, the manager already holds the new selection.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        QObject::connect(editor, &QDialogMappingEditor::selectionChanged, manager,
                         &QtVexMappingManager::onSelectionChanged);
    return editor;
}

} // namespace

QDialogMappingEditor::QDialogMappingEditor(QWidget *parent) : QVexDialog(parent)
{
    // Stands only until setEventKind puts the kind's own title in its place.
    setTitle(tr("MAPPING"));
    setRememberGeometry(true);
    // The main window must stay usable while the editor is open, since the user picks the controls
    // to map there.
    setModal(false);
    setNonModalDialogFlag(true);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleBar = new QWidget(content);
    titleBar->setObjectName(QStringLiteral("ContentTitleWidget"));
    titleBar->setFixedHeight(QVexStyle::scaledLength(40));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(QVexStyle::scaledLength(10), 0, QVexStyle::scaledLength(5),
                                    QVexStyle::scaledLength(2));
    titleLayout->setSpacing(QVexStyle::scaledLength(2));
    titleLayout->setAlignment(Qt::AlignVCenter);
    auto *presets = new QLabel(tr("Presets: ").toUpper(), titleBar);
    presets->setObjectName(QStringLiteral("ContentTitleLabel"));
    titleLayout->addWidget(presets);
    m_clearButton = mappingEditorButton(titleBar, IconNewTemplate, tr("Clear Preset"));
    m_importButton = mappingEditorButton(titleBar, IconImport, tr("Import Preset..."));
    m_exportButton = mappingEditorButton(titleBar, IconExport, tr("Export Preset..."));
    titleLayout->addWidget(m_clearButton);
    titleLayout->addWidget(m_importButton);
    titleLayout->addWidget(m_exportButton);
    titleLayout->addStretch(1);
    layout->addWidget(titleBar);

    m_table = new QMappingTableWidget(content);
    m_table->verticalHeader()->hide();
    // With this policy the table emits customContextMenuRequested, which onContextMenu answers,
    // instead of handling the menu itself.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setMinimumWidth(QVexStyle::scaledLength(350));
    // Only the table has a stretch factor, so it takes the spare height when the dialog grows.
    layout->addWidget(m_table, 1);

    m_settingsBox = new QGroupBoxWidget(tr("SETTINGS"), this);
    m_settingsBox->setMinimumHeight(QVexStyle::scaledLength(430));
    // One widget for each kind is made up front. They have to exist before hideSettingsWidgets
    // runs, as it touches all of them.
    m_midiSettings = new QWidgetMidiTriggering(m_settingsBox);
    m_touchSettings = new QWidgetTouchTriggering(m_settingsBox);
    m_keySettings = new QWidgetKeyTriggering(m_settingsBox);
    m_oscSettings = new QWidgetOSCTriggering(m_settingsBox);
    m_dmxSettings = new QWidgetDmxTriggering(m_settingsBox);
    m_portSettings = new QWidgetPortTriggering(m_settingsBox);
    hideSettingsWidgets();
    layout->addWidget(m_settingsBox);

    // As a child of the table the hint lies over the rows' area and is destroyed with the table.
    m_helpLabel = new QLabelHelpInfo(m_table);
    // Over an empty table the hint takes the clicks.
    m_helpLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    setContentWidget(content);

    connect(m_table, &QMappingTableWidget::selectionChanged, this, &QDialogMappingEditor::onSelectionChanged);
    connect(m_table, &QWidget::customContextMenuRequested, this, &QDialogMappingEditor::onContextMenu);
    connect(m_clearButton, &QAbstractButton::clicked, this, &QDialogMappingEditor::clearPreset);
    connect(m_importButton, &QAbstractButton::clicked, this, &QDialogMappingEditor::importPreset);
    connect(m_exportButton, &QAbstractButton::clicked, this, &QDialogMappingEditor::exportPreset);

    // The connections already stand, but refreshTable blocks the table's signals, so no selection
    // change goes out during construction.
    refreshTable();
    setResizable(true);
    // Room for a dozen rows above the settings until the user sizes it.
    resizeContent(QSize(QVexStyle::scaledLength(440), QVexStyle::scaledLength(780)));
}

QDialogMappingEditor::~QDialogMappingEditor()
{
    // The table goes with the dialog's base; its last selection changes must
    // not reach this part, which is already gone.
    m_table->disconnect(this);
}

void QDialogMappingEditor::installFactory()
{
    // The manager receives a plain function that returns a QObject. It has to be installed before
    // the manager is to create an editor.
    QtVexMappingManager::setEditorFactory(&createMappingEditor);
}

QString QDialogMappingEditor::presetFolder(int kind)
{
    // The suffix brings its own slash: "/MIDI" gives Presets/Mappings/MIDI under the documents
    // project folder, with the platform's separators. The folder is not created here; import and
    // export do that.
    const QString suffix = mappingEditorFolderSuffix(kind);
    if (suffix.isEmpty())
        return QString();
    return QDir::toNativeSeparators(
        QDir::cleanPath(Zentrova5Engine::documentsProjectFolder() + QStringLiteral("/Presets/Mappings") + suffix));
}

// Null for a kind without a widget, so a caller that may hold such a kind must check the result.
QWidget *QDialogMappingEditor::settingsWidget(int kind) const
{
    switch (kind) {
    case TriggerEventKeyboard:
        return m_keySettings;
    case TriggerEventMidi:
        return m_midiSettings;
    case TriggerEventTouch:
        return m_touchSettings;
    case TriggerEventOsc:
        return m_oscSettings;
    case TriggerEventDmx:
        return m_dmxSettings;
    case TriggerEventPort:
        return m_portSettings;
    default:
        return nullptr;
    }
}

void QDialogMappingEditor::hideSettingsWidgets()
{
    // The result is used unchecked: every kind below KindCount needs a case in settingsWidget and
    // a widget made in the constructor. A new kind has to be added in both places.
    for (int kind = 0; kind < QtVexMappingManager::KindCount; ++kind)
        settingsWidget(kind)->setVisible(false);
}

void QDialogMappingEditor::showSettingsOf(QList<CTriggerMapping *> &mappings)
{
    // A switch on the typed members, because setMappings is not reachable through the QWidget
    // pointer that settingsWidget returns. The widget is filled before it is shown, and an unknown
    // kind returns early, where settingsWidget would give null.
    switch (m_kind) {
    case TriggerEventKeyboard:
        m_keySettings->setMappings(mappings);
        break;
    case TriggerEventMidi:
        m_midiSettings->setMappings(mappings);
        break;
    case TriggerEventTouch:
        m_touchSettings->setMappings(mappings);
        break;
    case TriggerEventOsc:
        m_oscSettings->setMappings(mappings);
        break;
    case TriggerEventDmx:
        m_dmxSettings->setMappings(mappings);
        break;
    case TriggerEventPort:
        m_portSettings->setMappings(mappings);
        break;
    default:
        return;
    }
    settingsWidget(m_kind)->setVisible(true);
}

void QDialogMappingEditor::setEventKind(int kind)
{
    // Set first, because refreshTable at the end reads it to choose the rows.
    m_kind = kind;
    setTitle(mappingEditorTitle(kind));
    // A kind without a widget leaves the box holding the one it had.
    if (QWidget *settings = settingsWidget(kind))
        m_settingsBox->setWidget(settings);
    m_helpLabel->setText(mappingEditorHelp(kind));
    refreshTable();
}

void QDialogMappingEditor::refreshTable()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // Replacing the rows drops the table's selection. Unblocked, that could reach the manager as a
    // change made by the user and overwrite the selection it holds.
    const QSignalBlocker blocker(m_table);
    QList<CTriggerMapping *> mappings = manager ? manager->mappingsOfKind(m_kind) : QList<CTriggerMapping *>();
    m_table->setMappings(mappings);
    // With rows present only the hint is hidden. The settings stay as they are, and it is up to
    // the caller to bring them in line with the selection.
    if (!mappings.isEmpty()) {
        m_helpLabel->hide();
    } else {
        hideSettingsWidgets();
        m_helpLabel->show();
    }
}

void QDialogMappingEditor::showSelectedSettings()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || manager->selectedMappings().isEmpty()) {
        hideSettingsWidgets();
        return;
    }
    // A copy, since the settings widgets take the list by non-const reference.
    QList<CTriggerMapping *> selection = manager->selectedMappings();
    const CTriggerEvent *last = selection.last()->getEvent();
    // Only the last selected mapping is looked at. If it has no MIDI event, the call returns and
    // leaves the settings area as it is; the other kinds have no such check.
    if (m_kind == TriggerEventMidi && (!last || last->kind() != TriggerEventMidi))
        return;
    showSettingsOf(selection);
}

void QDialogMappingEditor::syncSelection()
{
    // Spans the whole method. refreshTable has a blocker of its own, but QSignalBlocker restores
    // the state it found, so signals are still blocked after it returns. Otherwise, with three
    // mappings to select, the first selectMapping could report a selection of one back to the
    // manager.
    const QSignalBlocker blocker(m_table);
    refreshTable();
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    m_table->clearSelection();
    if (!manager || manager->selectedMappings().isEmpty()) {
        hideSettingsWidgets();
        return;
    }
    // Copied before the loop, so the rows are selected from a list that stays the same throughout.
    QList<CTriggerMapping *> selection = manager->selectedMappings();
    for (CTriggerMapping *mapping : qAsConst(selection))
        m_table->selectMapping(mapping);
    showSettingsOf(selection);
}

void QDialogMappingEditor::onSelectionChanged(QList<CTriggerMapping *> &mappings)
{
    // The manager takes the selection first: the settings widget reads it.
    emit selectionChanged(mappings);
    showSelectedSettings();
}

// The position is ignored: the menu opens at the cursor and acts on the manager's selection, not
// on the row under the pointer.
void QDialogMappingEditor::onContextMenu(const QPoint &)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || manager->selectedMappings().isEmpty())
        return;
    auto *menu = new QMenu(this);
    QAction *duplicate = menu->addAction(tr("Duplicate"));
    // Limited to a single mapping because duplicateSelected copies just the first of the
    // selection.
    duplicate->setEnabled(manager->selectedMappings().size() == 1);
    QAction *remove = menu->addAction(tr("Delete"));
    // Blocks until the menu closes. Dismissing it gives null, which matches neither entry, so
    // nothing happens.
    QAction *chosen = menu->exec(QCursor::pos());
    // The deletion waits for the event loop, so the entries still exist for the comparisons below.
    menu->deleteLater();
    if (chosen == duplicate)
        duplicateSelected();
    else if (chosen == remove)
        deleteSelected();
}

void QDialogMappingEditor::deleteSelected()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // Nothing is removed directly: the command carries the selected mappings, which makes the
    // deletion undoable. An empty selection pushes no command.
    if (manager && !manager->selectedMappings().isEmpty())
        pushUndoCommand(new DeleteTriggerCommand(manager->selectedMappings(), manager));
}

void QDialogMappingEditor::duplicateSelected()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || manager->selectedMappings().isEmpty())
        return;
    CTriggerMapping *source = manager->selectedMappings().first();
    // The copy is made for the same control as the source; a mapping whose control cannot be found
    // is not duplicated.
    CTriggerMappingControl *control = manager->controlForMapping(source);
    if (!control)
        return;
    // Null when the source's event does not belong to the editor's current kind; the undo stack is
    // then left alone.
    AddTriggerCommand *command = mappingEditorCopyCommand(control, source->getEvent(), m_kind, manager);
    if (!command)
        return;
    // The common settings only: what the kind adds (MIDI precision and
    // feedback output) keeps the new mapping's defaults.
    if (command->mapping() && command->mapping()->getSettings() && source->getSettings())
        command->mapping()->getSettings()->assign(*source->getSettings());
    // Pushed last, so the new mapping already has its settings when the command is handed over.
    pushUndoCommand(command);
}

void QDialogMappingEditor::clearPreset()
{
    const bool yes = QDialogMessage::question(
        this, tr("Clear Preset"),
        tr("Warning: All your mappings will be deleted.\nAre you sure you want to clear the preset?"),
        QDialogButtonBox::Yes);
    // Looked up after the question, which runs an event loop while it waits for the answer.
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (yes && manager) {
        // Only the current kind is cleared; mappings of the other kinds stay.
        const QList<CTriggerMapping *> mappings = manager->mappingsOfKind(m_kind);
        // A kind without mappings pushes nothing, so no empty step lands on the undo stack.
        if (!mappings.isEmpty()) {
            // One undoable step: the mappings stay alive with the command, so
            // the commands below it that hold them keep working.
            manager->selectRecordTarget(-1, -1);
            pushUndoCommand(new DeleteTriggerCommand(mappings, manager));
        }
    }
    refreshTable();
}

void QDialogMappingEditor::importPreset()
{
    const QString folder = presetFolder(m_kind);
    // Creates the folder with any missing parents on first use, so that the file dialog has a
    // place to open in.
    QDir().mkpath(folder);
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Open..."), folder, tr("preset") + QStringLiteral(" (*.xml)"));
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // A cancelled dialog gives an empty path and skips the import; the table is reloaded either
    // way.
    if (!path.isEmpty() && manager)
        manager->importPreset(m_kind, path);
    refreshTable();
}

void QDialogMappingEditor::exportPreset()
{
    const QString folder = presetFolder(m_kind);
    QDir().mkpath(folder);
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Export..."), folder, tr("preset") + QStringLiteral(" (*.xml)"));
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // Also the way out of a cancelled dialog. The table needs no reload here, as exporting leaves
    // the rows alone.
    if (path.isEmpty() || !manager)
        return;
    // Success passes without a message; only a failure is reported, with the path in the
    // platform's notation.
    if (!manager->exportPreset(m_kind, path))
        QDialogMessage::information(this, tr("Export Preset..."),
                                    tr("The preset could not be written to %1.").arg(QDir::toNativeSeparators(path)));
}

void QDialogMappingEditor::reject()
{
    // Recording stops before the dialog disappears. The steps do not depend on one another: a
    // missing manager or window skips just its own.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->stopRecording();
    // Hidden, not destroyed, so the same editor can be shown again. An editor that is already
    // hidden still goes on to end the mapping mode.
    if (isVisible())
        hide();
    if (IControllerWindow *window = IControllerWindow::installed())
        window->setMappingMode(IControllerWindow::NoMapping);
}

#include "moc_QDialogMappingEditor.cpp"

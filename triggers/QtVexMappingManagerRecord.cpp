/*
 * Keeps the recording state of the mapping manager: the event kind being recorded, the selected
 * mappings and the record targets, which name the same choice as pairs of control index and
 * mapping index. startRecording shows the overlays and the editor for a kind, and stopRecording
 * undoes this. Between them a choice arrives either as targets, which are resolved to mappings, or
 * as mappings, from which targets are worked out. OnUpdateView rebuilds the targets from those
 * selected mappings that still exist.
 */
#include "QtVexMappingManager.h"

#include "CTriggerMappingControl.h"

QtVexMappingManager::EditorHolder::~EditorHolder()
{
    // Ownership is settled when the editor is created in startRecording; an editor that has a
    // parent is left to that parent.
    if (owned)
        delete editor.data();
}

QtVexMappingManager::EditorFactory QtVexMappingManager::s_editorFactory = nullptr;

QObject *QtVexMappingManager::mappingEditor() const
{
    return m_editor.editor.data();
}

void QtVexMappingManager::setEditorFactory(EditorFactory factory)
{
    s_editorFactory = factory;
}

void QtVexMappingManager::setOverlaysVisible(bool visible)
{
    // A copy: showing or hiding an overlay may make or drop controls.
    const QList<CTriggerMappingControl *> controls = m_controls;
    for (CTriggerMappingControl *control : controls)
        control->setOverlayVisible(visible);
}

void QtVexMappingManager::startRecording(int kind)
{
    setOverlaysVisible(true);
    m_recording = true;
    // A kind that validKind refuses is recorded as NoKind. Repeating the current kind ends below,
    // so the selection and the editor stay as they are.
    const int recordKind = validKind(kind) ? kind : int(NoKind);
    if (recordKind == m_recordKind)
        return;
    m_recordKind = recordKind;

    if (!m_editor.editor && s_editorFactory) {
        m_editor.editor = s_editorFactory(m_mainWindow.data());
        // Whatever took no parent is the manager's to delete.
        m_editor.owned = m_editor.editor && !m_editor.editor->parent();
    }

    // Cleared before OnUpdateView, which then finds nothing to keep and only empties the targets
    // and refreshes an editor that is already visible.
    m_selectedMappings.clear();
    OnUpdateView();
    if (QObject *editor = m_editor.editor.data()) {
        QMetaObject::invokeMethod(editor, "setEventKind", Q_ARG(int, m_recordKind));
        QMetaObject::invokeMethod(editor, "show");
    }
}

void QtVexMappingManager::setMainWindow(QObject *window)
{
    m_mainWindow = window;
}

void QtVexMappingManager::stopRecording()
{
    setOverlaysVisible(false);
    if (m_editor.editor)
        QMetaObject::invokeMethod(m_editor.editor.data(), "hide");
    m_recordTargets.clear();
    m_selectedMappings.clear();
    m_recording = false;
    // Back to NoKind, so that starting the same kind again passes the early return in
    // startRecording and shows the editor once more.
    m_recordKind = NoKind;
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow.data(), "setFocus");
}

QList<QPoint> QtVexMappingManager::targetsFromSelection() const
{
    QList<QPoint> targets;
    for (int i = 0; i < m_controls.size(); ++i) {
        const QList<CTriggerMapping *> mappings = mappingsForTarget(m_controls.at(i), m_recordKind);
        // A control with several mappings gives at most one target, its first selected mapping:
        // with the second and third of three selected, control 2 gives (2, 1). A control with a
        // single mapping gives -1 as the mapping index.
        if (mappings.size() > 1) {
            for (int j = 0; j < mappings.size(); ++j) {
                if (m_selectedMappings.contains(mappings.at(j))) {
                    targets.append(QPoint(i, j));
                    break;
                }
            }
        } else if (mappings.size() == 1 && m_selectedMappings.contains(mappings.first())) {
            targets.append(QPoint(i, -1));
        }
    }
    return targets;
}

void QtVexMappingManager::selectDesignatedMapping(const QPoint &target)
{
    // A target past the end of the list names a control that went away, not
    // the first one.
    if (target.x() < 0 || target.x() >= m_controls.size())
        return;
    const QList<CTriggerMapping *> mappings = mappingsForTarget(m_controls.at(target.x()), m_recordKind);
    if (mappings.isEmpty())
        return;
    const int j = target.y();
    // An index of -1, or one past the end, falls back to the first mapping, so a target (i, -1)
    // from targetsFromSelection finds its mapping again.
    CTriggerMapping *mapping = j >= 0 && j < mappings.size() ? mappings.at(j) : mappings.first();
    if (!m_selectedMappings.contains(mapping))
        m_selectedMappings.append(mapping);
}

void QtVexMappingManager::setRecordTargets(const QList<QPoint> &targets)
{
    m_recordTargets = targets;
    m_selectedMappings.clear();
    for (const QPoint &target : targets)
        selectDesignatedMapping(target);
}

void QtVexMappingManager::selectRecordTarget(int controlIndex, int mappingIndex)
{
    if (controlIndex < 0) {
        m_recordTargets.clear();
        m_selectedMappings.clear();
        return;
    }
    // Unlike a negative index, which clears the choice, an index past the end or a control that
    // refuses the kind leaves the current choice untouched.
    if (controlIndex >= m_controls.size())
        return;
    if (!m_controls.at(controlIndex)->acceptsEventKind(m_recordKind))
        return;
    setRecordTargets({QPoint(controlIndex, mappingIndex)});
}

void QtVexMappingManager::refreshEditor()
{
    if (m_editor.editor && m_editor.editor->property("visible").toBool())
        QMetaObject::invokeMethod(m_editor.editor.data(), "syncSelection");
}

void QtVexMappingManager::onSelectionChanged(QList<CTriggerMapping *> &selection)
{
    if (selection == m_selectedMappings)
        return;
    // Stored before the targets are worked out, since targetsFromSelection reads this member and
    // not the argument.
    m_selectedMappings = selection;
    if (selection.isEmpty()) {
        selectRecordTarget(-1, -1);
        return;
    }
    m_recordTargets = targetsFromSelection();
}

void QtVexMappingManager::OnUpdateView()
{
    m_recordTargets.clear();
    if (!m_selectedMappings.isEmpty()) {
        // A target names one mapping of its control, while the editor may
        // hold several of one control selected for their settings: those
        // stay selected, and only the mappings a command took away go.
        const QList<CTriggerMapping *> shown = mappingsOfKind(m_recordKind);
        QList<CTriggerMapping *> kept;
        for (CTriggerMapping *mapping : qAsConst(m_selectedMappings)) {
            if (shown.contains(mapping))
                kept.append(mapping);
        }
        m_selectedMappings = kept;
        m_recordTargets = targetsFromSelection();
    }
    refreshEditor();
}

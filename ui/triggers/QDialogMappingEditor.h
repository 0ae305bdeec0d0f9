#pragma once

#include "QVexDialog.h"

#include <QList>

class CTriggerMapping;
class QGroupBoxWidget;
class QLabelHelpInfo;
class QMappingTableWidget;
class QPXR5AdvancedPushButton;
class QWidgetDmxTriggering;
class QWidgetKeyTriggering;
class QWidgetMidiTriggering;
class QWidgetOSCTriggering;
class QWidgetPortTriggering;
class QWidgetTouchTriggering;

// The mappings of one event kind while the manager records that kind: the
// kind's presets, the table of its mappings and, under it, the settings of
// the selected ones. The dialog makes no mapping itself; selecting rows
// chooses what a recorded input goes to. One dialog serves every kind.
class QDialogMappingEditor : public QVexDialog
{
    Q_OBJECT
public:
    explicit QDialogMappingEditor(QWidget *parent = nullptr);
    ~QDialogMappingEditor() override;

    // The manager makes its editor through this from then on.
    static void installFactory();
    // The kind's preset folder under the user's documents; an invalid kind
    // gives an empty text.
    static QString presetFolder(int kind);

    int kind() const { return m_kind; }
    Q_INVOKABLE void setEventKind(int kind);
    // The kind's mappings from the manager, the hint when there are none.
    void refreshTable();
    // Reloads the table and selects the manager's selection in it, telling
    // the manager nothing.
    Q_INVOKABLE void syncSelection();

    void clearPreset();
    void importPreset();
    void exportPreset();
    void duplicateSelected();
    void deleteSelected();

    QMappingTableWidget *table() const { return m_table; }
    QLabelHelpInfo *helpLabel() const { return m_helpLabel; }
    // The settings widget of the kind; null outside 0..5.
    QWidget *settingsWidget(int kind) const;

signals:
    void selectionChanged(QList<CTriggerMapping *> &mappings);

private slots:
    void onSelectionChanged(QList<CTriggerMapping *> &mappings);
    void onContextMenu(const QPoint &position);
    void reject() override;

private:
    void hideSettingsWidgets();
    // The settings widget follows the manager's selection.
    void showSelectedSettings();
    void showSettingsOf(QList<CTriggerMapping *> &mappings);

    int m_kind = 1;
    QMappingTableWidget *m_table = nullptr;
    QGroupBoxWidget *m_settingsBox = nullptr;
    QWidgetMidiTriggering *m_midiSettings = nullptr;
    QWidgetTouchTriggering *m_touchSettings = nullptr;
    QWidgetKeyTriggering *m_keySettings = nullptr;
    QWidgetOSCTriggering *m_oscSettings = nullptr;
    QWidgetDmxTriggering *m_dmxSettings = nullptr;
    QWidgetPortTriggering *m_portSettings = nullptr;
    QLabelHelpInfo *m_helpLabel = nullptr;
    QPXR5AdvancedPushButton *m_clearButton = nullptr;
    QPXR5AdvancedPushButton *m_importButton = nullptr;
    QPXR5AdvancedPushButton *m_exportButton = nullptr;
};

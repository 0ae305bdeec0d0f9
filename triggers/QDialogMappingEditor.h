#pragma once

#include <QDialog>
#include <QList>

class CTriggerMapping;
class QLabel;
class QTableWidget;

// The mappings of one event kind while they are being recorded. Selecting
// rows chooses the mappings a recorded input goes to; closing the dialog
// leaves record mode.
class QDialogMappingEditor : public QDialog
{
    Q_OBJECT
public:
    explicit QDialogMappingEditor(QWidget *parent = nullptr);
    ~QDialogMappingEditor() override;

    int eventKind() const { return m_kind; }
    void setEventKind(int kind);
    // Rows from the manager's list of the kind, with the manager's selection;
    // rebuilding tells no one about the selection it restores.
    void refreshTable();
    // The mappings of the rows, top to bottom.
    const QList<CTriggerMapping *> &rows() const { return m_rows; }
    // Selects these rows as a user would, and says so.
    void selectRows(const QList<int> &rows);

public slots:
    void reject() override;

signals:
    void selectionChanged(QList<CTriggerMapping *> &mappings);

private:
    void tableSelectionChanged();

    int m_kind = 6;
    QList<CTriggerMapping *> m_rows;
    QLabel *m_hint = nullptr;
    QTableWidget *m_table = nullptr;
    bool m_rebuilding = false;
};

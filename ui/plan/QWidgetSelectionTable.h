#pragma once

#include "IUndoCommandView.h"
#include "QTMCPushButton.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

class CFixtureBeamSelectionsShow;
class QButtonGroup;
class QVBoxLayout;
class QVexLineEdit;

// One named selection in the fixture view's list: a checkable button showing
// the name elided, with the full name as tool tip, renamed in place. A
// trigger mapping made from it applies the selection its index names.
class QWidgetSelectionTableItem : public QTMCPushButton
{
    Q_OBJECT

public:
    // The trigger action a mapping made from an entry runs.
    static constexpr int ActionCode = 250;

    QWidgetSelectionTableItem(CFixtureBeamSelectionsShow *selection, QWidget *parent = nullptr);
    ~QWidgetSelectionTableItem() override;

    CFixtureBeamSelectionsShow *selection() const { return m_selection; }
    void setSelection(CFixtureBeamSelectionsShow *selection);
    const QString &fullText() const { return m_fullText; }
    void setFullText(const QString &text);
    void startRename();
    QVexLineEdit *renameEditor() const { return m_renameEditor; }

signals:
    void itemRenamed(QString text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    void finishRename();

    CFixtureBeamSelectionsShow *m_selection = nullptr;
    QString m_fullText;
    QVexLineEdit *m_renameEditor = nullptr;
};

// The named selections of the current fixture group, one entry each, in
// the fixture view's side panel. It owns no model data: it shows the list
// it is given and reports what the user does with an entry.
class QWidgetSelectionTable : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QWidgetSelectionTable(QWidget *parent = nullptr);
    ~QWidgetSelectionTable() override;

    void setSelections(const QList<CFixtureBeamSelectionsShow *> &selections);
    const QList<CFixtureBeamSelectionsShow *> &selections() const { return m_selections; }
    const QList<QWidgetSelectionTableItem *> &entries() const { return m_entries; }
    // Entries follow the list; a new entry gets its trigger target at the
    // next refresh.
    void refresh();

signals:
    void selectionChanged(CFixtureBeamSelectionsShow *selection);
    void deleteSelectionGroup(CFixtureBeamSelectionsShow *selection);
    void renameSelectionGroup(CFixtureBeamSelectionsShow *pGroup, QString newText);

public slots:
    void onItemPressed();
    void onTriggerContextMenu(QPoint pos);
    void onRenameItem(QString text);
    void OnUpdateView() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void addEntry(CFixtureBeamSelectionsShow *selection);
    void removeEntry(int i);
    // Whether the main window's edit lock is on.
    static bool editLocked();

    QVBoxLayout *m_layout = nullptr;
    QButtonGroup *m_group = nullptr;
    QList<QWidgetSelectionTableItem *> m_entries;
    QList<CFixtureBeamSelectionsShow *> m_selections;
};

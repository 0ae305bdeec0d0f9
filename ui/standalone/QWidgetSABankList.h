#pragma once

#include <QStringList>
#include <QTreeView>

class CSceneLive;
class QStandardItemModel;

// The project's banks with their scenes, to pick scenes from. Banks cannot
// be selected or dragged; scenes carry their UUID, from which every query
// finds the live scene again. Super scenes are listed unless told not to.
class QWidgetSABankList : public QTreeView
{
    Q_OBJECT

public:
    explicit QWidgetSABankList(QWidget *parent);

    void updateView();
    // The live scenes of the selected entries, in selection order.
    QList<CSceneLive *> selectedScenes() const;
    void setListsSuperScenes(bool on) { m_listsSuperScenes = on; }
    // The scenes of the drag under way, for the list they are dropped on.
    const QStringList &draggedUuids() const { return m_draggedUuids; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QStringList selectedUuids() const;

    QStandardItemModel *m_model;
    QStringList m_draggedUuids;
    bool m_listsSuperScenes = true;
};

#pragma once

#include <QTreeView>

class CSceneLive;
class QDrag;
class QStandardItem;
class QStandardItemModel;

// The pages of one stand-alone zone: one entry per scene, named after the
// zone letter and the page number. Scenes come in from the bank list or are
// reordered inside the list by drag and drop; every such change and every
// removal is announced by treeViewChanged, from which the owner copies the
// order back into the zone. The context menu edits the scenes' time
// triggers directly.
class QWidgetSAPageList : public QTreeView
{
    Q_OBJECT

public:
    explicit QWidgetSAPageList(QWidget *parent);

    void setupModel();
    void setScenes(const QList<CSceneLive *> &scenes);
    void setZoneIndex(int zone);
    int zoneIndex() const { return m_zoneIndex; }
    void updatePageNames();
    QList<CSceneLive *> scenes() const;
    // In selection order.
    QList<CSceneLive *> selectedScenes() const;
    void removeSelected();
    void setTimeTriggersAvailable(bool available) { m_timeTriggersAvailable = available; }
    bool timeTriggersAvailable() const { return m_timeTriggersAvailable; }

signals:
    void treeViewChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

    // Where a drop comes from and how a drag runs; the platform's drag by
    // default.
    virtual QObject *dropSource(const QDropEvent *event) const;
    virtual Qt::DropAction runDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction);

private:
    QStandardItem *makeEntry(CSceneLive *scene) const;
    QList<QModelIndex> selectedEntries() const;
    void editTimeTrigger(CSceneLive *clicked);
    void removeTimeTriggers();

    QStandardItemModel *m_model = nullptr;
    bool m_timeTriggersAvailable = true;
    int m_zoneIndex = -1;
};

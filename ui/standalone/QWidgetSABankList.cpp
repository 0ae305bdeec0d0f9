/*
 * Builds a two-level tree from the current project: banks on top, their live scenes below. The
 * tree does not follow the project by itself, so updateView has to run again after banks, scenes
 * or the super scene setting change. Selections are turned from UUIDs back into scenes only when
 * asked for, and a drag leaves its UUIDs in m_draggedUuids, where the page list reads them during
 * the drop.
 */
#include "QWidgetSABankList.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"

#include <QContextMenuEvent>
#include <QStandardItemModel>

// The model is owned by the parent widget when there is one, otherwise by the view itself.
QWidgetSABankList::QWidgetSABankList(QWidget *parent)
    : QTreeView(parent), m_model(new QStandardItemModel(parent ? static_cast<QObject *>(parent) : this))
{
    setModel(m_model);
    setAnimated(true);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setAcceptDrops(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
}

void QWidgetSABankList::updateView()
{
    m_model->clear();
    const CZentrova5Project *project = CZentrova5Project::instance();
    for (int b = 0; project && b < project->bankCount(); ++b) {
        const CSceneBank *bank = project->bankAt(b);
        auto *bankItem = new QStandardItem(bank->name());
        bankItem->setFlags(Qt::NoItemFlags);
        for (CScene *scene : *bank) {
            auto *live = dynamic_cast<CSceneLive *>(scene);
            if (!live || (!m_listsSuperScenes && live->sceneType() == CSceneWithRack::TypeSuperScene))
                continue;
            auto *item = new QStandardItem(live->name());
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(100, 20));
            item->setData(live->uuid(), Qt::UserRole);
            bankItem->appendRow(item);
        }
        m_model->appendRow(bankItem);
    }
    // Clearing the model lost the expanded state, so the banks are opened again.
    expandAll();
}

QStringList QWidgetSABankList::selectedUuids() const
{
    QStringList uuids;
    for (const QModelIndex &index : selectionModel()->selectedRows()) {
        const QString uuid = index.data(Qt::UserRole).toString();
        if (!uuid.isEmpty())
            uuids << uuid;
    }
    return uuids;
}

QList<CSceneLive *> QWidgetSABankList::selectedScenes() const
{
    QList<CSceneLive *> scenes;
    for (const QString &uuid : selectedUuids())
        if (auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid)))
            scenes << scene;
    return scenes;
}

void QWidgetSABankList::startDrag(Qt::DropActions supportedActions)
{
    // Stored before the base call, which returns only when the drag has ended, after the drop has
    // read the list.
    m_draggedUuids = selectedUuids();
    QTreeView::startDrag(supportedActions);
}

void QWidgetSABankList::contextMenuEvent(QContextMenuEvent *event)
{
    // Ignoring the event passes it on to the parent widget.
    event->ignore();
}

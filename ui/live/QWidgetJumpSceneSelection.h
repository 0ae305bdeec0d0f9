#pragma once

#include "CSceneLive.h"
#include "QAcceptableWidget.h"

#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

Q_DECLARE_METATYPE(CSceneLive *)

// The page of the "Jump" dialog: where the scenes go when they end. It only
// collects the choice; the caller writes it into the scenes after Ok.
class QWidgetJumpSceneSelection : public QAcceptableWidget
{
    Q_OBJECT

public:
    QWidgetJumpSceneSelection(QWidget *parent, const QList<CSceneLive *> &scenes);

    // 0 previous, 1 next, 2 custom, the automatic id of "None", or -1 when
    // the scenes disagreed and nothing was picked since.
    int checkedChoice() const;
    const QStringList &customTargets() const { return m_customTargets; }
    QTreeWidget *sceneTree() const { return m_tree; }
    QButtonGroup *choiceGroup() const { return m_choices; }

    bool canAccept() override;

public slots:
    void onItemClicked(QTreeWidgetItem *item, int column);
    void onRadioCheckChanged(int iButton);

private:
    void fillTree();

    QButtonGroup *m_choices;
    QRadioButton *m_none;
    QRadioButton *m_previous;
    QRadioButton *m_next;
    QRadioButton *m_custom;
    QTreeWidget *m_tree;
    QList<CSceneLive *> m_scenes;
    QStringList m_customTargets;
};

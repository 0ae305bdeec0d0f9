/*
 * Builds a panel for choosing what scene to jump to: four radio buttons above a tree of banks and
 * their scenes. The constructor derives the starting choice from the settings the given scenes
 * share, then fills the tree from the project. Presses on scene rows keep the tick marks and the
 * UUID list m_customTargets in step, and canAccept checks that list. The given scenes are only
 * read here.
 */
#include "QWidgetJumpSceneSelection.h"

#include "CSceneBank.h"
#include "CZentrova5Project.h"
#include "QDialogMessage.h"
#include "QVexStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QWidgetJumpSceneSelection::QWidgetJumpSceneSelection(QWidget *parent, const QList<CSceneLive *> &scenes)
    : QAcceptableWidget(parent), m_scenes(scenes)
{
    auto *layout = new QVBoxLayout(this);
    const int margin = QVexStyle::scaledLength(8);
    layout->setContentsMargins(margin, margin, margin, margin);

    m_choices = new QButtonGroup(this);
    m_none = new QRadioButton(tr("None"), this);
    m_previous = new QRadioButton(tr("Previous Scene"), this);
    m_next = new QRadioButton(tr("Next Scene"), this);
    m_custom = new QRadioButton(tr("Custom Scenes"), this);
    // "None" takes an automatic negative id: no jump mode of its own.
    m_choices->addButton(m_none);
    // The ids are the jump modes themselves, so checkedChoice() can be compared with them
    // directly.
    m_choices->addButton(m_previous, SceneReleaseSettings::JumpPrevious);
    m_choices->addButton(m_next, SceneReleaseSettings::JumpNext);
    m_choices->addButton(m_custom, SceneReleaseSettings::JumpTargets);
    for (QRadioButton *button : {m_none, m_previous, m_next, m_custom})
        layout->addWidget(button);

    auto *treeRow = new QHBoxLayout;
    treeRow->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->setAnimated(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->hide();
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeRow->addWidget(m_tree);
    layout->addLayout(treeRow);

    bool same = true;
    // An empty scene list counts as JumpNone and so starts with "None" checked.
    const int mode = m_scenes.isEmpty() ? SceneReleaseSettings::JumpNone : m_scenes.first()->releaseSettings().jumpMode;
    for (const CSceneLive *scene : m_scenes)
        same = same && scene->releaseSettings().jumpMode == mode;
    m_tree->setEnabled(false);
    // Scenes with different modes, say one JumpPrevious and one JumpNext, leave all four buttons
    // unchecked. checkedId() is then -1, which differs from the automatic id of "None", as Qt
    // starts those at -2.
    if (same) {
        if (mode == SceneReleaseSettings::JumpPrevious) {
            m_previous->setChecked(true);
        } else if (mode == SceneReleaseSettings::JumpNext) {
            m_next->setChecked(true);
        } else if (mode == SceneReleaseSettings::JumpTargets) {
            m_custom->setChecked(true);
            m_tree->setEnabled(true);
            const QStringList &first = m_scenes.first()->releaseSettings().jumpTargets;
            bool sameTargets = true;
            // The lists are compared in order, so {A, B} and {B, A} count as different. Nothing is
            // ticked then, although "Custom Scenes" is checked, and canAccept refuses until a
            // scene is picked.
            for (const CSceneLive *scene : m_scenes)
                sameTargets = sameTargets && scene->releaseSettings().jumpTargets == first;
            if (sameTargets)
                m_customTargets = first;
        } else {
            m_none->setChecked(true);
        }
    }
    // Must follow the code above, because the ticks are read from m_customTargets.
    fillTree();
    setMinimumSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(300));

    // idClicked reports clicks only, not setChecked(), which is why the constructor sets the
    // tree's enabled state itself.
    connect(m_choices, &QButtonGroup::idClicked, this, &QWidgetJumpSceneSelection::onRadioCheckChanged);
    connect(m_tree, &QTreeWidget::itemPressed, this, &QWidgetJumpSceneSelection::onItemClicked);
}

void QWidgetJumpSceneSelection::fillTree()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    QTreeWidgetItem *current = nullptr;
    // Without a project the tree stays empty.
    for (int b = 0; project && b < project->bankCount(); ++b) {
        CSceneBank *bank = project->bankAt(b);
        auto *bankItem = new QTreeWidgetItem(m_tree, QStringList(bank->name()));
        for (int s = 0; s < bank->count(); ++s) {
            auto *scene = static_cast<CSceneLive *>(bank->sceneAt(s));
            auto *item = new QTreeWidgetItem(bankItem, QStringList(scene->name()));
            // Only scene rows carry this pointer, which is how the press handler tells them from
            // bank rows. The tree does not own the scene.
            item->setData(0, Qt::UserRole, QVariant::fromValue(scene));
            // Only the press handler ticks: Qt must never toggle on its own.
            item->setFlags(item->flags()
                           & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
                               | Qt::ItemIsUserCheckable));
            const bool ticked = m_customTargets.contains(scene->uuid());
            item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
            if (ticked) {
                // Each bank with a ticked scene is opened, but the last ticked scene in tree order
                // becomes the current one.
                bankItem->setExpanded(true);
                current = item;
            }
        }
    }
    if (current)
        m_tree->setCurrentItem(current);
    else
        m_tree->collapseAll();
}

int QWidgetJumpSceneSelection::checkedChoice() const
{
    return m_choices->checkedId();
}

void QWidgetJumpSceneSelection::onRadioCheckChanged(int iButton)
{
    // The ticks stay, so leaving "Custom Scenes" and coming back keeps them.
    m_tree->setEnabled(iButton == SceneReleaseSettings::JumpTargets);
}

void QWidgetJumpSceneSelection::onItemClicked(QTreeWidgetItem *item, int column)
{
    if (column != 0 || !item)
        return;
    const QVariant data = item->data(0, Qt::UserRole);
    // The view updates the selection before itemPressed arrives, so a press that leaves the row
    // unselected toggles nothing. Bank rows hold no scene and only lose their selection below.
    if (data.canConvert<CSceneLive *>() && data.value<CSceneLive *>() && item->isSelected()) {
        const QString uuid = data.value<CSceneLive *>()->uuid();
        if (item->checkState(0) == Qt::Checked) {
            item->setCheckState(0, Qt::Unchecked);
            // Tick and list change together, and the list keeps the order of the presses: pressing
            // A, B, then A again leaves {B}, and a further press on A gives {B, A}.
            m_customTargets.removeOne(uuid);
        } else {
            item->setCheckState(0, Qt::Checked);
            m_customTargets.append(uuid);
        }
    }
    // Deselected, so that the next press on it toggles it again.
    item->setSelected(false);
}

bool QWidgetJumpSceneSelection::canAccept()
{
    // Only the custom mode can be refused. The other modes pass, and so does having no button
    // checked (-1), which the caller has to expect from checkedChoice().
    if (checkedChoice() == SceneReleaseSettings::JumpTargets && m_customTargets.isEmpty()) {
        QDialogMessage::informationToMainWindow(tr("Warning!"), tr("Please select at least one custom scene"));
        return false;
    }
    return true;
}

#include "moc_QWidgetJumpSceneSelection.cpp"

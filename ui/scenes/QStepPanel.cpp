/*
 * Builds the panel around a steps table and passes its add, remove and edit clicks on to that
 * table, while compression is handled here as one undo command. The rack of the current live scene
 * is looked up anew through stepPanelRack() for each refresh and each compression, so no rack
 * pointer is kept between calls. updateFromEditedScene() has the table refresh its rows and then
 * sets the buttons from the number of selected and existing steps.
 */
#include "QStepPanel.h"

#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CSceneWithRack.h"
#include "IControllerWindow.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTableViewSteps.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "RackStepCommands.h"
#include "StepsWindowAccess.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// By the action's place in the compression menu.
const float StepPanelTolerances[] = {0.1f, 0.3f, 0.5f};

// The button starts as a child of parent, but adding it to the row moves it to the widget the row
// is installed on, which then owns it.
QPXR5AdvancedPushButton *stepPanelButton(QWidget *parent, QHBoxLayout *row, int icon, const QString &toolTip)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setStyleIcon(icon, QSize(15, 15));
    button->setToolTip(toolTip);
    button->setFixedSize(StepsWindowAccess::scaled(28), StepsWindowAccess::scaled(28));
    row->addWidget(button);
    return button;
}

// Gives null when there is no scene, when the scene is of another kind or when its first rack is
// not a steps rack, so callers must test the result.
CRackForSceneWithSteps *stepPanelRack(CSceneLive *scene)
{
    if (!scene || scene->sceneType() != CSceneWithRack::TypeSteps)
        return nullptr;
    return dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
}

} // namespace

QStepPanel::QStepPanel(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_table = new QTableViewSteps(this);
    m_layout->addWidget(m_table);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("StepTitlelWidget"));
    title->setFixedHeight(StepsWindowAccess::scaled(40));
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(StepsWindowAccess::scaled(5), 0, StepsWindowAccess::scaled(5),
                            StepsWindowAccess::scaled(2));
    row->setSpacing(StepsWindowAccess::scaled(2));
    row->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    m_addButton = stepPanelButton(this, row, 24, tr("Add Step"));
    m_removeButton = stepPanelButton(this, row, 26, tr("Remove Step"));
    m_editButton = stepPanelButton(this, row, 38, tr("Edit Step"));
    m_compressButton = new QToolButton(this);
    m_compressButton->setObjectName(QStringLiteral("StandardButton"));
    m_compressButton->setPopupMode(QToolButton::InstantPopup);
    m_compressButton->setToolTip(tr("Compress steps"));
    // Without a style instance the button simply stays without an icon.
    if (const QVexStyle *style = QVexStyle::instance())
        m_compressButton->setIcon(style->icon(170));
    row->addWidget(m_compressButton);

    m_compressMenu = new QMenu(m_compressButton);
    m_compressMenu->setToolTipsVisible(true);
    m_compressMenu->setWindowFlags(m_compressMenu->windowFlags() | Qt::NoDropShadowWindowHint);
    // The order of these three actions must match StepPanelTolerances, because compressSteps()
    // turns an action's position into a tolerance: the second action has index 1 and gives 0.3.
    m_compressMenu->addAction(new QAction(tr("Low Compression"), this));
    m_compressMenu->addAction(new QAction(tr("Normal Compression"), this));
    m_compressMenu->addAction(new QAction(tr("High Compression"), this));
    m_compressButton->setMenu(m_compressMenu);
    connect(m_compressMenu, &QMenu::triggered, this, &QStepPanel::compressSteps);

    m_layout->addWidget(title);
    connect(m_addButton, &QAbstractButton::clicked, this, &QStepPanel::onAddButtonClicked);
    connect(m_removeButton, &QAbstractButton::clicked, this, &QStepPanel::onRemoveButtonClicked);
    connect(m_editButton, &QAbstractButton::clicked, this, &QStepPanel::onEditButtonClicked);
}

void QStepPanel::onAddButtonClicked()
{
    m_table->addStep();
}

void QStepPanel::onRemoveButtonClicked()
{
    m_table->deleteStepItem();
}

void QStepPanel::onEditButtonClicked()
{
    m_table->openStepDialog();
}

void QStepPanel::updateFromEditedScene()
{
    CRackForSceneWithSteps *rack = stepPanelRack(StepsWindowAccess::currentLiveScene());
    if (!rack)
        return;
    m_table->updateSteps(false);
    const int selected = StepsWindowAccess::selectedSteps().size();
    const int count = rack->steps().size();
    // At least one step has to remain: with three steps, two selected can be removed, but three
    // selected disable the button.
    m_removeButton->setEnabled(selected > 0 && selected < count);
    m_editButton->setEnabled(selected > 0);
    // Compression is offered from three steps up.
    m_compressButton->setEnabled(count > 2);
}

void QStepPanel::forgetDeletedScene()
{
    m_table->checkCopiedSteps();
}

void QStepPanel::clearSteps()
{
    m_table->clearCopiedSteps();
}

void QStepPanel::compressSteps(QAction *action)
{
    // The window is fetched once, so the busy indicator is shown and hidden on the same object;
    // hiding happens even when there was no steps rack to compress.
    IControllerWindow *window = IControllerWindow::installed();
    if (window)
        window->showBusyIndicator(tr("Compressing..."));
    if (CRackForSceneWithSteps *rack = stepPanelRack(StepsWindowAccess::currentLiveScene())) {
        const int index = m_compressMenu->actions().indexOf(action);
        // An action that is not in the menu has index -1 and falls back to a tolerance of 0
        // instead of reading outside the array.
        const float tolerance = index >= 0 && index < 3 ? StepPanelTolerances[index] : 0.0f;
        pushUndoCommand(new CompressStepsCommand(rack, tolerance, m_table));
    }
    if (window)
        window->hideBusyIndicator();
}

// A plain QWidget subclass has to draw PE_Widget itself for a style sheet's background and border
// to appear.
void QStepPanel::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

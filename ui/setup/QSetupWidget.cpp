#include "QSetupWidget.h"

#include "CFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "PageWidgets.h"
#include "ProgramFixtureCommands.h"
#include "QControlPanelHideButton.h"
#include "QDialogMessage.h"
#include "QFixtureMenuWidget.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QControlPatchGrid.h"
#include "QSetupGridWidget.h"
#include "QZentrova5MainWindow.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

QSetupWidget::QSetupWidget(QWidget *parent)
    : QWidget(parent)
    , m_library(new QFixtureMenuWidget(this))
    , m_gridPage(new QSetupGridWidget)
    , m_gridScroll(new QScrollArea(this))
    , m_fixtures(new QListWidget(this))
    , m_panTiltGrid(new QPanTiltGridWidget(this))
    , m_dimmerSlider(new QLimitsSlider(this, Qt::Vertical, true, false))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QSetupWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_fixtures->setObjectName(QStringLiteral("SetupFixtureList"));
    m_fixtures->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_dimmerSlider->setObjectName(QStringLiteral("Dimmer Slider"));
    m_dimmerSlider->setTooltipsVisible(false);
    if (const QVexStyle *style = QVexStyle::instance())
        m_dimmerSlider->setColors(style->color(34), style->color(41), style->color(30), style->color(26),
                                  style->color(34), style->color(35), style->color(33));
    m_dimmerSlider->setFixedSize(QVexStyle::scaledLength(42), QVexStyle::scaledLength(282));
    m_dimmerSlider->setMaxValue(127, true);
    m_dimmerSlider->setMinValue(0, true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_library->setMinimumWidth(QVexStyle::scaledLength(300));
    m_library->setMaximumWidth(QVexStyle::scaledLength(390));
    layout->addWidget(m_library);
    m_gridScroll->setObjectName(QStringLiteral("GridsScrollArea"));
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidget(m_gridPage);
    layout->addWidget(m_gridScroll, 1);
    m_fixtures->hide();
    auto *limits = new QVBoxLayout;
    limits->setContentsMargins(0, 0, 0, 0);
    auto *ranges = new QHBoxLayout;
    ranges->setContentsMargins(0, 0, 0, 0);
    ranges->addWidget(m_panTiltGrid, 0, Qt::AlignTop);
    ranges->addWidget(m_dimmerSlider, 0, Qt::AlignTop);
    limits->addLayout(ranges);
    limits->addStretch(1);
    layout->addLayout(limits);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel));

    showSelectedLimits();
    connect(m_fixtures, &QListWidget::itemSelectionChanged, this, &QSetupWidget::showSelectedLimits);
    connect(m_library, &QFixtureMenuWidget::fixtureAdded, this, &QSetupWidget::onFixtureAdded);
    for (QComboBox *selector : {m_library->universeComboBox(), m_gridPage->universeComboBox()})
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QSetupWidget::onUniverseChosen);
    connect(m_gridPage, &QSetupGridWidget::fixtureAdded, this, &QSetupWidget::onFixtureAdded);
    QControlPatchGrid *grid = m_gridPage->patchGrid();
    connect(grid, &QControlPatchGrid::importFPXFile, m_library, &QFixtureMenuWidget::onImportFPXFile);
    connect(grid, &QControlPatchGrid::selectionChanged, this, [](const QList<CFixture *> &fixtures) {
        QVexApplication *app = QVexApplication::instance();
        if (auto *window = app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr)
            window->onSetupSelectionChanged(fixtures);
    });
}

void QSetupWidget::onUniverseChosen(int index)
{
    index = qMax(index, 0);
    m_library->setUniverse(index);
    setUniverse(index);
}

void QSetupWidget::showSelection()
{
    const CShow *show = CShow::instance();
    const QList<CFixture *> selected = show ? show->selectedFixtures() : QList<CFixture *>();
    m_gridPage->patchGrid()->setSelection(selected);
    if (!m_fixtures->isHidden() || !show)
        return;
    // The hidden list carries the limits panel's selection.
    QItemSelection rows;
    for (CFixture *fixture : selected) {
        const int row = show->GetFixtures().indexOf(fixture);
        if (row >= 0 && row < m_fixtures->count())
            rows.select(m_fixtures->model()->index(row, 0), m_fixtures->model()->index(row, 0));
    }
    m_fixtures->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

void QSetupWidget::showSelectedLimits()
{
    CFixture *fixture = nullptr;
    const QList<QListWidgetItem *> selected = m_fixtures->selectedItems();
    const CShow *show = CShow::instance();
    if (selected.size() == 1 && show) {
        const int row = m_fixtures->row(selected.first());
        if (row < show->GetFixtures().size())
            fixture = show->GetFixtures().at(row);
    }
    m_panTiltGrid->setFixture(fixture);
    m_panTiltGrid->setEnabled(fixture != nullptr);
    if (fixture)
        m_dimmerSlider->setValues(fixture->minDimmer(), fixture->maxDimmer());
    else
        m_dimmerSlider->setValues(0.0f, 1.0f);
    m_dimmerSlider->setEnabled(fixture != nullptr);
}

void QSetupWidget::reset()
{
    m_fixtures->clearSelection();
    m_fixtures->clear();
    m_universe = 0;
    m_library->reset();
    m_gridPage->patchGrid()->setSelection({});
    m_gridPage->setUniverse(0);
}

void QSetupWidget::setUniverse(int index)
{
    m_universe = index;
    refresh();
}

void QSetupWidget::onFixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index)
{
    CShow *show = CShow::instance();
    if (!pFPXFixture || !show)
        return;
    if (addrDmx.address < 1 || !show->IsAddressFree(addrDmx, pFPXFixture->channelCount(CFPXFixture::CurrentMode))) {
        QDialogMessage::informationToMainWindow(
            tr("Warning!"), tr("Cannot patch. There are not enough channels available in this universe."));
        return;
    }
    if (index < 0)
        index = m_library->fixtureNumber();
    const int size = pFPXFixture->fixtureType() == CFPXFixture::Strip ? 10 : 30;
    {
        QTimerLocker lock("QSetupWidget::onFixtureAdded");
        show->ClearSelection();
    }
    // The main window sits inside its frameless frame: window() is the frame.
    QVexApplication *app = QVexApplication::instance();
    QWidget *mainWindow = app && app->mainWindow() ? app->mainWindow() : window();
    auto *command = new AddPXRFixtureCommand(pFPXFixture, addrDmx, index, size, number, 0, nullptr, mainWindow);
    // A later universe may have room when this one filled up.
    connect(command, &AddPXRFixtureCommand::patchChanged, this, [this] { m_library->updateProfileInfo(true); });
    pushUndoCommand(command);
    mainWindow->setWindowModified(true);
}

void QSetupWidget::refresh()
{
    QStringList rows;
    if (const CShow *show = CShow::instance()) {
        for (const CFixture *fixture : show->GetFixtures())
            rows << fixture->displayName();
    }
    QStringList shown;
    for (int i = 0; i < m_fixtures->count(); ++i)
        shown << m_fixtures->item(i)->text();
    if (shown != rows) {
        m_fixtures->clear();
        m_fixtures->addItems(rows);
    }
    m_gridPage->setUniverse(m_universe);
    showSelection();
    // The selected fixture's limits may have changed behind the list.
    showSelectedLimits();
    m_library->updateProfileInfo(false);
    int highest = 0;
    if (const CShow *show = CShow::instance()) {
        for (const CFixture *fixture : show->GetFixtures())
            highest = qMax(highest, fixture->index());
    }
    m_library->setNextIndex(highest + 1);
}

#include "moc_QSetupWidget.cpp"

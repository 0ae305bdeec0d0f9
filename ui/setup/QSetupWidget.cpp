/*
 * Builds the SETUP page and keeps its parts in step: the fixture library on the left, the patch as
 * a grid or a list, and the limits panel beside it. Picks in either view go out to the main
 * window, and refreshView brings the show's selection back into both views and the limits. The
 * chosen universe and tab are kept here, and a refresh updates the view of the current tab.
 * Patching a fixture checks the address, settles the group, then pushes the commands as one undo
 * macro, after which the main window, or the page itself when there is none, refreshes.
 */
#include "QSetupWidget.h"

#include "CFixture.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "IControllerWindow.h"
#include "PageWidgets.h"
#include "ProgramFixtureCommands.h"
#include "QControlPanelHideButton.h"
#include "QControlPatchGrid.h"
#include "QControlPatchList.h"
#include "QDialogMessage.h"
#include "QFixtureMenuWidget.h"
#include "QGlobalIni.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSetupGridWidget.h"
#include "QSetupLimitationsWidget.h"
#include "QSetupListWidget.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "SetupFixtureActions.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

const QString SetupAskGroupKey = QStringLiteral("StartupPreferences/DoNotShowDisplayWarnings");
const QString SetupCreateGroupKey = QStringLiteral("StartupPreferences/CreateGroupWithFixture");

// Qt's splitter leaves its own contents margins out of the minimum size it
// asks for: the library panel would get less height than it needs.
class LibrarySplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;

    QSize minimumSizeHint() const override
    {
        // The page sets margins of two, two, 0 and two, so with a scaled length of 2 the hint
        // grows by 2 in width and 4 in height.
        const QMargins margins = contentsMargins();
        return QSplitter::minimumSizeHint()
               + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
};

} // namespace

// The title bar fills m_tabs, so it has to be built before initPage checks a tab button. The grid
// and the list share one row with equal stretch, and setCurrentTab shows one of them at a time.
QSetupWidget::QSetupWidget(QWidget *parent)
    : QWidget(parent)
    , m_library(new QFixtureMenuWidget(this))
    , m_gridPage(new QSetupGridWidget)
    , m_gridScroll(new QScrollArea(this))
    , m_listPage(new QSetupListWidget(this))
    , m_tabs(new QButtonGroup(this))
    , m_limits(new QSetupLimitationsWidget(this))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QSetupWidget"));
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QHBoxLayout(this);
    const int margin = QVexStyle::scaledLength(4);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);

    auto *splitter = new LibrarySplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("SetupLibrarySplitter"));
    const int two = QVexStyle::scaledLength(2);
    splitter->setContentsMargins(two, two, 0, two);
    // The handle cannot squeeze either side to nothing. The library stays between its minimum and
    // maximum width, and the stretch factor set on index 1 below gives spare width to the patch
    // side.
    splitter->setChildrenCollapsible(false);
    m_library->setMinimumWidth(QVexStyle::scaledLength(300));
    m_library->setMaximumWidth(QVexStyle::scaledLength(390));
    splitter->addWidget(m_library);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(createTitleBar());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_gridScroll->setObjectName(QStringLiteral("GridsScrollArea"));
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    // The grid page was created without a parent; the scroll area takes ownership of it here.
    m_gridScroll->setWidget(m_gridPage);
    row->addWidget(m_gridScroll, 1);
    row->addWidget(m_listPage, 1);
    // Beside the patch, narrower than its content (it scrolls), so that the
    // patch keeps most of the page.
    m_limits->setMaximumWidth(QVexStyle::scaledLength(420));
    row->addWidget(m_limits);
    rightLayout->addLayout(row, 1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("VLine2"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(2);
    layout->addWidget(line);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel));

    showLimitsOf({});
    connect(m_tabs, &QButtonGroup::idPressed, this, &QSetupWidget::onTabButtonPressed);
    connect(m_library, &QFixtureMenuWidget::fixtureAdded, this, &QSetupWidget::onFixtureAdded);
    // Both selectors feed one slot, so a universe picked in the grid page or in the library panel
    // reaches the other side as well.
    for (QComboBox *selector : {m_gridPage->universeComboBox(), m_library->universeComboBox()})
        connect(selector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &QSetupWidget::onUniverseChanged);
    connect(m_gridPage, &QSetupGridWidget::fixtureAdded, this, &QSetupWidget::onFixtureAdded);
    QControlPatchGrid *grid = m_gridPage->patchGrid();
    connect(grid, &QControlPatchGrid::importFPXFile, m_library, &QFixtureMenuWidget::onImportFPXFile);
    QControlPatchList *list = m_listPage->patchList();
    connect(list, QOverload<QList<CFixture *>>::of(&QControlPatchList::selectionChanged), this,
            &QSetupWidget::showLimitsOf);
    // The main window turns a pick in either view into the show's selection,
    // which comes back here through refreshView.
    connect(grid, &QControlPatchGrid::selectionChanged, this, [](const QList<CFixture *> &fixtures) {
        if (IControllerWindow *window = IControllerWindow::installed())
            window->onSetupSelectionChanged(fixtures);
    });
    connect(list, QOverload<QList<CFixture *>>::of(&QControlPatchList::selectionChanged), this,
            [](const QList<CFixture *> &fixtures) {
                if (IControllerWindow *window = IControllerWindow::installed())
                    window->onSetupSelectionChanged(fixtures);
            });
    // Comes last because it needs the tab buttons, the views and the library panel in place, and
    // because signals sent during the reset then already find their slots.
    initPage();
}

QWidget *QSetupWidget::createTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("TitleWidget"));
    bar->setFixedHeight(QVexStyle::scaledLength(40));
    auto *layout = new QHBoxLayout(bar);
    const int six = QVexStyle::scaledLength(6);
    layout->setContentsMargins(six, 0, six, 0);
    layout->setSpacing(0);
    auto *title = new QLabel(tr("PATCH").toUpper(), bar);
    title->setObjectName(QStringLiteral("TitleLabel"));
    layout->addWidget(title);
    layout->addStretch(1);
    QFont font(QStringLiteral("Open Sans"));
    font.setWeight(75);
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString texts[] = {tr("GRID").toUpper(), tr("LIST").toUpper()};
    for (int tab = GridTab; tab <= ListTab; ++tab) {
        auto *button = new QPXR5AdvancedPushButton(bar);
        button->setObjectName(QStringLiteral("PatchTab"));
        button->setCheckable(true);
        button->setText(texts[tab]);
        // The width comes from the font measured here, which is not set on the button itself. A
        // text 40 pixels wide gives the scaled length of 58, the 18 being room around the text.
        button->setFixedWidth(QVexStyle::scaledLength(metrics.horizontalAdvance(texts[tab]) + 18));
        m_tabs->addButton(button, tab);
        layout->addWidget(button);
    }
    return bar;
}

QPXR5AdvancedPushButton *QSetupWidget::tabButton(int tab) const
{
    // The cast holds because createTitleBar fills the group with buttons of this type. An id that
    // is not in the group gives null.
    return static_cast<QPXR5AdvancedPushButton *>(m_tabs->button(tab));
}

void QSetupWidget::initPage()
{
    m_universe = 0;
    setCurrentTab(GridTab);
    m_library->reset();
    setFixtureSelection({});
    m_gridPage->setUniverse(0);
    m_listPage->rebuildList();
}

// Switches what is visible without refreshing it; a caller that changes the tab must refresh the
// view afterwards. A value other than GridTab shows the list.
void QSetupWidget::setCurrentTab(int tab)
{
    m_currentTab = tab;
    m_listPage->setVisible(tab != GridTab);
    m_gridScroll->setVisible(tab == GridTab);
    // Checking a button from code must not look like a user's action to listeners of the group.
    // The earlier blocking state is put back rather than simply cleared.
    const bool blocked = m_tabs->blockSignals(true);
    if (QAbstractButton *button = m_tabs->button(tab == GridTab ? GridTab : ListTab))
        button->setChecked(true);
    m_tabs->blockSignals(blocked);
}

void QSetupWidget::onTabButtonPressed(int iButtonIndex)
{
    if (iButtonIndex == m_currentTab)
        return;
    setCurrentTab(iButtonIndex);
    // The view now shown may be out of date, since refreshView leaves the hidden one's contents
    // alone.
    refreshView();
}

void QSetupWidget::OnUpdateView()
{
    refreshView();
}

void QSetupWidget::onUniverseChanged(int index)
{
    // A combo box reports -1 when it has no current item, for example after being cleared; that
    // counts as the first universe.
    index = qMax(index, 0);
    m_library->setUniverse(index);
    setUniverse(index);
}

void QSetupWidget::setUniverse(int index)
{
    m_universe = index;
    refreshView();
}

// Both views get the selection, the hidden one too, so that switching tabs does not lose it.
void QSetupWidget::setFixtureSelection(const QList<CFixture *> &fixtures)
{
    m_gridPage->patchGrid()->setSelection(fixtures);
    m_listPage->patchList()->setSelectedFixtures(fixtures);
    showLimitsOf(fixtures);
}

// Without a show the selection is empty and the next number is 1. With a show whose highest
// fixture number is 12, the library panel is offered 13. The universe stays in m_universe while
// the list is shown, and the grid catches up when its tab returns.
void QSetupWidget::refreshView()
{
    const CShow *show = CShow::instance();
    setFixtureSelection(show ? show->selectedFixtures() : QList<CFixture *>());
    if (m_currentTab == GridTab)
        m_gridPage->setUniverse(m_universe);
    else
        m_listPage->refreshList();
    m_library->updateProfileInfo(false);
    m_library->setNextIndex((show ? show->GetHighestFixtureNumber() : 0) + 1);
}

// Unlike refreshView this updates both views whatever the tab, and rebuilds the list rows. The
// library panel goes first because it can change m_universe, which the grid is then given.
void QSetupWidget::refreshAfterPatchChange()
{
    // May move the panel, and through it this page, to a later universe.
    m_library->updateProfileInfo(true);
    m_gridPage->setUniverse(m_universe);
    m_listPage->rebuildList();
}

QPanTiltGridWidget *QSetupWidget::panTiltGrid() const
{
    return m_limits->panTiltGrid();
}

QLimitsSlider *QSetupWidget::dimmerSlider() const
{
    return m_limits->dimmerSlider();
}

void QSetupWidget::setControlPanelHiddenState(bool hidden)
{
    m_hidePanel->setHiddenState(hidden);
}

void QSetupWidget::showLimitsOf(const QList<CFixture *> &fixtures)
{
    // The panel reads the show's selection, which the main window has made
    // from the same pick.
    Q_UNUSED(fixtures)
    m_limits->updateFromSelection();
}

// Returns the index of the group that the new fixture goes into. The question is skipped when the
// current group already bears the name, so adding more fixtures of one file keeps filling the same
// group. Index 0 or below is never looked up as a group, so there the question applies. The caller
// must have opened the undo macro, as a command may be pushed here.
int QSetupWidget::groupForPatch(const QString &name)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *window = IControllerWindow::installed();
    const int current = window ? window->currentFixtureGroupIndex() : 0;
    const CFixtureGroup *currentGroup = project && current > 0 ? project->fixtureGroupAt(current) : nullptr;
    const bool create = !(currentGroup && currentGroup->name() == name)
                        && QDialogMessage::questionRemembered(this, tr("New Group"),
                                                              tr("Do you want to create a new group?"),
                                                              SetupAskGroupKey, QDialogButtonBox::Yes);
    QGlobalIni().setValue(SetupCreateGroupKey, create);
    if (!create || !project)
        return current;
    // Read before the push, while the new group is not yet counted: with three groups at 0 to 2
    // this gives 3, the index just past the last one.
    const int target = project->fixtureGroupCount();
    auto *command = new AddFixturesGroupCommand(name, -1, nullptr, IControllerWindow::installed());
    // No view may refresh inside the macro, before the fixtures exist.
    const bool blocked = command->blockSignals(true);
    pushUndoCommand(command);
    command->blockSignals(blocked);
    return target;
}

// Slot for both the library panel and the grid page. The checks that can refuse a patch all come
// before the undo macro opens, so a refusal leaves no empty or unclosed macro behind. A negative
// index means the sender gave none, and the library panel's fixture number is used.
void QSetupWidget::onFixtureAdded(CFPXFixture *pFPXFixture, const CDmxAddr &addrDmx, int number, int index)
{
    CShow *show = CShow::instance();
    if (!pFPXFixture || !show)
        return;
    // The library panel sends address 0 when it found no room anywhere.
    if (addrDmx.address < 1 || !show->IsAddressFree(addrDmx, pFPXFixture->channelCount(CFPXFixture::CurrentMode))) {
        QDialogMessage::informationToMainWindow(
            tr("Warning!"), tr("Cannot patch. There are not enough channels available in this universe."));
        return;
    }
    if (index < 0)
        index = m_library->fixtureNumber();
    QString name = pFPXFixture->fileBaseName();
    int size = 30;
    if (pFPXFixture->fixtureType() == CFPXFixture::Matrix) {
        name = tr("Matrix");
    } else if (pFPXFixture->fixtureType() == CFPXFixture::Strip) {
        name = tr("Strip");
        size = 10;
    }
    const QString text = tr("Patch Fixtures");
    // Creating the group and adding the fixture become a single undo step. Nothing between here
    // and endUndoMacro may return early.
    beginUndoMacro(text);
    const int group = groupForPatch(name);
    IControllerWindow *window = IControllerWindow::installed();
    if (window)
        window->showBusyIndicator(tr("Patch Fixtures..."));
    {
        QTimerLocker lock("QSetupWidget::onFixtureAdded");
        show->ClearSelection();
    }
    auto *command = new AddPXRFixtureCommand(pFPXFixture, addrDmx, index, size, number, group, nullptr, IControllerWindow::installed());
    // The main window refreshes the page after a patch; a page on its own
    // does so itself.
    if (!window)
        connect(command, &AddPXRFixtureCommand::patchChanged, this, &QSetupWidget::refreshAfterPatchChange);
    // The connection above has to exist by now, because pushing a command onto a Qt undo stack
    // runs it at once.
    pushUndoCommand(command);
    endUndoMacro();
    if (!window)
        return;
    // Selected only after the macro is closed, when a newly created group already has its fixture.
    window->setCurrentFixtureGroupIndex(group);
    window->hideBusyIndicator();
    window->windowWidget()->setWindowModified(true);
}

void QSetupWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QSetupWidget.cpp"

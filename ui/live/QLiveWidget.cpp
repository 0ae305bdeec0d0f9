/*
 * Builds the bank tabs and the properties column around one shared scene selection and keeps both
 * in step with it. A view update arrives through OnUpdateView() and runs updateSceneSelection(),
 * which refills the header, hands a lone scene to the contents page, updates the banks and reloads
 * the chosen page. The checked id of the page button group is the record of which page is chosen.
 * Playing acts on the project directly and then asks the window for a view update, while a rename
 * goes through an undo command. The selector has to outlive the bank tabs.
 */
#include "QLiveWidget.h"

#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CZentrova5Project.h"
#include "LiveWindowAccess.h"
#include "QButtonScene.h"
#include "QContentsWidget.h"
#include "QSceneProperties.h"
#include "QControlPanelHideButton.h"
#include "QGlobalIni.h"
#include "QLiveSceneWidget.h"
#include "QAdvancedProperties.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSceneGroupLive.h"
#include "QTMCTabBar.h"
#include "QTimerLocker.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "SceneCommands.h"
#include "PageWidgets.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The constructor reads this settings key and the destructor writes it, so a changed spelling
// loses the stored choice.
const char *const kLiveHideProperties = "LiveHideProperties";

// Grey stands in while there is no QVexStyle instance.
QColor liveWidgetColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

// The side is scaled once and used for width and height, which keeps the button square.
QPXR5AdvancedPushButton *liveWidgetButton(QWidget *parent, const QString &name, const QString &toolTip, int icon)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    const int side = QVexStyle::scaledLength(28);
    button->setFixedSize(side, side);
    button->setStyleIcon(icon);
    button->setCheckable(true);
    return button;
}

// A page of the properties column whose panel is not built yet.
QWidget *liveWidgetEmptyPage(QWidget *parent, const QString &name)
{
    auto *page = new QWidget(parent);
    page->setObjectName(name);
    return page;
}

} // namespace

QLiveWidget::QLiveWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QLiveWidget"));
    setAttribute(Qt::WA_StyledBackground);
    // Made before the bank tabs, which get this widget as their parent: until this line
    // sceneSelector() would return an uninitialised pointer.
    m_selector = new CSceneSelector;

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    m_bankTabs = new QLiveSceneWidget(this);

    m_propertiesColumn = new QWidget(this);
    // updateSceneSelection() uses the same 280 to work out the room for the scene name, so the two
    // must change together.
    m_propertiesColumn->setFixedWidth(QVexStyle::scaledLength(280));
    m_propertiesColumn->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout(m_propertiesColumn);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);

    auto *header = new QWidget(m_propertiesColumn);
    header->setObjectName(QStringLiteral("PropertiesTitleWidget"));
    header->setContentsMargins(0, 0, 0, 0);
    header->setFixedHeight(QVexStyle::scaledLength(40));
    auto *headerLayout = new QHBoxLayout(header);
    const int four = QVexStyle::scaledLength(4);
    headerLayout->setContentsMargins(QVexStyle::scaledLength(10), four, four, four);
    headerLayout->setSpacing(0);
    m_nameLabel = new QLabel(header);
    m_nameLabel->setObjectName(QStringLiteral("SceneNameLabel"));
    // QLabel has no double click signal, so eventFilter() watches for the event and starts the
    // rename.
    m_nameLabel->installEventFilter(this);
    m_nameLabel->setContextMenuPolicy(Qt::CustomContextMenu);
    m_nameEditor = new QVexLineEdit(QString(), header);
    m_nameEditor->setObjectName(QStringLiteral("ButtonSceneLineEdit"));
    // Editor and label share one place in the header row; onRenameScene() and onEndEdit() show one
    // and hide the other.
    m_nameEditor->hide();
    m_playButton = liveWidgetButton(header, QStringLiteral("PropertiesPlayButton"), tr("Play Scene"), 31);
    m_playButton->setManualCheckState(true);
    headerLayout->addWidget(m_nameLabel);
    headerLayout->addWidget(m_nameEditor);
    headerLayout->addStretch();
    headerLayout->addWidget(m_playButton);
    column->addWidget(header);
    column->addSpacing(2);

    m_pageScrollArea = new QScrollArea(m_propertiesColumn);
    m_pageScrollArea->setWidgetResizable(true);
    m_pageScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    // No parent is needed, as setWidget() below hands the holder to the scroll area, which then
    // owns it. Adding the pages to its layout makes them children of the holder, whatever parent
    // they were built with.
    m_pageHolder = new QWidget;
    m_pageLayout = new QVBoxLayout(m_pageHolder);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_contentsPage = new QContentsWidget(this);
    m_contentsPage->setObjectName(QStringLiteral("LiveContentsPage"));
    m_propertiesPage = liveWidgetEmptyPage(this, QStringLiteral("LivePropertiesPage"));
    auto *propertiesLayout = new QVBoxLayout(m_propertiesPage);
    propertiesLayout->setContentsMargins(0, 0, 0, 0);
    m_sceneProperties = new QSceneProperties(m_propertiesPage);
    propertiesLayout->addWidget(m_sceneProperties);
    m_advancedProperties = new QAdvancedProperties(this);
    // Two pointers to one widget: the page is shown, hidden and enabled, the panel takes
    // updateFromSelection().
    m_advancedPage = m_advancedProperties;
    m_pageLayout->addWidget(m_contentsPage);
    m_pageLayout->addWidget(m_propertiesPage);
    m_pageLayout->addWidget(m_advancedPage);
    m_pageScrollArea->setWidget(m_pageHolder);
    m_pageScrollArea->show();
    column->addWidget(m_pageScrollArea, 1);

    m_separator = new QFrame(this);
    m_separator->setObjectName(QStringLiteral("VLine2"));
    m_separator->setFrameShape(QFrame::VLine);
    m_separator->setFixedWidth(2);

    m_propertiesButton = liveWidgetButton(this, QStringLiteral("StandardButton"), tr("Properties"), 152);
    m_contentsButton = liveWidgetButton(this, QStringLiteral("StandardButton"), tr("Contents"), 151);
    m_advancedButton = liveWidgetButton(this, QStringLiteral("StandardButton"), tr("Advanced properties"), 153);
    m_hidePanel = new QControlPanelHideButton(this);
    m_pageButtons = new QButtonGroup(this);
    // The PageId values serve as button ids, so checkedId() and the argument of idPressed can be
    // compared with them directly.
    m_pageButtons->addButton(m_propertiesButton, PropertiesPage);
    m_pageButtons->addButton(m_contentsButton, ContentsPage);
    m_pageButtons->addButton(m_advancedButton, AdvancedPage);

    layout->addWidget(m_bankTabs, 1);
    layout->addWidget(m_propertiesColumn);
    layout->addWidget(m_separator);
    layout->addWidget(makePageButtonColumn(this, m_hidePanel, {m_propertiesButton, m_contentsButton, m_advancedButton}));

    m_labelMenu = new QMenu(this);
    connect(m_labelMenu->addAction(tr("Rename")), &QAction::triggered, this, &QLiveWidget::onRenameScene);

    // setChecked() emits no pressed signal, so the two other pages are hidden by hand to match the
    // checked button.
    m_contentsButton->setChecked(true);
    m_propertiesPage->hide();
    m_advancedPage->hide();

    connect(m_pageButtons, &QButtonGroup::idPressed, this, &QLiveWidget::onTabButtonPressed);
    connect(m_playButton, &QAbstractButton::pressed, this, &QLiveWidget::onPlayButtonPressed);
    connect(m_playButton, &QAbstractButton::released, this, &QLiveWidget::onPlayButtonReleased);
    IControllerWindow *window = IControllerWindow::installed();
    // The timer is looked up just once, here. With no window installed by now, onTimerUpdate() is
    // not connected and the play button is left to updateSceneSelection().
    if (window && window->refreshTimer())
        connect(window->refreshTimer(), &QTimer::timeout, this, &QLiveWidget::onTimerUpdate);
    connect(m_nameEditor, &QLineEdit::editingFinished, this, &QLiveWidget::onEndEdit);
    connect(m_nameLabel, &QWidget::customContextMenuRequested, this, &QLiveWidget::onShowLabelMenu);

    const QGlobalIni settings;
    // Without a stored value the toggle keeps the state it was built with.
    if (settings.contains(QLatin1String(kLiveHideProperties)))
        m_bankTabs->hidePropertiesButton()->setChecked(settings.value(QLatin1String(kLiveHideProperties)).toBool());
    // Without this first call the label would have neither text nor colour until a view update
    // came.
    updateSceneSelection();
}

QLiveWidget::~QLiveWidget()
{
    // The toggle is reached through the bank tabs, so its state has to be saved before they are
    // deleted.
    QGlobalIni().setValue(QLatin1String(kLiveHideProperties), m_bankTabs->hidePropertiesButton()->isChecked());
    // The bank pages read the selection while they go.
    delete m_bankTabs;
    m_bankTabs = nullptr;
    // Made without a parent, so it is deleted by hand. The other child widgets are destroyed after
    // this body, in ~QWidget(), so their destructors must not use the selection.
    delete m_selector;
}

int QLiveWidget::currentBankIndex() const
{
    return m_bankTabs->bankTabBar()->currentIndex();
}

void QLiveWidget::setCurrentBankIndex(int index)
{
    // The tabs are matched to the project's banks first, so that the index of a bank just added
    // already has its tab.
    m_bankTabs->updateBanks();
    m_bankTabs->bankTabBar()->setCurrentIndex(index);
}

QButtonScene *QLiveWidget::sceneButton(const CSceneLive *scene) const
{
    return m_bankTabs->buttonOfScene(scene);
}

QString QLiveWidget::headerText() const
{
    return m_nameLabel->text();
}

QPXR5AdvancedPushButton *QLiveWidget::pageButton(int page) const
{
    // The cast holds because the constructor puts only QPXR5AdvancedPushButton objects into the
    // group. An id that is no PageId gives null.
    return static_cast<QPXR5AdvancedPushButton *>(m_pageButtons->button(page));
}

int QLiveWidget::currentPage() const
{
    return m_pageButtons->checkedId();
}

void QLiveWidget::setLabelColor(const QColor &color, bool sceneColor)
{
    // Setting a style sheet makes Qt style the label anew, so an unchanged colour is skipped.
    // m_labelColor starts out invalid, which lets the first valid colour through.
    if (color == m_labelColor)
        return;
    m_labelColor = color;
    m_nameLabel->setStyleSheet(sceneColor ? QStringLiteral("QLabel { color : %0; }").arg(color.name())
                                          : QStringLiteral("QLabel{color: %0;}").arg(color.name()));
}

void QLiveWidget::updateSceneSelection()
{
    const QList<CSceneLive *> &selection = m_selector->selectedScenes();
    {
        // The checked state set below mirrors the scenes, so it must not be announced as if the
        // user had toggled the button.
        const QSignalBlocker blocker(m_playButton);
        if (selection.isEmpty()) {
            m_nameLabel->setText(tr("No Selection"));
            setLabelColor(liveWidgetColor(6), false);
            m_playButton->setEnabled(false);
            m_playButton->setChecked(false);
        } else if (selection.size() == 1) {
            const CSceneLive *scene = selection.first();
            m_playButton->setEnabled(true);
            m_playButton->setChecked(scene->isPlaying());
            // At a scale of 1 the name gets 280 - 56 = 224 pixels. The header's side margins (10 +
            // 4) and the play button (28) take 42 of the 280, so the elided text fits beside the
            // button.
            const int width = QVexStyle::scaledLength(280) - QVexStyle::scaledLength(56);
            m_nameLabel->setText(fontMetrics().elidedText(scene->name(), Qt::ElideRight, width, Qt::TextShowMnemonic));
            setLabelColor(scene->color(), true);
        } else {
            m_nameLabel->setText(tr("Multi Selection"));
            setLabelColor(liveWidgetColor(6), false);
            // Several scenes have no common playing state, so the button stays unchecked but
            // enabled: a press flips each scene.
            m_playButton->setChecked(false);
            m_playButton->setEnabled(true);
        }
    }
    // The contents page works on exactly one scene; with none or several selected it gets null.
    m_contentsPage->setScene(selection.size() == 1 ? selection.first() : nullptr);
    m_bankTabs->updateBanks();
    const int id = currentPage();
    m_contentsPage->setVisible(id == ContentsPage);
    m_propertiesPage->setVisible(id == PropertiesPage);
    m_advancedPage->setVisible(id == AdvancedPage);
    reloadPage(id);
}

// Refreshes just the page named by id. The other two may fall behind while hidden and catch up
// when onTabButtonPressed() shows them. An id of -1, no button checked, does nothing.
void QLiveWidget::reloadPage(int id)
{
    // The pages' panels reload here once they are built; the advanced page
    // takes no edits while the CONTROL page is locked.
    if (id == AdvancedPage) {
        m_advancedPage->setEnabled(!LiveWindowAccess::isControlLocked());
        m_advancedProperties->updateFromSelection();
    }
    else if (id == ContentsPage)
        m_contentsPage->refresh();
    else if (id == PropertiesPage)
        m_sceneProperties->updateView();
}

// When showPage() emits the signal the button is not checked yet, so this must go by id and not by
// currentPage().
void QLiveWidget::onTabButtonPressed(int id)
{
    m_propertiesColumn->show();
    m_separator->show();
    {
        QPXR5AdvancedPushButton *toggle = m_bankTabs->hidePropertiesButton();
        // The column is already visible at this point, so the toggle is only brought into line,
        // without signalling a change.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(false);
    }
    m_contentsPage->setVisible(id == ContentsPage);
    m_propertiesPage->setVisible(id == PropertiesPage);
    m_advancedPage->setVisible(id == AdvancedPage);
    reloadPage(id);
}

void QLiveWidget::showPage(int page)
{
    QAbstractButton *button = m_pageButtons->button(page);
    if (!button || button->isChecked())
        return;
    // Checking a button emits no idPressed, so the signal is sent by hand to make
    // onTabButtonPressed() switch the pages; the check then makes currentPage() agree.
    emit m_pageButtons->idPressed(page);
    button->setChecked(true);
}

// The page buttons lie outside the column and stay visible, so pressing one brings a hidden column
// back through onTabButtonPressed().
void QLiveWidget::setPropertiesHidden(bool hidden)
{
    m_propertiesColumn->setVisible(!hidden);
    m_separator->setVisible(!hidden);
    if (!hidden)
        reloadPage(currentPage());
}

// Nothing is lost when another page is chosen, since the properties page is reloaded as its button
// is pressed.
void QLiveWidget::refreshPropertiesPage()
{
    if (currentPage() == PropertiesPage)
        reloadPage(PropertiesPage);
}

void QLiveWidget::setControlPanelButtonChecked(bool checked)
{
    m_hidePanel->setHiddenState(checked);
}

void QLiveWidget::onPlayButtonPressed()
{
    {
        const QTimerLocker locker("QLiveWidget::onPlayButtonPressed ");
        CZentrova5Project *project = CZentrova5Project::instance();
        if (!project || m_selector->count() == 0)
            return;
        // Each scene flips on its own: with A playing and B stopped, one press stops A and starts
        // B.
        for (CSceneLive *scene : m_selector->selectedScenes()) {
            if (scene->isPlaying())
                project->stopScene(scene, false);
            else
                project->startScene(scene, false);
        }
    }
    // The block above has ended, so the locker is gone before the window is asked for an update.
    if (IControllerWindow *window = IControllerWindow::installed())
        window->requestViewUpdate();
}

// Makes flash scenes play only while the button is held: the press starts them and the release
// stops them. A flash scene that was already playing was stopped by the press, so isPlaying() is
// false here and it is passed over.
void QLiveWidget::onPlayButtonReleased()
{
    bool released = false;
    {
        const QTimerLocker locker("QLiveWidget::onPlayButtonReleased ");
        CZentrova5Project *project = CZentrova5Project::instance();
        if (!project)
            return;
        for (CSceneLive *scene : m_selector->selectedScenes()) {
            if (scene->liveSettings().flash() && scene->isPlaying()) {
                project->stopScene(scene, false);
                released = true;
            }
        }
    }
    // Scenes without flash keep playing after the release, and then there is nothing new to show.
    if (released) {
        if (IControllerWindow *window = IControllerWindow::installed())
            window->requestViewUpdate();
    }
}

// Follows scenes that start or stop by other means than this button. With no scene or several
// selected the button stays unchecked, as updateSceneSelection() left it.
void QLiveWidget::onTimerUpdate()
{
    if (!isVisible() || m_selector->count() != 1)
        return;
    const bool playing = m_selector->selectedScenes().first()->isPlaying();
    if (m_playButton->isChecked() != playing) {
        const QSignalBlocker blocker(m_playButton);
        m_playButton->setChecked(playing);
    }
}

bool QLiveWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameLabel && event->type() == QEvent::MouseButtonDblClick) {
        onRenameScene();
        // True keeps the double click from the label itself; other events pass through.
        return true;
    }
    return false;
}

void QLiveWidget::onShowLabelMenu(const QPoint &pos)
{
    // No renaming while the CONTROL page is locked.
    if (LiveWindowAccess::isControlLocked())
        return;
    m_labelMenu->exec(m_nameLabel->mapToGlobal(pos));
}

// Reached from the label's menu and from a double click, so it tests the lock itself. One scene
// must be selected, as the editor holds one name.
void QLiveWidget::onRenameScene()
{
    if (m_selector->count() != 1 || LiveWindowAccess::isControlLocked())
        return;
    // The name comes from the scene and not from the label, whose text may be elided.
    m_nameEditor->setText(m_selector->selectedScenes().first()->name());
    m_nameEditor->selectAll();
    m_nameEditor->show();
    m_nameLabel->hide();
    // Focus comes last, once the editor is visible, since losing it again is one of the ways
    // editingFinished is emitted.
    m_nameEditor->setFocus();
}

void QLiveWidget::onEndEdit()
{
    // Hiding the editor takes its focus, which ends the edit once more.
    if (m_nameEditor->isHidden())
        return;
    const QString text = m_nameEditor->text();
    // An empty text leaves the old name in place and just closes the editor.
    if (!text.isEmpty() && m_selector->count() > 0) {
        CSceneLive *scene = m_selector->selectedScenes().first();
        // The command takes a whole property record, so the current one is read and only its name
        // replaced; the other properties go back unchanged.
        SSceneProperties record = scene->getProperties();
        record.name = text;
        IControllerWindow *window = IControllerWindow::installed();
        pushUndoCommand(new ChangeSceneCommand({scene}, {record}, nullptr, IControllerWindow::installed()));
        if (window)
            window->windowWidget()->setWindowModified(true);
    }
    m_nameEditor->hide();
    m_nameLabel->show();
}

void QLiveWidget::OnUpdateView()
{
    updateSceneSelection();
}

QWidget *QLiveWidget::contentsPage() const
{
    return m_contentsPage;
}

// The contents page and the bank pages let go of their scenes first. The selection is reset last
// because the bank pages still read it while they are removed.
void QLiveWidget::reset()
{
    m_contentsPage->clear();
    m_bankTabs->clearBanks();
    m_selector->reset();
}

// A plain QWidget subclass does not draw its style sheet background by itself, so the style is
// asked to paint it here.
void QLiveWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QLiveWidget.cpp"

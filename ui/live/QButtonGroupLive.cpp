/*
 * Shows the title row and tool row of one scene bank and turns its buttons and context menu into
 * changes of that bank. Pausing, stepping and hiding act at once, while adding scenes, renaming
 * and recolouring go through undo commands; deleting and duplicating the bank are just signalled
 * with its index. In the other direction updateView() copies name, colour, pause and collapse
 * state from the bank into the widgets. Signals are blocked on that way back, so that a refresh
 * does not look like a user action.
 */
#include "QButtonGroupLive.h"

#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "LiveWindowAccess.h"
#include "BankCommands.h"
#include "QButtonScene.h"
#include "QColorListAction.h"
#include "QColorListSelector.h"
#include "QElideLabel.h"
#include "QTMCIconButton.h"
#include "QTimerLocker.h"
#include "QVexColor.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "SceneCommands.h"
#include "TriggerActionCode.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <cmath>

namespace {

// autoCreateScenes() passes over presets of any other type, even on a gobo channel.
constexpr int kGoboPresetType = 7;

int buttonGroupScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Gray stands in while no style instance exists, so callers get a usable colour in either case.
QColor buttonGroupColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

void buttonGroupMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

// Null without an installed window; the commands that refresh the live view are then built with a
// null view.
IUndoCommandView *buttonGroupLiveView()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->liveWidget() : nullptr;
}

// The level at which a gobo preset sits at its default DMX value, in
// hundredths.
float buttonGroupPresetLevel(const CFPXPreset *preset)
{
    // Both ends become int first, so a range that runs downward gives a negative span and the
    // division below still yields the right fraction.
    const int span = int(preset->dmxEnd()) - int(preset->dmxStart());
    // A preset of a single value has no width to divide by, so its level is 0.
    if (span == 0)
        return 0.0f;
    // Start 10, end 40 and default 20 give 100 * 10 / 30 = 33.3, rounded to 33, so 0.33. A default
    // outside the range, such as 50, gives 1.33 and is held at 1.0 below.
    const double level = std::round(100.0 * (int(preset->dmxDefault()) - int(preset->dmxStart())) / span) / 100.0;
    return float(qBound(0.0, level, 1.0));
}

} // namespace

// A null bank is accepted here and gives an empty white title. The signals are connected last,
// after the buttons have their initial state.
QButtonGroupLive::QButtonGroupLive(CSceneBank *bank, QWidget *page)
    : QWidget(page)
    , pBank(bank)
    , pPage(page)
    , pMainLayout(new QVBoxLayout(this))
    , pNameLabel(new QElideLabel(bank ? bank->name() : QString(), this))
    , pToolLayout(new QHBoxLayout)
    , pSizeButton(new QPXR5AdvancedPushButton(this))
{
    const int a = buttonGroupScaled(20);
    const QSize iconSize(buttonGroupScaled(12), buttonGroupScaled(12));
    pMainLayout->setSpacing(0);
    pMainLayout->setContentsMargins(buttonGroupScaled(6), buttonGroupScaled(2), buttonGroupScaled(10),
                                    buttonGroupScaled(7));

    auto *firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(0, 0, 0, 0);
    pNameLabel->setObjectName(QStringLiteral("GroupNameLabel"));
    pNameLabel->setStyleSheet(
        QStringLiteral("QLabel{color: %0;}").arg(bank ? bank->color().name() : QColor(Qt::white).name()));
    pNameLabel->setFixedSize(buttonGroupScaled(100), a);
    pNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    pNameLabel->setWordWrap(true);
    pNameLabel->setElideMode(Qt::ElideRight);
    firstRow->addWidget(pNameLabel, 0, Qt::AlignLeft);

    pSizeButton->setObjectName(QStringLiteral("QDualIconButton"));
    pSizeButton->setStyleIcons(108, 107);
    pSizeButton->setFixedSize(a, a);
    pSizeButton->setIconSize(iconSize);
    pSizeButton->setColors(buttonGroupColor(34), buttonGroupColor(35), buttonGroupColor(37), buttonGroupColor(34));
    pSizeButton->setCheckable(true);
    pSizeButton->setToolTip(tr("Reduce scene view"));
    firstRow->addWidget(pSizeButton, 0, Qt::AlignRight);
    pMainLayout->addLayout(firstRow);
    // Takes up the spare height, which keeps the title row at the top and the tool row at the
    // bottom.
    pMainLayout->addStretch();

    pToolLayout->setContentsMargins(0, 0, 0, 0);
    pToolLayout->setAlignment(Qt::AlignLeft);
    pToolLayout->setSpacing(buttonGroupScaled(5));
    // makeToolButton() appends to pToolLayout, so the order of these calls is the order on screen.
    // The stretch before the last call moves the add button to the far end.
    pPauseButton = makeToolButton(TriggerCode::BankPause, tr("Pause all scenes of the bank"), 32, true);
    pPreviousButton = makeToolButton(TriggerCode::BankPrevious, tr("Play previous scene"), 131, false);
    pNextButton = makeToolButton(TriggerCode::BankNext, tr("Play next scene"), 132, false);
    pToolLayout->addStretch();
    pAddButton = makeToolButton(TriggerCode::SceneAdd, tr("Create new scene"), 24, false);
    pMainLayout->addLayout(pToolLayout);

    connect(pSizeButton, &QAbstractButton::toggled, this, &QButtonGroupLive::onButtonSizeToggle);
    connect(pPauseButton, &QAbstractButton::toggled, this, &QButtonGroupLive::onPause);
    connect(pPreviousButton, &QAbstractButton::clicked, this, &QButtonGroupLive::onPrevious);
    connect(pNextButton, &QAbstractButton::clicked, this, &QButtonGroupLive::onNext);
    connect(pAddButton, &QAbstractButton::clicked, this, &QButtonGroupLive::onAddScene);
}

// Creates a tool button for one trigger action code and appends it to the tool row. The pause
// button is made checkable because it shows a lasting state; the others just fire on a click.
QTMCIconButton *QButtonGroupLive::makeToolButton(int actionCode, const QString &toolTip, int icon, bool checkable)
{
    const int a = buttonGroupScaled(20);
    auto *button = new QTMCIconButton(this, actionCode);
    button->setObjectName(QStringLiteral("SceneGroupButton"));
    button->setToolTip(toolTip);
    button->setStyleIcon(icon);
    button->setFixedSize(a, a);
    button->setIconSize(QSize(buttonGroupScaled(12), buttonGroupScaled(12)));
    button->setCheckable(checkable);
    // A mapping learned from a tool acts on this bank.
    button->setActionTarget(CTriggerTarget::fromBank(pBank));
    pToolLayout->addWidget(button, 0, Qt::AlignCenter);
    return button;
}

// Replaces the whole list. setCollapsed() walks it by index up to the bank's scene count, and
// onAddScene() focuses its last entry, so it should follow the bank's scene order. Entries are
// tested for null wherever they are used.
void QButtonGroupLive::setSceneButtons(const QList<QButtonScene *> &buttons)
{
    m_buttons.clear();
    for (QButtonScene *button : buttons)
        m_buttons.append(button);
}

// Runs for a toggle by the user; updateView() blocks the button's signals when it sets the check
// mark from the bank, so a refresh does not end up here.
void QButtonGroupLive::onPause(bool checked)
{
    if (pBank)
        pBank->setPaused(checked);
    emit updateRequired();
}

void QButtonGroupLive::onPrevious()
{
    {
        // The inner block ends the locker's life before updateRequired is emitted, so slots
        // connected to that signal run without it. onNext() does the same.
        const QTimerLocker locker("QButtonGroupLive::onPrevious ");
        if (CZentrova5Project *project = CZentrova5Project::instance())
            project->playPreviousScenes(pBank);
    }
    emit updateRequired();
}

void QButtonGroupLive::onNext()
{
    {
        const QTimerLocker locker("QButtonGroupLive::onNext ");
        if (CZentrova5Project *project = CZentrova5Project::instance())
            project->playNextScenes(pBank);
    }
    emit updateRequired();
}

void QButtonGroupLive::onAddScene()
{
    // A full bank takes no further scene, even if the button was still enabled from an earlier
    // updateView().
    if (!pBank || pBank->count() >= MaxScenes)
        return;
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new AddPXRSceneCommand(pBank, nullptr, IControllerWindow::installed());
    pushUndoCommand(command);
    // The scene is read from the command after the push, so the command must still be alive at
    // this point.
    if (CSceneSelector *selector = LiveWindowAccess::sceneSelector())
        selector->selectScene(command->scene());
    if (window)
        window->setEditMode(true);
    // Focus goes to whatever button is last in the list by now, after the push and the selection
    // have run.
    if (!m_buttons.isEmpty() && m_buttons.last())
        m_buttons.last()->setFocus();
    buttonGroupMarkModified();
}

// A bank without scenes has nothing to reduce, so the toggle leaves bCollapsed as it is.
void QButtonGroupLive::onButtonSizeToggle(bool checked)
{
    if (pBank && pBank->count() > 0)
        setCollapsed(checked);
}

// Common end of a click on the size button and of updateView(). The bank itself is not written
// here, while updateView() reads the state from it, so a toggle outlasts the next refresh only if
// the bank holds the new state too.
void QButtonGroupLive::setCollapsed(bool collapsed)
{
    pSizeButton->setToolTip(collapsed ? tr("Extend scene view") : tr("Reduce scene view"));
    // Calls that change nothing stop here, which spares the scene buttons and sends no second
    // collapsedStateChanged. The tool tip is set before this test so that it is right even then.
    if (collapsed == bCollapsed)
        return;
    bCollapsed = collapsed;
    {
        // Without the blocker, setChecked() would emit toggled and come back through
        // onButtonSizeToggle().
        const QSignalBlocker blocker(pSizeButton);
        pSizeButton->setChecked(collapsed);
    }
    const int count = pBank ? pBank->count() : 0;
    // Bounded by both counts, because the bank and the button list can differ in length: with 5
    // scenes and 4 buttons, indexes 0 to 3 are visited.
    for (int i = 0; i < count && i < m_buttons.size(); ++i) {
        if (m_buttons.at(i))
            m_buttons.at(i)->setReduced(collapsed);
    }
    emit collapsedStateChanged(bCollapsed);
}

void QButtonGroupLive::updateTitle()
{
    if (!pBank)
        return;
    pNameLabel->setText(pBank->name());
    // bankColor remembers the colour last applied here, so the style sheet, which is costly to
    // set, is rewritten just when the colour differs.
    if (pBank->color() != bankColor) {
        bankColor = pBank->color();
        pNameLabel->setStyleSheet(QStringLiteral("QLabel{color: %0;}").arg(bankColor.name()));
    }
}

// Brings the widgets in line with the bank. It emits no signal of this class, so it can be called
// in answer to updateRequired without starting a loop.
void QButtonGroupLive::updateView()
{
    updateTitle();
    if (!pBank)
        return;
    pAddButton->setEnabled(!LiveWindowAccess::isControlLocked() && pBank->count() < MaxScenes);
    if (pPauseButton->isChecked() != pBank->isPaused()) {
        // An unblocked setChecked() would call onPause(), which writes to the bank and emits
        // updateRequired again.
        const QSignalBlocker blocker(pPauseButton);
        pPauseButton->setChecked(pBank->isPaused());
    }
    // Blocks this widget's own signals until the function returns, so that setCollapsed() does not
    // announce a state that came from the bank.
    const QSignalBlocker blocker(this);
    setCollapsed(pBank->isCollapsed());
}

void QButtonGroupLive::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), buttonGroupColor(26));
}

// Builds a new menu for each call, with its entries enabled for the state at that moment. The
// caller has to delete it, since its parent would otherwise keep it as long as this widget lives.
QMenu *QButtonGroupLive::createContextMenu()
{
    auto *menu = new QMenu(this);
    // Taken once while the menu is built and captured by the delete and duplicate entries; it is
    // -1 without a project. The index fits only while the order of the banks stays the same.
    const int bankIndex = CZentrova5Project::instance() ? CZentrova5Project::instance()->bankIndex(pBank) : -1;
    QAction *remove = menu->addAction(tr("Delete"));
    connect(remove, &QAction::triggered, this, [this, bankIndex] { emit deleteBankRequested(bankIndex); });
    QAction *rename = menu->addAction(tr("Rename"));
    connect(rename, &QAction::triggered, this, &QButtonGroupLive::startRename);
    QAction *duplicate = menu->addAction(tr("Duplicate"));
    connect(duplicate, &QAction::triggered, this, [this, bankIndex] { emit duplicateBankRequested(bankIndex); });
    QAction *hide = menu->addAction(tr("Hide"));
    // Hiding is no undo command. The flag is set and the page hidden before bankHidden goes out,
    // so listeners find both done.
    connect(hide, &QAction::triggered, this, [this] {
        if (!pBank)
            return;
        pBank->setHidden(true);
        if (pPage)
            pPage->hide();
        emit bankHidden(pBank);
    });
    menu->addSeparator();
    QAction *selectAll = menu->addAction(tr("Select All Scenes"));
    connect(selectAll, &QAction::triggered, this, [this] {
        if (CSceneSelector *selector = LiveWindowAccess::sceneSelector())
            selector->selectBank(pBank);
    });
    menu->addSeparator();
    QMenu *autoCreate = menu->addMenu(tr("Auto Create Scene "));
    const std::pair<AutoCreate, QString> kinds[] = {{AutoDimmer, tr("Dimmer")},
                                                    {AutoPosition, tr("Position")},
                                                    {AutoGobo, tr("Gobo")},
                                                    {AutoColor, tr("Color")},
                                                    {AutoBeam, tr("Beam")}};
    for (const auto &kind : kinds) {
        // Copied so that the lambda holds the value itself and not a reference into the local
        // array, which is gone when the entry is triggered.
        const AutoCreate which = kind.first;
        connect(autoCreate->addAction(kind.second), &QAction::triggered, this,
                [this, which] { autoCreateScenes(which); });
    }
    menu->addSeparator();
    QAction *assign = menu->addAction(tr("Assign Bank Color to Scenes"));
    connect(assign, &QAction::triggered, this, &QButtonGroupLive::assignBankColorToScenes);
    menu->addSeparator();
    auto *swatches = new QWidgetAction(this);
    QColorListSelector *selector = createPresetColorSelector(this);
    swatches->setDefaultWidget(selector);
    connect(selector, &QColorListSelector::colorChanged, this, [this, swatches](const QColor &color) {
        swatches->trigger();
        setBankColor(color);
    });
    menu->addAction(swatches);
    // The swatch action goes with the menu.
    connect(menu, &QObject::destroyed, swatches, &QObject::deleteLater);

    const CShow *show = CShow::instance();
    // The new scenes are filled from the selected beams, so without a selection there is nothing
    // to create from.
    autoCreate->menuAction()->setEnabled(show && !show->currentBeamSelection().isEmpty());
    // Comes after the line above so that the lock has the last word over the auto create entry as
    // well.
    if (LiveWindowAccess::isControlLocked()) {
        for (QAction *action : menu->actions())
            action->setEnabled(false);
    }
    // Reading isEnabled() first keeps an entry disabled by the lock disabled; this line can take
    // the permission away but not give it back.
    duplicate->setEnabled(duplicate->isEnabled() && pBank && pBank->count() < MaxScenes);
    return menu;
}

void QButtonGroupLive::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    menu->exec(event->globalPos());
    // Deleted here because menus parented to this widget would otherwise pile up, one for each
    // right click.
    menu->deleteLater();
}

// Creates a series of scenes from the selected beams and collects them in one group command, so
// that a single undo takes back the whole series.
void QButtonGroupLive::autoCreateScenes(AutoCreate kind)
{
    CShow *show = CShow::instance();
    if (!pBank || !show || kind == AutoPosition || kind == AutoBeam)
        return;
    const QList<CFixtureBeam *> beams = show->currentBeamSelection().toList();
    auto *group = new QVexGroupUndoCommand(IControllerWindow::installed());
    // Read once and counted down in addScene, because the scenes are gathered in the group before
    // it is pushed. With 3 places left, the colour series makes its first three scenes and the
    // other six calls return at once.
    int room = MaxScenes - pBank->count();

    // One scene; fill writes the variant's value into one beam's fixture
    // record. Beyond the bank's last place nothing more is made, so that
    // no scene shares a trigger target with another bank's.
    auto addScene = [&](const QString &name, const std::function<void(CDmxFixtureData *, CFixtureBeam *)> &fill) {
        if (room <= 0)
            return;
        --room;
        auto *scene = new CSceneLive;
        scene->setColor(pBank->color());
        scene->setName(name);
        // A fixture with several selected beams is filled once per beam, and the beam's index
        // tells the entries apart. A beam whose fixture has no record in the new scene is skipped.
        for (CFixtureBeam *beam : beams) {
            if (CDmxFixtureData *data = CShow::GetFixtureData(scene->fixtureDatas(), beam->fixture()))
                fill(data, beam);
        }
        // The group is passed as the parent, so the command is not pushed by itself and the
        // pointer need not be kept.
        new AddPXRSceneCommand(scene, pBank, group, IControllerWindow::installed());
    };

    if (kind == AutoDimmer) {
        const std::pair<QString, float> levels[] = {{tr("Dimmer") + QLatin1Char(' ') + tr("Closed"), 0.0f},
                                                    {tr("Dimmer") + QStringLiteral(" 50%"), 0.5f},
                                                    {tr("Dimmer") + QLatin1Char(' ') + tr("Open"), 1.0f}};
        for (const auto &level : levels) {
            const float value = level.second;
            addScene(level.first,
                     [value](CDmxFixtureData *data, CFixtureBeam *beam) { data->setBeamDimmer(value, beam->index()); });
        }
    } else if (kind == AutoColor) {
        const QColor colors[] = {QColor(255, 255, 255), QColor(255, 0, 0),   QColor(255, 127, 0),
                                 QColor(255, 255, 0),   QColor(0, 255, 0),   QColor(0, 255, 255),
                                 QColor(0, 0, 255),     QColor(139, 0, 255), QColor(255, 0, 255)};
        for (const QColor &rgb : colors) {
            const QVexColor color = QVexColor::fromQColor(rgb);
            // The name is looked up for translation at run time, as it comes from the colour and
            // is no literal; tr() returns it unchanged when there is no translation.
            addScene(tr(color.colorName().toLatin1().constData()),
                     [color](CDmxFixtureData *data, CFixtureBeam *beam) { data->setBeamColor(color, beam->index()); });
        }
    } else if (kind == AutoGobo) {
        for (CFPXFixture *profile : show->profiles()) {
            for (CFPXChannel *channel : profile->channelsOfFeature(CFPXChannel::Gobo)) {
                for (CFPXPreset *preset : channel->presetList(-1)) {
                    if (preset->type() != kGoboPresetType)
                        continue;
                    const float level = buttonGroupPresetLevel(preset);
                    // A preset belongs to its profile: other fixtures keep
                    // their record as it was.
                    addScene(preset->name(), [profile, preset, level](CDmxFixtureData *data, CFixtureBeam *beam) {
                        if (beam->fixture()->profile() == profile)
                            data->applyPresetLevel(preset, level);
                    });
                }
            }
        }
    }
    pushUndoCommand(group);
    // Qt takes an id of -1 to mean that a command does not merge, so a later command stays a
    // separate undo step.
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
}

// Builds two parallel lists, where the record at an index belongs to the scene at the same index.
// Each record starts as the scene's current properties, so just the colour changes, and one
// command covers the whole bank.
void QButtonGroupLive::assignBankColorToScenes()
{
    if (!pBank)
        return;
    QList<CScene *> scenes;
    QList<SSceneProperties> records;
    for (CScene *scene : qAsConst(*pBank)) {
        SSceneProperties record = scene->getProperties();
        record.color = pBank->color();
        scenes << scene;
        records << record;
    }
    pushUndoCommand(new ChangeSceneCommand(scenes, records, nullptr, buttonGroupLiveView()));
    buttonGroupMarkModified();
}

// The title is not recoloured here; that happens when updateTitle() next runs and finds the bank's
// colour changed.
void QButtonGroupLive::setBankColor(const QColor &color)
{
    if (!pBank)
        return;
    pushUndoCommand(new ChangeColorBankCommand(pBank, color, nullptr, buttonGroupLiveView()));
    buttonGroupMarkModified();
}

// Lays a line edit over the name label. A non-null m_nameEditor means a rename is in progress, and
// a second request is then ignored.
void QButtonGroupLive::startRename()
{
    if (m_nameEditor)
        return;
    m_nameEditor = new QVexLineEdit(pNameLabel->text(), this);
    m_nameEditor->setObjectName(QStringLiteral("GroupNameLineEdit"));
    m_nameEditor->setGeometry(pNameLabel->geometry());
    m_nameEditor->selectAll();
    m_nameEditor->show();
    m_nameEditor->setFocus();
    // Connected last, so nothing during the set-up above can already finish the rename.
    connect(m_nameEditor, &QLineEdit::editingFinished, this, &QButtonGroupLive::onRenameFinished);
}

void QButtonGroupLive::onRenameFinished()
{
    QVexLineEdit *editor = m_nameEditor;
    if (!editor)
        return;
    // Cleared before the command is pushed and the focus moved, since either may lead back here; a
    // repeated call then returns at the test above.
    m_nameEditor = nullptr;
    // Focus leaving the field finishes it again: only the first counts.
    disconnect(editor, nullptr, this, nullptr);
    const QString text = editor->text();
    // An empty or unchanged name ends the rename without a command, so no undo step appears that
    // does nothing.
    if (pBank && !text.isEmpty() && text != pBank->name()) {
        pushUndoCommand(new RenameBankCommand(pBank, text, nullptr, buttonGroupLiveView()));
        buttonGroupMarkModified();
    }
    // This slot runs inside a signal of the editor, so deleting it directly would destroy the
    // sender while it is still emitting.
    editor->deleteLater();
    pNameLabel->setFocus();
}

#include "moc_QButtonGroupLive.cpp"

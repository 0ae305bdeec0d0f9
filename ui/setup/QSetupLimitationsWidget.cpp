/*
 * Edits the dimmer and pan/tilt limits of the selected fixtures and tests them on the beams.
 * Limits and flags travel as undo commands, each followed by setupMarkModified(), and a drag
 * pushes commands continuously until its release closes the merge chain. Beam tests and the
 * movement sweep bypass undo: they change the project's setup-page data and scene list directly,
 * while a QTimerLocker is held. updateFromSelection() has to run after a selection change, as it
 * fills the controls, enables them and stops a running sweep.
 */
#include "QSetupLimitationsWidget.h"

#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CFPXFixture.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "EffectCatalogue.h"
#include "FixtureParamCommands.h"
#include "QLimitsSlider.h"
#include "QPanTiltGridWidget.h"
#include "QTMCActionButton.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "SetupFixtureActions.h"
#include "VEXTime.h"
#include "TriggerActionCode.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSharedPointer>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The "Polygon" position effect: the sweep runs along its two points.
constexpr int kLimitsSweepEffect = 224;

// Finds an icon by its resource name by walking the style's ids from 0 up to the first empty path.
// The ids therefore have to be contiguous, as an icon after a gap would not be found. An unknown
// name gives an empty icon, not an error.
QIcon limitsStyleIcon(const char *name)
{
    const QVexStyle *style = QVexStyle::instance();
    if (!style)
        return QIcon();
    const QString path = QStringLiteral(":/Icons/") + QLatin1String(name);
    for (int id = 0; !QVexStyle::iconPath(id).isEmpty(); ++id) {
        if (QVexStyle::iconPath(id) == path)
            return style->icon(id);
    }
    return QIcon();
}

QColor limitsColour(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

// The capitals are made after translation, so translated titles come out in the same form.
QLabel *limitsTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text.toUpper(), parent);
    label->setObjectName(QStringLiteral("TitleLabel"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The function returns a reference, so the static empty list is there to give it something lasting
// to refer to when no show exists.
const QList<CFixture *> &limitsSelectedFixtures()
{
    static const QList<CFixture *> none;
    const CShow *show = CShow::instance();
    return show ? show->selectedFixtures() : none;
}

QList<CFixtureBeam *> limitsSelectedBeams()
{
    const CShow *show = CShow::instance();
    return show ? show->currentBeamSelection().toList() : QList<CFixtureBeam *>();
}

// The last selected fixture, whose limits the panel shows, when the
// selection is of one profile; null otherwise.
CFixture *limitsShownFixture()
{
    const CShow *show = CShow::instance();
    // With several profiles selected there is no common movement range to show, so the caller gets
    // null and switches the movement controls off.
    if (!show || show->selectedProfiles().size() != 1 || show->selectedFixtures().isEmpty())
        return nullptr;
    return show->selectedFixtures().last();
}

// The setup-page data and scene list are read by the engine every tick:
// every change here is made under its lock.
void limitsMergeIntoSetupPage(FixtureDataHash &table)
{
    // The table is consumed here: its records are merged if there is a project and freed in either
    // case, so a caller must not use them afterwards. The caller must already hold the timer lock,
    // because this function does not take it.
    if (CZentrova5Project *project = CZentrova5Project::instance())
        mergeFixtureDataHash(project->setupPageData(), table);
    freeFixtureDataHash(table);
}

} // namespace

// Builds the toolbar, the dimmer column and the movement column, and connects them last. The
// limits shown are placeholders until updateFromSelection() is called.
QSetupLimitationsWidget::QSetupLimitationsWidget(QWidget *parent)
    : QWidget(parent)
    , m_toolBar(new QToolBar(this))
    , m_dimmerSlider(new QLimitsSlider(nullptr, Qt::Vertical, true, false))
    , m_panTiltGrid(new QPanTiltGridWidget)
{
    setObjectName(QStringLiteral("QSetupLimitationsWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignTop);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("TitleWidget"));
    title->setFixedHeight(QVexStyle::scaledLength(40));
    title->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 2);
    titleRow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_toolBar->setParent(title);
    m_toolBar->setObjectName(QStringLiteral("SceneEditingToolBar"));
    const int iconSide = QVexStyle::scaledLength(20);
    m_toolBar->setIconSize(QSize(iconSide, iconSide));
    m_toolBar->setFixedHeight(QVexStyle::scaledLength(40));
    m_toolBar->setContentsMargins(0, 0, 0, 2);
    // This is the name Qt itself gives to the button that appears when a toolbar overflows. It is
    // an internal name, so the result is checked before use.
    if (auto *extension = m_toolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        extension->setIcon(limitsStyleIcon("GeneralCaretRight"));
    m_beamOff = addTestButton(tr("Turn beam off"), "FixtureBeamOff", TriggerCode::TurnBeamOff);
    m_beamOn = addTestButton(tr("Turn beam on"), "FixtureBeamOn", TriggerCode::TurnBeamOn);
    m_beamCenter = addTestButton(tr("Center beam"), "FixtureBeamCenter", TriggerCode::CenterBeam);
    auto *separator = new QFrame(m_toolBar);
    separator->setObjectName(QStringLiteral("ToolbarSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(1);
    m_toolBar->addWidget(separator);
    // The two sweep actions are checkable because a sweep goes on until it is switched off, while
    // the beam tests before them act once per click.
    m_panMovement = m_toolBar->addAction(limitsStyleIcon("PanScan"), tr("Pan movement"));
    m_panMovement->setCheckable(true);
    m_tiltMovement = m_toolBar->addAction(limitsStyleIcon("TiltScan"), tr("Tilt movement"));
    m_tiltMovement->setCheckable(true);
    titleRow->addWidget(m_toolBar);
    layout->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("LimitationsScrollArea"));
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(2, 0, 2, 0);
    columns->setSpacing(0);

    auto *dimmer = new QVBoxLayout;
    dimmer->setContentsMargins(QVexStyle::scaledLength(8), QVexStyle::scaledLength(12), QVexStyle::scaledLength(8),
                               QVexStyle::scaledLength(12));
    dimmer->setSpacing(0);
    dimmer->setAlignment(Qt::AlignTop);
    dimmer->addWidget(limitsTitle(tr("DIMMER LIMITS"), content));
    dimmer->addSpacing(QVexStyle::scaledLength(18));
    m_dimmerSlider->setParent(content);
    m_dimmerSlider->setObjectName(QStringLiteral("Dimmer Slider"));
    m_dimmerSlider->setTooltipsVisible(false);
    m_dimmerSlider->setFixedSize(QVexStyle::scaledLength(42), QVexStyle::scaledLength(282));
    m_dimmerSlider->setColors(limitsColour(34), limitsColour(41), limitsColour(30), limitsColour(26), limitsColour(34),
                              limitsColour(35), limitsColour(33));
    // The slider starts at the full range, from 0 to 1.
    m_dimmerSlider->setValues(0.0f, 1.0f);
    dimmer->addWidget(m_dimmerSlider, 0, Qt::AlignHCenter);
    dimmer->addStretch(1);
    columns->addLayout(dimmer);

    auto *line = new QFrame(content);
    line->setObjectName(QStringLiteral("VLine"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(2);
    columns->addWidget(line);

    auto *movement = new QVBoxLayout;
    const int margin = QVexStyle::scaledLength(12);
    movement->setContentsMargins(margin, margin, margin, margin);
    movement->setAlignment(Qt::AlignTop);
    movement->addWidget(limitsTitle(tr("MOVEMENT LIMITS"), content));
    movement->addSpacing(QVexStyle::scaledLength(18));
    m_panTiltGrid->setParent(content);
    movement->addWidget(m_panTiltGrid);
    columns->addLayout(movement);
    columns->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(m_dimmerSlider, &QLimitsSlider::minValueChanging, this, &QSetupLimitationsWidget::onMinDimmerValueChanging);
    connect(m_dimmerSlider, &QLimitsSlider::maxValueChanging, this, &QSetupLimitationsWidget::onMaxDimmerValueChanging);
    connect(m_dimmerSlider, &QLimitsSlider::valueHasChanged, this, &QSetupLimitationsWidget::onDimmerRangeChanged);
    // rangeChanging exists in two forms, one with the four limits alone and one that adds the kind
    // of change and the three flags. QOverload picks the form on both sides, since the bare name
    // would be ambiguous.
    connect(m_panTiltGrid, QOverload<float, float, float, float>::of(&QPanTiltGridWidget::rangeChanging), this,
            QOverload<float, float, float, float>::of(&QSetupLimitationsWidget::onPanTiltRangeChanging));
    connect(m_panTiltGrid,
            QOverload<int, float, float, float, float, bool, bool, bool>::of(&QPanTiltGridWidget::rangeChanging), this,
            QOverload<int, float, float, float, float, bool, bool, bool>::of(
                &QSetupLimitationsWidget::onPanTiltRangeChanging));
    connect(m_panTiltGrid, &QPanTiltGridWidget::rangeChanged, this, &QSetupLimitationsWidget::onPanTiltRangeChanged);
    connect(m_panTiltGrid, &QPanTiltGridWidget::invertPanSwitched, this,
            &QSetupLimitationsWidget::onInvertPanValueChanged);
    connect(m_panTiltGrid, &QPanTiltGridWidget::invertTiltSwitched, this,
            &QSetupLimitationsWidget::onInvertTiltValueChanged);
    connect(m_panTiltGrid, &QPanTiltGridWidget::swapPanTiltSwitched, this,
            &QSetupLimitationsWidget::onSwapPanTiltValueChanged);
    connect(m_beamOff, &QAction::triggered, this, &QSetupLimitationsWidget::onBeamOffButtonClicked);
    connect(m_beamOn, &QAction::triggered, this, &QSetupLimitationsWidget::onBeamOnButtonClicked);
    connect(m_beamCenter, &QAction::triggered, this, &QSetupLimitationsWidget::onBeamCenterButtonClicked);
    // The sweep actions use toggled, not triggered, because toggled is also emitted when code
    // changes the check mark. updateFromSelection() and the two slots rely on that: their
    // setChecked(false) stops the sweep.
    connect(m_panMovement, &QAction::toggled, this, &QSetupLimitationsWidget::onBeamPanButtonClicked);
    connect(m_tiltMovement, &QAction::toggled, this, &QSetupLimitationsWidget::onBeamTiltButtonClicked);
}

// The action is shown through a button of its own, which also receives the trigger code, so it is
// not added to the toolbar directly. The caller keeps the action to connect it and to enable or
// disable it.
QAction *QSetupLimitationsWidget::addTestButton(const QString &text, const char *icon, int triggerActionCode)
{
    auto *action = new QAction(limitsStyleIcon(icon), text, this);
    auto *button = new QTMCActionButton(action, triggerActionCode, m_toolBar);
    button->setIconSize(m_toolBar->iconSize());
    m_toolBar->addWidget(button);
    return action;
}

// The dimmer limits and the on and off tests need only some fixture in the selection. The movement
// controls need more: a single profile among the selected fixtures, and that profile must have pan
// and tilt.
void QSetupLimitationsWidget::updateFromSelection()
{
    const QList<CFixture *> &fixtures = limitsSelectedFixtures();
    const bool anyFixture = !fixtures.isEmpty();
    m_dimmerSlider->setEnabled(anyFixture);
    m_beamOn->setEnabled(anyFixture);
    m_beamOff->setEnabled(anyFixture);

    CFixture *shown = limitsShownFixture();
    const bool movement = shown && shown->profile() && shown->profile()->hasPanTilt(-1);
    m_panTiltGrid->setEnabled(movement);
    m_panMovement->setEnabled(movement);
    m_tiltMovement->setEnabled(movement);
    m_beamCenter->setEnabled(movement);

    // With mixed profiles there is no fixture to read from, so the slider keeps the values it had,
    // although it stays enabled.
    if (shown)
        m_dimmerSlider->setValues(shown->minDimmer(), shown->maxDimmer());
    m_panTiltGrid->setFixture(shown);
    // Unchecking emits toggled only if the action was checked, and its slot then removes the
    // sweep. A sweep thus does not outlive the selection it was started for.
    m_panMovement->setChecked(false);
    m_tiltMovement->setChecked(false);
}

// Moves one end of the range for all selected fixtures and keeps the other end of each. If two
// fixtures have the ranges 0.1 to 0.8 and 0.0 to 1.0, a new minimum of 0.3 gives 0.3 to 0.8 and
// 0.3 to 1.0.
void QSetupLimitationsWidget::pushDimmerRanges(bool minimum, float value)
{
    const QList<CFixture *> &fixtures = limitsSelectedFixtures();
    if (fixtures.isEmpty())
        return;
    QList<FixtureRange> ranges;
    for (const CFixture *fixture : fixtures)
        ranges << (minimum ? FixtureRange(value, fixture->maxDimmer()) : FixtureRange(fixture->minDimmer(), value));
    // A drag gets here at each step, not just at its end. The commands are meant to merge into one
    // undo step, which lasts until endMergeChain() runs on release.
    pushUndoCommand(new ChangeFixtureDimmerRangeCommand(fixtures, ranges, nullptr, IControllerWindow::installed()));
    setupMarkModified();
}

void QSetupLimitationsWidget::onMinDimmerValueChanging(float value)
{
    pushDimmerRanges(true, value);
}

void QSetupLimitationsWidget::onMaxDimmerValueChanging(float value)
{
    pushDimmerRanges(false, value);
}

// An id of -1 is Qt's mark for an undo command that does not merge. Setting it on the last command
// makes the next drag start an undo step of its own, even if it moves the same limit. With an
// empty undo history there is nothing to close.
void QSetupLimitationsWidget::endMergeChain()
{
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
}

void QSetupLimitationsWidget::onDimmerRangeChanged()
{
    endMergeChain();
}

// This form changes the limits and leaves the flags alone.
void QSetupLimitationsWidget::onPanTiltRangeChanging(float panMin, float panMax, float tiltMin, float tiltMax)
{
    const QList<CFixture *> &fixtures = limitsSelectedFixtures();
    if (fixtures.isEmpty())
        return;
    // The range is repeated once per fixture, so the lists have the same length as the fixture
    // list: three fixtures give three equal entries. Unlike the dimmer ranges, both ends are the
    // same for all.
    const QList<FixtureRange> pan = QVector<FixtureRange>(fixtures.size(), FixtureRange(panMin, panMax)).toList();
    const QList<FixtureRange> tilt = QVector<FixtureRange>(fixtures.size(), FixtureRange(tiltMin, tiltMax)).toList();
    pushUndoCommand(new ChangeFixturePanTiltRangeCommand(fixtures, pan, tilt, nullptr, IControllerWindow::installed()));
    setupMarkModified();
}

void QSetupLimitationsWidget::onPanTiltRangeChanging(int kindOfChange, float panMin, float panMax, float tiltMin,
                                                     float tiltMax, bool bInvPan, bool bInvTilt, bool swapPanTilt)
{
    const QList<CFixture *> &fixtures = limitsSelectedFixtures();
    if (!fixtures.isEmpty()) {
        QList<SFixtureProperties> records;
        for (const CFixture *fixture : fixtures) {
            // Starts from a copy of the fixture's own properties, so that everything except the
            // three flags is written back unchanged.
            SFixtureProperties record = fixture->properties();
            record.invertPan = bInvPan;
            record.invertTilt = bInvTilt;
            record.swapPanTilt = swapPanTilt;
            records << record;
        }
        const QList<FixtureRange> pan = QVector<FixtureRange>(fixtures.size(), FixtureRange(panMin, panMax)).toList();
        const QList<FixtureRange> tilt = QVector<FixtureRange>(fixtures.size(), FixtureRange(tiltMin, tiltMax)).toList();
        // Flags and limits change together, so they go into one group and are undone in one step.
        // The two commands are handed to the group as their parent, which is why the results of
        // new are not kept. Only the group is pushed.
        auto *group = new QVexGroupUndoCommand(IControllerWindow::installed());
        group->setText(tr("Change  Fixture(s) Pan Tilt Range"));
        new ChangeFixtureParamCommand(fixtures, records, group);
        new ChangeFixturePanTiltRangeCommand(fixtures, pan, tilt, group);
        pushUndoCommand(group);
        setupMarkModified();
    }
    // A handle drag shows the limit on the fixture itself, which a running
    // sweep would fight; a preset leaves the sweep alone.
    if (kindOfChange != -1)
        removeSweep();
    // The target corner is mirrored on an inverted axis, so that the beam goes to the limit being
    // dragged. For kind 0 the position is (0, 1) without inversion and (1, 1) with pan inverted;
    // tilt inversion turns the second value from 1 into 0.
    const float p = bInvPan ? 1.0f : 0.0f;
    const float t = bInvTilt ? 1.0f : 0.0f;
    QPointF position(0.0, 0.0);
    // Kinds 0 to 3 are the corners, where both axes go to an end. Kinds 4 and 5 move tilt to an
    // end with pan in the middle, and kinds 6 and 7 do the same for pan with tilt in the middle.
    switch (kindOfChange) {
    case 0:
        position = QPointF(p, 1 - t);
        break;
    case 1:
        position = QPointF(1 - p, 1 - t);
        break;
    case 2:
        position = QPointF(p, t);
        break;
    case 3:
        position = QPointF(1 - p, t);
        break;
    case 4:
        position = QPointF(0.5, 1 - t);
        break;
    case 5:
        position = QPointF(0.5, t);
        break;
    case 6:
        position = QPointF(p, 0.5);
        break;
    case 7:
        position = QPointF(1 - p, 0.5);
        break;
    default:
        break;
    }
    driveSelectedBeams(position);
}

// Releasing the handle closes the undo step first, then brings the beams back from the limit they
// were showing to the middle of both axes.
void QSetupLimitationsWidget::onPanTiltRangeChanged()
{
    endMergeChain();
    driveSelectedBeams(QPointF(0.5, 0.5));
}

// Sends the selected beams to one position, with pan as x and tilt as y, each from 0 to 1. This is
// test output on the setup page, so no undo command is pushed and the show is not marked as
// modified.
void QSetupLimitationsWidget::driveSelectedBeams(const QPointF &position)
{
    const QList<CFixtureBeam *> beams = limitsSelectedBeams();
    if (beams.isEmpty())
        return;
    // The lock is held until the function returns, so it covers both the collecting of the records
    // and their merge into the page. The empty selection was dealt with before, without locking.
    QTimerLocker locker("QSetupLimitationsWidget::driveSelectedBeams");
    FixtureDataHash table;
    for (CFixtureBeam *beam : beams)
        CShow::GetFixtureData(table, beam->fixture())->setBeamPosition(position, beam->index());
    limitsMergeIntoSetupPage(table);
}

// The pointer to member selects which flag to write, so one function serves invert pan, invert
// tilt and swap. All selected fixtures receive the same value, whatever each had before.
void QSetupLimitationsWidget::pushFixtureFlag(bool SFixtureProperties::*flag, bool value)
{
    const QList<CFixture *> &fixtures = limitsSelectedFixtures();
    if (fixtures.isEmpty())
        return;
    QList<SFixtureProperties> records;
    for (const CFixture *fixture : fixtures) {
        // The flag is set in the copy inside the list, not in the fixture. The fixture itself
        // changes only through the command, which keeps the edit undoable.
        records << fixture->properties();
        records.last().*flag = value;
    }
    pushUndoCommand(new ChangeFixtureParamCommand(fixtures, records, nullptr, IControllerWindow::installed()));
    setupMarkModified();
}

void QSetupLimitationsWidget::onInvertPanValueChanged(bool bValue)
{
    pushFixtureFlag(&SFixtureProperties::invertPan, bValue);
}

void QSetupLimitationsWidget::onInvertTiltValueChanged(bool bValue)
{
    pushFixtureFlag(&SFixtureProperties::invertTilt, bValue);
}

void QSetupLimitationsWidget::onSwapPanTiltValueChanged(bool bValue)
{
    pushFixtureFlag(&SFixtureProperties::swapPanTilt, bValue);
}

// Collects the off state for each selected beam in a local table and merges it into the setup page
// in one go, under the lock. Like the other beam tests, it does not enter the undo history.
void QSetupLimitationsWidget::onBeamOffButtonClicked()
{
    const QList<CFixtureBeam *> beams = limitsSelectedBeams();
    if (beams.isEmpty())
        return;
    QTimerLocker locker("QSetupLimitationsWidget::onBeamOffButtonClicked");
    FixtureDataHash table;
    for (CFixtureBeam *beam : beams)
        CShow::GetFixtureData(table, beam->fixture())->setBeamOff(beam->index());
    limitsMergeIntoSetupPage(table);
}

// Also called by startSweep(), which needs the beams lit so that the movement can be seen.
void QSetupLimitationsWidget::onBeamOnButtonClicked()
{
    const QList<CFixtureBeam *> beams = limitsSelectedBeams();
    if (beams.isEmpty())
        return;
    QTimerLocker locker("QSetupLimitationsWidget::onBeamOnButtonClicked");
    FixtureDataHash table;
    for (CFixtureBeam *beam : beams)
        CShow::GetFixtureData(table, beam->fixture())->setBeamOn(beam->index());
    limitsMergeIntoSetupPage(table);
}

void QSetupLimitationsWidget::onBeamCenterButtonClicked()
{
    const QList<CFixtureBeam *> beams = limitsSelectedBeams();
    if (beams.isEmpty())
        return;
    // Centring alone would not hold while a sweep keeps moving the beams, so the sweep goes too.
    // Each of the two calls takes and releases the lock by itself, so the locks do not nest.
    driveSelectedBeams(QPointF(0.5, 0.5));
    removeSweep();
}

// Deletes and clears all scenes of the setup page. Both steps stay under one lock, because between
// them the list holds pointers to deleted scenes, which the engine must not read.
void QSetupLimitationsWidget::removeSweep()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker locker("QSetupLimitationsWidget::removeSweep");
    QList<CScene *> &scenes = project->setupPageScenes();
    qDeleteAll(scenes);
    scenes.clear();
}

// Builds a live scene that moves the selected beams along one axis. It needs a project, a show and
// at least one selected beam, and checks for them before anything is changed.
void QSetupLimitationsWidget::startSweep(bool pan)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const CShow *show = CShow::instance();
    if (!project || !show || show->currentBeamSelection().toList().isEmpty())
        return;
    onBeamOnButtonClicked();
    // The old sweep goes before the new one is built, so two sweeps do not run against each other.
    removeSweep();
    // The shared pointer owns the effect from the start, so the return below frees it if it has no
    // parameter 0.
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(kLimitsSweepEffect));
    if (!effect || !effect->parameter(0))
        return;
    // The two points span a straight line through the middle. Pan runs from (0, 0.5) to (1, 0.5),
    // so tilt rests at half; tilt runs from (0.5, 0) to (0.5, 1), so pan does.
    effect->parameter(0)->setPoints(pan ? QList<QPointF>{{0.0, 0.5}, {1.0, 0.5}}
                                        : QList<QPointF>{{0.5, 0.0}, {0.5, 1.0}});
    auto *scene = new CSceneLive;
    auto *rack = new CRackForSceneWithEffectPosition(scene);
    rack->setEffect(effect);
    rack->setSelections(show->currentBeamSelection());
    scene->setRack(rack);
    scene->setSize(1.0f);
    scene->seek(VEXTime::fromMSecs(0));
    // The lock is taken only now. The scene was built, filled and set to time zero while the
    // engine could not see it, so just the append needs protection.
    QTimerLocker locker("QSetupLimitationsWidget::startSweep");
    // The page's list takes over the scene, and removeSweep() deletes it later.
    project->setupPageScenes().append(scene);
}

// Unchecking removes the sweep even without a selection: a selection change
// unchecks both actions, and a sweep nobody can stop would run on.
void QSetupLimitationsWidget::onBeamPanButtonClicked(bool checked)
{
    if (!checked) {
        removeSweep();
        return;
    }
    // Only one axis sweeps at a time. This has to come before startSweep(): if the tilt action was
    // checked, unchecking it runs its slot, which removes the scenes of the setup page and would
    // delete a new pan sweep as well.
    m_tiltMovement->setChecked(false);
    startSweep(true);
}

void QSetupLimitationsWidget::onBeamTiltButtonClicked(bool checked)
{
    if (!checked) {
        removeSweep();
        return;
    }
    // The same order as for pan: the other action's slot clears the scene list, so it must run
    // before the tilt sweep is added.
    m_panMovement->setChecked(false);
    startSweep(false);
}

// Lets the style draw the widget's background, as a QWidget subclass must do to honour a style
// sheet.
void QSetupLimitationsWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

/*
 * Builds the feature board and carries values both ways between its controls and the records of
 * the selected beams. updateControlList decides which families of controls exist and show for the
 * selection, then updateView fills them from the records, so a page change runs them in that
 * order. User changes arrive as signals: a Changing handler collects records in a hash and hands
 * them to applyChanges, and the matching Changed handler closes the gesture with endChange.
 * Families are kept per group in m_families and reused by position, hidden rather than deleted,
 * until resetControlList drops them.
 */
#include "QFeatureBoardWidget.h"

#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CRack.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "EffectCommands.h"
#include "FeatureBoardAccess.h"
#include "FeatureMappingControls.h"
#include "MatrixArrangement.h"
#include "QAutoArrangeLayout.h"
#include "QFeatureFixtureFamily.h"
#include "QFeatureItemChannel.h"
#include "QFeatureItemColor.h"
#include "QFeatureItemPanTilt.h"
#include "QFeatureItemPreset.h"
#include "QFeatureTabButton.h"
#include "QTMCIconButton.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "QtVexMappingManager.h"
#include "TriggerActionCode.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

using FeatureBoardAccess::scaled;

namespace {

// The trigger category of the feature actions, whose feedback follows the
// board's changes.
constexpr int kFeatureActionCategory = 3;

bool featureBoardIsMix(int type)
{
    // The test relies on the mix types standing together in the enum, so a type inserted between
    // MixCyan and MixYellow would count as a mix too. Callers invert the level for these types:
    // 0.25 on the control becomes 0.75 in the record.
    return type >= CFPXPreset::MixCyan && type <= CFPXPreset::MixYellow;
}

// Spread over count positions, from the start or (type 2) from the centre.
QVector<float> featureBoardFan(float minimum, float maximum, int count, bool fromCenter)
{
    return spreadValues(minimum, maximum, count, fromCenter ? SpreadPeak : SpreadRising);
}

// The colour the square shows for a beam: hue and saturation as they stand,
// or the mix the faders and fixed colours leave, white, amber and UV
// included. Full, whatever the beam's intensity: the square shows colour.
QColor featureBoardShownColor(const QVexColor &color)
{
    // QColor::fromHsvF wants values from 0 to 1, so both are clamped first: a hue of 1.2 becomes
    // 1.0 instead of giving an invalid colour.
    if (color.mode() == QVexColor::HueSaturationMode)
        return QColor::fromHsvF(qBound(0.0, color.hue(), 1.0), qBound(0.0, color.saturation(), 1.0), 1.0);
    QColor shown = color.toQColor();
    shown.setAlphaF(1.0);
    return shown;
}

// The hue and saturation a beam holds, for a change of only one of them. A
// colour in components keeps no hue of its own (it reads 0, 0, which would
// turn every hue picked into white): it is read from its mix, as the
// colour itself reads it. A beam without a colour keeps what the square
// offers.
void featureBoardHeldHueSaturation(const QVexColor &current, const QVexColor &offered, double &hue, double &saturation)
{
    // The offered pair is the starting point, with negative values raised to 0. The branches below
    // replace it where the beam has something of its own.
    hue = qMax(0.0, offered.hue());
    saturation = qMax(0.0, offered.saturation());
    if (current.mode() == QVexColor::HueSaturationMode) {
        hue = qMax(0.0, current.hue());
        saturation = qMax(0.0, current.saturation());
        return;
    }
    // With none of the three set there is no mix to read, so the offered pair stands.
    if (!current.isComponentSet(QVexColor::Red) && !current.isComponentSet(QVexColor::Green)
        && !current.isComponentSet(QVexColor::Blue))
        return;
    const QColor shown = current.toQColor();
    // A grey has no hue: the one offered stays.
    if (shown.hsvHueF() >= 0.0)
        hue = shown.hsvHueF();
    // Saturation is taken even from a grey, where it is 0, so a grey beam ends with the offered
    // hue and no saturation.
    saturation = qMax(0.0, shown.hsvSaturationF());
}

// Whether the record holds a value for the channel; the coarse half of a
// pair keeps it at its partner.
bool featureBoardChannelSet(const CDmxFixtureData &record, const CFPXChannel *channel)
{
    if (!channel)
        return false;
    // The bounds are tested before the record is asked, so a channel with a negative index, or one
    // past the record's channels, counts as not set instead of being looked up.
    const int c = channel->isMsb() ? channel->partnerIndex() : channel->index();
    return c >= 0 && c < record.channelCount() && !record.isChannelUnset(c);
}

// A 16-bit position's width in steps of the preset's range.
int featureBoardRange16(const CFPXPreset *preset)
{
    // A preset from 0 to 255 gives 255 * 256 + 255 = 65535. One that covers the single value 10
    // still gives 255, so the fader code can divide by the width without a test for equal ends.
    return preset->dmxEnd() * 256 + 255 - preset->dmxStart() * 256;
}

CZentrova5Project *featureBoardProject()
{
    return CZentrova5Project::instance();
}

} // namespace

QFeatureBoardWidget::QFeatureBoardWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, scaled(2), scaled(2));
    layout->setSpacing(scaled(2));

    auto *tabColumn = new QWidget(this);
    tabColumn->setObjectName(QStringLiteral("FeatureTypeListView"));
    tabColumn->setFixedWidth(scaled(96));
    auto *tabLayout = new QVBoxLayout(tabColumn);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);

    m_previousFeatureButton = new QTMCIconButton(tabColumn, TriggerCode::FeatureGroupPrevious);
    m_nextFeatureButton = new QTMCIconButton(tabColumn, TriggerCode::FeatureGroupNext);
    m_previousFeatureButton->setToolTip(tr("Activate previous feature"));
    m_nextFeatureButton->setToolTip(tr("Activate next feature"));
    m_previousFeatureButton->setStyleIcon(131, QSize(10, 10));
    m_nextFeatureButton->setStyleIcon(132, QSize(10, 10));
    for (QTMCIconButton *button : {m_previousFeatureButton, m_nextFeatureButton}) {
        button->setObjectName(QStringLiteral("StandardButton"));
        button->setFixedHeight(scaled(20));
        button->setIconSize(QSize(scaled(10), scaled(10)));
    }
    // The next button keeps its place while hidden. The row therefore keeps its height, and the
    // tabs below do not jump when updateView hides or shows the two step buttons.
    QSizePolicy keepPlace = m_nextFeatureButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_nextFeatureButton->setSizePolicy(keepPlace);
    auto *stepRow = new QHBoxLayout;
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->addSpacing(scaled(9));
    stepRow->addWidget(m_previousFeatureButton);
    stepRow->addWidget(m_nextFeatureButton);
    tabLayout->addLayout(stepRow);

    // The names are read by group number, so their order and count must follow the feature groups.
    // The same number becomes the button's id and the index in its action target.
    static const char *const names[] = {"DIMMER", "COLOR", "POSITION", "GOBO", "BEAM", "FOCUS", "OTHER", "FADER"};
    m_featureTabs = new QButtonGroup(this);
    for (int group = 0; group < FeatureGroupCount; ++group) {
        auto *tab = new QTMCFeatureTabButton(tr(names[group]).toUpper(), tabColumn);
        tab->setActionTarget(CTriggerTarget::fromIndex(group, CTriggerTarget::Global));
        m_featureTabs->addButton(tab, group);
        tabLayout->addWidget(tab);
    }
    tabLayout->addStretch();

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    // With an ignored size policy the scroll area takes the room it is given, however large its
    // contents would like to be.
    m_scrollArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    m_layoutWidget = new QWidget;
    m_layoutWidget->setObjectName(QStringLiteral("QFeatureBoardLayoutWidget"));
    m_familyLayout = new QAutoArrangeLayout(m_layoutWidget, 0, 0, scaled(2), scaled(2));
    m_familyLayout->setAlignment(Qt::AlignLeft);
    // setWidget makes the scroll area the owner of the layout widget, which was created without a
    // parent.
    m_scrollArea->setWidget(m_layoutWidget);
    // The layout does not learn the visible size from the scroll area by itself; eventFilter
    // passes it on at each resize.
    m_scrollArea->installEventFilter(this);

    layout->addWidget(tabColumn);
    layout->addWidget(m_scrollArea, 1);

    // The first tab is checked before the toggle signal is connected, so the handler does not run
    // during construction. The controls are arranged once by the direct call that follows.
    m_featureTabs->button(0)->setChecked(true);
    updateControlList();
    connect(m_featureTabs, &QButtonGroup::idToggled, this,
            &QFeatureBoardWidget::onTabFeatureGroupChanged);
    for (int group = 0; group < FeatureGroupCount; ++group) {
        QAbstractButton *tab = m_featureTabs->button(group);
        // The signal carries only a position, so the lambda adds the group whose tab was clicked.
        connect(tab, &QWidget::customContextMenuRequested, this,
                [this, group](const QPoint &pos) { showTabMenu(group, pos); });
    }
}

QSize QFeatureBoardWidget::sizeHint() const
{
    return QSize(scaled(560), scaled(360));
}

QSize QFeatureBoardWidget::minimumSizeHint() const
{
    return QSize(scaled(200), scaled(120));
}

QFeatureTabButton *QFeatureBoardWidget::tabButton(int group) const
{
    // The cast is unchecked and holds because the constructor puts only tab buttons into the
    // group. An id outside the groups gives null, which the callers here do not test for because
    // they count from 0 to FeatureGroupCount.
    return static_cast<QFeatureTabButton *>(m_featureTabs->button(group));
}

void QFeatureBoardWidget::connectPresetItem(QFeatureItemPreset *item)
{
    // The handlers learn which item spoke from sender(). One called outside a signal finds no
    // item, and then the centre fan and the reset of the mode button are not available.
    connect(item, &QFeatureItemPreset::presetValueChanging, this, &QFeatureBoardWidget::onPresetValueChanging);
    connect(item, &QFeatureItemPreset::presetValueChanged, this, &QFeatureBoardWidget::onPresetValueChanged);
    connect(item, &QFeatureItem::modeButtonToggled, this, &QFeatureBoardWidget::onPresetModeButtonToggled);
    connect(item, &QFeatureItemPreset::fxAdded, this, &QFeatureBoardWidget::onAddPresetToEffect);
}

void QFeatureBoardWidget::connectChannelItem(QFeatureItemChannel *item)
{
    // onFaderValueChanged takes no value and applies nothing, so whatever a fader sets has to
    // arrive through valueChanging first.
    connect(item, &QFeatureItemChannel::valueChanging, this, &QFeatureBoardWidget::onFaderValueChanging);
    connect(item, &QFeatureItemChannel::valueChanged, this, &QFeatureBoardWidget::onFaderValueChanged);
    connect(item, &QFeatureItem::modeButtonToggled, this, &QFeatureBoardWidget::onFaderModeButtonToggled);
}

// --- structure -----------------------------------------------------------------------------------

QFeatureFixtureFamily *QFeatureBoardWidget::newFamily(int group, int position)
{
    // The position is the index by which updateControlList finds the family again, and it may be
    // at most the list's present size. The layout is given the widget without it.
    auto *family = new QFeatureFixtureFamily(this);
    m_families[group].insert(position, family);
    m_familyLayout->addWidget(family);
    return family;
}

QFeatureItemPreset *QFeatureBoardWidget::addFixedPreset(QFeatureFixtureFamily *family, CFPXPreset *preset, int index,
                                                        bool refresh)
{
    auto *item = new QFeatureItemPreset(family);
    item->index = index;
    connectPresetItem(item);
    {
        // The item is already connected, so its signals are blocked while it is filled. Otherwise
        // a change signalled during setup, such as the fan going to 0, would be applied to the
        // selected beams.
        const QSignalBlocker blocker(item);
        item->setTitle(preset->name());
        item->clearPresets();
        item->addPreset(preset);
        item->setFanValue(0.0f);
    }
    item->setEnabled(true);
    family->addItem(item);
    // Only items of the page on view are refreshed now. The others get it from updateView when
    // their page is opened.
    if (refresh)
        item->refresh();
    return item;
}

void QFeatureBoardWidget::setupFixedFamily(int group)
{
    // The shared controls are created at position 0 on the first call after a reset, and later
    // calls only bring them up to date. The group must be dimmer, colour or position, since
    // whatever is not one of the first two is built as position.
    const bool current = group == m_currentPage;
    QFeatureFixtureFamily *family = nullptr;
    if (m_families[group].isEmpty()) {
        family = newFamily(group, 0);
        if (group == FeatureDimmer) {
            m_dimmerItem = new QFeatureItemPreset(family);
            m_dimmerItem->setTitle(tr("Dimmer"));
            m_dimmerItem->index = 0;
            m_dimmerItem->addPreset(CFPXPreset::dimmerPreset());
            // The dimmer item has handlers of its own because its main preset can be either the
            // shared dimmer or some other preset. They treat the first themselves and forward the
            // second to the general preset handlers.
            connect(m_dimmerItem, &QFeatureItemPreset::presetValueChanging, this,
                    &QFeatureBoardWidget::onDimmerValueChanging);
            connect(m_dimmerItem, &QFeatureItemPreset::presetValueChanged, this,
                    &QFeatureBoardWidget::onDimmerValueChanged);
            connect(m_dimmerItem, &QFeatureItem::modeButtonToggled, this,
                    &QFeatureBoardWidget::onDimmerModeButtonToggled);
            connect(m_dimmerItem, &QFeatureItemPreset::fxAdded, this, &QFeatureBoardWidget::onAddPresetToEffect);
            family->addItem(m_dimmerItem);
        } else if (group == FeatureColor) {
            m_colorItem = new QFeatureItemColor(family);
            connect(m_colorItem, &QFeatureItemColor::colorChanging, this, &QFeatureBoardWidget::onColorChanging);
            connect(m_colorItem, &QFeatureItemColor::colorChanged, this, &QFeatureBoardWidget::onColorChanged);
            connect(m_colorItem, &QFeatureItem::modeButtonToggled, this,
                    &QFeatureBoardWidget::onColorModeButtonToggled);
            connect(m_colorItem, &QFeatureItemColor::fxAdded, this, &QFeatureBoardWidget::onAddPresetToEffect);
            family->addItem(m_colorItem);
            // The fixed colours are single shared preset objects. showValues, itemState and
            // onPresetValueChanging recognise them by comparing pointers, so a copy of such a
            // preset would not be handled as red, green or blue.
            addFixedPreset(family, CFPXPreset::redPreset(), 0, current);
            addFixedPreset(family, CFPXPreset::greenPreset(), 1, current);
            addFixedPreset(family, CFPXPreset::bluePreset(), 2, current);
        } else {
            m_panTiltItem = new QFeatureItemPanTilt(family);
            connect(m_panTiltItem, &QFeatureItemPanTilt::panTiltPositionChanging, this,
                    &QFeatureBoardWidget::onPanTiltPositionChanging);
            connect(m_panTiltItem, &QFeatureItemPanTilt::panTiltPositionChanged, this,
                    &QFeatureBoardWidget::onPanTiltPositionChanged);
            connect(m_panTiltItem, &QFeatureItem::modeButtonToggled, this,
                    &QFeatureBoardWidget::onPanTiltModeButtonToggled);
            family->addItem(m_panTiltItem);
            addFixedPreset(family, CFPXPreset::panPreset(), 0, current);
            addFixedPreset(family, CFPXPreset::tiltPreset(), 1, current);
        }
    }
    // The family is read back from the list because the local pointer is still null when the
    // family existed before this call.
    family = m_families[group].first();
    // The dimmer's mapping targets are brought up to date whatever page is open, those of the
    // colour and position items only while their own page is shown.
    if (group == FeatureDimmer) {
        m_dimmerItem->updateMappingTargets();
        if (current) {
            m_dimmerItem->refresh();
            family->show();
        }
    } else if (current) {
        family->show();
        for (QFeatureItem *item : family->items())
            item->updateMappingTargets();
    }
}

void QFeatureBoardWidget::updateControlList()
{
    QTimerLocker lock("QFeatureBoardWidget::updateControlList");
    const FeatureBoardAccess::SelectionSnapshot selection;
    // Everything is hidden first and only what suits the selection is shown again. Going from
    // three profiles to two thus leaves the third family hidden but ready for reuse.
    for (const QList<QFeatureFixtureFamily *> &list : m_families) {
        for (QFeatureFixtureFamily *family : list)
            family->hide();
    }
    CZentrova5Project *project = featureBoardProject();
    if (!project)
        return;
    const QList<CFPXFixture *> profiles = project->selectedProfiles();
    // Pages that are not open are set up too, because updateIndicators reads the items of each
    // group to light its tab.
    for (int group = 0; group < FeatureFader; ++group) {
        if (group <= FeaturePosition)
            setupFixedFamily(group);
        // The shared family holds position 0 in the first three groups, so profiles start at 1
        // there. With two profiles selected, the colour group uses positions 1 and 2, while a
        // later group uses 0 and 1.
        int position = group <= FeaturePosition ? 1 : 0;
        for (CFPXFixture *profile : profiles) {
            // QList::value gives null for a position past the end, which is the sign that this
            // profile needs a new family.
            QFeatureFixtureFamily *family = m_families[group].value(position);
            if (!family)
                family = newFamily(group, m_families[group].size());
            const QList<CFixtureBeam *> beams = project->selectedBeamsOfProfile(profile);
            // The first selected beam stands for its whole profile. setupFeature comes before the
            // page test so that it also runs for pages not on view; with the two swapped, their
            // items would keep the previous selection's setup.
            if (!beams.isEmpty() && beams.first()->profileBeam()
                && family->setupFeature(beams.first()->profileBeam(), group) && group == m_currentPage)
                family->show();
            ++position;
        }
    }
    for (int j = 0; j < profiles.size(); ++j) {
        CFPXFixture *profile = profiles.at(j);
        // The fader group has no shared family, so profile j always has position j.
        QFeatureFixtureFamily *family = m_families[FeatureFader].value(j);
        if (!family)
            family = newFamily(FeatureFader, j);
        family->setupFaders(profile);
        if (m_currentPage == FeatureFader)
            family->show();
        const QList<CFixtureBeam *> beams = project->selectedBeamsOfProfile(profile);
        for (QFeatureItem *item : family->items()) {
            // The cast rests on setupFaders putting nothing but channel items into a fader family.
            auto *channelItem = static_cast<QFeatureItemChannel *>(item);
            // One selected beam with the channel is enough to make its fader active, even if the
            // profile's other beams lack it.
            const bool held = std::any_of(beams.begin(), beams.end(), [channelItem](const CFixtureBeam *beam) {
                return beam->hasChannel(channelItem->channel());
            });
            channelItem->setActive(held);
        }
    }
}

void QFeatureBoardWidget::resetControlList()
{
    QTimerLocker lock("QFeatureBoardWidget::resetControlList");
    for (QList<QFeatureFixtureFamily *> &list : m_families) {
        // Nothing is rebuilt here: the next updateControlList finds the lists empty and creates
        // the families again.
        qDeleteAll(list);
        list.clear();
    }
    // These items were children of the families just deleted. The pointers must be cleared with
    // them, since the colour and pan/tilt handlers test theirs for null before using it.
    m_dimmerItem = nullptr;
    m_colorItem = nullptr;
    m_panTiltItem = nullptr;
}

void QFeatureBoardWidget::setCurrentPage(int group)
{
    // The page is changed through its tab, so onTabFeatureGroupChanged does the work. Asking for
    // the page already open, or for a number without a tab, does nothing.
    if (QAbstractButton *tab = m_featureTabs->button(group))
        tab->setChecked(true);
}

void QFeatureBoardWidget::onTabFeatureGroupChanged(int index, bool checked)
{
    // A switch is reported twice, for the tab going off and for the one coming on. Only the second
    // sets a page.
    if (!checked)
        return;
    // The page number is set first because both calls below go by it. The controls are arranged
    // before the view is filled, since updateView reaches only items that are shown.
    m_currentPage = index;
    updateControlList();
    updateView();
}

void QFeatureBoardWidget::resetFeature(int group)
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOfFeature(FeatureBoardAccess::selectedBeams(), group);
}

void QFeatureBoardWidget::showTabMenu(int group, const QPoint &pos)
{
    QAbstractButton *tab = m_featureTabs->button(group);
    auto *menu = new QMenu(this);
    connect(menu->addAction(tr("Reset")), &QAction::triggered, this, [this, group] { resetFeature(group); });
    // exec returns only once the menu has closed and a chosen action has run, so the menu can be
    // deleted straight after.
    menu->exec(tab->mapToGlobal(pos));
    delete menu;
}

bool QFeatureBoardWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed: the layout is told the new size and the event goes on to the
    // scroll area.
    if (watched == m_scrollArea && event->type() == QEvent::Resize)
        m_familyLayout->setAvailableSize(static_cast<QResizeEvent *>(event)->size());
    return QWidget::eventFilter(watched, event);
}

void QFeatureBoardWidget::paintEvent(QPaintEvent *)
{
    // A QWidget subclass does not paint its style sheet background by itself. Drawing PE_Widget is
    // what makes one take effect here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// --- refresh -------------------------------------------------------------------------------------

QList<QFeatureItem *> QFeatureBoardWidget::visibleItems() const
{
    QList<QFeatureItem *> items;
    for (QFeatureFixtureFamily *family : m_families[m_currentPage]) {
        // isHidden asks whether the widget itself was hidden, not whether it is on screen, so
        // items count even while the board's window is closed.
        if (family->isHidden())
            continue;
        for (QFeatureItem *item : family->items()) {
            if (!item->isHidden())
                items.append(item);
        }
    }
    return items;
}

void QFeatureBoardWidget::updateView()
{
    QTimerLocker lock("QFeatureBoardWidget::updateView");
    const FeatureBoardAccess::SelectionSnapshot selection;
    const bool recording = FeatureBoardAccess::isRecordingMappings();
    m_previousFeatureButton->setVisible(recording);
    m_nextFeatureButton->setVisible(recording);
    for (QFeatureItem *item : visibleItems()) {
        item->updateGeometry();
        item->refresh();
    }
    // States come before values, because showValues may still put a fader back to state 0 when its
    // channel holds nothing for the beam shown.
    updateStates();

    CZentrova5Project *project = featureBoardProject();
    IControllerWindow *window = IControllerWindow::installed();
    if (!project || !window || project->currentBeamSelection().isEmpty())
        return;
    QList<CFixtureBeam *> references;
    for (CFPXFixture *profile : project->selectedProfiles()) {
        const QList<CFixtureBeam *> beams = project->selectedBeamsOfProfile(profile);
        if (beams.isEmpty())
            continue;
        // A control shows one value, so the beam written last decides. All beams of a multi-beam
        // profile are passed through, as one may have channels that another lacks, and the first
        // is repeated so that its values stay on view: beams A, B and C are shown in the order A,
        // B, C, A.
        if (profile->beamCount() > 1) {
            references.append(beams);
            references.append(beams.first());
        } else {
            references.append(beams.first());
        }
    }
    for (CFixtureBeam *beam : qAsConst(references)) {
        const CDmxFixtureData *record = window->fixtureDataForEdit(beam, false);
        if (!record)
            break;
        showValues(beam, *record);
    }
}

void QFeatureBoardWidget::showValues(CFixtureBeam *beam, const CDmxFixtureData &record)
{
    const int b = beam->index();
    if (b < 0 || b >= record.beamCount())
        return;
    CFPXFixture *profile = beam->fixture() ? beam->fixture()->profile() : nullptr;
    for (QFeatureItem *item : visibleItems()) {
        // An item with a profile takes values only from beams of that profile. One without a
        // profile is shared and takes them from each beam passed in.
        if (!item->isEnabled() || (item->profile() && item->profile() != profile))
            continue;
        switch (item->kind()) {
        case FeatureItemColor: {
            static_cast<QFeatureItemColor *>(item)->setColor(featureBoardShownColor(record.beamColor(b)));
            break;
        }
        case FeatureItemPanTilt:
            static_cast<QFeatureItemPanTilt *>(item)->setPosition(QPointF(record.beamPan(b), record.beamTilt(b)));
            break;
        case FeatureItemPreset: {
            auto *presetItem = static_cast<QFeatureItemPreset *>(item);
            if (presetItem->presetButtons().isEmpty())
                break;
            // The first button's preset tells what the item stands for. The shared presets are
            // read from the beam's own fields in the record, the rest from the item's channel.
            CFPXPreset *m = presetItem->presetButtons().first()->preset();
            CFPXChannel *channel = presetItem->channel();
            // Gives null when the item has no channel or its index lies outside this record, so
            // the branches below need only one test.
            const auto channelValue = [&record, channel]() -> const SChannelValue * {
                if (!channel || channel->index() < 0 || channel->index() >= record.channelCount())
                    return nullptr;
                return &record.channelValueAt(channel->index());
            };
            if (m == CFPXPreset::dimmerPreset()) {
                const SChannelValue *value = channelValue();
                // A dimmer channel set to something other than proportional dimming is shown with
                // that preset and its level. In the other cases the item shows the beam's dimmer
                // value.
                if (value && value->preset && value->preset->type() != CFPXPreset::DimmerProportional)
                    presetItem->setValue(value->preset, value->level, record.isChannelUnset(channel->index()));
                else
                    presetItem->setValue(CFPXPreset::dimmerPreset(), record.beamDimmer(b), record.isDimmerUnset(b));
            } else if (m == CFPXPreset::redPreset()) {
                presetItem->setValue(m, record.beamColor(b).component(QVexColor::Red), record.isRedUnset(b));
            } else if (m == CFPXPreset::greenPreset()) {
                presetItem->setValue(m, record.beamColor(b).component(QVexColor::Green), record.isGreenUnset(b));
            } else if (m == CFPXPreset::bluePreset()) {
                presetItem->setValue(m, record.beamColor(b).component(QVexColor::Blue), record.isBlueUnset(b));
            } else if (m == CFPXPreset::panPreset()) {
                presetItem->setValue(m, record.beamPan(b), record.isPanUnset(b));
            } else if (m == CFPXPreset::tiltPreset()) {
                presetItem->setValue(m, record.beamTilt(b), record.isTiltUnset(b));
            } else if (m == CFPXPreset::huePreset() || m == CFPXPreset::saturationPreset()) {
            } else if (const SChannelValue *value = channelValue()) {
                // A fan other than 0 means that the item stands for a spread over several beams.
                // One beam's value would destroy that display, so it is left alone.
                if (presetItem->fanValue() == 0.0f) {
                    const bool mix = value->preset && featureBoardIsMix(value->preset->type());
                    // Mix levels are stored the other way round from what the control shows: 0.75
                    // in the record appears as 0.25.
                    presetItem->setValue(value->preset, mix ? 1.0f - value->level : value->level,
                                         record.isChannelUnset(channel->index()));
                }
            }
            break;
        }
        case FeatureItemChannel: {
            auto *channelItem = static_cast<QFeatureItemChannel *>(item);
            CFPXChannel *channel = channelItem->channel();
            if (!channel || !beam->hasChannel(channel))
                break;
            // A channel without a value shows as a fader at 0 with its mode off, which clears what
            // an earlier beam may have left there.
            if (!featureBoardChannelSet(record, channel)) {
                channelItem->setValue(0);
                channelItem->setModeState(0);
                break;
            }
            // A pair keeps its value at one index only, so the fader of the coarse half reads it
            // from its partner.
            const int c = channel->isMsb() ? channel->partnerIndex() : channel->index();
            const SChannelValue &value = record.channelValueAt(c);
            const CFPXPreset *p = value.preset;
            const float t = p->runsInReverse() ? 1.0f - value.level : value.level;
            const int s = p->dmxStart();
            const int e = p->dmxEnd();
            const bool wide = channel->is16BitPart();
            // The level counts within the preset's own DMX range and is turned into a share of the
            // whole channel. For a preset from 100 to 200 at level 0.5, an 8-bit channel stands at
            // 150 and u is 150 / 255, about 0.588; a pair gives (25855 * 0.5 + 25600) / 65535,
            // about the same.
            float u = wide ? (float(e * 256 + 255 - s * 256) * t + float(s * 256)) / 65535.0f
                           : (float(e - s) * t + float(s)) / 255.0f;
            if (p->isColorMixComponent()) {
                if (featureBoardIsMix(p->type()))
                    u = 1.0f - u;
                // A beam without a dimmer preset is shown dimmed through its colours, so the fader
                // carries both: a colour at 0.8 with the dimmer at 0.5 reads 0.4.
                if (!beam->profileBeam() || !beam->profileBeam()->dimmerPreset())
                    u *= record.beamDimmer(b);
            }
            channelItem->setValue(wide ? int(u * 65535.0f) : int(u * 255.0f));
            break;
        }
        default:
            break;
        }
    }
}

int QFeatureBoardWidget::itemState(QFeatureItem *item, CFixtureBeam *beam, const CDmxFixtureData &record,
                                   int set) const
{
    // Returns 0 when the record holds nothing for the item, otherwise the number given in set. The
    // beam's index is not checked against the record here, so callers do that first.
    const int b = beam->index();
    switch (item->kind()) {
    case FeatureItemColor:
        // The colour counts as held as soon as one of red, green and blue is set.
        return record.isRedUnset(b) && record.isGreenUnset(b) && record.isBlueUnset(b) ? 0 : set;
    case FeatureItemPanTilt:
        return record.isPanUnset(b) && record.isTiltUnset(b) ? 0 : set;
    case FeatureItemPreset: {
        auto *presetItem = static_cast<QFeatureItemPreset *>(item);
        if (presetItem->presetButtons().isEmpty())
            return 0;
        const CFPXPreset *first = presetItem->presetButtons().first()->preset();
        const CFPXChannel *channel = presetItem->channel();
        if (first == CFPXPreset::dimmerPreset()) {
            // A dimmer item with a channel is judged by that channel, not by the beam's dimmer
            // field.
            if (channel)
                return featureBoardChannelSet(record, channel) ? set : 0;
            return record.isDimmerUnset(b) ? 0 : set;
        }
        if (first == CFPXPreset::redPreset())
            return record.isRedUnset(b) ? 0 : set;
        if (first == CFPXPreset::greenPreset())
            return record.isGreenUnset(b) ? 0 : set;
        if (first == CFPXPreset::bluePreset())
            return record.isBlueUnset(b) ? 0 : set;
        if (first == CFPXPreset::panPreset())
            return record.isPanUnset(b) ? 0 : set;
        if (first == CFPXPreset::tiltPreset())
            return record.isTiltUnset(b) ? 0 : set;
        // Other presets without a channel have nothing in the record to look up, so they read as
        // not held.
        if (!first || first->hasNoChannel())
            return 0;
        return featureBoardChannelSet(record, channel) ? set : 0;
    }
    case FeatureItemChannel:
        return featureBoardChannelSet(record, static_cast<QFeatureItemChannel *>(item)->channel()) ? set : 0;
    default:
        return 0;
    }
}

void QFeatureBoardWidget::updateStates()
{
    // The indicators are put out first because updateIndicators only ever lights them.
    for (int group = 0; group < FeatureGroupCount; ++group)
        tabButton(group)->setIndicator(0);
    CZentrova5Project *project = featureBoardProject();
    IControllerWindow *window = IControllerWindow::installed();
    if (!project || project->currentBeamSelection().isEmpty()) {
        for (QFeatureItem *item : visibleItems())
            item->setModeState(0);
        return;
    }
    // Held values are marked 1 in edit mode and 2 outside it or without a window. The same number
    // goes to the mode buttons and to the tabs.
    const int set = window && window->isEditMode() ? 1 : 2;
    for (CFPXFixture *profile : project->selectedProfiles()) {
        const QList<CFixtureBeam *> beams = project->selectedBeamsOfProfile(profile);
        if (beams.isEmpty())
            continue;
        // The profile's last selected beam decides its states. Shared items are written once per
        // profile, so with several profiles they end with the state of the last one that has
        // beams.
        CFixtureBeam *beam = beams.last();
        const CDmxFixtureData *record = window ? window->fixtureDataForEdit(beam, false) : nullptr;
        for (QFeatureFixtureFamily *family : m_families[m_currentPage]) {
            for (QFeatureItem *item : family->items()) {
                if (!item->isEnabled() || (item->profile() && item->profile() != profile))
                    continue;
                // This test stands before the one for visibility, so without a record hidden items
                // of the page lose their state too.
                if (!record) {
                    item->setModeState(0);
                    continue;
                }
                if (family->isHidden() || item->isHidden())
                    continue;
                if (beam->index() < record->beamCount())
                    item->setModeState(itemState(item, beam, *record, set));
            }
        }
        if (record && beam->index() < record->beamCount())
            updateIndicators(beam, *record, set);
    }
}

void QFeatureBoardWidget::updateIndicators(CFixtureBeam *beam, const CDmxFixtureData &record, int set)
{
    CFPXFixture *profile = beam->fixture() ? beam->fixture()->profile() : nullptr;
    for (int group = 0; group < FeatureGroupCount; ++group) {
        // No more preset items with a channel are read than the beam has channels in this group:
        // with two channels, a third such item is passed over. The dimmer item is read in any case
        // but counts towards the limit.
        const int channels = beam->profileBeam() ? beam->profileBeam()->channelsOfKind(group).size() : 0;
        int presetItemsWithChannel = 0;
        bool lit = false;
        for (QFeatureFixtureFamily *family : m_families[group]) {
            for (QFeatureItem *item : family->items()) {
                // One held item is enough to light the tab. The break leaves only the inner loop,
                // and each remaining family is then left at its first item.
                if (lit)
                    break;
                if (!item->isEnabled() || (item->profile() && item->profile() != profile))
                    continue;
                // Fader items match none of the branches here, so they do not light a tab.
                if (item->kind() == FeatureItemColor || item->kind() == FeatureItemPanTilt) {
                    lit = itemState(item, beam, record, set) != 0;
                } else if (item->kind() == FeatureItemPreset) {
                    auto *presetItem = static_cast<QFeatureItemPreset *>(item);
                    const bool hasChannel = presetItem->channel() != nullptr;
                    if (item == m_dimmerItem) {
                        ++presetItemsWithChannel;
                        // The dimmer is judged as in itemState: by its channel when it has one,
                        // otherwise by the beam's dimmer field.
                        lit = hasChannel ? featureBoardChannelSet(record, presetItem->channel())
                                         : !record.isDimmerUnset(beam->index());
                    } else if (hasChannel && presetItemsWithChannel < channels) {
                        ++presetItemsWithChannel;
                        lit = featureBoardChannelSet(record, presetItem->channel());
                    }
                }
            }
        }
        // With several profiles this runs once for each, and one that finds nothing leaves the
        // light set by another.
        if (lit)
            tabButton(group)->setIndicator(set);
    }
}

// --- value changes -------------------------------------------------------------------------------

bool QFeatureBoardWidget::haveSelection(bool byNumber)
{
    CZentrova5Project *project = featureBoardProject();
    // byNumber asks for a highest selection number other than 0 instead of a mere beam in the
    // selection. onPresetValueChanging needs this because it sizes its spread by that number.
    const bool have = project
        && (byNumber ? project->currentBeamSelection().highest() != 0 : !project->currentBeamSelection().isEmpty());
    if (!have) {
        // The change goes nowhere, so the mode button of the control that sent it is put out
        // again. sender() still gives that control, as this runs within its signal.
        if (auto *item = qobject_cast<QFeatureItem *>(sender()))
            item->setModeState(0);
    }
    return have;
}

void QFeatureBoardWidget::applyChanges(FixtureDataHash &changes)
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->changeFixtureData(changes);
    // The records are freed with or without a window. A handler must therefore not return between
    // filling the hash and this call, nor use a record afterwards.
    freeFixtureDataHash(changes);
}

void QFeatureBoardWidget::endChange()
{
    if (undoStack() && undoStack()->count() > 0) {
        // QUndoStack does not merge a command whose id is -1. The steps of one drag can join while
        // it lasts, and the next drag then starts an undo step of its own.
        if (QVexUndoCommand *last = lastUndoCommand())
            last->setId(-1);
    }
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshFeedback(kFeatureActionCategory);
}

void QFeatureBoardWidget::onColorChanging(const QVexColor &color, uchar kind)
{
    if (!haveSelection(false))
        return;
    for (QFeatureFixtureFamily *family : m_families[FeatureColor]) {
        for (QFeatureItem *item : family->items()) {
            if (item->kind() != FeatureItemPreset)
                continue;
            // Picking a colour ends any fan on the colour page's presets. Signals are blocked
            // because a change signalled by the fan going to 0 would be applied as a preset value
            // on top of the colour.
            const QSignalBlocker blocker(item);
            static_cast<QFeatureItemPreset *>(item)->setFanValue(0.0f);
        }
    }
    QTimerLocker lock("QFeatureBoardWidget::onColorChanging");
    CZentrova5Project *project = featureBoardProject();
    IControllerWindow *window = IControllerWindow::installed();
    const CFixtureBeamSelections &selection = project->currentBeamSelection();
    const bool autoWhite = m_colorItem && m_colorItem->autoWhite();
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        if (!beam || !beam->fixture())
            continue;
        const int b = beam->index();
        const CDmxFixtureData *edited = window ? window->fixtureDataForEdit(beam, true) : nullptr;
        // The colour the beam holds now is the base for a partial change. Without a record, or
        // with too few beams in it, an empty colour is used and the offered values fill in.
        const QVexColor current = edited && b < edited->beamCount() ? edited->beamColor(b) : QVexColor();
        double h0 = 0.0;
        double s0 = 0.0;
        featureBoardHeldHueSaturation(current, color, h0, s0);
        QVexColor next;
        // The kind tells which part was picked: 0 the hue, 1 the saturation, 2 both, 3 a colour in
        // components. For a beam at hue 0.6 and saturation 0.8, kind 0 with hue 0.1 gives 0.1 and
        // 0.8. Any other kind writes the present colour back.
        switch (kind) {
        case 0:
            next.setHueSaturation(color.hue(), s0);
            break;
        case 1:
            next.setHueSaturation(h0, color.saturation());
            break;
        case 2:
            next.setHueSaturation(color.hue(), color.saturation());
            // White fills what the saturation leaves: 0.7 gives 0.3 of white, and a fully
            // saturated colour gives none.
            if (autoWhite)
                next.setComponent(QVexColor::White, float(1.0 - color.saturation()));
            break;
        case 3: {
            // All components get a value before the picked colour is applied to them. Should
            // ComponentCount grow, the entries added at the end start at 0 unless listed here.
            float black[QVexColor::ComponentCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
            next.setComponents(black);
            next.apply(color);
            break;
        }
        default:
            next = current;
            break;
        }
        // The new colour goes into a record of the hash, not into the edited one it was worked out
        // from, so the fixtures change only through applyChanges.
        CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
        if (b < record->beamCount())
            record->setBeamColor(next, b);
    }
    applyChanges(changes);
}

void QFeatureBoardWidget::onColorChanged(const QVexColor &color, uchar kind)
{
    // The final value is applied once more before the gesture is closed, so a change that was not
    // preceded by a changing signal still reaches the beams.
    onColorChanging(color, kind);
    endChange();
}

void QFeatureBoardWidget::onDimmerValueChanging(float minVal, float maxVal, CFPXPreset *preset)
{
    auto *item = qobject_cast<QFeatureItemPreset *>(sender());
    // When the item's main preset is not the shared dimmer, its value belongs to the general
    // handler, which finds the same item through sender().
    if (item && item->mainPreset() != CFPXPreset::dimmerPreset()) {
        onPresetValueChanging(minVal, maxVal, preset);
        return;
    }
    if (!haveSelection(false))
        return;
    QTimerLocker lock("QFeatureBoardWidget::onDimmerValueChanging");
    const CFixtureBeamSelections &selection = featureBoardProject()->currentBeamSelection();
    // The dimmer spreads by place in the selection, one value for each entry, and not by selection
    // number as other presets do. A skipped entry still uses up its value, because the list is
    // read with the same index.
    const QVector<float> values =
        featureBoardFan(minVal, maxVal, selection.count(), item && item->isFanFromCenter());
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        if (!beam || !beam->fixture())
            continue;
        CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
        if (beam->index() < record->beamCount())
            record->setBeamDimmer(values.at(i), beam->index());
    }
    applyChanges(changes);
}

void QFeatureBoardWidget::onDimmerValueChanged(float minVal, float maxVal, CFPXPreset *preset)
{
    onDimmerValueChanging(minVal, maxVal, preset);
    endChange();
}

void QFeatureBoardWidget::onPresetValueChanging(float minVal, float maxVal, CFPXPreset *preset)
{
    if (!preset) {
        qWarning("onPresetValueChanged : Preset null");
        return;
    }
    if (!haveSelection(true))
        return;
    QTimerLocker lock("QFeatureBoardWidget::onPresetValueChanging");
    const CFixtureBeamSelections &selection = featureBoardProject()->currentBeamSelection();
    auto *item = qobject_cast<QFeatureItemPreset *>(sender());
    const int n = selection.highest();
    // Values go by selection number, so beams that share a number get the same one. A single
    // number leaves nothing to spread and takes the middle: 0.2 to 0.6 gives 0.4.
    const QVector<float> values = n == 1
        ? QVector<float>{(minVal + maxVal) / 2.0f}
        : featureBoardFan(minVal, maxVal, n, item && item->isFanFromCenter());
    const bool mixPreset = featureBoardIsMix(preset->type());
    CFPXChannel *channel = preset->channel();
    bool warned = false;
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *entry = selection.itemAt(i);
        CFixtureBeam *beam = entry->beam;
        if (!beam || !beam->fixture())
            continue;
        // A number read from a file may lie outside the selection's range.
        if (entry->number < 1 || entry->number > values.size()) {
            if (!warned)
                qWarning("QFeatureBoardWidget: selection number %d outside 1..%d skipped", int(entry->number),
                         int(values.size()));
            warned = true;
            continue;
        }
        // Selection numbers start at 1 and the list at 0.
        const float v = values.at(entry->number - 1);
        const int b = beam->index();
        // A preset without a channel is a field of the beam itself, found by comparing with the
        // shared presets. One that matches none of them changes no value.
        if (!channel) {
            CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
            if (b >= record->beamCount())
                continue;
            if (preset == CFPXPreset::dimmerPreset())
                record->setBeamDimmer(v, b);
            else if (preset == CFPXPreset::redPreset())
                record->setBeamRed(v, b);
            else if (preset == CFPXPreset::greenPreset())
                record->setBeamGreen(v, b);
            else if (preset == CFPXPreset::bluePreset())
                record->setBeamBlue(v, b);
            else if (preset == CFPXPreset::panPreset())
                record->setBeamPan(v, b);
            else if (preset == CFPXPreset::tiltPreset())
                record->setBeamTilt(v, b);
            continue;
        }
        if (beam->hasChannel(channel)) {
            // The level is written by preset for the fixture's record and needs no beam index. Mix
            // levels are inverted on the way, which showValues undoes.
            CShow::GetFixtureData(changes, beam->fixture())->applyPresetLevel(preset, mixPreset ? 1.0f - v : v);
            continue;
        }
        // A fixture with one beam has no other beam whose channel could correspond to this one.
        if (beam->fixture()->beamCount() < 2)
            continue;
        // The same control on this beam: a channel of its own of that kind.
        CFPXChannel *own = beam->findMatchingChannel(channel);
        const CFPXFixture *profile = beam->fixture()->profile();
        // The counterpart counts only when both channels belong to this fixture's own profile.
        // Without this test a preset from one profile could set a similar channel on a fixture of
        // another.
        if (!own || !profile || !channel->mode() || channel->mode()->profile() != profile
            || !profile->containsChannel(own))
            continue;
        // The beam's own channel has its own preset objects, so the one with the same id is looked
        // up there. Its type, not that of the preset sent, decides whether the level is inverted.
        CFPXPreset *ownPreset = own->findPreset(preset->id());
        if (!ownPreset)
            continue;
        CShow::GetFixtureData(changes, beam->fixture())
            ->applyPresetLevel(ownPreset, featureBoardIsMix(ownPreset->type()) ? 1.0f - v : v);
    }
    applyChanges(changes);
}

void QFeatureBoardWidget::onPresetValueChanged(float minVal, float maxVal, CFPXPreset *preset)
{
    onPresetValueChanging(minVal, maxVal, preset);
    endChange();
}

QFeatureItemPreset *QFeatureBoardWidget::fixedPositionItem(const CFPXPreset *preset) const
{
    // The whole position group is searched, but the pointer comparison fits only an item whose
    // first button holds that very preset. Null comes back when the group has not been built, as
    // after resetControlList.
    for (QFeatureFixtureFamily *family : m_families[FeaturePosition]) {
        for (QFeatureItem *item : family->items()) {
            if (item->kind() != FeatureItemPreset)
                continue;
            auto *presetItem = static_cast<QFeatureItemPreset *>(item);
            if (!presetItem->presetButtons().isEmpty() && presetItem->presetButtons().first()->preset() == preset)
                return presetItem;
        }
    }
    return nullptr;
}

void QFeatureBoardWidget::onPanTiltPositionChanging(const QPointF &position, uchar kind)
{
    if (!haveSelection(false))
        return;
    QFeatureItemPreset *pan = fixedPositionItem(CFPXPreset::panPreset());
    QFeatureItemPreset *tilt = fixedPositionItem(CFPXPreset::tiltPreset());
    // Both items are needed so that their fans can be cleared; without them the whole change is
    // dropped.
    if (!pan || !tilt)
        return;
    QTimerLocker lock("QFeatureBoardWidget::onPanTiltPositionChanging");
    const CFixtureBeamSelections &selection = featureBoardProject()->currentBeamSelection();
    const auto clearFan = [](QFeatureItemPreset *item) {
        // Signals are blocked so that the fan going to 0 is not applied as a pan or tilt value of
        // its own.
        const QSignalBlocker blocker(item);
        item->setFanValue(0.0f);
    };
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        // Kinds above 2 change nothing, so no record is made for them.
        if (!beam || !beam->fixture() || kind > 2)
            continue;
        CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
        const int b = beam->index();
        if (b >= record->beamCount())
            continue;
        // Kind 1 moves pan alone, 2 tilt alone and 0 both. The axis that is not moved keeps its
        // value and its fan.
        if (kind != 2) {
            record->setBeamPan(position.x(), b);
            clearFan(pan);
        }
        if (kind != 1) {
            record->setBeamTilt(position.y(), b);
            clearFan(tilt);
        }
    }
    applyChanges(changes);
}

void QFeatureBoardWidget::onPanTiltPositionChanged(const QPointF &position, uchar kind)
{
    onPanTiltPositionChanging(position, kind);
    endChange();
}

void QFeatureBoardWidget::onFaderValueChanging(int value)
{
    auto *item = qobject_cast<QFeatureItemChannel *>(sender());
    CFPXChannel *c = item ? item->channel() : nullptr;
    if (!c || !haveSelection(false))
        return;
    QTimerLocker lock("QFeatureBoardWidget::onFaderValueChanging");
    const bool msb = c->isMsb();
    const bool lsb = c->isLsb();
    CFPXPreset *q = nullptr;
    float level = 0.0f;
    // An 8-bit value picks the preset whose range it falls in, and the level is its place within
    // that range. At 125 in a preset from 100 to 200 the level is 0.25, or 0.75 when the preset
    // runs in reverse. A range of one value gives 0 before any inversion and so avoids a division
    // by zero.
    if (!msb && !lsb) {
        q = c->presetForValue(quint8(value));
        if (!q)
            return;
        const int s = q->dmxStart();
        const int e = q->dmxEnd();
        level = e == s ? 0.0f : float(value - s) / float(e - s);
        if (q->runsInReverse())
            level = 1.0f - level;
        if (featureBoardIsMix(q->type()))
            level = 1.0f - level;
    } else if (msb) {
        // The pair's presets are looked up at the partner, as its value is kept there too. A fine
        // fader cannot choose a preset by its value, so the loop takes the one each beam already
        // holds.
        CFPXChannel *partner = c->pairedChannel();
        q = partner ? partner->presetForValue(quint8(value)) : nullptr;
        if (!q)
            return;
    }

    IControllerWindow *window = IControllerWindow::installed();
    const CFixtureBeamSelections &selection = featureBoardProject()->currentBeamSelection();
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        // Beams of other profiles are passed over, since the fader's channel does not exist there.
        if (!beam || !beam->fixture() || !beam->fixture()->profile()
            || !beam->fixture()->profile()->containsChannel(c))
            continue;
        // For a pair the level depends on where the beam stands now, which is read from here. A
        // beam without a record is skipped even when the channel is 8-bit.
        CDmxFixtureData *record = window ? window->fixtureDataForEdit(beam, true) : nullptr;
        if (!record)
            continue;
        CFPXPreset *preset = q;
        float l = level;
        if (msb || lsb) {
            const int own = msb ? c->partnerIndex() : c->index();
            if (own < 0 || own >= record->channelCount())
                continue;
            const SChannelValue &current = record->channelValueAt(own);
            // The fine half keeps to the preset in force. If none is set, it falls back on the
            // channel's preset with id 0, and without that one the beam is skipped.
            if (lsb)
                preset = current.preset ? current.preset : c->findPreset(0);
            if (!preset)
                continue;
            const bool mix = featureBoardIsMix(preset->type());
            const int start16 = preset->dmxStart() * 256;
            const int range = featureBoardRange16(preset);
            const float currentLevel = preset->runsInReverse() ? 1.0f - current.level : current.level;
            // The present level is turned back into a 16-bit position so that the half not being
            // moved can be kept. A preset from 0 to 255 at level 0.5 gives 32767, which is 127 *
            // 256 + 255.
            const int position16 = int(float(range) * currentLevel + float(start16));
            if (msb) {
                // Moving the coarse half keeps the fine one: from 32767, a fader at 200 gives 200
                // * 256 + 255 = 51455 and a level of about 0.785. When the preset changes the old
                // fine half means nothing, so it starts at 0.
                const int low = current.preset == preset ? position16 & 0xff : 0;
                const int high = mix ? 255 - value : value;
                l = float(high * 256 + low - start16) / float(range);
            } else {
                const int low = mix ? 255 - value : value;
                // Moving the fine half keeps the coarse one: from 32767, a fader at 10 gives 127 *
                // 256 + 10 = 32522. Without a value to keep, the coarse half is taken as 0, or as
                // 255 for a mix, whose scale is inverted.
                const int position = current.preset == preset ? low + (position16 & 0xff00)
                                                              : (mix ? 65535 - value : value);
                l = float(position - start16) / float(range);
            }
            // The position was worked out in forward direction, so the level is turned round once
            // more before it is stored.
            if (preset->runsInReverse())
                l = 1.0f - l;
        }
        CDmxFixtureData *change = CShow::GetFixtureData(changes, beam->fixture());
        change->applyPresetLevel(preset, l);
        // showValues multiplies the colours of such a beam by its dimmer. Setting the dimmer to
        // full makes the fader read back what was just set instead of a dimmed value.
        if (preset->isColorMixComponent() && (!beam->profileBeam() || !beam->profileBeam()->dimmerPreset())
            && beam->index() < change->beamCount())
            change->setBeamDimmer(1.0f, beam->index());
    }
    applyChanges(changes);
}

void QFeatureBoardWidget::onFaderValueChanged()
{
    // The value was applied by onFaderValueChanging, so only the undo step is closed and the
    // mapping feedback refreshed.
    endChange();
}

// --- releases ------------------------------------------------------------------------------------

void QFeatureBoardWidget::onColorModeButtonToggled()
{
    auto *item = qobject_cast<QFeatureItem *>(sender());
    // Mode 0 means that nothing is held, so there is nothing to release. The item pointer is
    // tested because resetControlList clears it.
    if (!item || item->modeButtonMode() == 0 || !m_colorItem)
        return;
    m_colorItem->setModeState(0);
    // A default QColor is invalid and stands for no colour at all, which is not the same as black.
    m_colorItem->setColor(QColor());
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOffColor(FeatureBoardAccess::selectedBeams());
    endChange();
}

void QFeatureBoardWidget::onDimmerModeButtonToggled()
{
    auto *item = qobject_cast<QFeatureItemPreset *>(sender());
    if (!item || item->modeButtonMode() == 0)
        return;
    // An item that shows some other preset must release that one, not the beam's dimmer, so the
    // general handler takes over.
    if (item->mainPreset() != CFPXPreset::dimmerPreset()) {
        onPresetModeButtonToggled();
        return;
    }
    item->setModeState(0);
    item->setValue(nullptr, 0.0f, false);
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOffDimmer(FeatureBoardAccess::selectedBeams());
    endChange();
}

void QFeatureBoardWidget::onPresetModeButtonToggled()
{
    auto *item = qobject_cast<QFeatureItemPreset *>(sender());
    if (!item || item->modeButtonMode() == 0)
        return;
    // The preset is fetched before setValue clears the item, because the release below needs to
    // know which one was held.
    CFPXPreset *preset = item->mainPreset();
    item->setModeState(0);
    item->setValue(nullptr, 0.0f, false);
    // An item without a main preset is only cleared on the board, with no release and no gesture
    // to close.
    if (!preset)
        return;
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOffPreset(FeatureBoardAccess::selectedBeams(), preset);
    endChange();
}

void QFeatureBoardWidget::onPanTiltModeButtonToggled()
{
    auto *item = qobject_cast<QFeatureItem *>(sender());
    if (!item || item->modeButtonMode() == 0 || !m_panTiltItem)
        return;
    m_panTiltItem->setModeState(0);
    // The pad goes back to its centre, as positions run from 0 to 1 on both axes.
    m_panTiltItem->setPosition(QPointF(0.5, 0.5));
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOffPanTilt(FeatureBoardAccess::selectedBeams());
    endChange();
}

void QFeatureBoardWidget::onFaderModeButtonToggled()
{
    auto *item = qobject_cast<QFeatureItemChannel *>(sender());
    if (!item || item->modeButtonMode() == 0)
        return;
    item->setModeState(0);
    // A released channel's fader goes to 0, the same picture showValues gives for a channel
    // without a value.
    item->setValue(0);
    if (IControllerWindow *window = IControllerWindow::installed())
        window->turnOffChannel(FeatureBoardAccess::selectedBeams(), item->channel());
}

void QFeatureBoardWidget::onAddPresetToEffect(CFPXPreset *preset)
{
    IControllerWindow *window = IControllerWindow::installed();
    // A preset can be added only to a scene being edited. Outside edit mode the scene stays null
    // and the request ends below.
    CSceneLive *scene = window && window->isEditMode() ? window->editedScene() : nullptr;
    if (!scene || !preset)
        return;
    // The scene's current rack counts only while the control page is open. From any other page
    // index -1 is asked for, and a null rack ends the request.
    const int index = window->activePage() == IControllerWindow::ControlPage ? scene->currentRackIndex() : -1;
    CRackForScene *rack = scene->rack(index);
    if (!rack || !FeatureBoardAccess::rackTakesFeature(rack, nullptr))
        return;
    // Only racks of this class can take an effect made from a preset, so another kind is left
    // unchanged.
    auto *target = dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack);
    if (!target)
        return;
    // The addition goes through an undo command, with the present selection as the beams it is
    // meant for, so the user can take it back.
    pushUndoCommand(
        new AddFeatureToFxCommand(target, featureBoardProject()->currentBeamSelection(), preset, IControllerWindow::installed()));
}

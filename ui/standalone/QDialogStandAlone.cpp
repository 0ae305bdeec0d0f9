/*
 * Assigns project scenes and fixture groups to the zones of a device's stand-alone memory, and
 * starts writing, reading or testing that memory. The device and zone on show are the shared
 * state: slots change them or the device's data, then updateView copies the result back into the
 * widgets. Edits run under the engine lock and mark the project modified only when a value
 * differs. The transfers are left to the show writer, whose progress signals drive a busy overlay.
 * Combo boxes are refilled with signals blocked, so a refresh does not come back as a user's
 * choice.
 */
#include "QDialogStandAlone.h"

#include "CDevice.h"
#include "CDeviceList.h"
#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "QBusyIndicator.h"
#include "QDialogMessage.h"
#include "QMultipleComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSwitchButton.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QWidgetSABankList.h"
#include "QWidgetSAPageList.h"
#include "QtVexStandAloneShowWriter.h"
#include "RVK_StandAloneInterface.h"
#include "StandAloneEdits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

#include <memory>

namespace {

// The returned widget takes over the layout, so callers may go on filling it afterwards. The
// margins are set here and replace those the layout had.
QWidget *standAloneContainer(QWidget *parent, QBoxLayout *layout)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("DialogContainerWidget"));
    const int margin = QVexStyle::scaledLength(5);
    layout->setContentsMargins(margin, margin, margin, margin);
    widget->setLayout(layout);
    return widget;
}

QPushButton *standAloneBorderlessButton(QWidget *parent, const QString &text)
{
    auto *button = new QPushButton(text.toUpper(), parent);
    button->setObjectName(QStringLiteral("DialogBorderlessButton"));
    button->setFixedSize(QVexStyle::scaledLength(80), QVexStyle::scaledLength(32));
    return button;
}

// Style icons ArrowForward, ArrowLeft, ArrowRight and Trash.
enum StandAloneIcon { kStandAloneAddIcon = 122, kStandAlonePrevIcon = 105, kStandAloneNextIcon = 106, kStandAloneTrashIcon = 26 };

QPXR5AdvancedPushButton *standAloneSmallButton(QWidget *parent, int icon, const QString &tip)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("SADialogButton"));
    button->setCheckable(false);
    button->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    button->setStyleIcon(icon, QSize(QVexStyle::scaledLength(15), QVexStyle::scaledLength(15)));
    button->setToolTip(tip);
    return button;
}

QChar standAloneZoneLetter(int zone)
{
    // Zone 0 gives A, zone 2 gives C.
    return QChar(QLatin1Char('A').unicode() + zone);
}

} // namespace

QDialogStandAlone::QDialogStandAlone(QWidget *parent) : QVexDialog(parent, QDialogButtonBox::Close)
{
    setObjectName(QStringLiteral("QDialogStandAlone"));
    setTitle(tr("Stand Alone Memory"));
    buildLayout();

    connect(m_writeButton, &QPushButton::clicked, this, &QDialogStandAlone::onWrite);
    connect(m_readButton, &QPushButton::clicked, this, &QDialogStandAlone::onRead);
    connect(m_testButton, &QPushButton::clicked, this, &QDialogStandAlone::onTest);
    connect(m_deviceCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QDialogStandAlone::onComboBoxDeviceChanged);
    connect(m_zoneCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &QDialogStandAlone::onComboBoxZoneChanged);
    connect(m_mergeSwitch, &QSwitchButton::clicked, this, &QDialogStandAlone::onZoneMergeSwitchClicked);
    connect(m_startSwitch, &QSwitchButton::clicked, this, &QDialogStandAlone::onStartSceneSwitchClicked);
    connect(m_addButton, &QPushButton::clicked, this, &QDialogStandAlone::onAddSceneButtonClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &QDialogStandAlone::onRemoveSceneButtonClicked);
    connect(m_prevButton, &QPushButton::clicked, this, &QDialogStandAlone::onPrevZoneButtonClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &QDialogStandAlone::onNextZoneButtonClicked);
    connect(m_pageList, &QWidgetSAPageList::treeViewChanged, this, &QDialogStandAlone::onStandAloneListViewChanged);
    connect(m_groupCombo, &QMultipleComboBox::selectionChanged, this, &QDialogStandAlone::onGroupComboBoxChanged);
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    connect(manager, &HardwareOutputManager::updateDevices, this, &QDialogStandAlone::onUpdateDevices);
    QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
    connect(writer, &QtVexStandAloneShowWriter::readWriteStarted, this, &QDialogStandAlone::onReportProgress);
    connect(writer, &QtVexStandAloneShowWriter::readWriteFinished, this, &QDialogStandAlone::onReportProgressFinished);
    connect(writer, &QtVexStandAloneShowWriter::progressDialogUpdate, this, &QDialogStandAlone::onProgressDialogUpdate);

    m_pageList->setupModel();
    // Starts on the first open device. The manager translates between the hardware and the
    // project's own record of it; a null record is passed on as well, because setCurrentDevice
    // also fills the lists and updates the view.
    RVK_Device *first = manager->deviceAt(0);
    setCurrentDevice(first ? manager->findProjectDevice(first) : nullptr);

    // Created after the content, so it is stacked above it as a later child; startBusy stretches
    // it over the whole dialog.
    m_busy = new QBusyIndicator(this);
    m_busy->hide();

    setFixedWidth(QVexStyle::scaledLength(600));
    updateGroupList(true);
}

void QDialogStandAlone::buildLayout()
{
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    auto *deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(QVexStyle::scaledLength(5));
    QWidget *deviceBox = standAloneContainer(main, deviceRow);
    deviceRow->addWidget(new QLabel(tr("Select device"), deviceBox));
    m_deviceCombo = new QComboBox(deviceBox);
    m_deviceCombo->setMinimumWidth(QVexStyle::scaledLength(120));
    deviceRow->addWidget(m_deviceCombo);
    deviceRow->addStretch();
    m_writeButton = standAloneBorderlessButton(deviceBox, tr("Write"));
    m_readButton = standAloneBorderlessButton(deviceBox, tr("Read"));
    m_testButton = standAloneBorderlessButton(deviceBox, tr("Test"));
    deviceRow->addWidget(m_writeButton);
    deviceRow->addWidget(m_readButton);
    deviceRow->addWidget(m_testButton);
    mainLayout->addWidget(deviceBox);
    // Says why the zones are empty and the buttons are greyed: the device
    // chosen keeps no show of its own.
    auto *reasonRow = new QHBoxLayout;
    m_reasonBox = standAloneContainer(main, reasonRow);
    m_reasonLabel = new QLabel(m_reasonBox);
    m_reasonLabel->setWordWrap(true);
    reasonRow->addWidget(m_reasonLabel, 1);
    m_reasonBox->hide();
    mainLayout->addWidget(m_reasonBox);

    auto *columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto *left = new QVBoxLayout;
    QWidget *leftBox = standAloneContainer(main, left);
    auto *scenesHeader = new QHBoxLayout;
    auto *title = new QLabel(tr("Project scenes").toUpper(), leftBox);
    title->setObjectName(QStringLiteral("Title"));
    scenesHeader->addWidget(title);
    scenesHeader->addStretch();
    m_addButton = standAloneSmallButton(leftBox, kStandAloneAddIcon, tr("Add scene"));
    scenesHeader->addWidget(m_addButton);
    left->addLayout(scenesHeader);
    m_bankList = new QWidgetSABankList(leftBox);
    left->addWidget(m_bankList, 1);
    columns->addWidget(leftBox);

    // A bare layout without a container, so it has to clear its own margins for the zone, priority
    // and start boxes to meet.
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);

    auto *zone = new QVBoxLayout;
    QWidget *zoneBox = standAloneContainer(main, zone);
    auto *zoneRow = new QHBoxLayout;
    m_zoneCombo = new QComboBox(zoneBox);
    m_prevButton = standAloneSmallButton(zoneBox, kStandAlonePrevIcon, tr("Previous zone"));
    m_nextButton = standAloneSmallButton(zoneBox, kStandAloneNextIcon, tr("Next zone"));
    m_removeButton = standAloneSmallButton(zoneBox, kStandAloneTrashIcon, tr("Remove scene"));
    zoneRow->addWidget(m_zoneCombo);
    zoneRow->addWidget(m_prevButton);
    zoneRow->addWidget(m_nextButton);
    zoneRow->addStretch();
    zoneRow->addWidget(m_removeButton);
    zone->addLayout(zoneRow);
    m_pageList = new QWidgetSAPageList(zoneBox);
    zone->addWidget(m_pageList, 1);
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(new QLabel(tr("Zone attached to"), zoneBox));
    m_groupCombo = new QMultipleComboBox(zoneBox);
    groupRow->addWidget(m_groupCombo, 1);
    zone->addLayout(groupRow);
    right->addWidget(zoneBox, 1);

    auto *priority = new QHBoxLayout;
    QWidget *priorityBox = standAloneContainer(main, priority);
    priority->addWidget(new QLabel(tr("Priority"), priorityBox));
    priority->addStretch();
    m_zoneOrderLabel = new QLabel(tr("Zone order"), priorityBox);
    m_mergeSwitch = new QSwitchButton(priorityBox);
    m_zoneLtpLabel = new QLabel(tr("Zone LTP"), priorityBox);
    priority->addWidget(m_zoneOrderLabel);
    priority->addWidget(m_mergeSwitch);
    priority->addWidget(m_zoneLtpLabel);
    right->addWidget(priorityBox);

    auto *start = new QHBoxLayout;
    QWidget *startBox = standAloneContainer(main, start);
    start->addWidget(new QLabel(tr("Start"), startBox));
    start->addStretch();
    m_lastSceneLabel = new QLabel(tr("Last played scene"), startBox);
    m_startSwitch = new QSwitchButton(startBox);
    m_blackoutLabel = new QLabel(tr("Blackout"), startBox);
    start->addWidget(m_lastSceneLabel);
    start->addWidget(m_startSwitch);
    start->addWidget(m_blackoutLabel);
    right->addWidget(startBox);

    columns->addLayout(right);
    mainLayout->addLayout(columns, 1);
    setContentWidget(main);
    // The layout stops dictating the dialog's size; the constructor then fixes only the width and
    // leaves the height free.
    if (layout())
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

// The style sheet's background of the dialog's object name applies only
// when the widget background is drawn through the style.
void QDialogStandAlone::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

RVK_Device *QDialogStandAlone::currentHardware() const
{
    // The hardware is not remembered: each call asks the manager which one belongs to the device
    // now, so callers have to expect null.
    return m_device ? HardwareOutputManager::instance()->getDevice(m_device) : nullptr;
}

bool QDialogStandAlone::hasZone() const
{
    // Has to hold before any zoneAt(m_zone). The zone is -1 when there is none, and the upper
    // bound covers a zone count that has shrunk.
    return m_device && m_zone >= 0 && m_zone < m_device->zoneCount();
}

// Switches the dialog to another device and fits its zones to what the hardware's memory offers.
// Null is valid and leaves the dialog without a zone. Choosing the same device again only
// refreshes the view and does not ask for the capabilities again.
void QDialogStandAlone::setCurrentDevice(CDevice *device)
{
    if (device == m_device) {
        updateView(true);
        return;
    }
    m_device = device;
    RVK_Device *hardware = currentHardware();
    RVK_StandAloneInterface *memory = HardwareOutputManager::nsaInterface(hardware);
    // Kept for the comparison at the end: adopting the hardware's zone count is a project change
    // only when the number differs.
    const int before = device ? device->zoneCount() : 0;
    if (device && hardware && memory) {
        const RVK_NsaCapabilities *capabilities = memory->getCapabilities();
        m_pageList->setTimeTriggersAvailable(capabilities && capabilities->hasTimeTriggers());
        device->setZoneCount(capabilities ? capabilities->zoneCount() : 0);
        // Keeps the zone position across devices where possible: index 3 on a device with 2 zones
        // becomes 1, and with no zones it becomes -1.
        m_zone = device->zoneCount() > 0 ? qBound(0, m_zone, device->zoneCount() - 1) : -1;
    } else {
        m_pageList->setTimeTriggersAvailable(false);
        if (device)
            device->setZoneCount(0);
        // With -1, hasZone fails and the slots that edit a zone return early.
        m_zone = -1;
    }
    if (device && device->zoneCount() != before)
        markStandAloneEditModified();
    updateView(true);
}

void QDialogStandAlone::setCurrentZone(int zone)
{
    // Not range-checked: the combo box may hand in -1, and hasZone catches that later.
    m_zone = zone;
    updateView(true);
}

void QDialogStandAlone::updateView(bool rebuild)
{
    // The device list comes first because it can reset m_device to null when no device is open,
    // and the zone and group lists read m_device. With rebuild the boxes are emptied and refilled;
    // without it only their selections are brought into line, which suits slots called by the page
    // list or the group box themselves.
    updateDeviceList(rebuild);
    updateZoneList(rebuild);
    updateGroupList(rebuild);
    if (!m_device)
        return;

    bool anyScenes = false;
    // One zone with a scene is enough, so the loop stops at the first.
    for (int i = 0; i < m_device->zoneCount() && !anyScenes; ++i)
        anyScenes = !m_device->zoneAt(i).scenes.isEmpty();
    RVK_StandAloneInterface *memory = HardwareOutputManager::nsaInterface(currentHardware());
    m_pageList->setScenes(hasZone() ? m_device->zoneAt(m_zone).liveScenes() : QList<CSceneLive *>());
    m_pageList->setZoneIndex(m_zone);
    m_bankList->updateView();
    // Writing needs a memory and at least one scene to put there; reading and testing need only
    // the memory.
    m_writeButton->setEnabled(memory && anyScenes);
    m_readButton->setEnabled(memory);
    m_testButton->setEnabled(memory);
    const bool zones = hasZone();
    for (QWidget *button : {static_cast<QWidget *>(m_addButton), static_cast<QWidget *>(m_removeButton),
                            static_cast<QWidget *>(m_prevButton), static_cast<QWidget *>(m_nextButton)})
        button->setEnabled(zones);
    if (!memory) {
        // The device texts are padded with trailing blanks for the combo box, which trimmed()
        // takes off before the name goes into the sentence.
        m_reasonLabel->setText(tr("%1 has no stand-alone memory: no show can be written to it, read from it or "
                                  "tested on it. Choose a device with a stand-alone memory.")
                                   .arg(m_deviceCombo->currentText().trimmed()));
    }
    m_reasonBox->setVisible(!memory);
    {
        const QSignalBlocker blocker(m_mergeSwitch);
        m_mergeSwitch->setChecked(m_device->isZoneMerge());
    }
    // Only the label of the side in force is enabled: "Zone LTP" while merging is on, "Zone order"
    // while it is off.
    m_zoneLtpLabel->setEnabled(m_device->isZoneMerge());
    m_zoneOrderLabel->setEnabled(!m_device->isZoneMerge());
    {
        const QSignalBlocker blocker(m_startSwitch);
        m_startSwitch->setChecked(m_device->isBlackout());
    }
    // The same pairing: a checked switch means blackout, an unchecked one the last played scene.
    m_blackoutLabel->setEnabled(m_device->isBlackout());
    m_lastSceneLabel->setEnabled(!m_device->isBlackout());
}

void QDialogStandAlone::updateDeviceList(bool rebuild)
{
    // Clearing, adding and selecting would each emit currentIndexChanged, and its slot leads
    // through setCurrentDevice and updateView back into this method.
    const QSignalBlocker blocker(m_deviceCombo);
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    if (rebuild) {
        m_deviceCombo->clear();
        for (RVK_Device *hardware : manager->openDevices()) {
            const QString text = QStringLiteral("%1 %2   ")
                                     .arg(hardware->getName().toQString().toUpper())
                                     .arg(hardware->getSerialNumber());
            // Stored as void *, and it has to be read back as void *, since a QVariant does not
            // convert between unrelated pointer types.
            m_deviceCombo->addItem(text, QVariant::fromValue<void *>(manager->findProjectDevice(hardware)));
        }
    }
    for (int i = 0; i < m_deviceCombo->count(); ++i) {
        // Items are matched by device record, not by text. Testing m_device first keeps an entry
        // without a record from matching a null device.
        if (m_device && m_deviceCombo->itemData(i).value<void *>() == m_device) {
            m_deviceCombo->setCurrentIndex(i);
            break;
        }
    }
    // Nothing is left to choose, so the rest of updateView works without a device.
    if (rebuild && m_deviceCombo->count() == 0)
        m_device = nullptr;
    m_deviceCombo->adjustSize();
}

void QDialogStandAlone::updateZoneList(bool rebuild)
{
    const QSignalBlocker blocker(m_zoneCombo);
    if (rebuild) {
        m_zoneCombo->clear();
        // Items are added in zone order, so the combo index is the zone index and
        // onComboBoxZoneChanged can use it unchanged.
        for (int i = 0; m_device && i < m_device->zoneCount(); ++i)
            m_zoneCombo->addItem(tr("Zone") + QLatin1Char(' ') + standAloneZoneLetter(i) + QStringLiteral("    "));
    }
    // An index of -1 leaves the box with no selection.
    m_zoneCombo->setCurrentIndex(m_zone);
    m_zoneCombo->adjustSize();
}

void QDialogStandAlone::updateGroupList(bool rebuild)
{
    const QSignalBlocker blocker(m_groupCombo);
    if (rebuild)
        m_groupCombo->clear();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (project && hasZone()) {
        // A zone without groups of its own is shown as driving the first group. This changes only
        // the local list; the device's data stays empty.
        QList<CFixtureGroup *> driven = m_device->zoneAt(m_zone).fixtureGroups();
        if (driven.isEmpty() && !project->fixtureGroups().isEmpty())
            driven << project->firstFixtureGroup();
        const QList<CFixtureGroup *> &groups = project->fixtureGroups();
        for (int i = 0; i < groups.size(); ++i) {
            // Row i is group i, which onGroupComboBoxChanged relies on. The first group shows its
            // bare name, the others their index as well: group 2 called "Wash" reads "2 - Wash".
            if (rebuild)
                m_groupCombo->addItem(i == 0 ? groups.at(i)->name()
                                             : QStringLiteral("%1 - %2").arg(i).arg(groups.at(i)->name()));
            m_groupCombo->setItemData(i, driven.contains(groups.at(i)), Qt::UserRole);
        }
    }
    if (rebuild) {
        m_groupCombo->update();
        m_groupCombo->view()->adjustSize();
    }
}

void QDialogStandAlone::onComboBoxDeviceChanged(int index)
{
    // The dialog runs with the engine going on; its changes to the
    // project are made as any edit, under the engine lock.
    QTimerLocker lock("QDialogStandAlone::onComboBoxDeviceChanged ");
    // An index of -1 yields an empty variant and so a null device.
    setCurrentDevice(static_cast<CDevice *>(m_deviceCombo->itemData(index).value<void *>()));
}

void QDialogStandAlone::onComboBoxZoneChanged(int index)
{
    QTimerLocker lock("QDialogStandAlone::onComboBoxZoneChanged ");
    setCurrentZone(index);
}

void QDialogStandAlone::OnUpdateView()
{
    updateView(true);
}

void QDialogStandAlone::onPrevZoneButtonClicked()
{
    QTimerLocker lock("QDialogStandAlone::onPrevZoneButtonClicked ");
    if (!m_device || m_device->zoneCount() == 0)
        return;
    // Wraps around: with 3 zones, going back from zone 0 leads to zone 2.
    setCurrentZone(m_zone <= 0 ? m_device->zoneCount() - 1 : m_zone - 1);
}

void QDialogStandAlone::onNextZoneButtonClicked()
{
    QTimerLocker lock("QDialogStandAlone::onNextZoneButtonClicked ");
    if (!m_device || m_device->zoneCount() == 0)
        return;
    // The same ring forwards: after the last zone comes zone 0.
    setCurrentZone(m_zone >= m_device->zoneCount() - 1 ? 0 : m_zone + 1);
}

void QDialogStandAlone::onUpdateDevices()
{
    QTimerLocker lock("QDialogStandAlone::onUpdateDevices ");
    CZentrova5Project *project = CZentrova5Project::instance();
    // A negative index means the project no longer lists the device. Passing null drops the
    // pointer without reading through it.
    if (!m_device || !project || project->deviceIndex(m_device) < 0)
        setCurrentDevice(nullptr);
}

// Replaces the zone's scene list, order included: the same scenes in another order count as a
// change. Callers have to check hasZone first, as the zone is accessed unguarded.
void QDialogStandAlone::setZoneScenes(const QStringList &uuids)
{
    QStringList &scenes = m_device->zoneAt(m_zone).scenes;
    if (scenes == uuids)
        return;
    scenes = uuids;
    markStandAloneEditModified();
}

void QDialogStandAlone::onAddSceneButtonClicked()
{
    QTimerLocker lock("QDialogStandAlone::onAddSceneButtonClicked ");
    if (!hasZone())
        return;
    const QList<CSceneLive *> selected = m_bankList->selectedScenes();
    if (selected.isEmpty())
        return;
    // Works on a copy: setZoneScenes compares old with new, and editing the stored list directly
    // would hide the change from it. Scenes already present are skipped, so adding b and c to a, b
    // gives a, b, c.
    QStringList scenes = m_device->zoneAt(m_zone).scenes;
    for (const CSceneLive *scene : selected)
        if (!scenes.contains(scene->uuid()))
            scenes << scene->uuid();
    setZoneScenes(scenes);
    updateView(true);
}

void QDialogStandAlone::onRemoveSceneButtonClicked()
{
    QTimerLocker lock("QDialogStandAlone::onRemoveSceneButtonClicked ");
    if (!hasZone())
        return;
    const QList<CSceneLive *> selected = m_pageList->selectedScenes();
    if (selected.isEmpty())
        return;
    QStringList scenes = m_device->zoneAt(m_zone).scenes;
    // Scenes are matched by uuid, and each occurrence goes.
    for (const CSceneLive *scene : selected)
        scenes.removeAll(scene->uuid());
    setZoneScenes(scenes);
    updateView(true);
}

void QDialogStandAlone::onStandAloneListViewChanged()
{
    QTimerLocker lock("QDialogStandAlone::onStandAloneListViewChanged ");
    if (!hasZone())
        return;
    // The page list is the source here: its present content and order become the zone's.
    QStringList scenes;
    for (const CSceneLive *scene : m_pageList->scenes())
        scenes << scene->uuid();
    setZoneScenes(scenes);
    // No rebuild, since the change came from the page list and the combo boxes have no new
    // entries.
    updateView(false);
}

void QDialogStandAlone::onGroupComboBoxChanged()
{
    QTimerLocker lock("QDialogStandAlone::onGroupComboBoxChanged ");
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!hasZone() || !project || project->fixtureGroups().isEmpty())
        return;
    const QList<CFixtureGroup *> &groups = project->fixtureGroups();
    const QList<int> checked = m_groupCombo->selectedIndexes();
    // Checking each group except the first amounts to the first alone: of 4 groups, 1, 2 and 3
    // checked store just group 0. With a single group in the project the loop does not run and
    // that group is stored whatever is checked.
    bool allButFirst = true;
    for (int i = 1; i < groups.size() && allButFirst; ++i)
        allButFirst = checked.contains(i);
    QStringList uuids;
    if (checked.contains(0) || allButFirst) {
        uuids << groups.first()->uuid();
    } else {
        // Reached with nothing checked too; the stored list then becomes empty, and
        // updateGroupList shows the first group as the one driven.
        for (int index : checked)
            if (index >= 0 && index < groups.size())
                uuids << groups.at(index)->uuid();
    }
    QStringList &stored = m_device->zoneAt(m_zone).groups;
    if (stored != uuids) {
        stored = uuids;
        markStandAloneEditModified();
    }
    updateView(false);
}

void QDialogStandAlone::onZoneMergeSwitchClicked()
{
    QTimerLocker lock("QDialogStandAlone::onZoneMergeSwitchClicked ");
    // The switch has already flipped when this runs, so its state is the wish and the device holds
    // the old value.
    if (m_device && m_device->isZoneMerge() != m_mergeSwitch->isChecked()) {
        m_device->setZoneMerge(m_mergeSwitch->isChecked());
        markStandAloneEditModified();
    }
    updateView(true);
}

void QDialogStandAlone::onStartSceneSwitchClicked()
{
    QTimerLocker lock("QDialogStandAlone::onStartSceneSwitchClicked ");
    if (m_device && m_device->isBlackout() != m_startSwitch->isChecked()) {
        // Checked stands for blackout at start, matching how updateView sets the switch.
        m_device->setBlackout(m_startSwitch->isChecked());
        markStandAloneEditModified();
    }
    updateView(true);
}

void QDialogStandAlone::startBusy(const QString &message)
{
    // Measured at each start, because the dialog's height may have changed since the last one.
    m_busy->setGeometry(rect());
    m_busy->start(message);
}

void QDialogStandAlone::onWrite()
{
    // The overlay comes with the first progress of a real write: a refusal
    // (no device, no fixture, an empty scene) is told at once, and the frozen
    // picture under the overlay was drawn as garbage behind its message.
    // The writer holds the engine itself, only while it reads the show: its
    // questions leave the output running.
    setEnabled(false);
    // The device and the hardware may be null here; the writer is the one that refuses. The dialog
    // is disabled meanwhile so that no click changes the zones during the transfer.
    QtVexStandAloneShowWriter::instance()->writeMemory(m_device, currentHardware());
    setEnabled(true);
    // Ends the overlay that onProgressDialogUpdate may have started during the write.
    m_busy->stop();
}

void QDialogStandAlone::onRead()
{
    // Unlike onWrite, the overlay goes up before the writer is called, so progress reports only
    // change its text. Both ways out of this method have to stop it again.
    startBusy();
    RVK_Device *hardware = currentHardware();
    if (m_device && hardware) {
        // The replacement of the project takes the engine itself.
        setEnabled(false);
        const bool replaced = QtVexStandAloneShowWriter::instance()->readMemory(m_device, hardware);
        setEnabled(true);
        m_busy->stop();
        // True means the project has been replaced, so the dialog closes instead of refreshing its
        // view of the former one.
        if (replaced)
            close();
        return;
    }
    m_busy->stop();
}

void QDialogStandAlone::onTest()
{
    RVK_Device *hardware = currentHardware();
    if (m_device && hardware)
        QtVexStandAloneShowWriter::instance()->testMemory(hardware);
}

void QDialogStandAlone::onProgressDialogUpdate(unsigned int current, unsigned int max, const QString &Message)
{
    // The closing report, in any letter case, carries no progress; passing it on could start the
    // overlay again.
    if (Message.toUpper() == QLatin1String("DONE"))
        return;
    QString text = Message;
    // The counter appears only when both numbers are known: "Text" with 3 of 12 becomes "Text
    // (3/12)".
    if (current != 0 && max != 0)
        text += QStringLiteral(" (%1/%2)").arg(current).arg(max);
    // A running overlay just takes the new text. Otherwise this is the first report of a write,
    // which starts the overlay.
    if (m_busy->isRunning()) {
        m_busy->addMessage(text);
        return;
    }
    startBusy(text);
}

void QDialogStandAlone::onReportProgress(QString message)
{
    m_busy->addMessage(message);
}

void QDialogStandAlone::onReportProgressFinished(QString message)
{
    // An empty text leaves nothing to tell; the overlay is then left to onWrite or onRead to stop.
    if (message.isEmpty())
        return;
    // The dialog itself behind the message, not the frozen overlay.
    m_busy->stop();
    QDialogMessage::information(this, tr("Writing finished"), message);
}

// The box's texts are the writer's, and keep its translations.
QProgressDialog *QDialogStandAlone::makeTestDialog()
{
    // Equal limits of 0 and 0 turn the bar into a busy indicator. The box has no parent, so the
    // caller owns it.
    auto *box = new QProgressDialog(QtVexStandAloneShowWriter::tr("Testing memory..."),
                                    QtVexStandAloneShowWriter::tr("Stop"), 0, 0, nullptr,
                                    Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint
                                        | Qt::WindowStaysOnTopHint);
    box->setMinimumSize(300, 70);
    box->setContentsMargins(0, 0, 0, 0);
    box->setWindowTitle(QCoreApplication::applicationName());
    box->setWindowModality(Qt::ApplicationModal);
    // Neither resetting nor closing may happen by itself, or the box could vanish while the test
    // is still meant to run.
    box->setAutoReset(false);
    box->setAutoClose(false);
    // A busy box has no end of its own: only Stop closes it.
    connect(box, &QProgressDialog::canceled, box, &QDialog::reject);
    return box;
}

void QDialogStandAlone::runTestDialog()
{
    // Owns the parentless box and deletes it once exec returns, which happens when Stop rejects
    // it.
    std::unique_ptr<QProgressDialog> box(makeTestDialog());
    box->exec();
}

#include "moc_QDialogStandAlone.cpp"

/*
 * Lists the project's devices and shows the details, ports and network settings of the selected
 * one. m_currentDevice ties the two halves together: showDevice() sets it, and updatePortTable()
 * clears it once the project no longer holds that device. Port, broadcast and activation edits
 * write to the project's objects, have the hardware manager apply them, and then rebuild the
 * tables from those objects. The edit dialog writes to the device's network interface directly.
 * Refreshing has a fixed order, ports before device list, because the list picks its row by
 * m_currentDevice.
 */
#include "QPreferencesDeviceWidget.h"

#include "CDevice.h"
#include "CFixtureAddr.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "HardwareOutputPrompts.h"
#include "QCustomComboBox.h"
#include "QDialogMessage.h"
#include "QGroupBoxWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QVirtualDeviceWidget.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGridLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QItemSelection>
#include <QLabel>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QtDebug>

namespace {

// Answers the new-device question Yes at once, for a device the user has
// just added.
class AddedDeviceOpens : public CNewDevicePrompt
{
public:
    void ask(const QString &, const QString &, Answer answer) override { answer(QDialogButtonBox::YesRole, false); }
};


constexpr int kPreferencesDeviceIconPlus = 27;
constexpr int kPreferencesDeviceIconMinus = 28;
constexpr int kPreferencesDeviceIconEdit = 41;
// Compared with the Art-Net interface's OEM code in showDevice(). A match gives the device the
// virtual-device manufacturer name and lets it be removed while it is connected.
constexpr quint16 kPreferencesDeviceOwnOrigin = 255;

int preferencesDeviceScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// The colon is added after translation, so the translation keys are the bare words.
QString preferencesDeviceCaption(const char *text)
{
    return QtVexWord::tr(text) + QStringLiteral(": ");
}

HardwareOutputManager *preferencesDeviceManager()
{
    return HardwareOutputManager::instance();
}

} // namespace

// The widgets must exist before they are connected, and the first refresh comes after the
// connections so that selecting a row already fills the right-hand side.
QPreferencesDeviceWidget::QPreferencesDeviceWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertiesWidget"));
    buildPage();
    connect(m_broadcastBox, &QCheckBox::toggled, this, &QPreferencesDeviceWidget::onSetBroadcast);
    connect(m_editButton, &QAbstractButton::clicked, this, &QPreferencesDeviceWidget::onEditNetworkDevice);
    // selectRowQuietly() cuts and remakes exactly this connection. Signal and slot must stay the
    // same in both places, or the quiet selection would no longer be quiet.
    connect(m_deviceTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QPreferencesDeviceWidget::updateSelection);
    connect(preferencesDeviceManager(), &HardwareOutputManager::updateDevices, this,
            &QPreferencesDeviceWidget::onDeviceUpdate);
    refreshPage();
    const QList<RVK_Device *> &devices = preferencesDeviceManager()->knownDevices();
    // refreshPage() may already have selected the last row. When hardware is known, the project
    // device of the first known one takes its place.
    if (!devices.isEmpty())
        showDevice(preferencesDeviceManager()->findProjectDevice(devices.first()));
}

QPXR5AdvancedPushButton *QPreferencesDeviceWidget::makeIconButton(int icon, const QString &tooltip)
{
    auto *button = new QPXR5AdvancedPushButton(this);
    button->setStyleIcon(icon);
    const int side = preferencesDeviceScaled(18);
    button->setFixedSize(side, side);
    button->setToolTip(tooltip);
    return button;
}

QLabel *QPreferencesDeviceWidget::makeLabel(const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("PreferencesLabel"));
    return label;
}

QTableWidget *QPreferencesDeviceWidget::makeTable()
{
    auto *table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("TablePreferences"));
    table->horizontalHeader()->setObjectName(QStringLiteral("TablePreferencesHorizontalHeader"));
    table->setShowGrid(false);
    // The cells hold plain text. What the user can change sits in check boxes and combo boxes set
    // as cell widgets, which this setting does not touch.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(false);
    return table;
}

// Builds the fixed frame of the page: the list on the left, and information, connectivity and
// network on the right. No device data is read here. The port table gets no columns yet, since
// their number depends on the device type and is set in updatePortTable().
void QPreferencesDeviceWidget::buildPage()
{
    const int one = preferencesDeviceScaled(1);
    const int five = preferencesDeviceScaled(5);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(one);

    // Device list.
    m_deviceGroup = new QGroupBoxWidget(QtVexWord::tr("Device List"), this);
    m_addDeviceButton = makeIconButton(kPreferencesDeviceIconPlus, QtVexWord::tr("Add Virtual Device"));
    m_removeDeviceButton = makeIconButton(kPreferencesDeviceIconMinus, QtVexWord::tr("Remove Virtual Device"));
    m_deviceGroup->titleLayout()->addStretch();
    m_deviceGroup->titleLayout()->addWidget(m_addDeviceButton);
    m_deviceGroup->titleLayout()->addWidget(m_removeDeviceButton);
    // These buttons are connected here, while the broadcast box and the edit button are connected
    // in the constructor after this method returns.
    connect(m_addDeviceButton, &QAbstractButton::clicked, this, &QPreferencesDeviceWidget::onAddPureVirtualDevice);
    connect(m_removeDeviceButton, &QAbstractButton::clicked, this,
            &QPreferencesDeviceWidget::onRemovePureVirtualDevice);
    m_deviceTable = makeTable();
    m_deviceTable->setColumnCount(2);
    m_deviceTable->setHorizontalHeaderLabels({QtVexWord::tr("Device"), QtVexWord::tr("Active")});
    m_deviceTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_deviceTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    m_deviceTable->horizontalHeader()->resizeSection(1, preferencesDeviceScaled(50));
    m_deviceTable->setTextElideMode(Qt::ElideRight);
    m_deviceGroup->setWidget(m_deviceTable);
    page->addWidget(m_deviceGroup, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(one);
    page->addLayout(right, 1);

    // Information.
    m_infoGroup = new QGroupBoxWidget(QtVexWord::tr("Device Information"), this);
    m_infoGroup->setMinimumWidth(preferencesDeviceScaled(200));
    // Kept as a member because showDevice() puts it into the group again and shows it for each
    // device.
    m_infoContent = new QWidget(m_infoGroup);
    auto *infoBox = new QHBoxLayout(m_infoContent);
    infoBox->setContentsMargins(five, five, five, five);
    auto *infoGrid = new QGridLayout;
    m_typeValue = makeLabel();
    m_nameValue = makeLabel();
    // This caption and the two below are members because showDevice() hides them together with
    // their values. The captions for type and name are made in the list below and stay visible.
    m_manufacturerCaption = makeLabel(preferencesDeviceCaption("Manufacturer"));
    m_manufacturerValue = makeLabel();
    m_serialCaption = makeLabel(preferencesDeviceCaption("Serial"));
    m_serialValue = makeLabel();
    m_versionCaption = makeLabel(preferencesDeviceCaption("Art-Net Version"));
    m_versionValue = makeLabel();
    const QList<QPair<QLabel *, QLabel *>> infoRows = {
        {makeLabel(preferencesDeviceCaption("Type")), m_typeValue},
        {makeLabel(preferencesDeviceCaption("Name")), m_nameValue},
        {m_manufacturerCaption, m_manufacturerValue},
        {m_serialCaption, m_serialValue},
        {m_versionCaption, m_versionValue},
    };
    for (int row = 0; row < infoRows.size(); ++row) {
        infoGrid->addWidget(infoRows.at(row).first, row, 0);
        infoGrid->addWidget(infoRows.at(row).second, row, 1, Qt::AlignRight);
    }
    infoGrid->setColumnStretch(0, 0);
    infoGrid->setColumnStretch(1, 1);
    infoBox->addLayout(infoGrid, 1);
    m_picture = new QLabel(m_infoContent);
    // devicePicture() gives a 64 x 64 pixmap. The scaled contents stretch it to this size, a
    // factor of 80 / 64 = 1.25.
    m_picture->setFixedSize(80, 80);
    m_picture->setScaledContents(true);
    infoBox->addWidget(m_picture, 0, Qt::AlignCenter);
    m_infoGroup->setWidget(m_infoContent);
    right->addWidget(m_infoGroup);

    // Connectivity.
    m_connectivityGroup = new QGroupBoxWidget(QtVexWord::tr("Connectivity"), this);
    auto *connectivity = new QWidget(m_connectivityGroup);
    auto *connectivityBox = new QVBoxLayout(connectivity);
    connectivityBox->setContentsMargins(five, 0, five, 0);
    m_portTable = makeTable();
    connectivityBox->addWidget(m_portTable, 1);
    // The two port buttons sit in a widget of their own, so updatePortTable() can hide both with
    // one call for a device that is not an Art-Net node.
    m_portButtonBar = new QWidget(connectivity);
    auto *portButtons = new QHBoxLayout(m_portButtonBar);
    portButtons->setContentsMargins(0, 0, 0, 0);
    portButtons->setSpacing(one);
    m_addPortButton = makeIconButton(kPreferencesDeviceIconPlus, QtVexWord::tr("Add Art-Net Port"));
    m_removePortButton = makeIconButton(kPreferencesDeviceIconMinus, QtVexWord::tr("Remove Art-Net Port"));
    portButtons->addWidget(m_addPortButton);
    portButtons->addWidget(m_removePortButton);
    portButtons->addStretch();
    connect(m_addPortButton, &QAbstractButton::clicked, this, &QPreferencesDeviceWidget::onAddArtnetPort);
    connect(m_removePortButton, &QAbstractButton::clicked, this, &QPreferencesDeviceWidget::onRemoveArtnetPort);
    connectivityBox->addWidget(m_portButtonBar);
    m_connectivityGroup->setWidget(connectivity);
    // The stretch of 1 gives this group the spare height; the information and network groups are
    // added without stretch.
    right->addWidget(m_connectivityGroup, 1);

    // Network.
    m_networkGroup = new QGroupBoxWidget(QtVexWord::tr("Network"), this);
    auto *network = new QWidget(m_networkGroup);
    auto *networkBox = new QVBoxLayout(network);
    networkBox->setContentsMargins(five, five, five, five);
    auto *networkGrid = new QGridLayout;
    networkGrid->setContentsMargins(0, 0, 0, 0);
    m_networkName = makeLabel();
    m_networkIp = makeLabel();
    m_networkMask = makeLabel();
    m_networkPort = makeLabel();
    // The captions are untranslated keys here. preferencesDeviceCaption() translates them when the
    // rows are made.
    const QList<QPair<const char *, QLabel *>> networkRows = {
        {"Name", m_networkName},
        {"IP Address", m_networkIp},
        {"Subnet mask", m_networkMask},
        {"Port", m_networkPort},
    };
    for (int row = 0; row < networkRows.size(); ++row) {
        networkGrid->addWidget(makeLabel(preferencesDeviceCaption(networkRows.at(row).first)), row, 0);
        networkGrid->addWidget(networkRows.at(row).second, row, 1, Qt::AlignRight);
    }
    networkGrid->setColumnStretch(1, 1);
    networkBox->addLayout(networkGrid);
    auto *networkButtons = new QHBoxLayout;
    networkButtons->setContentsMargins(0, 0, 0, 0);
    m_broadcastBox = new QCheckBox(QtVexWord::tr("Use Broadcast"), network);
    m_broadcastBox->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_editButton = new QPXR5AdvancedPushButton(network);
    m_editButton->setStyleIcon(kPreferencesDeviceIconEdit, QSize(15, 15));
    m_editButton->setFixedSize(preferencesDeviceScaled(20), preferencesDeviceScaled(20));
    networkButtons->addWidget(m_broadcastBox);
    networkButtons->addStretch();
    networkButtons->addWidget(m_editButton);
    networkBox->addLayout(networkButtons);
    m_networkGroup->setWidget(network);
    right->addWidget(m_networkGroup);
}

bool QPreferencesDeviceWidget::projectHolds(CDevice *device) const
{
    return projectIndex(device) >= 0;
}

// Gives -1 when there is no project or the device is null, so callers can pass m_currentDevice
// without a check of their own. projectHolds() rests on this and treats a negative index as not
// held.
int QPreferencesDeviceWidget::projectIndex(CDevice *device) const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    return project && device ? project->deviceIndex(device) : -1;
}

// Called after the project's objects have been changed and before the tables are rebuilt, so that
// the rebuilt widgets show the state after applying.
void QPreferencesDeviceWidget::applyConfiguration()
{
    preferencesDeviceManager()->applyProjectDevices();
}

// Installed on the combo boxes of the port table by updatePortTable() and updateUniverse().
// Returning true ends the event here, before the box can step to another entry.
bool QPreferencesDeviceWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Turning the wheel over the port table must never change a port.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched))
        return true;
    return QWidget::eventFilter(watched, event);
}

// --- the device list -------------------------------------------------------------------

void QPreferencesDeviceWidget::updateDeviceDisplay()
{
    // Rebuilds the whole list from the project and then selects a row again, which through
    // updateSelection() also refreshes the right-hand side. Without a project the count is 0 and
    // the table is emptied.
    const CZentrova5Project *project = CZentrova5Project::instance();
    const int count = project ? project->deviceCount() : 0;
    // Going through 0 rows drops the old items and check boxes. Setting the new count alone would
    // keep the rows that fit. The map is cleared along with them, since its keys are the old
    // boxes.
    m_deviceTable->setRowCount(0);
    m_deviceTable->setRowCount(count);
    m_checkBoxes.clear();
    HardwareOutputManager *manager = preferencesDeviceManager();
    for (int row = 0; row < count; ++row) {
        CDevice *device = project->deviceAt(row);
        // Null for a project device without matching hardware. Such a device keeps its row, but
        // its box is disabled and marked as unavailable.
        RVK_Device *hardware = manager->getDevice(device);
        auto *item = new QTableWidgetItem(device->getName());
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(device->getName());
        // updateSelection() reads this pointer back and casts it to the same type. It holds good
        // while the project keeps the device, so the list has to be rebuilt when devices come or
        // go.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(device)));
        m_deviceTable->setItem(row, 0, item);

        auto *holder = new QWidget;
        auto *holderBox = new QVBoxLayout(holder);
        holderBox->setContentsMargins(0, 0, 0, 0);
        auto *box = new QCheckBox(holder);
        holderBox->addWidget(box, 0, Qt::AlignCenter);
        // Three things must hold: hardware present, device open and marked active. A device marked
        // active that failed to open shows an unchecked box. The state is set before the signal is
        // connected below, so filling the list does not count as a click.
        box->setChecked(hardware && HardwareOutputManager::isDeviceOpen(hardware) && device->isActive());
        box->setEnabled(hardware != nullptr);
        box->setToolTip(hardware ? QtVexWord::tr("Activate") + QLatin1Char('/') + QtVexWord::tr("Deactivate")
                                 : QtVexWord::tr("Unavailable"));
        // The slot learns only the new check state from the signal, and finds the device through
        // this map by the sending box.
        m_checkBoxes.insert(box, device);
        connect(box, &QCheckBox::stateChanged, this, &QPreferencesDeviceWidget::onDeviceActivationChecked);
        m_deviceTable->setCellWidget(row, 1, holder);
        m_deviceTable->setRowHeight(row, preferencesDeviceScaled(20));
    }
    m_deviceTable->setTextElideMode(Qt::ElideRight);

    // An empty list blanks the right-hand side. Otherwise the current device gets its row back,
    // and without a current device the last row is taken: with 3 devices that is row 2.
    if (count == 0) {
        showDevice(nullptr);
    } else if (m_currentDevice) {
        const int row = projectIndex(m_currentDevice);
        if (row >= 0)
            m_deviceTable->selectRow(row);
    } else {
        m_deviceTable->selectRow(count - 1);
    }
}

// Goes by the table's current row and not by the selections passed in, as the table selects single
// whole rows.
void QPreferencesDeviceWidget::updateSelection(const QItemSelection &, const QItemSelection &)
{
    const QSignalBlocker quiet(this);
    const int row = m_deviceTable->currentRow();
    // Emptying the table leaves no current row. Returning here keeps m_currentDevice, so
    // updateDeviceDisplay() can select it again after the rebuild.
    if (row < 0)
        return;
    if (QTableWidgetItem *item = m_deviceTable->item(row, 0))
        showDevice(static_cast<CDevice *>(item->data(Qt::UserRole).value<void *>()));
}

// showDevice() selects its row through this method, and is itself called by updateSelection().
// Without the cut the selection would lead straight back into showDevice(). Only the one
// connection is cut: blocking the whole selection model would also keep the table from learning of
// the change and repainting.
void QPreferencesDeviceWidget::selectRowQuietly(int row)
{
    disconnect(m_deviceTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
               &QPreferencesDeviceWidget::updateSelection);
    m_deviceTable->selectRow(row);
    connect(m_deviceTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &QPreferencesDeviceWidget::updateSelection);
}

// --- the right-hand side ---------------------------------------------------------------

void QPreferencesDeviceWidget::showDevice(CDevice *device)
{
    // Set first, because updatePortTable() at the end works from it. The device may be null, which
    // blanks the page, and may have no hardware, in which case the project's own data is shown as
    // far as it goes.
    m_currentDevice = device;
    HardwareOutputManager *manager = preferencesDeviceManager();
    RVK_Device *hardware = manager->getDevice(device);
    m_infoGroup->setWidget(m_infoContent);
    m_infoContent->show();
    RVK_ArtNetInterface *artNet = HardwareOutputManager::artNetInterface(hardware, false);

    if (device) {
        selectRowQuietly(projectIndex(device));
        // -1 stands for a device without hardware, which keeps the network group hidden.
        const int kind = hardware ? hardware->getBusKind() : -1;
        m_networkGroup->setVisible(kind == RVK_Device::EthernetBus || kind == RVK_Device::ArtNetNodeBus);
        m_typeValue->setText(hardware ? hardware->getDeviceTypeName().toQString() : QString());
        m_nameValue->setText(device->getName());
        if (artNet) {
            m_manufacturerCaption->show();
            m_manufacturerValue->show();
            // For a connected Art-Net device the OEM code decides about removal as well as the
            // name: with a code other than 255 the remove button is disabled.
            const bool own = artNet->getOemCode() == kPreferencesDeviceOwnOrigin;
            m_manufacturerValue->setText(own ? QtVexWord::tr("Zentrova Virtual Device")
                                             : HardwareOutputManager::manufacturerName(hardware));
            m_removeDeviceButton->setEnabled(own);
        } else {
            m_manufacturerCaption->hide();
            m_manufacturerValue->hide();
            // A configured device that is not connected can be removed.
            m_removeDeviceButton->setEnabled(!hardware);
        }
        m_picture->setPixmap(devicePicture(device));
    } else {
        m_nameValue->clear();
        m_typeValue->clear();
        m_picture->clear();
        m_manufacturerCaption->hide();
        m_manufacturerValue->hide();
        m_removeDeviceButton->setEnabled(false);
    }
    // The picture is left out for Art-Net devices and for devices without a usable one. After
    // clear() the label returns a null pixmap, so an old picture does not linger.
    m_picture->setVisible(device && !artNet && !m_picture->pixmap(Qt::ReturnByValue).isNull());
    m_broadcastBox->setVisible(device && artNet);

    // The serial number and the Art-Net version take turns: an Art-Net device shows its version,
    // others show a serial number.
    if (device && artNet) {
        m_serialCaption->hide();
        m_serialValue->hide();
        m_versionCaption->show();
        m_versionValue->show();
        m_versionValue->setText(QString::number(artNet->getVersion()));
        m_broadcastBox->setEnabled(HardwareOutputManager::isDeviceOpen(hardware));
        // setChecked() would otherwise emit toggled() and run onSetBroadcast(), which writes the
        // value to the device and applies the configuration merely because a device was selected.
        const QSignalBlocker quiet(m_broadcastBox);
        m_broadcastBox->setChecked(HardwareOutputManager::isBroadcastSending(hardware));
    } else {
        m_serialCaption->show();
        m_serialValue->show();
        // The hardware's number comes first. If there is no hardware or it reports 0, the serial
        // stored in the project is shown, and with no device at all the field is empty.
        m_serialValue->setText(hardware && hardware->getSerialNumber() != 0
                                   ? QString::number(hardware->getSerialNumber())
                                   : (device ? device->getSerial() : QString()));
        m_versionCaption->hide();
        m_versionValue->hide();
    }

    RVK_EthernetInterface *ethernet = HardwareOutputManager::ethernetInterface(hardware, false);
    // The bus kind alone is not enough: without an Ethernet interface the group shown above is
    // hidden again, so its labels cannot stand there with the values of the device shown before.
    if (!device || !ethernet) {
        m_networkGroup->hide();
    } else {
        const int kind = hardware->getBusKind();
        if (kind == RVK_Device::EthernetBus || kind == RVK_Device::ArtNetNodeBus) {
            m_networkName->setText(device->getName());
            m_networkIp->setText(ethernet->getIpAddress().toString());
            m_networkMask->setText(ethernet->getSubnetMask().toString());
            m_networkPort->setText(kind == RVK_Device::ArtNetNodeBus
                                       ? QString::number(artNet ? artNet->getUdpPort() : 0)
                                       : QStringLiteral("2430"));
        }
    }
    m_editButton->setVisible(HardwareOutputManager::isVirtualArtNetDevice(hardware));
    // Comes last because it may set m_currentDevice back to null, when the project does not hold
    // the device.
    updatePortTable();
}

// Renders the hardware's SVG data once and then serves it from the pixmap cache. The result is a
// null pixmap without hardware, without data or with data that is no valid SVG; these failures are
// not cached, so they are tried again on the next call.
QPixmap QPreferencesDeviceWidget::devicePicture(CDevice *device)
{
    RVK_Device *hardware = preferencesDeviceManager()->getDevice(device);
    const QByteArray data = hardware ? QByteArray::fromStdString(hardware->getPictureData()) : QByteArray();
    if (data.isEmpty())
        return QPixmap();
    // The key is built from the content, so devices with the same picture share one entry. It is
    // 32 hex digits followed by -64-64. The size in the key must change together with the pixmap
    // size below, or a cached picture of the old size would be found.
    const QString key = QStringLiteral("%1-%2-%3")
                            .arg(QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md4).toHex()))
                            .arg(64)
                            .arg(64);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    QSvgRenderer renderer(data);
    if (!renderer.isValid())
        return QPixmap();
    pixmap = QPixmap(64, 64);
    // A new pixmap has undefined content, and the SVG need not cover it all.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting has to be finished before the pixmap is shared with the cache.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// --- ports -------------------------------------------------------------------------------

void QPreferencesDeviceWidget::updatePortTable()
{
    // Checks the pointer against the project before following it, since the device may have been
    // removed since the last call.
    if (!m_currentDevice || !projectHolds(m_currentDevice)) {
        // The rows of a device that is gone must not reach its ports.
        m_currentDevice = nullptr;
        m_portTable->setRowCount(0);
        return;
    }
    HardwareOutputManager *manager = preferencesDeviceManager();
    RVK_Device *hardware = manager->getDevice(m_currentDevice);
    // Disables the table and the port buttons together while the device is not open.
    m_connectivityGroup->setEnabled(HardwareOutputManager::isDeviceOpen(hardware));

    const bool artnet = m_currentDevice->getType() == CDevice::ArtNetNode;
    const int n = m_currentDevice->universeCount();
    m_portButtonBar->setVisible(artnet);
    m_addPortButton->setEnabled(artnet);
    m_removePortButton->setEnabled(artnet && n > 0);

    QHeaderView *header = m_portTable->horizontalHeader();
    // An Art-Net node has two columns and other devices have three, which puts the software
    // universe in column 1 or column 2. updateUniverse() and onSpinBoxVexCoreUnivchanged() make
    // the same choice and must be changed along with this.
    if (artnet) {
        m_portTable->setColumnCount(2);
        m_portTable->setHorizontalHeaderLabels({QtVexWord::tr("Art-Net Universe"), QtVexWord::tr("Software Universe")});
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
    } else {
        m_portTable->setColumnCount(3);
        m_portTable->setHorizontalHeaderLabels(
            {QtVexWord::tr("Port"), QtVexWord::tr("I/O"), QtVexWord::tr("Software Universe")});
        header->setSectionResizeMode(0, QHeaderView::Fixed);
        header->resizeSection(0, preferencesDeviceScaled(50));
        header->setSectionResizeMode(1, QHeaderView::Stretch);
        header->setSectionResizeMode(2, QHeaderView::Stretch);
    }
    header->setStretchLastSection(false);

    // The old boxes carry pointers to ports that may be gone or belong to another device, so the
    // rows are made anew.
    m_portTable->setRowCount(0);
    m_portTable->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        DeviceUniverse *port = m_currentDevice->universeAt(i);
        auto *box = new QCustomComboBox;
        if (artnet) {
            // The entries run from 0 to 255, so the entry's position is the universe itself. Port
            // index 3 selects entry 3, and onArtnetUniverseUpdate() writes the position back
            // unchanged.
            for (int u = 0; u < 256; ++u)
                box->addItem(QStringLiteral("%0").arg(u));
            // The first entry merely serves as the place to keep the port, whichever entry is
            // selected. The slots therefore read the data of entry 0 and not of the current one.
            box->setItemData(0, QVariant::fromValue(static_cast<void *>(port)), Qt::UserRole);
            box->setCurrentIndex(port->getIndex());
            m_portTable->setCellWidget(i, 0, box);
        } else {
            // Ports are counted from 1 on screen and from 0 in the device: row 0 shows 1.
            auto *number = new QTableWidgetItem(QString::number(i + 1));
            number->setTextAlignment(Qt::AlignCenter);
            m_portTable->setItem(i, 0, number);
            box->addItem(QtVexWord::tr("Output"));
            box->addItem(QtVexWord::tr("Input"));
            box->setItemData(0, QVariant::fromValue(static_cast<void *>(port)), Qt::UserRole);
            // Entry 0 is output and entry 1 is input; onComboBoxInOutChanged() turns the index
            // back by the same rule.
            box->setCurrentIndex(port->getType() == DeviceUniverse::Output ? 0 : 1);
            m_portTable->setCellWidget(i, 1, box);
        }
        box->installEventFilter(this);
        // Connected after the box has been filled and set. Earlier, setting the stored value would
        // run the slot, which applies the configuration and rebuilds this very table.
        if (artnet)
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &QPreferencesDeviceWidget::onArtnetUniverseUpdate);
        else
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    &QPreferencesDeviceWidget::onComboBoxInOutChanged);
        updateUniverse(port);
        m_portTable->setRowHeight(i, preferencesDeviceScaled(20));
    }
}

// Puts the software universe box into the port's row. The rows and columns must already be there,
// so updatePortTable() calls this from within its loop. The row is looked up from the port's
// device, while the column follows the type of m_currentDevice.
void QPreferencesDeviceWidget::updateUniverse(DeviceUniverse *pUniverse)
{
    if (!pUniverse || !m_currentDevice)
        return;
    auto *box = new QComboBox;
    box->addItem(QtVexWord::tr("None"));
    box->installEventFilter(this);
    CDevice *device = pUniverse->getDevice();
    RVK_Device *hardware = preferencesDeviceManager()->getDevice(device);
    const bool output = HardwareOutputManager::isOutputPort(hardware, pUniverse->getIndex());
    const bool artnet = m_currentDevice->getType() == CDevice::ArtNetNode;
    const bool playsOut = pUniverse->getType() == DeviceUniverse::Output;
    // Entry 0 is None, so the list is shifted by one against the targets. Target -1 selects None,
    // target 0 selects entry 1, which reads Universe 1, and target 4 selects Universe 5.
    const auto addUniverses = [box](int target) {
        const int maximum = int(CFixtureAddr::universeMaximum());
        for (int u = 1; u <= maximum; ++u)
            box->addItem(QtVexWord::tr("Universe") + QLatin1Char(' ') + QString::number(u));
        box->setCurrentIndex(target + 1);
    };
    // A port that can send, or one of an Art-Net node, gets the full list while it is set to
    // output. Set to input, it shows a disabled box with None.
    if (output || artnet) {
        if (playsOut)
            addUniverses(pUniverse->getTarget());
        box->setEnabled(playsOut);
    } else {
        box->setEnabled(false);
        // A port that cannot send itself may repeat another one. It then shows the universe of
        // that port in a disabled box, so the choice is made at the port it follows. With no such
        // port None remains.
        const int mirrored = HardwareOutputManager::mirroredPort(hardware, pUniverse->getIndex());
        if (mirrored >= 0 && playsOut) {
            const DeviceUniverse *shown = device->universeAt(mirrored);
            addUniverses(shown ? shown->getTarget() : -1);
        }
    }
    const int row = device->indexOfUniverse(pUniverse);
    m_portTable->setCellWidget(row, artnet ? 1 : 2, box);
    // Connected last, since adding the first entry and selecting the target both change the
    // current index.
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesDeviceWidget::onSpinBoxVexCoreUnivchanged);
}

// --- edits -------------------------------------------------------------------------------

void QPreferencesDeviceWidget::onDeviceActivationChecked(int checked)
{
    // Applying may take a while. The override cursor is a stack, so there must be no return
    // between this call and restoreOverrideCursor().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (CDevice *device = m_checkBoxes.value(box, nullptr)) {
        device->setActive(checked == Qt::Checked);
        applyConfiguration();
        // The device is looked up in the project again after applying, and the page is blanked if
        // it is no longer there.
        showDevice(projectHolds(device) ? device : nullptr);
    }
    QApplication::restoreOverrideCursor();
    // The check boxes are made anew from the real state, so a device that did not open shows up
    // unchecked although the user ticked it.
    refreshPage();
}

// showDevice() sets the box with its signals blocked, so selecting a device does not come through
// here.
void QPreferencesDeviceWidget::onSetBroadcast(bool on)
{
    if (!m_currentDevice)
        return;
    m_currentDevice->setBroadcast(on);
    applyConfiguration();
    updatePortTable();
}

void QPreferencesDeviceWidget::onComboBoxInOutChanged(int index)
{
    if (index < 0)
        return;
    // Looks for the row whose box sent the signal. Column 1 holds the direction box for devices
    // other than Art-Net nodes, which are the ones connected to this slot.
    for (int row = 0; row < m_portTable->rowCount(); ++row) {
        auto *box = qobject_cast<QComboBox *>(m_portTable->cellWidget(row, 1));
        if (!box || box != sender())
            continue;
        if (auto *port = static_cast<DeviceUniverse *>(box->itemData(0, Qt::UserRole).value<void *>())) {
            port->setType(index != 1 ? DeviceUniverse::Output : DeviceUniverse::Input);
            applyConfiguration();
        }
        // One box stands in one row. Leaving the loop also avoids using the table further after
        // applying, when its rows may have been rebuilt.
        break;
    }
    // The universe box depends on the direction: after a switch to input it has to turn into a
    // disabled None.
    updatePortTable();
}

// The box carries no port pointer. The row gives the port, because updatePortTable() lays out the
// rows in the order of the device's universes.
void QPreferencesDeviceWidget::onSpinBoxVexCoreUnivchanged(int index)
{
    if (index < 0 || !m_currentDevice)
        return;
    const int column = m_currentDevice->getType() == CDevice::ArtNetNode ? 1 : 2;
    for (int row = 0; row < m_portTable->rowCount(); ++row) {
        if (m_portTable->cellWidget(row, column) != sender())
            continue;
        if (DeviceUniverse *port = m_currentDevice->universeAt(row)) {
            // Undoes the shift made in updateUniverse(): None is index 0 and becomes target -1,
            // Universe 3 is index 3 and becomes target 2.
            port->setTarget(index - 1);
            applyConfiguration();
        }
        break;
    }
    // Rebuilt as a whole because another row may mirror this port and has to show the new universe
    // too.
    updatePortTable();
}

void QPreferencesDeviceWidget::onArtnetUniverseUpdate(int index)
{
    qDebug() << "QPreferencesDeviceWidget::onArtnetUniverseUpdate()";
    auto *box = qobject_cast<QComboBox *>(sender());
    auto *port = box ? static_cast<DeviceUniverse *>(box->itemData(0, Qt::UserRole).value<void *>()) : nullptr;
    if (port && index >= 0) {
        port->setIndex(box->currentIndex());
        applyConfiguration();
    }
    updatePortTable();
}

void QPreferencesDeviceWidget::onAddArtnetPort()
{
    // Covers a null device as well, since projectIndex() gives -1 for it.
    if (!projectHolds(m_currentDevice))
        return;
    HardwareOutputManager *manager = preferencesDeviceManager();
    // The current count is passed as the new port's number: with ports 0 and 1 present it is 2.
    manager->addArtNetPort(manager->getDevice(m_currentDevice), m_currentDevice->universeCount());
    applyConfiguration();
    updatePortTable();
    updateDeviceDisplay();
}

// Takes away the last port, whichever row is selected. With 3 ports that is number 2.
void QPreferencesDeviceWidget::onRemoveArtnetPort()
{
    if (!projectHolds(m_currentDevice))
        return;
    const int n = m_currentDevice->universeCount();
    HardwareOutputManager *manager = preferencesDeviceManager();
    RVK_Device *hardware = manager->getDevice(m_currentDevice);
    // With no ports, n - 1 would be -1 and turn into a huge unsigned number, so the count is
    // tested first.
    if (n > 0 && hardware)
        manager->removeArtNetPort(hardware, unsigned(n - 1));
    applyConfiguration();
    updatePortTable();
    updateDeviceDisplay();
}

// --- virtual devices ---------------------------------------------------------------------

QVexDialog *QPreferencesDeviceWidget::makeDeviceDialog(const QString &title, QVirtualDeviceWidget **content)
{
    // The content widget is a child of the dialog and goes with it. The callers hold the dialog in
    // a unique_ptr, which deletes it at the end of the call and not only with this page.
    auto *dialog = new QVexDialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
    dialog->setTitle(title);
    *content = new QVirtualDeviceWidget(dialog);
    dialog->setContentWidget(*content);
    return dialog;
}

// Shows one and the same dialog until the address is free or the user cancels, so what was typed
// is kept after a refusal. On Cancel the loop ends without a change.
void QPreferencesDeviceWidget::onAddPureVirtualDevice()
{
    qDebug() << "QPreferencesDeviceWidget::onAddPureVirtualDevice()";
    QVirtualDeviceWidget *content = nullptr;
    std::unique_ptr<QVexDialog> dialog(makeDeviceDialog(QtVexWord::tr("Add Virtual Device"), &content));
    dialog->setObjectName(QStringLiteral("AddVirtualDeviceDialog"));
    content->setDeviceName(QStringLiteral("Virtual Device"));
    content->setIpAddress(QStringLiteral("2.0.0.1"));
    content->setSubnetMask(QStringLiteral("2.255.255.255"));
    HardwareOutputManager *manager = preferencesDeviceManager();
    while (dialog->exec() == QDialog::Accepted) {
        // The address and the mask joined by a slash form the lookup key. onEditNetworkDevice()
        // builds it the same way and stores the device's address in this form.
        const QString key = content->ipAddress() + QLatin1Char('/') + content->subnetMask();
        if (manager->findNetworkDevice(key)) {
            QDialogMessage::information(this, QtVexWord::tr("New ArtNet device"),
                                        QtVexWord::tr("This IP address is already used for another device."));
            continue;
        }
        // The user has just asked for this node: it opens as if the
        // new-device question had been answered Yes, without asking it.
        const std::shared_ptr<CNewDevicePrompt> prompt = HardwareOutputManager::newDevicePrompt();
        HardwareOutputManager::setNewDevicePrompt(std::make_shared<AddedDeviceOpens>());
        RVK_Device *hardware = manager->createVirtualArtNetDevice(
            QHostAddress(content->ipAddress()), QHostAddress(content->subnetMask()), content->deviceName());
        // The prompt is shared by the whole program. It goes back as soon as the device has been
        // created, so that devices found later are asked about in the usual way.
        HardwareOutputManager::setNewDevicePrompt(prompt);
        CDevice *device = manager->findProjectDevice(hardware);
        applyConfiguration();
        refreshPage();
        // Comes after the refresh, which selects the device that was current before; this call
        // moves the page to the new one.
        showDevice(device);
        return;
    }
}

void QPreferencesDeviceWidget::onRemovePureVirtualDevice()
{
    if (!m_currentDevice)
        return;
    HardwareOutputManager *manager = preferencesDeviceManager();
    {
        // Keeps updateDevices from reaching onDeviceUpdate() in the middle of the removal. The
        // page is refreshed once, after the blocker is gone.
        const QSignalBlocker quiet(manager);
        manager->removeProjectDevice(m_currentDevice);
    }
    // The port table finds that the project no longer holds m_currentDevice and clears it. The
    // list then selects its last row, or blanks the page if it is empty.
    onDeviceUpdate();
}

void QPreferencesDeviceWidget::onEditNetworkDevice()
{
    HardwareOutputManager *manager = preferencesDeviceManager();
    RVK_Device *hardware = manager->getDevice(m_currentDevice);
    RVK_EthernetInterface *ethernet = HardwareOutputManager::ethernetInterface(hardware, false);
    // Also ends the call when the device has no hardware to edit, before the dialog is made.
    if (!ethernet)
        return;
    RVK_VirtualArtNetInterface *virtualArtNet = HardwareOutputManager::virtualArtNetInterface(hardware);
    QVirtualDeviceWidget *content = nullptr;
    std::unique_ptr<QVexDialog> dialog(makeDeviceDialog(QtVexWord::tr("Edit Virtual Device"), &content));
    dialog->setObjectName(QStringLiteral("EditVirtualDeviceDialog"));
    content->setDeviceName(virtualArtNet ? virtualArtNet->getNodeName().toQString() : hardware->getName().toQString());
    content->setIpAddress(ethernet->getIpAddress().toString());
    content->setSubnetMask(ethernet->getSubnetMask().toString());
    // The dialog runs its own event loop, in which a device update can change m_currentDevice. The
    // edit stays with the device it began with.
    CDevice *device = m_currentDevice;
    for (;;) {
        if (dialog->exec() != QDialog::Accepted)
            return;
        // Two devices of one address would share one identity, and the next
        // project load would keep only one of their configurations.
        const QString key = content->ipAddress() + QLatin1Char('/') + content->subnetMask();
        RVK_Device *holder = manager->findNetworkDevice(key);
        // Finding the device itself is no conflict: this is the case when the name alone is
        // changed and the address stays.
        if (!holder || holder == hardware)
            break;
        QDialogMessage::information(this, QtVexWord::tr("New ArtNet device"),
                                    QtVexWord::tr("This IP address is already used for another device."));
    }
    // While the dialog was open the device may have left the project or been tied to other
    // hardware. The interface pointers fetched above would then no longer belong to it, so the
    // edit is dropped.
    if (!projectHolds(device) || manager->getDevice(device) != hardware)
        return;
    if (virtualArtNet)
        virtualArtNet->setNodeName(RVK_WString(content->deviceName().toStdWString()));
    ethernet->setConfiguration(false, true, false, RVK_HostAddress(QHostAddress(content->ipAddress()).toIPv4Address()),
                               RVK_HostAddress(QHostAddress(content->subnetMask()).toIPv4Address()), RVK_HostAddress(),
                               {}, {});
    // Read back from the interface and not taken from the dialog, so the project records what the
    // interface now reports.
    device->setAddress(QStringLiteral("%1/%2").arg(ethernet->getIpAddress().toString(),
                                                   ethernet->getSubnetMask().toString()));
    // An empty entry leaves the project's name for the device as it was.
    if (!content->deviceName().isEmpty())
        device->setName(content->deviceName());
    // The list is rebuilt first to show the new name; showDevice() then fills in the details of
    // the edited device, even if another one had become current.
    updateDeviceDisplay();
    showDevice(device);
}

// --- refresh -----------------------------------------------------------------------------

void QPreferencesDeviceWidget::onDeviceUpdate()
{
    // The port table goes first because it clears m_currentDevice when the device is gone. In the
    // other order the list would look for a device the project no longer holds, get -1 and select
    // no row.
    updatePortTable();
    updateDeviceDisplay();
}

// Keeps the order of onDeviceUpdate() for the same reason. The page calls it itself after
// activation changes, after adding a device and at the start.
void QPreferencesDeviceWidget::refreshPage()
{
    updatePortTable();
    updateDeviceDisplay();
}

// The "MIDI / Audio / BPM" and "OSC" pages of the settings window. Every
// choice goes to the running service at once and into the settings file the
// next start reopens it from.

#include "QPreferencesWindow.h"

#include "AudioManager.h"
#include "BoldDirectoryItemDelegate.h"
#include "BpmManager.h"
#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "CMidiManager.h"
#include "QCustomComboBox.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QGroupBoxWidget.h"
#include "QOscInterface.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexLineEdit.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QNetworkInterface>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

// These two addresses are used both ways: onOscAddressModeChanged writes them, and createOscPage
// compares the stored text with them to find the mode. With a different text here, an address
// stored before would open as "IP address".
const QString kMidiOscBroadcast = QStringLiteral("255.255.255.255");
const QString kMidiOscLocalhost = QStringLiteral("127.0.0.1");
const QString kMidiOscInputKey = QStringLiteral("OSC/OSCIntput");
const QString kMidiOscIncomingPortKey = QStringLiteral("OSC/IncomingPort");
const QString kMidiOscOutputKey = QStringLiteral("OSC/OSCOutput");
const QString kMidiOscAddressKey = QStringLiteral("OSC/OutgoingAddress");
const QString kMidiOscOutgoingPortKey = QStringLiteral("OSC/OutgoingPort");
constexpr int kMidiOscRefreshIcon = 48;

int midiOscScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Null when there is no mapping manager. The OSC handlers then skip the live change but still
// write the setting, so the choice is kept.
QOscInterface *midiOscInterface()
{
    QtVexMappingManager *mappings = QtVexMappingManager::instance();
    return mappings ? mappings->oscInterface() : nullptr;
}

// A port field's text as the interface takes it: no number is port 0.
quint16 midiOscPort(const QString &text)
{
    // Both port fields carry a validator for 0 to 65535, which is just the range of quint16. A
    // larger number would wrap in the cast: 65537 would become 1.
    return quint16(text.toInt(nullptr, 10));
}

QPXR5AdvancedPushButton *midiOscRefreshButton(QGroupBoxWidget *group, const QString &tooltip)
{
    auto *button = new QPXR5AdvancedPushButton(group);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setToolTip(tooltip);
    button->setStyleIcon(kMidiOscRefreshIcon, QSize(midiOscScaled(20), midiOscScaled(20)));
    button->setFixedSize(midiOscScaled(22), midiOscScaled(22));
    group->titleLayout()->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

// The last IPv4 address of the host that is not a loopback one, read from
// the interfaces without a name lookup, so the page never waits on a
// resolver.
QString midiOscLocalAddress()
{
    QString last;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            last = address.toString();
    }
    return last;
}

} // namespace

// --- MIDI / Audio / BPM ------------------------------------------------------------------

void QPreferencesWindow::createMidiAudioBpmPage()
{
    // Builds three groups, for MIDI, audio and tempo. The MIDI tree starts empty here, as its rows
    // come from refreshMidiDevices; the audio lists are filled by the listAudioDevices call at the
    // end, once both combo boxes exist.
    QWidget *page = addPage();
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->setSpacing(1);

    auto *midiGroup = new QGroupBoxWidget(QtVexWord::tr("MIDI Devices"), page);
    QPXR5AdvancedPushButton *midiRefresh = midiOscRefreshButton(midiGroup, QtVexWord::tr("Refresh MIDI devices"));
    connect(midiRefresh, &QAbstractButton::clicked, this, &QPreferencesWindow::onMidiDeviceReset);
    auto *midiContent = new QWidget(midiGroup);
    auto *midiBox = new QHBoxLayout(midiContent);
    m_midiTree = new QTreeView(midiContent);
    m_midiTree->setHeaderHidden(true);
    m_midiTree->setItemDelegate(new BoldDirectoryItemDelegate(m_midiTree));
    m_midiTree->setFixedHeight(midiOscScaled(180));
    m_midiTree->setSelectionMode(QAbstractItemView::NoSelection);
    m_midiTree->setFocusPolicy(Qt::NoFocus);
    m_midiTree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_midiModel = new QStandardItemModel(0, 1, this);
    m_midiTree->setModel(m_midiModel);
    midiBox->addWidget(m_midiTree);
    midiGroup->setWidget(midiContent);
    pageBox->addWidget(midiGroup, 0);
    connect(m_midiModel, &QStandardItemModel::itemChanged, this, &QPreferencesWindow::onMIDIItemChanged);
    connect(m_midiTree, &QWidget::customContextMenuRequested, this, &QPreferencesWindow::onMIDIItemCustomContextMenu);

    auto *audioGroup = new QGroupBoxWidget(QtVexWord::tr("Audio Devices"), page);
    QPXR5AdvancedPushButton *audioRefresh = midiOscRefreshButton(audioGroup, QtVexWord::tr("Refresh Audio devices"));
    connect(audioRefresh, &QAbstractButton::clicked, this, &QPreferencesWindow::onAudioDeviceReset);
    auto *audioContent = new QWidget(audioGroup);
    auto *audioRows = new QVBoxLayout(audioContent);
    const auto addAudioRow = [this, audioContent, audioRows](const char *label) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        auto *caption = new QLabel(QtVexWord::tr(label), audioContent);
        caption->setObjectName(QStringLiteral("PreferencesLabel"));
        auto *combo = new QCustomComboBox(audioContent);
        combo->setObjectName(QStringLiteral("PreferencesComboBox"));
        combo->setFixedWidth(midiOscScaled(364));
        row->addWidget(caption);
        row->addWidget(combo);
        audioRows->addLayout(row);
        return combo;
    };
    m_audioInputCombo = addAudioRow("Input Device");
    m_audioOutputCombo = addAudioRow("Output Device");
    audioGroup->setWidget(audioContent);
    pageBox->addWidget(audioGroup, 0);
    connect(m_audioInputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesWindow::onAudioInputDevice);
    connect(m_audioOutputCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesWindow::onAudioOutputDevice);

    auto *bpmGroup = new QGroupBoxWidget(QtVexWord::tr("BPM Source"), page);
    auto *bpmContent = new QWidget(bpmGroup);
    auto *bpmBox = new QVBoxLayout(bpmContent);
    bpmBox->setAlignment(Qt::AlignTop);
    m_bpmSourceButtons = new QButtonGroup(this);
    m_bpmSourceButtons->setExclusive(true);
    // The button ids 0 to 3 are the tempo manager's source numbers: onBPMSourceChanged hands the
    // id to setSource, and onBpmManagerSourceChanged looks a button up by it. The order of these
    // texts must therefore match that numbering; "MIDI Clock Sync" is 2.
    int id = 0;
    for (const char *text : {"Tap Tempo", "Audio Sync", "MIDI Clock Sync", "Ableton Link Sync"}) {
        auto *button = new QRadioButton(QtVexWord::tr(text), bpmContent);
        m_bpmSourceButtons->addButton(button, id++);
        bpmBox->addWidget(button);
    }
    bpmGroup->setWidget(bpmContent);
    pageBox->addWidget(bpmGroup, 0);
    connect(m_bpmSourceButtons, &QButtonGroup::idClicked, this,
            &QPreferencesWindow::onBPMSourceChanged);
    // A hand-edited source outside the list checks no button.
    if (BpmManager *tempo = BpmManager::instance()) {
        if (QAbstractButton *button = m_bpmSourceButtons->buttons().value(tempo->source(), nullptr))
            button->setChecked(true);
    }

    // Connected before listAudioDevices may start a background scan, so that its result is not
    // missed. The queued connection runs the refresh from this window's event loop, whichever
    // thread emits the signal, since widgets may be touched only in their own thread.
    if (AudioManager *audio = AudioManager::instance())
        connect(audio, &AudioManager::devicesListed, this, &QPreferencesWindow::refreshAudioDevices,
                Qt::QueuedConnection);
    listAudioDevices();
}

// Rebuilds the tree from the manager's devices, leaving out those not present. A device with an
// input gets a MIDI Input and a MIDI Clock row, one with an output a MIDI Output row, so a device
// with both has three rows under it.
void QPreferencesWindow::refreshMidiDevices()
{
    {
        // While the model is blocked, the view hears of no row removed or added. The reset() after
        // this block is therefore needed; without it the view would go on with indexes of deleted
        // rows.
        const QSignalBlocker quiet(m_midiModel);
        m_midiModel->clear();
        m_midiModel->setColumnCount(1);
        // The model owned these items and clear() has just deleted them. onMIDIItemChanged walks
        // this list, so no old pointer may stay in it.
        m_midiClockRows.clear();
        CMidiManager *midi = CMidiManager::instance();
        const QList<CMidiDevice *> devices = midi ? midi->devices() : QList<CMidiDevice *>();
        for (CMidiDevice *device : devices) {
            if (!device->isPresent())
                continue;
            auto *deviceRow = new QStandardItem(QIcon(), device->fullName());
            deviceRow->setEditable(false);
            deviceRow->setCheckable(false);
            const auto addPort = [deviceRow, device](const char *text, MidiRowKind kind, bool checked) {
                auto *row = new QStandardItem(QtVexWord::tr(text));
                row->setEditable(false);
                row->setCheckable(true);
                row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
                row->setData(int(kind), Qt::UserRole);
                // The device goes in as a QObject pointer that QVariant can carry, and
                // onMIDIItemChanged casts it back. The row does not own it.
                row->setData(QVariant::fromValue(static_cast<QObject *>(device)), Qt::UserRole + 1);
                deviceRow->appendRow(row);
                return row;
            };
            if (device->input()) {
                addPort("MIDI Input", MidiInputRow, device->isInputOpen());
                m_midiClockRows.append(addPort("MIDI Clock", MidiClockRow, midi->clockInput() == device->input()));
            }
            if (device->output())
                addPort("MIDI Output", MidiOutputRow, device->isOutputOpen());
            m_midiModel->appendRow(deviceRow);
        }
    }
    m_midiTree->reset();
}

void QPreferencesWindow::onMidiDeviceListChanged()
{
    if (m_currentPage == 2)
        refreshMidiDevices();
}

void QPreferencesWindow::onMidiDeviceReset()
{
    if (CMidiManager *midi = CMidiManager::instance())
        midi->scan();
    refreshMidiDevices();
}

void QPreferencesWindow::onMIDIItemCustomContextMenu()
{
}

// Carries a ticked or unticked port row through to the device, then stores the result. Input and
// output rows are set back to what the device reports, so a port that fails to open ends up
// unticked; a clock row keeps the user's choice and unticks the others.
void QPreferencesWindow::onMIDIItemChanged(QStandardItem *item)
{
    const int kind = item->data(Qt::UserRole).toInt();
    auto *device = qobject_cast<CMidiDevice *>(item->data(Qt::UserRole + 1).value<QObject *>());
    const bool checked = item->checkState() != Qt::Unchecked;
    // The device row itself carries no data, so its kind reads as 0, the same as MidiInputRow; the
    // null device is what keeps it out. A device no longer present is passed over too, and only
    // the feedback refresh at the end runs.
    if (device && device->isPresent() && kind >= MidiInputRow && kind <= MidiOutputRow) {
        const QString fullName = device->fullName();
        const auto failed = [this, device](const char *what) {
            QDialogMessage::information(mainWindow(), device->name() + QtVexWord::tr(what),
                                        QtVexWord::tr("The device may be disconnected or in use by another application"));
        };
        // An open port is a key with "1", a closed one has no key. For a device whose full name is
        // "Pad", ticking its input writes "IN Pad" in the MIDI group and unticking removes it.
        const auto store = [](const QString &key, bool on) {
            QGlobalIni settings;
            settings.beginGroup(QStringLiteral("MIDI"));
            if (on)
                settings.setValue(key, QStringLiteral("1"));
            else
                settings.remove(key);
            settings.endGroup();
        };
        if (kind == MidiInputRow) {
            if (!checked)
                device->closeInput();
            else if (!device->openInput())
                failed(" input cannot be opened");
            // Showing the real state may run this handler once more for the
            // same row, which then has nothing left to close.
            item->setCheckState(device->isInputOpen() ? Qt::Checked : Qt::Unchecked);
            // Stored from the device's state, not from the tick, so a port that failed to open is
            // not remembered as open.
            store(QStringLiteral("IN ") + fullName, device->isInputOpen());
        } else if (kind == MidiClockRow) {
            if (checked)
                device->openClock();
            else
                device->closeClock();
            // The manager holds one clock input. With A ticked, ticking B makes B's input the
            // clock input, unticks A's row, removes "CLOCK A" and stores "CLOCK B". Unticking B
            // passes null.
            if (CMidiManager *midi = CMidiManager::instance())
                midi->setClockInput(checked ? device->input() : nullptr);
            {
                // Without the block, unticking another row would run this handler for it, and its
                // unticked branch would set the clock input to null right after it was set here.
                const QSignalBlocker quiet(m_midiModel);
                for (QStandardItem *row : qAsConst(m_midiClockRows)) {
                    if (row == item)
                        continue;
                    row->setCheckState(Qt::Unchecked);
                    auto *other = qobject_cast<CMidiDevice *>(row->data(Qt::UserRole + 1).value<QObject *>());
                    if (other)
                        store(QStringLiteral("CLOCK ") + other->fullName(), false);
                }
            }
            // The view was not told of the blocked changes, so it is repainted by hand.
            m_midiTree->viewport()->update();
            store(QStringLiteral("CLOCK ") + fullName, checked);
        } else {
            if (!checked)
                device->closeOutput();
            else if (!device->openOutput())
                failed(" output cannot be opened");
            // After a failed open this unticks the row and so runs the handler again inside this
            // call. That inner run closes the output and sets the row to the state it already has,
            // which signals nothing, so it goes no deeper.
            item->setCheckState(device->isOutputOpen() ? Qt::Checked : Qt::Unchecked);
            store(QStringLiteral("OUT ") + fullName, device->isOutputOpen());
        }
    }
    // Controllers just opened get the state of what they are mapped to.
    if (QtVexMappingManager *mappings = QtVexMappingManager::instance())
        mappings->refreshAllFeedback();
}

// Fills both lists from what the audio manager holds now. Row 0 is "no device" and device i stands
// in row i + 1; without a manager only row 0 is there.
void QPreferencesWindow::refreshAudioDevices()
{
    AudioManager *audio = AudioManager::instance();
    {
        // Clearing and filling a combo box moves its current index, which would otherwise call
        // onAudioInputDevice and change the chosen device while the list is only being shown.
        const QSignalBlocker quiet(m_audioInputCombo);
        m_audioInputCombo->clear();
        m_audioInputCombo->addItem(QtVexWord::tr("No Input"));
        if (audio) {
            const QList<QAudioDeviceInfo> &inputs = audio->inputDevices();
            for (int i = 0; i < inputs.size(); ++i)
                m_audioInputCombo->addItem(i == 0 ? QtVexWord::tr("Default Input Device") : inputs.at(i).deviceName());
            // An index of -1 selects row 0, "No Input"; index 2 selects row 3. onAudioInputDevice
            // takes the 1 off again.
            m_audioInputCombo->setCurrentIndex(audio->inputDeviceIndex() + 1);
        }
    }
    {
        const QSignalBlocker quiet(m_audioOutputCombo);
        m_audioOutputCombo->clear();
        m_audioOutputCombo->addItem(QtVexWord::tr("No Output"));
        if (audio) {
            const QList<AudioManager::OutputDevice> &outputs = audio->outputDevices();
            for (int i = 0; i < outputs.size(); ++i)
                m_audioOutputCombo->addItem(i == 0 ? QtVexWord::tr(qPrintable(outputs.at(i).second))
                                                   : outputs.at(i).second);
            m_audioOutputCombo->setCurrentIndex(audio->outputDeviceIndex() + 1);
        }
    }
}

void QPreferencesWindow::onAudioInputDevice(int row)
{
    if (AudioManager *audio = AudioManager::instance())
        audio->selectInput(row - 1);
}

void QPreferencesWindow::onAudioOutputDevice(int row)
{
    if (AudioManager *audio = AudioManager::instance())
        audio->selectOutput(row - 1);
}

void QPreferencesWindow::onAudioDeviceReset()
{
    listAudioDevices();
}

void QPreferencesWindow::listAudioDevices()
{
    if (AudioManager *audio = AudioManager::instance()) {
        // Devices not listed yet are asked for aside, as at start-up: the
        // lists fill in once they are in (devicesListed) rather than this
        // window waiting for the sound system.
        if (audio->devicesScanned())
            audio->refreshDevices();
        else
            audio->scanDevicesInBackground();
    }
    // Shows what is known at once. During a background scan this may be only the "No" entries;
    // devicesListed calls refreshAudioDevices again when the devices are in.
    refreshAudioDevices();
}

void QPreferencesWindow::onBPMSourceChanged(int id)
{
    // Also for the source already in use: the tempo manager restarts it.
    if (BpmManager *tempo = BpmManager::instance())
        tempo->setSource(id);
}

void QPreferencesWindow::onBpmManagerSourceChanged(int source)
{
    // A source without a button gives null and leaves the choice as it was. setChecked emits no
    // clicked signal, so the source is not sent back to the tempo manager; the exclusive group
    // unticks the former button.
    if (QAbstractButton *button = m_bpmSourceButtons->button(source)) {
        const QSignalBlocker quiet(button);
        button->setChecked(true);
    }
}

// --- OSC ---------------------------------------------------------------------------------

void QPreferencesWindow::createOscPage()
{
    // Read once while the page is built. The title shows it and onOscAddressModeChanged offers it
    // for "IP address", so a later change of network does not show on a page already built.
    m_oscLocalAddress = midiOscLocalAddress();
    QWidget *page = addPage();
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->setSpacing(1);
    auto *group = new QGroupBoxWidget(QtVexWord::tr("IP Address: ") + m_oscLocalAddress, page);
    auto *content = new QWidget(group);
    auto *rows = new QVBoxLayout(content);
    rows->setSpacing(6);
    const auto addFieldRow = [content, rows](const char *label, QVexLineEdit *field) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(QtVexWord::tr(label) + QLatin1Char(':'), content);
        caption->setObjectName(QStringLiteral("PreferencesLabel"));
        caption->setFixedWidth(midiOscScaled(150));
        field->setFixedWidth(midiOscScaled(120));
        row->addWidget(caption);
        row->addWidget(field);
        row->addStretch();
        rows->addLayout(row);
    };

    QGlobalIni settings;
    auto *input = new QCheckBox(QtVexWord::tr("OSC Input"), content);
    // The handlers store the Qt::CheckState number, 0 for unticked and 2 for ticked, and toBool()
    // reads 2 as true. A missing key leaves the box unticked.
    input->setChecked(settings.contains(kMidiOscInputKey) && settings.value(kMidiOscInputKey).toBool());
    rows->addWidget(input);
    m_oscIncomingPort = new QVexLineEdit(QStringLiteral("7000"), content);
    m_oscIncomingPort->setValidator(new QIntValidator(0, 65535, m_oscIncomingPort));
    if (settings.contains(kMidiOscIncomingPortKey))
        m_oscIncomingPort->setText(settings.value(kMidiOscIncomingPortKey).toString());
    addFieldRow("Incoming Port", m_oscIncomingPort);

    auto *output = new QCheckBox(QtVexWord::tr("OSC Output"), content);
    output->setChecked(settings.contains(kMidiOscOutputKey) && settings.value(kMidiOscOutputKey).toBool());
    rows->addWidget(output);
    m_oscAddressMode = new QCustomComboBox(content);
    m_oscAddressMode->setObjectName(QStringLiteral("PreferencesComboBox"));
    m_oscAddressMode->setFixedWidth(midiOscScaled(280));
    m_oscAddressMode->addItems({QtVexWord::tr("Broadcast"), QtVexWord::tr("Localhost"), QtVexWord::tr("IP address")});
    rows->addWidget(m_oscAddressMode);
    m_oscOutgoingAddress = new QVexLineEdit(kMidiOscBroadcast, content);
    m_oscOutgoingAddress->setEnabled(false);
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    m_oscOutgoingAddress->setValidator(new QRegExpValidator(
        QRegExp(QLatin1Char('^') + octet + dot + octet + dot + octet + dot + octet + QLatin1Char('$'),
                Qt::CaseSensitive, QRegExp::RegExp),
        m_oscOutgoingAddress));
    if (settings.contains(kMidiOscAddressKey))
        m_oscOutgoingAddress->setText(settings.value(kMidiOscAddressKey).toString());
    addFieldRow("Outgoing Address", m_oscOutgoingAddress);
    m_oscOutgoingPort = new QVexLineEdit(QStringLiteral("7001"), content);
    m_oscOutgoingPort->setValidator(new QIntValidator(0, 65535, m_oscOutgoingPort));
    if (settings.contains(kMidiOscOutgoingPortKey))
        m_oscOutgoingPort->setText(settings.value(kMidiOscOutgoingPortKey).toString());
    addFieldRow("Outgoing Port", m_oscOutgoingPort);
    rows->addStretch();
    group->setWidget(content);
    pageBox->addWidget(group, 1);

    {
        const QSignalBlocker quietMode(m_oscAddressMode);
        const QSignalBlocker quietAddress(m_oscOutgoingAddress);
        const QString address = m_oscOutgoingAddress->text();
        if (address == kMidiOscBroadcast) {
            m_oscAddressMode->setCurrentIndex(0);
        } else if (address == kMidiOscLocalhost) {
            m_oscAddressMode->setCurrentIndex(1);
        } else {
            m_oscAddressMode->setCurrentIndex(2);
            m_oscOutgoingAddress->setEnabled(true);
        }
    }
    m_oscIncomingPort->setEnabled(input->isChecked());
    m_oscOutgoingPort->setEnabled(output->isChecked());

    // Connected last, so that filling in the stored values neither reaches the running interface
    // nor writes the settings again.
    connect(input, &QCheckBox::stateChanged, this, &QPreferencesWindow::onOscInputStateChanged);
    connect(m_oscIncomingPort, &QLineEdit::editingFinished, this, &QPreferencesWindow::onOscIncomingPortCommitted);
    connect(output, &QCheckBox::stateChanged, this, &QPreferencesWindow::onOscOutputStateChanged);
    connect(m_oscAddressMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QPreferencesWindow::onOscAddressModeChanged);
    connect(m_oscOutgoingAddress, &QLineEdit::editingFinished, this, &QPreferencesWindow::onOscAddressCommitted);
    connect(m_oscOutgoingPort, &QLineEdit::editingFinished, this, &QPreferencesWindow::onOscOutgoingPortCommitted);
}

void QPreferencesWindow::onOscInputStateChanged(int state)
{
    m_oscIncomingPort->setEnabled(state != Qt::Unchecked);
    if (QOscInterface *osc = midiOscInterface())
        osc->setInputEnabled(state != Qt::Unchecked);
    QGlobalIni().setValue(kMidiOscInputKey, state);
}

void QPreferencesWindow::onOscIncomingPortCommitted()
{
    const QString text = m_oscIncomingPort->text();
    if (QOscInterface *osc = midiOscInterface())
        osc->setLocalPort(midiOscPort(text));
    QGlobalIni().setValue(kMidiOscIncomingPortKey, text);
}

void QPreferencesWindow::onOscOutputStateChanged(int state)
{
    m_oscOutgoingPort->setEnabled(state != Qt::Unchecked);
    if (QOscInterface *osc = midiOscInterface())
        osc->setOutputEnabled(state != Qt::Unchecked);
    QGlobalIni().setValue(kMidiOscOutputKey, state);
}

// Sets the field, the interface and the setting to the address that belongs to the mode. Choosing
// "IP address" puts in the host's own address, which replaces one typed before and can then be
// edited.
void QPreferencesWindow::onOscAddressModeChanged(int mode)
{
    QString address = m_oscLocalAddress;
    if (mode == 0)
        address = kMidiOscBroadcast;
    else if (mode == 1)
        address = kMidiOscLocalhost;
    m_oscOutgoingAddress->setEnabled(mode == 2);
    // setText does not emit editingFinished, so onOscAddressCommitted does not run, and the
    // address is passed on and stored below.
    m_oscOutgoingAddress->setText(address);
    if (QOscInterface *osc = midiOscInterface())
        osc->setRemoteAddr(address);
    QGlobalIni().setValue(kMidiOscAddressKey, address);
}

void QPreferencesWindow::onOscAddressCommitted()
{
    const QString text = m_oscOutgoingAddress->text();
    if (QOscInterface *osc = midiOscInterface())
        osc->setRemoteAddr(text);
    QGlobalIni().setValue(kMidiOscAddressKey, text);
}

void QPreferencesWindow::onOscOutgoingPortCommitted()
{
    const QString text = m_oscOutgoingPort->text();
    if (QOscInterface *osc = midiOscInterface())
        osc->setRemotePort(midiOscPort(text));
    QGlobalIni().setValue(kMidiOscOutgoingPortKey, text);
}

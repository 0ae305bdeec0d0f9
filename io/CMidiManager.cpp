/*
 * Every scan lists the library's ports, pairs inputs and outputs of one name into records, and
 * holds the records against the known devices, which then go away, come back or are newly made. A
 * device that goes away stays in the list, so its object is still there when its ports return.
 * Received messages take another path: onMessage looks up the sender by name under the read lock,
 * drops what no open role wants and emits the rest as signals. m_lock guards the list and the
 * clock input, and it is not held while signals go out.
 */
#include "CMidiManager.h"

#include "CMidiBackend.h"
#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "CMidiOut.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimerEvent>

#include <exception>

namespace {

CMidiManager *theInstance = nullptr;

// ALSA appends " client:port" numbers that change with every replug; the
// device's name, and the settings keys made from it, must not.
QString stablePortName(const std::string &libraryName)
{
    // Only numbers at the very end are cut: "Keys 28:0" becomes "Keys", while "Keys 2" stays as it
    // is.
    static const QRegularExpression alsaNumbers(QStringLiteral(" \\d+:\\d+$"));
    return QString::fromStdString(libraryName).remove(alsaNumbers);
}

bool isOwnPort(const QString &name)
{
    // These are the client names portRecords gives its own library objects; without this check a
    // scan could list them as devices.
    return name.startsWith(QLatin1String("RtMidi Input Client"))
           || name.startsWith(QLatin1String("RtMidi Output Client"));
}

struct ListedPort
{
    // The library's own index, not the position in the list: skipped ports leave gaps, and opening
    // a port needs the library's number.
    int index;
    QString name;
};

// Serves inputs and outputs alike, as both offer portCount and portName. Exceptions from the
// library pass through to portRecords, which catches them.
template<class Port>
QList<ListedPort> listPorts(Port *port)
{
    QList<ListedPort> list;
    const unsigned int count = port->portCount();
    for (unsigned int i = 0; i < count; ++i) {
        const QString name = stablePortName(port->portName(i));
        if (!name.isEmpty() && !isOwnPort(name))
            list.append({int(i), name});
    }
    return list;
}

} // namespace

CMidiManager::CMidiManager(QObject *parent) : QObject(parent)
{
    // Signals emitted on an input thread reach receivers in other threads through queued
    // connections, and Qt can copy their arguments only if the types are registered.
    qRegisterMetaType<CMidiMessage>("CMidiMessage");
    qRegisterMetaType<CMidiMessageData>("CMidiMessageData");
    qRegisterMetaType<CMidiOut *>("CMidiOut*");
}

CMidiManager::~CMidiManager()
{
    QList<CMidiDevice *> devices;
    {
        // With the list emptied first, findPresent finds nothing for late messages, so onMessage
        // drops them while the devices are being deleted.
        QWriteLocker lock(&m_lock);
        devices.swap(m_devices);
        m_clockInput = nullptr;
    }
    // Outside the lock: deleting an input waits for its library thread,
    // which may be waiting for the lock in onMessage.
    qDeleteAll(devices);
    if (theInstance == this)
        theInstance = nullptr;
}

CMidiManager *CMidiManager::instance()
{
    // A call after deleteInstance makes a new manager, with no devices and no scan timer running.
    if (!theInstance)
        theInstance = new CMidiManager;
    return theInstance;
}

void CMidiManager::deleteInstance()
{
    delete theInstance;
    theInstance = nullptr;
}

void CMidiManager::startScan()
{
    // 0 stands for no timer, so a second call does not start another one.
    if (!m_scanTimer)
        m_scanTimer = startTimer(5000, Qt::CoarseTimer);
}

void CMidiManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_scanTimer)
        scan();
    else
        QObject::timerEvent(event);
}

QList<CMidiDevice *> CMidiManager::devices() const
{
    QReadLocker lock(&m_lock);
    // The caller gets a copy and can walk through it without the lock, even while scan appends to
    // the list.
    return m_devices;
}

// Takes no lock itself; the caller must hold m_lock, as onMessage and deviceByName do. Devices
// that are away are passed over even if the name fits.
CMidiDevice *CMidiManager::findPresent(const QString &fullName) const
{
    for (CMidiDevice *device : m_devices) {
        if (device->isPresent() && device->fullName() == fullName)
            return device;
    }
    return nullptr;
}

CMidiDevice *CMidiManager::deviceByName(const QString &fullName) const
{
    QReadLocker lock(&m_lock);
    return findPresent(fullName);
}

CMidiDevice *CMidiManager::deviceOf(const CMidiMessage &message) const
{
    return deviceByName(message.name);
}

CMidiIn *CMidiManager::clockInput() const
{
    QReadLocker lock(&m_lock);
    return m_clockInput;
}

void CMidiManager::setClockInput(CMidiIn *input)
{
    // The previous clock role is closed before the write lock is taken. Setting the same input
    // again leaves its role open, and nullptr closes the old role and leaves no clock input. The
    // new input is not opened here.
    CMidiIn *previous = clockInput();
    if (previous && previous != input)
        previous->closeClock();
    QWriteLocker lock(&m_lock);
    m_clockInput = input;
}

void CMidiManager::releaseInput(CMidiIn *input)
{
    QWriteLocker lock(&m_lock);
    // The comparison keeps a device that deletes some other input from clearing the clock input.
    // Without the reset, setClockInput would later call closeClock on a deleted object.
    if (input && m_clockInput == input)
        m_clockInput = nullptr;
}

QString CMidiManager::messageTypeName(unsigned int status)
{
    // Channel messages must come with the channel bits cleared: 0x90 is found, 0x93 is not. The
    // clock messages need their whole status byte.
    switch (status) {
    case 0x80: return QStringLiteral("Note OFF");
    case 0x90: return QStringLiteral("Note ON");
    case 0xA0: return QStringLiteral("Key Pressure");
    case 0xB0: return QStringLiteral("Control Change");
    case 0xC0: return QStringLiteral("Program Change");
    case 0xD0: return QStringLiteral("Channel Pressure");
    case 0xE0: return QStringLiteral("Pitch Bend");
    case 0xF8: return QStringLiteral("MIDI Clock Tick");
    case 0xFA: return QStringLiteral("MIDI Clock Start");
    case 0xFC: return QStringLiteral("MIDI Clock Stop");
    default: return QStringLiteral("Not Recognized");
    }
}

void CMidiManager::onMessage(const CMidiMessage &message)
{
    // The cast matters where char is signed: 0xF8 would otherwise read as -8 and match none of the
    // clock values.
    const int first = message.bytes().isEmpty() ? 0 : quint8(message.bytes().at(0));
    const bool clock = first == 0xF8 || first == 0xFA || first == 0xFB || first == 0xFC;
    bool accepted = false;
    {
        // The lock covers only the lookup, so a directly connected slot may call methods that take
        // m_lock again.
        QReadLocker lock(&m_lock);
        const CMidiDevice *device = findPresent(message.name);
        if (device && device->input()) {
            // One port can serve both roles, so an open port is not enough: clock messages count
            // only from the chosen clock input, others only while the input role is open.
            if (clock)
                accepted = m_clockInput && device->input() == m_clockInput;
            else
                accepted = device->input()->isInputOpen();
        }
    }
    if (!accepted)
        return;
    // Messages can arrive on several input threads; the mutex lets their signals out one at a
    // time. It is not recursive, so a directly connected slot must not call onMessage.
    QMutexLocker lock(&m_emitMutex);
    if (clock)
        emit midiClockReceived(message);
    else
        emit midiInReceived(message);
}

void CMidiManager::reportListing(const QString &failure)
{
    // An empty text means success. It is also the initial state, so a first scan that works
    // reports nothing, while a changed failure text is reported anew.
    if (failure == m_listingFailure)
        return;
    if (!failure.isEmpty())
        qWarning().noquote() << QStringLiteral("MIDI is not available: %1. MIDI devices are looked for again "
                                               "every few seconds without further notice.")
                                    .arg(failure);
    else
        qInfo("MIDI ports can be listed again.");
    m_listingFailure = failure;
}

QList<CMidiPortRecord> CMidiManager::portRecords()
{
    QList<ListedPort> inputs;
    QList<ListedPort> outputs;
    QString failure;
    try {
        std::unique_ptr<CMidiLibIn> in = CMidiBackend::current()->createInput("RtMidi Input Client", 100);
        inputs = listPorts(in.get());
    } catch (const std::exception &e) {
        failure = QStringLiteral("the input ports cannot be listed (%1)").arg(QString::fromLocal8Bit(e.what()));
    }
    // Tried separately, so outputs are still listed when the inputs fail. If both fail, the first
    // reason is the one reported.
    try {
        std::unique_ptr<CMidiLibOut> out = CMidiBackend::current()->createOutput("RtMidi Output Client");
        outputs = listPorts(out.get());
    } catch (const std::exception &e) {
        if (failure.isEmpty())
            failure = QStringLiteral("the output ports cannot be listed (%1)").arg(QString::fromLocal8Bit(e.what()));
    }
    reportListing(failure);

    QList<CMidiPortRecord> records;
    // The first of alike controllers keeps the bare name, the others are
    // numbered from " #2" on, so each has a name of its own.
    auto add = [&records](CMidiPortRecord record) {
        // The count uses the bare name, as the suffix is kept apart: with two records named "Pads"
        // already there, the third gets " #3".
        int alike = 0;
        for (const CMidiPortRecord &other : qAsConst(records)) {
            if (other.name == record.name)
                ++alike;
        }
        if (alike > 0)
            record.suffix = QStringLiteral(" #%1").arg(alike + 1);
        records.append(record);
    };
    // The index moves on only past an input without a partner, since removing a pair brings the
    // next input to the same place. Inputs Keys, Pads, Keys with outputs Keys, Keys give two Keys
    // pairs and leave Pads over.
    for (int i = 0; i < inputs.size();) {
        const ListedPort in = inputs.at(i);
        int pair = 0;
        while (pair < outputs.size() && outputs.at(pair).name != in.name)
            ++pair;
        if (pair == outputs.size()) {
            ++i;
            continue;
        }
        CMidiPortRecord record;
        record.inIndex = in.index;
        record.inName = in.name;
        record.outIndex = outputs.at(pair).index;
        record.outName = outputs.at(pair).name;
        record.name = in.name;
        add(record);
        inputs.removeAt(i);
        outputs.removeAt(pair);
    }
    for (const ListedPort &in : qAsConst(inputs)) {
        CMidiPortRecord record;
        record.inIndex = in.index;
        record.inName = in.name;
        record.name = in.name;
        add(record);
    }
    for (const ListedPort &out : qAsConst(outputs)) {
        CMidiPortRecord record;
        record.outIndex = out.index;
        record.outName = out.name;
        record.name = out.name;
        add(record);
    }
    return records;
}

void CMidiManager::scan()
{
    const QList<CMidiPortRecord> records = portRecords();

    // Departures come before arrivals, so a device that no longer matches any record is already
    // away when the next loop looks for its name, and can come back in the same scan.
    for (CMidiDevice *device : devices()) {
        bool found = false;
        for (const CMidiPortRecord &record : records) {
            if (device->matches(record)) {
                found = true;
                break;
            }
        }
        if (!found && device->isPresent()) {
            device->goAway();
            qDebug().noquote() << device->name() + QStringLiteral(" is away");
            m_changed = true;
        }
    }

    for (const CMidiPortRecord &record : records) {
        // This must agree with fullName(), or a known device would be added again: "Synth: Port 1"
        // with suffix " #2" is looked up as "Synth Port 1 #2".
        const QString fullName = QString(record.name).remove(QLatin1Char(':')) + record.suffix;
        CMidiDevice *away = nullptr;
        bool present = false;
        for (CMidiDevice *device : devices()) {
            if (device->fullName() != fullName)
                continue;
            if (device->isPresent()) {
                present = true;
                break;
            }
            if (!away)
                away = device;
        }
        if (present)
            continue;
        if (away) {
            away->comeBack(record);
            // Asked for only after comeBack, which may have changed the input. If the old one was
            // deleted, releaseInput has cleared the clock input, so an open clock role must be
            // registered again.
            CMidiIn *input = away->input();
            if (input && input->isClockOpen())
                setClockInput(input);
            m_changed = true;
            qDebug().noquote() << away->toString() + QStringLiteral(" is back");
            continue;
        }
        auto *device = new CMidiDevice(record, this);
        // Only the append needs the write lock, and it is released at the end of this pass, before
        // devices() asks for the read lock again.
        QWriteLocker lock(&m_lock);
        m_devices.append(device);
        m_changed = true;
    }

    if (m_changed) {
        for (CMidiDevice *device : devices()) {
            if (device->isPresent())
                qDebug().noquote() << QStringLiteral(" MIDI Device ") + device->toString();
        }
        emit deviceListChanged();
        m_changed = false;
    }
}

#include "moc_CMidiManager.cpp"

/*
 * Ties the ports of one controller together and keeps the user's roles across unplugging. Opening
 * the input sends an identity request through the output; the reply arrives in inputCallback() on
 * the library's thread, is queued to onIdentityReply() and there selects the configuration.
 * Messages other than complete system exclusive ones go on to the manager. goAway() notes the open
 * roles and closes them, and comeBack() builds new ports from a fresh record and reopens what was
 * noted. An output opened just for the request is closed again by the reply or by a timer.
 */
#include "CMidiDevice.h"

#include "CAPC40mkIIConfig.h"
#include "CAPCMiniConfig.h"
#include "CAPCMinimkIIConfig.h"
#include "CMidiIn.h"
#include "CMidiManager.h"
#include "CMidiOut.h"

#include <QDebug>
#include <QReadWriteLock>
#include <QTimer>

namespace {

QString deviceName(const QString &portName)
{
    // Removes all colons, so "A:B" becomes "AB". matches() must clean a record's name in the same
    // way, or a device would not recognise its own ports.
    return QString(portName).remove(QLatin1Char(':'));
}

} // namespace

CMidiDevice::CMidiDevice(const CMidiPortRecord &record, QObject *parent)
    : QObject(parent),
      m_name(deviceName(record.name)),
      m_suffix(record.suffix),
      m_config(std::make_unique<CGenericDeviceConfig>())
{
    createPorts(record);
}

CMidiDevice::~CMidiDevice()
{
    // The manager has to let go of the input while the object still exists. The output has no
    // parent, so nothing but this destructor would delete it.
    if (CMidiManager *m = manager())
        m->releaseInput(m_input);
    delete m_input;
    delete m_output;
}

CMidiManager *CMidiDevice::manager() const
{
    // Null if the parent is of another class or there is none, and also while the parent is
    // already in its QObject destructor, so callers test the result.
    return qobject_cast<CMidiManager *>(parent());
}

void CMidiDevice::createPorts(const CMidiPortRecord &record)
{
    // The ports are built completely before the lock is taken, so the write lock covers no more
    // than the exchange of two pointers. The old ports are not deleted here; comeBack() keeps hold
    // of them for that.
    CMidiIn *input = nullptr;
    CMidiOut *output = nullptr;
    if (record.inIndex >= 0) {
        input = new CMidiIn(record.inIndex, this);
        // The owner must be set before the callback, because CMidiIn::setCallback() passes it to
        // the library as user data, and inputCallback() takes its device from there.
        input->setOwner(this);
        input->setCallback(&CMidiDevice::inputCallback);
    }
    if (record.outIndex >= 0) {
        output = new CMidiOut(record.outIndex);
        output->setOwner(this);
    }
    CMidiManager *m = manager();
    if (m)
        m->portLock().lockForWrite();
    m_input = input;
    m_output = output;
    if (m)
        m->portLock().unlock();
}

bool CMidiDevice::isInputOpen() const
{
    return m_input && m_input->isInputOpen();
}

bool CMidiDevice::isOutputOpen() const
{
    return m_output && m_output->isOpen();
}

bool CMidiDevice::openInput()
{
    if (!m_input || !m_input->openInput())
        return false;
    m_input->setCallback(&CMidiDevice::inputCallback);
    identify();
    return true;
}

void CMidiDevice::closeInput()
{
    if (m_input)
        m_input->closeInput();
}

bool CMidiDevice::openClock()
{
    return m_input && m_input->openClock();
}

void CMidiDevice::closeClock()
{
    if (m_input)
        m_input->closeClock();
}

bool CMidiDevice::openOutput()
{
    // Raised before opening, so that an output already open for an identity request becomes the
    // user's and the pending timer or reply no longer closes it.
    m_outputOpenedByUser = true;
    return m_output && m_output->open();
}

void CMidiDevice::closeOutput()
{
    if (m_output)
        m_output->close();
    m_outputOpenedByUser = false;
}

void CMidiDevice::send(const CMidiMessage &message)
{
    // Messages for a closed or absent output are dropped without notice.
    if (m_output && m_output->isOpen())
        m_output->send(message);
}

QStringList CMidiDevice::valueChoices(const CMidiMessage &message) const
{
    return m_config->valueChoices(message);
}

QStringList CMidiDevice::channelNames(const CMidiMessage &message) const
{
    return m_config->channelNames(message);
}

bool CMidiDevice::matches(const CMidiPortRecord &record) const
{
    if (fullName() != deviceName(record.name) + record.suffix)
        return false;
    // Indices are compared only for ports this device has. A record that lost its input carries -1
    // and so does not match a device with an input, while a device without one ignores the
    // record's input index.
    if (m_input && record.inIndex != m_input->portIndex())
        return false;
    if (m_output && record.outIndex != m_output->portIndex())
        return false;
    return true;
}

QString CMidiDevice::toString() const
{
    return QStringLiteral("%1 IN: %2 OUT: %3")
        .arg(fullName())
        .arg(m_input ? m_input->portIndex() : -1)
        .arg(m_output ? m_output->portIndex() : -1);
}

void CMidiDevice::closeOutputUnlessUserOpened()
{
    if (!m_outputOpenedByUser && m_output)
        m_output->close();
}

void CMidiDevice::identify()
{
    // The universal identity request of the MIDI standard: 7F addresses all devices, and 06 01
    // asks who is there.
    static const unsigned char request[6] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    // Without an open input the reply could not be heard, so nothing is sent and the output is not
    // opened.
    if (isInputOpen() && m_output && m_output->open())
        m_output->sendRaw(request, int(sizeof request));
    // Covers devices that never answer. With this as context, the timer does nothing once the
    // device is deleted.
    QTimer::singleShot(1000, this, [this] { closeOutputUnlessUserOpened(); });
}

void CMidiDevice::goAway()
{
    if (m_input) {
        // The roles must be read before the ports close, as afterwards they would read as closed.
        // For the same reason a second call without comeBack() in between would forget them.
        m_wasInputOpen = m_input->isInputOpen();
        m_wasClockOpen = m_input->isClockOpen();
        m_input->closeInput();
    }
    if (m_output) {
        // An output held open only for the identity request is not a role
        // of the user's and must not come back as one.
        m_wasOutputOpen = m_output->isOpen() && m_outputOpenedByUser;
        m_output->close();
    }
    m_present = false;
}

void CMidiDevice::comeBack(const CMidiPortRecord &record)
{
    // createPorts() overwrites both members, so the old ports are held here and deleted only after
    // the new ones are in place. Until then, readers under the port lock find either the old pair
    // or the new one.
    CMidiIn *oldInput = m_input;
    CMidiOut *oldOutput = m_output;
    if (CMidiManager *m = manager())
        m->releaseInput(oldInput);
    createPorts(record);
    delete oldInput;
    delete oldOutput;

    if (m_wasInputOpen && m_input && m_input->openInput()) {
        m_input->setCallback(&CMidiDevice::inputCallback);
        identify();
    }
    // Restores the claim together with the port, so that the end of an identity request leaves
    // this output open.
    if (m_wasOutputOpen) {
        m_outputOpenedByUser = true;
        if (m_output)
            m_output->open();
    }
    // The callback is already installed on the new port, so a port that
    // served only as the clock comes back as the clock too.
    if (m_wasClockOpen && m_input)
        m_input->openClock();
    identify();
    m_present = true;
}

void CMidiDevice::inputCallback(double deltaTime, std::vector<unsigned char> *message, void *userData)
{
    auto *device = static_cast<CMidiDevice *>(userData);
    if (!device || !message)
        return;
    // The library gives the time since the previous message; summed, it becomes a running time.
    // Steps of 0.5 and 0.25 stamp the second message 0.75. It is added before the check for an
    // empty message so that its share is not lost.
    device->m_time += deltaTime;
    if (message->empty())
        return;
    // Copies the bytes, since the vector belongs to the library and the data outlives this call in
    // the queued reply.
    CMidiMessageData data(QByteArray(reinterpret_cast<const char *>(message->data()), int(message->size())));
    data.time = device->m_time;

    const std::vector<unsigned char> &bytes = *message;
    if (bytes.front() == 0xF0 && bytes.back() == 0xF7) {
        if (bytes.size() > 4 && bytes[3] == 0x06 && bytes[4] == 0x02) {
            // The reply replaces the configuration that the GUI thread reads;
            // it is applied there.
            QMetaObject::invokeMethod(device, "onIdentityReply", Qt::QueuedConnection,
                                      Q_ARG(QByteArray, data.bytes));
        } else if (bytes.size() > 4 && bytes[3] == 0x06 && bytes[4] == 0x01) {
            qDebug().noquote() << device->fullName() << "echoed the identity request";
        }
        // Complete system exclusive messages end here, whether or not they were identity replies;
        // the manager does not see them.
        return;
    }
    if (CMidiManager *m = device->manager())
        m->onMessage(CMidiMessage(data, device->fullName()));
}

void CMidiDevice::onIdentityReply(const QByteArray &reply)
{
    struct Model
    {
        quint8 maker;
        quint8 family;
        const char *text;
        int config;
        QByteArray mode;
    };
    enum { Generic, Apc40mkII, ApcMini, ApcMinimkII };
    // Searched by bytes 5 and 6 of the reply: F0 7E 00 06 02 47 28 and so on gives 47 and 28, the
    // APC Mini. A 00 in byte 5 opens a three-byte maker ID, so in that row byte 6 is still part of
    // the ID. A row with a mode has those bytes sent back to the controller.
    static const Model models[] = {
        {0x47, 0x29, "Akai APC40 mkII", Apc40mkII,
         QByteArray::fromHex("f0477f29600004420400" "00f7")},
        {0x00, 0x20, "Launchpad Mini", Generic, QByteArray::fromHex("f0002029020d007ff7")},
        {0x47, 0x28, "Akai APC Mini", ApcMini, QByteArray()},
        {0x47, 0x4F, "Akai APC Mini mk2 ", ApcMinimkII, QByteArray()},
        {0x47, 0x1F, "Akai MIDI Mix", Generic, QByteArray()},
        {0x42, 0x0D, "Korg nanoKONTROL2", Generic, QByteArray()},
    };

    const Model *found = nullptr;
    // Bytes 5 and 6 must be data bytes before the closing F7; a shorter
    // reply names no model.
    if (reply.size() >= 8) {
        const quint8 maker = quint8(reply.at(5));
        const quint8 family = quint8(reply.at(6));
        for (const Model &model : models) {
            if (model.maker == maker && model.family == family) {
                found = &model;
                break;
            }
        }
        if (!found)
            qDebug().noquote() << "MIDI Manufacturers ID" << QString::number(maker, 16)
                               << "Product model ID" << QString::number(family, 16);
    } else {
        qDebug().noquote() << fullName() << "sent an identity reply too short to name its model";
    }

    // A reply that names no known model also replaces the configuration, with the generic one.
    // Pointers taken earlier from controllerConfig() are invalid after this.
    switch (found ? found->config : int(Generic)) {
    case Apc40mkII: m_config = std::make_unique<CAPC40mkIIConfig>(); break;
    case ApcMini: m_config = std::make_unique<CAPCMiniConfig>(); break;
    case ApcMinimkII: m_config = std::make_unique<CAPCMinimkIIConfig>(); break;
    default: m_config = std::make_unique<CGenericDeviceConfig>(); break;
    }
    if (found) {
        qDebug().noquote() << found->text;
        if (!found->mode.isEmpty() && m_output)
            m_output->sendRaw(reinterpret_cast<const unsigned char *>(found->mode.constData()),
                              found->mode.size());
    }
    // Comes last because the mode message above still needs the output open.
    closeOutputUnlessUserOpened();
}

#include "moc_CMidiDevice.cpp"

// Byte sequences arriving from a MIDI input port, as the MIDI library hands
// them over one message at a time: into the device's callback, identity
// replies choosing the controller's configuration, messages reaching the
// manager's signal. Each message received is turned into the bytes the
// output would send, read back and turned into bytes a second time.

#include "FuzzSupport.h"

#include "CGenericDeviceConfig.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CMidiMessage.h"
#include "FakeMidiBackend.h"

#include <memory>

namespace {

QByteArray wireBytes(const CMidiMessageData &data)
{
    const std::vector<unsigned char> bytes = data.toBytes(-1);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

void checkMessage(const CMidiMessage &m, const CGenericDeviceConfig *config)
{
    m.isValid();
    m.isNote();
    m.isControlChange();
    CMidiMessage::noteName(m.data1());
    m.matches(m, true);
    if (config) {
        config->valueChoices(m);
        config->channelNames(m);
    }
    CMidiMessage edited = m;
    edited.setChannel(m.channel());
    edited.setNumber(m.data1());
    edited.setValue(m.data2());
    const QByteArray first = wireBytes(m.data);
    const CMidiMessageData back(first);
    zenfuzz::expectSameWrite("MIDI message", first.toHex(), wireBytes(back).toHex());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FakeMidiBackend *backend = [] {
        auto *b = new FakeMidiBackend;
        b->inputs = QStringList{QStringLiteral("Pads")};
        b->outputs = QStringList{QStringLiteral("Pads")};
        return b;
    }();
    static CMidiManager *manager = new CMidiManager;
    static CMidiDevice *pads = [] {
        manager->scan();
        CMidiDevice *device = manager->deviceByName(QStringLiteral("Pads"));
        if (!device || !device->openInput())
            zenfuzz::fail("the MIDI input did not open");
        QObject::connect(manager, &CMidiManager::midiInReceived,
                         [device](const CMidiMessage &m) { checkMessage(m, device->controllerConfig()); });
        QObject::connect(manager, &CMidiManager::midiClockReceived,
                         [device](const CMidiMessage &m) { checkMessage(m, device->controllerConfig()); });
        return device;
    }();
    // Every input starts from the generic configuration: the reply of a
    // model the program does not know.
    backend->deliver(0, QByteArray::fromHex("f07e000602112200010000000000f7"));
    zenfuzz::processEvents();
    for (const QByteArray &message : zenfuzz::chunks(data, size, 63)) {
        backend->deliver(0, message, 0.001);
        // Identity replies are applied on the application's thread.
        zenfuzz::processEvents();
    }
    backend->clearSent();
    return 0;
}

// An OSC datagram arriving at the controller's OSC input: messages and
// bundles nested to any depth, every argument type, address patterns that
// the registered methods are matched against, bundles timed for later. Every
// message and bundle the interface hands on is encoded again, decoded again
// and encoded a second time.

#include "FuzzSupport.h"

#include "QOscBundle.h"
#include "QOscInterface.h"
#include "QOscMessage.h"

#include <QColor>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>

#include <limits>

namespace {

void readValues(const QOscMessage &m)
{
    for (const QOscValue &v : m) {
        v.type();
        v.toInt32();
        v.toInt64();
        v.midiData2();
        v.toDouble();
        v.toString();
        v.toBlob();
        v.toColor();
        v.toDateTime();
    }
}

void checkMessage(const QOscMessage &m)
{
    readValues(m);
    const QByteArray first = m.toByteArray();
    const QOscMessage back(first);
    if (!back.isValid())
        zenfuzz::fail("encoded OSC message not decoded", first.toHex());
    zenfuzz::expectSameWrite("OSC message", first.toHex(), back.toByteArray().toHex());
}

void checkBundle(const QOscBundle &b)
{
    for (const QOscMessage &m : b)
        readValues(m);
    const QByteArray first = b.toByteArray();
    const QOscBundle back(first);
    if (!back.isValid())
        zenfuzz::fail("encoded OSC bundle not decoded", first.toHex());
    zenfuzz::expectSameWrite("OSC bundle", first.toHex(), back.toByteArray().toHex());
}

} // namespace

class OscReceiver : public QObject
{
    Q_OBJECT
public slots:
    void onMessage(const QOscMessage &m) { readValues(m); }
};

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qint64 now = 0;
    static OscReceiver receiver;
    static QOscInterface *osc = [] {
        auto *i = new QOscInterface;
        i->setInputEnabled(true);
        i->setClock([] { return now; });
        for (const char *address : {"/zentrova/scene/1/play", "/zentrova/master", "/a", "/a/b/c", "/*"})
            i->addMethod(QString::fromLatin1(address), &receiver, "onMessage");
        QObject::connect(i, &QOscInterface::messageReceived, checkMessage);
        QObject::connect(i, &QOscInterface::bundleReceived, checkBundle);
        return i;
    }();
    now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    osc->processDatagram(QByteArray(reinterpret_cast<const char *>(data), int(size)), QHostAddress::LocalHost);
    // Whatever was timed for later comes due.
    now = std::numeric_limits<qint64>::max() / 2;
    osc->dispatchDueBundles();
    return 0;
}

#include "fuzz_osc.moc"

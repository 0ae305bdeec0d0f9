/*
 * Converts between OSC bundles and their bytes: a fixed eight-byte tag, a time tag, then messages
 * that each follow their own byte size. The bundle is itself the list of its messages, while the
 * time tag sits in a private object the bundle owns. Reading flattens nested bundles into that one
 * list, and writing puts out nothing unless isValid() holds.
 */
#include "QOscBundle.h"

#include <QBuffer>
#include <QIODevice>

#include <cstring>

namespace {
const char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0};
}

QOscBundle::QOscBundle() : d(new QOscBundlePrivate(this)) {}

QOscBundle::QOscBundle(const QByteArray &data) : d(new QOscBundlePrivate(this))
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    read(&buffer);
}

QOscBundle::QOscBundle(QIODevice *dev) : d(new QOscBundlePrivate(this))
{
    read(dev);
}

// The copied private still points back at other, so q_ptr has to be set anew.
QOscBundle::QOscBundle(const QOscBundle &other)
    : QList<QOscMessage>(other), d(new QOscBundlePrivate(*other.d))
{
    d->q_ptr = this;
}

QOscBundle::QOscBundle(QOscBundle &&other) noexcept
    : QList<QOscMessage>(std::move(other)), d(new QOscBundlePrivate(*other.d))
{
    d->q_ptr = this;
}

QOscBundle::~QOscBundle() { delete d; }

QOscBundle &QOscBundle::operator=(const QOscBundle &other)
{
    if (this != &other) {
        QList<QOscMessage>::operator=(other);
        d->timeTag = other.d->timeTag;
    }
    return *this;
}

// Swaps lists and privates, so other leaves with this bundle's old content and frees it; both back
// pointers must follow the swap.
QOscBundle &QOscBundle::operator=(QOscBundle &&other) noexcept
{
    QList<QOscMessage>::swap(other);
    qSwap(d, other.d);
    d->q_ptr = this;
    other.d->q_ptr = &other;
    return *this;
}

QOscValue QOscBundle::timeTag() const { return d->timeTag; }

void QOscBundle::setTimeTag(const QOscValue &timeTag)
{
    if (timeTag.isTimeTag())
        d->timeTag = timeTag;
}

// An empty bundle is invalid, and a single invalid message makes the whole bundle so.
bool QOscBundle::isValid() const
{
    if (!d->timeTag.isTimeTag() || isEmpty())
        return false;
    for (const QOscMessage &m : *this) {
        if (!m.isValid())
            return false;
    }
    return true;
}

QByteArray QOscBundle::toByteArray() const
{
    QByteArray out;
    if (!isValid())
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return out;
}

void QOscBundle::write(QIODevice *dev) const
{
    if (!dev || !isValid())
        return;
    dev->write(kBundleTag, 8);
    d->timeTag.writeData(dev);
    for (const QOscMessage &m : *this) {
        // Serialised on its own first, because the size has to be written before the bytes.
        const QByteArray bytes = m.toByteArray();
        QOscWire::writeInt32(dev, quint32(bytes.size()));
        dev->write(bytes);
    }
}

void QOscBundle::read(QIODevice *dev)
{
    clear();
    readNested(dev, 1);
}

// A wrong or short head leaves the list as it was, which after read() means empty and so invalid.
// Level 1 is the outermost bundle.
void QOscBundle::readNested(QIODevice *dev, int level)
{
    char head[8];
    if (!dev || dev->read(head, 8) != 8 || std::memcmp(head, kBundleTag, 8) != 0)
        return;
    d->timeTag = QOscValue::fromTimeTagRaw(QOscWire::readInt64(dev));

    while (dev->bytesAvailable() > 4) {
        const qint32 length = qint32(QOscWire::readInt32(dev));
        // The element is never taken larger than what the datagram still holds.
        const QByteArray element = QOscWire::readBytes(dev, length);
        // Skips the padding up to a multiple of four: 3 bytes after a length of 5, none after 8.
        if (length > 0)
            QOscWire::skip(dev, (4 - (length & 3)) & 3);

        switch (oscPacketKind(element)) {
        case QOscMessagePacket:
            append(QOscMessage(element));
            break;
        case QOscBundlePacket:
            if (level < MaxNesting) {
                QBuffer inner;
                inner.setData(element);
                inner.open(QIODevice::ReadOnly);
                QOscBundle nested;
                nested.readNested(&inner, level + 1);
                // Appends the nested bundle's messages one by one; its time tag is not kept.
                append(nested);
            }
            break;
        default:
            break;
        }
    }
}

QOscBundle QOscBundle::operator+(const QOscBundle &other) const
{
    QOscBundle b(*this);
    b.append(other);
    return b;
}

#pragma once

#include "QOscValue.h"

#include <QList>
#include <QMetaType>
#include <QRegularExpression>
#include <QString>

class QIODevice;
class QOscBundle;
class QOscMessage;

// What a datagram holds, judged by its first byte.
enum QOscPacketKind { QOscNoPacket = 0, QOscMessagePacket = 1, QOscBundlePacket = 2 };
int oscPacketKind(const QByteArray &data);
int oscPacketKind(QIODevice *dev);

class QOscMessagePrivate
{
public:
    explicit QOscMessagePrivate(QOscMessage *q) : q_ptr(q) {}

    // Turns the address pattern into an anchored expression; a pattern that
    // does not compile leaves the address empty.
    void compile(const QString &pattern);

    QOscMessage *q_ptr;
    QString address;
    // A pattern without wildcards matches itself alone: no expression is
    // compiled for it (that costs far more than the rest of a message for a
    // long address), only compared.
    bool literal = false;
    QRegularExpression expression;
    QString sourceAddress;
};

class QOscMessage : public QList<QOscValue>
{
public:
    QOscMessage();
    explicit QOscMessage(const QString &address);
    // A literal is an address, not a datagram.
    explicit QOscMessage(const char *address) : QOscMessage(QString::fromLatin1(address)) {}
    explicit QOscMessage(const QByteArray &data);
    explicit QOscMessage(QIODevice *dev);
    QOscMessage(const QOscMessage &other);
    QOscMessage(QOscMessage &&other) noexcept;
    ~QOscMessage();
    QOscMessage &operator=(const QOscMessage &other);
    QOscMessage &operator=(QOscMessage &&other) noexcept;

    QString address() const;
    void setAddress(const QString &address);
    QRegularExpression addressExpression() const;
    bool match(const QString &address) const;

    // The sender in dotted text, set by the interface on receipt.
    QString sourceAddress() const;
    void setSourceAddress(const QString &address);

    bool isValid() const;

    QByteArray toByteArray() const;
    void write(QIODevice *dev) const;
    void read(QIODevice *dev);

    QOscMessage operator+(const QOscValue &value) const;
    QOscBundle operator+(const QOscMessage &other) const;

private:
    QOscMessagePrivate *d;
};

Q_DECLARE_METATYPE(QOscMessage)

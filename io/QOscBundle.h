#pragma once

#include "QOscMessage.h"

#include <QList>
#include <QMetaType>

class QIODevice;
class QOscBundle;

class QOscBundlePrivate
{
public:
    explicit QOscBundlePrivate(QOscBundle *q) : q_ptr(q), timeTag(QOscValue::makeImmediate()) {}

    QOscBundle *q_ptr;
    QOscValue timeTag;
};

class QOscBundle : public QList<QOscMessage>
{
public:
    // Each nesting level copies the rest of its datagram, so a hostile packet
    // of deeply nested bundles is cut off at this depth.
    static constexpr int MaxNesting = 8;

    QOscBundle();
    explicit QOscBundle(const QByteArray &data);
    explicit QOscBundle(QIODevice *dev);
    QOscBundle(const QOscBundle &other);
    QOscBundle(QOscBundle &&other) noexcept;
    ~QOscBundle();
    QOscBundle &operator=(const QOscBundle &other);
    QOscBundle &operator=(QOscBundle &&other) noexcept;

    QOscValue timeTag() const;
    void setTimeTag(const QOscValue &timeTag);

    bool isValid() const;

    QByteArray toByteArray() const;
    void write(QIODevice *dev) const;
    void read(QIODevice *dev);

    QOscBundle operator+(const QOscBundle &other) const;

private:
    void readNested(QIODevice *dev, int level);

    QOscBundlePrivate *d;
};

Q_DECLARE_METATYPE(QOscBundle)

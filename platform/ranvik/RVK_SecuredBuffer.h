#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

// A byte buffer shared between the caller and the library's thread; every
// access takes the buffer's own lock.
class RVK_SecuredBuffer
{
public:
    explicit RVK_SecuredBuffer(int size = 512, const QString &objectName = QString());

    QString objectName() const { return m_objectName; }
    int getSize() const;
    // Indexes outside the buffer are ignored on writing and read as 0.
    void setValue(int index, unsigned char value);
    unsigned char getValue(int index) const;
    // Copies min(size, count) bytes in one locked step.
    void setValues(const unsigned char *values, int count);
    // Replaces the content: the buffer then holds exactly count bytes,
    // at most its capacity given at construction.
    void assign(const unsigned char *values, int count);
    int copyTo(unsigned char *target, int count) const;
    QByteArray toByteArray() const;

private:
    mutable QMutex m_mutex;
    QByteArray m_data;
    int m_capacity;
    QString m_objectName;
};

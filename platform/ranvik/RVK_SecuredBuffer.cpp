/*
 * Guards a byte array with one lock per call, so a frame written in one call is never seen half
 * done by a reader that copies it in one call. Reading byte by byte with getValue() gives no such
 * promise.
 */
#include "RVK_SecuredBuffer.h"

#include <cstring>

RVK_SecuredBuffer::RVK_SecuredBuffer(int size, const QString &objectName)
    : m_data(qMax(0, size), '\0'), m_capacity(qMax(0, size)), m_objectName(objectName)
{
    // Shorter frames must not give the memory back: input arrives on every
    // frame and reallocating each time is what the buffer is there to avoid.
    m_data.reserve(m_capacity);
}

int RVK_SecuredBuffer::getSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_data.size();
}

void RVK_SecuredBuffer::setValue(int index, unsigned char value)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < m_data.size())
        m_data.data()[index] = char(value);
}

unsigned char RVK_SecuredBuffer::getValue(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_data.size() ? uchar(m_data.at(index)) : 0;
}

void RVK_SecuredBuffer::setValues(const unsigned char *values, int count)
{
    QMutexLocker lock(&m_mutex);
    // Keeps the size: 3 values put into 512 bytes change only the first 3, and a negative count
    // copies nothing.
    const int n = qBound(0, count, m_data.size());
    if (n > 0)
        std::memcpy(m_data.data(), values, size_t(n));
}

void RVK_SecuredBuffer::assign(const unsigned char *values, int count)
{
    QMutexLocker lock(&m_mutex);
    // Bounded by the capacity, not the current size, so a buffer cut to 24 bytes can grow back to
    // 512.
    const int n = qBound(0, count, m_capacity);
    m_data.resize(n);
    if (n > 0)
        std::memcpy(m_data.data(), values, size_t(n));
}

int RVK_SecuredBuffer::copyTo(unsigned char *target, int count) const
{
    QMutexLocker lock(&m_mutex);
    const int n = qBound(0, count, m_data.size());
    if (n > 0)
        std::memcpy(target, m_data.constData(), size_t(n));
    return n;
}

QByteArray RVK_SecuredBuffer::toByteArray() const
{
    QMutexLocker lock(&m_mutex);
    // A deep copy: returning m_data would share its storage and make the next write reallocate.
    return QByteArray(m_data.constData(), m_data.size());
}

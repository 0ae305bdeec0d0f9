#include "QVexFileBuffer.h"

#include <QDebug>
#include <QTextCodec>

#include <climits>
#include <cstring>
#include <new>

QVexFileBuffer::QVexFileBuffer(QObject *parent)
    : QBuffer(parent)
{
    // Deciphered projects are UTF-8; from the first buffer on, every 8-bit
    // local conversion of the program reads them the same way.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
}

QVexFileBuffer::~QVexFileBuffer()
{
    setBufferSize(0);
}

bool QVexFileBuffer::open(OpenMode mode)
{
    m_pos = 0;
    return QBuffer::open(mode);
}

void QVexFileBuffer::close()
{
    m_pos = 0;
    QBuffer::close();
}

qint64 QVexFileBuffer::size() const
{
    qint64 total = 0;
    for (const QByteArray *chunk : m_chunks)
        total += chunk->size();
    return total;
}

bool QVexFileBuffer::seek(qint64 pos)
{
    m_pos = qMin(pos, m_size);
    if (m_pos < 1)
        m_pos = 0;
    // QIODevice keeps a position of its own that read() and write() advance;
    // it must follow ours or it would ask for a seek on every read.
    if (isOpen())
        QIODevice::seek(m_pos);
    return m_pos == pos;
}

bool QVexFileBuffer::reset()
{
    if (!isOpen())
        return false;
    return seek(0);
}

// readData and writeData move m_pos themselves: QIODevice adds the count
// they return to its own position, so going through seek() here would count
// the bytes twice on that side.
qint64 QVexFileBuffer::readData(char *data, qint64 maxlen)
{
    if (maxlen <= 0)
        return 0;
    const qint64 wanted = qMax<qint64>(0, qMin(maxlen, m_size - m_pos));
    qint64 collected = 0;
    int index = int(m_pos / kChunkSize);
    qint64 offset = m_pos % kChunkSize;
    while (collected < wanted && index < m_chunks.size()) {
        const QByteArray *chunk = m_chunks.at(index);
        const qint64 piece = qMin(wanted - collected, qint64(chunk->size()) - offset);
        if (piece > 0) {
            std::memcpy(data + collected, chunk->constData() + offset, size_t(piece));
            collected += piece;
        }
        ++index;
        offset = 0;
    }
    if (collected < maxlen)
        std::memset(data + collected, 0, size_t(maxlen - collected));
    m_pos += collected;
    return collected;
}

qint64 QVexFileBuffer::writeData(const char *data, qint64 len)
{
    if (len <= 0)
        return 0;
    if (m_pos + len > m_size && !setBufferSize(m_pos + len))
        return -1;
    qint64 written = 0;
    try {
        while (written < len) {
            QByteArray *chunk = m_chunks.at(int(m_pos / kChunkSize));
            const int offset = int(m_pos % kChunkSize);
            const int piece = int(qMin(len - written, kChunkSize - offset));
            const int replaced = qMax(0, qMin(piece, chunk->size() - offset));
            chunk->replace(offset, replaced, data + written, piece);
            written += piece;
            m_pos += piece;
        }
    } catch (const std::bad_alloc &) {
        qDebug().noquote() << QStringLiteral("ERROR in QVexFileBuffer: calling writeData(data, %1) at %2")
                                  .arg(len - written)
                                  .arg(m_pos);
        return -1;
    }
    return len;
}

bool QVexFileBuffer::setBufferSize(qint64 n)
{
    const qint64 needed = n / kChunkSize + (n % kChunkSize ? 1 : 0);
    // A list index is an int; a size beyond that is no file we could hold.
    if (n < 0 || needed > INT_MAX / 2) {
        qDebug().noquote() << QStringLiteral("ERROR in QVexFileBuffer: calling setBufferSize(%1)").arg(n);
        return false;
    }
    try {
        if (size() < n) {
            while (m_chunks.size() < needed)
                m_chunks.append(new QByteArray(int(kChunkSize), Qt::Uninitialized));
            if (n % kChunkSize)
                m_chunks.last()->resize(int(n % kChunkSize));
        }
    } catch (const std::bad_alloc &) {
        qDebug().noquote() << QStringLiteral("ERROR in QVexFileBuffer: calling setBufferSize(%1)").arg(n);
        return false;
    }
    if (n == 0) {
        qDeleteAll(m_chunks);
        m_chunks.clear();
    }
    m_size = n;
    return true;
}

#include "moc_QVexFileBuffer.cpp"

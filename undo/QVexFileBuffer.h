#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QList>

// An in-memory device that keeps its bytes in fixed-size chunks, so that a
// large deciphered project can be assembled block by block without ever
// moving what is already there. QBuffer's own array stays unused; its open
// and close keep the open-mode bookkeeping.
//
// No lock: one writer fills it, readers come after the writer is done.
class QVexFileBuffer : public QBuffer
{
    Q_OBJECT
public:
    static constexpr qint64 kChunkSize = 100000;

    explicit QVexFileBuffer(QObject *parent = nullptr);
    ~QVexFileBuffer() override;

    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override { return m_pos; }
    qint64 size() const override;
    // Clamped to 0..size(); false whenever the clamp changed the request.
    bool seek(qint64 pos) override;
    bool atEnd() const override { return m_pos == m_size; }
    bool reset() override;

    // Grows to n bytes (new bytes uninitialised) or, for 0, frees every
    // chunk; any other smaller n only moves the logical end.
    bool setBufferSize(qint64 n);

    int chunkCount() const { return m_chunks.size(); }
    // For the tests and the curious: the length of one chunk.
    int chunkLength(int index) const { return m_chunks.at(index)->size(); }

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *data, qint64 len) override;

private:
    QList<QByteArray *> m_chunks;
    qint64 m_pos = 0;
    qint64 m_size = 0;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <random>
#include <vector>

// A small keyed cipher for short byte strings: optionally compressed,
// protected by a checksum or a hash, led by one random byte and enciphered
// with a key stream chained to the previous enciphered byte. The two-byte
// header (version, flags) makes a cipher text self-describing.
class ChainCrypt
{
public:
    enum CompressionMode { CompressAuto = 0, CompressAlways = 1, CompressNever = 2 };
    enum IntegrityMode { IntegrityNone = 0, IntegrityChecksum = 1, IntegrityHash = 2 };
    enum Error { NoError = 0, NoKey = 1, BadVersion = 2, IntegrityFailed = 3 };

    enum Flag : quint8 { FlagCompressed = 0x01, FlagChecksum = 0x02, FlagHash = 0x04 };

    static constexpr quint8 kVersion = 3;
    // A cipher text of a few KiB never claims more; a damaged length field
    // must not make decompression allocate up to 4 GiB.
    static constexpr quint32 kMaxPlainLength = 16u * 1024u * 1024u;

    ChainCrypt();
    explicit ChainCrypt(quint64 key);

    void setKey(quint64 key);

    void setCompressionMode(CompressionMode mode) { m_compressionMode = mode; }
    CompressionMode compressionMode() const { return m_compressionMode; }
    void setIntegrityMode(IntegrityMode mode) { m_integrityMode = mode; }
    IntegrityMode integrityMode() const { return m_integrityMode; }
    Error lastError() const { return m_lastError; }

    QByteArray encrypt(const QByteArray &plain);
    QByteArray encryptText(const QString &plain);
    QString encryptToBase64(const QString &plain);
    QString encryptToBase64(const QByteArray &plain);

    QByteArray decrypt(const QByteArray &cipher);
    QByteArray decryptBase64(const QString &base64);
    QString decryptBase64ToText(const QString &base64);
    QString decryptToText(const QByteArray &cipher);

private:
    quint64 m_key = 0;
    std::vector<qint8> m_keyParts;
    CompressionMode m_compressionMode = CompressAuto;
    IntegrityMode m_integrityMode = IntegrityChecksum;
    Error m_lastError = NoError;
    // The cipher's own generator for the leading random byte: reseeding the
    // process-wide one here would disturb everything else that draws on it.
    std::minstd_rand m_random;
};

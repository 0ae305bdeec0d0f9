/*
 * Enciphers and deciphers byte strings with a repeating eight-byte key. Encrypting compresses the
 * data where that pays, puts a checksum or hash of the result in front, adds a random first byte,
 * and XORs this block byte by byte with the key and the previous enciphered byte; decrypting
 * undoes the steps in reverse order. The key must be set before either direction is used. The text
 * and Base64 variants only convert around encrypt() and decrypt().
 */
#include "ChainCrypt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtDebug>

namespace {

quint16 chainCryptChecksum(const QByteArray &data)
{
    return qChecksum(data.constData(), uint(data.size()), Qt::ChecksumIso3309);
}

// Needs at least four bytes, which decrypt() checks first. The quint8 casts keep a byte of 0x80 or
// more from being sign-extended over the others; 00 00 04 00 gives 1024.
quint32 chainCryptBigEndian32(const QByteArray &data)
{
    return (quint32(quint8(data.at(0))) << 24) | (quint32(quint8(data.at(1))) << 16)
           | (quint32(quint8(data.at(2))) << 8) | quint32(quint8(data.at(3)));
}

} // namespace

ChainCrypt::ChainCrypt()
    : m_random(std::minstd_rand::result_type(QDateTime::currentMSecsSinceEpoch() & 0xFFFF))
{
}

ChainCrypt::ChainCrypt(quint64 key)
    : ChainCrypt()
{
    setKey(key);
}

void ChainCrypt::setKey(quint64 key)
{
    m_key = key;
    m_keyParts.clear();
    // Lowest byte first: key 0x0102 gives the parts 0x02, 0x01 and six zeros. Both directions
    // index the parts by position, so the order is part of the format.
    for (int i = 0; i < 8; ++i)
        m_keyParts.push_back(qint8(quint8((key >> (8 * i)) & 0xFF)));
}

QByteArray ChainCrypt::encrypt(const QByteArray &plain)
{
    if (m_keyParts.empty()) {
        qWarning() << "No key set.";
        m_lastError = NoKey;
        return QByteArray();
    }

    quint8 flags = 0;
    QByteArray payload = plain;
    if (m_compressionMode != CompressNever) {
        const QByteArray compressed = qCompress(plain, 9);
        // qCompress() puts a four-byte length in front, so short input tends to grow; in auto mode
        // the plain bytes stay unless the result is strictly smaller.
        if (m_compressionMode == CompressAlways || compressed.size() < plain.size()) {
            payload = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray integrity;
    if (m_integrityMode == IntegrityChecksum) {
        flags |= FlagChecksum;
        // The sum covers the payload after compression, so decrypt() can check it before it
        // decompresses anything.
        const quint16 sum = chainCryptChecksum(payload);
        integrity.append(char(sum >> 8));
        integrity.append(char(sum & 0xFF));
    } else if (m_integrityMode == IntegrityHash) {
        flags |= FlagHash;
        integrity = QCryptographicHash::hash(payload, QCryptographicHash::Sha1);
    }

    QByteArray block;
    block.reserve(1 + integrity.size() + payload.size());
    // Chaining carries this byte into the ones after it, so equal plain texts can give different
    // cipher texts.
    block.append(char(m_random() & 0xFF));
    block.append(integrity);
    block.append(payload);

    quint8 last = 0;
    for (int i = 0; i < block.size(); ++i) {
        // With key parts 0x02, 0x01 and a random byte 0x10, the first output is 0x12; a following
        // 0x41 becomes 0x41 ^ 0x01 ^ 0x12 = 0x52.
        const quint8 c = quint8(block.at(i)) ^ quint8(m_keyParts[size_t(i % 8)]) ^ last;
        block[i] = char(c);
        last = c;
    }

    QByteArray cipher;
    cipher.reserve(2 + block.size());
    cipher.append(char(kVersion));
    cipher.append(char(flags));
    cipher.append(block);
    m_lastError = NoError;
    return cipher;
}

QByteArray ChainCrypt::encryptText(const QString &plain)
{
    return encrypt(plain.toUtf8());
}

QString ChainCrypt::encryptToBase64(const QString &plain)
{
    return encryptToBase64(plain.toUtf8());
}

QString ChainCrypt::encryptToBase64(const QByteArray &plain)
{
    return QString::fromLatin1(encrypt(plain).toBase64());
}

QByteArray ChainCrypt::decrypt(const QByteArray &cipher)
{
    if (m_keyParts.empty()) {
        qWarning() << "No key set.";
        m_lastError = NoKey;
        return QByteArray();
    }
    // Two header bytes and the random byte are the least that encrypt() produces.
    if (cipher.size() < 3)
        return QByteArray();
    if (quint8(cipher.at(0)) != kVersion) {
        m_lastError = BadVersion;
        qWarning() << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const quint8 flags = quint8(cipher.at(1));
    QByteArray block = cipher.mid(2);
    quint8 last = 0;
    for (int i = 0; i < block.size(); ++i) {
        // The enciphered byte is saved before it is overwritten, as the next step chains on it:
        // 0x52 ^ 0x12 ^ 0x01 gives back 0x41.
        const quint8 c = quint8(block.at(i));
        block[i] = char(c ^ last ^ quint8(m_keyParts[size_t(i % 8)]));
        last = c;
    }
    block.remove(0, 1);

    if (flags & FlagChecksum) {
        if (block.size() < 2) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        const quint16 stored = quint16((quint8(block.at(0)) << 8) | quint8(block.at(1)));
        block.remove(0, 2);
        if (stored != chainCryptChecksum(block)) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
    } else if (flags & FlagHash) {
        if (block.size() < 20) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
        const QByteArray stored = block.left(20);
        block.remove(0, 20);
        if (stored != QCryptographicHash::hash(block, QCryptographicHash::Sha1)) {
            m_lastError = IntegrityFailed;
            return QByteArray();
        }
    }

    if (flags & FlagCompressed) {
        // Checked before qUncompress, which allocates the claimed length.
        if (block.size() < 4 || chainCryptBigEndian32(block) > kMaxPlainLength)
            return QByteArray();
        block = qUncompress(block);
    }

    m_lastError = NoError;
    return block;
}

QByteArray ChainCrypt::decryptBase64(const QString &base64)
{
    return decrypt(QByteArray::fromBase64(base64.toLatin1()));
}

QString ChainCrypt::decryptBase64ToText(const QString &base64)
{
    return QString::fromUtf8(decryptBase64(base64));
}

QString ChainCrypt::decryptToText(const QByteArray &cipher)
{
    return QString::fromUtf8(decrypt(cipher));
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The keyed byte cipher of profiles, project files and stored device
// credentials. Three shift registers, loaded from the key, drive a key
// stream; the same call enciphers and deciphers, and every call restarts the
// stream from the key.
//
// Every constant of the stream lives in REZErivu.cpp and is frozen by the
// vectors of its test: changing one makes every stored file unreadable.
class REZErivu
{
public:
    REZErivu();
    virtual ~REZErivu() = default;

    // Keys the registers, then transforms every byte of bytes in place.
    virtual void transformBytes(const QString &key, QByteArray &bytes);
    virtual void setKey(const QString &key);
    // One of ten further stored keys for 1..10; the second profile key otherwise.
    virtual QString keyByIndex(int index) const;
    virtual QString key() const { return m_key; }
    virtual void transformByte(char &byte);

    // The two keys of profile files: new files use the first, older ones the second.
    static QString profileKey();
    static QString legacyProfileKey();

private:
    QString m_key;
    quint32 m_regA;
    quint32 m_regB;
    quint32 m_regC;
    quint32 m_feedbackA;
    quint32 m_feedbackB;
    quint32 m_feedbackC;
    quint32 m_keepA;
    quint32 m_keepB;
    quint32 m_keepC;
    quint32 m_setA;
    quint32 m_setB;
    quint32 m_setC;
    // Key-stream bytes a cached stream used past the registers.
    int m_pendingKeyBytes = 0;
};

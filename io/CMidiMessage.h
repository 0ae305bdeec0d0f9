#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <vector>

// Time and raw bytes of one MIDI message, as received or as to be sent.
class CMidiMessageData
{
public:
    CMidiMessageData() = default;
    explicit CMidiMessageData(const QByteArray &bytes) : bytes(bytes) {}
    CMidiMessageData(int command, int channel, int number, int value);

    void set(int command, int channel, int number, int value);

    // An incoming message (this) recognises the mapped event (other); note
    // on, note off and key pressure of one note count as the same key.
    bool matches(const CMidiMessageData &other, bool compareValue) const;

    // The bytes the output port hands to the library: as many as the status
    // byte calls for, so that a padding byte never reaches the wire as a
    // second message. A value of 0 or more replaces byte 2, limited to 127.
    std::vector<unsigned char> toBytes(int value) const;

    // Number of bytes a message with this status byte carries on the wire;
    // 0 for system exclusive, whose length is its own.
    static int wireLength(unsigned char status);

    double time = 0.0;
    QByteArray bytes;
};

// The MIDI message value of the whole controller: the device it came from
// (or "Any") and its data.
class CMidiMessage
{
public:
    CMidiMessage();
    CMidiMessage(const CMidiMessageData &data, const QString &name);

    void setChannel(int channel);
    void setNumber(int number);
    void setValue(int value);
    // Exactly three bytes: status | channel, data1, data2.
    void set(int status, int channel, int data1, int data2) { data.set(status, channel, data1, data2); }

    const QByteArray &bytes() const { return data.bytes; }
    bool isValid() const;
    bool matches(const CMidiMessage &other, bool compareValue) const;

    int status() const { return byteAt(0) & 0xF0; }
    int channel() const { return byteAt(0) & 0x0F; }
    int data1() const { return byteAt(1); }
    int data2() const { return byteAt(2); }
    bool isNote() const;
    bool isControlChange() const { return !data.bytes.isEmpty() && status() == 0xB0; }

    static QString noteName(int note);

    QString name;
    CMidiMessageData data;

private:
    int byteAt(int i) const { return i < data.bytes.size() ? quint8(data.bytes.at(i)) : 0; }
    void rewrite(int channel, int number, int value);
};

Q_DECLARE_METATYPE(CMidiMessageData)
Q_DECLARE_METATYPE(CMidiMessage)

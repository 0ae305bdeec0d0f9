/*
 * Builds, compares and edits MIDI messages kept as raw bytes. A byte that is not there reads as 0,
 * so short messages can be handled like three-byte ones. CMidiMessage adds the device name and
 * leaves the bytes to CMidiMessageData; its edits rewrite all three bytes, and toBytes later cuts
 * them to the length the status byte calls for.
 */
#include "CMidiMessage.h"

#include <algorithm>

namespace {

int byteOf(const QByteArray &bytes, int i)
{
    return i < bytes.size() ? quint8(bytes.at(i)) : 0;
}

bool isNoteCommand(int command)
{
    return command == 0x80 || command == 0x90 || command == 0xA0;
}

} // namespace

CMidiMessageData::CMidiMessageData(int command, int channel, int number, int value)
{
    set(command, channel, number, value);
}

void CMidiMessageData::set(int command, int channel, int number, int value)
{
    // Nothing is masked here: the channel must lie in 0 to 15, or it would change the command
    // bits. The time stays as it was.
    bytes.clear();
    bytes.append(char(command | channel));
    bytes.append(char(number));
    bytes.append(char(value));
}

bool CMidiMessageData::matches(const CMidiMessageData &other, bool compareValue) const
{
    const int status = byteOf(bytes, 0);
    const int otherStatus = byteOf(other.bytes, 0);
    const int number = byteOf(bytes, 1);
    const int otherNumber = byteOf(other.bytes, 1);
    if (status == otherStatus && number == otherNumber) {
        if (!compareValue)
            return true;
        if (other.bytes.size() < 3)
            return byteOf(bytes, 2) == 0;
        return byteOf(bytes, 2) == byteOf(other.bytes, 2);
    }
    // Different commands can still mean the same key: 0x93 and 0x83 are both note commands on
    // channel 3 and match if the number is equal. The value is not compared on this path, even
    // with compareValue.
    const int command = status & 0xF0;
    const int otherCommand = otherStatus & 0xF0;
    if (command == otherCommand || !isNoteCommand(command) || !isNoteCommand(otherCommand))
        return false;
    return (status & 0x0F) == (otherStatus & 0x0F) && number == otherNumber;
}

int CMidiMessageData::wireLength(unsigned char status)
{
    if (status == 0xF0)
        return 0;
    // Clearing the channel bits lets one test serve all channels: 0xC5 becomes 0xC0 and gives 2.
    const int command = status & 0xF0;
    if (command == 0xC0 || command == 0xD0 || status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF6 || status >= 0xF8)
        return 1;
    return 3;
}

std::vector<unsigned char> CMidiMessageData::toBytes(int value) const
{
    std::vector<unsigned char> out;
    if (bytes.isEmpty())
        return out;
    const int length = wireLength(quint8(bytes.at(0)));
    // System exclusive is copied whole, and value has no effect on it.
    if (length == 0) {
        out.assign(bytes.constBegin(), bytes.constEnd());
        return out;
    }
    out.reserve(length);
    out.push_back(quint8(bytes.at(0)));
    if (length >= 2)
        out.push_back(byteOf(bytes, 1));
    // A program change stored as C0 05 00 stops before this byte and leaves as C0 05. For
    // three-byte messages a value of 200 goes out as 127.
    if (length >= 3)
        out.push_back(value < 0 ? byteOf(bytes, 2) : std::min(value, 127));
    return out;
}

CMidiMessage::CMidiMessage() : name(QStringLiteral("Any")) {}

CMidiMessage::CMidiMessage(const CMidiMessageData &data, const QString &name)
    : name(name), data(data)
{
}

void CMidiMessage::rewrite(int channel, int number, int value)
{
    // The arguments are read before set clears the bytes. A short message grows to three: C0 05
    // moved to channel 2 becomes C2 05 00.
    data.set(byteAt(0) & 0xF0, channel & 0x0F, number, value);
}

void CMidiMessage::setChannel(int channel)
{
    rewrite(channel, byteAt(1), byteAt(2));
}

void CMidiMessage::setNumber(int number)
{
    rewrite(byteAt(0) & 0x0F, number, byteAt(2));
}

void CMidiMessage::setValue(int value)
{
    rewrite(byteAt(0) & 0x0F, byteAt(1), value);
}

bool CMidiMessage::isValid() const
{
    if (data.bytes.isEmpty() || (byteAt(0) & 0xF0) == 0)
        return false;
    return data.bytes.size() <= 2 || byteAt(2) < 0x80;
}

bool CMidiMessage::isNote() const
{
    // Covers note off and note on for all 16 channels; key pressure is left out, unlike in
    // isNoteCommand.
    const int first = byteAt(0);
    return !data.bytes.isEmpty() && first >= 0x80 && first <= 0x9F;
}

bool CMidiMessage::matches(const CMidiMessage &other, bool compareValue) const
{
    if (!data.matches(other.data, compareValue))
        return false;
    // The wildcard works on this side only; "Any" in the other message is compared like a plain
    // name.
    if (name.isEmpty() || name == QLatin1String("Any"))
        return true;
    return name == other.name;
}

QString CMidiMessage::noteName(int note)
{
    static const char *const names[12] = {"C", "C#", "D", "D#", "E", "F",
                                          "F#", "G", "G#", "A", "A#", "B"};
    // Floor division keeps a stray negative number on the right octave
    // instead of indexing before the table.
    const int octave = note >= 0 ? note / 12 : -((11 - note) / 12);
    // Always 0 to 11: note 60 has octave 5 and pitch 0 and gives "C4"; note -1 has octave -1 and
    // pitch 11 and gives "B-2".
    const int pitch = note - octave * 12;
    return QLatin1String(names[pitch]) + QString::number(octave - 1);
}

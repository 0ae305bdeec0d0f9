/*
 * Holds one OSC argument and moves it to and from its big-endian wire form. A QOscValue owns one
 * heap object whose class fixes the kind; conversions, hashing and serialising reach it through
 * virtual calls, and a null pointer answers with defaults and writes nothing. Reading takes two
 * steps: fromTypeTag creates the object for a tag character, then readData fills it from the
 * device. The QOscWire helpers handle byte order, zero padding and short reads. Payload copies and
 * comparisons cast without a check, so the kinds must be compared first.
 */
#include "QOscValue.h"

#include "CheckedValue.h"

#include <QHash>
#include <QIODevice>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Seconds from the start of 1900, where NTP time begins, to the start of 1970, where Unix time
// begins.
constexpr double kEpochOffset = 2208988800.0;
// 2 to the power 32. A raw time tag keeps whole seconds in its upper 32 bits and the fraction in
// its lower 32, so half a second is 2147483648.
constexpr double kFractionScale = 4294967296.0;
// The raw value that OSC reserves for "at once". Read as a time, it would lie one fraction step
// after the start of 1900.
constexpr quint64 kImmediate = 1;

// Takes seconds counted from 1900, not 1970: callers add kEpochOffset first. For dates near the
// present a double resolves about half a microsecond, so the lowest fraction bits carry no
// information.
quint64 rawFromSeconds(double seconds)
{
    // A moment before 1900 has no unsigned representation, and NaN fails every comparison, so it
    // needs its own test.
    if (std::isnan(seconds) || seconds < 0)
        return kImmediate;
    return ZenValue::toInt<quint64>(seconds * kFractionScale);
}

void putChar(QIODevice *dev, char c) { dev->putChar(c); }

} // namespace

namespace QOscWire {

// Signed callers cast to quint32 first, which keeps the bit pattern: -2 goes out as FF FF FF FE on
// a host of either byte order.
void writeInt32(QIODevice *dev, quint32 v)
{
    uchar b[4];
    qToBigEndian(v, b);
    dev->write(reinterpret_cast<const char *>(b), 4);
}

void writeInt64(QIODevice *dev, quint64 v)
{
    uchar b[8];
    qToBigEndian(v, b);
    dev->write(reinterpret_cast<const char *>(b), 8);
}

// Completes a block to a multiple of four bytes: a length of 5 gets 3 zeros, a length of 8 gets
// none. The outer mask turns the 4 that an aligned length yields into 0.
void writePadding(QIODevice *dev, qint64 length)
{
    static const char zeros[4] = {0, 0, 0, 0};
    const qint64 pad = (4 - (length & 3)) & 3;
    if (pad)
        dev->write(zeros, pad);
}

// Unlike writePadding, this adds at least one zero, because the text needs a terminator: "abc"
// gets 1, while "abcd" and the empty string get 4.
void writeString(QIODevice *dev, const QByteArray &latin1)
{
    static const char zeros[4] = {0, 0, 0, 0};
    dev->write(latin1);
    dev->write(zeros, 4 - (latin1.size() & 3));
}

qint64 readFully(QIODevice *dev, char *buf, qint64 n)
{
    qint64 got = dev->read(buf, n);
    // A device error comes back as -1. Counting it as zero bytes lets the fill below cover the
    // whole buffer, so callers never see uninitialised memory.
    if (got < 0)
        got = 0;
    if (got < n)
        std::memset(buf + got, 0, size_t(n - got));
    return got;
}

// A truncated number is not reported. Its missing low bytes read as zero, so an input that ends
// after 01 02 gives 0x01020000.
quint32 readInt32(QIODevice *dev)
{
    uchar b[4];
    readFully(dev, reinterpret_cast<char *>(b), 4);
    return qFromBigEndian<quint32>(b);
}

quint64 readInt64(QIODevice *dev)
{
    uchar b[8];
    readFully(dev, reinterpret_cast<char *>(b), 8);
    return qFromBigEndian<quint64>(b);
}

// Reads up to the terminator and then the padding. It peeks before it consumes, because a chunk of
// 64 bytes may reach past the end of the text into data that belongs to the next value.
QByteArray readString(QIODevice *dev)
{
    QByteArray text;
    char chunk[64];
    for (;;) {
        const qint64 seen = dev->peek(chunk, sizeof chunk);
        if (seen <= 0)
            return text; // no terminator: what came is the text
        const void *zero = std::memchr(chunk, 0, size_t(seen));
        // The text goes on beyond this chunk, so the whole chunk is taken and the search
        // continues.
        if (!zero) {
            text.append(chunk, int(seen));
            dev->read(chunk, seen);
            continue;
        }
        const qint64 len = static_cast<const char *>(zero) - chunk;
        text.append(chunk, int(len));
        // The extra byte is the terminator, which is consumed but not kept.
        dev->read(chunk, len + 1);
        break;
    }
    // Alignment counts from the start of the string, terminator included: "abc" has taken 4 bytes
    // and skips nothing, "abcd" has taken 5 and may skip 3. Only zero bytes are dropped, so a
    // sender that leaves out the padding does not lose the start of its next value.
    qint64 taken = text.size() + 1;
    char c;
    while ((taken & 3) != 0 && dev->peek(&c, 1) == 1 && c == 0) {
        dev->getChar(&c);
        ++taken;
    }
    return text;
}

QByteArray readBytes(QIODevice *dev, qint64 n)
{
    QByteArray out;
    // A length field is signed on the wire, so it can arrive negative; that gives an empty result
    // and consumes nothing.
    if (n <= 0)
        return out;
    // Read in bounded steps so that a claimed length of gigabytes costs only
    // what actually arrives.
    constexpr qint64 kStep = 65536;
    while (n > 0) {
        const qint64 want = qMin(n, kStep);
        const int at = out.size();
        // The buffer grows by one step before the read and is cut back to what came, so no
        // unfilled bytes stay in the result.
        out.resize(at + int(want));
        const qint64 got = dev->read(out.data() + at, want);
        if (got <= 0) {
            out.resize(at);
            break;
        }
        out.resize(at + int(got));
        n -= got;
        // A short read is taken as the end of the data, without another attempt.
        if (got < want)
            break;
    }
    return out;
}

// Consumes by reading, so it works on sequential devices too, and stops early when nothing more
// comes.
void skip(QIODevice *dev, qint64 n)
{
    char buf[4];
    while (n > 0) {
        const qint64 got = dev->read(buf, qMin<qint64>(n, 4));
        if (got <= 0)
            return;
        n -= got;
    }
}

} // namespace QOscWire

// ---------------------------------------------------------------- base

void QOscValuePrivate::writeData(QIODevice *) const {}
// The defaults from here on serve kinds that lack a payload or a conversion: setters do nothing
// and getters return the caller's default. An Int32 therefore answers toBool with the default even
// when it is nonzero. The is-tests compare the stored kind alone, not whether a conversion would
// work.
void QOscValuePrivate::readData(QIODevice *) {}
int QOscValuePrivate::toInt32(int def) const { return def; }
void QOscValuePrivate::setInt32(const int &) {}
bool QOscValuePrivate::isInt32() const { return m_type == QOscValue::Int32; }
qint64 QOscValuePrivate::toInt64(qint64 def) const { return def; }
void QOscValuePrivate::setInt64(const qint64 &) {}
bool QOscValuePrivate::isInt64() const { return m_type == QOscValue::Int64; }
float QOscValuePrivate::toFloat(float def) const { return def; }
void QOscValuePrivate::setFloat(const float &) {}
bool QOscValuePrivate::isFloat32() const { return m_type == QOscValue::Float32; }
double QOscValuePrivate::toDouble(double def) const { return def; }
void QOscValuePrivate::setDouble(const double &) {}
bool QOscValuePrivate::isFloat64() const { return m_type == QOscValue::Float64; }
bool QOscValuePrivate::toBool(bool def) const { return def; }
// Infinitum is not counted as a bool here, although its toBool gives true.
bool QOscValuePrivate::isBool() const { return m_type == QOscValue::True || m_type == QOscValue::False; }
bool QOscValuePrivate::isTrue() const { return m_type == QOscValue::True; }
bool QOscValuePrivate::isFalse() const { return m_type == QOscValue::False; }
bool QOscValuePrivate::isInfinitum() const { return m_type == QOscValue::Infinitum; }
bool QOscValuePrivate::isNil() const { return m_type == QOscValue::Nil; }
char QOscValuePrivate::toChar(char def) const { return def; }
void QOscValuePrivate::setChar(const char &) {}
bool QOscValuePrivate::isChar() const { return m_type == QOscValue::Char; }
QColor QOscValuePrivate::toColor(const QColor &def) const { return def; }
void QOscValuePrivate::setColor(const QColor &) {}
bool QOscValuePrivate::isColor() const { return m_type == QOscValue::Color; }
QString QOscValuePrivate::toString(const QString &def) const { return def; }
void QOscValuePrivate::setString(const QString &) {}
bool QOscValuePrivate::isString() const { return m_type == QOscValue::String; }
QByteArray QOscValuePrivate::toBlob(const QByteArray &def) const { return def; }
void QOscValuePrivate::setBlob(const QByteArray &) {}
bool QOscValuePrivate::isBlob() const { return m_type == QOscValue::Blob; }
QDateTime QOscValuePrivate::toDateTime(const QDateTime &def) const { return def; }
void QOscValuePrivate::setDateTime(const QDateTime &) {}
bool QOscValuePrivate::isTimeTag() const { return m_type == QOscValue::TimeTag; }

// ---------------------------------------------------------------- kinds

namespace {

// Supplies the kind number and clone for a class that names itself as Self. The cast in clone
// holds only if Self really is the object's final class, so a kind that others derive from, such
// as the int and string ones, writes its own clone instead.
template <typename Self, int Kind>
class QOscValueBase : public QOscValuePrivate
{
public:
    QOscValueBase() : QOscValuePrivate(Kind) {}
    QOscValuePrivate *clone() const override { return new Self(static_cast<const Self &>(*this)); }
};

} // namespace

// Also the base of the char kind, which has the same four-byte payload; hence the type parameter.
class QOscInt32Private : public QOscValuePrivate
{
public:
    explicit QOscInt32Private(int type = QOscValue::Int32) : QOscValuePrivate(type) {}
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'i'); }
    void writeData(QIODevice *dev) const override { QOscWire::writeInt32(dev, quint32(m_value)); }
    void readData(QIODevice *dev) override { m_value = qint32(QOscWire::readInt32(dev)); }
    int toInt32(int) const override { return m_value; }
    void setInt32(const int &v) override { m_value = v; }
    qint64 toInt64(qint64) const override { return m_value; }
    float toFloat(float) const override { return float(m_value); }
    double toDouble(double) const override { return double(m_value); }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ (uint(m_value) ^ seed); }
    QOscValuePrivate *clone() const override { return new QOscInt32Private(*this); }
    // The cast is unchecked here and in the other kinds. QOscValue calls copyFrom and equals only
    // after it has found both m_type values equal.
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscInt32Private &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscInt32Private &>(o).m_value; }

    qint32 m_value = 0;
};

// A character travels in a full 32-bit integer, and reading, writing and number conversions are
// inherited.
class QOscCharPrivate : public QOscInt32Private
{
public:
    QOscCharPrivate() : QOscInt32Private(QOscValue::Char) {}
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'c'); }
    // Only the low byte counts. An integer assigned to a char value is stored whole, so 300 is
    // sent as 300 but reads here as 44.
    char toChar(char) const override { return char(m_value & 0xFF); }
    // Sign-extends on every platform, whether or not char is signed there: byte 0xE9 is stored as
    // -23, and toChar masks it back to 0xE9.
    void setChar(const char &c) override { m_value = qint32(qint8(c)); }
    // Needed despite the inherited version, which would build an object that still says Char in
    // m_type but writes the tag 'i'.
    QOscValuePrivate *clone() const override { return new QOscCharPrivate(*this); }
};

class QOscInt64Private : public QOscValueBase<QOscInt64Private, QOscValue::Int64>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'h'); }
    void writeData(QIODevice *dev) const override { QOscWire::writeInt64(dev, quint64(m_value)); }
    void readData(QIODevice *dev) override { m_value = qint64(QOscWire::readInt64(dev)); }
    // Keeps the low 32 bits rather than clamping: 0x100000005 becomes 5, and 0x80000000 becomes
    // -2147483648.
    int toInt32(int) const override { return int(qint32(quint32(quint64(m_value) & 0xFFFFFFFFu))); }
    qint64 toInt64(qint64) const override { return m_value; }
    void setInt64(const qint64 &v) override { m_value = v; }
    float toFloat(float) const override { return float(m_value); }
    double toDouble(double) const override { return double(m_value); }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_value, seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscInt64Private &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscInt64Private &>(o).m_value; }

    qint64 m_value = 0;
};

class QOscFloat32Private : public QOscValueBase<QOscFloat32Private, QOscValue::Float32>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'f'); }
    void writeData(QIODevice *dev) const override
    {
        // Copying the bytes moves the float's bit pattern into an integer for the byte swap. A
        // numeric cast would round the value, and a pointer cast would break the aliasing rules.
        quint32 bits;
        std::memcpy(&bits, &m_value, 4);
        QOscWire::writeInt32(dev, bits);
    }
    void readData(QIODevice *dev) override
    {
        const quint32 bits = QOscWire::readInt32(dev);
        std::memcpy(&m_value, &bits, 4);
    }
    // Both integer conversions go through ZenValue because a plain cast of NaN or of a number
    // outside the target range is undefined in C++.
    int toInt32(int) const override { return ZenValue::toInt<qint32>(double(m_value)); }
    qint64 toInt64(qint64) const override { return ZenValue::toInt<qint64>(double(m_value)); }
    float toFloat(float) const override { return m_value; }
    void setFloat(const float &v) override { m_value = v; }
    double toDouble(double) const override { return double(m_value); }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_value, seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscFloat32Private &>(o).m_value; }
    // Numeric comparison: a NaN value is not equal even to its own copy, while 0.0 and -0.0 are
    // equal. The same holds for Float64.
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscFloat32Private &>(o).m_value; }

    float m_value = 0.0f;
};

class QOscFloat64Private : public QOscValueBase<QOscFloat64Private, QOscValue::Float64>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'd'); }
    void writeData(QIODevice *dev) const override
    {
        quint64 bits;
        std::memcpy(&bits, &m_value, 8);
        QOscWire::writeInt64(dev, bits);
    }
    void readData(QIODevice *dev) override
    {
        const quint64 bits = QOscWire::readInt64(dev);
        std::memcpy(&m_value, &bits, 8);
    }
    int toInt32(int) const override { return ZenValue::toInt<qint32>(double(m_value)); }
    qint64 toInt64(qint64) const override { return ZenValue::toInt<qint64>(double(m_value)); }
    // Narrowing may meet a double beyond the range of float, so it takes the helper instead of a
    // cast.
    float toFloat(float) const override { return ZenValue::toFloat(m_value); }
    double toDouble(double) const override { return m_value; }
    void setDouble(const double &v) override { m_value = v; }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_value, seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscFloat64Private &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscFloat64Private &>(o).m_value; }

    double m_value = 0.0;
};

// A kind whose tag is its entire content. It inherits the empty writeData and readData, so it adds
// a tag to a message but no payload bytes.
template <char Tag, int Kind>
class QOscLiteralPrivate : public QOscValueBase<QOscLiteralPrivate<Tag, Kind>, Kind>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, Tag); }
    // All four kinds answer by themselves and ignore the caller's default: True and Infinitum give
    // true, False and Nil give false.
    bool toBool(bool) const override { return Kind == QOscValue::True || Kind == QOscValue::Infinitum; }
    uint hash(uint seed) const override { return seed ^ uint(Kind) ^ (uint(uchar(Tag)) ^ seed); }
    void copyFrom(const QOscValuePrivate &) override {}
    // Kinds are compared before this is called, and two literals of one kind cannot differ.
    bool equals(const QOscValuePrivate &) const override { return true; }
};

class QOscColorPrivate : public QOscValueBase<QOscColorPrivate, QOscValue::Color>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'r'); }
    void writeData(QIODevice *dev) const override
    {
        // Red takes the top byte and alpha the lowest: red 255, green 128, blue 0, alpha 255
        // becomes 0xFF8000FF. This differs from the alpha-first order of QRgb.
        QOscWire::writeInt32(dev, (quint32(m_value.red()) << 24) | (quint32(m_value.green()) << 16)
                                      | (quint32(m_value.blue()) << 8) | quint32(m_value.alpha()));
    }
    void readData(QIODevice *dev) override
    {
        const quint32 v = QOscWire::readInt32(dev);
        // The result is an RGB colour with 8 bits per channel. QColor also compares the colour
        // model, so a value set from an HSV colour does not equal its own round trip.
        m_value = QColor(int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
    }
    QColor toColor(const QColor &) const override { return m_value; }
    void setColor(const QColor &v) override { m_value = v; }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ (uint(m_value.rgba()) ^ seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscColorPrivate &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscColorPrivate &>(o).m_value; }

    QColor m_value = QColor(0, 0, 0, 0);
};

// Four raw bytes in the order port, status, data1, data2. They are sent as they stand, without a
// byte swap.
class QOscMidiPrivate : public QOscValueBase<QOscMidiPrivate, QOscValue::Midi>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'm'); }
    void writeData(QIODevice *dev) const override { dev->write(reinterpret_cast<const char *>(m_bytes), 4); }
    void readData(QIODevice *dev) override { QOscWire::readFully(dev, reinterpret_cast<char *>(m_bytes), 4); }
    uint hash(uint seed) const override
    {
        // XOR ignores order, so the same bytes in another arrangement hash alike; equals still
        // tells them apart.
        uint h = 0;
        for (quint8 b : m_bytes)
            h ^= uint(int(qint8(b))) ^ seed;
        return seed ^ uint(m_type) ^ h;
    }
    void copyFrom(const QOscValuePrivate &o) override { std::memcpy(m_bytes, static_cast<const QOscMidiPrivate &>(o).m_bytes, 4); }
    bool equals(const QOscValuePrivate &o) const override { return std::memcmp(m_bytes, static_cast<const QOscMidiPrivate &>(o).m_bytes, 4) == 0; }

    quint8 m_bytes[4] = {0, 0, 0, 0};
};

// Also the base of the symbol kind, which differs only in its kind number and its tag.
class QOscStringPrivate : public QOscValuePrivate
{
public:
    explicit QOscStringPrivate(int type = QOscValue::String) : QOscValuePrivate(type) {}
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 's'); }
    // The wire form is Latin-1, so characters outside it do not survive sending, though the value
    // in memory keeps them.
    void writeData(QIODevice *dev) const override { QOscWire::writeString(dev, m_value.toLatin1()); }
    void readData(QIODevice *dev) override { m_value = QString::fromLatin1(QOscWire::readString(dev)); }
    QString toString(const QString &) const override { return m_value; }
    void setString(const QString &v) override { m_value = v; }
    QByteArray toBlob(const QByteArray &) const override { return m_value.toLatin1(); }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_value, seed); }
    QOscValuePrivate *clone() const override { return new QOscStringPrivate(*this); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscStringPrivate &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscStringPrivate &>(o).m_value; }

    QString m_value;
};

class QOscSymbolPrivate : public QOscStringPrivate
{
public:
    QOscSymbolPrivate() : QOscStringPrivate(QOscValue::Symbol) {}
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'S'); }
    // As with char, the inherited clone would give a copy that claims to be a Symbol but writes
    // the tag 's'.
    QOscValuePrivate *clone() const override { return new QOscSymbolPrivate(*this); }
};

class QOscBlobPrivate : public QOscValueBase<QOscBlobPrivate, QOscValue::Blob>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 'b'); }
    // The length field counts the data alone, not the padding: 5 bytes of data take 4 + 5 + 3 = 12
    // bytes in all.
    void writeData(QIODevice *dev) const override
    {
        QOscWire::writeInt32(dev, quint32(m_value.size()));
        dev->write(m_value);
        QOscWire::writePadding(dev, m_value.size());
    }
    void readData(QIODevice *dev) override
    {
        const qint32 length = qint32(QOscWire::readInt32(dev));
        m_value = QOscWire::readBytes(dev, length);
        // Padding follows from the announced length, not from the bytes received: 6 skips 2. A
        // negative length counts as 0 here, matching the empty result of readBytes.
        QOscWire::skip(dev, (4 - (qMax(length, 0) & 3)) & 3);
    }
    QString toString(const QString &) const override { return QString::fromLatin1(m_value); }
    QByteArray toBlob(const QByteArray &) const override { return m_value; }
    void setBlob(const QByteArray &v) override { m_value = v; }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_value, seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_value = static_cast<const QOscBlobPrivate &>(o).m_value; }
    bool equals(const QOscValuePrivate &o) const override { return m_value == static_cast<const QOscBlobPrivate &>(o).m_value; }

    QByteArray m_value;
};

// Keeps the raw 64 bits, so a tag that is read and sent on stays exact; only the conversions to
// and from a date round. A new tag means "immediately".
class QOscTimeTagPrivate : public QOscValueBase<QOscTimeTagPrivate, QOscValue::TimeTag>
{
public:
    void writeTypeTag(QIODevice *dev) const override { putChar(dev, 't'); }
    void writeData(QIODevice *dev) const override { QOscWire::writeInt64(dev, m_raw); }
    void readData(QIODevice *dev) override { m_raw = QOscWire::readInt64(dev); }
    QDateTime toDateTime(const QDateTime &) const override
    {
        // Worked example: 2208988801 in the upper half and 0x80000000 in the lower give
        // 2208988801.5 seconds, which is 1500 ms after 1970. The immediate tag comes out as the
        // start of 1900, so callers who care must ask isImmediate first.
        const double seconds = double(m_raw) / kFractionScale;
        const qint64 ms = ZenValue::toInt<qint64>((seconds - kEpochOffset) * 1000.0);
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    }
    // Works from UTC milliseconds, so the time zone of the given date does not matter. A date
    // before 1900 also ends up as "immediately", through rawFromSeconds.
    void setDateTime(const QDateTime &v) override
    {
        // An invalid moment has no place in time: send it as "immediately".
        m_raw = v.isValid() ? rawFromSeconds(double(v.toMSecsSinceEpoch()) / 1000.0 + kEpochOffset) : kImmediate;
    }
    uint hash(uint seed) const override { return seed ^ uint(m_type) ^ qHash(m_raw, seed); }
    void copyFrom(const QOscValuePrivate &o) override { m_raw = static_cast<const QOscTimeTagPrivate &>(o).m_raw; }
    bool equals(const QOscValuePrivate &o) const override { return m_raw == static_cast<const QOscTimeTagPrivate &>(o).m_raw; }

    quint64 m_raw = kImmediate;
};

using QOscTruePrivate = QOscLiteralPrivate<'T', QOscValue::True>;
using QOscFalsePrivate = QOscLiteralPrivate<'F', QOscValue::False>;
using QOscNilPrivate = QOscLiteralPrivate<'N', QOscValue::Nil>;
using QOscInfinitumPrivate = QOscLiteralPrivate<'I', QOscValue::Infinitum>;

// ---------------------------------------------------------------- QOscValue

QOscValue::QOscValue() : d(new QOscNilPrivate) {}
QOscValue::QOscValue(int v) : d(new QOscInt32Private) { d->setInt32(v); }
QOscValue::QOscValue(qint64 v) : d(new QOscInt64Private) { d->setInt64(v); }
QOscValue::QOscValue(float v) : d(new QOscFloat32Private) { d->setFloat(v); }
QOscValue::QOscValue(double v) : d(new QOscFloat64Private) { d->setDouble(v); }
// The kind is the value here, so the choice of class takes the place of a setter.
QOscValue::QOscValue(bool v) : d(v ? static_cast<QOscValuePrivate *>(new QOscTruePrivate) : new QOscFalsePrivate) {}
QOscValue::QOscValue(char v) : d(new QOscCharPrivate) { d->setChar(v); }
QOscValue::QOscValue(const QColor &v) : d(new QOscColorPrivate) { d->setColor(v); }
QOscValue::QOscValue(const QString &v) : d(new QOscStringPrivate) { d->setString(v); }
QOscValue::QOscValue(const QByteArray &v) : d(new QOscBlobPrivate) { d->setBlob(v); }
QOscValue::QOscValue(const QDateTime &v) : d(new QOscTimeTagPrivate) { d->setDateTime(v); }
QOscValue::~QOscValue() { delete d; }

// Each value owns its object alone, so a copy is a deep one. A null value copies to null.
QOscValue::QOscValue(const QOscValue &other) : d(other.d ? other.d->clone() : nullptr) {}
// The source is left null, not Nil: isNull is true, type gives -1, and it can still be assigned to
// or destroyed.
QOscValue::QOscValue(QOscValue &&other) noexcept : d(other.d) { other.d = nullptr; }

QOscValue &QOscValue::operator=(const QOscValue &other)
{
    if (this == &other)
        return *this;
    // Two values of one kind copy the payload in place and save an allocation. For different kinds
    // the object has to be replaced, since m_type is constant.
    if (d && other.d && d->m_type == other.d->m_type) {
        d->copyFrom(*other.d);
    } else {
        delete d;
        d = other.d ? other.d->clone() : nullptr;
    }
    return *this;
}

QOscValue &QOscValue::operator=(QOscValue &&other) noexcept
{
    // The old object passes to the source and is freed with it, so nothing is deleted here and
    // moving a value onto itself changes nothing.
    qSwap(d, other.d);
    return *this;
}

// This and the assignments below reuse the object if it already has the fitting kind and otherwise
// replace it: the assigned C++ type decides the kind, not the old value. The null test covers
// values that were moved from.
QOscValue &QOscValue::operator=(const QByteArray &v)
{
    if (!d || d->m_type != Blob) { delete d; d = new QOscBlobPrivate; }
    d->setBlob(v);
    return *this;
}

QOscValue &QOscValue::operator=(const QColor &v)
{
    if (!d || d->m_type != Color) { delete d; d = new QOscColorPrivate; }
    d->setColor(v);
    return *this;
}

QOscValue &QOscValue::operator=(const QDateTime &v)
{
    if (!d || d->m_type != TimeTag) { delete d; d = new QOscTimeTagPrivate; }
    d->setDateTime(v);
    return *this;
}

// Text given to a blob turns it into a string, even though a blob can be read with toString.
QOscValue &QOscValue::operator=(const QString &v)
{
    if (!d || (d->m_type != String && d->m_type != Symbol)) { delete d; d = new QOscStringPrivate; }
    d->setString(v);
    return *this;
}

// Not the mirror of assigning an int: a char turns an Int32 value into a Char, whereas an int
// leaves a Char as it is.
QOscValue &QOscValue::operator=(char v)
{
    if (!d || d->m_type != Char) { delete d; d = new QOscCharPrivate; }
    d->setChar(v);
    return *this;
}

QOscValue &QOscValue::operator=(int v)
{
    // A char value is an integer too and keeps its kind, as a symbol keeps
    // its kind when given text.
    if (!d || (d->m_type != Int32 && d->m_type != Char)) { delete d; d = new QOscInt32Private; }
    d->setInt32(v);
    return *this;
}

QOscValue &QOscValue::operator=(float v)
{
    if (!d || d->m_type != Float32) { delete d; d = new QOscFloat32Private; }
    d->setFloat(v);
    return *this;
}

QOscValue &QOscValue::operator=(double v)
{
    if (!d || d->m_type != Float64) { delete d; d = new QOscFloat64Private; }
    d->setDouble(v);
    return *this;
}

QOscValue &QOscValue::operator=(qint64 v)
{
    if (!d || d->m_type != Int64) { delete d; d = new QOscInt64Private; }
    d->setInt64(v);
    return *this;
}

QOscValue &QOscValue::operator=(bool v)
{
    const int want = v ? True : False;
    // Going from true to false means a new object, because the two are separate kinds. An
    // unchanged value costs nothing.
    if (!d || d->m_type != want) {
        delete d;
        d = v ? static_cast<QOscValuePrivate *>(new QOscTruePrivate) : new QOscFalsePrivate;
    }
    return *this;
}

// The pointer overload takes ownership. C++ ranks a conversion to the base pointer above one to
// bool, so the bool constructor is not chosen here.
QOscValue QOscValue::makeTrue() { return QOscValue(new QOscTruePrivate); }
QOscValue QOscValue::makeFalse() { return QOscValue(new QOscFalsePrivate); }
QOscValue QOscValue::makeNil() { return QOscValue(new QOscNilPrivate); }
QOscValue QOscValue::makeInfinitum() { return QOscValue(new QOscInfinitumPrivate); }

// Text passed to the constructor makes a String, so a Symbol has to be asked for by name.
QOscValue QOscValue::makeSymbol(const QString &text)
{
    auto *p = new QOscSymbolPrivate;
    p->setString(text);
    return QOscValue(p);
}

QOscValue QOscValue::makeMidi(quint8 port, quint8 status, quint8 data1, quint8 data2)
{
    auto *p = new QOscMidiPrivate;
    p->m_bytes[0] = port;
    p->m_bytes[1] = status;
    p->m_bytes[2] = data1;
    p->m_bytes[3] = data2;
    return QOscValue(p);
}

// Adds the epoch offset, so 0 gives 2208988800 whole seconds and no fraction. Anything below
// -2208988800 lies before 1900 and becomes the immediate tag.
QOscValue QOscValue::makeTimeTag(qint64 secondsSince1970)
{
    auto *p = new QOscTimeTagPrivate;
    p->m_raw = rawFromSeconds(double(secondsSince1970) + kEpochOffset);
    return QOscValue(p);
}

QOscValue QOscValue::makeImmediate() { return fromTimeTagRaw(kImmediate); }

QOscValue QOscValue::fromTimeTagRaw(quint64 raw)
{
    auto *p = new QOscTimeTagPrivate;
    p->m_raw = raw;
    return QOscValue(p);
}

// Case matters: 's' is a string but 'S' a symbol, and 'i' an integer but 'I' the infinitum
// literal. Until readData runs, the value holds its kind's initial content.
QOscValue QOscValue::fromTypeTag(char tag)
{
    switch (tag) {
    case 'i': return QOscValue(new QOscInt32Private);
    case 'f': return QOscValue(new QOscFloat32Private);
    case 's': return QOscValue(new QOscStringPrivate);
    case 'b': return QOscValue(new QOscBlobPrivate);
    case 'h': return QOscValue(new QOscInt64Private);
    case 't': return QOscValue(new QOscTimeTagPrivate);
    case 'd': return QOscValue(new QOscFloat64Private);
    case 'S': return QOscValue(new QOscSymbolPrivate);
    case 'c': return QOscValue(new QOscCharPrivate);
    case 'r': return QOscValue(new QOscColorPrivate);
    case 'm': return QOscValue(new QOscMidiPrivate);
    case 'T': return QOscValue(new QOscTruePrivate);
    case 'F': return QOscValue(new QOscFalsePrivate);
    case 'N': return QOscValue(new QOscNilPrivate);
    case 'I': return QOscValue(new QOscInfinitumPrivate);
    // A null value rather than Nil, so that isNull tells an unknown tag from a genuine 'N'.
    default: return QOscValue(static_cast<QOscValuePrivate *>(nullptr));
    }
}

// -1 lies outside the Type enum, so a null value matches no kind.
int QOscValue::type() const { return d ? d->m_type : -1; }

bool QOscValue::isBlob() const { return d && d->isBlob(); }
bool QOscValue::isChar() const { return d && d->isChar(); }
bool QOscValue::isColor() const { return d && d->isColor(); }
bool QOscValue::isFloat32() const { return d && d->isFloat32(); }
bool QOscValue::isFloat64() const { return d && d->isFloat64(); }
bool QOscValue::isInt32() const { return d && d->isInt32(); }
bool QOscValue::isInt64() const { return d && d->isInt64(); }
bool QOscValue::isTrue() const { return d && d->isTrue(); }
bool QOscValue::isFalse() const { return d && d->isFalse(); }
bool QOscValue::isNil() const { return d && d->isNil(); }
bool QOscValue::isInfinitum() const { return d && d->isInfinitum(); }
bool QOscValue::isMidi() const { return d && d->m_type == Midi; }
// False for a symbol, which has its own test, although toString serves both.
bool QOscValue::isString() const { return d && d->isString(); }
bool QOscValue::isSymbol() const { return d && d->m_type == Symbol; }
bool QOscValue::isTimeTag() const { return d && d->isTimeTag(); }
bool QOscValue::isBool() const { return d && d->isBool(); }

// The default comes back for a null value and for a kind without this conversion, so it cannot
// show by itself whether the value was convertible: a String holding "5" gives the default.
int QOscValue::toInt32(int def) const { return d ? d->toInt32(def) : def; }
qint64 QOscValue::toInt64(qint64 def) const { return d ? d->toInt64(def) : def; }
float QOscValue::toFloat(float def) const { return d ? d->toFloat(def) : def; }
double QOscValue::toDouble(double def) const { return d ? d->toDouble(def) : def; }
bool QOscValue::toBool(bool def) const { return d ? d->toBool(def) : def; }
char QOscValue::toChar(char def) const { return d ? d->toChar(def) : def; }
QColor QOscValue::toColor(const QColor &def) const { return d ? d->toColor(def) : def; }
QString QOscValue::toString(const QString &def) const { return d ? d->toString(def) : def; }
QByteArray QOscValue::toBlob(const QByteArray &def) const { return d ? d->toBlob(def) : def; }
QDateTime QOscValue::toDateTime(const QDateTime &def) const { return d ? d->toDateTime(def) : def; }

// The index must be 0 to 3 and is not checked. A value that is not MIDI gives 0, which a real byte
// can also be, so isMidi has to settle the difference.
static quint8 midiByte(const QOscValuePrivate *d, int i)
{
    return d && d->m_type == QOscValue::Midi ? static_cast<const QOscMidiPrivate *>(d)->m_bytes[i] : 0;
}

quint8 QOscValue::midiPort() const { return midiByte(d, 0); }
quint8 QOscValue::midiStatus() const { return midiByte(d, 1); }
quint8 QOscValue::midiData1() const { return midiByte(d, 2); }
quint8 QOscValue::midiData2() const { return midiByte(d, 3); }

quint64 QOscValue::timeTagRaw() const
{
    return d && d->m_type == TimeTag ? static_cast<const QOscTimeTagPrivate *>(d)->m_raw : 0;
}

// Other kinds report a raw value of 0, which is not the immediate mark, so they need no separate
// kind test.
bool QOscValue::isImmediate() const { return timeTagRaw() == kImmediate; }

uint QOscValue::hash(uint seed) const { return d ? d->hash(seed) : seed; }

bool QOscValue::operator==(const QOscValue &other) const
{
    // Two null values are equal; a null and a set one are not.
    if (!d || !other.d)
        return d == other.d;
    // Kinds must match exactly: Int32 5 differs from Int64 5, and a String from a Symbol with the
    // same text. The order matters, since equals casts without looking.
    return d->m_type == other.d->m_type && d->equals(*other.d);
}

// Tag and payload are written by separate calls because OSC places all tags of a message before
// the data. A null value writes neither, which keeps the two sections in step.
void QOscValue::writeTypeTag(QIODevice *dev) const
{
    if (d)
        d->writeTypeTag(dev);
}

void QOscValue::writeData(QIODevice *dev) const
{
    if (d)
        d->writeData(dev);
}

// Replaces the payload but never the kind, which must already match the data on the device. Input
// that ends early raises no error here.
void QOscValue::readData(QIODevice *dev)
{
    if (d)
        d->readData(dev);
}

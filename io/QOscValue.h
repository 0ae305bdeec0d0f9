#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>

class QIODevice;

// Implementation of one value kind. Each kind overrides only the conversions
// that make sense for it; everything else falls back to the caller's default.
class QOscValuePrivate
{
public:
    explicit QOscValuePrivate(int type) : m_type(type) {}
    virtual ~QOscValuePrivate() = default;

    virtual void writeTypeTag(QIODevice *dev) const = 0;
    virtual void writeData(QIODevice *dev) const;
    virtual void readData(QIODevice *dev);

    virtual int toInt32(int def) const;
    virtual void setInt32(const int &v);
    virtual bool isInt32() const;

    virtual qint64 toInt64(qint64 def) const;
    virtual void setInt64(const qint64 &v);
    virtual bool isInt64() const;

    virtual float toFloat(float def) const;
    virtual void setFloat(const float &v);
    virtual bool isFloat32() const;

    virtual double toDouble(double def) const;
    virtual void setDouble(const double &v);
    virtual bool isFloat64() const;

    virtual bool toBool(bool def) const;
    virtual bool isBool() const;
    virtual bool isTrue() const;
    virtual bool isFalse() const;
    virtual bool isInfinitum() const;
    virtual bool isNil() const;

    virtual char toChar(char def) const;
    virtual void setChar(const char &v);
    virtual bool isChar() const;

    virtual QColor toColor(const QColor &def) const;
    virtual void setColor(const QColor &v);
    virtual bool isColor() const;

    virtual QString toString(const QString &def) const;
    virtual void setString(const QString &v);
    virtual bool isString() const;

    virtual QByteArray toBlob(const QByteArray &def) const;
    virtual void setBlob(const QByteArray &v);
    virtual bool isBlob() const;

    virtual QDateTime toDateTime(const QDateTime &def) const;
    virtual void setDateTime(const QDateTime &v);
    virtual bool isTimeTag() const;

    virtual uint hash(uint seed) const = 0;

    // Value semantics of QOscValue: a fresh object of the same kind, and an
    // in-place payload copy between two objects of one kind.
    virtual QOscValuePrivate *clone() const = 0;
    virtual void copyFrom(const QOscValuePrivate &other) = 0;
    virtual bool equals(const QOscValuePrivate &other) const = 0;

    const int m_type;
};

class QOscValue
{
public:
    enum Type {
        Blob = 0,
        Char = 1,
        Color = 2,
        Float32 = 3,
        Float64 = 4,
        Int32 = 5,
        Int64 = 6,
        True = 7,
        False = 8,
        Nil = 9,
        Infinitum = 10,
        Midi = 11,
        String = 12,
        Symbol = 13,
        TimeTag = 14
    };

    QOscValue();
    QOscValue(int v);
    QOscValue(qint64 v);
    QOscValue(float v);
    QOscValue(double v);
    QOscValue(bool v);
    QOscValue(char v);
    QOscValue(const QColor &v);
    QOscValue(const QString &v);
    QOscValue(const QByteArray &v);
    QOscValue(const QDateTime &v);
    ~QOscValue();

    QOscValue(const QOscValue &other);
    QOscValue(QOscValue &&other) noexcept;
    QOscValue &operator=(const QOscValue &other);
    QOscValue &operator=(QOscValue &&other) noexcept;

    QOscValue &operator=(const QByteArray &v);
    QOscValue &operator=(const QColor &v);
    QOscValue &operator=(const QDateTime &v);
    QOscValue &operator=(const QString &v);
    QOscValue &operator=(char v);
    QOscValue &operator=(int v);
    QOscValue &operator=(float v);
    QOscValue &operator=(double v);
    QOscValue &operator=(qint64 v);
    QOscValue &operator=(bool v);

    static QOscValue makeTrue();
    static QOscValue makeFalse();
    static QOscValue makeNil();
    static QOscValue makeInfinitum();
    static QOscValue makeSymbol(const QString &text);
    static QOscValue makeMidi(quint8 port, quint8 status, quint8 data1, quint8 data2);
    static QOscValue makeTimeTag(qint64 secondsSince1970);
    static QOscValue makeImmediate();

    // The value of a kind, payload not yet read; null for a character that
    // names no kind. The message reader fills it through readData.
    static QOscValue fromTypeTag(char tag);

    int type() const;
    bool isNull() const { return d == nullptr; }

    bool isBlob() const;
    bool isChar() const;
    bool isColor() const;
    bool isFloat32() const;
    bool isFloat64() const;
    bool isInt32() const;
    bool isInt64() const;
    bool isTrue() const;
    bool isFalse() const;
    bool isNil() const;
    bool isInfinitum() const;
    bool isMidi() const;
    bool isString() const;
    bool isSymbol() const;
    bool isTimeTag() const;
    bool isBool() const;

    int toInt32(int def = 0) const;
    qint64 toInt64(qint64 def = 0) const;
    float toFloat(float def = 0.0f) const;
    double toDouble(double def = 0.0) const;
    bool toBool(bool def = false) const;
    char toChar(char def = 0) const;
    QColor toColor(const QColor &def = QColor()) const;
    QString toString(const QString &def = QString()) const;
    QByteArray toBlob(const QByteArray &def = QByteArray()) const;
    QDateTime toDateTime(const QDateTime &def = QDateTime()) const;

    quint8 midiPort() const;
    quint8 midiStatus() const;
    quint8 midiData1() const;
    quint8 midiData2() const;

    bool isImmediate() const;
    // The raw NTP value of a time tag, 0 for any other kind.
    quint64 timeTagRaw() const;
    static QOscValue fromTimeTagRaw(quint64 raw);

    uint hash(uint seed = 0) const;
    bool operator==(const QOscValue &other) const;
    bool operator!=(const QOscValue &other) const { return !(*this == other); }

    void writeTypeTag(QIODevice *dev) const;
    void writeData(QIODevice *dev) const;
    void readData(QIODevice *dev);

private:
    explicit QOscValue(QOscValuePrivate *p) : d(p) {}

    QOscValuePrivate *d;
};

Q_DECLARE_TYPEINFO(QOscValue, Q_MOVABLE_TYPE);

inline uint qHash(const QOscValue &v, uint seed = 0) { return v.hash(seed); }

// Big-endian helpers of the wire form, shared by values and packets. Reads
// never ask a device for more than it holds: lengths come from the network.
namespace QOscWire {
void writeInt32(QIODevice *dev, quint32 v);
void writeInt64(QIODevice *dev, quint64 v);
void writeString(QIODevice *dev, const QByteArray &latin1);
void writePadding(QIODevice *dev, qint64 length);
// Fills what the device cannot give with zero bytes; returns the bytes read.
qint64 readFully(QIODevice *dev, char *buf, qint64 n);
quint32 readInt32(QIODevice *dev);
quint64 readInt64(QIODevice *dev);
QByteArray readString(QIODevice *dev);
// At most n bytes, never allocating more than arrives.
QByteArray readBytes(QIODevice *dev, qint64 n);
void skip(QIODevice *dev, qint64 n);
}

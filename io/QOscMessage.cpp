/*
 * Parses, matches and writes OSC messages: an address, a string of type tags, then the values. The
 * message is the list of its values, and a private object it owns holds the address and how to
 * match it. compile() settles that whenever the address is set or read: plain text is compared as
 * it stands, and a pattern becomes a regular expression, mostly taken from a cache per thread. A
 * malformed pattern leaves the address empty, which makes the message invalid.
 */
#include "QOscMessage.h"

#include "QOscBundle.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <cstring>

// Judges by the first byte alone; whether the rest is well formed shows only when the packet is
// parsed.
int oscPacketKind(const QByteArray &data)
{
    if (data.isEmpty())
        return QOscNoPacket;
    switch (data.at(0)) {
    case '/': return QOscMessagePacket;
    case '#': return QOscBundlePacket;
    default: return QOscNoPacket;
    }
}

int oscPacketKind(QIODevice *dev)
{
    char c;
    // Peeks, so the byte is still there for the read that follows.
    if (!dev || dev->peek(&c, 1) != 1)
        return QOscNoPacket;
    return oscPacketKind(QByteArray::fromRawData(&c, 1));
}

namespace {

QString translateWildcards(QString p)
{
    p.replace(QLatin1String("."), QLatin1String("\\."));
    p.replace(QLatin1String("("), QLatin1String("\\("));
    p.replace(QLatin1String(")"), QLatin1String("\\)"));
    p.replace(QLatin1String("*"), QLatin1String("[^/]*"));
    p.replace(QLatin1String("[!"), QLatin1String("[^"));
    p.replace(QLatin1String("?"), QLatin1String("."));
    return p;
}

QRegularExpression translatePattern(const QString &pattern)
{
    // Brace lists are cut out of the pattern before the wildcards are
    // translated: translating first would escape a list's dots twice and turn
    // its stars into classes, so /{1.0,2.5} could never match /1.0.
    static const QRegularExpression braces(QStringLiteral("{(([^,]+)(,([^,]+))+)}"));
    QString p;
    int from = 0;
    for (QRegularExpressionMatchIterator it = braces.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        p += translateWildcards(pattern.mid(from, m.capturedStart(0) - from));
        // The captured 1.0,2.5 is escaped to 1\.0\,2\.5, and turning its escaped commas into bars
        // gives 1\.0|2\.5.
        QString list = QRegularExpression::escape(m.captured(1));
        list.replace(QLatin1String("\\,"), QLatin1String("|"));
        p += QLatin1Char('(') + list + QLatin1Char(')');
        from = m.capturedEnd(0);
    }
    p += translateWildcards(pattern.mid(from));

    // Anchored at both ends, so that the pattern /a does not match /a/b.
    QRegularExpression expression(QLatin1Char('^') + p + QLatin1Char('$'));
    expression.isValid(); // compiles now, so that every copy shares the compiled form
    return expression;
}

// Dots and parentheses are not in the list, because the translation escapes them and they stand
// for themselves.
bool isLiteralPattern(const QString &pattern)
{
    // Besides the wildcards, what the translation leaves to the expression
    // as it stands: with none of these the expression is the text itself.
    static const QString special = QStringLiteral("*?[]{}+^$|\\");
    for (const QChar c : pattern) {
        if (special.contains(c))
            return false;
    }
    return true;
}

} // namespace

void QOscMessagePrivate::compile(const QString &pattern)
{
    // An empty pattern takes the long way round and ends with an empty address, hence an invalid
    // message.
    literal = !pattern.isEmpty() && isLiteralPattern(pattern);
    if (literal) {
        expression = QRegularExpression();
        address = pattern;
        return;
    }
    // A controller hears the same few patterns over and over: compiling each
    // one anew would cost more than the rest of parsing. The cache is bounded
    // so that a stream of ever-new patterns cannot grow it, and holds none
    // longer than a real one: a datagram may carry 64 KB of pattern, whose
    // compiled form alone weighs several times that.
    constexpr int kCachedPatterns = 512;
    constexpr int kLongestCachedPattern = 256;
    if (pattern.size() > kLongestCachedPattern) {
        expression = translatePattern(pattern);
        // For example /a[b becomes an expression with an unclosed class; it is invalid, so the
        // address is left empty.
        address = expression.isValid() ? pattern : QString();
        return;
    }
    // One cache per thread needs no lock.
    thread_local QHash<QString, QRegularExpression> cache;
    auto it = cache.constFind(pattern);
    if (it == cache.constEnd()) {
        // A full cache is emptied as a whole, before the insertion, so that the iterator taken
        // next stays valid.
        if (cache.size() >= kCachedPatterns)
            cache.clear();
        it = cache.insert(pattern, translatePattern(pattern));
    }
    expression = *it;
    address = expression.isValid() ? pattern : QString();
}

QOscMessage::QOscMessage() : d(new QOscMessagePrivate(this)) {}

QOscMessage::QOscMessage(const QString &address) : d(new QOscMessagePrivate(this))
{
    d->compile(address);
}

QOscMessage::QOscMessage(const QByteArray &data) : d(new QOscMessagePrivate(this))
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    read(&buffer);
}

QOscMessage::QOscMessage(QIODevice *dev) : d(new QOscMessagePrivate(this))
{
    read(dev);
}

QOscMessage::QOscMessage(const QOscMessage &other)
    : QList<QOscValue>(other), d(new QOscMessagePrivate(*other.d))
{
    d->q_ptr = this;
}

// The new private takes over the content; other keeps its own private object, so it can still be
// destroyed or assigned to.
QOscMessage::QOscMessage(QOscMessage &&other) noexcept
    : QList<QOscValue>(std::move(other)), d(new QOscMessagePrivate(std::move(*other.d)))
{
    d->q_ptr = this;
    other.d->q_ptr = &other;
}

QOscMessage::~QOscMessage() { delete d; }

QOscMessage &QOscMessage::operator=(const QOscMessage &other)
{
    if (this != &other) {
        QList<QOscValue>::operator=(other);
        *d = *other.d;
        d->q_ptr = this;
    }
    return *this;
}

QOscMessage &QOscMessage::operator=(QOscMessage &&other) noexcept
{
    QList<QOscValue>::swap(other);
    qSwap(d, other.d);
    d->q_ptr = this;
    other.d->q_ptr = &other;
    return *this;
}

QString QOscMessage::address() const { return d->address; }

// After a malformed pattern address() returns an empty string, not the text given here.
void QOscMessage::setAddress(const QString &address)
{
    if (address != d->address)
        d->compile(address);
}

// A literal address stores no expression, so one is built here on each call.
QRegularExpression QOscMessage::addressExpression() const
{
    return d->literal ? translatePattern(d->address) : d->expression;
}

bool QOscMessage::match(const QString &address) const
{
    if (d->literal)
        return address == d->address;
    return d->expression.isValid() && d->expression.match(address).hasMatch();
}

QString QOscMessage::sourceAddress() const { return d->sourceAddress; }
void QOscMessage::setSourceAddress(const QString &address) { d->sourceAddress = address; }

// A message without values is invalid too, so it is neither written nor dispatched.
bool QOscMessage::isValid() const
{
    return !d->address.isEmpty() && (d->literal || d->expression.isValid()) && !isEmpty();
}

QByteArray QOscMessage::toByteArray() const
{
    QByteArray out;
    if (!isValid())
        return out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    write(&buffer);
    return out;
}

void QOscMessage::write(QIODevice *dev) const
{
    if (!dev || !isValid())
        return;
    QOscWire::writeString(dev, d->address.toLatin1());
    // The tags of all values come before the first value's data, because a reader needs them to
    // tell the data apart; an int and a float give ",if".
    QByteArray tags;
    tags.reserve(size() + 1);
    tags.append(',');
    {
        QBuffer tagBuffer(&tags);
        // Append keeps the comma already there; otherwise writing would start at the front and
        // overwrite it.
        tagBuffer.open(QIODevice::WriteOnly | QIODevice::Append);
        for (const QOscValue &v : *this)
            v.writeTypeTag(&tagBuffer);
    }
    QOscWire::writeString(dev, tags);
    for (const QOscValue &v : *this)
        v.writeData(dev);
}

void QOscMessage::read(QIODevice *dev)
{
    clear();
    if (!dev)
        return;
    d->compile(QString::fromLatin1(QOscWire::readString(dev)));
    const QByteArray tags = QOscWire::readString(dev);

    static const char known[] = "ifsbhtdScrmTFNI";
    bool wellFormed = tags.startsWith(',');
    // The zero byte is ruled out apart, since strchr would find it as the end of the list. All
    // tags are checked before any value is read: past an unknown one, nobody could tell where the
    // next value starts.
    for (int i = 1; wellFormed && i < tags.size(); ++i)
        wellFormed = tags.at(i) != 0 && std::strchr(known, tags.at(i)) != nullptr;

    if (!wellFormed) {
        // Without usable tags, the rest of the data is kept as one byte-array value.
        append(QOscValue(dev->readAll()));
        return;
    }
    reserve(tags.size() - 1);
    // Each value reads on from where the one before it stopped, so the order of the tags must be
    // kept.
    for (int i = 1; i < tags.size(); ++i) {
        QOscValue v = QOscValue::fromTypeTag(tags.at(i));
        v.readData(dev);
        append(std::move(v));
    }
}

QOscMessage QOscMessage::operator+(const QOscValue &value) const
{
    QOscMessage m(*this);
    m.append(value);
    return m;
}

// Two messages make a bundle, whose time tag is immediate by default.
QOscBundle QOscMessage::operator+(const QOscMessage &other) const
{
    QOscBundle b;
    b.append(*this);
    b.append(other);
    return b;
}

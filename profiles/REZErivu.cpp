#include "REZErivu.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

// The stream constants. Stored files depend on every one of them: they may
// never change (the test vectors catch it when they do).
namespace {
constexpr quint32 kSeedA = 0x5A3C96E1u;
constexpr quint32 kSeedB = 0x2F81D47Bu;
constexpr quint32 kSeedC = 0xC6E0935Du;

constexpr quint32 kFeedbackA = 0x0D4E3B27u;
constexpr quint32 kFeedbackB = 0x01A7C5E9u;
constexpr quint32 kFeedbackC = 0x2B6D1F83u;

// Each register runs narrower than 32 bits: the set mask fills the top bits
// that its keep mask clears.
constexpr quint32 kSetA = 0xE0000000u;
constexpr quint32 kSetB = 0xF8000000u;
constexpr quint32 kSetC = 0xC0000000u;
constexpr quint32 kKeepA = ~kSetA;
constexpr quint32 kKeepB = ~kSetB;
constexpr quint32 kKeepC = ~kSetC;

static_assert((kKeepA & kSetA) == 0 && (kKeepA | kSetA) == 0xFFFFFFFFu, "register A masks");
static_assert((kKeepB & kSetB) == 0 && (kKeepB | kSetB) == 0xFFFFFFFFu, "register B masks");
static_assert((kKeepC & kSetC) == 0 && (kKeepC | kSetC) == 0xFFFFFFFFu, "register C masks");

// Used in place of an empty key; 12 bytes, so it fills all three registers.
const char kDefaultKey[] = "q7Mz#Lk2Tw9!";
static_assert(sizeof(kDefaultKey) - 1 == 12, "the default key fills the three registers");

const char *const kIndexedKeys[10] = {
    "LanternMossway", "CopperHollow", "RiverQuillon", "AmberTinsel", "SaltmarshVane",
    "HarrowFinch", "MidnightOrrery", "PewterLoomwork", "CinderBramble", "GlassKestrel",
};

const char kProfileKey[] = "VorMilkTuba";
const char kLegacyProfileKey[] = "Wendelbrok-Tarquin";

// A key character as one register byte: Latin-1, sign-extended, so that a
// character of 128 or more sets every bit above its own byte.
quint32 keyByte(QChar c)
{
    const ushort u = c.unicode();
    const quint8 latin1 = u > 0xFF ? 0 : quint8(u);
    return quint32(qint32(qint8(latin1)));
}

// One clock of a register; answers the bit that left it. A 1 leaving feeds
// back and sets the top bits, a 0 leaving clears them.
inline quint32 clockedBit(quint32 &reg, quint32 feedback, quint32 keep, quint32 set)
{
    const quint32 out = reg & 1u;
    const quint32 ones = 0u - out;
    reg = (((reg ^ (feedback & ones)) >> 1) | (set & ones)) & (keep | ones);
    return out;
}
struct Registers
{
    quint32 a, b, c;
    const quint32 feedbackA, feedbackB, feedbackC;
    const quint32 keepA, keepB, keepC;
    const quint32 setA, setB, setC;
};

inline quint8 nextKeyByte(Registers &r)
{
    quint32 outB = r.b & 1u;
    quint32 outC = r.c & 1u;
    quint32 k = 0;
    // Branch-free: the register bits are as good as random, so branches on
    // them would mispredict half the time.
    for (int bit = 0; bit < 8; ++bit) {
        const quint32 selectB = 0u - clockedBit(r.a, r.feedbackA, r.keepA, r.setA);
        quint32 b = r.b, c = r.c;
        const quint32 bitB = clockedBit(b, r.feedbackB, r.keepB, r.setB);
        const quint32 bitC = clockedBit(c, r.feedbackC, r.keepC, r.setC);
        r.b = (b & selectB) | (r.b & ~selectB);
        r.c = (r.c & selectB) | (c & ~selectB);
        outB = (bitB & selectB) | (outB & ~selectB);
        outC = (outC & selectB) | (bitC & ~selectB);
        k = (k << 1) | (outB ^ outC);
    }
    return quint8(k);
}

// A byte equal to its key-stream byte stays as it is; this is what makes a
// zero byte come back as the key-stream byte after two passes.
inline void applyKeyByte(char &byte, quint8 k)
{
    const quint8 t = quint8(byte) ^ k;
    if (t != 0)
        byte = char(t);
}

// The key stream depends on the key alone, and the library opens every
// profile under one of two keys: the streams of the last few keys are kept,
// grown to the longest file seen, so that a file costs one pass of XOR
// rather than eight register clocks a byte. Files past the cap are
// transformed register by register.
constexpr int kCachedStreams = 4;
constexpr int kCachedStreamBytes = 2 * 1024 * 1024;

struct CachedStream
{
    quint32 startA = 0, startB = 0, startC = 0;
    quint32 endA = 0, endB = 0, endC = 0;
    QByteArray bytes;
};

QMutex g_streamMutex;
QVector<CachedStream> g_streams;

// The first n bytes (or more) of the stream the registers in r start, or
// an empty array past the cap.
QByteArray cachedKeyStream(const Registers &start, int n)
{
    if (n > kCachedStreamBytes)
        return QByteArray();
    QMutexLocker locker(&g_streamMutex);
    int at = -1;
    for (int i = 0; i < g_streams.size() && at < 0; ++i) {
        const CachedStream &c = g_streams.at(i);
        if (c.startA == start.a && c.startB == start.b && c.startC == start.c)
            at = i;
    }
    if (at < 0) {
        if (g_streams.size() >= kCachedStreams)
            g_streams.removeFirst();
        CachedStream fresh;
        fresh.startA = fresh.endA = start.a;
        fresh.startB = fresh.endB = start.b;
        fresh.startC = fresh.endC = start.c;
        g_streams.append(fresh);
        at = g_streams.size() - 1;
    }
    CachedStream &c = g_streams[at];
    if (c.bytes.size() < n) {
        Registers r = start;
        r.a = c.endA;
        r.b = c.endB;
        r.c = c.endC;
        const int from = c.bytes.size();
        // Grown by half again at least, so that files growing by a few
        // bytes do not extend the stream every time.
        const int to = qMin(kCachedStreamBytes, qMax(n, from + from / 2));
        c.bytes.resize(to);
        char *k = c.bytes.data();
        for (int i = from; i < to; ++i)
            k[i] = char(nextKeyByte(r));
        c.endA = r.a;
        c.endB = r.b;
        c.endC = r.c;
    }
    return c.bytes;
}
} // namespace

REZErivu::REZErivu()
    : m_regA(kSeedA), m_regB(kSeedB), m_regC(kSeedC),
      m_feedbackA(kFeedbackA), m_feedbackB(kFeedbackB), m_feedbackC(kFeedbackC),
      m_keepA(kKeepA), m_keepB(kKeepB), m_keepC(kKeepC),
      m_setA(kSetA), m_setB(kSetB), m_setC(kSetC)
{
}

QString REZErivu::profileKey()
{
    return QString::fromLatin1(kProfileKey);
}

QString REZErivu::legacyProfileKey()
{
    return QString::fromLatin1(kLegacyProfileKey);
}

void REZErivu::transformBytes(const QString &key, QByteArray &bytes)
{
    setKey(key);
    if (bytes.isEmpty())
        return;
    // Whole files go through here: the registers stay in locals for the
    // loop instead of being loaded and stored for every byte.
    Registers r{m_regA, m_regB, m_regC, m_feedbackA, m_feedbackB, m_feedbackC,
                m_keepA, m_keepB, m_keepC, m_setA, m_setB, m_setC};
    char *data = bytes.data();
    const int n = bytes.size();
    const QByteArray stream = cachedKeyStream(r, n);
    if (stream.size() >= n) {
        const char *k = stream.constData();
        for (int i = 0; i < n; ++i)
            applyKeyByte(data[i], quint8(k[i]));
        // The registers stay at the key; a following transformByte first
        // clocks them past the bytes done here.
        m_pendingKeyBytes = n;
        return;
    }
    for (int i = 0; i < n; ++i)
        applyKeyByte(data[i], nextKeyByte(r));
    m_regA = r.a;
    m_regB = r.b;
    m_regC = r.c;
}

void REZErivu::setKey(const QString &key)
{
    m_key = key;
    m_pendingKeyBytes = 0;
    QString work = key.isEmpty() ? QString::fromLatin1(kDefaultKey) : key;
    for (int n = 0; work.size() < 20; ++n)
        work.append(work.at(n));

    for (int i = 0; i < 4; ++i) {
        m_regA = (m_regA << 8) | keyByte(work.at(i));
        m_regB = (m_regB << 8) | keyByte(work.at(4 + i));
        m_regC = (m_regC << 8) | keyByte(work.at(8 + i));
    }
    if (m_regA == 0)
        m_regA = kSeedA;
    if (m_regB == 0)
        m_regB = kSeedB;
    if (m_regC == 0)
        m_regC = kSeedC;
}

QString REZErivu::keyByIndex(int index) const
{
    if (index >= 1 && index <= 10)
        return QString::fromLatin1(kIndexedKeys[index - 1]);
    return legacyProfileKey();
}

void REZErivu::transformByte(char &byte)
{
    Registers r{m_regA, m_regB, m_regC, m_feedbackA, m_feedbackB, m_feedbackC,
                m_keepA, m_keepB, m_keepC, m_setA, m_setB, m_setC};
    for (; m_pendingKeyBytes > 0; --m_pendingKeyBytes)
        nextKeyByte(r);
    applyKeyByte(byte, nextKeyByte(r));
    m_regA = r.a;
    m_regB = r.b;
    m_regC = r.c;
}

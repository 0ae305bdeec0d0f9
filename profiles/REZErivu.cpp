#include "REZErivu.h"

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

// One clock of a register; answers the bit that left it.
inline quint32 clock(quint32 &reg, quint32 feedback, quint32 keep, quint32 set)
{
    if (reg & 1u) {
        reg = ((reg ^ feedback) >> 1) | set;
        return 1u;
    }
    reg = (reg >> 1) & keep;
    return 0u;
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
    char *data = bytes.data();
    for (int i = 0, n = bytes.size(); i < n; ++i)
        transformByte(data[i]);
}

void REZErivu::setKey(const QString &key)
{
    m_key = key;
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
    quint32 outB = m_regB & 1u;
    quint32 outC = m_regC & 1u;
    quint32 k = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (clock(m_regA, m_feedbackA, m_keepA, m_setA))
            outB = clock(m_regB, m_feedbackB, m_keepB, m_setB);
        else
            outC = clock(m_regC, m_feedbackC, m_keepC, m_setC);
        k = ((k << 1) | (outB ^ outC)) & 0xFFu;
    }
    // A byte equal to its key-stream byte stays as it is; this is what makes
    // a zero byte come back as the key-stream byte after two passes.
    const quint8 t = quint8(byte) ^ quint8(k);
    if (t != 0)
        byte = char(t);
}

#pragma once

#include <QtGlobal>

// Where a fixture's block of consecutive channels starts. Addresses are small
// values copied around freely; a fixture embeds its own.
class CFixtureAddr
{
public:
    enum Kind { Dmx = 0, DaliDevice = 1, DaliGroup = 2, LedPixel = 3 };

    virtual ~CFixtureAddr() = default;

    // Zero-based channel over all universes of this kind.
    virtual int absoluteChannel() const;
    // The same, counted from 1.
    virtual int absoluteAddress() const;

    // Kind and universe size are deliberately not compared.
    bool operator==(const CFixtureAddr &other) const
    {
        return address == other.address && universe == other.universe;
    }
    bool operator!=(const CFixtureAddr &other) const { return !(*this == other); }
    bool operator<(const CFixtureAddr &other) const;

    quint16 address = 0; // first channel, from 1; 0 = not patched
    quint16 universe = 1; // from 1
    qint32 channelsPerUniverse = 512;
    qint32 kind = Dmx;

    // Process-wide: the universes a show offers, and the highest universe a
    // fixture may use (also the number of buffers of an output set).
    static int universeCount();
    static void setUniverseCount(int count);
    static quint16 universeMaximum();
    static void setUniverseMaximum(quint16 maximum);

protected:
    CFixtureAddr(quint16 addr, quint16 univ, qint32 perUniverse, qint32 k)
        : address(addr), universe(univ), channelsPerUniverse(perUniverse), kind(k)
    {
    }
};

class CDmxAddr : public CFixtureAddr
{
public:
    CDmxAddr() : CFixtureAddr(0, 1, 512, Dmx) {}
    CDmxAddr(quint16 addr, quint16 univ) : CFixtureAddr(addr, univ, 512, Dmx) {}
    static const CDmxAddr &null();
};

class CDaliAddr : public CFixtureAddr
{
public:
    CDaliAddr() : CFixtureAddr(0, 1, 64, DaliDevice) {}
    static const CDaliAddr &null();
};

class CDaliGroupAddr : public CFixtureAddr
{
public:
    CDaliGroupAddr() : CFixtureAddr(0, 1, 16, DaliGroup) {}
    static const CDaliGroupAddr &null();
};

class CLedPixelAddr : public CFixtureAddr
{
public:
    CLedPixelAddr() : CFixtureAddr(0, 1, 1536, LedPixel) {}
    static const CLedPixelAddr &null();
};

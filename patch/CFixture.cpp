/*
 * Keeps the state shared by patched fixtures: the channels and beams it owns, their plan geometry,
 * the pan and tilt flags and a cached tooltip. Geometry flows one way: shape and size go into the
 * members first, the beams then derive offsets and rectangles from them, and the bounding
 * rectangle is joined from those. Changes to the pan and tilt flags advance the patch generation,
 * while a new name or index only marks the tooltip stale until it is next asked for.
 */
#include "CFixture.h"

#include "CChannel.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"

CFixture::CFixture(CFixtureAddr *addr) : m_addr(addr) {}

CFixture::~CFixture()
{
    // The channels go while the flag array they point into still exists, since members are
    // destroyed after this body. The address object and the profile are not deleted here.
    qDeleteAll(m_channels);
    qDeleteAll(m_beams);
}

void CFixture::linkFadeFlags()
{
    // Every channel lets go of its flag before the resize, which can move the storage and leave
    // old pointers dangling.
    for (CChannel *channel : qAsConst(m_channels)) {
        if (channel)
            channel->linkFadeCopy(nullptr);
    }
    m_fadeFlags.resize(m_channels.size());
    for (int i = 0; i < m_channels.size(); ++i) {
        // A null channel keeps this 0, so flag positions still match channel positions.
        m_fadeFlags[i] = 0;
        if (CChannel *channel = m_channels.at(i))
            channel->linkFadeCopy(&m_fadeFlags[i]);
    }
}

QString CFixture::displayName() const
{
    // The name is substituted last, so a name that itself contains "%1" stays as typed.
    return QStringLiteral("#%1.%2").arg(m_index).arg(m_name);
}

bool CFixture::hasColorMixing() const
{
    return false;
}

void CFixture::setProperties(const SFixtureProperties &p)
{
    if (p.shape != m_shape || p.size != m_size || p.angle != m_angle) {
        m_shape = p.shape;
        m_size = p.size;
        m_angle = p.angle;
        // A rectangle spreads its beams over three times the width.
        const int widthFactor = m_shape == Rectangle ? 3 : 1;
        // With size 30, a rectangle's beam at profile position (0.5, 0.5) gets the offset (45,
        // 15).
        for (CFixtureBeam *beam : qAsConst(m_beams)) {
            if (const CFPXBeam *pb = beam->profileBeam())
                beam->setOffset(CFixtureBeam::scaledOffset(float(widthFactor * m_size), float(m_size), *pb));
            beam->updateRect();
        }
        updateBoundingRect();
    }
    // A name or a place on the plan changes no output: readers of the
    // patch need not work it out again for those.
    if (p.invertPan != m_invertPan || p.invertTilt != m_invertTilt || p.swapPanTilt != m_swapPanTilt) {
        // Set directly rather than through the setters, so changing all three moves the generation
        // once.
        m_invertPan = p.invertPan;
        m_invertTilt = p.invertTilt;
        m_swapPanTilt = p.swapPanTilt;
        patchgeneration::advance();
    }
    m_name = p.name;
    m_position = p.position;
    m_flag = p.flag;
    m_toolTipStale = true;
}

void CFixture::toolTip()
{
    m_toolTipText = displayName();
    m_toolTipStale = false;
}

void CFixture::readExtraXml(QXmlStreamReader &) {}

void CFixture::writeExtraXml(QXmlStreamWriter &) const {}

void CFixture::setName(const QString &name)
{
    m_name = name;
    m_toolTipStale = true;
}

void CFixture::setIndex(int index)
{
    m_index = index;
    m_toolTipStale = true;
}

void CFixture::setSize(int size)
{
    if (size == m_size)
        return;
    m_size = size;
    for (CFixtureBeam *beam : qAsConst(m_beams)) {
        if (const CFPXBeam *pb = beam->profileBeam())
            beam->setOffset(CFixtureBeam::scaledOffset(float(size), float(size), *pb));
        beam->updateRect();
    }
    updateBoundingRect();
}

void CFixture::setAngle(float angle)
{
    if (angle == m_angle)
        return;
    m_angle = angle;
    for (CFixtureBeam *beam : qAsConst(m_beams))
        beam->updateRect();
    updateBoundingRect();
}

SFixtureProperties CFixture::properties() const
{
    SFixtureProperties p;
    p.name = m_name;
    p.invertPan = m_invertPan;
    p.invertTilt = m_invertTilt;
    p.swapPanTilt = m_swapPanTilt;
    p.position = m_position;
    p.flag = m_flag;
    p.size = m_size;
    p.shape = m_shape;
    p.angle = m_angle;
    return p;
}

int CFixture::channelIndexOf(const CChannel *channel) const
{
    return m_channels.indexOf(const_cast<CChannel *>(channel));
}

CFPXChannel *CFixture::profileChannelAt(int position) const
{
    return m_profile ? m_profile->channelAt(position) : nullptr;
}

CFPXChannel *CFixture::profileChannelForAddress(int address) const
{
    return profileChannelAt(address - int(m_addr->address));
}

CChannel *CFixture::channelForAddress(int address) const
{
    // Signed arithmetic makes an address below the block negative: start 10 gives position 2 for
    // address 12 and -1 for 9.
    const int position = address - int(m_addr->address);
    if (position < 0 || position >= m_channels.size())
        return nullptr;
    return m_channels.at(position);
}

QList<CFixtureBeam *> CFixture::beamsOfChannel(int position) const
{
    QList<CFixtureBeam *> result;
    const CFPXChannel *channel = profileChannelAt(position);
    if (!channel)
        return result;
    for (CFixtureBeam *beam : m_beams) {
        if (beam->hasChannel(channel))
            result.append(beam);
    }
    return result;
}

QString CFixture::currentToolTip()
{
    if (m_toolTipStale)
        toolTip();
    return m_toolTipText;
}

void CFixture::updateBoundingRect()
{
    // Starts null, which united() ignores; without beams it stays null. The result is relative to
    // the fixture's position.
    QRect r;
    for (const CFixtureBeam *beam : qAsConst(m_beams))
        r = r.united(beam->rect().translated(beam->offset()));
    m_boundingRect = r;
}

#include "CFixtureBeam.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFixture.h"
#include "VexGlobals.h"

#include <QPointF>

#include <atomic>
#include <cmath>

namespace {

// How many beams of its own profile drive a channel. A channel outside any
// mode can only answer from the beam numbers it states.
int beamCountOfChannel(const CFPXChannel *channel)
{
    const CFPXFixture *profile = channel->mode() ? channel->mode()->profile() : nullptr;
    if (!profile)
        return channel->beamIndexes().size();
    int count = 0;
    for (const CFPXBeam *beam : profile->beams()) {
        if (beam->hasChannel(channel))
            ++count;
    }
    return count;
}

// Truncates as the int conversion does, within +-2^24 (far past any plan,
// and far enough inside the int range that the plan's rectangles around the
// beam stay within it); NaN gives 0.
constexpr float kFarthestOffset = 16777216.0f;

int boundedOffset(float v)
{
    if (!(v == v))
        return 0;
    return int(qBound(-kFarthestOffset, v, kFarthestOffset));
}

QPointF rectCentre(const QRect &rect)
{
    return QPointF(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
}

std::atomic<quint64> g_patchGeneration{1};

} // namespace

quint64 patchgeneration::current()
{
    return g_patchGeneration.load(std::memory_order_acquire);
}

void patchgeneration::advance()
{
    g_patchGeneration.fetch_add(1, std::memory_order_acq_rel);
}

CFixtureBeam::CFixtureBeam(CFixture *fixture, CFPXBeam *profileBeam, int index)
    : m_profileBeam(profileBeam), m_index(index), m_fixture(fixture)
{
    patchgeneration::advance();
    if (m_fixture && m_profileBeam) {
        const float size = float(m_fixture->size());
        m_offset = scaledOffset(size, size, *m_profileBeam);
    }
    updateRect();
}

void CFixtureBeam::ensureImages() const
{
    if (!m_beamImage.isNull())
        return;
    const int side = beamImageSize();
    m_wheelImage = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_wheelImage.fill(Qt::black);
    m_beamImage = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_beamImage.fill(Qt::black);
}

void CFixtureBeam::setFlatPicture(const QColor &colour) const
{
    ensureImages();
    const QRgb argb = colour.rgba();
    if (m_flatPictureKey != 0 && m_beamImage.cacheKey() == m_flatPictureKey && argb == m_flatPictureColour)
        return;
    m_flatPictureColour = argb;
    m_flatPictureKey = m_beamImage.cacheKey();
    m_flatFillOwed = true;
}

void CFixtureBeam::payFlatFill() const
{
    m_flatFillOwed = false;
    // Drawn over since the colour was set: the drawing is the picture.
    if (m_beamImage.cacheKey() != m_flatPictureKey)
        return;
    m_beamImage.fill(QColor::fromRgba(m_flatPictureColour));
    m_flatPictureKey = m_beamImage.cacheKey();
}

void CFixtureBeam::followLook() const
{
    setFlatPicture(m_look->color);
}

bool CFixtureBeam::flatPicture(QRgb *pixel) const
{
    if (m_look->flatPictureOwed)
        followLook();
    if (m_flatPictureKey == 0 || m_beamImage.cacheKey() != m_flatPictureKey
        || m_beamImage.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    *pixel = qPremultiply(m_flatPictureColour);
    return true;
}

CFixtureBeam::~CFixtureBeam()
{
    // The show that lent the place takes back only the looks of beams that
    // still live.
    if (m_look != &m_ownLook)
        m_look->holder = nullptr;
    patchgeneration::advance();
}

void CFixtureBeam::lendLook(LookState *place)
{
    *place = *m_look;
    place->holder = this;
    if (m_look != &m_ownLook)
        m_look->holder = nullptr;
    m_look = place;
}

void CFixtureBeam::takeLookBack()
{
    if (m_look == &m_ownLook)
        return;
    m_ownLook = *m_look;
    m_ownLook.holder = nullptr;
    m_look->holder = nullptr;
    m_look = &m_ownLook;
}

void CFixtureBeam::setProfileBeam(CFPXBeam *beam)
{
    m_profileBeam = beam;
    patchgeneration::advance();
}

QPoint CFixtureBeam::scaledOffset(float width, float height, const CFPXBeam &profileBeam)
{
    return QPoint(boundedOffset(width * profileBeam.posX()), boundedOffset(height * profileBeam.posY()));
}

void CFixtureBeam::updateRect()
{
    if (!m_fixture) {
        m_rect = QRect();
        return;
    }
    const int size = m_fixture->size();
    const int width = m_fixture->shape() == CFixture::Rectangle ? 3 * size : size;
    m_rect = QRect(0, 0, width, size);
}

const QList<CFPXChannel *> &CFixtureBeam::channels() const
{
    static const QList<CFPXChannel *> none;
    return m_profileBeam ? m_profileBeam->channels() : none;
}

bool CFixtureBeam::hasChannel(const CFPXChannel *channel) const
{
    return m_profileBeam && m_profileBeam->hasChannel(channel);
}

CFPXChannel *CFixtureBeam::findMatchingChannel(const CFPXChannel *channel) const
{
    if (!channel || !m_profileBeam)
        return nullptr;
    // On a multi-beam fixture only a channel that drives a single beam has a
    // counterpart; one shared by several beams stands for all of them.
    if (m_fixture && m_fixture->beamCount() >= 2 && beamCountOfChannel(channel) != 1)
        return nullptr;
    for (CFPXChannel *own : m_profileBeam->channels()) {
        if (own->getType() == channel->getType() && own->presetCount() == channel->presetCount())
            return own;
    }
    return nullptr;
}

bool CFixtureBeam::hasDimmerPreset() const
{
    return m_profileBeam && m_profileBeam->hasDimmer();
}

bool CFixtureBeam::hasPanTilt() const
{
    return m_profileBeam && m_profileBeam->hasPanTilt();
}

bool CFixtureBeam::hasColorMixing() const
{
    return m_profileBeam && m_profileBeam->hasColorMix();
}

QPoint CFixtureBeam::position2D() const
{
    if (!m_fixture)
        return m_offset + rectCentre(m_rect).toPoint();
    const QPoint position = m_fixture->position();
    const QPointF local = QPointF(m_offset) + rectCentre(m_rect);
    const double angle = m_fixture->angle();
    if (angle == 0.0)
        return position + local.toPoint();

    // The fixture turns about the centre of its own symbol, which has the
    // size every beam rectangle of the fixture has.
    const int size = m_fixture->size();
    const int width = m_fixture->shape() == CFixture::Rectangle ? 3 * size : size;
    const QPointF centre = rectCentre(QRect(0, 0, width, size));
    const double radians = angle * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const QPointF v = local - centre;
    const QPointF turned(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
    return position + (centre + turned).toPoint();
}

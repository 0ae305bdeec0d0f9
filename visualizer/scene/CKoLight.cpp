/*
 * Turns a profile's lamp data into the values a beam is drawn with. A light starts with defaults;
 * setupLight then takes temperature, opening and output from the profile, picks the kind by
 * fixture type and ends in setLux. The flux derives from lux and beam angle together, so the angle
 * has to be in place before setLux runs.
 */
#include "CKoLight.h"

#include "CKoFixture.h"

#include "CFPXBeam.h"
#include "CFPXFixture.h"

#include <QtMath>

#include <cmath>

namespace {

int CKoLight_channel(double value)
{
    return qBound(0, int(std::round(value)), 255);
}

} // namespace

CKoLight::CKoLight(CDmxFixture *fixture, CFPXBeam *profileBeam, int index)
    : CDmxFixtureBeam(fixture, profileBeam, index)
{
    m_type = LightType;
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    m_name = QStringLiteral("%1 Light %2").arg(profile ? profile->fileBaseName().toLower() : QString()).arg(index);
    if (profileBeam)
        m_gridPosition = QPoint(int(profileBeam->posX()), int(profileBeam->posY()));
    setLux(m_lux);
}

CKoLight::~CKoLight() = default;

// CKoObject's version would write an OBJECT element, which reads back as a plain node. Nodes hung
// under a light are not written either.
void CKoLight::writeXml(QXmlStreamWriter &) const
{
}

void CKoLight::setLux(int lux)
{
    m_lux = lux;
    // A cone covers a solid angle of 2 pi (1 - cos(half its opening)). For 30 degrees that is
    // about 0.214, so 1000 lux gives 0.214 * 25 * 1000, about 5350.
    const double halfAngle = qDegreesToRadians(double(m_beamAngle)) / 2.0;
    m_luminousFlux = float(2.0 * M_PI * (1.0 - std::cos(halfAngle)) * 25.0 * lux);
}

void CKoLight::setupLight()
{
    const CFPXFixture *profile = m_fixture ? m_fixture->profile() : nullptr;
    if (!profile)
        return;
    CFPXFixture *writable = const_cast<CFPXFixture *>(profile);
    m_enabled = 1;
    m_colorTemperature = profile->lampTemperature();
    m_color = colorOfTemperature(m_colorTemperature);
    m_beamAngle = float(profile->beamOpening());

    int defaultLux = 0;
    switch (profile->fixtureType()) {
    case CFPXFixture::Head:
        if (profile->beamType() != 0 && profile->beamType() != 1)
            return;
        defaultLux = 3000;
        m_kindCode = profile->beamType() == 0 ? SpotKind : BeamKind;
        break;
    case CFPXFixture::Scan:
    case CFPXFixture::Roller:
    case CFPXFixture::Multi:
        defaultLux = 1500;
        m_kindCode = SpotKind;
        break;
    case CFPXFixture::Trad:
    case CFPXFixture::Led:
        defaultLux = 800;
        m_kindCode = WashKind;
        break;
    case CFPXFixture::Panel:
        defaultLux = 200;
        m_kindCode = PanelKind;
        m_beamAngle = 90.0f;
        break;
    case CFPXFixture::Object:
    case CFPXFixture::Strip:
    case CFPXFixture::Matrix:
        defaultLux = 500;
        m_kindCode = PixelKind;
        m_enabled = 0;
        break;
    default:
        return;
    }
    // The profile keeps the default, so every light of it and the profile
    // editor see the same output.
    if (profile->lampOutput() < 1)
        writable->setLampOutput(defaultLux);
    // Comes after the switch because a Panel replaces the opening with 90 degrees, and the flux
    // depends on it.
    setLux(profile->lampOutput());
    m_secondKindCode = m_kindCode;
}

QColor CKoLight::colorOfTemperature(int kelvin)
{
    // The floor keeps u at 10 or more, so the logarithm of u stays defined. At 6600 K u is 66:
    // green comes to 255.6 and is clamped to 255, blue is 255, and the light is white.
    const int t = qMax(kelvin, 1000);
    double v = 0.0;
    if (t > 40000) {
        // Equals u - 60 at 40000 K (400 - 60), so hotter lights keep the colour of that limit.
        v = 340.0;
    } else {
        const int u = t / 100;
        if (u < 67) {
            const int green = CKoLight_channel(99.4708025861 * std::log(double(u)) - 161.1195681661);
            int blue = 255;
            if (u < 20)
                blue = 0;
            else if (u <= 65)
                blue = CKoLight_channel(138.5177312231 * std::log(double(u - 10)) - 305.0447927307);
            return QColor(255, green, blue);
        }
        v = u - 60;
    }
    return QColor(CKoLight_channel(329.698727446 * std::pow(v, -0.1332047592)),
                  CKoLight_channel(288.1221695283 * std::pow(v, -0.0755148492)), 255);
}

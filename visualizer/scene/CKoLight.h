#pragma once

#include "CFixtureBeam.h"
#include "CKoObject.h"

#include <QColor>
#include <QPoint>

class CKoFixture;

// The light of one beam of a visualizer fixture: a scene node hanging under
// its bulb and the beam of the shared patch model. Lights are never saved;
// they come back with their fixture.
class CKoLight : public CKoObject, public CDmxFixtureBeam
{
public:
    // Light kinds the renderer tells apart; 5 to 8 draw rectangular beams.
    enum Kind { SpotKind = 1, WashKind = 3, BeamKind = 4, PixelKind = 7, PanelKind = 8 };

    // Made by the core builder while the fixture is still being built, so
    // the owner fixture is set afterwards by the fixture.
    CKoLight(CDmxFixture *fixture, CFPXBeam *profileBeam, int index);
    ~CKoLight() override;

    // Writes nothing.
    void writeXml(QXmlStreamWriter &writer) const override;

    // The profile's lamp values: enabling, colour temperature, opening, kind
    // and illuminance, by fixture type.
    void setupLight();
    // Stores the illuminance and recomputes the luminous flux.
    void setLux(int lux);

    // The colour of a light of that temperature in kelvin.
    static QColor colorOfTemperature(int kelvin);

    float beamAngle() const { return m_beamAngle; }
    void setBeamAngle(float degrees) { m_beamAngle = degrees; }
    // 1: falls of the dimmer fade out over a few frames.
    int smoothingMode() const { return m_smoothingMode; }
    void setSmoothingMode(int mode) { m_smoothingMode = mode; }
    float luminousFlux() const { return m_luminousFlux; }
    QColor color() const { return m_color; }
    // The beam type, 0 to 8: which of iris and shutters the beam has.
    int kindCode() const { return m_kindCode; }
    void setKindCode(int code) { m_kindCode = code; }
    const float *frameADepths() const { return m_frameADepths; }
    const float *frameBDepths() const { return m_frameBDepths; }
    float framesAngle() const { return m_framesAngle; }
    // The intensity profile across the beam.
    int secondKindCode() const { return m_secondKindCode; }
    void setSecondKindCode(int code) { m_secondKindCode = code; }
    // Each blade's depth at either end of its edge, and the blades' turn.
    void setFrames(const float frameA[4], const float frameB[4], float angle)
    {
        for (int i = 0; i < 4; ++i) {
            m_frameADepths[i] = frameA[i];
            m_frameBDepths[i] = frameB[i];
        }
        m_framesAngle = angle;
    }
    // 1: a beam light; 0: drawn as a point light.
    int enabled() const { return m_enabled; }
    float wheelSpeedFactor() const { return m_wheelSpeedFactor; }
    int lux() const { return m_lux; }
    int colorTemperature() const { return m_colorTemperature; }

    // Column and row of the beam in its fixture's beam grid.
    QPoint gridPosition() const { return m_gridPosition; }
    void setGridPosition(const QPoint &position) { m_gridPosition = position; }

private:
    float m_beamAngle = 30.0f;
    int m_smoothingMode = 0;
    float m_luminousFlux = 0.0f;
    QColor m_color = Qt::white;
    int m_kindCode = SpotKind;
    float m_frameADepths[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_frameBDepths[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_framesAngle = 0.0f;
    int m_secondKindCode = SpotKind;
    int m_enabled = 1;
    float m_wheelSpeedFactor = 1.0f;
    int m_lux = 1000;
    int m_colorTemperature = 6600;
    QPoint m_gridPosition;
};

#pragma once

#include "CKoObject.h"

// An invisible joint that turns its children about one axis between two
// angles. Fixtures turn their heads with two of them (pan and tilt).
class CKoMotor : public CKoObject
{
public:
    enum Axis { AxisY = 1, AxisX = 2, AxisZ = 3 };

    CKoMotor();

    void readXml(QXmlStreamReader &reader, int version) override;
    void writeXml(QXmlStreamWriter &writer) const override;

    // 1 = Y, 2 = X, 3 = Z; any other value turns nothing.
    int axis() const { return m_axis; }
    void setAxis(int axis) { m_axis = axis; }
    float maxAngle() const { return m_maxAngle; }
    void setMaxAngle(float degrees) { m_maxAngle = degrees; }
    float minAngle() const { return m_minAngle; }
    void setMinAngle(float degrees) { m_minAngle = degrees; }
    float degreesPerSecond() const { return m_degreesPerSecond; }
    void setDegreesPerSecond(float speed) { m_degreesPerSecond = speed; }
    bool inverted() const { return m_inverted; }

private:
    int m_axis = AxisX;
    float m_maxAngle = 360.0f;
    float m_minAngle = 0.0f;
    float m_degreesPerSecond = 120.0f;
    bool m_inverted = false;
};

#pragma once

#include "CDmxFixture.h"
#include "CFPXWheelImage.h"
#include "CKoObject.h"

#include <QColor>
#include <QMap>

class CKoLight;
class QOpenGLTexture;

namespace zov3e2 {
struct SFixtureEntry;
struct SFixturePosEntry;
} // namespace zov3e2

// The state of one wheel of a visualizer fixture, with the texture of the
// wheel's image that the renderer turns.
struct SKoWheelRecord : CFPXWheelState
{
    using CFPXWheelState::CFPXWheelState;
    QOpenGLTexture *texture = nullptr;
};

// A patched fixture on the visualizer's stage: a scene node carrying the
// small model tree built from its profile (base, pan and tilt motors, hang,
// head, one bulb per beam with the beam's light under it) and the DMX
// fixture of the shared patch model.
class CKoFixture : public CKoObject, public CDmxFixture
{
public:
    // Unpatched, named after the profile, 400 units above the floor.
    explicit CKoFixture(CFPXFixture *profile);
    CKoFixture();
    ~CKoFixture() override;

    // Makes the visualizer's core builder build fixtures and lights as scene
    // nodes. Start-up calls it before the first profile is read.
    static void installFactories();

    // The node's own name and place; the patch model's (plan position, plan
    // size) stay reachable through CDmxFixture.
    using CKoObject::name;
    using CKoObject::position;
    using CKoObject::setName;
    using CKoObject::setPosition;
    using CKoObject::setSize;
    using CKoObject::size;

    // Builds the model from the profile first, then takes the file's values.
    void readXml(QXmlStreamReader &reader, int version) override;
    // Serves both bases: the node tree and the patch write one FIXTURE.
    void writeXml(QXmlStreamWriter &writer) const override;
    // Never passed on to the model parts.
    void setSelected(bool selected, bool noCascade = false) override;
    // A fixture's profile gives its model, not its channels: a rebuild from
    // the profile is `buildModel`.
    void initFromProfile() override;

    // Replaces the model parts and the wheel records from the profile; the
    // lights move under the new bulbs.
    void buildModel();
    // Places the bulbs from their beams' grid positions.
    void layoutBulbs();

    // The profile's fixture type; -1 without a profile.
    int fixtureType() const;
    CKoLight *lightAt(int index) const;

    bool patched() const { return m_patched; }
    void setPatched(bool on) { m_patched = on; }
    quint64 linkId() const { return m_linkId; }
    void setLinkId(quint64 id) { m_linkId = id; }
    // Null until the controller sent a plan position.
    const float *controllerPosition() const { return m_controllerPosition; }
    void setControllerPosition(float x, float y);
    void clearControllerPosition();
    // The controller's plan position from its patch entry, or none when the
    // entry is not valid; true when the stored one changed.
    bool applyLinkEntry(const zov3e2::SFixtureEntry &entry);
    // The plan position and, for strips and matrices of as many beams, the
    // beams' grid places; true when the plan position changed.
    bool applyLinkPositions(const zov3e2::SFixturePosEntry &entry);
    const QMap<const CFPXWheelImage *, SKoWheelRecord *> &wheelRecords() const { return m_wheelRecords; }
    QString profilePath() const { return m_profilePath; }
    QColor filterColor() const { return m_filterColor; }
    // Transparent for none.
    void setFilterColor(const QColor &color) { m_filterColor = color; }
    int beamColumns() const { return m_beamColumns; }
    int beamRows() const { return m_beamRows; }

private:
    void removeModel();
    void setMotorLimits(class CKoMotor *pan, class CKoMotor *tilt) const;
    void fillWheelRecords();

    bool m_patched = true;
    quint64 m_linkId = 0;
    float *m_controllerPosition = nullptr;
    QMap<const CFPXWheelImage *, SKoWheelRecord *> m_wheelRecords;
    QString m_profilePath;
    QColor m_filterColor = QColor(0, 0, 0, 0);
    int m_beamColumns = 1;
    int m_beamRows = 1;
};

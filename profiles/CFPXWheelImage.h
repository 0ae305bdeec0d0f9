#pragma once

#include <QImage>
#include <QList>
#include <QString>

class CFPXChannel;
class CFPXPreset;

// One position of a wheel.
struct CFPXWheelSlot
{
    CFPXPreset *preset = nullptr; // not owned
    float angle = 0.0f;           // where the slot sits on the wheel, degrees
    bool isPrism = false;
    int prismKind = 0;            // prism type + 1 for prism types 0 to 13, else 0
};

// The slots of a colour wheel, gobo wheel or prism channel drawn side by
// side, each beamImageSize() square, with the angle of every slot. Drawn
// once when the profile prepares a mode; playback only cuts a window out of
// the doubled strip, which wraps past the last slot without arithmetic.
class CFPXWheelImage
{
public:
    enum Kind { ColorWheel = 0, GoboWheel = 1, PrismWheel = 2 };

    // For channel types 5 (colour wheel), 8 (gobo wheel) and 19 (prism).
    explicit CFPXWheelImage(const CFPXChannel *channel);
    CFPXWheelImage(const CFPXWheelImage &) = delete;
    CFPXWheelImage &operator=(const CFPXWheelImage &) = delete;
    virtual ~CFPXWheelImage();

    QString id() const { return m_id; }
    int kind() const { return m_kind; }
    const QImage &strip() const { return m_strip; }
    const QImage &doubledStrip() const { return *m_doubledStrip; }
    int slotCount() const { return m_slots.size(); }
    const CFPXWheelSlot *slotAt(int i) const { return m_slots.at(i); }

    // The angle of the first slot whose preset's range holds the value; 0
    // when none does.
    float angleForValue(quint8 value) const;
    // The beamImageSize() square under the given angle (0 to below 360);
    // between two slots it shows the end of one and the start of the next.
    QImage imageAt(double angle) const;

private:
    void draw();

    QString m_id;
    QImage m_strip;
    int m_kind = ColorWheel;
    QList<CFPXWheelSlot *> m_slots;
    QImage *m_doubledStrip = nullptr;
};

// How far one fixture's copy of a wheel has turned. A fixture keeps one per
// wheel image of its profile's current mode; its beams clear and advance it.
class CFPXWheelState
{
public:
    explicit CFPXWheelState(const CFPXWheelImage *image = nullptr) : wheelImage(image) {}

    // The wheel's turn plus the shake around it.
    double position() const { return angle + shakeOffset; }
    void setAngle(double degrees);
    // Marks a change, then keeps the value brought into [0, 360).
    void setSpinAngle(double degrees);
    double spinAngle() const { return m_spinAngle; }
    // Forgets what the last update asked for; the wheel's place and the
    // changed flag stay.
    void clear();

    const CFPXWheelImage *wheelImage = nullptr;
    double targetAngle = 0.0;
    double shakePhase = 0.0;
    double shakeOffset = 0.0;
    double shakeSpeed = 1.0;
    bool shaking = false;
    double spinStep = 0.0;
    double scrollStep = 0.0;
    double maxSpeed = 360.0;
    double spinMax = 360.0;
    double scrollMin = 0.0;
    double spinMin = 0.0;
    double angle = 0.0;
    bool changed = true;

private:
    double m_spinAngle = 0.0;
};

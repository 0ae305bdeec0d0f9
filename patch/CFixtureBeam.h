#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QVector>

#include <vector>

class CDmxFixture;
class CDmxFixtureData;
class CFixture;
class CFixtureBeamSelectionsShow;
class CFPXBeam;
class CFPXChannel;
class CFPXPreset;
class CFPXWheelState;

// One light output of a patched fixture: where it sits on the 2D plan,
// which profile beam it stands for, which named selections hold it, and its
// current look (colour and a small square image for the plan view).
class CFixtureBeam
{
public:
    CFixtureBeam(CFixture *fixture, CFPXBeam *profileBeam, int index);
    CFixtureBeam(const CFixtureBeam &) = delete;
    CFixtureBeam &operator=(const CFixtureBeam &) = delete;
    virtual ~CFixtureBeam();

    virtual void renderImage() = 0;
    virtual void updateFromData(const CDmxFixtureData &data) = 0;
    // As updateFromData, timed at nowMs: a refresh of every beam reads the
    // clock once instead of once per beam.
    virtual void updateFromDataAt(const CDmxFixtureData &data, qint64 nowMs)
    {
        Q_UNUSED(nowMs)
        updateFromData(data);
    }

    CFixture *fixture() const { return m_fixture; }
    CFPXBeam *profileBeam() const { return m_profileBeam; }
    void setProfileBeam(CFPXBeam *beam);
    int index() const { return m_index; }
    QPoint &offset() { return m_offset; }
    const QPoint &offset() const { return m_offset; }
    void setOffset(const QPoint &offset) { m_offset = offset; }
    // A profile beam's position scaled by the fixture's width and height, as
    // the offset of its beam. A position read from a file can lie far outside
    // any plan: the offset is held within +-2^24.
    static QPoint scaledOffset(float width, float height, const CFPXBeam &profileBeam);
    const QRect &rect() const { return m_rect; }
    // Follows the fixture's current shape and size.
    void updateRect();
    QColor color() const { return m_look->color; }
    // Where the colour lies, for a walk over many beams that asks for it
    // ahead: one line of each beam's look, not the object's first lines.
    const QColor *colorAddress() const { return &m_look->color; }
    // Black until the beam is first rendered.
    const QImage &beamImage() const
    {
        ensureImages();
        if (m_look->flatPictureOwed)
            followLook();
        if (m_flatFillOwed)
            payFlatFill();
        return m_beamImage;
    }
    // beamImage() is not null; its pixels are not read.
    bool hasPicture() const
    {
        ensureImages();
        return !m_beamImage.isNull();
    }
    // The picture is one colour all over, and *pixel that colour as the
    // picture's pixels hold it: a view can draw it without reading them.
    // False when that is not known without reading them.
    bool flatPicture(QRgb *pixel) const;
    const QImage &wheelImage() const
    {
        ensureImages();
        return m_wheelImage;
    }

    // The profile beam's channels.
    const QList<CFPXChannel *> &channels() const;
    bool hasChannel(const CFPXChannel *channel) const;
    CFPXChannel *findMatchingChannel(const CFPXChannel *channel) const;
    bool hasDimmerPreset() const;
    bool hasPanTilt() const;
    bool hasColorMixing() const;

    // The beam centre in plan coordinates, turned with the fixture.
    QPoint position2D() const;

    // The named show selections that hold this beam, once per insertion.
    QList<CFixtureBeamSelectionsShow *> &selectionsShow() { return m_selectionsShow; }
    const QList<CFixtureBeamSelectionsShow *> &selectionsShow() const { return m_selectionsShow; }

    // The look a refresh leaves, read through the getters. The show's
    // refresh keeps the looks of the beams it lists in one array of its own
    // and lends each beam its place there: a refresh of thousands of beams
    // then writes a few dense pages instead of waiting on each beam object
    // spread over the heap. A beam not listed keeps its look itself.
    struct LookState
    {
        qint64 lastUpdateMs = 0;
        qint32 elapsedMs = 0;
        qint32 tickCount = 0;
        float dimmer = 0.0f;
        float pulse = 0.0f;
        float iris = 1.0f;
        float zoom = 1.0f;
        float focus = 1.0f;
        float red = 1.0f;
        float green = 1.0f;
        float blue = 1.0f;
        QColor color = QColor(Qt::black);
        bool shutterOpen = true;
        bool lightPhase = true;
        // The picture is to become one fill of the colour. The refresh that
        // lends the look leaves the picture to whoever reads it: the beam
        // object is not touched.
        bool flatPictureOwed = false;
        // The beam the place is lent to; null once it took its look back or
        // was deleted.
        CFixtureBeam *holder = nullptr;
    };

protected:
    CFPXBeam *m_profileBeam = nullptr;
    LookState *m_look = &m_ownLook;
    // The picture's cache key while it holds, or owes, the flat colour (a
    // key still the same means no pixel was written since: every write
    // detaches, which changes the key), and that colour.
    mutable qint64 m_flatPictureKey = 0;
    mutable QRgb m_flatPictureColour = 0;
    int m_index = 0;
    mutable bool m_flatFillOwed = false;

private:
    friend class CShow;
    // The look moves to the place (which takes its values) and is read and
    // written there from then on.
    void lendLook(LookState *place);
    // The look moves back into the beam with the values its place holds.
    void takeLookBack();
    LookState m_ownLook;

protected:
    QList<CFixtureBeamSelectionsShow *> m_selectionsShow;
    CFixture *m_fixture = nullptr;
    QPoint m_offset;
    QRect m_rect;
    // Made on first use: only the plan view shows them, and a project of
    // thousands of beams spent a tenth of its opening filling them.
    void ensureImages() const;
    // The picture becomes one colour. Most refreshes of a large rig change
    // many beams' colours, and each fill writes a whole picture: the fill is
    // owed until the pixels are read, and a view that asks flatPicture
    // never reads them. The same colour as the picture holds (or owes)
    // costs nothing at all.
    void setFlatPicture(const QColor &colour) const;
    void payFlatFill() const;
    // The picture becomes the fill its look owes.
    void followLook() const;
    mutable QImage m_wheelImage;
    mutable QImage m_beamImage;
};

// The beam of a DMX fixture: its look is computed from the fixture's
// channel data each time the plan view refreshes.
class CDmxFixtureBeam : public CFixtureBeam
{
public:
    // Milliseconds of a monotonic clock. Pulse, strobe and wheel speeds
    // follow the time between updates, so tests drive the clock instead of
    // waiting for it.
    using Clock = qint64 (*)();
    // A null clock restores the monotonic one. Install before beams are
    // made: a beam starts timing when it is constructed.
    static void setClock(Clock clock);
    static qint64 now();

    CDmxFixtureBeam(CFixture *fixture, CFPXBeam *profileBeam, int index);
    ~CDmxFixtureBeam() override;

    void renderImage() override;
    void updateFromData(const CDmxFixtureData &data) override;
    void updateFromDataAt(const CDmxFixtureData &data, qint64 nowMs) override;
    virtual bool isDark() const;

    // One animation step of this beam's wheels.
    void advanceWheels();

    bool shutterOpen() const { return m_look->shutterOpen; }
    bool lightPhase() const { return m_look->lightPhase; }
    float dimmer() const { return m_look->dimmer; }
    float pulse() const { return m_look->pulse; }
    float iris() const { return m_look->iris; }
    float zoom() const { return m_look->zoom; }
    float focus() const { return m_look->focus; }
    float red() const { return m_look->red; }
    float green() const { return m_look->green; }
    float blue() const { return m_look->blue; }
    int tickCount() const { return m_look->tickCount; }
    int elapsedMs() const { return m_look->elapsedMs; }

private:
    // The show's refresh calls refreshWheelless for the looks of beams of
    // exactly this class whose fixture keeps no wheel states: such a refresh
    // touches neither the beam, the fixture nor the picture.
    friend class CShow;
    // One value a look is computed from, as the computation reads it: the
    // record's entry for one channel of the profile beam, no preset when the
    // record has no such entry.
    struct LookInput
    {
        const CFPXPreset *preset = nullptr;
        float level = 0.0f;
        int channel = -1;
    };
    // What the refresh knows of a beam from the listing (the profile beam,
    // its index, its fixture's dimmer range, as they stood when the patch
    // last changed) and what it read last time. Profiles are not edited in
    // place (a changed profile is another profile and moves the patch on):
    // a look that followed its inputs alone, read the same again, is the
    // same look a tick later.
    struct LookSource
    {
        const CFPXBeam *profileBeam = nullptr;
        int index = 0;
        float dimMin = 0.0f;
        float dimMax = 1.0f;
        // inputCount entries, in the order the computation reads them.
        LookInput *inputs = nullptr;
        int inputCount = 0;
        float dimmer = 0.0f;
        // The last refresh computed the look from the inputs and dimmer
        // above, and nothing else went into it but the clock's own fields.
        bool readAlone = false;
        // The colour the last refresh left, as rgba() reads it: while the
        // look stands it is asked again on every frame.
        QRgb rgba = 0;
    };
    // The inputs of a look of the profile beam, channels set, values none.
    static void listLookInputs(const CFPXBeam *profileBeam, std::vector<LookInput> &inputs);
    // The colour it leaves, as QColor::rgba() gives it.
    static QRgb refreshWheelless(LookState &look, LookSource &source, const CDmxFixtureData &data, qint64 nowMs);
    // The look of a beam whose inputs, as just read, all hold red, green or
    // blue mix presets: what computeLook and the dark test leave, worked out
    // without the general walk, its colour kept in the source as rgba()
    // gives it. False, with nothing written, when any input holds anything
    // else.
    static bool mixOnlyLook(LookState &look, LookSource &source, float dimmer, qint64 nowMs);

    // Emitters add to the colour while a refresh applies the channels.
    struct Extra
    {
        float red = 0.0f;
        float green = 0.0f;
        float blue = 0.0f;
    };
    // The look from the record, up to the colour; the picture is not drawn.
    // Wheels are those of the fixture given, none without one. True when the
    // look follows the clock as well (strobes, pulses, wheels).
    static bool computeLook(LookState &look, const CFPXBeam *profileBeam, int index, CDmxFixture *wheels,
                            const CDmxFixtureData &data, qint64 nowMs, float dimMin, float dimMax);
    static bool isDarkWithin(const LookState &look, float dimMin, float dimMax);
    static void applyPreset(LookState &look, Extra &extra, CDmxFixture *wheels, const CFPXBeam *profileBeam,
                            const CFPXChannel *channel, const CFPXPreset *preset, float level);
    // Render ticks of one cycle of a pulse or strobe preset at a level.
    static int strobePeriod(const LookState &look, const CFPXPreset *preset, float level);
    static qint64 strobePhase(const LookState &look, const CFPXPreset *preset);
    static CFPXWheelState *wheelStateOf(CDmxFixture *wheels, const CFPXChannel *channel);
    template<typename F> void forOwnWheelStates(F f) const;
    void paintWheelImage();

    // Null when the beam belongs to a fixture that keeps no wheel states.
    CDmxFixture *m_dmxFixture = nullptr;
    // The wheel image has been composed at least once; until then it is the
    // black it was made with, whatever the wheels' changed flags say.
    bool m_wheelImagePainted = false;
    // Where each wheel stood when this beam composed its wheel image. Beams
    // of one fixture can share a wheel, and the first of them to compose it
    // clears the wheel's changed flag: the others go by what they drew.
    struct PaintedWheel
    {
        const CFPXWheelState *state;
        double position;
        double spinAngle;
    };
    QVector<PaintedWheel> m_paintedWheels;
};

#pragma once

#include "PatchGeneration.h"
#include "QVexUuidManager.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QVarLengthArray>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CChannel;
class CFixtureAddr;
class CFixtureBeam;
class CFPXChannel;
class CFPXFixture;

// What the property editors read and write of a fixture in one piece.
struct SFixtureProperties
{
    QString name;
    bool invertPan = false;
    bool invertTilt = false;
    bool swapPanTilt = false;
    QPoint position;
    quint8 flag = 0;
    int size = 30;
    int shape = 1;
    float angle = 0.0f;
};

// One patched lighting unit: a profile in its current mode, an address, a
// place on the 2D plan, one beam per light output and one channel-settings
// object per channel. The show owns fixtures; scenes and the engine reach
// them through their channel data.
class CFixture : public QVexUuidManager
{
public:
    enum Shape { Round = 0, Square = 1, Rectangle = 2 };

    CFixture(const CFixture &) = delete;
    CFixture &operator=(const CFixture &) = delete;
    ~CFixture() override = 0;

    // "#<index>.<name>"
    virtual QString displayName() const;
    virtual void setAddress(const CFixtureAddr &address) = 0;
    virtual bool containsAddress(const CFixtureAddr &address) const = 0;
    virtual bool isPatched() const = 0;
    virtual int fixtureKind() const = 0;
    virtual bool hasColorMixing() const;
    virtual void setProperties(const SFixtureProperties &properties);
    virtual void readXml(QXmlStreamReader &reader) = 0;
    virtual void writeXml(QXmlStreamWriter &writer) const = 0;
    // Rebuilds the cached tooltip text.
    virtual void toolTip();
    // Hooks for a subclass's own FIXTURE attributes.
    virtual void readExtraXml(QXmlStreamReader &reader);
    virtual void writeExtraXml(QXmlStreamWriter &writer) const;

    QString name() const { return m_name; }
    void setName(const QString &name);
    int index() const { return m_index; }
    void setIndex(int index);

    QPoint position() const { return m_position; }
    void setPosition(const QPoint &position) { m_position = position; }
    bool invertPan() const { return m_invertPan; }
    void setInvertPan(bool on) { setPatchFact(m_invertPan, on); }
    bool invertTilt() const { return m_invertTilt; }
    void setInvertTilt(bool on) { setPatchFact(m_invertTilt, on); }
    bool swapPanTilt() const { return m_swapPanTilt; }
    void setSwapPanTilt(bool on) { setPatchFact(m_swapPanTilt, on); }
    quint8 colorIndex() const { return m_colorIndex; }
    void setColorIndex(quint8 index) { m_colorIndex = index; }
    quint8 flag() const { return m_flag; }

    float minPan() const { return m_minPan; }
    float maxPan() const { return m_maxPan; }
    void setMinPan(float v) { setPatchFact(m_minPan, v); }
    void setMaxPan(float v) { setPatchFact(m_maxPan, v); }
    float minTilt() const { return m_minTilt; }
    float maxTilt() const { return m_maxTilt; }
    void setMinTilt(float v) { setPatchFact(m_minTilt, v); }
    void setMaxTilt(float v) { setPatchFact(m_maxTilt, v); }
    float minDimmer() const { return m_minDimmer; }
    float maxDimmer() const { return m_maxDimmer; }
    void setMinDimmer(float v) { setPatchFact(m_minDimmer, v); }
    void setMaxDimmer(float v) { setPatchFact(m_maxDimmer, v); }

    int size() const { return m_size; }
    void setSize(int size);
    int shape() const { return m_shape; }
    float angle() const { return m_angle; }
    void setAngle(float angle);
    SFixtureProperties properties() const;

    CFPXFixture *profile() const { return m_profile; }
    CFixtureAddr *addr() const { return m_addr; }

    const QList<CFixtureBeam *> &beams() const { return m_beams; }
    int beamCount() const { return m_beams.size(); }
    // A position at or past the end gives beam 0; ask only fixtures with beams.
    CFixtureBeam *beamAt(int i) const { return m_beams.at(i < m_beams.size() ? i : 0); }

    int channelCount() const { return m_channels.size(); }
    CChannel *channelAt(int position) const { return m_channels.at(position); }
    int channelIndexOf(const CChannel *channel) const;
    const QVector<CChannel *> &channels() const { return m_channels; }
    // Whether each channel fades (1) or snaps (0), in channel order: the
    // channels' own flags, kept side by side for the merge.
    const quint8 *fadeFlags() const { return m_fadeFlags.constData(); }
    // The profile channel of the current mode at a position of the block.
    CFPXChannel *profileChannelAt(int position) const;
    CFPXChannel *profileChannelForAddress(int address) const;
    // Null for an address outside the fixture's block.
    CChannel *channelForAddress(int address) const;
    // The beams whose profile beam holds the profile channel at a position.
    QList<CFixtureBeam *> beamsOfChannel(int position) const;

    QString currentToolTip();

    QRect boundingRect() const { return m_boundingRect; }
    void updateBoundingRect();
    const QVector<QPointF> &controlPoints() const { return m_controlPoints; }
    void setControlPoints(const QVector<QPointF> &points) { m_controlPoints = points; }

protected:
    // A fact the engine's render list and the plan's listing keep: both are
    // rebuilt when the patch generation moves, so only a real change moves it.
    template<typename T>
    static void setPatchFact(T &field, T value)
    {
        if (field == value)
            return;
        field = value;
        patchgeneration::advance();
    }

    explicit CFixture(CFixtureAddr *addr);

    // Gives every channel of m_channels its place in fadeFlags(); run
    // whenever the channel list is rebuilt.
    void linkFadeFlags();

    CFixtureAddr *m_addr = nullptr;
    CFPXFixture *m_profile = nullptr;
    QVector<CChannel *> m_channels;
    // The channels hold pointers into it: resized only by linkFadeFlags().
    QVarLengthArray<quint8, 32> m_fadeFlags;
    int m_index = 0;
    QString m_toolTipText;
    QString m_name;
    bool m_invertPan = false;
    bool m_invertTilt = false;
    bool m_swapPanTilt = false;
    QPoint m_position;
    quint8 m_flag = 0;
    int m_size = 30;
    int m_shape = Square;
    float m_angle = 0.0f;
    quint8 m_colorIndex = 0;
    QList<CFixtureBeam *> m_beams;
    float m_minPan = 0.0f;
    float m_maxPan = 1.0f;
    float m_minTilt = 0.0f;
    float m_maxTilt = 1.0f;
    float m_minDimmer = 0.0f;
    float m_maxDimmer = 1.0f;
    bool m_toolTipStale = true;
    QRect m_boundingRect;
    QVector<QPointF> m_controlPoints;
};

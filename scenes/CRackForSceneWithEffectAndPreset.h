#pragma once

class CDmxFixtureData;

#include "CDmxFixtureData.h"

#include <QHash>
#include <QList>
#include <QVector>

class CFixtureBeam;
class CFPXPreset;
class QXmlStreamReader;
class QXmlStreamWriter;

// A preset that an effect's level drives, within a range. An empty beam set
// means every beam of the rack; a negative from is unset, for presets that
// are not proportional.
struct EffectFeature
{
    QHash<CFixtureBeam *, bool> beams;
    CFPXPreset *preset = nullptr;
    float from = 0.0f;
    float to = 1.0f;
};

// The part of the chaser, curve, value and value-mapping racks that turns a
// level between 0 and 1 into channel values through features.
class CRackForSceneWithEffectAndPreset
{
public:
    CRackForSceneWithEffectAndPreset() = default;
    virtual ~CRackForSceneWithEffectAndPreset();

    const QVector<EffectFeature> &presets() const { return m_features; }
    // False when a feature with the same preset and the same beams exists.
    // A negative index appends.
    bool addFeature(CFPXPreset *preset, const QList<CFixtureBeam *> &beams, int index = -1);
    // A copy, or a feature without preset when out of range.
    EffectFeature featureAt(int i) const;
    EffectFeature featureForPreset(const CFPXPreset *preset) const;
    void removeFeatureAt(int i);
    void removeFeature(const CFPXPreset *preset);
    void setFeatureRange(int i, float from, float to);
    // Nothing unless feature i lists the beam: a feature never gains beams here.
    void setFeatureBeamOn(int i, CFixtureBeam *beam, bool on);

    // Writes every feature that applies to the beam at the level into the
    // beam's record. Allocation-free once the record exists.
    void applyFeatures(FixtureDataHash &output, CFixtureBeam *beam, float level) const;
    // The same for a beam whose record and place in it are known.
    void applyFeaturesTo(CDmxFixtureData *record, int b, CFixtureBeam *beam, float level) const;

    // The PRESETS element: read on its start tag to its end tag, features
    // appended as read; written only when there are features.
    bool readPresets(QXmlStreamReader &reader);
    bool writePresets(QXmlStreamWriter &writer) const;

    // The place of a preset over all the sets of its channel, -1 when the
    // channel does not hold it.
    static int presetPlace(const CFPXPreset *preset);

protected:
    QVector<EffectFeature> m_features;
};

#pragma once

#include "CDmxFixtureData.h"
#include "VEXTime.h"

#include <QMetaType>

class QXmlStreamReader;
class QXmlStreamWriter;
class CSceneLive;

// One cue of a steps scene: its own fixture data, held for the wait time,
// then crossfaded into the next step over the fade time.
class CStep
{
public:
    // Longest fade or wait a step keeps: 59 min 59.960 s.
    static constexpr int maxTimeMs = 3599960;

    explicit CStep(CSceneLive *owner = nullptr);
    // Deep copy of the data; the copy is normalised.
    CStep(const CStep &other);
    CStep &operator=(const CStep &) = delete;
    virtual ~CStep();

    // Reads the STEP element the reader stands on, to its end tag.
    virtual bool readXml(QXmlStreamReader &reader);
    virtual VEXTime &fadeTime() { return m_fadeTime; }
    virtual VEXTime &waitTime() { return m_waitTime; }
    // Fade plus wait, each in whole ticks.
    virtual VEXTime duration() const;
    virtual void normalize();

    const VEXTime &fadeTime() const { return m_fadeTime; }
    const VEXTime &waitTime() const { return m_waitTime; }
    void setFadeTime(const VEXTime &time);
    void setWaitTime(const VEXTime &time);

    void writeXml(QXmlStreamWriter &writer) const;

    CSceneLive *owner() const { return m_owner; }
    void setOwner(CSceneLive *owner) { m_owner = owner; }

    // Where the step began in its rack the last time the rack located it.
    qint64 start() const { return m_start; }
    void setStart(qint64 ms) { m_start = ms; }

    const FixtureDataHash &fixtureDatas() const { return m_fixtureDatas; }
    FixtureDataHash &editFixtureDatas() { return m_fixtureDatas; }
    // Deep copy; the old records are freed.
    void setFixtureDatas(const FixtureDataHash &table);

private:
    CSceneLive *m_owner = nullptr;
    VEXTime m_fadeTime;
    VEXTime m_waitTime;
    qint64 m_start = 0;
    FixtureDataHash m_fixtureDatas;
};

Q_DECLARE_METATYPE(CStep *)

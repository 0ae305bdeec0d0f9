#pragma once

#include <QList>
#include <QPointF>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFPXPreset;
class CTimeLineBlock;
class QVexColor;

// A value of an automation line at a moment of the block's content. A plain
// value type: the line holds its own copies.
class AutomationKeyPoint
{
public:
    enum Kind { Default = 0, Color = 1, Single = 2, Point = 3, PresetValue = 4 };
    // Transitions that are no easing curve; any other code names a
    // QEasingCurve type, and codes Qt does not know run linear.
    enum Transition { Hold = 50, Jump = 51, EditorLinear = 52 };

    // One value 0.0; the caller places it and picks its transition.
    AutomationKeyPoint();
    AutomationKeyPoint(float value, float position, int transition);

    // Unset components are kept as -1.0.
    void setColor(const QVexColor &color);
    void setPoint(const QPointF &point);
    void setPresetValue(CFPXPreset *preset, float value);
    void setValue(float value);
    void setPosition(float position) { m_position = position; }
    void setTransition(int transition) { m_transition = transition; }

    float value() const;
    QVexColor color() const;
    QPointF point() const;

    const QVector<float> &values() const { return m_values; }
    CFPXPreset *preset() const { return m_preset; }
    int kind() const { return m_kind; }
    int transition() const { return m_transition; }
    // Content time in ms.
    float position() const { return m_position; }

private:
    QVector<float> m_values;
    CFPXPreset *m_preset = nullptr;
    int m_kind = Default;
    int m_transition = EditorLinear;
    float m_position = 0.0f;
};

// An automation sub-line of a timeline block: key points in content time
// with an easing into each. Owns its key points.
class CTimeLineAutomation
{
public:
    CTimeLineAutomation(CTimeLineBlock *block, int kind);
    // A null block keeps the source's block.
    CTimeLineAutomation(const CTimeLineAutomation &other, CTimeLineBlock *block);
    CTimeLineAutomation(const CTimeLineAutomation &) = delete;
    CTimeLineAutomation &operator=(const CTimeLineAutomation &) = delete;
    virtual ~CTimeLineAutomation();

    // -1.0 without key points. Eased values are clamped to 0..100; values at
    // and outside the key points come back as stored.
    virtual float valueAt(double t) const;
    // With the reader on the VEXTLSUBLINE start tag; reads up to its end tag.
    virtual bool readXml(QXmlStreamReader &reader);
    virtual bool writeXml(QXmlStreamWriter &writer) const;

    // The key point the line would have at t, to cut it there.
    AutomationKeyPoint keyPointAt(double t) const;
    // After every key point at the same or an earlier position; answers the
    // index.
    int insertKeyPoint(const AutomationKeyPoint &k);
    void removeKeyPoint(int i);
    int keyPointCount() const { return m_keyPoints.size(); }
    // Null outside the list.
    AutomationKeyPoint *keyPoint(int i) const;

    // The key points inside [from, to], with boundary key points at from and
    // at to where the line extends beyond them; changed tells whether one was
    // made.
    QList<AutomationKeyPoint> keyPointsInRange(float from, float to, bool &changed) const;
    static QList<AutomationKeyPoint> keyPointsInRange(const QList<AutomationKeyPoint> &points, float from,
                                                      float to, bool &changed);

    CTimeLineBlock *block() const { return m_block; }
    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }

private:
    CTimeLineBlock *m_block = nullptr;
    QList<AutomationKeyPoint *> m_keyPoints;
    int m_kind = 0;
};

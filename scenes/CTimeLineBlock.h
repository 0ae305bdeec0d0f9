#pragma once

#include "QVexUuidManager.h"
#include "VEXTime.h"

#include <QColor>
#include <QList>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CTimeLine;
class CTimeLineAutomation;

// The editable properties of a block; the block-edit commands keep one from
// before and one from after the change.
struct STimeLineBlockSettings
{
    QString name;
    CTimeLine *timeLine = nullptr;
    VEXTime duration;
    VEXTime start;
    VEXTime position;
    VEXTime fadeIn;
    VEXTime fadeOut;
    float loopCount = 1.0f;
    bool fixedLoopCount = false;
    bool allowLoop = true;
    bool conformToTempo = true;
};

// A span of a track that plays a piece of content from an offset into it,
// with linear fades at both ends, optional looping and automation sub-lines.
// All times are whole milliseconds.
class CTimeLineBlock : public QVexUuidManager
{
public:
    explicit CTimeLineBlock(CTimeLine *timeLine);
    // A new identity; fades as they take effect in the source, and a copy of
    // every automation line.
    CTimeLineBlock(const CTimeLineBlock &other);
    CTimeLineBlock &operator=(const CTimeLineBlock &) = delete;
    // Deletes the automation lines in the list. A line taken out with
    // removeAutomationLine belongs to whoever took it (an undo command).
    ~CTimeLineBlock() override;

    virtual double subLineDefault(int i) const;
    virtual bool isActive() const;
    // One pass of the content, in ms.
    virtual int contentDuration() const = 0;
    virtual bool isStatic() const;
    virtual QColor color() const;
    virtual VEXTime duration() const;
    virtual VEXTime end() const;
    virtual VEXTime effectiveFadeIn() const;
    virtual VEXTime effectiveFadeOut() const;
    virtual float loopCount() const;
    virtual QString name() const;
    virtual VEXTime start() const;
    virtual int kind() const = 0;
    virtual void setAllowLoop(bool on);
    virtual void setDuration(const VEXTime &t);
    virtual void setFadeIn(const VEXTime &t);
    virtual void setFadeOut(const VEXTime &t);
    virtual void setLoopCount(float count);
    virtual void setTimeLine(CTimeLine *timeLine);
    virtual void setPosition(const VEXTime &t);
    virtual void setStart(const VEXTime &t);
    virtual QString infoText() const;
    virtual bool readXml(QXmlStreamReader &reader) = 0;
    virtual bool writeXml(QXmlStreamWriter &writer) = 0;
    // With the reader on the VEXTLSUBLINES start tag; false when the count
    // announced differs from the lines read (which stay in the block).
    virtual bool readSubLines(QXmlStreamReader &reader);
    virtual bool writeSubLines(QXmlStreamWriter &writer);
    virtual void initSubLineKinds();
    virtual void applySettings(const STimeLineBlockSettings &s);

    // The fade factor t ms after the block's start.
    float fadeLevel(const VEXTime &t) const;

    // The first line of that kind; null when none.
    CTimeLineAutomation *automationLine(int kind) const;
    const QList<CTimeLineAutomation *> &automationLines() const { return m_automationLines; }
    // A line already in the list stays where it is; a negative index appends.
    void addAutomationLine(CTimeLineAutomation *line, int index = -1);
    void removeAutomationLine(CTimeLineAutomation *line);

    void getSettings(STimeLineBlockSettings &s) const;
    const QList<int> &subLineKinds() const { return m_subLineKinds; }

    CTimeLine *timeLine() const { return m_timeLine; }
    VEXTime position() const { return m_position; }
    // The fades as set; they may be longer than the block.
    VEXTime fadeIn() const { return m_fadeIn; }
    VEXTime fadeOut() const { return m_fadeOut; }
    float storedLoopCount() const { return m_loopCount; }
    bool fixedLoopCount() const { return m_fixedLoopCount; }
    bool allowLoop() const { return m_allowLoop; }
    void setName(const QString &name) { m_name = name; }
    void setFixedLoopCount(bool on) { m_fixedLoopCount = on; }

protected:
    QString m_name = QStringLiteral("New Block");
    CTimeLine *m_timeLine = nullptr;
    VEXTime m_position;
    VEXTime m_start;
    VEXTime m_duration = VEXTime::fromEngineTicks(1);
    VEXTime m_fadeIn;
    VEXTime m_fadeOut;
    float m_loopCount = 1.0f;
    bool m_fixedLoopCount = false;
    bool m_allowLoop = true;
    QList<CTimeLineAutomation *> m_automationLines;
    QList<int> m_subLineKinds;
};

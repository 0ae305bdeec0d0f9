#pragma once

// Small concrete tracks, blocks and lines for the timeline tests: the real
// ones play scenes and audio files, which these tests have no need of.

#include "CTimeLine.h"
#include "CTimeLineAutomation.h"
#include "CTimeLineBlock.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

class TestBlock : public CTimeLineBlock
{
public:
    explicit TestBlock(CTimeLine *timeLine = nullptr, int content = 3000)
        : CTimeLineBlock(timeLine), content(content)
    {
        ++alive;
    }
    TestBlock(const TestBlock &other)
        : CTimeLineBlock(other), content(other.content), staticContent(other.staticContent),
          blockKind(other.blockKind)
    {
        ++alive;
    }
    ~TestBlock() override { --alive; }

    int contentDuration() const override { return content; }
    bool isStatic() const override { return staticContent; }
    int kind() const override { return blockKind; }

    // Just enough of a BLOCK element to carry a name and the sub-lines.
    bool readXml(QXmlStreamReader &reader) override
    {
        setName(reader.attributes().value(QLatin1String("NAME")).toString());
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == QLatin1String("BLOCK"))
                break;
            if (reader.isStartElement()) {
                if (reader.name() == QLatin1String("VEXTLSUBLINES"))
                    subLinesAnswer = readSubLines(reader);
                else
                    reader.skipCurrentElement();
            }
        }
        return true;
    }
    bool writeXml(QXmlStreamWriter &writer) override
    {
        writer.writeStartElement(QStringLiteral("BLOCK"));
        writer.writeAttribute(QStringLiteral("NAME"), name());
        writeSubLines(writer);
        writer.writeEndElement();
        return true;
    }

    int content;
    bool staticContent = false;
    int blockKind = 1;
    bool subLinesAnswer = true;
    static inline int alive = 0;
};

class TestTimeLine : public CTimeLine
{
public:
    explicit TestTimeLine(CRackForSceneWithTimeline *rack = nullptr) : CTimeLine(rack) {}

    void updateBlockKind() override
    {
        ++kindUpdates;
        m_blockKind = m_blocks.isEmpty() ? 0 : m_blocks.last()->kind();
    }

    int kindUpdates = 0;
    int rackRecomputes = 0;

protected:
    void recomputeRackDuration() override { ++rackRecomputes; }
};

class CountedLine : public CTimeLineAutomation
{
public:
    CountedLine(CTimeLineBlock *block, int kind) : CTimeLineAutomation(block, kind) {}
    ~CountedLine() override { ++destroyed; }
    static inline int destroyed = 0;
};

inline QString timelineDataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/timeline/") + name).absoluteFilePath();
}

inline QByteArray readTimelineData(const QString &name)
{
    QFile file(timelineDataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hand-made files are indented and commented for reading; the writer adds
// no layout.
inline QByteArray withoutLayout(const QByteArray &xml)
{
    QString text = QString::fromUtf8(xml);
    text.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    text.replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
    text.replace(QRegularExpression(QStringLiteral("\\s*\n\\s*")), QStringLiteral(" "));
    return text.trimmed().toUtf8();
}

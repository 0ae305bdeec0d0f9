// The parts of a timeline BLOCK that every block kind reads through its
// base: the automation lines (VEXTLSUBLINES, VEXTLSUBLINE, VEXTLKEYPOINTS).
// Read into a block that carries nothing else, evaluated along the line as
// the player does, written back and read again. TIMELINE elements go to the
// track base, which passes them over.

#include "FuzzSupport.h"

#include "CTimeLine.h"
#include "CTimeLineAutomation.h"
#include "CTimeLineBlock.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// Bytes become blocks in readBlocks, play evaluates their automation lines, and written turns them
// back into XML. That first write is read and written again, and the two writes are compared. The
// input itself is not the reference, since reading drops elements it does not know. The block
// overrides what its base asks for and leaves the lines to readSubLines and writeSubLines.
class FuzzBlock : public CTimeLineBlock
{
public:
    FuzzBlock() : CTimeLineBlock(nullptr) {}
    int contentDuration() const override { return 3000; }
    int kind() const override { return 1; }
    bool readXml(QXmlStreamReader &reader) override
    {
        // Attributes belong to the current start tag, so the name is taken before the loop's first
        // readNext moves on.
        setName(reader.attributes().value(QLatin1String("NAME")).toString());
        bool ok = true;
        // Malformed or cut-off XML also ends this loop, because atEnd turns true on an error.
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isEndElement() && reader.name() == QLatin1String("BLOCK"))
                break;
            if (reader.isStartElement()) {
                // The call stands left of the && so that it still runs after an earlier list has
                // failed.
                if (reader.name() == QLatin1String("VEXTLSUBLINES"))
                    ok = readSubLines(reader) && ok;
                else
                    reader.skipCurrentElement();
            }
        }
        return ok && !reader.hasError();
    }
    bool writeXml(QXmlStreamWriter &writer) override
    {
        writer.writeStartElement(QStringLiteral("BLOCK"));
        writer.writeAttribute(QStringLiteral("NAME"), name());
        writeSubLines(writer);
        writer.writeEndElement();
        return true;
    }
};

class FuzzTimeLine : public CTimeLine
{
public:
    FuzzTimeLine() : CTimeLine(nullptr) {}
    void updateBlockKind() override {}

protected:
    void recomputeRackDuration() override {}
};

std::vector<std::unique_ptr<FuzzBlock>> readBlocks(const QByteArray &xml)
{
    std::vector<std::unique_ptr<FuzzBlock>> blocks;
    QXmlStreamReader reader(xml);
    FuzzTimeLine track;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // An enclosing BLOCKS matches neither branch, so the loop simply walks into it; this is
        // how the output of written is read back.
        if (reader.name() == QLatin1String("BLOCK")) {
            auto block = std::make_unique<FuzzBlock>();
            // The result is ignored: a block that was only partly read is still played and
            // written.
            block->readXml(reader);
            blocks.push_back(std::move(block));
        } else if (reader.name() == QLatin1String("TIMELINE")) {
            track.readXml(reader);
        }
    }
    return blocks;
}

QByteArray written(const std::vector<std::unique_ptr<FuzzBlock>> &blocks)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    // XML allows one root element, so without this wrapper a second block would be a read error.
    writer.writeStartElement(QStringLiteral("BLOCKS"));
    for (const auto &block : blocks)
        block->writeXml(writer);
    writer.writeEndElement();
    return xml;
}

void play(const FuzzBlock &block)
{
    for (const CTimeLineAutomation *line : block.automationLines()) {
        // Times before the start and far past the 3000 of contentDuration are asked for too; the
        // values are dropped.
        for (double t : {-1.0, 0.0, 0.5, 1.0, 40.0, 1000.0, 1e6, 1e12})
            line->valueAt(t);
        bool changed = false;
        line->keyPointsInRange(0.0f, 1000.0f, changed);
        line->keyPointAt(500.0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::unique_ptr<FuzzBlock>> blocks =
        readBlocks(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (blocks.empty())
        return 0;
    for (const auto &block : blocks)
        play(*block);
    const QByteArray first = written(blocks);
    // The first blocks are gone before the second read, which has only the written bytes to go on.
    blocks.clear();
    const std::vector<std::unique_ptr<FuzzBlock>> back = readBlocks(first);
    zenfuzz::expectSameWrite("timeline blocks", first, written(back));
    return 0;
}

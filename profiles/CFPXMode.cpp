#include "CFPXMode.h"

#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "FPXAttributes.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

CFPXMode::CFPXMode() = default;

CFPXMode::CFPXMode(const CFPXMode &other)
    : m_index(other.m_index)
    , m_profile(other.m_profile)
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    for (const CFPXChannel *channel : other.m_channels)
        addChannel(builder->copyChannel(channel));
    resolveTargets();
}

CFPXMode::~CFPXMode()
{
    qDeleteAll(m_channels);
}

bool CFPXMode::readXml(QXmlStreamReader &reader, bool headerOnly)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QLatin1String indexName("FPXMODEINDEX");
    m_index = attributes.hasAttribute(indexName) ? qint8(fpxIntAttribute(attributes, indexName) & 0xFF) : qint8(-1);
    const int expected = fpxIntAttribute(attributes, QLatin1String("FPXNBCHANNEL"));

    QtFPXBuilder *builder = QtFPX::instance()->builder();
    int number = 0;
    bool dropped = false;
    // With headerOnly a channel is only counted; the walker passes over its
    // content.
    const bool intact = fpxReadChildren(reader, [&] {
        if (reader.name() != QLatin1String("FPXCHANNEL"))
            return;
        CFPXChannel *channel = builder->createChannel();
        channel->setIndex(number++);
        const bool accepted = headerOnly || channel->readXml(reader);
        if (accepted && !reader.hasError()) {
            m_channels.append(channel);
        } else {
            delete channel;
            dropped = true;
        }
    });
    if (!intact)
        return false;

    // The channels learn their mode only now: while they read, a 16-bit half
    // whose partner comes later must not be judged against a partial mode.
    for (CFPXChannel *channel : qAsConst(m_channels))
        channel->setMode(this);
    if (!headerOnly)
        completeChannels();
    // A dropped channel fails the mode even when the stated count leaves it
    // out: the channels after it keep their numbers (their DMX offsets),
    // which saving the mode would close up.
    return !dropped && m_channels.size() == expected;
}

// What the channels cannot settle alone, now that the whole mode is known: a
// stated fine half whose pair does not resolve is an ordinary channel and
// gets the presets of its type; a fine half that resolves and has no presets
// of its own shows its coarse partner's, set for set.
void CFPXMode::completeChannels()
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    for (CFPXChannel *channel : qAsConst(m_channels)) {
        channel->generatePresets();
        if (!channel->isLsb() || channel->presetCount() > 0)
            continue;
        const CFPXChannel *coarse = channel->pairedChannel();
        if (!coarse)
            continue;
        for (const QList<CFPXPreset *> &set : coarse->presets()) {
            QList<CFPXPreset *> copies;
            copies.reserve(set.size());
            for (const CFPXPreset *preset : set)
                copies.append(builder->copyPreset(preset));
            channel->addPresetSet(copies);
        }
        channel->updateDefaultPreset();
    }
    resolveTargets();
}

// Targets name channels of this mode. Resolving them here, not only when the
// mode becomes current, keeps them in every mode a profile writes back.
void CFPXMode::resolveTargets()
{
    for (const CFPXChannel *channel : qAsConst(m_channels)) {
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (CFPXPreset *preset : set)
                preset->setTarget(channelAt(preset->targetIndex()));
        }
    }
}

void CFPXMode::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("FPXMODE"));
    if (hasIndex())
        writeIntAttribute(writer, QStringLiteral("FPXMODEINDEX"), m_index);
    writeIntAttribute(writer, QStringLiteral("FPXNBCHANNEL"), m_channels.size());
    for (const CFPXChannel *channel : m_channels)
        channel->writeXml(writer);
    writer.writeEndElement();
}

void CFPXMode::addChannel(CFPXChannel *channel)
{
    channel->setIndex(m_channels.size());
    channel->setMode(this);
    m_channels.append(channel);
}

int CFPXMode::insertChannel(int position, CFPXChannel *channel)
{
    m_channels.insert(qBound(0, position, m_channels.size()), channel);
    channel->setMode(this);
    for (int i = 0; i < m_channels.size(); ++i)
        m_channels.at(i)->setIndex(i);
    return m_channels.size();
}

CFPXChannel *CFPXMode::channelAt(int position) const
{
    return position >= 0 && position < m_channels.size() ? m_channels.at(position) : nullptr;
}

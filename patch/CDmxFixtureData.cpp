/*
 * Keeps the values of one fixture, an entry of preset and level for a channel and a state for a
 * beam, renders entries as DMX bytes and stores the whole in XML. placeValues() and
 * releaseValues() own the memory, either the record's inline buffer or one heap block, and
 * whatever changes the counts goes through them. Loading finds the fixture first, sizes the record
 * to it and then fills it, from the packed payload or from the older child elements. payload() and
 * readPayload() mirror each other and must change together. The functions at the end work on
 * tables that own their records: copying is deep, and removing an entry means deleting its record.
 */
#include "CDmxFixtureData.h"

#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CShow.h"
#include "DmxSixteenBit.h"
#include "PendingEvents.h"
#include "RecordPrefetch.h"
#include "RecordSlab.h"
#include "VexHalf.h"
#include "VexXmlWriters.h"
#include "VexZlib.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QtEndian>
#include <QDebug>
#include <QPair>
#include <QVarLengthArray>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace {

// A mode of 65535 channels and as many beams stays below 2 MB; the cap
// keeps a hostile blob from inflating without bound.
constexpr int kMaxPayloadBytes = 4 << 20;

// These presets turn the level round when it is rendered, as runsInReverse() does. The two flips
// are applied independently in channelDmxValue(), so a CMY preset that also runs in reverse gets
// its level back unchanged.
bool isCmy(const CFPXPreset *preset)
{
    const int type = preset->type();
    return type == CFPXPreset::MixCyan || type == CFPXPreset::MixMagenta || type == CFPXPreset::MixYellow;
}

// The profile channel at a position of the fixture's current mode, and its
// 16-bit partner's position when the pair resolves (-1 otherwise).
int partnerPosition(const CFPXChannel *channel)
{
    const CFPXChannel *partner = channel ? channel->pairedChannel() : nullptr;
    return partner ? partner->index() : -1;
}

// The stored payload is big-endian throughout. A read past the end gives 0
// and leaves the reader at the end, failed, as a data stream over the same
// bytes would; without the stream and its buffer device a record costs a
// fraction of the instructions.
class BigEndianReader
{
public:
    explicit BigEndianReader(const QByteArray &bytes)
        : m_at(reinterpret_cast<const uchar *>(bytes.constData())), m_end(m_at + bytes.size())
    {
    }

    // The only way to tell a stored 0 from a read past the end, since u16() and i32() give 0 for
    // both.
    bool ok() const { return m_ok; }

    // The next n bytes, or null (and failed) when fewer are left.
    const uchar *take(qsizetype n)
    {
        // The bytes left are compared with n, because forming m_at + n beyond the buffer would
        // already be undefined. Moving to the end on failure makes later reads of one byte or more
        // fail too.
        if (n < 0 || m_end - m_at < n) {
            m_at = m_end;
            m_ok = false;
            return nullptr;
        }
        const uchar *bytes = m_at;
        m_at += n;
        return bytes;
    }

    quint16 u16()
    {
        const uchar *b = take(2);
        return b ? qFromBigEndian<quint16>(b) : 0;
    }

    qint32 i32()
    {
        const uchar *b = take(4);
        return b ? qFromBigEndian<qint32>(b) : 0;
    }

private:
    const uchar *m_at;
    const uchar *m_end;
    bool m_ok = true;
};

} // namespace

// -1 marks a value nobody has set, which is not the same as 0. The beam getters below fold both
// into 0, so code that must tell them apart has to read the state itself.
void SBeamState::unset()
{
    color = QVexColor();
    dimmer = -1.0f;
    pan = -1.0;
    tilt = -1.0;
    iris = -1.0f;
    shutter = ShutterUnset;
}

// Unlike unset(), this is a definite state: dark through dimmer and emitters, with the iris and
// the shutter open. Pan and tilt stay at -1, so rest states no position.
void SBeamState::setRest()
{
    color.setAllEmittersOff();
    dimmer = 0.0f;
    pan = -1.0;
    tilt = -1.0;
    iris = 1.0f;
    shutter = ShutterOpen;
}

void *CDmxFixtureData::operator new(size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer watches each record's own allocation for use after
    // free and for leaks; a slot would hide both from it.
    return ::operator new(bytes);
#else
    // Slots have one fixed size. A member added to the record, or a larger inline buffer, must
    // still fit into it, and this check is gone in builds without assertions.
    Q_ASSERT(bytes <= RecordSlab::records().slotBytes());
    Q_UNUSED(bytes);
    return RecordSlab::records().allocate();
#endif
}

// Has to switch on the same condition as operator new: memory must go back to the allocator it
// came from.
void CDmxFixtureData::operator delete(void *record) noexcept
{
#if defined(__SANITIZE_ADDRESS__)
    ::operator delete(record);
#else
    RecordSlab::records().release(record);
#endif
}

CDmxFixtureData::CDmxFixtureData(CFixture *fixture)
{
    setFixture(fixture);
}

// The copy starts with m_writesChannels set, whatever the source holds; assignment leaves the
// target's own flag as it is.
CDmxFixtureData::CDmxFixtureData(const CDmxFixtureData &other)
    : m_fixture(other.m_fixture),
      m_writesChannels(true)
{
    // The pointers of the other record cannot be taken over: they may point into its inline
    // buffer, and a heap block would be released twice.
    placeValues(other.m_channelCount, other.m_beamCount);
    std::copy_n(other.m_channels, m_channelCount, m_channels);
    std::copy_n(other.m_beams, m_beamCount, m_beams);
}

CDmxFixtureData &CDmxFixtureData::operator=(const CDmxFixtureData &other)
{
    if (this == &other)
        return *this;
    m_fixture = other.m_fixture;
    // With equal counts the present block is reused and the values are simply overwritten, so
    // repeated assignment between records of one shape allocates nothing.
    if (m_channelCount != other.m_channelCount || m_beamCount != other.m_beamCount) {
        releaseValues();
        placeValues(other.m_channelCount, other.m_beamCount);
    }
    std::copy_n(other.m_channels, m_channelCount, m_channels);
    std::copy_n(other.m_beams, m_beamCount, m_beams);
    return *this;
}

CDmxFixtureData::~CDmxFixtureData()
{
    releaseValues();
}

// Expects that the record holds no heap block, since the pointers are overwritten; callers with
// old values run releaseValues() first. Entries and states share one block, entries in front: with
// 3 channels and 1 beam the state starts 3 * sizeof(SChannelValue) bytes in.
void CDmxFixtureData::placeValues(int channels, int beams)
{
    // The states start right behind the last entry without padding, so any number of entries has
    // to end on an address that suits a state.
    static_assert(sizeof(SChannelValue) % alignof(SBeamState) == 0, "beam states follow the entries");
    static_assert(sizeof(CDmxFixtureData) - kInlineBytes + 3 * sizeof(SChannelValue) + sizeof(SBeamState) <= 192,
                  "an RGB cell's record fits three cache lines");
    static_assert(std::is_trivially_destructible<SChannelValue>::value
                      && std::is_trivially_destructible<SBeamState>::value,
                  "values are dropped without destructors");
    const size_t entryBytes = size_t(channels) * sizeof(SChannelValue);
    const size_t bytes = entryBytes + size_t(beams) * sizeof(SBeamState);
    // Small records stay in the inline buffer, a block of exactly its size included. Zero channels
    // and beams end up here too, which leaves m_channels pointing at m_inline and nothing to free.
    char *block = m_inline;
    if (bytes > sizeof m_inline)
        block = static_cast<char *>(::operator new(bytes));
    m_channels = reinterpret_cast<SChannelValue *>(block);
    m_beams = reinterpret_cast<SBeamState *>(block + entryBytes);
    m_channelCount = channels;
    m_beamCount = beams;
    // The block is raw memory, or holds what earlier values left in the inline buffer, so the
    // objects have to be constructed before anything is assigned to them.
    for (int c = 0; c < channels; ++c)
        new (m_channels + c) SChannelValue();
    // A new state already is the unset one; say so anyway in case the
    // state's defaults ever change.
    for (int b = 0; b < beams; ++b)
        new (m_beams + b) SBeamState();
    for (int b = 0; b < beams; ++b)
        m_beams[b].unset();
}

// The address alone tells a heap block from the inline buffer. Afterwards both pointers are null
// and the counts 0; calling it again is harmless, as deleting null does nothing.
void CDmxFixtureData::releaseValues()
{
    if (reinterpret_cast<char *>(m_channels) != m_inline)
        ::operator delete(m_channels);
    m_channels = nullptr;
    m_beams = nullptr;
    m_channelCount = 0;
    m_beamCount = 0;
}

// Keeps the values both sizes have in common: going from 5 channels to 3 keeps the first 3, going
// from 3 to 5 adds two entries without a preset. Beams are treated the same way, new ones being
// unset.
void CDmxFixtureData::resizeValues(int channels, int beams)
{
    if (channels == m_channelCount && beams == m_beamCount)
        return;
    // Set aside before the release: the old block may be freed, and the new values may be
    // constructed in the very same inline buffer.
    const QVarLengthArray<SChannelValue, 64> entries(m_channels, m_channels + qMin(channels, m_channelCount));
    QVarLengthArray<SBeamState, 4> states;
    for (int b = 0; b < qMin(beams, m_beamCount); ++b)
        states.append(m_beams[b]);
    releaseValues();
    placeValues(channels, beams);
    std::copy(entries.cbegin(), entries.cend(), m_channels);
    std::copy(states.cbegin(), states.cend(), m_beams);
}

// Drops the values and their number, where unsetValues() keeps the counts and the block and only
// resets the contents.
void CDmxFixtureData::clearValues()
{
    releaseValues();
    placeValues(0, 0);
}

void CDmxFixtureData::unsetValues()
{
    for (int c = 0; c < m_channelCount; ++c)
        m_channels[c] = SChannelValue();
    for (int b = 0; b < m_beamCount; ++b)
        m_beams[b].unset();
}

// Values of the former fixture are not carried over, even when the counts agree; fitToFixture() is
// the way to keep them. A null fixture gives a record without channels and beams.
void CDmxFixtureData::setFixture(CFixture *fixture)
{
    m_fixture = fixture;
    releaseValues();
    placeValues(fixture ? fixture->channelCount() : 0, fixture ? fixture->beamCount() : 0);
}

void CDmxFixtureData::fitToFixture()
{
    // Without a fixture there is no size to fit to, so the values stay as they are.
    if (!m_fixture)
        return;
    resizeValues(m_fixture->channelCount(), m_fixture->beamCount());
}

// Here and in the beam getters below, b must lie within 0 to m_beamCount - 1.
QVexColor CDmxFixtureData::beamColor(int b) const
{
    const QVexColor &color = m_beams[b].color;
    return color.hasAnyComponent() ? color : QVexColor();
}

float CDmxFixtureData::beamDimmer(int b) const
{
    return qMax(0.0f, m_beams[b].dimmer);
}

float CDmxFixtureData::beamPan(int b) const
{
    return qMax(0.0f, float(m_beams[b].pan));
}

float CDmxFixtureData::beamTilt(int b) const
{
    return qMax(0.0f, float(m_beams[b].tilt));
}

float CDmxFixtureData::beamIris(int b) const
{
    return qMax(0.0f, m_beams[b].iris);
}

// An unset shutter reads as closed, in line with the getters above, where unset reads as 0.
int CDmxFixtureData::beamShutter(int b) const
{
    const int mode = m_beams[b].shutter;
    return mode == SBeamState::ShutterUnset ? int(SBeamState::ShutterClosed) : mode;
}

float CDmxFixtureData::beamValueForPresetType(int presetType, int b) const
{
    const SBeamState &state = m_beams[b];
    switch (presetType) {
    case CFPXPreset::DimmerProportional:
        return beamDimmer(b);
    case CFPXPreset::Pan:
        return beamPan(b);
    case CFPXPreset::Tilt:
        return beamTilt(b);
    case CFPXPreset::MixRed:
    case CFPXPreset::MixGreen:
    case CFPXPreset::MixBlue: {
        // Relies on the three mix types being consecutive and on colour components 0, 1 and 2
        // being red, green and blue: MixBlue, two after MixRed, reads component 2.
        const int component = presetType - CFPXPreset::MixRed;
        return state.color.isComponentSet(component) ? state.color.component(component) : 0.0f;
    }
    case CFPXPreset::Hue:
        return state.color.hasAnyComponent() ? float(state.color.hue()) : 0.0f;
    case CFPXPreset::Saturation:
        return state.color.hasAnyComponent() ? float(state.color.saturation()) : 0.0f;
    default:
        // Types that have no beam value read the same as a value that is unset.
        return 0.0f;
    }
}

quint8 CDmxFixtureData::channelDmxValue(int c) const
{
    const CFPXChannel *channel = m_fixture ? m_fixture->profileChannelAt(c) : nullptr;
    if (!channel)
        return 0;
    const bool coarse = channel->isMsb();
    const bool wide = coarse || channel->isLsb();
    int entryIndex = c;
    // The coarse channel of a 16-bit pair has no level of its own: the entry of the fine partner
    // holds the level for both bytes. If the pair does not resolve, the coarse byte is 0.
    if (coarse) {
        entryIndex = partnerPosition(channel);
        if (entryIndex < 0 || entryIndex >= m_channelCount)
            return 0;
    }
    const SChannelValue &entry = m_channels[entryIndex];
    const CFPXPreset *preset = entry.preset;
    if (!preset)
        return 0;
    const float start = preset->dmxStart();
    const float end = preset->dmxEnd();
    if (entry.level < 0.0f) {
        // The preset's default byte; for a pair it is the coarse byte.
        if (!wide)
            return preset->dmxDefault();
        return coarse ? preset->dmxDefault() : 0;
    }
    if (!wide) {
        float level = entry.level;
        if (preset->runsInReverse())
            level = 1.0f - level;
        if (isCmy(preset))
            level = 1.0f - level;
        // The conversion cuts the fraction off. A preset from 128 to 255 at level 0.5 gives 127 *
        // 0.5 + 128 = 191.5 and so 191; in reverse, level 0.25 is taken as 0.75 and gives 223.
        return quint8(qBound(0, int(((end - start) * level + start) / 255.0f * 255.0f), 255));
    }
    // A level is a float: in single precision a mirrored level that came
    // from a 16-bit value reads one below it.
    double level = double(entry.level);
    if (preset->runsInReverse())
        level = 1.0 - level;
    if (isCmy(preset))
        level = 1.0 - level;
    // The range reaches to the last fine step of the end byte. For 128 to 255 it is 65535 - 32768
    // = 32767 wide, so level 0 stands at 32768 (bytes 128 and 0) and level 1 at 65535 (255 and
    // 255).
    const double span = double(end) * 256.0 + 255.0 - double(start) * 256.0;
    const int v = sixteenBitValue(span * level + double(start) * 256.0);
    return coarse ? quint8(v >> 8) : quint8(v & 0xFF);
}

// --- stored form -------------------------------------------------------------

QByteArray CDmxFixtureData::payload() const
{
    const int n = m_channelCount;
    // -1 stands for a channel without a value. Stored bytes are 0 to 255, so readPayload() can
    // recognise it by the sign.
    QVector<qint16> slotValues(n, qint16(-1));
    for (int i = 0; i < n; ++i) {
        const CFPXChannel *channel = m_fixture ? m_fixture->profileChannelAt(i) : nullptr;
        if (channel && channel->isMsb())
            continue; // its fine partner writes it
        const SChannelValue &entry = m_channels[i];
        const CFPXPreset *preset = entry.preset;
        if (!preset)
            continue;
        const int start = preset->dmxStart();
        const int end = preset->dmxEnd();
        const int partner = partnerPosition(preset->channel());
        // A negative level stands for the default byte: store that byte, as
        // the entry would render, instead of a number outside the range.
        if (partner >= 0) {
            // Level 0.5 on a preset from 0 to 255 gives 65535 * 0.5, cut to 32767, stored as
            // coarse 127 and fine 255.
            int v;
            if (entry.level < 0.0f)
                v = preset->dmxDefault() * 256;
            else
                v = int((float((end - start) * 256 + 255)) * entry.level + float(start * 256));
            // Has to come before the split: level 1.2 on a full range gives 78642, whose lower 16
            // bits would be stored as 51 and 50, a dim value instead of the top.
            v = qBound(0, v, 65535);
            slotValues[i] = qint16(v & 0xFF);
            if (partner < n)
                slotValues[partner] = qint16((v >> 8) & 0xFF);
        } else {
            // Whole bytes are stored, so a level comes back only to the nearest step below: 0.5 on
            // 128 to 255 is stored as 191 and loads as 63 / 127, about 0.496.
            int v;
            if (entry.level < 0.0f)
                v = preset->dmxDefault();
            else
                v = int(float(end - start) * entry.level + float(start));
            slotValues[i] = qint16(qBound(0, v, 255));
        }
    }

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::BigEndian);
    // The layout is a 16-bit slot count, the slots, a 32-bit beam count and then the beams, each
    // of the same length. readPayload() takes the beams in steps of that length, so a field added
    // here has to be counted in kBeamBytes there.
    out << quint16(n);
    for (qint16 slot : qAsConst(slotValues))
        out << slot;
    out << qint32(m_beamCount);
    for (int b = 0; b < m_beamCount; ++b) {
        const SBeamState &state = m_beams[b];
        out << state.color;
        // Half floats keep about three decimal digits, but -1 is exact, so an unset value is still
        // unset after loading.
        out << floatToHalf(float(state.pan)) << floatToHalf(float(state.tilt)) << floatToHalf(state.dimmer)
            << floatToHalf(state.iris);
        out << qint8(state.shutter);
    }
    return bytes;
}

bool CDmxFixtureData::readPayload(const QByteArray &payload)
{
    // Clearing first matters: resizeValues() returns at once when the counts already agree, and
    // the old values would show through wherever the payload has none.
    clearValues();
    fitToFixture();
    if (!m_fixture)
        return false;

    BigEndianReader in(payload);
    const int n = in.u16();
    // All slots are claimed in one step, so a count larger than the data fails here, before any
    // entry is filled.
    const uchar *slotBytes = in.take(qsizetype(n) * 2);
    if (!in.ok())
        return false;
    const auto slotValue = [slotBytes](int i) { return qint16(qFromBigEndian<quint16>(slotBytes + 2 * i)); };

    // Slots are matched to the current mode channel by channel; slots past
    // the fixture's channels are ignored.
    const int count = qMin(n, m_channelCount);
    for (int i = 0; i < count; ++i) {
        const CFPXChannel *channel = m_fixture->profileChannelAt(i);
        if (!channel || channel->isMsb() || slotValue(i) < 0)
            continue;
        SChannelValue &entry = m_channels[i];
        if (channel->isLsb()) {
            const int partner = partnerPosition(channel);
            // Checked against n, not against the record's channel count, because the partner is
            // read from the stored slots. A pair with one half missing stays without a preset.
            if (partner < 0 || partner >= n || slotValue(partner) < 0)
                continue;
            const int coarseByte = slotValue(partner) & 0xFF;
            const int fineByte = slotValue(i) & 0xFF;
            // The coarse byte alone picks the preset; the fine byte only refines the level within
            // it. Bytes 191 and 128 on a preset from 128 to 255 give (49024 - 32768) / 32767,
            // about 0.496.
            CFPXPreset *preset = channel->presetForValue(quint8(coarseByte));
            if (!preset)
                continue;
            const int start = preset->dmxStart();
            const int end = preset->dmxEnd();
            entry.preset = preset;
            entry.level = float(coarseByte * 256 + fineByte - start * 256) / float((end - start) * 256 + 255);
        } else {
            const int value = slotValue(i) & 0xFF;
            CFPXPreset *preset = channel->presetForValue(quint8(value));
            if (!preset)
                continue;
            const int start = preset->dmxStart();
            const int end = preset->dmxEnd();
            entry.preset = preset;
            // A preset of a single byte has no width: dividing by at least 1 gives level 0 there
            // instead of a division by zero.
            entry.level = float(value - start) / float(qMax(end - start, 1));
        }
    }

    // Per beam: the colour's components, pan, tilt, dimmer and iris as
    // halves, then the shutter byte.
    constexpr int kBeamBytes = (QVexColor::ComponentCount + 4) * 2 + 1;
    // A payload that ends after the slots reads as 0 beams here and loads with its beams unset. A
    // negative count is treated the same way.
    const qint32 beams = in.i32();
    // Beams beyond the fixture's own can be left unread, as nothing follows them in the payload.
    const int wanted = qMin(qMax(beams, 0), m_beamCount);
    for (int b = 0; b < wanted; ++b) {
        const uchar *bytes = in.take(kBeamBytes);
        if (!bytes) {
            // A short payload loses every beam value, not just the last one.
            for (int k = 0; k < m_beamCount; ++k)
                m_beams[k].unset();
            // The channel entries were complete before the beams began, so they are kept and the
            // record still counts as loaded.
            return true;
        }
        const auto half = [bytes](int k) { return halfToFloat(qFromBigEndian<quint16>(bytes + 2 * k)); };
        SBeamState &state = m_beams[b];
        for (int k = 0; k < QVexColor::ComponentCount; ++k)
            state.color.setComponent(k, half(k));
        constexpr int c = QVexColor::ComponentCount;
        state.pan = double(half(c));
        state.tilt = double(half(c + 1));
        state.dimmer = half(c + 2);
        state.iris = half(c + 3);
        state.shutter = bytes[kBeamBytes - 1];
    }
    return true;
}

void CDmxFixtureData::save(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("FIXTUREDATA"));
    writer.writeAttribute(QStringLiteral("FIXTURE"), m_fixture ? m_fixture->uuid() : QString());
    writer.writeAttribute(QStringLiteral("DATA"), QString::fromLatin1(deflateSyncFlush(payload()).toBase64()));
    writer.writeEndElement();
}

bool CDmxFixtureData::load(QXmlStreamReader &reader)
{
    // What the attributes say is taken before the reader moves on: a copy of
    // them still held makes it copy its own list and text at the next token.
    bool packed = false;
    QByteArray compressed;
    {
        const QXmlStreamAttributes a = reader.attributes();
        // The cast also gives null when the UUID belongs to an object that is not a fixture.
        m_fixture = dynamic_cast<CFixture *>(QVexUuidManager::findByUuid(a.value(QLatin1String("FIXTURE")).toString()));
        packed = a.hasAttribute(QLatin1String("DATA"));
        if (m_fixture && packed)
            compressed = QByteArray::fromBase64(a.value(QLatin1String("DATA")).toLatin1());
    }
    clearValues();
    m_writesChannels = true;
    if (!m_fixture) {
        qDebug() << "CDmxFixtureData::load fixture not found";
        // Moves past the children, so that the caller's loop goes on behind this element.
        reader.skipCurrentElement();
        return false;
    }

    if (packed) {
        // The element is left before its data is unpacked: whether or not the data turns out
        // damaged, the reader stands in the same place for the next record.
        reader.skipCurrentElement();
        QByteArray bytes;
        if (!inflateSyncFlush(compressed, &bytes, kMaxPayloadBytes) || !readPayload(bytes)) {
            qWarning() << "CDmxFixtureData::load damaged channel data of" << m_fixture->displayName();
            return false;
        }
        return true;
    }

    loadLegacyChildren(reader);
    return true;
}

// Collects the values in lists, as their number is known only at the end, and then cuts or pads
// them to the fixture. Each pass has to consume its child element completely, or
// readNextStartElement() would carry on at the wrong depth.
void CDmxFixtureData::loadLegacyChildren(QXmlStreamReader &reader)
{
    QVector<SChannelValue> entries;
    QVector<SBeamState> states;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("PRESETS")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("PRESET")) {
                    const QXmlStreamAttributes p = reader.attributes();
                    SChannelValue entry;
                    // An unknown profile, channel or preset leaves the entry without a preset, but
                    // it is still appended: entries belong to channels by position, and leaving
                    // one out would shift those after it.
                    const auto *profile = dynamic_cast<CFPXFixture *>(
                        QVexUuidManager::findByUuid(p.value(QLatin1String("FPXFIXTURE")).toString()));
                    if (profile) {
                        const CFPXChannel *channel = profile->channelAt(p.value(QLatin1String("FPXCHANNEL")).toInt());
                        if (channel)
                            entry.preset = channel->findPreset(p.value(QLatin1String("FPXPRESET")).toInt());
                    }
                    entry.level = p.value(QLatin1String("VAL")).toFloat();
                    entries.append(entry);
                }
                reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("BEAMS")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("BEAM")) {
                    const QXmlStreamAttributes s = reader.attributes();
                    SBeamState state;
                    // An absent number attribute converts to 0, not to the -1 of an unset value.
                    state.color = QVexColor::fromString(s.value(QLatin1String("COLOR")).toString());
                    state.dimmer = s.value(QLatin1String("DIMMER")).toFloat();
                    state.pan = s.value(QLatin1String("PAN")).toDouble();
                    state.tilt = s.value(QLatin1String("TILT")).toDouble();
                    state.iris = s.value(QLatin1String("IRIS")).toFloat();
                    state.shutter = s.value(QLatin1String("SHUTTER")).toInt();
                    states.append(state);
                }
                reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
        processPendingEvents();
    }
    // Sized by what was read first, since the copies below need room for all of it; fitToFixture()
    // then keeps the first values the fixture has places for.
    releaseValues();
    placeValues(entries.size(), states.size());
    std::copy(entries.cbegin(), entries.cend(), m_channels);
    std::copy(states.cbegin(), states.cend(), m_beams);
    fitToFixture();
}

// --- tables ------------------------------------------------------------------

FixtureDataHash copyFixtureDataHash(const FixtureDataHash &source)
{
    FixtureDataHash copy;
    copy.reserve(source.size());
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        copy.insert(it.key(), new CDmxFixtureData(*it.value()));
    return copy;
}

void assignFixtureDataHash(FixtureDataHash &target, const FixtureDataHash &source)
{
    // Clearing the target would otherwise delete the very records that are about to be copied.
    if (&target == &source)
        return;
    clearFixtureDataHash(target);
    for (auto it = source.constBegin(); it != source.constEnd(); ++it)
        target.insert(it.key(), new CDmxFixtureData(*it.value()));
}

void freeFixtureDataHash(FixtureDataHash &table)
{
    // Deletes the records but leaves their pointers in the table, so the table has to be emptied
    // right after.
    qDeleteAll(table);
    table = FixtureDataHash();
}

void clearFixtureDataHash(FixtureDataHash &table)
{
    qDeleteAll(table);
    table.clear();
}

void clearFixtureDataValues(FixtureDataHash &table)
{
    // Scenes clear their whole table on every tick they compute, and its
    // records lie all over the heap: the record objects are asked for a few
    // records ahead and, once those have come, their values, so that the
    // misses overlap instead of coming one record at a time.
    constexpr int kObjectsAhead = 8;
    constexpr int kValuesAhead = 4;
    const auto end = table.cend();
    // Three positions walk the same table. While record i is cleared, the object of record i + 8
    // and the values of record i + 4 are requested; finding the values means reading the object,
    // which was requested four records earlier. Tables shorter than these distances just end the
    // requests early.
    auto objects = table.cbegin();
    auto values = table.cbegin();
    for (int i = 0; i < kObjectsAhead && objects != end; ++i, ++objects)
        __builtin_prefetch(*objects);
    for (int i = 0; i < kValuesAhead && values != end; ++i, ++values)
        recordprefetch::values(**values);
    for (auto it = table.cbegin(); it != end; ++it) {
        if (objects != end)
            __builtin_prefetch(*objects++);
        if (values != end)
            recordprefetch::values(**values++);
        (*it)->unsetValues();
    }
}

// Compares the channel entries only; beam states do not count. A difference of exactly the
// tolerance still passes, and the level of an entry without a preset is ignored.
bool fixtureDataEqual(const FixtureDataHash &a, const FixtureDataHash &b, float tolerance)
{
    // With equal sizes, finding each fixture of a in b is enough: b cannot hold a further one.
    if (a.size() != b.size())
        return false;
    // Records are paired by fixture: two tables with the same fixtures may
    // iterate in different orders.
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        const CDmxFixtureData *other = b.value(it.key());
        if (!other)
            return false;
        const CDmxFixtureData *mine = it.value();
        if (mine->channelCount() != other->channelCount())
            return false;
        for (int c = 0; c < mine->channelCount(); ++c) {
            const SChannelValue &x = mine->channelValueAt(c);
            const SChannelValue &y = other->channelValueAt(c);
            if (x.preset != y.preset)
                return false;
            if (x.preset && qAbs(x.level - y.level) > tolerance)
                return false;
        }
    }
    return true;
}

void saveFixtureDatas(const FixtureDataHash &table, QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("FIXTUREDATAS"));
    // Information only as far as loadFixtureDatas() is concerned: it reads up to the end element
    // and does not look at the count.
    writeIntAttribute(writer, QStringLiteral("NB"), table.size());
    // The table's own order follows the fixtures' addresses in memory, new
    // with every open: in the fixtures' UUID order a scene saved, opened
    // and saved again gives the same bytes.
    QVector<QPair<QString, const CDmxFixtureData *>> records;
    records.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        records.append(qMakePair(it.key() ? it.key()->uuid() : QString(), it.value()));
    std::stable_sort(records.begin(), records.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &record : qAsConst(records)) {
        record.second->save(writer);
        processPendingEvents();
    }
    writer.writeEndElement();
}

// Adds to what the table already holds instead of clearing it first. A record that fails to load
// is dropped and the reading goes on with the next.
void loadFixtureDatas(FixtureDataHash &table, QXmlStreamReader &reader)
{
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("FIXTUREDATAS"))
            break;
        if (token == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FIXTUREDATA")) {
            auto *record = new CDmxFixtureData;
            if (record->load(reader)) {
                // operator[] inserts a null pointer for a new fixture, which delete ignores. If
                // the fixture already has a record, the later one replaces it and the earlier one
                // is freed.
                CDmxFixtureData *&slot = table[record->fixture()];
                delete slot;
                slot = record;
            } else {
                delete record;
            }
        }
        processPendingEvents();
    }
    // The file lists the records by UUID; the merges walk them fastest in
    // the order of the table they merge into.
    CShow::arrangeInPatchOrder(table);
}

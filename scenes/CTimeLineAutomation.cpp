/*
 * Evaluates automation lines: key points over time, with eased values in between. A key point's
 * transition shapes the stretch that leads up to it, so both lookups read it from the later of two
 * neighbours. valueAt() gives a bare number, while keyPointAt() and keyPointsInRange() share
 * templates that build whole key points. They expect rising positions: insertKeyPoint() sees to
 * that, whereas readXml() keeps the order of the file. The line owns its key points, and readXml()
 * adds to those already there, so it needs a line that is still empty.
 */
#include "CTimeLineAutomation.h"

#include "CFixture.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CShow.h"
#include "PendingEvents.h"
#include "QVexColor.h"
#include "QVexUuidManager.h"
#include "VexXmlWriters.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtDebug>

#include <array>
#include <cmath>
#include <exception>

namespace {

// Qt's curve types up to CosineCurve. The two spline types that follow have
// no points here and would run linear anyway (the TCB one with a warning on
// every call), and Custom has no function.
constexpr int kLastPlainCurve = 44;

// Built once and only read afterwards, so the engine thread and the editor
// may ease at the same time without allocating a curve per call.
const std::array<QEasingCurve, kLastPlainCurve + 1> &easingCurves()
{
    static const std::array<QEasingCurve, kLastPlainCurve + 1> curves = [] {
        std::array<QEasingCurve, kLastPlainCurve + 1> c;
        for (int i = 0; i <= kLastPlainCurve; ++i)
            c[size_t(i)] = QEasingCurve(QEasingCurve::Type(i));
        return c;
    }();
    return curves;
}

double easedProgress(int transition, double p)
{
    // A number outside the table, such as one from a file, runs linear. Hold and Jump do not get
    // here, as both callers deal with them first.
    if (transition < 0 || transition > kLastPlainCurve)
        return p;
    return easingCurves()[size_t(transition)].valueForProgress(p);
}

double progressBetween(const AutomationKeyPoint &a, const AutomationKeyPoint &b, double t)
{
    const double span = double(b.position()) - double(a.position());
    // At 1500 between 1000 and 3000 this gives 500 / 2000 = 0.25. Two points on one position would
    // divide by zero.
    return span != 0.0 ? (t - double(a.position())) / span : 0.0;
}

float eased(float a, float b, double e)
{
    // From 20 to 80 at 0.25 this gives 35. Elastic and back curves leave the range 0 to 1: from 0
    // to 100 at 1.1 the sum is 110, and the bound makes it 100.
    return float(qBound(0.0, double(a) + (double(b) - double(a)) * e, 100.0));
}

// The stored components of a key point's values: set when not negative; an
// unset one reads 0, or 1 for the intensity.
bool componentSet(const AutomationKeyPoint &k, int c)
{
    return c < k.values().size() && k.values().at(c) >= 0.0f;
}

float componentOr(const AutomationKeyPoint &k, int c)
{
    if (componentSet(k, c))
        return k.values().at(c);
    return c == QVexColor::Intensity ? 1.0f : 0.0f;
}

// Builds the key point the line would have at t. The at function hides whether the points are held
// as pointers or as values, so lines and loose lists share the same rules. The answer is a copy;
// the given points stay as they are.
template <typename At>
AutomationKeyPoint keyPointIn(int count, At at, double t)
{
    if (count == 0)
        return AutomationKeyPoint(-1.0f, -1.0f, AutomationKeyPoint::EditorLinear);
    const AutomationKeyPoint &first = at(0);
    const AutomationKeyPoint &last = at(count - 1);
    if (t < double(first.position())) {
        AutomationKeyPoint k = first;
        k.setPosition(float(t));
        return k;
    }
    if (t > double(last.position())) {
        AutomationKeyPoint k = last;
        k.setPosition(float(t));
        return k;
    }
    for (int i = 0; i < count; ++i) {
        const AutomationKeyPoint &a = at(i);
        // Of two points on one position the first answers for that exact time and the second
        // governs from right after it, which makes a step.
        if (double(a.position()) == t)
            return a;
        if (i + 1 >= count)
            break;
        const AutomationKeyPoint &b = at(i + 1);
        if (!(double(a.position()) < t && t < double(b.position())))
            continue;
        AutomationKeyPoint k = a;
        k.setPosition(float(t));
        // Hold keeps a until b is reached; Jump takes b over as soon as a is passed.
        if (b.transition() == AutomationKeyPoint::Hold)
            return k;
        if (b.transition() == AutomationKeyPoint::Jump) {
            k = b;
            k.setPosition(float(t));
            return k;
        }
        const double e = easedProgress(b.transition(), progressBetween(a, b, t));
        switch (a.kind()) {
        case AutomationKeyPoint::Color: {
            QVexColor color = a.color();
            for (int c = 0; c < QVexColor::ComponentCount; ++c) {
                const bool inA = componentSet(a, c);
                const bool inB = componentSet(b, c);
                // A component set on both sides passes. One set only in a passes except at e = 1,
                // one set only in b except at e = 0; the missing side then counts as its default.
                // An intensity unset in a and 0.5 in b is 1 + (0.5 - 1) x 0.5 = 0.75 halfway.
                if ((inA || (e != 0.0 && inB)) && (inB || (e != 1.0 && inA))) {
                    const double va = componentOr(a, c);
                    const double vb = componentOr(b, c);
                    color.setComponent(c, float(va + (vb - va) * e));
                }
            }
            k.setColor(color);
            break;
        }
        case AutomationKeyPoint::Single:
        case AutomationKeyPoint::PresetValue:
            k.setValue(eased(a.value(), b.value(), e));
            break;
        case AutomationKeyPoint::Point: {
            const QPointF pa = a.point();
            const QPointF pb = b.point();
            // Not bounded, unlike single values: an overshooting curve carries the point past b.
            k.setPoint(QPointF(pa.x() + (pb.x() - pa.x()) * e, pa.y() + (pb.y() - pa.y()) * e));
            break;
        }
        default:
            break;
        }
        return k;
    }
    // Only a line read out of order gets here.
    AutomationKeyPoint k = last;
    k.setPosition(float(t));
    return k;
}

// Cuts a line to the range between from and to. With points at 0, 1000 and 3000 and a range of 500
// to 2000, the result has points at 500, 1000 and 2000 and changed is true. A line that begins
// after from gets no extra point at that end.
template <typename At>
QList<AutomationKeyPoint> keyPointsIn(int count, At at, float from, float to, bool &changed)
{
    QList<AutomationKeyPoint> result;
    changed = false;
    for (int i = 0; i < count; ++i) {
        const AutomationKeyPoint &k = at(i);
        if (k.position() < from) {
            const AutomationKeyPoint boundary = keyPointIn(count, at, double(from));
            // Each earlier point yields the same boundary, so it replaces the entry instead of
            // piling up.
            if (result.isEmpty())
                result.append(boundary);
            else
                result[0] = boundary;
            changed = true;
        } else if (k.position() > to) {
            result.append(keyPointIn(count, at, double(to)));
            changed = true;
            break;
        } else {
            result.append(k);
        }
    }
    return result;
}

// The profile a preset reference names: the preset's own profile when a
// patched fixture uses it, else the last patched profile that is the same
// profile file in the same mode, else the preset's own.
CFPXFixture *referencedProfile(CFPXFixture *own)
{
    const CShow *show = CShow::instance();
    if (!show)
        return own;
    CFPXFixture *same = nullptr;
    for (const CFixture *fixture : show->GetFixtures()) {
        CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
        if (!profile)
            continue;
        if (profile == own)
            return own;
        // The search goes on after a match, because own itself may still come up and takes
        // precedence.
        if (profile->isSameAs(own))
            same = profile;
    }
    return same ? same : own;
}

QString presetReference(const CFPXPreset *preset)
{
    // The way up from preset to profile may be broken at any step; an empty text then tells
    // writeXml() to leave the reference out.
    CFPXChannel *channel = preset->channel();
    CFPXMode *mode = channel ? channel->mode() : nullptr;
    CFPXFixture *profile = mode ? mode->profile() : nullptr;
    if (!profile)
        return QString();
    const int presetIndex = channel->presetList().indexOf(const_cast<CFPXPreset *>(preset));
    // The text is the profile's UUID and three positions, such as uuid|0|3|2 for mode 0, channel 3
    // and preset 2.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(referencedProfile(profile)->uuid())
        .arg(mode->index())
        .arg(channel->index())
        .arg(presetIndex);
}

// Finds the preset that a stored reference names. Null covers the failures, from a missing part to
// an unknown profile, and the caller then keeps the value without its preset.
CFPXPreset *presetFromReference(const QString &text, int version)
{
    if (text.isEmpty())
        return nullptr;
    // Version 1 joins its parts with hyphens and begins with a position in the show's profile
    // list. A UUID commonly contains hyphens itself, so the form that starts with one needs
    // another separator.
    const QStringList parts = text.split(version == 1 ? QLatin1Char('-') : QLatin1Char('|'));
    if (parts.size() < 4)
        return nullptr;
    CFPXFixture *profile = nullptr;
    if (version == 1) {
        const CShow *show = CShow::instance();
        bool ok = false;
        const int index = parts.at(0).toInt(&ok);
        if (show && ok && index >= 0 && index < show->profiles().size())
            profile = show->profiles().at(index);
    } else {
        profile = dynamic_cast<CFPXFixture *>(QVexUuidManager::findByUuid(parts.at(0)));
    }
    if (!profile)
        return nullptr;
    bool okMode = false, okChannel = false, okPreset = false;
    const int modeIndex = parts.at(1).toInt(&okMode);
    const int channelIndex = parts.at(2).toInt(&okChannel);
    const int presetIndex = parts.at(3).toInt(&okPreset);
    if (!okMode || !okChannel || !okPreset)
        return nullptr;
    CFPXMode *mode = profile->modeAt(modeIndex);
    CFPXChannel *channel = mode ? mode->channelAt(channelIndex) : nullptr;
    return channel ? channel->findPreset(presetIndex) : nullptr;
}

// Fills k from the element's attributes; false means the point is to be dropped. Position and
// transition are set first because the cases below carry them over.
bool readKeyPoint(QXmlStreamReader &reader, AutomationKeyPoint &k)
{
    const QXmlStreamAttributes a = reader.attributes();
    // Attributes left out keep the defaults the reader starts from.
    if (a.hasAttribute(QLatin1String("VEXTLPOSITION"))) {
        const float position = a.value(QLatin1String("VEXTLPOSITION")).toFloat();
        const bool msecs = a.value(QLatin1String("MSEC")) == QLatin1String("TRUE");
        // Older files count the position in engine ticks.
        k.setPosition(msecs ? position : position * 40.0f);
    }
    if (a.hasAttribute(QLatin1String("VEXTLTRANSITION")))
        k.setTransition(a.value(QLatin1String("VEXTLTRANSITION")).toInt());
    bool typed = false;
    const int type = a.value(QLatin1String("VEXTLTYPE")).toInt(&typed);
    // A missing or garbled type also converts to 0, so only the flag tells it from a real 0.
    if (!typed)
        return false;
    switch (type) {
    case AutomationKeyPoint::Color:
        k.setColor(QVexColor::fromString(a.value(QLatin1String("VEXTLCOLOR")).toString()));
        return true;
    case AutomationKeyPoint::Point:
        k.setPoint(QPointF(a.value(QLatin1String("VEXTLX")).toFloat(), a.value(QLatin1String("VEXTLY")).toFloat()));
        return true;
    case AutomationKeyPoint::Default: {
        // Its one value is 0 whatever the file says.
        AutomationKeyPoint d;
        d.setPosition(k.position());
        d.setTransition(k.transition());
        k = d;
        return true;
    }
    case AutomationKeyPoint::Single:
    case AutomationKeyPoint::PresetValue: {
        // A value below 0 is a value like any other: the line holds it and
        // eases through it.
        bool ok = false;
        const float value = a.value(QLatin1String("VEXTLDATA")).toFloat(&ok);
        // The texts nan and inf convert without an error, so the flag alone would let them
        // through.
        if (!ok || !std::isfinite(value))
            return false;
        if (type == AutomationKeyPoint::Single) {
            // Built anew because setValue() would make it a PresetValue.
            k = AutomationKeyPoint(value, k.position(), k.transition());
            return true;
        }
        const int version = a.hasAttribute(QLatin1String("V")) ? a.value(QLatin1String("V")).toInt() : 1;
        k.setPresetValue(presetFromReference(a.value(QLatin1String("VEXTLPRESET")).toString(), version), value);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// --- AutomationKeyPoint --------------------------------------------------------

AutomationKeyPoint::AutomationKeyPoint() : m_values(1, 0.0f) {}

AutomationKeyPoint::AutomationKeyPoint(float value, float position, int transition)
    : m_values(1, value), m_kind(Single), m_transition(transition), m_position(position)
{
}

// An unset component is stored as -1, which componentSet() tells from a set one by its sign. The
// list gets its full length even then, since writeXml() chooses the element's form by the number
// of values.
void AutomationKeyPoint::setColor(const QVexColor &color)
{
    m_values.resize(QVexColor::ComponentCount);
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        m_values[i] = color.isComponentSet(i) ? color.component(i) : -1.0f;
    m_preset = nullptr;
    m_kind = Color;
}

void AutomationKeyPoint::setPoint(const QPointF &point)
{
    m_values = {float(point.x()), float(point.y())};
    m_preset = nullptr;
    m_kind = Point;
}

void AutomationKeyPoint::setPresetValue(CFPXPreset *preset, float value)
{
    m_values = {value};
    m_preset = preset;
    m_kind = PresetValue;
}

// Goes through setPresetValue(), so the preset stays but the kind becomes PresetValue, whatever it
// was.
void AutomationKeyPoint::setValue(float value)
{
    setPresetValue(m_preset, value);
}

float AutomationKeyPoint::value() const
{
    return m_values.isEmpty() ? 0.0f : m_values.first();
}

QVexColor AutomationKeyPoint::color() const
{
    QVexColor color;
    for (int i = 0; i < qMin(int(QVexColor::ComponentCount), m_values.size()); ++i)
        color.setComponent(i, m_values.at(i));
    return color;
}

QPointF AutomationKeyPoint::point() const
{
    if (m_values.size() >= 2)
        return QPointF(m_values.at(0), m_values.at(1));
    if (m_values.size() == 1)
        return QPointF(m_values.at(0), 0.0);
    return QPointF();
}

// --- CTimeLineAutomation -------------------------------------------------------

CTimeLineAutomation::CTimeLineAutomation(CTimeLineBlock *block, int kind) : m_block(block), m_kind(kind) {}

// The copy gets key points of its own and, without a given block, stays with the source's. Going
// through insertKeyPoint() also sorts a line that was read out of order.
CTimeLineAutomation::CTimeLineAutomation(const CTimeLineAutomation &other, CTimeLineBlock *block)
    : m_block(block ? block : other.m_block), m_kind(other.m_kind)
{
    for (const AutomationKeyPoint *k : other.m_keyPoints)
        insertKeyPoint(*k);
}

CTimeLineAutomation::~CTimeLineAutomation()
{
    qDeleteAll(m_keyPoints);
}

// Follows the same rules as keyPointIn() but gives a bare number without copying key points. An
// empty line gives -1. With 20 at 1000 and 80 at 3000 and a linear transition, 1500 gives 35, 500
// gives 20 and 4000 gives 80.
float CTimeLineAutomation::valueAt(double t) const
{
    const int n = m_keyPoints.size();
    if (n == 0)
        return -1.0f;
    if (t < double(m_keyPoints.first()->position()))
        return m_keyPoints.first()->value();
    if (t > double(m_keyPoints.last()->position()))
        return m_keyPoints.last()->value();
    for (int i = 0; i < n; ++i) {
        const AutomationKeyPoint &a = *m_keyPoints.at(i);
        if (double(a.position()) == t)
            return a.value();
        if (i + 1 >= n)
            break;
        const AutomationKeyPoint &b = *m_keyPoints.at(i + 1);
        if (!(double(a.position()) < t && t < double(b.position())))
            continue;
        if (b.transition() == AutomationKeyPoint::Hold)
            return a.value();
        if (b.transition() == AutomationKeyPoint::Jump)
            return b.value();
        return eased(a.value(), b.value(), easedProgress(b.transition(), progressBetween(a, b, t)));
    }
    // Only a line read out of order gets here.
    return m_keyPoints.last()->value();
}

AutomationKeyPoint CTimeLineAutomation::keyPointAt(double t) const
{
    return keyPointIn(
        m_keyPoints.size(), [this](int i) -> const AutomationKeyPoint & { return *m_keyPoints.at(i); }, t);
}

// Stores a copy behind the last point whose position is not greater, and returns its index. A
// second point on the same position lands after the first, so the order of insertion decides which
// way a step goes.
int CTimeLineAutomation::insertKeyPoint(const AutomationKeyPoint &k)
{
    int at = 0;
    for (int i = 0; i < m_keyPoints.size(); ++i) {
        if (m_keyPoints.at(i)->position() <= k.position())
            at = i + 1;
    }
    m_keyPoints.insert(at, new AutomationKeyPoint(k));
    return at;
}

void CTimeLineAutomation::removeKeyPoint(int i)
{
    if (i < 0 || i >= m_keyPoints.size())
        return;
    // A pointer handed out by keyPoint() for this point dies with it, and the later indices move
    // down by one.
    delete m_keyPoints.takeAt(i);
}

AutomationKeyPoint *CTimeLineAutomation::keyPoint(int i) const
{
    return i >= 0 && i < m_keyPoints.size() ? m_keyPoints.at(i) : nullptr;
}

QList<AutomationKeyPoint> CTimeLineAutomation::keyPointsInRange(float from, float to, bool &changed) const
{
    return keyPointsIn(
        m_keyPoints.size(), [this](int i) -> const AutomationKeyPoint & { return *m_keyPoints.at(i); }, from,
        to, changed);
}

QList<AutomationKeyPoint> CTimeLineAutomation::keyPointsInRange(const QList<AutomationKeyPoint> &points,
                                                                float from, float to, bool &changed)
{
    return keyPointsIn(
        points.size(), [&points](int i) -> const AutomationKeyPoint & { return points.at(i); }, from, to,
        changed);
}

// The form of each element follows from the number of values: one is a plain or preset value, two
// are a point, and the rest is written as a colour. readKeyPoint() goes by the written type to
// take the values back.
bool CTimeLineAutomation::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("VEXTLSUBLINE"));
    writeIntAttribute(writer, QStringLiteral("VEXTLTYPE"), m_kind);
    writer.writeStartElement(QStringLiteral("VEXTLKEYPOINTS"));
    writeIntAttribute(writer, QStringLiteral("VEXTLNB"), m_keyPoints.size());
    for (const AutomationKeyPoint *k : m_keyPoints) {
        writer.writeStartElement(QStringLiteral("VEXTLKEYPOINT"));
        writer.writeAttribute(QStringLiteral("MSEC"), QStringLiteral("TRUE"));
        writeFloatAttribute(writer, QStringLiteral("VEXTLPOSITION"), k->position());
        writeIntAttribute(writer, QStringLiteral("VEXTLTRANSITION"), k->transition());
        const QVector<float> &values = k->values();
        if (values.size() == 1) {
            writer.writeAttribute(QStringLiteral("VEXTLDATA"), QString::number(double(values.first()), 'f', 10));
            // A preset of no channel cannot be named in the file; the value
            // alone is kept.
            const QString reference = k->preset() ? presetReference(k->preset()) : QString();
            if (!reference.isEmpty()) {
                // Marks the reference as the UUID form; without V it would be split at hyphens.
                writeIntAttribute(writer, QStringLiteral("V"), 2);
                writer.writeAttribute(QStringLiteral("VEXTLPRESET"), reference);
            }
            // A plain value is no preset value: kept apart, it reads back
            // as the kind it was.
            const bool plain = k->kind() == AutomationKeyPoint::Default || k->kind() == AutomationKeyPoint::Single;
            writeIntAttribute(writer, QStringLiteral("VEXTLTYPE"),
                              plain ? k->kind() : int(AutomationKeyPoint::PresetValue));
        } else if (values.size() == 2) {
            writeDoubleAttribute(writer, QStringLiteral("VEXTLX"), double(values.at(0)));
            writeDoubleAttribute(writer, QStringLiteral("VEXTLY"), double(values.at(1)));
            writeIntAttribute(writer, QStringLiteral("VEXTLTYPE"), AutomationKeyPoint::Point);
        } else {
            writer.writeAttribute(QStringLiteral("VEXTLCOLOR"), k->color().toString());
            writeIntAttribute(writer, QStringLiteral("VEXTLTYPE"), AutomationKeyPoint::Color);
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

// Reads the line up to its end tag and returns whether the announced number of key points was
// found. Points already read stay in the line even when the answer is false. A line without
// VEXTLKEYPOINTS answers true.
bool CTimeLineAutomation::readXml(QXmlStreamReader &reader)
{
    try {
        m_kind = reader.attributes().value(QLatin1String("VEXTLTYPE")).toInt();
        bool haveList = false;
        int expected = 0;
        bool answer = true;
        // Depth within the line, so that the reader stops at the line's own
        // end tag: a line without VEXTLKEYPOINTS must not read on into the
        // rest of the project.
        int depth = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            processPendingEvents();
            if (reader.isEndElement()) {
                if (depth == 0)
                    break;
                --depth;
                // The whole list is counted, so a point that readKeyPoint() refused makes the
                // answer false.
                if (reader.name() == QLatin1String("VEXTLKEYPOINTS") && haveList)
                    answer = expected == m_keyPoints.size();
                continue;
            }
            if (!reader.isStartElement())
                continue;
            if (reader.name() == QLatin1String("VEXTLKEYPOINTS")) {
                ++depth;
                haveList = true;
                expected = reader.attributes().value(QLatin1String("VEXTLNB")).toInt();
            } else if (reader.name() == QLatin1String("VEXTLKEYPOINT")) {
                AutomationKeyPoint k(-1.0f, -1.0f, AutomationKeyPoint::EditorLinear);
                // Appended without sorting, which is why both lookups have an answer for a line
                // that is out of order.
                if (readKeyPoint(reader, k) && !k.values().isEmpty())
                    m_keyPoints.append(new AutomationKeyPoint(k));
                // Moves on to the point's end tag, which must not reach the depth count above.
                reader.skipCurrentElement();
            } else {
                reader.skipCurrentElement();
            }
        }
        return answer;
    } catch (const std::exception &) {
        qWarning() << "CSuperSceneTLBlock::load";
        return false;
    } catch (...) {
        qWarning() << "CSuperSceneTLBlock::load";
        return false;
    }
}

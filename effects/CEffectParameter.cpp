/*
 * Keeps one setting of an effect as a type tag plus a group of value fields for each type. An init
 * function blanks the fields, sets the limits and registers the parameter with its owner; after
 * that, most setters go through change(), which stops the running computation, stores the value
 * and has the owner recompute. Without an owner, or with notify off, the value is just stored.
 * Saving writes a PARAM element with the value but not the limits, and loading feeds it back
 * through the setters, so a parameter needs its init call before load() for its limits to apply.
 */
#include "CEffectParameter.h"

#include "CEffect.h"
#include "VexXmlWriters.h"

#include <QReadLocker>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

int clampInt(int v, int min, int max)
{
    // When the range is upside down the minimum wins.
    return qMax(qMin(v, max), min);
}

float clampFloat(float v, float min, float max)
{
    // Settled first, because what qMin and qMax return for NaN depends on the order of their
    // arguments.
    if (std::isnan(v))
        return min;
    return qMax(qMin(v, max), min);
}

// The result refers to text held by the reader, so use it before the reader moves on. A missing
// attribute gives an empty reference, which converts to 0.
QStringRef attr(const QXmlStreamReader &reader, const char *name)
{
    return reader.attributes().value(QLatin1String(name));
}

} // namespace

CEffectParameter::CEffectParameter() = default;

CEffectParameter::CEffectParameter(const CEffectParameter &other)
{
    copyFrom(other);
}

CEffectParameter::~CEffectParameter() = default;

void CEffectParameter::copyFrom(const CEffectParameter &other)
{
    // A copy belongs to no effect: its setters store the value without locking or recomputing, and
    // it is not registered anywhere.
    m_owner = nullptr;
    m_name = other.m_name;
    m_type = other.m_type;
    m_id = other.m_id;
    // Visibility is reset, not copied from the other parameter.
    m_visible = true;
    copyValueFields(other);
}

// Copies values, defaults and limits, but leaves owner, name, type, id and visibility alone.
// initCommon() also uses it to reset a parameter, so a value field missing from this list would
// survive a second init and be lost in copies.
void CEffectParameter::copyValueFields(const CEffectParameter &other)
{
    m_intValue = other.m_intValue;
    m_intDefault = other.m_intDefault;
    m_intMin = other.m_intMin;
    m_intMax = other.m_intMax;
    m_floatValue = other.m_floatValue;
    m_floatDefault = other.m_floatDefault;
    m_floatMin = other.m_floatMin;
    m_floatMax = other.m_floatMax;
    m_colors = other.m_colors;
    m_colorMinCount = other.m_colorMinCount;
    m_colorMaxCount = other.m_colorMaxCount;
    m_points = other.m_points;
    m_pointMinCount = other.m_pointMinCount;
    m_pointMaxCount = other.m_pointMaxCount;
    m_choices = other.m_choices;
    m_choiceMinCount = other.m_choiceMinCount;
    m_choiceMaxCount = other.m_choiceMaxCount;
    m_choiceIndex = other.m_choiceIndex;
    m_pictures = other.m_pictures;
    m_pictureMinCount = other.m_pictureMinCount;
    m_pictureMaxCount = other.m_pictureMaxCount;
    m_pictureIndex = other.m_pictureIndex;
    m_boolValue = other.m_boolValue;
    m_text = other.m_text;
    m_direction = other.m_direction;
    m_fileFilters = other.m_fileFilters;
    m_font = other.m_font;
}

void CEffectParameter::initCommon(const QString &name, int type, CEffect *owner, int id)
{
    // A fresh parameter supplies the initial state of every value field, so nothing remains from
    // an earlier init with another type.
    CEffectParameter blank;
    copyValueFields(blank);
    m_visible = true;
    m_name = name;
    m_type = type;
    m_id = id;
    m_owner = owner;
}

void CEffectParameter::registerWithOwner()
{
    // The init functions call this last, so the owner receives a parameter whose type, limits and
    // value are already in place.
    if (m_owner)
        m_owner->addParameter(this);
}

void CEffectParameter::initInt(int defaultValue, int min, int max, const QString &name,
                               CEffect *owner, int id)
{
    initCommon(name, TypeInt, owner, id);
    m_intMin = min;
    m_intMax = max;
    // The default is kept as given, while the current value is clamped: a default of 12 in 1..10
    // leaves a default of 12 and a value of 10.
    m_intDefault = defaultValue;
    m_intValue = clampInt(defaultValue, min, max);
    registerWithOwner();
}

// Same as the overload above with the name first and the default after the limits; mind the order
// of the three integers when switching between them.
void CEffectParameter::initInt(const QString &name, int min, int max, int defaultValue,
                               CEffect *owner, int id)
{
    initInt(defaultValue, min, max, name, owner, id);
}

void CEffectParameter::initFloat(float defaultValue, float min, float max, const QString &name,
                                 CEffect *owner, int id)
{
    initCommon(name, TypeFloat, owner, id);
    m_floatMin = min;
    m_floatMax = max;
    m_floatDefault = defaultValue;
    m_floatValue = clampFloat(defaultValue, min, max);
    registerWithOwner();
}

void CEffectParameter::initBool(bool value, const QString &name, CEffect *owner, int id)
{
    initCommon(name, TypeBool, owner, id);
    m_boolValue = value;
    registerWithOwner();
}

void CEffectParameter::initText(const QString &text, const QString &name, CEffect *owner, int id)
{
    initCommon(name, TypeText, owner, id);
    m_text = text;
    registerWithOwner();
}

void CEffectParameter::initDirection(int value, const QString &name, CEffect *owner, int id)
{
    initCommon(name, TypeDirection, owner, id);
    m_direction = value;
    registerWithOwner();
}

void CEffectParameter::initColorList(const QList<QVexColor> &colors, int minCount, int maxCount,
                                     const QString &name, CEffect *owner, int id)
{
    initCommon(name, TypeColorList, owner, id);
    m_colorMinCount = minCount;
    m_colorMaxCount = maxCount;
    // Too short a list is refused here, which leaves the blank list that initCommon() put in
    // place.
    applyListRule(m_colors, colors, minCount, maxCount);
    registerWithOwner();
}

void CEffectParameter::initPointList(const QList<QPointF> &points, int minCount, int maxCount,
                                     const QString &name, CEffect *owner, int id)
{
    initCommon(name, TypePointList, owner, id);
    m_pointMinCount = minCount;
    m_pointMaxCount = maxCount;
    applyListRule(m_points, points, minCount, maxCount);
    registerWithOwner();
}

void CEffectParameter::initChoice(const QStringList &labels, const QString &name, CEffect *owner,
                                  int id)
{
    initCommon(name, TypeCombo, owner, id);
    // These limits let an empty list through and cut a longer one to its first 255 entries.
    m_choiceMinCount = 0;
    m_choiceMaxCount = 255;
    m_choiceIndex = 0;
    applyListRule<QString>(m_choices, labels, m_choiceMinCount, m_choiceMaxCount);
    registerWithOwner();
}

void CEffectParameter::initChoice7(const QList<QPixmap> &pictures, const QString &name,
                                   CEffect *owner, int id)
{
    initCommon(name, TypePictureCombo, owner, id);
    m_pictureMinCount = 0;
    m_pictureMaxCount = 255;
    m_pictureIndex = 0;
    applyListRule(m_pictures, pictures, m_pictureMinCount, m_pictureMaxCount);
    registerWithOwner();
}

// Replaces the list only when the incoming one is long enough, and cuts off what exceeds the
// maximum; a negative maximum means no upper limit. With limits 2 and 4, one entry is refused and
// the old list stays, while six entries become the first four. The callers ignore the result, so a
// notifying setter has the owner recompute even after a refusal.
template<typename T>
bool CEffectParameter::applyListRule(QList<T> &list, const QList<T> &incoming, int minCount,
                                     int maxCount)
{
    if (incoming.size() < minCount)
        return false;
    list = maxCount >= 0 && incoming.size() > maxCount ? incoming.mid(0, maxCount) : incoming;
    return true;
}

// The order matters: the running computation is stopped with no lock held,
// so that a compute body that publishes under the write lock can finish.
template<typename Change>
void CEffectParameter::change(bool notify, Change &&apply)
{
    // The quiet path takes no lock and does not wait for a running computation, so the caller must
    // know that nobody is reading the value.
    if (!m_owner || !notify) {
        apply();
        return;
    }
    m_owner->waitForCompute();
    // Held for reading, which keeps writers out but lets other readers run beside the change. It
    // is still held during recompute(), so an override that took the lock for writing would block
    // itself.
    QReadLocker locker(&m_owner->lock());
    apply();
    m_owner->recompute(this);
}

void CEffectParameter::setInt(int v, bool notify)
{
    // The limits are read when the change is applied, after the wait for the computation.
    change(notify, [&] { m_intValue = clampInt(v, m_intMin, m_intMax); });
}

void CEffectParameter::setFloat(float v, bool notify)
{
    change(notify, [&] { m_floatValue = clampFloat(v, m_floatMin, m_floatMax); });
}

void CEffectParameter::setBool(bool v, bool notify)
{
    change(notify, [&] { m_boolValue = v; });
}

void CEffectParameter::setText(const QString &s, bool notify)
{
    change(notify, [&] { m_text = s; });
}

void CEffectParameter::setFont(const QString &s, bool notify)
{
    change(notify, [&] { m_font = s; });
}

void CEffectParameter::setColors(const QList<QVexColor> &list, bool notify)
{
    change(notify, [&] { applyListRule(m_colors, list, m_colorMinCount, m_colorMaxCount); });
}

void CEffectParameter::setPoints(const QList<QPointF> &list, bool notify)
{
    change(notify, [&] { applyListRule(m_points, list, m_pointMinCount, m_pointMaxCount); });
}

void CEffectParameter::setPointAt(int i, const QPointF &point, bool notify)
{
    // Checked before the change starts, so a bad position neither stops the running computation
    // nor causes a recompute.
    if (i < 0 || i >= m_points.size())
        return;
    change(notify, [&] { m_points[i] = point; });
}

void CEffectParameter::setIndex(int i, bool notify)
{
    // The index is stored as given, without comparing it with the number of entries, so the caller
    // keeps it in range. For other types nothing is stored, though a notifying call still
    // recomputes.
    change(notify, [&] {
        if (m_type == TypeCombo)
            m_choiceIndex = i;
        else if (m_type == TypePictureCombo)
            m_pictureIndex = i;
    });
}

void CEffectParameter::setChoiceValue(const QStringList &labels, int min, int max, int index,
                                      bool notify)
{
    // Labels, limits and index change in one step, so the owner recomputes once and sees them
    // together. The labels are taken whole, without the list rule.
    change(notify, [&] {
        m_choices = labels;
        m_choiceMinCount = min;
        m_choiceMaxCount = max;
        m_choiceIndex = index;
    });
}

void CEffectParameter::setPictureChoiceValue(const QList<QPixmap> &pictures, int min, int max,
                                             int index, bool notify)
{
    change(notify, [&] {
        m_pictures = pictures;
        m_pictureMinCount = min;
        m_pictureMaxCount = max;
        m_pictureIndex = index;
    });
}

void CEffectParameter::setChoices(const QStringList &labels, bool notify)
{
    change(notify, [&] {
        // The selected index is not touched, so a caller that shortens the list has to set a
        // fitting index itself.
        applyListRule<QString>(m_choices, labels, m_choiceMinCount, m_choiceMaxCount);
    });
}

void CEffectParameter::setDirection(int v)
{
    change(true, [&] { m_direction = v; });
}

void CEffectParameter::assignValues(const CEffectParameter &values)
{
    // Nothing needs copying from itself, but the owner still recomputes as for any other
    // assignment.
    if (&values == this) {
        change(true, [] {});
        return;
    }
    // Limits and defaults come along with the values, unlike in assign(), which keeps this
    // parameter's own limits.
    change(true, [&] { copyValueFields(values); });
}

void CEffectParameter::setPointCount(int n, bool notify)
{
    if (!m_owner)
        return;
    // Sampled before the change protocol: the owner's value operation takes
    // the lock for writing, which the protocol holds for reading.
    const quint32 d = quint32(qMax(m_owner->durationTicks(), 0));
    QList<QPointF> resampled;
    // An existing first point is kept, so the shape stays anchored where it was; only an empty
    // list takes its start from the owner.
    resampled.append(m_points.isEmpty() ? m_owner->valueAtTick(0).position : m_points.first());
    for (int i = 1; i < n; ++i) {
        // Spreads the points evenly over the cycle without repeating its end: 4 points over 100
        // ticks read ticks 25, 50 and 75 after the first point.
        const quint32 tick = quint32(float(i) * float(d) / float(n));
        resampled.append(m_owner->valueAtTick(tick).position);
    }
    // The count limits apply after sampling. Asking for more points than the maximum keeps the
    // first ones at the narrow spacing, and asking for fewer than the minimum leaves the old
    // points.
    change(notify, [&] { applyListRule(m_points, resampled, m_pointMinCount, m_pointMaxCount); });
}

void CEffectParameter::setIntMax(int v)
{
    // A maximum below the minimum is ignored. The value is lowered directly, with no lock and no
    // recompute.
    if (v >= m_intMin)
        m_intMax = v;
    if (m_intValue > m_intMax)
        m_intValue = qMax(m_intMax, m_intMin);
}

void CEffectParameter::setFloatMax(float v)
{
    // Unlike the integer version, this stores any maximum. If it lies below the minimum, the
    // minimum wins for the value: with a minimum of 0, a value of 0.5 and a new maximum of -1, the
    // value becomes 0.
    m_floatMax = v;
    if (m_floatValue > v)
        m_floatValue = qMax(v, m_floatMin);
}

int CEffectParameter::selectedIndex() const
{
    if (m_type == TypeCombo)
        return m_choiceIndex;
    if (m_type == TypePictureCombo)
        return m_pictureIndex;
    return 0;
}

bool CEffectParameter::assign(const CEffectParameter &other)
{
    // Type and name must both match; the id is not compared. False means that nothing was changed.
    if (other.m_type != m_type || other.m_name != m_name)
        return false;
    switch (m_type) {
    // Values pass through the setters, so this parameter's own limits hold: 15 copied into a range
    // of 1..10 is stored as 10.
    case TypeInt: setInt(other.m_intValue); break;
    case TypeFloat: setFloat(other.m_floatValue); break;
    case TypeBool: setBool(other.m_boolValue); break;
    case TypeText:
        setText(other.m_text);
        setFont(other.m_font);
        break;
    case TypeColorList: setColors(other.m_colors); break;
    case TypePointList: setPoints(other.m_points); break;
    case TypeCombo:
    case TypePictureCombo: setIndex(other.selectedIndex()); break;
    case TypeFile: setText(other.m_text); break;
    case TypeFont: setFont(other.m_font); break;
    case TypeDirection: setDirection(other.m_direction); break;
    default: break;
    }
    return true;
}

void CEffectParameter::addFileFilter(const QString &name, const QString &patterns)
{
    m_fileFilters.insert(name, patterns);
}

QString CEffectParameter::fileFilter() const
{
    QString text;
    for (auto it = m_fileFilters.cbegin(); it != m_fileFilters.cend(); ++it) {
        // A filter named Images with the patterns *.png adds "Images(*.png);;" to the text.
        text += it.key();
        text += QLatin1Char('(');
        text += it.value();
        text += QLatin1Char(' ');
        text.chop(1);
        text += QLatin1String(");;");
    }
    // Drops the separator after the last filter; with no filters the text is empty and stays so.
    text.chop(2);
    return text;
}

bool CEffectParameter::save(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("PARAM"));
    // load() picks the setter by this number, so changing a type's number would make saved files
    // read as another type.
    writeIntAttribute(writer, QStringLiteral("TYPE"), m_type);
    writeIntAttribute(writer, QStringLiteral("ID"), m_id);
    const QString val = QStringLiteral("VAL");
    switch (m_type) {
    case TypeInt: writeIntAttribute(writer, val, m_intValue); break;
    case TypeFloat: writeFloatAttribute(writer, val, m_floatValue); break;
    case TypeBool: writeIntAttribute(writer, val, m_boolValue ? 1 : 0); break;
    case TypeText:
        writer.writeAttribute(val, m_text);
        // Left out when empty; load() then keeps the font the parameter already has.
        if (!m_font.isEmpty())
            writer.writeAttribute(QStringLiteral("FONT"), m_font);
        break;
    case TypeColorList:
        // Lists go into child elements instead of a VAL attribute. The attributes of PARAM must be
        // written before this, since a stream writer cannot add them once a child has begun.
        writer.writeStartElement(QStringLiteral("COLORS"));
        writeIntAttribute(writer, QStringLiteral("NB"), m_colors.size());
        for (const QVexColor &c : m_colors) {
            writer.writeStartElement(QStringLiteral("COLOR"));
            writer.writeAttribute(val, c.toString());
            writer.writeEndElement();
        }
        writer.writeEndElement();
        break;
    case TypePointList:
        writer.writeStartElement(QStringLiteral("POINTS"));
        // The count is only written: readListChildren() gathers the items themselves and does not
        // look at it.
        writeIntAttribute(writer, QStringLiteral("NB"), m_points.size());
        for (const QPointF &p : m_points) {
            writer.writeStartElement(QStringLiteral("POINT"));
            writeDoubleAttribute(writer, QStringLiteral("X"), p.x());
            writeDoubleAttribute(writer, QStringLiteral("Y"), p.y());
            writer.writeEndElement();
        }
        writer.writeEndElement();
        break;
    case TypeCombo: writeIntAttribute(writer, val, m_choiceIndex); break;
    case TypePictureCombo: writeIntAttribute(writer, val, m_pictureIndex); break;
    case TypeFile: writer.writeAttribute(val, m_text); break;
    case TypeFont: writer.writeAttribute(val, m_font); break;
    case TypeDirection: writeIntAttribute(writer, val, m_direction); break;
    // An unknown type still gives a well-formed element, holding just TYPE and ID.
    default: break;
    }
    writer.writeEndElement();
    return true;
}

// Gathers the COLOR or POINT children, and never reads beyond this PARAM's
// own end tag: a PARAM that lacks its COLORS or POINTS child must not take
// the elements of the effects that follow it.
void CEffectParameter::readListChildren(QXmlStreamReader &reader)
{
    const bool colors = m_type == TypeColorList;
    const QLatin1String listName(colors ? "COLORS" : "POINTS");
    const QLatin1String itemName(colors ? "COLOR" : "POINT");
    QList<QVexColor> colorList;
    QList<QPointF> pointList;
    bool listEnded = false;
    // The reader already stands on the PARAM start tag, which counts as level 1. COLORS raises the
    // depth to 2 and a COLOR to 3; their end tags bring it back to 1, and the end tag of PARAM
    // makes it 0 and ends the loop.
    int depth = 1;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Once the first list has closed, later items are passed over, but their tags are
            // still counted so that the depth stays right.
            if (listEnded || reader.name() != itemName)
                continue;
            if (colors) {
                colorList.append(QVexColor::fromStringAtMostFull(attr(reader, "VAL").toString()));
            } else {
                // The coordinates are read as float and then widened, so they carry float
                // precision only. A missing X or Y reads as 0.
                pointList.append(QPointF(double(attr(reader, "X").toFloat()),
                                         double(attr(reader, "Y").toFloat())));
            }
        } else if (reader.isEndElement()) {
            if (--depth == 0)
                break;
            if (reader.name() == listName)
                listEnded = true;
        }
    }
    // The list is handed over in one call, so the count limits judge it as a whole. If it is
    // shorter than the minimum, for example because the list child is absent, the present values
    // stay. After a read error, what was gathered so far is still offered.
    if (colors)
        setColors(colorList);
    else
        setPoints(pointList);
}

bool CEffectParameter::load(QXmlStreamReader &reader)
{
    // Away from a start tag nothing is read and the reader does not move, yet the result is still
    // true.
    if (!reader.isStartElement())
        return true;
    // The type in the file replaces the one set by init, and it decides which setter and which
    // limits are used below.
    m_type = attr(reader, "TYPE").toInt();
    // A missing VAL counts as 0 for the numeric types and is then clamped: an integer with limits
    // 1..10 becomes 1.
    const QStringRef val = attr(reader, "VAL");
    switch (m_type) {
    case TypeInt: setInt(val.toInt()); break;
    case TypeFloat: setFloat(val.toFloat()); break;
    case TypeBool: setBool(val.toInt() != 0); break;
    case TypeText:
        setText(val.toString());
        if (reader.attributes().hasAttribute(QLatin1String("FONT")))
            setFont(attr(reader, "FONT").toString());
        break;
    case TypeColorList:
    case TypePointList:
        // This has already read up to the end tag of PARAM. Going on to skipCurrentElement() would
        // swallow the rest of the enclosing element, hence the early return.
        readListChildren(reader);
        return true;
    case TypeCombo:
    case TypePictureCombo: setIndex(val.toInt()); break;
    case TypeFile: setText(val.toString()); break;
    case TypeFont: setFont(val.toString()); break;
    case TypeDirection: setDirection(val.toInt()); break;
    default: break;
    }
    // Moves to the end tag of PARAM, so the caller finds the reader in the same place as after a
    // list.
    reader.skipCurrentElement();
    return true;
}

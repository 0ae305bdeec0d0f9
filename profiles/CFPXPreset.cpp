/*
 * Reads, writes, compares and draws one preset of a channel. The type number is mapped by
 * groupOf() to a group, and that group decides which attributes beyond the common ones exist, so
 * the switches in readXml() and writeXml() have to change together. Each of them handles the
 * common attributes first, then those of the group, then calls a virtual hook for additions.
 * Images are built on first request and kept in program-wide maps, from which references are
 * handed out. The presets that belong to no channel are built together on the first request for
 * one of them.
 */
#include "CFPXPreset.h"

#include "CFPXChannel.h"
#include "FPXAttributes.h"
#include "ProfileLibrary.h"
#include "VexGlobals.h"
#include "VexXmlWriters.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace {

// The reader and the writer share these names, so a changed spelling alters both directions at
// once and files written before it no longer match.
const QLatin1String kPresetType("FPXPRESETTYPE");
const QLatin1String kPresetName("FPXPRESETNAME");
const QLatin1String kPresetIcon("FPXPRESETICON");
const QLatin1String kDmxStart("FPXPRESETDMXSTART");
const QLatin1String kDmxEnd("FPXPRESETDMXEND");
const QLatin1String kDmxDefault("FPXPRESETDMXDEFAULT");
const QLatin1String kShowDimmer("FPXPRESETSHOWDIMMER");
const QLatin1String kId("FPXPRESETID");
const QLatin1String kDefault("FPXPRESETDEFAULTPRESET");
const QLatin1String kColor1("FPXPRESETCOLOR");
const QLatin1String kColor2("FPXPRESETCOLOR2");
const QLatin1String kColor3("FPXPRESETCOLOR3");
const QLatin1String kColor4("FPXPRESETCOLOR4");
const QLatin1String kTarget("FPXPRESETTARGET");
const QLatin1String kParamMin("FPXPRESETPARAMMIN");
const QLatin1String kParamMax("FPXPRESETPARAMMAX");
const QLatin1String kLevelMin("FPXPRESETLEVELMIN");
const QLatin1String kLevelMax("FPXPRESETLEVELMAX");
const QLatin1String kEffectType("FPXPRESETEFFECTTYPE");
const QLatin1String kRandom("FPXPRESETRANDOM");
const QLatin1String kPriority("FPXPRESETPRIORITY");
const QLatin1String kPrismType("FPXPRESETPRISMTYPE");
const QLatin1String kRotary("FPXPRESETROTARY");
const QLatin1String kShake("FPXPRESETSHAKE");
const QLatin1String kSelfRotary("FPXPRESETSELFROTARY");
const QLatin1String kIndex("FPXPRESETINDEX");
const QLatin1String kBounce("FPXPRESETBOUNCE");

// Index 0 to 3 stands for colour 1 to 4, the order in which the colour arrays of
// readColorsAndParams() and writeColorsAndParams() are laid out.
const QLatin1String kColors[4] = {kColor1, kColor2, kColor3, kColor4};

// Images are handed out by reference, so the caches need node-stable storage.
using ImageCache = std::map<QString, QImage>;

// Nothing here erases from the map, so a reference returned by icon() stays valid while further
// images are added. Clearing it would leave such references dangling.
ImageCache &iconCache()
{
    static ImageCache cache;
    return cache;
}

ImageCache &kogCache()
{
    static ImageCache cache;
    return cache;
}

// Falls back to 1.0 when there is no application object, when it is not a GUI application, or when
// no screen is present. The cast comes first because screens exist only under a QGuiApplication.
qreal screenPixelRatio()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->devicePixelRatio();
    }
    return 1.0;
}

QImage whiteImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Icon paths were written on a case-insensitive file system.
QString libraryFile(const QString &relative)
{
    const QString path = profileLibraryParentPath() + QLatin1Char('/')
        + QDir::fromNativeSeparators(relative);
    // An empty search result falls back to the path as it was asked for, so the caller's own open
    // or load fails in the normal way and can still report a file name.
    const QString found = existingPathIgnoringCase(path);
    return QDir::toNativeSeparators(found.isEmpty() ? path : found);
}

// One table row for a shared preset that covers the full DMX range; hue and saturation have no
// row.
struct SharedSpec
{
    const char *name;
    int type;
    const char *icon;
    Qt::GlobalColor color1;
    Qt::GlobalColor color2;
    quint8 dmxDefault;
};

// The slots before SharedHue index the rows of the table in sharedPreset() and must stay in the
// same order. A new preset with a row goes before SharedHue, because the filling loop stops there;
// SharedCount is the array size and must stay last.
enum SharedSlot { SharedPan, SharedTilt, SharedRed, SharedGreen, SharedBlue, SharedDimmer, SharedHue,
                  SharedSaturation, SharedCount };

// The presets that belong to no channel, filled in once. Effect racks ask
// for them while they render on pool threads, so they must never be written
// again after that: rewriting a name under a reader frees the text it reads.
CFPXPreset *sharedPreset(SharedSlot slot)
{
    // The language runs this initialiser once even when several threads arrive together; the
    // others wait until the array is filled, so none of them sees a half-built preset.
    static CFPXPreset *const presets = [] {
        static const SharedSpec specs[] = {
            {"Pan", CFPXPreset::Pan, "Tessary/icon/Presets/PanTilt/Pan", Qt::white, Qt::white, 127},
            {"Tilt", CFPXPreset::Tilt, "Tessary/icon/Presets/PanTilt/Tilt", Qt::white, Qt::white,
             127},
            {"Red", CFPXPreset::MixRed, "Tessary/icon/Presets/Color/Red", Qt::red, Qt::black, 255},
            {"Green", CFPXPreset::MixGreen, "Tessary/icon/Presets/Color/Green", Qt::green,
             Qt::black, 255},
            {"Blue", CFPXPreset::MixBlue, "Tessary/icon/Presets/Color/Blue", Qt::blue, Qt::black,
             255},
            {"Dimmer", CFPXPreset::DimmerProportional, "Tessary/icon/Presets/Dimmer/Dimmer",
             Qt::white, Qt::white, 255},
        };
        // The array has static storage and callers receive pointers into it, so they must not
        // delete what they get.
        static CFPXPreset all[SharedCount];
        for (int i = 0; i < SharedHue; ++i) {
            const SharedSpec &spec = specs[i];
            CFPXPreset &p = all[i];
            p.setName(QString::fromLatin1(spec.name));
            p.setType(spec.type);
            p.setIconPath(QDir::toNativeSeparators(QString::fromLatin1(spec.icon)));
            p.setColor1(spec.color1);
            p.setColor2(spec.color2);
            // Also marks the preset as a default and resets target, parameters and levels; only
            // the DMX default differs between rows, 127 for pan and tilt and 255 for the rest.
            p.setFullRangeDefaults(spec.dmxDefault);
        }
        // Hue and saturation keep every other field at its default.
        all[SharedHue].setName(QStringLiteral("Hue"));
        all[SharedHue].setType(CFPXPreset::Hue);
        all[SharedSaturation].setName(QStringLiteral("Saturation"));
        all[SharedSaturation].setType(CFPXPreset::Saturation);
        return all;
    }();
    return &presets[slot];
}

} // namespace

CFPXPreset::CFPXPreset() = default;
// A memberwise copy: the new preset still points at the source's channel and target until
// setChannel() and setTarget() are called on it. CFPXMode resolves targets again after copying
// channels for this reason.
CFPXPreset::CFPXPreset(const CFPXPreset &other) = default;
CFPXPreset::~CFPXPreset() = default;

// The index is taken as it stands at this call, and a null channel gives kNoChannel. equals() asks
// the channel itself, so it sees later renumbering.
void CFPXPreset::setChannel(CFPXChannel *channel)
{
    m_channel = channel;
    m_channelIndex = channel ? channel->index() : kNoChannel;
}

// Each part runs from 0.0 to 1.0, so a red of 255 becomes 1.0.
CFPXPreset::Fractions CFPXPreset::fractionsOf(const QColor &c)
{
    return {c.redF(), c.greenF(), c.blueF()};
}

// Hooks for derived presets. They run after the type, the common attributes and the group's
// attributes are done, so an override can rely on those; here they do nothing.
void CFPXPreset::readExtra(QXmlStreamReader &) {}
void CFPXPreset::writeExtra(QXmlStreamWriter &) const {}

// Spans the whole DMX byte, 0 to 255. The target index -1 means that no channel is targeted.
void CFPXPreset::setFullRangeDefaults(quint8 dmxDefault)
{
    m_dmxStart = 0;
    m_dmxEnd = 255;
    m_dmxDefault = dmxDefault;
    m_isDefault = true;
    m_showDimmer = true;
    m_paramMin = 0;
    m_paramMax = 100;
    m_levelMin = 0;
    m_levelMax = 255;
    m_targetIndex = -1;
    m_setPosition = 0;
}

// readXml() refuses these types, so a stored preset of such a type is not taken over from the
// file. The ranges have gaps: 67 and 69 are refused, while 68 is read as an ordinary preset.
bool CFPXPreset::isGeneratedType(int type)
{
    return (type >= 63 && type <= 67) || (type >= 69 && type <= 74) || (type >= 78 && type <= 83);
}

// The one place that ties a type number to its stored attributes. A type that is not listed falls
// into None and keeps only the common attributes: 62 is None, while 55 reaches T through the range
// test below the switch.
CFPXPreset::Group CFPXPreset::groupOf(int type)
{
    switch (type) {
    case 1: return C1;
    case 2: return C2;
    case 43: return C3;
    case 44: return C4;
    case 13: case 16: case 25: case 27: case 38: return P1;
    case 12: case 15: case 24: case 26: case 34: case 37: return P2;
    case 5: return C1P1;
    case 4: return C1P2;
    case 35: return P1C1;
    case 6: case 14: case 21: case 22: case 36: case 39: return E;
    case 7: return G;
    case 31: return R;
    case 46: return CR;
    case 17: case 18: return S;
    case 3: case 8: case 9: case 10: case 11: case 28: case 29: case 30: case 32: case 33:
    case 45: case 61: return T;
    default: break;
    }
    if (type >= 51 && type <= 60)
        return T;
    return None;
}

// Shared by the groups T, E and CR, and by G and R when their self-rotary switch is on. The levels
// are read as bytes, the parameters as full integers.
void CFPXPreset::readEffect(const QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    m_paramMin = fpxIntAttribute(a, kParamMin);
    m_paramMax = fpxIntAttribute(a, kParamMax);
    m_levelMin = fpxByteAttribute(a, kLevelMin);
    m_levelMax = fpxByteAttribute(a, kLevelMax);
    m_effectType = fpxFlagAttribute(a, kEffectType);
    m_random = fpxFlagAttribute(a, kRandom);
    m_priority = fpxFlagAttribute(a, kPriority);
}

// Must store the same seven attributes that readEffect() fetches, or a saved preset would come
// back with other values.
void CFPXPreset::writeEffect(QXmlStreamWriter &writer) const
{
    writeIntAttribute(writer, kParamMin, m_paramMin);
    writeIntAttribute(writer, kParamMax, m_paramMax);
    writeIntAttribute(writer, kLevelMin, m_levelMin);
    writeIntAttribute(writer, kLevelMax, m_levelMax);
    fpxWriteFlag(writer, kEffectType, m_effectType);
    fpxWriteFlag(writer, kRandom, m_random);
    fpxWriteFlag(writer, kPriority, m_priority);
}

// The colour and parameter groups: how many colours and parameters, and
// whether the parameters come first.
CFPXPreset::Layout CFPXPreset::layoutOf(Group group)
{
    // Type 5 (C1P1) and type 35 (P1C1) both hold one colour and one parameter and differ only in
    // the order written. Type 4 (C1P2) gives one colour and two parameters: colour 1, then
    // minimum, then maximum. Groups outside this list get zero counts, so the loops and tests that
    // use the layout do nothing for them.
    switch (group) {
    case C1: return {1, 0, false};
    case C2: return {2, 0, false};
    case C3: return {3, 0, false};
    case C4: return {4, 0, false};
    case P1: return {0, 1, false};
    case P2: return {0, 2, false};
    case C1P1: return {1, 1, false};
    case C1P2: return {1, 2, false};
    case P1C1: return {1, 1, true};
    default: return {0, 0, false};
    }
}

void CFPXPreset::readColorsAndParams(const QXmlStreamAttributes &a)
{
    // The order flag of the layout is not needed here, because XML attributes are looked up by
    // name. m_type must already be set.
    const Layout layout = layoutOf(groupOf(m_type));
    QColor *colors[4] = {&m_color1, &m_color2, &m_color3, &m_color4};
    for (int i = 0; i < layout.colors; ++i)
        *colors[i] = fpxColorAttribute(a, kColors[i]);
    // The colours were assigned through pointers just above, so the stored fractions have to be
    // recomputed here or they would still describe the old colours.
    m_color1Fractions = fractionsOf(m_color1);
    m_color2Fractions = fractionsOf(m_color2);
    if (layout.params > 0)
        m_paramMin = fpxIntAttribute(a, kParamMin);
    // With a single parameter only the minimum is stored, and the maximum keeps the value it had.
    if (layout.params > 1)
        m_paramMax = fpxIntAttribute(a, kParamMax);
}

void CFPXPreset::writeColorsAndParams(QXmlStreamWriter &writer) const
{
    const Layout layout = layoutOf(groupOf(m_type));
    const QColor colors[4] = {m_color1, m_color2, m_color3, m_color4};
    // A lambda, so that the same two writes can run before or after the colours, depending on the
    // group.
    const auto writeParams = [&] {
        if (layout.params > 0)
            writeIntAttribute(writer, kParamMin, m_paramMin);
        if (layout.params > 1)
            writeIntAttribute(writer, kParamMax, m_paramMax);
    };
    if (layout.paramsFirst)
        writeParams();
    for (int i = 0; i < layout.colors; ++i)
        writeIntAttribute(writer, kColors[i], colorToInt(colors[i]));
    if (!layout.paramsFirst)
        writeParams();
}

// False means that the type is a generated one; by then only m_type has changed, and the caller
// should drop the preset. The type is read first because it decides everything that follows.
// Members whose attributes a group does not have keep their earlier values, so this expects a
// freshly made preset.
bool CFPXPreset::readXml(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    m_type = fpxIntAttribute(a, kPresetType);
    if (isGeneratedType(m_type))
        return false;

    m_name = a.value(kPresetName).toString();
    m_icon = a.value(kPresetIcon).toString();
    m_dmxStart = fpxByteAttribute(a, kDmxStart);
    m_dmxEnd = fpxByteAttribute(a, kDmxEnd);
    m_dmxDefault = fpxByteAttribute(a, kDmxDefault);
    m_showDimmer = fpxFlagAttribute(a, kShowDimmer);
    m_presetId = a.value(kId).toString();
    m_isDefault = fpxFlagAttribute(a, kDefault);

    switch (groupOf(m_type)) {
    case None:
        break;
    case C1: case C2: case C3: case C4:
    case P1: case P2: case C1P1: case C1P2: case P1C1:
        readColorsAndParams(a);
        break;
    case T:
        // Only the number is kept here. The channel it names may not have been read yet; CFPXMode
        // turns it into a pointer once the mode is complete.
        m_targetIndex = fpxIntAttribute(a, kTarget);
        Q_FALLTHROUGH();
    case E:
        readEffect(reader);
        break;
    case G:
        setColor1(fpxColorAttribute(a, kColor1));
        m_rotary = fpxFlagAttribute(a, kRotary);
        m_shake = fpxFlagAttribute(a, kShake);
        m_bounce = fpxFlagAttribute(a, kBounce);
        m_indexed = fpxFlagAttribute(a, kIndex);
        // Looked up only when one of the four switches is on, the same condition under which
        // writeXml() stores it. The effect values in turn exist only for a self-rotary preset.
        if (m_rotary || m_shake || m_indexed || m_bounce)
            m_selfRotary = fpxFlagAttribute(a, kSelfRotary);
        if (m_selfRotary)
            readEffect(reader);
        break;
    case R:
        // Follows the pattern of group G, but with a prism type instead of a colour and with
        // neither shake nor bounce, so two switches decide whether self-rotary is looked up.
        m_prismType = fpxIntAttribute(a, kPrismType);
        m_rotary = fpxFlagAttribute(a, kRotary);
        m_indexed = fpxFlagAttribute(a, kIndex);
        if (m_rotary || m_indexed)
            m_selfRotary = fpxFlagAttribute(a, kSelfRotary);
        if (m_selfRotary)
            readEffect(reader);
        break;
    case CR:
        setColor1(fpxColorAttribute(a, kColor1));
        m_rotary = fpxFlagAttribute(a, kRotary);
        readEffect(reader);
        break;
    case S:
        // Our writer stores the switch itself; older library files only
        // carry a colour value whose 0 meant "on". Preferring the stored
        // switch keeps a written preset equal to itself when read back.
        if (a.hasAttribute(kEffectType))
            m_effectType = fpxFlagAttribute(a, kEffectType);
        else
            m_effectType = fpxIntAttribute(a, kColor1) == 0;
        // The parameter belongs to the switched-on state only; when it is off, neither the reader
        // nor the writer touches it.
        if (m_effectType)
            m_paramMin = fpxIntAttribute(a, kParamMin);
        break;
    }

    readExtra(reader);
    return true;
}

// A resolved target is asked for its present index, so the number follows the channel when the
// mode is renumbered: if a channel is inserted ahead of a target at 3, 4 is written.
int CFPXPreset::writtenTargetIndex() const
{
    if (m_target)
        return m_target->index();
    // A preset of a mode that was never prepared has no resolved target; its
    // stored index is still the profile's data and must survive a write.
    if (m_channel && m_channel->mode() && m_targetIndex >= 0
        && m_targetIndex < m_channel->modeChannelCount())
        return m_targetIndex;
    return -1;
}

// Writes what readXml() reads, under the same conditions. All attributes of the element come
// before writeExtra(), because QXmlStreamWriter accepts attributes only until the first child or
// text is written; an override must therefore also put its attributes before its children.
void CFPXPreset::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("FPXPRESET"));
    writeIntAttribute(writer, kPresetType, m_type);
    writer.writeAttribute(kPresetName, m_name);
    writer.writeAttribute(kPresetIcon, m_icon);
    writeIntAttribute(writer, kDmxStart, m_dmxStart);
    writeIntAttribute(writer, kDmxEnd, m_dmxEnd);
    writeIntAttribute(writer, kDmxDefault, m_dmxDefault);
    fpxWriteFlag(writer, kShowDimmer, m_showDimmer);
    writer.writeAttribute(kId, m_presetId);
    fpxWriteFlag(writer, kDefault, m_isDefault);

    switch (groupOf(m_type)) {
    case None:
        break;
    case C1: case C2: case C3: case C4:
    case P1: case P2: case C1P1: case C1P2: case P1C1:
        writeColorsAndParams(writer);
        break;
    case E:
        writeEffect(writer);
        break;
    case T:
        // Goes through writtenTargetIndex() rather than storing m_targetIndex, which may be out of
        // date once channels have moved.
        writeIntAttribute(writer, kTarget, writtenTargetIndex());
        writeEffect(writer);
        break;
    case G:
        writeIntAttribute(writer, kColor1, colorToInt(m_color1));
        fpxWriteFlag(writer, kRotary, m_rotary);
        fpxWriteFlag(writer, kShake, m_shake);
        fpxWriteFlag(writer, kBounce, m_bounce);
        fpxWriteFlag(writer, kIndex, m_indexed);
        // Has to stay the same test as in readXml(): an attribute written under a wider condition
        // would be ignored on reading, and one written under a narrower condition would be missed.
        if (m_rotary || m_shake || m_indexed || m_bounce)
            fpxWriteFlag(writer, kSelfRotary, m_selfRotary);
        if (m_selfRotary)
            writeEffect(writer);
        break;
    case R:
        writeIntAttribute(writer, kPrismType, m_prismType);
        fpxWriteFlag(writer, kRotary, m_rotary);
        fpxWriteFlag(writer, kIndex, m_indexed);
        if (m_rotary || m_indexed)
            fpxWriteFlag(writer, kSelfRotary, m_selfRotary);
        if (m_selfRotary)
            writeEffect(writer);
        break;
    case CR:
        writeIntAttribute(writer, kColor1, colorToInt(m_color1));
        fpxWriteFlag(writer, kRotary, m_rotary);
        writeEffect(writer);
        break;
    case S:
        // No colour value is written for this group. The presence of this attribute is what tells
        // readXml() to use the switch and not the older colour rule.
        fpxWriteFlag(writer, kEffectType, m_effectType);
        if (m_effectType)
            writeIntAttribute(writer, kParamMin, m_paramMin);
        break;
    }

    writeExtra(writer);
    writer.writeEndElement();
}

// Equal means the same type at the same channel index, not identical content: DMX ranges, icons
// and the profile are not compared. A preset without a channel equals nothing, not even itself.
bool CFPXPreset::equals(const CFPXPreset *other) const
{
    if (!other || !m_channel || !other->m_channel)
        return false;
    if (m_type != other->m_type || m_channel->index() != other->m_channel->index())
        return false;
    // For these types the name counts as well. Two presets of type 1 on channel 3 named "Red" and
    // "Blue" differ, while two of type 12 on that channel are equal whatever their names.
    switch (m_type) {
    case 1: case 2: case 7: case 8: case 9: case 10: case 43: case 44: case 61:
        return m_name == other->m_name;
    default:
        return true;
    }
}

// Colour 1 fills the whole square first and the other colours are laid over parts of it, so a
// one-colour slot needs no case of its own.
QImage CFPXPreset::swatch() const
{
    const int s = 128;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(m_color1);
    QPainter painter(&image);
    switch (m_type) {
    case TwoColorSlot:
        // The second half is measured as s - s / 2, so the halves meet without a gap even if s
        // were odd.
        painter.fillRect(s / 2, 0, s - s / 2, s, m_color2);
        break;
    case FourColorSlot:
        painter.fillRect(s / 2, 0, s - s / 2, s / 2, m_color2);
        painter.fillRect(0, s / 2, s / 2, s - s / 2, m_color3);
        painter.fillRect(s / 2, s / 2, s - s / 2, s - s / 2, m_color4);
        break;
    case ThreeColorSlot: {
        // The painter must let go of the image before its pixels are written directly through
        // scanLine().
        painter.end();
        // Pixel by pixel, first polygon wins: the edges stay hard, as on the
        // wheel itself. Pixels in none of them keep colour 1.
        const QPolygon areas[3] = {
            QPolygon({QPoint(0, 0), QPoint(s / 2, 0), QPoint(s / 2, s / 3), QPoint(0, s)}),
            QPolygon({QPoint(s / 2, s / 3), QPoint(s / 2, 0), QPoint(s, 0), QPoint(s, s)}),
            QPolygon({QPoint(0, s), QPoint(s / 2, s / 3), QPoint(s, s)}),
        };
        // The three areas meet at (64, 42), since s / 2 is 64 and s / 3 is 42. Pixel (10, 10) lies
        // in the left area and gets colour 1, (100, 10) in the right one and gets colour 2, and
        // (64, 100) in the lower triangle and gets colour 3.
        const QRgb colors[3] = {m_color1.rgba(), m_color2.rgba(), m_color3.rgba()};
        for (int y = 0; y < s; ++y) {
            // The cast relies on the 32-bit format chosen above, where each pixel is one QRgb.
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < s; ++x) {
                for (int k = 0; k < 3; ++k) {
                    if (areas[k].containsPoint(QPoint(x, y), Qt::OddEvenFill)) {
                        line[x] = colors[k];
                        break;
                    }
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return image;
}

// Colour slots are drawn from their colours; other presets try an SVG from the program's
// resources, then a PNG and then an ICO file in the library, and finally plain white.
const QImage &CFPXPreset::icon(int size) const
{
    size = qMax(1, size);
    ImageCache &cache = iconCache();
    const bool isSwatch = m_type == ColorSlot || m_type == TwoColorSlot
        || m_type == ThreeColorSlot || m_type == FourColorSlot;
    // A swatch has no picture path to serve as its key, so name and set position stand in: "Red"
    // at position 2 becomes "red2". Lower case lets spellings that differ only in case share one
    // entry.
    const QString key = isSwatch ? (m_name + QString::number(m_setPosition)).toLower()
                                 : m_icon.toLower();
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;

    QImage image;
    if (isSwatch) {
        image = swatch();
    } else {
        QString resourceName = m_icon.toLower();
        resourceName.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // Keeps the part after the last separator, so "Tessary/icon/Presets/PanTilt/Pan" looks for
        // "pan.svg". Without a separator lastIndexOf() gives -1, and adding 1 keeps the whole
        // name.
        resourceName = resourceName.mid(resourceName.lastIndexOf(QLatin1Char('\\')) + 1);
        const QString resource = QStringLiteral(":/FPXIcons/FPXIcons/") + resourceName
            + QStringLiteral(".svg");
        const qreal ratio = screenPixelRatio();
        if (!resourceName.isEmpty() && QFile::exists(resource)) {
            // The image holds physical pixels while drawing uses logical ones: size 32 at ratio
            // 1.5 makes 48 pixels a side. The ratio must be set before the painter starts, so that
            // the rectangle of 32 by 32 below fills the image.
            const int side = qRound(size * ratio);
            image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            image.setDevicePixelRatio(ratio);
            QSvgRenderer renderer(resource);
            QPainter painter(&image);
            renderer.render(&painter, QRectF(0, 0, size, size));
        } else {
            const QString png = libraryFile(m_icon + QStringLiteral(".png"));
            const QString file = QFile::exists(png) ? png
                                                    : libraryFile(m_icon + QStringLiteral(".ico"));
            // The test for an empty path keeps a preset without an icon from loading a file named
            // just ".png" or ".ico".
            if (!m_icon.isEmpty() && image.load(file))
                image.setDevicePixelRatio(ratio);
            else
                image = whiteImage(size);
        }
    }
    // The white fallback is stored too, so a missing file is looked for once and not at every
    // repaint. The reference points into the map and not at the local image.
    return cache.emplace(key, image).first->second;
}

// Reads a second picture from the same icon path with the suffix ".kog", decodes it and scales it
// to the beam image size. The result is kept whether or not this worked, so a file that cannot be
// opened is reported once per path.
const QImage &CFPXPreset::getKogIcon() const
{
    ImageCache &cache = kogCache();
    const QString relative = m_icon + QStringLiteral(".kog");
    const QString key = relative.toLower();
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;

    const int side = beamImageSize();
    QImage image;
    QFile file(libraryFile(relative));
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray data = file.readAll();
        // Undoes a fixed shift of every byte before the data can be recognised as an image. Going
        // through quint8 avoids depending on whether char is signed, and the result wraps within
        // one byte.
        for (char &c : data)
            c = char(quint8(c) - kogByteOffset);
        const QImage decoded = QImage::fromData(data);
        // The aspect ratio is kept, so a picture that is not square ends up shorter than side in
        // one direction. Data that cannot be decoded leaves the image null, and white is used
        // below.
        if (!decoded.isNull())
            image = decoded.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        qDebug().noquote() << "CFPXPreset::getKogIcon() " + file.fileName() + " failed !";
    }
    if (image.isNull())
        image = whiteImage(side);
    return cache.emplace(key, image).first->second;
}

// These accessors return the same object at every call, so a setter used on one would change it
// for all users at once.
CFPXPreset *CFPXPreset::panPreset() { return sharedPreset(SharedPan); }
CFPXPreset *CFPXPreset::tiltPreset() { return sharedPreset(SharedTilt); }
CFPXPreset *CFPXPreset::redPreset() { return sharedPreset(SharedRed); }
CFPXPreset *CFPXPreset::greenPreset() { return sharedPreset(SharedGreen); }
CFPXPreset *CFPXPreset::bluePreset() { return sharedPreset(SharedBlue); }
CFPXPreset *CFPXPreset::dimmerPreset() { return sharedPreset(SharedDimmer); }
CFPXPreset *CFPXPreset::huePreset() { return sharedPreset(SharedHue); }
CFPXPreset *CFPXPreset::saturationPreset() { return sharedPreset(SharedSaturation); }

/*
 * Reads a fixture profile from a file that may be enciphered, keeps its modes, beams and
 * properties, answers queries about them and writes the profile back. Loading runs from
 * openDocument through readXml and readBody to the properties and modes, and ends in
 * prepareCurrentMode, which links the current mode's channels to each other, to the beams and to
 * wheel images. Those links hold for one mode at a time, so a change of mode or content needs a
 * new preparation before the beams can answer for it. Saving builds the text, encodes it as
 * Latin-1, applies the profile key and writes through a QSaveFile.
 */
#include "CFPXFixture.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFPXProfileGenerator.h"
#include "CFPXWheelImage.h"
#include "FPXAttributes.h"
#include "ProfileLibrary.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "REZErivu.h"
#include "VexXmlWriters.h"
#include "WholeSave.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace {
// Put in front of a document that names no encoding. QXmlStreamReader would otherwise take the
// bytes as UTF-8, in which an accented Latin-1 letter is normally an invalid sequence.
const char kLatin1Declaration[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// A library-relative path is looked up in the library first; stored paths
// were written on a case-insensitive file system, so both lookups fall back
// to a match that ignores case.
QString locateProfileFile(const QString &path)
{
    // An empty path must not reach the loop, where library + path would name the library folder
    // itself.
    if (path.isEmpty())
        return path;
    // Libraries are tried in list order and the first match wins. The two strings are joined as
    // they stand, so the separator has to come from one of them.
    for (const QString &library : profileLibraryPaths()) {
        const QString inLibrary = existingPathIgnoringCase(library + path);
        if (!inLibrary.isEmpty())
            return inLibrary;
    }
    const QString asGiven = existingPathIgnoringCase(path);
    // When nothing matches, the path goes back unchanged, so that the failed open in the
    // constructor reports the name that was asked for.
    return asGiven.isEmpty() ? path : asGiven;
}

// Editors that save a profile as UTF-8 often put a byte-order mark in front;
// the mark is no content and before the root it is a parse error.
bool skipByteOrderMark(QByteArray &bytes)
{
    // These three bytes are U+FEFF in UTF-8. The answer matters as much as the removal:
    // openDocument takes it as proof of UTF-8 and then adds no Latin-1 declaration.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return false;
    bytes.remove(0, 3);
    return true;
}

// Leading blanks are skipped, so that a second declaration is not put in front of one that follows
// white space.
bool hasOwnDeclaration(const QByteArray &bytes)
{
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    // The blank at the end of the compared text keeps an instruction such as xml-stylesheet from
    // passing for the declaration. On empty or short input mid() gives fewer bytes and the answer
    // is false.
    return bytes.mid(i, 6) == "<?xml ";
}

// The three ways a profile file may be stored, tried in this order: under
// the profile key, under the older key, plain. The reader answered stands on
// the root element, or has found none when all three failed.
//
// Opening and reloading decode alike: were a reload to take a document that
// declares UTF-8 as Latin-1, the same file would show other names after it.
std::unique_ptr<QXmlStreamReader> openDocument(const QByteArray &raw)
{
    REZErivu cipher;
    // A copy, because transformBytes changes the array in place and the later attempts need the
    // raw bytes again.
    QByteArray bytes = raw;
    cipher.transformBytes(REZErivu::profileKey(), bytes);
    // Without a declaration of its own the document is Latin-1, unless a
    // byte-order mark says UTF-8 (the reader's default); with a declaration
    // it is read in the encoding it names. A declaration can only stand at
    // the front: "xml version" inside a name must not switch a Latin-1 file
    // to UTF-8.
    const bool marked = skipByteOrderMark(bytes);
    if (!marked && !hasOwnDeclaration(bytes))
        bytes.prepend(kLatin1Declaration);
    std::unique_ptr<QXmlStreamReader> reader(new QXmlStreamReader(bytes));
    // Finding the root element is the test of the key, since bytes under a wrong key do not parse
    // as XML. Only the root is tested: damage further in shows up in readBody and does not bring
    // on the next key.
    if (reader->readNextStartElement())
        return reader;

    // The older key and plain files are Latin-1 whatever they declare.
    bytes = raw;
    cipher.transformBytes(REZErivu::legacyProfileKey(), bytes);
    // Read as Latin-1, the mark would turn into three characters in front of the root.
    skipByteOrderMark(bytes);
    // Given a QString, the reader gets characters that are already decoded, so an encoding named
    // in the declaration has no effect.
    reader.reset(new QXmlStreamReader(QString::fromLatin1(bytes)));
    if (reader->readNextStartElement())
        return reader;

    bytes = raw;
    skipByteOrderMark(bytes);
    reader.reset(new QXmlStreamReader(QString::fromLatin1(bytes)));
    // The result is not tested here. The caller asks isStartElement, and the pointer returned is
    // never null.
    reader->readNextStartElement();
    return reader;
}

// The reader takes a document without declaration as Latin-1. A writer
// with a Latin-1 codec gives up at the first character it cannot encode and
// blanks the rest of the document, so the text is encoded here instead:
// what Latin-1 lacks becomes a character reference, which the reader turns
// back into the character. Only attribute values can hold such characters.
QByteArray latin1Document(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int i = 0, n = text.size(); i < n; ++i) {
        const QChar c = text.at(i);
        // Up to U+00FF the Latin-1 byte equals the Unicode number, so U+00E9 becomes the single
        // byte E9.
        if (c.unicode() <= 0xFF) {
            bytes.append(char(c.unicode()));
            continue;
        }
        uint code = c.unicode();
        // Characters above U+FFFF take two QChars. The pair D83D DE00 gives 0x1F600, written as
        // 128512, and the ++i consumes its second half. A half without its partner becomes U+FFFD,
        // because XML allows no reference to a lone surrogate.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        else if (c.isSurrogate())
            code = QChar::ReplacementCharacter;
        // Added after the writer has done its escaping, so this ampersand is not escaped a second
        // time. The euro sign, U+20AC, is written as the decimal reference 8364.
        bytes += "&#" + QByteArray::number(code) + ';';
    }
    return bytes;
}

int packedProfileColor(const QColor &c)
{
    // Red takes the high byte, so (255, 128, 0) gives 0xFF8000, or 16744448. Alpha is not stored.
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

// Bits above the lower 24 are masked away, so any stored number gives a valid, opaque colour, and
// 0 gives black.
QColor unpackedProfileColor(int v)
{
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Coordinates are stored in hundredths: "250" gives 2.5. Missing and malformed values give 0, and
// so do "inf" and "nan", which toFloat accepts as numbers.
float beamCoordinate(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const float stored = attributes.value(name).toFloat(&ok);
    return ok && std::isfinite(stored) ? stored / 100.0f : 0.0f;
}

// Both ends belong to the range. With high below low nothing fits, so callers may pass size - 1 of
// an empty list as the upper end.
bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

bool isColorChannelType(int type)
{
    return inRange(type, 25, 31) || inRange(type, 43, 52);
}

// The two channel types on which hasDimmer, hasStrobe and the search for the master dimmer preset
// accept a preset.
bool isDimmerOrShutter(int type)
{
    return type == 7 || type == 15;
}

bool isColorMixPresetType(int type)
{
    return inRange(type, 65, 67) || inRange(type, 69, 71) || inRange(type, 78, 89);
}
} // namespace

// A new profile has no modes and no beams; they come through addMode and addBeam. The creator text
// is the one readProperties gives a profile that names no creator.
CFPXFixture::CFPXFixture()
    : m_creator(QStringLiteral("Unknow"))
{
}

CFPXFixture::CFPXFixture(const QString &path, bool headerOnly)
{
    const QString fileName = locateProfileFile(path);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().nospace() << "Problem to open " << fileName;
        // Returns before m_path and m_loaded are set, so the object keeps the state its members
        // start with.
        return;
    }
    const QByteArray raw = file.readAll();
    file.close();

    std::unique_ptr<QXmlStreamReader> reader = openDocument(raw);
    // The root may have any name; the element after it is the library.
    const bool hasDocument = reader->isStartElement();
    // The result of readXml is not kept: m_loaded below tells only that a root element was found.
    if (hasDocument && reader->readNextStartElement())
        readXml(*reader, headerOnly);

    // Has to follow readXml, because readHeader stores the FPXNAME attribute in m_path. The place
    // the file was read from replaces that name.
    m_path = profileLibraryRelative(fileName);
    // A file that is XML under no key is no profile, not an empty one.
    m_loaded = hasDocument;
}

CFPXFixture::~CFPXFixture()
{
    deleteContent();
}

// Empties the profile but leaves it usable: the destructor ends here, while reload fills the lists
// again afterwards. Plain properties such as sizes and lamp values stay as they are.
void CFPXFixture::deleteContent()
{
    // Wheel images and the fixture-wide preset lists point into the modes.
    m_masterDimmerPreset = nullptr;
    m_globalPresets.clear();
    qDeleteAll(m_wheelImages);
    m_wheelImages.clear();
    qDeleteAll(m_modes);
    m_modes.clear();
    qDeleteAll(m_beams);
    m_beams.clear();
    // Position i belongs to beam i, so this list is cleared wherever m_beams is.
    m_beamPositions.clear();
}

// Copies plain values only. Modes, beams, the uuid and the path stay the target's own, and no
// links are built, so the target still needs its modes and a call to setCurrentMode.
void CFPXFixture::copyPropertiesFrom(const CFPXFixture &source)
{
    // Only the number is taken over. modeAt looks it up among this profile's own modes and answers
    // null while there are none.
    m_currentMode = source.m_currentMode;
    m_sizeX = source.m_sizeX;
    m_sizeY = source.m_sizeY;
    m_sizeZ = source.m_sizeZ;
    m_weight = source.m_weight;
    m_beamOpening = source.m_beamOpening;
    m_beamOpening2 = source.m_beamOpening2;
    m_panRange = source.m_panRange;
    m_tiltRange = source.m_tiltRange;
    m_panTime = source.m_panTime;
    m_tiltTime = source.m_tiltTime;
    m_lampPower = source.m_lampPower;
    m_lampOutput = source.m_lampOutput;
    m_lampLife = source.m_lampLife;
    m_lampTemperature = source.m_lampTemperature;
    m_drawingType = source.m_drawingType;
    m_invertPan = source.m_invertPan;
    m_invertTilt = source.m_invertTilt;
    m_panCenter = source.m_panCenter;
    m_tiltCenter = source.m_tiltCenter;
    m_family = source.m_family;
    m_fixtureType = source.m_fixtureType;
    m_beamType = source.m_beamType;
    m_color = source.m_color;
    m_lampType = source.m_lampType;
    m_lampReference = source.m_lampReference;
    m_rdmManufacturerName = source.m_rdmManufacturerName;
    m_rdmManufacturerId = source.m_rdmManufacturerId;
    m_rdmFixtureName = source.m_rdmFixtureName;
    m_rdmFixtureId = source.m_rdmFixtureId;
    m_icon = source.m_icon;
    m_objectFile = source.m_objectFile;
    m_creator = source.m_creator;
}

// --- reading ---------------------------------------------------------------

bool CFPXFixture::readXml(QXmlStreamReader &reader, bool headerOnly)
{
    if (!headerOnly)
        readHeader(reader);
    return readBody(reader, headerOnly);
}

void CFPXFixture::readHeader(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // FPXLCUID wins when both attributes are present, although writeHeader writes only FPXFIXUID.
    // With neither, the uuid stays as it was.
    if (attributes.hasAttribute(QLatin1String("FPXLCUID")))
        setUuid(attributes.value(QLatin1String("FPXLCUID")).toString());
    else if (attributes.hasAttribute(QLatin1String("FPXFIXUID")))
        setUuid(attributes.value(QLatin1String("FPXFIXUID")).toString());
    m_path = attributes.value(QLatin1String("FPXNAME")).toString();
}

// False means a broken document, a failed mode list or no mode at all. Modes added before the
// failure stay in m_modes, but the current mode is then neither chosen nor prepared.
bool CFPXFixture::readBody(QXmlStreamReader &reader, bool headerOnly)
{
    bool modesFailed = false;
    // After a failed mode list the rest of the element is only passed over,
    // so that whoever embeds the profile reads on after it.
    const bool intact = fpxReadChildren(reader, [&] {
        if (modesFailed)
            return;
        if (reader.name() == QLatin1String("FPXPROPERTIES"))
            readProperties(reader);
        else if (reader.name() == QLatin1String("FPXMODES"))
            modesFailed = !readModes(reader, headerOnly);
    });
    // The test for an empty list also protects the first() call below, which needs an element.
    if (!intact || modesFailed || m_modes.isEmpty())
        return false;
    // Without a properties element the profile still has the one beam that
    // properties without beams give: saving writes the properties, and the
    // profile must read back as it was read.
    if (m_beams.isEmpty())
        addBeam(QtFPX::instance()->builder()->createBeam(this), QPointF(0, 0));

    // Stores the mode's own index, not its place in the list. The value is narrowed to a signed
    // byte, and modeAt takes a negative one as no current mode.
    m_currentMode = qint8(m_modes.first()->index());
    // With headerOnly the links between channels and beams stay unbuilt until setCurrentMode is
    // called.
    if (!headerOnly)
        prepareCurrentMode();
    return true;
}

void CFPXFixture::readProperties(QXmlStreamReader &reader)
{
    // Every attribute has to be taken from this copy before fpxReadChildren moves the reader on to
    // the child elements.
    const QXmlStreamAttributes a = reader.attributes();
    auto number = [&a](const char *name) { return fpxIntAttribute(a, QLatin1String(name)); };
    auto text = [&a](const char *name) { return a.value(QLatin1String(name)).toString(); };

    // Every attribute is taken whether present or not: a missing one reads
    // as 0 or empty, not as the default of a new profile.
    m_family = number("FPXFIXTFAMILY");
    m_fixtureType = number("FPXFIXTTYPE");
    m_sizeX = number("FPXSIZEX");
    m_sizeY = number("FPXSIZEY");
    m_sizeZ = number("FPXSIZEZ");
    m_weight = number("FPXWEIGHT");
    m_beamOpening = number("FPXBEAMOPENING");
    m_beamOpening2 = number("FPXBEAMOPENING2");
    m_panRange = number("FPXAMPLIPAN");
    m_tiltRange = number("FPXAMPLITILT");
    m_panTime = number("FPXTIMEPAN");
    m_tiltTime = number("FPXTIMETILT");
    // Only the low byte is kept, so a stored 300 becomes 44 and -1 becomes 255.
    m_panCenter = quint8(number("FPXPANCENTER") & 0xFF);
    m_tiltCenter = quint8(number("FPXTILTCENTER") & 0xFF);
    m_lampPower = number("FPXLAMPPOWER");
    m_lampOutput = number("FPXLAMPLUX");
    m_lampLife = number("FPXLAMPLIFE");
    m_lampTemperature = number("FPXLAMPTEMP");
    m_lampType = text("FPXLAMPTYPE");
    m_lampReference = text("FPXLAMPREF");
    m_beamType = number("FPXBEAMTYPE");
    m_icon = text("FPXICON");
    m_objectFile = text("FPX3DOBJECTFILE");
    m_objectFile2 = text("FPX3DOBJECTFILE2");
    m_color = unpackedProfileColor(number("FPXCOLOR"));
    m_rdmManufacturerName = text("FPXRDMMANUFACTURERNAME");
    m_rdmManufacturerId = number("FPXRDMMANUFACTURERID");
    m_rdmFixtureName = text("FPXRDMFIXTURENAME");
    m_rdmFixtureId = number("FPXRDMFIXTUREID");
    m_drawingType = number("FPXTYPEDRAW");
    // Any nonzero low byte switches the inversion on: 1 and 255 do, 256 does not. Writing brings
    // it back to 1 or 0.
    m_invertPan = (number("FPXINVPAN") & 0xFF) != 0;
    m_invertTilt = (number("FPXINVTILT") & 0xFF) != 0;
    m_creator = text("FPXCREATOR");
    if (m_creator.isEmpty())
        m_creator = QStringLiteral("Unknow");

    // Beams of an earlier properties element go first, so that a second element replaces them
    // instead of adding to them. Both lists are emptied to keep them parallel.
    qDeleteAll(m_beams);
    m_beams.clear();
    m_beamPositions.clear();
    bool first = true;
    fpxReadChildren(reader, [&] {
        // The beam list counts only as the very first child; the flag drops after any child,
        // whatever its name.
        if (first && reader.name() == QLatin1String("FPXBEAMS"))
            readBeams(reader);
        first = false;
    });
    // Covers a missing beam list and an empty one alike, so a profile that has read its properties
    // always has a beam.
    if (m_beams.isEmpty())
        addBeam(QtFPX::instance()->builder()->createBeam(this), QPointF(0, 0));
}

void CFPXFixture::readBeams(QXmlStreamReader &reader)
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    fpxReadChildren(reader, [&] {
        if (reader.name() == QLatin1String("FPXBEAM")) {
            const QXmlStreamAttributes a = reader.attributes();
            const float x = beamCoordinate(a, QLatin1String("FPXBEAMPOSX"));
            const float y = beamCoordinate(a, QLatin1String("FPXBEAMPOSY"));
            CFPXBeam *beam = builder->createBeam(this);
            // The position is kept twice, in the beam and through addBeam in m_beamPositions, from
            // which prepareCurrentMode sets it again.
            beam->setPosition(x, y);
            addBeam(beam, QPointF(x, y));
        }
    });
}

bool CFPXFixture::readModes(QXmlStreamReader &reader, bool headerOnly)
{
    // The count is a check, not a limit. If FPXNBMODE says 3 and one mode cannot be read, appended
    // ends at 2 and the whole list fails. A missing attribute reads as 0, so any mode that was
    // read then fails the check.
    const int expected = fpxIntAttribute(reader.attributes(), QLatin1String("FPXNBMODE"));
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    int appended = 0;
    const bool intact = fpxReadChildren(reader, [&] {
        if (reader.name() != QLatin1String("FPXMODE"))
            return;
        CFPXMode *mode = builder->createMode();
        // A mode counts only if it was read and the reader is still without error. addMode then
        // takes ownership; a mode that is not added is deleted here.
        if (mode->readXml(reader, headerOnly) && !reader.hasError()) {
            addMode(mode);
            ++appended;
        } else {
            delete mode;
        }
    });
    return intact && appended == expected;
}

// Reads the file again into the same object. Every mode, channel, preset, beam and wheel image
// fetched earlier is deleted on the way, so callers must fetch them anew.
void CFPXFixture::reload()
{
    // Noted because readBody makes the first mode the current one.
    const int noted = m_currentMode;
    const QString keptPath = m_path;
    QFile file(locateProfileFile(m_path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray raw = file.readAll();
    file.close();

    // Comes only after the file has been opened and read, so a file that cannot be opened leaves
    // the profile untouched.
    deleteContent();
    std::unique_ptr<QXmlStreamReader> reader = openDocument(raw);
    // The library's header is not read again: the profile keeps its uuid.
    if (reader->isStartElement() && reader->readNextStartElement())
        readBody(*reader, false);
    m_path = keptPath;
    // If the file no longer has a mode under that number or place, the first mode, as chosen by
    // readBody, stays current.
    if (modeAt(noted))
        setCurrentMode(noted);
}

// --- writing ---------------------------------------------------------------

bool CFPXFixture::writeLibrary(QXmlStreamWriter &writer, bool currentModeOnly) const
{
    writer.writeStartElement(QStringLiteral("FPXLIBRARY"));
    // Must directly follow the start element: writeHeader adds attributes, which QXmlStreamWriter
    // takes only before any child is written.
    writeHeader(writer);
    writeXml(writer);
    writeModes(writer, currentModeOnly);
    writer.writeEndElement();
    return true;
}

void CFPXFixture::writeHeader(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("FPXFIXUID"), uuid());
    writer.writeAttribute(QStringLiteral("FPXNAME"), m_path);
}

// The counterpart of readProperties: the attribute names must match there, and an attribute
// written here is lost on loading unless it is read there. Zero and empty values are written too.
void CFPXFixture::writeXml(QXmlStreamWriter &writer) const
{
    auto number = [&writer](const char *name, int value) {
        writeIntAttribute(writer, QString::fromLatin1(name), value);
    };
    auto text = [&writer](const char *name, const QString &value) {
        writer.writeAttribute(QString::fromLatin1(name), value);
    };

    writer.writeStartElement(QStringLiteral("FPXPROPERTIES"));
    number("FPXFIXTFAMILY", m_family);
    number("FPXFIXTTYPE", m_fixtureType);
    number("FPXSIZEX", m_sizeX);
    number("FPXSIZEY", m_sizeY);
    number("FPXSIZEZ", m_sizeZ);
    number("FPXWEIGHT", m_weight);
    number("FPXBEAMOPENING", m_beamOpening);
    number("FPXBEAMOPENING2", m_beamOpening2);
    number("FPXAMPLIPAN", m_panRange);
    number("FPXAMPLITILT", m_tiltRange);
    number("FPXTIMEPAN", m_panTime);
    number("FPXTIMETILT", m_tiltTime);
    number("FPXPANCENTER", m_panCenter);
    number("FPXTILTCENTER", m_tiltCenter);
    number("FPXLAMPPOWER", m_lampPower);
    number("FPXLAMPLUX", m_lampOutput);
    number("FPXLAMPLIFE", m_lampLife);
    number("FPXLAMPTEMP", m_lampTemperature);
    text("FPXLAMPTYPE", m_lampType);
    text("FPXLAMPREF", m_lampReference);
    number("FPXBEAMTYPE", m_beamType);
    text("FPXICON", m_icon);
    text("FPX3DOBJECTFILE", m_objectFile);
    text("FPX3DOBJECTFILE2", m_objectFile2);
    number("FPXCOLOR", packedProfileColor(m_color));
    text("FPXRDMMANUFACTURERNAME", m_rdmManufacturerName);
    number("FPXRDMMANUFACTURERID", m_rdmManufacturerId);
    text("FPXRDMFIXTURENAME", m_rdmFixtureName);
    number("FPXRDMFIXTUREID", m_rdmFixtureId);
    number("FPXTYPEDRAW", m_drawingType);
    number("FPXINVPAN", m_invertPan ? 1 : 0);
    number("FPXINVTILT", m_invertTilt ? 1 : 0);
    text("FPXCREATOR", m_creator.isEmpty() ? QStringLiteral("Unknow") : m_creator);

    // A single beam is what reading gives when the element is missing.
    if (m_beams.size() > 1) {
        writer.writeStartElement(QStringLiteral("FPXBEAMS"));
        number("FPXNBBEAM", m_beams.size());
        for (const CFPXBeam *beam : m_beams) {
            writer.writeStartElement(QStringLiteral("FPXBEAM"));
            // Undoes the division in beamCoordinate: 2.5 is written as 250.
            writeDoubleAttribute(writer, QStringLiteral("FPXBEAMPOSX"), double(beam->posX()) * 100.0);
            writeDoubleAttribute(writer, QStringLiteral("FPXBEAMPOSY"), double(beam->posY()) * 100.0);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void CFPXFixture::writeModes(QXmlStreamWriter &writer, bool currentModeOnly) const
{
    if (currentModeOnly) {
        // Without a current mode no mode list is written at all, and readBody answers false for
        // such a document.
        const CFPXMode *current = modeAt(CurrentMode);
        if (!current)
            return;
        writer.writeStartElement(QStringLiteral("FPXMODES"));
        // The count must be the number of modes written here, not the number the profile holds, or
        // the check in readModes would refuse the file.
        writeIntAttribute(writer, QStringLiteral("FPXNBMODE"), 1);
        current->writeXml(writer);
        writer.writeEndElement();
        return;
    }
    if (m_modes.isEmpty())
        return;
    // Each mode once, in list order: looking modes up by number would write
    // one twice and lose another when their indexes are not their positions.
    writer.writeStartElement(QStringLiteral("FPXMODES"));
    writeIntAttribute(writer, QStringLiteral("FPXNBMODE"), m_modes.size());
    for (const CFPXMode *mode : m_modes)
        mode->writeXml(writer);
    writer.writeEndElement();
}

QByteArray CFPXFixture::fileDocument(bool currentModeOnly) const
{
    QString text;
    // Writing into a QString leaves the encoding to latin1Document. No writeStartDocument is
    // called, and none may be added: openDocument would then go by that declaration instead of
    // reading the file as Latin-1.
    QXmlStreamWriter writer(&text);
    // The constructor accepts any root name, but it needs this outer element, because it looks for
    // the library one level below the root.
    writer.writeStartElement(QStringLiteral("HVXFILE"));
    writeLibrary(writer, currentModeOnly);
    writer.writeEndElement();
    return latin1Document(text);
}

bool CFPXFixture::saveFile(const QString &fileName, bool currentModeOnly) const
{
    QByteArray bytes = fileDocument(currentModeOnly);
    // The same call with the same key as in openDocument, so loading relies on the transform
    // undoing itself.
    REZErivu().transformBytes(REZErivu::profileKey(), bytes);
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit. A failed open or a short write stops the chain
    // before that, and the previous file stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && commitWholeSave(file);
}

// --- current mode ----------------------------------------------------------

bool CFPXFixture::setCurrentMode(int mode)
{
    CFPXMode *found = modeAt(mode);
    if (!found)
        return false;
    // Takes the index of the mode found, not the argument, which may have been a place in the
    // list. If the third mode has index 7 and none has index 2, setCurrentMode(2) stores 7.
    m_currentMode = qint8(found->index());
    prepareCurrentMode();
    return true;
}

// Rebuilds from scratch what depends on the current mode: the beams' channel lists, partners and
// links, preset targets, wheel images and, with several beams, the fixture-wide presets. It must
// run after the mode number or the content changes, and it makes wheel image pointers fetched
// earlier invalid.
void CFPXFixture::prepareCurrentMode()
{
    for (int i = 0; i < m_beams.size(); ++i) {
        CFPXBeam *beam = m_beams.at(i);
        // Without this, channels of the mode prepared before would stay in the beam beside the new
        // ones.
        beam->clearChannels();
        const QPointF p = m_beamPositions.value(i);
        beam->setPosition(float(p.x()), float(p.y()));
    }

    // Every channel of every mode forgets the links and images of an earlier
    // preparation: the images are about to be deleted.
    qDeleteAll(m_wheelImages);
    m_wheelImages.clear();
    for (const CFPXMode *mode : qAsConst(m_modes)) {
        for (CFPXChannel *channel : mode->channels()) {
            channel->setWheelImage(nullptr);
            channel->setPartner(nullptr);
            channel->setLinkedChannel(nullptr);
            channel->setLinkTarget(false);
        }
    }

    // Without a current mode the channel list is empty: the old links are still removed, but no
    // new ones are made.
    const CFPXMode *mode = modeAt(CurrentMode);
    const QList<CFPXChannel *> channels = mode ? mode->channels() : QList<CFPXChannel *>();
    // The upper bound for the link and target indexes below, which come from the profile and may
    // point outside the mode.
    const int n = channels.size();
    for (CFPXChannel *channel : channels) {
        // Only a pair whose two halves resolve is a pair (a damaged profile
        // may name a partner outside the mode or itself).
        channel->setPartner(channel->pairedChannel());

        if (channel->hasTwoPresetSets() && inRange(channel->linkIndex(), 0, n - 1)) {
            CFPXChannel *linked = channels.at(channel->linkIndex());
            channel->setLinkedChannel(linked);
            // The link is set at both ends, and the target flag tells which of the two was named
            // by the other.
            linked->setLinkedChannel(channel);
            linked->setLinkTarget(true);
        }

        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (CFPXPreset *preset : set) {
                // Presets store their target as an index into the mode. An index out of range
                // gives null, so that no pointer from an earlier preparation is left.
                const int target = preset->targetIndex();
                preset->setTarget(inRange(target, 0, n - 1) ? channels.at(target) : nullptr);
            }
        }

        // An empty list puts the channel on every beam. Otherwise unknown beams are passed over:
        // with two beams, a list of 0 and 5 reaches beam 0 only.
        if (channel->beamIndexes().isEmpty()) {
            for (CFPXBeam *beam : qAsConst(m_beams))
                beam->addChannel(channel);
        } else {
            for (int b : channel->beamIndexes()) {
                if (inRange(b, 0, m_beams.size() - 1))
                    m_beams.at(b)->addChannel(channel);
            }
        }

        const int type = channel->getType();
        // Only these three channel types get an image. m_wheelImages owns it and the channel
        // merely points to it, which is why the channels' pointers are reset whenever the images
        // are deleted.
        if (type == 5 || type == 8 || type == 19) {
            CFPXWheelImage *image = new CFPXWheelImage(channel);
            m_wheelImages.append(image);
            channel->setWheelImage(image);
        }
    }

    // Waits until every channel has been handed out, so that each beam is analysed with its
    // complete list.
    for (CFPXBeam *beam : qAsConst(m_beams))
        beam->analyse();

    if (m_beams.size() > 1) {
        m_globalPresets.clear();
        m_masterDimmerPreset = nullptr;
        for (const CFPXChannel *channel : channels) {
            // Leaves out channels that list exactly one beam, and the coarse half of a pair. With
            // four beams, a channel with an empty list or with 0 and 1 is taken, one with only 2
            // is not.
            if (channel->beamIndexes().size() == 1 || channel->isMsb())
                continue;
            for (const QList<CFPXPreset *> &set : channel->presets()) {
                for (CFPXPreset *preset : set) {
                    if (preset->type() == 0)
                        continue;
                    m_globalPresets.append(preset);
                    // The search goes on after a match, so among several default presets that fit,
                    // the last in channel order is kept.
                    if ((preset->type() == 4 || preset->type() == 5) && preset->isDefault()
                        && isDimmerOrShutter(channel->getType()))
                        m_masterDimmerPreset = preset;
                }
            }
        }
    }
}

// Compares the path, the mode number and the channel count, not the content. Two objects loaded
// from one file count as the same even if their properties differ.
bool CFPXFixture::isSameAs(const CFPXFixture *other) const
{
    return other && m_path == other->m_path && m_currentMode == other->m_currentMode
        && channelCount(CurrentMode) == other->channelCount(CurrentMode);
}

QString CFPXFixture::fileBaseName() const
{
    // Without a slash lastIndexOf gives -1 and mid(0) keeps the whole name. Lowering the case
    // first lets the extension match in any spelling: "Spots/Wash.FPX2" gives "wash".
    QString name = m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    name.remove(QStringLiteral(".fpx2"));
    return name;
}

CFPXVisualSettings CFPXFixture::visualSettings() const
{
    CFPXVisualSettings s;
    s.sizeX = m_sizeX;
    s.sizeY = m_sizeY;
    s.sizeZ = m_sizeZ;
    s.fixtureType = m_fixtureType;
    s.beamType = m_beamType;
    s.objectFile2 = m_objectFile2;
    s.lampOutput = m_lampOutput;
    s.lampTemperature = m_lampTemperature;
    s.beamOpening = m_beamOpening;
    s.beamOpening2 = m_beamOpening2;
    s.invertPan = m_invertPan;
    s.invertTilt = m_invertTilt;
    s.panRange = m_panRange;
    s.tiltRange = m_tiltRange;
    s.panTime = m_panTime;
    s.tiltTime = m_tiltTime;
    return s;
}

// Takes back the same fields that visualSettings hands out, so a caller can fetch, change and set
// them without touching the rest. A field added to one belongs in the other.
void CFPXFixture::setVisualSettings(const CFPXVisualSettings &s)
{
    m_sizeX = s.sizeX;
    m_sizeY = s.sizeY;
    m_sizeZ = s.sizeZ;
    m_fixtureType = s.fixtureType;
    m_beamType = s.beamType;
    m_objectFile2 = s.objectFile2;
    m_lampOutput = s.lampOutput;
    m_lampTemperature = s.lampTemperature;
    m_beamOpening = s.beamOpening;
    m_beamOpening2 = s.beamOpening2;
    m_invertPan = s.invertPan;
    m_invertTilt = s.invertTilt;
    m_panRange = s.panRange;
    m_tiltRange = s.tiltRange;
    m_panTime = s.panTime;
    m_tiltTime = s.tiltTime;
}

// --- lookups ---------------------------------------------------------------

CFPXMode *CFPXFixture::modeAt(int mode) const
{
    // Only the low byte counts. 128 to 255 stand for the current mode, and so does -1, which
    // becomes 255.
    int m = mode & 0xFF;
    if (m >= 128) {
        if (m_currentMode < 0)
            return nullptr;
        m = m_currentMode;
    }
    // A mode's own index goes before its place. With indexes 1, 2 and 3, number 1 finds the first
    // mode by index, while 0 matches no index and finds the same mode by place.
    for (CFPXMode *candidate : m_modes) {
        if (candidate->index() == m)
            return candidate;
    }
    return m < m_modes.size() ? m_modes.at(m) : nullptr;
}

QList<CFPXChannel *> CFPXFixture::channels(int mode) const
{
    const CFPXMode *found = modeAt(mode);
    return found ? found->channels() : QList<CFPXChannel *>();
}

CFPXChannel *CFPXFixture::channelAt(int i, int mode) const
{
    const CFPXMode *found = modeAt(mode);
    return found ? found->channelAt(i) : nullptr;
}

int CFPXFixture::channelCount(int mode) const
{
    const CFPXMode *found = modeAt(mode);
    return found ? found->channelCount() : 0;
}

bool CFPXFixture::containsChannel(const CFPXChannel *channel, int mode) const
{
    const CFPXMode *found = modeAt(mode);
    // The cast only matches the list's element type; contains compares addresses and changes
    // nothing.
    return found && found->channels().contains(const_cast<CFPXChannel *>(channel));
}

CFPXBeam *CFPXFixture::beamAt(int i) const
{
    return i >= 0 && i < m_beams.size() ? m_beams.at(i) : nullptr;
}

// Takes ownership: deleteContent deletes the mode. Its channels are not linked here, so
// setCurrentMode has to follow before the mode is used. A third mode without an index gets 2.
void CFPXFixture::addMode(CFPXMode *mode)
{
    // A mode without a number of its own is named by its place.
    if (!mode->hasIndex())
        mode->setIndex(m_modes.size());
    mode->setProfile(this);
    m_modes.append(mode);
}

// Takes ownership and extends both lists together, because prepareCurrentMode matches beam and
// position by index.
void CFPXFixture::addBeam(CFPXBeam *beam, const QPointF &position)
{
    m_beams.append(beam);
    m_beamPositions.append(position);
}

namespace {
// A beam's own answer for beam >= 0; below 0, whether a channel of the
// current mode (the coarse half of a pair aside) carries a preset that
// passes the test.
template<typename Test>
bool profileOrBeamHas(const CFPXFixture &profile, int beam, bool (CFPXBeam::*beamAnswer)() const, Test test)
{
    // A beam number past the last one gives false, because beamAt then answers null.
    if (beam >= 0) {
        const CFPXBeam *b = profile.beamAt(beam);
        return b && (b->*beamAnswer)();
    }
    for (const CFPXChannel *channel : profile.channels()) {
        if (channel->isMsb())
            continue;
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (const CFPXPreset *preset : set) {
                if (test(channel->getType(), preset->type()))
                    return true;
            }
        }
    }
    return false;
}
} // namespace

bool CFPXFixture::hasDimmer(int beam) const
{
    // The channel type and the preset type must both fit: a preset of type 4 on a channel of any
    // type but 7 or 15 does not count.
    return profileOrBeamHas(*this, beam, &CFPXBeam::hasDimmer, [](int channelType, int presetType) {
        return isDimmerOrShutter(channelType) && (presetType == 4 || presetType == 5);
    });
}

bool CFPXFixture::hasPanTilt(int beam) const
{
    // One preset of either type is enough, and the channel's own type is not asked.
    return profileOrBeamHas(*this, beam, &CFPXBeam::hasPanTilt, [](int, int presetType) {
        return presetType == 63 || presetType == 64;
    });
}

bool CFPXFixture::hasStrobe(int beam) const
{
    return profileOrBeamHas(*this, beam, &CFPXBeam::hasStrobe, [](int channelType, int presetType) {
        return isDimmerOrShutter(channelType) && presetType == 21;
    });
}

bool CFPXFixture::hasColorMix(int beam) const
{
    return profileOrBeamHas(*this, beam, &CFPXBeam::hasColorMix, [](int, int presetType) {
        return isColorMixPresetType(presetType);
    });
}

QList<CFPXChannel *> CFPXFixture::channelsOfFeature(int kind) const
{
    // Kinds outside 0 to 5 all mean Other, so 6, 42 and -1 give the same list.
    const int wanted = inRange(kind, 0, 5) ? kind : int(CFPXChannel::Other);
    QList<CFPXChannel *> result;
    for (CFPXChannel *channel : channels(CurrentMode)) {
        // Dropping the coarse half lists a resolving 16-bit pair once, through its fine half.
        if (!channel->isMsb() && CFPXChannel::featureKindOfType(channel->getType()) == wanted)
            result.append(channel);
    }
    return result;
}

bool CFPXFixture::presetKindQualifies(const CFPXChannel *channel, int kind) const
{
    for (const QList<CFPXPreset *> &set : channel->presets()) {
        if (set.isEmpty())
            continue;
        for (const CFPXPreset *preset : set) {
            if (preset->type() == kind)
                return true;
        }
        // Only the first set that holds presets decides. If it has types 4 and 21 and a later set
        // has 5, kind 5 is refused, and the channel's type is not asked either.
        return false;
    }
    // Without presets the channel's own type tells what it offers.
    const int type = channel->getType();
    // Each of these kinds belongs to exactly one channel type, whereas 78 to 83 below are all
    // offered by type 31 and by each type from 43 to 52.
    switch (kind) {
    case 63: return type == 1;
    case 64: return type == 2;
    case 65: return type == 25;
    case 66: return type == 26;
    case 67: return type == 27;
    case 69: return type == 28;
    case 70: return type == 29;
    case 71: return type == 30;
    default: break;
    }
    return inRange(kind, 78, 83) && (type == 31 || inRange(type, 43, 52));
}

QList<CFPXChannel *> CFPXFixture::channelsWithPresetKind(int kind) const
{
    QList<CFPXChannel *> result;
    for (CFPXChannel *channel : channels(CurrentMode)) {
        if (presetKindQualifies(channel, kind))
            result.append(channel);
    }
    return result;
}

// Lists each kind once, in the order found. All colour kinds share the entry 1000 and pan and tilt
// share 1001, so callers must expect these two numbers among the preset types.
QList<int> CFPXFixture::presetKinds() const
{
    constexpr int colorKind = 1000;
    constexpr int positionKind = 1001;
    QList<int> kinds;
    auto add = [&kinds](int kind) {
        if (!kinds.contains(kind))
            kinds.append(kind);
    };
    for (const CFPXChannel *channel : channels(CurrentMode)) {
        const int channelType = channel->getType();
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (const CFPXPreset *preset : set) {
                const int type = preset->type();
                // Position and colour presets go to their group whatever channel holds them. Any
                // other preset on a colour channel is not listed by its own type, as that channel
                // is covered by the colour entry.
                if (type == 63 || type == 64)
                    add(positionKind);
                else if (inRange(type, 65, 67) || inRange(type, 69, 71) || inRange(type, 78, 83))
                    add(colorKind);
                else if (!isColorChannelType(channelType))
                    add(type);
            }
            // Runs once for each set, so a channel without any set adds nothing, whatever its
            // type.
            if (channelType == 1 || channelType == 2)
                add(positionKind);
            else if (isColorChannelType(channelType))
                add(colorKind);
        }
    }
    auto toFront = [&kinds](int kind) {
        if (kinds.removeOne(kind))
            kinds.prepend(kind);
    };
    // Later moves end up further in front, so the order is colour, position, 4, then the rest: 21,
    // 1001, 4, 1000 becomes 1000, 1001, 4, 21. Kind 4 is always present, but stands last when no
    // preset has it: 21, 1000 becomes 1000, 21, 4.
    if (kinds.contains(4))
        toFront(4);
    else
        kinds.append(4);
    toFront(positionKind);
    toFront(colorKind);
    return kinds;
}

// Searches all sets in order, not just the first filled one as presetKindQualifies does. A null
// channel gives an empty list.
QList<CFPXPreset *> CFPXFixture::presetsOfType(int type, const CFPXChannel *channel) const
{
    QList<CFPXPreset *> result;
    if (!channel)
        return result;
    for (const QList<CFPXPreset *> &set : channel->presets()) {
        for (CFPXPreset *preset : set) {
            if (preset->type() == type)
                result.append(preset);
        }
    }
    return result;
}

// Like createStripProfile, hands this profile over as a const source and returns the generator's
// pointer as it is, without checking the sizes first.
CFPXFixture *CFPXFixture::createMatrixProfile(int columns, int rows, int arrangement) const
{
    return CFPXProfileGenerator::createMatrixProfile(*this, columns, rows, arrangement);
}

CFPXFixture *CFPXFixture::createStripProfile(int cells) const
{
    return CFPXProfileGenerator::createStripProfile(*this, cells);
}

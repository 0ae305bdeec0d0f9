/*
 * Exercises a single preset: which XML attributes its type reads and writes, how its flags and
 * equality follow from the type, the shared ready-made presets, and the icon images. The XML tests
 * go through presetElement(), readPreset(), written() and attributeNames(), so they compare
 * attribute lists or whole elements rather than private fields. Data functions supply the rows,
 * often one for each type number in a range. The icon tests depend on initTestCase(), which points
 * the profile library at a temporary directory that some of them write files into. Icon images are
 * cached beyond the life of a preset, so those tests choose their names, ids and paths with care.
 */
#include "CFPXChannel.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "ProfileLibrary.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <atomic>

namespace {

// The nine attributes written for every type tested, in the order the writer uses. The
// expectations are compared as ordered lists, so the order here matters.
const QString kCommon = QStringLiteral(
    "FPXPRESETTYPE,FPXPRESETNAME,FPXPRESETICON,FPXPRESETDMXSTART,FPXPRESETDMXEND,"
    "FPXPRESETDMXDEFAULT,FPXPRESETSHOWDIMMER,FPXPRESETID,FPXPRESETDEFAULTPRESET");
// The seven attributes of an effect, also in writing order. Several type groups end with them.
const QString kEffect = QStringLiteral(
    "FPXPRESETPARAMMIN,FPXPRESETPARAMMAX,FPXPRESETLEVELMIN,FPXPRESETLEVELMAX,"
    "FPXPRESETEFFECTTYPE,FPXPRESETRANDOM,FPXPRESETPRIORITY");

// Moves the reader onto the start tag first, since readXml expects to stand on it, and passes on
// whether the preset was accepted.
bool readPreset(CFPXPreset &preset, const QString &element)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    return preset.readXml(reader);
}

QString written(const CFPXPreset &preset)
{
    QString text;
    QXmlStreamWriter writer(&text);
    preset.writeXml(writer);
    return text;
}

// QXmlStreamAttributes keeps document order, so the list shows the order of writing as well as the
// choice of attributes.
QStringList attributeNames(const QString &element)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    QStringList names;
    for (const QXmlStreamAttribute &a : reader.attributes())
        names << a.name().toString();
    return names;
}

QString presetElement(int type, const QString &extra = QString())
{
    // The extra text is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("<FPXPRESET FPXPRESETTYPE=\"%1\" %2/>").arg(type).arg(extra);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot with the _data
// suffix first to get the rows of its test. initTestCase() and cleanupTestCase() run once, before
// and after the rest.
class tst_CFPXPreset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void generatedTypesAreDroppedOnRead_data();
    void generatedTypesAreDroppedOnRead();
    void writerWritesTheAttributesOfTheTypeGroup_data();
    void writerWritesTheAttributesOfTheTypeGroup();
    void writerMatchesExpectedBytes();
    void everyTypeHasItsAttributeGroup_data();
    void everyTypeHasItsAttributeGroup();
    void conditionalAttributesAreReadOnlyWhenTheirConditionHolds_data();
    void conditionalAttributesAreReadOnlyWhenTheirConditionHolds();
    void effectSwitchSurvivesRoundTrip_data();
    void effectSwitchSurvivesRoundTrip();
    void effectSwitchOfOlderFilesFollowsTheColour_data();
    void effectSwitchOfOlderFilesFollowsTheColour();
    void everyTypeRoundTrips_data();
    void everyTypeRoundTrips();
    void numbersAreParsedLeniently_data();
    void numbersAreParsedLeniently();
    void missingAttributesReadAsZero();
    void targetIsWrittenAsResolvedIndex();

    void proportional_data();
    void proportional();
    void colorMixComponents();
    void equality_data();
    void equality();

    void sharedPresets();
    void sharedPresetsAreSafeFromManyThreads();

    void swatchesAreDrawnFromTheColours_data();
    void swatchesAreDrawnFromTheColours();
    void swatchCacheIsSharedByNameAndPosition();
    void resourceIconIsRenderedAtTheRequestedSize();
    void unknownIconIsWhite();
    void libraryPngIsLoadedIgnoringCase();
    void kogImageIsUnscrambledAndScaled();
    void missingKogImageIsWhiteAndReported();
    void iconBundleIsCompleteAndRenders();

    void cleanupTestCase();

private:
    // The directory is deleted when this member is destroyed, which is after cleanupTestCase() has
    // replaced the library path.
    QTemporaryDir m_library;
};

// Makes the Gobo folder that the PNG and kog tests write into. Files below m_library's Tessary
// folder answer to icon paths that start with Tessary/, so that part is not repeated after the
// override path.
void tst_CFPXPreset::initTestCase()
{
    QVERIFY(m_library.isValid());
    QVERIFY(QDir(m_library.path()).mkpath(QStringLiteral("Tessary/icon/Presets/Gobo")));
    setProfileLibraryPathOverride(m_library.path() + QStringLiteral("/Tessary/"));
    // The kog tests rely on this size: they expect a 72 by 36 image to shrink to 36 by 18 and a
    // missing one to be 36 by 36.
    QCOMPARE(beamImageSize(), 36);
}

void tst_CFPXPreset::cleanupTestCase()
{
    setProfileLibraryPathOverride(QString());
}

void tst_CFPXPreset::generatedTypesAreDroppedOnRead_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("kept");
    // The numbers have gaps: 68 and 75 to 77 lie among the dropped types but are kept. A range
    // check in place of the list would reject them.
    const QList<int> dropped = {63, 64, 65, 66, 67, 69, 70, 71, 72, 73, 74, 78, 79, 80, 81, 82, 83};
    for (int type = 0; type <= 90; ++type)
        QTest::addRow("type %d", type) << type << !dropped.contains(type);
}

void tst_CFPXPreset::generatedTypesAreDroppedOnRead()
{
    QFETCH(int, type);
    QFETCH(bool, kept);
    CFPXPreset preset;
    QCOMPARE(readPreset(preset, presetElement(type, QStringLiteral("FPXPRESETNAME=\"n\""))), kept);
    // The static test and the reader must agree, because other tests here use isGeneratedType() to
    // decide which types can be read at all.
    QCOMPARE(CFPXPreset::isGeneratedType(type), !kept);
    // A rejected preset reads nothing beyond its type.
    QCOMPARE(preset.name(), kept ? QStringLiteral("n") : QString());
}

// Picks single types and switch settings to pin down when an optional attribute appears. The flags
// add up, so 2 | 16 is a preset that shakes and has the self switch on.
void tst_CFPXPreset::writerWritesTheAttributesOfTheTypeGroup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("flags"); // 1 rotary, 2 shake, 4 indexed, 8 bounce, 16 self, 32 effect
    QTest::addColumn<QString>("groupAttributes");

    const QString c1 = QStringLiteral("FPXPRESETCOLOR");
    const QString pMin = QStringLiteral("FPXPRESETPARAMMIN");
    const QString pMax = QStringLiteral("FPXPRESETPARAMMAX");
    // What a gobo writes with no switch set. The self switch and the effect attributes come behind
    // these when their conditions hold.
    const QString gobo = QStringLiteral(
        "FPXPRESETCOLOR,FPXPRESETROTARY,FPXPRESETSHAKE,FPXPRESETBOUNCE,FPXPRESETINDEX");
    const QString prism = QStringLiteral("FPXPRESETPRISMTYPE,FPXPRESETROTARY,FPXPRESETINDEX");

    QTest::newRow("0 none") << 0 << 0 << QString();
    QTest::newRow("1 C1") << 1 << 0 << c1;
    QTest::newRow("2 C2") << 2 << 0 << c1 + ",FPXPRESETCOLOR2";
    QTest::newRow("43 C3") << 43 << 0 << c1 + ",FPXPRESETCOLOR2,FPXPRESETCOLOR3";
    QTest::newRow("44 C4") << 44 << 0
                           << c1 + ",FPXPRESETCOLOR2,FPXPRESETCOLOR3,FPXPRESETCOLOR4";
    QTest::newRow("13 P1") << 13 << 0 << pMin;
    QTest::newRow("38 P1") << 38 << 0 << pMin;
    QTest::newRow("12 P2") << 12 << 0 << pMin + "," + pMax;
    QTest::newRow("37 P2") << 37 << 0 << pMin + "," + pMax;
    QTest::newRow("5 C1P1") << 5 << 0 << c1 + "," + pMin;
    QTest::newRow("4 C1P2") << 4 << 0 << c1 + "," + pMin + "," + pMax;
    // Type 35 puts the parameter before the colour, the reverse of type 5, and the order is part
    // of the expectation.
    QTest::newRow("35 P1C1") << 35 << 0 << pMin + "," + c1;
    QTest::newRow("6 E") << 6 << 0 << kEffect;
    QTest::newRow("39 E") << 39 << 0 << kEffect;
    // The target attribute is written even though no target is set on the preset.
    QTest::newRow("3 T") << 3 << 0 << "FPXPRESETTARGET," + kEffect;
    QTest::newRow("51 T") << 51 << 0 << "FPXPRESETTARGET," + kEffect;
    QTest::newRow("60 T") << 60 << 0 << "FPXPRESETTARGET," + kEffect;
    QTest::newRow("61 T") << 61 << 0 << "FPXPRESETTARGET," + kEffect;
    QTest::newRow("7 G plain") << 7 << 0 << gobo;
    // The switch itself is only written with a motion, its effect whenever set.
    QTest::newRow("7 G self without motion") << 7 << 16 << gobo + "," + kEffect;
    // Motion alone brings out the self switch, here with the value 0, but not the effect
    // attributes, which need the switch to be on.
    QTest::newRow("7 G rotary") << 7 << 1 << gobo + ",FPXPRESETSELFROTARY";
    QTest::newRow("7 G bounce") << 7 << 8 << gobo + ",FPXPRESETSELFROTARY";
    QTest::newRow("7 G shake self") << 7 << (2 | 16) << gobo + ",FPXPRESETSELFROTARY," + kEffect;
    QTest::newRow("31 R plain") << 31 << 0 << prism;
    // A prism has no shake attribute, so shaking is no motion for it and the self switch stays
    // out.
    QTest::newRow("31 R shake does not count") << 31 << 2 << prism;
    QTest::newRow("31 R self without motion") << 31 << 16 << prism + "," + kEffect;
    // For a prism, being indexed counts as motion just as rotating does.
    QTest::newRow("31 R indexed") << 31 << 4 << prism + ",FPXPRESETSELFROTARY";
    QTest::newRow("31 R rotary self") << 31 << (1 | 16) << prism + ",FPXPRESETSELFROTARY," + kEffect;
    // Type 46 writes its effect attributes with no switch set, unlike types 7 and 31.
    QTest::newRow("46 CR") << 46 << 0 << c1 + ",FPXPRESETROTARY," + kEffect;
    // Types 17 and 18 write the switch in either state and the parameter only when it is on, as
    // the next row shows.
    QTest::newRow("17 S off") << 17 << 0 << QStringLiteral("FPXPRESETEFFECTTYPE");
    QTest::newRow("18 S on") << 18 << 32 << "FPXPRESETEFFECTTYPE," + pMin;
    QTest::newRow("19 none") << 19 << 0 << QString();
    QTest::newRow("62 none") << 62 << 0 << QString();
    QTest::newRow("68 none") << 68 << 0 << QString();
    QTest::newRow("84 none") << 84 << 0 << QString();
    QTest::newRow("89 none") << 89 << 0 << QString();
}

void tst_CFPXPreset::writerWritesTheAttributesOfTheTypeGroup()
{
    QFETCH(int, type);
    QFETCH(int, flags);
    QFETCH(QString, groupAttributes);
    CFPXPreset preset;
    preset.setType(type);
    // Each masked bit turns into a bool: with flags 18, shake and self rotary are true and the
    // other four are false.
    preset.setRotary(flags & 1);
    preset.setShake(flags & 2);
    preset.setIndexed(flags & 4);
    preset.setBounce(flags & 8);
    preset.setSelfRotary(flags & 16);
    preset.setEffectType(flags & 32);
    // The group's attributes follow the common ones. A preset without a group must end with the
    // common ones, with no trailing comma.
    QString expected = kCommon;
    if (!groupAttributes.isEmpty())
        expected += QLatin1Char(',') + groupAttributes;
    QCOMPARE(attributeNames(written(preset)).join(QLatin1Char(',')), expected);
}

// Checks one gobo down to the byte, where the other writer tests look at attribute names only. It
// covers the values, the escaping, the spacing and the self-closing tag.
void tst_CFPXPreset::writerMatchesExpectedBytes()
{
    CFPXPreset preset;
    preset.setType(7);
    // The ampersand must come out escaped as &amp; in the attribute.
    preset.setName(QStringLiteral("Dots & Stars"));
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/GoboDots"));
    preset.setDmxStart(8);
    preset.setDmxEnd(15);
    preset.setDmxDefault(10);
    preset.setDefault(true);
    // Colours are stored as one number with red in the low byte: 1 + 2 * 256 + 3 * 65536 = 197121.
    preset.setColor1(QColor(1, 2, 3));
    preset.setRotary(true);
    // Without the self switch, the parameter, level and random values set below would not be
    // written.
    preset.setSelfRotary(true);
    preset.setParamMin(-50);
    preset.setParamMax(50);
    preset.setLevelMin(4);
    preset.setLevelMax(250);
    preset.setRandom(true);
    preset.setPresetId(QStringLiteral("g1"));
    QCOMPARE(written(preset),
             QStringLiteral(
                 "<FPXPRESET FPXPRESETTYPE=\"7\" FPXPRESETNAME=\"Dots &amp; Stars\" "
                 "FPXPRESETICON=\"Tessary/icon/Presets/Gobo/GoboDots\" FPXPRESETDMXSTART=\"8\" "
                 "FPXPRESETDMXEND=\"15\" FPXPRESETDMXDEFAULT=\"10\" FPXPRESETSHOWDIMMER=\"0\" "
                 "FPXPRESETID=\"g1\" FPXPRESETDEFAULTPRESET=\"1\" FPXPRESETCOLOR=\"197121\" "
                 "FPXPRESETROTARY=\"1\" FPXPRESETSHAKE=\"0\" FPXPRESETBOUNCE=\"0\" "
                 "FPXPRESETINDEX=\"0\" FPXPRESETSELFROTARY=\"1\" FPXPRESETPARAMMIN=\"-50\" "
                 "FPXPRESETPARAMMAX=\"50\" FPXPRESETLEVELMIN=\"4\" FPXPRESETLEVELMAX=\"250\" "
                 "FPXPRESETEFFECTTYPE=\"0\" FPXPRESETRANDOM=\"1\" FPXPRESETPRIORITY=\"0\"/>"));
}

// Every preset type against the attribute groups of the profile format,
// written down here from the format's own table rather than from the code:
// with every switch on, the writer writes exactly the group (in its order),
// and the reader takes exactly those attributes from an element that carries
// all of them.
void tst_CFPXPreset::everyTypeHasItsAttributeGroup_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("groupAttributes");

    const QString c1 = QStringLiteral("FPXPRESETCOLOR");
    const QString c2 = c1 + QStringLiteral(",FPXPRESETCOLOR2");
    const QString c3 = c2 + QStringLiteral(",FPXPRESETCOLOR3");
    const QString c4 = c3 + QStringLiteral(",FPXPRESETCOLOR4");
    const QString p1 = QStringLiteral("FPXPRESETPARAMMIN");
    const QString p2 = p1 + QStringLiteral(",FPXPRESETPARAMMAX");
    // From here on the strings assume that every switch is on, so the conditional attributes are
    // part of the groups.
    const QString t = QStringLiteral("FPXPRESETTARGET,") + kEffect;
    const QString g = QStringLiteral("FPXPRESETCOLOR,FPXPRESETROTARY,FPXPRESETSHAKE,FPXPRESETBOUNCE,"
                                     "FPXPRESETINDEX,FPXPRESETSELFROTARY,") + kEffect;
    const QString r = QStringLiteral("FPXPRESETPRISMTYPE,FPXPRESETROTARY,FPXPRESETINDEX,"
                                     "FPXPRESETSELFROTARY,") + kEffect;
    const QString cr = QStringLiteral("FPXPRESETCOLOR,FPXPRESETROTARY,") + kEffect;
    // With the effect switch on, types 17 and 18 have the parameter as well. Switched off, they
    // would have the first attribute alone.
    const QString s = QStringLiteral("FPXPRESETEFFECTTYPE,FPXPRESETPARAMMIN");

    // Types left out of the map get an empty group, because value() returns a default-constructed
    // string for a missing key and adds no entry.
    QMap<int, QString> groups;
    groups[1] = c1;
    groups[2] = c2;
    groups[43] = c3;
    groups[44] = c4;
    for (int type : {13, 16, 25, 27, 38})
        groups[type] = p1;
    for (int type : {12, 15, 24, 26, 34, 37})
        groups[type] = p2;
    groups[5] = c1 + QLatin1Char(',') + p1;
    groups[4] = c1 + QLatin1Char(',') + p2;
    groups[35] = p1 + QLatin1Char(',') + c1;
    for (int type : {6, 14, 21, 22, 36, 39})
        groups[type] = kEffect;
    for (int type : {3, 8, 9, 10, 11, 28, 29, 30, 32, 33, 45, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61})
        groups[type] = t;
    groups[7] = g;
    groups[31] = r;
    groups[46] = cr;
    groups[17] = s;
    groups[18] = s;
    // Every other type, 0 to 89, has none.
    for (int type = 0; type <= 89; ++type)
        QTest::addRow("type %d", type) << type << groups.value(type);
}

void tst_CFPXPreset::everyTypeHasItsAttributeGroup()
{
    QFETCH(int, type);
    QFETCH(QString, groupAttributes);
    const QStringList group = groupAttributes.isEmpty()
        ? QStringList()
        : groupAttributes.split(QLatin1Char(','));

    // Sets everything the writer might pick from, so an attribute that is missing or out of place
    // comes from the type's group and not from an unset field. The target is not set, since its
    // attribute is written without one too.
    CFPXPreset full;
    full.setType(type);
    full.setColor1(QColor(1, 0, 0));
    full.setColor2(QColor(2, 0, 0));
    full.setColor3(QColor(3, 0, 0));
    full.setColor4(QColor(4, 0, 0));
    full.setParamMin(6);
    full.setParamMax(7);
    full.setLevelMin(8);
    full.setLevelMax(9);
    full.setEffectType(true);
    full.setRandom(true);
    full.setPriority(true);
    full.setPrismType(10);
    full.setRotary(true);
    full.setShake(true);
    full.setSelfRotary(true);
    full.setIndexed(true);
    full.setBounce(true);
    QStringList expected = kCommon.split(QLatin1Char(','));
    expected += group;
    QCOMPARE(attributeNames(written(full)), expected);

    // The reader rejects generated types, so for them the check ends with the writing half.
    if (CFPXPreset::isGeneratedType(type))
        return;
    // The element carries all eighteen group attributes, and each value differs from the field's
    // default. The maximum level is 9 and not 255, for example, because a 255 that was read would
    // look like one that was ignored.
    CFPXPreset read;
    QVERIFY(readPreset(read, presetElement(type, QStringLiteral(
        "FPXPRESETCOLOR=\"1\" FPXPRESETCOLOR2=\"2\" FPXPRESETCOLOR3=\"3\" FPXPRESETCOLOR4=\"4\" "
        "FPXPRESETTARGET=\"5\" FPXPRESETPARAMMIN=\"6\" FPXPRESETPARAMMAX=\"7\" "
        "FPXPRESETLEVELMIN=\"8\" FPXPRESETLEVELMAX=\"9\" FPXPRESETEFFECTTYPE=\"1\" "
        "FPXPRESETRANDOM=\"1\" FPXPRESETPRIORITY=\"1\" FPXPRESETPRISMTYPE=\"10\" "
        "FPXPRESETROTARY=\"1\" FPXPRESETSHAKE=\"1\" FPXPRESETSELFROTARY=\"1\" "
        "FPXPRESETINDEX=\"1\" FPXPRESETBOUNCE=\"1\""))));
    // Which attributes the reader took, seen through the fields' defaults.
    QStringList taken;
    // One entry for each attribute in the element. A field still at its default means that the
    // reader skipped the attribute. The colours start as white, the target index as -1 and the
    // maximum level as 255.
    const QPair<bool, const char *> fields[] = {
        {read.color1() != QColor(Qt::white), "FPXPRESETCOLOR"},
        {read.color2() != QColor(Qt::white), "FPXPRESETCOLOR2"},
        {read.color3() != QColor(Qt::white), "FPXPRESETCOLOR3"},
        {read.color4() != QColor(Qt::white), "FPXPRESETCOLOR4"},
        {read.targetIndex() != -1, "FPXPRESETTARGET"},
        {read.paramMin() != 0, "FPXPRESETPARAMMIN"},
        {read.paramMax() != 0, "FPXPRESETPARAMMAX"},
        {read.levelMin() != 0, "FPXPRESETLEVELMIN"},
        {read.levelMax() != 255, "FPXPRESETLEVELMAX"},
        {read.effectType(), "FPXPRESETEFFECTTYPE"},
        {read.isRandom(), "FPXPRESETRANDOM"},
        {read.hasPriority(), "FPXPRESETPRIORITY"},
        {read.prismType() != 0, "FPXPRESETPRISMTYPE"},
        {read.isRotary(), "FPXPRESETROTARY"},
        {read.isShake(), "FPXPRESETSHAKE"},
        {read.isSelfRotary(), "FPXPRESETSELFROTARY"},
        {read.isIndexed(), "FPXPRESETINDEX"},
        {read.isBounce(), "FPXPRESETBOUNCE"},
    };
    for (const auto &field : fields) {
        if (field.first)
            taken << QString::fromLatin1(field.second);
    }
    // The table above has its own order, which differs from that of some groups, such as type 35
    // with its parameter first. Reading is therefore compared as a set, and sorting both sides
    // does that.
    QStringList sortedGroup = group;
    sortedGroup.sort();
    taken.sort();
    QCOMPARE(taken, sortedGroup);
    // The stored number 1 has only its low byte set, which is red, and the colour must come out
    // fully opaque.
    if (type == 1 || type == 4 || type == 7)
        QCOMPARE(read.color1(), QColor(1, 0, 0, 255));
}

void tst_CFPXPreset::conditionalAttributesAreReadOnlyWhenTheirConditionHolds_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("selfRotary");
    QTest::addColumn<int>("paramMax");

    // The leading space lets this text follow another attribute. Each row using it offers a set
    // self switch and a parameter, and the expectation says whether they are taken.
    const QString effect = QStringLiteral(" FPXPRESETSELFROTARY=\"1\" FPXPRESETPARAMMAX=\"70\"");
    // Nothing moves, so the self switch is ignored, and the parameter with it, although both are
    // in the element.
    QTest::newRow("gobo without motion") << presetElement(7, effect) << false << 0;
    QTest::newRow("gobo shaking") << presetElement(7, "FPXPRESETSHAKE=\"1\"" + effect) << true << 70;
    QTest::newRow("gobo bouncing") << presetElement(7, "FPXPRESETBOUNCE=\"1\"" + effect) << true
                                   << 70;
    // The gobo rotates but has no self switch, so the parameter is skipped and stays 0.
    QTest::newRow("gobo rotating, not self")
        << presetElement(7, "FPXPRESETROTARY=\"1\" FPXPRESETPARAMMAX=\"70\"") << false << 0;
    // The same shake that works for a gobo above is no motion for a prism.
    QTest::newRow("prism shaking does not count")
        << presetElement(31, "FPXPRESETSHAKE=\"1\"" + effect) << false << 0;
    QTest::newRow("prism indexed") << presetElement(31, "FPXPRESETINDEX=\"1\"" + effect) << true
                                   << 70;
    // Type 1 has a colour and nothing else in its group, so both attributes are left unread.
    QTest::newRow("colour slot ignores effect attributes") << presetElement(1, effect) << false
                                                           << 0;
}

void tst_CFPXPreset::conditionalAttributesAreReadOnlyWhenTheirConditionHolds()
{
    QFETCH(QString, element);
    QFETCH(bool, selfRotary);
    QFETCH(int, paramMax);
    CFPXPreset preset;
    QVERIFY(readPreset(preset, element));
    QCOMPARE(preset.isSelfRotary(), selfRotary);
    QCOMPARE(preset.paramMax(), paramMax);
}

void tst_CFPXPreset::effectSwitchSurvivesRoundTrip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("effect");
    QTest::newRow("17 off") << 17 << false;
    QTest::newRow("17 on") << 17 << true;
    QTest::newRow("18 off") << 18 << false;
    QTest::newRow("18 on") << 18 << true;
}

void tst_CFPXPreset::effectSwitchSurvivesRoundTrip()
{
    QFETCH(int, type);
    QFETCH(bool, effect);
    CFPXPreset original;
    original.setType(type);
    original.setEffectType(effect);
    // Set for the off rows too, to show that the value is dropped there.
    original.setParamMin(42);
    CFPXPreset copy;
    QVERIFY(readPreset(copy, written(original)));
    QCOMPARE(copy.effectType(), effect);
    // With the switch off the writer leaves the parameter out, so the copy keeps its starting 0
    // while the source still holds 42.
    QCOMPARE(copy.paramMin(), effect ? 42 : 0);
    // The two may differ in that parameter and still write the same text, because it is not
    // written while the switch is off.
    QCOMPARE(written(copy), written(original));
}

void tst_CFPXPreset::effectSwitchOfOlderFilesFollowsTheColour_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("effect");
    QTest::addColumn<int>("paramMin");
    // With no stored switch, the colour decides: 0 means that the effect is on, and the parameter
    // is read.
    QTest::newRow("colour 0") << "FPXPRESETCOLOR=\"0\" FPXPRESETPARAMMIN=\"9\"" << true << 9;
    QTest::newRow("colour set") << "FPXPRESETCOLOR=\"5\" FPXPRESETPARAMMIN=\"9\"" << false << 0;
    // A missing colour counts as 0, so the effect is on here as well.
    QTest::newRow("neither attribute") << "FPXPRESETPARAMMIN=\"9\"" << true << 9;
    // By its colour this preset would have the effect on, but a stored switch of 0 takes
    // precedence and the parameter stays 0.
    QTest::newRow("stored switch wins over colour")
        << "FPXPRESETCOLOR=\"0\" FPXPRESETEFFECTTYPE=\"0\" FPXPRESETPARAMMIN=\"9\"" << false << 0;
}

void tst_CFPXPreset::effectSwitchOfOlderFilesFollowsTheColour()
{
    QFETCH(QString, attributes);
    QFETCH(bool, effect);
    QFETCH(int, paramMin);
    CFPXPreset preset;
    QVERIFY(readPreset(preset, presetElement(17, attributes)));
    QCOMPARE(preset.effectType(), effect);
    QCOMPARE(preset.paramMin(), paramMin);
}

void tst_CFPXPreset::everyTypeRoundTrips_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type <= 89; ++type) {
        // The reader refuses generated types, so they cannot make the trip.
        if (!CFPXPreset::isGeneratedType(type))
            QTest::addRow("type %d", type) << type;
    }
}

// Compares the two texts and not the fields. Values outside the type's group are set here but
// never written, so the copy cannot have them.
void tst_CFPXPreset::everyTypeRoundTrips()
{
    QFETCH(int, type);
    CFPXPreset original;
    original.setType(type);
    // A letter outside ASCII shows that the name comes back unchanged.
    original.setName(QStringLiteral("N\u00e9"));
    original.setDmxStart(3);
    original.setDmxEnd(200);
    original.setDmxDefault(7);
    original.setShowDimmer(true);
    original.setColor1(QColor(10, 20, 30));
    original.setColor2(QColor(40, 50, 60));
    original.setColor3(QColor(70, 80, 90));
    original.setColor4(QColor(100, 110, 120));
    // Parameters can be negative or larger than a byte, unlike the DMX values, and must come back
    // whole.
    original.setParamMin(-5);
    original.setParamMax(500);
    original.setLevelMin(1);
    original.setLevelMax(2);
    original.setEffectType(true);
    original.setRandom(true);
    original.setPriority(true);
    original.setPrismType(3);
    original.setRotary(true);
    original.setSelfRotary(true);
    const QString first = written(original);
    CFPXPreset copy;
    QVERIFY(readPreset(copy, first));
    QCOMPARE(written(copy), first);
}

void tst_CFPXPreset::numbersAreParsedLeniently_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dmxStart");
    QTest::newRow("plain") << "17" << 17;
    // Only the low eight bits count: 300 - 256 = 44. In the next row, -1 has all eight bits set
    // and gives 255.
    QTest::newRow("low 8 bits") << "300" << 44;
    QTest::newRow("negative") << "-1" << 255;
    // Digits in front of other characters are not used: the whole value becomes 0, not 1.
    QTest::newRow("malformed") << "1x" << 0;
    QTest::newRow("hex is not base 10") << "0x10" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_CFPXPreset::numbersAreParsedLeniently()
{
    QFETCH(QString, text);
    QFETCH(int, dmxStart);
    CFPXPreset preset;
    // Type 0 has no group of its own, so only the common attributes are involved. Bad numbers must
    // not make the reader reject the preset.
    QVERIFY(readPreset(preset, presetElement(0, "FPXPRESETDMXSTART=\"" + text + "\"")));
    QCOMPARE(int(preset.dmxStart()), dmxStart);
}

void tst_CFPXPreset::missingAttributesReadAsZero()
{
    CFPXPreset preset;
    // Type 46 reads a colour and the effect attributes, and the element has none of them.
    QVERIFY(readPreset(preset, presetElement(46)));
    // A new preset has white colours and a maximum level of 255. Reading replaces both with 0, so
    // a missing attribute does not leave the default in place.
    QCOMPARE(preset.color1(), QColor(Qt::black));
    QCOMPARE(int(preset.levelMax()), 0);
    QCOMPARE(preset.name(), QString());
    QVERIFY(!preset.isDefault());

    // Checks the byte order of stored colours: 255 is red, 65280 = 255 * 256 is green, and
    // 16711680 = 255 * 65536 is blue. The fourth colour is missing and reads as black.
    CFPXPreset colours;
    QVERIFY(readPreset(colours, presetElement(44, "FPXPRESETCOLOR=\"255\" "
                                                  "FPXPRESETCOLOR2=\"65280\" "
                                                  "FPXPRESETCOLOR3=\"16711680\"")));
    QCOMPARE(colours.color1(), QColor(255, 0, 0));
    QCOMPARE(colours.color2(), QColor(0, 255, 0));
    QCOMPARE(colours.color3(), QColor(0, 0, 255));
    QCOMPARE(colours.color4(), QColor(Qt::black));
}

void tst_CFPXPreset::targetIsWrittenAsResolvedIndex()
{
    CFPXMode mode;
    // Four channels make 0 to 3 the valid target positions.
    for (int i = 0; i < 4; ++i)
        mode.addChannel(new CFPXChannel);
    CFPXChannel *owner = mode.channelAt(0);

    CFPXPreset preset;
    preset.setType(3);
    preset.setTargetIndex(2);
    // The attribute is there even though the target is not resolved. Its value is what the checks
    // below follow.
    QCOMPARE(attributeNames(written(preset)).contains(QStringLiteral("FPXPRESETTARGET")), true);
    // Reads the number back out of the written element, so the checks see what a file would hold
    // and not the preset's own field.
    const auto targetOf = [](const CFPXPreset &p) {
        QXmlStreamReader reader(written(p));
        reader.readNextStartElement();
        return reader.attributes().value(QStringLiteral("FPXPRESETTARGET")).toInt();
    };
    // Never resolved and without a mode to check the index against.
    QCOMPARE(targetOf(preset), -1);
    // A mode that was never prepared keeps its stored target.
    preset.setChannel(owner);
    QCOMPARE(targetOf(preset), 2);
    // 9 is no position in a mode of four channels, so it is written as -1.
    preset.setTargetIndex(9);
    QCOMPARE(targetOf(preset), -1);
    // A target set as a channel is written as that channel's position, 3, and no longer depends on
    // the stored index of 9.
    preset.setTarget(mode.channelAt(3));
    QCOMPARE(targetOf(preset), 3);
}

void tst_CFPXPreset::proportional_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("showDimmer");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("proportional");
    // The types that are proportional by themselves. The rows built from this list have showDimmer
    // off and an empty range of 0 to 0, so the type alone decides.
    const QList<int> proportionalTypes = {3,  4,  6,  8,  9,  10, 11, 12, 14, 15, 21, 22, 24,
                                          26, 28, 29, 32, 33, 34, 36, 37, 39, 45, 46, 61};
    for (int type = 0; type <= 89; ++type)
        QTest::addRow("type %d", type) << type << false << 0 << 0 << proportionalTypes.contains(type);
    // With showDimmer on, the range decides instead: type 4 is in the list above, but a range of
    // one value is not proportional.
    QTest::newRow("dimmer showDimmer single value") << 4 << true << 10 << 10 << false;
    // The reverse case: type 0 is not in the list, but its range makes it proportional.
    QTest::newRow("plain showDimmer full range") << 0 << true << 0 << 255 << true;
    // Two values, 10 and 11, are already range enough.
    QTest::newRow("colour slot showDimmer range") << 1 << true << 10 << 11 << true;
    // The end must lie above the start, so a range that differs but runs backwards does not count.
    QTest::newRow("showDimmer reversed range") << 4 << true << 200 << 100 << false;
}

void tst_CFPXPreset::proportional()
{
    QFETCH(int, type);
    QFETCH(bool, showDimmer);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, proportional);
    CFPXPreset preset;
    preset.setType(type);
    preset.setShowDimmer(showDimmer);
    preset.setDmxStart(quint8(start));
    preset.setDmxEnd(quint8(end));
    QCOMPARE(preset.isProportional(), proportional);
}

void tst_CFPXPreset::colorMixComponents()
{
    // The list has gaps too: 68 and 72 to 77 are no mix components, and neither is 83, although
    // the reader drops it as generated.
    const QList<int> mix = {65, 66, 67, 69, 70, 71, 78, 79, 80, 81, 82};
    for (int type = 0; type <= 90; ++type) {
        CFPXPreset preset;
        preset.setType(type);
        QCOMPARE(preset.isColorMixComponent(), mix.contains(type));
        // Of the types 0 to 90, only 4 is a dimmer and only 63 and 64 are pan and tilt.
        QCOMPARE(preset.isDimmer(), type == 4);
        QCOMPARE(preset.isPanTilt(), type == 63 || type == 64);
    }
}

void tst_CFPXPreset::equality_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("otherType");
    QTest::addColumn<int>("otherIndex");
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<bool>("equal");
    // For these types the name is part of the comparison, so another name makes two presets
    // differ.
    for (int type : {1, 2, 7, 8, 9, 10, 43, 44, 61}) {
        QTest::addRow("%d same name", type) << type << type << 1 << "Open" << true;
        QTest::addRow("%d other name", type) << type << type << 1 << "Dots" << false;
    }
    // Types 19 and 4 are compared without the name, so Open and Dots are equal here.
    QTest::newRow("19 ignores names") << 19 << 19 << 1 << "Dots" << true;
    QTest::newRow("4 ignores names") << 4 << 4 << 1 << "Dots" << true;
    QTest::newRow("other type") << 19 << 20 << 1 << "Open" << false;
    // Type and name are the same and only the channels' positions differ, 1 against 2, which is
    // enough to make the presets unequal.
    QTest::newRow("other channel index") << 19 << 19 << 2 << "Open" << false;
}

void tst_CFPXPreset::equality()
{
    QFETCH(int, type);
    QFETCH(int, otherType);
    QFETCH(int, otherIndex);
    QFETCH(QString, otherName);
    QFETCH(bool, equal);
    // Two separate channel objects, so equal rows also show that channels are matched by index and
    // not by address.
    CFPXChannel a;
    a.setIndex(1);
    CFPXChannel b;
    b.setIndex(otherIndex);
    CFPXPreset p;
    p.setType(type);
    p.setName(QStringLiteral("Open"));
    p.setChannel(&a);
    p.setDmxStart(0);
    CFPXPreset q;
    q.setType(otherType);
    q.setName(otherName);
    q.setChannel(&b);
    q.setDmxStart(100); // ranges are not compared
    QCOMPARE(p.equals(&q), equal);
    // The result must not depend on which preset is asked.
    QCOMPARE(q.equals(&p), equal);
    // Presets without a channel are never equal.
    q.setChannel(nullptr);
    QVERIFY(!p.equals(&q));
    QVERIFY(!p.equals(nullptr));
}

void tst_CFPXPreset::sharedPresets()
{
    // One row for each ready-made preset. The accessor is kept as a function pointer so that the
    // loop can call it twice.
    struct Row {
        CFPXPreset *(*accessor)();
        const char *name;
        int type;
        const char *icon;
        QColor c1, c2;
        int dmxDefault;
    };
    const Row rows[] = {
        {&CFPXPreset::panPreset, "Pan", 63, "Tessary/icon/Presets/PanTilt/Pan", Qt::white, Qt::white, 127},
        {&CFPXPreset::tiltPreset, "Tilt", 64, "Tessary/icon/Presets/PanTilt/Tilt", Qt::white, Qt::white, 127},
        {&CFPXPreset::redPreset, "Red", 65, "Tessary/icon/Presets/Color/Red", Qt::red, Qt::black, 255},
        {&CFPXPreset::greenPreset, "Green", 66, "Tessary/icon/Presets/Color/Green", Qt::green, Qt::black, 255},
        {&CFPXPreset::bluePreset, "Blue", 67, "Tessary/icon/Presets/Color/Blue", Qt::blue, Qt::black, 255},
        {&CFPXPreset::dimmerPreset, "Dimmer", 4, "Tessary/icon/Presets/Dimmer/Dimmer", Qt::white, Qt::white, 255},
    };
    for (const Row &row : rows) {
        CFPXPreset *p = row.accessor();
        // A second call must return the same object and not a new one with equal content.
        QCOMPARE(row.accessor(), p);
        QCOMPARE(p->name(), QString::fromLatin1(row.name));
        QCOMPARE(p->type(), row.type);
        // The preset keeps its path with the separators of the platform, so the forward slashes in
        // the table are converted before comparing.
        QCOMPARE(p->iconPath(), QDir::toNativeSeparators(QString::fromLatin1(row.icon)));
        QCOMPARE(p->color1(), row.c1);
        QCOMPARE(p->color2(), row.c2);
        QCOMPARE(int(p->dmxDefault()), row.dmxDefault);
        QCOMPARE(int(p->dmxStart()), 0);
        QCOMPARE(int(p->dmxEnd()), 255);
        QVERIFY(p->isDefault());
        // Types 63 to 67 are not in the list of proportional types above, so for those presets the
        // type alone cannot give this result.
        QVERIFY(p->isProportional());
        QCOMPARE(p->paramMax(), 100);
        QCOMPARE(int(p->levelMax()), 255);
        QCOMPARE(p->targetIndex(), -1);
        // A shared preset is handed to many callers, so it must not be tied to one channel.
        QVERIFY(p->hasNoChannel());
    }
    // The hue and saturation presets have no DMX range and no icon and are not default presets, so
    // the checks above do not fit them.
    for (CFPXPreset *(*accessor)() : {&CFPXPreset::huePreset, &CFPXPreset::saturationPreset}) {
        CFPXPreset *p = accessor();
        QCOMPARE(accessor(), p);
        QCOMPARE(int(p->dmxEnd()), 0);
        QVERIFY(p->iconPath().isEmpty());
        QVERIFY(!p->isDefault());
        QVERIFY(p->hasNoChannel());
    }
    QCOMPARE(CFPXPreset::huePreset()->type(), 72);
    QCOMPARE(CFPXPreset::huePreset()->name(), QStringLiteral("Hue"));
    QCOMPARE(CFPXPreset::saturationPreset()->type(), 73);
    QCOMPARE(CFPXPreset::saturationPreset()->name(), QStringLiteral("Saturation"));
}

void tst_CFPXPreset::sharedPresetsAreSafeFromManyThreads()
{
    // Effect racks render on pool threads and all ask for the same shared
    // presets; asking must not write to them.
    std::atomic<int> wrong{0};
    // Eight jobs of 20000 rounds each, so that the accessors are called from several threads at
    // once.
    QVector<int> jobs(8);
    // blockingMap returns when all jobs are done, so the lambda may hold wrong by reference and
    // the count is final afterwards. Failures are counted in an atomic and compared on the test's
    // own thread, since a QCOMPARE inside the lambda would only return from the lambda.
    QtConcurrent::blockingMap(jobs, [&wrong](int &) {
        for (int i = 0; i < 20000; ++i) {
            if (CFPXPreset::redPreset()->name() != QLatin1String("Red")
                || CFPXPreset::huePreset()->name() != QLatin1String("Hue")
                || CFPXPreset::dimmerPreset()->iconPath().isEmpty()
                || CFPXPreset::panPreset()->type() != 63)
                ++wrong;
        }
    });
    QCOMPARE(wrong.load(), 0);
}

void tst_CFPXPreset::swatchesAreDrawnFromTheColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("pixel");
    // The number of the colour expected at the pixel, counted from 1 like the setters setColor1 to
    // setColor4.
    QTest::addColumn<int>("colour");
    // type 2: halves
    QTest::newRow("2 left") << 2 << QPoint(63, 64) << 1;
    QTest::newRow("2 right") << 2 << QPoint(64, 0) << 2;
    // type 44: quadrants
    QTest::newRow("44 top left") << 44 << QPoint(10, 10) << 1;
    QTest::newRow("44 top right") << 44 << QPoint(100, 10) << 2;
    QTest::newRow("44 bottom left") << 44 << QPoint(10, 100) << 3;
    QTest::newRow("44 bottom right") << 44 << QPoint(100, 100) << 4;
    // type 43: three polygons meeting at (64, 42)
    QTest::newRow("43 left") << 43 << QPoint(5, 60) << 1;
    QTest::newRow("43 top right") << 43 << QPoint(120, 10) << 2;
    QTest::newRow("43 bottom") << 43 << QPoint(64, 120) << 3;
    // One colour fills the whole swatch, down to its last pixel.
    QTest::newRow("1 anywhere") << 1 << QPoint(127, 127) << 1;
}

void tst_CFPXPreset::swatchesAreDrawnFromTheColours()
{
    QFETCH(int, type);
    QFETCH(QPoint, pixel);
    QFETCH(int, colour);
    const QColor colours[] = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200),
                              QColor(200, 200, 0)};
    CFPXPreset preset;
    preset.setType(type);
    // Finished swatches are cached by name, so each row makes its own, such as "Swatch 2 63 64".
    // With a shared name, a row could get the picture drawn for another type.
    preset.setName(QStringLiteral("Swatch %1 %2 %3").arg(type).arg(pixel.x()).arg(pixel.y()));
    preset.setColor1(colours[0]);
    preset.setColor2(colours[1]);
    preset.setColor3(colours[2]);
    preset.setColor4(colours[3]);
    // Asks for 32 on purpose: swatches come out at 128 by 128 whatever size is requested.
    const QImage &image = preset.icon(32);
    QCOMPARE(image.size(), QSize(128, 128));
    QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The column counts from 1 and the array from 0.
    QCOMPARE(image.pixelColor(pixel), colours[colour - 1]);
    // Samples every seventh pixel from 0 to 126 both ways, to find spots that the drawn shapes
    // leave uncovered or half covered.
    for (int y = 0; y < 128; y += 7)
        for (int x = 0; x < 128; x += 7)
            QCOMPARE(qAlpha(image.pixel(x, y)), 255);
}

void tst_CFPXPreset::swatchCacheIsSharedByNameAndPosition()
{
    CFPXPreset first;
    first.setType(1);
    first.setName(QStringLiteral("Deep Red"));
    first.setId(4);
    first.setColor1(QColor(150, 0, 0));
    CFPXPreset second;
    second.setType(1);
    // Differs from the first name in case only and has the same id, so both presets lead to one
    // cache entry.
    second.setName(QStringLiteral("DEEP RED"));
    second.setId(4);
    second.setColor1(QColor(0, 0, 150));
    // This call has to come first. It draws the swatch in the first preset's colour, and the
    // second preset then gets that picture in spite of its own blue.
    const QImage &a = first.icon(128);
    const QImage &b = second.icon(16);
    // Compares addresses: the requested sizes of 128 and 16 do not make separate entries either.
    QCOMPARE(&a, &b);
    QCOMPARE(b.pixelColor(0, 0), QColor(150, 0, 0));

    // Another id leads to a new entry, drawn with the preset's own colour this time.
    second.setId(5);
    QCOMPARE(second.icon(128).pixelColor(0, 0), QColor(0, 0, 150));
}

void tst_CFPXPreset::resourceIconIsRenderedAtTheRequestedSize()
{
    CFPXPreset preset;
    preset.setType(21);
    // The path uses backslashes and mixed case, while the bundled icon is a lower-case resource
    // name, so the lookup has to translate both.
    preset.setIconPath(QStringLiteral("Tessary\\icon\\Presets\\Shutter\\ShutterStrob"));
    const QImage &image = preset.icon(128);
    const qreal ratio = qApp->primaryScreen()->devicePixelRatio();
    // The size counts in device pixels: 128 on a screen with ratio 1 and 256 with ratio 2. The
    // image carries the ratio, so it is still shown at 128.
    QCOMPARE(image.size(), QSize(qRound(128 * ratio), qRound(128 * ratio)));
    QCOMPARE(image.devicePixelRatio(), ratio);
    // The tile's corner is transparent, its middle drawn.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    // Cached by path, whatever size is asked later.
    CFPXPreset other;
    // The path differs in case only, which must not lead to a second image. The request for 64
    // gets the one rendered for 128.
    other.setIconPath(QStringLiteral("tessary\\icon\\presets\\shutter\\shutterstrob"));
    QCOMPARE(&other.icon(64), &image);
}

void tst_CFPXPreset::unknownIconIsWhite()
{
    CFPXPreset preset;
    preset.setType(23);
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Nowhere/NoSuchIcon"));
    const QImage &image = preset.icon(48);
    QCOMPARE(image.size(), QSize(48, 48));
    QCOMPARE(image.pixelColor(47, 47), QColor(Qt::white));
}

// Saves a file in lower case and asks for it in another, folders included. On a case-sensitive
// file system this works only if the lookup compares the names itself.
void tst_CFPXPreset::libraryPngIsLoadedIgnoringCase()
{
    QImage png(20, 10, QImage::Format_ARGB32);
    png.fill(QColor(10, 200, 30));
    QVERIFY(png.save(m_library.path() + QStringLiteral("/Tessary/icon/Presets/Gobo/mygobo.png")));
    CFPXPreset preset;
    preset.setType(7);
    // Icon paths carry no extension, so the lookup has to find the .png by itself.
    preset.setIconPath(QStringLiteral("Tessary/ICON/Presets/gobo/MyGobo"));
    const QImage &image = preset.icon(128);
    // The image keeps its own 20 by 10 size. Unlike bundled icons, it is not fitted to the 128
    // asked for.
    QCOMPARE(image.size(), QSize(20, 10));
    QCOMPARE(image.pixelColor(5, 5), QColor(10, 200, 30));
}

void tst_CFPXPreset::kogImageIsUnscrambledAndScaled()
{
    // Twice as wide as high, to show that scaling keeps the proportions: fitted into 36 by 36 it
    // becomes 36 by 18.
    QImage source(72, 36, QImage::Format_RGB32);
    source.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "PNG"));
    // Library images are stored with every byte raised by 0x4B; written here
    // as a number so that the offset cannot drift away from stored files.
    QByteArray scrambled = png;
    // The addition wraps at a byte: 0x89, the first byte of a PNG, becomes 0xD4, and 0xFF becomes
    // 0x4A. The loader has to subtract with the same wrap to get the PNG back.
    for (char &c : scrambled)
        c = char(quint8(c) + 0x4B);
    QFile file(m_library.path() + QStringLiteral("/Tessary/icon/Presets/Gobo/Wide.kog"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(scrambled);
    // Closing flushes the data to disk before the preset reads the file.
    file.close();

    CFPXPreset preset;
    preset.setType(7);
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/Wide"));
    const QImage &image = preset.getKogIcon();
    QCOMPARE(image.size(), QSize(36, 18));
    QCOMPARE(image.pixelColor(10, 10), QColor(255, 0, 0));
    // Asking again returns the same image object, not a second one with equal content.
    QCOMPARE(&preset.getKogIcon(), &image);
}

void tst_CFPXPreset::missingKogImageIsWhiteAndReported()
{
    CFPXPreset preset;
    preset.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/Missing"));
    // Has to be set up before the call that logs. It also makes the message compulsory, since Qt
    // Test fails a test whose expected message does not arrive.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^CFPXPreset::getKogIcon\\(\\) .*Missing\\.kog failed !$")));
    const QImage &image = preset.getKogIcon();
    // The white replacement is square, with the side that initTestCase() checked.
    QCOMPARE(image.size(), QSize(36, 36));
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::white));

    // Present but not an image: white, without a message.
    QFile junk(m_library.path() + QStringLiteral("/Tessary/icon/Presets/Gobo/Junk.kog"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Lowered by 0x4B these bytes are still no picture, so the file opens but decoding it fails.
    junk.write("not an image at all");
    junk.close();
    CFPXPreset broken;
    broken.setIconPath(QStringLiteral("Tessary/icon/Presets/Gobo/Junk"));
    QCOMPARE(broken.getKogIcon().size(), QSize(36, 36));
    QCOMPARE(broken.getKogIcon().pixelColor(0, 0), QColor(Qt::white));
}

// Walks the icons compiled into the program and checks that each can be found by name and drawn.
void tst_CFPXPreset::iconBundleIsCompleteAndRenders()
{
    QStringList names;
    QDirIterator it(QStringLiteral(":/FPXIcons/FPXIcons"));
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // Resource names are case-sensitive while icon paths come in mixed case, so the bundle
        // sticks to lower case to give the lookup one spelling to aim at.
        QVERIFY2(name == name.toLower(), qPrintable(name));
        QVERIFY2(name.endsWith(QLatin1String(".svg")), qPrintable(name));
        QSvgRenderer renderer(it.filePath());
        QVERIFY2(renderer.isValid(), qPrintable(name));
        // All icons share a default size of 64 by 64, so they scale alike when rendered for a
        // requested size.
        QCOMPARE(renderer.defaultSize(), QSize(64, 64));
        // Cuts off the four characters of ".svg", so pan.svg is listed as pan.
        names << name.chopped(4);
    }
    // An exact count, so adding or removing an icon means changing this number too.
    QCOMPARE(names.size(), 119);
    // The names the system itself gives its presets, and a few that library
    // files name.
    for (const char *name : {"pan", "tilt", "red", "green", "blue", "cyan", "magenta", "yellow",
                             "white", "warmwhite", "coldwhite", "amber", "uv", "extraclr", "lime",
                             "dimmer", "prism4f", "shutterstrob", "nofunction"})
        QVERIFY2(names.contains(QLatin1String(name)), name);
}

// The icon test reads the primary screen through qApp, so these tests need a running
// QGuiApplication and not just a core application.
ZEN_TEST_MAIN(tst_CFPXPreset)
#include "tst_CFPXPreset.moc"

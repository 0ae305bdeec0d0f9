/*
 * Runs the fixture-profile class and its builder through Qt Test: profiles are opened from a test
 * library, inspected, switched between modes, written, read again and damaged on purpose. Data
 * goes from a file or a hand-made XML text through the builder or readXml() into a profile, which
 * the tests then compare by its lookups, by a full text description or by the bytes it writes. The
 * tests share one global, the library path override, which decides where relative paths such as
 * "_user/RgbPar.fpx2" lead. Tests that write files point it at a temporary folder, so a profile
 * they need from the test library has to be opened, or its bytes read, by way of the library
 * before or by full path after.
 */
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "ProfileLibrary.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "REZErivu.h"
#include "FileSizeLimit.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {
using Profile = std::unique_ptr<CFPXFixture>;

// ZEN_TEST_DATA has to come from the build as a string literal. The result is only a joined path
// and nothing checks that it exists.
QString dataPath(const QString &relative)
{
    return QDir(QStringLiteral(ZEN_TEST_DATA)).absoluteFilePath(relative);
}

// The trailing slash is added by hand because absoluteFilePath() gives none and the tests append
// "_user/..." directly to this text.
QString testLibrary()
{
    return dataPath(QStringLiteral("Tessary")) + QLatin1Char('/');
}

// The caller owns the result. A profile that could not be read still comes back as an object, as
// missingFileStaysUnloaded() relies on, so a test has to ask isLoaded() and not look for a null
// pointer.
Profile openProfile(const QString &path, bool headerOnly = false)
{
    return Profile(QtFPX::instance()->builder()->createProfile(path, headerOnly));
}

// A file that cannot be opened and an empty file both give an empty array, so a test that depends
// on the content has to check for emptiness itself.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened and took the whole array. The file closes when the local object
// goes, so the bytes are there for a reader as soon as this returns. Truncating matters where a
// test replaces one profile by a shorter one: without it the old tail would stay behind the new
// bytes.
bool writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Compares colours as four 8-bit numbers, for example "18,52,86,255". Comparing QColor objects
// would also take in how each one stores its colour, and a failed comparison would be harder to
// read.
QString colorText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Everything a profile holds, as text, so that two profiles compare whole.
QString describe(const CFPXFixture &p)
{
    // One line is collected per object, outermost first: the profile, its beams, then each mode
    // with its channels, preset sets and presets. Order counts, so two profiles with equal parts
    // in another order give different texts. A property added to the profile goes unnoticed by the
    // round-trip test until it is added here.
    QStringList out;
    out << QStringLiteral("uuid %1 path %2 creator %3 mode %4").arg(p.uuid(), p.path(), p.creator()).arg(p.currentModeIndex());
    out << QStringLiteral("size %1 %2 %3 weight %4 openings %5 %6 pan %7 %8 %9 tilt %10 %11 %12")
               .arg(p.sizeX()).arg(p.sizeY()).arg(p.sizeZ()).arg(p.weight()).arg(p.beamOpening())
               .arg(p.beamOpening2()).arg(p.panRange()).arg(p.panTime()).arg(p.panCenter())
               .arg(p.tiltRange()).arg(p.tiltTime()).arg(p.tiltCenter());
    out << QStringLiteral("lamp %1 %2 %3 %4 %5 %6 draw %7 inv %8 %9 family %10 type %11 beam %12")
               .arg(p.lampPower()).arg(p.lampOutput()).arg(p.lampLife()).arg(p.lampTemperature())
               .arg(p.lampType(), p.lampReference()).arg(p.drawingType()).arg(p.invertPan()).arg(p.invertTilt())
               .arg(p.family()).arg(p.fixtureType()).arg(p.beamType());
    out << QStringLiteral("icon %1 obj %2 obj2 %3 colour %4 rdm %5 %6 %7 %8")
               .arg(p.icon(), p.objectFile(), p.objectFile2(), colorText(p.color()), p.rdmManufacturerName())
               .arg(p.rdmManufacturerId()).arg(p.rdmFixtureName()).arg(p.rdmFixtureId());
    for (const QPointF &pos : p.beamPositions())
        out << QStringLiteral("beam %1 %2").arg(pos.x()).arg(pos.y());
    // All modes are described, not just the current one, since a saved file has to bring back the
    // modes that were not in use as well.
    for (const CFPXMode *mode : p.modes()) {
        out << QStringLiteral("mode %1 channels %2").arg(mode->index()).arg(mode->channelCount());
        for (const CFPXChannel *c : mode->channels()) {
            QStringList beams;
            // An empty list stays visible as empty text after "beams", which differs from "0": a
            // channel naming no beam and a channel naming the first beam must not look alike.
            for (int b : c->beamIndexes())
                beams << QString::number(b);
            // Each arg() with one value fills the lowest marker still left. After ten of them only
            // %11, %12 and %13 remain, and the last call fills these three together. A new field
            // therefore needs its marker and its argument at the same place in the order.
            out << QStringLiteral(" channel %1 %2 %3 ti %4 icon %5 msb %6 lsb %7 partner %8 two %9 link %10 colours %11 %12 beams %13")
                       .arg(c->index()).arg(c->getType()).arg(c->getName()).arg(c->typeIndex()).arg(c->iconPath())
                       .arg(c->statesMsb()).arg(c->statesLsb()).arg(c->partnerIndex()).arg(c->hasTwoPresetSets())
                       .arg(c->linkIndex()).arg(colorText(c->colorMin()), colorText(c->colorMax()), beams.join(QLatin1Char(',')));
            // The set number gets a line of its own, so a preset that moved from one set to the
            // other changes the text even though the total number of presets stays the same.
            for (int s = 0; s < c->presetSetCount(); ++s) {
                out << QStringLiteral("  set %1").arg(s);
                for (const CFPXPreset *x : c->presetSet(s)) {
                    // Targets are written as channel indexes, as are partners and links above.
                    // Pointers would differ between any two profiles, even when both were read
                    // from the same file.
                    out << QStringLiteral("   preset %1 %2 %3 dmx %4-%5/%6 def %7 dim %8 id %9 target %10")
                               .arg(x->type()).arg(x->name(), x->iconPath()).arg(x->dmxStart()).arg(x->dmxEnd())
                               .arg(x->dmxDefault()).arg(x->isDefault()).arg(x->showDimmer()).arg(x->presetId())
                               .arg(x->targetIndex());
                    out << QStringLiteral("    colours %1 %2 %3 %4 param %5 %6 level %7 %8 fx %9 %10 %11")
                               .arg(colorText(x->color1()), colorText(x->color2()), colorText(x->color3()), colorText(x->color4()))
                               .arg(x->paramMin()).arg(x->paramMax()).arg(x->levelMin()).arg(x->levelMax())
                               .arg(x->effectType()).arg(x->isRandom()).arg(x->hasPriority());
                    out << QStringLiteral("    prism %1 rot %2 shake %3 self %4 idx %5 bounce %6")
                               .arg(x->prismType()).arg(x->isRotary()).arg(x->isShake()).arg(x->isSelfRotary())
                               .arg(x->isIndexed()).arg(x->isBounce());
                }
            }
        }
    }
    return out.join(QLatin1Char('\n'));
}

// Turns channel pointers into their numbers so that a test can state the expected list as plain
// numbers. Order and duplicates are kept, and every entry must be a real channel because each one
// is dereferenced.
QList<int> indexesOf(const QList<CFPXChannel *> &channels)
{
    QList<int> result;
    for (const CFPXChannel *c : channels)
        result << c->index();
    return result;
}

// Asks every lookup for every mode number and every index around the edges;
// a damaged profile must answer all of them without touching freed or
// missing objects.
void exerciseLookups(CFPXFixture &p)
{
    // The range runs one step past both ends of a byte. It takes in ordinary mode numbers, the
    // numbers from 128 to 255 that modeAtByIndexThenPosition() expects to mean the current mode,
    // and -1 and 256, which do not fit a byte at all.
    for (int m = -1; m <= 256; ++m) {
        const CFPXMode *mode = p.modeAt(m);
        const int n = p.channelCount(m);
        // The list, the profile's count and the mode's own count have to agree. For a number that
        // names no mode, all of this comes down to an empty list and 0, so callers can loop over
        // the result without asking for the mode first.
        QCOMPARE(p.channels(m).size(), n);
        QCOMPARE(n, mode ? mode->channelCount() : 0);
        // Goes from one before the first channel to one after the last. With 5 channels the
        // indexes -1 to 5 are asked, and just 0 to 4 may give a channel.
        for (int i = -1; i <= n; ++i) {
            CFPXChannel *c = p.channelAt(i, m);
            QCOMPARE(c != nullptr, i >= 0 && i < n);
            if (c)
                QVERIFY(p.containsChannel(c, m));
        }
    }
    // With two beams this asks for -2 to 3, and only 0 and 1 may give a beam.
    for (int b = -2; b <= p.beamCount() + 1; ++b) {
        QCOMPARE(p.beamAt(b) != nullptr, b >= 0 && b < p.beamCount());
        // The answers are dropped on purpose, as they depend on what the profile holds. What
        // counts is that asking about a beam that does not exist comes back at all.
        p.hasDimmer(b);
        p.hasPanTilt(b);
        p.hasStrobe(b);
        p.hasColorMix(b);
    }
    // Covers the known features and a number on each side of them. As in the loops that follow,
    // the results are not compared: walking the lists is the test.
    for (int kind = -1; kind <= 8; ++kind)
        p.channelsOfFeature(kind);
    // The range takes in the kinds that other tests look for by number, such as 2, 19, 63, 65 and
    // 66, together with many that no channel has.
    for (int kind = 0; kind <= 90; ++kind)
        p.channelsWithPresetKind(kind);
    p.presetKinds();
    for (const CFPXChannel *c : p.channels())
        p.presetsOfType(4, c);
    for (const CFPXBeam *beam : p.beams()) {
        // Kind 7 is included because for it a beam gives its whole channel list, as
        // channelsOfKindOrder() shows.
        for (int kind = 0; kind <= 7; ++kind)
            beam->channelsOfKind(kind);
    }
    // Writing must give a document whatever was read, even for a profile that never loaded, since
    // damagedProfiles() passes those in too.
    QVERIFY(!p.fileDocument(false).isEmpty());
}
} // namespace

// Qt Test calls the private slots as tests in the order they are declared. A slot whose name ends
// in _data fills the table for the slot of the same name, which then runs once per row.
// initTestCase() runs once before them all, and cleanup() runs after each row or test.
class tst_CFPXFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void decodePaths_data();
    void decodePaths();
    void missingFileStaysUnloaded();
    void builtInCellProfiles_data();
    void builtInCellProfiles();

    void missingAttributesReadAsZero();
    void emptyProfileDefaults();
    void noBeamsGivesOneBeamAtOrigin();
    void beamPositionsAndColourPacking();

    void modesWithoutIndexTakeTheirPlace();
    void modeAtByIndexThenPosition_data();
    void modeAtByIndexThenPosition();
    void currentModeSwitchRebuildsWheelsAndBeams();
    void movingHeadLookups();
    void fineChannelCopiesPartnerPresetsSetBySet();
    void twoBeamMasterDimmerAndGlobalPresets();
    void fixtureWidePresetsFollowTheCurrentMode();
    void channelsOfKindOrder();

    void headerOnlyCountsChannels();
    void libraryHeader_data();
    void libraryHeader();
    void pathStorage();
    void reloadKeepsPathUuidAndMode();
    void identityAndVisualSettings();
    void copyOfProperties();

    void roundTrip_data();
    void roundTrip();
    void writtenLibraryInStoredOrder();
    void textsOutsideLatin1SurviveWriting();
    void declarationWordsInsideANameKeepLatin1();
    void fullDiskKeepsTheSavedProfile();

    void damagedProfiles_data();
    void damagedProfiles();
    void unresolvedPairsAreOrdinaryChannels();
    void hostileIndexesAreIgnored();
    void damagedLibraryDoesNotSwallowTheDocument_data();
    void damagedLibraryDoesNotSwallowTheDocument();
    void mutatedProfilesAreReadSafely_data();
    void mutatedProfilesAreReadSafely();

private:
    // Full path of the Python interpreter, found once in initTestCase(). It is empty on a machine
    // without python3, and the tests that compare with a second XML reader then leave that part
    // out instead of failing.
    QString m_python;
};

// Sets up what all tests share. A failed check in here makes Qt Test skip every test function, so
// a wrong data folder shows up as one clear failure and not as dozens of odd ones.
void tst_CFPXFixture::initTestCase()
{
    setProfileLibraryPathOverride(testLibrary());
    QVERIFY(QFileInfo::exists(testLibrary() + QStringLiteral("_user/RgbPar.fpx2")));
    m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Several tests point the override at a temporary folder that is deleted when they return. Qt Test
// calls this after a failed test as well, so the next one always starts from the test library
// again.
void tst_CFPXFixture::cleanup()
{
    setProfileLibraryPathOverride(testLibrary());
}

// --- opening -----------------------------------------------------------------

void tst_CFPXFixture::decodePaths_data()
{
    // All rows hold the same profile in different wrappings, which is why decodePaths() can expect
    // one uuid and one set of counts. Only the creator's name differs, because its last letter
    // shows which text encoding the reader chose.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("creator");

    // The last letter is the single byte EB in Latin-1 but the two bytes C3 AB in UTF-8. Reading
    // with the wrong encoding therefore changes the name.
    const QString zoe = QStringLiteral("Zo\u00eb");
    QTest::newRow("profile key, Latin-1 without declaration") << QStringLiteral("_user/RgbPar.fpx2") << zoe;
    QTest::newRow("profile key, own UTF-8 declaration") << QStringLiteral("_imported/RgbParUtf8.fpx2") << zoe;
    // The mark is no content; without a declaration it stands for UTF-8.
    QTest::newRow("profile key, byte-order mark") << QStringLiteral("_imported/RgbParBom.fpx2") << zoe;
    QTest::newRow("profile key, byte-order mark and UTF-8 declaration")
        << QStringLiteral("_imported/RgbParBomUtf8.fpx2") << zoe;
    QTest::newRow("older key") << QStringLiteral("_imported/RgbParLegacy.fpx2") << zoe;
    // The older key and plain files are Latin-1 whatever they declare.
    QTest::newRow("older key ignores its declaration") << QStringLiteral("_imported/RgbParLegacyUtf8.fpx2")
                                                         << QStringLiteral("Zo\u00c3\u00ab");
    QTest::newRow("plain text") << QStringLiteral("_imported/RgbParPlain.fpx2") << zoe;
    // The mark does not switch this way of reading to UTF-8. The bytes C3 AB are taken one by one
    // as Latin-1 and become two characters, U+00C3 and U+00AB, which is what the row expects.
    QTest::newRow("older key, byte-order mark") << QStringLiteral("_imported/RgbParLegacyBom.fpx2")
                                                << QStringLiteral("Zo\u00c3\u00ab");
    QTest::newRow("plain text, byte-order mark") << QStringLiteral("_imported/RgbParPlainBom.fpx2")
                                                 << QStringLiteral("Zo\u00c3\u00ab");
}

// Each row has to end in the same fully prepared profile, whichever way its file was encoded.
void tst_CFPXFixture::decodePaths()
{
    QFETCH(QString, path);
    QFETCH(QString, creator);

    const Profile p = openProfile(path);
    QVERIFY(p->isLoaded());
    QCOMPARE(p->path(), path);
    QCOMPARE(p->uuid(), QStringLiteral("3f0c1a52-7d44-4a1e-9b7e-2d61c0a9e002"));
    QCOMPARE(p->creator(), creator);
    // This name and the next hold an ampersand and angle brackets, which XML stores as entities.
    // They come out right only if the reader resolves them.
    QCOMPARE(p->rdmManufacturerName(), QStringLiteral("Lumen & Co"));
    QCOMPARE(p->rdmFixtureName(), QStringLiteral("Par <18>"));
    QCOMPARE(p->modeCount(), 2);
    QCOMPARE(p->channelCount(0), 3);
    QCOMPARE(p->channelCount(1), 5);
    QCOMPARE(p->currentModeIndex(), 0);
    // Mode 0 is current after opening and has 3 channels, so the beam must already be filled for
    // that mode without a call to setCurrentMode().
    QCOMPARE(p->beamAt(0)->channels().size(), 3);
}

void tst_CFPXFixture::missingFileStaysUnloaded()
{
    // The expectation has to stand before the open that prints the message. Qt Test also fails the
    // test if the message never comes, so this checks that the problem is reported.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Problem to open \".*Nowhere\\.fpx2\"$")));
    const Profile p = openProfile(QStringLiteral("_user/Nowhere.fpx2"));
    QVERIFY(!p->isLoaded());
    QCOMPARE(p->modeCount(), 0);
    QCOMPARE(p->beamCount(), 0);
    // The path that was asked for is not kept. An unloaded profile therefore does not look like
    // one that belongs to a file.
    QVERIFY(p->path().isEmpty());
    QCOMPARE(p->channelCount(), 0);
    QVERIFY(!p->setCurrentMode(0));
}

void tst_CFPXFixture::builtInCellProfiles_data()
{
    // The types are listed in channel order. BRG is 27, 25, 26 and GBR is 26, 27, 25: the same
    // three numbers, told apart by their places alone, so sorting them anywhere would hide a
    // swapped cell layout.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("types");

    QTest::newRow("SINGLE") << QStringLiteral("SINGLE") << QList<int>{7};
    QTest::newRow("RGB") << QStringLiteral("RGB") << QList<int>{25, 26, 27};
    QTest::newRow("RBG") << QStringLiteral("RBG") << QList<int>{25, 27, 26};
    QTest::newRow("BRG") << QStringLiteral("BRG") << QList<int>{27, 25, 26};
    QTest::newRow("BGR") << QStringLiteral("BGR") << QList<int>{27, 26, 25};
    QTest::newRow("GBR") << QStringLiteral("GBR") << QList<int>{26, 27, 25};
    QTest::newRow("GRB") << QStringLiteral("GRB") << QList<int>{26, 25, 27};
    QTest::newRow("RGBA") << QStringLiteral("RGBA") << QList<int>{25, 26, 27, 45};
    QTest::newRow("RGBW") << QStringLiteral("RGBW") << QList<int>{25, 26, 27, 31};
    QTest::newRow("RGBCW") << QStringLiteral("RGBCW") << QList<int>{25, 26, 27, 44, 43};
    QTest::newRow("RGBWW") << QStringLiteral("RGBWW") << QList<int>{25, 26, 27, 31, 43};
    QTest::newRow("RGBWA") << QStringLiteral("RGBWA") << QList<int>{25, 26, 27, 31, 45};
    QTest::newRow("WWCW") << QStringLiteral("WWCW") << QList<int>{43, 44};
}

// These profiles come from Qt resources, not from the library folder. Their ":/" path has to be
// kept unchanged, or the profile could not be found again by it.
void tst_CFPXFixture::builtInCellProfiles()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, types);

    const QString path = QStringLiteral(":/FPXFiles/%1.fpx2").arg(name);
    const Profile p = openProfile(path);
    QVERIFY(p->isLoaded());
    QCOMPARE(p->path(), path);
    // The base name comes back in lower case without folder and extension, so "RGBAW" or "rgbaw"
    // in a path would compare equal.
    QCOMPARE(p->fileBaseName(), name.toLower());
    QCOMPARE(p->modeCount(), 1);
    QCOMPARE(p->beamCount(), 1);
    QList<int> read;
    for (const CFPXChannel *c : p->channels())
        read << c->getType();
    QCOMPARE(read, types);
    // Every cell dims: a dimmer channel or colour channels only.
    QVERIFY(p->hasDimmer() || p->hasColorMix());
    QCOMPARE(p->beamAt(0)->channels().size(), types.size());
}

// --- properties and beams ------------------------------------------------------

void tst_CFPXFixture::missingAttributesReadAsZero()
{
    // An attribute missing from a file does not leave the default of a new profile in place. A new
    // profile has a lamp temperature of 7000 and a white colour, see emptyProfileDefaults(), while
    // here both read as 0 and the colour as opaque black.
    const Profile p = openProfile(QStringLiteral("_user/Sparse.fpx2"));
    QVERIFY(p->isLoaded());
    QCOMPARE(p->fixtureType(), 3);
    QCOMPARE(p->lampTemperature(), 0);
    QCOMPARE(colorText(p->color()), QStringLiteral("0,0,0,255"));
    // This spelling is what files hold and what is written for an empty creator, so it must stay
    // as it is on both sides.
    QCOMPARE(p->creator(), QStringLiteral("Unknow"));
    QCOMPARE(p->sizeX(), 0);
    QCOMPARE(p->weight(), 0);
    QCOMPARE(p->beamOpening(), 0);
    QCOMPARE(p->beamOpening2(), 0);
    QCOMPARE(p->panRange(), 0);
    QCOMPARE(p->tiltTime(), 0);
    QCOMPARE(p->lampPower(), 0);      // malformed
    QCOMPARE(int(p->panCenter()), 255); // low 8 bits of 511
    QCOMPARE(int(p->tiltCenter()), 0);
    QCOMPARE(p->drawingType(), 0);
    QVERIFY(p->objectFile().isEmpty());
    QVERIFY(!p->invertPan());
    // No index stored: the mode is named by its place.
    QCOMPARE(p->modes().first()->index(), 0);
    QCOMPARE(p->currentModeIndex(), 0);
    // No uuid stored: the profile keeps a fresh one.
    QCOMPARE(p->uuid().size(), 36);

    // What was filled in while reading is written out in full. The mode that was named by its
    // place now carries its index in the file, so the next reading no longer depends on the order
    // of the modes.
    const QByteArray written = p->fileDocument();
    QVERIFY(written.contains("FPXCREATOR=\"Unknow\""));
    QVERIFY(written.contains("FPXLAMPTEMP=\"0\""));
    QVERIFY(written.contains("FPXMODEINDEX=\"0\""));
}

// States the starting values of a profile that no file has touched. They matter to code that
// builds profiles itself, and they differ from what missing attributes give: the size here is -1,
// not 0.
void tst_CFPXFixture::emptyProfileDefaults()
{
    // The const covers the smart pointer alone. The profile behind it can still be changed, which
    // setCreator() below makes use of.
    const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(!p->isLoaded());
    QCOMPARE(p->creator(), QStringLiteral("Unknow"));
    QCOMPARE(p->lampTemperature(), 7000);
    QCOMPARE(colorText(p->color()), QStringLiteral("255,255,255,255"));
    QCOMPARE(p->sizeX(), -1);
    QCOMPARE(p->weight(), -1);
    QCOMPARE(p->beamOpening(), 16);
    QCOMPARE(p->beamOpening2(), 60);
    QCOMPARE(p->panRange(), 360);
    QCOMPARE(p->tiltRange(), 220);
    QCOMPARE(p->panTime(), 1000);
    QCOMPARE(int(p->panCenter()), 127);
    QCOMPARE(p->objectFile(), QStringLiteral("Heads\\Head.x1"));
    QCOMPARE(p->drawingType(), -1);
    QCOMPARE(p->beamCount(), 0);
    // The current index is 0 although there is no mode at all, so the index alone does not prove
    // that modeAt() will return something.
    QCOMPARE(p->currentModeIndex(), 0);
    QVERIFY(p->modeAt() == nullptr);

    p->setCreator(QString());
    QVERIFY(p->fileDocument().contains("FPXCREATOR=\"Unknow\""));
}

// A profile whose file names no beam still has one, at the origin. The test follows that beam
// through writing and reading, once with a properties element and once without.
void tst_CFPXFixture::noBeamsGivesOneBeamAtOrigin()
{
    const Profile p = openProfile(QStringLiteral("_user/Dimmer.fpx2"));
    QCOMPARE(p->beamCount(), 1);
    QCOMPARE(p->beamPositions(), QVector<QPointF>{QPointF(0, 0)});
    QCOMPARE(p->beamAt(0)->posX(), 0.0f);
    QCOMPARE(p->beamAt(0)->posY(), 0.0f);

    // One beam is written as no FPXBEAMS at all, and reads back as one beam.
    const QByteArray written = p->fileDocument(false);
    QVERIFY(!written.contains("FPXBEAMS"));
    QXmlStreamReader reader(written);
    // Two steps are needed because the written document has an outer HVXFILE element. The first
    // call enters it and the second stops on FPXLIBRARY, which is where readXml() expects the
    // reader to stand.
    QVERIFY(reader.readNextStartElement() && reader.readNextStartElement());
    const Profile back(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(back->readXml(reader, false));
    QCOMPARE(back->beamPositions(), QVector<QPointF>{QPointF(0, 0)});

    // Without any properties element the profile has that beam as well:
    // saving writes the properties, and what it wrote must read back the same.
    const int from = written.indexOf("<FPXPROPERTIES");
    const int to = written.indexOf('>', from);
    // The cut below works only if the properties element closes itself. With one beam there is no
    // child element, so the first '>' after its name belongs to "/>" and the character before it
    // is '/'. Were there children, cutting here would leave a stray end tag.
    QVERIFY(from > 0 && to > from && written.at(to - 1) == '/');
    // Keeps everything before the element's '<' and everything after its '>', so the document
    // stays well-formed with just that element gone.
    const QByteArray bare = written.left(from) + written.mid(to + 1);
    QXmlStreamReader bareReader(bare);
    QVERIFY(bareReader.readNextStartElement() && bareReader.readNextStartElement());
    const Profile noProperties(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(noProperties->readXml(bareReader, false));
    QCOMPARE(noProperties->beamPositions(), QVector<QPointF>{QPointF(0, 0)});
    QXmlStreamReader again(noProperties->fileDocument(false));
    QVERIFY(again.readNextStartElement() && again.readNextStartElement());
    const Profile saved(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(saved->readXml(again, false));
    // The comparison covers everything describe() lists, so it also shows whether writing the
    // properties for the first time brought in a value that was not there before.
    QCOMPARE(describe(*saved), describe(*noProperties));
}

void tst_CFPXFixture::beamPositionsAndColourPacking()
{
    const Profile twoBeams = openProfile(QStringLiteral("_user/TwoBeam.fpx2"));
    // Positions are stored a hundred times larger than they are held: -50 in the file is -0.5
    // here, and 12.5 is 0.125. The values chosen are exact in binary, so comparing floats for
    // equality works.
    QCOMPARE(twoBeams->beamPositions(), (QVector<QPointF>{QPointF(-0.5, 0), QPointF(0.5, 0.125)}));
    QCOMPARE(twoBeams->beamAt(1)->posY(), 0.125f);
    // The document is matched as one piece of text, which fixes the order of the beams and of
    // their attributes and also how fractions are written.
    const QByteArray written = twoBeams->fileDocument();
    QVERIFY(written.contains("<FPXBEAMS FPXNBBEAM=\"2\"><FPXBEAM FPXBEAMPOSX=\"-50\" FPXBEAMPOSY=\"0\"/>"
                             "<FPXBEAM FPXBEAMPOSX=\"50\" FPXBEAMPOSY=\"12.5\"/></FPXBEAMS>"));

    // The profile's colour is packed red first, the channels' colours blue first.
    const Profile par = openProfile(QStringLiteral("_user/RgbPar.fpx2"));
    QCOMPARE(colorText(par->color()), QStringLiteral("18,52,86,255"));
    // 1193046 is 123456 in hexadecimal, so the bytes from the top are 18, 52 and 86 for red, green
    // and blue.
    QVERIFY(par->fileDocument().contains("FPXCOLOR=\"1193046\""));
    const Profile rgba = openProfile(QStringLiteral(":/FPXFiles/RGBA.fpx2"));
    const CFPXChannel *amber = rgba->channelAt(3);
    QCOMPARE(colorText(amber->colorMax()), QStringLiteral("255,190,0,255"));
    // 48895 is 00BEFF in hexadecimal. Here the lowest byte is red, giving 255, then green with 190
    // and blue with 0. Read in the order of the profile's own colour, red and blue would change
    // places.
    QVERIFY(rgba->fileDocument().contains("FPXCHANNELCOLORMAX=\"48895\""));
}

// --- current mode and lookups --------------------------------------------------

// A mode without an index of its own (missing, or stored as 128..255) is
// named by its place among the modes read before it; a failed mode takes
// no place.
void tst_CFPXFixture::modesWithoutIndexTakeTheirPlace()
{
    // Six modes are given. The third says it has one channel but holds none, so it fails and is
    // dropped. Of the others the first keeps 5, the second takes its place 1, the one stored as
    // 200 takes place 2 because the failed mode does not count, the empty index gives 0, and the
    // last takes place 4.
    const QByteArray xml =
        "<FPXLIBRARY><FPXMODES FPXNBMODE=\"5\">"
        "<FPXMODE FPXMODEINDEX=\"5\" FPXNBCHANNEL=\"0\"/>"
        "<FPXMODE FPXNBCHANNEL=\"0\"/>"
        "<FPXMODE FPXMODEINDEX=\"9\" FPXNBCHANNEL=\"1\"/>"
        "<FPXMODE FPXMODEINDEX=\"200\" FPXNBCHANNEL=\"0\"/>"
        "<FPXMODE FPXMODEINDEX=\"\" FPXNBCHANNEL=\"0\"/>"
        "<FPXMODE FPXNBCHANNEL=\"0\"/>"
        "</FPXMODES></FPXLIBRARY>";
    QXmlStreamReader reader(xml);
    // One step is enough here because FPXLIBRARY itself is the root of this text.
    QVERIFY(reader.readNextStartElement());
    const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(p->readXml(reader, false));
    QList<int> indexes;
    for (const CFPXMode *mode : p->modes())
        indexes << mode->index();
    // An index attribute that does not parse reads as 0.
    QCOMPARE(indexes, (QList<int>{5, 1, 2, 0, 4}));
    // The mode read first becomes the current one, and currentModeIndex() gives its index and not
    // its position.
    QCOMPARE(p->currentModeIndex(), 5);
    // An index goes before a position. The number 0 finds the mode whose index is 0 at position 3,
    // and the number 3, which no mode has as index, falls back to position 3 and reaches the same
    // mode.
    QCOMPARE(p->modeAt(0), p->modes().at(3));
    QCOMPARE(p->modeAt(3), p->modes().at(3));
    QVERIFY(p->fileDocument(false).contains("<FPXMODE FPXMODEINDEX=\"1\" FPXNBCHANNEL=\"0\"/>"));
}

void tst_CFPXFixture::modeAtByIndexThenPosition_data()
{
    // The position is the mode's place in modes(), with -1 where no mode may be found.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("position");

    // The file stores the extended mode (index 3) first, the basic one (index 0) second.
    QTest::newRow("index 0 is the second mode") << 0 << 1;
    QTest::newRow("no index 1: position 1") << 1 << 1;
    QTest::newRow("index 3 is the first mode") << 3 << 0;
    // The profile has two modes, at positions 0 and 1 with indexes 3 and 0, so 2 matches neither
    // way.
    QTest::newRow("neither index nor position") << 2 << -1;
    QTest::newRow("127") << 127 << -1;
    // Numbers from 128 to 255 all stand for the current mode. After opening that is the first one,
    // at position 0, and so these rows expect 0 there.
    QTest::newRow("255 is the current mode") << 255 << 0;
    QTest::newRow("128 too") << 128 << 0;
    QTest::newRow("200 too") << 200 << 0;
    QTest::newRow("-1 is 255 as a byte") << -1 << 0;
}

void tst_CFPXFixture::modeAtByIndexThenPosition()
{
    QFETCH(int, number);
    QFETCH(int, position);

    const Profile p = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    // The rows that stand for the current mode depend on this: the mode with index 3 is current
    // and lies at position 0.
    QCOMPARE(p->currentModeIndex(), 3);
    const CFPXMode *expected = position < 0 ? nullptr : p->modes().at(position);
    QCOMPARE(p->modeAt(number), expected);
    QCOMPARE(p->channelCount(number), expected ? expected->channelCount() : 0);
}

// Wheel images and the channel lists of the beams belong to the current mode and are made anew
// when it changes. The channels themselves stay the same objects, so a pointer to one remains
// usable across the switch.
void tst_CFPXFixture::currentModeSwitchRebuildsWheelsAndBeams()
{
    const Profile p = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    QCOMPARE(p->channelCount(), 12);
    QCOMPARE(p->wheelImages().size(), 3);
    QCOMPARE(p->channelAt(5)->wheelImage(), p->wheelImages().at(0));
    QCOMPARE(p->wheelImages().at(0)->slotCount(), 4);
    QCOMPARE(p->beamAt(0)->channels().size(), 12);
    QCOMPARE(p->beamAt(0)->wheelImages().size(), 3);

    // A refused switch must change nothing: the index stays, and the wheels are not torn down
    // before the number has been checked.
    QVERIFY(!p->setCurrentMode(9));
    QCOMPARE(p->currentModeIndex(), 3);
    QCOMPARE(p->wheelImages().size(), 3);

    // Fetched with an explicit mode number, so it names the channel of mode 3 whatever mode is
    // current. The same pointer is looked at before, during and after the time in mode 0.
    CFPXChannel *extendedWheel = p->channelAt(5, 3);
    QVERIFY(p->setCurrentMode(0));
    QCOMPARE(p->currentModeIndex(), 0);
    QCOMPARE(p->channelCount(), 5);
    QVERIFY(p->wheelImages().isEmpty());
    // The channel of the mode that was left must let go of its wheel image, since the list that
    // held the image is now empty. A pointer kept here would lead to an object that no longer
    // belongs to the profile.
    QCOMPARE(extendedWheel->wheelImage(), nullptr);
    QCOMPARE(p->beamAt(0)->channels(), p->channels(0));
    QVERIFY(p->beamAt(0)->wheelImages().isEmpty());

    QVERIFY(p->setCurrentMode(3));
    QCOMPARE(p->wheelImages().size(), 3);
    // The image is compared with the new list and not with a pointer saved earlier, because the
    // images are built again on the way back.
    QCOMPARE(extendedWheel->wheelImage(), p->wheelImages().at(0));
}

// Fixes what the lookups give for one ordinary one-beam profile, so a change in how channels are
// sorted into features or kinds shows up as a changed list of numbers.
void tst_CFPXFixture::movingHeadLookups()
{
    const Profile p = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    QVERIFY(p->hasDimmer());
    QVERIFY(p->hasPanTilt());
    QVERIFY(p->hasStrobe());
    QVERIFY(!p->hasColorMix());
    QVERIFY(p->hasDimmer(0));
    // There is only beam 0, and asking about beam 1 has to give false and not the answer for the
    // whole fixture.
    QVERIFY(!p->hasDimmer(1));

    // The gobo rotation points at the gobo wheel.
    QCOMPARE(p->channelAt(7)->presetSet(0).first()->target(), p->channelAt(6));

    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Position)), (QList<int>{1, 3}));
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Beam)), (QList<int>{8, 9, 10}));
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Gobo)), (QList<int>{6, 7}));
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Other)), (QList<int>{4}));
    // A number beyond the known features gives the same list as Other, so a caller never gets an
    // error for it.
    QCOMPARE(indexesOf(p->channelsOfFeature(9)), (QList<int>{4}));

    QCOMPARE(indexesOf(p->channelsWithPresetKind(63)), (QList<int>{0, 1}));
    // A kind is not bound to one channel: 19 is found on channels 6 and 10, which belong to
    // different features.
    QCOMPARE(indexesOf(p->channelsWithPresetKind(19)), (QList<int>{6, 10}));
    QCOMPARE(indexesOf(p->channelsWithPresetKind(2)), (QList<int>{5}));
    QVERIFY(p->channelsWithPresetKind(65).isEmpty());

    // The order is part of the result and is not numeric. Code that shows the kinds in this
    // sequence would change its looks if the list were sorted.
    QCOMPARE(p->presetKinds(), (QList<int>{1001, 4, 0, 1, 2, 3, 19, 7, 8, 31, 12, 20, 21}));
    QCOMPARE(p->presetsOfType(1, p->channelAt(5)).size(), 3);
    QCOMPARE(p->presetsOfType(21, p->channelAt(10)).first()->name(), QStringLiteral("Strobe"));
    // Without a channel there is nothing to search, and the answer is an empty list.
    QVERIFY(p->presetsOfType(4, nullptr).isEmpty());

    // A cell profile without a dimmer: colour first, and kind 4 is always offered.
    const Profile rgb = openProfile(QStringLiteral(":/FPXFiles/RGB.fpx2"));
    QCOMPARE(rgb->presetKinds(), (QList<int>{1000, 4}));
    QCOMPARE(indexesOf(rgb->channelsWithPresetKind(66)), (QList<int>{1}));
}

// The two halves of a 16-bit value know each other as partners, and the fine half gets its presets
// from the coarse one. The test looks at both preset sets, as copying just the first would leave
// the second one empty.
void tst_CFPXFixture::fineChannelCopiesPartnerPresetsSetBySet()
{
    const Profile p = openProfile(QStringLiteral("_user/PanTilt16.fpx2"));
    CFPXChannel *coarse = p->channelAt(4);
    CFPXChannel *fine = p->channelAt(5);
    QVERIFY(coarse->isMsb());
    QVERIFY(fine->isLsb());
    QCOMPARE(coarse->partner(), fine);
    QCOMPARE(fine->partner(), coarse);
    QCOMPARE(p->channelAt(0)->partner(), p->channelAt(1));

    QCOMPARE(coarse->presetSetCount(), 2);
    QCOMPARE(fine->presetSetCount(), 2);
    for (int s = 0; s < 2; ++s) {
        const QList<CFPXPreset *> from = coarse->presetSet(s);
        const QList<CFPXPreset *> to = fine->presetSet(s);
        QCOMPARE(to.size(), from.size());
        for (int i = 0; i < from.size(); ++i) {
            // The fine half needs objects of its own. Sharing the coarse half's presets would make
            // channel() name the wrong channel, so both the different address and the owner are
            // checked.
            QVERIFY(to.at(i) != from.at(i));
            QCOMPARE(to.at(i)->channel(), fine);
            QCOMPARE(to.at(i)->type(), from.at(i)->type());
            QCOMPARE(to.at(i)->name(), from.at(i)->name());
            QCOMPARE(to.at(i)->dmxStart(), from.at(i)->dmxStart());
            QCOMPARE(to.at(i)->dmxEnd(), from.at(i)->dmxEnd());
        }
    }
    // The default must come from the copied set. A default taken over from the partner would point
    // at a preset of the other channel.
    QCOMPARE(fine->defaultPreset(), fine->presetSet(0).first());

    // The pan pair: the coarse half carries the generated preset, the fine half a copy.
    QCOMPARE(p->channelAt(0)->getName(), QStringLiteral("X"));
    QCOMPARE(p->channelAt(1)->getName(), QStringLiteral("\u00b5X"));
    QCOMPARE(p->channelAt(1)->presetSet(0).first()->type(), 63);
    QCOMPARE(p->beamAt(0)->panTiltPresets().size(), 2);
    // For this pair the beam uses the preset of the fine half, not the equal one of the coarse
    // half, so code comparing pointers has to expect that.
    QCOMPARE(p->beamAt(0)->dimmerPreset(), fine->presetSet(0).first());

    // Written back, the fine halves carry no presets of their own.
    const QByteArray written = p->fileDocument();
    // Copies written for the fine halves would raise this count. They can be left out because
    // reading makes them again from the partner.
    QCOMPARE(written.count("<FPXPRESETS "), 4);
}

void tst_CFPXFixture::twoBeamMasterDimmerAndGlobalPresets()
{
    const Profile p = openProfile(QStringLiteral("_user/TwoBeam.fpx2"));
    QCOMPARE(p->beamCount(), 2);
    // Channels 0 and 7 appear in both lists because they serve both beams. The 12 channels
    // therefore give 6 and 8 entries, 14 in all.
    QCOMPARE(indexesOf(p->beamAt(0)->channels()), (QList<int>{0, 1, 2, 3, 7, 8}));
    QCOMPARE(indexesOf(p->beamAt(1)->channels()), (QList<int>{0, 4, 5, 6, 7, 9, 10, 11}));

    const CFPXChannel *master = p->channelAt(0);
    QCOMPARE(p->masterDimmerPreset(), master->presetSet(0).at(0));
    // The fixture-wide presets are expected in channel order: first those of channel 0, then those
    // of channel 7. The channels that serve a single beam add nothing.
    QList<CFPXPreset *> expected = master->presetList();
    expected += p->channelAt(7)->presetList();
    QCOMPARE(p->globalPresets(), expected);

    // The master dimmer serves both beams, so neither takes it as its own.
    QCOMPARE(p->beamAt(0)->dimmerPreset(), p->channelAt(8)->presetSet(0).first());
    QCOMPARE(p->beamAt(1)->dimmerPreset(), p->channelAt(9)->presetSet(0).first());
    // The shared strobe channel does count as the beam's own strobe, unlike the shared dimmer, so
    // a beam without a separate shutter still finds one.
    QCOMPARE(p->beamAt(0)->strobePreset(), p->channelAt(7)->presetSet(0).at(2));
    QCOMPARE(p->beamAt(1)->colorMixPresets().size(), 3);
    QCOMPARE(p->beamAt(1)->colorSystem(), int(CFPXBeam::Additive));
    QVERIFY(p->hasDimmer(1));
    QVERIFY(p->hasColorMix());
    QVERIFY(p->hasStrobe(0));

    // With one beam nothing is fixture-wide.
    const Profile single = openProfile(QStringLiteral("_user/RgbPar.fpx2"));
    // Mode 1 is chosen for its larger set of channels. Even so, nothing may be called fixture-wide
    // while there is only one beam to serve.
    QVERIFY(single->setCurrentMode(1));
    QVERIFY(single->globalPresets().isEmpty());
    QCOMPARE(single->masterDimmerPreset(), nullptr);
}

// The fixture-wide presets and the master dimmer always belong to the
// current mode: a mode without a shared dimmer has no master dimmer, not the
// one of the mode used before.
void tst_CFPXFixture::fixtureWidePresetsFollowTheCurrentMode()
{
    // This channel names no beams, and so it serves both of them. Its first preset has type 0 and
    // covers the value 0 only; the second, of type 4, covers 1 to 255. The checks below depend on
    // that order.
    const QByteArray dimmer =
        "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Master\"><FPXPRESETS FPXNBPRESET=\"2\">"
        "<FPXPRESET FPXPRESETTYPE=\"0\" FPXPRESETNAME=\"Off\" FPXPRESETDMXEND=\"0\"/>"
        "<FPXPRESET FPXPRESETTYPE=\"4\" FPXPRESETNAME=\"Dim\" FPXPRESETDMXSTART=\"1\" FPXPRESETDMXEND=\"255\""
        " FPXPRESETDEFAULTPRESET=\"1\"/></FPXPRESETS></FPXCHANNEL>";
    // Makes a dimmer channel that serves just the beam with the given index, in contrast to the
    // shared one above.
    auto ownDimmer = [](int beam) {
        return "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Dimmer\"><FPXBEAMS><FPXBEAM FPXBEAMINDEX=\""
            + QByteArray::number(beam) + "\"/></FPXBEAMS><FPXPRESETS FPXNBPRESET=\"1\">"
            "<FPXPRESET FPXPRESETTYPE=\"4\" FPXPRESETNAME=\"Dim\" FPXPRESETDMXEND=\"255\" FPXPRESETDEFAULTPRESET=\"1\"/>"
            "</FPXPRESETS></FPXCHANNEL>";
    };
    // Mode 0 holds the shared dimmer and one dimmer for each beam, mode 1 only the two separate
    // ones. Going from the first to the second is what would leave an old master dimmer behind.
    const QByteArray xml =
        "<FPXLIBRARY FPXNAME=\"_user/Bar.fpx2\"><FPXPROPERTIES><FPXBEAMS FPXNBBEAM=\"2\">"
        "<FPXBEAM FPXBEAMPOSX=\"0\" FPXBEAMPOSY=\"0\"/><FPXBEAM FPXBEAMPOSX=\"100\" FPXBEAMPOSY=\"0\"/>"
        "</FPXBEAMS></FPXPROPERTIES><FPXMODES FPXNBMODE=\"2\">"
        "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"3\">" + dimmer + ownDimmer(0) + ownDimmer(1) + "</FPXMODE>"
        "<FPXMODE FPXMODEINDEX=\"1\" FPXNBCHANNEL=\"2\">" + ownDimmer(0) + ownDimmer(1) + "</FPXMODE>"
        "</FPXMODES></FPXLIBRARY>";
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
    QVERIFY(p->readXml(reader, false));
    QCOMPARE(p->beamCount(), 2);

    const CFPXChannel *master = p->channelAt(0);
    // The master dimmer is the preset of type 4 at place 1. The preset of type 0 before it is
    // passed over, and it is missing from the fixture-wide list as well.
    QCOMPARE(p->masterDimmerPreset(), master->presetSet(0).at(1));
    QCOMPARE(p->globalPresets(), QList<CFPXPreset *>{master->presetSet(0).at(1)});

    QVERIFY(p->setCurrentMode(1));
    QCOMPARE(p->masterDimmerPreset(), nullptr);
    QVERIFY(p->globalPresets().isEmpty());
    // Channel 0 is now the dimmer of the first beam, not the master it was in mode 0: channel
    // numbers count anew within each mode.
    QCOMPARE(p->beamAt(0)->channels(), QList<CFPXChannel *>{p->channelAt(0)});

    // Going back has to find the same preset object again, since the channels of a mode live on
    // while another one is current.
    QVERIFY(p->setCurrentMode(0));
    QCOMPARE(p->masterDimmerPreset(), master->presetSet(0).at(1));
    QCOMPARE(p->globalPresets().size(), 1);
}

// A beam sorts the channels of a kind by type, while the profile's own feature lists stay in
// channel order. Both orders are fixed here side by side, so that neither is exchanged for the
// other.
void tst_CFPXFixture::channelsOfKindOrder()
{
    const Profile p = openProfile(QStringLiteral("_user/TwoBeam.fpx2"));
    const CFPXBeam *first = p->beamAt(0);
    const CFPXBeam *second = p->beamAt(1);
    // Stored blue, red, green: colours come by ascending type.
    QCOMPARE(indexesOf(first->channelsOfKind(CFPXChannel::Color)), (QList<int>{2, 3, 1}));
    // Stored shutter, frost, iris: shutter, iris, frost.
    QCOMPARE(indexesOf(second->channelsOfKind(CFPXChannel::Beam)), (QList<int>{7, 11, 10}));
    QList<int> dimmers = indexesOf(second->channelsOfKind(CFPXChannel::Dimmer));
    // Only the members are checked for dimmers. Sorting first keeps the test from asking for an
    // order between the shared dimmer and the beam's own one.
    std::sort(dimmers.begin(), dimmers.end());
    QCOMPARE(dimmers, (QList<int>{0, 9}));
    // This kind filters nothing and gives the beam's channels in their usual order.
    QCOMPARE(second->channelsOfKind(7), second->channels());
    // The profile's own feature lists keep channel order.
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Color)), (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Beam)), (QList<int>{7, 10, 11}));

    const Profile head = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    // The profile lists the same three channels as 8, 9, 10 in movingHeadLookups(). Sorted by type
    // for the beam, they come out the other way round.
    QCOMPARE(indexesOf(head->beamAt(0)->channelsOfKind(CFPXChannel::Beam)), (QList<int>{10, 9, 8}));
    QCOMPARE(indexesOf(head->beamAt(0)->channelsOfKind(CFPXChannel::Position)), (QList<int>{1, 3}));
}

// --- files -------------------------------------------------------------------------

void tst_CFPXFixture::headerOnlyCountsChannels()
{
    // Reading the header alone still gives the properties and the size of each mode, but not the
    // content of the channels or anything prepared from it.
    const Profile p = openProfile(QStringLiteral("_user/MovingHead.fpx2"), true);
    QVERIFY(p->isLoaded());
    QCOMPARE(p->path(), QStringLiteral("_user/MovingHead.fpx2"));
    // The uuid stored in the file is not taken over in this way of reading, so such a profile
    // cannot be matched with a fully read one by uuid.
    QVERIFY(p->uuid() != QStringLiteral("3f0c1a52-7d44-4a1e-9b7e-2d61c0a9e003"));
    QCOMPARE(p->modeCount(), 2);
    QCOMPARE(p->channelCount(3), 12);
    QCOMPARE(p->channelCount(0), 5);
    QCOMPARE(p->currentModeIndex(), 3);
    // The channels exist so that the counts are right, but they are blank: type 0 and no presets.
    // A list of modes can be shown from them, while any lookup by feature or kind would mislead.
    QCOMPARE(p->channelAt(5)->getType(), 0);
    QCOMPARE(p->channelAt(5)->presetCount(), 0);
    QCOMPARE(p->lampReference(), QStringLiteral("HSD250"));
    QCOMPARE(p->beamCount(), 1);
    QVERIFY(p->beamAt(0)->channels().isEmpty());
    QVERIFY(p->wheelImages().isEmpty());
}

// The header of an embedded library: the older uuid attribute wins over the
// newer one, an empty uuid is no uuid, and a missing name is an empty path.
// Read header-only, the header is left alone.
void tst_CFPXFixture::libraryHeader_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<bool>("headerOnly");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<QString>("path");

    // The generated uuid is not known when the table is filled, so this word marks the rows where
    // the profile has to keep the one it was made with.
    const QString fresh = QStringLiteral("fresh");
    QTest::newRow("newer uuid") << QByteArray("FPXFIXUID=\"u-new\" FPXNAME=\"_user/A.fpx2\"") << false
                                << QStringLiteral("u-new") << QStringLiteral("_user/A.fpx2");
    QTest::newRow("older uuid") << QByteArray("FPXLCUID=\"u-old\" FPXNAME=\"_user/A.fpx2\"") << false
                                << QStringLiteral("u-old") << QStringLiteral("_user/A.fpx2");
    QTest::newRow("older wins") << QByteArray("FPXFIXUID=\"u-new\" FPXLCUID=\"u-old\"") << false
                                << QStringLiteral("u-old") << QString();
    QTest::newRow("empty older uuid is none") << QByteArray("FPXLCUID=\"\" FPXFIXUID=\"u-new\"") << false
                                              << fresh << QString();
    QTest::newRow("nothing") << QByteArray() << false << fresh << QString();
    // Read this way, the path set beforehand survives even though the header holds a name, and the
    // uuid stays the generated one.
    QTest::newRow("header only") << QByteArray("FPXFIXUID=\"u-new\" FPXNAME=\"_user/A.fpx2\"") << true
                                 << fresh << QStringLiteral("kept");
}

void tst_CFPXFixture::libraryHeader()
{
    QFETCH(QByteArray, attributes);
    QFETCH(bool, headerOnly);
    QFETCH(QString, uuid);
    QFETCH(QString, path);

    // The row's attributes are placed into the smallest library that still reads as valid: one
    // mode without channels and no properties.
    QXmlStreamReader reader("<FPXLIBRARY " + attributes
                            + "><FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXNBCHANNEL=\"0\"/></FPXMODES></FPXLIBRARY>");
    QVERIFY(reader.readNextStartElement());
    const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
    const QString before = p->uuid();
    // Setting a path first lets two results be told apart. Without a name in the header a full
    // reading clears it, while a header-only reading leaves "kept" as it was.
    p->setPath(QStringLiteral("kept"));
    QVERIFY(p->readXml(reader, headerOnly));
    // The uuid was noted before reading, so a row marked as fresh checks that exactly this one is
    // still there, not just that some uuid is.
    QCOMPARE(p->uuid(), uuid == QLatin1String("fresh") ? before : uuid);
    QCOMPARE(p->path(), path);
    QCOMPARE(p->modeCount(), 1);
    // No properties element: the one beam that properties without beams give.
    QCOMPARE(p->beamCount(), 1);
}

void tst_CFPXFixture::pathStorage()
{
    // A full path that leads into the library is stored relative to it, which keeps it usable when
    // the library folder is somewhere else.
    const Profile full = openProfile(testLibrary() + QStringLiteral("_user/Dimmer.fpx2"));
    QCOMPARE(full->path(), QStringLiteral("_user/Dimmer.fpx2"));

    // Stored paths come from a case-insensitive file system.
    const Profile otherCase = openProfile(QStringLiteral("_USER/dimmer.FPX2"));
    QVERIFY(otherCase->isLoaded());
    // The path takes the spelling found on disk, not the one asked for, so two requests in
    // different case end up with equal paths.
    QCOMPARE(otherCase->path(), QStringLiteral("_user/Dimmer.fpx2"));
    QCOMPARE(otherCase->channelCount(), 1);

    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    const QString copy = outside.filePath(QStringLiteral("Dimmer.fpx2"));
    QVERIFY(QFile::copy(testLibrary() + QStringLiteral("_user/Dimmer.fpx2"), copy));
    const Profile elsewhere = openProfile(copy);
    QVERIFY(elsewhere->isLoaded());
    // A file outside the library has nothing to be relative to and keeps its full path.
    QCOMPARE(elsewhere->path(), copy);
}

// Reloading takes the content of the file anew but keeps what makes this object itself: its path,
// its uuid and, where the file still has it, its mode. The file is changed, removed and put back
// between the steps, so the order of the blocks matters.
void tst_CFPXFixture::reloadKeepsPathUuidAndMode()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    // The override has to be in place before the profile is opened, because opening and reload()
    // both have to find the copy in the temporary folder.
    setProfileLibraryPathOverride(root.path());
    const QString file = root.filePath(QStringLiteral("_user/Head.fpx2"));
    QVERIFY(writeAll(file, readAll(testLibrary() + QStringLiteral("_user/MovingHead.fpx2"))));

    const Profile p = openProfile(QStringLiteral("_user/Head.fpx2"));
    const QString uuid = p->uuid();
    // Mode 3 is the one that opening selects, so switching to 0 first shows that reloading returns
    // to the mode in use and not to the first one.
    QVERIFY(p->setCurrentMode(0));
    p->reload();
    QCOMPARE(p->path(), QStringLiteral("_user/Head.fpx2"));
    QCOMPARE(p->uuid(), uuid);
    QCOMPARE(p->currentModeIndex(), 0);
    QCOMPARE(p->modeCount(), 2);
    QCOMPARE(p->beamAt(0)->channels().size(), 5);
    QVERIFY(p->wheelImages().isEmpty());

    // The file now holds a profile without mode 3 and with another uuid.
    QVERIFY(p->setCurrentMode(3));
    QVERIFY(writeAll(file, readAll(testLibrary() + QStringLiteral("_user/PanTilt16.fpx2"))));
    p->reload();
    // The new file brings another uuid, and the profile still keeps its own. Whatever refers to
    // the profile by uuid finds it after the file has been exchanged.
    QCOMPARE(p->uuid(), uuid);
    QCOMPARE(p->path(), QStringLiteral("_user/Head.fpx2"));
    QCOMPARE(p->modeCount(), 1);
    // Mode 3 no longer exists, so the one mode of the new file, with index 0, becomes current.
    // Wheels and beams have to follow it, or they would still describe channels that are gone.
    QCOMPARE(p->currentModeIndex(), 0);
    QCOMPARE(p->channelCount(), 6);
    QVERIFY(p->wheelImages().isEmpty());
    QCOMPARE(p->beamAt(0)->channels().size(), 6);

    // A file that went away changes nothing.
    QVERIFY(QFile::remove(file));
    p->reload();
    // The 6 channels are those of the previous reading, so the old content may be dropped only
    // once the new file has been read.
    QCOMPARE(p->channelCount(), 6);

    // Reloading decodes the file as opening does.
    QVERIFY(writeAll(file, readAll(testLibrary() + QStringLiteral("_imported/RgbParUtf8.fpx2"))));
    p->reload();
    QCOMPARE(p->creator(), QStringLiteral("Zo\u00eb"));
    QCOMPARE(p->uuid(), uuid);
    QCOMPARE(p->modeCount(), 2);
}

// Two profiles count as the same only if the current mode agrees too: after b switches to mode 0
// it no longer equals a, though both come from one file.
void tst_CFPXFixture::identityAndVisualSettings()
{
    const Profile a = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    const Profile b = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    QVERIFY(a->isSameAs(b.get()));
    QVERIFY(b->setCurrentMode(0));
    QVERIFY(!a->isSameAs(b.get()));
    QVERIFY(!a->isSameAs(nullptr));
    const Profile other = openProfile(QStringLiteral("_user/TwoBeam.fpx2"));
    QVERIFY(!a->isSameAs(other.get()));

    QCOMPARE(a->fileBaseName(), QStringLiteral("movinghead"));
    a->setPath(QStringLiteral("_temp/STRIP_RGB_10.FPX2"));
    QCOMPARE(a->fileBaseName(), QStringLiteral("strip_rgb_10"));
    // The extension is taken off repeatedly, not just once: "a.fpx2.fpx2" becomes "a" and not
    // "a.fpx2".
    a->setPath(QStringLiteral("a.fpx2.fpx2"));
    QCOMPARE(a->fileBaseName(), QStringLiteral("a"));

    CFPXVisualSettings s;
    // Neighbouring fields get different values, and the two invert flags are opposed, so fields
    // exchanged on the way in or out would show.
    s.sizeX = 1; s.sizeY = 2; s.sizeZ = 3; s.fixtureType = 8; s.beamType = 1;
    s.objectFile2 = QStringLiteral(":/FIXTURES/OBJECTS/PANEL"); s.lampOutput = 4; s.lampTemperature = 5;
    s.beamOpening = 6; s.beamOpening2 = 7; s.invertPan = false; s.invertTilt = true;
    s.panRange = 8; s.tiltRange = 9; s.panTime = 10; s.tiltTime = 11;
    a->setVisualSettings(s);
    const CFPXVisualSettings back = a->visualSettings();
    QCOMPARE(back.objectFile2, s.objectFile2);
    QCOMPARE(back.fixtureType, 8);
    QVERIFY(back.invertTilt && !back.invertPan);
    QCOMPARE(back.tiltTime, 11);
    QCOMPARE(a->lampOutput(), 4);
    // The visual settings hold only part of the properties. The creator is not among them and must
    // be left alone.
    QCOMPARE(a->creator(), b->creator());
}

// Copies the description of a fixture but not its identity or content: the uuid, path, loaded
// state, modes and beams all stay those of the empty profile.
void tst_CFPXFixture::copyOfProperties()
{
    const Profile source = openProfile(QStringLiteral("_user/MovingHead.fpx2"));
    // Given a value on purpose. Without it the check below would also pass if this property were
    // copied from an empty one.
    source->setObjectFile2(QStringLiteral("model"));
    const Profile copy(QtFPX::instance()->builder()->createEmptyProfile());
    copy->copyPropertiesFrom(*source);

    QVERIFY(copy->uuid() != source->uuid());
    QVERIFY(!copy->isLoaded());
    QVERIFY(copy->path().isEmpty());
    QVERIFY(copy->objectFile2().isEmpty());
    QCOMPARE(copy->modeCount(), 0);
    QCOMPARE(copy->beamCount(), 0);
    // The index comes along although the copy has no modes yet, so it names a mode only after one
    // with that index has been added.
    QCOMPARE(copy->currentModeIndex(), 3);
    QCOMPARE(copy->lampReference(), source->lampReference());
    QCOMPARE(copy->color(), source->color());
    QCOMPARE(copy->invertPan(), true);
    QCOMPARE(int(copy->tiltCenter()), 64);
    QCOMPARE(copy->drawingType(), 2);
    QCOMPARE(copy->creator(), source->creator());
}

// Read, write, read again: the second profile equals the first, and the
// document written equals the source the file was made from, compared by an
// XML reader of another language.
void tst_CFPXFixture::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"Dimmer", "RgbPar", "MovingHead", "TwoBeam", "PanTilt16"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_CFPXFixture::roundTrip()
{
    QFETCH(QString, name);
    const QString path = QStringLiteral("_user/%1.fpx2").arg(name);
    const Profile first = openProfile(path);
    QVERIFY(first->isLoaded());
    const QByteArray document = first->fileDocument(false);
    // The document has no XML declaration and is a single line, in keeping with the text written
    // out in writtenLibraryInStoredOrder().
    QVERIFY(!document.startsWith("<?xml"));
    QVERIFY(!document.contains('\n'));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    // Reading back with the same library could hide an error made alike in both directions. The
    // script compares with the separate source file and reports a difference through its exit code
    // and output.
    if (!m_python.isEmpty()) {
        const QString written = root.filePath(QStringLiteral("written.xml"));
        QVERIFY(writeAll(written, document));
        QProcess compare;
        compare.start(m_python, {dataPath(QStringLiteral("xml_equal.py")),
                                 dataPath(QStringLiteral("sources/%1.xml").arg(name)), written});
        QVERIFY(compare.waitForFinished());
        QVERIFY2(compare.exitCode() == 0, compare.readAllStandardOutput().constData());
    }

    // Redirected only now, since the first profile had to come from the test library. The same
    // relative path leads to the saved copy from here on.
    setProfileLibraryPathOverride(root.path());
    QVERIFY(first->saveFile(root.filePath(path), false));
    const QByteArray stored = readAll(root.filePath(path));
    // The element name must not be readable in the stored bytes: a saved file is encoded, while
    // the document from fileDocument() is plain text.
    QVERIFY(!stored.contains("FPXLIBRARY"));
    const Profile second = openProfile(path);
    QVERIFY(second->isLoaded());
    QCOMPARE(describe(*second), describe(*first));
    // The description could miss a property that it does not list. Comparing the bytes written the
    // second time covers whatever the document holds.
    QCOMPARE(second->fileDocument(false), document);
    exerciseLookups(*second);

    // Embedded in a project, only the current mode goes.
    const QByteArray embedded = first->fileDocument(true);
    // The blank after the name keeps the enclosing FPXMODES element out of the count.
    QCOMPARE(embedded.count("<FPXMODE "), 1);
    QVERIFY(embedded.contains("FPXNBMODE=\"1\""));
}

// The stored form written out by hand, attribute by attribute in the order
// profile files keep: every property carries a value of its own, so a
// swapped pair or a wrong attribute name shows.
void tst_CFPXFixture::writtenLibraryInStoredOrder()
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    const Profile p(builder->createEmptyProfile());
    p->setUuid(QStringLiteral("0b5e7a90-1c2d-4e3f-8a4b-5c6d7e8f9012"));
    p->setPath(QStringLiteral("_user/Order.fpx2"));
    p->setFamily(1);
    p->setFixtureType(2);
    p->setSize(3, 4, 5);
    p->setWeight(6);
    p->setBeamOpening(7);
    p->setBeamOpening2(8);
    p->setPanRange(9);
    p->setTiltRange(10);
    p->setPanTime(11);
    p->setTiltTime(12);
    p->setPanCenter(13);
    // 214 breaks the run of numbers on purpose: it is above 127, so it would come out negative if
    // the byte were treated as signed anywhere on the way.
    p->setTiltCenter(214);
    p->setLampPower(15);
    p->setLampOutput(16);
    p->setLampLife(17);
    p->setLampTemperature(18);
    p->setLampType(QStringLiteral("T19"));
    p->setLampReference(QStringLiteral("R20"));
    p->setBeamType(21);
    p->setIcon(QStringLiteral("I22"));
    p->setObjectFile(QStringLiteral("O23"));
    p->setObjectFile2(QStringLiteral("P24"));
    // The three parts pack to 1 * 65536 + 2 * 256 + 3 = 66051, the number expected in the
    // document. In another order the number would be different.
    p->setColor(QColor(1, 2, 3));
    p->setRdmManufacturerName(QStringLiteral("M26"));
    p->setRdmManufacturerId(27);
    p->setRdmFixtureName(QStringLiteral("F28"));
    p->setRdmFixtureId(29);
    p->setDrawingType(30);
    p->setInvertPan(true);
    p->setInvertTilt(false);
    p->setCreator(QStringLiteral("C33"));
    // Beam and profile each receive the position. The expected text holds them a hundred times
    // larger, as -25 and 12.5, then 150 and -200.
    for (const QPointF &at : {QPointF(-0.25, 0.125), QPointF(1.5, -2)}) {
        CFPXBeam *beam = builder->createBeam(p.get());
        beam->setPosition(float(at.x()), float(at.y()));
        p->addBeam(beam, at);
    }
    p->addMode(builder->createMode());

    const QByteArray expected =
        "<HVXFILE><FPXLIBRARY FPXFIXUID=\"0b5e7a90-1c2d-4e3f-8a4b-5c6d7e8f9012\" FPXNAME=\"_user/Order.fpx2\">"
        "<FPXPROPERTIES FPXFIXTFAMILY=\"1\" FPXFIXTTYPE=\"2\" FPXSIZEX=\"3\" FPXSIZEY=\"4\" FPXSIZEZ=\"5\""
        " FPXWEIGHT=\"6\" FPXBEAMOPENING=\"7\" FPXBEAMOPENING2=\"8\" FPXAMPLIPAN=\"9\" FPXAMPLITILT=\"10\""
        " FPXTIMEPAN=\"11\" FPXTIMETILT=\"12\" FPXPANCENTER=\"13\" FPXTILTCENTER=\"214\" FPXLAMPPOWER=\"15\""
        " FPXLAMPLUX=\"16\" FPXLAMPLIFE=\"17\" FPXLAMPTEMP=\"18\" FPXLAMPTYPE=\"T19\" FPXLAMPREF=\"R20\""
        " FPXBEAMTYPE=\"21\" FPXICON=\"I22\" FPX3DOBJECTFILE=\"O23\" FPX3DOBJECTFILE2=\"P24\" FPXCOLOR=\"66051\""
        " FPXRDMMANUFACTURERNAME=\"M26\" FPXRDMMANUFACTURERID=\"27\" FPXRDMFIXTURENAME=\"F28\""
        " FPXRDMFIXTUREID=\"29\" FPXTYPEDRAW=\"30\" FPXINVPAN=\"1\" FPXINVTILT=\"0\" FPXCREATOR=\"C33\">"
        "<FPXBEAMS FPXNBBEAM=\"2\"><FPXBEAM FPXBEAMPOSX=\"-25\" FPXBEAMPOSY=\"12.5\"/>"
        "<FPXBEAM FPXBEAMPOSX=\"150\" FPXBEAMPOSY=\"-200\"/></FPXBEAMS></FPXPROPERTIES>"
        "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"0\"/></FPXMODES>"
        "</FPXLIBRARY></HVXFILE>";
    QCOMPARE(p->fileDocument(true), expected);
    // With a single mode, writing only the current one and writing all of them must give the same
    // bytes.
    QCOMPARE(p->fileDocument(false), expected);
}

// Names may hold any character (a profile with its own UTF-8 declaration
// brings them in), while written files are Latin-1 without declaration.
// Nothing may be lost on the way, and nothing written after such a name.
void tst_CFPXFixture::textsOutsideLatin1SurviveWriting()
{
    const Profile p = openProfile(QStringLiteral("_user/RgbPar.fpx2"));
    // The name mixes a Latin-1 letter, two characters beyond Latin-1 and one beyond 16 bits, which
    // QString holds as two units.
    const QString creator = QStringLiteral("Zo\u00eb \u20ac \u2192 ") + QString::fromUtf8("\xF0\x9F\x92\xA1");
    const QString channelName = QStringLiteral("\u03a9 wash");
    p->setCreator(creator);
    p->channelAt(0)->setName(channelName);

    const QByteArray document = p->fileDocument(false);
    // The Latin-1 letter stays one byte, and the others become numeric references. The last one
    // must be a single reference, 128161, because a reference for each half of the pair would not
    // be valid XML.
    QVERIFY(document.contains("FPXCREATOR=\"Zo\xeb &#8364; &#8594; &#128161;\""));
    QVERIFY(document.contains("FPXCHANNELNAME=\"&#937; wash\""));
    // The complete end shows that writing went on to the last element after the wide names.
    QVERIFY(document.endsWith("</FPXMODES></FPXLIBRARY></HVXFILE>"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    setProfileLibraryPathOverride(root.path());
    QVERIFY(p->saveFile(root.filePath(QStringLiteral("_user/Wide.fpx2")), false));
    const Profile back = openProfile(QStringLiteral("_user/Wide.fpx2"));
    QCOMPARE(back->creator(), creator);
    QCOMPARE(back->channelAt(0)->getName(), channelName);
    QCOMPARE(back->modeCount(), 2);
    QCOMPARE(back->channelCount(1), 5);

    // Without Python the test ends here and still passes, as the checks above have been made
    // already.
    if (m_python.isEmpty())
        return;
    const QString written = root.filePath(QStringLiteral("written.xml"));
    QVERIFY(writeAll(written, document));
    QProcess python;
    // The document has no declaration, and an XML reader then assumes UTF-8, in which the lone
    // byte EB is an error. The script therefore puts a Latin-1 declaration in front before
    // parsing, and returns the name as UTF-8.
    python.start(m_python, {QStringLiteral("-c"),
                            QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                                           "d = open(sys.argv[1], 'rb').read()\n"
                                           "r = E.fromstring(b'<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>' + d)\n"
                                           "sys.stdout.buffer.write(r.find('FPXLIBRARY/FPXPROPERTIES').get('FPXCREATOR').encode('utf-8'))"),
                            written});
    QVERIFY(python.waitForFinished());
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()), creator);
}

// A written file has no declaration; the words of one inside a name must not
// make the reader take the Latin-1 bytes after them as UTF-8.
void tst_CFPXFixture::declarationWordsInsideANameKeepLatin1()
{
    const Profile p = openProfile(QStringLiteral("_user/RgbPar.fpx2"));
    // The letter after the declaration words is the byte E4 in the file. Taken as UTF-8 it would
    // be broken, so the name comes back whole only if the words were not believed.
    const QString name = QStringLiteral("<?xml version=\"1.0\"?> Br\u00e4u");
    p->setCreator(name);
    p->channelAt(0)->setName(QStringLiteral("Gr\u00fcn"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    setProfileLibraryPathOverride(root.path());
    QVERIFY(p->saveFile(root.filePath(QStringLiteral("_user/Declared.fpx2")), false));
    const Profile back = openProfile(QStringLiteral("_user/Declared.fpx2"));
    QCOMPARE(back->creator(), name);
    // A second name, further on in the document, shows that the encoding was right to the end and
    // not just for the creator.
    QCOMPARE(back->channelAt(0)->getName(), QStringLiteral("Gr\u00fcn"));
    QCOMPARE(back->modeCount(), 2);
    QCOMPARE(back->channelCount(1), 5);
}

// A save that runs out of room leaves the profile that was there, whole,
// and says so: the last bytes only meet the full disk when they leave the
// file's buffer.
void tst_CFPXFixture::fullDiskKeepsTheSavedProfile()
{
    const Profile p = openProfile(QStringLiteral("_user/RgbPar.fpx2"));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    setProfileLibraryPathOverride(root.path());
    const QString path = root.filePath(QStringLiteral("_user/Kept.fpx2"));
    QVERIFY(p->saveFile(path, false));
    const QByteArray saved = readAll(path);
    // The limit set below is 64 bytes. A profile that fits into it would save without trouble and
    // the test would prove nothing.
    QVERIFY(saved.size() > 64);

    // The new content differs from what is on disk, so even a complete overwrite would be noticed
    // in the comparison.
    p->setCreator(QStringLiteral("changed"));
    {
        // The block bounds the life of the limit, so that it no longer applies to the reading and
        // opening that follow.
        const zentest::FileSizeLimit full(64);
        QVERIFY(full.isActive());
        QVERIFY(!p->saveFile(path, false));
    }
    QCOMPARE(readAll(path), saved);
    // Besides the old content, the folder must hold nothing new: a save that failed may not leave
    // a half-written file next to the profile.
    QCOMPARE(QDir(root.filePath(QStringLiteral("_user"))).entryList(QDir::Files), QStringList{QStringLiteral("Kept.fpx2")});
    const Profile back = openProfile(QStringLiteral("_user/Kept.fpx2"));
    QCOMPARE(back->modeCount(), p->modeCount());
}

// --- damaged and hostile files ---------------------------------------------------

void tst_CFPXFixture::damagedProfiles_data()
{
    // The number of modes is a lower limit and the number of beams is exact. The last column marks
    // rows where the beams must also have received channels, which goes beyond the file having
    // been read.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("modes");
    QTest::addColumn<int>("beams");
    QTest::addColumn<bool>("prepared");

    QTest::newRow("truncated inside the second mode") << QStringLiteral("_damaged/Truncated.fpx2") << true << 1 << 1 << false;
    QTest::newRow("wrong channel, preset and mode counts") << QStringLiteral("_damaged/WrongCounts.fpx2") << true << 1 << 1 << false;
    QTest::newRow("fine channels without partner") << QStringLiteral("_damaged/LoneFine.fpx2") << true << 1 << 1 << true;
    QTest::newRow("indexes out of every range") << QStringLiteral("_damaged/Hostile.fpx2") << true << 1 << 2 << true;
    QTest::newRow("misplaced and nested elements") << QStringLiteral("_damaged/Malformed.fpx2") << true << 2 << 1 << false;
    QTest::newRow("no properties") << QStringLiteral("_damaged/NoProperties.fpx2") << true << 1 << 1 << true;
    QTest::newRow("no modes") << QStringLiteral("_damaged/NoModes.fpx2") << true << 0 << 1 << false;
    // No document at all is no profile.
    QTest::newRow("not XML under any key") << QStringLiteral("_damaged/Garbage.fpx2") << false << 0 << 0 << false;
    QTest::newRow("empty file") << QStringLiteral("_damaged/Empty.fpx2") << false << 0 << 0 << false;
}

void tst_CFPXFixture::damagedProfiles()
{
    QFETCH(QString, path);
    QFETCH(bool, loaded);
    QFETCH(int, modes);
    QFETCH(int, beams);
    QFETCH(bool, prepared);

    const Profile p = openProfile(path);
    QCOMPARE(p->isLoaded(), loaded);
    QVERIFY2(p->modeCount() >= modes, qPrintable(QString::number(p->modeCount())));
    QCOMPARE(p->beamCount(), beams);
    if (prepared && beams > 0) {
        int inBeams = 0;
        for (const CFPXBeam *beam : p->beams())
            inBeams += beam->channels().size();
        // Channels have to reach at least one beam, unless the current mode has none to hand out.
        QVERIFY(inBeams > 0 || p->channelCount() == 0);
    }
    exerciseLookups(*p);
    // Every mode that was read can be made current and prepared.
    for (const CFPXMode *mode : p->modes()) {
        // Switching prepares wheels and beams for modes that opening never touched, so damage in a
        // later mode comes to light here.
        QVERIFY(p->setCurrentMode(mode->index()));
        exerciseLookups(*p);
    }
    // Reloading frees what was read before and builds it again, and the lookups must not reach
    // anything from the first reading.
    p->reload();
    exerciseLookups(*p);
}

// A channel that says it is half of a pair but names no usable partner is treated as a plain
// channel. It then needs presets of its own, because there is no coarse half to copy them from.
void tst_CFPXFixture::unresolvedPairsAreOrdinaryChannels()
{
    const Profile p = openProfile(QStringLiteral("_damaged/LoneFine.fpx2"));
    QCOMPARE(p->channelCount(), 5);
    for (const CFPXChannel *c : p->channels()) {
        QVERIFY2(!c->is16BitPart(), qPrintable(c->getName()));
        QCOMPARE(c->partner(), nullptr);
        QVERIFY2(c->presetCount() > 0, qPrintable(c->getName()));
    }
    // Partner 7 of 5 channels, itself, a channel that is not a coarse half, -4.
    QCOMPARE(p->channelAt(2)->presetSet(0).first()->type(), 63);
    QCOMPARE(p->channelAt(3)->presetSet(0).first()->type(), 64);
    QCOMPARE(indexesOf(p->channelsOfFeature(CFPXChannel::Position)), (QList<int>{2, 3}));
    QCOMPARE(p->beamAt(0)->panTiltPresets().size(), 2);
}

void tst_CFPXFixture::hostileIndexesAreIgnored()
{
    const Profile p = openProfile(QStringLiteral("_damaged/Hostile.fpx2"));
    // 300 is 256 + 44, so 44 remains in the low byte. That is below 128 and therefore counts as an
    // index of its own.
    QCOMPARE(p->currentModeIndex(), 44); // 300 kept to a byte
    QCOMPARE(p->beamPositions(), (QVector<QPointF>{QPointF(0, 0), QPointF(0, -0.25)}));
    QCOMPARE(colorText(p->color()), QStringLiteral("255,255,255,255"));
    QVERIFY(!p->invertPan());
    QVERIFY(p->invertTilt());
    QCOMPARE(p->sizeX(), 0);

    const CFPXChannel *odd = p->channelAt(0);
    // Links and targets that lead nowhere turn into null pointers, so code that follows them has
    // to check before use.
    QCOMPARE(odd->linkedChannel(), nullptr);
    for (const CFPXPreset *preset : odd->presetList())
        QCOMPARE(preset->target(), nullptr);
    // A channel that names only beams which do not exist belongs to none. It is not handed to
    // every beam, as a channel without any beam list would be.
    QVERIFY(!p->beamAt(0)->hasChannel(odd));
    QVERIFY(!p->beamAt(1)->hasChannel(odd));
    QVERIFY(!p->channelAt(1)->is16BitPart());
    QVERIFY(!p->channelAt(3)->is16BitPart());
    QCOMPARE(p->wheelImages().size(), 3);
    // The wheel channel still gets an image, just one without slots, so both the pointer and the
    // count have to be expected.
    QCOMPARE(p->channelAt(1)->wheelImage()->slotCount(), 0);
    QCOMPARE(p->channelAt(4)->presetSet(0).first()->target(), nullptr);
    QVERIFY(p->beamAt(1)->hasChannel(p->channelAt(4)));
    QVERIFY(!p->beamAt(0)->hasChannel(p->channelAt(4)));
    // Stored back, the out-of-range target reads as no target.
    QVERIFY(p->fileDocument().contains("FPXPRESETTARGET=\"-1\""));
}

// A profile embedded in a project is read by the project's own reader: the
// profile must stop at its own end, whatever it holds, so that the project
// reads on.
void tst_CFPXFixture::damagedLibraryDoesNotSwallowTheDocument_data()
{
    QTest::addColumn<QString>("source");
    for (const char *name : {"WrongCounts", "LoneFine", "Hostile", "Malformed", "NoProperties", "NoModes", "Sparse",
                             "MovingHead", "PanTilt16"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_CFPXFixture::damagedLibraryDoesNotSwallowTheDocument()
{
    QFETCH(QString, source);
    QByteArray library = readAll(dataPath(QStringLiteral("sources/%1.xml").arg(source)));
    QVERIFY(!library.isEmpty());
    // Keeps the library element alone: the text starts at its opening tag, and the cut removes the
    // end tag of the outer element, which would not match inside the project below.
    library = library.mid(library.indexOf("<FPXLIBRARY"));
    library.truncate(library.indexOf("</HVXFILE>"));

    // Something follows the library at two levels, a FIXTURE beside it and a SENTINEL one level
    // up. Reading one element too far or too few would miss one of them.
    const QByteArray project = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PROJECT><PATCH><FIXTURES>" + library
        + "<FIXTURE NAME=\"after\"/></FIXTURES><SENTINEL/></PATCH><SCENES/></PROJECT>";
    QXmlStreamReader reader(project);
    while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("FPXLIBRARY")))
        reader.readNext();
    // The loop above also ends when the document does. Standing on a start element means that the
    // library was found.
    QVERIFY(reader.isStartElement());

    const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
    // The result is not checked, because a damaged library may be refused. Where the reader stands
    // afterwards is what matters, in success and failure alike.
    p->readXml(reader, false);
    QVERIFY(!reader.hasError());
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("FPXLIBRARY"));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("FIXTURE"));
    QCOMPARE(reader.attributes().value(QLatin1String("NAME")).toString(), QStringLiteral("after"));
    // Moves to the end of FIXTURE, so the next call meets the end of FIXTURES and returns false,
    // and the one after it can enter SENTINEL.
    reader.skipCurrentElement();
    QVERIFY(!reader.readNextStartElement()); // end of FIXTURES
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));
    exerciseLookups(*p);
}

namespace {

// One deterministic change to a profile document: a number swapped for a
// hostile one (the document stays well-formed), or a slice of it cut out or
// repeated (it may not).
QByteArray mutate(QByteArray doc, QRandomGenerator &random)
{
    // These values lie at the edges: around zero, on both sides of a byte, at the ends of 32 bits
    // and beyond them, then words that are no number, and nothing at all. None of them holds a
    // quote or an angle bracket, so the attribute stays intact around them.
    static const QByteArray hostile[] = {"-1", "0", "1", "255", "256", "65535", "-2147483648",
                                         "2147483647", "99999999999", "nan", "x", ""};
    // Kinds 0 and 1 both replace a value, so about half of the changes do that, while 2 cuts and 3
    // repeats.
    const int kind = random.bounded(4);
    if (kind <= 1) {
        // Replace the value of a random attribute.
        int quote = -1;
        // A search that starts behind the last attribute finds nothing, hence several tries. If
        // all of them fail, the document is returned unchanged, which is harmless to the caller.
        for (int tries = 0; tries < 8 && quote < 0; ++tries) {
            const int at = doc.indexOf("=\"", random.bounded(doc.size()));
            // The match starts at '=', so the opening quote is one further. In A="12" the match is
            // at 1, the quote at 2 and the closing quote at 5, and the 2 characters from 3 on are
            // replaced.
            quote = at < 0 ? -1 : at + 1;
        }
        if (quote < 0)
            return doc;
        const int end = doc.indexOf('"', quote + 1);
        if (end < 0)
            return doc;
        const QByteArray &value = hostile[random.bounded(int(sizeof hostile / sizeof hostile[0]))];
        return doc.replace(quote + 1, end - quote - 1, value);
    }
    // Cut or repeat the text between two tag openings.
    const int a = doc.indexOf('<', random.bounded(doc.size()));
    if (a < 0)
        return doc;
    // The second opening is looked for up to about 400 characters on, which keeps a single change
    // from removing most of the document. The inner qMax() keeps the bound at 1 or more, as a
    // random number below 0 makes no sense.
    const int b = doc.indexOf('<', a + 1 + random.bounded(qMax(1, qMin(400, doc.size() - a))));
    if (b < 0)
        return doc;
    const QByteArray slice = doc.mid(a, b - a);
    // For <A/><B/> with both openings found, cutting leaves <B/> and repeating gives <A/><A/><B/>.
    // If the slice holds only a start or an end tag, the document is no longer balanced, which is
    // why the caller tests it with wellFormed().
    return kind == 2 ? doc.remove(a, b - a) : doc.insert(b, slice);
}

// Reads the whole document with the same Qt reader that the profiles use. The loop also stops at
// the first error, since atEnd() is true from then on.
bool wellFormed(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

void tst_CFPXFixture::mutatedProfilesAreReadSafely_data()
{
    QTest::addColumn<QString>("source");
    for (const char *name : {"MovingHead", "TwoBeam", "PanTilt16", "Sparse"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Profiles come from anywhere. Whatever a change does to one, reading it
// never crashes, never leaves dangling objects behind the lookups, writes
// back, and, while the document is well-formed, leaves the reader on the
// library's end so that the rest of a project still reads.
void tst_CFPXFixture::mutatedProfilesAreReadSafely()
{
    QFETCH(QString, source);
    QByteArray library = readAll(dataPath(QStringLiteral("sources/%1.xml").arg(source)));
    QVERIFY(!library.isEmpty());
    library = library.mid(library.indexOf("<FPXLIBRARY"));
    library.truncate(library.indexOf("</HVXFILE>"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("_user")));
    setProfileLibraryPathOverride(root.path());

    // The seed depends only on the row's name, so each row gets its own series of changes and a
    // failing round can be repeated by running the row again.
    QRandomGenerator random(0x5eed0000u + quint32(qHash(source)));
    for (int round = 0; round < 300; ++round) {
        QByteArray changed = library;
        // One to three changes are laid on top of each other, always starting from the undamaged
        // library and not from the previous round.
        for (int n = 1 + random.bounded(3); n > 0; --n)
            changed = mutate(changed, random);
        const QByteArray project = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><PROJECT><FIXTURES>" + changed
            + "</FIXTURES><SENTINEL/></PROJECT>";
        // Judged before reading, and on the whole project, because a stray end tag inside the
        // library can close the elements around it.
        const bool intact = wellFormed(project);

        QXmlStreamReader reader(project);
        while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String("FPXLIBRARY")))
            reader.readNext();
        if (!reader.isStartElement())
            continue; // the change removed the library itself

        const Profile p(QtFPX::instance()->builder()->createEmptyProfile());
        p->readXml(reader, false);
        // Once the document itself is broken, no position can be promised. The lookups and the
        // saving below are still checked in that case.
        if (intact) {
            QVERIFY2(reader.isEndElement() && reader.name() == QLatin1String("FPXLIBRARY"),
                     qPrintable(QStringLiteral("round %1 stopped inside the library").arg(round)));
            QVERIFY(!reader.readNextStartElement()); // end of FIXTURES
            QVERIFY2(reader.readNextStartElement() && reader.name() == QLatin1String("SENTINEL"),
                     qPrintable(QStringLiteral("round %1 swallowed the document").arg(round)));
        }
        exerciseLookups(*p);
        // A failed check inside exerciseLookups() leaves only that function, so without this
        // question the loop would carry on. The message adds the round, which the failure itself
        // does not name.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1 of %2").arg(round).arg(source)));

        // What was read saves as a file and opens again.
        QVERIFY(p->saveFile(root.filePath(QStringLiteral("_user/Mutated.fpx2")), false));
        // The same file is overwritten in every round, so opening it also shows that the save
        // replaced the earlier content completely.
        const Profile q = openProfile(QStringLiteral("_user/Mutated.fpx2"));
        // What was read once, even from a damaged document, must be stable: saving may not lose a
        // mode or add one.
        QCOMPARE(q->modeCount(), p->modeCount());
        exerciseLookups(*q);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("re-read of round %1 of %2").arg(round).arg(source)));
    }
}

// Provides the program's entry point for this class. The moc file is included after it because the
// class with Q_OBJECT is declared in a source file and not in a header.
ZEN_TEST_MAIN(tst_CFPXFixture)
#include "tst_CFPXFixture.moc"

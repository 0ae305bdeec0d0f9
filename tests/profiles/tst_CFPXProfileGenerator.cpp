/*
 * Builds strip and matrix profiles from one-cell source profiles and checks both the objects
 * returned and the files saved for them. A source comes from the built-in resources, from XML in
 * the test or from a bare fixture. The generator copies its channels once per cell, gives each
 * cell a beam and saves the result under "_temp" in the profile library. Before each test or data
 * row init() points the library override at a new temporary folder, and cleanup() undoes this, so
 * files from one run can't reach the next. The path a profile reports is relative to that library,
 * and reading back goes through it.
 */
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFPXProfileGenerator.h"
#include "MatrixArrangement.h"
#include "ProfileLibrary.h"
#include "REZErivu.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

namespace {

using Profile = std::unique_ptr<CFPXFixture>;

// Loads a cell from the application's resources, so it doesn't depend on the temporary library. A
// failed load still gives a non-null pointer; a test that needs the cell to be there has to check
// isLoaded() itself.
Profile builtIn(const QString &name)
{
    Profile p(new CFPXFixture(QStringLiteral(":/FPXFiles/%1.fpx2").arg(name), false));
    return p;
}

// Turns the serialised profile into text for comparing. Latin-1 maps every byte to one character,
// so two equal strings mean two byte-for-byte equal documents.
QString documentOf(const CFPXFixture &profile)
{
    return QString::fromLatin1(profile.fileDocument(true));
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so a test may
// block, replace or fill the library without putting it back.
class tst_CFPXProfileGenerator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stripOfTenRgbCells();
    void matrixOfEightByFour();
    void channelCountsFollowTheCells_data();
    void channelCountsFollowTheCells();
    void generatedFileReadsBackEqual_data();
    void generatedFileReadsBackEqual();
    void fileIsReadableWithoutOurReader();
    void generatingAgainOverwritesWithANewUuid();
    void unwritableTempFolderKeepsTheBareName();
    void missingLibraryFolderIsNotMade();
    void sourceWithoutChannels();
    void sizesWithoutCellsGiveNoProfile_data();
    void sizesWithoutCellsGiveNoProfile();
    void cellIndexesMoveWithTheirCell();

private:
    // Owns the folder on disk; resetting it deletes the folder with everything the test wrote.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Ends in a slash, because the tests append relative profile paths to it directly.
    QString m_library;
};

void tst_CFPXProfileGenerator::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_library = m_folder->path() + QStringLiteral("/Tessary/");
    // The library itself has to exist before a profile is generated. Without it the generator
    // saves nothing and returns the bare file name, and the tests that expect "_temp/" in the path
    // would fail.
    QVERIFY(QDir().mkpath(m_library));
    setProfileLibraryPathOverride(m_library);
}

void tst_CFPXProfileGenerator::cleanup()
{
    // The override goes first, so the library path doesn't name a folder that has just been
    // deleted.
    setProfileLibraryPathOverride(QString());
    m_folder.reset();
}

// Follows one strip in full detail. Ten cells of three channels give 30 channels, and channel k of
// cell i sits at 3 * i + k, so cell 4 holds channels 12 to 14.
void tst_CFPXProfileGenerator::stripOfTenRgbCells()
{
    const Profile source = builtIn(QStringLiteral("RGB"));
    QVERIFY(source->isLoaded());
    QCOMPARE(source->channelCount(), 3);

    // The generator hands over a raw pointer, and the Profile takes ownership of it.
    const Profile strip(source->createStripProfile(10));
    QVERIFY(strip);
    QCOMPARE(strip->path(), QStringLiteral("_temp/STRIP_RGB_10.fpx2"));
    QVERIFY(QFile::exists(m_library + QStringLiteral("_temp/STRIP_RGB_10.fpx2")));
    // This 10 marks a strip and isn't the cell count: the three-cell strip in
    // fileIsReadableWithoutOurReader() has type 10 too.
    QCOMPARE(strip->fixtureType(), 10);
    QCOMPARE(strip->modeCount(), 1);
    QCOMPARE(strip->modeAt(0)->index(), 0);
    QCOMPARE(strip->channelCount(), 30);
    QCOMPARE(strip->beamCount(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(strip->beamPositions().at(i), QPointF(i, 0));
        QCOMPARE(strip->beamAt(i)->posX(), float(i));
        QCOMPARE(strip->beamAt(i)->posY(), 0.0f);
        // Each beam drives exactly its own cell's three channels.
        QCOMPARE(strip->beamAt(i)->channels().size(), 3);
        for (int k = 0; k < 3; ++k) {
            CFPXChannel *channel = strip->channelAt(3 * i + k);
            QCOMPARE(channel->beamIndexes(), QVector<int>({i}));
            // Compares pointers, so the beam must refer to the strip's own channel objects, in
            // channel order, and not to equal copies.
            QCOMPARE(strip->beamAt(i)->channels().at(k), channel);
            QCOMPARE(channel->getType(), 25 + k);
            QCOMPARE(channel->index(), 3 * i + k);
        }
        QCOMPARE(strip->beamAt(i)->colorSystem(), int(CFPXBeam::Additive));
    }
    QCOMPARE(strip->sizeX(), 1);
    QCOMPARE(strip->sizeY(), 1);
    QCOMPARE(strip->sizeZ(), 1);
    QCOMPARE(strip->lampOutput(), 50);
    QCOMPARE(strip->beamOpening(), 20);
    QCOMPARE(strip->beamOpening2(), 20);
    QCOMPARE(strip->objectFile2(), QStringLiteral(":/FIXTURES/OBJECTS/PANEL"));
    // Copied from the cell.
    QCOMPARE(strip->creator(), source->creator());
    QCOMPARE(strip->lampTemperature(), source->lampTemperature());
    QCOMPARE(strip->icon(), source->icon());
    // The identity is the exception to the copying: a strip that kept the cell's uuid could not be
    // told from the cell.
    QVERIFY(strip->uuid() != source->uuid());
}

void tst_CFPXProfileGenerator::matrixOfEightByFour()
{
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile matrix(source->createMatrixProfile(8, 4, 1));
    QVERIFY(matrix);
    QCOMPARE(matrix->path(), QStringLiteral("_temp/MATRIX_RGB_8_4_1.fpx2"));
    QCOMPARE(matrix->fixtureType(), 11);
    QCOMPARE(matrix->beamCount(), 32);
    QCOMPARE(matrix->channelCount(), 96);

    // A small matrix with another arrangement checks the order of the cells against
    // matrixArrangement().
    const Profile snake(source->createMatrixProfile(3, 2, 5));
    // The sizes swap places here: createMatrixProfile() takes 3 columns and then 2 rows,
    // matrixArrangement() takes the rows first.
    const QList<QPoint> cells = matrixArrangement(2, 3, 5);
    // The loop below runs over this list, so an empty one would pass without comparing a single
    // position.
    QCOMPARE(cells.size(), 6);
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(snake->beamPositions().at(i), QPointF(cells.at(i)));
    QCOMPARE(snake->path(), QStringLiteral("_temp/MATRIX_RGB_3_2_5.fpx2"));
}

// The expected channel count is cells times channels per cell: the 4 by 4 RGBCW matrix has 16
// cells of 5 channels, which makes 80. Matrix names end in 9 because the test passes that
// arrangement for every matrix row.
void tst_CFPXProfileGenerator::channelCountsFollowTheCells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("columns"); // 0: a strip of `rows` cells
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("single strip 16") << "SINGLE" << 0 << 16 << 16 << "STRIP_SINGLE_16.fpx2";
    QTest::newRow("rgbw strip 5") << "RGBW" << 0 << 5 << 20 << "STRIP_RGBW_5.fpx2";
    QTest::newRow("rgba matrix 2x3") << "RGBA" << 2 << 3 << 24 << "MATRIX_RGBA_2_3_9.fpx2";
    QTest::newRow("wwcw strip 7") << "WWCW" << 0 << 7 << 14 << "STRIP_WWCW_7.fpx2";
    QTest::newRow("rgbcw matrix 4x4") << "RGBCW" << 4 << 4 << 80 << "MATRIX_RGBCW_4_4_9.fpx2";
    QTest::newRow("bgr strip 1") << "BGR" << 0 << 1 << 3 << "STRIP_BGR_1.fpx2";
}

void tst_CFPXProfileGenerator::channelCountsFollowTheCells()
{
    QFETCH(QString, cell);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, channels);
    QFETCH(QString, fileName);
    const Profile source = builtIn(cell);
    QVERIFY2(source->isLoaded(), qPrintable(cell));
    const Profile generated(columns == 0
                                ? source->createStripProfile(rows)
                                : source->createMatrixProfile(columns, rows, 9));
    QCOMPARE(generated->channelCount(), channels);
    QCOMPARE(generated->beamCount(), columns == 0 ? rows : columns * rows);
    QCOMPARE(generated->path(), "_temp/" + fileName);
}

void tst_CFPXProfileGenerator::generatedFileReadsBackEqual_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("rgb strip") << "RGB" << 0 << 10;
    QTest::newRow("rgbwa matrix") << "RGBWA" << 5 << 3;
    QTest::newRow("single matrix snake") << "SINGLE" << 4 << 4;
    // One cell is a case of its own, since the file then holds no beam at all.
    QTest::newRow("one-cell strip") << "RGBW" << 0 << 1;
}

// Saves a profile, loads it again from disk and compares the two, first by single properties and
// then as whole documents.
void tst_CFPXProfileGenerator::generatedFileReadsBackEqual()
{
    QFETCH(QString, cell);
    QFETCH(int, columns);
    QFETCH(int, rows);
    const Profile source = builtIn(cell);
    const Profile generated(columns == 0
                                ? source->createStripProfile(rows)
                                : source->createMatrixProfile(columns, rows, 13));
    // Only the relative path is passed on, so everything in the second object has come from the
    // saved file.
    const Profile reread(new CFPXFixture(generated->path(), false));
    QVERIFY(reread->isLoaded());
    QCOMPARE(reread->path(), generated->path());
    QCOMPARE(reread->uuid(), generated->uuid());
    QCOMPARE(reread->fixtureType(), generated->fixtureType());
    QCOMPARE(reread->channelCount(), generated->channelCount());
    if (generated->beamCount() > 1) {
        QCOMPARE(reread->beamCount(), generated->beamCount());
        QCOMPARE(reread->beamPositions(), generated->beamPositions());
    } else {
        // A single beam is not stored; it reads back as the one beam at (0, 0).
        QCOMPARE(reread->beamCount(), 1);
    }
    // Holds for the single beam as well: though it isn't stored, the beam made on reading must
    // drive as many channels as the generated one.
    for (int i = 0; i < reread->beamCount(); ++i)
        QCOMPARE(reread->beamAt(i)->channels().size(), generated->beamAt(i)->channels().size());
    // Catches a difference in fields that aren't compared above. It stands last because a failed
    // single check says more than two long documents that differ.
    QCOMPARE(documentOf(*reread), documentOf(*generated));
}

// Decodes and parses the saved file with Python scripts. A mistake made alike in our writer and
// our reader would cancel out in the read-back test, but shows here.
void tst_CFPXProfileGenerator::fileIsReadableWithoutOurReader()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile strip(source->createStripProfile(3));
    const QString enciphered = m_library + strip->path();
    const QString plain = m_folder->filePath(QStringLiteral("plain.xml"));

    QProcess decipher;
    // Both redirections have to be set before start() to take effect. The deciphered copy lands in
    // the temporary folder and is deleted with it.
    decipher.setStandardInputFile(enciphered);
    decipher.setStandardOutputFile(plain);
    decipher.start(python, {QStringLiteral(ZEN_TEST_DATA "/rezerivu.py"), REZErivu::profileKey()});
    // Also false when the process could not start or ran into the default time limit; the exit
    // code means something only after this has succeeded.
    QVERIFY(decipher.waitForFinished());
    QCOMPARE(decipher.exitCode(), 0);

    QProcess summary;
    summary.start(python, {QStringLiteral(ZEN_TEST_DATA "/profile_summary.py"), plain});
    QVERIFY(summary.waitForFinished());
    QCOMPARE(summary.exitCode(), 0);
    // Three cells of three channels give nine channels, and beamsof names the beam of each in
    // turn. Positions are stored a hundred times larger than in the object, so the cell at x = 2
    // appears as 200. trimmed() drops the line end printed by the script.
    QCOMPARE(QString::fromLatin1(summary.readAllStandardOutput()).trimmed(),
             QStringLiteral("root=HVXFILE declared=0 name=STRIP_RGB_3.fpx2 fixttype=10 beams=3 "
                            "positions=0,0;100,0;200,0 nbmode=1 nbchannel=9 channels=9 "
                            "beamsof=0,0,0,1,1,1,2,2,2"));
    // Written in one line, as the system writes its own files.
    QFile file(plain);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains('\n'));
}

void tst_CFPXProfileGenerator::generatingAgainOverwritesWithANewUuid()
{
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile first(source->createStripProfile(4));
    const Profile second(source->createStripProfile(4));
    // The name is built from the cell and the size alone, so the second call writes to the same
    // file, and the path held by the first profile now leads to the second one's data.
    QCOMPARE(first->path(), second->path());
    QVERIFY(first->uuid() != second->uuid());
    // The file holds the second one.
    const Profile reread(new CFPXFixture(second->path(), false));
    QCOMPARE(reread->uuid(), second->uuid());
}

// A profile that can't be saved is still returned complete. The missing "_temp/" in its path is
// how a caller can tell.
void tst_CFPXProfileGenerator::unwritableTempFolderKeepsTheBareName()
{
    // A file where the folder should be: neither folder nor profile file can
    // be made.
    QFile blocker(m_library + QStringLiteral("_temp"));
    // Opening for writing creates the file, and it stays on disk after close().
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile strip(source->createStripProfile(2));
    QVERIFY(strip);
    QCOMPARE(strip->path(), QStringLiteral("STRIP_RGB_2.fpx2"));
    QCOMPARE(strip->channelCount(), 6);
}

void tst_CFPXProfileGenerator::missingLibraryFolderIsNotMade()
{
    // Only "_temp" inside an existing library is created; without a library
    // the profile still comes back, under its bare name.
    const QString missing = m_folder->path() + QStringLiteral("/Elsewhere/Tessary/");
    // Replaces the override set by init(); cleanup() clears it as usual.
    setProfileLibraryPathOverride(missing);
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile strip(source->createStripProfile(2));
    QVERIFY(strip);
    QCOMPARE(strip->path(), QStringLiteral("STRIP_RGB_2.fpx2"));
    QCOMPARE(strip->beamCount(), 2);
    QVERIFY(!QFileInfo::exists(missing));
    // The parent is checked too, since making the whole path would have left this folder behind.
    QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/Elsewhere")));
}

// Calls the generator directly with a fixture that was never loaded and only has a path. The name
// drops the folder and the suffix and turns to upper case, so "_user/Empty.fpx2" becomes EMPTY.
// Beams and the mode are made even though there are no channels to copy.
void tst_CFPXProfileGenerator::sourceWithoutChannels()
{
    CFPXFixture empty;
    empty.setPath(QStringLiteral("_user/Empty.fpx2"));
    const Profile strip(CFPXProfileGenerator::createStripProfile(empty, 3));
    QCOMPARE(strip->path(), QStringLiteral("_temp/STRIP_EMPTY_3.fpx2"));
    QCOMPARE(strip->beamCount(), 3);
    QCOMPARE(strip->modeCount(), 1);
    QCOMPARE(strip->channelCount(), 0);
}

// Rows with 0 columns ask for a strip, for which the arrangement plays no part. In the last row
// both sizes are valid, so only the arrangement can be the cause of the refusal.
void tst_CFPXProfileGenerator::sizesWithoutCellsGiveNoProfile_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("arrangement");
    QTest::newRow("empty strip") << 0 << 0 << 0;
    QTest::newRow("negative strip") << 0 << -4 << 0;
    QTest::newRow("matrix without rows") << 4 << 0 << 1;
    QTest::newRow("unknown arrangement") << 4 << 4 << 17;
}

void tst_CFPXProfileGenerator::sizesWithoutCellsGiveNoProfile()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, arrangement);
    const Profile source = builtIn(QStringLiteral("RGB"));
    const Profile generated(columns == 0
                                ? source->createStripProfile(rows)
                                : source->createMatrixProfile(columns, rows,
                                                                            arrangement));
    QVERIFY(!generated);
    // The library was fresh, so a "_temp" folder could only come from this call: the refusal has
    // to happen before anything touches the disk.
    QVERIFY(!QDir(m_library + QStringLiteral("_temp")).exists());
}

void tst_CFPXProfileGenerator::cellIndexesMoveWithTheirCell()
{
    // A cell with a 16-bit dimmer pair and a rotation preset that targets the
    // cell's wheel: every copy must pair and target inside its own cell.
    const QString cell = QStringLiteral(
        "<FPXLIBRARY FPXNAME=\"_user/Pair.fpx2\"><FPXPROPERTIES/><FPXMODES FPXNBMODE=\"1\">"
        "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"4\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\">"
        "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"4\" FPXPRESETDMXEND=\"255\"/></FPXPRESETS></FPXCHANNEL>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\"/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"5\"><FPXPRESETS FPXNBPRESET=\"1\">"
        "<FPXPRESET FPXPRESETTYPE=\"1\" FPXPRESETCOLOR=\"255\" FPXPRESETDMXEND=\"255\"/></FPXPRESETS></FPXCHANNEL>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"6\"><FPXPRESETS FPXNBPRESET=\"1\">"
        "<FPXPRESET FPXPRESETTYPE=\"3\" FPXPRESETTARGET=\"2\" FPXPRESETDMXEND=\"255\"/></FPXPRESETS></FPXCHANNEL>"
        "</FPXMODE></FPXMODES></FPXLIBRARY>");
    QXmlStreamReader reader(cell);
    // Moves the reader onto the root element, where readXml() takes over.
    reader.readNextStartElement();
    CFPXFixture source;
    QVERIFY(source.readXml(reader, false));

    const Profile strip(CFPXProfileGenerator::createStripProfile(source, 3));
    QCOMPARE(strip->channelCount(), 12);
    // One wheel image per copy, since each copy has a colour wheel channel of its own.
    QCOMPARE(strip->wheelImages().size(), 3);
    for (int cellIndex = 0; cellIndex < 3; ++cellIndex) {
        const int base = cellIndex * 4;
        CFPXChannel *coarse = strip->channelAt(base);
        CFPXChannel *fine = strip->channelAt(base + 1);
        QVERIFY(coarse->isMsb());
        QVERIFY(fine->isLsb());
        QCOMPARE(fine->pairedChannel(), coarse);
        QCOMPARE(fine->partner(), coarse);
        // Compares pointers again: a target left at the cell's own index would lead all three
        // copies to channel 2.
        QCOMPARE(strip->channelAt(base + 3)->findPreset(0)->target(), strip->channelAt(base + 2));
        QVERIFY(strip->beamAt(cellIndex)->hasDimmer());
    }
    const Profile reread(new CFPXFixture(strip->path(), false));
    QCOMPARE(documentOf(*reread), documentOf(*strip));
    // Channels 8 and 9 are the pair of the third cell. Finding them joined after a reload shows
    // that the shifted indexes are what the file holds.
    QCOMPARE(reread->channelAt(9)->pairedChannel(), reread->channelAt(8));
}

ZEN_TEST_MAIN(tst_CFPXProfileGenerator)
#include "tst_CFPXProfileGenerator.moc"

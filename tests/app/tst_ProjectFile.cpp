// The project file as the main window saves and opens it: a small full
// project goes out and comes back byte for byte, the header and the
// compressed patch are checked with readers of their own (xmllint,
// xmlstarlet, Python's base64, zlib and struct), files written by hand show
// that reading is tolerant, enciphered files open, and a save that runs out
// of disk leaves the old file as it was.
#include <QtTest>

#include "CDevice.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "ProjectSession.h"
#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QVexPoolWait.h"
#include "QZentrova5MainWindow.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexMappingManager.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "REZErivu.h"
#include "TestFiles.h"
#include "VexGlobals.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "Zentrova5ProjectFileProcedures.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

QString library()
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/Tessary")).absoluteFilePath();
}

// Works on a copy, since transformBytes changes the bytes in place. Each call uses a new REZErivu,
// so a block does not depend on the ones before it, and encipheredFiles enciphers its blocks one
// by one on that ground.
QByteArray encipher(const QByteArray &bytes)
{
    QByteArray copy = bytes;
    REZErivu().transformBytes(REZErivu::profileKey(), copy);
    return copy;
}

struct Box
{
    QString title;
    QString text;
};

// The message boxes the program would have shown, oldest first. An empty list means the user was
// told nothing, which most successful opens check.
QList<Box> g_boxes;

// Used by the test run and by the child process of failedSaveKeepsTheOldFile alike. It needs the
// QVexApplication to exist already, because the message answer is installed on that object.
void setUpModel(const QString &iniPath)
{
    // The settings file comes first, so the steps after it do not touch the user's own settings.
    // The child process passes a file of its own.
    QGlobalIni::setFilePath(iniPath);
    setBeamImageSize(36);
    if (!QtVexCore::instance()->coreBuilder())
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    CFixtureAddr::setUniverseMaximum(100);
    setProfileLibraryPathOverride(library());
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
    // The plan picture the projects name is nowhere: left missing, never asked.
    QtVexBrokenLinkFixerDialog::setAnswer([](const QString &) { return QString(); });
    static_cast<QVexApplication *>(QCoreApplication::instance())
        ->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                              QMessageBox::StandardButtons) {
            // Notes the box and answers Ok at once. A real modal box would stop an unattended run
            // until somebody clicked it.
            g_boxes.append({title, text});
            return int(QMessageBox::Ok);
        });
}

CDmxFixture *patch(CZentrova5Project *project, const QString &profilePath, int universe, int address,
                   const QString &name)
{
    // A profile that cannot be loaded gives null, and the fixture is not made. buildProject checks
    // the first two results; the third shares its profile with the first.
    CFPXFixture *profile = project->GetProfile(profilePath, 0);
    if (!profile)
        return nullptr;
    auto *fixture = new CDmxFixture(profile);
    // CDmxAddr takes the address first and the universe second, the reverse of this function's
    // parameters.
    fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
    fixture->setName(name);
    project->AddFixture(fixture);
    return fixture;
}

// A project with a little of everything the file holds. bankCount banks of
// three scenes each make the body as long as a test needs.
void buildProject(QZentrova5MainWindow &window, int bankCount)
{
    // A QVERIFY that fails in here leaves this function only. The calling test is marked as failed
    // but runs on with whatever has been built so far.
    window.createNewProject();
    CZentrova5Project *project = CZentrova5Project::instance();
    QVERIFY(project);
    CDmxFixture *par = patch(project, QStringLiteral("_user/RgbPar.fpx2"), 1, 1, QStringLiteral("Par 1"));
    CDmxFixture *head = patch(project, QStringLiteral("_user/MovingHead.fpx2"), 1, 20, QStringLiteral("Head"));
    // Par 1 and Par 2 share a profile and the head lies between them. The patch is written profile
    // by profile, so the head comes last in the file, yet reading it back has to give Par 1, Head,
    // Par 2 again.
    patch(project, QStringLiteral("_user/RgbPar.fpx2"), 2, 10, QStringLiteral("Par 2"));
    QVERIFY(par && head);

    auto *group = new CFixtureGroup(QStringLiteral("Front"));
    group->append(par);
    group->append(head);
    project->insertFixtureGroup(group, -1);

    QList<CSceneLive *> scenes;
    for (int b = 0; b < bankCount; ++b) {
        auto *bank = new CSceneBank;
        // A new project already has one bank, so the added ones count from 2. With bankCount 2 the
        // project has three banks, and the last one, at index 2, is "Bank 3".
        bank->setUniqueName(QStringLiteral("Bank %1").arg(b + 2));
        bank->setColor(QColor(10 * b, 100, 200));
        for (int s = 0; s < 3; ++s) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("Scene %1.%2").arg(b).arg(s));
            bank->addScene(scene);
            scenes << scene;
        }
        project->appendBank(bank);
    }

    CZentrovaTouchPage *page = project->createTouchPage(QStringLiteral("Stage"));
    auto *go = new CZentrovaTouchControl(2, page, QStringLiteral("Go"));
    go->setControlColor(QColor(0x12, 0x34, 0x56));
    // The preset flag makes this a picture of the program's own, so the path needs no file behind
    // it.
    go->setIconPath(QStringLiteral("icons/go.png"), true);
    go->setFlashMode(true);
    page->addControl(go);
    // The fader keeps its defaults, name and colour included. roundTripKeepsEveryByte checks that
    // a colour never set comes back as invalid and not as black.
    auto *fader = new CZentrovaTouchControl(3, page);
    fader->setGridPos(QPoint(3, 1));
    page->addControl(fader);
    project->appendTouchPage(page);

    auto *device = new CDevice(QStringLiteral("Node"), CDevice::OtherDevice);
    device->setSerial(QStringLiteral("4711"));
    device->setActive(true);
    project->insertDevice(device, -1);
    project->setBackgroundImagePath(QStringLiteral("plan/back.png"));

    // Scene 0.1 is put before Scene 0.0, against their order in the bank, so the round trip shows
    // that the order of the selection is kept.
    window.setSelectedLiveScenes({scenes.value(1), scenes.value(0)});
    window.setCurrentBankIndex(1);
    QZentrova5MainWindow::ViewConfiguration &view = window.viewConfiguration();
    // 1.5 and -12.25 have exact binary values, so the numbers written as text compare equal after
    // reading, and the header test can spell them out.
    view.zoom = 1.5f;
    view.position = QPointF(-12.25, 40);
    // The state begins with a zero byte, which would be lost if the bytes were handled as a C
    // string anywhere on their way to hexadecimal text and back.
    view.touchDockState = QByteArray::fromHex("00ff10ab");
    view.touchZooms = {100, 125};
}

bool hasTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a program; its standard output, or a null array when it failed.
QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    // With an exitCode pointer the caller judges the code, and a non-zero one still returns the
    // output. Without it, a crash or a non-zero code is logged and gives a null array.
    QProcess process;
    process.start(program, arguments);
    // This is also false when the program could not be started. The exitCode variable is then left
    // untouched, so the caller should begin with a value that does not mean success.
    if (!process.waitForFinished(60000))
        return QByteArray();
    if (exitCode)
        *exitCode = process.exitCode();
    if (!exitCode && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        qWarning().noquote() << program << arguments << process.readAllStandardError();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

} // namespace

class tst_ProjectFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QZentrova5MainWindow> m_window;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool save(const QString &file) { return m_window->saveProject(file); }
    bool open(const QString &file) { return m_window->loadProject(file); }

    // The header and CONFIGURATION of a written file, then the body given.
    static QByteArray handWritten(const QByteArray &body, const QByteArray &versionFile = "2")
    {
        // The configuration has no VIEWBACK, so these files name no background picture that could
        // be missing.
        return "<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"1\" VERSIONFILE=\"" + versionFile + "\">\n"
               "    <CONFIGURATION VIEWZOOM=\"1\" VIEWPOSX=\"0\" VIEWPOSY=\"0\" TOUCH_DOCK_MANAGER=\"\" TOUCH_ZOOMS=\"\"/>\n"
               + body + "\n</HVXFILE>\n";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Has to come before the window is made, so that the window already finds the test's
        // settings, the core builder and the profile library.
        setUpModel(path(QStringLiteral("_global.ini")));
        // The fixtures name a plan picture that is not there; every open
        // offers it.
        QtVexBrokenLinkFixerDialog::setAnswer([](const QString &) { return QString(); });
        m_window = std::make_unique<QZentrova5MainWindow>();
        m_window->setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    }

    // Only the boxes are cleared. The project of the test before stays open, so each test builds
    // or opens the one it needs.
    void init() { g_boxes.clear(); }

    void cleanupTestCase()
    {
        QtVexBrokenLinkFixerDialog::setAnswer(nullptr);
        // The project and the device list go while the window still lives. The overrides for the
        // library and the settings are lifted last, when nothing built on them is left.
        CZentrova5Project::deleteCurrentProject();
        HardwareOutputManager::instance()->setDeviceList(nullptr);
        m_window.reset();
        setProfileLibraryPathOverride(QString());
        QGlobalIni::setFilePath(QString());
    }

    // Saved, opened and saved again: the same bytes, and the parts came back.
    void roundTripKeepsEveryByte()
    {
        buildProject(*m_window, 2);
        const QString first = path(QStringLiteral("round.pxr"));
        QVERIFY(save(first));
        QVERIFY(open(first));
        QVERIFY(g_boxes.isEmpty());

        // Fetched after opening, because open replaced the instance that buildProject filled.
        CZentrova5Project *project = CZentrova5Project::instance();
        QCOMPARE(project->GetFixtureCount(), 3);
        // The counts include what a new project starts with: the group "All" before "Front", one
        // bank before the two added, and one touch page before "Stage".
        QCOMPARE(project->fixtureGroupCount(), 2);
        QCOMPARE(project->fixtureGroupAt(1)->name(), QStringLiteral("Front"));
        QCOMPARE(project->fixtureGroupAt(1)->size(), 2);
        QCOMPARE(project->bankCount(), 3);
        QCOMPARE(project->bankAt(2)->name(), QStringLiteral("Bank 3"));
        QCOMPARE(project->bankAt(2)->count(), 3);
        QCOMPARE(project->touchPageCount(), 2);
        QCOMPARE(project->touchPageAt(1)->name(), QStringLiteral("Stage"));
        QCOMPARE(project->touchPageAt(1)->controls().size(), 2);
        QCOMPARE(project->touchPageAt(1)->controls().at(1)->gridPos(), QPoint(3, 1));
        const CTouchControl *go = project->touchPageAt(1)->controls().at(0);
        QCOMPARE(go->controlColor(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(go->iconPath(), QStringLiteral("icons/go.png"));
        QVERIFY(go->presetIcon());
        QVERIFY(go->flashMode());
        QCOMPARE(go->imageId().size(), 26);
        QVERIFY(!project->touchPageAt(1)->controls().at(1)->controlColor().isValid());
        QCOMPARE(project->deviceCount(), 1);
        QCOMPARE(project->deviceAt(0)->getSerial(), QStringLiteral("4711"));
        QCOMPARE(project->backgroundImagePath(), QStringLiteral("plan/back.png"));
        QCOMPARE(project->selectedLiveBank(), 1);
        QCOMPARE(m_window->currentBankIndex(), 1);
        QCOMPARE(m_window->selectedLiveScenes().size(), 2);
        QCOMPARE(m_window->selectedLiveScenes().at(0)->name(), QStringLiteral("Scene 0.1"));
        QCOMPARE(m_window->viewConfiguration().zoom, 1.5f);
        QCOMPARE(m_window->viewConfiguration().position, QPointF(-12.25, 40));
        QCOMPARE(m_window->viewConfiguration().touchDockState, QByteArray::fromHex("00ff10ab"));
        QCOMPARE(m_window->viewConfiguration().touchZooms, (QList<int>{100, 125}));
        QCOMPARE(m_window->projectPath(), first);

        const QString second = path(QStringLiteral("round2.pxr"));
        QVERIFY(save(second));
        // The checks above look at chosen values. Comparing the two files also catches a
        // difference in those that no line here names.
        QCOMPARE(readAll(second), readAll(first));
    }

    // The file's shape, read by tools that share no code with ours.
    void independentReadersAgree()
    {
        buildProject(*m_window, 1);
        const QString file = path(QStringLiteral("shape.pxr"));
        QVERIFY(save(file));
        const QByteArray bytes = readAll(file);
        // The start of the file, character for character: the order of the attributes, the blanks
        // and the way numbers are written all count. A change to the header's writer or the build
        // number has to be made here too.
        const QByteArray head("<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"25.0905.165.111\" VERSIONFILE=\"2\">\n"
                              "    <CONFIGURATION VIEWZOOM=\"1.5\" VIEWPOSX=\"-12.25\" VIEWPOSY=\"40\" "
                              "VIEWBACK=\"plan/back.png\" TOUCH_DOCK_MANAGER=\"00ff10ab\" TOUCH_ZOOMS=\"100,125\"/>\n");
        QCOMPARE(bytes.left(head.size()), head);

        // The header has been checked by now, so that part runs even on a machine without the two
        // tools.
        if (!hasTool("xmllint") || !hasTool("xmlstarlet"))
            QSKIP("xmllint and xmlstarlet come with libxml2-utils and xmlstarlet (scripts/install-deps.sh)");
        // Starts at -1, so an xmllint that never ran cannot be taken for one that returned 0.
        int code = -1;
        run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &code);
        QCOMPARE(code, 0);
        const QByteArray order = run(QStringLiteral("xmlstarlet"),
                                     {QStringLiteral("sel"), QStringLiteral("-t"), QStringLiteral("-m"),
                                      QStringLiteral("/HVXFILE/*"), QStringLiteral("-v"), QStringLiteral("name()"),
                                      QStringLiteral("-n"), file});
        QCOMPARE(order, QByteArray("CONFIGURATION\nPATCHS\nFIXTUREGROUPS\nSCENES\nSHORTCUTS\nTOUCH\nDEVICES\n"));

        // qCompress puts the length of the plain text, four bytes with the highest first, before a
        // zlib stream. The script cuts that prefix off, unpacks the rest with Python's zlib and
        // compares the stored length with the real one.
        const QString script = QStringLiteral(
            "import base64, struct, sys, zlib, xml.etree.ElementTree as ET\n"
            "data = ET.parse(sys.argv[1]).getroot().find('PATCHS').get('DATA')\n"
            "assert len(data) % 4 == 0\n"
            "raw = base64.b64decode(data, validate=True)\n"
            "text = zlib.decompress(raw[4:])\n"
            "print(raw[4:6].hex(), struct.unpack('>I', raw[:4])[0] == len(text), text[:6].decode(), "
            "text.count(b'<FIXTURE '))\n");
        const QByteArray patch = run(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
        // In order: the first two bytes of the zlib stream, the stored length being right, the
        // first six characters of the text, and the three fixtures that buildProject patches.
        QCOMPARE(patch, QByteArray("789c True <PATCH 3\n"));
    }

    // Bodies written by hand: what each must leave in the project.
    void tolerantReading_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("devices");

        // An unknown element is not skipped with its contents: the TOUCH inside FOO is read as if
        // it stood in the body itself. The group "All" is the default, as the file has no groups.
        QTest::newRow("unknown elements, a section inside one")
            << handWritten("<FOO A=\"1\"><BAR/><TOUCH><TOUCHPAGE NAME=\"Inside\"/></TOUCH></FOO><BAZ/>")
            << QStringList{QStringLiteral("All")} << QStringList{QStringLiteral("Inside")} << QStringList();
        // A second FIXTUREGROUPS adds to the first, so A and B both stay, while a second TOUCH
        // drops Old and leaves New. "All" is absent because the file brought groups of its own.
        QTest::newRow("groups twice add up, touch twice replaces")
            << handWritten("<FIXTUREGROUPS><FIXTUREGROUP NAME=\"A\"/></FIXTUREGROUPS>"
                           "<TOUCH><TOUCHPAGE NAME=\"Old\"/></TOUCH>"
                           "<FIXTUREGROUPS><FIXTUREGROUP NAME=\"B\"/></FIXTUREGROUPS>"
                           "<TOUCH><TOUCHPAGE NAME=\"New\"/></TOUCH>")
            << QStringList{QStringLiteral("A"), QStringLiteral("B")} << QStringList{QStringLiteral("New")}
            << QStringList();
        QTest::newRow("no groups and no pages get the defaults")
            << handWritten("<FIXTUREGROUPS/>") << QStringList{QStringLiteral("All")}
            << QStringList{QStringLiteral("Page 1")} << QStringList();
        // First and Second share serial 77. When Second is read, First goes, and Other, with 78,
        // keeps its place ahead of it.
        QTest::newRow("two devices of one serial keep the later")
            << handWritten("<DEVICES><VEXTLDEVICE VEXTLNAME=\"First\" VEXTLACTIVE=\"0\" VEXSERIAL=\"77\"/>"
                           "<VEXTLDEVICE VEXTLNAME=\"Other\" VEXTLACTIVE=\"0\" VEXSERIAL=\"78\"/>"
                           "<VEXTLDEVICE VEXTLNAME=\"Second\" VEXTLACTIVE=\"0\" VEXSERIAL=\"77\"/></DEVICES>")
            << QStringList{QStringLiteral("All")} << QStringList{QStringLiteral("Page 1")}
            << QStringList{QStringLiteral("Other"), QStringLiteral("Second")};
        // This file has no CONFIGURATION at all and the older VERSIONFILE 1. Both are accepted
        // without a message.
        QTest::newRow("no whitespace anywhere, a section first")
            << QByteArray("<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"1\" VERSIONFILE=\"1\">"
                          "<FIXTUREGROUPS><FIXTUREGROUP NAME=\"G\"/></FIXTUREGROUPS></HVXFILE>")
            << QStringList{QStringLiteral("G")} << QStringList{QStringLiteral("Page 1")} << QStringList();
    }

    void tolerantReading()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, devices);

        const QString name = path(QStringLiteral("hand.pxr"));
        QVERIFY(writeAll(name, file));
        QVERIFY(open(name));
        // On failure the text of the first box is printed. value(0) gives an empty Box if there is
        // none, so building the message does no harm when the check holds.
        QVERIFY2(g_boxes.isEmpty(), qPrintable(g_boxes.value(0).text));
        QCOMPARE(m_window->projectPath(), name);

        CZentrova5Project *project = CZentrova5Project::instance();
        QStringList read;
        for (int i = 0; i < project->fixtureGroupCount(); ++i)
            read << project->fixtureGroupAt(i)->name();
        QCOMPARE(read, groups);
        read.clear();
        for (int i = 0; i < project->touchPageCount(); ++i)
            read << project->touchPageAt(i)->name();
        QCOMPARE(read, pages);
        read.clear();
        for (int i = 0; i < project->deviceCount(); ++i)
            read << project->deviceAt(i)->getName();
        QCOMPARE(read, devices);
    }

    // CONFIGURATION straight after the root's start tag keeps everything.
    void configurationWithoutWhitespace()
    {
        // A comment stands between the root and CONFIGURATION, and no line breaks anywhere. A
        // reader that counted on whitespace, or on CONFIGURATION being the very next token, would
        // lose the view values.
        const QString name = path(QStringLiteral("compact.pxr"));
        QVERIFY(writeAll(name, "<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"1\" VERSIONFILE=\"2\"><!-- note -->"
                               "<CONFIGURATION VIEWZOOM=\"2\" VIEWPOSX=\"10\" VIEWPOSY=\"-20\" VIEWBACK=\"b.png\" "
                               "TOUCH_DOCK_MANAGER=\"0a0b\" TOUCH_ZOOMS=\"3,4\"/><TOUCH><TOUCHPAGE NAME=\"P\"/></TOUCH>"
                               "</HVXFILE>"));
        QVERIFY(open(name));
        QVERIFY(g_boxes.isEmpty());
        CZentrova5Project *project = CZentrova5Project::instance();
        QCOMPARE(project->backgroundImagePath(), QStringLiteral("b.png"));
        QCOMPARE(project->touchPageAt(0)->name(), QStringLiteral("P"));
        QCOMPARE(m_window->viewConfiguration().zoom, 2.0f);
        QCOMPARE(m_window->viewConfiguration().position, QPointF(10, -20));
        // The hexadecimal text "0a0b" stands for the two bytes 0x0a and 0x0b, not for four
        // characters.
        QCOMPARE(m_window->viewConfiguration().touchDockState, QByteArray("\x0a\x0b"));
        QCOMPARE(m_window->viewConfiguration().touchZooms, (QList<int>{3, 4}));
    }

    // A plain PATCH in the body reads the same patch as PATCHS.
    void plainPatchElement()
    {
        buildProject(*m_window, 0);
        QByteArray patchXml;
        {
            // The writer works straight on patchXml. It lives in a block of its own, so it is
            // finished and gone before the bytes are used.
            QXmlStreamWriter writer(&patchXml);
            CZentrova5Project::instance()->savePatch(writer);
        }
        const QString name = path(QStringLiteral("plainpatch.pxr"));
        QVERIFY(writeAll(name, handWritten(patchXml)));
        QVERIFY(open(name));
        CZentrova5Project *project = CZentrova5Project::instance();
        QCOMPARE(project->GetFixtureCount(), 3);
        QStringList names;
        for (const CFixture *fixture : project->GetFixtures())
            names << fixture->name();
        // The order of patching is back, although the file holds the two pars together under their
        // shared profile.
        QCOMPARE(names, (QStringList{QStringLiteral("Par 1"), QStringLiteral("Head"), QStringLiteral("Par 2")}));
    }

    // The compressed patch as writers of several ages leave it: with an XML
    // declaration or none, one that never closes (one byte is cut), a name
    // of several-byte characters long enough to lie across wherever the
    // reader takes the text in pieces, and a patch that ends inside a
    // fixture, whose fixtures before the cut stay.
    void packedPatch_data()
    {
        // "before" is put ahead of the patch text, "firstName" renames the first fixture, "cutAt"
        // is the text from which the patch is cut off, and "names" are the fixtures expected after
        // opening, in order.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QByteArray>("cutAt");
        QTest::addColumn<QStringList>("names");

        const QString par = QStringLiteral("Par 1");
        const QStringList three{QStringLiteral("Par 1"), QStringLiteral("Head"), QStringLiteral("Par 2")};
        QTest::newRow("as written") << QByteArray() << par << QByteArray() << three;
        QTest::newRow("a declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << par
                                       << QByteArray() << three;
        QTest::newRow("a declaration and a line") << QByteArray("<?xml version=\"1.0\"?>\n") << par << QByteArray()
                                                  << three;
        QTest::newRow("a declaration left open") << QByteArray("<?xml version=\"1.0\"") << par << QByteArray()
                                                 << three;
        // The three characters take 2, 3 and 4 bytes in UTF-8, 9 together, so 5000 repeats make
        // 45000 bytes. Wherever a piece ends inside this name, it is likely to split a character,
        // which the reader has to join again.
        const QString wide = QString::fromUtf8("\xc3\xbc\xe2\x82\xac\xf0\x9d\x84\x9e").repeated(5000);
        QTest::newRow("a name of wide characters")
            << QByteArray() << wide << QByteArray()
            << QStringList{wide, QStringLiteral("Head"), QStringLiteral("Par 2")};
        // The head is written last, after the pars' profile and fixtures.
        QTest::newRow("cut inside the last fixture")
            << QByteArray() << par << QByteArray("NAME=\"Head\"") << QStringList{par, QStringLiteral("Par 2")};
    }

    void packedPatch()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, firstName);
        QFETCH(QByteArray, cutAt);
        QFETCH(QStringList, names);

        buildProject(*m_window, 0);
        // The first fixture in the list is Par 1, the first one buildProject patches. It is
        // renamed before the patch is written, so the new name goes into the compressed text.
        CZentrova5Project::instance()->GetFixtures().value(0)->setName(firstName);
        QByteArray patchXml;
        {
            QXmlStreamWriter writer(&patchXml);
            CZentrova5Project::instance()->savePatch(writer);
        }
        // Drops the matched text and everything after it. The head's element has been opened but
        // its name is gone, so the head must not appear, while the two pars before it stay.
        if (!cutAt.isEmpty())
            patchXml.truncate(patchXml.indexOf(cutAt));
        // qCompress gives the same layout as the program's own save: length prefix, then the zlib
        // stream. Base64 has no characters that XML would need escaped, so the result can go into
        // the attribute as it is.
        const QByteArray data = qCompress(before + patchXml).toBase64();
        const QString name = path(QStringLiteral("packedpatch.pxr"));
        QVERIFY(writeAll(name, handWritten("<PATCHS DATA=\"" + data + "\"/>")));
        QVERIFY(open(name));
        QVERIFY2(g_boxes.isEmpty(), qPrintable(g_boxes.value(0).text));
        QStringList read;
        for (const CFixture *fixture : CZentrova5Project::instance()->GetFixtures())
            read << fixture->name();
        QCOMPARE(read, names);
    }

    // A selection naming no scene is dropped; the one that names a scene stays.
    void selectionOfAMissingSceneIsSkipped()
    {
        const QString name = path(QStringLiteral("selection.pxr"));
        // The first selected id belongs to no scene, the second to scene S. Having the bad one
        // first shows that it does not end the reading of the selection.
        QVERIFY(writeAll(name, handWritten("<SCENES><BANK VEXUID=\"{11111111-2222-3333-4444-555555555555}\" NAME=\"B\">"
                                           "<SCENE VEXUID=\"{aaaaaaaa-2222-3333-4444-555555555555}\" NAME=\"S\"/></BANK>"
                                           "<VEX_SELECTIONS SELECTED_LIVE_BANK=\"0\">"
                                           "<SELECTED_LIVE_SCENES VEXUID=\"{99999999-2222-3333-4444-555555555555}\"/>"
                                           "<SELECTED_LIVE_SCENES VEXUID=\"{aaaaaaaa-2222-3333-4444-555555555555}\"/>"
                                           "</VEX_SELECTIONS></SCENES>")));
        QVERIFY(open(name));
        CZentrova5Project *project = CZentrova5Project::instance();
        QCOMPARE(project->selectedLiveScenes().size(), 1);
        QCOMPARE(project->selectedLiveScenes().first()->name(), QStringLiteral("S"));
        QCOMPARE(m_window->selectedLiveScenes(), project->selectedLiveScenes());
        // With the unknown id gone, S is the first selected scene and so becomes the edited one.
        QCOMPARE(project->editState().editedScene, project->selectedLiveScenes().first());
    }

    // Three mappings of each kind, added in no particular kind order: the
    // file lists keyboard, MIDI, touch, port, DMX, OSC, and they come back.
    void shortcutsByKind()
    {
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        QCOMPARE(QtVexMappingManager::instance(), manager);
        buildProject(*m_window, 0);
        // The mappings are given bare pointers to these actions. The vector is declared outside
        // the loops and lives until the test returns, after destroyInstance has taken the mappings
        // away.
        std::vector<std::unique_ptr<CTriggerAction>> actions;
        // Keyboard, MIDI and touch are kinds 0, 1 and 2 and are added last here, so the order in
        // the file cannot simply be the order of adding.
        for (int kind : {3, 4, 5, 2, 1, 0}) {
            for (int i = 0; i < 3; ++i) {
                actions.emplace_back(createTriggerAction(1 + i));
                manager->addMapping(kind, new CTriggerMapping(actions.back().get(), createTriggerEvent(kind)));
            }
        }
        const QString first = path(QStringLiteral("shortcuts.pxr"));
        QVERIFY(save(first));
        QByteArray kinds;
        const QByteArray bytes = readAll(first);
        // The searched text is 16 characters long, so the character at + 16 is the digit of the
        // kind. The next search starts one further on, to get past the match just found.
        for (int at = bytes.indexOf("<SHORTCUT TYPE=\""); at >= 0; at = bytes.indexOf("<SHORTCUT TYPE=\"", at + 1))
            kinds += bytes.at(at + 16);
        // Kinds 0, 1 and 2 come first, then 5, 4 and 3: the port, DMX and OSC mappings stand in
        // the reverse order of their numbers.
        QCOMPARE(kinds, QByteArray("000111222555444333"));

        QVERIFY(open(first));
        // Opening has to replace the mappings the manager still holds. If it added to them, there
        // would be six of each kind.
        for (int kind = 0; kind < 6; ++kind)
            QCOMPARE(manager->mappingsOfKind(kind).size(), 3);
        const QString second = path(QStringLiteral("shortcuts2.pxr"));
        QVERIFY(save(second));
        QCOMPARE(readAll(second), bytes);
        // The manager is shared by the whole process, so it is removed again and the tests after
        // this one run without it, as the earlier ones did.
        QtVexMappingManager::destroyInstance();
    }

    // Refused headers: the user is told and the open project stays. A body
    // that fails only once read (no previous-generation import installed)
    // leaves a new project with defaults in place of the half-read one.
    void refusedHeaders_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");

        // The body is a good one, so the version number alone is the reason for refusing. This is
        // also the one row with the "Warning" title.
        QTest::newRow("VERSIONFILE 3") << handWritten("<FIXTUREGROUPS><FIXTUREGROUP NAME=\"X\"/></FIXTUREGROUPS>", "3")
                                       << QStringLiteral("Warning");
        QTest::newRow("wrong root") << QByteArray("<PXRFILE VERSION=\"5\"/>") << QStringLiteral("Could not open file!");
        QTest::newRow("VERSION 6") << QByteArray("<HVXFILE VERSION=\"6\" VERSIONFILE=\"2\"/>")
                                   << QStringLiteral("Could not open file!");
        // The header is fine here and the error lies in the body, yet refusedHeaders expects the
        // open project to stay. The whole text must thus be found well formed before the project
        // is replaced.
        QTest::newRow("broken XML") << handWritten("<FIXTUREGROUPS><FIXTUREGROUP NAME=\"X\"></FIXTUREGROUPS>")
                                    << QStringLiteral("Could not open file!");
        QTest::newRow("no previous-generation import") << QByteArray("<HVXFILE VERSION=\"4\" PXRBUILD=\"1\"/>")
                                                       << QStringLiteral("Could not open file!");
    }

    void refusedHeaders()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, title);

        const QString name = path(QStringLiteral("refused.pxr"));
        QVERIFY(writeAll(name, file));
        // Tells QtTest to expect this warning. The test also fails if the message does not come.
        if (file.contains("VERSION=\"4\""))
            QTest::ignoreMessage(QtWarningMsg, "No import for projects of the previous generation");
        const bool readBeforeRefused = file.contains("VERSION=\"4\"");
        CZentrova5Project *before = CZentrova5Project::instance();
        // For the file of the previous generation loadProject returns true although a box is
        // shown: the header was accepted and the old project given up before the import turned out
        // to be absent.
        QCOMPARE(open(name), readBeforeRefused);
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(g_boxes.first().title, title);
        if (title == QLatin1String("Warning"))
            QCOMPARE(g_boxes.first().text, QStringLiteral("This project was created with an\nearlier version of the "
                                                          "software.\nPlease use the latest version of the software."));
        else
            QVERIFY(g_boxes.first().text.startsWith(QStringLiteral("Could not open file ") + name + QLatin1Char('.')));
        CZentrova5Project *project = CZentrova5Project::instance();
        if (!readBeforeRefused) {
            // Comparing pointers shows that the project was not even replaced by a new one with
            // the same content.
            QCOMPARE(project, before);
            return;
        }
        QCOMPARE(project->fixtureGroupCount(), 1);
        QCOMPARE(project->fixtureGroupAt(0)->name(), QStringLiteral("All"));
        QCOMPARE(project->bankCount(), 1);
        QCOMPARE(project->touchPageCount(), 1);
        QCOMPARE(m_window->projectSession().headerVersionFile(), 2);
        // The new project has no path, so it is not tied to the file that could not be read.
        QVERIFY(m_window->projectPath().isEmpty());
    }

    // A file that cannot be opened changes nothing.
    void missingFileKeepsTheProject()
    {
        buildProject(*m_window, 0);
        CZentrova5Project *before = CZentrova5Project::instance();
        QVERIFY(!open(path(QStringLiteral("nothing-here.pxr"))));
        QCOMPARE(CZentrova5Project::instance(), before);
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(g_boxes.first().title, QStringLiteral("Could not open file!"));
    }

    // Enciphered in 10000-byte blocks, or a tag before plain text: both
    // open to the project that was saved.
    void encipheredFiles_data()
    {
        QTest::addColumn<bool>("plainChunks");
        QTest::newRow("enciphered blocks") << false;
        QTest::newRow("plain after the tag") << true;
    }

    void encipheredFiles()
    {
        QFETCH(bool, plainChunks);

        // Forty banks of three scenes make the file long enough. More than 25000 bytes means at
        // least three blocks: two full ones and a rest.
        buildProject(*m_window, 40);
        const QString plainFile = path(QStringLiteral("plain.pxr"));
        QVERIFY(save(plainFile));
        const QByteArray plain = readAll(plainFile);
        QVERIFY2(plain.size() > 25000, "the body must span several blocks");

        // The tag itself is enciphered in both rows. Only what follows it differs.
        QByteArray enciphered = encipher("VexCryptV4");
        // The last block is usually shorter than 10000 bytes, as mid returns just what is left.
        // Each block goes through encipher by itself and not as part of one long run.
        for (int at = 0; at < plain.size(); at += 10000)
            enciphered += plainChunks ? plain.mid(at, 10000) : encipher(plain.mid(at, 10000));
        const QString cipherFile = path(QStringLiteral("cipher.pxr"));
        QVERIFY(writeAll(cipherFile, enciphered));

        QVERIFY(open(cipherFile));
        QVERIFY(g_boxes.isEmpty());
        QCOMPARE(CZentrova5Project::instance()->bankCount(), 41);
        const QString again = path(QStringLiteral("again.pxr"));
        QVERIFY(save(again));
        // Opening an enciphered file does not make later saves enciphered: the new file equals the
        // plain one byte for byte.
        QCOMPARE(readAll(again), plain);
    }

    // While the pool deciphers, nothing may open or start another project.
    void nestedOpenWhileDecipheringIsRefused()
    {
        buildProject(*m_window, 1);
        const QString plainFile = path(QStringLiteral("nested-plain.pxr"));
        QVERIFY(save(plainFile));
        const QString cipherFile = path(QStringLiteral("nested.pxr"));
        QVERIFY(writeAll(cipherFile, encipher("VexCryptV4") + readAll(plainFile)));

        QList<bool> holds;
        // Both start as true, so if the hold were never called, the checks below would fail and
        // not pass by accident.
        bool nestedOpen = true;
        bool nestedSave = true;
        CZentrova5Project *during = nullptr;
        // The hold is called with true when the wait begins and with false when it ends. The
        // nested attempts therefore run inside the outer open, at a moment when a user's click
        // could otherwise come in.
        QVexPoolWait::setInputHold([&](bool held) {
            holds << held;
            if (held) {
                during = CZentrova5Project::instance();
                nestedOpen = open(plainFile);
                nestedSave = save(path(QStringLiteral("nested-save.pxr")));
                // This call has no result to look at. That it did nothing shows in the end: the
                // opened project has two banks, while a new one has one.
                m_window->createNewProject();
            }
        });
        CZentrova5Project *before = CZentrova5Project::instance();
        const bool opened = open(cipherFile);
        // The function refers to variables of this test, so it is removed before the first QVERIFY
        // that could return early.
        QVexPoolWait::setInputHold(nullptr);

        QVERIFY(opened);
        // Exactly one pair: the refused open did not begin a wait of its own.
        QCOMPARE(holds, (QList<bool>{true, false}));
        QVERIFY(!nestedOpen);
        QVERIFY(!nestedSave);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("nested-save.pxr"))));
        // The file is deciphered before the project is replaced: nothing
        // replaced the open project meanwhile.
        QCOMPARE(during, before);
        QVERIFY(CZentrova5Project::instance() != before);
        QCOMPARE(CZentrova5Project::instance()->bankCount(), 2);
    }

    // Saving over a file goes through "<path>temp" and keeps a recent list of five.
    void saveOverAnExistingFile()
    {
        // Earlier tests have saved files too, and their names would otherwise stand in the list
        // compared below.
        QGlobalIni().remove(QStringLiteral("files/recentFileList"));
        buildProject(*m_window, 0);
        QStringList saved;
        for (int i = 0; i < 7; ++i) {
            // Newest first, like the recent list itself: after the loop saved.at(0) is recent6 and
            // saved.at(3) is recent3.
            saved.prepend(path(QStringLiteral("recent%1.pxr").arg(i)));
            QVERIFY(save(saved.first()));
        }
        const QString target = saved.at(3);
        QVERIFY(writeAll(target, "old"));
        QVERIFY(save(target));
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("temp")));
        QCOMPARE(readAll(target).left(9), QByteArray("<HVXFILE "));
        // Before the last save the list holds recent6, 5, 4, 3 and 2. Saving recent3 again moves
        // it to the front without a second entry, which gives 3, 6, 5, 4, 2.
        QCOMPARE(QGlobalIni().value(QStringLiteral("files/recentFileList")).toStringList(),
                 (QStringList{target, saved.at(0), saved.at(1), saved.at(2), saved.at(4)}));
        QVERIFY(!m_window->isWindowModified());
    }

    // Out of disk space in the middle of the save: the child process
    // reports the failure and the old file stays byte for byte.
    void failedSaveKeepsTheOldFile()
    {
        const QString target = path(QStringLiteral("precious.pxr"));
        QByteArray old(3000, 'o');
        QVERIFY(writeAll(target, old));

        QProcess child;
        // The child's error output goes straight to this process's own, so the captured standard
        // output has just the one line compared below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The limit on file size holds for a whole process and cannot be raised again without
        // privileges, so the save runs in a second copy of this program and not in the test
        // itself.
        child.start(QCoreApplication::applicationFilePath(),
                    zentest::childArguments({QStringLiteral("--save-under-limit"), target,
                                             path(QStringLiteral("child.ini"))}));
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("save failed; box: An error occurred / Save File error\n"));
        // Here 0 means that the save failed as it should. See the end of saveUnderLimit.
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(readAll(target), old);
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("temp")));
    }
};

// The child of failedSaveKeepsTheOldFile: a process may write no file
// beyond 8 kB, and the project it saves is larger.
static int saveUnderLimit(const QString &target, const QString &ini)
{
    setUpModel(ini);
    QZentrova5MainWindow window;
    window.setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
    // Thirty banks of three scenes take the file past 8192 bytes. The project is built before the
    // limit is set, so the limit meets the save and not the preparation.
    buildProject(window, 30);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which the save can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8192, 8192};
    // A code of its own for a limit that could not be set, so the parent does not mistake it for
    // 0, the failed save, or for 1, a save that went through.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    const bool saved = window.saveProject(target);
    std::printf("%s; box: %s\n", saved ? "saved" : "save failed",
                g_boxes.isEmpty() ? "none"
                                  : qPrintable(g_boxes.first().title + QStringLiteral(" / ") + g_boxes.first().text));
    // Standard output is a pipe to the parent and so is buffered. The flush sends the line before
    // the project is taken down.
    std::fflush(stdout);
    CZentrova5Project::deleteCurrentProject();
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    // The other way round from usual: a save that succeeds under the limit is the error here.
    return saved ? 1 : 0;
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the two ways part, because setUpModel needs the application object in the
    // child as well.
    QVexApplication app(argc, argv);
    // Program name, flag, target file and settings file make four arguments. Anything else is left
    // to QtTest.
    if (argc == 4 && QByteArray(argv[1]) == "--save-under-limit")
        return saveUnderLimit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_ProjectFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProjectFile.moc"

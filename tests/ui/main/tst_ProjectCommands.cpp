/*
 * Runs the main window's project commands, such as open, import, save, New, Quit, drop and recent
 * files, on sample documents and on files made in the rig's folder. Plain message boxes are
 * recorded by the rig and answered with its preset answer, while file dialogs and QDialogMessage
 * windows are answered by timers that must be armed before the command. Those timers share one
 * parent that init() creates and cleanup() deletes, so an unused answer cannot reach the next
 * test. One test starts this executable again as a child with little address space, and the entry
 * function branches on its arguments for that.
 */
#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "ProgramFixtureCommands.h"
#include "CDevice.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "QDialogMessage.h"
#include "CFixture.h"
#include "QElideLabel.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QView2DItemFixture.h"
#include "QTMCView2DWidget.h"
#include "TestFiles.h"
#include "ZenTestMain.h"
#include "ZenTestRegistry.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <sys/resource.h>

namespace {

// The enciphered tag followed by the plain sample document.
bool writeTagThenPlain(const QString &path)
{
    // The two readers disagree on such a file, and both data tables use it: openProject() takes
    // it, loadPatch() refuses it.
    return writeAll(path, Zentrova5ProjectFileProcedures::applyProjectCipher("VexCryptV4")
                              + readAll(projectData(QStringLiteral("sample.pxr"))));
}

// The sample document grown by a comment before the root's end tag to
// exactly `size` bytes, cut into blocks of 10000 bytes each enciphered on
// its own behind the enciphered tag.
QByteArray encipheredSample(int size)
{
    QByteArray plain = readAll(projectData(QStringLiteral("sample.pxr")));
    const int end = plain.lastIndexOf("</HVXFILE>");
    // The 7 bytes are the comment's own marks, four to open and three to close it, so document,
    // marks and padding add up to exactly size.
    const int padding = size - plain.size() - 7;
    // Without the end tag, or with a sample already too long for the size, the result is empty.
    // The length check in openingFiles() then fails.
    if (end < 0 || padding < 0)
        return QByteArray();
    plain.insert(end, "<!--" + QByteArray(padding, 'x') + "-->");
    QByteArray file = Zentrova5ProjectFileProcedures::applyProjectCipher("VexCryptV4");
    // The loop decides the number of blocks: 10000 bytes make one, 10001 make two, the second
    // holding a single byte. mid() shortens the last block by itself. The tag adds 10 bytes in
    // front, so the files are 10010 and 10011 bytes long.
    for (int at = 0; at < plain.size(); at += 10000)
        file += Zentrova5ProjectFileProcedures::applyProjectCipher(plain.mid(at, 10000));
    return file;
}

// The pending answers of a test; cleanup takes back the ones never used.
QObject *g_answers = nullptr;

// Answers the next modal dialog of type T once it shows (bounded: 2 s).
template<class T>
void answerModal(std::function<void(T *)> answer, bool *seen = nullptr)
{
    // Being a child of g_answers, a timer that never met its dialog is deleted with it in
    // cleanup().
    auto *timer = new QTimer(g_answers);
    // The counter is shared through a pointer because the lambda's own copies are constant; it
    // lives as long as the connection does.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, seen] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // Ticks 1 to 199 return here and wait for the next one. At the 200th, 200 times 10 ms
        // after the start, control falls through, the timer is stopped and no answer is given.
        if (!dialog && ++*tries < 200)
            return;
        // Stopped before answering, since the answer may arm another timer or spin an event loop
        // in which this one would fire again.
        timer->stop();
        timer->deleteLater();
        if (!dialog)
            return;
        // Set ahead of the answer, so it records that the dialog came up, whatever the answer then
        // does.
        if (seen)
            *seen = true;
        answer(dialog);
    });
    timer->start();
}

// Picks the path in the next file dialog, or cancels the dialog when the path is empty.
void answerFileDialog(const QString &path, bool *seen = nullptr)
{
    answerModal<QFileDialog>(
        [path](QFileDialog *dialog) {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        },
        seen);
}

// Ends the dialog with the role as its result code, without pressing a button. Callers pass a
// QDialogButtonBox role such as RejectRole or YesRole.
void answerMessage(int role, bool *seen = nullptr)
{
    answerModal<QDialogMessage>([role](QDialogMessage *dialog) { dialog->done(role); }, seen);
}

// A message handler is a plain function without captures, so the collected texts and the handler
// it replaced are kept at file level.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

// Every message is passed on as well, so the test log stays complete while warnings are collected.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    g_previousHandler(type, context, text);
}

} // namespace

// Each test starts on the rig that init() has opened, with a new project that has no file and one
// bank. That single bank is what the counts in the tests build on.
class tst_ProjectCommands : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    // Asked for on every call, so it gives the current project even after a command has replaced
    // it. A test that keeps the pointer does so to see whether it was replaced.
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QString path(const QString &name) const { return m_rig.dir.filePath(name); }
    QStringList recent() const { return m_rig.setting(QStringLiteral("files/recentFileList")).toStringList(); }
    QString frameTitle() const { return m_rig.frame->titleBar()->projectLabel()->text(); }

    // The text must match in full, including the dots of "Open...". A text not in the menu gives
    // nullptr, and the tests trigger the result directly.
    QAction *fileAction(const QString &text) const
    {
        for (QAction *action : window()->fileMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Puts one fixture into the project without an undo command, which is why the modified flag is
    // set by hand. Returns false if the profile is not found. Tests recognise their project later
    // by the fixture's name.
    bool patchPar(const QString &name)
    {
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        if (!profile)
            return false;
        auto *fixture = new CDmxFixture(profile);
        fixture->setName(name);
        project()->AddFixture(fixture);
        window()->setWindowModified(true);
        return true;
    }

    // Titles in the order the rig recorded the boxes. Comparing the whole list also catches a box
    // nobody expected.
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const MainWindowRig::Box &box : m_rig.boxes)
            titles << box.title;
        return titles;
    }

private slots:
    // The parent for pending answers must exist before a test arms one. The answer for the link
    // fixer is set for the whole class and is taken back in cleanup().
    void init()
    {
        g_answers = new QObject;
        QtVexBrokenLinkFixerDialog::setAnswer([](const QString &) { return QString(); });
        QVERIFY(m_rig.open());
    }

    // Deleting the parent deletes the timers still waiting.
    void cleanup()
    {
        delete g_answers;
        g_answers = nullptr;
        QtVexBrokenLinkFixerDialog::setAnswer(nullptr);
    }

    // The new project has one bank and the sample has two, so the bank count tells whether the
    // file took the project's place. VERSION 4 is read but opens already marked as modified.
    void openingFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<int>("banks");
        QTest::newRow("plain") << "sample.pxr" << QString() << false << true << 2;
        QTest::newRow("tag then plain XML") << "tag_then_plain.pxr" << QString() << false << true << 2;
        QTest::newRow("enciphered, 10010 bytes") << "enciphered_10010.pxr" << QString() << false << true << 2;
        QTest::newRow("enciphered, 10011 bytes") << "enciphered_10011.pxr" << QString() << false << true << 2;
        QTest::newRow("VERSION 4") << "version4.pxr" << QString() << true << true << 2;
        // Refused: the open project stays, and the file leaves the list.
        QTest::newRow("VERSIONFILE 3") << "versionfile3.pxr" << "Warning" << false << false << 1;
        QTest::newRow("no CONFIGURATION") << "no_configuration.pxr" << QString() << false << true << 2;
        QTest::newRow("VIEWPOSY without VIEWPOSX") << "viewposy_only.pxr" << QString() << false << true << 2;
        QTest::newRow("a folder") << "folder" << "Could not open file!" << false << false << 1;
    }
    void openingFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, box);
        QFETCH(bool, modified);
        QFETCH(bool, listed);
        QFETCH(int, banks);
        QVERIFY(writeTagThenPlain(path(QStringLiteral("tag_then_plain.pxr"))));
        // Guards the two enciphered rows: 10 bytes of tag and 10000 of document. An empty result
        // from encipheredSample() would stop the test here.
        QCOMPARE(encipheredSample(10000).size(), 10010);
        QVERIFY(writeAll(path(QStringLiteral("enciphered_10010.pxr")), encipheredSample(10000)));
        QVERIFY(writeAll(path(QStringLiteral("enciphered_10011.pxr")), encipheredSample(10001)));
        QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
        // A file or folder made above in the rig's directory wins over the test data of the same
        // name; any other name is looked up in the test data.
        const QString target = QFileInfo::exists(path(file)) ? path(file) : projectData(file);
        // The target already stands in the recent list before it is opened, so a refused file has
        // to be taken out of the list, not merely left unadded.
        QVERIFY(m_rig.writeIni("[files]\nrecentFileList=" + target.toUtf8() + ", /other.pxr\n"));

        // Returns true in the refused rows too, so the result shows only in the boxes, the bank
        // count and the path checked below.
        QVERIFY(window()->openProject(target));
        QCOMPARE(boxTitles(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(window()->isWindowModified(), modified);
        QCOMPARE(project()->bankCount(), banks);
        QCOMPARE(recent().contains(target), listed);
        if (listed) {
            QCOMPARE(recent().first(), target);
            QCOMPARE(window()->activePage(), int(QZentrova5MainWindow::ControlPage));
        }
        if (box.isEmpty()) {
            QCOMPARE(window()->projectPath(), target);
            QCOMPARE(project()->backgroundImagePath(), QString());
            // Without VIEWPOSX the plan view keeps the new project's place.
            QCOMPARE(window()->viewConfiguration().position, QPointF());
            QCOMPARE(window()->viewConfiguration().zoom, 1.0f);
        } else {
            // After a refusal the open project is still the new one, which has no path.
            QCOMPARE(window()->projectPath(), QString());
        }
    }

    // The views follow an opened project once it is read: the plan then
    // holds an item for every fixture of the project, each once, also when
    // a project replaces another.
    void openedPlanHoldsEachFixtureOnce_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("sample") << QStringList{"sample.pxr"};
        QTest::newRow("VERSION 4") << QStringList{"version4.pxr"};
        QTest::newRow("one after another") << QStringList{"sample.pxr", "no_configuration.pxr"};
        QTest::newRow("the same twice") << QStringList{"sample.pxr", "sample.pxr"};
    }
    void openedPlanHoldsEachFixtureOnce()
    {
        QFETCH(QStringList, files);
        for (const QString &file : qAsConst(files)) {
            QVERIFY(window()->openProject(projectData(file)));
            QVERIFY(window()->controlPanel());
            // The panel and its plan are fetched again after each opening, so the check looks at
            // the view that belongs to the project just read.
            const QView2DWidget *plan = window()->controlPanel()->fixtureView()->view2D();
            QList<CFixture *> shown;
            for (QView2DItem *item : plan->fixtureItems()) {
                auto *fixtureItem = dynamic_cast<QView2DItemFixture *>(item);
                QVERIFY(fixtureItem);
                shown << fixtureItem->fixture();
            }
            QList<CFixture *> patched = project()->GetFixtures();
            // Two empty lists would compare equal, so a project without fixtures must not pass.
            QVERIFY2(!patched.isEmpty(), qPrintable(file));
            // Both lists are sorted by address because the order of items on the plan does not
            // matter. A missing fixture, a stale one or one shown twice still makes the lists
            // differ.
            std::sort(shown.begin(), shown.end());
            std::sort(patched.begin(), patched.end());
            QCOMPARE(shown, patched);
        }
    }

    // A device open before the open stays open, now with a configuration in
    // the project that came from the file.
    void openDeviceIsHandedToTheOpenedProject()
    {
        RVK_Device *device = plugSimulatedInterface(5150);
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        // Met as a new device the user once chose to use.
        QGlobalIni().setValue(QStringLiteral("device/5150"), true);
        // The setting written above must be there before the arrival is announced: it marks the
        // device as one to use, and the manager opens it on arrival.
        manager->onSlotDeviceArrival(device);
        QVERIFY(device->isOpen());

        QVERIFY(window()->openProject(projectData(QStringLiteral("sample.pxr"))));
        QVERIFY(device->isOpen());
        QVERIFY(manager->openDevices().contains(device));
        // Looked up after the opening, so the configuration found has to be one listed in the
        // project now current. An index of 0 or more confirms that it is listed.
        CDevice *configuration = manager->findProjectDevice(device);
        QVERIFY(configuration);
        QVERIFY(project()->deviceIndex(configuration) >= 0);
        QVERIFY(configuration->isActive());
        // Closed, unplugged and flushed so that the simulated device does not stay connected for
        // the tests that follow.
        manager->closeDevice(device);
        libRVH()->unplugDevice(5150);
        libRVH()->flush();
    }

    // New goes on with the hardware that is open: the new project has its
    // configuration, and saved at once it stores the device.
    void newProjectKeepsTheOpenDevice()
    {
        // A number of its own, different from the other device test, keeps the stored choices of
        // the two apart.
        RVK_Device *device = plugSimulatedInterface(5151);
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        QGlobalIni().setValue(QStringLiteral("device/5151"), true);
        manager->onSlotDeviceArrival(device);
        QVERIFY(device->isOpen());

        fileAction(QStringLiteral("New"))->trigger();
        CDevice *configuration = manager->findProjectDevice(device);
        QVERIFY(configuration);
        QVERIFY(project()->deviceIndex(configuration) >= 0);
        QVERIFY(configuration->isActive());
        QVERIFY(device->isOpen());
        const QString saved = path(QStringLiteral("new_with_device.pxr"));
        QVERIFY(window()->saveProject(saved));
        // The blank after the name limits the count to start tags with attributes. One open device
        // must give exactly one element, neither none nor two.
        QCOMPARE(readAll(saved).count("<VEXTLDEVICE "), 1);
        manager->closeDevice(device);
        libRVH()->unplugDevice(5151);
        libRVH()->flush();
    }

    // Six files are opened in turn and the list holds five, so recent0.pxr drops out and
    // recent5.pxr stands first.
    void recentListKeepsTheFiveNewest()
    {
        QStringList files;
        for (int i = 0; i < 6; ++i) {
            files << path(QStringLiteral("recent%1.pxr").arg(i));
            QVERIFY(QFile::copy(projectData(QStringLiteral("sample.pxr")), files.last()));
            QVERIFY(window()->openProject(files.last()));
        }
        const QStringList newest{files.at(5), files.at(4), files.at(3), files.at(2), files.at(1)};
        QCOMPARE(recent(), newest);
        // Opening the file that is already first must neither add it twice nor change the order.
        QVERIFY(window()->openProject(files.at(5)));
        QCOMPARE(recent(), newest);

        const QList<QAction *> &actions = window()->recentFileActions();
        QCOMPARE(actions.size(), 5);
        // The text is a shortcut number and the bare file name, "&1 recent5.pxr" for the first
        // action, while the full path travels in the action's data.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(actions.at(i)->isVisible());
            QCOMPARE(actions.at(i)->data().toString(), newest.at(i));
            QCOMPARE(actions.at(i)->text(), QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(newest.at(i)).fileName()));
        }
    }

    // A name typed without the extension is saved with it, where Open,
    // which lists projects by their extension, finds it again.
    void saveAsAddsTheExtension()
    {
        // A folder of its own makes the listing at the end exact: one file with the extension,
        // none without it and no temporary file left over.
        const QString folder = path(QStringLiteral("typed"));
        QVERIFY(QDir().mkpath(folder));
        answerFileDialog(folder + QStringLiteral("/walk"));
        QVERIFY(window()->onActionSaveProjectAs(false));
        QCOMPARE(window()->projectPath(), folder + QStringLiteral("/walk.pxr"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("walk.pxr")});
    }

    // Read from the previous generation: Save asks first, Cancel writes
    // nothing, and only Save As writes, in this generation's header.
    void versionFourSavesOnlyAsANewFile()
    {
        const QString folder = path(QStringLiteral("generations"));
        QVERIFY(QDir().mkpath(folder));
        const QString old = folder + QStringLiteral("/old.pxr");
        QVERIFY(QFile::copy(projectData(QStringLiteral("version4.pxr")), old));
        QVERIFY(window()->openProject(old));
        QVERIFY(window()->isWindowModified());
        const QByteArray before = readAll(old);

        bool warned = false;
        // RejectRole stands for Cancel. The flag matters because Save could also return false
        // without having asked.
        answerMessage(QDialogButtonBox::RejectRole, &warned);
        QVERIFY(!window()->onActionSaveProject());
        QVERIFY(warned);
        // The old file must be the same byte for byte, and nothing may have been written beside
        // it.
        QCOMPARE(readAll(old), before);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.pxr")});

        // A Save As that fails leaves the project as read: Save still asks.
        answerModal<QDialogMessage>([folder](QDialogMessage *dialog) {
            // Armed from within the answer to the first message, since the file dialog opens only
            // after that message is done. The folder "gone" does not exist, so writing there
            // fails.
            answerFileDialog(folder + QStringLiteral("/gone/new.pxr"));
            dialog->done(QDialogButtonBox::YesRole);
        });
        QVERIFY(!window()->onActionSaveProject());
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("An error occurred")});
        warned = false;
        answerMessage(QDialogButtonBox::RejectRole, &warned);
        QVERIFY(!window()->onActionSaveProject());
        QVERIFY(warned);

        const QString renewed = folder + QStringLiteral("/renewed.pxr");
        warned = false;
        bool asked = false;
        answerModal<QDialogMessage>([renewed, &asked](QDialogMessage *dialog) {
            answerFileDialog(renewed, &asked);
            dialog->done(QDialogButtonBox::YesRole);
        }, &warned);
        QVERIFY(window()->onActionSaveProject());
        // Both steps are required: the question about the older generation and the file dialog
        // behind it.
        QVERIFY(warned && asked);
        QCOMPARE(readAll(old), before);
        QVERIFY(readAll(renewed).startsWith("<HVXFILE TYPE=\"Zentrova\" VERSION=\"5\" VEXBUILD=\"25.0905.165.111\" "
                                            "VERSIONFILE=\"2\">"));
        // A successful Save As also remembers the folder, clears the modified flag and makes the
        // new file the project's path, while the old file keeps its bytes.
        QCOMPARE(m_rig.setting(QStringLiteral("defaultDir")).toString(), folder);
        QVERIFY(!window()->isWindowModified());
        QCOMPARE(window()->projectPath(), renewed);
    }

    // The project holds one fixture in one group before each import. The sample row ends with 2
    // and 2, not 3, so an import replaces the patch instead of adding to it. The refused rows keep
    // 1 and 1.
    void patchImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("fixtures");
        QTest::addColumn<int>("groups");
        QTest::newRow("this generation") << "sample.pxr" << QStringList() << 2 << 2;
        // A file that cannot be imported leaves the project as it was.
        QTest::newRow("VERSION 4")
            << "version4.pxr" << QStringList{QStringLiteral("Could not import patches!")} << 1 << 1;
        QTest::newRow("tag then plain XML")
            << "tag_then_plain.pxr" << QStringList{QStringLiteral("Could not open file!")} << 1 << 1;
        QTest::newRow("patch claiming 2 GB")
            << "patch_claims_2gb.pxr" << QStringList{QStringLiteral("Could not open file!")} << 1 << 1;
    }
    void patchImport()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, boxes);
        QFETCH(int, fixtures);
        QFETCH(int, groups);
        QVERIFY(writeTagThenPlain(path(QStringLiteral("tag_then_plain.pxr"))));
        const QString source = QFileInfo::exists(path(file)) ? path(file) : projectData(file);
        QVERIFY(patchPar(QStringLiteral("Old")));
        // patchPar() has set the flag. It is cleared here so that the last check can tell whether
        // the import sets it.
        window()->setWindowModified(false);

        // Success and an empty list of boxes go together: the call returns true exactly in the row
        // that expects no box.
        QCOMPARE(window()->loadPatch(source), boxes.isEmpty());
        QCOMPARE(boxTitles(), boxes);
        QCOMPARE(project()->GetFixtureCount(), fixtures);
        QCOMPARE(project()->fixtureGroupCount(), groups);
        // One empty bank, named and coloured as the first.
        QCOMPARE(project()->bankCount(), 1);
        QCOMPARE(project()->bankAt(0)->count(), 1);
        QCOMPARE(project()->bankAt(0)->name(), QStringLiteral("Bank 1"));
        // Importing a patch does not make its source the project's file, so a later Save cannot
        // write onto it.
        QCOMPARE(window()->projectPath(), QString());
        QVERIFY(!window()->isWindowModified());
    }

    // Scenes are added to the open project, unlike a patch, which replaces the old one. One bank
    // plus the sample's two makes three, and the project object stays the same.
    void sceneImportAddsBanks()
    {
        CZentrova5Project *before = project();
        QVERIFY(window()->loadScenes(projectData(QStringLiteral("sample.pxr"))));
        QCOMPARE(project(), before);
        QCOMPARE(project()->bankCount(), 3);
        QCOMPARE(project()->bankAt(2)->name(), QStringLiteral("Stage"));
        QCOMPARE(project()->bankAt(2)->count(), 2);
        QVERIFY(window()->isWindowModified());
        QVERIFY(m_rig.boxes.isEmpty());

        // A refused older document imports nothing and leaves a saved
        // project clean.
        window()->setWindowModified(false);
        QVERIFY(!window()->loadScenes(projectData(QStringLiteral("version4.pxr"))));
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("Could not import scenes!")});
        QCOMPARE(project()->bankCount(), 3);
        QVERIFY(!window()->isWindowModified());

        QVERIFY(!window()->loadScenes(path(QStringLiteral("absent.pxr"))));
        // The box of the refused import before it is still recorded, so only the last one is
        // looked at.
        QCOMPARE(m_rig.boxes.last().title, QStringLiteral("Could not open file!"));
    }

    // The same scenes imported twice are two sets of objects: each keeps an
    // identity of its own, and a jump inside the second set stays inside it.
    void sceneImportTwiceGivesNewIdentities()
    {
        const QString source = path(QStringLiteral("jumping.pxr"));
        {
            // The inner block closes both files at its end. The written document is then flushed
            // to disk before loadScenes() reads it.
            QFile in(projectData(QStringLiteral("sample.pxr")));
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray document = in.readAll();
            // Scene 1 of the "Stage" bank jumps to Scene 2 of the same bank.
            const QByteArray scene1 = "VEXUID=\"bf37c434-7462-42c9-9e0e-0d7ba14314b5\"";
            // The inner search finds the scene by its identity and the outer one the first empty
            // RACKS element behind it. The jump target goes in just before that element.
            const int at = document.indexOf("<RACKS/>", document.indexOf(scene1));
            QVERIFY(at > 0);
            document.insert(at, "<JUMP_TARGET VEXUID=\"365346eb-8434-44fa-a42e-ee724c2c80bb\"/>");
            QFile out(source);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(document);
        }
        const int banksBefore = project()->bankCount();
        QVERIFY(window()->loadScenes(source));
        QVERIFY(window()->loadScenes(source));
        // Two imports of two banks each give four more.
        QCOMPARE(project()->bankCount(), banksBefore + 4);

        QSet<QString> identities;
        int objects = 0;
        for (int b = 0; b < project()->bankCount(); ++b) {
            CSceneBank *bank = project()->bankAt(b);
            QList<QVexUuidManager *> owned{bank};
            // The cast gives nullptr for an entry that is not a CSceneLive, and the loop below
            // rejects that.
            for (int s = 0; s < bank->count(); ++s)
                owned << dynamic_cast<CSceneLive *>(bank->at(s));
            for (QVexUuidManager *object : owned) {
                QVERIFY(object);
                identities.insert(object->uuid());
                ++objects;
                // With an identity used twice, the lookup could return only one of the two objects
                // and would fail for the other.
                QCOMPARE(QVexUuidManager::findByUuid(object->uuid()), object);
            }
        }
        // A set drops duplicates, so equal numbers mean that every bank and scene has its own
        // identity.
        QCOMPARE(identities.size(), objects);

        // Each import adds its "Stage" bank second. Starting from one bank, these are indexes 2
        // and 4. The jump target has to name the second scene of that same bank, so it was
        // translated along with the new identities.
        for (int b : {banksBefore + 1, banksBefore + 3}) {
            CSceneBank *stage = project()->bankAt(b);
            QCOMPARE(stage->name(), QStringLiteral("Stage"));
            auto *first = dynamic_cast<CSceneLive *>(stage->at(0));
            QCOMPARE(first->releaseSettings().jumpTargets, QStringList{stage->at(1)->uuid()});
        }
    }

    // The inflater must not believe the length in front of the packed
    // patch: under a memory limit a believed 2 GB would fail to allocate.
    void patchClaimingGigabytesIsRefusedUnderAMemoryLimit()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
        // The limit applies to a whole process, so a child takes it and this process keeps its
        // memory. Errors of the child go to the test's own error output, which leaves standard
        // output free for an exact comparison.
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    zentest::childArguments({QStringLiteral("--import-under-limit"),
                                             projectData(QStringLiteral("patch_claims_2gb.pxr")),
                                             path(QStringLiteral("child.ini"))}));
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("refused\n"));
        // The child exits with 0 when it refused the file, 1 when it read it, 3 when the limit
        // could not be set up and 4 when the file did not open.
        QCOMPARE(child.exitCode(), 0);
    }

    // Each command that would give up or change the open project is cancelled once. The rows with
    // No show that the changes are then discarded, and the last row that Yes does not go on when
    // saving fails.
    void questionAnswers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        for (const char *command : {"New", "Open...", "Open Recent", "Import patch...", "Import scenes...", "drop",
                                    "Quit"})
            QTest::newRow(qPrintable(QStringLiteral("Cancel in %1").arg(QLatin1String(command))))
                << QString::fromLatin1(command) << int(QMessageBox::Cancel) << false;
        QTest::newRow("No in New discards") << "New" << int(QMessageBox::No) << true;
        QTest::newRow("No in Open Recent discards") << "Open Recent" << int(QMessageBox::No) << true;
        QTest::newRow("Yes with a failing save keeps the project") << "New" << int(QMessageBox::Yes) << false;
    }
    void questionAnswers()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        const QString sample = projectData(QStringLiteral("sample.pxr"));
        // Gives "Open Recent" an entry to trigger.
        window()->addRecentFile(sample);
        // A save onto this path fails: its folder does not exist.
        window()->setCurrentFile(path(QStringLiteral("gone/unsaved.pxr")));
        // The fixture named "Changed" marks the modified project; whether it is still there at the
        // end tells whether the project was replaced.
        QVERIFY(patchPar(QStringLiteral("Changed")));
        m_rig.answer = answer;
        bool fileDialog = false;
        // Armed in every row, although a cancelled command must never get that far. The unused
        // answer is taken back in cleanup().
        answerFileDialog(sample, &fileDialog);

        if (command == QLatin1String("Open Recent")) {
            window()->recentFileActions().first()->trigger();
        } else if (command == QLatin1String("drop")) {
            // The enter event comes first, as in a real drag. The mime data is only pointed to by
            // both events and has to outlive them.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(sample)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window(), &drop);
        } else if (command == QLatin1String("Quit")) {
            window()->quitAction()->trigger();
        } else {
            fileAction(command)->trigger();
        }
        QVERIFY(!m_rig.boxes.isEmpty());
        QCOMPARE(m_rig.boxes.first().title, QStringLiteral("Save"));
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("Save modifications to project : unsaved.pxr ?"));
        // Here two boxes come up: the question first, then the report of the failed save.
        if (answer == QMessageBox::Yes)
            QCOMPARE(m_rig.boxes.last().title, QStringLiteral("An error occurred"));
        bool changedStays = false;
        for (CFixture *fixture : project()->GetFixtures())
            changedStays = changedStays || fixture->name() == QLatin1String("Changed");
        QCOMPARE(changedStays, !replaced);
        QCOMPARE(window()->isWindowModified(), !replaced);
        // A project that stays must have been kept before any file dialog opened, so the question
        // comes ahead of the choice of a file.
        if (!replaced)
            QVERIFY(!fileDialog);
    }

    // The same change brings up the save question in an unlocked window. Here canQuit() must agree
    // without any box.
    void lockedWindowQuitsWithoutTheQuestion()
    {
        QVERIFY(m_rig.openLocked(2));
        QVERIFY(patchPar(QStringLiteral("Changed")));
        QVERIFY(window()->canQuit());
        QVERIFY(m_rig.boxes.isEmpty());
    }

    // The option is on but the recent list is empty, so there is nothing to load. The option's key
    // is removed, the project object stays and the user sees no message.
    void loadPreviousWithAnEmptyListRemovesTheKey()
    {
        QVERIFY(m_rig.open("[StartupPreferences]\nLoadPrevious=true\n"));
        CZentrova5Project *before = project();
        window()->loadPreviousProject();
        QVERIFY(!m_rig.hasSetting(QStringLiteral("StartupPreferences/LoadPrevious")));
        QCOMPARE(project(), before);
        QVERIFY(m_rig.boxes.isEmpty());
    }

    // Counts how often the link fixer is asked for a file. The menu command reports even when
    // nothing is missing, while opening a complete project stays silent.
    void missingFileCheck()
    {
        int offered = 0;
        QtVexBrokenLinkFixerDialog::setAnswer([&offered](const QString &) {
            ++offered;
            return QString();
        });
        fileAction(QStringLiteral("Check for missing files"))->trigger();
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("Check for missing files")});
        QCOMPARE(m_rig.boxes.first().text, QStringLiteral("No missing file found"));

        // Cleared so that the check below sees only what the opening itself brings up.
        m_rig.boxes.clear();
        QVERIFY(window()->openProject(projectData(QStringLiteral("sample.pxr"))));
        QCOMPARE(offered, 0);
        QVERIFY(m_rig.boxes.isEmpty());

        // One path to a file that does not exist must lead to exactly one request.
        project()->setBackgroundImagePath(path(QStringLiteral("plan/gone.png")));
        window()->checkForMissingFiles(false);
        QCOMPARE(offered, 1);
    }

    void titleShowsTheModifiedMark()
    {
        g_warnings.clear();
        // Qt warns through this channel when a window is marked modified and its title lacks the
        // "[*]" placeholder. The loop at the end looks for that text.
        g_previousHandler = qInstallMessageHandler(collectWarnings);
        QCOMPARE(frameTitle(), QStringLiteral(" - Untitled.pxr"));
        window()->setWindowModified(true);
        QCOMPARE(frameTitle(), QStringLiteral(" - Untitled.pxr*"));
        const QString saved = path(QStringLiteral("titled.pxr"));
        QVERIFY(window()->saveProject(saved));
        QCOMPARE(frameTitle(), QStringLiteral(" - titled.pxr"));
        window()->setWindowModified(true);
        QCOMPARE(frameTitle(), QStringLiteral(" - titled.pxr*"));
        // The old handler goes back in before the collected texts are checked, because a failing
        // check leaves the function at once.
        qInstallMessageHandler(g_previousHandler);
        for (const QString &warning : qAsConst(g_warnings))
            QVERIFY2(!warning.contains(QLatin1String("[*]")), qPrintable(warning));
    }

    // A project opened as the program starts, before its screens are
    // built, as from the command line: the title names it and shows the
    // mark.
    void titleOfAProjectOpenedAtStart()
    {
        const QString sample = projectData(QStringLiteral("sample.pxr"));
        // The callback opens the project before the screens exist, so the title bar has to pick up
        // the name when it is built later.
        QVERIFY(m_rig.startWithScreensAfter([this, sample] { window()->openProject(sample); }));
        // The style is applied before measuring, since it can change the fonts and spacing on
        // which the label widths depend.
        m_rig.applyProgramStyle();
        window()->setWindowModified(true);
        QCOMPARE(frameTitle(), QStringLiteral(" - sample.pxr*"));
        // Shown whole in the window as start-up sizes it, the program's name
        // before it too, neither cut to "...": the gaps around them give way.
        QCOMPARE(m_rig.frame->width(), 1024);
        // Layout changes are delivered as posted events. They are sent now, and the retrying check
        // below allows for further ones.
        QCoreApplication::sendPostedEvents();
        for (QLabel *label : {m_rig.frame->titleBar()->applicationLabel(),
                              static_cast<QLabel *>(m_rig.frame->titleBar()->projectLabel())}) {
            QTRY_VERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                         qPrintable(QStringLiteral("%1 px for %2").arg(label->width()).arg(label->text())));
            QVERIFY(label->isVisible());
        }
    }

    // A rename that fails after a good write: the written copy stays and is
    // named, the target and the modified flag are left alone.
    void failedRenameKeepsTheTemporaryFile()
    {
        // The target is a folder with a file in it, which a rename cannot replace, while writing
        // "occupiedtemp" next to it works. The failure therefore comes only at the last step of
        // saving.
        const QString target = path(QStringLiteral("occupied"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(writeAll(target + QStringLiteral("/inside"), "x"));
        QVERIFY(patchPar(QStringLiteral("Changed")));

        QVERIFY(!window()->saveProject(target));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(readAll(target + QStringLiteral("temp")).startsWith("<HVXFILE "));
        QCOMPARE(boxTitles(), QStringList{QStringLiteral("An error occurred")});
        // The message has to name the copy, in the platform's own path style, so the user can find
        // the saved work.
        QVERIFY(m_rig.boxes.first().text.contains(QDir::toNativeSeparators(target + QStringLiteral("temp"))));
        QVERIFY(window()->isWindowModified());
        QCOMPARE(window()->projectPath(), QString());
        // A failed save must not enter the target into the recent list.
        QVERIFY(!recent().contains(target));
    }

    // From the main-menu button to a saved project and back in a new
    // window through Open Recent.
    void throughTheMenus()
    {
        bool opened = false;
        // Set before the click because an open menu may hold the click until it closes. The
        // callback notes whether the popup is the main menu and closes it.
        QTimer::singleShot(50, [this, &opened] {
            QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            opened = menu == window()->mainMenu();
            if (menu)
                menu->close();
        });
        // The title bar's: a plan widget names a button of its own alike.
        auto *button = m_rig.frame->titleBar()->findChild<QToolButton *>(QStringLiteral("WindowsMenuButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(opened);
        QCOMPARE(window()->mainMenu()->actions().last(), window()->quitAction());
        QCOMPARE(window()->quitAction()->shortcut(), QKeySequence(QStringLiteral("Alt+F4")));

        fileAction(QStringLiteral("New"))->trigger();
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        // Pushing a command onto the undo stack also carries it out, so the fixture is there at
        // once. The modified flag is not set by hand here, unlike in patchPar().
        undoStack()->push(new AddPXRFixtureCommand(profile, CDmxAddr(1, 1), 1, 1, 1, 0, nullptr, window()));
        QCOMPARE(project()->GetFixtureCount(), 1);
        QVERIFY(window()->isWindowModified());

        const QString saved = path(QStringLiteral("menu.pxr"));
        bool asked = false;
        answerFileDialog(saved, &asked);
        fileAction(QStringLiteral("Save As..."))->trigger();
        QVERIFY(asked);
        QVERIFY(QFileInfo::exists(saved));
        // Quit itself would end the test's own event loops for good.
        QVERIFY(window()->canQuit());
        QVERIFY(m_rig.boxes.isEmpty());

        // Starts a second window on the same settings. Its project is empty, so the one fixture
        // found later can only come from the saved file.
        QVERIFY(m_rig.start());
        QCOMPARE(project()->GetFixtureCount(), 0);
        QCOMPARE(window()->recentFileActions().first()->data().toString(), saved);
        window()->recentFileActions().first()->trigger();
        QCOMPARE(project()->GetFixtureCount(), 1);
        QCOMPARE(frameTitle(), QStringLiteral(" - menu.pxr"));
    }
};

// The child of patchClaimingGigabytesIsRefusedUnderAMemoryLimit: the
// address space it may still take is far below the 2 GB claimed.
static int importUnderLimit(const QString &file, const QString &ini)
{
    MainWindowRig rig;
    rig.setUp();
    // The child works on an ini file of its own and leaves the parent's settings alone.
    QGlobalIni::setFilePath(ini);
    QZentrova5MainWindow window;
    CZentrova5Project::createNewProject(false);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // The limit has to be set relative to what the process already uses, since Qt and the window
    // take up address space before the import starts.
    QFile status(QStringLiteral("/proc/self/status"));
    // The line gives the size in kB behind a label of 7 characters. Cut, trimmed and split, a
    // figure of 300000 becomes 307200000 bytes.
    qint64 used = 0;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    // Without the figure the limit cannot be placed, so the child stops with a code that the
    // parent does not take for a refusal.
    if (used == 0)
        return 3;
    // Leaves 512 MB on top of the present size, enough for ordinary work but not for 2 GB in one
    // piece. Only the soft limit is lowered; the hard one stays as read.
    limit.rlim_cur = rlim_t(used + 512 * 1024 * 1024);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return 4;
    QXmlStreamReader reader(&source);
    const bool read = Zentrova5ProjectFileProcedures::readPatch(window, reader);
    // The parent compares this line exactly. It is flushed at once so that it is out before the
    // clean-up below.
    std::printf("%s\n", read ? "read" : "refused");
    std::fflush(stdout);
    CZentrova5Project::deleteCurrentProject();
    return read ? 1 : 0;
}

// The application object comes first because the child builds a main window too. Four arguments
// are the program name, the switch, the file to import and the child's ini; anything else runs the
// tests.
ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--import-under-limit")
        return importUnderLimit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    tst_ProjectCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ProjectCommands.moc"

#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "INodeObserver.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "CSceneLock.h"
#include "Ko2_MainWindow.h"
#include "QMainWindowBorderless.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "REZErivu.h"

#include "../../devices/link/Zov3E2TestSupport.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestRequirements.h"
#include "ZenTestMain.h"

namespace {

// Set in the child process that saves under a file-size limit: the file it
// saves over.
const char *const ProjectFilesChildVariable = "KO2_PROJECT_FILES_SAVE_CHILD";

QByteArray ProjectFilesSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Answers every modal window that opens: records its title and texts, then
// closes it without an answer. Any file dialog would be one of them.
class ProjectFilesModalWatch : public QObject
{
public:
    ProjectFilesModalWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *dialog = qobject_cast<QDialog *>(modal);
            if (!dialog || dialog->isHidden())
                return;
            QStringList texts{dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className())};
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                texts << label->text();
            seen << texts.join(QLatin1Char('|'));
            dialog->reject();
        });
        m_timer.start(10);
    }

    QStringList seen;

private:
    QTimer m_timer;
};

} // namespace

// The project file commands in a copy of the program folder, the main window
// with plain widgets for its views.
class TestProjectFiles : public QObject
{
    Q_OBJECT
public:
    TestProjectFiles(const QString &folder, const QString &startFolder)
        : m_folder(folder)
        , m_startFolder(startFolder)
    {
    }

private:
    CKorvo2App *app() const { return CKorvo2App::instance(); }
    Ko2_MainWindow &window() { return *m_window; }

    QString path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // The document of a project with its default room, as the project
    // writes it. Made once: a project that builds its room marks the window
    // modified.
    static QByteArray document()
    {
        static const QByteArray bytes = [] {
            CKoProject project;
            project.createDefaultScene();
            QByteArray written;
            project.writeHeader(written, QStringLiteral("25.702.0.59"));
            return written;
        }();
        return bytes;
    }

    bool writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    void markModified()
    {
        app()->setWindowModified(true);
    }

    bool lastOpenFailed() const
    {
        return !m_boxes.isEmpty() && m_boxes.last().startsWith(QLatin1String("Could not open file|"));
    }

private slots:
    void initTestCase()
    {
        // The window links to a controller: never to one running on the
        // machine.
        useOwnSegments();
        QVERIFY(QFile::copy(QDir(m_startFolder).filePath(QStringLiteral(ZEN_TEST_DATA "/version203.ini")),
                            path(QStringLiteral("_global.ini"))));
        QFile::setPermissions(path(QStringLiteral("_global.ini")), QFile::ReadOwner | QFile::WriteOwner);
        setApplicationFolderOverride(m_folder);
        QVERIFY(app()->init());
        QCOMPARE(QDir::currentPath(), QDir(m_folder).canonicalPath());
        // The patch question of a new project, and the open errors.
        app()->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                       QMessageBox::StandardButtons) {
            m_boxes << title + QLatin1Char('|') + text;
            return int(m_answer);
        });
        Ko2_MainWindow::setViewFactory([](int, QWidget *parent) { return new QWidget(parent); });
        QVERIFY(!document().isEmpty());
    }

    void cleanupTestCase()
    {
        Ko2_MainWindow::setViewFactory({});
        Ko2_MainWindow::setSaveQuestion({});
        setApplicationFolderOverride(QString());
    }

    void init()
    {
        m_boxes.clear();
        m_answer = QMessageBox::No;
        CKoConfiguration::instance()->settings.remove(QStringLiteral("files/recentFileList"));
        // In its frame, as the program has it: the window is no top level.
        m_frame = std::make_unique<QMainWindowBorderless>(30);
        m_window = new Ko2_MainWindow;
        m_frame->setMainWindow(m_window);
        m_window->initialize();
        CKoProject::setInstance(new CKoProject);
        CKoProject::instance()->newProject();
        window().setCurrentFile(QString());
        app()->setWindowModified(false);
        Ko2_MainWindow::setSaveQuestion({});
    }

    void cleanup()
    {
        m_frame.reset();
        m_window = nullptr;
        QVERIFY(isProjectUnlocked());
        QVERIFY(isRenderUnlocked());
        QVERIFY(!QTimerLocker::holder());
    }

    // Both redo keys redo: the platform's and Ctrl+Y.
    void redoKeys_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("platform redo") << QKeySequence(QKeySequence::Redo);
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
    }
    void redoKeys()
    {
        QFETCH(QKeySequence, key);
        struct CountCommand : QUndoCommand
        {
            explicit CountCommand(int &redone) : m_redone(redone) { setText(QStringLiteral("count")); }
            void redo() override { ++m_redone; }
            void undo() override { --m_redone; }
            int &m_redone;
        };
        int redone = 0;
        undoStack()->push(new CountCommand(redone));
        undoStack()->undo();
        QCOMPARE(redone, 0);
        m_frame->show();
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        QTest::keySequence(m_frame.get(), key);
        const int afterKey = redone;
        // The command refers to this frame's counter.
        undoStack()->clear();
        QCOMPARE(afterKey, 1);
    }

    // Ctrl+Shift+S asks for a new name on any desktop, also where the
    // platform has no key of its own for Save As.
    void saveAsKey()
    {
        m_frame->show();
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame.get()));
        const QString before = CKoProject::instance()->filePath();
        ProjectFilesModalWatch modals;
        QTest::keySequence(m_frame.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QTRY_COMPARE(modals.seen.size(), 1);
        QVERIFY2(modals.seen.first().startsWith(QLatin1String("Save as...|QFileDialog|")),
                 qPrintable(modals.seen.first()));
        QCOMPARE(CKoProject::instance()->filePath(), before);
    }

    // Save on a new project writes "default.ko2" in the program folder
    // without asking for a name, enciphered with the main key.
    void newProjectSavesToDefault()
    {
        QFile::remove(path(QStringLiteral("default.ko2")));
        window().createNewProject();
        QCOMPARE(window().windowTitle(), QStringLiteral("default.ko2"));
        markModified();
        QVERIFY(window().isSaveEnabled());
        QCOMPARE(window().windowTitle(), QStringLiteral("default.ko2*"));
        ProjectFilesModalWatch modals;
        QVERIFY(window().saveProject());
        QCOMPARE(modals.seen, QStringList());
        QFile file(path(QStringLiteral("default.ko2")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        REZErivu().transformBytes(Ko2_MainWindow::mainKey(), bytes);
        QVERIFY2(bytes.startsWith("<KO2FILE"), bytes.left(40).constData());
        QVERIFY(!window().isSaveEnabled());
        QVERIFY(!window().isWindowModified());
        QCOMPARE(window().windowTitle(), QStringLiteral("default.ko2"));
        QCOMPARE(Ko2_MainWindow::recentFiles(), QStringList{QStringLiteral("default.ko2")});
    }

    // Save as writes a name typed without a suffix as a ".ko2" file, which
    // the Open dialog shows; a file of that name is replaced only when the
    // user agrees.
    void saveAsAddsTheSuffix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("answer");
        QTest::newRow("no suffix") << "stage"
                                   << "stage.ko2" << false << int(QMessageBox::No);
        QTest::newRow("its own suffix") << "stage.ko2"
                                        << "stage.ko2" << false << int(QMessageBox::No);
        QTest::newRow("another suffix kept") << "stage.v2"
                                             << "stage.v2" << false << int(QMessageBox::No);
        QTest::newRow("taken, kept") << "stage"
                                     << "" << true << int(QMessageBox::No);
        QTest::newRow("taken, replaced") << "stage"
                                         << "stage.ko2" << true << int(QMessageBox::Yes);
    }
    void saveAsAddsTheSuffix()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(bool, taken);
        QFETCH(int, answer);
        QTemporaryDir target;
        const QString taker = target.filePath(QStringLiteral("stage.ko2"));
        if (taken) {
            QFile file(taker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the other stage");
        }
        const QByteArray before = ProjectFilesSha256(taker);
        CKoConfiguration::instance()->setOpenSavePath(target.path());
        m_answer = QMessageBox::StandardButton(answer);
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            typist.stop();
            dialog->selectFile(target.filePath(typed));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        typist.start(10);
        const bool saved = window().saveProjectAs();
        typist.stop();
        QCOMPARE(saved, !written.isEmpty());
        QStringList files = QDir(target.path()).entryList(QDir::Files);
        QStringList expected;
        if (!written.isEmpty())
            expected << written;
        if (taken && !expected.contains(QStringLiteral("stage.ko2")))
            expected << QStringLiteral("stage.ko2");
        QCOMPARE(files, expected);
        QCOMPARE(m_boxes.size(), taken ? 1 : 0);
        if (taken) {
            QVERIFY2(m_boxes.first().endsWith(QStringLiteral("stage.ko2 already exists.\nDo you want to replace it?")),
                     qPrintable(m_boxes.first()));
            QCOMPARE(ProjectFilesSha256(taker) == before, answer == QMessageBox::No);
        }
        if (saved)
            QCOMPARE(CKoProject::instance()->filePath(), target.filePath(written));
    }

    // Plain XML with or without its declaration opens on the first attempt,
    // an enciphered file on the second. An older stage is enciphered with
    // its own key, or, when saved again, with the main key; its line ends
    // are dropped.
    void openKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("stage");
        const QByteArray plain = document();
        QByteArray enciphered = plain;
        REZErivu().transformBytes(Ko2_MainWindow::mainKey(), enciphered);
        QTest::newRow("plain, no declaration") << "opened.ko2" << plain << false;
        QTest::newRow("plain, declared") << "opened.ko2"
                                         << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + plain
                                         << false;
        QTest::newRow("plain, declared in latin-1")
            << "opened.ko2" << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n") + plain << false;
        QTest::newRow("enciphered") << "opened.ko2" << enciphered << false;
        const QByteArray stage("<HVXFILE VERSION=\"3\" TYPE=\"KOS\">\r\n <KOSTAGEPARAM KOSINTENS=\"40\" "
                               "KOSSIZEX=\"800\" KOSSIZEY=\"300\" KOSSIZEZ=\"600\"/>\r\n</HVXFILE>\r\n");
        QByteArray stageKey = stage;
        REZErivu().transformBytes(Ko2_MainWindow::stageKey(), stageKey);
        QByteArray stageMainKey = stage;
        REZErivu().transformBytes(Ko2_MainWindow::mainKey(), stageMainKey);
        QTest::newRow("stage, its own key") << "opened.kos" << stageKey << true;
        QTest::newRow("stage, the main key") << "opened.kos" << stageMainKey << true;
        QTest::newRow("stage as kosd") << "opened.kosd" << stageKey << true;
    }
    void openKinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, stage);
        QVERIFY(writeFile(name, bytes));
        const QString file = path(name);
        QVERIFY(window().openProject(file));
        QVERIFY2(!lastOpenFailed(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(CKoProject::instance()->filePath(), file);
        QCOMPARE(window().windowFilePath(), file);
        QCOMPARE(window().windowTitle(), name);
        QCOMPARE(Ko2_MainWindow::recentFiles().value(0), file);
        QVERIFY(!CKoProject::instance()->allObjects().isEmpty());
        if (stage)
            QCOMPARE(CKoProject::instance()->roomSize(), QVector3D(800, 300, 600));
        QCOMPARE(CKoConfiguration::instance()->lastProject.fullPath(), QFileInfo(file).absoluteFilePath());
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a project") << QByteArray("<?xml version=\"1.0\"?><OTHER/>");
        QTest::newRow("enciphered with another key") << QByteArray("\x01\x02garbage\xff", 11);
        QTest::newRow("stage not enciphered")
            << QByteArray("<HVXFILE VERSION=\"3\" TYPE=\"KOS\"><KOSTAGEPARAM KOSSIZEX=\"800\"/></HVXFILE>");
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("stage"))
                                 ? QStringLiteral("broken.kos")
                                 : QStringLiteral("broken.ko2");
        const QString file = path(name);
        QFile::remove(file);
        if (!bytes.isEmpty())
            QVERIFY(writeFile(name, bytes));
        QVERIFY(!window().openProjectFile(file));
        QVERIFY(lastOpenFailed());
        QVERIFY(m_boxes.last().contains(file));
        QVERIFY(CEngine::instance()->isSceneChanged());
    }

    // A recent file that no longer reads leaves the list, and with it the
    // default file's entry; the window then names the default file.
    void unreadableRecentFile()
    {
        QVERIFY(writeFile(QStringLiteral("kept.ko2"), document()));
        const QString missing = path(QStringLiteral("gone.ko2"));
        QFile::remove(missing);
        CKoConfiguration::instance()->settings.setValue(
            QStringLiteral("files/recentFileList"),
            QStringList{missing, path(QStringLiteral("kept.ko2")), QStringLiteral("default.ko2")});
        window().updateRecentFileActions();
        QVERIFY(window().recentFileAction(2)->isVisible());
        QVERIFY(!window().recentFileAction(3)->isVisible());
        QCOMPARE(window().recentFileAction(0)->text(), QStringLiteral("&1 gone.ko2"));
        window().recentFileAction(0)->trigger();
        QVERIFY(lastOpenFailed());
        // Only the file that did not open goes; the open project's own
        // entry stays with it.
        QCOMPARE(Ko2_MainWindow::recentFiles(), (QStringList{path(QStringLiteral("kept.ko2")), QStringLiteral("default.ko2")}));
        QCOMPARE(window().windowTitle(), QStringLiteral("default.ko2"));
        QVERIFY(window().recentFileAction(1)->isVisible());
        QVERIFY(!window().recentFileAction(2)->isVisible());
    }

    // A file that does not read whole, opened over a stage: the stage, its
    // undo history, the window's file and modified mark stay byte for byte
    // as they were, and the error names the file. Files of the fuzz corpora
    // and good files cut at ten places.
    void damagedFilesLeaveTheStage_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("cut");
        // A main section taken out of the document whole.
        QTest::addColumn<QString>("dropped");
        const QString corpus =
            QDir::cleanPath(QDir(m_startFolder).filePath(QStringLiteral(ZEN_TEST_DATA "/../../../../fuzz/corpus")));
        for (const char *kind : {"ko2", "kos"}) {
            const QDir folder(corpus + QLatin1Char('/') + QLatin1String(kind));
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1Char('/') + name))
                    << folder.filePath(name) << 0 << QString();
        }
        for (const char *name : {"ko2/seed-stage.ko2", "kos/seed-fixtures.kos"}) {
            for (int cut = 1; cut <= 10; ++cut)
                QTest::newRow(qPrintable(QStringLiteral("%1 cut %2/11").arg(QLatin1String(name)).arg(cut)))
                    << corpus + QLatin1Char('/') + QLatin1String(name) << cut << QString();
        }
        QTest::newRow("enciphered cut in half") << QString() << 5 << QString();
        // Well-formed, but without one of the two sections a project has.
        QTest::newRow("no configuration") << QString() << -1 << QStringLiteral("CONFIGURATION");
        QTest::newRow("no objects") << QString() << -1 << QStringLiteral("OBJECTS");
        // Whole to the check, refused by the reader: the stage it was read
        // into goes, the open one stays.
        QTest::newRow("a note before the root")
            << QDir::cleanPath(QDir(m_startFolder).filePath(QStringLiteral(ZEN_TEST_DATA "/note_before_root.ko2")))
            << -1 << QString();
    }
    void damagedFilesLeaveTheStage()
    {
        QFETCH(QString, source);
        QFETCH(int, cut);
        QFETCH(QString, dropped);
        QByteArray bytes;
        if (source.isEmpty()) {
            bytes = document();
            if (!dropped.isEmpty()) {
                const QRegularExpression section(QStringLiteral("<%1( [^>]*)?(/>|>.*</%1>)").arg(dropped),
                                                 QRegularExpression::DotMatchesEverythingOption);
                QString text = QString::fromUtf8(bytes);
                QVERIFY(text.contains(section));
                text.remove(section);
                QVERIFY(!text.contains(QLatin1Char('<') + dropped));
                bytes = text.toUtf8();
            }
            REZErivu().transformBytes(Ko2_MainWindow::mainKey(), bytes);
        } else {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadOnly));
            bytes = file.readAll();
        }
        if (cut > 0)
            bytes = bytes.left(bytes.size() * cut / 11);
        const QString name = QStringLiteral("damaged.") + (source.isEmpty() ? QStringLiteral("ko2") : QFileInfo(source).suffix());
        QVERIFY(writeFile(name, bytes));
        const QString file = path(name);

        QVERIFY(writeFile(QStringLiteral("stage.ko2"), document()));
        QVERIFY(window().openProject(path(QStringLiteral("stage.ko2"))));
        struct NoteCommand : QUndoCommand
        {
            NoteCommand() { setText(QStringLiteral("a change")); }
        };
        undoStack()->push(new NoteCommand);
        markModified();
        const auto state = [this] {
            QByteArray written;
            CKoProject::instance()->writeHeader(written, QStringLiteral("25.702.0.59"));
            // The open project is the show the rest of the program reads
            // (the link, the patch) and the one the renderer walks.
            return QVariantList{QVariant::fromValue<void *>(CKoProject::instance()),
                                QVariant::fromValue<void *>(CShow::instance()),
                                CKoProject::instance()->objects3D().size(),
                                CKoProject::instance()->pickableObjects().size(),
                                written,
                                undoStack()->count(),
                                undoStack()->index(),
                                undoStack()->text(0),
                                window().isWindowModified(),
                                window().windowTitle(),
                                window().windowFilePath(),
                                CKoProject::instance()->allObjects().size()};
        };
        const QVariantList before = state();
        const QStringList recent = Ko2_MainWindow::recentFiles();
        m_boxes.clear();

        window().openProject(file);
        const QString error = Ko2_MainWindow::openErrorTitle() + QLatin1Char('|') + Ko2_MainWindow::openErrorText(file);
        if (cut <= 0 && !m_boxes.contains(error)) {
            QVERIFY2(cut == 0, "the file was to be refused");
            // A corpus file that reads whole is the stage now.
            QCOMPARE(window().windowFilePath(), file);
            QCOMPARE(undoStack()->count(), 0);
            return;
        }
        QCOMPARE(m_boxes, QStringList{error});
        QCOMPARE(state(), before);
        QStringList expected = recent;
        expected.removeAll(file);
        QCOMPARE(Ko2_MainWindow::recentFiles(), expected);
    }

    // Picking an object changes nothing that is saved; a change does.
    void selectingMarksNothing()
    {
        QVERIFY(writeFile(QStringLiteral("picked.ko2"), document()));
        QVERIFY(window().openProject(path(QStringLiteral("picked.ko2"))));
        QVERIFY(!window().isWindowModified());
        CKoObject *floor = CKoProject::instance()->find3DObject(QStringLiteral("floor"));
        QVERIFY(floor);
        floor->setSelected(true);
        QVERIFY(CKoProject::instance()->selection().contains(floor));
        floor->setSelected(false);
        QVERIFY(!window().isWindowModified());
        QCOMPARE(window().windowTitle(), QStringLiteral("picked.ko2"));
        floor->setName(QStringLiteral("stage floor"));
        INodeObserver::notifyAll(floor, INodeObserver::Renamed);
        QVERIFY(window().isWindowModified());
    }

    // A sixth file drops the oldest; reopening one moves it to the front.
    void recentList()
    {
        QStringList files;
        for (int i = 1; i <= 6; ++i) {
            const QString name = QStringLiteral("show%1.ko2").arg(i);
            QVERIFY(writeFile(name, document()));
            files.prepend(path(name));
            QVERIFY(window().openProject(path(name)));
        }
        QCOMPARE(Ko2_MainWindow::recentFiles(), files.mid(0, 5));
        QVERIFY(!Ko2_MainWindow::recentFiles().contains(path(QStringLiteral("show1.ko2"))));
        window().recentFileAction(3)->trigger();
        const QStringList moved{path(QStringLiteral("show3.ko2")), path(QStringLiteral("show6.ko2")),
                                path(QStringLiteral("show5.ko2")), path(QStringLiteral("show4.ko2")),
                                path(QStringLiteral("show2.ko2"))};
        QCOMPARE(Ko2_MainWindow::recentFiles(), moved);
        QCOMPARE(window().recentFileAction(0)->text(), QStringLiteral("&1 show3.ko2"));
        QCOMPARE(window().recentFileAction(4)->data().toString(), path(QStringLiteral("show2.ko2")));
        QCOMPARE(window().windowTitle(), QStringLiteral("show3.ko2"));
    }

    // The answer to the save question before a recent file opens over a
    // modified project.
    void savePrompt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("opened");
        QTest::newRow("cancel keeps everything") << int(QDialogButtonBox::Cancel) << false << false;
        QTest::newRow("closed without an answer") << int(QDialogButtonBox::NoButton) << false << false;
        QTest::newRow("no drops the changes") << int(QDialogButtonBox::No) << false << true;
        QTest::newRow("yes saves first") << int(QDialogButtonBox::Yes) << false << true;
        QTest::newRow("a failed save cancels the open") << int(QDialogButtonBox::Yes) << true << false;
    }
    void savePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, opened);
        QVERIFY(writeFile(QStringLiteral("next.ko2"), document()));
        QVERIFY(writeFile(QStringLiteral("current.ko2"), document()));
        QVERIFY(window().openProject(path(QStringLiteral("current.ko2"))));
        window().openProject(path(QStringLiteral("next.ko2")));
        window().openProject(path(QStringLiteral("current.ko2")));
        const QString saved = saveFails ? QStringLiteral("/proc/ko2-nowhere/current.ko2") : path(QStringLiteral("current.ko2"));
        CKoProject::instance()->setFilePath(saved);
        const QByteArray before = ProjectFilesSha256(path(QStringLiteral("current.ko2")));
        markModified();
        CKoProject *project = CKoProject::instance();
        int asked = 0;
        Ko2_MainWindow::setSaveQuestion([answer, &asked](QWidget *) {
            ++asked;
            return answer;
        });
        ProjectFilesModalWatch modals;
        QCOMPARE(window().recentFileAction(1)->data().toString(), path(QStringLiteral("next.ko2")));
        window().recentFileAction(1)->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(CKoProject::instance() != project, opened);
        QCOMPARE(window().windowTitle(), opened ? QStringLiteral("next.ko2") : QStringLiteral("current.ko2*"));
        QCOMPARE(window().isWindowModified(), !opened);
        QCOMPARE(modals.seen.filter(QStringLiteral("Save File error")).size(), saveFails ? 1 : 0);
        if (answer != QDialogButtonBox::Yes || saveFails)
            QCOMPARE(ProjectFilesSha256(path(QStringLiteral("current.ko2"))), before);
    }

    // The question is not asked of an unmodified project, and a save asked
    // for while one runs is refused.
    void saveWhileSaving()
    {
        int asked = 0;
        Ko2_MainWindow::setSaveQuestion([&asked](QWidget *) {
            ++asked;
            return int(QDialogButtonBox::Yes);
        });
        QVERIFY(window().maybeSave());
        QCOMPARE(asked, 0);
        CKoProject::instance()->setFilePath(path(QStringLiteral("twice.ko2")));
        // The events a save lets through (its busy message) start a second
        // one: by the Save command and by the save question.
        int nested = -1;
        const auto saveAgain = [this, &nested] { nested = window().saveProject() ? 1 : 0; };
        markModified();
        QTimer::singleShot(0, this, saveAgain);
        QVERIFY(window().saveProject());
        QCOMPARE(nested, 0);
        markModified();
        nested = -1;
        QTimer::singleShot(0, this, saveAgain);
        QVERIFY(window().maybeSave());
        QCOMPARE(asked, 1);
        QCOMPARE(nested, 0);
        QVERIFY(!window().isWindowModified());
        nested = -1;
        QTimer::singleShot(0, this, saveAgain);
        QTRY_COMPARE(nested, 1);
    }

    // A save that cannot be written shows "Save File error", returns false
    // and leaves the old file byte for byte.
    void failedWrites_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file-size limit") << "limit";
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("folder that takes no files") << "proc";
    }
    void failedWrites()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder(path(QStringLiteral("saves-XXXXXX")));
        QString file = folder.filePath(QStringLiteral("show.ko2"));
        if (kind == QLatin1String("proc")) {
            file = QStringLiteral("/proc/ko2-no-such-folder/show.ko2");
        } else {
            CKoProject::instance()->createDefaultScene();
            QVERIFY(window().saveProject(file));
        }
        const QByteArray before = ProjectFilesSha256(file);
        // More to write than before, so that the limit is passed.
        CKoProject::instance()->createDefaultScene();
        CKoProject::instance()->createDefaultScene();
        markModified();
        if (kind == QLatin1String("limit")) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(ProjectFilesChildVariable), file);
            child.setProcessEnvironment(environment);
            child.setWorkingDirectory(m_startFolder);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("ProjectFiles"), QStringLiteral("saveUnderFileLimit")});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray errors = child.readAllStandardError();
            const QByteArray output = child.readAllStandardOutput() + errors;
            const bool exited = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            if (!exited) {
                // The test's own message is cut short: how the child ended
                // (a sanitizer's report comes last on its error output) is
                // written out whole, line by line.
                const QList<QByteArray> lines = errors.split('\n');
                for (int i = qMax(0, lines.size() - 60); i < lines.size(); ++i)
                    qWarning("child: %s", lines.at(i).constData());
            }
            QVERIFY2(exited, qPrintable(QStringLiteral("the child %1 with code %2; its error output ends: %3")
                                            .arg(child.exitStatus() == QProcess::NormalExit ? QStringLiteral("exited")
                                                                                             : QStringLiteral("crashed"))
                                            .arg(child.exitCode())
                                            .arg(QString::fromLocal8Bit(errors.right(600)))));
            QVERIFY2(output.contains("PASS   : TestProjectFiles::saveUnderFileLimit()"), output.constData());
        } else {
            if (kind == QLatin1String("read-only")) {
                if (geteuid() == 0)
                    QSKIP("A folder's permissions do not hold for root; the other rows fail the write for root too.");
                QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
            }
            ProjectFilesModalWatch modals;
            QVERIFY(!window().saveProject(file));
            if (kind == QLatin1String("read-only"))
                QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(modals.seen.filter(QStringLiteral("Save File error")).size(), 1);
            QVERIFY2(modals.seen.first().contains(QLatin1String("An error occurred")), qPrintable(modals.seen.first()));
            QVERIFY(window().isWindowModified());
        }
        QCOMPARE(ProjectFilesSha256(file), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), kind == QLatin1String("proc") ? QStringList()
                                                                                           : QStringList{"show.ko2"});
    }

    // Runs in the child process of failedWrites only.
    void saveUnderFileLimit()
    {
        const QString file = qEnvironmentVariable(ProjectFilesChildVariable);
        if (file.isEmpty())
            ZEN_RUNS_IN_CHILD_ONLY("Runs as the child of failedWrites.");
        CKoProject::instance()->createDefaultScene();
        CKoProject::instance()->createDefaultScene();
        markModified();
        // The limit lies below the old file's size, which the new document
        // passes: the write fails part-way with EFBIG instead of killing the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t size = rlim_t(qMax<qint64>(2, QFileInfo(file).size() / 2));
        const rlimit limit{size, size};
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
        ProjectFilesModalWatch modals;
        QVERIFY(!window().saveProject(file));
        QCOMPARE(modals.seen.filter(QStringLiteral("Save File error")).size(), 1);
        QVERIFY(window().isWindowModified());
    }

    // A model the document names that is not there is asked about once the
    // read has let go of the engine; a file chosen then is read with the
    // document again, one declined leaves the object without it.
    void missingModelAskedWithTheEngineFree_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("declined") << false;
        QTest::newRow("chosen") << true;
    }
    void missingModelAskedWithTheEngineFree()
    {
        QFETCH(bool, chosen);
        QByteArray bytes = document();
        const int at = bytes.indexOf("FILE3D=\"");
        QVERIFY(at >= 0);
        const int start = at + int(strlen("FILE3D=\""));
        const QString model = QString::fromUtf8(bytes.mid(start, bytes.indexOf('"', start) - start));
        const QString found = QFile::exists(model) ? model : CKoProject::modelLibraryPath() + model;
        QVERIFY2(QFile::exists(found), qPrintable(found));
        bytes.replace(start, model.toUtf8().size(), "gone/missing.dae");
        QVERIFY(writeFile(QStringLiteral("missing_model.ko2"), bytes));

        QStringList asked;
        bool held = false;
        CKoProject::setMissingFileQuestion([&](const QString &path, bool isModel) {
            asked << path + (isModel ? QStringLiteral(" model") : QStringLiteral(" profile"));
            held = held || QTimerLocker::heldByThisThread() || !isProjectUnlocked() || !isRenderUnlocked();
            return chosen ? found : QString();
        });
        const bool opened = window().openProject(path(QStringLiteral("missing_model.ko2")));
        CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
        QVERIFY(opened);
        QVERIFY2(!lastOpenFailed(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(asked, QStringList{QStringLiteral("gone/missing.dae model")});
        QVERIFY2(!held, "the question was asked with the engine or the scene held");
        QCOMPARE(window().windowFilePath(), path(QStringLiteral("missing_model.ko2")));
        // Chosen, the object's model is the file given in its place.
        QStringList models;
        for (CKoObject *node : CKoProject::instance()->objects3D()) {
            if (auto *object = dynamic_cast<CKoObject3D *>(node))
                models << object->modelFile();
        }
        QCOMPARE(models.contains(QStringLiteral("gone/missing.dae")), !chosen);
    }

    // A document whose body fails halfway (a model read that throws, as an
    // allocation would) leaves the engine's light, fog and quality as the
    // open stage had them, not as far as the read got.
    void failedBodyLeavesTheEngine()
    {
        CEngine *engine = CEngine::instance();
        const auto settings = [engine] {
            return QVariantList{engine->ambientTarget(), engine->beamTarget(), engine->fogTarget(),
                                engine->quality(), engine->fogEnabled()};
        };
        QByteArray bytes = document();
        const QList<QPair<const char *, QString>> given = {
            {"AMBIENT", QStringLiteral("0.37")},
            {"BEAMS", QStringLiteral("0.41")},
            {"FOG", QStringLiteral("0.29")},
            {"QUALITY", QString::number(engine->quality() == 2 ? 1 : 2)}};
        for (const auto &attribute : given) {
            const QRegularExpression value(QLatin1String(attribute.first) + QStringLiteral("=\"[^\"]*\""));
            QString text = QString::fromUtf8(bytes);
            QVERIFY2(text.contains(value), attribute.first);
            text.replace(value, QLatin1String(attribute.first) + QStringLiteral("=\"") + attribute.second
                                    + QLatin1Char('"'));
            bytes = text.toUtf8();
        }
        QVERIFY(bytes.contains("FILE3D=\""));
        QVERIFY(writeFile(QStringLiteral("throws.ko2"), bytes));
        const QVariantList before = settings();
        QVERIFY(before.at(0).toFloat() != 0.37f);

        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { throw std::bad_alloc(); });
        window().openProject(path(QStringLiteral("throws.ko2")));
        CKoProject::setModelLoader(nullptr);
        QVERIFY2(lastOpenFailed(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
        QCOMPARE(settings(), before);

        // Read whole, the same settings are the engine's.
        QVERIFY(window().openProject(path(QStringLiteral("throws.ko2"))));
        QCOMPARE(engine->ambientTarget(), 0.37f);
        QCOMPARE(engine->fogTarget(), 0.29f);
    }

private:
    QString m_folder;
    // Where the program started, before it moved into its own folder; the
    // test data are found from there.
    QString m_startFolder;
    std::unique_ptr<QMainWindowBorderless> m_frame;
    Ko2_MainWindow *m_window = nullptr;
    QStringList m_boxes;
    QMessageBox::StandardButton m_answer = QMessageBox::No;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        CKorvo2App app(argc, argv);
        TestProjectFiles test(QDir(folder.path()).canonicalPath(), QDir::currentPath());
        result = QTest::qExec(&test, argc, argv);
        delete CKoProject::instance();
        delete CEngine::instance();
    }
    return result;
}

#include "tst_ProjectFiles.moc"

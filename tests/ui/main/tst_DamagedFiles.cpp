#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "ProgramFixtureCommands.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "TestFiles.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QUndoStack>
#include <QXmlStreamWriter>

// Opening a file that does not open, over a show that plays: the show, its
// undo history, its DMX output, its devices, the window's file and modified
// mark stay byte for byte as they were, and the message is the program's
// own. Files of the fuzz corpora and good files cut short.
namespace {

QString corpus(const QString &kind)
{
    // Cleaned first: this folder has no data folder to step out of.
    return QFileInfo(QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../../fuzz/corpus/") + kind))
        .absoluteFilePath();
}

const QString kCannotOpen = QStringLiteral(
    "Could not open file %1.\nYou probably have no permissions to read this file or the file is corrupted.\n Please "
    "make sure to have at least read permissions to the file and try again.");
const QString kLaterVersion =
    QStringLiteral("This project was created with an\nearlier version of the software.\nPlease use the latest version "
                   "of the software.");

} // namespace

class tst_DamagedFiles : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    // Everything a failed open must leave alone.
    struct Show
    {
        CZentrova5Project *project = nullptr;
        QByteArray document;
        QStringList undo;
        int undoIndex = 0;
        QByteArray dmx;
        bool modified = false;
        QString path;
        QString title;
        int devices = 0;
        QStringList recent;
    };

    QByteArray tick()
    {
        QTimerLocker lock("tst_DamagedFiles::tick ");
        Zentrova5::runTick(*project(), Zentrova5::TickServices());
        QByteArray bytes;
        const CDmxBufferSet &universes = project()->universeBuffers();
        for (int u = 0; u < 2 && u < universes.buffers.size(); ++u)
            bytes += universes.buffers.at(u);
        return bytes;
    }

    Show show()
    {
        Show s;
        s.project = project();
        {
            QXmlStreamWriter writer(&s.document);
            window()->writeProjectFile(writer);
        }
        QUndoStack *stack = undoStack();
        for (int i = 0; i < stack->count(); ++i)
            s.undo << stack->text(i);
        s.undoIndex = stack->index();
        s.dmx = tick();
        s.modified = window()->isWindowModified();
        s.path = window()->projectPath();
        s.title = window()->windowTitle();
        s.devices = project()->deviceCount();
        s.recent = m_rig.setting(QStringLiteral("files/recentFileList")).toStringList();
        return s;
    }

    // The sample opened, one fixture added through the undo stack and the
    // bank's first scene playing at full level.
    bool loadPlayingShow()
    {
        if (!window()->openProject(projectData(QStringLiteral("sample.pxr"))))
            return false;
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        if (!profile || project()->bankCount() == 0 || project()->bankAt(0)->isEmpty())
            return false;
        undoStack()->push(new AddPXRFixtureCommand(profile, CDmxAddr(101, 1), 1, 1, 1, 0, nullptr, window()));
        {
            QTimerLocker lock("tst_DamagedFiles::loadPlayingShow ");
            project()->startScene(static_cast<CSceneLive *>(project()->bankAt(0)->first()), false);
        }
        // Past every fade: the frame stands still from here on.
        for (int i = 0; i < 200; ++i)
            tick();
        m_rig.boxes.clear();
        return !project()->playingScenes().isEmpty();
    }

    // Opens the file over the playing show: either it opens as a whole, or
    // it is refused with the program's message and nothing changes.
    void openOver(const QString &file, bool mustRefuse)
    {
        const Show before = show();
        QVERIFY(!before.dmx.isEmpty());
        m_rig.boxes.clear();
        window()->openProject(file);
        if (m_rig.boxes.isEmpty() && !mustRefuse) {
            // A file that opened is the show now.
            QCOMPARE(window()->projectPath(), file);
            QCOMPARE(m_rig.setting(QStringLiteral("files/recentFileList")).toStringList().value(0), file);
            QVERIFY(loadPlayingShow());
            return;
        }
        QCOMPARE(m_rig.boxes.size(), 1);
        const MainWindowRig::Box box = m_rig.boxes.first();
        if (box.title == QLatin1String("Warning"))
            QCOMPARE(box.text, kLaterVersion);
        else
            QCOMPARE(box.title + QLatin1Char('|') + box.text, QStringLiteral("Could not open file!|") + kCannotOpen.arg(file));

        const Show after = show();
        QCOMPARE(after.project, before.project);
        QCOMPARE(after.document, before.document);
        QCOMPARE(after.undo, before.undo);
        QCOMPARE(after.undoIndex, before.undoIndex);
        QCOMPARE(after.dmx, before.dmx);
        QCOMPARE(after.modified, before.modified);
        QCOMPARE(after.path, before.path);
        QCOMPARE(after.title, before.title);
        QCOMPARE(after.devices, before.devices);
        // Only the file that did not open leaves the list.
        QStringList expected = before.recent;
        expected.removeAll(file);
        QCOMPARE(after.recent, expected);
    }

private slots:
    void init()
    {
        QtVexBrokenLinkFixerDialog::setAnswer([](const QString &) { return QString(); });
        QVERIFY(m_rig.open());
        QVERIFY(loadPlayingShow());
        window()->setWindowModified(true);
    }

    void cleanup() { QtVexBrokenLinkFixerDialog::setAnswer(nullptr); }

    void corpusFiles_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *kind : {"project", "legacy"}) {
            const QDir folder(corpus(QLatin1String(kind)));
            const QStringList files = folder.entryList(QDir::Files, QDir::Name);
            for (const QString &name : files)
                QTest::newRow(qPrintable(QLatin1String(kind) + QLatin1Char('/') + name)) << folder.filePath(name);
        }
    }
    void corpusFiles()
    {
        QFETCH(QString, file);
        const bool damaged = file.contains(QLatin1String("claims_gigabytes"));
        openOver(file, damaged);
    }

    // Each good file cut at ten places: none of them opens, and none costs
    // the show.
    void truncatedFiles_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("plain") << corpus(QStringLiteral("project/seed-sample.pxr"));
        QTest::newRow("enciphered") << corpus(QStringLiteral("project/seed-sample_enciphered.pxr"));
        QTest::newRow("previous generation") << corpus(QStringLiteral("legacy/seed-app_data_legacy_basic.pxr"));
    }
    void truncatedFiles()
    {
        QFETCH(QString, source);
        const QByteArray whole = readAll(source);
        QVERIFY(whole.size() > 100);
        for (int cut = 1; cut <= 10; ++cut) {
            const QString file = m_rig.dir.filePath(QStringLiteral("cut%1.pxr").arg(cut));
            QVERIFY(writeAll(file, whole.left(whole.size() * cut / 11)));
            openOver(file, true);
            if (QTest::currentTestFailed())
                return;
        }
        // The whole file still opens.
        openOver(source, false);
    }

    void otherDamage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random bytes") << [] {
            QByteArray random(20000, '\0');
            quint32 state = 167;
            for (char &c : random) {
                state = state * 1664525u + 1013904223u;
                c = char(state >> 24);
            }
            return random;
        }();
        QTest::newRow("80 bytes flipped in the middle") << [] {
            QByteArray bytes = readAll(projectData(QStringLiteral("sample.pxr")));
            for (int i = bytes.size() / 2; i < bytes.size() / 2 + 80; ++i)
                bytes[i] = char(~bytes.at(i));
            return bytes;
        }();
        QTest::newRow("later file version") << readAll(projectData(QStringLiteral("versionfile3.pxr")));
    }
    void otherDamage()
    {
        QFETCH(QByteArray, bytes);
        const QString file = m_rig.dir.filePath(QStringLiteral("damaged.pxr"));
        QVERIFY(writeAll(file, bytes));
        openOver(file, true);
    }

    // The patch import refuses a damaged file before the project goes.
    void damagedPatchImport()
    {
        const QByteArray whole = readAll(projectData(QStringLiteral("sample.pxr")));
        const QString file = m_rig.dir.filePath(QStringLiteral("half.pxr"));
        QVERIFY(writeAll(file, whole.left(whole.size() / 2)));
        const Show before = show();
        m_rig.boxes.clear();
        QVERIFY(!window()->loadPatch(file));
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().title + QLatin1Char('|') + m_rig.boxes.first().text,
                 QStringLiteral("Could not open file!|") + kCannotOpen.arg(file));
        const Show after = show();
        QCOMPARE(after.project, before.project);
        QCOMPARE(after.document, before.document);
        QCOMPARE(after.undo, before.undo);
        QCOMPARE(after.dmx, before.dmx);
        QCOMPARE(after.modified, before.modified);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_DamagedFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_DamagedFiles.moc"

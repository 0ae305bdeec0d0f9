// A key pressed on the X server while a long patch runs waits until the
// patch's undo step is complete: the patch keeps the window painted, but
// takes no input meanwhile.
#include "ui/main/MainWindowRig.h"
#include "../SetupLibraryFixtures.h"

#include "QSetupWidget.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUndoStack>
#include <QtTest>

namespace {

// Notes every key press the application delivers, with the undo history as
// it stood at that moment.
class KeyWitness : public QObject
{
public:
    struct Seen
    {
        ulong timestamp;
        int undoEntries;
        // False while the patch's undo step is still being put together.
        bool undoable;
    };
    QList<Seen> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            // One press reaches the focus widget and then its parents.
            const auto *key = static_cast<QKeyEvent *>(event);
            if (seen.isEmpty() || seen.last().timestamp != key->timestamp())
                seen.append({key->timestamp(), undoStack()->count(), undoStack()->canUndo()});
        }
        return false;
    }
};

} // namespace

class tst_RealKeyDuringPatch : public QObject
{
    Q_OBJECT

    MainWindowRig m_rig;

private slots:
    void initTestCase()
    {
        QVERIFY(m_rig.dir.isValid());
        m_rig.setUp();
    }
    void cleanupTestCase() { m_rig.tearDown(); }

    void keyWaitsForThePatch()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed");
        QVERIFY(m_rig.start());
        QZentrova5MainWindow *window = m_rig.window;
        window->createNewProject();
        window->setActivePage(QZentrova5MainWindow::SetupPage);
        undoStackClear();
        QGlobalIni().setValue(QStringLiteral("StartupPreferences/DoNotShowDisplayWarnings"), true);
        CZentrova5Project *project = CZentrova5Project::instance();
        project->SetUniverseCount(4);
        CFixtureAddr::setUniverseMaximum(4);
        const QString path = m_rig.dir.filePath(QStringLiteral("bar.fpx2"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(setuplibrary::profileDocument({10}));
        }
        CFPXFixture *profile = project->GetProfile(path, 0);
        QVERIFY(profile);
        window->activateWindow();
        window->raise();
        QTRY_VERIFY(window->isActiveWindow());

        KeyWitness witness;
        qApp->installEventFilter(&witness);
        const auto pressKey = [] {
            const bool sent = QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("x")}) == 0;
            // Long enough for the client's reader thread to take the key in.
            QThread::msleep(100);
            return sent;
        };
        // One key waits in the queue as the patch begins; another is pressed
        // at the patch's first pass through the event loop, while the
        // fixtures are still being made.
        QVERIFY(pressKey());
        bool sentDuring = false;
        QTimer::singleShot(0, this, [&] { sentDuring = pressKey(); });
        window->setupWidget()->onFixtureAdded(profile, CDmxAddr(1, 1), 200, 1);
        QVERIFY(sentDuring);
        QCOMPARE(project->GetFixtureCount(), 200);
        QCOMPARE(undoStack()->count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(witness.seen.size(), 2, 5000);
        qApp->removeEventFilter(&witness);
        for (const KeyWitness::Seen &key : qAsConst(witness.seen)) {
            QVERIFY2(key.undoable, "a key arrived while the patch's undo step was open");
            QCOMPARE(key.undoEntries, 1);
        }
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    QVexApplication app(argc, argv);
    tst_RealKeyDuringPatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RealKeyDuringPatch.moc"

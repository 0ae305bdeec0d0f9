#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "LiveSceneCommands.h"
#include "ProgramFixtureCommands.h"
#include "QDialogMessage.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QUndoStack>

// The commands know no screen: what they tell the person and the scenes
// they free reach the window through what the window installs.
class tst_CommandsReachTheWindow : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

private slots:
    void cleanup() { m_rig.close(); }

    // A copy that finds no free addresses is told in the program's box over
    // the window, and leaves the patch alone.
    void duplicateWithoutRoomToldOverTheWindow()
    {
        QVERIFY(m_rig.open());
        project()->SetUniverseCount(1);
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(1, 1));
        project()->AddFixture(fixture);
        // Every block from 512 on lies past the last universe.
        const CDmxAddr start(512, 1);
        QString told;
        QPointer<QWidget> over;
        answerNextModal(window(), [&](QWidget *widget) {
            auto *box = qobject_cast<QDialogMessage *>(widget);
            if (!box) {
                widget->close();
                return;
            }
            auto *label = box->findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            told = box->windowTitle().toUpper() + QLatin1Char('|') + (label ? label->text() : QString());
            over = box->parentWidget();
            box->buttonBox()->buttons().value(0)->click();
        });
        auto *command = new DuplicateFixtureCommand({fixture}, start, 2, 1, nullptr, window());
        QCOMPARE(told, QStringLiteral("ERROR|Not enough free addresses to insert all fixtures"));
        QCOMPARE(over.data(), static_cast<QWidget *>(window()));
        QVERIFY(command->placementFailed());
        undoStack()->push(command);
        QCOMPARE(project()->GetFixtureCount(), 1);
    }

    // A scene freed by a command leaves the selection the window keeps
    // itself before its screens are built, so that its current scene is
    // never a freed one.
    void freedSceneLeavesTheWindowsSelection()
    {
        QList<CSceneLive *> before;
        QList<CSceneLive *> after;
        CSceneLive *kept = nullptr;
        QVERIFY(m_rig.startWithScreensAfter([&] {
            auto *bank = new CSceneBank;
            bank->setUniqueName(QStringLiteral("Songs"));
            project()->appendBank(bank);
            kept = new CSceneLive;
            project()->addScene(bank, kept);
            auto *freed = new CSceneLive;
            project()->addScene(bank, freed);
            window()->setSelectedLiveScenes({kept, freed});
            undoStack()->push(new RemovePXRSceneCommand({freed}, nullptr, window()));
            before = window()->selectedLiveScenes();
            // Dropping the done removal frees the scene.
            undoStack()->clear();
            after = window()->selectedLiveScenes();
        }));
        QCOMPARE(before.size(), 2);
        QCOMPARE(after, QList<CSceneLive *>{kept});
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_CommandsReachTheWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CommandsReachTheWindow.moc"

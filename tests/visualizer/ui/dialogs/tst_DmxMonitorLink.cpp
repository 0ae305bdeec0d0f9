/*
 * Checks that DMX levels sent by a second process over the link reach the visualizer's DMX output
 * dialog. The entry point creates the application object, initTestCase starts the peer and waits
 * until the application sees it, and the test slot asks the peer for a ramp that it also computes
 * locally for comparison.
 */
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "QCustomComboBox.h"
#include "QDialogDmxOut.h"

#include "devices/link/Zov3E2TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

QString dmxMonitorPeerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../devices/Korvo2/Korvo2");
}

// Level k is (first + k) modulo 256: ramp(5) starts at 5, reaches 255 at index 250, wraps to 0 at
// 251 and ends with 4 at index 511.
QByteArray ramp(int first)
{
    QByteArray levels(512, 0);
    for (int k = 0; k < levels.size(); ++k)
        levels[k] = char((first + k) & 0xff);
    return levels;
}

} // namespace

// The monitor in the visualizer's own application object, fed by the link's
// peer program as the controller.
class tst_DmxMonitorLink : public QObject
{
    Q_OBJECT
public:
    explicit tst_DmxMonitorLink(const QString &folder) : m_folder(folder) {}

private:
    CKorvo2App *app() const { return CKorvo2App::instance(); }

    // Copies the 512 bytes, so a later refresh of the view can't change a value already taken.
    static QByteArray shown(const QDialogDmxOut &dialog)
    {
        return QByteArray(reinterpret_cast<const char *>(dialog.view()->values()), 512);
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        setApplicationFolderOverride(m_folder);
        QVERIFY(app()->init());
        app()->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                                   QMessageBox::StandardButtons) { return int(QMessageBox::No); });
        QVERIFY(m_controller.start({QStringLiteral("--peer"), QStringLiteral("controller")},
                                   dmxMonitorPeerProgram()));
        app()->setupLink();
        QVERIFY(app()->link());
        // The comma expression polls the peer on each try, then lets the controller's presence
        // alone decide.
        QTRY_VERIFY_WITH_TIMEOUT((m_controller.poll(), app()->isControllerPresent()), 5000);
    }

    void cleanupTestCase()
    {
        if (m_controller.process.state() != QProcess::NotRunning)
            QVERIFY(m_controller.quit());
        setApplicationFolderOverride(QString());
    }

    void rampOnItsUniverse()
    {
        QDialogDmxOut dialog;
        dialog.universeBox()->setCurrentIndex(2);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QByteArray levels = ramp(5);
        QCOMPARE(m_controller.ask(QStringLiteral("ramp 2 5")), QStringLiteral("ramp 1"));
        // The monitor refreshes a few times a second; the bound leaves room
        // for a machine that runs the whole suite at once, and still fails a
        // monitor that never refreshes.
        constexpr int shownWithinMs = 1000;
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), levels, shownWithinMs);

        // Universe 2 shows nothing of it.
        dialog.universeBox()->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), QByteArray(512, 0), shownWithinMs);
        // No new ramp is requested, so the levels must still be held for this universe.
        dialog.universeBox()->setCurrentIndex(2);
        QTRY_COMPARE_WITH_TIMEOUT(shown(dialog), levels, shownWithinMs);
    }

private:
    QString m_folder;
    Peer m_controller;
};

ZEN_TEST_ENTRY(int argc, char **argv)
{
    // Declared before the application object and therefore removed after it.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    CKorvo2App app(argc, argv);
    tst_DmxMonitorLink test(folder.path());
    const int result = QTest::qExec(&test, argc, argv);
    delete CKoProject::instance();
    delete CEngine::instance();
    return result;
}

#include "tst_DmxMonitorLink.moc"

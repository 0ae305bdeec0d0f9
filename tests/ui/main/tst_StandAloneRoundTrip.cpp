/*
 * Runs a stored show through a full round trip: a project is opened in the main window, written to
 * the memory of a simulated device, read back, and saved again as XML. The stored file and the
 * newly saved document are then compared element by element in canonical form, so that formatting
 * differences don't count. Message boxes raised on the way are answered by a timer-driven helper
 * that lives only for the scope of each call. The steps build on each other: the read needs the
 * file left by the write, and the stored bytes are captured before the project is reloaded.
 */
#include "MainWindowRig.h"

#include "CDevice.h"
#include "CDeviceList.h"
#include "QDialogMessage.h"
#include "QtVexStandAloneShowWriter.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "ZenTestMain.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

QString roundTripProject()
{
    return QFileInfo(QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../app/data/projects/sample.pxr")))
        .absoluteFilePath();
}

// Clicks the wanted button of every message box that opens and notes its
// text.
class RoundTripBoxes : public QObject
{
public:
    explicit RoundTripBoxes(QDialogButtonBox::StandardButton answer) : m_answer(answer)
    {
        // A modal box runs its own event loop inside the call that opened it, so the test's code
        // is blocked there. The timer still fires in that loop and can click the box away.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->buttonBox() || !dialog->isVisible())
                return;
            // The text is noted before the click, and a box without this label adds an empty
            // string, so the list still shows that it appeared.
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            texts << (label ? label->text() : QString());
            // A box that lacks the wanted button is closed through its first one, so a plain
            // notice doesn't block the test.
            QAbstractButton *button = dialog->buttonBox()->button(m_answer);
            (button ? button : dialog->buttonBox()->buttons().value(0))->click();
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QDialogButtonBox::StandardButton m_answer;
    QTimer m_timer;
};

// One element of a project document, canonical, as xmllint gives it.
QByteArray canonicalElement(const QByteArray &document, const QString &element, const QString &folder)
{
    const QString whole = folder + QStringLiteral("/document.xml");
    const QString part = folder + QStringLiteral("/part.xml");
    QFile out(whole);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(document) != document.size())
        return QByteArray();
    // Closing flushes the buffered bytes, which xmllint must find on disk when it opens the file.
    out.close();
    QProcess xpath;
    xpath.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("/HVXFILE/") + element, whole});
    if (!xpath.waitForFinished(30000) || xpath.exitCode() != 0)
        return QByteArray();
    QFile piece(part);
    if (!piece.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QByteArray();
    piece.write(xpath.readAllStandardOutput());
    piece.close();
    QProcess c14n;
    c14n.start(QStringLiteral("xmllint"), {QStringLiteral("--c14n"), part});
    if (!c14n.waitForFinished(30000) || c14n.exitCode() != 0)
        return QByteArray();
    return c14n.readAllStandardOutput();
}

} // namespace

class tst_StandAloneRoundTrip : public MainWindowTestCase
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // QtTest calls this after the test function even when a failed check made it return early.
        RVK_Ranvik::destroyInstance();
    }

    // The project stored beside the show reads back as the same project.
    void storedProjectReadsBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            QSKIP("xmllint (libxml2-utils) is not installed");
        QVERIFY(m_rig.open());
        QVERIFY(m_rig.window->openProject(roundTripProject()));
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project && project->GetFixtureCount() > 0);
        CDevice *configuration = project->devices().deviceAt(0);
        QVERIFY(configuration);
        configuration->addUniverse(new DeviceUniverse(configuration, 0, DeviceUniverse::Output, false, 0));
        configuration->setZoneCount(1);
        configuration->zoneAt(0).scenes << QStringLiteral("d0f99931-afc9-4383-bb00-3b11bedbb206")
                                        << QStringLiteral("bf37c434-7462-42c9-9e0e-0d7ba14314b5");
        QCOMPARE(configuration->zoneAt(0).liveScenes().size(), 2);

        QTemporaryDir memory;
        // The device's memory is a temporary folder, which lets the test open the written show
        // directly as a file.
        RVK_Device *hardware = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(
            QJsonObject{{"serial", 4711}, {"name", "Box"}, {"standAlone", QJsonObject{{"memoryFolder", memory.path()}}}}));
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        // The spy must exist before the write starts, or an early signal would be missed.
        QSignalSpy finished(writer, &QtVexStandAloneShowWriter::readWriteFinished);
        {
            RoundTripBoxes yes(QDialogButtonBox::Yes);
            QVERIFY(writer->writeMemory(configuration, hardware));
            // Waiting here spins the event loop while the helper is still alive to answer boxes.
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(yes.texts, QStringList{"Store file into the device's memory\nto be able to retrieve it later?"});
        }
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Memory written successfully."));

        const QString stored = memory.filePath(QStringLiteral("Show1/show.pxr"));
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--xpath"), QStringLiteral("name(/*)"), stored});
        QVERIFY(lint.waitForFinished(30000));
        QCOMPARE(lint.exitCode(), 0);
        QFile storedFile(stored);
        QVERIFY(storedFile.open(QIODevice::ReadOnly));
        // Kept in memory as the reference for the comparison at the end.
        const QByteArray before = storedFile.readAll();
        QProcess root;
        root.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("name(/*)"), stored});
        QVERIFY(root.waitForFinished(30000));
        QCOMPARE(root.readAllStandardOutput().trimmed(), QByteArray("HVXFILE"));

        // A No keeps the project as it is.
        CZentrova5Project *kept = CZentrova5Project::instance();
        {
            RoundTripBoxes no(QDialogButtonBox::No);
            QVERIFY(!writer->readMemory(configuration, hardware));
        }
        QCOMPARE(CZentrova5Project::instance(), kept);

        {
            RoundTripBoxes yes(QDialogButtonBox::Yes);
            QVERIFY(writer->readMemory(configuration, hardware));
            QCOMPARE(yes.texts, (QStringList{"Do you want to load the entire stored show file ?", "Memory read successfully."}));
        }
        QByteArray after;
        QXmlStreamWriter xml(&after);
        QVERIFY(m_rig.window->writeProjectFile(xml));

        QTemporaryDir scratch;
        for (const QString &element : {QStringLiteral("TOUCH"), QStringLiteral("SCENES")}) {
            const QByteArray a = canonicalElement(before, element, scratch.path());
            // Without this check, two failed extractions would compare as equal.
            QVERIFY2(!a.isEmpty(), qPrintable(element));
            QCOMPARE(canonicalElement(after, element, scratch.path()), a);
        }
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // The platform plugin is chosen when the application object is constructed, so this has to
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QVexApplication app(argc, argv);
    tst_StandAloneRoundTrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StandAloneRoundTrip.moc"

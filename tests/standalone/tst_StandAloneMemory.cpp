/*
 * Drives the stand-alone writer as the program does, through writeMemory(), readMemory() and
 * testMemory(), and checks the boxes, signals and host calls that come out. RecordingHost takes
 * the program's place and shows real message boxes; these block the writer's call, so BoxAnswers
 * has to exist before the call and clicks them from a timer. memoryDevice() plugs a simulated
 * device whose memory is a temporary folder, where the cases look for the files written or place
 * one to be read. The host is registered with the writer in init() and taken out in cleanup(), and
 * its records start afresh for every data row.
 */
#include <QtTest>

#include "QDialogMessage.h"
#include "QTimerLocker.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "StandAloneRig.h"
#include "ZenTestMain.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

using namespace standalonetest;

namespace {

// The program's side as the writer sees it: stored bytes and replacements
// are recorded.
class RecordingHost : public IStandAloneProjectHost
{
public:
    bool writeProject(QByteArray &bytes) override
    {
        // Counted even when there is nothing to hand over, so a case sees that the writer asked.
        // Empty bytes are reported as a failure.
        ++writes;
        bytes = written;
        return !written.isEmpty();
    }
    bool replaceProject(const QByteArray &bytes) override
    {
        // Keeps the bytes in order of arrival and reports success, so a read that gets this far
        // ends with the success box.
        replaced << bytes;
        return true;
    }
    // A count of 0 makes writeMemory() refuse with the request to patch fixtures first.
    int fixtureCount() const override { return fixtures; }
    // Stands for the program's test box: what holds while it is up.
    void waitForTestStop() override
    {
        // Returning from this function is what ends the test, so nothing blocks here. What should
        // hold during the test has to be noted or run before the return.
        ++testWaits;
        // Outside a test the holder is null, which fromLatin1() turns into an empty string.
        heldDuringTest = QString::fromLatin1(QTimerLocker::holder());
        // Calling an empty std::function throws, and most cases set no callback.
        if (whileTesting)
            whileTesting();
    }
    // The boxes the program shows, so that the cases answer them.
    void information(const QString &title, const QString &text) override
    {
        // A real box is opened rather than a mere note taken, so that its title, text and buttons
        // are checked as the user gets them. The call returns once BoxAnswers has clicked.
        QDialogMessage::information(nullptr, title, text);
    }
    bool question(const QString &title, const QString &text, bool defaultYes) override
    {
        return QDialogMessage::question(nullptr, title, text, defaultYes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    }

    // A well-formed project, so that the store question can be answered with Yes without further
    // setup.
    QByteArray written = QByteArrayLiteral("<HVXFILE><PROJECT/></HVXFILE>");
    QList<QByteArray> replaced;
    int fixtures = 1;
    int writes = 0;
    int testWaits = 0;
    QString heldDuringTest;
    // Run while the test is up. It may refer to a case's locals, because init() replaces the whole
    // host before the next case.
    std::function<void()> whileTesting;
};

// Answers the message boxes in turn (Yes, No or Ok) and notes what they
// said as "title|text" (the box shows its title in capitals).
class BoxAnswers : public QObject
{
public:
    // The answers are used up from the front, one for every box. A case that expects no box, or
    // just Ok boxes, passes an empty list.
    explicit BoxAnswers(QList<int> answers) : m_answers(std::move(answers))
    {
        // Polling is needed because the case itself is stuck inside the writer's call while a box
        // is open. The box runs its own event loop, and that loop delivers the timer.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
            // The box may be caught before it is shown or has its buttons. It is then left for the
            // next tick, so that it is noted once and complete.
            if (!dialog || !dialog->buttonBox() || !dialog->isVisible())
                return;
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel"));
            // Noted before the click, since the click closes the box. A box without the label
            // still leaves its title and an empty text.
            boxes << dialog->windowTitle() + QLatin1Char('|') + (label ? label->text() : QString());
            // Boxes beyond the list get Ok. An unexpected box therefore does not hang the run but
            // shows up in the comparison of boxes. The "yes" row of readBack() relies on this too:
            // its one answer goes to the question and Ok closes the success box.
            const auto answer = QDialogButtonBox::StandardButton(m_answers.isEmpty() ? int(QDialogButtonBox::Ok) : m_answers.takeFirst());
            // button() gives null when the box has no such button. The first button is then
            // clicked instead, so that the box closes all the same.
            QAbstractButton *button = dialog->buttonBox()->button(answer);
            if (!button)
                button = dialog->buttonBox()->buttons().value(0);
            if (button)
                button->click();
        });
        // Runs until the object goes out of scope at the end of the case, so later boxes of the
        // same call are answered too.
        m_timer.start();
    }

    // Compared whole with the expected list, which checks the number and order of the boxes as
    // well as their words.
    QStringList boxes;

private:
    QList<int> m_answers;
    QTimer m_timer;
};

// Plugs a simulated device with two DMX ports and its stand-alone memory in the folder. The name
// "Box" turns up again in the progress text that writes() expects.
RVK_Device *memoryDevice(const QString &folder, QJsonObject standAlone, bool withStandAlone = true)
{
    QJsonObject device {{"serial", 91}, {"name", "Box"}, {"model", 7}, {"dmxPorts", 2}};
    standAlone.insert(QStringLiteral("memoryFolder"), folder);
    // Without the entry the device has no stand-alone memory at all, and the folder set above goes
    // unused.
    if (withStandAlone)
        device.insert(QStringLiteral("standAlone"), standAlone);
    return libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(device));
}

} // namespace

// Cases on what the user sees of the stand-alone memory. The writer and the trigger host are
// shared by the whole process, so the order in init() and cleanup() matters more than in an
// ordinary test class.
class TestStandAloneMemory : public QObject
{
    Q_OBJECT

private slots:
    // Sends the paths of QStandardPaths to test locations, so a run does not touch the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        CFixtureAddr::setUniverseCount(2);
        CTriggerHost::install(&m_groups);
        QtVexStandAloneShowWriter::setProjectHost(&m_host);
        // Assigning in place keeps the address registered above valid while it resets the
        // counters, the stored bytes and the callback.
        m_host = RecordingHost();
    }
    void cleanup()
    {
        // Takes the member out of the writer, which would otherwise go on pointing to it. The case
        // without a program box has done so already, and doing it twice does no harm.
        QtVexStandAloneShowWriter::setProjectHost(nullptr);
        CTriggerHost::install(nullptr);
        CFixtureAddr::setUniverseCount(1);
        RVK_Ranvik::destroyInstance();
    }

    // Every result's text, as the user reads it.
    void errorMessages_data()
    {
        QTest::addColumn<int>("result");
        // The rows may give plain literals, because QTest stores a const char * as a QString.
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("1") << 1 << "Could not write memory. \nNo scene to write.";
        QTest::newRow("2") << 2 << "Could not write memory. \nNo active channels in scene.";
        QTest::newRow("3") << 3 << "Could not write memory. \nToo many scenes to write.";
        QTest::newRow("4") << 4 << "Not enough space to write memory.\nPlease remove some steps or raise compression rate.";
        // Result 6 is left out of the rows, as its text depends on the last error. The compile
        // tests check it.
        QTest::newRow("5") << 5 << "Could not write memory. \nStandAlone channel amount exceeded.";
        QTest::newRow("7") << 7 << "Could not write memory. Please, check your device \n (Show error)";
        QTest::newRow("8") << 8 << "Could not read the device memory. Please, check your device";
        QTest::newRow("9") << 9 << "Could not write memory. \nThis controller cannot have an empty page.";
        QTest::newRow("10") << 10 << "";
        QTest::newRow("11") << 11 << "";
        QTest::newRow("12") << 12 << "";
    }
    void errorMessages()
    {
        QFETCH(int, result);
        QFETCH(QString, text);
        QCOMPARE(QtVexStandAloneShowWriter::errorMessage(result), text);
    }

    // What stops a write before anything is computed: its box and an empty
    // finish text.
    void writeRefusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("box");
        // A row breaks one condition and keeps the others in order, so its box can come from that
        // condition alone.
        QTest::newRow("no device") << "device" << "WRITE MEMORY|Impossible to write the memory!\nNo target device.";
        QTest::newRow("no fixture") << "fixture" << "WRITE MEMORY|Impossible to write the memory!\nPlease patch fixtures first.";
        QTest::newRow("no scene") << "scene" << "WRITE MEMORY|Impossible to write the memory!\nPlease remove empty scenes first.";
        QTest::newRow("no stand-alone memory")
            << "interface" << "WRITE MEMORY|Impossible to write the memory.\nNo stand-alone feature available.";
    }
    void writeRefusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, box);
        MapRig rig;
        rig.deviceUniverses({0});
        // The false leaves the only zone without a scene.
        rig.zone({rig.group({rig.patch(rig.dimmer.get(), 1, 1)})}, what != QLatin1String("scene"));
        m_host.fixtures = what == QLatin1String("fixture") ? 0 : 1;
        QTemporaryDir memory;
        RVK_Device *device = what == QLatin1String("device") ? nullptr
                                                              : memoryDevice(memory.path(), {}, what != QLatin1String("interface"));
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        QSignalSpy started(writer, &QtVexStandAloneShowWriter::readWriteStarted);
        QSignalSpy finished(writer, &QtVexStandAloneShowWriter::readWriteFinished);
        // Has to be in place before writeMemory(), which does not return while its box is open.
        BoxAnswers answers({});
        QVERIFY(!writer->writeMemory(&rig.device, device));
        // The start is signalled even for a write that is refused, and the finish below pairs with
        // it. Whoever shows progress on the first can close it on the second.
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("Scanning scenes"));
        QCOMPARE(answers.boxes, QStringList{box});
        QCOMPARE(finished.count(), 1);
        // The reason was already told in the box, so the finish carries no text to show.
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QVERIFY(!QFile::exists(memory.filePath(QStringLiteral("manifest.json"))));
    }

    // A whole write: progress, the store question, the outcome's text.
    void writes_data()
    {
        QTest::addColumn<QJsonObject>("device");
        QTest::addColumn<QList<int>>("universes");
        QTest::addColumn<int>("fixtureAddress");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("finished");

        // Asked just where the device can store files; the rows without file storage expect no
        // box.
        const QString question = QStringLiteral("WRITE MEMORY|Store file into the device's memory\nto be able to retrieve it later?");
        QTest::newRow("stored") << QJsonObject() << QList<int>{0} << 1 << QList<int>{QDialogButtonBox::Yes}
                                << QStringList{question} << true << "Memory written successfully.";
        QTest::newRow("not stored") << QJsonObject() << QList<int>{0} << 1 << QList<int>{QDialogButtonBox::No}
                                    << QStringList{question} << false << "Memory written successfully.";
        QTest::newRow("no file storage") << QJsonObject{{"fileStorage", false}} << QList<int>{0} << 1
                                         << QList<int>{} << QStringList() << false
                                         << "Memory written successfully.";
        // The second device universe begins after 512 channels, so address 81 in it is device
        // channel 593, and the fixture ends at 600. The show needs 600 channels and the interface
        // has 512.
        QTest::newRow("too many channels")
            << QJsonObject{{"fileStorage", false}} << QList<int>{0, 0} << 81 << QList<int>{} << QStringList() << false
            << "Could not write memory. \nStandAlone channel amount exceeded. (Show: 600, Interface: 512)";
        // The same set of interfaces gives result 11 in the compile tests. Its text is empty, and
        // so is the finish.
        QTest::newRow("computed interface only")
            << QJsonObject{{"interfaces", QJsonArray{5}}} << QList<int>{0} << 1 << QList<int>{} << QStringList()
            << false << "";
    }
    void writes()
    {
        QFETCH(QJsonObject, device);
        QFETCH(QList<int>, universes);
        QFETCH(int, fixtureAddress);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, stored);
        QFETCH(QString, finished);
        MapRig rig;
        // Where a second device universe carries the first project universe
        // too, a fixture at 81 reaches device channel 600.
        rig.deviceUniverses(universes);
        // No steps are written beforehand, unlike in the compile tests: writeMemory() converts the
        // scenes itself, as its first progress text says. The two scenes are the 2 expected there.
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, fixtureAddress)})}, true, 2);
        QTemporaryDir memory;
        RVK_Device *hardware = memoryDevice(memory.path(), device);
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        QSignalSpy progress(writer, &QtVexStandAloneShowWriter::progressDialogUpdate);
        QSignalSpy done(writer, &QtVexStandAloneShowWriter::readWriteFinished);
        BoxAnswers boxAnswers(answers);
        // True means that the write got under way, not that it succeeded. The rows with too many
        // channels and the computed interface return true as well and tell their failure in the
        // finish text.
        QVERIFY(writer->writeMemory(&rig.device, hardware));
        // The outcome may come after the call has returned, so the event loop is run until the
        // signal arrives or the wait times out.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).toString(), finished);
        QCOMPARE(boxAnswers.boxes, boxes);
        // The program is asked for its project after a Yes and not otherwise, so a plain write
        // does not pay for saving it.
        QCOMPARE(m_host.writes, stored ? 1 : 0);
        // Checked first because at() on a missing entry would abort the run instead of failing the
        // case.
        QVERIFY(progress.count() >= 2);
        QCOMPARE(progress.at(0), (QList<QVariant>{0u, 2u, QStringLiteral("Converting scenes...")}));
        QCOMPARE(progress.at(1), (QList<QVariant>{0u, 0u, QStringLiteral("Writing show into device Box")}));
        QCOMPARE(QFile::exists(memory.filePath(QStringLiteral("Show1/show.pxr"))), stored);
    }

    // Reading the stored project back: only a project file replaces the
    // current one, and only after a Yes.
    void readBack_data()
    {
        QTest::addColumn<QByteArray>("storedFile");
        QTest::addColumn<bool>("fileInterface");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("replaced");

        const QByteArray project("<HVXFILE><PROJECT/></HVXFILE>");
        const QString question = QStringLiteral("SHOW FILE STORED|Do you want to load the entire stored show file ?");
        QTest::newRow("yes") << project << true << QList<int>{QDialogButtonBox::Yes} << true
                             << QStringList{question, "READ MEMORY|Memory read successfully."} << true;
        QTest::newRow("no") << project << true << QList<int>{QDialogButtonBox::No} << false
                            << QStringList{question} << false;
        // A missing file returns false without a box, while a file that cannot be used returns
        // false and says so.
        QTest::newRow("nothing stored") << QByteArray() << true << QList<int>{} << false
                                        << QStringList() << false;
        QTest::newRow("damaged file") << QByteArray("<HVXFILE><PROJECT>") << true
                                      << QList<int>{} << false
                                      << QStringList{"READ MEMORY|Impossible to read the memory."} << false;
        // Well-formed, but with another root element: being readable XML is not enough to replace
        // the project.
        QTest::newRow("another document") << QByteArray("<OTHER/>") << true << QList<int>{}
                                          << false << QStringList{"READ MEMORY|Impossible to read the memory."} << false;
        QTest::newRow("no file interface") << project << false << QList<int>{} << false
                                           << QStringList{"READ MEMORY|Impossible to read the memory."} << false;
    }
    void readBack()
    {
        QFETCH(QByteArray, storedFile);
        QFETCH(bool, fileInterface);
        QFETCH(QList<int>, answers);
        QFETCH(bool, result);
        QFETCH(QStringList, boxes);
        QFETCH(bool, replaced);
        QTemporaryDir memory;
        // An empty array means no file at all, not a file of zero bytes.
        if (!storedFile.isEmpty()) {
            QVERIFY(QDir(memory.path()).mkpath(QStringLiteral("Show1")));
            QFile file(memory.filePath(QStringLiteral("Show1/show.pxr")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(storedFile);
        }
        // The rows without a file interface still have the project in the folder, so the refusal
        // comes from the interface and not from a missing file.
        RVK_Device *device = memoryDevice(memory.path(), fileInterface ? QJsonObject() : QJsonObject{{"interfaces", QJsonArray{27}}});
        BoxAnswers boxAnswers(answers);
        QCOMPARE(QtVexStandAloneShowWriter::instance()->readMemory(nullptr, device), result);
        QCOMPARE(boxAnswers.boxes, boxes);
        // The bytes have to reach the program unchanged, exactly as they lay in the memory.
        QCOMPARE(m_host.replaced, replaced ? QList<QByteArray>{storedFile} : QList<QByteArray>());
        // Reading without a device counts as success, whereas writeMemory() and testMemory()
        // return false for one.
        QVERIFY(QtVexStandAloneShowWriter::instance()->readMemory(nullptr, nullptr));
    }

    // The test plays the stored show with the controller's output held
    // until the program's box is stopped; without a box none starts.
    void testRunsUntilStop_data()
    {
        QTest::addColumn<QJsonArray>("interfaces");
        QTest::addColumn<bool>("withHost");
        QTest::addColumn<int>("waits");
        QTest::newRow("stand-alone memory") << QJsonArray{16, 27} << true << 1;
        QTest::newRow("computed show") << QJsonArray{5} << true << 1;
        QTest::newRow("no stand-alone feature") << QJsonArray{16} << true << 0;
        QTest::newRow("no program box") << QJsonArray{16, 27} << false << 0;
    }
    void testRunsUntilStop()
    {
        QFETCH(QJsonArray, interfaces);
        QFETCH(bool, withHost);
        QFETCH(int, waits);
        QTemporaryDir memory;
        RVK_Device *device = memoryDevice(memory.path(), {{"interfaces", interfaces}});
        // A device lacking an interface gives null here, and the casts keep it null. The row with
        // no stand-alone feature has neither.
        auto *nsa = static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone));
        auto *computed = static_cast<RVK_DmxComputedStandAloneInterface *>(device->getInterface(RVK_Interface::ComputedStandAlone));
        // Asks the stand-alone memory first and the computed show where there is none. With
        // neither the answer is false.
        const auto testing = [nsa, computed] { return nsa ? nsa->isTesting() : computed && computed->isTesting(); };
        bool testedWhileUp = false;
        // Looks at the device while the host is waiting, the one moment when the test must be
        // running; after testMemory() it is over.
        m_host.whileTesting = [&] { testedWhileUp = testing(); };
        if (!withHost)
            QtVexStandAloneShowWriter::setProjectHost(nullptr);
        QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
        // True even where no test starts: the rows without the feature or without a host expect it
        // with 0 waits.
        QVERIFY(writer->testMemory(device));
        QCOMPARE(m_host.testWaits, waits);
        if (waits > 0) {
            // The lock is held under this name while the box is up, which keeps the controller's
            // output from mixing with the stored show.
            QCOMPARE(m_host.heldDuringTest, QStringLiteral("QDialogStandAlone::OnTest()"));
            QVERIFY(testedWhileUp);
        }
        // Both the lock and the test must be gone after the call, also in the rows where none was
        // started.
        QVERIFY(!QTimerLocker::holder());
        QVERIFY(!testing());
        QVERIFY(!writer->testMemory(nullptr));
        // The call without a device must fail before it reaches the host, so the count stays as it
        // was.
        QCOMPARE(m_host.testWaits, waits);
    }

private:
    GroupHost m_groups;
    // Its address is held by the writer from init() to cleanup(), so it must not be replaced by
    // another object in between, just reassigned.
    RecordingHost m_host;
};

// The class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included below
// for the test to link.
ZEN_TEST_MAIN(TestStandAloneMemory)

#include "tst_StandAloneMemory.moc"

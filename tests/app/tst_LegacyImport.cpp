// Projects of the previous generation (VERSION 4) opened through the main
// window's open procedure. The fixture files are written by hand; every
// channel-data stream in them is made at test time by Python's own zlib
// (data/legacy/expand.py), so the inflating side is checked against an
// encoder that shares no code with ours.
#include <QtTest>

#include "CDmxFixture.h"
#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexCore.h"
#include "QtVexMappingManager.h"
#include "TestFiles.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "Zentrova5ProjectFileProcedures.h"
#include "Zentrova5VexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const QString kLook = QStringLiteral("{c0000000-0000-4000-8000-000000000001}");
const QString kSecond = QStringLiteral("{c0000000-0000-4000-8000-000000000002}");
const QString kThird = QStringLiteral("{c0000000-0000-4000-8000-000000000003}");

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/legacy/") + name).absoluteFilePath();
}

// Runs Python on a script; its standard output, or a null array on failure.
QByteArray python(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("python3"), arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << arguments << process.readAllStandardError();
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The template with its placeholders expanded, as a file in the folder.
QString expand(const QString &templatePath, const QDir &folder, const QString &name)
{
    const QString target = folder.filePath(name);
    if (python({dataPath(QStringLiteral("expand.py")), templatePath, target}).isNull())
        return QString();
    return target;
}

struct Box
{
    QString title;
    QString text;
};

QList<Box> g_boxes;
QStringList g_offered;
QHash<QString, QString> g_relinks;

void setUpModel(const QString &iniPath)
{
    QGlobalIni::setFilePath(iniPath);
    setBeamImageSize(36);
    // The controller's own fixtures read the family of older files.
    QtVexCore::instance()->setCoreBuilder(new Zentrova5VexCoreBuilder);
    CFixtureAddr::setUniverseMaximum(100);
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
    static_cast<QVexApplication *>(QCoreApplication::instance())
        ->setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                              QMessageBox::StandardButtons) {
            g_boxes.append({title, text});
            return int(QMessageBox::Ok);
        });
    QtVexBrokenLinkFixerDialog::setAnswer([](const QString &missing) {
        g_offered << missing;
        return g_relinks.value(missing);
    });
    QtVexMappingManager::createInstance();
}

void tearDownModel()
{
    QtVexMappingManager::destroyInstance();
    CZentrova5Project::deleteCurrentProject();
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    QtVexBrokenLinkFixerDialog::setAnswer({});
    QGlobalIni::setFilePath(QString());
}

CZentrova5Project *project()
{
    return CZentrova5Project::instance();
}

CFixture *fixtureNamed(const QString &name)
{
    for (CFixture *fixture : project()->GetFixtures()) {
        if (fixture->name() == name)
            return fixture;
    }
    return nullptr;
}

CSceneLive *sceneNamed(const QString &name)
{
    for (int b = 0; b < project()->bankCount(); ++b) {
        for (CScene *scene : *project()->bankAt(b)) {
            if (scene->name() == name)
                return dynamic_cast<CSceneLive *>(scene);
        }
    }
    return nullptr;
}

CStep *stepOf(CSceneLive *scene, int index)
{
    auto *rack = scene && scene->racks().size() == 1 ? dynamic_cast<CRackForSceneWithSteps *>(scene->racks().first())
                                                      : nullptr;
    return rack ? rack->step(index) : nullptr;
}

QString presetName(const SChannelValue &value)
{
    return value.preset ? value.preset->name() : QStringLiteral("(none)");
}

} // namespace

class tst_LegacyImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QZentrova5MainWindow> m_window;
    QString m_basic;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    bool open(const QString &file) { return m_window->loadProject(file); }

    // A template holding one FIXDMX of the first spot, with the given values.
    QString stepFile(const QByteArray &values)
    {
        QByteArray text = readAll(dataPath(QStringLiteral("basic.pxr")));
        text.replace("{zlib:128 1 0}", "{zlib:" + values + "}");
        const QString source = path(QStringLiteral("step.template"));
        if (!writeAll(source, text))
            return QString();
        return expand(source, QDir(m_dir.path()), QStringLiteral("step.pxr"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setUpModel(path(QStringLiteral("_global.ini")));
        m_window = std::make_unique<QZentrova5MainWindow>();
        Zentrova5ProjectFileProcedures::install(*m_window);

        // Media the dialog or the file points at: WAV files of 8 s that the
        // player can measure, longer than a super scene lasts by default.
        QVERIFY(!python({QStringLiteral("-c"),
                         QStringLiteral("import wave, sys\n"
                                        "for name in sys.argv[1:]:\n"
                                        "    w = wave.open(name, 'wb')\n"
                                        "    w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)\n"
                                        "    w.writeframes(bytes([128]) * 64000)\n"
                                        "    w.close()\n"),
                         path(QStringLiteral("moved.wav")), path(QStringLiteral("here.wav"))})
                     .isNull());
        m_basic = expand(dataPath(QStringLiteral("basic.pxr")), QDir(m_dir.path()), QStringLiteral("basic.pxr"));
        QVERIFY(!m_basic.isEmpty());
    }

    void init()
    {
        g_boxes.clear();
        g_offered.clear();
        g_relinks.clear();
    }

    void cleanupTestCase()
    {
        m_window.reset();
        tearDownModel();
    }

    // The previous generation's file opens as a current project that still
    // has to be saved: groups from the families, fixtures in them and in
    // "All", beams placed by the fixture's size and shape.
    void opensAsModifiedProject()
    {
        QVERIFY(open(m_basic));
        QVERIFY2(g_boxes.isEmpty(), qPrintable(g_boxes.value(0).text));
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(m_window->projectPath(), m_basic);

        QStringList groups;
        for (int i = 0; i < project()->fixtureGroupCount(); ++i)
            groups << project()->fixtureGroupAt(i)->name();
        QCOMPARE(groups, (QStringList{QStringLiteral("All"), QStringLiteral("Spots"), QStringLiteral("Washes")}));
        QCOMPARE(project()->fixtureGroupAt(1)->uuid(), QStringLiteral("{f0000000-0000-4000-8000-000000000001}"));

        CFixture *spotA = fixtureNamed(QStringLiteral("Spot A"));
        CFixture *spotB = fixtureNamed(QStringLiteral("Spot B"));
        CFixture *wash = fixtureNamed(QStringLiteral("Wash"));
        QVERIFY(spotA && spotB && wash);
        QCOMPARE(project()->fixtureGroupAt(0)->size(), 3);
        QVERIFY(project()->fixtureGroupAt(0)->contains(spotB));
        QCOMPARE(project()->fixtureGroupAt(1)->size(), 1);
        QVERIFY(project()->fixtureGroupAt(1)->first() == spotA);
        QCOMPARE(project()->fixtureGroupAt(2)->size(), 1);
        QVERIFY(project()->fixtureGroupAt(2)->first() == wash);

        // Size 40, rectangle: beams at (-50 %, 0) and (50 %, 12.5 %) of 40,
        // each 120 x 40.
        QCOMPARE(wash->beamCount(), 2);
        QCOMPARE(wash->beamAt(0)->offset(), QPoint(-20, 0));
        QCOMPARE(wash->beamAt(1)->offset(), QPoint(20, 5));
        QCOMPARE(wash->beamAt(0)->rect(), QRect(0, 0, 120, 40));
        QCOMPARE(wash->boundingRect(), QRect(-20, 0, 160, 45));
        QCOMPARE(spotB->beamAt(0)->rect(), QRect(0, 0, 20, 20));

        QCOMPARE(project()->bankCount(), 2);
        QCOMPARE(project()->bankAt(0)->name(), QStringLiteral("Main"));
        QCOMPARE(project()->bankAt(0)->color(), Zentrova5::defaultColorAt(2));
        QCOMPARE(project()->bankAt(0)->uuid(), QStringLiteral("{b0000000-0000-4000-8000-000000000001}"));
        QCOMPARE(project()->bankAt(1)->name(), QStringLiteral("Main(1)"));
        // The banks' scenes are the show's.
        QCOMPARE(project()->GetNumberofScene(false), project()->bankAt(0)->count() + project()->bankAt(1)->count());
    }

    void sceneSettings_data()
    {
        QTest::addColumn<QString>("name");
        // Empty: the scene has a new UUID of its own.
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("loopMode");
        QTest::addColumn<float>("loop");
        QTest::addColumn<int>("playTrigger");
        QTest::addColumn<int>("jumpMode");
        QTest::addColumn<QStringList>("jumps");
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<int>("releaseMode");
        QTest::addColumn<bool>("autoRelease");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<int>("color");

        QTest::newRow("NBLOOP 1, play mode 5, jumps with an empty part")
            << QStringLiteral("Look") << kLook << 1 << 0.0f << 3 << 2 << QStringList{kSecond, QString(), kThird}
            << 0.8f << 1 << true << true << 1000 << 3;
        QTest::newRow("NBLOOP 0, play mode 9 keeps the default, no jumps")
            << QStringLiteral("Second") << kSecond << 0 << 0.0f << 0 << -1 << QStringList() << 1.0f << 0 << false
            << false << 0 << 1;
        QTest::newRow("UUID already taken, NBLOOP 3, play mode 0")
            << QStringLiteral("Third") << QString() << 1 << 2.0f << 0 << 1 << QStringList() << 0.5f << 2 << false
            << false << 0 << 0;
        // One less than the lowest int is -2147483649, the nearest float
        // to it -2^31.
        QTest::newRow("NBLOOP at the lowest int, play mode 1")
            << QStringLiteral("Extreme") << QStringLiteral("{c0000000-0000-4000-8000-000000000007}") << 1
            << -2147483648.0f << 2 << 0 << QStringList() << 1.0f << 0 << false << false << 0 << 0;
    }

    void sceneSettings()
    {
        QFETCH(QString, name);
        QFETCH(QString, uuid);
        QFETCH(int, loopMode);
        QFETCH(float, loop);
        QFETCH(int, playTrigger);
        QFETCH(int, jumpMode);
        QFETCH(QStringList, jumps);
        QFETCH(float, dimmer);
        QFETCH(int, releaseMode);
        QFETCH(bool, autoRelease);
        QFETCH(bool, flash);
        QFETCH(int, fadeIn);
        QFETCH(int, color);

        QVERIFY(open(m_basic));
        CSceneLive *scene = sceneNamed(name);
        QVERIFY(scene);
        if (uuid.isEmpty())
            QVERIFY(!scene->uuid().isEmpty() && scene->uuid() != kLook);
        else
            QCOMPARE(scene->uuid(), uuid);
        QVERIFY(QVexUuidManager::findByUuid(scene->uuid()) == scene);
        QCOMPARE(scene->liveSettings().loopMode(), loopMode);
        QCOMPARE(scene->liveSettings().loopCount(), loop);
        QCOMPARE(scene->liveSettings().playTrigger(), playTrigger);
        QCOMPARE(scene->releaseSettings().jumpMode, jumpMode);
        QCOMPARE(scene->releaseSettings().jumpTargets, jumps);
        QCOMPARE(scene->liveSettings().dimmer(), dimmer);
        QCOMPARE(scene->releaseSettings().releaseMode, releaseMode);
        QCOMPARE(scene->releaseSettings().autoReleaseAtEnd, autoRelease);
        QCOMPARE(scene->liveSettings().flash(), flash);
        QCOMPARE(scene->fadeInTime().msecs(), fadeIn);
        QCOMPARE(scene->fadeOutTime().msecs(), 2 * fadeIn);
        QCOMPARE(scene->color(), Zentrova5::defaultColorAt(color));
    }

    // The steps of "Look": times in 40 ms ticks, channel data by preset.
    void steps()
    {
        QVERIFY(open(m_basic));
        CSceneLive *look = sceneNamed(QStringLiteral("Look"));
        QVERIFY(look);
        CStep *first = stepOf(look, 0);
        CStep *second = stepOf(look, 1);
        QVERIFY(first && second && !stepOf(look, 2));
        QCOMPARE(first->fadeTime().msecs(), 400);
        QCOMPARE(first->waitTime().msecs(), 800);
        QCOMPARE(second->waitTime().msecs(), 200);

        CFixture *spotA = fixtureNamed(QStringLiteral("Spot A"));
        CFixture *spotB = fixtureNamed(QStringLiteral("Spot B"));
        CFixture *wash = fixtureNamed(QStringLiteral("Wash"));

        // The scene lists the gobo and the dimmer pair by its fine half.
        const CDmxFixtureData *listed = look->fixtureDatas().value(spotA);
        QVERIFY(listed);
        QCOMPARE(presetName(listed->channelValueAt(0)), QStringLiteral("Open"));
        QVERIFY(listed->isChannelUnset(1));
        QVERIFY(!listed->isChannelUnset(2));

        // A coloured beam without a dimmer is opened in the step and the
        // scene; data past the fixture's six channels is left alone, and
        // channels the scene does not list stay empty.
        const CDmxFixtureData *washStep = first->fixtureDatas().value(wash);
        QVERIFY(washStep);
        QCOMPARE(washStep->channelCount(), 6);
        QCOMPARE(washStep->channelValueAt(0).level, 1.0f);
        QCOMPARE(washStep->channelValueAt(1).level, 0.0f);
        for (int c = 3; c < 6; ++c)
            QVERIFY(washStep->isChannelUnset(c));
        QCOMPARE(washStep->beamState(0).dimmer, 1.0f);
        QVERIFY(washStep->isDimmerUnset(1));
        QCOMPARE(look->fixtureDatas().value(wash)->beamState(0).dimmer, 1.0f);

        // The second spot is not listed by the scene: its record is empty.
        const CDmxFixtureData *spotBStep = second->fixtureDatas().value(spotB);
        QVERIFY(spotBStep);
        for (int c = 0; c < spotBStep->channelCount(); ++c)
            QVERIFY(spotBStep->isChannelUnset(c));
        QCOMPARE(second->fixtureDatas().size(), 2);
    }

    // One FIXDMX of the first spot (gobo 0-127 / 128-255, dimmer pair).
    void stepData_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<QString>("gobo");
        QTest::addColumn<double>("goboLevel");
        QTest::addColumn<double>("fineLevel");

        QTest::newRow("128: second preset at 0, pair 1/0") << QByteArray("128 1 0") << QStringLiteral("Star") << 0.0
                                                           << 256.0 / 65535.0;
        QTest::newRow("200: 72/127, pair 0/255") << QByteArray("200 0 255") << QStringLiteral("Star") << 72.0 / 127.0
                                                 << 255.0 / 65535.0;
        QTest::newRow("127: first preset at its end, pair 255/255") << QByteArray("127 255 255")
                                                                    << QStringLiteral("Open") << 1.0 << 1.0;
        QTest::newRow("600 bytes for three channels") << QByteArray("64 2 3 77*597") << QStringLiteral("Open")
                                                      << 64.0 / 127.0 << 515.0 / 65535.0;
    }

    void stepData()
    {
        QFETCH(QByteArray, values);
        QFETCH(QString, gobo);
        QFETCH(double, goboLevel);
        QFETCH(double, fineLevel);

        const QString file = stepFile(values);
        QVERIFY(!file.isEmpty());
        QVERIFY(open(file));
        const CDmxFixtureData *record
            = stepOf(sceneNamed(QStringLiteral("Look")), 0)->fixtureDatas().value(fixtureNamed(QStringLiteral("Spot A")));
        QVERIFY(record);
        QCOMPARE(record->channelCount(), 3);
        QCOMPARE(presetName(record->channelValueAt(0)), gobo);
        QVERIFY(qAbs(double(record->channelValueAt(0).level) - goboLevel) < 1e-6);
        QVERIFY(record->isChannelUnset(1));
        QCOMPARE(record->channelValueAt(2).preset->channel(), fixtureNamed(QStringLiteral("Spot A"))->profileChannelAt(2));
        QVERIFY(qAbs(double(record->channelValueAt(2).level) - fineLevel) < 1e-9);
    }

    // The stream is inflated only as far as a fixture has channels; a
    // damaged or cut stream gives what came before the damage. The streams
    // come from one Python run, one line of hexadecimal digits each.
    void inflateIsBounded_data()
    {
        QTest::addColumn<QByteArray>("compressed");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray lines = python(
            {QStringLiteral("-c"),
             QStringLiteral("import zlib\n"
                            "c = zlib.compressobj()\n"
                            "for d in [zlib.compress(bytes([1, 2, 3])),\n"
                            "          zlib.compress(bytes(range(10))),\n"
                            "          zlib.compress(bytes([7]) * 100000),\n"
                            "          c.compress(bytes([9, 8])) + c.flush(zlib.Z_SYNC_FLUSH),\n"
                            "          zlib.compress(bytes(range(200)), 0)[:60],\n"
                            "          bytes.fromhex('00112233')]:\n"
                            "    print(d.hex())\n")});
        const QList<QByteArray> streams = lines.trimmed().split('\n');
        QCOMPARE(streams.size(), 6);
        const auto stream = [&](int i) { return QByteArray::fromHex(streams.at(i)); };

        QTest::newRow("three bytes") << stream(0) << 512 << QByteArray("\x01\x02\x03", 3);
        QTest::newRow("cut to the channel count") << stream(1) << 4 << QByteArray("\x00\x01\x02\x03", 4);
        QTest::newRow("never past 512") << stream(2) << 100000 << QByteArray(512, '\x07');
        QTest::newRow("sync-flushed, never finished") << stream(3) << 512 << QByteArray("\x09\x08", 2);
        // A stored block cut short: what arrived before the cut.
        QByteArray head;
        for (int i = 0; i < 53; ++i)
            head.append(char(i));
        QTest::newRow("cut in the middle") << stream(4) << 512 << head;
        QTest::newRow("not zlib") << stream(5) << 512 << QByteArray();
    }

    void inflateIsBounded()
    {
        QFETCH(QByteArray, compressed);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(CZentrova5Project::inflateZlibStream(compressed, maxBytes), expected);
    }

    // A FIXDMX whose few hundred kilobytes inflate to 100 MB: in a child
    // process that may not grow by 48 MB, the file opens, quickly, with the
    // fixture's three channels read.
    void hugeDataOpensUnderAddressLimit()
    {
        QByteArray text = readAll(dataPath(QStringLiteral("basic.pxr")));
        text.replace("{zlib:128 1 0}", "{zeros:104857600}");
        const QString source = path(QStringLiteral("huge.template"));
        QVERIFY(writeAll(source, text));
        const QString huge = expand(source, QDir(m_dir.path()), QStringLiteral("huge.pxr"));
        QVERIFY(!huge.isEmpty());

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    zentest::childArguments({QStringLiteral("--open-under-limit"), m_basic, huge,
                                             path(QStringLiteral("child.ini"))}));
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(out.value(0), QByteArray("opened"));
        QCOMPARE(out.value(1), QByteArray("boxes=0"));
        QCOMPARE(out.value(2), QByteArray("gobo=Open"));
        QVERIFY2(out.value(3).mid(3).toInt() < 20000, out.value(3).constData());
        QCOMPARE(child.exitCode(), 0);
    }

    // Missing media are offered to the dialog under "C:"; one the dialog
    // finds keeps its super scene, one left missing takes it out of the bank.
    void mediaAndSuperScenes()
    {
        g_relinks.insert(QStringLiteral("C:/Music/moved.wav"), path(QStringLiteral("moved.wav")));
        QVERIFY(open(m_basic));
        QCOMPARE(g_offered, (QStringList{QStringLiteral("C:/Music/gone.mp3"), QStringLiteral("C:/Music/moved.wav")}));

        CSceneBank *bank = project()->bankAt(1);
        QStringList names;
        for (CScene *scene : *bank)
            names << scene->name();
        QCOMPARE(names, (QStringList{QStringLiteral("Song"), QStringLiteral("Clip"), QStringLiteral("Clip"),
                                     QStringLiteral("Here"), QStringLiteral("Here")}));
        QCOMPARE(project()->GetNumberofScene(false), 9);

        auto *clip = dynamic_cast<CSceneLive *>(bank->at(1));
        auto *super = dynamic_cast<CSceneLive *>(bank->at(2));
        QVERIFY(clip && super && clip != super && clip->uuid() != super->uuid());
        QCOMPARE(super->racks().size(), 1);
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->racks().first());
        QVERIFY(rack);
        QCOMPARE(rack->timelineCount(), 3);
        auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(rack->timelineAt(0)->blockAt(0));
        auto *play = dynamic_cast<CSuperSceneTLBlockScene *>(rack->timelineAt(1)->blockAt(0));
        QVERIFY(media && play);
        QCOMPARE(media->mediaPath(), path(QStringLiteral("moved.wav")));
        QCOMPARE(play->scene(), clip);
        // Found by the dialog: the media block takes the file's 8 s and the
        // scene's block is stretched to it, as for media found at once; the
        // super scene lasts as long, as it will after a save and reopen.
        QCOMPARE(media->duration().msecs(), 8000);
        QVERIFY(clip->duration().msecs() < 8000);
        QCOMPARE(play->duration().msecs(), 8000);
        QCOMPARE(rack->timelineAt(2)->blockCount(), 0);
        QCOMPARE(super->duration().msecs(), 8000);

        // Media found where the file says: the scene lasts 1 s, its block is
        // stretched to the media's 8 s.
        auto *here = dynamic_cast<CSceneLive *>(bank->at(3));
        auto *hereSuper = dynamic_cast<CSceneLive *>(bank->at(4));
        QVERIFY(here && hereSuper && hereSuper->racks().size() == 1);
        auto *hereRack = dynamic_cast<CRackForSceneWithTimelineLive *>(hereSuper->racks().first());
        QVERIFY(hereRack);
        auto *hereMedia = dynamic_cast<CSuperSceneTLBlockMedia *>(hereRack->timelineAt(0)->blockAt(0));
        auto *herePlay = dynamic_cast<CSuperSceneTLBlockScene *>(hereRack->timelineAt(1)->blockAt(0));
        QVERIFY(hereMedia && herePlay);
        QCOMPARE(hereMedia->mediaPath(), path(QStringLiteral("here.wav")));
        QCOMPARE(hereMedia->duration().msecs(), 8000);
        QCOMPARE(here->duration().msecs(), 1000);
        QCOMPARE(herePlay->scene(), here);
        QCOMPARE(herePlay->duration().msecs(), 8000);
        QCOMPARE(hereSuper->duration().msecs(), 8000);
    }

    // The question for missing media runs while the show plays, and the
    // project may be replaced before it returns: what was asked about then
    // belongs to a project that is gone, and the new one is left as it is.
    void projectReplacedWhileAsking()
    {
        CZentrova5Project::deleteCurrentProject();
        CZentrova5Project::createNewProject(false);
        QFile file(m_basic);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        QVERIFY(project()->importLegacyProject(reader));
        QVERIFY(!reader.hasError());

        QStringList asked;
        CZentrova5Project *replacement = nullptr;
        project()->offerMissingLegacyMedia([&](const QList<QPair<QString, CSuperSceneTLBlockMedia *>> &missing) {
            for (const auto &entry : missing)
                asked << entry.first;
            CZentrova5Project::deleteCurrentProject();
            replacement = CZentrova5Project::createNewProject(true);
        });
        QCOMPARE(asked, (QStringList{QStringLiteral("C:/Music/gone.mp3"), QStringLiteral("C:/Music/moved.wav")}));
        QCOMPARE(project(), replacement);
        QCOMPARE(project()->bankCount(), 1);
        QCOMPARE(project()->GetNumberofScene(false), 1);

        // The window takes up a project of its own again.
        QVERIFY(open(m_basic));
    }

    // MIDI shortcuts: the ON message makes a "Scene Play" mapping, the OFF
    // message after it sets its first two feedback messages; an OFF before
    // any ON and an ON of command 255 change nothing.
    void midiShortcuts()
    {
        QVERIFY(open(m_basic));
        const QList<CTriggerMapping *> midi = QtVexMappingManager::instance()->mappingsOfKind(TriggerEventMidi);
        QCOMPARE(midi.size(), 2);

        const auto bytes = [](const CMidiMessage &m) { return m.bytes().toHex(); };
        CTriggerMapping *look = midi.at(0);
        QCOMPARE(look->getAction()->getType(), 107);
        QCOMPARE(look->getAction()->getTarget().getSceneLive(), sceneNamed(QStringLiteral("Look")));
        QCOMPARE(bytes(static_cast<CTriggerEventMidi *>(look->getEvent())->key()), QByteArray("923c00"));
        QCOMPARE(static_cast<CTriggerEventMidi *>(look->getEvent())->key().name, QStringLiteral("Any"));
        auto *settings = dynamic_cast<CTriggerSettingsMIDI *>(look->getSettings());
        QVERIFY(settings);
        QCOMPARE(settings->feedbackMessages.size(), 3);
        QCOMPARE(bytes(settings->feedbackMessages.at(0)), QByteArray("823c05"));
        QCOMPARE(bytes(settings->feedbackMessages.at(1)), QByteArray("823c64"));
        QCOMPARE(bytes(settings->feedbackMessages.at(2)), QByteArray("923c02"));
        QCOMPARE(settings->feedbackMessages.at(0).name, QStringLiteral("Any"));

        CTriggerMapping *second = midi.at(1);
        QCOMPARE(second->getAction()->getTarget().getSceneLive(), sceneNamed(QStringLiteral("Second")));
        QCOMPARE(bytes(static_cast<CTriggerEventMidi *>(second->getEvent())->key()), QByteArray("b10700"));
        settings = dynamic_cast<CTriggerSettingsMIDI *>(second->getSettings());
        QVERIFY(settings);
        QStringList feedback;
        for (const CMidiMessage &m : settings->feedbackMessages)
            feedback << QString::fromLatin1(bytes(m));
        QCOMPARE(feedback, (QStringList{QStringLiteral("b10700"), QStringLiteral("b10701"), QStringLiteral("b10702")}));
    }

    // Remote-app pages and controls: types 22, 23, 26 and 27 become touch
    // controls, any other type is left out with its commands; each control
    // sits where the file says when it fits there, else at the first free
    // place; scene and master-dimmer commands become touch mappings.
    void remotePages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("flash");
        // Action code, SMODE, CMODE, MAX of the control's mapping.
        QTest::addColumn<QList<int>>("mapping");

        QTest::newRow("22, two wide, flash scene, action 0")
            << QStringLiteral("Go") << QStringLiteral("Stage") << -1 << QSize(2, 1) << QPoint(3, 2) << QColor(Qt::red)
            << true << QList<int>{107, 1, 0, 1};
        QTest::newRow("22, one wide, over Go: first free place, action 1")
            << QStringLiteral("Hold") << QStringLiteral("Stage") << -1 << QSize(1, 1) << QPoint(0, 0)
            << QColor(Qt::blue) << false << QList<int>{107, 1, 0, 0};
        QTest::newRow("22, wider and higher, action 2")
            << QStringLiteral("Big") << QStringLiteral("Stage") << -1 << QSize(2, 2) << QPoint(10, 0)
            << QColor(Qt::green) << false << QList<int>{107, 0, 0, -1};
        QTest::newRow("23 fader at the right edge, scene dimmer")
            << QStringLiteral("Level") << QStringLiteral("Side") << 3 << QSize(1, 4) << QPoint(39, 0)
            << QColor(0x12, 0x34, 0x56) << false << QList<int>{100};
        QTest::newRow("26 colour wheel on a page out of range, master dimmer")
            << QStringLiteral("Hue") << QStringLiteral("Stage") << 7 << QSize(4, 4) << QPoint(20, 10)
            << QColor(Qt::white) << false << QList<int>{231};
        QTest::newRow("27 grid past the bottom: first free place, scene speed")
            << QStringLiteral("Pad") << QStringLiteral("Side") << 6 << QSize(4, 4) << QPoint(0, 0)
            << QColor(0, 0, 0x80) << false << QList<int>{101};
        // Positions far outside the grid are no place on it.
        QTest::newRow("22, two wide at the largest column: first free place")
            << QStringLiteral("Far") << QStringLiteral("Stage") << -1 << QSize(2, 1) << QPoint(0, 1)
            << QColor(Qt::yellow) << false << QList<int>{100};
        QTest::newRow("23 fader at the largest row: first free place")
            << QStringLiteral("Deep") << QStringLiteral("Side") << 3 << QSize(1, 4) << QPoint(0, 4)
            << QColor(Qt::cyan) << false << QList<int>{100};
    }

    void remotePages()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(int, kind);
        QFETCH(QSize, size);
        QFETCH(QPoint, position);
        QFETCH(QColor, color);
        QFETCH(bool, flash);
        QFETCH(QList<int>, mapping);

        QVERIFY(open(dataPath(QStringLiteral("pendra.pxr"))));
        QVERIFY2(g_boxes.isEmpty(), qPrintable(g_boxes.value(0).text));
        QCOMPARE(project()->touchPageCount(), 2);
        QCOMPARE(project()->touchPageAt(0)->name(), QStringLiteral("Stage"));
        QCOMPARE(project()->touchPageAt(0)->controls().size(), 5);
        QCOMPARE(project()->touchPageAt(1)->controls().size(), 3);

        CTouchControl *control = nullptr;
        for (int p = 0; p < project()->touchPageCount(); ++p) {
            for (CTouchControl *c : project()->touchPageAt(p)->controls()) {
                QVERIFY(c->name() != QLatin1String("Dial"));
                if (c->name() == name)
                    control = c;
            }
        }
        QVERIFY(control);
        QCOMPARE(control->page()->name(), page);
        QCOMPARE(control->controlType(), kind);
        QCOMPARE(control->gridSize(), size);
        QCOMPARE(control->gridPos(), position);
        QCOMPARE(control->controlColor(), color);
        QCOMPARE(control->flashMode(), flash);
        QCOMPARE(control->iconPath(), name == QLatin1String("Go") ? QStringLiteral("icons/go.png") : QString());

        const QList<CTriggerMapping *> touch = QtVexMappingManager::instance()->mappingsOfKind(TriggerEventTouch);
        QCOMPARE(touch.size(), 8);
        QList<CTriggerMapping *> own;
        for (CTriggerMapping *m : touch) {
            if (static_cast<CTriggerEventTouch *>(m->getEvent())->key() == control->uuid())
                own << m;
        }
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first()->getAction()->getType(), mapping.at(0));
        if (mapping.size() > 1) {
            QVERIFY(dynamic_cast<CTriggerSettingsTouch *>(own.first()->getSettings()));
            QCOMPARE(own.first()->getSettings()->sMode, mapping.at(1));
            QCOMPARE(own.first()->getSettings()->cMode, mapping.at(2));
            // As every touch mapping, and as it reads back after a save.
            QVERIFY(own.first()->getSettings()->flash);
            if (mapping.at(3) >= 0)
                QCOMPARE(own.first()->getSettings()->maxValue, float(mapping.at(3)));
        }
    }

    // An XML error fails the open before anything is imported: the user is
    // told and the open project stays.
    void brokenFileFailsTheOpen()
    {
        const QString file = path(QStringLiteral("broken.pxr"));
        QVERIFY(writeAll(file, "<HVXFILE TYPE=\"Pendrix\" VERSION=\"4\" PXRBUILD=\"4\"><FAMILIES>"
                               "<FAMILY NAME=\"Lost\" FAMILYUID=\"x\"></FAMILIES></HVXFILE>"));
        CZentrova5Project *before = project();
        QVERIFY(!open(file));
        QCOMPARE(project(), before);
        QCOMPARE(g_boxes.size(), 1);
        QCOMPARE(g_boxes.first().title, QStringLiteral("Could not open file!"));
        for (int i = 0; i < project()->fixtureGroupCount(); ++i)
            QVERIFY(project()->fixtureGroupAt(i)->name() != QLatin1String("Lost"));
    }
};

// The child of hugeDataOpensUnderAddressLimit. A first open settles what
// the program allocates once (threads, caches); then the address space may
// grow by 48 MB at most, and the file whose step data inflates to 100 MB
// is opened.
static int openUnderLimit(const QString &warmUp, const QString &file, const QString &ini)
{
    setUpModel(ini);
    int result = 1;
    {
        QZentrova5MainWindow window;
        Zentrova5ProjectFileProcedures::install(window);
        if (!window.loadProject(warmUp) || !g_boxes.isEmpty())
            return 2;

        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 3;
        qint64 vmKb = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                vmKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        }
        // Only the soft limit, lifted again once the file is open: the
        // sanitizer's leak check at exit needs room of its own for its thread.
        rlimit kept{};
        if (vmKb == 0 || getrlimit(RLIMIT_AS, &kept) != 0)
            return 4;
        const rlimit limit{rlim_t(vmKb + 48 * 1024) * 1024, kept.rlim_max};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return 4;

        QElapsedTimer timer;
        timer.start();
        const bool opened = window.loadProject(file);
        const qint64 ms = timer.elapsed();
        if (setrlimit(RLIMIT_AS, &kept) != 0)
            return 5;
        CSceneLive *look = sceneNamed(QStringLiteral("Look"));
        CStep *step = stepOf(look, 0);
        const CDmxFixtureData *record
            = step ? step->fixtureDatas().value(fixtureNamed(QStringLiteral("Spot A"))) : nullptr;
        std::printf("%s boxes=%d gobo=%s ms=%lld\n", opened && look ? "opened" : "failed", int(g_boxes.size()),
                    record ? qPrintable(presetName(record->channelValueAt(0))) : "-", qint64(ms));
        std::fflush(stdout);
        result = 0;
    }
    tearDownModel();
    return result;
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--open-under-limit")
        return openUnderLimit(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    tst_LegacyImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LegacyImport.moc"

/*
 * Checks the builder that makes the controller's fixtures, scenes and shows, and how a patch loads
 * when a profile is missing. The first slot installs the builders in process-wide singletons, and
 * the later tests fetch the core builder from there, so nothing works before that slot has run.
 * Fixtures and scenes are built directly and inspected, while the show is loaded on a worker
 * thread with the main thread serving events. The last test bypasses the builder and drives one
 * fixture's XML reading and writing itself.
 */
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CScene.h"
#include "CShow.h"
#include "CZentrova5Fixture.h"
#include "ProfileLibrary.h"
#include "QtFPX.h"
#include "QtVexCore.h"
#include "VexGlobals.h"
#include "Zentrova5FPXBuilder.h"
#include "Zentrova5VexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

class tst_Zentrova5VexCoreBuilder : public QObject
{
    Q_OBJECT

private slots:
    // As the controller starts.
    void initTestCase()
    {
        CFixtureAddr::setUniverseMaximum(100);
        setBeamImageSize(36);
        QtFPX::instance()->setBuilder(new Zentrova5FPXBuilder);
        QtVexCore::instance()->setCoreBuilder(new Zentrova5VexCoreBuilder);
        QtVexCore::instance()->connectQuestion();
    }

    void cleanupTestCase()
    {
        // missingProfileOnARealShow leaves its library path override in force, so the tests after
        // it still run with that path until this call.
        setProfileLibraryPathOverride(QString());
        QtVexCore::instance()->setMissingProfileAnswer({});
    }

    // The controller's fixtures come out unpatched, initialised from the
    // profile, with beams made by the same builder.
    void fixturesAreTheControllersOwn()
    {
        const QString file = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/TwoBeam.xml")).absoluteFilePath();
        CFPXFixture profile(file, false);
        QVERIFY(profile.isLoaded());
        // Declared after the profile, so the fixture is destroyed first and the profile it was
        // built from outlives it.
        std::unique_ptr<CDmxFixture> fixture(QtVexCore::instance()->coreBuilder()->createFixture(&profile));
        QVERIFY(dynamic_cast<CZentrova5Fixture *>(fixture.get()));
        QVERIFY(!fixture->isPatched());
        QCOMPARE(fixture->dmxAddr(), CDmxAddr::null());
        QCOMPARE(fixture->beamCount(), 2);
        QCOMPARE(fixture->channelCount(), profile.channelCount());
        QVERIFY(fixture->currentToolTip().contains(QStringLiteral("Address:1.0")));
    }

    void scenesAreMade()
    {
        std::unique_ptr<CScene> scene(QtVexCore::instance()->coreBuilder()->createScene());
        QVERIFY(scene);
        QCOMPARE(scene->name(), QStringLiteral("New Scene"));
        QVERIFY(!scene->isPlaying());
        QVERIFY(!scene->uuid().isEmpty());
    }

    // A project loading on a worker thread meets a profile the library does
    // not have: the question is asked on the GUI thread while the loader
    // waits, the answer's profile is used, and every fixture is the
    // controller's own.
    void missingProfileOnARealShow()
    {
        const QString library = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/Tessary")).absoluteFilePath();
        setProfileLibraryPathOverride(library);
        QStringList asked;
        bool askedOnGuiThread = true;
        // The lambda holds references to this function's locals, so it must be uninstalled before
        // they go out of scope.
        QtVexCore::instance()->setMissingProfileAnswer([&](const QString &name) {
            asked << name;
            askedOnGuiThread = askedOnGuiThread && QThread::currentThread() == qApp->thread();
            return library + QStringLiteral("/_user/Dimmer.fpx2");
        });
        QFile file(QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../patch/data/patch/old_library.xml")).absoluteFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray patch = file.readAll();

        std::unique_ptr<CShow> show(QtVexCore::instance()->coreBuilder()->createShow());
        // The worker uses show and patch by reference; both must stay alive until the future has
        // finished. The reader is moved onto the root element before LoadPatch gets it.
        QFuture<bool> loading = QtConcurrent::run([&] {
            QXmlStreamReader reader(patch);
            reader.readNextStartElement();
            return show->LoadPatch(reader);
        });
        QFutureWatcher<bool> watcher;
        QEventLoop loop;
        // Connected before setFuture, so the finish cannot slip by unnoticed.
        connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(loading);
        // The main thread has to run an event loop here: blocking in result() instead would leave
        // the question unanswered and the loader waiting on it for good.
        if (!loading.isFinished())
            loop.exec();
        QVERIFY(loading.result());

        // One entry means the question came once in the whole load, though the show ends up with
        // three fixtures.
        QCOMPARE(asked, QStringList({"_user/Gone.fpx2"}));
        // The flag starts out true and would stay so if nothing were asked; the comparison above
        // rules that out.
        QVERIFY(askedOnGuiThread);
        QCOMPARE(show->GetFixtureCount(), 3);
        for (int i = 0; i < show->GetFixtureCount(); ++i)
            QVERIFY(dynamic_cast<CZentrova5Fixture *>(show->GetFixtureByIndex(i)));
        QtVexCore::instance()->setMissingProfileAnswer({});
    }

    // FAMILYUID of older files is read and never written back.
    void familyIsReadNotWritten()
    {
        CZentrova5Fixture fixture;
        QXmlStreamReader reader(QByteArray("<FIXTURE FAMILYUID=\"fam-7\"/>"));
        reader.readNextStartElement();
        fixture.readXml(reader);
        QCOMPARE(fixture.familyUid(), QStringLiteral("fam-7"));
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        // The fixture still holds fam-7 here, so the missing attribute shows that writing skips
        // it, not that there was nothing to write.
        fixture.writeXml(writer);
        QVERIFY(!xml.contains("FAMILYUID"));

        // Reading into the same fixture shows that an absent attribute clears the earlier fam-7
        // rather than leaving it.
        QXmlStreamReader again(QByteArray("<FIXTURE/>"));
        again.readNextStartElement();
        fixture.readXml(again);
        QCOMPARE(fixture.familyUid(), QString());
    }
};

ZEN_TEST_MAIN(tst_Zentrova5VexCoreBuilder)
#include "tst_Zentrova5VexCoreBuilder.moc"

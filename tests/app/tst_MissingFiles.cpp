// Missing files of a project: the program's repairs of each kind of link,
// the Browse filters they ask with, and the check that follows opening a
// project.
#include <QtTest>

#include "CEffect.h"
#include "CEffectParameter.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTimeline.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "EffectCatalogue.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexBrokenLinkFixerView.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "SBrokenLink.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"
#include "ZenTestMain.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// An effect with one file parameter that notes every restart of its
// computation and the parameter that caused it.
class FileEffect : public CEffect
{
public:
    // The effect is put together from a catalogue entry made here, so the tests can watch one file
    // parameter without going through the real catalogue, which addLinkedObjects uses instead.
    FileEffect() : CEffect(EffectCatalogueEntry{QStringLiteral("File"), QString(), QString(), 9001, 3, nullptr})
    {
        file = new CEffectParameter;
        file->initText(QStringLiteral("/gone/loop.gif"), QStringLiteral("Media Path"), this, 1);
        file->setType(CEffectParameter::TypeFile);
        // Pictures goes in before Films, while browseFilterOfEachKind expects Films first. That
        // difference is what shows the filters come in name order and not in the order of adding,
        // so keep these two calls as they are.
        file->addFileFilter(QStringLiteral("Pictures"), QStringLiteral("*.gif *.png"));
        file->addFileFilter(QStringLiteral("Films"), QStringLiteral("*.mp4"));
    }
    // The wait has to happen here, while the object is still a whole FileEffect. After this body
    // the members and then the base go, and a computation still running would work on an object
    // half gone.
    ~FileEffect() override { waitForCompute(); }
    void recompute(CEffectParameter *changed) override
    {
        // The cause is noted before the base class restarts the computation, so the list has one
        // entry for each call. eachKindIsRepaired compares it with exactly one entry, and a repair
        // that restarted the effect twice would fail there.
        restartedBy << changed;
        CEffect::recompute(changed);
    }

    CEffectParameter *file;
    QList<CEffectParameter *> restartedBy;
};

// The objects a project links to files through: a super scene's media block
// and an effect rack's scene, both in the project's first bank, and a
// touch control.
struct Links
{
    // These are bare pointers into the project the objects were added to, good for as long as that
    // project is open. The tests that load a project afterwards drop the returned struct and ask
    // the new project for its objects.
    CSuperSceneTLBlockMedia *media = nullptr;
    CSceneLive *effectScene = nullptr;
    CTouchControl *control = nullptr;
};

// Builds the three links in a project that already has a bank and a touch page. A test passes an
// empty string for a link it does not want to count as missing, as eachKindIsRepaired does for the
// effect file.
Links addLinkedObjects(CZentrova5Project *project, const QString &clip, const QString &effectFile,
                       const QString &icon)
{
    Links links;
    auto *super = new CSceneLive;
    super->setName(QStringLiteral("Song"));
    auto *timeline = new CRackForSceneWithTimelineLive(super);
    super->setRack(timeline);
    auto *track = new CSuperSceneTimeline(timeline);
    timeline->insertTimeline(track, -1, false);
    links.media = new CSuperSceneTLBlockMedia(clip, track, false, false);
    track->addBlock(links.media);
    project->addScene(project->bankAt(0), super);

    links.effectScene = new CSceneLive;
    links.effectScene->setName(QStringLiteral("Picture"));
    // The cast gives null if the factory returns another kind of rack. Then, or when the catalogue
    // has no such effect, the scene goes into the bank without a rack and
    // openingOffersTheMissingFiles misses loop.gif in its list.
    auto *rack = dynamic_cast<CRackForSceneWithEffect *>(
        CRackForScene::create(CRackForScene::KindColorMapping, links.effectScene));
    const QSharedPointer<CEffect> effect = effectCatalogue().createEffect(33);
    if (rack && effect) {
        // The parameter is found by its type and not by its position, so the order of the effect's
        // parameters does not matter here.
        for (CEffectParameter *parameter : effect->parameters()) {
            if (parameter->type() == CEffectParameter::TypeFile)
                parameter->setText(effectFile);
        }
        rack->setEffect(effect);
        links.effectScene->setRack(rack);
    }
    project->addScene(project->bankAt(0), links.effectScene);

    CTouchPage *page = project->touchPageAt(0);
    links.control = new CZentrovaTouchControl(2, page, QStringLiteral("Go"));
    links.control->setIconPath(icon, false);
    // Go has to be added before Stop: checkWaitsForTheSplashScreen takes the page's first control
    // and gives it a missing icon.
    page->addControl(links.control);
    // A picture of the program's own is no file.
    auto *preset = new CZentrovaTouchControl(2, page, QStringLiteral("Stop"));
    // No file called "stop" exists either. If the check overlooked the preset flag, this name
    // would turn up in the offered lists, which are compared whole.
    preset->setIconPath(QStringLiteral("stop"), true);
    page->addControl(preset);
    return links;
}

// Closes the next missing-files dialogs, noting what each offered.
class FixerWatch : public QObject
{
public:
    FixerWatch()
    {
        // loadProject does not return while the modal dialog is up, so the test cannot close it
        // itself. The timer still fires in the dialog's own event loop and looks for it every 10
        // ms.
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With no modal widget, or one of another class, the cast gives null and the next tick
            // tries again.
            auto *dialog = qobject_cast<QtVexBrokenLinkFixerDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            QStringList paths;
            for (const SBrokenLink *link : dialog->view()->brokenLinks())
                paths << link->path;
            // One list is added per dialog, so the size of offered counts the dialogs and each
            // inner list keeps the order of the links. The paths are taken before the click, while
            // the view still has them.
            offered << paths;
            dialog->buttonBox()->button(QDialogButtonBox::Close)->click();
        });
        m_timer.start();
    }
    QList<QStringList> offered;

private:
    QTimer m_timer;
};

// Paths the dialog asked about, in the order of asking. The answer function in eachKindIsRepaired
// fills it and init empties it before each test.
QStringList g_answered;

// Creates the file, or empties an existing one, and writes a single byte. The "found" pictures are
// therefore no real images: the tests rest on their paths and on the files being there.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class tst_MissingFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QZentrova5MainWindow> m_window;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Asked anew at each call, because creating or loading a project replaces the instance. Do not
    // keep the result across loadProject.
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void eachKindIsRepaired();
    void browseFilterOfEachKind_data();
    void browseFilterOfEachKind();
    void openingOffersTheMissingFiles();
    void openingWithNothingMissingShowsNothing();
    void checkWaitsForTheSplashScreen();
};

void tst_MissingFiles::initTestCase()
{
    // browseFilterOfEachKind reaches into the file dialog's child widgets. A native dialog has
    // none of them, so Qt's own has to be used.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY(m_dir.isValid());
    // Set before the window exists, so that settings read or written from then on stay in the
    // temporary directory and not in the user's own file.
    QGlobalIni::setFilePath(path(QStringLiteral("_global.ini")));
    setBeamImageSize(36);
    if (!QtVexCore::instance()->coreBuilder())
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    CFixtureAddr::setUniverseMaximum(100);
    QtVexMappingManager::createInstance();
    m_window = std::make_unique<QZentrova5MainWindow>();
    QVexApplication::instance()->setMainWindow(m_window.get());
    Zentrova5ProjectFileProcedures::install(*m_window);

    // A clip the player can measure: 1 s of silence.
    QProcess python;
    // 8000 frames of one byte at 8000 frames a second last 1 s, the 1000 that eachKindIsRepaired
    // expects as the content's duration. The value 128 is the middle of unsigned 8-bit samples,
    // hence silence.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import wave, sys\n"
                                 "w = wave.open(sys.argv[1], 'wb')\n"
                                 "w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)\n"
                                 "w.writeframes(bytes([128]) * 8000)\n"
                                 "w.close()\n"),
                  path(QStringLiteral("found/Intro clip.wav"))});
    QVERIFY(QDir().mkpath(path(QStringLiteral("found"))));
    QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);
    QVERIFY(touch(path(QStringLiteral("found/stage.png"))));
    QVERIFY(touch(path(QStringLiteral("found/loop.gif"))));
    QVERIFY(touch(path(QStringLiteral("found/go.png"))));
}

void tst_MissingFiles::init()
{
    m_window->createNewProject();
    // Several tests end by looking at this flag, so it must not carry over from the test before or
    // from creating the project.
    m_window->setWindowModified(false);
    g_answered.clear();
}

void tst_MissingFiles::cleanup()
{
    // The answer set by eachKindIsRepaired refers to a hash local to that test. QtTest runs
    // cleanup after a failed test too, so it is dropped in each case before the tests that need
    // the dialog itself.
    QtVexBrokenLinkFixerDialog::setAnswer({});
}

void tst_MissingFiles::cleanupTestCase()
{
    CZentrova5Project::deleteCurrentProject();
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    // The application's pointer is cleared before the window is destroyed, so it does not point at
    // a dead window in between.
    QVexApplication::instance()->setMainWindow(nullptr);
    m_window.reset();
    SBrokenLink::setTargets(nullptr);
    QtVexMappingManager::destroyInstance();
    QGlobalIni::setFilePath(QString());
}

void tst_MissingFiles::eachKindIsRepaired()
{
    // The project's own effect gets no file here. FileEffect stands for that kind of link, since
    // it can tell how often it was restarted.
    const Links links = addLinkedObjects(project(), QStringLiteral("/gone/Intro clip.wav"), QString(),
                                         QStringLiteral("/gone/go.png"));
    project()->setBackgroundImagePath(QStringLiteral("/gone/stage.png"));
    FileEffect effect;
    // The clip is missing, so the block starts without a player. This makes the later check for a
    // player say something about the repair.
    QVERIFY(!links.media->player());

    QSignalSpy views(m_window.get(), &QZentrova5MainWindow::updateView);
    QHash<QString, QString> found{{QStringLiteral("/gone/stage.png"), path(QStringLiteral("found/stage.png"))},
                                  {QStringLiteral("/gone/Intro clip.wav"),
                                   path(QStringLiteral("found/Intro clip.wav"))},
                                  {QStringLiteral("/gone/loop.gif"), path(QStringLiteral("found/loop.gif"))},
                                  {QStringLiteral("/gone/go.png"), path(QStringLiteral("found/go.png"))}};
    // Called with a missing path, the function notes it and returns the replacement. A path that
    // is not in the hash would get an empty string.
    QtVexBrokenLinkFixerDialog::setAnswer([&found](const QString &missing) {
        g_answered << missing;
        return found.value(missing);
    });
    QtVexBrokenLinkFixerDialog dialog(m_window.get());
    dialog.addBackgroundImage(project()->backgroundImagePath());
    dialog.addMediaBlock(links.media->mediaPath(), links.media);
    dialog.addEffectParameter(effect.file->text(), effect.file);
    dialog.addTouchControl(links.control->iconPath(), links.control);
    // Nobody clicks in this test: exec has to return by itself once the answers have dealt with
    // the four links, which are asked about in the order they were added above.
    dialog.exec();

    QCOMPARE(g_answered, (QStringList{QStringLiteral("/gone/stage.png"), QStringLiteral("/gone/Intro clip.wav"),
                                      QStringLiteral("/gone/loop.gif"), QStringLiteral("/gone/go.png")}));
    QVERIFY(dialog.view()->brokenLinks().isEmpty());
    QCOMPARE(project()->backgroundImagePath(), path(QStringLiteral("found/stage.png")));
    // The block plays the found file through a player of its own, under the
    // file's name.
    QCOMPARE(links.media->mediaPath(), path(QStringLiteral("found/Intro clip.wav")));
    QVERIFY(links.media->player());
    QCOMPARE(links.media->contentDuration(), 1000);
    QCOMPARE(links.media->name(), QStringLiteral("Intro clip"));
    // The effect computes again, with the file.
    QCOMPARE(effect.file->text(), path(QStringLiteral("found/loop.gif")));
    QCOMPARE(effect.restartedBy, QList<CEffectParameter *>{effect.file});
    QVERIFY(views.count() >= 1);
    // The touch control's own file now, no picture of the program's.
    QCOMPARE(links.control->iconPath(), path(QStringLiteral("found/go.png")));
    QVERIFY(!links.control->presetIcon());
    QVERIFY(m_window->isWindowModified());
}

void tst_MissingFiles::browseFilterOfEachKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("filters");

    QTest::newRow("media block") << QStringLiteral("media")
                                 << QStringList{QStringLiteral("Audio files ( *.MP3 *.M4A *.WAV *.FLAC)")};
    QTest::newRow("touch control") << QStringLiteral("touch")
                                   << QStringList{QStringLiteral("Image Files(*.png *.jpg *.jpeg *.ico)")};
    // The two image filters differ: the background takes bmp, the touch control jpeg and ico. The
    // strings are compared whole, blanks included.
    QTest::newRow("background") << QStringLiteral("background")
                                << QStringList{QStringLiteral("Image Files(*.png *.jpg *.bmp)")};
    // The parameter's own, its formats in name order.
    QTest::newRow("effect file") << QStringLiteral("effect")
                                 << QStringList{QStringLiteral("Films(*.mp4)"),
                                                QStringLiteral("Pictures(*.gif *.png)")};
}

void tst_MissingFiles::browseFilterOfEachKind()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, filters);
    const Links links = addLinkedObjects(project(), QStringLiteral("/gone/Intro clip.wav"), QString(),
                                         QStringLiteral("/gone/go.png"));
    // Declared before the dialog and so destroyed after it, because the dialog is given a pointer
    // to this effect's parameter.
    FileEffect effect;
    QtVexBrokenLinkFixerDialog dialog(m_window.get());
    QString found;
    if (kind == QLatin1String("media")) {
        dialog.addMediaBlock(links.media->mediaPath(), links.media);
        found = path(QStringLiteral("found/Intro clip.wav"));
    } else if (kind == QLatin1String("touch")) {
        dialog.addTouchControl(links.control->iconPath(), links.control);
        found = path(QStringLiteral("found/go.png"));
    } else if (kind == QLatin1String("background")) {
        project()->setBackgroundImagePath(QStringLiteral("/gone/stage.png"));
        dialog.addBackgroundImage(project()->backgroundImagePath());
        found = path(QStringLiteral("found/stage.png"));
    } else {
        dialog.addEffectParameter(effect.file->text(), effect.file);
        found = path(QStringLiteral("found/loop.gif"));
    }
    // Shown and not executed, so the test goes on and can click the row's button itself.
    dialog.show();

    QStringList seen;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files)
            return;
        // Stopped first, so that no second tick handles the same file dialog while the click below
        // is closing it. The filters are read before that click as well.
        answer.stop();
        seen = files->nameFilters();
        files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(found);
        QTest::mouseClick(files->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open), Qt::LeftButton);
    });
    answer.start(10);
    auto *list = dialog.view()->findChild<QListWidget *>();
    QWidget *row = list->itemWidget(list->item(0));
    // The click returns only after the file dialog it opens has closed. The timer answers it
    // meanwhile, so seen is filled when the next line compares it.
    QTest::mouseClick(row->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(seen, filters);
    QVERIFY(dialog.view()->brokenLinks().isEmpty());
    QVERIFY(m_window->isWindowModified());
}

void tst_MissingFiles::openingOffersTheMissingFiles()
{
    addLinkedObjects(project(), QStringLiteral("/gone/Intro clip.wav"), QStringLiteral("/gone/loop.gif"),
                     QStringLiteral("/gone/go.png"));
    project()->setBackgroundImagePath(QStringLiteral("/gone/stage.png"));
    const QString file = path(QStringLiteral("missing.pxr"));
    QVERIFY(m_window->saveProject(file));

    // The watch must be running before loadProject, which does not come back until the dialog has
    // been closed.
    FixerWatch watch;
    QVERIFY(m_window->loadProject(file));
    const QStringList everyKind{QStringLiteral("/gone/stage.png"), QStringLiteral("/gone/Intro clip.wav"),
                                QStringLiteral("/gone/loop.gif"), QStringLiteral("/gone/go.png")};
    // One dialog with the four links: background first, then media block, effect file and touch
    // control. The preset icon "stop" is absent.
    QCOMPARE(watch.offered, QList<QStringList>{everyKind});
    // Closed with every file still missing: the project keeps its links.
    QCOMPARE(project()->backgroundImagePath(), QStringLiteral("/gone/stage.png"));
    QVERIFY(!m_window->isWindowModified());
}

void tst_MissingFiles::checkWaitsForTheSplashScreen()
{
    addLinkedObjects(project(), QStringLiteral("/gone/Intro clip.wav"), path(QStringLiteral("found/loop.gif")),
                     QString());
    const QString file = path(QStringLiteral("splash.pxr"));
    QVERIFY(m_window->saveProject(file));

    m_window->showSplashScreen(false);
    FixerWatch watch;
    QVERIFY(m_window->loadProject(file));
    QCOMPARE(watch.offered, QList<QStringList>());
    // Whatever is missing once the splash screen has gone is offered.
    CTouchControl *control = project()->touchPageAt(0)->controls().value(0);
    QVERIFY(control);
    // This icon goes missing only after loading. If the links were gathered during the load and
    // just shown later, go.png would not be in the list.
    control->setIconPath(QStringLiteral("/gone/go.png"), false);
    m_window->hideSplashScreen();
    // The dialog need not appear inside hideSplashScreen, so this keeps the event loop running
    // until the watch has seen it or the time is up.
    QTRY_COMPARE(watch.offered.size(), 1);
    QCOMPARE(watch.offered.first(),
             (QStringList{QStringLiteral("/gone/Intro clip.wav"), QStringLiteral("/gone/go.png")}));
}

void tst_MissingFiles::openingWithNothingMissingShowsNothing()
{
    addLinkedObjects(project(), path(QStringLiteral("found/Intro clip.wav")), path(QStringLiteral("found/loop.gif")),
                     path(QStringLiteral("found/go.png")));
    project()->setBackgroundImagePath(path(QStringLiteral("found/stage.png")));
    const QString file = path(QStringLiteral("complete.pxr"));
    QVERIFY(m_window->saveProject(file));

    FixerWatch watch;
    QVERIFY(m_window->loadProject(file));
    QCOMPARE(watch.offered, QList<QStringList>());
    QCOMPARE(project()->backgroundImagePath(), path(QStringLiteral("found/stage.png")));
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads the platform when the application object is constructed, so this has to come first.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MissingFiles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MissingFiles.moc"

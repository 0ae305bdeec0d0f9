#include "CCamera.h"
#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "CShader.h"
#include "EngineObjectRig.h"
#include "EngineView.h"
#include "GlRig.h"
#include "INodeObserver.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QOpenGLTexture>
#include <QOpenGLWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Collects every line of the log.
class AllLines : public ILogger
{
public:
    void log(const QString &text, int) override { lines << text; }
    QStringList lines;
};

} // namespace

class TestEngineRender : public QObject
{
    Q_OBJECT

private:
    // The default room from the home view at 160 x 100 under the ambient
    // light alone.
    static void renderRoom(float ambient, bool antiAliasing, QImage &frame)
    {
        CEngine::instance()->setFxaaEnabled(antiAliasing);
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject::instance()->setTransformsDirty(true);
        engine->setAmbientLevel(ambient);
        engine->setAmbientTarget(ambient);
        engine->animate();
        // The camera glides into its home view over a few frames.
        for (int i = 0; i < 40; ++i)
            frame = view.grabFramebuffer();
        frame = frame.convertToFormat(QImage::Format_RGB32);
        view.makeCurrent();
        delete CKoProject::instance();
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();
        engine->setFxaaEnabled(true);
    }

    // How many pixels of two frames of one size differ.
    static int differingPixels(const QImage &a, const QImage &b)
    {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                count += a.pixel(x, y) != b.pixel(x, y);
        return count;
    }

private slots:
    // Without a context the start-up fails and says nothing.
    void initWithoutContextIsSilent()
    {
        AllLines log;
        QVERIFY(!QOpenGLContext::currentContext());
        QOpenGLWidget widget;
        QVERIFY(!CEngine::instance()->init(&widget));
        QVERIFY(log.lines.isEmpty());
        QVERIFY(!CEngine::instance()->isInitialized());
    }

    // The driver is named in the log, every program is there, and a second
    // start-up is refused.
    void initOnce()
    {
        AllLines log;
        EngineView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.started);
        const QString all = log.lines.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("OpenGL version")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("(Core Profile) Mesa")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("ReloadShader")));
        for (const QString &name : CShaderSet::programNames())
            QVERIFY2(CEngine::instance()->program(name)->isLinked(), qPrintable(name));

        view.makeCurrent();
        QVERIFY(!CEngine::instance()->init(&view));
        QVERIFY(log.lines.contains(QStringLiteral("Engine already initialized !")));
        QVERIFY(CEngine::instance()->isInitialized());
        view.doneCurrent();
        view.makeCurrent();
        CEngine::instance()->releaseGL();
        view.doneCurrent();
    }

    // Under the render lock a frame repeats the last image exactly; while
    // suspended nothing reaches the widget; a clipboard copy is opaque and
    // of the render size. Without anti-aliasing a frame goes to the widget
    // without the final buffer, and the lock still repeats it.
    void lockSuspendAndClipboard_data()
    {
        QTest::addColumn<bool>("antiAliasing");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("throughFinal");
        QTest::newRow("anti-aliased, through the final buffer") << true << 32 << true;
        QTest::newRow("straight to the widget") << false << 32 << false;
        // Below the top quality the picture is smaller than the widget.
        QTest::newRow("stretched, through the final buffer") << false << 8 << true;
    }

    void lockSuspendAndClipboard()
    {
        QFETCH(bool, antiAliasing);
        QFETCH(int, quality);
        QFETCH(bool, throughFinal);
        EngineView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.started);
        CEngine *engine = CEngine::instance();
        engine->setFxaaEnabled(antiAliasing);
        engine->setQuality(quality);
        view.makeCurrent();
        engine->setViewportSize(view.width(), view.height(), 1.0f);
        // The frame is put together in the final buffer or it is not: blue
        // there stays only when it is not.
        const auto paintFinalBlue = [&] {
            engine->finalBuffer()->bind();
            engine->gl()->glClearColor(0, 0, 1, 1);
            engine->gl()->glClear(GL_COLOR_BUFFER_BIT);
            engine->finalBuffer()->release();
        };
        paintFinalBlue();
        engine->Render();
        QCOMPARE(engine->finalBuffer()->toImage().pixel(10, 10) == qRgb(0, 0, 255), !throughFinal);
        view.update();
        const QImage first = view.grabFramebuffer();

        // Something else in the widget's framebuffer before each frame.
        view.makeCurrent();
        const auto paintRed = [&] {
            view.makeCurrent();
            engine->gl()->glBindFramebuffer(GL_FRAMEBUFFER, view.defaultFramebufferObject());
            engine->gl()->glClearColor(1, 0, 0, 1);
            engine->gl()->glClear(GL_COLOR_BUFFER_BIT);
        };
        view.drawFrames = false;
        paintRed();
        QCOMPARE(view.grabFramebuffer().pixel(10, 10), qRgb(255, 0, 0));

        // A frame that went straight to the widget left the final buffer
        // as it was: blue here, which the repeat must not show.
        if (!throughFinal)
            paintFinalBlue();
        lockRender();
        paintRed();
        engine->Render();
        unlockRender();
        QCOMPARE(view.grabFramebuffer(), first);

        engine->suspendRendering();
        paintRed();
        engine->Render();
        engine->resumeRendering();
        QCOMPARE(view.grabFramebuffer().pixel(10, 10), qRgb(255, 0, 0));

        engine->setQuality(8);
        engine->setViewportSize(120, 80, 1.0f);
        engine->requestClipboardCopy();
        engine->Render();
        QVERIFY(!engine->isClipboardCopyRequested());
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(100, 66));
        QVERIFY(copied.isNull() == false);
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x)
                QCOMPARE(qAlpha(copied.pixel(x, y)), 255);
        engine->setQuality(32);
        engine->setFxaaEnabled(true);
        engine->releaseGL();
        view.doneCurrent();
    }

    // The renderer takes its quality, shadows and anti-aliasing from the
    // settings when it starts; a settings file without them gives quality 8
    // and both switches off.
    void settingsReadAtStart_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("shadows");
        QTest::addColumn<bool>("antiAliasing");
        QTest::newRow("none stored") << QString() << 8 << false << false;
        QTest::newRow("high, shadows, smooth") << QStringLiteral("32 1 1") << 32 << true << true;
        QTest::newRow("low, smooth") << QStringLiteral("4 0 1") << 4 << false << true;
    }

    void settingsReadAtStart()
    {
        QFETCH(QString, settings);
        QFETCH(int, quality);
        QFETCH(bool, shadows);
        QFETCH(bool, antiAliasing);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (!settings.isEmpty()) {
            const QStringList values = settings.split(QLatin1Char(' '));
            QSettings stored(folder.filePath(QStringLiteral("_global.ini")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("Quality"), values.at(0).toUInt());
            stored.setValue(QStringLiteral("Application/Shadow"), values.at(1) == QLatin1String("1"));
            stored.setValue(QStringLiteral("Application/AAliasing"), values.at(2) == QLatin1String("1"));
        }
        setApplicationFolderOverride(folder.path());
        std::unique_ptr<CKoConfiguration> configuration(CKoConfiguration::load());
        QVERIFY(configuration);
        CKoConfiguration::setInstance(configuration.get());
        CEngine *engine = CEngine::instance();
        engine->setFxaaEnabled(!antiAliasing);
        engine->setShadowsEnabled(!shadows);
        {
            EngineView view;
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QTRY_VERIFY(view.started);
            QCOMPARE(engine->quality(), quality);
            QCOMPARE(engine->shadowsEnabled(), shadows);
            QCOMPARE(engine->fxaaEnabled(), antiAliasing);
            view.makeCurrent();
            engine->releaseGL();
            view.doneCurrent();
        }
        CKoConfiguration::setInstance(nullptr);
        configuration->modified = false;
        configuration.reset();
        setApplicationFolderOverride(QString());
        engine->setQuality(32);
        engine->setFxaaEnabled(true);
        engine->setShadowsEnabled(false);
    }

    // The fog volume holds the 96 slices of the cloud picture one after the
    // other, as 96 x 96 x 96 texels, and they differ from slice to slice.
    void fogVolumeFromTheCloudPicture()
    {
        EngineView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.started);
        view.makeCurrent();
        CEngine *engine = CEngine::instance();
        QOpenGLTexture *fog = engine->fogTexture();
        QVERIFY(fog);
        QCOMPARE(fog->target(), QOpenGLTexture::Target3D);
        QCOMPARE(QVector<int>({fog->width(), fog->height(), fog->depth()}), QVector<int>({96, 96, 96}));
        QByteArray texels(96 * 96 * 96 * 4, '\0');
        fog->bind();
        engine->gl()->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        engine->gl()->glGetTexImage(GL_TEXTURE_3D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        fog->release();
        engine->releaseGL();
        view.doneCurrent();

        const QImage picture = QImage(QStringLiteral(":/library/clouds.png")).convertToFormat(QImage::Format_RGBA8888);
        QCOMPARE(picture.size(), QSize(96, 96 * 96));
        for (int slice : {0, 47, 95}) {
            const int y = slice * 96 + 13;
            const uchar *row = picture.constScanLine(y);
            QCOMPARE(QByteArray(texels.constData() + y * 96 * 4, 96 * 4),
                     QByteArray(reinterpret_cast<const char *>(row), 96 * 4));
        }
        QVERIFY(texels.mid(0, 96 * 96 * 4) != texels.mid(96 * 96 * 4, 96 * 96 * 4));
    }

    // The default room from the home view under the ambient light alone,
    // against a reference picture: the walls facing the camera are culled,
    // the room fills the view at scene scale, the floor's material and the
    // ambient level set the greys. Drivers round differently, so the match
    // allows small differences everywhere and large ones on a few edge
    // pixels only.
    void defaultRoomMatchesReference_data()
    {
        QTest::addColumn<float>("ambient");
        QTest::addColumn<QString>("reference");
        QTest::newRow("ambient 0.2") << 0.2f << QStringLiteral("room_ambient_0.2.png");
        QTest::newRow("ambient 1.0") << 1.0f << QStringLiteral("room_ambient_1.0.png");
    }

    void defaultRoomMatchesReference()
    {
        QFETCH(float, ambient);
        QFETCH(QString, reference);
        QImage frame;
        renderRoom(ambient, true, frame);
        if (QTest::currentTestFailed())
            return;

        const QImage expected =
            QImage(QStringLiteral(ZEN_TEST_DATA "/") + reference).convertToFormat(QImage::Format_RGB32);
        if (frame.size() != expected.size())
            frame.save(QDir::temp().filePath(reference));
        QCOMPARE(frame.size(), expected.size());
        qint64 total = 0;
        int far = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb a = frame.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int d = qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
                total += d;
                far += d > 32;
            }
        const double mean = double(total) / (frame.width() * frame.height());
        const QString where = QStringLiteral("mean %1, far %2; frame saved as %3")
                                  .arg(mean)
                                  .arg(far)
                                  .arg(QDir::temp().filePath(reference));
        if (mean > 3.0 || far > frame.width() * frame.height() / 50)
            frame.save(QDir::temp().filePath(reference));
        QVERIFY2(mean <= 3.0, qPrintable(where));
        QVERIFY2(far <= frame.width() * frame.height() / 50, qPrintable(where));
    }

    // Every change of the model reaches the next frame: a moved object
    // leaves its old place, an undone move brings back the first picture,
    // and a deselected object loses its selection tint.
    void everyEditReachesTheFrame()
    {
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        engine->setAmbientLevel(1.0f);
        engine->setAmbientTarget(1.0f);
        const auto settled = [&] {
            engine->animate();
            QImage frame;
            for (int i = 0; i < 40; ++i)
                frame = view.grabFramebuffer();
            return frame.convertToFormat(QImage::Format_RGB32);
        };
        project->setTransformsDirty(true);
        const QImage first = settled();
        CKoObject *moved = nullptr;
        for (CKoObject *object : project->objects3D()) {
            if (object->visible() && !object->ownerFixture())
                moved = object;
        }
        QVERIFY(moved);
        const QVector3D home = moved->position();

        // As a drag or an undo does it: the object, then the news.
        moved->setPosition(home + QVector3D(0.0f, 100000.0f, 0.0f));
        INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
        const QImage away = settled();
        QVERIFY2(differingPixels(first, away) > 0, "the moved object stays in the picture");
        moved->setPosition(home);
        INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
        QCOMPARE(differingPixels(first, settled()), 0);

        moved->setSelected(true);
        QVERIFY2(differingPixels(first, settled()) > 0, "no selection tint");
        moved->setSelected(false);
        QCOMPARE(differingPixels(first, settled()), 0);

        view.makeCurrent();
        delete CKoProject::instance();
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();
    }

    // A light changing under the DMX only adds to the room: no frame on the
    // way, the first one it is lit in above all (its textures and shadow map
    // are made then), shows the room any darker than it is under the ambient
    // light alone. The dimmer steps through the row's values, one frame each,
    // and each value is held for a second frame.
    void everyFrameAcrossDmxChangesShowsTheRoom_data()
    {
        QTest::addColumn<QVector<int>>("dimmer");
        QTest::addColumn<bool>("shadows");
        QTest::newRow("dark, then full") << QVector<int>{0, 255} << false;
        QTest::newRow("dark, then full, with shadows") << QVector<int>{0, 255} << true;
        QTest::newRow("a fade up and back") << QVector<int>{0, 40, 90, 160, 255, 160, 40, 0} << false;
        QTest::newRow("a flash, twice") << QVector<int>{0, 255, 0, 255, 0} << false;
    }

    void everyFrameAcrossDmxChangesShowsTheRoom()
    {
        QFETCH(QVector<int>, dimmer);
        QFETCH(bool, shadows);
        using namespace enginerig;
        Rig rig;
        QVERIFY(rig.load(dimmerProfile(int(CFPXFixture::Head))));
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        CKoProject *project = CKoProject::instance();
        engine->setShadowsEnabled(shadows);
        engine->setAmbientLevel(0.5f);
        engine->setAmbientTarget(0.5f);
        rig.fixture->setPosition(QVector3D(0.0f, 200.0f, 0.0f));
        project->addObjectTree(rig.fixture.get());
        QVERIFY(project->lights().contains(rig.light()));
        rig.set(0, 0);
        project->setTransformsDirty(true);
        engine->animate();
        // The camera glides into its home view over a few frames; the room
        // stands still after that.
        QImage room;
        for (int i = 0; i < 40; ++i)
            room = view.grabFramebuffer();
        room = room.convertToFormat(QImage::Format_RGB32);
        int roomPixels = 0;
        for (int y = 0; y < room.height(); ++y)
            for (int x = 0; x < room.width(); ++x)
                roomPixels += qGray(room.pixel(x, y)) > 24;

        QStringList failures;
        for (int step = 0; step < dimmer.size(); ++step) {
            rig.set(0, dimmer.at(step));
            for (int repeat = 0; repeat < 2; ++repeat) {
                engine->animate();
                const QImage frame = view.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
                int darker = 0;
                for (int y = 0; y < frame.height(); ++y)
                    for (int x = 0; x < frame.width(); ++x)
                        darker += qGray(frame.pixel(x, y)) + 16 < qGray(room.pixel(x, y));
                if (darker > frame.width() * frame.height() / 50) {
                    const QString name = QStringLiteral("dmx_frame_%1_%2.png").arg(step).arg(repeat);
                    frame.save(QDir::temp().filePath(name));
                    failures << QStringLiteral("dimmer %1, frame %2: %3 pixels darker than the room (saved as %4)")
                                    .arg(dimmer.at(step))
                                    .arg(repeat + 1)
                                    .arg(darker)
                                    .arg(QDir::temp().filePath(name));
                }
            }
        }

        view.makeCurrent();
        delete project;
        engine->setCamera(nullptr);
        engine->setShadowsEnabled(false);
        engine->setAmbientTarget(0.2f);
        engine->releaseGL();
        view.doneCurrent();

        // The room itself was there to be darkened.
        QVERIFY2(roomPixels > room.width() * room.height() / 2, qPrintable(QString::number(roomPixels)));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A new ambient level alone, with nothing moved, shows in the next
    // frames as a room drawn afresh at that level does.
    void ambientChangeReachesTheFrame_data()
    {
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::newRow("brighter") << 0.2f << 1.0f;
        QTest::newRow("darker") << 1.0f << 0.2f;
        QTest::newRow("out") << 0.6f << 0.0f;
    }

    void ambientChangeReachesTheFrame()
    {
        QFETCH(float, from);
        QFETCH(float, to);
        QImage fresh;
        renderRoom(to, true, fresh);
        if (QTest::currentTestFailed())
            return;
        EngineView view;
        CCamera camera;
        QVERIFY(startRoomView(view, camera));
        CEngine *engine = CEngine::instance();
        const auto settledAt = [&](float level) {
            engine->setAmbientLevel(level);
            engine->setAmbientTarget(level);
            engine->animate();
            QImage frame;
            for (int i = 0; i < 40; ++i)
                frame = view.grabFramebuffer();
            return frame.convertToFormat(QImage::Format_RGB32);
        };
        CKoProject::instance()->setTransformsDirty(true);
        const QImage before = settledAt(from);
        const QImage after = settledAt(to);
        view.makeCurrent();
        delete CKoProject::instance();
        engine->setCamera(nullptr);
        engine->releaseGL();
        view.doneCurrent();

        QVERIFY2(differingPixels(before, after) > after.width() * after.height() / 4, "the room kept its old light");
        QCOMPARE(differingPixels(after, fresh), 0);
    }

    // With anti-aliasing on, the frame softens the room's edges and leaves
    // the flat parts of the picture as they were.
    void antiAliasingInTheFrame()
    {
        QImage hard;
        renderRoom(1.0f, false, hard);
        QImage smooth;
        renderRoom(1.0f, true, smooth);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(smooth.size(), hard.size());
        const auto flatAround = [&hard](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QPoint p(qBound(0, x + dx, hard.width() - 1), qBound(0, y + dy, hard.height() - 1));
                    if (qAbs(qGreen(hard.pixel(p)) - qGreen(hard.pixel(x, y))) > 4)
                        return false;
                }
            return true;
        };
        int softened = 0;
        int changedInFlat = 0;
        for (int y = 0; y < hard.height(); ++y)
            for (int x = 0; x < hard.width(); ++x) {
                const int change = qAbs(qGreen(smooth.pixel(x, y)) - qGreen(hard.pixel(x, y)));
                if (change <= 2)
                    continue;
                if (flatAround(x, y))
                    ++changedInFlat;
                else
                    ++softened;
            }
        QCOMPARE(changedInFlat, 0);
        QVERIFY2(softened > 20, qPrintable(QString::number(softened)));
    }
};

ZEN_TEST_MAIN(TestEngineRender)
#include "tst_EngineRender.moc"

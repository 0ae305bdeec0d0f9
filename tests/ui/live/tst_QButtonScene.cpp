#include "LiveRig.h"

#include "CDmxFixtureData.h"
#include "DeviceRatioChild.h"
#include "QTMCButtonScene.h"
#include "QVexStyle.h"
#include "ZenTestMain.h"

#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>

namespace {

// A scene button that counts its paints.
class CountingButton : public QTMCButtonScene
{
public:
    using QTMCButtonScene::QTMCButtonScene;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QTMCButtonScene::paintEvent(event);
    }
};

// The region of each paint a widget received.
class PaintRegions : public QObject
{
public:
    QHash<QObject *, QRegion> painted;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// What the window shows, from its backing store as it was last painted.
QImage shown(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

} // namespace

// The scene button over scenes in set play states, and the button driven
// with the mouse against the window's project, selector and engine tick.
class tst_QButtonScene : public LiveTestCase
{
    Q_OBJECT

    QWidget *m_host = nullptr;
    CSceneBank *m_bank = nullptr;

    QTMCButtonScene *makeButton(CSceneLive *scene)
    {
        auto *button = new QTMCButtonScene(scene, m_host, nullptr);
        button->move(10, 10);
        button->show();
        return button;
    }
    QPoint body() const { return QPoint(20, 20); }
    QPoint strip(const QButtonScene *button) const { return QPoint(button->width() - 5, 20); }

private slots:
    void init()
    {
        QVERIFY(start());
        m_bank = addBank(QStringLiteral("Live"), 0);
        m_host = new QWidget;
        m_host->resize(400, 200);
        m_host->show();
    }

    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        stop();
    }

    void display_data()
    {
        QTest::addColumn<int>("rackMs");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("fadeMs");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<int>("positionMs");
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("division");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<int>("barMax");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("empties");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("blinking");

        const int in = CScene::FadeIn;
        const int out = CScene::FadeOut;
        const int bpm = CLiveSettings::TriggerBpm;
        QTest::newRow("stopped") << 1000 << false << 0 << 0 << 0 << 0 << 0 << 8.0f << "" << false << 0 << 0 << false
                                 << false << false;
        QTest::newRow("one-tick fade-in") << -1 << true << in << 40 << 0 << 0 << 0 << 8.0f << "00m00s00" << false << 0
                                          << 0 << false << true << true;
        QTest::newRow("fade-in halfway") << -1 << true << in << 2000 << 1000 << 0 << 0 << 8.0f << "00m01s00" << true
                                         << 49 << 25 << false << true << true;
        QTest::newRow("fade-out halfway") << -1 << true << out << 2000 << 1000 << 0 << 0 << 8.0f << "00m01s00"
                                          << true << 50 << 25 << true << false << true;
        QTest::newRow("loop wraps the bar") << 1000 << true << 0 << 0 << 0 << 2600 << 0 << 8.0f << "00m02s60"
                                            << true << 24 << 15 << false << true << false;
        QTest::newRow("tempo at a quarter") << 1000 << true << 0 << 0 << 0 << 250 << bpm << 16.0f << "005/016"
                                            << true << 24 << 6 << false << true << false;
        QTest::newRow("tempo at the end") << 1000 << true << 0 << 0 << 0 << 999 << bpm << 16.0f << "016/016" << true
                                          << 24 << 24 << false << true << false;
        // A scene of no length must neither divide nor wrap by zero.
        QTest::newRow("tempo without length") << 0 << true << 0 << 0 << 0 << 120 << bpm << 16.0f << "" << false
                                              << 0 << 3 << false << true << false;
        QTest::newRow("tempo with division 0") << 1000 << true << 0 << 0 << 0 << 250 << bpm << 0.0f << "" << false
                                               << 0 << 6 << false << true << false;
        QTest::newRow("no length") << 0 << true << 0 << 0 << 0 << 120 << 0 << 8.0f << "00m00s12" << false << 0
                                   << 3 << false << true << false;
        QTest::newRow("static scene playing") << -1 << true << 0 << 0 << 0 << 0 << 0 << 8.0f << "" << false << 0 << 0
                                              << false << true << false;
    }

    void display()
    {
        QFETCH(int, rackMs);
        QFETCH(bool, playing);
        QFETCH(int, fade);
        QFETCH(int, fadeMs);
        QFETCH(int, elapsedMs);
        QFETCH(int, positionMs);
        QFETCH(int, trigger);
        QFETCH(float, division);

        CSceneLive *scene = addScene(m_bank, rackMs);
        scene->liveSettings().setPlayTrigger(trigger);
        scene->liveSettings().setPlayDivision(division);
        if (playing) {
            scene->play();
            scene->seek(VEXTime::fromMSecs(positionMs));
        }
        if (fade == CScene::FadeIn) {
            scene->setFadeInTime(VEXTime::fromMSecs(fadeMs));
            scene->setFadeState(fade);
            scene->fadeInElapsed() = VEXTime::fromMSecs(elapsedMs);
        } else if (fade == CScene::FadeOut) {
            scene->setFadeOutTime(VEXTime::fromMSecs(fadeMs));
            scene->setFadeState(fade);
            scene->fadeOutElapsed() = VEXTime::fromMSecs(elapsedMs);
        }
        QTMCButtonScene *button = makeButton(scene);
        button->onTimerUpdate();

        QTEST(button->timeText(), "text");
        QTEST(button->showsProgress(), "bar");
        QTEST(button->progressMax(), "barMax");
        QTEST(button->progress(), "progress");
        QTEST(button->progressEmpties(), "empties");
        QTEST(button->isActive(), "active");
        QTEST(button->isBlinking(), "blinking");
        // Every look paints.
        QVERIFY(!button->grab().isNull());
    }

    // A thousand buttons refresh every 40 ms: one whose scene shows the same
    // asks for no paint, and the cached picture is kept.
    void steadyRefreshPaintsNothing()
    {
        CSceneLive *idle = addScene(m_bank, 1000);
        auto *button = new CountingButton(idle, m_host, nullptr);
        button->show();
        CountingButton &counter = *button;
        button->onTimerUpdate();
        QTest::qWait(1);
        QVERIFY(button->cachedPixmap());
        const QPixmap *cache = button->cachedPixmap();
        counter.paints = 0;
        for (int i = 0; i < 3; ++i)
            button->onTimerUpdate();
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        QCOMPARE(button->cachedPixmap(), cache);

        // A playing effect scene paints as its time runs, from the cache.
        idle->play();
        button->onTimerUpdate();
        QCoreApplication::processEvents();
        const int afterStart = counter.paints;
        QVERIFY(afterStart > 0);
        cache = button->cachedPixmap();
        idle->seek(VEXTime::fromMSecs(400));
        button->onTimerUpdate();
        QCoreApplication::processEvents();
        QVERIFY(counter.paints > afterStart);
        QCOMPARE(button->cachedPixmap(), cache);
    }

    // A running time repaints its text and bar alone, every tick, without
    // the page behind the button, and the window then shows what a whole
    // repaint shows; a change of look (stopped, the bar gone) repaints the
    // whole button. At a fractional device ratio the button's edges fall
    // inside device pixels, which the button must cover too: the page
    // behind is not painted beneath it.
    void runningTimeRepaintsItsStripOnly_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPoint>("at");
        const QPoint at(10, 10);
        // Odd, so that at 1.25 and 1.5 the button starts inside a device pixel.
        const QPoint odd(11, 13);
        // The offscreen screen's 100 dpi over 96, as the program scales it.
        const double offscreen = 100.0 / 96.0;
        QTest::newRow("time runs") << false << "seek" << false << 1.0 << at;
        QTest::newRow("time runs, reduced button") << true << "seek" << false << 1.0 << at;
        QTest::newRow("scene stops") << false << "stop" << true << 1.0 << at;
        QTest::newRow("time runs past the end") << false << "wrap" << false << 1.0 << at;
        QTest::newRow("time runs at 100/96") << false << "seek" << false << offscreen << at;
        QTest::newRow("time runs at 100/96, odd place") << false << "seek" << false << offscreen << odd;
        QTest::newRow("time runs at 1.25, odd place") << false << "seek" << false << 1.25 << odd;
        QTest::newRow("time runs at 1.5, reduced button") << true << "seek" << false << 1.5 << odd;
        QTest::newRow("scene stops at 1.5") << false << "stop" << true << 1.5 << odd;
        QTest::newRow("time runs at 1.75, odd place") << false << "wrap" << false << 1.75 << odd;
        QTest::newRow("time runs at 2") << false << "seek" << false << 2.0 << odd;
    }
    void runningTimeRepaintsItsStripOnly()
    {
        QFETCH(bool, reduced);
        QFETCH(QString, change);
        QFETCH(bool, whole);
        QFETCH(double, ratio);
        QFETCH(QPoint, at);

        // Qt keeps the scale factor to about four decimals.
        const qreal dpr = m_host->devicePixelRatioF();
        if (qAbs(dpr - ratio) > 1e-3) {
            QVERIFY2(!zentest::isDeviceRatioChild(), qPrintable(QStringLiteral("the child's ratio is %1").arg(dpr)));
            QString output;
            QVERIFY2(zentest::passesAtDeviceRatio(ratio, "tst_QButtonScene", &output), qPrintable(output));
            return;
        }
        // A colour the button never shows, to find the page between its pixels.
        const QColor page(255, 0, 255);
        QPalette palette = m_host->palette();
        palette.setColor(QPalette::Window, page);
        m_host->setPalette(palette);
        m_host->setAutoFillBackground(true);

        CSceneLive *scene = addScene(m_bank, 1000);
        QTMCButtonScene *button = makeButton(scene);
        button->move(at);
        button->setReduced(reduced);
        scene->play();
        scene->seek(VEXTime::fromMSecs(120));
        button->onTimerUpdate();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        QCoreApplication::processEvents();
        const QString before = button->timeText();
        const int progressBefore = button->progress();

        PaintRegions regions;
        button->installEventFilter(&regions);
        m_host->installEventFilter(&regions);
        if (change == QLatin1String("stop"))
            scene->stop();
        else
            scene->seek(VEXTime::fromMSecs(change == QLatin1String("wrap") ? 1160 : 560));
        button->onTimerUpdate();
        QCoreApplication::processEvents();
        QVERIFY(button->timeText() != before || button->progress() != progressBefore);

        const QRegion strip = button->timeStripRect();
        QVERIFY(!strip.isEmpty());
        QVERIFY(strip.boundingRect().height() < button->height());
        const QRegion paintedButton = regions.painted.value(button);
        QVERIFY(!paintedButton.isEmpty());
        if (whole)
            QCOMPARE(paintedButton, QRegion(button->rect()));
        else
            QVERIFY((paintedButton - strip).isEmpty());
        QVERIFY(regions.painted.value(m_host).isEmpty());

        // Every device pixel whose centre lies on the button shows the
        // button, at the edges too: neither the page nor the blank, read as
        // black, of a pixel that nothing painted. A centre on an edge may go
        // either way.
        const QImage afterTick = shown(m_host);
        const QRectF onButton = QRectF(button->geometry()).adjusted(1e-6, 1e-6, -1e-6, -1e-6);
        const QRect near = QRectF(onButton.topLeft() * dpr, onButton.size() * dpr)
                               .toAlignedRect()
                               .adjusted(-2, -2, 2, 2)
                               .intersected(afterTick.rect());
        for (int y = near.top(); y <= near.bottom(); ++y) {
            for (int x = near.left(); x <= near.right(); ++x) {
                const QColor shows = afterTick.pixelColor(x, y);
                if (onButton.contains(QPointF(x + 0.5, y + 0.5) / dpr) && (shows == page || shows == Qt::black))
                    QFAIL(qPrintable(QStringLiteral("no button at device pixel %1,%2").arg(x).arg(y)));
            }
        }
        // The whole page painted again shows what the tick left.
        m_host->update();
        QCoreApplication::processEvents();
        QCOMPARE(shown(m_host), afterTick);
        button->removeEventFilter(&regions);
        m_host->removeEventFilter(&regions);
    }

    // A tick paints again the characters of the time from the first that
    // changed on, and the bar where it moved: the minutes and seconds of a
    // time whose hundredths alone changed stay painted, and a reduced
    // button, which shows no time, paints nothing until its bar moves. The
    // window then shows what a whole repaint shows.
    void runningTimeRepaintsWhatChanged_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("lengthMs");
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("toMs");
        QTest::addColumn<bool>("paints");
        // How far from the left edge nothing is painted.
        QTest::addColumn<int>("untouched");
        // 100 s: the bar's 2,499 steps over its 113 pixels, a pixel every
        // 22 ticks; 1 s: 24 steps, several pixels a tick.
        QTest::newRow("hundredths") << false << 100000 << 1000 << 1040 << true << 40;
        QTest::newRow("seconds") << false << 100000 << 1960 << 2000 << true << 25;
        QTest::newRow("a minute turns") << false << 100000 << 59960 << 60000 << true << 0;
        QTest::newRow("reduced, the bar stays") << true << 100000 << 1000 << 1040 << false << 0;
        QTest::newRow("reduced, the bar moves") << true << 1000 << 120 << 560 << true << 0;
    }
    void runningTimeRepaintsWhatChanged()
    {
        QFETCH(bool, reduced);
        QFETCH(int, lengthMs);
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        QFETCH(bool, paints);
        QFETCH(int, untouched);

        CSceneLive *scene = addScene(m_bank, lengthMs);
        auto *button = new CountingButton(scene, m_host, nullptr);
        button->move(10, 10);
        button->setReduced(reduced);
        button->show();
        scene->play();
        scene->seek(VEXTime::fromMSecs(fromMs));
        button->onTimerUpdate();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        QCoreApplication::processEvents();
        const QString before = button->timeText();

        PaintRegions regions;
        button->installEventFilter(&regions);
        m_host->installEventFilter(&regions);
        button->paints = 0;
        scene->seek(VEXTime::fromMSecs(toMs));
        button->onTimerUpdate();
        QCoreApplication::processEvents();
        QVERIFY(button->timeText() != before);
        QCOMPARE(button->paints > 0, paints);
        const QRegion painted = regions.painted.value(button);
        QVERIFY((painted - button->timeStripRect()).isEmpty());
        if (untouched > 0)
            QVERIFY(!painted.intersects(QRect(0, 0, QVexStyle::scaledLength(untouched), button->height())));
        QVERIFY(regions.painted.value(m_host).isEmpty());

        const QImage afterTick = shown(m_host);
        m_host->update();
        QCoreApplication::processEvents();
        QCOMPARE(shown(m_host), afterTick);
        button->removeEventFilter(&regions);
        m_host->removeEventFilter(&regions);
    }

    // Played to the tempo, a scene shows its beat, which stays for several
    // ticks while the bar beneath moves on: a tick repaints within the strip
    // when the beat or the bar's filled pixels change, and nothing otherwise.
    void tempoTimeRepaintsWhatChanged_data()
    {
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("toMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("strip");
        // A second in 16 beats of 62.5 ms and 25 ticks: the bar's 24 steps
        // over its 113 pixels.
        QTest::newRow("the same beat and bar") << 100 << 110 << "002/016" << false;
        QTest::newRow("the next beat") << 100 << 130 << "003/016" << true;
        QTest::newRow("the bar moves within a beat") << 70 << 110 << "002/016" << true;
    }

    void tempoTimeRepaintsWhatChanged()
    {
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        QFETCH(bool, strip);

        CSceneLive *scene = addScene(m_bank, 1000);
        scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        scene->liveSettings().setPlayDivision(16.0f);
        QTMCButtonScene *button = makeButton(scene);
        scene->play();
        scene->seek(VEXTime::fromMSecs(fromMs));
        button->onTimerUpdate();
        QVERIFY(QTest::qWaitForWindowExposed(m_host));
        QCoreApplication::processEvents();

        PaintRegions regions;
        button->installEventFilter(&regions);
        scene->seek(VEXTime::fromMSecs(toMs));
        button->onTimerUpdate();
        QCoreApplication::processEvents();
        const QRegion painted = regions.painted.value(button);
        QCOMPARE(!painted.isEmpty(), strip);
        QVERIFY((painted - button->timeStripRect()).isEmpty());
        QTEST(button->timeText(), "text");
        button->removeEventFilter(&regions);
    }

    // A running time is painted from glyphs laid out once per font; the
    // pixels are those of drawText, for every pair of time characters
    // (where a font kerns, between two of them) and for whole times, at
    // quarter-pixel places and the device ratios the program runs at. The
    // program's bold Open Sans does not kern them; Nimbus Sans kerns "ss"
    // and "//". A text with another character is drawn as text.
    void timeTextPaintsAsDrawText_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("ratio");
        QTest::newRow("Open Sans at 1") << "Open Sans" << 1.0;
        QTest::newRow("Open Sans at 100/96") << "Open Sans" << 100.0 / 96.0;
        QTest::newRow("Open Sans at 1.25") << "Open Sans" << 1.25;
        QTest::newRow("Open Sans at 1.5") << "Open Sans" << 1.5;
        QTest::newRow("Open Sans at 2") << "Open Sans" << 2.0;
        QTest::newRow("kerning Nimbus Sans at 1") << "Nimbus Sans" << 1.0;
        QTest::newRow("kerning Nimbus Sans at 100/96") << "Nimbus Sans" << 100.0 / 96.0;
    }

    void timeTextPaintsAsDrawText()
    {
        QFETCH(QString, family);
        QFETCH(double, ratio);

        // As the button makes its time font under the program's style sheet.
        QFont font(family);
        font.setPixelSize(QVexStyle::scaledLength(10));
        font.setBold(true);
        // Named with its foundry where two have the family.
        if (!QFontInfo(font).family().startsWith(family))
            QSKIP(qPrintable(family + QStringLiteral(" is not installed")));
        QVERIFY(QButtonScene::placesTimeGlyphs(font));

        const QString characters = QStringLiteral("0123456789hms/");
        QStringList texts{QStringLiteral("00m01s24"), QStringLiteral("59m59s96"), QStringLiteral("1h02m03"),
                          QStringLiteral("005/016"), QStringLiteral("00:01.24")};
        for (const QChar a : characters) {
            for (const QChar b : characters)
                texts << QString(a) + b;
        }
        auto paint = [&](bool asText, const QString &text, qreal x) {
            QImage image(QSize(80, 24) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::white);
            if (asText)
                painter.drawText(QPointF(x, 16), text);
            else
                QButtonScene::paintTimeText(painter, QPointF(x, 16), text);
            return image;
        };
        for (const QString &text : qAsConst(texts)) {
            for (const qreal x : {3.0, 3.25, 3.5, 3.75}) {
                if (paint(false, text, x) != paint(true, text, x))
                    QFAIL(qPrintable(QStringLiteral("\"%1\" at %2").arg(text).arg(x)));
            }
        }
    }

    // The click road: a press in the body starts the scene and selects it
    // alone, and the next engine tick puts its values into the output.
    void pressStartsSceneForTheNextTick()
    {
        CDmxFixture *fixture = patch(QStringLiteral("_user/RgbPar.fpx2"), 1);
        QVERIFY(fixture);
        CSceneLive *other = addScene(m_bank);
        CSceneLive *scene = addScene(m_bank);
        CShow::GetFixtureData(scene->fixtureDatas(), fixture)->setBeamDimmer(0.75f, 0);
        selector()->setSelectedScenes({other});
        QTMCButtonScene *button = makeButton(scene);

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, body());
        QVERIFY(button->isActive());
        QVERIFY(project()->isPlayingScene(scene));
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{scene});

        tick(40);
        const CDmxFixtureData *out = project()->fixtureData().value(fixture);
        QVERIFY(out);
        QCOMPARE(out->beamDimmer(0), 0.75f);

        // The second click releases it.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, body());
        QVERIFY(!button->isActive());
        QVERIFY(!project()->isPlayingScene(scene));
    }

    // Pressed again on its way out, the button is on at once and the scene
    // fades back in instead of being cut.
    void pressOnFadingOutSceneFadesBackIn()
    {
        CSceneLive *scene = addScene(m_bank);
        scene->setFadeInTime(VEXTime::fromMSecs(400));
        scene->setFadeOutTime(VEXTime::fromMSecs(1000));
        QTMCButtonScene *button = makeButton(scene);

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, body());
        for (int i = 0; i < 11; ++i)
            tick(40);
        QCOMPARE(scene->fadeState(), int(CScene::FadeNone));

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, body());
        QCOMPARE(scene->fadeState(), int(CScene::FadeOut));
        QVERIFY(!button->isActive());
        for (int i = 0; i < 5; ++i)
            tick(40);
        button->onTimerUpdate();
        QVERIFY(!button->isActive());
        QVERIFY(button->isBlinking());

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, body());
        QVERIFY(button->isActive());
        QCOMPARE(scene->fadeState(), int(CScene::FadeIn));
        QVERIFY(project()->isPlayingScene(scene));
        for (int i = 0; i < 11; ++i)
            tick(40);
        button->onTimerUpdate();
        QCOMPARE(scene->fadeState(), int(CScene::FadeNone));
        QVERIFY(project()->isPlayingScene(scene));
        QVERIFY(button->isActive());
        QVERIFY(!button->isBlinking());
    }

    // A flash scene plays while its button is held: released anywhere but
    // in the strip it stops.
    void flashPlaysWhileHeld_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("playsOn");
        QTest::newRow("in the body") << QPoint(20, 20) << false;
        QTest::newRow("outside the button") << QPoint(-60, 300) << false;
        QTest::newRow("in the strip") << QPoint(-1, 20) << true;
    }

    void flashPlaysWhileHeld()
    {
        QFETCH(QPoint, release);
        CSceneLive *scene = addScene(m_bank);
        scene->liveSettings().setFlash(true);
        QTMCButtonScene *button = makeButton(scene);
        if (release.x() == -1)
            release = strip(button);

        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, body());
        QVERIFY(project()->isPlayingScene(scene));
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, release);
        QTEST(project()->isPlayingScene(scene), "playsOn");
    }

    // The strip selects without playing; Ctrl toggles; a right click
    // selects an unselected scene alone and keeps a selection it is in.
    void stripAndRightClickSelect()
    {
        CSceneLive *first = addScene(m_bank);
        CSceneLive *second = addScene(m_bank);
        QTMCButtonScene *button = makeButton(second);
        QSignalSpy selected(button, &QButtonScene::selectedStateChanged);

        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, strip(button));
        QVERIFY(button->isSelected());
        QVERIFY(!project()->isPlayingScene(second));
        QTest::mouseClick(button, Qt::LeftButton, Qt::ControlModifier, strip(button));
        QVERIFY(!button->isSelected());
        QCOMPARE(selected.count(), 2);

        selector()->setSelectedScenes({first});
        QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, body());
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{second});
        selector()->setSelectedScenes({first, second});
        QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, strip(button));
        QCOMPARE(selector()->selectedScenes(), (QList<CSceneLive *>{first, second}));
        QVERIFY(!project()->isPlayingScene(second));
    }

    // Dragging from the strip and the double click that toggles edit mode;
    // the locked page allows neither.
    void dragAndEditToggle_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked") << false;
        QTest::newRow("locked") << true;
    }

    void dragAndEditToggle()
    {
        QFETCH(bool, locked);
        if (locked) {
            cleanup();
            QVERIFY(start(true));
            m_bank = addBank(QStringLiteral("Live"), 0);
            m_host = new QWidget;
            m_host->resize(400, 200);
            m_host->show();
        }
        CSceneLive *scene = addScene(m_bank);
        QTMCButtonScene *button = makeButton(scene);
        QSignalSpy drags(button, &QButtonScene::dragStart);

        const QPoint from = strip(button);
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, from);
        QVERIFY(button->isDragArmed());
        QMouseEvent move(QEvent::MouseMove, from + QPoint(-30, 10), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        QCOMPARE(drags.count(), locked ? 0 : 1);
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, from);

        const bool editing = window()->isEditMode();
        QTest::mouseDClick(button, Qt::LeftButton, Qt::NoModifier, from);
        QCOMPARE(window()->isEditMode(), locked ? editing : !editing);
    }

    // A hidden scene's button shows only while its scene is edited.
    void hiddenSceneShowsWhileEdited()
    {
        CSceneLive *scene = addScene(m_bank);
        QTMCButtonScene *button = makeButton(scene);
        scene->setVisible(false);
        button->updateFromScene();
        QVERIFY(button->isHidden());
        window()->setEditedScene(scene);
        button->updateFromScene();
        QVERIFY(button->isVisible());
        window()->setEditedScene(nullptr);
        button->updateFromScene();
        QVERIFY(button->isHidden());
    }

    // The reduced look of a collapsed bank; a bank collapsed already gives
    // its new buttons that look.
    void reducedLook()
    {
        CSceneLive *scene = addScene(m_bank, 1000);
        scene->liveSettings().setFlash(true);
        QTMCButtonScene *button = makeButton(scene);
        QCOMPARE(button->height(), QVexStyle::scaledLength(60));
        button->setReduced(true);
        QCOMPARE(button->height(), QVexStyle::scaledLength(27));
        QVERIFY(!button->grab().isNull());

        m_bank->setCollapsed(true);
        QTMCButtonScene *second = makeButton(addScene(m_bank));
        QVERIFY(second->isReduced());
    }
};

LIVE_TEST_MAIN(tst_QButtonScene)
#include "tst_QButtonScene.moc"

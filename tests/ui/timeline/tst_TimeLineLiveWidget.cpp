/*
 * Drives the live timeline editor through real widget events and checks what reaches the model,
 * the undo stack and the view. The rig builds a scene with empty lanes and shows an editor that
 * has no scene yet. A test prepares the model, binds the scene, and turns times into pixels to
 * drop or drag. The editors share one timeline manager, and the tests share one undo stack and one
 * tempo source, so the stack is emptied around each test and a rig's scene is unbound before the
 * locals go.
 */
#include "ZenTestMain.h"

#include "AudioFileObject.h"
#include "BpmManager.h"
#include "CEffect.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "EffectCatalogue.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QLabelHelpInfo.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtTimeLine.h"
#include "QtTimeLineList.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManagerLive.h"
#include "QtTimeLineView.h"
#include "TimeLineViewRig.h"

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {
const QString kLiveWidgetBeatKey = QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision");

// The editor as the TIMELINE page holds it, 1085 px wide (a block area of
// 1000 px), over a super scene of `lanes` empty timelines lasting 10 s.
struct LiveWidgetRig
{
    // Leaves the widget without a scene, so a test can first fill the model or pick another scene.
    // bind() or setScene() follows when the test is ready.
    explicit LiveWidgetRig(int lanes = 2)
    {
        scene = std::make_unique<CSceneLive>();
        rack = new CRackForSceneWithTimelineLive(scene.get());
        rack->setDuration(VEXTime::fromMSecs(10000));
        scene->insertRack(rack, -1);
        for (int i = 0; i < lanes; ++i)
            rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
        widget = std::make_unique<QtTimeLineLiveWidget>();
        widget->resize(1085, 400);
        widget->show();
        QTest::qWaitForWindowExposed(widget.get());
    }
    // The widget must go before the scene it may still show. Reverse member order gives the same
    // result; the explicit reset keeps it so if the members are ever moved.
    ~LiveWidgetRig() { widget.reset(); }

    // The manager exists only while an editor does, so it is fetched afresh here; a pointer kept
    // past the widget would dangle.
    QtTimeLineManager *manager() const { return QtTimeLineManager::instance(); }
    QtTimeLineView *view() const { return static_cast<QtTimeLineView *>(widget->timeLineView()); }
    void bind(int viewEndMs)
    {
        // Binding another scene resets the visible range, so the range is set afterwards. Snapping
        // is off so that a drop lands on the very time under the pointer.
        widget->setScene(scene.get());
        manager()->setSnapToGrid(false);
        manager()->setViewStart(VEXTime());
        manager()->setViewEnd(VEXTime::fromMSecs(viewEndMs));
        widget->updateView(true);
    }
    // Position in the view of a time on a lane: 85 px to the left of the block area plus the
    // time's share of its 1000 px. 2000 ms in a 10 000 ms view gives 85 + 200 = 285. viewEndMs
    // must equal the value given to bind(), which must have run already, because the line is used
    // without a null check.
    QPoint at(int ms, int row, int viewEndMs = 10000) const
    {
        const QtTimeLine *line = view()->list()->timeLineAt(row);
        // The 64-bit product keeps times above 2 147 483 ms from overflowing before the division.
        return QPoint(85 + int(qint64(ms) * 1000 / viewEndMs), int(line->rect().top()) + 10);
    }
    QStringList model() const
    {
        // Lists the blocks lane by lane as lane:start-end in milliseconds, such as 0:2000-7000, so
        // a failed comparison can be read directly.
        QStringList names;
        for (const CTimeLine *line : rack->timeLines())
            for (const CTimeLineBlock *block : line->blocks())
                names << QStringLiteral("%1:%2-%3").arg(line->index()).arg(block->start().msecs()).arg(block->end().msecs());
        return names;
    }
    // Enter, move and drop at pos; whether the drop was taken.
    bool drop(const QPoint &pos, QMimeData *data)
    {
        QDragEnterEvent enter(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        // The events go straight to the view, without the system's drag loop, so the enter and the
        // move have to be sent by hand before the drop.
        QApplication::sendEvent(view(), &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &move);
        QDropEvent dropped(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view(), &dropped);
        widget->updateView(false);
        return dropped.isAccepted();
    }

    std::unique_ptr<CSceneLive> scene;
    CRackForSceneWithTimelineLive *rack = nullptr;
    std::unique_ptr<QtTimeLineLiveWidget> widget;
};

// Has the sox program write a stereo 44.1 kHz file; -n means no input, so the effects generate the
// sound. Returns a null string when sox cannot start, fails or takes more than 20 s, and the
// callers then skip instead of failing.
QString liveWidgetSox(const QTemporaryDir &dir, const QString &name, const QStringList &effects)
{
    const QString path = dir.filePath(name);
    QProcess sox;
    sox.start(QStringLiteral("sox"), QStringList{"-n", "-r", "44100", "-c", "2", path} + effects);
    if (!sox.waitForFinished(20000) || sox.exitCode() != 0)
        return QString();
    return path;
}

// Counts the paint events of the object it is installed on. The total lives with the caller and
// must outlast the filter.
class LiveWidgetPaintCounter : public QObject
{
public:
    explicit LiveWidgetPaintCounter(int *paints) : m_paints(paints) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++*m_paints;
        // False passes the event on, so the watched view still paints itself.
        return false;
    }

private:
    int *m_paints;
};

// Clicks the answer of the next question box and notes who held the
// engine while it was open.
void liveWidgetAnswer(QDialogButtonBox::StandardButton answer, QStringList *holders)
{
    // An open question blocks in its own event loop, so the click has to be queued beforehand;
    // that loop then runs this timer. If no such box is open when it fires, holders stays empty,
    // which is how a test counts zero questions. holders must live until then.
    QTimer::singleShot(0, [answer, holders]() {
        auto *box = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
        if (!box)
            return;
        *holders << QString::fromLatin1(QTimerLocker::holder() ? QTimerLocker::holder() : "");
        const auto buttons = box->findChildren<QDialogButtonBox *>();
        for (QDialogButtonBox *row : buttons)
            if (QPushButton *button = row->button(answer))
                button->click();
    });
}
} // namespace

class TestTimeLineLiveWidget : public QObject
{
    Q_OBJECT

private:
    ViewRigStyle *m_style = nullptr;
    std::unique_ptr<BpmManager> m_bpm;

private slots:
    void initTestCase()
    {
        m_style = new ViewRigStyle;
        // tempoChanges() emits this instance's signal and expects a bound editor to react, so it
        // exists before the first widget is made.
        m_bpm.reset(BpmManager::create());
        AudioFileObject::setClock([]() { return qint64(0); });
        // durationDrag() removes this value so that its question can come up; the other tests run
        // with it in place.
        QGlobalIni().setValue(kLiveWidgetBeatKey, false);
    }
    void cleanupTestCase()
    {
        QGlobalIni().remove(kLiveWidgetBeatKey);
        AudioFileObject::setClock(nullptr);
        m_bpm.reset();
        delete m_style;
    }
    // The tests compare the absolute number of entries on the shared stack, so each has to start
    // from zero.
    void init() { undoStack()->clear(); }
    void cleanup() { undoStack()->clear(); }

    void helpText_data()
    {
        // Content 0 binds nothing, 1 the rig's scene with empty lanes, 2 the same scene with one
        // block, and 3 a scene with a steps rack.
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("bound");
        QTest::newRow("no scene") << 0 << true << false;
        QTest::newRow("super scene without blocks") << 1 << true << true;
        QTest::newRow("super scene with a block") << 2 << false << true;
        QTest::newRow("steps scene") << 3 << true << false;
    }
    void helpText()
    {
        QFETCH(int, content);
        QFETCH(bool, shown);
        QFETCH(bool, bound);
        LiveWidgetRig rig;
        // Declared after the rig and therefore destroyed before its widget, which is why the scene
        // is unbound at the end of the test.
        CSceneLive steps;
        steps.insertRack(new CRackForSceneWithSteps(&steps), -1);
        if (content == 2) {
            auto *block = new CSuperSceneTLBlockScene(nullptr, nullptr);
            block->setDuration(VEXTime::fromMSecs(1000));
            rig.rack->timelineAt(0)->addBlock(block);
        }
        if (content == 1 || content == 2)
            rig.widget->setScene(rig.scene.get());
        else if (content == 3)
            rig.widget->setScene(&steps);
        QCOMPARE(rig.widget->helpLabel()->isVisible(), shown);
        QCOMPARE(rig.widget->helpLabel()->text(), QtTimeLineLiveWidget::helpText());
        // A steps scene is turned away rather than stored: widget and manager report no scene,
        // just as if none had been given.
        QCOMPARE(rig.widget->scene() != nullptr, bound);
        QCOMPARE(rig.manager()->hasScene(), bound);
        rig.widget->setScene(nullptr);
    }

    // Drops at 2 s on row 0.
    void drops_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("taken");
        QTest::newRow("steps scene") << "steps" << true;
        QTest::newRow("effect scene") << "effect" << true;
        QTest::newRow("super scene") << "super" << false;
        QTest::newRow("two joined UUIDs") << "joined" << false;
        QTest::newRow("wav") << "tone.wav" << true;
        QTest::newRow("OGG") << "tone.OGG" << false;
        QTest::newRow("missing file") << "gone.wav" << false;
        QTest::newRow("no local file") << "http" << false;
    }
    void drops()
    {
        QFETCH(QString, what);
        QFETCH(bool, taken);
        LiveWidgetRig rig;
        rig.bind(10000);
        CSceneLive steps;
        auto *stepsRack = new CRackForSceneWithSteps(&steps);
        steps.insertRack(stepsRack, -1);
        stepsRack->addNewStep(false);
        steps.setDuration(VEXTime::fromMSecs(3000));
        CSceneLive effect;
        auto *effectRack = new CRackForSceneWithEffectColor(&effect);
        const auto colourEffects = effectCatalogue().effectCatalogueOfType(2);
        if (!colourEffects.isEmpty())
            effectRack->setEffect(
                QSharedPointer<CEffect>(effectCatalogue().createEffect(colourEffects.first().effectId)));
        effect.insertRack(effectRack, -1);
        effect.setDuration(VEXTime::fromMSecs(3000));
        // Reads back the 3 s set above. If the scene did not take them, the row has nothing useful
        // to drop and is skipped instead of failing.
        if (what == QLatin1String("effect") && effect.duration().msecs() != 3000)
            QSKIP("no colour effect in the catalogue");
        CSceneLive super;
        super.insertRack(new CRackForSceneWithTimelineLive(&super), -1);
        QTemporaryDir dir;
        auto data = std::make_unique<QMimeData>();
        // Scenes are dragged as their UUID in UTF-8 under this format. Files come as plain text
        // holding a URL, so those rows set text instead.
        const QByteArray format("SceneButton");
        if (what == QLatin1String("steps"))
            data->setData(format, steps.uuid().toUtf8());
        else if (what == QLatin1String("effect"))
            data->setData(format, effect.uuid().toUtf8());
        else if (what == QLatin1String("super"))
            data->setData(format, super.uuid().toUtf8());
        else if (what == QLatin1String("joined"))
            data->setData(format, (steps.uuid() + QLatin1Char(',') + effect.uuid()).toUtf8());
        else if (what == QLatin1String("http"))
            data->setText(QStringLiteral("http://127.0.0.1/tone.wav"));
        else if (what == QLatin1String("tone.wav")) {
            const QString path = liveWidgetSox(dir, what, {"synth", "1", "sine", "440"});
            if (path.isEmpty())
                QSKIP("sox is missing");
            data->setText(QUrl::fromLocalFile(path).toString());
        } else {
            if (what == QLatin1String("tone.OGG")) {
                // The file is created, though empty, so a refusal cannot be blamed on a missing
                // file; gone.wav covers that case.
                QFile file(dir.filePath(what));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
            data->setText(QUrl::fromLocalFile(dir.filePath(what)).toString());
        }
        // At 10 ms per pixel, 2 s falls on a whole pixel, so the block's start can be compared
        // exactly.
        rig.drop(rig.at(2000, 0), data.get());
        // A refused drop must leave no trace: neither a block in the lane nor an entry on the undo
        // stack.
        QCOMPARE(rig.rack->timelineAt(0)->blockCount(), taken ? 1 : 0);
        QCOMPARE(undoStack()->count(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(rig.rack->timelineAt(0)->blocks().first()->start().msecs(), 2000);
        rig.widget->setScene(nullptr);
    }

    void dropSplitsABlock()
    {
        LiveWidgetRig rig;
        auto *below = new CSuperSceneTLBlockScene(nullptr, nullptr);
        below->setDuration(VEXTime::fromMSecs(8000));
        rig.rack->timelineAt(0)->addBlock(below);
        rig.bind(10000);
        CSceneLive dropped;
        dropped.setDuration(VEXTime::fromMSecs(5000));
        QMimeData data;
        data.setData("SceneButton", dropped.uuid().toUtf8());
        rig.drop(rig.at(2000, 0), &data);
        // The 5 s block takes 2000-7000. The old one keeps 0-2000 in front of it and its last
        // second, 7000-8000, behind it.
        QCOMPARE(rig.model(), (QStringList{"0:0-2000", "0:2000-7000", "0:7000-8000"}));
        // Splitting and inserting form a single entry, so one undo brings back the whole 8 s
        // block.
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(rig.model(), QStringList{"0:0-8000"});
        rig.widget->setScene(nullptr);
    }

    // A tempo-driven scene of 10 s at 120 BPM dragged to 12 s.
    void durationDrag_data()
    {
        // Trigger 2 follows the tempo and 0 is time-driven. At 120 BPM a second has 2 beats, so 12
        // s make the 24 that Yes stores as the division. No, and a time-driven scene, keep the 7
        // set beforehand.
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("answer");
        QTest::addColumn<float>("division");
        QTest::addColumn<int>("questions");
        QTest::newRow("Yes") << 2 << int(QDialogButtonBox::Yes) << 24.0f << 1;
        QTest::newRow("No") << 2 << int(QDialogButtonBox::No) << 7.0f << 1;
        QTest::newRow("time-driven") << 0 << int(QDialogButtonBox::Yes) << 7.0f << 0;
    }
    void durationDrag()
    {
        QFETCH(int, trigger);
        QFETCH(int, answer);
        QFETCH(float, division);
        QFETCH(int, questions);
        LiveWidgetRig rig;
        rig.scene->liveSettings().setPlayTrigger(trigger);
        rig.scene->liveSettings().setPlayDivision(7);
        rig.rack->setGridBpm(120.0);
        rig.bind(20000);
        QGlobalIni().remove(kLiveWidgetBeatKey);
        QStringList holders;
        liveWidgetAnswer(QDialogButtonBox::StandardButton(answer), &holders);
        QWidget *view = rig.view();
        const QPoint handle = rig.view()->durationRect().center().toPoint();
        // The view shows 20 000 ms on 1000 px, 20 ms each, so 12 s lies 600 px into the block
        // area.
        const QPoint to(85 + 600, handle.y());
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
        // The last step, k = 4, lands exactly on the target. Each move reports the left button as
        // held, so the view reads it as part of the drag.
        for (int k = 1; k <= 4; ++k) {
            QMouseEvent move(QEvent::MouseMove, handle + (to - handle) * k / 4, Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the key removed for later tests.
        QGlobalIni().setValue(kLiveWidgetBeatKey, false);
        QCOMPARE(holders.size(), questions);
        for (const QString &holder : holders)
            QCOMPARE(holder, QString());
        QCOMPARE(rig.scene->duration().msecs(), 12000);
        QCOMPARE(rig.scene->liveSettings().playDivision(), division);
        // Length and division share one entry, so the single undo below has to restore both the 10
        // s and the 7.
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!rig.widget->timeLineView()->isFrozen());
        undoStack()->undo();
        QCOMPARE(rig.scene->duration().msecs(), 10000);
        QCOMPARE(rig.scene->liveSettings().playDivision(), 7.0f);
        rig.widget->setScene(nullptr);
    }

    // A block put into the model behind the editor's back shows once the
    // view refreshes: a tempo change refreshes a shown widget bound to a
    // scene that follows the tempo, nothing else.
    void tempoChanges_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("trigger");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("shown, follows the tempo") << true << 2 << true;
        QTest::newRow("hidden") << false << 2 << false;
        QTest::newRow("shown, time-driven") << true << 0 << false;
    }
    void tempoChanges()
    {
        QFETCH(bool, shown);
        QFETCH(int, trigger);
        QFETCH(bool, refreshed);
        LiveWidgetRig rig;
        rig.scene->liveSettings().setPlayTrigger(trigger);
        rig.bind(10000);
        // Hidden only after binding, so this row differs from the first one in visibility alone.
        if (!shown)
            rig.widget->hide();
        auto *block = new CSuperSceneTLBlockScene(nullptr, nullptr);
        block->setDuration(VEXTime::fromMSecs(1000));
        rig.rack->timelineAt(0)->addBlock(block);
        emit m_bpm->tempoChanged(131.0);
        // Looks at the view's own list, not at the model, which holds the block in every row.
        QCOMPARE(rig.view()->list()->timeLineAt(0)->blocks().size(), refreshed ? 1 : 0);
        rig.widget->setScene(nullptr);
    }

    // A player's waveform finished after the block was drawn repaints the
    // view; once the widget is gone, players made later reach nothing.
    void waveformRepaintsTheView()
    {
        QTemporaryDir dir;
        const QString path = liveWidgetSox(dir, QStringLiteral("tone.wav"), {"synth", "1", "sine", "440"});
        if (path.isEmpty())
            QSKIP("sox is missing");
        int paints = 0;
        {
            LiveWidgetRig rig;
            rig.bind(10000);
            LiveWidgetPaintCounter counter(&paints);
            rig.view()->installEventFilter(&counter);
            CSuperSceneTLBlockMedia block(path, nullptr, false, false);
            QVERIFY(block.player());
            emit block.player()->waveformLoaded();
            // No event loop runs between the signal and this check, so the paint has to be
            // delivered while the signal is handled, not merely scheduled.
            QCOMPARE(paints, 1);
            rig.view()->removeEventFilter(&counter);
            rig.widget->setScene(nullptr);
        }
        CSuperSceneTLBlockMedia later(path, nullptr, false, false);
        QVERIFY(later.player());
        emit later.player()->waveformLoaded();
    }

    void managerLivesWithTheWidget()
    {
        // Holds only if every earlier test has destroyed its editor.
        QCOMPARE(QtTimeLineManager::instance(), nullptr);
        auto widget = std::make_unique<QtTimeLineLiveWidget>();
        QtTimeLineManager *first = QtTimeLineManager::instance();
        QVERIFY(dynamic_cast<QtTimeLineManagerLive *>(first));
        QCOMPARE(first->widget(), widget.get());
        first->setSnapToGrid(false);
        first->setInvertZoom(true);
        // The old widget must be gone before the next is built. Assigning directly would construct
        // the new one while the old still lives, and it would share the old manager.
        widget.reset();
        QCOMPARE(QtTimeLineManager::instance(), nullptr);
        widget = std::make_unique<QtTimeLineLiveWidget>();
        QtTimeLineManager *second = QtTimeLineManager::instance();
        QVERIFY(second);
        // Settings back at their defaults show that the manager is new. Comparing the two pointers
        // would not, since a freed address can be handed out again.
        QVERIFY(second->snapToGrid());
        QVERIFY(!second->invertZoom());
    }

    // A second editor made while one lives shares its manager and leaves
    // it, without its own scene, to the first.
    void secondWidgetLeavesTheManager()
    {
        LiveWidgetRig rig;
        QtTimeLineManager *manager = rig.manager();
        CSceneLive other;
        other.insertRack(new CRackForSceneWithTimelineLive(&other), -1);
        {
            QtTimeLineLiveWidget second;
            QCOMPARE(QtTimeLineManager::instance(), manager);
            // Binding hands the shared manager over to this editor, both its scene and its widget.
            second.setScene(&other);
            QCOMPARE(manager->scene(), &other);
            QCOMPARE(manager->widget(), &second);
        }
        QCOMPARE(QtTimeLineManager::instance(), manager);
        // The dying editor takes its scene out of the manager but leaves the manager alive; the
        // first editor claims it again through its own bind().
        QVERIFY(!manager->scene());
        rig.bind(10000);
        QCOMPARE(manager->scene(), rig.scene.get());
        QCOMPARE(manager->widget(), rig.widget.get());
        rig.widget->setScene(nullptr);
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after the class.
ZEN_TEST_MAIN(TestTimeLineLiveWidget)
#include "tst_TimeLineLiveWidget.moc"

#include "FxEditRig.h"

#include "CEffectParameter.h"
#include "EffectCatalogue.h"
#include "QCustomComboBox.h"
#include "QTimerLocker.h"

#include <QLabel>
#include <QThreadPool>
#include <QToolButton>

namespace {

// A scene that counts the ticks the effect element asks of it, with the
// holder of the engine lock at each.
class TickCountingScene : public CSceneLive
{
public:
    void tick() override
    {
        holders.append(QByteArray(QTimerLocker::holder() ? QTimerLocker::holder() : ""));
        CSceneLive::tick();
    }
    QList<QByteArray> holders;
};

// A pixel effect that has no frame to show yet.
class FramelessEffect : public CEffect
{
public:
    FramelessEffect() : CEffect(entry()) {}
    static EffectCatalogueEntry entry()
    {
        EffectCatalogueEntry e = effectCatalogue().effectCatalogueOfType(2).first();
        return e;
    }
    QImage currentImage() override { return QImage(); }
};

} // namespace

// The colour-list editor of a parameter row, as far as the element hears
// of it: the committed list.
class ColourListProbe : public QObject
{
    Q_OBJECT
public:
    ColourListProbe(QObject *parent, int index) : QObject(parent) { setProperty("paramIndex", index); }
    void commit(const QList<QVexColor> &colours) { emit valueChanged(colours); }
signals:
    void valueChanged(QList<QVexColor> colours);
};

// One effect element of the panel: folding, the chooser, the colour list
// carried to a new effect, the preview and the effect's data-ready call.
class tst_QEffectElement : public FxEditTestCase
{
    Q_OBJECT

    QEffectElement *element(int i) const { return m_panel->elements().at(i); }

    // On the effect's first colour-list parameter.
    ColourListProbe *probeOn(QEffectElement *e)
    {
        int index = 0;
        while (index < e->effect()->parameterCount()
               && e->effect()->parameter(quint32(index))->type() != CEffectParameter::TypeColorList)
            ++index;
        auto *probe = new ColourListProbe(e, index);
        connect(probe, SIGNAL(valueChanged(QList<QVexColor>)), e, SLOT(onFxParamColorListChanged(QList<QVexColor>)));
        return probe;
    }

    static QList<QVexColor> someColours()
    {
        return {QVexColor::fromQColor(Qt::red), QVexColor::fromQColor(Qt::blue), QVexColor::fromQColor(Qt::green)};
    }

private slots:
    void init() { start(); }

    void foldArrowWritesRackWithoutUndo()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *rack = add(ColorFx);
        undoStackClear();
        window()->setWindowModified(false);
        QToolButton *arrow = element(0)->selectButton()->findChild<QToolButton *>(QStringLiteral("ExpandSection"));
        QVERIFY(arrow);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QVERIFY(!rack->isExpanded());
        QVERIFY(!element(0)->isExpanded());
        QCOMPARE(arrow->arrowType(), Qt::RightArrow);
        QVERIFY(!element(0)->findChild<QWidget *>(QStringLiteral("EffectElementWidget"))->isVisible());
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!window()->isWindowModified());

        // Hidden, the element leaves fold state and rack alone.
        element(0)->hide();
        element(0)->onExpand(true);
        QVERIFY(!rack->isExpanded());
        QVERIFY(!element(0)->isExpanded());
    }

    void foldStateOfAnotherRack()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *first = add(ColorFx);
        CRackForSceneWithEffect *second = add(MoveFx);
        second->setExpanded(false);
        // A visible element that receives another rack takes its fold state.
        element(0)->setRack(second, 0);
        QVERIFY(!element(0)->isExpanded());
        element(0)->setRack(first, 0);
        QVERIFY(element(0)->isExpanded());
        // A new element, not shown yet, starts unfolded whatever the rack says.
        QEffectElement fresh;
        fresh.setRack(second, 1);
        QVERIFY(fresh.isExpanded());
        QVERIFY(!second->isExpanded());
    }

    void sameRackKeepsRows()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *rack = add(ChaserFx);
        const QList<QWidget *> rows = element(0)->rowWidgets();
        // The preview, a row per parameter, then the beams row, the beam
        // count, the features title and the feature table.
        QCOMPARE(rows.size(), 1 + rack->effect()->parameterCount() + 4);
        element(0)->setRack(rack, 5);
        QCOMPARE(element(0)->rackIndex(), 5);
        QCOMPARE(element(0)->rowWidgets(), rows);
        m_panel->OnUpdateView();
        QCOMPARE(element(0)->rowWidgets(), rows);
        QCOMPARE(element(0)->effectChooser()->currentText(), rack->effect()->name());

        // Cleared, the chooser keeps its entries for the next effect.
        const int entries = element(0)->effectChooser()->count();
        element(0)->clear();
        QVERIFY(!element(0)->rack());
        QCOMPARE(element(0)->rackIndex(), -1);
        QVERIFY(element(0)->rowWidgets().isEmpty());
        QCOMPARE(element(0)->effectChooser()->count(), entries);
    }

    void chooserCarriesCommittedColours_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<bool>("carried");
        QTest::newRow("pixel after a committed list") << int(ColorFx) << true << true;
        QTest::newRow("pixel, nothing committed") << int(ColorFx) << false << false;
        QTest::newRow("colour mapping after a committed list") << int(ColorMappings) << true << true;
        QTest::newRow("chaser after a committed list") << int(ChaserFx) << true << false;
        QTest::newRow("move after a committed list") << int(MoveFx) << true << false;
    }
    void chooserCarriesCommittedColours()
    {
        QFETCH(int, row);
        QFETCH(bool, committed);
        QFETCH(bool, carried);

        // The list is committed in the element's colour effect; the element
        // then shows the rack of the row in another scene.
        CSceneLive *first = addScene();
        show(first);
        add(ColorFx);
        if (committed) {
            probeOn(element(0))->commit(someColours());
            QCOMPARE(undoStack()->count(), 2);
            QCOMPARE(className(topCommand()), QStringLiteral("ModifyEffectParamCommand"));
        }
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *rack = add(row);
        const QSharedPointer<CEffect> before = rack->effect();
        undoStackClear();
        QCustomComboBox *chooser = element(0)->effectChooser();
        QVERIFY(chooser->count() > 1);
        QTest::keyClick(chooser, Qt::Key_Down);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(className(topCommand()), QStringLiteral("SelectEffectCommand"));
        const QSharedPointer<CEffect> chosen = rack->effect();
        QVERIFY(chosen && chosen != before);
        QCOMPARE(chooser->currentIndex(), 1);
        QCOMPARE(chosen->name(), chooser->itemText(1));
        const QSharedPointer<CEffect> fresh = effectCatalogue().createEffect(qint32(chosen->effectId()));
        if (carried) {
            const CEffectParameter *palette = chosen->parameter(0);
            QVERIFY(palette);
            QCOMPARE(palette->colors(), someColours());
        } else {
            for (int i = 0; i < fresh->parameterCount(); ++i) {
                if (fresh->parameter(quint32(i))->type() == CEffectParameter::TypeColorList)
                    QCOMPARE(chosen->parameter(quint32(i))->colors(), fresh->parameter(quint32(i))->colors());
            }
        }
        undoStackUndo();
        QCOMPARE(rack->effect(), before);
        QCOMPARE(chooser->currentIndex(), 0);
    }

    void previewIsBlackForNullImage()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *rack = add(ColorFx);
        rack->setEffect(QSharedPointer<CEffect>(new FramelessEffect, &CEffect::destroy));
        m_panel->OnUpdateView();
        auto *preview = qobject_cast<QLabel *>(element(0)->rowWidgets().value(0));
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("PreviewZoneLabel"));
        QVERIFY(QMetaObject::invokeMethod(element(0), "onTimerUpdate"));
        const QPixmap shown = preview->pixmap(Qt::ReturnByValue);
        QCOMPARE(shown.size(), preview->contentsRect().size());
        const QImage image = shown.toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::black));
    }

    void dataReadyIsQueuedAndConnectedOnce()
    {
        auto *scene = new TickCountingScene;
        addScene(scene);
        show(scene);
        CRackForSceneWithEffect *rack = add(ColorFx);
        // The effect's own computation announces its end too: let it end
        // and be heard before counting.
        const auto settle = [&] {
            rack->effect()->finishCompute();
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            scene->holders.clear();
        };
        settle();
        emit rack->effect()->ondataReady();
        QVERIFY(scene->holders.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(scene->holders, QList<QByteArray>{"QEffectPanel::OnEffectDataReady "});

        // Shown again, and a chosen effect is connected by the choice and
        // not again by the refresh that follows.
        element(0)->setRack(rack, 0);
        QTest::keyClick(element(0)->effectChooser(), Qt::Key_Down);
        m_panel->OnUpdateView();
        settle();
        emit rack->effect()->ondataReady();
        QCoreApplication::processEvents();
        QCOMPARE(scene->holders.size(), 1);
    }

    void undoAfterRebuildTouchesNoDeletedElement()
    {
        CSceneLive *scene = addScene();
        show(scene);
        CRackForSceneWithEffect *rack = add(ColorFx);
        probeOn(element(0))->commit(someColours());
        QTest::keyClick(element(0)->effectChooser(), Qt::Key_Down);
        // The elements go; the commands that name them as views remain.
        m_panel->clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        undoStackUndo();
        undoStackUndo();
        undoStackRedo();
        QVERIFY(rack->effect());
        m_panel->OnUpdateView();
        QCOMPARE(m_panel->elements().size(), 1);
    }

    void rightClickInsideElementOpensNothing()
    {
        CSceneLive *scene = addScene();
        show(scene);
        add(ColorFx);
        bool seen = false;
        fxedit::answerMenu(QString(), nullptr, &seen);
        QWidget *body = element(0)->findChild<QWidget *>(QStringLiteral("EffectElementWidget"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), body->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(body, &event);
        QTest::qWait(50);
        QVERIFY(!seen);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QEffectElement test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_QEffectElement.moc"

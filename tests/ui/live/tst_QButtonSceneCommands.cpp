#include "LiveRig.h"

#include "CRackForSceneWithTimeline.h"
#include "CEffect.h"
#include "CRackForSceneWithEffectColor.h"
#include "CTimeLine.h"
#include "EffectCatalogue.h"
#include "FxRackPresetFile.h"
#include "LiveDrag.h"
#include "QButtonScene.h"
#include "QColorListAction.h"
#include "QGlobalIni.h"
#include "QTMCButtonScene.h"
#include "QTimerLocker.h"
#include "QVexLineEdit.h"

#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QUndoStack>

// The commands of a scene button's strip menu and keys under a real window:
// deletion with its questions, rename, duplicate, super scene, edit modes
// and the conversion to steps.
class tst_QButtonSceneCommands : public LiveTestCase
{
    Q_OBJECT

    CSceneBank *m_bank = nullptr;

    void refresh() { window()->liveWidget()->updateSceneSelection(); }
    CSceneLive *sceneOf(CSceneBank *bank, int i) const { return static_cast<CSceneLive *>(bank->at(i)); }
    QButtonScene *buttonOf(CSceneLive *scene) const { return window()->liveWidget()->sceneButton(scene); }
    void select(const QList<CSceneLive *> &scenes)
    {
        selector()->setSelectedScenes(scenes);
        refresh();
    }
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // A super scene in the bank whose one block plays the scene.
    CSceneLive *addSuperScene(CSceneBank *bank, CSceneLive *block, int length)
    {
        auto *super = new CSceneLive;
        super->setName(QStringLiteral("Super %1").arg(bank->count() + 1));
        makeSuperScene(super, block, 0, length);
        project()->addScene(bank, super);
        static_cast<CRackForSceneWithTimeline *>(super->racks().first())->recomputeDuration();
        return super;
    }

    // Picks the path in the next file dialog, while the returned object lives.
    QObject *answerFileDialog(const QString &path)
    {
        auto *context = new QObject(this);
        auto *poll = new QTimer(context);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, context, [path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        poll->start();
        return context;
    }

private slots:
    void init()
    {
        QVERIFY(start());
        m_bank = addBank(QStringLiteral("Bank"), 3);
        refresh();
        window()->setWindowModified(false);
    }
    void cleanup()
    {
        QGlobalIni().remove(QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"));
        stop();
    }

    // A scene that a super scene plays asks first: No keeps everything; Yes
    // takes the scene and its block out in one step that undo brings back.
    void deleteSceneOfSuperScene_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void deleteSceneOfSuperScene()
    {
        QFETCH(bool, yes);
        CSceneLive *doomed = sceneOf(m_bank, 0);
        CSceneLive *super = addSuperScene(m_bank, doomed, 2000);
        CTimeLine *track = static_cast<CRackForSceneWithTimeline *>(super->racks().first())->timeLines().first();
        select({doomed});
        int asked = 0;
        QStringList texts;
        QObject *answers = answerQuestions(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No, &asked, &texts);
        buttonOf(doomed)->onDeleteScenes();
        delete answers;
        QCOMPARE(asked, 1);
        QVERIFY(texts.first().contains(QStringLiteral("- ") + super->name()));
        QCOMPARE(project()->bankOfScene(doomed) != nullptr, !yes);
        QCOMPARE(track->blocks().size(), yes ? 0 : 1);
        QCOMPARE(undoStack()->count(), yes ? 1 : 0);
        if (!yes)
            return;
        undoStack()->undo();
        QCOMPARE(project()->bankOfScene(doomed), m_bank);
        QCOMPARE(track->blocks().size(), 1);
    }

    // A scene others jump to asks with their names; unreferenced scenes that
    // do not play go without a question.
    void deleteQuestions_data()
    {
        QTest::addColumn<bool>("jump");
        QTest::newRow("jump target") << true;
        QTest::newRow("no reference") << false;
    }
    void deleteQuestions()
    {
        QFETCH(bool, jump);
        CSceneLive *doomed = sceneOf(m_bank, 0);
        CSceneLive *referrer = sceneOf(m_bank, 2);
        if (jump) {
            referrer->releaseSettings().jumpMode = SceneReleaseSettings::JumpTargets;
            referrer->releaseSettings().addJumpTargets({doomed->uuid()});
        }
        select({doomed, sceneOf(m_bank, 1)});
        int asked = 0;
        QStringList texts;
        QObject *answers = answerQuestions(QDialogButtonBox::Yes, &asked, &texts);
        buttonOf(doomed)->onDeleteScenes();
        delete answers;
        QCOMPARE(asked, jump ? 1 : 0);
        if (jump)
            QVERIFY(texts.first().contains(QStringLiteral("- ") + referrer->name()));
        QCOMPARE(m_bank->count(), 1);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(selector()->selectedScenes().isEmpty());
        QVERIFY(window()->isWindowModified());
    }

    // A beat-driven super scene that shrinks gets the rounded beats of its
    // new length, at least one, inside the deletion's undo step.
    void deletionSetsBeatDivision_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<float>("division");
        QTest::newRow("one second at 120 BPM") << 1000 << 2.0f;
        QTest::newRow("one tick rounds up to one") << 40 << 1.0f;
    }
    void deletionSetsBeatDivision()
    {
        QFETCH(int, length);
        QFETCH(float, division);
        QGlobalIni().setValue(QStringLiteral("StartupPreferences/ApplyBPMChangeToBeatDivision"), true);
        CSceneLive *doomed = sceneOf(m_bank, 0);
        CSceneLive *super = addSuperScene(m_bank, doomed, 8000);
        super->racks().first()->setDuration(VEXTime::fromMSecs(length));
        super->liveSettings().setPlayTrigger(1);
        super->liveSettings().setPlayDivision(16.0f);
        QCOMPARE(super->duration().msecs(), 8000);
        select({doomed});
        int asked = 0;
        QObject *answers = answerQuestions(QDialogButtonBox::Yes, &asked);
        buttonOf(doomed)->onDeleteScenes();
        delete answers;
        QCOMPARE(super->duration().msecs(), length);
        QCOMPARE(super->liveSettings().playDivision(), division);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(super->liveSettings().playDivision(), 16.0f);
        QCOMPARE(project()->bankOfScene(doomed), m_bank);
    }

    // Every selected scene takes the typed name in one step; an empty name
    // changes nothing and still closes the editor.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << QStringLiteral("Intro");
        QTest::newRow("empty") << QString();
    }
    void rename()
    {
        QFETCH(QString, typed);
        const QList<CSceneLive *> scenes{sceneOf(m_bank, 0), sceneOf(m_bank, 1), sceneOf(m_bank, 2)};
        const QStringList before{scenes[0]->name(), scenes[1]->name(), scenes[2]->name()};
        select(scenes);
        QButtonScene *button = buttonOf(scenes[1]);
        QTest::keyClick(button, Qt::Key_R, Qt::ControlModifier);
        QPointer<QVexLineEdit> editor = button->renameEditor();
        QVERIFY(editor);
        QCOMPARE(editor->text(), before[1]);
        editor->setText(typed);
        emit editor->editingFinished();
        QVERIFY(!button->renameEditor());
        QTRY_VERIFY(!editor);
        for (int i = 0; i < scenes.size(); ++i)
            QCOMPARE(scenes[i]->name(), typed.isEmpty() ? before[i] : typed);
        QCOMPARE(undoStack()->count(), typed.isEmpty() ? 0 : 1);
    }

    // Each bank takes copies only up to its limit, in selection order; the
    // copies become the selection.
    void duplicateUpToTheBankLimit_data()
    {
        QTest::addColumn<int>("filled");
        QTest::addColumn<int>("copies");
        QTest::newRow("room for both") << 998 << 2;
        QTest::newRow("room for one") << 999 << 1;
    }
    void duplicateUpToTheBankLimit()
    {
        QFETCH(int, filled);
        QFETCH(int, copies);
        for (int i = m_bank->count(); i < filled; ++i)
            addScene(m_bank);
        CSceneLive *first = sceneOf(m_bank, 0);
        CSceneLive *second = sceneOf(m_bank, 1);
        select({first, second});
        QTest::keyClick(buttonOf(first), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_bank->count(), filled + copies);
        QCOMPARE(selector()->selectedScenes().size(), copies);
        const QList<CSceneLive *> made = selector()->selectedScenes();
        QVERIFY(!made.contains(first) && !made.contains(second));
        QCOMPARE(made.first()->indexInBank(), 1);
        QCOMPARE(undoStack()->count(), 1);
        refresh();
        QCOMPARE(QApplication::focusWidget(), buttonOf(made.last()));
        QMenu *menu = buttonOf(first)->createContextMenu();
        QCOMPARE(entry(menu, tr("Duplicate"))->isEnabled(), m_bank->count() < 1000);
        delete menu;
    }

    // Three scenes make a super scene of four tracks, one per scene and an
    // empty one, selected and edited; nothing happens without a selection.
    void createSuperScene()
    {
        const QList<CSceneLive *> scenes{sceneOf(m_bank, 0), sceneOf(m_bank, 1), sceneOf(m_bank, 2)};
        select({});
        buttonOf(scenes[0])->onCreateSuperScenes();
        QCOMPARE(m_bank->count(), 3);

        select(scenes);
        buttonOf(scenes[0])->onCreateSuperScenes();
        QCOMPARE(m_bank->count(), 4);
        CSceneLive *super = sceneOf(m_bank, 3);
        QCOMPARE(super->sceneType(), int(CSceneWithRack::TypeSuperScene));
        auto *rack = static_cast<CRackForSceneWithTimeline *>(super->racks().first());
        QCOMPARE(rack->timelineCount(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rack->timeLines().at(i)->blocks().size(), 1);
            QCOMPARE(static_cast<CSuperSceneTLBlockScene *>(rack->timeLines().at(i)->blocks().first())->scene(),
                     scenes[i]);
        }
        QVERIFY(rack->timeLines().at(3)->blocks().isEmpty());
        QCOMPARE(selector()->selectedScenes(), QList<CSceneLive *>{super});
        QVERIFY(window()->isEditMode());
        QCOMPARE(undoStack()->count(), 1);
    }

    // The menu on a super scene's button, and every entry on a locked page.
    void menuEnableRules_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("super");
        QTest::newRow("plain scene") << false << false;
        QTest::newRow("super scene") << false << true;
        QTest::newRow("locked") << true << false;
    }
    void menuEnableRules()
    {
        QFETCH(bool, locked);
        QFETCH(bool, super);
        if (locked) {
            stop();
            QVERIFY(start(true));
            m_bank = addBank(QStringLiteral("Bank"), 1);
        }
        CSceneLive *scene = super ? addSuperScene(m_bank, nullptr, 0) : sceneOf(m_bank, 0);
        select({scene});
        auto *button = qobject_cast<QTMCButtonScene *>(buttonOf(scene));
        QVERIFY(button);
        QMenu *menu = button->createContextMenu();
        QCOMPARE(entry(menu, tr("Create Super Scene"))->isEnabled(), !locked && !super);
        for (const QString &text : {tr("Delete"), tr("Rename"), tr("Duplicate"), tr("Edit"), tr("Edit Blind")})
            QCOMPARE(entry(menu, text)->isEnabled(), !locked);
        // Neither scene has racks: only a plain one takes FX racks in, and
        // neither has steps or effects to export.
        QCOMPARE(entry(menu, tr("Import FX racks"))->isEnabled(), !locked && !super);
        QVERIFY(!entry(menu, tr("Export to Steps"))->isEnabled());
        QVERIFY(!entry(menu, tr("Export FX racks"))->isEnabled());
        delete menu;
        // Locked, the keys do nothing.
        QTest::keyClick(button, Qt::Key_Delete);
        QCOMPARE(project()->bankOfScene(scene) != nullptr, locked);
    }

    // Edit and Edit Blind switch the modes on the first selected scene, and
    // off again from the same mode.
    void editModes()
    {
        CSceneLive *scene = sceneOf(m_bank, 1);
        select({scene});
        QButtonScene *button = buttonOf(scene);
        QTest::keyClick(button, Qt::Key_E, Qt::ControlModifier);
        QVERIFY(window()->isEditMode());
        QVERIFY(!window()->isBlindEditMode());
        QCOMPARE(window()->editedScene(), scene);
        QTest::keyClick(button, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(window()->isEditMode());
        QVERIFY(window()->isBlindEditMode());
        QTest::keyClick(button, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(!window()->isEditMode());
    }

    // The FX racks go through a file into the button's own scene, one undo
    // step; undone after the button went with its scene, the import reaches
    // only the scene.
    void importFxAfterTheButtonWent()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        CSceneLive *source = sceneOf(m_bank, 0);
        auto *rack = new CRackForSceneWithEffectColor(source);
        rack->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(
            effectCatalogue().effectCatalogueOfType(2).first().effectId)));
        source->insertRack(rack, -1);
        const QString path = home.filePath(QStringLiteral("racks.xml"));
        QVERIFY(FxRackPresetFile::exportRacks(nullptr, source, path));

        CSceneLive *target = sceneOf(m_bank, 2);
        select({target});
        QPointer<QButtonScene> button = buttonOf(target);
        QObject *answers = answerFileDialog(path);
        button->onImportFX();
        delete answers;
        QCOMPARE(target->racks().size(), 1);
        QCOMPARE(undoStack()->count(), 1);

        button->onDeleteScenes();
        refresh();
        QTRY_VERIFY(!button);
        undoStack()->undo();
        undoStack()->undo();
        QVERIFY(target->racks().isEmpty());
        undoStack()->redo();
        QCOMPARE(target->racks().size(), 1);
        qputenv("HOME", oldHome);
    }

    // A colour from the menu's swatches goes to every selected scene in one
    // step.
    void colourFromTheMenu()
    {
        const QList<CSceneLive *> scenes{sceneOf(m_bank, 0), sceneOf(m_bank, 2)};
        select(scenes);
        QMenu *menu = buttonOf(scenes[0])->createContextMenu();
        QColorListAction *swatches = nullptr;
        for (QAction *action : menu->actions())
            swatches = swatches ? swatches : qobject_cast<QColorListAction *>(action);
        QVERIFY(swatches);
        const QColor blue(0, 124, 193);
        emit swatches->colorChanged(blue);
        delete menu;
        QCOMPARE(scenes[0]->color(), blue);
        QCOMPARE(scenes[1]->color(), blue);
        QVERIFY(sceneOf(m_bank, 1)->color() != blue);
        QCOMPARE(undoStack()->count(), 1);
    }

    // An effect scene becomes a steps scene without a question, in one step.
    void exportEffectSceneToSteps()
    {
        CSceneLive *scene = sceneOf(m_bank, 1);
        auto *rack = new CRackForSceneWithEffectColor(scene);
        rack->setEffect(QSharedPointer<CEffect>(
            effectCatalogue().createEffect(effectCatalogue().effectCatalogueOfType(2).first().effectId)));
        scene->insertRack(rack, -1);
        select({scene});
        int asked = 0;
        QObject *answers = answerQuestions(QDialogButtonBox::Cancel, &asked);
        buttonOf(scene)->onExportToSteps();
        delete answers;
        QCOMPARE(asked, 0);
        QCOMPARE(scene->sceneType(), int(CSceneWithRack::TypeSteps));
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(!QTimerLocker::holder());
        undoStack()->undo();
        QCOMPARE(scene->racks(), QList<CRackForScene *>{rack});
    }

    // The conversion acts on one selected scene only; for a super scene it
    // asks first without holding the engine lock, and Cancel changes nothing.
    void exportToSteps()
    {
        CSceneLive *first = sceneOf(m_bank, 0);
        CSceneLive *super = addSuperScene(m_bank, first, 1000);
        select({first, super});
        int asked = 0;
        QObject *answers = answerQuestions(QDialogButtonBox::Cancel, &asked);
        buttonOf(super)->onExportToSteps();
        QCOMPARE(asked, 0);
        QCOMPARE(undoStack()->count(), 0);

        select({super});
        bool lockFree = false;
        const qint64 clock = m_clock;
        delete answers;
        answers = answerQuestions(QDialogButtonBox::Cancel, &asked, nullptr, [&] {
            lockFree = QTimerLocker::holder() == nullptr;
            tick(40);
        });
        buttonOf(super)->onExportToSteps();
        delete answers;
        QCOMPARE(asked, 1);
        QVERIFY(lockFree);
        QCOMPARE(m_clock, clock + 40);
        QCOMPARE(super->sceneType(), int(CSceneWithRack::TypeSuperScene));
        QCOMPARE(undoStack()->count(), 0);
    }
};

LIVE_TEST_MAIN(tst_QButtonSceneCommands)
#include "tst_QButtonSceneCommands.moc"

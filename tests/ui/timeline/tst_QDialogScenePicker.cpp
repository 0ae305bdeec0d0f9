/*
 * Checks the scene picker dialog against a small project: which banks and scenes its tree shows,
 * which scenes it hands back, and how it closes. init builds a fresh project before every test row
 * and cleanup deletes it, so no row sees another's scenes. The tests reach the tree through the
 * dialog's bankList and work on its model and selection directly, without mouse events.
 */
#include "ZenTestMain.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "QDialogScenePicker.h"
#include "QWidgetSABankList.h"
#include "TimeLineViewRig.h"

#include <QStandardItemModel>
#include <QTimer>
#include <QtTest>

// Bank "Songs" holds Intro, a super scene and Verse; bank "Effects" holds
// Strobe.
class TestQDialogScenePicker : public QObject
{
    Q_OBJECT

private:
    ViewRigStyle *m_style = nullptr;
    // Filled by init in a fixed order that the tests index into: 0 Intro, 1 Show, 2 Verse, 3
    // Strobe.
    QList<CSceneLive *> m_scenes;

    CSceneLive *addScene(CSceneBank *bank, const QString &name, bool super)
    {
        auto *scene = new CSceneLive;
        scene->setName(name);
        // The timeline rack is what makes a super scene; without it "Show" would be listed like
        // the other scenes.
        if (super)
            scene->insertRack(new CRackForSceneWithTimelineLive(scene), -1);
        CZentrova5Project::instance()->addScene(bank, scene);
        return scene;
    }

private slots:
    void initTestCase() { m_style = new ViewRigStyle; }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        CZentrova5Project::createNewProject(false);
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project);
        // The tests address banks by row number, so the new project has to start with none.
        QCOMPARE(project->bankCount(), 0);
        auto *songs = new CSceneBank;
        songs->setUniqueName(QStringLiteral("Songs"));
        project->appendBank(songs);
        auto *effects = new CSceneBank;
        effects->setUniqueName(QStringLiteral("Effects"));
        project->appendBank(effects);
        m_scenes = {addScene(songs, QStringLiteral("Intro"), false), addScene(songs, QStringLiteral("Show"), true),
                    addScene(songs, QStringLiteral("Verse"), false), addScene(effects, QStringLiteral("Strobe"), false)};
    }
    void cleanup() { CZentrova5Project::deleteCurrentProject(); }

    void listsBanksWithoutSuperScenes()
    {
        QDialogScenePicker picker(nullptr);
        QCOMPARE(picker.objectName(), QStringLiteral("QDialogStandAlone"));
        auto *model = qobject_cast<QStandardItemModel *>(picker.bankList()->model());
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->item(0)->text(), QStringLiteral("Songs"));
        QCOMPARE(model->item(0)->flags(), Qt::NoItemFlags);
        // Three scenes went into "Songs"; "Show" is left out, so "Verse" moves up to child 1.
        QCOMPARE(model->item(0)->rowCount(), 2);
        QCOMPARE(model->item(0)->child(1)->text(), QStringLiteral("Verse"));
        QCOMPARE(model->item(1)->rowCount(), 1);
        QVERIFY(picker.bankList()->isExpanded(model->item(1)->index()));
        // The list of the stand-alone dialog shows them.
        QWidgetSABankList all(nullptr);
        all.updateView();
        QCOMPARE(qobject_cast<QStandardItemModel *>(all.model())->item(0)->rowCount(), 3);
    }

    void picksScenesAcrossBanks()
    {
        QDialogScenePicker picker(nullptr);
        auto *model = qobject_cast<QStandardItemModel *>(picker.bankList()->model());
        QItemSelectionModel *selection = picker.bankList()->selectionModel();
        // A selected bank row adds no scene to the result, not even the scenes below it.
        selection->select(model->item(0)->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(picker.selectedScenes().isEmpty());
        // Strobe first, then Intro and Verse: the result must keep this order of selection, not
        // the order of the tree.
        for (const QModelIndex &index : {model->item(1)->child(0)->index(), model->item(0)->child(0)->index(),
                                         model->item(0)->child(1)->index()})
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(picker.selectedScenes(), (QList<CSceneLive *>{m_scenes.at(3), m_scenes.at(0), m_scenes.at(2)}));
    }

    void cancelGivesNothing_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void cancelGivesNothing()
    {
        QFETCH(bool, accept);
        QDialogScenePicker picker(nullptr);
        // Set before exec blocks; the timer fires inside the dialog's own event loop and closes it
        // from there.
        QTimer::singleShot(0, &picker, [&]() { accept ? picker.accept() : picker.reject(); });
        QCOMPARE(picker.exec() == QDialog::Accepted, accept);
    }
};

ZEN_TEST_MAIN(TestQDialogScenePicker)
#include "tst_QDialogScenePicker.moc"

#pragma once

// The main window as start-up makes it, over a profile library of the
// test's own small profiles, with helpers to patch fixtures, add scenes and
// select beams.

#include "SceneRig.h"

#include "CDmxFixture.h"
#include "CFixtureBeamSelections.h"
#include "CRack.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "ProfileLibrary.h"
#include "QVexUndoCommand.h"
#include "Zentrova5.h"

#include <QDir>

// Runs the answer on the first popup menu that opens; the menu's own loop
// runs it. The caller deletes the poll when no menu may open.
inline QTimer *answerNextPopup(QObject *context, std::function<void(QMenu *)> answer)
{
    auto *poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, context, [poll, answer] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(menu);
    });
    poll->start();
    return poll;
}

class SceneWindowTestCase : public QObject
{
    Q_OBJECT

protected:
    MainWindowRig m_rig;
    QTemporaryDir m_library;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    struct ProfileSpec
    {
        QString name;
        QList<scenes::ChannelSpec> channels;
        int beams = 1;
    };
    // Written into the library's "_user" folder before the first use.
    virtual QList<ProfileSpec> profiles() const = 0;

    CDmxFixture *patch(const QString &name, int address)
    {
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/") + name + QStringLiteral(".fpx2"), 0);
        if (!profile)
            return nullptr;
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        project()->AddFixture(fixture);
        return fixture;
    }

    // A scene of the first bank: racks of the given kinds (a steps rack gets
    // three steps).
    CSceneLive *addScene(const QList<int> &rackKinds)
    {
        auto *scene = new CSceneLive;
        for (int kind : rackKinds) {
            CRackForScene *rack = CRackForScene::create(kind, scene);
            if (auto *steps = dynamic_cast<CRackForSceneWithSteps *>(rack)) {
                for (int i = 0; i < 3; ++i) {
                    auto *step = new CStep(scene);
                    step->setWaitTime(VEXTime::fromMSecs(1000));
                    steps->addStep(step, -1);
                }
            }
            scene->insertRack(rack, -1);
        }
        scene->setBank(project()->bankAt(0));
        project()->insertSceneInBank(scene, -1);
        return scene;
    }

    // A fresh window on the CONTROL page in LIVE EDIT.
    bool start()
    {
        if (!m_rig.open("[General]\nLockEditMode=false\n"))
            return false;
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        undoStackClear();
        return true;
    }
    void editScene(CSceneLive *scene)
    {
        window()->setEditedScene(scene);
        window()->setEditMode(true);
    }
    void selectBeams(const QList<CFixtureBeam *> &beams)
    {
        window()->setSelectedBeams(CFixtureBeamSelections(beams));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_rig.dir.isValid() && m_library.isValid());
        m_rig.setUp();
        QVERIFY(QDir(m_library.path()).mkpath(QStringLiteral("_user")));
        QTemporaryDir *folder = &m_library;
        for (const ProfileSpec &profile : profiles()) {
            const QByteArray xml = scenes::profileXml(profile.name, profile.channels, profile.beams);
            QFile file(folder->filePath(QStringLiteral("_user/") + profile.name + QStringLiteral(".fpx2")));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        }
        setProfileLibraryPathOverride(m_library.path());
    }
    void cleanupTestCase() { m_rig.tearDown(); }
    void cleanup()
    {
        m_rig.close();
        undoStackClear();
    }
};

// On the program's own application object.
#define SCENES_WINDOW_TEST_MAIN(TestObject)                                                        \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        Zentrova5 app(argc, argv);                                                                 \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

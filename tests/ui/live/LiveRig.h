#pragma once

// The CONTROL page's widgets under a real main window: banks and scenes made
// by hand in the window's project, fixtures from the test profiles, and a
// clock the test moves for the engine's scene tick.

#include "../main/MainWindowRig.h"

#include "CDmxFixture.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CStep.h"
#include "QLiveWidget.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

class LiveTestCase : public MainWindowTestCase
{
    Q_OBJECT

protected:
    qint64 m_clock = 1000;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    CSceneSelector *selector() const { return window()->liveWidget()->sceneSelector(); }

    // A fresh window on the CONTROL page with an empty undo history; locked
    // the page takes no edits.
    bool start(bool locked = false)
    {
        const QByteArray ini("[General]\nLockEditMode=false\n");
        if (!(locked ? m_rig.openLocked(2, ini) : m_rig.open(ini)))
            return false;
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        undoStackClear();
        CSceneLive::setClock([this] { return m_clock; });
        project()->computeScenes();
        return true;
    }

    CSceneBank *addBank(const QString &name, int scenes)
    {
        auto *bank = new CSceneBank;
        bank->setUniqueName(name);
        project()->appendBank(bank);
        for (int i = 0; i < scenes; ++i)
            addScene(bank);
        return bank;
    }

    // Without fades or release; rackMs >= 0 gives it a steps rack, with one
    // step of that length unless 0.
    CSceneLive *addScene(CSceneBank *bank, int rackMs = -1)
    {
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Scene %1").arg(bank->count() + 1));
        scene->setColor(QColor(237, 21, 82));
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        if (rackMs >= 0) {
            auto *rack = new CRackForSceneWithSteps(scene);
            if (rackMs > 0) {
                auto *step = new CStep(scene);
                step->setWaitTime(VEXTime::fromMSecs(rackMs));
                rack->addStep(step, -1);
            }
            scene->insertRack(rack, -1);
        }
        project()->addScene(bank, scene);
        return scene;
    }

    CDmxFixture *patch(const QString &profilePath, int address)
    {
        CFPXFixture *profile = project()->GetProfile(profilePath, 0);
        if (!profile)
            return nullptr;
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        project()->AddFixture(fixture);
        return fixture;
    }

    // One engine tick after ms of the test's clock.
    void tick(int ms)
    {
        m_clock += ms;
        project()->computeScenes();
    }

    // Answers every question of the window with the button and counts them,
    // until the returned object goes; the texts shown are kept when asked
    // for, and whileOpen runs once per question before it is answered.
    QObject *answerQuestions(QDialogButtonBox::StandardButton answer, int *count, QStringList *texts = nullptr,
                             const std::function<void()> &whileOpen = {})
    {
        auto *context = new QObject(this);
        auto *poll = new QTimer(context);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, context, [count, answer, texts, whileOpen] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible())
                return;
            ++*count;
            if (texts) {
                QStringList shown;
                for (const QLabel *label : dialog->findChildren<QLabel *>())
                    shown << label->text();
                *texts << shown.join(QLatin1Char('\n'));
            }
            if (whileOpen)
                whileOpen();
            auto *box = dialog->findChild<QDialogButtonBox *>();
            QPushButton *button = box ? box->button(answer) : nullptr;
            if (button)
                button->click();
            else
                dialog->close();
        });
        poll->start();
        return context;
    }
    QObject *answerQuestions(bool yes, int *count)
    {
        return answerQuestions(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No, count);
    }

    void stop()
    {
        CSceneLive::setClock(nullptr);
        m_rig.close();
    }
};

// The window needs the controller's application object.
#define LIVE_TEST_MAIN(TestObject)                                                                 \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QVexApplication app(argc, argv);                                                           \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

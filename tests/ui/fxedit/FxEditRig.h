#pragma once

// The effect rack panel beside a real main window. The window's refresh does
// not reach the panel until the live page hosts it; every change of the undo
// stack refreshes the panel instead, as that refresh will, right after the
// command's redo or undo. HOME is a folder of the test's own, so the
// documents folder and its presets are the test's.

#include "../main/MainWindowRig.h"

#include "CDmxFixture.h"
#include "CEffect.h"
#include "CFixtureBeam.h"
#include "CRackForSceneWithEffect.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "QEffectElement.h"
#include "QEffectPanel.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

namespace fxedit {

// The parent of the pending answers of one test; the rig deletes it after
// each test, so an answer a test never used cannot answer the next test's
// dialog.
inline QObject *&answers()
{
    static QObject *parent = nullptr;
    return parent;
}

// Runs the answer on the next window of type T that shows as a modal dialog
// or popup (polled every 10 ms, at most 2 s); false when none came.
template<class T>
void answerWindow(std::function<void(T *)> answer, bool *seen = nullptr)
{
    auto tries = std::make_shared<int>(0);
    auto *timer = new QTimer(answers());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, seen] {
        QWidget *shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        auto *window = qobject_cast<T *>(shown);
        if (!window && ++*tries < 200)
            return;
        timer->stop();
        timer->deleteLater();
        if (!window)
            return;
        if (seen)
            *seen = true;
        answer(window);
    });
    timer->start();
}

// Picks the entry of the next popup menu, or closes it unpicked for an empty
// text; the enabled state of every entry is written to `enabled`.
inline void answerMenu(const QString &text, QMap<QString, bool> *enabled = nullptr, bool *seen = nullptr)
{
    answerWindow<QMenu>(
        [text, enabled](QMenu *menu) {
            QAction *chosen = nullptr;
            for (QAction *action : menu->actions()) {
                if (enabled && !action->isSeparator())
                    enabled->insert(action->text(), action->isEnabled());
                if (action->text() == text)
                    chosen = action;
            }
            if (!chosen || !chosen->isEnabled()) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        },
        seen);
}

inline void answerFileDialog(const QString &path, QFileDialog **seen = nullptr)
{
    answerWindow<QFileDialog>([path, seen](QFileDialog *dialog) {
        if (seen)
            *seen = dialog;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The panel with the drag loop in the test's hands: what `duringDrag` does
// happens while the header drag is on.
class DragLoopPanel : public QEffectPanel
{
public:
    std::function<void()> duringDrag;

protected:
    Qt::DropAction execDrag(QDrag *) override
    {
        if (duringDrag)
            duringDrag();
        return Qt::IgnoreAction;
    }
};

} // namespace fxedit

class FxEditTestCase : public QObject
{
    Q_OBJECT

protected:
    QTemporaryDir m_home;
    MainWindowRig m_rig;
    fxedit::DragLoopPanel *m_panel = nullptr;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    static CZentrova5Project *project() { return CZentrova5Project::instance(); }

    // Add-menu rows.
    enum AddRow { ColorFx = 0, ChaserFx, MoveFx, ValueFx, CurveFx, Mappings, ColorMappings };

    void start()
    {
        QVERIFY(m_rig.open("[General]\nLockEditMode=false\n"));
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        undoStackClear();
        fxedit::answers() = new QObject;
        m_panel = new fxedit::DragLoopPanel;
        connect(undoStack(), &QUndoStack::indexChanged, m_panel, &QEffectPanel::OnUpdateView);
        m_panel->resize(360, 700);
        m_panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    }

    void finish()
    {
        delete m_panel;
        m_panel = nullptr;
        delete fxedit::answers();
        fxedit::answers() = nullptr;
        undoStackClear();
        m_rig.close();
    }

    CDmxFixture *par(int address)
    {
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        if (!profile)
            return nullptr;
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        project()->AddFixture(fixture);
        return fixture;
    }

    CSceneLive *addScene(CSceneLive *scene = nullptr)
    {
        if (!scene)
            scene = new CSceneLive;
        scene->setBank(project()->bankAt(0));
        project()->insertSceneInBank(scene, -1);
        return scene;
    }

    // The panel shows the scene, as the contents panel sets it up.
    void show(CSceneLive *scene)
    {
        m_panel->setScene(scene);
        m_panel->OnUpdateView();
    }

    // A rack added through the Add menu.
    CRackForSceneWithEffect *add(int row)
    {
        m_panel->addMenu()->actions().at(row)->trigger();
        const QList<CRackForScene *> &racks = m_panel->scene()->racks();
        return racks.isEmpty() ? nullptr : dynamic_cast<CRackForSceneWithEffect *>(racks.last());
    }

    QPushButton *header(int index) const { return m_panel->elements().at(index)->selectButton(); }

    static const QUndoCommand *topCommand()
    {
        return undoStack()->count() ? undoStack()->command(undoStack()->count() - 1) : nullptr;
    }

    static QString className(const QUndoCommand *command)
    {
        auto *object = dynamic_cast<const QObject *>(command);
        return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_rig.dir.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        m_rig.setUp();
    }
    void cleanupTestCase() { m_rig.tearDown(); }
    void cleanup() { finish(); }
};

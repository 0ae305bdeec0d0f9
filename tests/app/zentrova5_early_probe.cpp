// The controller's start-up with inputs that come early: at the moment
// ZEN_EARLY_MOMENT names, the mapped actions ZEN_EARLY_CODES lists are fired
// as an OSC input fires them (a mapping of the current project, then the
// manager's input), or the file-open event ZEN_EARLY_OPEN names is sent.
// Once start-up is done the probe reports what the engine and the screens
// hold, then ends the event loop.
//
// With ZEN_EARLY_SELECT set every beam of the project is selected first, as
// a selection trigger selects them, for the actions on the selection.
//
// Moments: "open" before the project is opened, "screens" once it is open
// and before the screens are built, "building" while the screens are half
// built (the first event-loop pass inside their building), "finish" once
// they are built and before start-up finishes.

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "QControlPanelWidget.h"
#include "QFeatureBoardWidget.h"
#include "QLiveWidget.h"
#include "QOscMessage.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSceneEditingToolsView.h"
#include "ProgramStartup.h"
#include "QZentrova5MainWindow.h"
#include "QtVexMappingManager.h"
#include "Zentrova5.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileOpenEvent>
#include <QTextStream>
#include <QTimer>

namespace {

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

QZentrova5MainWindow *window(Zentrova5 &app)
{
    return app.mainWindow();
}

QString screensState(const QZentrova5MainWindow *window)
{
    if (!window || !window->hasScreens())
        return QStringLiteral("none");
    return window->liveWidget() && window->controlPanel() && window->featureBoard() ? QStringLiteral("whole")
                                                                                   : QStringLiteral("partial");
}

CSceneLive *firstScene(const CZentrova5Project &project)
{
    const CSceneBank *bank = project.bankAt(0);
    return bank && !bank->isEmpty() ? static_cast<CSceneLive *>(bank->first()) : nullptr;
}

QList<CFixtureBeam *> everyBeam(const CZentrova5Project &project)
{
    QList<CFixtureBeam *> beams;
    for (CFixture *fixture : project.GetFixtures())
        beams << fixture->beams();
    return beams;
}

// The beams of every fixture, the first channel of the first beam's profile
// and that channel's first preset: what the feature actions act on.
CTriggerTarget targetFor(int code, const CZentrova5Project &project)
{
    const QList<CFixtureBeam *> beams = everyBeam(project);
    CFPXChannel *channel = nullptr;
    CFPXPreset *preset = nullptr;
    if (!beams.isEmpty() && beams.first()->profileBeam() && !beams.first()->profileBeam()->channels().isEmpty()) {
        channel = beams.first()->profileBeam()->channels().first();
        for (const QList<CFPXPreset *> &presets : channel->presets()) {
            if (!presets.isEmpty() && !preset)
                preset = presets.first();
        }
    }
    switch (actionTypeCategory(code)) {
    case CTriggerTarget::Bank:
        return CTriggerTarget::fromBank(project.bankAt(0));
    case CTriggerTarget::Scene:
        return CTriggerTarget::fromScene(firstScene(project));
    case CTriggerTarget::Feature:
        if (code == 210)
            return CTriggerTarget::fromChannel(beams, channel);
        if (code == 223)
            return CTriggerTarget::fromPreset(beams, preset);
        return CTriggerTarget::fromBeams(beams);
    case CTriggerTarget::Group:
        return CTriggerTarget::fromGroup(project.fixtureGroupAt(project.fixtureGroupCount() > 1 ? 1 : 0));
    case CTriggerTarget::Selection:
        return CTriggerTarget::fromIndex(0, CTriggerTarget::Selection);
    default:
        return CTriggerTarget::fromIndex(1, CTriggerTarget::Global);
    }
}

// Each code mapped to "/early/<code>" with the float 1 in the project open
// now, then that message handed to the manager as its socket hands it.
void fire(const QList<int> &codes)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!manager || !project) {
        say(QStringLiteral("no manager or project"));
        return;
    }
    if (qEnvironmentVariableIsSet("ZEN_EARLY_SELECT"))
        CTriggerHost::instance()->changeBeamSelection(CFixtureBeamSelections(everyBeam(*project)));
    constexpr int oscKind = 3;
    for (int code : codes) {
        CTriggerAction *action = manager->makeAction(code, targetFor(code, *project));
        if (!action) {
            say(QStringLiteral("unmapped %1").arg(code));
            continue;
        }
        manager->registerAction(action);
        QOscMessage key(QStringLiteral("/early/%1").arg(code));
        key.append(QOscValue(1.0f));
        manager->addMapping(oscKind, new CTriggerMapping(action, new CTriggerEventOSC(key)));
        say(QStringLiteral("firing %1").arg(code));
        manager->handleOscInput(key);
        say(QStringLiteral("fired %1").arg(code));
    }
}

QString sceneNames(const QList<CSceneLive *> &scenes)
{
    QStringList names;
    for (const CSceneLive *scene : scenes)
        names << scene->name();
    return names.join(QLatin1Char('|'));
}

void report(Zentrova5 &app)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    QZentrova5MainWindow *w = window(app);
    if (!project || !w) {
        say(QStringLiteral("no project"));
        return;
    }
    say(QStringLiteral("file %1").arg(w->projectPath().section(QLatin1Char('/'), -1)));
    say(QStringLiteral("playing %1").arg(sceneNames(project->playingScenes())));
    say(QStringLiteral("pause %1").arg(project->globalPause() ? 1 : 0));
    say(QStringLiteral("banks %1 groups %2").arg(project->bankCount()).arg(project->fixtureGroupCount()));
    say(QStringLiteral("scenes %1").arg(project->bankAt(0) ? project->bankAt(0)->count() : 0));
    if (const CFixtureGroup *group = project->fixtureGroupAt(1))
        say(QStringLiteral("mixer blackout %1 full %2").arg(group->blackout() ? 1 : 0).arg(group->full() ? 1 : 0));
    say(QStringLiteral("page %1 engine %2").arg(w->activePage()).arg(project->editState().activePage));
    const QAbstractButton *pageButton = w->pageButton(w->activePage());
    say(QStringLiteral("page button %1").arg(pageButton && pageButton->isChecked() ? 1 : 0));
    say(QStringLiteral("bank tab %1").arg(w->currentBankIndex()));
    say(QStringLiteral("group tab %1").arg(w->currentFixtureGroupIndex()));
    say(QStringLiteral("feature tab %1").arg(w->featureBoard() ? w->featureBoard()->currentPage() : -1));
    say(QStringLiteral("tools tab %1").arg(w->sceneTools() ? w->sceneTools()->currentTab() : -1));
    say(QStringLiteral("selected %1").arg(sceneNames(w->selectedLiveScenes())));
    say(QStringLiteral("live edits %1 beams %2")
            .arg(project->liveEditData().size())
            .arg(project->currentBeamSelection().toList().size()));
}

// Starts as the program does (its trigger host and the factories of the
// mappable controls), so that the actions reach the window as they do there.
class EarlyHooks : public ProgramStartup
{
public:
    void applicationCreated(Zentrova5 &app) override
    {
        ProgramStartup::applicationCreated(app);
        app.setMessageAnswer([](QWidget *, QMessageBox::Icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons) {
            say(QStringLiteral("box %1|%2").arg(title, text));
            return int(QMessageBox::No);
        });
        const QString moment = qEnvironmentVariable("ZEN_EARLY_MOMENT");
        m_step = moment == QLatin1String("open")       ? OpenProject
                 : moment == QLatin1String("screens")  ? BuildScreens
                 : moment == QLatin1String("building") ? BuildScreens
                                                       : Finish;
        m_whileBuilding = moment == QLatin1String("building");
        for (const QString &code : qEnvironmentVariable("ZEN_EARLY_CODES").split(QLatin1Char(','), Qt::SkipEmptyParts))
            m_codes << code.toInt();
        m_open = qEnvironmentVariable("ZEN_EARLY_OPEN");
    }

    void beforeStartStep(Zentrova5 &app, StartStep step) override
    {
        if (step != m_step)
            return;
        if (!m_whileBuilding) {
            act(app);
            return;
        }
        // Queued now, run by the first pass of the loop the screens'
        // building lets events through in.
        QTimer::singleShot(0, &app, [this, &app] { act(app); });
    }

    void started(Zentrova5 &app, QWidget *frame) override
    {
        ProgramStartup::started(app, frame);
        say(QStringLiteral("started"));
        // Whatever start-up was asked for is done by now: the first pass
        // after it reports.
        QTimer::singleShot(0, &app, [&app] {
            report(app);
            app.quit();
        });
    }

private:
    void act(Zentrova5 &app)
    {
        say(QStringLiteral("moment screens %1").arg(screensState(window(app))));
        fire(m_codes);
        if (!m_open.isEmpty()) {
            QFileOpenEvent event(m_open);
            QCoreApplication::sendEvent(&app, &event);
        }
    }

    StartStep m_step = Finish;
    bool m_whileBuilding = false;
    QList<int> m_codes;
    QString m_open;
};

} // namespace

int main(int argc, char *argv[])
{
    EarlyHooks hooks;
    const int rc = zentrova5Main(argc, argv, &hooks);
    say(QStringLiteral("exit %1").arg(rc));
    return rc;
}

/*
 * Carries out the fixture edits of the patch views: asking for a count or a name, then renaming,
 * deleting and grouping through undo commands. The edit functions push their commands with the
 * caller's view and mark the main window modified, if one is installed. Copied fixtures are held
 * as pointers paired with uuids, and the clipboard has to be pruned before those pointers are
 * used, since fixtures may have been deleted in between.
 */
#include "SetupFixtureActions.h"

#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "FixtureParamCommands.h"
#include "IControllerWindow.h"
#include "ProgramFixtureCommands.h"
#include "QControlPanelWidget.h"
#include "QGroupTabBar.h"
#include "QTimerLocker.h"
#include "QVexDialog.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QWidgetIntInput.h"
#include "QWidgetRename.h"
#include "QZentrovaRemoteManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace {

constexpr int SetupActionsChannels = 512;

QString setupActionsTr(const char *text)
{
    // The texts are looked up under this context, so a changed context name would lose their
    // translations.
    return QCoreApplication::translate("QControlPatchList", text);
}

} // namespace

void setupMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

QAction *setupAddMenuAction(QWidget *view, QMenu *menu, const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, view);
    action->setShortcuts(keys);
    // With this context the keys work only while the view has the focus, and only because the
    // action is also added to the view below, not just to the menu.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    menu->addAction(action);
    view->addAction(action);
    return action;
}

void setupConnectRemote(QVexUndoCommand *command)
{
    // setupRenameFixtures connects before it pushes, so an update sent during the push already
    // reaches the remote manager.
    if (QZentrovaRemoteManager *remote = QZentrovaRemoteManager::instance())
        QObject::connect(command, &QVexUndoCommand::updateView, remote, &QZentrovaRemoteManager::onReinitRemoteControls);
}

void SetupClipboard::copy(const QList<CFixture *> &selection)
{
    fixtures = selection;
    // Both lists run in parallel: entry i of uuids belongs to entry i of fixtures, which
    // setupPruneClipboard relies on.
    uuids.clear();
    for (const CFixture *fixture : selection)
        uuids << fixture->uuid();
}

void setupPruneClipboard(SetupClipboard &clipboard)
{
    const CShow *show = CShow::instance();
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (int i = clipboard.fixtures.size() - 1; i >= 0; --i) {
        // The address alone may now hold another fixture: only the one
        // copied, under its identity, is still on the clipboard.
        CFixture *fixture = clipboard.fixtures.at(i);
        // The order of the tests matters: the pointer may dangle, so uuid() is read only once the
        // show is known to hold that address. Without a show the whole clipboard is dropped.
        if (!show || !show->GetFixtures().contains(fixture) || fixture->uuid() != clipboard.uuids.at(i)) {
            clipboard.fixtures.removeAt(i);
            clipboard.uuids.removeAt(i);
        }
    }
}

int setupLargestDuplicateCount(const CFixture *last)
{
    const CShow *show = CShow::instance();
    if (!last || !show || !last->addr())
        return 0;
    const int n = last->channelCount();
    if (n < 1)
        return 0;
    const int address = last->addr()->address;
    const int universe = last->addr()->universe;
    // Address and universe count from 1 here. With 10 channels at address 1, (513 - 10 - 1) / 10 =
    // 50 copies fit behind the fixture; in universe 2 of 4, two more universes add 2 * 51 = 102,
    // giving 152. Dividing per universe keeps a copy from straddling two of them.
    return (SetupActionsChannels + 1 - n - address) / n
           + (show->GetUniverseCount() - universe) * (SetupActionsChannels / n);
}

QVexDialog *setupCreateDuplicateDialog(QWidget *parent, int largest)
{
    auto *dialog = new QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog->setTitle(setupActionsTr("Duplicate Fixture(s)"));
    auto *page = new QWidgetIntInput(QStringLiteral("Number"), 1, 1, largest);
    // setupAskDuplicateCount finds the page by this object name; the rename dialog uses the same
    // name for its own page.
    page->setObjectName(QStringLiteral("DialogMainWidget"));
    page->setFixedHeight(QVexStyle::scaledLength(50));
    dialog->setContentWidget(page);
    QObject::connect(page->lineEdit(), &QLineEdit::returnPressed, dialog, &QDialog::accept);
    page->lineEdit()->setFocus();
    return dialog;
}

QVexDialog *setupCreateRenameDialog(QWidget *parent, const QString &name)
{
    auto *dialog = new QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog->setTitle(setupActionsTr("Rename Fixture(s)"));
    auto *page = new QWidgetRename(name);
    page->setObjectName(QStringLiteral("DialogMainWidget"));
    page->setFixedHeight(QVexStyle::scaledLength(50));
    dialog->setContentWidget(page);
    QObject::connect(page->lineEdit(), &QLineEdit::returnPressed, dialog, &QDialog::accept);
    page->lineEdit()->setFocus();
    return dialog;
}

int setupAskDuplicateCount(QWidget *parent, int largest)
{
    // The pointer deletes the dialog on return instead of leaving it to the parent, so the value
    // is read while the page still exists.
    std::unique_ptr<QVexDialog> dialog(setupCreateDuplicateDialog(parent, largest));
    const auto *page = dialog->findChild<QWidgetIntInput *>(QStringLiteral("DialogMainWidget"));
    return dialog->exec() == QDialog::Accepted && page ? page->value() : 0;
}

bool setupAskFixtureName(QWidget *parent, const QString &name, QString *text)
{
    std::unique_ptr<QVexDialog> dialog(setupCreateRenameDialog(parent, name));
    const auto *page = dialog->findChild<QWidgetRename *>(QStringLiteral("DialogMainWidget"));
    // On cancel the caller's text stays untouched.
    if (dialog->exec() != QDialog::Accepted || !page)
        return false;
    *text = page->text();
    return true;
}

void setupRenameFixtures(const QList<CFixture *> &fixtures, const QString &name, IUndoCommandView *view)
{
    QList<SFixtureProperties> records;
    // One record per fixture, in the same order, starting from its present properties so that only
    // the name differs.
    for (const CFixture *fixture : fixtures) {
        SFixtureProperties record = fixture->properties();
        record.name = name;
        records.append(record);
    }
    auto *command = new ChangeFixtureParamCommand(fixtures, records, nullptr, view);
    setupConnectRemote(command);
    pushUndoCommand(command);
    setupMarkModified();
}

void setupDeleteFixtures(const QList<CFixture *> &fixtures, IUndoCommandView *view)
{
    CShow *show = CShow::instance();
    if (fixtures.isEmpty() || !show)
        return;
    {
        // The lock covers just the clearing and is released before the delete command is pushed.
        // Clearing first leaves no fixture selected that is about to go.
        QTimerLocker lock("setupDeleteFixtures");
        show->ClearSelection();
    }
    IControllerWindow *window = IControllerWindow::installed();
    if (window)
        window->showBusyIndicator(setupActionsTr("Deleting fixtures ..."));
    pushUndoCommand(new DeletePXRFixtureCommand(fixtures, nullptr, view));
    setupMarkModified();
    if (window)
        window->hideBusyIndicator();
}

void setupAddToGroup(const QList<CFixture *> &fixtures, int index, IUndoCommandView *view)
{
    if (index < 1)
        return;
    pushUndoCommand(new AddFixtureToGroupCommand(fixtures, index, nullptr, view));
    setupMarkModified();
    if (IControllerWindow *window = IControllerWindow::installed()) {
        // A window may have no control panel yet, so it is checked before the refresh.
        if (window->controlPanel())
            window->controlPanel()->updateView();
    }
}

void setupRemoveFromGroup(const QList<CFixture *> &fixtures, int index, IUndoCommandView *view)
{
    if (index < 1)
        return;
    pushUndoCommand(new RemoveFixtureFromGroupCommand(fixtures, index, nullptr, view));
    setupMarkModified();
}

void setupCreateGroupWithFixtures(const QList<CFixture *> &fixtures, IUndoCommandView *view)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // The macro makes one undo step of the new group and its contents. The index is read after the
    // first push, when the count includes the new group: with 4 groups before, the count is 5 and
    // the new one, being last, has index 4.
    beginUndoMacro(setupActionsTr("Create group with fixtures"));
    pushUndoCommand(new AddFixturesGroupCommand(setupActionsTr("New Group "), -1, nullptr, view));
    const int index = project->fixtureGroupCount() - 1;
    pushUndoCommand(new AddFixtureToGroupCommand(fixtures, index, nullptr, view));
    endUndoMacro();
    IControllerWindow *window = IControllerWindow::installed();
    if (!window)
        return;
    window->setCurrentFixtureGroupIndex(index);
    window->windowWidget()->setWindowModified(true);
    // The control panel's tab bar opens its rename editor once it is the
    // group tab bar.
    QControlPanelWidget *panel = window->controlPanel();
    // With no panel, or another kind of tab bar in it, the group simply keeps its default name.
    if (auto *bar = panel ? qobject_cast<QGroupTabBar *>(panel->tabBar()) : nullptr)
        bar->onRenameTab(index);
}

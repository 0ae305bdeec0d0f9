// The edit lock: a password freezes the CONTROL or TOUCH page so that a show
// can be played but not edited.

#include "QZentrova5MainWindow.h"

#include "QGlobalIni.h"
#include "QLockWindow.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchWidget.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QAction>
#include <QMenu>

namespace {

// Freezes the window on CONTROL or TOUCH behind a password and releases it again.
// onLockButtonClicked runs both directions: it keeps the password's hash and the lock index in
// members and settings, then calls applyLock or removeLock. m_lockIndex is 2 for CONTROL, 4 for
// TOUCH and 0 for no lock, and the display methods read it, so it has to be set before they run.
// readLockSettings only loads the two members; showing the lock is left to its caller.
const char kLockHashKey[] = "LockHash";
const char kLockIndexKey[] = "LockIndex";
// Keccak-224.
constexpr int kLockHashBytes = 28;

void lockSetActionState(QAction *action, bool locked)
{
    const QSignalBlocker blocker(action);
    action->setChecked(locked);
}

} // namespace

// checked is the state after the click: true asks for a lock, false for an unlock. The action has
// already changed by then, so the paths that give up must set it back.
void QZentrova5MainWindow::onLockButtonClicked(bool checked)
{
    if (checked) {
        if (m_mappingMode != NoMapping)
            setMappingMode(NoMapping);
        // A lock disables the File menu's entries, Save among them, so unsaved changes could not
        // be saved until the unlock.
        if (isWindowModified()) {
            if (QVexApplication *app = QVexApplication::instance())
                app->information(this, QtVexWord::tr("Lock"), QtVexWord::tr("Please save your project before locking"));
            lockSetActionState(m_lockAction, false);
            return;
        }
        QLockWindow dialog(this);
        if (dialog.exec() != QDialog::Accepted) {
            lockSetActionState(m_lockAction, false);
            return;
        }
        m_lockHash = dialog.passwordHash();
        // Any page other than TOUCH gives 2, so locking from SETUP locks CONTROL.
        m_lockIndex = m_activePage == TouchPage ? 4 : 2;
        {
            QGlobalIni ini;
            ini.setValue(QLatin1String(kLockHashKey), m_lockHash);
            ini.setValue(QLatin1String(kLockIndexKey), m_lockIndex);
        }
        applyLock();
        return;
    }

    // Locked until the password is accepted.
    lockSetActionState(m_lockAction, true);
    QUnlockWindow dialog(m_lockHash, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cleared before removeLock, whose button style depends on it.
    m_lockIndex = 0;
    {
        QGlobalIni ini;
        ini.remove(QLatin1String(kLockHashKey));
        ini.remove(QLatin1String(kLockIndexKey));
    }
    removeLock();
    lockSetActionState(m_lockAction, false);
}

// Returns true only when both members have been filled from a usable lock. An index without bit 2
// or 4, such as 0 or 1, means no lock and leaves the members alone.
bool QZentrova5MainWindow::readLockSettings()
{
    QGlobalIni ini;
    const int lock = ini.value(QLatin1String(kLockIndexKey), 0).toInt();
    const QByteArray hash = ini.value(QLatin1String(kLockHashKey)).toByteArray();
    if (!(lock & (2 | 4)))
        return false;
    // No password opens a lock without a whole hash: it would hold for good.
    if (hash.size() != kLockHashBytes) {
        ini.remove(QLatin1String(kLockHashKey));
        ini.remove(QLatin1String(kLockIndexKey));
        return false;
    }
    m_lockHash = hash;
    // With both bits set, as in 6, CONTROL wins and the index becomes 2.
    m_lockIndex = lock & 2 ? 2 : 4;
    return true;
}

// Ends whatever editing is under way once the controls are locked: edit mode, the edited scene and
// blind editing.
void QZentrova5MainWindow::applyLock()
{
    showLock();
    if (isEditMode())
        setEditMode(false);
    setEditedScene(nullptr);
    setBlindEditMode(false);
    emit updateView();
}

void QZentrova5MainWindow::showLock()
{
    if (m_lockAction) {
        lockSetActionState(m_lockAction, true);
        m_lockAction->setText(QtVexWord::tr("Unlock"));
        if (const QVexStyle *style = QVexStyle::instance())
            m_lockAction->setIcon(style->icon(21));
    }
    if (m_lockIndex == 2) {
        // Only the locked page's button stays enabled, so the other pages cannot be reached by
        // their buttons.
        setPageButtonsEnabled(false, true, false);
        showTouchPageButton();
        if (m_touchWidget)
            m_touchWidget->redockPages();
    } else if (m_lockIndex == 4) {
        setPageButtonsEnabled(false, false, true);
        if (m_touchWidget) {
            m_touchWidget->endPageEditing();
            m_touchWidget->refresh();
        }
    }
    setLockedItemsEnabled(false);
    updateLockButtonStyle();
}

void QZentrova5MainWindow::removeLock()
{
    setPageButtonsEnabled(true, true, true);
    // value(0) gives a null pointer when no live scene is selected, which leaves no scene under
    // edit, just as applyLock does.
    setEditedScene(selectedLiveScenes().value(0));
    if (m_lockAction) {
        m_lockAction->setText(QtVexWord::tr("Lock"));
        if (const QVexStyle *style = QVexStyle::instance())
            m_lockAction->setIcon(style->icon(23));
    }
    if (m_touchWidget)
        m_touchWidget->refresh();
    setLockedItemsEnabled(true);
    updateLockButtonStyle();
    emit updateView();
}

void QZentrova5MainWindow::setLockedItemsEnabled(bool enabled)
{
    for (QMenu *menu : {m_fileMenu, m_mappingsMenu}) {
        // The menus do not exist before createMenus has run.
        if (!menu)
            continue;
        menu->setEnabled(enabled);
        // The actions are disabled one by one because createMenus also adds them to the window,
        // where their shortcuts would work even with the menu disabled.
        for (QAction *action : menu->actions())
            action->setEnabled(enabled);
    }
    for (QAction *action : {m_settingsAction, m_standAloneAction}) {
        if (action)
            action->setEnabled(enabled);
    }
    for (QAction *action : qAsConst(m_mappingActions))
        action->setEnabled(enabled);
}

void QZentrova5MainWindow::updateLockButtonStyle()
{
    if (!m_lockButton)
        return;
    // The button turns red only while the locked page is the one showing.
    const bool onLockedPage = (m_activePage == ControlPage && m_lockIndex == 2)
                              || (m_activePage == TouchPage && m_lockIndex == 4);
    m_lockButton->setStyleSheet(onLockedPage ? QStringLiteral("QToolButton:checked{\tbackground-color: red;}")
                                             : QStringLiteral("QToolButton:checked{\tbackground-color: transparent;}"));
}

void QZentrova5MainWindow::setPageButtonsEnabled(bool setup, bool control, bool touch)
{
    // The group and its three buttons are made together, so this one test covers them all.
    if (!m_pageButtons)
        return;
    m_setupButton->setEnabled(setup);
    m_controlButton->setEnabled(control);
    m_touchButton->setEnabled(touch);
}

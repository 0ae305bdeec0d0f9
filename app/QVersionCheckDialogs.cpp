/*
 * Shows the modal dialogs of the version check and turns their results into plain booleans. Each
 * call blocks until its dialog is closed, except that a remembered answer returns without one.
 */
#include "QVersionCheckDialogs.h"

#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QUpdateDownloadDialog.h"
#include "QVexApplication.h"

namespace {

// Null without an application object, which leaves the download dialog without a parent.
QWidget *mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

} // namespace

void QVersionCheckDialogs::information(const QString &title, const QString &text)
{
    QDialogMessage dialog(nullptr, title, text, QDialogButtonBox::Ok);
    dialog.exec();
}

bool QVersionCheckDialogs::question(const QString &title, const QString &text)
{
    QDialogMessage dialog(nullptr, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                          QDialogButtonBox::Yes);
    // The result is compared with a button role, so whatever isn't Yes counts as no.
    return dialog.exec() == QDialogButtonBox::YesRole;
}

bool QVersionCheckDialogs::questionRemembered(const QString &title, const QString &text, const QString &settingsKey)
{
    {
        QGlobalIni settings;
        // A remembered no also skips the dialog: the key's presence decides, not its value.
        if (settings.contains(settingsKey))
            return settings.value(settingsKey).toBool();
    }
    QDialogMessage dialog(nullptr, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                          QDialogButtonBox::Yes);
    dialog.addDoNotShowAgainBox();
    const bool yes = dialog.exec() == QDialogButtonBox::YesRole;
    if (dialog.doNotShowAgainState() == Qt::Checked)
        QGlobalIni().setValue(settingsKey, yes);
    return yes;
}

bool QVersionCheckDialogs::download(const QString &title, const QUrl &url, const QString &localPath)
{
    QUpdateDownloadDialog dialog(mainWindow());
    dialog.setWindowTitle(title);
    // Has to come before exec(), which returns only when the dialog is closed.
    dialog.download(url, localPath);
    return dialog.exec() == QDialog::Accepted;
}

/*
 * Passes the version check's messages, questions and download to the program's dialogs and hands
 * the user's answer back to the check.
 */
#include "QVersionCheckDialogs.h"

#include "QDialogMessage.h"
#include "QUpdateDownloadDialog.h"
#include "QVexApplication.h"

namespace {

QWidget *mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

} // namespace

void QVersionCheckDialogs::information(const QString &title, const QString &text)
{
    QDialogMessage::information(nullptr, title, text);
}

bool QVersionCheckDialogs::question(const QString &title, const QString &text)
{
    return QDialogMessage::question(nullptr, title, text, QDialogButtonBox::Yes);
}

bool QVersionCheckDialogs::questionRemembered(const QString &title, const QString &text, const QString &settingsKey)
{
    return QDialogMessage::questionRemembered(nullptr, title, text, settingsKey, QDialogButtonBox::Yes);
}

bool QVersionCheckDialogs::download(const QString &title, const QUrl &url, const QString &localPath)
{
    // The dialog deletes itself when it closes.
    auto *dialog = new QUpdateDownloadDialog(mainWindow());
    dialog->setTitle(title);
    dialog->download(url, localPath);
    // exec() holds the caller here until the dialog closes, while its event loop keeps running.
    // Any result but Accepted gives false, and the pointer must not be used afterwards.
    return dialog->exec() == QDialog::Accepted;
}

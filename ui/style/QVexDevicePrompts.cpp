/*
 * Gives the hardware output manager its two user prompts as dialogs. They work differently: the
 * new-device question returns at once and reports through a callback later, while the password
 * prompt blocks until it is closed and returns the text.
 */
#include "QVexDevicePrompts.h"

#include "HardwareOutputManager.h"
#include "QDialogMessage.h"
#include "QVexApplication.h"
#include "QtVexWord.h"

#include <QDrag>
#include <QInputDialog>
#include <QLineEdit>

namespace {

class DialogNewDevicePrompt : public CNewDevicePrompt
{
public:
    void ask(const QString &title, const QString &text, Answer answer) override
    {
        // Ends a drag still in progress, so the question does not open in the middle of one.
        QDrag::cancel();
        auto *dialog = new QDialogMessage(nullptr, title, text, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                          QDialogButtonBox::Yes);
        dialog->addDoNotShowAgain();
        dialog->setModal(false);
        // The lambda holds its own copy of the callback, which must outlive this call. The check
        // box is read before the dialog goes, and deleteLater() is needed inside the dialog's own
        // signal.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int role) {
            answer(role, dialog->checkState() == Qt::Checked);
            dialog->deleteLater();
        });
        dialog->show();
    }
};

class DialogPasswordPrompt : public CDevicePasswordPrompt
{
public:
    QString askPassword(const QString &, const QString &) override
    {
        QVexApplication *app = QVexApplication::instance();
        QInputDialog dialog(app ? app->mainWindow() : nullptr);
        dialog.setObjectName(QStringLiteral("DevicePasswordDialog"));
        dialog.setWindowTitle(QtVexWord::tr("Type in your password"));
        dialog.setLabelText(QtVexWord::tr("Password:"));
        dialog.setTextEchoMode(QLineEdit::Password);
        // Cancel gives an empty string, just as accepting an empty field does.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }
};

} // namespace

void installDevicePrompts()
{
    HardwareOutputManager::setNewDevicePrompt(std::make_shared<DialogNewDevicePrompt>());
    HardwareOutputManager::setPasswordPrompt(std::make_shared<DialogPasswordPrompt>());
}

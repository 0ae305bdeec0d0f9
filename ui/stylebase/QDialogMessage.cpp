/*
 * Shows modal messages and questions and turns the clicked button's role into the answer. The
 * static calls build a dialog, run it and destroy it; questionRemembered first looks for a stored
 * answer and may store a new one. The dialog's size is pinned to its size hint, so adding the
 * check box has to measure it again.
 */
#include "QDialogMessage.h"

#include "QMessageBody.h"

#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QAbstractButton>
#include <QPushButton>

namespace {

// A null parent becomes the main window; without an application object the dialog has no parent.
QWidget *parentOrMainWindow(QWidget *parent)
{
    if (parent)
        return parent;
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

int runDeleted(QDialogMessage *dialog)
{
    // exec() reads the result before it deletes a dialog with this attribute, so the returned code
    // is good but the pointer is not.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog->exec();
}

} // namespace

QDialogMessage::QDialogMessage(QWidget *parent, const QString &title, const QString &message,
                               QDialogButtonBox::StandardButtons buttons,
                               QDialogButtonBox::StandardButton defaultButton)
    : QVexDialog(parentOrMainWindow(parent), buttons, defaultButton)
{
    setTitle(title);
    setMinimumWidth(QVexStyle::scaledLength(250));
    setObjectName(QStringLiteral("QDialogMessage"));

    m_body = new QMessageBody(message, this);
    setContentWidget(m_body);
    // Measured last, once title, minimum width and body are set.
    setFixedSize(sizeHint());
}

void QDialogMessage::addDoNotShowAgain()
{
    if (m_body->addDoNotShowAgain(QtVexWord::tr("Do not show again")))
        setFixedSize(sizeHint() + QSize(0, QVexStyle::scaledLength(40)));
}

Qt::CheckState QDialogMessage::checkState() const
{
    return m_body->checkState();
}

void QDialogMessage::setButtonText(QDialogButtonBox::StandardButton button, const QString &text)
{
    // Does nothing when the dialog has no button row or lacks that button.
    if (!buttonBox())
        return;
    if (QPushButton *b = buttonBox()->button(button))
        b->setText(text);
}

void QDialogMessage::onButtonClicked(QAbstractButton *button)
{
    // Results are ButtonRole values, not QDialog codes: Yes ends with 5, No with 6, Cancel with 1
    // and Ok with 0. Compare them with roles, never with QDialog::Accepted.
    done(int(buttonBox()->buttonRole(button)));
}

bool QDialogMessage::question(QWidget *parent, const QString &title, const QString &message,
                              QDialogButtonBox::StandardButton defaultButton)
{
    return runDeleted(new QDialogMessage(parent, title, message, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                         defaultButton))
           == QDialogButtonBox::YesRole;
}

int QDialogMessage::questionWithCancel(QWidget *parent, const QString &title, const QString &message,
                                       QDialogButtonBox::StandardButton defaultButton)
{
    // A rejected dialog returns 0, which differs from Cancel's 1, so callers should test for
    // YesRole and NoRole.
    return runDeleted(new QDialogMessage(parent, title, message,
                                         QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel,
                                         defaultButton));
}

bool QDialogMessage::questionRemembered(QWidget *parent, const QString &title, const QString &message,
                                        const QString &key, QDialogButtonBox::StandardButton defaultButton)
{
    {
        const QGlobalIni settings;
        const QVariant stored = settings.value(key);
        // Any stored value, a "no" included, answers without showing the dialog.
        if (stored.isValid())
            return stored.toBool();
    }
    // Not run through runDeleted, because the check box is read after exec() and the dialog must
    // outlive it.
    auto *dialog = new QDialogMessage(parent, title, message, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                      defaultButton);
    dialog->addDoNotShowAgain();
    const bool yes = dialog->exec() == QDialogButtonBox::YesRole;
    // Anything but Yes counts as "no", and a ticked box stores that too.
    if (dialog->checkState() == Qt::Checked)
        QGlobalIni().setValue(key, yes);
    delete dialog;
    return yes;
}

void QDialogMessage::information(QWidget *parent, const QString &title, const QString &message)
{
    runDeleted(new QDialogMessage(parent, title, message, QDialogButtonBox::Ok));
}

void QDialogMessage::informationToMainWindow(const QString &title, const QString &message)
{
    // The null parent is resolved to the main window by the constructor.
    information(nullptr, title, message);
}

#include "moc_QDialogMessage.cpp"

/*
 * Shows a message with a set of buttons and turns the pressed button into the dialog's result. The
 * static functions are the usual way in: each creates a dialog on the heap, runs it modally and
 * has it deleted before returning. The remembered question first looks in the settings for an
 * earlier answer, and asks only when there is none.
 */
#include "QDialogMessage.h"

#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives null when there is no application object either; the dialog then has no parent.
QWidget *parentOrMainWindow(QWidget *parent)
{
    if (parent)
        return parent;
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

// The dialog must come from new. QDialog::exec takes the result before it deletes a dialog with
// this attribute, so the returned number is valid, but the pointer is dead afterwards.
int runDeleted(QDialogMessage *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog->exec();
}

} // namespace

QDialogMessage::QDialogMessage(QWidget *parent, const QString &title, const QString &message,
                               QDialogButtonBox::StandardButtons buttons,
                               QDialogButtonBox::StandardButton defaultButton)
    : QVexDialog(parentOrMainWindow(parent), buttons, defaultButton), m_message(message)
{
    setTitle(title);
    setMinimumWidth(QVexStyle::scaledLength(250));
    setObjectName(QStringLiteral("QDialogMessage"));

    auto *body = new QWidget(this);
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    body->setMinimumSize(QVexStyle::scaledLength(300), QVexStyle::scaledLength(70));
    m_layout = new QVBoxLayout(body);
    m_layout->setContentsMargins(QVexStyle::scaledLength(20), QVexStyle::scaledLength(22),
                                 QVexStyle::scaledLength(20), QVexStyle::scaledLength(22));
    m_label = new QLabel(message, body);
    m_label->setObjectName(QStringLiteral("DialogMessageLabel"));
    m_layout->addWidget(m_label);
    setContentWidget(body);
    // The size is fixed from the hint once the content is in. Whatever is added to the layout
    // later has to fix the size anew, as addDoNotShowAgain does.
    setFixedSize(sizeHint());
}

void QDialogMessage::addDoNotShowAgain()
{
    // A second call changes nothing, so there is one box at most.
    if (m_checkBox)
        return;
    m_layout->addSpacing(QVexStyle::scaledLength(12));
    m_checkBox = new QCheckBox(QtVexWord::tr("Do not show again"), this);
    m_checkBox->setObjectName(QStringLiteral("DialogMessageCheckBox"));
    m_layout->addWidget(m_checkBox);
    setFixedSize(sizeHint() + QSize(0, QVexStyle::scaledLength(40)));
}

Qt::CheckState QDialogMessage::checkState() const
{
    if (!m_checkBox) {
        qWarning("No CheckBox");
        return Qt::Unchecked;
    }
    return m_checkBox->checkState();
}

void QDialogMessage::setButtonText(QDialogButtonBox::StandardButton button, const QString &text)
{
    // Without a button box, or with a button that is not in it, the call has no effect.
    if (!buttonBox())
        return;
    if (QPushButton *b = buttonBox()->button(button))
        b->setText(text);
}

void QDialogMessage::onButtonClicked(QAbstractButton *button)
{
    // The result is the button's role, not its StandardButton value: Yes gives 5, No 6, Cancel 1
    // and Ok 0. Callers have to compare with roles.
    done(int(buttonBox()->buttonRole(button)));
}

bool QDialogMessage::question(QWidget *parent, const QString &title, const QString &message,
                              QDialogButtonBox::StandardButton defaultButton)
{
    return runDeleted(new QDialogMessage(parent, title, message, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                         defaultButton))
           == QDialogButtonBox::YesRole;
}

// The caller gets the role itself, as No and Cancel have to be told apart: 5 for Yes, 6 for No, 1
// for Cancel.
int QDialogMessage::questionWithCancel(QWidget *parent, const QString &title, const QString &message,
                                       QDialogButtonBox::StandardButton defaultButton)
{
    return runDeleted(new QDialogMessage(parent, title, message,
                                         QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel,
                                         defaultButton));
}

bool QDialogMessage::questionRemembered(QWidget *parent, const QString &title, const QString &message,
                                        const QString &key, QDialogButtonBox::StandardButton defaultButton)
{
    {
        const QGlobalIni settings;
        // Any stored value counts as the answer, a stored false included; the question returns
        // once the key is removed from the settings.
        const QVariant stored = settings.value(key);
        if (stored.isValid())
            return stored.toBool();
    }
    // Not run through runDeleted: the check box is read after exec, so the dialog has to live
    // until then and is deleted by hand.
    auto *dialog = new QDialogMessage(parent, title, message, QDialogButtonBox::Yes | QDialogButtonBox::No,
                                      defaultButton);
    dialog->addDoNotShowAgain();
    const bool yes = dialog->exec() == QDialogButtonBox::YesRole;
    // The answer is kept whichever it was. With the box ticked, every result other than Yes stores
    // false, and later calls return false without asking.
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
    information(nullptr, title, message);
}

#include "moc_QDialogMessage.cpp"

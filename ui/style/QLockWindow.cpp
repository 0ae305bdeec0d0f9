/*
 * Two small password dialogs, one to set a lock and one to open it, built on the same page. Both
 * turn the typed text into a hash with hashLockPassword: the first keeps that hash as its result,
 * the second compares it with the hash it was given. A failed check shows its reason in the error
 * label and returns before the base accept, so the dialog stays open for another try.
 */
#include "QLockWindow.h"

#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The page both lock windows share: one password row per label, the error
// label under them. The rows' line edits are handed back in order.
QWidget *lockWindowPage(QVexDialog *dialog, const QStringList &labels, QList<QLineEdit *> &edits, QLabel *&error)
{
    auto *content = new QWidget(dialog);
    content->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    auto *outer = new QHBoxLayout(content);
    const int edge = QVexStyle::scaledLength(2);
    outer->setContentsMargins(edge, edge, edge, edge);
    outer->setSpacing(edge);

    auto *panel = new QWidget(content);
    panel->setFixedWidth(QVexStyle::scaledLength(300));
    auto *rows = new QVBoxLayout(panel);
    const int gap = QVexStyle::scaledLength(10);
    rows->setContentsMargins(gap, gap, gap, gap);
    rows->setSpacing(gap);
    rows->setAlignment(Qt::AlignTop);
    outer->addWidget(panel);

    // The edits are appended in the order of the labels, and the constructors pick them by
    // position, so a new label must not change the order of the present ones.
    for (const QString &label : labels) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(label + QStringLiteral(" :"), panel));
        row->addStretch();
        auto *edit = new QLineEdit(panel);
        edit->setEchoMode(QLineEdit::Password);
        row->addWidget(edit);
        rows->addLayout(row);
        // Return validates like Ok: the borderless dialog has no default
        // button handling of its own.
        QObject::connect(edit, &QLineEdit::returnPressed, dialog, &QDialog::accept);
        edits << edit;
    }
    // Empty until an accept fails; the caller gets the pointer through the reference.
    error = new QLabel(panel);
    error->setObjectName(QStringLiteral("ErrorLabel"));
    rows->addWidget(error);
    return content;
}

} // namespace

// Both windows have to use the same encoding and algorithm. Changing either means that hashes made
// earlier no longer match their passwords. Qt's Keccak_224 and Sha3_224 give different results, so
// one cannot stand in for the other.
QByteArray hashLockPassword(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Keccak_224);
}

QLockWindow::QLockWindow(QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok)
{
    setModal(false);
    setTitle(QtVexWord::tr("Lock"));
    QList<QLineEdit *> edits;
    // The page fills edits and m_error, so the fields can be picked from the list only after this
    // call.
    setContentWidget(lockWindowPage(this, {QtVexWord::tr("Password"), QtVexWord::tr("Confirm Password")}, edits,
                                    m_error));
    m_password = edits.at(0);
    m_confirmation = edits.at(1);
}

// Reached from the Ok button and from Return in either field, since QDialog::accept is virtual.
// m_hash is set only after both checks have passed.
void QLockWindow::accept()
{
    const QString password = m_password->text();
    if (password.isEmpty()) {
        m_error->setText(QtVexWord::tr("Error! Empty password"));
        return;
    }
    if (password != m_confirmation->text()) {
        m_error->setText(QtVexWord::tr("Error! Passwords do not match"));
        return;
    }
    m_hash = hashLockPassword(password);
    // Only the hash outlives the dialog.
    m_password->clear();
    m_confirmation->clear();
    QVexDialog::accept();
}

// The focus is set at each show, so typing starts in the password field and not on a button.
void QLockWindow::showEvent(QShowEvent *event)
{
    m_password->setFocus();
    QVexDialog::showEvent(event);
}

QUnlockWindow::QUnlockWindow(const QByteArray &hash, QWidget *parent)
    : QVexDialog(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok), m_hash(hash)
{
    setModal(false);
    setTitle(QtVexWord::tr("Unlock"));
    QList<QLineEdit *> edits;
    setContentWidget(lockWindowPage(this, {QtVexWord::tr("Password")}, edits, m_error));
    m_password = edits.at(0);
}

void QUnlockWindow::accept()
{
    // No empty password is ever stored: an empty entry cannot open the lock,
    // whatever the settings hold.
    const QString password = m_password->text();
    // The empty test comes first because an empty text has a hash too, and a stored hash of it
    // would otherwise match.
    if (password.isEmpty() || hashLockPassword(password) != m_hash) {
        m_error->setText(QtVexWord::tr("Error! Incorrect password"));
        return;
    }
    // Cleared on success, so the password does not stay in the field of a closed dialog.
    m_password->clear();
    QVexDialog::accept();
}

void QUnlockWindow::showEvent(QShowEvent *event)
{
    m_password->setFocus();
    QVexDialog::showEvent(event);
}

#include "moc_QLockWindow.cpp"

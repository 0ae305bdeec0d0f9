/*
 * Small placeholder widgets for a main window. The panel shows its own name in a disabled label.
 * The two dialogs set an object name and let one shared helper fill in title, text and button. The
 * save question is a message box that a caller can either create without showing or run through
 * ask(), which blocks until it is answered.
 */
#include "Ko2_StandIns.h"

#include "QBorderlessMessageBox.h"
#include "QtVexWord.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A window with a line of text and a Close button.
void Ko2_StandIns_fill(QDialog *dialog, const QString &title, const QString &text)
{
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *label = new QLabel(text, dialog);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role, so a click arrives as rejected; without this connection
    // the button would do nothing.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

} // namespace

CPanelStandIn::CPanelStandIn(const QString &name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(name, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

CSceneSettingsDialogStandIn::CSceneSettingsDialogStandIn(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CSceneSettingsDialog"));
    Ko2_StandIns_fill(this, QtVexWord::tr("Settings..."), QtVexWord::tr("Scene settings"));
}

QDialogDmxOutStandIn::QDialogDmxOutStandIn(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QDialogDmxOut"));
    Ko2_StandIns_fill(this, QtVexWord::tr("DMX input"), QtVexWord::tr("DMX input"));
}

QBorderlessMessageBox *CSaveChangesDialogStandIn::create(QWidget *parent)
{
    return new QBorderlessMessageBox(parent, QtVexWord::tr("Save changes"),
                                     QtVexWord::tr("Do you want to save your changes?"),
                                     QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel,
                                     QDialogButtonBox::Yes);
}

int CSaveChangesDialogStandIn::ask(QWidget *parent)
{
    // The box belongs to this call: the answer has to be read before the delete, and NoButton,
    // left when no button was clicked, is turned into Cancel so that callers see three answers at
    // most.
    QBorderlessMessageBox *box = create(parent);
    box->exec();
    const QDialogButtonBox::StandardButton answer = box->clickedButton();
    delete box;
    return answer == QDialogButtonBox::NoButton ? int(QDialogButtonBox::Cancel) : int(answer);
}

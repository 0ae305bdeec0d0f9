#include "Ko2_StandIns.h"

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

QDialogMovieRecorderStandIn::QDialogMovieRecorderStandIn(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("QDialogMovieRecorder"));
    Ko2_StandIns_fill(this, QtVexWord::tr("Movie recorder"), QtVexWord::tr("Movie recorder"));
}

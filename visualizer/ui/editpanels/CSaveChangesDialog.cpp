/*
 * Asks whether to save the project and hands back the button chosen. ask() builds the dialog on
 * the stack and runs it; a button stores its value through setAnswer() and closes the dialog, and
 * ask() then reads answer(). Closing it in another way leaves the initial Cancel in place.
 */
#include "CSaveChangesDialog.h"

#include "CKoProject.h"
#include "CKorvo2AppBase.h"
#include "Ko_Buttons.h"
#include "QVexStyle.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {

// Takes the application's display name when there is an application object, else the file name
// without its folder, or a translated placeholder for a project with no path. A free function has
// no tr(), so the context is named in full.
QString CSaveChangesDialog_projectName()
{
    if (CKorvo2AppBase *app = CKorvo2AppBase::instance())
        return app->projectDisplayName();
    const QString path = CKoProject::instance()->filePath();
    if (path.isEmpty())
        return QCoreApplication::translate("CKorvo2App", "untitled project");
    return QFileInfo(path).fileName();
}

} // namespace

CSaveChangesDialog::CSaveChangesDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CSaveChangesDialog"));
    setWindowTitle(tr("Save") + QStringLiteral(" ?"));
    setFixedSize(500, 130);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(0);
    // This expanding spacer and the one in the opposite corner share the spare room, which keeps
    // the content in the middle.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 0);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("saveIcon"));
    icon->setFixedSize(64, 64);
    if (QVexStyle *style = QVexStyle::instance())
        icon->setPixmap(style->glyphPixmap(0xE9C8, QSize(64, 64), Qt::white));
    grid->addWidget(icon, 1, 1, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    auto *question = new QLabel(
        tr("Do you want to save the changes you made in\nthe document %1 ?").arg(CSaveChangesDialog_projectName()), this);
    question->setObjectName(QStringLiteral("saveQuestion"));
    question->setStyleSheet(QStringLiteral("font-weight:bold;"));
    question->setMinimumWidth(340);
    texts->addWidget(question, 0, Qt::AlignTop | Qt::AlignLeft);
    auto *warning = new QLabel(tr("Your changes will be lost if you don't save them."), this);
    texts->addWidget(warning, 0, Qt::AlignTop | Qt::AlignLeft);
    texts->addStretch(1);
    grid->addLayout(texts, 1, 2, Qt::AlignTop | Qt::AlignLeft);

    auto *row = new QWidget(this);
    row->setFixedHeight(32);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    buttons->addItem(new QSpacerItem(500, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const QSize buttonSize(100, 24);
    m_yes = makeStandardButton(tr("Yes"), -1, 0, Qt::transparent, buttonSize, row);
    m_no = makeStandardButton(tr("No"), -1, 0, Qt::transparent, buttonSize, row);
    m_cancel = makeStandardButton(tr("Cancel"), -1, 0, Qt::transparent, buttonSize, row);
    for (QPushButton *button : {m_yes, m_no, m_cancel})
        buttons->addWidget(button, 0, Qt::AlignCenter);
    grid->addWidget(row, 2, 0, 1, 4, Qt::AlignCenter);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);

    // Enter picks Cancel unless another button has the focus, so a stray key press loses nothing.
    m_cancel->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, [this] { setAnswer(Yes); });
    connect(m_no, &QPushButton::clicked, this, [this] { setAnswer(No); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { setAnswer(Cancel); });
}

// Any value other than Yes or No gives the Cancel button, so the result is not null for an unknown
// answer.
QPushButton *CSaveChangesDialog::button(int answer) const
{
    switch (answer) {
    case Yes:
        return m_yes;
    case No:
        return m_no;
    default:
        return m_cancel;
    }
}

int CSaveChangesDialog::ask(QWidget *parent)
{
    CSaveChangesDialog dialog(parent);
    // The return value of exec() is of no use here: close() rejects the dialog whichever button
    // was pressed.
    dialog.exec();
    return dialog.answer();
}

void CSaveChangesDialog::showEvent(QShowEvent *event)
{
    // Centres the dialog on the parent's window. With that centre at (960, 540), the 500 by 130
    // frame starts at (711, 476). The move comes before the base call, which would otherwise
    // choose a position itself.
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr) {
        QRect frame = rect();
        frame.moveCenter(over->mapToGlobal(over->rect().center()));
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

void CSaveChangesDialog::setAnswer(int value)
{
    m_result = value;
    close();
}

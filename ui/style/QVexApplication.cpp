#include "QVexApplication.h"

#include "QDialogMessage.h"


QVexApplication *QVexApplication::s_instance = nullptr;

QVexApplication::QVexApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    s_instance = this;
    // The palettes ask before replacing a file; the question is a box on the
    // main window.
    setOverwriteQuestion([this](const QString &title, const QString &text) {
        return question(mainWindow(), title, text);
    });
}

QVexApplication::~QVexApplication()
{
    if (s_instance == this)
        s_instance = nullptr;
}

int QVexApplication::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons)
{
    if (m_messageAnswer)
        return m_messageAnswer(parent, icon, title, text, buttons);
    // The program's own message box, not the desktop's: both button sets
    // share Qt's numbering, and the answer is told as the button pressed.
    auto *box = new QDialogMessage(parent, title, text, QDialogButtonBox::StandardButtons(int(buttons)));
    const int role = box->exec();
    delete box;
    switch (role) {
    case QDialogButtonBox::YesRole:
        return QMessageBox::Yes;
    case QDialogButtonBox::NoRole:
        return QMessageBox::No;
    default:
        break;
    }
    // Escape or the window's close button: the most careful answer offered.
    if (buttons & QMessageBox::Cancel)
        return QMessageBox::Cancel;
    if (buttons & QMessageBox::No)
        return QMessageBox::No;
    return QMessageBox::Ok;
}

bool QVexApplication::question(QWidget *parent, const QString &title, const QString &text)
{
    return ask(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

int QVexApplication::questionYesNoCancel(QWidget *parent, const QString &title, const QString &text)
{
    return ask(parent, QMessageBox::Question, title, text,
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

void QVexApplication::information(QWidget *parent, const QString &title, const QString &text)
{
    ask(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

void QVexApplication::information(const QString &title, const QString &text)
{
    information(nullptr, title, text);
}

void QVexApplication::critical(QWidget *parent, const QString &title, const QString &text)
{
    ask(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}


#include "QVexApplication.h"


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
    QMessageBox box(icon, title, text, buttons, parent);
    return box.exec();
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


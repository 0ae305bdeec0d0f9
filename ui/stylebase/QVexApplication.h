#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "CColorPaletteLibrary.h"

class IUndoCommandView;

// The application object shared by the programs: the message boxes every
// screen asks its questions with, the main window those boxes sit on, and
// the colour palettes with the favourite colours.
class QVexApplication : public QApplication, public CColorPaletteLibrary
{
public:
    // Stands in for a message box: receives what the box would show and
    // answers the standard button code of the button "pressed".
    using MessageAnswer = std::function<int(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons)>;

    QVexApplication(int &argc, char **argv);
    ~QVexApplication() override;

    static QVexApplication *instance() { return s_instance; }

    QWidget *mainWindow() const { return m_mainWindow; }
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // The main window as the screen commands refresh, null when it is none.
    static IUndoCommandView *mainWindowView();

    virtual bool question(QWidget *parent, const QString &title, const QString &text);
    // Answers QMessageBox::Yes, No or Cancel.
    virtual int questionYesNoCancel(QWidget *parent, const QString &title, const QString &text);
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    virtual void information(const QString &title, const QString &text);
    // One OK button.
    virtual void critical(QWidget *parent, const QString &title, const QString &text);

    // While set, no box is shown and the function answers instead (tests, and
    // runs without anyone to answer); an empty function restores the boxes.
    void setMessageAnswer(MessageAnswer answer) { m_messageAnswer = std::move(answer); }

protected:
    // Every modal window that shows is a wait for a person: it must never
    // begin with the engine lock held.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
            QMessageBox::StandardButtons buttons);

    static QVexApplication *s_instance;

    QPointer<QWidget> m_mainWindow;
    MessageAnswer m_messageAnswer;
};

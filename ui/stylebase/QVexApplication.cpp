#include "QVexApplication.h"

#include "QDialogMessage.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"

#include <QEvent>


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
    // A change on the undo stack is a change of the document the main window
    // shows.
    QVexUndoCommand::setModifiedMark([this] {
        if (QWidget *window = mainWindow())
            window->setWindowModified(true);
    });
    installEventFilter(this);
}

bool QVexApplication::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A menu's exec() waits for a person as a dialog does.
        const bool waits = widget->isModal() || (widget->windowType() == Qt::Popup && widget->inherits("QMenu"));
        if (widget->isWindow() && waits)
            QTimerLocker::checkFreeForQuestion(watched->metaObject()->className());
    }
    return QApplication::eventFilter(watched, event);
}

QVexApplication::~QVexApplication()
{
    if (s_instance == this) {
        s_instance = nullptr;
        QVexUndoCommand::setModifiedMark({});
    }
}

IUndoCommandView *QVexApplication::mainWindowView()
{
    return s_instance ? dynamic_cast<IUndoCommandView *>(s_instance->mainWindow()) : nullptr;
}

int QVexApplication::ask(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons)
{
    // Answered by a test or by a box, the question is the same wait.
    QTimerLocker::checkFreeForQuestion("A message box");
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


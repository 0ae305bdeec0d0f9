#include "CKorvo2AppBase.h"

#include "Ko2_MainWindowBase.h"
#include "QVexUndoCommand.h"

#include <QEvent>
#include <QUndoStack>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

CKorvo2AppBase *CKorvo2AppBase::s_instance = nullptr;

CKorvo2AppBase::CKorvo2AppBase(int &argc, char **argv)
    : QVexApplication(argc, argv)
{
    s_instance = this;
    // Every command done, undone or redone changes the stage that the
    // window shows; the main window of this program is not the one the
    // application base marks. Only emptying the stack (a save, an open)
    // changes no stage.
    QVexUndoCommand::setModifiedMark([] { setWindowModified(true); });
    QUndoStack *stack = undoStack();
    connect(stack, &QUndoStack::indexChanged, this, [stack] {
        if (stack->count() > 0)
            setWindowModified(true);
    });
}

CKorvo2AppBase::~CKorvo2AppBase()
{
    leave();
}

void CKorvo2AppBase::leave()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CKorvo2AppBase::setWindowModified(bool modified)
{
    Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance();
    if (!window || window->isWindowModified() == modified)
        return;
    // The title carries its own "*". Qt's mark would want a "[*]" in the
    // title and warn for a top-level window without one, so the attribute is
    // set and announced directly; the frame's title bar follows the event.
    window->setAttribute(Qt::WA_WindowModified, modified);
    QEvent change(QEvent::ModifiedChange);
    QCoreApplication::sendEvent(window, &change);
    window->setSaveEnabled(modified);
    window->updateTitle(modified);
}

void CKorvo2AppBase::quit(bool clearModified, bool terminate)
{
    if (terminate) {
#ifdef Q_OS_UNIX
        _exit(1);
#else
        std::_Exit(1);
#endif
    }
    Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance();
    if (clearModified && window && window->isWindowModified())
        setWindowModified(false);
    QCoreApplication::quit();
}
